/*
 * Shows sales in one grid at three depths: the months of a fiscal year ('Y'), the days of an
 * accounting month ('M') or the sale bills of a day ('D'). ShowQueryGoodsSaleStat opens the form,
 * SelectGoodsSaleCondition asks the period, AskFilters asks client, ware, staff and store, and
 * Fill calls the server and writes the rows. Kind decides the columns, the row keys and how the
 * average is counted, so InitGrid has to run before Fill whenever Kind changes. DrillDown turns
 * the same form from year to month and from month to day. Opened holds back the combo boxes'
 * refreshes until a period is chosen.
 */
#include "uQueryGoodsSaleStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQueryAreaSaleStat.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uQueryDrawBarCompare.h"
#include "uSalesCharts.h"
#include "uSalesLookupRules.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// One dialog serves both questions. The month box and the date box share the same grid cell, and
// Kind decides which of them is visible, so exactly one can be filled in. SelectGoodsSaleCondition
// presets the fields and reads them back after exec.
class TfrmSelectGoodsSaleStat : public QDialog
{
public:
    QLabel* Label4;
    QLineEdit* edMonth;
    QLabel* lblMonth;
    QDateEdit* dtpDate;
    QCheckBox* cbx1;
    QPushButton *bbYes, *bbExit;

    explicit TfrmSelectGoodsSaleStat(QChar Kind)
    {
        setObjectName(QStringLiteral("frmSelectGoodsSaleStat"));
        setWindowTitle(Kind == QLatin1Char('M') ? QStringLiteral("月销售统计条件") : QStringLiteral("日销售统计条件"));
        auto* g = new QGridLayout(this);
        Label4 = new QLabel(QStringLiteral("请输入统计日期："), this);
        edMonth = new QLineEdit(this);
        edMonth->setObjectName(QStringLiteral("edMonth"));
        lblMonth = new QLabel(QStringLiteral("月"), this);
        dtpDate = new QDateEdit(this);
        dtpDate->setObjectName(QStringLiteral("dtpDate"));
        dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        dtpDate->setCalendarPopup(true);
        cbx1 = new QCheckBox(QStringLiteral("显示数据为零的日"), this);
        bbYes = new QPushButton(QStringLiteral("确　定"), this);
        bbExit = new QPushButton(QStringLiteral("退　出"), this);
        g->addWidget(Label4, 0, 0);
        g->addWidget(edMonth, 0, 1);
        g->addWidget(lblMonth, 0, 2);
        g->addWidget(dtpDate, 0, 1);
        g->addWidget(cbx1, 1, 0, 1, 3);
        g->addWidget(bbYes, 2, 1);
        g->addWidget(bbExit, 2, 2);
        const bool month = Kind == QLatin1Char('M');
        edMonth->setVisible(month);
        lblMonth->setVisible(month);
        cbx1->setVisible(month);
        dtpDate->setVisible(!month);
        connect(bbYes, &QPushButton::clicked, this, [this] {
            int m = 0;
            // The visibility of edMonth stands for the month question; for a day the check is
            // skipped, since a QDateEdit cannot hold an invalid date. The parsed m is dropped
            // here, because the caller parses the text again. A refused month leaves the dialog
            // open with the box emptied.
            if (edMonth->isVisible() && !saleslookup::ValidMonth(edMonth->text(), m)) {
                ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请输入正确的月！"), QStringLiteral("myok"));
                edMonth->clear();
                edMonth->setFocus();
                return;
            }
            accept();
        });
        connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
    }

protected:
    // Enter walks from field to field instead of pressing a button, so a half-filled dialog is not
    // accepted by accident. Other keys keep QDialog's behaviour, Escape as cancel among them.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            focusNextChild();
            return;
        }
        QDialog::keyPressEvent(e);
    }
};

const QString kEmpty;

} // namespace

