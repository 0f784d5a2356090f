#pragma once
// The dialogs a cell kind opens when it is edited: picture ("插入图像"), rich text, sub-report
// ("子报表设置"), chart ("图表设置") and the OLE object window ("OLE 对象"), which says that embedded objects cannot
// be inserted or edited here and leaves the cell as it is. Each works on a copy and runs modally
// through the modal seam with the form in "form".
#include <QString>
#include <functional>

class TLxReport;
class TLxReportCell;
class QWidget;

// The expression editor the rich-text cell's "插入表达式" opens (set by the designer's
// installer): starting text, report, parent; the expression or empty.
extern std::function<QString(const QString&, TLxReport*, QWidget*)> LxExpressionEditorProc;

// Opens the cell's own editor; false for the plain cell and kinds edited in place (and after a
// cancel). True when the cell changed.
bool LxEditCell(TLxReportCell* cell, QWidget* parent = nullptr);
// The data lists of the report to choose from ("选择数据列表"); the chosen name or empty.
QString LxPickDataList(TLxReport* report, QWidget* parent = nullptr);
// Whether the kind has a dialog of its own.
bool LxCellHasEditor(const TLxReportCell* cell);
