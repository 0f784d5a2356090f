/*
 * Two ledger windows list the moves of a ware or ware class over a date range and show the balance
 * after each move. The free functions at the end of each part create a form, set its public filter
 * fields and only then call ShowQuery, because the column setup and LoadData read those fields.
 * Each LoadData has the server run the query, tests its result code and then opens QueryDataSet.
 * The balance columns have no dataset field, so AfterFillGrid computes them once the rows are in
 * place. The consignment form fetches a closing balance and walks up the grid, while the other
 * form starts from the opening figures its LoadData put into labels and walks down. Opening a bill
 * goes through openRowBill, which reads the ids of the current row from the link grid.
 */
#include "uOffAccountLedgers.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uOffAccountShared.h"
#include "uQueryConsignmentStock.h"
#include "uQueryOutAccountStockChecked.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

// The form is the label's parent and so owns it. Labels line up in the order of the calls, and
// when the title panel has no horizontal box layout the label is still created but takes no place
// in a layout.
QLabel* titleLabel(TfrmBaseQueryForm* f, const QString& Text, const char* Name = nullptr)
{
    auto* l = new QLabel(Text, f);
    if (Name)
        l->setObjectName(QLatin1String(Name));
    if (auto* tl = qobject_cast<QHBoxLayout*>(f->pnlTitle->layout()))
        tl->addWidget(l);
    return l;
}

// Reads the number back from the text of the cell, so sums built on it work with the value at the
// precision the grid shows.
double cellNumber(const TfrmBaseQueryForm* f, int Col, int Row) { return StrToFloatDef0(f->MainGrid->GetCellByColID(Col, Row)); }

// Gives an empty string when there is no link grid, so callers can treat that case like a row
// without data.
QString linkCell(const TfrmBaseQueryForm* f, int Col, int Row)
{
    return f->MainGrid->LinkGrid() ? f->MainGrid->LinkGrid()->GetCellByColID(Col, Row).trimmed() : QString();
}

// A row counts as a move only when its link ware id is filled, which keeps padding rows from
// opening anything. OpenBillProc is a procedure variable, so it is tested before the call. A type
// or id that is not a number reaches it as 0.
void openRowBill(const TfrmBaseQueryForm* f, int TypeCol, int IdCol, int WareCol, QChar SubMode, QChar Mode)
{
    const int row = f->MainGrid->Row();
    if (linkCell(f, WareCol, row).isEmpty() || !OpenBillProc)
        return;
    OpenBillProc(nullptr, linkCell(f, TypeCol, row).toInt(), linkCell(f, IdCol, row).toInt(), SubMode, Mode, 0, TBillCallback());
}

} // namespace

// ---- consignment ------------------------------------------------------------------------------------

