/*
 * Asks for report conditions, has the server compute a year, month or day sales report, and shows
 * the rows in a grid with margins, averages and profit shares worked out locally. QueryStep runs
 * the chain: the condition dialog, LoadData for the server call, TryApplyFilter to read the rows
 * into the grid, then InitGrid for titles and column layout. A refresh event repeats the chain
 * after the dialog, using the conditions stored in the form. TryApplyFilter relies on a LoadData
 * that returned true, since it uses DataModule1 without testing it. The chart is built from the
 * grid's text, because the data set is closed once the grid is filled.
 */
#include "uQuerySalsYearMonthDayAnalyse.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryAreaSaleStat.h"
#include "uSalesReportRules.h"
#include "uSalesCharts.h"
#include "uSalesReportWidgets.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

// ---------------------------------------------------------------- the condition dialog

TfrmFilterWorkReportClause::TfrmFilterWorkReportClause(QChar AKind, QWidget* Parent) : QDialog(Parent), Kind(AKind)
{
    setObjectName(QStringLiteral("frmFilterWorkReportClause"));
    setWindowTitle(QStringLiteral("销售年月日表条件"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("选择条件"), this);
    auto* grid = new QGridLayout(group);
    // Each row ties a caption to the address of the member edit, the letter of the record kind and
    // the member that receives the picked id. Addresses are used so that the loop can create the
    // edits straight into the members.
    const struct
    {
        const char* caption;
        QLineEdit** edit;
        QChar kind;
        QString* id;
    } pickers[] = {{"单　位：", &LcbPickEdit1, QLatin1Char('B'), &ClientID},
                   {"职　员：", &LcbPickEdit2, QLatin1Char('E'), &StaffID},
                   {"仓　库：", &LcbPickEdit3, QLatin1Char('K'), &StockID}};
    int row = 0;
    for (const auto& p : pickers) {
        grid->addWidget(new QLabel(QString::fromUtf8(p.caption), group), row, 0);
        *p.edit = new QLineEdit(group);
        (*p.edit)->setObjectName(QStringLiteral("LcbPickEdit%1").arg(row + 1));
        grid->addWidget(*p.edit, row, 1);
        auto* pick = new QPushButton(QStringLiteral("…"), group);
        pick->setFixedWidth(28);
        pick->setAutoDefault(false);
        grid->addWidget(pick, row, 2);
        // The lambda takes copies because p refers to the local table, which is gone when a button
        // is clicked. The copied pointers lead to a child edit and a member of the dialog, which
        // both outlive the constructor.
        QLineEdit* edit = *p.edit;
        QString* id = p.id;
        const QChar kind = p.kind;
        connect(pick, &QPushButton::clicked, this, [edit, id, kind] { PickBasicRecord(kind, edit, *id); });
        ++row;
    }
    Label4 = new QLabel(QStringLiteral("日　期："), group);
    cbxMonth = new QComboBox(group);
    cbxMonth->setObjectName(QStringLiteral("cbxMonth"));
    // An editable box accepts free text, which is why btnOKClick must check the month again.
    cbxMonth->setEditable(true);
    for (int m = 1; m <= 12; ++m)
        cbxMonth->addItem(QString::number(m));
    DateTimePicker1 = new QDateEdit(seam::now().date(), group);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    grid->addWidget(Label4, row, 0);
    // Month box and date picker share one cell. The visibility set below shows at most one of
    // them, so a new kind needs its own rule there.
    grid->addWidget(cbxMonth, row, 1);
    grid->addWidget(DateTimePicker1, row, 1);
    root->addWidget(group);
    root->addLayout(salesreport::ButtonRow(this, btnOK, QStringLiteral("确定"), btnCancel, QStringLiteral("取消")));
    // The date row: none for a year, a month for a month, a day for a day.
    Label4->setVisible(Kind != QLatin1Char('Y'));
    cbxMonth->setVisible(Kind == QLatin1Char('M'));
    DateTimePicker1->setVisible(Kind == QLatin1Char('D'));
    if (Kind == QLatin1Char('M')) {
        Label4->setText(QStringLiteral("选月份"));
        // The month starts at the server's Period setting. Whatever that text is, it still has to
        // pass the 1 to 12 check when confirmed.
        cbxMonth->setCurrentText(services::ServerConfig(QStringLiteral("Period")).toString().trimmed());
    } else if (Kind == QLatin1Char('D')) {
        Label4->setText(QStringLiteral("选日期"));
    }
    // Enter in a field confirms, never a picker.
    btnOK->setDefault(true);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmFilterWorkReportClause::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills DateText for the caller and accepts. A bad month such as 13 or "abc" empties the box and
// keeps the dialog open. A year report has no date to check, so its DateText stays empty.
void TfrmFilterWorkReportClause::btnOKClick()
{
    if (Kind == QLatin1Char('M')) {
        bool ok = false;
        const int m = cbxMonth->currentText().trimmed().toInt(&ok);
        if (!ok || m < 1 || m > 12) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请输入正确的会计月份！"), QStringLiteral("myok"));
            cbxMonth->setCurrentText(QString());
            cbxMonth->setFocus();
            return;
        }
        // Storing the parsed number normalises the text: a typed "03" becomes "3".
        DateText = QString::number(m);
    } else if (Kind == QLatin1Char('D')) {
        DateText = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    accept();
}

// Returns true only when confirmed, and writes the output parameters only then, so a cancel leaves
// the caller's values alone. The values passed in do not prefill the dialog; a confirmed empty
// field therefore comes back as an empty id and removes that filter.
bool SelectWorkReportClause(QChar Kind, QString& DateText, QString& ClientID, QString& StaffID, QString& StockID, QString& ClientName,
                            QString& StaffName, QString& StockName)
{
    // A script answers {"ok", "date", "client", "staff", "store" and their names}.
    seam::ModalRequest req{QStringLiteral("SelectWorkReportClause"), QStringLiteral("销售年月日表条件"), QString(), QString(), QString(),
                           {{QStringLiteral("kind"), QString(Kind)}}};
    // The dialog answers with the same map keys as a script, so the code after the call reads one
    // format for both.
    const QVariantMap a = seam::askModal(req, [Kind] {
                              TfrmFilterWorkReportClause d(Kind, QApplication::activeWindow());
                              if (d.exec() != QDialog::Accepted)
                                  return QVariant(QVariantMap{{QStringLiteral("ok"), false}});
                              // The id member keeps its value when the user erases the text of a
                              // picked record. Testing the text makes an emptied edit count as no
                              // filter.
                              auto id = [](QLineEdit* e, const QString& v) { return e->text().trimmed().isEmpty() ? QString() : v; };
                              return QVariant(QVariantMap{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("date"), d.DateText},
                                                          {QStringLiteral("client"), id(d.LcbPickEdit1, d.ClientID)},
                                                          {QStringLiteral("staff"), id(d.LcbPickEdit2, d.StaffID)},
                                                          {QStringLiteral("store"), id(d.LcbPickEdit3, d.StockID)},
                                                          {QStringLiteral("clientName"), d.LcbPickEdit1->text().trimmed()},
                                                          {QStringLiteral("staffName"), d.LcbPickEdit2->text().trimmed()},
                                                          {QStringLiteral("storeName"), d.LcbPickEdit3->text().trimmed()}});
                          }).toMap();
    if (!a.value(QStringLiteral("ok")).toBool())
        return false;
    DateText = a.value(QStringLiteral("date")).toString();
    ClientID = a.value(QStringLiteral("client")).toString();
    StaffID = a.value(QStringLiteral("staff")).toString();
    StockID = a.value(QStringLiteral("store")).toString();
    ClientName = a.value(QStringLiteral("clientName")).toString();
    StaffName = a.value(QStringLiteral("staffName")).toString();
    StockName = a.value(QStringLiteral("storeName")).toString();
    return true;
}

// ---------------------------------------------------------------- the form

namespace {

// Column ids. Their order must match the captions given to InitColumns and the entries of kFields,
// and the loops over data columns rely on cTaxSum being the first one. Insert a new column in all
// three places.
enum Col { cNo, cUnit, cTaxSum, cSum, cCost, cProfit, cMargin, cShare, cTaken, cFee, cBills, cAvgSum, cWares, cRows, cAvgRows,
           cGathered, cBought, cPaidBuy, cPaid, cEarning, cPayOut, cCount };

const char* const kFields[cCount] = {"", "", "TaxSumTo", "SumTo", "CostSumTo", "ProfitSumTo", "", "", "SellGathering", "Gathering",
                                     "ClientCount", "", "ClassCount", "WareCount", "", "BuyCostSumTo", "BuyPayment", "Payment", "SellFee",
                                     "Earning", "PayOut"};


} // namespace

// The kind must be one that BusinessKindOf knows, because its result is used here without a test.
// ShowQuerySalsYearMonthDayAnalyse checks this before it creates the form.
TfrmQuerySalsYearMonthDayAnalyse::TfrmQuerySalsYearMonthDayAnalyse(QChar AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQuerySalsYearMonthDayAnalyse"));
    const salesreport::BusinessKind* k = salesreport::BusinessKindOf(Kind);
    salesreport::PlainQueryForm(this, k->title);
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbGraph->ShowAs(QStringLiteral("图形"));
    lblDate = salesreport::NamedLabel(this, "lblDate", k->dateLabel);
    edt_Date = salesreport::NamedLabel(this, "edt_Date");
    lblFiscalYear = salesreport::NamedLabel(this, "lblFiscalYear", QStringLiteral("年度"));
    cbxFiscalYear = new QComboBox(this);
    cbxFiscalYear->setObjectName(QStringLiteral("cbxFiscalYear"));
    QString years;
    GetFiscalYearList(years);
    cbxFiscalYear->addItems(years.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // If the configured year is not in the list, findText gives -1 and the box shows no selection.
    // FiscalYear then falls back to the server setting.
    const int at = cbxFiscalYear->findText(services::ServerConfig(QStringLiteral("FiscalYear")).toString().trimmed());
    cbxFiscalYear->setCurrentIndex(at);
    lblFiscalYear->setVisible(k->fiscalYear);
    cbxFiscalYear->setVisible(k->fiscalYear);
    edt_dw = salesreport::NamedLabel(this, "edt_dw");
    edt_zy = salesreport::NamedLabel(this, "edt_zy");
    edt_ck = salesreport::NamedLabel(this, "edt_ck");
    for (QLabel* l : {edt_dw, edt_zy, edt_ck})
        l->setVisible(false);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        // Inserting starts at position 2 and moves on by one each time, so the four widgets keep
        // the order of the list behind the first two items of the title bar.
        int i = 2;
        for (QWidget* w : std::initializer_list<QWidget*>{lblDate, edt_Date, lblFiscalYear, cbxFiscalYear})
            tl->insertWidget(i++, w);
    }
    connect(tbQuery, &QAction::triggered, this, [this] { QueryStep(); });
    connect(tbGraph, &QAction::triggered, this, [this] { tbGraphClick(); });
    // Opened stays false until the first query has succeeded, so changes made while the form is
    // being set up do not post a refresh. The company box below uses the same guard.
    connect(cbxFiscalYear, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    LoadCompanyList(QString());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    // The part before the bar in a caption is the group heading and the part after it the column's
    // own name. SelectWorkReportColumn depends on this format when it lists the columns.
    MainGrid->InitColumns(cCount, {},
                          {QStringLiteral("行号"), k->firstColumn, QStringLiteral("销售数据|总销售"), QStringLiteral("销售数据|销售收入"),
                           QStringLiteral("销售数据|销售成本"), QStringLiteral("销售数据|销售毛利"), QStringLiteral("销售数据|毛利率"),
                           QStringLiteral("销售数据|毛利占比率"), QStringLiteral("销售数据|销售收款"), QStringLiteral("销售数据|销售费用"),
                           QStringLiteral("销售数据|客单数"), QStringLiteral("销售数据|单均金额"), QStringLiteral("销售数据|品种数"),
                           QStringLiteral("销售数据|品项数"), QStringLiteral("销售数据|单均项数"), QStringLiteral("收款付款|总收款"),
                           QStringLiteral("收款付款|总进货"), QStringLiteral("收款付款|进货付款"), QStringLiteral("收款付款|总付款"),
                           QStringLiteral("收款付款|总收入"), QStringLiteral("收款付款|总支出")});
    salesreport::TwoLineHeader(MainGrid);
    for (int c = cTaxSum; c < cCount; ++c) {
        // Margin and share hold text made by MarginText and ProfitPartText, so they get no numeric
        // type.
        if (c == cMargin || c == cShare)
            continue;
        // Items expects a position while the loop runs over column ids, so the id is translated
        // first.
        TGridCol* col = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c));
        col->SetDataTypePro(c == cBills ? dpQuantity : dpCurrency);
        col->SetControlType(c == cBills ? ctDefault : ctCurrency);
    }
    resize(1200, 600);
}

