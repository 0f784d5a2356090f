/*
 * Builds one query form that shows four different retail summaries, the mode letter choosing its
 * columns, toolbar, link fields and drill-down. CanShow settles the date range, LoadData has the
 * server prepare the rows for that range and then opens QueryDataSet, and the base form fills the
 * grid, calling back here for cell text and row colour. Hidden link cells carry the record number
 * and the id of each row, and the drill-down methods read them to open the detail book. The mode
 * is fixed at construction, and both dates must be filled before the data is loaded.
 */
#include "uQueryRetailAfterStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QPointer>
#include <QToolButton>

namespace {

// One grid column as plain data. The pointers refer to string literals, so a list of these stays
// valid after columnsOf has returned.
struct Col
{
    const char* caption;
    const char* field;
    TDataTypePro type;
};

// Gives the data columns of a mode from left to right, without the row number that
// AddIndustryColumns puts in front. Other methods rely on positions here: the name must stay
// second in 'P' and 'D' because rowHasName reads column 2, and Scarcity must stay last in the
// default set because scarcityColumn takes the last one.
QList<Col> columnsOf(QChar mode)
{
    const Col sales[] = {{"销售数据|销售数量", "SellQuantity", dpQuantity}, {"销售数据|销售金额", "SellSumTo", dpCurrency},
                         {"销售数据|退货数量", "ReturnQuantity", dpQuantity}, {"销售数据|退货金额", "ReturnSumTo", dpCurrency},
                         {"销售数据|销售收入", "SumTo", dpCurrency}};
    const Col ware[] = {{"商品编号", "CodeName", dpString}, {"商品名称", "WareName", dpString}, {"商品规格", "standard", dpString},
                        {"商品型号", "WareType", dpString}, {"商品产地", "ProducingArea", dpString}, {"商品单位", "UnitName", dpString}};
    QList<Col> out;
    switch (mode.unicode()) {
    case 'P':
        out << QList<Col>(std::begin(ware), std::end(ware)) << QList<Col>(std::begin(sales), std::end(sales));
        break;
    case 'D':
        out << Col{"部门编号", "CodeName", dpString} << Col{"部门全名", "BranchName", dpString}
            << QList<Col>(std::begin(sales), std::end(sales));
        break;
    case 'S':
        out << Col{"日期", "Date", dpString} << QList<Col>(std::begin(sales), std::end(sales))
            << Col{"销售数据|优惠金额", "PerferSumTo", dpCurrency};
        break;
    // This is the set for 'Y', since ShowRetailAfterStat lets no letter through but P, D, S and Y.
    // It has 14 entries, so Scarcity ends up in grid column 14.
    default:
        out << QList<Col>(std::begin(ware), std::end(ware)) << Col{"仓库", "StockName", dpString}
            << Col{"商品数据|销售数量", "SellQuantity", dpQuantity} << Col{"商品数据|销售金额", "SellSumTo", dpCurrency}
            << Col{"商品数据|退货数量", "ReturnQuantity", dpQuantity} << Col{"商品数据|退货金额", "ReturnSumTo", dpCurrency}
            << Col{"商品数据|当前库存", "StockQuantity", dpQuantity} << Col{"商品数据|库存总额", "StockSumTo", dpCurrency}
            << Col{"商品数据|缺货数量", "Scarcity", dpQuantity};
    }
    return out;
}

QString captionOf(QChar mode)
{
    switch (mode.unicode()) {
    case 'P': return QStringLiteral("零售商品统计");
    case 'D': return QStringLiteral("零售部门统计");
    case 'S': return QStringLiteral("零售时段统计");
    default: return QStringLiteral("预结存统计");
    }
}

} // namespace

