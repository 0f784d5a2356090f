#pragma once
// `TExComboBox`: the program's combo box, a `TExEdit` whose button opens a borderless drop
// window under it: a plain list, a read-only grid filled from a data set (filtered while
// the user types; choosing a row puts one column's cell into the edit and keeps another
// column's cell as `Value`), or a month calendar for the date styles.
#include "uExEdit.h"

#include <QFrame>
#include <functional>

class TStringExGrid;
class TClientDataSet;
class TGridCols;
class QListWidget;
class QCalendarWidget;

enum TExComboBoxStyle { ecsNone, ecsList, ecsGrid, ecsDate, ecsDateTime, ecsTextDate };

class TExComboBox;

class TDropWindow : public QFrame
{
    Q_OBJECT
public:
    explicit TDropWindow(TExComboBox* Combo);
    TStringExGrid* Grid() const { return m_grid; }
    QListWidget* List() const { return m_list; }
    QCalendarWidget* Calendar() const { return m_calendar; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TExComboBox* m_combo;
    TStringExGrid* m_grid;
    QListWidget* m_list;
    QCalendarWidget* m_calendar;
};

class TExComboBox : public TExEdit
{
    Q_OBJECT
public:
    explicit TExComboBox(QWidget* Parent = nullptr);
    ~TExComboBox() override;

    TExComboBoxStyle ExStyle() const { return m_style; }
    void SetExStyle(TExComboBoxStyle Value);
    int DropWidth() const { return m_dropWidth; }
    void SetDropWidth(int Value);
    int DropHeight() const { return m_dropHeight; }
    void SetDropHeight(int Value);
    QString ColText() const { return m_colText; }
    void SetColText(const QString& Value) { m_colText = Value; }
    QString ColValue() const { return m_colValue; }
    void SetColValue(const QString& Value) { m_colValue = Value; }
    QString Value() const { return m_value; }
    void SetValue(const QString& Value) { m_value = Value; }
    int ColCount() const;
    void SetColCount(int Value);
    TGridCols* GridCols() const;
    bool CreateLinkGrid() const;
    void SetCreateLinkGrid(bool Value);
    TClientDataSet* DataSet() const;
    void SetDataSet(TClientDataSet* Value);
    QStringList Items() const;
    void SetItems(const QStringList& Value);
    TStringExGrid* DropGrid() const;
    QListWidget* DropList() const;
    QCalendarWidget* DropCalendar() const;
    TDropWindow* DropWindow() const { return m_drop; }
    bool DroppedDown() const { return m_dropped; }

    // P = 1: do not locate the current text.
    void DropDown(int P = 0);
    void CloseUp();
    void LocateText();
    void SelectItem();
    void LoadDropData();
    void ClearDropFilter();
    // Text put in by the program: it opens nothing.
    void SetProgramText(const QString& Text);
    // The button's own handler (what OnButtonClick does unless a form replaces it).
    void ButtonDropDown();

    std::function<void(QObject* Sender)> OnBeforLoadData;
    std::function<void(QObject* Sender)> OnSelectedData;
    // Hooks of the grid helper that floats a combo over grid cells.
    std::function<void()> OnTextChange;            // typed
    std::function<void(const QString&)> OnNewText; // chosen or set by the program
    std::function<void()> OnDblClick;
    std::function<void()> OnExit;
    std::function<bool(int Key)> OnKey; // true: the key was handed over and is used up

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void textEditedByUser();
    void reformatDate();
    TDropWindow* m_drop;
    int m_dropWidth = 300, m_dropHeight = 173;
    bool m_dropped = false;
    TExComboBoxStyle m_style = ecsNone;
    QString m_colText, m_colValue, m_value;
};