// Gives the chosen year, or the server's year when nothing is selected. Text that is not a number
// yields 0.
int TfrmQuerySalsYearMonthDayAnalyse::FiscalYear() const
{
    const QString text = cbxFiscalYear->currentIndex() >= 0 ? cbxFiscalYear->currentText()
                                                            : services::ServerConfig(QStringLiteral("FiscalYear")).toString();
    return text.trimmed().toInt();
}

// Only a month report takes the month from DateText. Year and day reports return 1, and the day
// itself travels in the date argument of the server call.
int TfrmQuerySalsYearMonthDayAnalyse::Month() const
{
    return Kind == QLatin1Char('M') ? DateText.toInt() : 1;
}

// Runs once before the first query and again after each successful one, because the date label
// depends on DateText, which the condition dialog sets.
void TfrmQuerySalsYearMonthDayAnalyse::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    const salesreport::BusinessKind* k = salesreport::BusinessKindOf(Kind);
    setWindowTitle(k->title);
    lblCaption->setText(k->title);
    lblDate->setText(k->dateLabel);
    // For DateText "3" a month report shows "3月"; a day report shows its date as it stands.
    edt_Date->setText(Kind == QLatin1Char('Y') ? QStringLiteral("全年") : Kind == QLatin1Char('M') ? DateText + QStringLiteral("月") : DateText);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Asks the server to prepare the report and returns true only for a positive result;
