/*
 * Lists posted bills and orders in one journal grid and runs the commands given on its rows, from
 * opening and editing to reversal, deletion, copying and transfer to finance. QueryServer asks the
 * server with the current Filter, RedFilter and OperatorFilter; FillGrid then turns QueryDataSet
 * into rows, with the visible text in MainGrid and the ids and flags in its link grid. The
 * commands read these cells back instead of the dataset, so both grids must be filled and updated
 * row for row. OperatorFilter has to be set before QueryServer runs. After a change a command
 * either rewrites the touched cells or has the list loaded again. ShowBillJournal opens the form
 * as a child window, SelectPostedBill as a modal chooser that hands back one bill.
 */
#include "uQueryFareCourse.h"
#include "uListHelpers.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseBillForm.h"
#include "uBillDispatch.h"
#include "uBillSummary.h"
#include "uChosenBills.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFilterFnostrum.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>

// Optional hook for the card step of a reversal. It receives the card number and a Change callback
// that makes the server call; reverseOnServer takes the outcome from what Change stored, not from
// the hook's own answer. While the hook is empty the reversal goes straight to the server and
// tbRedClick notes the bill under CardFailures.
std::function<bool(const QString& CardNo, const std::function<bool()>& Change)> ChangeCardThroughServerProc;
// Optional hook that tbTaxExportClick runs with the bill id of the current row; while it is empty
// that command only shows the not-available notice.
std::function<void(int BillID)> ExportSpaceTaxBillsProc;

namespace {

// Column ids of MainGrid. Id 0 is left to the row number that fillRow writes, so the names start
// at 1 and cColumns (22) is the column count with that one included. The order must match the
// caption list in the constructor.
enum Col {
    cDate = 1, cClient, cNumber, cType, cFinance, cSummary, cStock, cPerson, cBranch, cSumTo, cMaker, cPrintCount, cCarrier,
    cToDate, cSaveTimes, cInvoiceType, cInvoiceNo, cInvoiceSumTo, cInvoiceDate, cDone, cUpload, cColumns
};

QString yes(bool b) { return b ? QStringLiteral("是") : QStringLiteral("否"); }

QWidget* mdiClient() { return nullptr; }
} // namespace

