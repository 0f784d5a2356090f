#pragma once
// `TGridHelper`: richer editors over chosen columns of a string grid. A form registers,
// per column ID and optionally per row, which editor a cell gets; the helper places it
// over the current cell, copies values between editor and cell and draws check cells.
#include "uExGridCore.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <vector>

class TStringExGrid;
class QCalendarWidget;
class QListWidget;

enum TExComboBoxStyle { ecsNone, ecsList, ecsGrid, ecsDate, ecsDateTime, ecsTextDate };

// The editor the helper lays over a cell: a line edit with a button and a drop-down
// (a list the form fills, or a calendar for the date styles).
class THelperComboBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit THelperComboBox(QWidget* Parent);

    TExComboBoxStyle ExStyle() const { return m_style; }
    void SetExStyle(TExComboBoxStyle Value) { m_style = Value; }
    TEditType EditType = etString;
    TButtonGlyphMode ButtonMode() const { return m_buttonMode; }
    void SetButton(bool Visible, TButtonGlyphMode Mode);
    QToolButton* Button() const { return m_button; }
    void SetFocusColor(const QColor& Color);
    // Choices of the list style, filled by the form when the drop-down loads its data.
    QStringList Items;
    void DropDown();
    QWidget* Popup() const { return m_popup; }
    // Puts a text in as the program (not typing): it fires OnNewText, not OnTextChange.
    void SetProgramText(const QString& Text);

    std::function<void()> OnTextChange;            // typed
    std::function<void(const QString&)> OnNewText; // chosen from the drop-down or set by code
    std::function<void()> OnButtonClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnExit;
    std::function<void()> OnBeforLoadData;
    std::function<void()> OnSelectedData;
    std::function<bool(int Key)> OnKey; // true: the key was handed over and is used up

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void choose(const QString& Text);
    TExComboBoxStyle m_style = ecsNone;
    TButtonGlyphMode m_buttonMode = bmDETAIL;
    QToolButton* m_button;
    QWidget* m_popup = nullptr;
    QListWidget* m_list = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    bool m_programChange = false;
};

class TGridHelper : public QObject
{
    Q_OBJECT
public:
    explicit TGridHelper(QObject* Owner = nullptr);
    ~TGridHelper() override;

    struct Definition
    {
        int ColID = 0;
        int Row = -1; // negative: every row
        quint8 Kind = 0;
        TEditType EditType = etString;
        bool KeepTyped = true;
    };

    TStringExGrid* Grid() const { return m_grid; }
    void SetGrid(TStringExGrid* Value);
    void AddGridHelperColumn(int ColID, int Row, int Kind, bool KeepTyped, TEditType EditType = etString);
    // The definition a cell gets: the first registered for its column ID and its row or every row.
    Definition DefinitionOf(int ColID, int Row) const;

    std::function<void(TGridHelper* Sender, TStringExGrid* Grid, THelperComboBox* ExComboBox)> OnLoadData;
    std::function<void(TGridHelper* Sender, TStringExGrid* Grid, THelperComboBox* ExComboBox)> OnSelectedData;

    QString LastValue;
    THelperComboBox* ComboBox() const { return m_combo; }
    QFrame* CheckPanel() const { return m_panel; }
    QCheckBox* CheckBox() const { return m_check; }
    int PreviousColID() const { return m_prevColID; }
    int PreviousRow() const { return m_prevRow; }

    void SelectCell(int ACol, int ARow, bool& CanSelect);
    void GridEnter();
    void DrawCell(int ACol, int ARow, const QRect& Rect);
    void EditorExit();
    bool KeyToGrid(int Key);

private:
    static bool isEditorKind(const Definition& d);
    void ensureCombo();
    void ensurePanel();
    QRect cellRectOnParent(int ACol, int ARow) const;
    void comboChange();
    void comboButtonClick();
    void comboDblClick();
    QString currentCellText() const;
    void setCurrentCellText(const QString& Text);

    QPointer<TStringExGrid> m_grid;
    std::vector<Definition> m_defs;
    THelperComboBox* m_combo = nullptr;
    QFrame* m_panel = nullptr;
    QCheckBox* m_check = nullptr;
    bool m_inside = false;
    int m_prevColID = -1;
    int m_prevRow = -1;
    std::function<void(int, int, bool&)> m_prevSelectCell;
    std::function<void()> m_prevEnter;
    std::function<void(int, int, const QRect&, TGridDrawState)> m_prevDrawCell;
};

// Text as a date-time in the given format ("yyyy/mm/dd", "yyyy/mm/dd hh:nn:ss"; "/" is the
// program's date separator "-"); the current date-time when the text is blank or no date.
QString HelperDateText(const QString& Text, const QString& Format);