// TryApplyFilter then fetches the rows. The grid is emptied first, so after a failure or an empty
// result it shows 28 blank rows instead of figures from earlier conditions. Without a data module
// it returns false with no message.
bool TfrmQuerySalsYearMonthDayAnalyse::LoadData()
{
    MainGrid->ClearData();
    MainGrid->SetRowCount(28);
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QString company;
    GetCompanyID(company);
    // Starting at -1 makes a call that never sets the result count as an error, not as an empty
    // report.
    int result = -1;
    const QString date = Kind == QLatin1Char('Y') ? QString() : DateText;
    if (!DataModule1->TryCall(disp::QueryBusinessReport, GetOperatorID(), company, QString(Kind), FiscalYear(), Month(), date, ClientID, StaffID,
                              StockID, Var(result))
        || result < 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("系统出现错误，请重试！"), QStringLiteral("myok"));
        return false;
    }
    if (result == 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("没有查询到符合条件的数据，请再试！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

// Fills the grid in two passes: the first copies the rows and adds up the profit, the second
// writes each row's share of that total. A failed open returns before BeginUpdate, which keeps the
// update calls paired.
bool TfrmQuerySalsYearMonthDayAnalyse::TryApplyFilter()
{
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    TFieldReader f(QueryDataSet);
    int r = 0;
    TotalProfit = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++r;
        // Row 0 holds the captions, so data starts at row 1, and one spare row is kept below the
        // current one. With 28 rows, reaching r = 27 grows the grid to 29. The final SetRowCount
        // drops the spare row but never goes below 28.
        if (MainGrid->RowCount() <= r + 1)
            MainGrid->SetRowCount(r + 2);
        MainGrid->SetCellByColID(cNo, r, QString::number(r));
        MainGrid->SetCellByColID(cUnit, r, QueryDataSet->Fields(0)->AsString());
        // Columns with an empty field name are skipped here; they are filled by the row counter,
        // the first field or a calculation.
        for (int c = cTaxSum; c < cCount; ++c)
            if (*kFields[c])
                MainGrid->SetCellByColID(c, r, f.Text(kFields[c]));
        const double sum = f.Real("SumTo"), bills = f.Real("ClientCount");
        MainGrid->SetCellByColID(cMargin, r, salesreport::MarginText(f.Real("ProfitSumTo"), sum));
        MainGrid->SetCellByColID(cAvgSum, r, salesreport::AverageAmountText(sum, bills));
        MainGrid->SetCellByColID(cAvgRows, r, salesreport::AverageItemsText(f.Real("WareCount"), bills));
        // The total is summed from the profit cells, the same text the second pass reads, so
        // shares and total rest on the same figures.
        TotalProfit = RoundToKind(3, TotalProfit + StrToFloatDef0(MainGrid->GetCellByColID(cProfit, r)));
    }
    MainGrid->SetRowCount(std::max(28, r + 1));
    QueryDataSet->Close();
    // Shares need the complete total, hence the separate pass. With profits of 30, 50 and 20 the
    // first row is set against 100; inside the first loop it would have been set against 30. Rows
    // with a blank first column get no share.
    for (int row = 1; row <= r; ++row)
        if (!MainGrid->GetCellByColID(cUnit, row).trimmed().isEmpty())
            MainGrid->SetCellByColID(cShare, row,
                                     salesreport::ProfitPartText(StrToFloatDef0(MainGrid->GetCellByColID(cProfit, row)), TotalProfit));
    MainGrid->SetRow(1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

// Asks for new conditions and reruns the report. False means that the user cancelled or LoadData
// failed; the opening code closes the form in that case, while the toolbar button ignores it.
bool TfrmQuerySalsYearMonthDayAnalyse::QueryStep()
{
    // The dialog works on copies, so the form's conditions change only after a confirmation. They
    // stay changed even if the load then fails, and a later refresh uses them.
    QString date = DateText, client = ClientID, staff = StaffID, store = StockID, clientName, staffName, storeName;
    if (!SelectWorkReportClause(Kind, date, client, staff, store, clientName, staffName, storeName))
        return false;
    DateText = date;
    ClientID = client;
    StaffID = staff;
    StockID = store;
    edt_dw->setText(ClientID.isEmpty() ? QStringLiteral("全部单位") : clientName);
    edt_zy->setText(StaffID.isEmpty() ? QStringLiteral("全部职员") : staffName);
    edt_ck->setText(StockID.isEmpty() ? QStringLiteral("全部仓库") : storeName);
    if (!LoadData())
        return false;
    TryApplyFilter();
    InitGrid();
    return true;
}

// Handles the posted refresh by querying again with the stored conditions and without the dialog.
// If the load fails, the titles are left as they were.
bool TfrmQuerySalsYearMonthDayAnalyse::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        if (LoadData()) {
            TryApplyFilter();
            InitGrid();
        }
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void TfrmQuerySalsYearMonthDayAnalyse::tbGraphClick()
{
    QString caption;
    int column = 0;
    if (SelectWorkReportColumn(MainGrid, caption, column))
        ShowWorkReportChart(Kind, MainGrid, caption, column);
}

// Opens the report for one kind and does nothing for an unknown kind. The form is shown only after
// the first query has succeeded; otherwise it is closed, which also deletes it.
void ShowQuerySalsYearMonthDayAnalyse(int Module, QChar Kind, const QString& FilterValue)
{
    if (!salesreport::BusinessKindOf(Kind))
        return;
    auto* f = new TfrmQuerySalsYearMonthDayAnalyse(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // QueryStep can run modal dialogs, and their event loop could let the form be deleted
    // meanwhile. The guarded pointer turns null then, so close is not called on a dead object.
    QPointer<TfrmQuerySalsYearMonthDayAnalyse> alive(f);
    f->ModuleID = Module;
    f->FilterValue = FilterValue;
    f->InitGrid();
    if (!f->QueryStep()) {
        if (alive)
            f->close();
        return;
    }
    f->Opened = true;
    ShowMdiChild(f);
    f->MainGrid->setFocus();
}

// ---------------------------------------------------------------- the column choice and the chart

bool SelectWorkReportColumn(TStringExGrid* Grid, QString& Caption, int& Column)
{
    // The list leaves out columns 0 and 1, the row number and the row label, and keeps only the
    // caption after the bar: "销售数据|毛利率" is offered as "毛利率".
    QStringList captions;
    for (int c = 2; c < Grid->ColCount(); ++c)
        captions << Grid->GetCellByColID(c, 0).section(QLatin1Char('|'), -1);
    // A script answers {"ok", "index"}: the item chosen.
    seam::ModalRequest req{QStringLiteral("SelectWorkReportColumn"), QStringLiteral("列选取"), QStringLiteral("请选择图形比较列"), QString(),
                           QString(), {{QStringLiteral("items"), captions}}};
    const QVariantMap a = seam::askModal(req, [&] {
                              QDialog d(QApplication::activeWindow());
                              d.setObjectName(QStringLiteral("frmFilterWorkReportCol"));
                              d.setWindowTitle(QStringLiteral("列选取"));
                              auto* root = new QVBoxLayout(&d);
                              root->addWidget(new QLabel(QStringLiteral("请选择图形比较列"), &d));
                              auto* cbColName = new QComboBox(&d);
                              cbColName->setObjectName(QStringLiteral("cbColName"));
                              cbColName->addItems(captions);
                              root->addWidget(cbColName);
                              auto* row = new QHBoxLayout;
                              auto* ok = new QPushButton(QStringLiteral("确定"), &d);
                              auto* cancel = new QPushButton(QStringLiteral("取消"), &d);
                              row->addStretch();
                              row->addWidget(ok);
                              row->addWidget(cancel);
                              root->addLayout(row);
                              QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
                              QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
                              if (d.exec() != QDialog::Accepted)
                                  return QVariant(QVariantMap{{QStringLiteral("ok"), false}});
                              return QVariant(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("index"), cbColName->currentIndex()}});
                          }).toMap();
    // A missing index reads as 0, so the ok flag has to be tested as well. The range test rejects
    // the -1 of an empty box and bad script answers.
    const int index = a.value(QStringLiteral("index")).toInt();
    if (!a.value(QStringLiteral("ok")).toBool() || index < 0 || index >= captions.size())
        return false;
    Caption = captions.at(index);
    // Adding 2 undoes the two columns left out of the list: item 3, "销售毛利", is column 5.
    Column = index + 2;
    return true;
}

// Sets up an empty frame only; BuildWorkReportChart supplies the chart and the label texts.
TfrmQueryWorkReportChart::TfrmQueryWorkReportChart(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmQueryWorkReportChart"));
    setWindowTitle(QStringLiteral("业务统计报表图形分析"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbPrint = new QPushButton(QStringLiteral("打印"), this);
    tbExit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(tbPrint);
    bar->addWidget(tbExit);
    bar->addStretch();
    root->addLayout(bar);
    auto* labels = new QHBoxLayout;
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    labels->addWidget(Label1);
    labels->addStretch();
    labels->addWidget(Label2);
    root->addLayout(labels);
    Chart = new QChartView(this);
    Chart->setRenderHint(QPainter::Antialiasing);
    root->addWidget(Chart, 1);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    // The title is read at the moment of the click, so printing uses the chart that was set after
    // construction.
    connect(tbPrint, &QPushButton::clicked, this, [this] { PrintChart(Chart, Chart->chart()->title()); });
    resize(800, 500);
}

// Builds the dialog without showing it. Returns null for an unknown kind or when ChartPoints gives
// no list; otherwise the caller owns the dialog.
TfrmQueryWorkReportChart* BuildWorkReportChart(QChar Kind, TStringExGrid* Grid, const QString& Caption, int Column, QWidget* Parent)
{
    const salesreport::BusinessKind* k = salesreport::BusinessKindOf(Kind);
    if (!k)
        return nullptr;
    QStringList labels, cells;
    // Skips the caption row but passes on the blank rows that pad the grid, leaving their
    // treatment to ChartPoints.
    for (int r = 1; r < Grid->RowCount(); ++r) {
        labels << Grid->GetCellByColID(1, r);
        // Thousands separators are removed so that the text can be read as a number: "1,234.50"
        // becomes "1234.50".
        cells << Grid->GetCellByColID(Column, r).remove(QLatin1Char(','));
    }
    // No value and an empty list differ: the first stops the build, the second still gives a
    // chart, but one without points.
    const std::optional<QList<salesreport::ChartPoint>> points = salesreport::ChartPoints(labels, cells);
    if (!points)
        return nullptr;
    auto* f = new TfrmQueryWorkReportChart(Parent);
    auto* chart = new QChart;
    chart->setTitle(Caption + k->periodWord + QStringLiteral("统计"));
    chart->legend()->hide();
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("Series1"));
    series->setColor(Qt::red);
    series->setPointsVisible(true);
    series->setPointLabelsVisible(true);
    series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    QStringList categories;
    for (int i = 0; i < points->size(); ++i) {
        // The category axis places its labels at 0, 1, 2 and so on, so the index serves as x and
        // each point stands over its own label.
        series->append(i, points->at(i).value);
        categories << points->at(i).label;
    }
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Attaching works only once both the series and the axes belong to the chart, so these calls
    // must stay after addSeries and addAxis.
    series->attachAxis(x);
    series->attachAxis(y);
    if (!points->isEmpty()) {
        // Starting both limits at 0 keeps the zero line in view. Values 20 and 50 give a range of
        // 0 to 55, and -10 and 40 give -10 to 44; the extra tenth leaves room above the highest
        // point. If all values are zero the range becomes 0 to 1, so that it has a height.
        double lo = 0, hi = 0;
        for (const auto& p : *points) {
            lo = std::min(lo, p.value);
            hi = std::max(hi, p.value);
        }
        y->setRange(lo, hi == lo ? lo + 1 : hi * 1.1);
    }
    // The view takes ownership of the chart, so deleting the dialog also frees the series and
    // axes.
    f->Chart->setChart(chart);
    f->Label1->setText(QStringLiteral("纵坐标:") + Caption);
    f->Label2->setText(k->xAxis);
    f->Points = int(points->size());
    return f;
}

// Shows the chart modally and returns false if none could be built. The smart pointer deletes the
// dialog on return, so it does not pile up under the active window that is its parent.
bool ShowWorkReportChart(QChar Kind, TStringExGrid* Grid, const QString& Caption, int Column)
{
    std::unique_ptr<TfrmQueryWorkReportChart> f(BuildWorkReportChart(Kind, Grid, Caption, Column, QApplication::activeWindow()));
    if (!f)
        return false;
    // The request carries the number of points, so a script can check the chart without seeing it.
    seam::ModalRequest req{QStringLiteral("WorkReportChart"), f->windowTitle(), Caption, QString(), QString(), {{QStringLiteral("points"), f->Points}}};
    seam::askModal(req, [&] { return QVariant(f->exec()); });
    return true;
}