// Year, Month, Day and ShowZero are both the proposal and the answer, and are written only when
// the answer is accepted. 'M' sets Month and ShowZero and leaves Year and Day alone; 'D' sets
// Year, Month and Day and leaves ShowZero alone. 'Y' succeeds without asking, and any other Kind
// is refused.
bool SelectGoodsSaleCondition(QChar& Kind, int& Year, int& Month, int& Day, int& ShowZero, bool KeepMonth)
{
    if (Kind == QLatin1Char('Y'))
        return true;
    if (Kind != QLatin1Char('M') && Kind != QLatin1Char('D'))
        return false;
    int month = Month;
    // The month dialog shows the current accounting period, except on a drill from a year's row.
    if (Kind == QLatin1Char('M') && !KeepMonth) {
        // A setting that is missing or is no number becomes 0 through toInt, fails the range test
        // and leaves the caller's month as the proposal.
        const int period = services::ServerConfig(QStringLiteral("Period")).toString().trimmed().toInt();
        if (period >= 1 && period <= 12)
            month = period;
    }
    // The three numbers need not form a date: day 31 carried into month 4 gives an invalid QDate,
    // and the login date is proposed instead.
    QDate date(Year, Month, Day);
    if (!date.isValid())
        date = GetLoginDate().date();
    // A script answers {"ok", "month" (text), "date" ("yyyy-MM-dd"), "showZero"}; a bad month is
    // refused as the dialog refuses it, and asked again.
    for (;;) {
        seam::ModalRequest req{QStringLiteral("SelectGoodsSaleCondition"),
                               Kind == QLatin1Char('M') ? QStringLiteral("月销售统计条件") : QStringLiteral("日销售统计条件"), QString(), QString(),
                               QString(),
                               {{QStringLiteral("kind"), QString(Kind)}, {QStringLiteral("month"), month}, {QStringLiteral("date"), date.toString(Qt::ISODate)},
                                {QStringLiteral("showZero"), ShowZero == 1}}};
        // The dialog's result is packed under the same keys a script uses, so the checks below
        // read both kinds of answer alike. The month travels as text and is parsed only there.
        const QVariantMap a = seam::askModal(req, [&] {
                                  TfrmSelectGoodsSaleStat d(Kind);
                                  d.edMonth->setText(QString::number(month));
                                  d.dtpDate->setDate(date);
                                  d.cbx1->setChecked(ShowZero == 1);
                                  const bool ok = d.exec() == QDialog::Accepted;
                                  return QVariant(QVariantMap{{QStringLiteral("ok"), ok},
                                                              {QStringLiteral("month"), d.edMonth->text()},
                                                              {QStringLiteral("date"), d.dtpDate->date().toString(Qt::ISODate)},
                                                              {QStringLiteral("showZero"), d.cbx1->isChecked()}});
                              }).toMap();
        if (!a.value(QStringLiteral("ok")).toBool())
            return false;
        if (Kind == QLatin1Char('M')) {
            int m = 0;
            // An answer without "month" falls back to the proposed one.
            if (!saleslookup::ValidMonth(a.value(QStringLiteral("month"), month).toString(), m)) {
                // The dialog has already reported a bad month before it could close, so the
                // message is shown here only for a scripted answer.
                if (seam::modalScripted())
                    ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请输入正确的月！"), QStringLiteral("myok"));
                continue;
            }
            Month = m;
            ShowZero = a.value(QStringLiteral("showZero"), ShowZero == 1).toBool() ? 1 : 0;
        } else {
            // Only the first ten characters are parsed, so a time after the date does no harm.
            // Unlike a bad month, a missing or unreadable date counts as a cancel and is not asked
            // again.
            const QDate d = QDate::fromString(a.value(QStringLiteral("date")).toString().left(10), Qt::ISODate);
            if (!d.isValid())
                return false;
            Year = d.year();
            Month = d.month();
            Day = d.day();
        }
        return true;
    }
}

