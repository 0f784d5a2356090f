#pragma once
// The rules of the on-site service bill (type 179) without widgets: the form's states, the client
// SQL it reads with, the money-line figures, the validation order, and the values its save calls
// send (the 53 master values, the 66 row values of a money line or a materials row).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace servicecall {

inline constexpr int kBillType = 179;
// The materials grid is laid out as a material requisition's.
inline constexpr int kMaterialsLayoutType = 141;

// ---- states ----------------------------------------------------------------------------------
// 1 new, 2 stored draft, 3 posted (read-only).
struct TState
{
    int State = 1;
    char Mode = 'E';      // 'E' editable, 'I' view only
    char SubMode = 'B';   // 'B' rows from the draft tables, 'D' from the posted ones
    bool Editable() const { return State != 3; }
};
// A stored bill: a draft when the draft test found it, else the posted bill.
TState StoredState(bool Draft);
TState NewState();

// ---- client SQL --------------------------------------------------------------------------------
// The company filter of every query: the operator's company, "%" appended when it is empty or the
// head office ("00000"), compared with LIKE '<filter>%'.
QString CompanyFilter(const QString& CompanyID);
QString DraftTestSql(qint64 BillID);
QString HeaderSql(qint64 BillID);
// The money lines (1001) but the service-income line, from the draft or the posted rows.
QString AccountLinesSql(qint64 BillID, bool Posted, const QString& IncomeAccountID);
QString LinkedSaleBillsSql(qint64 BillID, const QString& Filter);
// The client's sale bills (115, posted, standing); unless All, only those with free services left
// and a service term not before the business date.
QString SaleBillListSql(const QString& ClientID, const QString& Filter, bool All, const QString& BusinessDate);
QString ClientChargeSql(const QString& ClientID);
// Previous (Direction -1) and next (+1) posted service bill from BillID (0: a new bill; previous
// then means the latest); empty for "next" on a new bill.
QString MoveSql(int Direction, qint64 BillID, const QString& Filter);
QString OpenByNumberSql(const QString& Number, const QString& Filter);

// ---- money lines -------------------------------------------------------------------------------
struct TAccountLine
{
    QString AccountID, Amount, Memo;
};
// An amount cell as typed: evaluated ("10*3" is 30) and rounded to the amount decimals; empty
// below 0.00001 or unreadable.
QString AmountCellText(const QString& Typed);
// A service count as the sale-bill grid shows it: "2", "0", "-1"; a fraction as QString::number.
QString CountText(double Count);
// The lines that count (an account and an amount) and their total.
struct TMoneyTotal
{
    double Total = 0;
    bool HasLines = false;
};
TMoneyTotal MoneyTotal(const QList<TAccountLine>& Lines);

// ---- sale-bill links ----------------------------------------------------------------------------
struct TSaleRow
{
    QString Number, SellID, Allowed, Used, Total;   // columns 1, link 0, 9, 10, 13
    bool Chosen = false;                            // column 14 is "1"
};
struct TSaleLink
{
    qint64 SellID = 0;
    int Allowed = 0, Used = 0, Total = 0;
};
// One link per chosen sale bill (a sale bill's rows follow one another): a row repeating the
// number of the row before it is skipped.
QList<TSaleLink> SaleLinks(const QList<TSaleRow>& Rows);

// ---- validation --------------------------------------------------------------------------------
struct THead
{
    QString ClientID, PersonID, StockID, BranchID;
};
struct TRefusal
{
    QString Message;   // empty: passes
    QString Focus;     // the control's name
    bool refused() const { return !Message.isEmpty(); }
};
// The header in order, then an amount without an account.
TRefusal CheckServiceCall(const THead& Head, const QList<TAccountLine>& Lines);

// ---- save values -------------------------------------------------------------------------------
struct TMaster
{
    QString OperatorID, CompanyID;
    int ReplaceID = 0;
    QString Date, Number, Summary, ClientID, PersonID, StockID;
    bool Post = false;
    QString BranchID;
    double CardBalance = 0;
    double Total = 0;
    QString ShopID, NumberPrefix;
};
// The 53 master values and the result slot.
QVariantList MasterArgs(const TMaster& M);

struct TRow
{
    QString OperatorID, CompanyID;
    qint64 BillID = 0;
    QString AccountID, ClientID, PersonID, StockID, WareID, PositionID;
    double Quantity = 0, ReferRate = 0, ReferQuantity = 0, Discount = 0, DiscountPrice = 0, CostSumTo = 0, CostPrice = 0;
    QString BlockNumber;
    int WareNumber = 0;
    double Price = 0, SumTo = 0;
    QString ProduceDate, OverdueDate, GermNumber, InspectNO;
    double TaxPrice = 0, TaxAtion = 0;
    QString Memo, Date;
    int Orientation = 1001;
    double TaxSumTo = 0, Tax = 0, DiscountSumTo = 0;
    QString SerialNumbers;
    bool Post = false;
    int CostingMode = 0, UnitNo = 0;
    QString UnitID;
    double UnitRate = 1;
    double TicketQuantity = 0, TicketPrice = 0, TicketAmount = 0, Figure1 = 0, Figure2 = 0, Figure3 = 0;
    QString Figure4, Custom1, Custom2, BranchID;
    int IsGift = 0;
};
// A money line: 1001 received on an account, 1010 the zero cash line, 1013 the income line.
TRow MoneyRow(int Orientation, const QString& AccountID, double Amount, const QString& Memo);
// The 66 row values, the detail id and the result slots; figures rounded by their kinds.
QVariantList RowArgs(const TRow& R);

} // namespace servicecall