// Upper-cases the mode and trims the dates before anything tests them, because every later
// comparison is with a capital letter and a date of blanks has to count as missing.
TfrmQueryRetailAfterStat::TfrmQueryRetailAfterStat(int ARightID, QChar AMode, const QString& First, const QString& Last, const QString& Extra)
    : RightID(ARightID), Mode(AMode.toUpper()), DateFrom(First.trimmed()), DateTo(Last.trimmed()), ExtraFilter(Extra)
{
    setObjectName(QStringLiteral("frmQueryRetailAfterStat"));
    FormTitle = captionOf(Mode);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbList->ShowAs(QStringLiteral("列表"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    // The list switch needs the class tree, which only 'P' loads, and the detail button is kept to
    // the two modes that OpenDetail accepts.
    tbList->setVisible(Mode == QLatin1Char('P'));
    tbDetail->setVisible(Mode == QLatin1Char('P') || Mode == QLatin1Char('D'));
    // Opened from the closing with its dates, the range is the closing's.
    tbDate->setVisible(Mode != QLatin1Char('Y') && (DateFrom.isEmpty() || DateTo.isEmpty()));

    lblFilter = new QLabel(QStringLiteral("过滤条件："), this);
    cbxFilter = new QComboBox(this);
    cbxFilter->setObjectName(QStringLiteral("cbxFilter"));
    cbxFilter->addItems({QStringLiteral("全部"), QStringLiteral("缺货商品")});
    lblQtyFilter = new QLabel(QStringLiteral("数量过滤"), this);
    cbxQtyFilter = new QComboBox(this);
    cbxQtyFilter->setObjectName(QStringLiteral("cbxQtyFilter"));
    cbxQtyFilter->addItems({QStringLiteral("全部显示"), QStringLiteral("数量为0"), QStringLiteral("数量不为0")});
    sbShort = new QToolButton(this);
    sbShort->setObjectName(QStringLiteral("sbShort"));
    sbShort->setText(QStringLiteral("■ 库存不足"));
    sbShort->setStyleSheet(QStringLiteral("QToolButton { color: red; border: none; }"));
    sbAll = new QToolButton(this);
    sbAll->setObjectName(QStringLiteral("sbAll"));
    sbAll->setText(QStringLiteral("■ 全部商品"));
    sbAll->setStyleSheet(QStringLiteral("QToolButton { color: black; border: none; }"));
    const bool y = Mode == QLatin1Char('Y');
    // The quantity filter is left out of this loop and so stays visible in every mode; the two
    // fields it tests, SellQuantity and ReturnQuantity, are in all four column sets.
    for (QWidget* w : std::initializer_list<QWidget*>{lblFilter, cbxFilter, sbShort, sbAll})
        w->setVisible(y);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : std::initializer_list<QWidget*>{sbShort, sbAll, lblFilter, cbxFilter, lblQtyFilter, cbxQtyFilter})
            tl->addWidget(w);

    connect(tbDetail, &QAction::triggered, this, [this] { OpenDetail(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    // A filter change reloads only once the form has opened. The boxes are connected after their
    // items were added, so filling them does not trigger this either.
    const auto refresh = [this] {
        if (Opened)
            PostRefresh();
    };
    connect(cbxFilter, &QComboBox::currentIndexChanged, this, refresh);
    connect(cbxQtyFilter, &QComboBox::currentIndexChanged, this, refresh);
    // The legend buttons only move the combo box, whose change signal then does the refresh.
    // Clicking the one already in force changes no index and so reloads nothing.
    connect(sbShort, &QToolButton::clicked, this, [this] { cbxFilter->setCurrentIndex(1); });
    connect(sbAll, &QToolButton::clicked, this, [this] { cbxFilter->setCurrentIndex(0); });
    resize(1100, 640);
}

// Fills the base form's column arrays for the mode and calls the base method last, when counts,
// captions, fields and types are all in place.
void TfrmQueryRetailAfterStat::AddIndustryColumns()
{
    QueryOptions = qoLoadOnShow | qoCloseOnFail | qoReloadOnMove;
    if (Mode == QLatin1Char('P')) {
        QueryOptions |= qoTree;
        LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    } else {
        TreeMode = false;
        TreeView->setVisible(false);
    }
    const QList<Col> cols = columnsOf(Mode);
    // One more than the list, for the row number in column 0. In 'P' there are 6 ware and 5 sales
    // columns, so the count is 12 and the sales start at column 7.
    ColumnCount = int(cols.size()) + 1;
    ColCaptions[0] = QStringLiteral("行号");
    for (int i = 0; i < cols.size(); ++i) {
        const size_t n = size_t(i + 1);
        ColCaptions[n] = QString::fromUtf8(cols[i].caption);
        ColFieldNames[n] = QLatin1String(cols[i].field);
        ColDataTypes[n] = cols[i].type;
        // Money columns get their own control type; quantities and texts keep the default.
        ColControlTypes[n] = cols[i].type == dpCurrency ? ctCurrency : ctDefault;
    }
    // The order of the link fields is what linkCell is called with: 0 is RecNo and 1 is SelfID. A
    // day in 'S' has no id to open, so only the record number is kept there.
    if (Mode != QLatin1Char('S')) {
        LinkColumnCount = 3;
        LinkFieldNames[0] = QStringLiteral("RecNo");
        LinkFieldNames[1] = QStringLiteral("SelfID");
        LinkFieldNames[2] = QStringLiteral("NodeSum");
    } else {
        LinkColumnCount = 1;
        LinkFieldNames[0] = QStringLiteral("RecNo");
    }
    WareColumn = 0;
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Asks for the range only when a date is missing, and closes the form if the question is
// cancelled. The choice is made on copies, so a cancel leaves the members as they were.
bool TfrmQueryRetailAfterStat::CanShow()
{
    if (DateFrom.isEmpty() || DateTo.isEmpty()) {
        QString from = DateFrom, to = DateTo;
        if (!SelectDateRange(QStringLiteral("请选择日期范围"), from, to, true)) {
            close();
            return false;
        }
        DateFrom = from;
        DateTo = to;
    }
    // Runs on every successful pass, so the print dates and the window title follow the range in
    // use.
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    setWindowTitle(FormTitle + QStringLiteral("【") + DateFrom.left(10) + QStringLiteral("】至【") + DateTo.left(10) + QStringLiteral("】"));
    return true;
}

void TfrmQueryRetailAfterStat::tbDateClick()
{
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("请选择日期范围"), from, to, true))
        return;
    DateFrom = from;
    DateTo = to;
    // Called for its side effects: with both dates filled it skips the question and just renews
    // the title and the print dates. It has to come before the refresh, after the members have
    // changed.
    CanShow();
    PostRefresh();
}

// Works in two steps: the QueryRetailStat call must succeed with an accepted result code, and only
// then is the data set opened over the same connection. It returns false as soon as either step
// fails.
bool TfrmQueryRetailAfterStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    // The class in the tree, or every ware in one list.
    if (Mode == QLatin1Char('P'))
        StatFilterID1 = TreeMode ? CurrentNodeID : QString();
    // Closed and stripped of parameters first, so nothing of the previous query is carried into
    // the next one.
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out. The final TryOpen is evaluated before this destructor
    // runs, so the wait cursor also covers the fetching of the rows.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Starts as a failure code, so a result the server never set is not taken for success.
    int result = -1;
    // Only the first ten characters of the dates go out, the length of a date written yyyy-mm-dd,
    // which drops any time behind it.
    if (!DataModule1->TryCall(disp::QueryRetailStat, GetOperatorID(), ::GetCompanyID(), QString(Mode), StatFilterID1, StatFilterID2,
                              StatFilterID3, StatFilterID4, DateFrom.left(10), DateTo.left(10), Var(result))
        || !CheckResultCode(result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Works out BaseFilter afresh from the combo boxes on each call, so an earlier choice does not
// linger, and sets it before the base method runs.
void TfrmQueryRetailAfterStat::ApplyFilter()
{
    BaseFilter = Mode == QLatin1Char('Y') && cbxFilter->currentIndex() == 1 ? QStringLiteral(" Scarcity > 0") : QString();
    if (cbxQtyFilter->currentIndex() == 1)
        BaseFilter = QStringLiteral("SellQuantity = 0 And ReturnQuantity = 0");
    else if (cbxQtyFilter->currentIndex() == 2)
        BaseFilter = QStringLiteral("SellQuantity <> 0 Or ReturnQuantity <> 0");
    TfrmBaseQueryForm::ApplyFilter();
}

// Column ids start at 0, hence the minus one: with 15 columns in 'Y' the shortage is column 14.
// The -1 of the other modes matches no column.
int TfrmQueryRetailAfterStat::scarcityColumn() const { return Mode == QLatin1Char('Y') ? ColumnCount - 1 : -1; }

// Sets a shortage of zero or less to an empty cell and marks it handled; all other cells go to the
// base method. A value of 3 is shown, 0 or -2 is left blank.
void TfrmQueryRetailAfterStat::GetCellText(int Col, int Row, const QString& UnitName, double UnitRate, const QString& Value, bool& Handled)
{
    // The shortage shows only where there is one.
    if (Col == scarcityColumn() && StrToFloatDef0(Value) <= 0) {
        MainGrid->SetCellByColID(Col, Row, QString());
        Handled = true;
        return;
    }
    TfrmBaseQueryForm::GetCellText(Col, Row, UnitName, UnitRate, Value, Handled);
}

void TfrmQueryRetailAfterStat::AfterFillRow(int Row, const QString& UnitName, double UnitRate)
{
    TfrmBaseQueryForm::AfterFillRow(Row, UnitName, UnitRate);
    if (Mode != QLatin1Char('Y'))
        return;
    TField* f = ShowDataSet->FindField(QStringLiteral("Scarcity"));
    const bool shortOf = f && f->AsFloat() > 0;
    // Black is set as explicitly as red, so a row that was red before a refresh does not keep the
    // colour for its new contents.
    MainGrid->SetRowFont(Row, TGridFont(MainGrid->Font(), shortOf ? QColor(Qt::red) : QColor(Qt::black)));
}

// Reads a hidden link cell of the current row, and gives an empty string when the grid has no link
// grid. Callers treat that as having nothing to open.
QString TfrmQueryRetailAfterStat::linkCell(int Col) const
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    return l ? l->GetCellByColID(Col, MainGrid->Row()).trimmed() : QString();
}

// Column 2 is the ware name in 'P' and the department name in 'D', the two modes in which
// OpenDetail asks.
bool TfrmQueryRetailAfterStat::rowHasName() const
{
    return !MainGrid->GetCellByColID(2, MainGrid->Row()).trimmed().isEmpty();
}

bool TfrmQueryRetailAfterStat::CanDrillDown()
{
    // Text that is empty or not a number converts to 0, so a row without a record number refuses
    // before the base rules are asked.
    if (linkCell(0).toInt() == 0)
        return false;
    return TfrmBaseQueryForm::CanDrillDown();
}

// The department list has no tree to go down: a double-click (or Enter) on a department opens
// its book, as 明细账 does.
void TfrmQueryRetailAfterStat::TreeDown()
{
    if (Mode != QLatin1Char('D'))
        return TfrmBaseQueryForm::TreeDown();
    if (!MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty() && CanDrillDown())
        OpenDetail();
}

void TfrmQueryRetailAfterStat::OpenDetail()
{
    // TreeDown comes through CanDrillDown, but the toolbar button calls this directly, so mode,
    // name and id are tested here again.
    if ((Mode != QLatin1Char('P') && Mode != QLatin1Char('D')) || !rowHasName())
        return;
    const QString id = linkCell(1);
    if (id.isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    // (account, ware, client, staff, store, department, extra, period, position, company).
    const QString all = QStringLiteral("00000");
    // The row's id goes in as the ware in 'P' and as the department in 'D'. The order of the
    // entries is the argument order of the called procedure, so a value may be replaced but not
    // moved.
    const QVariantList texts = Mode == QLatin1Char('P')
        ? QVariantList{ACCOUNT_SELL_INCOME_ID, id, QString(), StatFilterID3, StatFilterID4, all, all, all, QString(), company}
        : QVariantList{ACCOUNT_SELL_INCOME_ID, StatFilterID1, StatFilterID2, StatFilterID3, StatFilterID4, id, all, all, QString(), company};
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"), QVariantList{RightID, QStringLiteral("Q"), 0} + texts,
                 QStringLiteral("明细账"));
}

// Does nothing for an unknown mode letter. Otherwise the form deletes itself when closed, so no
// caller may keep the pointer.
void ShowRetailAfterStat(int RightID, QChar Mode, const QString& FirstDate, const QString& LastDate, const QString& Extra)
{
    const QChar m = Mode.toUpper();
    if (m != QLatin1Char('P') && m != QLatin1Char('D') && m != QLatin1Char('S') && m != QLatin1Char('Y'))
        return;
    auto* f = new TfrmQueryRetailAfterStat(RightID, m, FirstDate, LastDate, Extra);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightID, Extra, QString(), QStringLiteral("00000"));
}
