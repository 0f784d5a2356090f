#pragma once
// The master-data picker's entry: SelectBasic opens the picker for one kind of master data and
// copies the chosen records into the caller's array. Also the kinds table, the remembered
// position per kind, and the class numbers bill forms pass for their client or account picker.
#include "uBaseRecord.h"
#include <QChar>
#include <QString>
#include <QStringList>
#include <array>

bool SelectBasic(QChar Kind, QChar Mode, const QString& Filter, const QString& RootID, const QString& ContextID,
                 int BillType, quint16 Options, TBaseArray& Selected, int SubMode = 0, const QString& Context1 = {},
                 const QString& Context2 = {}, const QString& Context3 = {}, const QString& CompanyID = {});
// The one way a typed code is looked up, in a bill's grid and its header: the text as a code or a
// full name (a ware's also as a barcode, serial or batch number) that names one record fills it
// at once; a text several records match opens the picker on those; a text nothing matches says
// "没有找到" and returns false.
bool SelectTyped(QChar Kind, const QString& Text, const QString& RootID, const QString& ContextID, int BillType, quint16 Options,
                 TBaseArray& Selected, int SubMode = 0, const QString& Context1 = {}, const QString& Context2 = {},
                 const QString& Context3 = {});
// ' ' becomes '8' (configuration items 5 and 20 on), '1' (item 5 on) or '2'; other modes stay.
QChar ResolveSelectMode(QChar Mode);
void ResetSelectBasicCache();
// The picker forms kept for reuse (one per kind shown since the account set opened).
int KeptPickerForms();
int GetBasicClassForBill(QChar Kind, int BillType, int Default);
int GetAccountClassForBill(QChar Kind, int BillType, int Flag);
// Sets the forms library's picker service (SelectBasicProc) to SelectBasic.
void InstallSelectBasic();

// ---- option bits
enum : quint16 {
    sbAlways = 0x0001,
    sbRestore = 0x0004,
    sbChooseClass = 0x0008,
    sbAllButton = 0x0010,
    sbMulti = 0x0020,
    sbPickerBillTypes = 0x0040,
    sbAllWares = 0x0100,
    sbWareClientType1 = 0x0400,
    sbAddFirst = 0x0800,
    sbStoreAsAdmin = 0x4000,
    // A text the user typed: when no record matches it the picker does not open on every record,
    // SelectBasic says "没有找到" and returns false.
    sbTyped = 0x8000,
};

// ---- the kinds table
struct TPickerKind
{
    QChar Kind;
    QString Table;
    int Slot;
    QString Caption;      // window caption ("" for O: PosName + "选择框")
    int Module;
    QString AllCaption;   // tbAll caption; empty: left as the form made it
    QStringList Filters;  // filter types after the common three
    bool ClassTree;
};
// The entry of a kind letter; nullptr for a letter the table does not know.
const TPickerKind* PickerKind(QChar Kind);
const QList<TPickerKind>& PickerKinds();

// ---- remembered position per slot
struct TWareRember
{
    int Depth = -1;
    QString CurrentID;
    QString ClassID;
    std::array<QString, 5> Path;
    std::array<int, 5> RowByLevel{};
    std::array<int, 5> TopRowByLevel{};
};
extern std::array<TWareRember, 13> SelectBasicCache;

// ---- small rules
// The bill types kind I lists with option 0x0040.
bool IsPickerBillType(int BillType);
// The account condition of the cash and bank list for a client class (SubMode), from the account ids.
QString AccountClassCondition(int SubMode);
// A typed text is complete (not blank, not ending inside a character).
bool IsWholeDBCSText(const QString& Text);
// The All record's name by kind.
QString AllRecordName(QChar Kind, const QString& PosName);