TfrmQueryConsignmentStockDetail::TfrmQueryConsignmentStockDetail()
{
    setObjectName(QStringLiteral("frmQueryConsignmentStockDetail"));
    for (TTBItem* i : {tbOpen, tbRefresh, tbExit})
        i->setVisible(true);
    tbOpen->ShowAs(QStringLiteral("查看单据"));
    lblWare = titleLabel(this, QString(), "lblWare");
    titleLabel(this, QStringLiteral("此前余量："));
    lblBefore = titleLabel(this, QStringLiteral("0.00"), "lblBefore");
    titleLabel(this, QStringLiteral("过滤："));
    cmbFilter = new QComboBox(this);
    cmbFilter->addItems({QStringLiteral("全部显示"), QStringLiteral("不显示红冲")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->addWidget(cmbFilter);
    // Connected only after the items were added, because a combo box that receives its first item
    // moves to index 0 and emits this signal. The filter works on rows already loaded, so a change
    // refills the grid without asking the server again.
    connect(cmbFilter, &QComboBox::currentIndexChanged, this, [this] {
        TryApplyFilter();
        FillGrid();
    });
    connect(tbOpen, &QAction::triggered, this, [this] { OpenBill(); });
    MainGrid->OnDblClick = [this] { OpenBill(); };
    resize(1100, 600);
}

void TfrmQueryConsignmentStockDetail::AddIndustryColumns()
{
    // Read before the column count is worked out, since this right decides whether the cost
    // columns exist.
    CostRight = CheckRight(529, 1, false);
    cmbFilter->setCurrentIndex(0);
    FormTitle = KindText == QLatin1String("4") ? QStringLiteral("销售发货库存明细")
        : KindText == QLatin1String("1")       ? QStringLiteral("委托代销库存明细")
                                               : QStringLiteral("受托收货库存明细");
    lblCaption->setText(FormTitle);
    SetCaption(FormTitle);
    const bool in = KindText == QLatin1String("5");
    const bool costs = CostRight && !in;
    // The cost columns come last in the enum, so leaving them out is only a matter of a smaller
    // count: 13 with costs, 11 (up to cSumBalance) without the right or for kind 5. The count must
    // be set before SetQueryColumns, which skips entries at or beyond it.
    ColumnCount = costs ? cCostBalance + 1 : cCost;
    // An empty field name marks a column that no dataset field feeds.
    SetQueryColumns(this, {{cCode, QStringLiteral("商品编号"), QStringLiteral("CodeName"), dpString},
                           {cName, QStringLiteral("商品名称"), QStringLiteral("PName"), dpString},
                           {cClient, in ? QStringLiteral("供应商名称") : QStringLiteral("客户名称"), QStringLiteral("BName"), dpString},
                           {cNumber, QStringLiteral("单据编号"), QStringLiteral("Number"), dpString},
                           {cQuantity, QStringLiteral("数量|数量"), QStringLiteral("Quantity"), dpQuantity},
                           {cReferQuantity, QStringLiteral("数量|参考数量"), QStringLiteral("ReferQuantity"), dpQuantity},
                           {cQtyBalance, QStringLiteral("数量|结存数量"), QString(), dpQuantity},
                           {cReferBalance, QStringLiteral("数量|结存参考数量"), QString(), dpQuantity},
                           {cSum, in ? QStringLiteral("收货金额|收货金额") : QStringLiteral("发货金额|发货金额"), QStringLiteral("SumTo"), dpCurrency},
                           {cSumBalance, in ? QStringLiteral("收货金额|结存收货金额") : QStringLiteral("发货金额|结存发货金额"), QString(), dpCurrency},
                           {cCost, QStringLiteral("成本金额|成本金额"), QStringLiteral("CostSumTo"), dpCurrency},
                           {cCostBalance, QStringLiteral("成本金额|结存成本金额"), QString(), dpCurrency}});
    // Setting 24 governs the reference quantities, so the move column and its balance column are
    // hidden or shown together.
    ColHidden[cReferQuantity] = ColHidden[cReferBalance] = !GetSysConfig(24);
    LinkColumnCount = lColumns;
    // The index of LinkFieldNames is the link column id that linkCell later asks for, so this
    // table and the enum must change together. The ids jump from 3 to 19, which is why the count
    // is 22 for six names.
    const std::pair<int, const char*> links[] = {{lWareID, "WareId"},     {lClientID, "ClientID"}, {lStockID, "StockID"},
                                                 {lBillType, "BillType"}, {lBillID, "BillID"},     {lAbolish, "Abolish"}};
    for (const auto& [i, f] : links)
        LinkFieldNames[size_t(i)] = QString::fromLatin1(f);
    TfrmBaseQueryForm::AddIndustryColumns();
}

void TfrmQueryConsignmentStockDetail::ResetGrid()
{
    TfrmBaseQueryForm::ResetGrid();
    // The balances are no sums: no footer totals for them.
    for (int c : {int(cQtyBalance), int(cReferBalance), int(cSumBalance), int(cCostBalance)}) {
        // A column id is not its position in the grid, so the position is looked up. The count
        // test leaves out cCostBalance (12) when only 11 columns exist, and a negative index means
        // the column was not found.
        const int index = MainGrid->IndexOfColID(c);
        if (c < ColumnCount && index >= 0)
            MainGrid->GridCols()->Items(index)->ColSumFooter = false;
    }
}

void TfrmQueryConsignmentStockDetail::ApplyFilter()
{
    // Index 1 keeps the rows whose OldAbolish is 'F', which removes the 'T' rows that AfterFillRow
    // paints red. BaseFilter has to be set before the base method runs.
    BaseFilter = cmbFilter->currentIndex() == 1 ? QStringLiteral("OldAbolish='F'") : QString();
    TfrmBaseQueryForm::ApplyFilter();
}

bool TfrmQueryConsignmentStockDetail::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return false;
    QueryDataSet->Close();
    // Starts at -1 so that a result the call never filled in counts as a failure.
    int result = -1;
    // The '%' makes the ware id a prefix pattern, so the same call serves one ware or a whole
    // class. A failed call and a result of 0 or less end in the same message.
    if (!DataModule1->TryCall(disp::QueryConsignmentStock, GetOperatorID(), CompanyID, KindText.toInt(), WareID + QLatin1Char('%'), ClientID,
                              QString::fromLatin1(ConsignmentKind(KindText.toInt()).SpecialCode), BeginDate, EndDate, Var(result))
        || result <= 0) {
        ShowMsg(Caption(), QStringLiteral("数据库未能查询到符合条件的记录！"), QStringLiteral("myok"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // Row 0 holds no move, so the count needs room beyond the records: 40 moves give 42 rows,
    // while 10 moves still give the minimum of 28.
    MainGrid->SetRowCount(std::max(28, QueryDataSet->RecordCount() + 2));
    return true;
}

// Black is set explicitly as well as red, because rows are reused when the grid is refilled and
// would otherwise keep the red of an earlier record.
void TfrmQueryConsignmentStockDetail::AfterFillRow(int Row, const QString&, double)
{
    TField* f = ShowDataSet ? ShowDataSet->FindField(QStringLiteral("OldAbolish")) : nullptr;
    const bool red = f && f->AsString().trimmed() == QLatin1String("T");
    MainGrid->SetRowFont(Row, TGridFont(MainGrid->Font(), red ? QColor(Qt::red) : QColor(Qt::black)));
}

void TfrmQueryConsignmentStockDetail::AfterFillGrid()
{
    int last = 0;
    // The grid is padded to at least 28 rows, so the last real one is found by its filled number
    // column. With no filled row, last stays 0 and no balance is requested.
    while (last + 1 < MainGrid->RowCount() && !MainGrid->GetCellByColID(cNo, last + 1).trimmed().isEmpty())
        ++last;
    if (last == 0)
        return;
    // The closing balances over every store (the ware or the whole class), worked back row by row.
    double q = 0, cost = 0, amount = 0;
    int result = -1;
    // Unlike in LoadData, a result of 0 is accepted here and only a negative one fails. On failure
    // the balance cells and the opening label are left as they were.
    if (!DataModule1->TryCall(disp::GetConsignmentBalance, GetOperatorID(), CompanyID, GridMode, WareID, ClientID, linkCell(this, lStockID, last),
                              EndDate, KindText.toInt(), Var(q), Var(cost), Var(amount), Var(result))
        || result < 0)
        return;
    const bool costs = ColumnCount > cCostBalance;
    // Each row shows the balance after its move, then the move is taken off for the row above.
    // With a closing quantity of 10 and moves of 4, -2 and 5 from top to bottom, the rows from the
    // bottom up show 10, 5 and 7, and 3 is left over.
    for (int r = last; r >= 1; --r) {
        // A row without a ware id is no move, so it gets no balance and does not change the
        // running figures.
        if (linkCell(this, lWareID, r).isEmpty())
            continue;
        // The balance must be written before the subtraction, otherwise every row would show the
        // balance before its move.
        MainGrid->SetCellByColID(cQtyBalance, r, RoundToKindStr(vkQty, q));
        MainGrid->SetCellByColID(cSumBalance, r, RoundToKindStr(vkSum, amount));
        q -= cellNumber(this, cQuantity, r);
        amount -= cellNumber(this, cSum, r);
        if (costs) {
            MainGrid->SetCellByColID(cCostBalance, r, RoundToKindStr(vkSum, cost));
            cost -= cellNumber(this, cCost, r);
        }
    }
    // After the first move has been taken off, q is the quantity held before the range began.
    lblBefore->setText(RoundToKindStr(vkQty, q));
}

void TfrmQueryConsignmentStockDetail::OpenBill()
{
    TfrmBaseQueryForm::tbEditClick();
    openRowBill(this, lBillType, lBillID, lWareID, QLatin1Char('D'), QLatin1Char('I'));
}

// The form deletes itself on close, so no pointer is kept or returned. The ware name comes from
// the caller and is only displayed, while WareID drives the query. The dates are stored twice,
// once for the query and once as the printed range.
void ShowQueryConsignmentStockDetail(int Module, const QString& KindText, const QString& WareID, const QString& ClientID,
                                     const QString& BeginDate, const QString& EndDate, const QString& WareName, const QString& CompanyID)
{
    auto* f = new TfrmQueryConsignmentStockDetail;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->KindText = KindText;
    f->WareID = WareID;
    f->ClientID = ClientID;
    f->BeginDate = BeginDate;
    f->EndDate = EndDate;
    f->CompanyID = CompanyID;
    f->PrintStartDate = BeginDate;
    f->PrintEndDate = EndDate;
    f->lblWare->setText(QStringLiteral("商品名称（分类）：") + WareName);
    f->ShowQuery(Module, QString(), QString(), QStringLiteral("00000"));
}

// ---- collect and pay, consumables ---------------------------------------------------------------------

TfrmQueryInvoiceWareDetail::TfrmQueryInvoiceWareDetail(int AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQueryInvoiceWareDetail"));
    // A failed load is to close the form, which is why ShowQueryInvoiceWareDetail checks
    // afterwards whether the form still exists.
    QueryOptions |= qoCloseOnFail;
    for (TTBItem* i : {tbOpen, tbRefresh, tbExit})
        i->setVisible(true);
    tbOpen->ShowAs(QStringLiteral("查看单据"));
    titleLabel(this, QStringLiteral("商品名称："));
    lblWare = titleLabel(this, QString(), "lblWare");
    auto* typeCaption = titleLabel(this, QStringLiteral("账外业务类型："));
    lblTypeName = titleLabel(this, QString(), "lblTypeName");
    typeCaption->setVisible(Kind == 9 || Kind == 10);
    lblTypeName->setVisible(Kind == 9 || Kind == 10);
    titleLabel(this, QStringLiteral("此前余量："));
    lblBefore = titleLabel(this, QStringLiteral("0.00"), "lblBefore");
    lblReferCaption = titleLabel(this, QStringLiteral("此前参考余量："));
    lblReferBefore = titleLabel(this, QStringLiteral("0.00"), "lblReferBefore");
    connect(tbOpen, &QAction::triggered, this, [this] { OpenBill(); });
    MainGrid->OnDblClick = [this] { OpenBill(); };
    resize(1100, 600);
}

void TfrmQueryInvoiceWareDetail::AddIndustryColumns()
{
    FormTitle = Kind == 10 ? QStringLiteral("低值易耗品明细账") : QStringLiteral("账外库存业务商品明细账");
    lblCaption->setText(FormTitle);
    SetCaption(FormTitle);
    ColumnCount = cReferBalance + 1;
    // The six quantity columns have no field, because the data carries one signed Quantity and one
    // signed ReferQuantity per move. AfterFillGrid splits them into receipts and issues.
    SetQueryColumns(this, {{cCode, QStringLiteral("商品编号"), QStringLiteral("CodeName"), dpString},
                           {cName, QStringLiteral("商品名称"), QStringLiteral("pName"), dpString},
                           {cClient, QStringLiteral("客户名称"), QStringLiteral("bName"), dpString},
                           {cNumber, QStringLiteral("单据号"), QStringLiteral("Number"), dpString},
                           {cIn, QStringLiteral("数量|收入数量"), QString(), dpQuantity},
                           {cReferIn, QStringLiteral("数量|收入参考数量"), QString(), dpQuantity},
                           {cOut, QStringLiteral("数量|支出数量"), QString(), dpQuantity},
                           {cReferOut, QStringLiteral("数量|支出参考数量"), QString(), dpQuantity},
                           {cBalance, QStringLiteral("数量|结存数量"), QString(), dpQuantity},
                           {cReferBalance, QStringLiteral("数量|结存参考数量"), QString(), dpQuantity}});
    ColCaptions[cNo] = QStringLiteral("序号");
    const bool refer = GetSysConfig(24);
    // The three reference columns and the pair of opening labels follow the same setting, so the
    // title never shows a reference opening without its columns.
    ColHidden[cReferIn] = ColHidden[cReferOut] = ColHidden[cReferBalance] = !refer;
    lblReferCaption->setVisible(refer);
    lblReferBefore->setVisible(refer);
    LinkColumnCount = lColumns;
    const std::pair<int, const char*> links[] = {{lBillType, "BillType"}, {lWareID, "WareId"}, {lClientID, "ClientID"},
                                                 {lStockID, "StockID"},   {lBillID, "BillID"}};
    for (const auto& [i, f] : links)
        LinkFieldNames[size_t(i)] = QString::fromLatin1(f);
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Needs WareID to be set already, so the opening function calls it after filling the fields.
bool TfrmQueryInvoiceWareDetail::LoadWareName()
{
    // The ware's (or the class's) own name, by its id.
    QString name;
    GetLongName(QStringLiteral("AAAAAFT"), WareID, name);
    lblWare->setText(name);
    lblTypeName->setText(ReplaceTypeName);
    return true;
}

bool TfrmQueryInvoiceWareDetail::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1 || (Kind != 9 && Kind != 10))
        return false;
    QueryDataSet->Close();
    QVariant opening = 0.0, openingRefer = 0.0;
    int result = -1;
    // One server call serves both kinds, told apart by the code word, and hands back the opening
    // balances along with the result. No message is shown when there are no moves; the caller
    // learns of it from the returned false.
    if (!DataModule1->TryCall(disp::QueryReplaceWareLedger, GetOperatorID(), CompanyID, WareID + QLatin1Char('%'), TypeID, ClientID, BeginDate,
                              EndDate, Kind == 10 ? QStringLiteral("EASY_USE") : QStringLiteral("REPLACE"), Var(opening), Var(openingRefer),
                              Var(result))
        || result <= 0)
        return false;
    // These labels are more than display: AfterFillGrid parses their text to get its starting
    // balances, so they must be filled before the grid and stay readable as plain numbers.
    lblBefore->setText(RoundToKindStr(vkQty, opening.toDouble()));
    lblReferBefore->setText(RoundToKindStr(vkQty, openingRefer.toDouble()));
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    MainGrid->SetRowCount(std::max(28, QueryDataSet->RecordCount() + 1));
    return true;
}

void TfrmQueryInvoiceWareDetail::AfterFillGrid()
{
    // Receipts (232, 139) in, every other move out; the balances forward from the opening.
    double q = StrToFloatDef0(lblBefore->text()), rq = StrToFloatDef0(lblReferBefore->text());
    int r = 1;
    // Walks the dataset beside the grid, so record n must stand in row n. The row test keeps the
    // loop inside the grid if there are more records than rows.
    for (QueryDataSet->First(); !QueryDataSet->Eof() && r < MainGrid->RowCount(); QueryDataSet->Next(), ++r) {
        const int type = QueryDataSet->FieldByName(QStringLiteral("BillType"))->AsString().toInt();
        const double mq = QueryDataSet->FieldByName(QStringLiteral("Quantity"))->AsFloat();
        const double mrq = QueryDataSet->FieldByName(QStringLiteral("ReferQuantity"))->AsFloat();
        const bool in = type == 232 || type == 139;
        // Issues are stored as negative quantities and are shown with the sign turned. From an
        // opening of 10, a type 232 move of 5 shows 5 in and a balance of 15; another type with -3
        // shows 3 out and a balance of 12.
        const double inQ = in ? mq : 0, inR = in ? mrq : 0, outQ = in ? 0 : -mq, outR = in ? 0 : -mrq;
        MainGrid->SetCellByColID(cIn, r, RoundToKindStr(vkQty, inQ));
        MainGrid->SetCellByColID(cReferIn, r, RoundToKindStr(vkQty, inR));
        MainGrid->SetCellByColID(cOut, r, RoundToKindStr(vkQty, outQ));
        MainGrid->SetCellByColID(cReferOut, r, RoundToKindStr(vkQty, outR));
        // The running values stay unrounded and only the cell text is rounded, so rounding does
        // not add up from row to row.
        q = q + inQ - outQ;
        rq = rq + inR - outR;
        MainGrid->SetCellByColID(cBalance, r, RoundToKindStr(vkQty, q));
        MainGrid->SetCellByColID(cReferBalance, r, RoundToKindStr(vkQty, rq));
    }
}

void TfrmQueryInvoiceWareDetail::OpenBill()
{
    TfrmBaseQueryForm::tbEditClick();
    openRowBill(this, lBillType, lBillID, lWareID, QLatin1Char(' '), QLatin1Char('D'));
}

bool ShowQueryInvoiceWareDetail(const QString& WareID, const QString& BeginDate, const QString& EndDate, const QString& CompanyID, int Kind,
                                const QString& ClientID, const QString& TypeID)
{
    // Other kinds are refused before a form is created, so nothing needs to be cleaned up.
    if (Kind != 9 && Kind != 10)
        return false;
    auto* f = new TfrmQueryInvoiceWareDetail(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->WareID = WareID;
    f->BeginDate = BeginDate;
    f->EndDate = EndDate;
    f->CompanyID = CompanyID;
    f->ClientID = ClientID;
    f->TypeID = TypeID;
    f->PrintStartDate = BeginDate;
    f->PrintEndDate = EndDate;
    f->LoadWareName();
    // The form may close and be deleted while ShowQuery runs, after which f would dangle; the
    // QPointer turns null instead. Visibility is tested too, because Qt defers the deletion and a
    // closed form can still exist at this point.
    QPointer<TfrmQueryInvoiceWareDetail> alive(f);
    f->ShowQuery(0, QString(), QString(), QStringLiteral("00000"));
    return alive && alive->isVisible();
}
