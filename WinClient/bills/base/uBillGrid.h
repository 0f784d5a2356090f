#pragma once
// The bill grid: the column-number globals every goods bill reads and writes cells by, the row
// record that keeps the hidden part of each row beside the grid, the layout of the grid for a
// bill type (captions, read-only, system, fixed- and default-visible columns, column types) and
// the helpers that keep grid rows and row records in step.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TStringExGridCore;

// ---- column numbers (column 0 is the row-number column) -------------------------------------
extern int BillColCode, BillColName, BillColStock, BillColPositOut, BillColPositIn, BillColBarcode, BillColStandard,
    BillColWareType, BillColBrand, BillColArea, BillColUnit, BillColProduceDate, BillColBlockNumber,
    BillColArriveDate, BillColColorSize, BillColUnitQuantity, BillColQuantity, BillColUnitRate,
    BillColReferQuantity, BillColPrice, BillColSumTo, BillColDiscount, BillColDiscountPrice, BillColDiscountSumTo,
    BillColTax, BillColTaxAtion, BillColTaxPrice, BillColTaxSumTo, BillColArriveQty, BillColTicketSumTo,
    BillColTicketQuantity, BillColTicketPrice, BillColTicketAmount, BillColTicketDiff, BillColRetailPrice,
    BillColRetailSumTo, BillColFigure1, BillColFigure2, BillColFigure3, BillColFigure4, BillColCustom1,
    BillColCustom2, BillColMemo, BillColCertificate, BillColState, BillColStockQty, BillColVirtualStock,
    BillColLifeDays, BillColOverdueDate, BillColGermNumber, BillColInspectNO, BillColRemainCount, BillColBaseQty,
    BillColAuxUnit, BillColSerial;
// The grid's column count (56 once SetSizeColumnCount ran).
extern int BillColumnLast;

// The account set's words shown in captions: the expiry date and the two batch fields.
extern QString ExpiryDateWord;   // "保质期"
extern QString BatchIWord;       // "批号I"
extern QString BatchIIWord;      // "批号II"

// Grid kind 1 (colour and size share one text column): the globals from the auxiliary quantity
// on take the ids 16 .. 55 and the grid has 56 columns. Every bill form calls it when created.
void SetSizeColumnCount(int GridKind);

// ---- one bill row beside the grid -------------------------------------------------------------
struct TBillDetailRecord
{
    QString PBarcode;          // barcode by which the row was entered
    QString WareID;            // empty: the row holds no ware
    QString AccountID;         // voucher row's account subject
    QString ClientID;          // voucher row's client
    QString StockID;
    QString PositionID;        // out position on transfers
    QString PositionID2;       // in position of position transfers
    QString ColorID;
    QString SizeID;
    QString ColorGroupID;
    QString SizeGroupID;
    int MaxColorCount = 0;
    int MaxSizeCount = 0;
    double BaseDiscount = 1.0;  // the row's own discount rate, the base for bill-wide discounts
    // Copies of the grid values of the same names (UnitRate: base units per chosen unit).
    double Quantity = 0, UnitRate = 1.0, ReferQuantity = 0, Price = 0, SumTo = 0, Discount = 1.0,
           DiscountPrice = 0, DiscountSumTo = 0;
    double CostSumTo = 0;
    double CostPrice = 0;
    double TaxPrice = 0, TaxAtion = 0;
    double TaxRate = 0;        // a fraction (grid percent / 100)
    double TaxSumTo = 0;
    QString ProduceDate;
    QString OverdueDate;
    QString GermNumber;
    QString InspectNO;
    QString BlockNumber;
    int WareNumber = -9999;    // stock batch number; -9999 none chosen
    int CostingMode = 0;       // non-zero: costed by batch
    double RefCostPrice = 0;
    int EligibleProve = 0;
    int IsGift = 0;
    int IsPromotionGift = 0;
    int IsCardFreeWare = 0;    // above 10000000: the remaining count + 10000000
    int PromoteID = 0;
    int StrictSerial = 0;
    int StrictReferQty = 0;
    int SpecialPrice = 0;
    int ClientPriceMark = 0;   // above 0: the price came from a client's own price
    int IsServiceWare = 0;
    int ChosenWithQty = 0;
    int NoCostPrice = 0;
    int UnitNo = 0;            // 0 base unit, 1-3 auxiliary unit
    QString UnitID;
    int BillDetailID = 0;      // stored row's detail id, also its line number for serial numbers
    int OrderBillType = 0, OrderMasterID = 0, OrderDetailID = 0;
    int SourceBillType = 0, SourceMasterID = 0, SourceDetailID = 0;
    QString SerialNumbers;     // serial number and memo lines, each ended by CR
    QString MemoField[10];
    // Stock-change rows: the counterpart recorded with the chosen batch, the batch number before
    // a batch change, and a cost of 0 the user confirmed when the post asked for one.
    QString BatchClientID;
    int OldWareNumber = -1;
    int ZeroCostConfirmed = 0;
};
// The row block: record i belongs to grid row i; record 0 (the header row) carries nothing.
using TBillRows = std::vector<TBillDetailRecord>;

