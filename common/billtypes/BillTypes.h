#pragma once
// The fixed classification of bill types that client and server share: which types a shop may
// use, which belong to the purchase side, the direction goods move, and the placeholder that
// stands for the server's bill tables of a type's group in SQL texts; and the classes the server
// books a type by (its form, group, stock movement and partner side).
#include <QList>
#include <QString>

namespace billtypes {

// Goods direction shown for a type: 1 in, 2 out, 3 in and out, 4 no goods movement.
enum Direction { DirIn = 1, DirOut = 2, DirBoth = 3, DirNone = 4 };

bool IsShopBillType(int billType);
bool IsBuyBillType(int billType);
int GetBillStockDirection(int billType);
// Mode 'D' asks for the posted bills' tables, any other mode for the draft tables.
QString GetBillTableTag(QChar mode, int billType);

// The tags themselves.
inline constexpr const char* kTagRetail = "<BILL_RETAIL>";
inline constexpr const char* kTagOrder = "<BILL_ORDER>";
inline constexpr const char* kTagDraft = "<BILL_DRAFT>";
inline constexpr const char* kTagSale = "<BILL_SALE>";
inline constexpr const char* kTagBuy = "<BILL_BUY>";
inline constexpr const char* kTagStock = "<BILL_STOCK>";
inline constexpr const char* kTagAcc = "<BILL_ACC>";
inline constexpr const char* kTagAll = "<BILL_ALL>";

// How the server books a bill type. The keys are stored as they are in the account set's
// tv_billtype_class, which the server writes from this table.
struct BillTypeClass
{
    int billType = 0;   // 0: the type has no class
    // The form that enters it: O order, SB purchase/sale, RT retail, PR production, SC stock change,
    // M money, SV service, V voucher, RZ car repair; empty when no form enters it.
    QString form;
    // The group whose tables hold it: ORDER, BUY, SALE, STOCK, ACC, RETAIL, ALL; empty for none.
    QString group;
    // Its own goods movement: IN, OUT, BOTH, VALUE (value only, no quantity); empty for none.
    QString stock;
    // The lots it moves when they are not the company's own stock: REPAIR (customers' goods in
    // for repair, at zero value) or OFFBOOK (kept off the books).
    QString lots;
    // The partner balance it books: AR receivable, AP payable; empty for none.
    QString side;
    // The counter account of the entries posting generates for it, by key: ENT-O 0000100008
    // (goods consigned out), ENT-I 0000200003 (goods consigned in), BRW 0000200002 (borrowed),
    // LND 0000100006 (lent), MRG 0000500002, EXP 0000400003, OTH 0000300003, or an account id;
    // "HDR:" before a key: the account in the master's position 14, else that key's; "/MRG" after
    // it: the difference goes to MRG. Empty for none.
    QString counter;

    bool operator==(const BillTypeClass&) const = default;
};

// Whether the server posts bills of the type (PostSavedBill); the forms offer posting by the same
// rule.
bool IsPostableType(int billType);

// The stock-change form's head layout of a type: 0 the counterpart first, 1 no counterpart (the
// handler first), 2 the second store first, 5 the shop, then the second store. A type of another
// form: 0.
int StockChangeHeadLayout(int billType);

// Whether a bill of the type must name its counterpart: every type but the stock-change types
// whose head shows none (layouts 1 and 2), the in-company transfers and the assembly.
bool NeedsClient(int billType);

// Every classified type, in ascending order of type.
const QList<BillTypeClass>& BillTypeClasses();
// The class of one type; a class with billType 0 for a type that has none.
BillTypeClass BillTypeClassOf(int billType);

// The side an entered row of a bill type books on: +1 debit, -1 credit, 0 for an orientation the
// type does not enter (1001 account rows of money bills, 1010 paid or received, 1011 discount). A
// ledger line's SumTo is the row amount x this side x AccountDirection of its account, so a
// posted row shows again as SumTo x side x direction.
int EntrySide(int billType, int orientation);
// +1 for the accounts under the debit roots (00001 assets, 00004 expenses, 00006 cost), -1 for the
// others: the sign that makes a line's SumTo an increase of its account.
int AccountDirection(const QString& accountId);
// The same for an account under one of the six roots, -1 for the credit roots (00002 debts, 00003
// income, 00005 equity); 0 for an account under none, whose side nobody can tell.
int AccountRootDirection(const QString& accountId);

} // namespace billtypes
