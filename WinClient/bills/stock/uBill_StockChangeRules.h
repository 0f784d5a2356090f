#pragma once
// The rules of the stock-change bill form that need no window: the head layout of each of the
// thirty types, the pickers' sub-modes and store contexts, the cost-priced types, the serial
// tables and the fixed store codes of goods outside the own stores, the head checks before a save
// in the order they run, the row checks of a post, and the values of the master and row save
// calls (54 and 68 positions).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace stockchange {

// How the head of a type is laid out. A null label leaves the default caption; Hidden marks a
// pair that does not show.
struct THeadLayout
{
    int Type = 0;
    QString Caption;             // window caption and head caption
    // The counterpart: the label before object_edit, empty when the counterpart does not show.
    QString ClientLabel;
    // The second store (begin_stock_edit) shows, with this label ("发货仓库"); empty: hidden.
    QString SecondStoreLabel;
    // The store label; empty: store hidden.
    QString StoreLabel;
    QString HandlerLabel = QStringLiteral("经手人");
    int HeadLayout = 0;          // 0 counterpart first, 1 handler first, 2 second store first, 5 shop then second store
    bool DepartmentHidden = false;
    bool SummaryLeft = false;    // 154, 158: the summary takes the counterpart line's left
    bool ShiftTopRow = false;    // 222: the shop and the second store on one line
    // The source imports shown (object names of the base's tbInput* items).
    QStringList Imports;
    QString PriceCaption;        // empty: the grid's own
    QString RetailPriceCaption;  // empty: the grid's own
};

// The thirty types in the order of the form's table.
const QList<int>& Types();
bool IsStockChangeFormType(int Type);
// The layout of a type (Type 0 for one the form does not serve).
THeadLayout HeadLayoutOf(int Type);

// The handler and department take the counterpart's place when neither the counterpart nor the
// second store shows (layout rule 3).
bool HandlerMovesLeft(const THeadLayout& L);

// The store shown with the posted account lines' "科目详情" button.
bool ShowsAccountLines(int Type);
// Types whose unit price comes from the ware's stock cost on quantity entry.
bool IsCostPricedType(int Type);
// Types whose store edit names a stock type ('T') instead of a store ('K').
bool IsStockTypeBill(int Type);
// The ware picker's sub-mode for the type (0 none).
int WarePickerSubMode(int Type);
// The store a ware is picked against: the row's store, else the header's; the second store for
// 136 and 222, and wherever the second store shows except on 136.
QString WarePickerStore(int Type, const QString& RowStock, const QString& HeadStock, const QString& Stock2,
                        bool SecondStoreShown);
// The store a batch is taken from: the second store for 136 and 222, else the row's or the header's.
QString BatchStore(int Type, const QString& RowStock, const QString& HeadStock, const QString& Stock2);
// The batch picker's kind letter: 'A' for a cost-priced stock-in, else 'S'.
QChar BatchKind(int Type, bool CostPricedIn);
// The serial-number table: "StockBorrow" for the borrowing and repair returns, else "StockWare".
QString SerialTable(int Type);
// The store the serial numbers are kept under: fixed codes for goods outside the own stores,
// the second store for 136 and 222, else the row's store.
QString SerialStore(int Type, const QString& RowStock, const QString& Stock2);
// The retail price travels with the row (position 60) on these types.
bool SendsRetailPrice(int Type);

// ---- checks --------------------------------------------------------------------------------
struct TRefusal
{
    QString Message;   // empty: accepted
    bool Beep = false;
    QString Focus;     // the head edit that takes the focus, empty: the last focused control
    bool refused() const { return !Message.isEmpty(); }
};

struct THeadState
{
    int Type = 0;
    int HeadLayout = 0;
    bool DateValid = true;
    QString ClientID, PersonID, DepartmentID, StockID, StockID2;
    bool AccountFixed = false;      // a fixed system account was chosen
    bool HandlerRequired = false;   // item 7
    bool DepartmentRequired = false; // item 89
};
// The head checks in their order; Post marks a check before a post (Kind 'A').
TRefusal CheckHead(const THeadState& S, bool Post);