TfrmQueryGoodsSaleStat::TfrmQueryGoodsSaleStat(QChar AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQueryGoodsSaleStat"));
    QueryOptions = 0;
    TreeMode = false;
    TreeView->setVisible(false);
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbGraph->ShowAs(QStringLiteral("图形"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    edtDate = new QLineEdit(this);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setReadOnly(true);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setMinimumWidth(80);
        e->setMaximumWidth(160);
        return e;
    };
    lab_dw = new QLabel(QStringLiteral("单位"), this);
    lab_zy = new QLabel(QStringLiteral("职员"), this);
    lab_ck = new QLabel(QStringLiteral("仓库"), this);
    lab_sp = new QLabel(QStringLiteral("商品"), this);
    edtClient = edit("edtClient");
    edtPerson = edit("edtPerson");
    edtStock = edit("edtStock");
    edtWare = edit("edtWare");
    lblAvgBillTotal = new QLabel(QStringLiteral("平均收入"), this);
    edtAvgBillTotal = edit("edtAvgBillTotal");
    lblFiscalYear = new QLabel(QStringLiteral("年度"), this);
    cbxFiscalYear = new QComboBox(this);
    cbxFiscalYear->setObjectName(QStringLiteral("cbxFiscalYear"));
    FillFiscalYears(cbxFiscalYear);
    // The period goes in at position 2 of the title row; the filters, the average and the year are
    // appended at its end in the order of the list.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, edtDate);
        for (QWidget* w : QList<QWidget*>{lab_dw, edtClient, lab_zy, edtPerson, lab_ck, edtStock, lab_sp, edtWare, lblAvgBillTotal, edtAvgBillTotal,
                                          lblFiscalYear, cbxFiscalYear})
            tl->addWidget(w);
    }
    // The filter boxes stay hidden until ShowFilterNames has names to put into them.
    for (QWidget* w : QList<QWidget*>{lab_dw, edtClient, lab_zy, edtPerson, lab_ck, edtStock, lab_sp, edtWare})
        w->setVisible(false);
    // The title panel holds the period, the filters and the average: no quick filter of rows.
    lblSpeedFind->setVisible(false);
    edtSpeedFind->setVisible(false);
    // A day's bills are found by the calendar date, so the fiscal year is offered only for 'Y' and
    // 'M'. DrillDown repeats this switch when it changes Kind.
    const bool years_ = Kind != QLatin1Char('D');
    lblFiscalYear->setVisible(years_);
    cbxFiscalYear->setVisible(years_);
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbGraph, &QAction::triggered, this, [this] { tbGraphClick(); });
    // A change of year or company only asks for a refresh; Fill runs when QueryRefreshEvent
    // arrives in event(). The test of Opened keeps the form from querying while the combos are
    // still being set up, as LoadCompanyList does below.
    connect(cbxFiscalYear, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    MainGrid->OnDblClick = [this] { DrillDown(); };
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (Key == QLatin1Char('\r')) {
            DrillDown();
            Key = QChar();
        }
    };
    resize(1200, 600);
    FormCreate();
    LoadCompanyList(QString());
}

int TfrmQueryGoodsSaleStat::FiscalYear() const
{
    return ChosenFiscalYear(cbxFiscalYear);
}

// Lays out the grid for the present Kind: 8 columns for months and days, 14 for bills. Fill
// addresses the cells by these same column numbers, so a column moved here has to be moved there
// too.
void TfrmQueryGoodsSaleStat::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    MainGrid->ClearData();
    FormTitle = saleslookup::GoodsSaleTitle(Kind);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    const QString key = Kind == QLatin1Char('Y') ? QStringLiteral("月份") : (Kind == QLatin1Char('M') ? QStringLiteral("日期") : QStringLiteral("单据编号"));
    QStringList caps{QStringLiteral("行号"), key, QStringLiteral("销售数据|回款"), QStringLiteral("销售数据|销售收入"), QStringLiteral("销售数据|商品成本"),
                     QStringLiteral("销售数据|毛利"), QStringLiteral("销售数据|毛利率"), QStringLiteral("销售数据|毛利占比率")};
    if (Kind == QLatin1Char('D'))
        caps << QStringLiteral("单位|单位编号") << QStringLiteral("单位|单位名称") << QStringLiteral("回款账户|现金") << QStringLiteral("回款账户|银行")
             << QStringLiteral("开票|开票金额") << QStringLiteral("开票|未开票金额");
    MainGrid->InitColumns(int(caps.size()), {}, caps);
    FitTwoLineHeader(MainGrid);
    MainGrid->GridCols()->Items(0)->SetDataTypePro(dpOrderNo);
    // The money columns of all kinds are listed together; the size test drops 10 to 13 when there
    // are only 8 columns. Columns 6 and 7 hold ratios and 8 and 9 texts, so they are left out.
    for (int c : {2, 3, 4, 5, 10, 11, 12, 13})
        if (c < caps.size())
            MainGrid->GridCols()->Items(c)->SetControlType(ctCurrency);
    // 13 rows are the header and the twelve months. Fill sets the same minimum again and enlarges
    // the grid when more lines come.
    MainGrid->SetRowCount(Kind == QLatin1Char('Y') ? 13 : 28);
}

void TfrmQueryGoodsSaleStat::WriteDate()
{
    edtDate->setText(saleslookup::GoodsSalePeriodText(Kind, Year, Month, Day));
}

bool TfrmQueryGoodsSaleStat::AskFilters()
{
    // The dialog fills locals, so a cancel leaves the filters of the last query in force.
    QString ware, client, staff, dept, store, sixth;
    if (!SelectFilterType(QLatin1Char('P'), QLatin1Char('B'), ware, client, staff, dept, store, sixth, 1))
        return false;
    WareID = ware, ClientID = client, StaffID = staff, DeptID = dept, StoreID = store, SixthID = sixth;
    return ShowFilterNames();
}

