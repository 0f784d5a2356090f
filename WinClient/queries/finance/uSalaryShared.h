#pragma once
// What the salary forms share with the server: the item list, the staff tree of the three tree
// forms and the month rows, each read into a dataset, with the messages a failed read shows.
#include "uSalaryRules.h"
#include <QString>
#include <functional>

class TClientDataSet;
class TStringExGrid;

// OpenSalaryItems mode 1 (or 0): false, and Items untouched, when the list cannot be read.
bool ReadSalaryItems(salaryrules::TSalaryItems& Items, int Mode = 1);
// The staff tree (QueryClassStat over the staff table) into BasicDataSet; its failure shows
// "系统提取数据失败，可能是服务器连接上的问题！".
bool LoadStaffTree(TClientDataSet* BasicDataSet);
// QuerySalary into DataSet; false when refused or unreadable.
bool OpenSalaryRows(TClientDataSet* DataSet, const QString& Year, const QString& Month, const QString& ToYear,
                    const QString& ToMonth, int Mode);
// Lays the columns into the grid: captions, money columns, widths fitted.
void SetSalaryColumns(TStringExGrid* Grid, const salaryrules::TSalaryColumns& Cols);
// The pool of a staff tree with its month rows summed up the tree (FillTreeSumGrid), every field of
// the rows a sum field.
void FillSalaryPool(TClientDataSet* Tree, TClientDataSet* Rows, class TStringExGridCore* Pool, int StaffFilter);
// The amount decimals of the account set.
int SalaryDecimals();

// ---- the walk through the staff tree of the entry, the slips and the base salaries
class TfrmBaseQueryForm;
// The shown row's link columns: 1 SelfID, 2 pool row, 3 NodeSum.
void SetStaffLink(TStringExGrid* Grid, int Row, const QString& Self, int PoolRow, int NodeSum);
// A staff member's row (a SelfID, a pool row, NodeSum 0 or less), and its pool row (0: none).
bool IsStaffLinkRow(TStringExGrid* Grid, int Row);
int PoolRowOfLink(TStringExGrid* Grid, int Row);
using TShowStaffLevel = std::function<void(const QString& Node, bool ListMode)>;
// A class row entered: its children shown one level deeper, row 1 selected, the tree's node too.
void StaffLevelDown(TfrmBaseQueryForm* Form, salaryrules::TStaffLevels& Levels, int Row, const TShowStaffLevel& Show);
// One level up (not in list mode, not above the root), the remembered row back.
void StaffLevelUp(TfrmBaseQueryForm* Form, salaryrules::TStaffLevels& Levels, const TShowStaffLevel& Show);
// "列表" shows every staff member and reads "标准"; "标准" goes back to the top level.
void StaffListToggle(TfrmBaseQueryForm* Form, salaryrules::TStaffLevels& Levels, const TShowStaffLevel& Show);
