#pragma once
// The query-condition list of the car-repair query forms and its dialog "查询条件选择框": one row
// per condition (caption, value), the value entered through the car-repair picker, the standard
// picker, a look-up drop-down, a date editor, a check box or typed text, by the condition's kind.
#include "uBaseEditForm.h"
#include <QList>
#include <QString>

class TGridHelper;
class TStringExGrid;

// One condition; each text holds at most 100 GBK bytes (a longer one is cut between characters).
struct TSimpleSelectItem
{
    QString Kind, Caption, Extra, Value;
};

// How a kind's value is entered.
enum class TConditionGroup { RepairPicker, StandardPicker, Lookup, Date, Text, Check, Other };
TConditionGroup ConditionGroupOf(const QString& Kind);
// The caption shown for a blank caption ("" for TT, CK and unknown kinds).
QString DefaultConditionCaption(const QString& Kind);
// The column of a look-up list whose text goes into the cell ("" for a name not in the table).
QString ConditionDisplayColumn(const QString& Kind);
// A text cut to the condition's 100 GBK bytes, never inside a character.
QString CutConditionText(const QString& Text);

class TSimpleSelectClass
{
public:
    void AddCondition(const QString& Kind, const QString& Caption, const QString& Extra, const QString& Value);
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    // Index outside 0 … Count − 1: std::out_of_range (the list's index error).
    void GetItem(int Index, TSimpleSelectItem& Item) const;
    void SetValueAt(int Index, const QString& Value);
    void GetValueByKind(const QString& Kind, QString& Value) const;
    void GetValue(const QString& Caption, QString& Value) const;
    void SetValue(const QString& Caption, const QString& Value);
    // The dialog; on OK the entered values come back into the list.
    bool ShowSimpleSelect();
    const QList<TSimpleSelectItem>& Items() const { return m_items; }

private:
    QList<TSimpleSelectItem> m_items;
};

// What the grid's editor leaves in a row when it closes on a changed text (Text the cell's,
// Remembered the text the row had): the new shown text and value.
void ConditionTextEdited(const QString& Kind, const QString& Text, const QString& Remembered, QString& Shown, QString& Value);

class TfrmSimpleSelect_RZ : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmSimpleSelect_RZ(QWidget* Parent = nullptr);
    void LoadConditions(const TSimpleSelectClass& List);
    // The values as OK hands them back, in condition order.
    QStringList Values() const;
    // Picks the value of a row by its kind (the button, a double click, Enter).
    void PickRow(int Row);
    // Empties the shown text of every picker row without a value.
    void DropUnpickedTexts();
    TStringExGrid* MainGrid;
    TGridHelper* MainHelper;
    int LastRow = 0;
    QString LastText;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};