// GetBasicLongNames takes the ids and hands back names in the same variables. It therefore gets
// copies: the fields must keep the ids, which Fill sends to the server. An empty id is shown as
// "all", whatever the look-up returned for it.
bool TfrmQueryGoodsSaleStat::ShowFilterNames()
{
    for (QWidget* w : QList<QWidget*>{lab_dw, edtClient, lab_zy, edtPerson, lab_ck, edtStock, lab_sp, edtWare})
        w->setVisible(true);
    QString account = QStringLiteral("00000"), ware = WareID, client = ClientID, staff = StaffID, dept = DeptID, store = StoreID;
    try {
        GetBasicLongNames(account, ware, client, staff, dept, store, QLatin1Char('N'));
    } catch (const std::exception&) {
        return false;
    }
    edtClient->setText(ClientID.isEmpty() ? QStringLiteral("所有单位") : client);
    edtPerson->setText(StaffID.isEmpty() ? QStringLiteral("所有职员") : staff);
    edtStock->setText(StoreID.isEmpty() ? QStringLiteral("所有仓库") : store);
    edtWare->setText(WareID.isEmpty() ? QStringLiteral("所有商品") : ware);
    return true;
}

// Fills the grid in two passes: first the figures line by line, then each line's share, which
// needs the finished profit total. Returns false when the server call or the opening of its data
// fails; the grid has been cleared by then and shows at most the zero rows.
bool TfrmQueryGoodsSaleStat::Fill()
{
    MainGrid->ClearData();
    MainGrid->SetRowCount(Kind == QLatin1Char('Y') ? 13 : 28);
    TryApplyFilter();
    IncomeTotal = 0;
    const int year = FiscalYear();
    const QString dateText = saleslookup::GoodsSaleDateText(Kind, Kind == QLatin1Char('D') ? Year : year, Month, Day);
    // The accounting month's first and last bill dates: the zero rows and the average's days.
    QStringList days;
    if (Kind == QLatin1Char('M')) {
        int r = -1;
        // The days come from the bills booked to this accounting period, not from the calendar,
        // because a period may begin or end inside another month.
        const QString sql = QStringLiteral("select min([date]) as date1,max([date]) as date2 from AAAAABG Where FiscalYear =%1 And period=%2")
                                .arg(year)
                                .arg(Month);
        if (DataModule1 && DataModule1->TryCall(disp::ExecSQL, sql, Var(r)) && r >= 0) {
            SQLDataSet->Close();
            SQLDataSet->RemoteServer = DataModule1->ComConnect;
            if (DataModule1->TryOpen(SQLDataSet)) {
                SQLDataSet->First();
                // A month without bills has no days, not one dated today.
                days = saleslookup::DaysBetween(FieldText(SQLDataSet, "date1"), FieldText(SQLDataSet, "date2"));
            }
            SQLDataSet->Close();
        }
    }
    const bool zeroRows = ShowZero == 1 && Kind != QLatin1Char('D');
    if (zeroRows) {
        const QStringList keys = Kind == QLatin1Char('Y') ? [] {
            QStringList k;
            for (int m = 1; m <= 12; ++m)
                k << QString::number(m);
            return k;
        }()
                                                          : days;
        // One row more than the keys is needed for the header: 31 days in a grid of 28 rows raise
        // it to 32.
        if (MainGrid->RowCount() <= keys.size())
            MainGrid->SetRowCount(int(keys.size()) + 1);
        // Each key gets its row before any figure is known; the loop over the server's lines later
        // looks the row up by the text in column 1.
        for (int i = 0; i < keys.size(); ++i) {
            MainGrid->SetCellByColID(0, i + 1, QString::number(i + 1));
            MainGrid->SetCellByColID(1, i + 1, keys[i]);
            for (int c = 2; c <= 5; ++c)
                MainGrid->SetCellByColID(c, i + 1, QStringLiteral("0"));
        }
    }
    // The periods are the fiscal year's: its months, and the days of one of them.
    if (Kind != QLatin1Char('D'))
        Year = year;
    // The year combo may have changed since the condition dialog, so the period text is written
    // again from the year really queried.
    if (Kind != QLatin1Char('D'))
        WriteDate();
    QString company;
    GetCompanyID(company);
    int result = -1;
    setUpdatesEnabled(false);
    // The destructor turns painting on again on every way out of Fill, the early returns included;
    // otherwise a failed call would leave the form frozen.
    struct Unlock
    {
        QWidget* w;
        ~Unlock() { w->setUpdatesEnabled(true); }
    } unlock{this};
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1
        || !DataModule1->TryCall(disp::QueryGoodsSaleStat, GetOperatorID(), company, GridMode, dateText, QString(Kind), year, Month, ClientID, StaffID,
                                 DeptID, StoreID, Var(result))
        || result < 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    double profitTotal = 0;
    int n = 0, lastPosition = 0;
    QString lastKey;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        // The month passes through toInt so that "03" becomes "3", the form in which the zero rows
        // carry it.
        const QString key = Kind == QLatin1Char('Y') ? QString::number(FieldText(QueryDataSet, "Month1").toInt())
                          : Kind == QLatin1Char('M') ? FieldText(QueryDataSet, "Date1").trimmed()
                                                      : FieldText(QueryDataSet, "Number").trimmed();
        int row = n + 1;
        if (zeroRows) {
            row = 0;
            for (int r = 1; r < MainGrid->RowCount(); ++r)
                if (MainGrid->GetCellByColID(1, r).trimmed() == key) {
                    row = r;
                    break;
                }
            if (row == 0)
                continue;
        } else {
            ++n;
            if (MainGrid->RowCount() <= row + 1)
                MainGrid->SetRowCount(std::max(Kind == QLatin1Char('Y') ? 13 : 28, row + 2));
        }
        const double hk = StrToFloatDef0(FieldText(QueryDataSet, "HKSumTo")), xs = StrToFloatDef0(FieldText(QueryDataSet, "XSSumTo")),
                     cb = StrToFloatDef0(FieldText(QueryDataSet, "CBSumTo"));
        // The gross profit is income less cost: 500 sold at a cost of 350 gives 150, and
        // MarginText gets 150 and 500.
        const double profit = xs - cb;
        MainGrid->SetCellByColID(0, row, QString::number(row));
        MainGrid->SetCellByColID(1, row, key);
        MainGrid->SetCellByColID(2, row, RoundToKindStr(3, hk));
        MainGrid->SetCellByColID(3, row, RoundToKindStr(3, xs));
        MainGrid->SetCellByColID(4, row, RoundToKindStr(3, cb));
        MainGrid->SetCellByColID(5, row, RoundToKindStr(3, profit));
        MainGrid->SetCellByColID(6, row, saleslookup::MarginText(profit, xs));
        if (Kind == QLatin1Char('D')) {
            const double invoice = StrToFloatDef0(FieldText(QueryDataSet, "InvoiceSumTo"));
            MainGrid->SetCellByColID(8, row, FieldText(QueryDataSet, "CodeName").trimmed());
            MainGrid->SetCellByColID(9, row, FieldText(QueryDataSet, "LongName").trimmed());
            MainGrid->SetCellByColID(10, row, RoundToKindStr(3, StrToFloatDef0(FieldText(QueryDataSet, "XJHKSumTo"))));
            MainGrid->SetCellByColID(11, row, RoundToKindStr(3, StrToFloatDef0(FieldText(QueryDataSet, "YHHKSumTo"))));
            MainGrid->SetCellByColID(12, row, RoundToKindStr(3, invoice));
            // An amount, rounded as one.
            MainGrid->SetCellByColID(13, row, RoundToKindStr(3, xs - invoice));
        }
        // The totals add the unrounded figures. lastPosition and lastKey keep the last line read,
        // so the average below relies on the server sending the periods in ascending order.
        IncomeTotal += xs;
        profitTotal += profit;
        lastPosition = row;
        lastKey = key;
    }
    QueryDataSet->Close();
    // The average over the periods up to the last sale: months for 'Y', days of the accounting
    // month for 'M', bills for 'D'.
    int periods = lastPosition;
    if (Kind == QLatin1Char('Y'))
        periods = lastKey.toInt();
    else if (Kind == QLatin1Char('M'))
        periods = days.indexOf(lastKey) + 1;
    if (periods > 0)
        edtAvgBillTotal->setText(RoundToKindStr(3, saleslookup::AverageIncome(IncomeTotal, periods)));
    else
        edtAvgBillTotal->clear();
    // The profit is read back from column 5, so this pass has to come before the columns are
    // emptied below.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (!MainGrid->GetCellByColID(1, r).trimmed().isEmpty())
            MainGrid->SetCellByColID(7, r, saleslookup::ShareText(StrToFloatDef0(MainGrid->GetCellByColID(5, r)), profitTotal));
    // Without the right the profit, margin and share go together with the cost, since the cost
    // could be worked out from income and profit.
    if (!CheckRight(529, 1, false))
        for (int c : {4, 5, 6, 7})
            ClearGridColumn(*MainGrid, c, 1);
    WidenColumnsToText(MainGrid);
    return true;
}

