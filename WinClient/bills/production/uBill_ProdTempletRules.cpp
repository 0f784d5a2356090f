/*
 * Turns templates and draft bills into positional argument lists, and holds the checks and
 * arithmetic that go with them. CallArgs serves the template store, with one argument layout
 * shared by head and row calls. For a draft, DraftRefusal screens the input, then separate
 * builders produce the bill head, the material rows, the product row and the cost query from the
 * same TDraft. Nothing here keeps state or makes a call, so the caller decides the order and must
 * supply the bill id that the row builders need.
 */
#include "uBill_ProdTempletRules.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uBillSaveArgs.h"

namespace prodtemplet {

namespace A = args::QueryProduceTemplates;

QVariantList CallArgs(TCall Call, const QString& OperatorID, const QString& Company, const THead& Head, const TRow& Row)
{
    // The list starts as invalid variants, so the three loops give each unused slot a typed empty
    // value: text, double or integer. The switch then overwrites only what its call needs.
    QVariantList a(A::Count);
    for (int i : {A::Name, A::WareID, A::StockID, A::StockID2, A::Color, A::Custom1, A::Custom2, A::Memo})
        a[i] = QString();
    for (int i : {A::Quantity, A::MakeQuantity, A::Length, A::Width, A::Height})
        a[i] = 0.0;
    for (int i : {A::ID, A::TemplateID, A::Result})
        a[i] = 0;
    a[A::OperatorID] = OperatorID;
    a[A::CompanyID] = Company;
    auto rowValues = [&] {
        a[A::WareID] = Row.WareID;
        a[A::Quantity] = Row.Quantity;
        a[A::Length] = Row.Length;
        a[A::Width] = Row.Width;
        a[A::Height] = Row.Height;
        a[A::Color] = Row.Color;
        a[A::Custom1] = Row.Custom1;
        a[A::Custom2] = Row.Custom2;
        a[A::Memo] = Row.Memo;
    };
    // Head and row calls share slots: WareID carries the product here but the ingredient in
    // rowValues. StockID is the store the materials leave and StockID2 the one the product enters;
    // swapping them would reverse the template.
    auto headValues = [&] {
        a[A::WareID] = Head.WareID;
        a[A::Name] = Head.Name;
        a[A::StockID] = Head.OutStockID;
        a[A::StockID2] = Head.InStockID;
        a[A::MakeQuantity] = Head.MakeQuantity;
    };
    switch (Call) {
    case TCall::ReadHead:
        a[A::Action] = QStringLiteral("R");
        a[A::Kind] = QStringLiteral("Master");
        a[A::Quantity] = Head.TemplateIDText;
        break;
    case TCall::ReadHeads:
        a[A::Action] = QStringLiteral("R");
        a[A::Kind] = QStringLiteral("Master");
        break;
    case TCall::ReadRows:
        a[A::Action] = QStringLiteral("R");
        a[A::Kind] = QStringLiteral("Detail");
        a[A::TemplateID] = Head.TemplateIDText;
        break;
    case TCall::AddHead:
        a[A::Action] = QStringLiteral("A");
        a[A::Kind] = QStringLiteral("Master");
        headValues();
        a[A::TemplateID] = Head.TemplateID;
        break;
    // Unlike WriteRow, this sets neither ID nor TemplateID, so both go out as the default 0.
    case TCall::AddRow:
        a[A::Action] = QStringLiteral("A");
        a[A::Kind] = QStringLiteral("Detail");
        rowValues();
        break;
    case TCall::WriteHead:
        a[A::Action] = QStringLiteral("W");
        a[A::Kind] = QStringLiteral("Master");
        a[A::ID] = Head.TemplateID;
        headValues();
        break;
    case TCall::RemoveRows:
        a[A::Action] = QStringLiteral("D");
        a[A::Kind] = QStringLiteral("Detail");
        a[A::TemplateID] = Head.TemplateID;
        break;
    case TCall::WriteRow:
        a[A::Action] = QStringLiteral("W");
        a[A::Kind] = QStringLiteral("Detail");
        a[A::ID] = Row.RowID;
        rowValues();
        a[A::TemplateID] = Head.TemplateID;
        break;
    case TCall::DeleteHead:
        a[A::Action] = QStringLiteral("D");
        a[A::Kind] = QStringLiteral("Master");
        a[A::ID] = Head.TemplateIDText;
        break;
    }
    return a;
}

// Finds how many products the scarcest ingredient allows, from pairs of quantity per unit and
// stock. With (2, 10) and (3, 9) the ratios are 5 and 3, so the result is 3. It is not rounded,
// and is 0 when no row counts.
double LargestQuantity(const QList<QPair<double, double>>& Rows)
{
    bool any = false;
    double least = 0;
    for (const auto& [q, s] : Rows) {
        // An ingredient with no quantity sets no limit, and skipping it also avoids dividing by
        // zero.
        if (q == 0)
            continue;
        const double ratio = s / q;
        // Written as a negation so that NaN also ends in 0, as an ingredient without stock does.
        if (!(ratio > 0))
            return 0;
        if (!any || ratio < least)
            least = ratio;
        any = true;
    }
    return any ? least : 0;
}

// Returns the message of the first failed check, or an empty string when the draft may be made.
// Title may be null and is written only on refusal.
QString DraftRefusal(const TDraftInput& In, QString* Title)
{
    const QString info = QStringLiteral("提示信息");
    auto refuse = [&](const QString& title, const QString& text) {
        if (Title)
            *Title = title;
        return text;
    };
    if (In.OperatorID.trimmed().isEmpty())
        return refuse(info, QStringLiteral("当前操作员不正确！"));
    if (!In.FirstRowFilled)
        return refuse(QStringLiteral("错误"), QStringLiteral("没有指定配料信息！"));
    if (In.OutStockID.trimmed().isEmpty())
        return refuse(info, QStringLiteral("请先选择出库仓库！"));
    if (In.InStockID.trimmed().isEmpty())
        return refuse(info, QStringLiteral("请先选择入库仓库！"));
    if (!(In.MakeQuantity > 0))
        return refuse(info, QStringLiteral("生产数量错误！"));
    return {};
}

// Operator 00000 is not entered as the bill's person; the field stays empty instead.
QString DraftPerson(const QString& OperatorID) { return OperatorID == QLatin1String("00000") ? QString() : OperatorID; }

// Slots are positions in the list from BillMasterArgs, and those not set here keep its defaults.
// Type 135 must match the one rowArgs puts in each row.
QVariantList DraftMasterArgs(const TDraft& D)
{
    QVariantList a = BillMasterArgs();
    a[0] = D.OperatorID;
    a[1] = D.CompanyID;
    a[2] = 0;
    a[3] = D.BillDate;
    a[4] = D.Number;
    a[6] = 135;
    a[7] = D.Summary;
    a[10] = D.PersonID;
    a[11] = D.OutStockID;
    a[12] = D.InStockID;
    a[13] = QStringLiteral("1");
    a[17] = D.OperatorID;
    a[18] = 1;
    a[19] = QStringLiteral("F");
    a[50] = D.ShopID;
    a[53] = -9;
    return a;
}

double MaterialQuantity(const TRow& Row, double MakeQuantity) { return Row.Quantity * MakeQuantity; }

namespace {
QVariantList rowArgs(const TDraft& D, int BillID)
{
    QVariantList a = BillRowArgs();
    a[0] = D.OperatorID;
    a[1] = D.CompanyID;
    a[2] = BillID;
    a[3] = D.StockGoodsAccount.isEmpty() ? QStringLiteral("0000100001") : D.StockGoodsAccount;
    a[5] = D.PersonID;
    a[14] = 1.0;
    a[29] = D.BillDate;
    a[36] = 1;
    a[37] = 135;
    a[41] = 1.0;
    a[67] = -9;
    return a;
}
} // namespace

// Cost amount follows from the scaled quantity: 2 per unit for 5 products at cost 3 gives quantity
// 10 and amount 30.
QVariantList DraftMaterialArgs(const TDraft& D, int BillID, const TRow& Row, double CostPrice)
{
    QVariantList a = rowArgs(D, BillID);
    const double q = MaterialQuantity(Row, D.MakeQuantity);
    a[6] = D.OutStockID;
    a[7] = D.InStockID;
    a[8] = Row.WareID;
    a[11] = q;
    a[20] = CostPrice;
    a[21] = q * CostPrice;
    a[30] = 1001;
    a[38] = Row.CostingMode;
    a[40] = Row.UnitID;
    return a;
}

// Slots 6 and 7 are the reverse of a material row's, since the product enters the store named
// first here. The quantity is MakeQuantity itself, and no cost is filled in.
QVariantList DraftProductArgs(const TDraft& D, int BillID)
{
    QVariantList a = rowArgs(D, BillID);
    a[6] = D.InStockID;
    a[7] = D.OutStockID;
    a[8] = D.ProductID;
    a[11] = D.MakeQuantity;
    a[30] = 1002;
    a[38] = 0;
    a[40] = D.ProductUnitID;
    return a;
}

// The quantity is negated because the material leaves the store: 2 per unit for 5 products is
// passed as -10. It uses MaterialQuantity like the bill row, so both agree on the amount.
QVariantList DraftCostArgs(const TDraft& D, const TRow& Row)
{
    const QString e;
    return {D.OperatorID, D.CompanyID, Row.WareID, D.OutStockID, e, -MaterialQuantity(Row, D.MakeQuantity), -9999, e, e, e, e, e,
            Row.CostingMode, 0.0, -9};
}

bool AdvanceNumberAfterDraft(bool Item13, int NumberNewBill, int NumberEffect)
{
    return Item13 && NumberNewBill == 0 && NumberEffect == 2;
}

} // namespace prodtemplet
