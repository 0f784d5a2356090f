/*
 * Lists the sales of a period by ware or ware class and works out unit relation, average price,
 * price with tax and loss on the client. The period and the filter choices are kept in members,
 * sent to a server procedure by LoadData and reused in part when a row's account book is opened.
 * The prepared rows are then fetched, AfterFillRow adds the derived cells to each row, and
 * AfterFillGrid blanks the money columns for operators without the cost right. That last step has
 * to follow the row step, which writes into the same columns.
 */
#include "uQueryDeficientCost.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uSalesReportParts.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <QPointer>

namespace deficient {

// Works from plain figures without touching the form. With quantity 10, amount 100, total with tax
// 113 and cost 120, the average price is 10, the price with tax 11.3 and the loss 7. A negative
// loss means the goods brought in more than they cost.
Cells CellsOf(bool ClassRow, const QString& Unit, const QString& Unit2, double UnitRate1, double Quantity, double ReferQuantity,
              double SumTo, double TaxAtion, double TaxSumTo, double CostSumTo)
{
    Cells c;
    // A class row mixes wares with different units, so it gets no relation, nor does a ware
    // lacking either unit name. With auxiliary unit 箱, unit 个 and rate 12 the text is 1箱=12个.
    if (!ClassRow && !Unit2.trimmed().isEmpty() && !Unit.trimmed().isEmpty())
        c.unitRelation = QStringLiteral("1") + Unit2.trimmed() + QStringLiteral("=") + RoundToKindStr(1, UnitRate1) + Unit.trimmed();
    // The first argument picks the rounding: 1 for quantities and the unit rate, 2 for prices, 3
    // for amounts.
    c.quantity = RoundToKindStr(1, Quantity);
    c.referQuantity = RoundToKindStr(1, ReferQuantity);
    // At quantity 0 the amount itself stands for the price.
    c.averagePrice = RoundToKindStr(2, Quantity != 0 ? SumTo / Quantity : SumTo);
    c.amount = RoundToKindStr(3, SumTo);
    c.tax = RoundToKindStr(3, TaxAtion);
    c.taxPrice = RoundToKindStr(2, Quantity != 0 ? TaxSumTo / Quantity : TaxSumTo);
    c.taxTotal = RoundToKindStr(3, TaxSumTo);
    c.cost = RoundToKindStr(3, CostSumTo);
    // The difference is taken before rounding, so it can differ in the last digit from the two
    // amounts shown. At two decimals, cost 10.004 and total 5.006 show as 10.00 and 5.01, yet the
    // loss shows as 5.00.
    c.loss = RoundToKindStr(3, CostSumTo - TaxSumTo);
    return c;
}

} // namespace deficient

namespace {
// Positions in the hidden link grid: AddIndustryColumns binds them to fields and OpenDetail reads
// them back, so both must use the same numbers.
constexpr int kLinkRecNo = 0, kLinkSelfID = 1, kLinkNodeSum = 2;
}

TfrmQueryDeficientCost::TfrmQueryDeficientCost()
{
    setObjectName(QStringLiteral("frmQueryDeficientCost"));
    FormTitle = QStringLiteral("销售亏损报表");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbDate->ShowAs(QStringLiteral("时间段"));
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    // The company list is loaded before its change signal is connected below, so filling it posts
    // no refresh.
    LoadCompanyList(QString());
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { OpenDetail(); });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible())
            PostRefresh();
    });
    resize(1150, 640);
}

void TfrmQueryDeficientCost::AddIndustryColumns()
{
    // LoadData sends the current tree node to the server, so moving to another node needs a reload
    // and not just a new view of the same rows.
    QueryOptions = qoLoadOnShow | qoTree | qoReloadOnMove;
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    struct Col
    {
        const char* caption;
        const char* field;
        TDataTypePro type;
    };
    // Columns 8 and 11 on are worked out after each row from the row's figures.
    static const Col cols[] = {{"商品编号", "CodeName", dpString},         {"商品名称", "LongName", dpString},
                               {"商品规格", "STANDARD", dpString},         {"商品型号", "WareTYPE", dpString},
                               {"商品产地", "ProducingArea", dpString},    {"商品单位", "UNITname", dpString},
                               {"辅助单位", "UNIT2", dpString},            {"单位关系", "", dpString},
                               {"销售数据|销售数量", "Quantity", dpQuantity}, {"销售数据|参考销售数量", "ReferQuantity", dpQuantity},
                               {"销售数据|销售均价", "", dpPrice},         {"销售数据|销售金额", "SumTo", dpCurrency},
                               {"销售数据|税额", "TaxAtion", dpCurrency},   {"销售数据|含税单价", "", dpPrice},
                               {"销售数据|价税合计", "TaxSumTo", dpCurrency}, {"销售数据|成本合计", "CostSumTo", dpCurrency},
                               {"销售数据|亏损金额", "", dpCurrency}};
    ColumnCount = 18;
    ColCaptions[0] = QStringLiteral("行号");
    for (size_t i = 0; i < std::size(cols); ++i) {
        ColCaptions[i + 1] = QString::fromUtf8(cols[i].caption);
        // Columns 8, 11, 14 and 17 have an empty field name; these are the ones AfterFillRow
        // writes. The numbers used there, in AfterFillGrid and in ColHidden depend on the order of
        // this table.
        ColFieldNames[i + 1] = QLatin1String(cols[i].field);
        ColDataTypes[i + 1] = cols[i].type;
        ColControlTypes[i + 1] = cols[i].type == dpCurrency ? ctCurrency : ctDefault;
    }
    // Column 10 is the reference quantity, shown only when system setting 24 is on.
    ColHidden[10] = !GetSysConfig(24);
    LinkColumnCount = 3;
    LinkFieldNames[kLinkRecNo] = QStringLiteral("RecNo");
    LinkFieldNames[kLinkSelfID] = QStringLiteral("SelfID");
    LinkFieldNames[kLinkNodeSum] = QStringLiteral("NodeSum");
    TfrmBaseQueryForm::AddIndustryColumns();
}

