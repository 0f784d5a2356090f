#pragma once
// The rules of the production template editor and of the draft assembly bill made from a template,
// without widgets: the argument list of each template call (QueryProduceTemplates), the largest
// quantity the stock allows, the checks before a draft and the values its master and rows carry.
#include <QList>
#include <QString>
#include <QVariantList>

namespace prodtemplet {

// The template calls, one per column of the method's argument table.
enum class TCall { ReadHead, ReadHeads, ReadRows, AddHead, AddRow, WriteHead, RemoveRows, WriteRow, DeleteHead };

// The template's head values as the editor holds them.
struct THead
{
    QString Name;
    QString WareID;
    QString OutStockID;   // the ingredients leave it
    QString InStockID;    // the product enters it
    double MakeQuantity = 0;
    int TemplateID = 0;       // read when loaded, 0 otherwise
    QString TemplateIDText;   // as the opener handed it in
};

// One filled grid row.
struct TRow
{
    int RowID = 0;
    QString WareID;
    double Quantity = 0, Length = 0, Width = 0, Height = 0;
    QString Color, Custom1, Custom2, Memo;
    int CostingMode = 0;
    QString UnitID;
};

// The call's 20 values (the last the result slot); Company is the operator's company, or the
// list's company filter for ReadHeads and DeleteHead.
QVariantList CallArgs(TCall Call, const QString& OperatorID, const QString& Company, const THead& Head, const TRow& Row = {});

// 最大生产数量: the least of stock ÷ quantity over the rows with a quantity other than 0; 0 when
// there is no such row, or when any of them has no stock (or less than none): the product
// cannot be made then. Each pair is (quantity, stock).
double LargestQuantity(const QList<QPair<double, double>>& Rows);

// The draft's checks in their order; the first failing one's message (title "提示信息", except
// "没有指定配料信息！" under "错误"), or empty when the draft may be made.
struct TDraftInput
{
    QString OperatorID;
    bool FirstRowFilled = false;
    QString OutStockID, InStockID;
    double MakeQuantity = 0;
};
QString DraftRefusal(const TDraftInput& In, QString* Title = nullptr);

// The values of the draft the editor stores.
struct TDraft
{
    QString OperatorID, CompanyID, BillDate, Number, Summary, ShopID;
    QString PersonID;   // empty for the administrator
    QString OutStockID, InStockID;
    QString ProductID, ProductUnitID;
    double MakeQuantity = 0;
    QString StockGoodsAccount;
};
// The person of a draft: the operator, or nobody for the administrator.
QString DraftPerson(const QString& OperatorID);
// The master save (SaveBillMaster, 54 values): a type-135 draft (state 1).
QVariantList DraftMasterArgs(const TDraft& D);
// An ingredient row (SaveBillDetail, 68 values): Quantity × MakeQuantity out of the out store at
// the cost price the stock gave for that quantity, orientation 1001.
QVariantList DraftMaterialArgs(const TDraft& D, int BillID, const TRow& Row, double CostPrice);
// The product row: the production quantity into the in store at price 0, orientation 1002.
QVariantList DraftProductArgs(const TDraft& D, int BillID);
// The stock's cost look-up (GetWareStock, 15 values) for taking Quantity of the row's ware out.
QVariantList DraftCostArgs(const TDraft& D, const TRow& Row);
// The quantity an ingredient row takes out for the production quantity.
double MaterialQuantity(const TRow& Row, double MakeQuantity);
// Whether the day's running number is advanced after the draft is stored (item 13 on, numbering
// option BillNumberNewBill 0 and BillNumberEffect 2: a number counts once a bill is saved).
bool AdvanceNumberAfterDraft(bool Item13, int NumberNewBill, int NumberEffect);

} // namespace prodtemplet