// Builds columns, toolbar, combo boxes and connections; no query is started here. qoLoadOnShow is
// only the default: both openers at the end of the code clear it and run the first query
// themselves.
TfrmQueryFareCourse::TfrmQueryFareCourse() : TfrmBillListForm(jlBillID, jlBillType, QStringLiteral("CourseAutoRefresh"))
{
    setObjectName(QStringLiteral("frmQueryFareCourse"));
    FormTitle = QStringLiteral("经营历程查询");
    QueryOptions = qoLoadOnShow;
    ExcludedBillTypes = {3, 117, 118};
    // With BillMasterInvoice set to 1 the four invoice columns get shipping headings. Only the
    // headings change: fillRow still writes the Invoice fields into them, and tbEditClick still
    // edits them as invoice data.
    const bool shipping = services::ServerConfig(QStringLiteral("BillMasterInvoice"), 0).toString().trimmed().toInt() == 1;
    // The empty first entry stands for column 0, so that the index in this list equals the Col id.
    // A caption added or removed here without the same change in Col shifts the headings after it.
    const QStringList caps = {QString(), QStringLiteral("日期"), QStringLiteral("往来单位"), QStringLiteral("单据编号"), QStringLiteral("单据类型"),
                              QStringLiteral("转Ledrovan"), QStringLiteral("摘要"), QStringLiteral("仓库"), QStringLiteral("经手人"),
                              QStringLiteral("部门"), QStringLiteral("金额"), QStringLiteral("制单人"), QStringLiteral("打印次数"),
                              QStringLiteral("运输单位"), QStringLiteral("交货日期"), QStringLiteral("审核时间"),
                              shipping ? QStringLiteral("出库状态") : QStringLiteral("发票类型"),
                              shipping ? QStringLiteral("货运单号") : QStringLiteral("发票编号"),
                              shipping ? QStringLiteral("货运费用") : QStringLiteral("发票金额"),
                              shipping ? QStringLiteral("发货日期") : QStringLiteral("发票日期"), QStringLiteral("是否完成"),
                              QStringLiteral("是否上传")};
    ColumnCount = cColumns;
    for (int i = 1; i < cColumns; ++i) {
        ColCaptions[size_t(i)] = caps.value(i);
        ColDataTypes[size_t(i)] = dpString;
    }
    // Only the bill amount is a currency column; cInvoiceSumTo stays dpString like the rest and is
    // turned into a number when a header is saved.
    ColDataTypes[cSumTo] = dpCurrency;
    // The link grid has its own column ids, the jl ones, and carries what the commands need but
    // the visible columns do not show: ids, the order class and the reversal flags.
    LinkColumnCount = jlCount;
    // Filled by FillGrid itself; the base must not fill from field names.
    TBToolbar1->setObjectName(QStringLiteral("TBToolbar1"));

    auto show = &TfrmBillListForm::ShowItem;
    show(tbQuery, QStringLiteral("查询"));
    show(tbOpen, QStringLiteral("查看单据"));
    show(tbEdit, QStringLiteral("修改单据"));
    show(tbRed, QStringLiteral("红冲"));
    tbUnRed->setVisible(false);   // hidden, its Alt+U still runs it
    show(tbDel, QStringLiteral("删除"));
    show(tbCopy, QStringLiteral("复制单据"));
    show(tbCommit, QStringLiteral("完成"));
    // Several inherited items get another meaning here, so their names do not tell what they do:
    // tbAdd changes summaries, tbBalance compares bills, tbAnalyse collects them and tbCommit
    // marks orders as done.
    show(tbAdd, QStringLiteral("批量摘要"));
    tbAdd->SetHint(QStringLiteral("批量修改摘要"));
    show(tbConversion, QStringLiteral("转Ledrovan"));
    show(tbTaxExport, QStringLiteral("航天金穗"));
    show(tbBalance, QStringLiteral("单据对比"));
    show(tbAnalyse, QStringLiteral("采集"));
    show(tbRefresh, QStringLiteral("刷新"));
    tbBacthPrint = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbBacthPrint"), QStringLiteral("批量打印")));
    tbRetail = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbRetail"), QStringLiteral("查看零售")));
    tbBacthGSP = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbBacthGSP"), QStringLiteral("生成GSP")));
    tbBacthGSP->setVisible(false);
    tbCompare->setVisible(false);
    // The hidden item keeps its key: a hidden action takes no shortcut, so the window holds it.
    auto* unRedKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_U), this);
    unRedKey->setObjectName(QStringLiteral("tbUnRedKey"));
    connect(unRedKey, &QShortcut::activated, this, [this] { tbUnRedClick(); });

    PopupAccount = new QMenu(this);
    PopupAccount->setObjectName(QStringLiteral("PopupAccount"));
    mSelectedToFinance = PopupAccount->addAction(QStringLiteral("选中转财务"));
    mBatchToFinance = PopupAccount->addAction(QStringLiteral("批量转财务"));

    cbRed = new QComboBox(this);
    cbRed->setObjectName(QStringLiteral("cbRed"));
    // The position of an entry is its meaning: RedFilterOfIndex turns the index into RedFilter, so
    // entries can't be reordered here alone.
    cbRed->addItems({QStringLiteral("全部显示"), QStringLiteral("只显示红冲单据"), QStringLiteral("不显示红冲单据")});
    cbxFiltrate = new QComboBox(this);
    cbxFiltrate->setObjectName(QStringLiteral("cbxFiltrate"));
    // These texts are keys as well as labels. ApplyFilter passes the chosen text itself to
    // JournalOrderFilter, and createJournal selects the unfinished orders by their position, index
    // 3.
    cbxFiltrate->addItems({QStringLiteral("全部单据"), QStringLiteral("全部订单"), QStringLiteral("已完订单"), QStringLiteral("未完订单"),
                           QStringLiteral("模版单据")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->addWidget(cbxFiltrate);
        tl->addWidget(cbRed);
        tl->addWidget(cbxAutoRefresh);
    }

    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbOpen, &QAction::triggered, this, [this] { tbOpenClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbRed, &QAction::triggered, this, [this] { tbRedClick(); });
    connect(tbUnRed, &QAction::triggered, this, [this] { tbUnRedClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    connect(tbCopy, &QAction::triggered, this, [this] { tbCopyClick(); });
    connect(tbCommit, &QAction::triggered, this, [this] { tbCommitClick(); });
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbBacthPrint, &QAction::triggered, this, [this] { tbBacthPrintClick(); });
    connect(tbRetail, &QAction::triggered, this, [this] { tbRetailClick(); });
    connect(tbBalance, &QAction::triggered, this, [this] { tbBalanceClick(); });
    connect(tbAnalyse, &QAction::triggered, this, [this] { tbAnalyseClick(); });
    connect(tbTaxExport, &QAction::triggered, this, [this] { tbTaxExportClick(); });
    connect(tbConversion, &QAction::triggered, this, [this] { PopupAccount->popup(QCursor::pos()); });
    connect(mSelectedToFinance, &QAction::triggered, this, [this] { mSelectedToFinanceClick(); });
    connect(mBatchToFinance, &QAction::triggered, this, [this] { mBatchToFinanceClick(); });
    // The red choice is part of the server query, so a change asks the server again instead of
    // filtering the rows at hand. RedFilter is stored even while the form is not open, so a later
    // first query already uses it. When the query brings no rows the old ones are cleared, as they
    // would belong to the former choice.
    connect(cbRed, &QComboBox::currentIndexChanged, this, [this](int i) {
        RedFilter = RedFilterOfIndex(i);
        if (Opened && QueryServer() == 0)
            FillGrid();
        else if (Opened)
            MainGrid->ClearData();
    });
    // The test of Opened lets createJournal preset this box, and the company list be loaded,
    // without starting a reload on a form that is still being prepared.
    connect(cbxFiltrate, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    // While AutoRefreshing is set, LoadData leaves out its messages, so a timed refresh over an
    // empty period does not put a dialog in front of the user. The flag has to be cleared again at
    // once, or a manual reload would stay silent too.
    connect(TimerAutoRefresh, &QTimer::timeout, this, [this] {
        AutoRefreshing = true;
        RefreshMessage();
        AutoRefreshing = false;
    });
    // The tree's deferred selection: the base has run; the journal takes the node's bill type.
    connect(TimerTree, &QTimer::timeout, this, [this] { TreeChosen(); });
    MainGrid->OnDblClick = [this] { GridDblClick(); };
    WireGrid([this] { tbOpenClick(); }, {}, [this] { UpdateButtons(); });
    resize(1000, 620);
    FormCreate();
}

// The lookups of this form share SQLDataSet, so a caller must read its answer before the next
// lookup is made. Callers take 0 as success; whether a row was found is a separate test on the
// dataset.
int TfrmQueryFareCourse::runExecSQL(const QString& Sql) { return services::ExecSQLInto(SQLDataSet, Sql); }

void TfrmQueryFareCourse::workLog(const QString& Module, const QString& Action, const QString& Text)
{
    WriteWorkLog(Module, Action, Text);
}

// Runs the journal query and opens its rows. The answer is 0 when rows are open, -2 when the
// period holds no bills, and -1 when there is no data module, the call fails or the rows can't be
// opened; other server codes are passed on. Once the call has been tried, the code is also kept in
// LastQueryResult, which ShowBillJournal reads.
int TfrmQueryFareCourse::QueryServer()
{
    if (!DataModule1)
        return -1;
    QString company;
    GetCompanyID(company);
    QueryDataSet->Close();
    // The filter of the former result is dropped before the new rows arrive, so that they are not
    // hidden by conditions chosen for another list. FillGrid works on the dataset afterwards.
    QueryDataSet->SetFilter(QString());
    QueryDataSet->SetFiltered(false);
    // The first screen comes alone, the rest behind it (FillGrid).
    QueryDataSet->PacketRecords = JournalFirstPacketRows;
    QVariant result = -1;
    const TFilterRecord& f = Filter;
    if (!QueryJournal(f, company, QStringLiteral("BillID"), f.BillType, 2, RedFilter, OperatorFilter, result))
        return LastQueryResult = -1;
    LastQueryResult = result.toInt();
    if (LastQueryResult != 0)
        return LastQueryResult;
    // Rows that can't be opened count as a failed query, although the server itself answered 0.
    return OpenPreparedRows(QueryDataSet, true, 0) ? 0 : (LastQueryResult = -1);
}

// Queries with the conditions at hand and tells the user why nothing came. On false the grid still
// shows its former rows; clearing them is left to the caller, as RefreshMessage does.
bool TfrmQueryFareCourse::LoadData()
{
    // With right 558 the query is made for operator 00000, otherwise for the signed-in operator.
    // It is worked out anew on each load, and before QueryServer, which passes it to the server.
    OperatorFilter = CheckRight(558, 1, false) ? QStringLiteral("00000") : GetOperatorID();
    const int r = QueryServer();
    if (r == 0) {
        ConditionsGiven = true;
        return true;
    }
    if (!AutoRefreshing) {
        if (r == -2)
            ShowMsg(QStringLiteral("提示"), QStringLiteral("这段时间无过账单据！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        else
            ShowMsg(QStringLiteral("提示"), QStringLiteral("查询经营历程失败，请检查后重试！"), QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
    }
    return false;
}

// FillGrid updates the buttons itself; the failure branch has to do it here, since the commands
// would otherwise stay enabled for a row that has just been cleared.
void TfrmQueryFareCourse::RefreshMessage()
{
    if (LoadData())
        FillGrid();
    else {
        MainGrid->ClearData();
        UpdateButtons();
    }
}

bool TfrmQueryFareCourse::event(QEvent* e)
{
    // The event is consumed here and means a full reload. When it is posted, the reload runs from
    // the event loop, so a command can finish with its rows before they are replaced.
    if (e->type() == QueryRefreshEvent) {
        RefreshMessage();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Makes the bill type condition for a tree node. On level 1 the ids of the node's direct children
// go along, so that a group can be expressed by its members; on deeper levels the list stays
// empty. The children are taken from the tree's current item, so NodeBillType and Level must
// describe that same item.
QString BillTypeTreeFilter(const TfrmBaseQueryForm& Form, int NodeBillType, int Level)
{
    QList<int> children;
    if (Level == 1)
        if (QTreeWidgetItem* n = Form.TreeView->currentItem())
            for (int i = 0; i < n->childCount(); ++i)
                children << TfrmBaseQueryForm::NodeRec(n->child(i)).IndexID;
    return JournalTreeCondition(NodeBillType, Level, children);
}

// Reads bill type and level of the current tree node. It answers false, with both outputs
// untouched, when the tree is hidden, nothing is current or the node carries no record.
bool CurrentBillTypeNode(const TfrmBaseQueryForm& Form, int& BillType, int& Level)
{
    QTreeWidgetItem* n = Form.TreeView->currentItem();
    if (Form.TreeView->isHidden() || !n || n->data(0, Qt::UserRole).isNull())
        return false;
    BillType = TfrmBaseQueryForm::NodeRec(n).IndexID;
    // The level is the number of ancestors plus one: a top node gives 1, its child 2, a grandchild
    // 3. BillTypeTreeFilter relies on 1 meaning a top node.
    Level = 1;
    for (QTreeWidgetItem* p = n->parent(); p; p = p->parent())
        ++Level;
    return true;
}

void TfrmQueryFareCourse::ApplyFilter()
{
    // BaseFilter joins the order choice and the tree condition. It must be set before the base
    // call, so that the filter is built from the present choices and not from the former ones.
    BaseFilter = JournalOrderFilter(cbxFiltrate->currentText(), BillTypeTreeFilter(*this, TreeBillType, TreeLevel));
    TfrmBaseQueryForm::ApplyFilter();
}

void TfrmQueryFareCourse::TreeChosen()
{
    // TreeBillType and TreeLevel are taken over even while the form is not open, so a later
    // ApplyFilter finds them; only the reload waits for Opened.
    if (!CurrentBillTypeNode(*this, TreeBillType, TreeLevel))
        return;
    if (!Opened)
        return;
    if (QueryServer() == 0)
        FillGrid();
    else
        MainGrid->ClearData();
}

// Fills the grid in rounds: first the packet already fetched, which is painted at once, then
// whatever FetchAll brings. The answer is true when at least one row is listed, so a result whose
// rows are all left out gives false. It expects the rows that QueryServer opened.
bool TfrmQueryFareCourse::FillGrid()
{
    int row = 0;
    // Without right 455 the whole amount column is masked. This is separate from right 529, which
    // fillRow looks at for each amount.
    const bool maskSums = !CheckRight(455, 1, false);
    if (BeginFill()) {
        const bool admin = GetOperatorID() == QLatin1String("00000");
        TClientDataSet* ds = QueryDataSet;
        int filled = 0;
        for (;;) {
            // The rows fetched so far; the first packet is one screen, painted before the rest
            // is fetched.
            const int count = ds->RecordCount();
            // Makes room for the rows listed so far plus the records not yet looked at. With 50
            // records in the first packet of which 47 were listed, and 200 after the full fetch,
            // the second round reserves 47 + 200 - 50 = 197 rows. The size is cut to the listed
            // rows afterwards.
            MainGrid->SetRowCount(JournalGridRows(row + count - filled));
            for (int i = filled + 1; i <= count; ++i) {
                ds->SetRecNo(i);
                const int type = ds->FieldByName(QStringLiteral("BillType"))->AsInteger();
                // Operator 00000 skips the right for each bill type; for others a type without the
                // right may be left out. A record that is not listed does not advance row, so the
                // grid has no gaps and grid rows can't be used as record numbers.
                if (!JournalRowListed(admin, admin || CheckRight(type, 1, false), Filter.BillType, type))
                    continue;
                fillRow(++row);
            }
            // Counts records, not grid rows, so the next round starts at the first unread record
            // even when some were left out.
            filled = count;
            if (ds->AllFetched())
                break;
            // The mask has to be applied before this early paint as well; otherwise the amounts of
            // the first screen would be readable while the rest is being fetched.
            if (maskSums)
                MaskGridColumn(*MainGrid, cSumTo, 1);
            MainGrid->SetRowCount(JournalGridRows(row));
            // Updates are released just long enough to paint the first screen and then held again
            // during the fetch. The pair must stay balanced, since the final EndUpdate belongs to
            // the BeginUpdate that follows here.
            MainGrid->EndUpdate();
            MainGrid->repaint();
            MainGrid->BeginUpdate();
            try {
                ds->FetchAll();
            } catch (const std::exception& e) {
                // Never a short list: what failed is said and nothing is shown.
                MainGrid->ClearData();
                // This path returns before the closing EndUpdate, so it releases the grid itself,
                // and does so before the message, which would otherwise stand over a grid that
                // does not repaint.
                MainGrid->EndUpdate();
                UpdateButtons();
                ShowMsg(QStringLiteral("提示"), QStringLiteral("查询经营历程失败，请检查后重试！\n%1").arg(QString::fromUtf8(e.what())),
                        QStringLiteral("myok"), QString(), QStringLiteral("info"));
                return false;
            }
        }
    }
    // Also reached when BeginFill answers false: row is then 0 and the grid gets the size for an
    // empty list.
    MainGrid->SetRowCount(JournalGridRows(row));
    if (maskSums)
        MaskGridColumn(*MainGrid, cSumTo, 1);
    WidenToContent(MainGrid, {cDate, cNumber});
    MainGrid->EndUpdate();
    UpdateButtons();
    return row > 0;
}

// Writes the dataset's current record to grid row r, so the caller must have set the record first.
// A field that is absent or null becomes empty text, and toInt makes 0 of that, so flags missing
// from a result read as not set.
void TfrmQueryFareCourse::fillRow(int r)
{
    TClientDataSet* ds = QueryDataSet;
    auto f = [ds](const char* n) {
        TField* fld = ds->FindField(QString::fromLatin1(n));
        return (!fld || fld->IsNull()) ? QString() : fld->AsString();
    };
    const int type = f("BillType").toInt();
    const bool order = f("Class") == QLatin1String("Order");
    const bool reversed = f("OldAbolish").toInt() != 0;
    MainGrid->SetCellByColID(0, r, QString::number(r));
    // With system option 98 on, the column shows DateTimes instead of Date. tbRedClick later hands
    // RedRowRefusal whether this cell is blank.
    MainGrid->SetCellByColID(cDate, r, GetSysConfig(98) ? f("DateTimes") : f("Date"));
    MainGrid->SetCellByColID(cClient, r, f("ClientName"));
    MainGrid->SetCellByColID(cNumber, r, f("Number"));
    MainGrid->SetCellByColID(cType, r, f("CDJType"));
    MainGrid->SetCellByColID(cFinance, r, f("cwFlag").toInt() != 0 ? QStringLiteral("√") : QString());
    MainGrid->SetCellByColID(cSummary, r, f("Summary"));
    MainGrid->SetCellByColID(cStock, r, f("StockName"));
    MainGrid->SetCellByColID(cPerson, r, f("PersonName"));
    MainGrid->SetCellByColID(cBranch, r, f("BranchName"));
    // The amount is rounded to text first; JournalAmountText then gets the answer for right 529
    // and the stock direction of the bill type along with it.
    const int dir = GetBillStockDirection(type);
    MainGrid->SetCellByColID(cSumTo, r,
                             JournalAmountText(CheckRight(529, 1, false), dir, RoundToKindStr(3, StrToFloatDef0(f("SumTo")))));
    MainGrid->SetCellByColID(cMaker, r, f("AuditingName1"));
    MainGrid->SetCellByColID(cPrintCount, r, f("PrintCount"));
    MainGrid->SetCellByColID(cCarrier, r, f("fLongName"));
    MainGrid->SetCellByColID(cToDate, r, f("ToDate"));
    // Keeps the first 16 characters, which cuts the seconds from a text such as 2024-05-01
    // 13:45:27 and leaves 2024-05-01 13:45.
    MainGrid->SetCellByColID(cSaveTimes, r, f("SaveTimes").left(16));
    MainGrid->SetCellByColID(cInvoiceType, r, f("InvoiceType"));
    MainGrid->SetCellByColID(cInvoiceNo, r, f("InvoiceNo"));
    MainGrid->SetCellByColID(cInvoiceSumTo, r, f("InvoiceSumTo"));
    MainGrid->SetCellByColID(cInvoiceDate, r, f("InvoiceDate"));
    // The text is more than display: tbEditClick, tbDelClick and tbCommitClick compare this cell
    // with 是 to recognise a finished order.
    MainGrid->SetCellByColID(cDone, r, OrderDoneText(order, f("OrderOver").toInt(), f("UserOver").toInt()));
    MainGrid->SetCellByColID(cUpload, r, yes(f("IsUpLoad").toInt() == 1));
    // The link row must have the same number as the visible row, because the commands look up ids
    // and flags by the row the user stands on or has marked.
    if (TStringExGridCore* link = MainGrid->LinkGrid()) {
        link->SetCellByColID(jlBillID, r, f("BillID"));
        link->SetCellByColID(jlBillType, r, f("BillType"));
        link->SetCellByColID(jlPersonID, r, f("PersonID"));
        link->SetCellByColID(jlBranchID, r, f("BranchID"));
        // The exact words matter: the commands compare this cell with 是 and 不是, and the next one
        // with True. Changing a text here silently turns those tests around.
        link->SetCellByColID(jlReversed, r, reversed ? QStringLiteral("是") : QStringLiteral("不是"));
        link->SetCellByColID(jlAbolish, r, f("Abolish").toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False"));
        link->SetCellByColID(jlABillID, r, f("ABillID"));
        link->SetCellByColID(jlShopID, r, f("ShopID"));
        link->SetCellByColID(jlClass, r, f("Class"));
        link->SetCellByColID(jlIsRetail, r, f("IsRetailBill"));
        link->SetCellByColID(jlBackBillID, r, f("BackBillID"));
    }
    // The red colour follows OldAbolish, the mark of a reversed bill. Abolish, which marks the red
    // copy, has no part in it.
    MainGrid->SetRowFont(r, TGridFont(MainGrid->font(), reversed ? QColor(Qt::red) : QColor(Qt::black)));
}

// Orders and posted bills stand in the same list but use different server calls and bill windows,
// so most commands branch or skip on this test.
bool TfrmQueryFareCourse::IsOrderRow(int Row) const { return Link(jlClass, Row) == QLatin1String("Order"); }

// Works from the current row only, not from the marks. A row without a bill id is treated like no
// row at all. The hidden tbUnRed is not handled, so its command, reached by the shortcut, checks
// the row itself.
void TfrmQueryFareCourse::UpdateButtons()
{
    const int r = MainGrid->Row();
    const TJournalButtons b = JournalButtonsFor(IsDataRow(r) && RowBillID(r) != 0, IsOrderRow(r));
    tbEdit->setEnabled(b.Edit);
    tbDel->setEnabled(b.Del);
    tbOpen->setEnabled(b.Open);
    tbRed->setEnabled(b.Red);
    tbCopy->setEnabled(b.Copy);
    tbTaxExport->setEnabled(b.TaxExport);
    tbConversion->setEnabled(b.Conversion);
    tbCommit->setEnabled(b.Commit);
}

// Tells whether a line of the order already has a quantity above 0 in ToQuantity. When the query
// fails the answer is false, and the caller's other test, the done cell, decides alone.
bool TfrmQueryFareCourse::orderExecuted(int BillID)
{
    if (runExecSQL(QStringLiteral("SELECT Count(0) AS RecCnt FROM AAAAAAX WHERE [BillID] = ") + QString::number(BillID) +
                   QStringLiteral(" AND [ToQuantity] > 0")) != 0)
        return false;
    SQLDataSet->First();
    const bool executed = SQLDataSet->FieldByName(QStringLiteral("RecCnt"))->AsInteger() > 0;
    SQLDataSet->Close();
    return executed;
}

// ---------------------------------------------------------------- commands

void TfrmQueryFareCourse::tbQueryClick()
{
    // The first query runs with the conditions the form was opened with; the condition dialog
    // comes up only after one query has succeeded. Cancelling it leaves the list as it is.
    if (ConditionsGiven && !InputFareCourseFilter(Filter))
        return;
    OperatorFilter = CheckRight(558, 1, false) ? QStringLiteral("00000") : GetOperatorID();
    const int r = QueryServer();
    if (r == 0) {
        ConditionsGiven = true;
        FillGrid();
        return;
    }
    MainGrid->ClearData();
    UpdateButtons();
    ShowMsg(QStringLiteral("提示"), r == -2 ? QStringLiteral("这段时间无过账单据！") : QStringLiteral("查询经营历程失败，请检查后重试！"),
            QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

// When the form serves as a chooser, a double click takes the bill; the ids must be stored before
// accept, because SelectPostedBill reads them once the dialog has ended. Otherwise an order opens
// for editing and a posted bill for viewing.
void TfrmQueryFareCourse::GridDblClick()
{
    const int r = MainGrid->Row();
    if (!IsDataRow(r))
        return;
    if (SelectMode) {
        ChosenBillID = RowBillID(r);
        ChosenBillType = RowBillType(r);
        accept();
        return;
    }
    if (IsOrderRow(r))
        tbEditClick();
    else
        tbOpenClick();
}

void TfrmQueryFareCourse::tbOpenClick()
{
    const int r = MainGrid->Row();
    const int id = RowBillID(r), type = RowBillType(r);
    if (id == 0 || type == 0)
        return;
    OpenBill(mdiClient(), type, id, IsOrderRow(r) ? QLatin1Char('O') : QLatin1Char('D'), QLatin1Char('I'), 0, TBillCallback());
}

// An order is opened in its bill window, whereas for a posted bill only header fields can be
// changed, through a dialog and one server call. The two branches need different rights: 526 is
// asked for posted bills only.
void TfrmQueryFareCourse::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    const int r = MainGrid->Row();
    const int id = RowBillID(r), type = RowBillType(r);
    if (id == 0 || !CheckOwnCompany())
        return;
    if (IsOrderRow(r)) {
        QChar mode = QLatin1Char('E');
        // Bill types 220 and 221 can be edited only in run modes j and m, the ones the finance
        // commands below treat as shops; elsewhere they open for viewing.
        if (type == 220 || type == 221)
            mode = (RunMode == QLatin1Char('j') || RunMode == QLatin1Char('m')) ? QLatin1Char('E') : QLatin1Char('I');
        // The done cell dates from the last load, so the server is asked as well whether something
        // has been delivered since. The cell is tested first, which saves the query for an order
        // already known to be finished. Either finding lowers the mode to viewing.
        if (MainGrid->GetCellByColID(cDone, r) == QStringLiteral("是") || orderExecuted(id)) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("订单不存在或订单已经执行，您不能修改，只能查看订单。"), QStringLiteral("myok"));
            mode = QLatin1Char('I');
        }
        // The bill window may outlive the journal, so the callback holds a guarded pointer and
        // does nothing once the journal is gone. Only choice 1 reloads the list.
        QPointer<TfrmQueryFareCourse> self(this);
        OpenBill(mdiClient(), type, id, QLatin1Char('O'), mode, 0, [self](QObject*, int, int Choice, int) {
            if (self && !self->SelectMode && Choice == 1)
                self->PostRefresh();
        });
        return;
    }
    if (!CheckRight(526, 1, true))
        return;
    // The dialog starts from the cells of the row, not from a fresh read, so it offers what the
    // list shows. That is why the cells must be written back after a successful save.
    TBillHeaderFields h;
    h.PersonID = Link(jlPersonID, r);
    h.PersonName = MainGrid->GetCellByColID(cPerson, r);
    h.InvoiceDate = MainGrid->GetCellByColID(cInvoiceDate, r);
    h.InvoiceSumTo = MainGrid->GetCellByColID(cInvoiceSumTo, r);
    h.InvoiceNo = MainGrid->GetCellByColID(cInvoiceNo, r);
    h.InvoiceType = MainGrid->GetCellByColID(cInvoiceType, r);
    h.Summary = MainGrid->GetCellByColID(cSummary, r);
    h.Number = MainGrid->GetCellByColID(cNumber, r);
    h.BranchName = MainGrid->GetCellByColID(cBranch, r);
    h.BranchID = Link(jlBranchID, r);
    if (!EditBillMasterFields(type, h))
        return;
    QString company;
    GetCompanyID(company);
    QVariant result = -1;
    // A failed call and a nonzero answer are handled alike: the message is shown and the row keeps
    // its former values. The invoice amount is text in the dialog and becomes a number only here.
    if (!DataModule1->TryCall(disp::UpdateBillHeader, GetOperatorID(), company, id, h.PersonID, h.BranchID, h.Number, h.Summary,
                              QString(), h.InvoiceType, h.InvoiceNo, StrToFloatDef0(h.InvoiceSumTo), h.InvoiceDate, Var(result))
        || result.toInt() != 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("单据修改不成功，请查正后再试！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    // The row is rewritten only after the server has accepted the change, which keeps the user's
    // place in the list without a reload. Names and their ids in the link grid belong together;
    // with only one of them updated, the next edit would start from a mixed pair.
    MainGrid->SetCellByColID(cNumber, r, h.Number);
    MainGrid->SetCellByColID(cPerson, r, h.PersonName);
    MainGrid->SetCellByColID(cBranch, r, h.BranchName);
    MainGrid->SetCellByColID(cSummary, r, h.Summary);
    MainGrid->SetCellByColID(cInvoiceType, r, h.InvoiceType);
    MainGrid->SetCellByColID(cInvoiceNo, r, h.InvoiceNo);
    MainGrid->SetCellByColID(cInvoiceSumTo, r, h.InvoiceSumTo);
    MainGrid->SetCellByColID(cInvoiceDate, r, h.InvoiceDate);
    if (TStringExGridCore* link = MainGrid->LinkGrid()) {
        link->SetCellByColID(jlPersonID, r, h.PersonID);
        link->SetCellByColID(jlBranchID, r, h.BranchID);
    }
}

// Reverses the marked bills one by one and reports once at the end. A refusal found beforehand
// stops the run, while a failure answered by the server is only noted and the next row follows.
void TfrmQueryFareCourse::tbRedClick()
{
    if (!CheckRight(551, 1, true) || !CheckOwnCompany())
        return;
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("你真的要对这张单据进行红字反冲吗？"), QString(),
                QStringLiteral("question")))
        return;
    QList<int> rows = SelectedRows();
    std::reverse(rows.begin(), rows.end());   // from the last marked row up
    TRedRunOutcome o;
    QString lastNumber;
    const QString retailItem = GetSysConfig(44) ? QStringLiteral("1") : QStringLiteral("0");
    for (int r : rows) {
        const int id = RowBillID(r), type = RowBillType(r);
        // Orders can't be reversed; they and rows without an id are passed over without a word, so
        // a mixed selection does not stop the run.
        if (id == 0 || IsOrderRow(r))
            continue;
        const QString number = MainGrid->GetCellByColID(cNumber, r);
        // The tests go from the row's own cells to the two lookups, and each lookup runs only
        // while no refusal has been found. The first reason found is therefore the one the user
        // sees.
        TRedRefusal refusal = RedRowRefusal(type, MainGrid->GetCellByColID(cDate, r).trimmed().isEmpty(),
                                            Link(jlReversed, r) == QStringLiteral("是"), Link(jlIsRetail, r).toInt() == 1,
                                            retailItem == QLatin1String("1"));
        // For bill types 171 and 175 a found row means that a card hangs on the bill, and the
        // reversal is refused. Other types never match this query.
        if (refusal == TRedRefusal::None
            && runExecSQL(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ") + QString::number(id) +
                          QStringLiteral(" AND VipCardID > 0 AND BillType In (171,175)")) == 0
            && !SQLDataSet->IsEmpty())
            refusal = TRedRefusal::CardMade;
        // A settlement of car repair is refused when a row is found (the query answers 0).
        if (refusal == TRedRefusal::None && runExecSQL(QStringLiteral("SELECT 1 FROM AAAABYW WHERE STBillID = ") + QString::number(id)) == 0
            && !SQLDataSet->IsEmpty())
            refusal = TRedRefusal::CarRepair;
        // Closed before reverseOnServer, which uses the same dataset for its card lookup.
        SQLDataSet->Close();
        if (refusal != TRedRefusal::None) {
            // A Silent refusal ends the run like the others but shows no text.
            if (refusal != TRedRefusal::Silent)
                ShowMsg(refusal == TRedRefusal::ToolBill ? QStringLiteral("提示") : QStringLiteral("反冲错误"), RedRefusalText(refusal),
                        QStringLiteral("myok"), QString(), QStringLiteral("info"));
            // Stops the whole run, not just this row. Bills reversed before it stay reversed and
            // are still logged and reported below.
            o.Stopped = true;
            break;
        }
        QString company;
        GetCompanyID(company);
        QVariant v1, result = -9;
        const bool card = reverseOnServer(id, company, v1, result);
        lastNumber = number;
        if (result.toInt() >= 0) {
            ++o.Reversed;
            // The books have been changed by the server at this point, but without the hook
            // nothing has reached the card itself, so the bill is listed for the report.
            if (card && !ChangeCardThroughServerProc)
                o.CardFailures << number;
        } else {
            o.LastResult = result.toInt();
            o.LastValue1 = v1.toString();
            QString icon;
            o.Failures << number + QStringLiteral("：") + RedReverseMessage(o.LastResult, o.LastValue1, SerialNoWord, icon);
        }
    }
    if (o.Reversed > 0) {
        QString name;
        GetOperatorName(name);
        workLog(QStringLiteral("单据"), QStringLiteral("红冲单据"), name + QStringLiteral("红冲了单据 ") + lastNumber);
    }
    QString title, icon;
    const QString text = RedRunReport(o, SerialNoWord, title, icon);
    if (!text.isEmpty())
        ShowMsg(title, text, QStringLiteral("myok"), QString(), icon);
    if (o.Reversed > 0 && QueryServer() == 0)
        FillGrid();
}

// Sends one reversal to the server, through the card hook when a card is involved. The return
// value tells only whether the bill has a card with a number; success must be read from Result,
// where 0 or more is good and -9 stands for a failed call. Value1 carries the server's extra text
// for the messages.
bool TfrmQueryFareCourse::reverseOnServer(int ID, const QString& Company, QVariant& Value1, QVariant& Result)
{
    // A stored-value card bill: the server gives the card's money back in the books (or takes it
    // again when a reversal is undone); the chip follows through the card reader, once.
    QString cardNo;
    // Only bills with both a card id and a nonzero VipSaveFlag give a row. The joins are outer
    // ones, so a missing card record still gives a row, with an empty number, and is then treated
    // as a bill without a card.
    if (runExecSQL(QStringLiteral("SELECT ISNULL(C.CardNo, '') CardNo, ISNULL(B.SumTo, 0) SaveSumTo FROM AAAAABG A LEFT JOIN AAAAAAN B "
                                  "ON A.BillID = B.BillID AND B.Orientation = 1010 AND B.AccountID = '")
                   + ACCOUNT_PREPARE_RECEIVE_ID
                   + QStringLiteral("' LEFT JOIN AAAAACW C ON A.VipCardID = C.CardID WHERE A.BillID = ") + QString::number(ID)
                   + QStringLiteral(" AND A.VipCardID <> 0 AND A.VipSaveFlag <> 0"))
            == 0
        && !SQLDataSet->IsEmpty()) {
        SQLDataSet->First();
        cardNo = SQLDataSet->FieldByName(QStringLiteral("CardNo"))->AsString().trimmed();
    }
    SQLDataSet->Close();
    QVariant v2, v3, v4;
    // Preset to the failure code because the hook may come back without having run the callback;
    // the caller then sees a failure and not a leftover value.
    Result = -9;
    auto call = [&] {
        if (!DataModule1->TryCall(disp::RedReverseBill, GetOperatorID(), Company, ID, Var(Value1), Var(v2), Var(v3), Var(v4), Var(Result)))
            Result = -9;
        return Result.toInt() >= 0;
    };
    // The server call is made once on either path. With a hook it is the hook that decides when to
    // run it.
    if (cardNo.isEmpty() || !ChangeCardThroughServerProc)
        call();
    else
        ChangeCardThroughServerProc(cardNo, call);
    return !cardNo.isEmpty();
}

// Serves two kinds of rows. A bill not yet reversed is handed to tbRedClick, while the red copy of
// a reversal is reversed itself, which undoes that reversal. A reversed original is left alone.
void TfrmQueryFareCourse::tbUnRedClick()
{
    const int r = MainGrid->Row();
    const int id = RowBillID(r);
    if (id == 0 || !CheckOwnCompany())
        return;
    const bool copy = Link(jlAbolish, r) == QLatin1String("True");
    if (!copy) {
        // A bill not reversed yet: the same refusals and card step as the marked-row reversal.
        // Any other reversed bill is left as it is.
        if (Link(jlReversed, r) != QStringLiteral("不是"))
            return;
        // tbRedClick works on the marked rows and not on the current one, so the marks are first
        // reduced to exactly this row; other marked bills would otherwise be reversed too.
        for (int i = 1; i < MainGrid->RowCount(); ++i)
            MainGrid->SetRowSelected(i, i == r);
        tbRedClick();
        return;
    }
    // The red copy of a reversal: reversing it undoes the reversal (the copy goes, the original
    // counts again).
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("你真的要对这张单据进行红字反冲吗？"), QString(), QStringLiteral("question")))
        return;
    QString company;
    GetCompanyID(company);
    QVariant v1, result;
    reverseOnServer(id, company, v1, result);
    const int code = result.toInt();
    if (code >= 0) {
        QString name;
        GetOperatorName(name);
        workLog(QStringLiteral("单据"), QStringLiteral("反红冲"), name + QStringLiteral("反红冲了单据 ") + MainGrid->GetCellByColID(cNumber, r));
        ShowMsg(QStringLiteral("反冲成功"), QStringLiteral("红字反冲完毕，按确认继续!"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        if (QueryServer() == 0)
            FillGrid();
        return;
    }
    QString text;
    if (code == -9)
        text = QStringLiteral("数据库操作错误，");
    else if (code == -1)
        text = v1.toString() + QStringLiteral("库存数量不够，不能进行红字反冲！");
    else if (code == -14)
        text = QStringLiteral("对不起，这张单据已经作了月结存，不能反冲！");
    if (!text.isEmpty())
        ShowMsg(QStringLiteral("反冲错误"), text, QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

// Deletes marked orders and marked bills for good, each kind by its own server call. A posted bill
// must have been reversed first, or be the red copy of a reversal. A check that fails leaves the
// loop, but the count so far is still shown and the list reloaded.
void TfrmQueryFareCourse::tbDelClick()
{
    TfrmBaseQueryForm::tbDelClick();
    if (!CheckRight(574, 1, true) || !CheckOwnCompany())
        return;
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("将从系统中永久删除选中单据并不可恢复，你确定要删除选中单据吗？"),
                QString(), QStringLiteral("question")))
        return;
    QString company, key, name;
    GetCompanyID(company);
    GetClientKey(key);
    GetOperatorName(name);
    const QString caption = windowTitle(), action = tbDel->text();
    int deleted = 0;
    // A reversed bill and its red copy go together: the server deletes the pair for either half,
    // so the other half, when marked too, is counted and not asked for again.
    const QList<int> marked = SelectedRows();
    QSet<int> gone;
    for (int r : marked) {
        const int id = RowBillID(r), type = RowBillType(r);
        if (id == 0)
            continue;
        if (gone.contains(id)) {
            ++deleted;
            continue;
        }
        const QString number = MainGrid->GetCellByColID(cNumber, r);
        if (IsOrderRow(r)) {
            // An order already executed needs the right for this module and a second confirmation.
            // Lacking the right or cancelling ends the run, so the marked rows after it are not
            // touched.
            if (MainGrid->GetCellByColID(cDone, r) == QStringLiteral("是") || orderExecuted(id)) {
                if (!CheckRight(ModuleID, 1, true)) {
                    ShowMsg(QStringLiteral("提示"), number + QStringLiteral("订单已被执行，只有管理员才能删除！"), QStringLiteral("myok"), QString(),
                            QStringLiteral("info"));
                    break;
                }
                if (ShowMsg(QStringLiteral("提示"), QStringLiteral("订单已被执行，删除后不能查询，您确定要继续吗？"), QStringLiteral("myokcancel"),
                            QString(), QStringLiteral("question"))
                    != QLatin1String("myok"))
                    break;
            }
            QVariant result = -1;
            if (DataModule1->TryCall(disp::DeleteOrderBill, GetOperatorID(), company, id, Var(result)) && result.toInt() == 0) {
                ++deleted;
                workLog(caption, action, name + action + QStringLiteral("[") + number + QStringLiteral("]"));
            }
            continue;
        }
        // Neither a reversed original nor a red copy: such a bill still counts in the books, so
        // the run stops here.
        if (Link(jlReversed, r) != QStringLiteral("是") && Link(jlAbolish, r) != QLatin1String("True")) {
            ShowMsg(QStringLiteral("提示"), number + QStringLiteral("只能删除已红冲单据，请先红冲该单据后再使用该功能！"), QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
            break;
        }
        QVariant result = -1;
        if (!DataModule1->TryCall(disp::DeleteDraftBill, GetOperatorID(), company, key, type, id, Var(result)))
            result = -1;
        if (result.toInt() == 0) {
            ++deleted;
            workLog(caption, action, name + action + number);
            // Finds the pair from either half. Say bill 10 has the red copy 11, whose ABillID is
            // 10: deleting 11 gives original 10 by ABillID, deleting 10 gives it directly. In both
            // cases 10 goes into gone and the loop adds 11 if it is marked, so the remaining half
            // is counted without a second server call.
            const int original = Link(jlAbolish, r) == QLatin1String("True") ? Link(jlABillID, r).toInt() : id;
            gone << original;
            for (int other : marked)
                if (!IsOrderRow(other) && Link(jlABillID, other).toInt() == original && Link(jlAbolish, other) == QLatin1String("True"))
                    gone << RowBillID(other);
        } else if (result.toInt() == -2) {
            ShowMsg(QStringLiteral("提示"), number + QStringLiteral("单据有对应凭证，请先在凭证查找中删除！"), QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
        } else {
            ShowMsg(QStringLiteral("提示"), number + QStringLiteral("删除红冲单据失败，请检查后重试！"), QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
        }
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("已成功删除") + QString::number(deleted) + QStringLiteral("张红冲单据！"), QStringLiteral("myok"),
            QString(), QStringLiteral("info"));
    // Deleted rows are still in the grid until this reload, which is also why the loop above can
    // read the cells of both halves.
    PostRefresh();
}

void TfrmQueryFareCourse::tbCopyClick()
{
    TfrmBaseQueryForm::tbCopyClick();
    const int cur = MainGrid->Row();
    if (RowBillID(cur) == 0 || RowBillType(cur) == 0)
        return;
    // These types are the car repair and insurance bills the message speaks of; they have no draft
    // to be copied into.
    if (RowBillType(cur) >= 251 && RowBillType(cur) <= 255) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("汽修单、保险单不能被复制!"), QStringLiteral("myok"));
        return;
    }
    if (!CheckOwnCompany())
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()
        || !AskYes(QStringLiteral("提示"), QStringLiteral("是否将选中的单据复制到草稿中去？"), QString(),
                   QStringLiteral("question")))
        return;
    QString company;
    GetCompanyID(company);
    int copied = 0;
    QStringList failed;
    for (int r : rows) {
        const int id = RowBillID(r);
        // Orders, bills of type 300 and rows without an id are passed over without a message.
        if (id == 0 || IsOrderRow(r) || RowBillType(r) == 300)
            continue;
        // A red copy is told and skipped, and the run goes on. A reversed original below may still
        // be copied, but only after a question for that row; answering no skips just that one.
        if (Link(jlAbolish, r) == QLatin1String("True")) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("第“") + QString::number(r) + QStringLiteral("”行单据是红冲产生的副本，不能复制，按确认将继续！"),
                    QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            continue;
        }
        if (Link(jlReversed, r) == QStringLiteral("是")
            && !AskYes(QStringLiteral("提示"), QStringLiteral("第\"%1\"张单据是红冲单据，是否继续复制该单？").arg(r),
                       QString(), QStringLiteral("question")))
            continue;
        QVariant result = -1;
        if (!DataModule1->TryCall(disp::CopyBillToDraft, GetOperatorID(), company, id, Var(result)))
            result = -1;
        if (result.toInt() < 0) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("第“") + QString::number(r) + QStringLiteral("”行草稿没有复制成功，按确认将继续！"),
                    QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            return;
        }
        ++copied;
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("选中的草稿有") + QString::number(copied) + QStringLiteral("张单据复制成功，请确认！"),
            QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

// Sets the marked orders to done. Posted bills and orders already done are passed over, so mixed
// marks are allowed and the final count covers only what this run changed.
void TfrmQueryFareCourse::tbCommitClick()
{
    if (!CheckOwnCompany())
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()
        || !AskYes(QStringLiteral("提示"), QStringLiteral("强制完成后不可再恢复，是否将选中的单据中的订单全部设为完成状态？"),
                   QString(), QStringLiteral("question")))
        return;
    QString company;
    GetCompanyID(company);
    int done = 0;
    for (int r : rows) {
        const int id = RowBillID(r);
        if (id == 0 || !IsOrderRow(r) || MainGrid->GetCellByColID(cDone, r) == QStringLiteral("是"))
            continue;
        QVariant result = -1;
        if (DataModule1->TryCall(disp::SetBillOverState, GetOperatorID(), company, id, -1, 1, Var(result)) && result.toInt() == 0) {
            // Written in place, so no reload is needed, and a second run skips the row because it
            // tests this same cell.
            MainGrid->SetCellByColID(cDone, r, QStringLiteral("是"));
            ++done;
        }
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("选中的单据中，有[") + QString::number(done) + QStringLiteral("]张单据完成成功，请确认！"),
            QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

void TfrmQueryFareCourse::tbAddClick()
{
    TfrmBaseQueryForm::tbAddClick();
    if (!CheckRight(526, 1, true))
        return;
    // The summary of the current row is offered as a starting text; the text entered then replaces
    // the summary of each marked row with a bill. An answer other than 1 changes nothing.
    QString text = MainGrid->GetCellByColID(cSummary, MainGrid->Row());
    if (InputStringBox(2, QStringLiteral("提示"), QStringLiteral("请输入新的单据摘要："), text) != 1)
        return;
    for (int r : SelectedRows()) {
        const int id = RowBillID(r), type = RowBillType(r);
        if (id == 0 || type == 0)
            continue;
        UpdateBillSummary(id, type, text);
        MainGrid->SetCellByColID(cSummary, r, text);
    }
}

void TfrmQueryFareCourse::tbBacthPrintClick()
{
    // PrintMarked gets a function instead of a fixed kind, because orders and posted bills can be
    // marked together and each row needs its own letter.
    PrintMarked([this](int r) { return IsOrderRow(r) ? QLatin1Char('O') : QLatin1Char('D'); });
}

// Opens the retail bill behind a sales or return bill. The checks go from no link at all, over a
// link without a bill id, to a wrong bill type, so that each case gets its own message.
void TfrmQueryFareCourse::tbRetailClick()
{
    const int r = MainGrid->Row();
    if (RowBillID(r) == 0)
        return;
    if (Link(jlIsRetail, r).toInt() == 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("此单据没有关联的零售单,请选择零售生成的销售单或退货单！"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    const int back = Link(jlBackBillID, r).toInt();
    if (back <= 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("旧版本所做零售单无法使用该功能,请重新选择！"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    const int type = RowBillType(r);
    if (type != 115 && type != 116) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("只有销售单或销售退货单才会有关联零售单,请重新选择！"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    // The type follows from the generated bill: 115 leads to 117 and 116 to 118. A row of type 115
    // with jlBackBillID 840 opens bill 840 as type 117, for viewing.
    OpenBill(mdiClient(), type == 115 ? 117 : 118, back, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

void TfrmQueryFareCourse::tbBalanceClick() { CompareMarked(QLatin1Char('D')); }

void TfrmQueryFareCourse::tbAnalyseClick() { CollectMarked(QStringLiteral("C")); }

// Works on the current row and ignores the marks. The bill type is tested before the hook, so a
// wrong bill is named as such even where the export is not available.
void TfrmQueryFareCourse::tbTaxExportClick()
{
    if (!CheckRight(548, 1, true) || !CheckOwnCompany())
        return;
    const int r = MainGrid->Row();
    if (RowBillID(r) <= 0)
        return;
    if (RowBillType(r) != 115) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("只有销售出库单才能使用该功能！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    if (!ExportSpaceTaxBillsProc) {
        ShowNotAvailable(tbTaxExport->text());
        return;
    }
    ExportSpaceTaxBillsProc(RowBillID(r));
}

void TfrmQueryFareCourse::mSelectedToFinanceClick()
{
    if (!CheckOwnCompany())
        return;
    // Run modes j and m are the shops, which may not transfer bills; the test comes before the
    // question so that nothing is confirmed in vain.
    if (RunMode == QLatin1Char('j') || RunMode == QLatin1Char('m')) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("门店不能将单据转Ledrovan！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("您确信要将选中的单据转Ledrovan吗？"), QString(),
                QStringLiteral("question")))
        return;
    QString company;
    GetCompanyID(company);
    bool partly = false;
    for (int r : SelectedRows()) {
        QVariant message, result = -1;
        // A call that can't be made ends the run at once, since the missing interface named in the
        // message would stop the other bills as well. A nonzero answer concerns one bill only: its
        // text is shown, partly is set and the next bill follows.
        if (!DataModule1->TryCall(disp::TransferBillToFinance, GetOperatorID(), company, RowBillID(r), Var(message), Var(result))) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("必须先安装Ledrovan并与该帐套接口，才能使用此功能！"), QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
            return;
        }
        if (result.toInt() != 0) {
            ShowMsg(QStringLiteral("系统提示"), message.toString(), QStringLiteral("myok"), QString(), QStringLiteral("info"));
            partly = true;
        }
    }
    ShowMsg(QStringLiteral("完成"), partly ? QStringLiteral("转单据完成，其中有部分单据导出失败！") : QStringLiteral("单据转会计凭证完成！"),
            QStringLiteral("myok"), QString(), QStringLiteral("info"));
    PostRefresh();
}

// Transfers a whole bill type over a period in one server call; the marked rows play no part in
// it.
void TfrmQueryFareCourse::mBatchToFinanceClick()
{
    if (!CheckOwnCompany())
        return;
    if (RunMode == QLatin1Char('j') || RunMode == QLatin1Char('m')) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("门店不能将单据转Ledrovan！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    // The journal's own period is offered first. The dialog works on these two local texts, so a
    // different choice here does not change the Filter of the list.
    QString start = FilterDateText(Filter.BeginDate), end = FilterDateText(Filter.EndDate);
    if (!SelectDateRange(QStringLiteral("确定时间段"), start, end, false))
        return;
    TBaseArray chosen;
    // The bill type is picked from a list, and only the first choice counts. Its id is then turned
    // into the BillType number that the server call takes.
    if (SelectBasic(QLatin1Char('I'), QLatin1Char('0'), QString(), QStringLiteral("Cour"), QString(), 0, 0, chosen) && !chosen.empty()) {
        QString type;
        GetFieldBySelfID(QStringLiteral("AAAAABQ"), chosen.front().SelfID, QStringLiteral("BillType"), type);
        QString company;
        GetCompanyID(company);
        QVariant message, result = -1;
        if (!DataModule1->TryCall(disp::TransferBillsToFinance, GetOperatorID(), company, type.toInt(), start, end, Var(message), Var(result)))
            ShowMsg(QStringLiteral("提示"), QStringLiteral("必须先安装Ledrovan并与该帐套接口，才能使用此功能！"), QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
        else if (result.toInt() != 0)
            ShowMsg(QStringLiteral("系统提示"), message.toString(), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        else
            ShowMsg(QStringLiteral("完成"), QStringLiteral("转单据完成！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    }
    PostRefresh();
}

// ---------------------------------------------------------------- openers

namespace {
// Common start of both openers: makes the form and hands over the conditions, but runs no query.
// The caller owns the result and decides how it is freed.
TfrmQueryFareCourse* createJournal(int Module, QChar Kind, const TFilterRecord& Filter, const QString& FilterValue, bool DatesGiven)
{
    auto* f = new TfrmQueryFareCourse;
    f->Kind = Kind;
    f->Filter = Filter;
    f->FilterValue = FilterValue;
    f->ConditionsGiven = DatesGiven;
    // Without given dates the period is the 30 days up to the login date, or up to the current
    // date when there is no valid login date. A login on 2024-03-31 gives 2024-03-01 to
    // 2024-03-31. Only the form's copy of the filter is changed.
    if (!DatesGiven) {
        const QDate login = GetLoginDate().isValid() ? GetLoginDate().date() : seam::now().date();
        f->Filter.BeginDate = login.addDays(-30);
        f->Filter.EndDate = login;
    }
    // Index 3 is the entry for unfinished orders, preselected for bill type 221; other types start
    // with the entry for all bills.
    f->cbxFiltrate->setCurrentIndex(Filter.BillType == 221 ? 3 : 0);
    f->LoadCompanyList(::GetCompanyID());
    f->LoadClassTree(QStringLiteral("00000"), QLatin1Char('I'), QString());
    Q_UNUSED(Module);
    return f;
}
} // namespace

// Opens the journal as a child window and fills it. The window deletes itself when closed, so the
// returned pointer must not be kept beyond that.
TfrmQueryFareCourse* ShowBillJournal(int Module, QChar Kind, const TFilterRecord& Filter, const QString& FilterValue, bool DatesGiven)
{
    TfrmQueryFareCourse* f = createJournal(Module, Kind, Filter, FilterValue, DatesGiven);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Clears qoLoadOnShow before the form is shown, since the first query is run explicitly below
    // and should not come a second time.
    f->QueryOptions = 0;
    ShowMdiChild(f);
    f->ShowQuery(Module, FilterValue, QString(), QStringLiteral("00000"));
    // The first query runs without the condition dialog.
    f->OperatorFilter = CheckRight(558, 1, false) ? QStringLiteral("00000") : GetOperatorID();
    if (f->QueryServer() == 0) {
        f->ConditionsGiven = true;
        f->FillGrid();
    } else {
        // Called without a good result too, because FillGrid also does the sizing, the column
        // widths and the button states.
        f->FillGrid();
        if (f->LastQueryResult == -2)
            ShowMsg(QStringLiteral("提示"), QStringLiteral("这段时间无过账单据！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    }
    return f;
}

// Lets the user choose one bill from the journal and answers true only for a nonzero bill id. When
// there are no rows or the dialog is cancelled, BillType and BillID keep their former values.
bool SelectPostedBill(int Module, QChar Kind, const TFilterRecord& Filter, int& BillType, int& BillID, bool DatesGiven)
{
    // Held by a unique_ptr and not deleted on close, because the chosen ids are read from the form
    // after the dialog has ended.
    std::unique_ptr<TfrmQueryFareCourse> f(createJournal(Module, Kind, Filter, QString(), DatesGiven));
    f->SelectMode = true;
    f->QueryOptions = 0;
    // ShowQuery is not called on this path, so the module, the Opened flag and the columns are set
    // up by hand. The grid must be reset before FillGrid writes into its columns.
    f->ModuleID = Module;
    f->Opened = true;
    f->AddIndustryColumns();
    f->ResetGrid();
    f->OperatorFilter = CheckRight(558, 1, false) ? QStringLiteral("00000") : GetOperatorID();
    if (f->QueryServer() != 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("这段时间无过账单据！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return false;
    }
    f->ConditionsGiven = true;
    f->FillGrid();
    seam::ModalRequest req{QStringLiteral("SelectPostedBill"), f->FormTitle, QString(), QString(), QString(), {}};
    TfrmQueryFareCourse* form = f.get();
    const QVariant answer = seam::askModal(req, [form] { return QVariant(form->exec() == QDialog::Accepted); });
    if (seam::modalScripted()) {
        // A script answers the grid row to choose (0: cancelled).
        const int row = answer.toInt();
        if (row <= 0 || !form->IsDataRow(row))
            return false;
        form->ChosenBillID = form->RowBillID(row);
        form->ChosenBillType = form->RowBillType(row);
    } else if (!answer.toBool()) {
        return false;
    }
    BillType = form->ChosenBillType;
    BillID = form->ChosenBillID;
    // A dialog accepted on a row without a bill id counts as no choice.
    return BillID != 0;
}