bool TfrmQueryDeficientCost::AskRange()
{
    return salesparts::AskPeriod(this, QStringLiteral("请选择销售时间段"), FromDate, ToDate);
}

bool TfrmQueryDeficientCost::CanShow()
{
    // A cancelled period closes the form before anything is loaded; in tbDateClick the same cancel
    // just leaves the present rows.
    if (!AskRange()) {
        close();
        return false;
    }
    return true;
}

bool TfrmQueryDeficientCost::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!salesparts::PrepareQuery(this))
        return false;
    // Lives until the function returns, so the early return on failure ends it as well.
    salesparts::BusyCursor busy;
    QString company;
    GetCompanyID(company);
    // The list mode has no current node to go by, so the root 00000 is sent and the whole ware
    // tree is covered.
    ClassNode = TreeMode ? CurrentNodeID : QStringLiteral("00000");
    int result = -1;
    // The result code is looked at only when the call itself went through; it is then handed on to
    // the fetch.
    if (!DataModule1->TryCall(disp::QueryDeficientSales, GetOperatorID(), company, ClassNode, ClientID, StaffID, DepartmentID, StockID,
                              FromDate, ToDate, Var(result))
        || !CheckResultCode(result))
        return false;
    return salesparts::FetchPrepared(this, true, result, -1);
}

// Reads the record on which ShowDataSet stands, so it relies on being called while that record is
// the one for Row. The unit name and rate passed in are not used; the record's own fields serve
// instead.
void TfrmQueryDeficientCost::AfterFillRow(int Row, const QString&, double)
{
    TClientDataSet* d = ShowDataSet;
    if (!d)
        return;
    // A field the server did not send counts as 0, and as empty text in the helper below, so a
    // missing column does not stop the fill.
    auto num = [d](const char* f) {
        TField* x = d->FindField(QLatin1String(f));
        return x ? x->AsFloat() : 0.0;
    };
    auto text = [d](const char* f) {
        TField* x = d->FindField(QLatin1String(f));
        return x ? x->AsString() : QString();
    };
    // A row with NodeSum above 0 is a class; OpenDetail applies the same test when it chooses
    // between going down the tree and opening the account book.
    const deficient::Cells c = deficient::CellsOf(num("NodeSum") > 0, text("UNITname"), text("UNIT2"), num("UNITRATE1"), num("Quantity"),
                                                  num("ReferQuantity"), num("SumTo"), num("TaxAtion"), num("TaxSumTo"), num("CostSumTo"));
    const std::pair<int, QString> cells[] = {{8, c.unitRelation}, {11, c.averagePrice}, {14, c.taxPrice}, {17, c.loss}};
    for (const auto& [col, v] : cells)
        MainGrid->SetCellByColID(col, Row, v);
}

void TfrmQueryDeficientCost::AfterFillGrid()
{
    // Prices, amounts, cost and loss are the cost right's; quantities stay.
    if (CheckRight(529, 1, false))
        return;
    // Columns 11 to 17 run from the average price to the loss and include the sales amounts;
    // quantities in 9 and 10 stay readable.
    for (int c = 11; c <= 17; ++c)
        ClearGridColumn(*MainGrid, c, 1);
}

void TfrmQueryDeficientCost::tbQueryClick()
{
    // Locals take the dialog's answers so that a cancel leaves the filters in force. The ware and
    // the second store have no member here and are dropped.
    QString ware, client, staff, dept, store, second;
    if (!SelectFilterType(QLatin1Char('P'), QLatin1Char('B'), ware, client, staff, dept, store, second, 1))
        return;
    ClientID = client;
    StaffID = staff;
    DepartmentID = dept;
    StockID = store;
    PostRefresh();
}

void TfrmQueryDeficientCost::tbDateClick()
{
    if (AskRange())
        PostRefresh();
}

void TfrmQueryDeficientCost::OpenDetail()
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    // A row without a row number is blank filler below the data and opens nothing.
    if (!l || MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty())
        return;
    // A class has no account book of its own here, so the call goes one level down the tree
    // instead.
    if (l->GetCellByColID(kLinkNodeSum, MainGrid->Row()).toInt() >= 1) {
        TreeDown();
        return;
    }
    const QString ware = l->GetCellByColID(kLinkSelfID, MainGrid->Row()).trimmed();
    if (ware.isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("0"), 0, ACCOUNT_SELL_INCOME_ID, ware, ClientID, StaffID, StockID, QStringLiteral("00000"),
                  QStringLiteral("00000"), QStringLiteral("PERIOD"), QString(), company},
                 QStringLiteral("明细账"));
}

void ShowQueryDeficientCost(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryDeficientCost;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // ShowQuery can end with the form closed and deleted, for instance after a cancelled period;
    // the guarded pointer is tested before Opened is read.
    QPointer<TfrmQueryDeficientCost> alive(f);
    f->ShowQuery(Module, FilterValue.trimmed(), FilterValue.trimmed().isEmpty() ? QString() : QStringLiteral("SelfID"), QStringLiteral("00000"));
    if (alive && f->Opened)
        ShowMdiChild(f);
}
