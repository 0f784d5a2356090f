#pragma once
// The rules of the ware sales and purchase statistics list and its bill-type choice, without
// widgets: the kinds (title, server kind, preset bill types, buttons), each kind's columns, the
// zero-quantity filters and the client settings that remember the bill-type choice.
#include <QChar>
#include <QList>
#include <QString>
#include <array>

namespace salestat {

// A column of a kind: caption (a bar makes a two-line header), field, value kind, hidden unless
// reference quantities are on (item 24), masked without the cost right (529), unit kind.
enum class Value { Text, Quantity, Price, Amount };
struct Column
{
    QString caption;
    QString field;
    Value value = Value::Text;
    bool refer = false;
    bool cost = false;
    int unitKind = 0;
};

struct KindInfo
{
    QChar kind;
    QString title;          // the form's caption
    bool partners = false;  // rows are partners (I, O) rather than wares
    bool purchase = false;  // counts purchase bill types
    QString priceCaption;   // tbPrice's caption; empty: hidden
    bool graph = false;     // tbGraph shown
    bool job = false;       // tbJob shown
    bool months = false;    // J and M: the monthly lists
    bool chooseTypes = true;  // asks the bill-type choice
    bool askPeriod = true;    // asks the period
};

// The kind's description; kind 0 (a null QChar) for a letter that is no kind.
KindInfo KindOf(QChar Kind);
// What QueryBillStatistics is told: the kind, or "ALL", "AB", "AL" for A, 1, 2.
QString ServerKind(QChar Kind);
// The nine bill types preset for the kind (0 = not counted).
std::array<int, 9> PresetBillTypes(QChar Kind);
// The kind's columns from 1 on (column 0 is the row number).
QList<Column> Columns(QChar Kind);
// The zero-quantity filter of cbxFilter's item (1 "数量为0", 2 "数量不为0"); empty for item 0.
QString ZeroFilter(QChar Kind, int Item);
// The link column holding the row's record id: 1 for wares, 2 for partners.
int RecordLinkColumn(QChar Kind);

// ---- the bill-type choice
// Whether the kind shows the purchase types (B, I, J) or the sale types (S, O, M).
bool PurchaseChoice(QChar Kind);
// Box k's (1-9) caption and type for the kind; the sale kinds' box 9 is hidden (type 0).
QString BoxCaption(QChar Kind, int Box);
int BoxType(QChar Kind, int Box);
bool BoxVisible(QChar Kind, int Box);
// The settings section and key of box k.
QString ChoiceSection(QChar Kind);
QString ChoiceKey(int Box);

} // namespace salestat
