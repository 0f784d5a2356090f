#pragma once
// The rules of the stock-count sheet without widgets: the columns of its working and visible
// rows, the calculation of a row, the quantity filters, the serial text of a count row and how
// the differences of a count become loss and overflow draft rows.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// Working row columns (the hidden grid every load, entry and save works on).
enum TCheckWorkCol : int {
    wcNo = 0, wcWare = 1, wcStore = 2, wcPrice = 3, wcRetail = 4, wcBook = 5, wcBookAux = 6, wcBookRefer = 7, wcBookSum = 8,
    wcCounted = 9, wcCountedAux = 10, wcCountedRefer = 11, wcCode = 12, wcName = 13, wcBarcode = 14, wcStandard = 15,
    wcType = 16, wcArea = 17, wcUnit = 18, wcOrder = 19, wcRowID = 20, wcCosting = 21, wcBlock = 25, wcProduce = 26,
    wcOverdue = 27, wcStrict = 28, wcSerials = 29, wcSerialsSet = 30, wcDraftSerials = 31, wcDraftCount = 32, wcPosID = 33,
    wcPosName = 34, wcParts = 35, wcCount = 43
};
// Visible columns.
enum TCheckViewCol : int {
    vcNo = 0, vcCode, vcName, vcBarcode, vcBook, vcBookAux, vcBookRefer, vcPrice, vcBookSum, vcCounted, vcCountedAux,
    vcCountedRefer, vcDiff, vcDiffAux, vcDiffRefer, vcDiffSum, vcRetail, vcOrder, vcBlock, vcProduce, vcOverdue, vcStandard,
    vcType, vcArea, vcUnit, vcPosName, vcParts, vcCount = 34
};
// Link columns of a row: the ware id and its units.
enum : int { lcWare = 1, lcUnitName0 = 8, lcCount = 19 };

// The visible columns' captions (the expiry and position words given) and the working column
// each shows (-1: calculated).
QStringList CheckViewCaptions(const QString& ExpiryWord, const QString& PositionWord);
int CheckViewSource(int ViewCol);
// The ware fields of the auto-parts columns, in column order.
const QStringList& CheckPartFields();

// One working row: its 43 cells and its link cells.
struct TCheckRow
{
    std::array<QString, wcCount> c;
    std::array<QString, lcCount> link;
    QString& operator[](int i) { return c[size_t(i)]; }
    const QString& operator[](int i) const { return c[size_t(i)]; }
    bool empty() const { return c[wcWare].trimmed().isEmpty(); }
    bool serialWare() const { return c[wcStrict].trimmed() == QLatin1String("1"); }
};

// The calculated figures of a row from book B, book reference BR, unit price P, counted C and
// counted reference CR: rounded texts of C, CR, C − B, CR − BR and (C − B) × P.
struct TCheckFigures
{
    QString counted, countedRefer, diff, diffRefer, diffSum;
};
TCheckFigures CalcCheckFigures(double B, double BR, double P, double C, double CR);

// The unit price of book figures: Sum ÷ Qty as a price when both are non-zero, else "0".
QString CheckUnitPrice(const QString& Qty, const QString& Sum);

// Mode 0's stock filter (0 all, 1 book not 0, 2 book 0) and Mode 1's difference filter (0 all,
// 1 a difference, 2 none).
bool KeepByStock(int Item, double Book);
bool KeepByDifference(int Item, double Book, double Counted);

// The count-date adjustment of a row: the book figures less their change after the count date
// (F0 quantity, F1 reference, F2 value). A counted quantity the row holds from a saved count is
// kept; otherwise the counted figures begin at the book figures of the count date.
void AdjustToCountDate(TCheckRow& Row, double F0, double F1, double F2, bool KeepCounted);

// The serial text of a count row: lines in groups of three (serial, memo, status), each ended
// by a carriage return. Status "1" missing (报损), "2" surplus (报溢), anything else present.
struct TCountSerial
{
    QString serial, memo, status;
};
std::vector<TCountSerial> ParseCountSerials(const QString& Text);
QString CountSerialText(const std::vector<TCountSerial>& Serials);
// The serials counted as present: those with a number and a status other than "1".
int CountPresentSerials(const QString& Text);
// The serials that go to a draft of the type (133 the missing, 134 the surplus) as a draft's
// serial text (serial and memo lines); their number.
int SelectDraftSerials(const QString& Text, int BillType, QString& Chosen);

// The rows a draft takes: the larger of 6 and the setting "BillRowCount" (50 when it is no
// number), less the master's place, so at most Limit − 1 rows.
int DraftRowLimit(const QString& BillRowCount);

// One row of a draft: the sheet row it comes from, its quantity (positive), reference quantity
// and the chosen serials.
struct TDraftLine
{
    int row = 0;
    double qty = 0, referQty = 0, referRate = 0;
    QString serials;
};
// The draft lines of a type (133 shortfalls, 134 surpluses) from the sheet's rows with their
// visible differences (Diff, DiffRefer); serial wares by their marked serials.
std::vector<TDraftLine> DraftLines(const std::vector<TCheckRow>& Rows, const std::vector<std::pair<double, double>>& Diffs,
                                   int BillType);
// The lines split into drafts of at most Limit − 1 rows each, in order.
std::vector<std::vector<TDraftLine>> SplitIntoDrafts(const std::vector<TDraftLine>& Lines, int Limit);

// The values SaveBillDetail receives at positions 17 and 18 (amount, price): only a ware costed
// by named batches (mode 3) sends them.
std::pair<double, double> DraftBatchCost(int CostingMode, double Amount, double Price);