struct TRowState
{
    bool HasWare = false;
    double Quantity = 0;
    double SumTo = 0;
    int StrictReferQty = 0;
    double ReferQuantity = 0;
    bool StrictSerial = false;
    int SerialCount = 0;
    QString StockID;          // the row's store, empty: none
    int CostingMode = 0;
    int WareNumber = -1;
    QString WareID;
    bool SpecialPrice = false;
    QString Buyer;            // the row's second memo field
};
// The server's sales-limit check of a ware for the whole bill: the ware, the row's special-price
// mark, the bill's quantity of the ware in base units and the row's buyer; its result (0 or more
// passes), any negative value other than -1 to -4 when the check could not be made.
using TSaleLimitCheck = std::function<int(const QString& Ware, bool Special, double Quantity, const QString& Buyer)>;
// The message ending of a refused sales-limit check.
QString SaleLimitSuffix(int Result);
// The row checks of a post over Rows (row 1 is Rows[0]). HeadStock is the header store, which a
// row without a store takes; SerialWord is the user's word for serial numbers. A row holding
// neither ware nor quantity is skipped, and so is one with a quantity but no ware: it is not
// sent, so it does not make a bill postable. SaleLimit, when given, is asked for every counted
// row of a delivery to an own shop (222) after the row's own checks.
TRefusal CheckRowsForPost(int Type, const QList<TRowState>& Rows, const QString& HeadStock, bool GridEditable,
                          const QString& SerialWord, const TSaleLimitCheck& SaleLimit = {});
// A draft needs one row with a ware.
TRefusal CheckRowsForDraft(const QList<TRowState>& Rows);

// ---- the save calls --------------------------------------------------------------------------
struct TMasterValues
{
    QString OperatorID, CompanyID;
    int ReplaceID = 0;   // 0 a post (a new bill), else the draft overwritten
    QString Date, Number;
    int Type = 0;
    QString Summary, Comment, ClientID, PersonID, StockID, StockID2, AccountID;
    bool Draft = false;
    QString DepartmentID;
    bool DiscountCard = false, StoredValueCard = false;
    double CardBalance = 0;
    QString MemoOne, ShopID, NumberPrefix, NetPayNumber;
};
// The 54 values of SaveBillMaster (the last is the result slot).
QVariantList MasterArgs(const TMasterValues& V);

struct TRowValues
{
    QString OperatorID, CompanyID;
    int BillID = 0;
    QString StockGoodsAccount = QStringLiteral("0000100001");
    QString ClientID, PersonID, StockID, StockID2, WareID, PositionID, PositionID2;
    double Quantity = 0, ReferRate = 0, ReferQuantity = 0, Discount = 1, DiscountPrice = 0, CostSumTo = 0, CostPrice = 0;
    QString BlockNumber;
    int WareNumber = -1;
    double Price = 0, SumTo = 0;
    QString ProduceDate, OverdueDate, GermNumber, InspectNO;
    double TaxPrice = 0, TaxAtion = 0;
    QString Memo, Date;
    double TaxSumTo = 0, Tax = 0, DiscountSumTo = 0;
    QString SerialNumbers;
    bool Draft = false;
    int Type = 0;
    int CostingMode = 0, UnitNo = 0;
    QString UnitID;
    double UnitRate = 1;
    int OrderBillType = 0, OrderMasterID = 0, OrderDetailID = 0, SourceBillType = 0, SourceMasterID = 0, SourceDetailID = 0;
    double TicketQuantity = 0, TicketPrice = 0, TicketAmount = 0, Figure1 = 0, Figure2 = 0, Figure3 = 0;
    QString Figure4, Custom1, Custom2, DepartmentID;
    double RetailPrice = 0;
    int IsCardFreeWare = 0, OldWareNumber = -1, ZeroCostConfirmed = 0;
};
// The 68 values of SaveBillDetail (the last two are the detail id and result slots), amounts
// rounded by their kinds.
QVariantList RowArgs(const TRowValues& V);

} // namespace stockchange
