/*
 * Shows trading partners with their balances for a chosen period, as a specialisation of the
 * partner level form. The overrides supply what differs: PrepareGrid sets up the columns,
 * FetchRows has the server prepare the rows for DateFrom to DateTo, and WriteRow turns the current
 * record into one grid row. The column IDs tie these together, so the captions, the enum in the
 * class and the writes have to change as one. Both ways of choosing a period store the dates first
 * and then call LoadData.
 */
#include "uQueryReceivePayDateSect.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QLabel>
#include <QDate>
#include <QFontMetrics>

using namespace partnerbalance;

TfrmQueryReceivePayDateSect::TfrmQueryReceivePayDateSect()
{
    setObjectName(QStringLiteral("frmQueryReceivePayDateSect"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbCheck->ShowAs(QStringLiteral("列表"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbEdit->setVisible(false);
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    const QString today = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
    // The default period runs from the first of the login month to the login date: "2024-03-15"
    // keeps its first 8 characters "2024-03-" and becomes "2024-03-01".
    DateFrom = today.left(8) + QStringLiteral("01");
    DateTo = today;
}

// Rebuilds the columns and their formats. InitColumns has to come before the loops, which look up
// the columns it creates.
void TfrmQueryReceivePayDateSect::PrepareGrid()
{
    FormTitle = QStringLiteral("单位往来查询");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    const QStringList captions{QStringLiteral("行号"),          QStringLiteral("单位编号"),        QStringLiteral("单位全名"),
                               QStringLiteral("电话"),          QStringLiteral("手机"),            QStringLiteral("地址"),
                               QStringLiteral("期初|期初应收"), QStringLiteral("期初|期初应付"),   QStringLiteral("此前|此前应收"),
                               QStringLiteral("此前|此前应付"), QStringLiteral("本期|本期增加"),   QStringLiteral("本期|本期减少"),
                               QStringLiteral("期末|期末应收"), QStringLiteral("期末|期末应付"),   QStringLiteral("预收预付|预收款"),
                               QStringLiteral("预收预付|预付款"), QStringLiteral("信用额度"),      QStringLiteral("超额应收款")};
    MainGrid->ClearData();
    MainGrid->InitColumns(cColumns, {}, captions);
    // Two lines of caption: 30 pixels, or more where the font needs it.
    const QFontMetrics fm(MainGrid->font());
    // Takes the largest of the present height, 30 and the font's need: a font 20 pixels high asks
    // for 2 * 20 + 6 = 46.
    MainGrid->SetHeaderHeight(std::max({MainGrid->HeaderHeight(), 30, 2 * fm.height() + 6}));
    // Columns 0 to 5 hold number and text; from 6 on they are amounts.
    for (int c = 6; c < cColumns; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    // A net of exactly 0 before the period shows its 0; the column of the other side stays empty.
    for (int c : {int(cPriorReceive), int(cPriorPayable)})
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->ShowZero = true;
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    tbEdit->setVisible(false);
    for (TTBItem* b : {tbSelect, tbCheck, tbClient, tbDetail})
        b->setVisible(true);
}

bool TfrmQueryReceivePayDateSect::FetchRows()
{
    // Starts negative, so a call that leaves the result untouched counts as failed.
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryPartnerBalances, GetOperatorID(), CompanyFilter(), DateFrom, DateTo, Var(result)) || result < 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Writes columns 1 to 17 of one row from the record the data set stands on; it neither moves the
// record nor writes the row number in column 0.
void TfrmQueryReceivePayDateSect::WriteRow(int Row)
{
    auto money = [this](const char* f) { return FieldFloat(QueryDataSet, f); };
    MainGrid->SetCellByColID(1, Row, FieldText(QueryDataSet, "CodeName"));
    MainGrid->SetCellByColID(2, Row, FieldText(QueryDataSet, "LongName"));
    MainGrid->SetCellByColID(3, Row, FieldText(QueryDataSet, "Telephone"));
    MainGrid->SetCellByColID(4, Row, FieldText(QueryDataSet, "MovePhone"));
    MainGrid->SetCellByColID(5, Row, FieldText(QueryDataSet, "Address"));
    MainGrid->SetCellByColID(6, Row, RoundToKindStr(3, money("InitReceiveSumTo")));
    MainGrid->SetCellByColID(7, Row, RoundToKindStr(3, money("InitPayableSumTo")));
    // The net before the period is not a field of its own: it is worked out from the balances at
    // the end and the movements within the period. The two results are written as they come,
    // without rounding here.
    const TPriorColumns prior =
        PriorColumns(money("ReceiveSumTo"), money("PayableSumTo"), money("BillReceiveSumTo"), money("BillPayableSumTo"));
    MainGrid->SetCellByColID(cPriorReceive, Row, prior.Receive);
    MainGrid->SetCellByColID(cPriorPayable, Row, prior.Payable);
    // The order fixes the column, 10 + i: BillReceiveSumTo goes to 10 and ReceiveLimit (i = 6) to
    // 16, just before cOverLimit.
    const char* const figures[7] = {"BillReceiveSumTo", "BillPayableSumTo", "ReceiveSumTo", "PayableSumTo",
                                    "PreReceiveSumTo",  "PrePayableSumTo",  "ReceiveLimit"};
    for (int i = 0; i < 7; ++i)
        MainGrid->SetCellByColID(10 + i, Row, RoundToKindStr(3, money(figures[i])));
    MainGrid->SetCellByColID(cOverLimit, Row, RoundToKindStr(3, OverLimitShown(money("OverReceiveSumTo"))));
}

void TfrmQueryReceivePayDateSect::tbDateClick()
{
    // Copies again, so a cancelled dialog changes neither date and loads nothing.
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("请输入查询时间段"), from, to, false))
        return;
    DateFrom = from;
    DateTo = to;
    LoadData();
}

// Prepares the form, then asks for the period; cancelling makes the callback return false. Unlike
// the cashier statistics, the outcome of LoadData does not decide whether the callback succeeds.
void ShowQueryReceivePayDateSect(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryReceivePayDateSect;
    ShowOpenedQueryForm(f, [f, Module, FilterValue] {
        f->Module = Module;
        f->ModuleID = Module;
        f->FilterField = QStringLiteral("SelfID");
        f->FilterValue = FilterValue.trimmed();
        f->PrepareOpening();
        QString from = f->DateFrom, to = f->DateTo;
        if (!SelectDateRange(QStringLiteral("请输入查询时间段"), from, to, false))
            return false;
        f->DateFrom = from;
        f->DateTo = to;
        f->Opened = true;
        f->LoadData();
        return true;
    });
}