// ---- layout ----------------------------------------------------------------------------------------
// The per-column arrays of a layout, indexed by column id. Names and widths stay empty: the
// layout does not change them. An empty Visibles hides nothing (the user's saved layout stands).
struct TBillGridArrays
{
    QStringList Names;
    QStringList Captions;
    std::vector<int> Widths;
    std::vector<int> Visibles;
    std::vector<int> SystemIDs;
    std::vector<int> ReadOnlys;
    std::vector<int> FixedVisibles;
};
// A form's layout hook: the grid, the column count and the arrays, which it may change.
using TBillGridHook = std::function<void(TStringExGridCore* Grid, int ColCount, TBillGridArrays& Arrays)>;

// What the layout depends on besides the bill type.
struct TBillGridEnv
{
    std::function<bool(int Item)> Item;                       // configuration item is on
    std::function<bool(int Module, int Operation)> Right;    // right, without message
    bool UsePos = false;
    int PosMode = 0;
    bool PosSimpleMode = false;
    int FigureMode = 0;        // server setting "BillFigureMode"
    QString PosWord;           // PosName
    QString ExpiryWord, BatchIWord, BatchIIWord, SerialWord;
    int GridTag = 0;           // 11 / 12: the first / second grid of the production and exchange bills
};
// The session's settings, items and rights.
TBillGridEnv CurrentBillGridEnv(int GridTag);

// The arrays for a bill type; false (arrays untouched) for a type without a goods grid.
bool BillGridArrays(int BillType, const TBillGridEnv& Env, TBillGridArrays& Out);
// Default captions of the columns (without the type's own renamings).
QStringList BillGridDefaultCaptions(const TBillGridEnv& Env);

// Lays the detail grid out for a bill type; false (only the column count changed) for a type
// without a goods grid. Group list: unused by the bill forms (empty).
bool InitBillGrid(TStringExGridCore* Grid, TBillRows& Rows, int BillType, int GridKind, const TBillGridHook& Before,
                  const TBillGridHook& After, const QStringList* GroupList, bool KeepLayout);

// ---- row helpers -------------------------------------------------------------------------------------
class TFieldReader;
// A stored row's links as the detail answer carries them: the order row it delivers and the
// source bill row it was imported from.
void ReadRowLinks(TFieldReader& Fields, TBillDetailRecord& Row);
void ClearBillRow(TBillRows& Rows, TStringExGridCore* Grid, int Row);
void ClearBillRows(TBillRows& Rows, TStringExGridCore* Grid);
void DeleteBillRow(TBillRows& Rows, TStringExGridCore* Grid, int Row);
void CopyBillRow(TStringExGridCore* Grid, TBillRows& Rows, int From, int To);
QString MemoToGridText(const QString& Text);
QString GridTextToMemo(const QString& Text);
// A blank cell passes; a bad date is emptied with the date message (false); a good one is
// written back with the system's date separator.
bool CheckGridDateCell(TStringExGridCore* Grid, int Row, int ColID);
// Fills every row's serial text from the server (drafts 'B', posted 'D', orders 'O').
void LoadBillSerialNos(TStringExGridCore* Grid, TBillRows& Rows, int BillID, QChar SubMode);
// The same for each bill id of a comma-separated list.
void LoadBillsSerialNos(TStringExGridCore* Grid, TBillRows& Rows, const QString& IDList, QChar SubMode);
// The SQL text that reads a bill's serial numbers; empty for an unknown sub-mode.
QString BillSerialSQL(int BillID, QChar SubMode);