void TfrmQueryGoodsSaleStat::tbQueryClick()
{
    // Works on copies, so that the period shown stays as it is unless both dialogs are accepted.
    QChar kind = Kind;
    int y = Year, m = Month, d = Day, z = ShowZero;
    if (!SelectGoodsSaleCondition(kind, y, m, d, z) || !AskFilters())
        return;
    Year = y, Month = m, Day = d, ShowZero = z;
    WriteDate();
    InitGrid();
    Fill();
}

void TfrmQueryGoodsSaleStat::tbGraphClick()
{
    // A failure while charting ends here; an exception must not leave a slot and pass through Qt's
    // event loop.
    try {
        ShowYMDSaleChart(Kind, QLatin1Char('Z'), QLatin1Char('S'), MainGrid);
    } catch (const std::exception&) {
    }
}

// Goes one level deeper in the same form, from a year's month to its days or from a day to its
// bills. Bills are the last level, and rows without a number or a key do nothing.
void TfrmQueryGoodsSaleStat::DrillDown()
{
    const int row = MainGrid->Row();
    if (row < 1 || Kind == QLatin1Char('D') || MainGrid->GetCellByColID(0, row).trimmed().isEmpty()
        || MainGrid->GetCellByColID(1, row).trimmed().isEmpty())
        return;
    QChar kind = Kind == QLatin1Char('Y') ? QLatin1Char('M') : QLatin1Char('D');
    int y = Year, m = Month, d = Day, z = ShowZero;
    if (Kind == QLatin1Char('Y')) {
        m = MainGrid->GetCellByColID(1, row).trimmed().toInt();
    } else {
        // The clicked day of the accounting month.
        const QDate day = QDate::fromString(MainGrid->GetCellByColID(1, row).trimmed().left(10), Qt::ISODate);
        // All three parts are taken from the row, because a day of the accounting month may lie in
        // another calendar month: "2024-02-27" in period 3 has to ask for February. An unreadable
        // key leaves the form's own date as the proposal.
        if (day.isValid())
            y = day.year(), m = day.month(), d = day.day();
    }
    // KeepMonth is true only when coming from a year, so the dialog offers the clicked month and
    // not the current accounting period.
    if (!SelectGoodsSaleCondition(kind, y, m, d, z, Kind == QLatin1Char('Y')))
        return;
    // Kind changes only after the dialog is accepted; InitGrid and Fill below already depend on
    // the new value.
    Kind = kind;
    Year = y, Month = m, Day = d, ShowZero = z;
    const bool years = Kind != QLatin1Char('D');
    lblFiscalYear->setVisible(years);
    cbxFiscalYear->setVisible(years);
    WriteDate();
    InitGrid();
    Fill();
}

