#pragma once
// The opening off-book stock's rules, without widgets: the rows a client's grid holds, their
// check before a save, what leaving a figure cell makes of its text, the row a deleted name
// removes, the input box's check and what a server answer means.
#include <QString>
#include <array>
#include <vector>

namespace stockreplace {

// The row store of the grid form (GridTemp): one row per opening row.
enum TempCol { tNo, tClient, tWare, tCode, tProduceDate, tBlock, tStockType, tRefer, tQuantity, tB_ID, tP_ID, tR_ID, tNegative, tCount };
using TReplaceRow = std::array<QString, tCount>;
using TReplaceRows = std::vector<TReplaceRow>;

inline const char* const kBooksOpened = "系统期初建账已经完成，不能再修改期初了！";
inline const char* const kSaveFailed = "保存数据失败，请检查网络是否正确连接。";
// The server's -135: back at the opening, a row lowered below what the tool store already took
// from it while the books were opened.
inline constexpr int kBelowToolChangesCode = -135;
inline const char* const kBelowToolChanges = "期初数量不能少于工具库已经报废、丢失或减少的数量！";

struct Check
{
    bool Passed = true;
    QString Message; // empty when a failure is silent
};

// Before a grid save: no rows fails silently; each row with a ware needs a stock type, a quantity
// (rounded) other than 0, and a negative one only where its flag is not "0".
Check ValidateRows(const TReplaceRows& Rows);
// The text a figure cell keeps when it is left: its absolute value as a quantity (empty stays).
QString LeftFigureText(const QString& Text);
// The first row of the ware name, -1 when none; Remove takes it out.
int FindRowByWareName(TReplaceRows& Rows, const QString& Name, bool Remove);
// Whether a row of the ware (P_ID) is listed.
bool HoldsWare(const TReplaceRows& Rows, const QString& WareID);
// The input box's quantities (rounded): the quantity not 0, below 0 only with a flag not "0".
Check CheckEditedQuantity(double Quantity, const QString& NegativeFlag);
// What a refused row store says: row n of a grid (n from 1; 0 the input box's one row).
QString StoreRefusal(int Result, int Row);
// What a refused removal or grid commit says: empty for a silent refusal.
QString RemovalRefusal(int Result);
// A grid save's mark: the millisecond tick count as decimal text.
QString BatchMark();

} // namespace stockreplace
