#pragma once
// `TGridHelper`: richer editors over chosen columns of a string grid. A form registers,
// per column ID and optionally per row, which editor a cell gets; the helper places it
// over the current cell, copies values between editor and cell and draws check cells.
#include "uExComboBox.h"
#include "uExGridCore.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <vector>

class TStringExGrid;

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

    std::function<void(TGridHelper* Sender, TStringExGrid* Grid, TExComboBox* ExComboBox)> OnLoadData;
    std::function<void(TGridHelper* Sender, TStringExGrid* Grid, TExComboBox* ExComboBox)> OnSelectedData;

    QString LastValue;
    TExComboBox* ComboBox() const { return m_combo; }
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
    TExComboBox* m_combo = nullptr;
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