bool TfrmQueryGoodsSaleStat::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Fill();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Returns null for an unknown Kind, for a cancelled period and for a form that is gone by the end.
// A cancelled filter dialog is different: the form stays open with an empty grid, and the query
// button can ask again.
TfrmQueryGoodsSaleStat* ShowQueryGoodsSaleStat(int Module, QChar Kind, const QString& FilterValue)
{
    if (Kind != QLatin1Char('Y') && Kind != QLatin1Char('M') && Kind != QLatin1Char('D'))
        return nullptr;
    auto* f = new TfrmQueryGoodsSaleStat(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The dialogs run their own event loops, in which the form can be closed and, by
    // WA_DeleteOnClose, deleted. The pointer then turns null, and the caller gets null instead of
    // a dangling form.
    QPointer<TfrmQueryGoodsSaleStat> alive(f);
    f->ModuleID = Module;
    f->FilterValue = FilterValue;
    f->InitGrid();
    const QDate login = GetLoginDate().date();
    f->Year = login.year(), f->Month = login.month(), f->Day = login.day();
    f->ShowZero = 1;
    ShowMdiChild(f);
    QChar kind = Kind;
    if (!SelectGoodsSaleCondition(kind, f->Year, f->Month, f->Day, f->ShowZero)) {
        f->close();
        return nullptr;
    }
    f->WriteDate();
    f->Opened = true;
    if (alive && f->AskFilters())
        f->Fill();
    return alive ? f : nullptr;
}
