#pragma once
// The grid's in-place editor over the current cell, with its drop-down list, its
// calendar, its button and its check mode. Every change of its text is written to the
// cell at once.
#include "uGridCol.h"

#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <functional>

class TStringExGrid;
class TInplaceEdit;

class TPopupListbox : public QListWidget
{
    Q_OBJECT
public:
    explicit TPopupListbox(TInplaceEdit* Editor);
    QString SearchText;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TInplaceEdit* m_editor;
    QElapsedTimer m_lastSearchKey;
};

class TPopupMonthCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit TPopupMonthCalendar(TInplaceEdit* Editor);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    TInplaceEdit* m_editor;
};

class TInplaceEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TInplaceEdit(QWidget* Parent = nullptr);

    void SetGrid(TStringExGrid* Grid) { m_grid = Grid; }
    TStringExGrid* Grid() const { return m_grid; }
    // Loads the current cell's text; the text the program gave is what Esc returns to.
    void UpdateContents();
    void Move(const QRect& Rect);
    void UpdateLoc(const QRect& Rect);
    void Hide();
    void SetControlType(TControlType Type);
    TControlType ControlType() const { return m_controlType; }
    void UpdateControl();
    void DropDown();
    void CloseUp(bool Accept);
    void ToggleCheck();
    bool CheckMode() const { return m_checkMode; }
    bool IsChecked() const;
    // The editor text as the program last put it (load, drop-down choice, check toggle).
    QString ProgramText() const { return m_programText; }
    void SetProgramText(const QString& Text);
    void SetFocusColor(const QColor& Color);

    TPopupListbox* PopupList() const { return m_list; }
    TPopupMonthCalendar* PopupCalendar() const { return m_calendar; }
    QToolButton* Button() const { return m_button; }
    std::function<void(QObject* Sender)> OnButtonClick;
    qint64 LastGridClickMs = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void internalMove(const QRect& Rect, bool Redraw);
    void postUpdateText();
    void placeButton();
    TGridCol* column() const;

    TStringExGrid* m_grid = nullptr;
    TControlType m_controlType = ctDefault;
    TPopupListbox* m_list = nullptr;
    TPopupMonthCalendar* m_calendar = nullptr;
    QWidget* m_activePopup = nullptr;
    QToolButton* m_button = nullptr;
    bool m_checkMode = false;
    QString m_programText;
    QColor m_focusColor;
};
