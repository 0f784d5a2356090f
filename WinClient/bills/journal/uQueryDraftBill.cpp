/*
 * Shows draft bills in a grid and runs the commands on them: open, delete, copy, hand over to
 * another operator, print, compare and post in a batch. LoadData opens the query and FillGrid
 * writes it out, so the two run as a pair. The visible cells hold display text, while the link
 * grid holds the ids and flags that the commands read through RowBillID, RowBillType and Link.
 * Commands reload only after their loops, because row numbers mean nothing after a refill. Batch
 * posting checks a draft, posts a copy of it and then deletes the original if that was chosen.
 */
#include "uQueryDraftBill.h"
#include "uListHelpers.h"
#include "ClientDataSet.h"
#include "DateFormat.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uChosenBills.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFilterFnostrum.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uQueryFareCourse.h"
#include "uSeams.h"
#include "uSelectGetBillType.h"
#include "uSelectGetOperator.h"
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
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

namespace {
// The place in this list is the grid column, so it must stay in step with the captions in the
// constructor and with cNumber (3, Number) and cSumTo (10, SumTo). Places 16 to 19 are read only
// when the audit columns are shown.
const QStringList kFields = {QString(), QStringLiteral("Date"), QStringLiteral("CDJType"), QStringLiteral("Number"), QStringLiteral("ClientName"),
                             QStringLiteral("StockName"), QStringLiteral("PersonName"), QStringLiteral("BranchName"), QStringLiteral("PrintCount"),
                             QStringLiteral("Summary"), QStringLiteral("SumTo"), QStringLiteral("InvoiceType"), QStringLiteral("InvoiceNo"),
                             QStringLiteral("InvoiceSumTo"), QStringLiteral("InvoiceDate"), QStringLiteral("AuditingName1"),
                             QStringLiteral("AuditingName2"), QStringLiteral("AuditingName3"), QStringLiteral("AuditingName4"),
                             QStringLiteral("AuditingName5")};
// The place in this list is the link column that FillGrid writes, so the order has to agree with
// the dl constants passed to Link().
const QStringList kLinks = {QString(), QStringLiteral("BillType"), QStringLiteral("BillID"), QStringLiteral("ShopID"),
                            QStringLiteral("CanEditDel"), QStringLiteral("PersonID"), QStringLiteral("AuditingMan")};
constexpr int cNumber = 3, cSumTo = 10;

// A field that the dataset lacks reads as empty text, just like a NULL, so a result without some
// column still fills the grid, and toInt() on it gives 0.
QString text(TClientDataSet* ds, const QString& name)
{
    TField* f = ds->FindField(name);
    return (!f || f->IsNull()) ? QString() : f->AsString();
}
} // namespace

TfrmQueryDraftBill::TfrmQueryDraftBill() : TfrmBillListForm(dlBillID, dlBillType, QStringLiteral("DraftAutoRefresh"))
{
    setObjectName(QStringLiteral("frmQueryDraftBill"));
    FormTitle = QStringLiteral("草稿单据查询");
    QueryOptions = 0;
    ExcludedBillTypes = {3, 117, 118};
    // Read once per window. The column count, the audit filter, the choice of query and the delete
    // check depend on it, so a changed setting shows only in a newly opened list.
    AuditOn = GetSysConfig(40);
    // Changes only the captions of columns 11 to 14; the fields read into them stay the same.
    const bool shipping = services::ServerConfig(QStringLiteral("BillMasterInvoice"), 0).toString().trimmed() == QLatin1String("1");
    const QStringList caps = {QString(), QStringLiteral("日期"), QStringLiteral("单据名称"), QStringLiteral("单据编号"), QStringLiteral("往来单位"),
                              QStringLiteral("仓库"), QStringLiteral("经手人"), QStringLiteral("部门"), QStringLiteral("打印次数"),
                              QStringLiteral("摘要"), QStringLiteral("金额"),
                              shipping ? QStringLiteral("出库状态") : QStringLiteral("发票类型"),
                              shipping ? QStringLiteral("货运单号") : QStringLiteral("发票编号"),
                              shipping ? QStringLiteral("货运费用") : QStringLiteral("发票金额"),
                              shipping ? QStringLiteral("发货日期") : QStringLiteral("发票日期"), QStringLiteral("制单人"),
                              QStringLiteral("二级审核人"), QStringLiteral("三级审核人"), QStringLiteral("四级审核人"), QStringLiteral("五级审核人")};
    // Column 0, the row number, is included. 20 reaches the fifth auditor in column 19, and 16
    // stops at the maker in column 15.
    ColumnCount = AuditOn ? 20 : 16;
    for (int i = 1; i < ColumnCount; ++i) {
        ColCaptions[size_t(i)] = caps[i];
        ColDataTypes[size_t(i)] = i == cSumTo ? dpCurrency : dpString;
    }
    LinkColumnCount = dlCount;

    auto show = &TfrmBillListForm::ShowItem;
    show(tbQuery, QStringLiteral("查询"));
    show(tbEdit, QStringLiteral("修改单据"));
    show(tbDel, QStringLiteral("删除单据"));
    show(tbCopy, QStringLiteral("复制单据"));
    show(tbCommit, QStringLiteral("提交草稿"));
    show(tbJob, QStringLiteral("批量过账"));
    show(tbAnalyse, QStringLiteral("采集"));
    show(tbCompare, QStringLiteral("单据对比"));
    show(tbRefresh, QStringLiteral("刷新"));
    tbBacthPrint = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbBacthPrint"), QStringLiteral("批量打印")));

    Label3 = new QLabel(QStringLiteral("审核过滤："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    cbLevel = new QComboBox(this);
    cbLevel->setObjectName(QStringLiteral("cbLevel"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->addWidget(Label3);
        tl->addWidget(cbLevel);
        tl->addWidget(cbxAutoRefresh);
    }
    Label3->setVisible(AuditOn);
    cbLevel->setVisible(AuditOn);
    m_master = new TClientDataSet(this, QStringLiteral("MasterDataSet"));
    m_master->ProviderName = QStringLiteral("MasterProvider");
    m_rows = new TClientDataSet(this, QStringLiteral("DetailDataSet"));
    m_rows->ProviderName = QStringLiteral("DetailProvider");

    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    connect(tbCopy, &QAction::triggered, this, [this] { tbCopyClick(); });
    connect(tbCommit, &QAction::triggered, this, [this] { tbCommitClick(); });
    connect(tbJob, &QAction::triggered, this, [this] { tbJobClick(); });
    connect(tbAnalyse, &QAction::triggered, this, [this] { tbAnalyseClick(); });
    connect(tbCompare, &QAction::triggered, this, [this] { tbCompareClick(); });
    connect(tbBacthPrint, &QAction::triggered, this, [this] { tbBacthPrintClick(); });
    connect(cbLevel, &QComboBox::currentIndexChanged, this, [this] {
        // Until Opened is set, changes to the combo come from building the window and must not
        // start a query.
        if (Opened)
            PostRefresh();
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(TimerAutoRefresh, &QTimer::timeout, this, [this] { tbRefreshClick(); });
    connect(TimerTree, &QTimer::timeout, this, [this] { TreeChosen(); });
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    WireGrid([this] { tbEditClick(); }, [this] { tbDelClick(); }, [this] { UpdateDraftButtons(); });
    resize(1000, 620);
    FormCreate();
}

void TfrmQueryDraftBill::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    ResetGrid();
}

void TfrmQueryDraftBill::FillAuditFilter()
{
    // clear() and addItem() move the current index; with signals let through, that would ask for a
    // refresh of an open list.
    const QSignalBlocker block(cbLevel);
    cbLevel->clear();
    // The item data is the number that LoadData passes on: 1 for audited, 0 for not audited, 99
    // for no audit filter. Mode 2 has no entry for 99, as it lists by audit state only.
    if (DraftListMode == 1)
        cbLevel->addItem(QStringLiteral("[所有]"), 99);
    cbLevel->addItem(QStringLiteral("已审核"), 1);
    cbLevel->addItem(QStringLiteral("未审核"), 0);
    // Index 0 is the entry for all drafts in mode 1. In mode 2 that entry is absent, so index 1 is
    // 未审核.
    cbLevel->setCurrentIndex(DraftListMode == 1 ? 0 : 1);
}

void TfrmQueryDraftBill::ApplyFilter()
{
    // A level other than 1 is passed on as 2, the level that tbQueryClick and ShowDraftBills set
    // for a single bill type.
    BaseFilter = BillTypeTreeFilter(*this, SelectedBillType, SelectedTreeLevel == 1 ? 1 : 2);
    TfrmBaseQueryForm::ApplyFilter();
}

void TfrmQueryDraftBill::TreeChosen()
{
    // The node is read before Opened is tested, so the type and level are remembered even while
    // the window is still being built; only the query waits.
    if (!CurrentBillTypeNode(*this, SelectedBillType, SelectedTreeLevel) || !Opened)
        return;
    if (LoadData())
        FillGrid();
}

// Clears the grid and opens QueryDataSet but writes no rows; the caller has to run FillGrid after
// a true result. On false the grid stays empty.
bool TfrmQueryDraftBill::LoadData()
{
    MainGrid->ClearData();
    if (!DataModule1)
        return false;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    QString company;
    GetCompanyID(company);
    const QString op = GetOperatorID();
    // Right 571 replaces the operator's own id by 00000 in the operator filter of the journal
    // query.
    const QString opFilter = CheckRight(571, 1, false) ? QStringLiteral("00000") : op;
    // A combo without a current entry counts as 99, no audit filter.
    const int audit = cbLevel->currentData().isValid() ? cbLevel->currentData().toInt() : 99;
    QVariant result = -1;
    bool ok;
    // Mode 2 always uses the audit query. Mode 1 does so only with audit on and a filter other
    // than 99: choosing 未审核 sends audit 0 here, while [所有] goes to the general journal query.
    if (DraftListMode == 2 || (AuditOn && audit != 99)) {
        ok = DataModule1->TryCall(disp::QueryDraftAuditBills, op, company, op, 1, audit, Var(result));
    } else {
        const TFilterRecord& f = Filter;
        ok = QueryJournal(f, company, QStringLiteral(" BillID "), 0, 1, QStringLiteral("nored"), opFilter, result);
    }
    QueryDataSet->Close();
    // The filter of the previous list is removed before the new rows are opened, so that it cannot
    // hide some of them.
    QueryDataSet->SetFilter(QString());
    QueryDataSet->SetFiltered(false);
    // result starts at -1, so a call that brings no answer fails this test like a refused one.
    ok = result.toInt() == 0 && OpenPreparedRows(QueryDataSet, ok, 0);
    QGuiApplication::restoreOverrideCursor();
    // FillGrid updates the buttons after a successful load. After a failure it is not called, so
    // they are updated here for the empty grid.
    if (!ok)
        UpdateDraftButtons();
    return ok;
}

// Writes the open query into both grids and closes it. True means that at least one row was
// written; tbDelClick uses this to notice an empty list.
bool TfrmQueryDraftBill::FillGrid()
{
    int row = 0;
    if (BeginFill()) {
        MainGrid->SetRowCount(std::max(28, QueryDataSet->RecordCount() + 1));
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++row;
            MainGrid->SetCellByColID(0, row, QString::number(row));
            for (int c = 1; c < ColumnCount; ++c) {
                const QString v = text(QueryDataSet, kFields[c]);
                // Only the amount is rounded and reformatted; other values are shown as the server
                // sent them.
                MainGrid->SetCellByColID(c, row, c == cSumTo ? RoundToKindStr(3, StrToFloatDef0(v)) : v);
            }
            // Written at the same row number as the visible cells, since the commands find a
            // bill's ids by its row.
            if (TStringExGridCore* link = MainGrid->LinkGrid())
                for (int c = 1; c < kLinks.size(); ++c)
                    link->SetCellByColID(c, row, text(QueryDataSet, kLinks[c]).trimmed());
        }
        QueryDataSet->Close();
    }
    // Sized again by the rows really written, plus the caption row: 40 drafts give 41 rows. An
    // empty list or a refused BeginFill gives the minimum of 28.
    MainGrid->SetRowCount(std::max(28, row + 1));
    // Without right 455 the amounts are masked after each fill, because the fill has just written
    // them in plain form.
    if (!CheckRight(455, 1, false))
        MaskGridColumn(*MainGrid, cSumTo, 1);
    WidenToContent(MainGrid, {1, cNumber});   // the date, the number
    // Outside the if above, so it also runs when BeginFill returned false.
    MainGrid->EndUpdate();
    UpdateDraftButtons();
    return row > 0;
}

void TfrmQueryDraftBill::UpdateDraftButtons()
{
    // Only the current row counts, not the marked ones. An empty link cell reads as 0 and so
    // allows both commands.
    const bool may = IsDataRow(MainGrid->Row()) && Link(dlCanEditDel, MainGrid->Row()).toInt() == 0;
    tbDel->setEnabled(may);
    tbCopy->setEnabled(may);
}

// ---------------------------------------------------------------- commands

void TfrmQueryDraftBill::tbQueryClick()
{
    if (!InputFareCourseFilter(Filter))
        return;
    // The bill type from the dialog replaces the one chosen in the tree; ApplyFilter then treats
    // it as a single type.
    SelectedBillType = Filter.BillType;
    SelectedTreeLevel = 2;
    PostRefresh();
}

void TfrmQueryDraftBill::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    if (!CheckOwnCompany())
        return;
    const int r = MainGrid->Row();
    const int id = RowBillID(r), type = RowBillType(r);
    if (id == 0)
        return;
    const QString op = GetOperatorID();
    const QChar mode = DraftOpenMode(op, CheckRight(572, 1, false), Link(dlMaker, r));
    // The bill form may still be open after this list was closed and deleted. The guarded pointer
    // is then null and the callback does nothing.
    QPointer<TfrmQueryDraftBill> self(this);
    OpenBill(nullptr, type, id, QLatin1Char('B'), mode, 0, [self](QObject*, int BillType, int Choice, int BillID) {
        if (self)
            self->AfterDraftClosed(BillType, BillID, Choice);
    });
}

// Runs when a bill opened from the list is closed. Choice 1 is the case in which it was posted:
// the draft left behind may then be deleted. With another choice the list is only reloaded.
void TfrmQueryDraftBill::AfterDraftClosed(int BillType, int BillID, int Choice)
{
    QString tag;
    GetBillTableTag(QLatin1Char('B'), BillType, tag);
    // A draft posted from its form under its own id is the posted bill now: nothing is left to delete.
    bool postedItself = false;
    // Looks up the bill under the draft's own id; a Draft value of 2 there means that the same
    // record is now the posted bill. If the query fails or finds nothing, the draft counts as
    // still existing.
    if (Choice == 1 && BillID > 0
        && services::ExecSQLInto(SQLDataSet, QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = ") + QString::number(BillID)) == 0
        && !SQLDataSet->IsEmpty())
        postedItself = SQLDataSet->FieldByName(QStringLiteral("Draft"))->AsInteger() == 2;
    SQLDataSet->Close();
    if (Choice == 1 && BillID > 0 && !postedItself && tag != QLatin1String("<BILL_ORDER>")) {
        const int r = MainGrid->Row();
        QString shop;
        GetShopID(shop);
        bool go = true;
        // A draft of another shop is deleted without a question. For the own shop, item 85 adds
        // the question, and right 549 is needed with or without it.
        if (Link(dlShopID, r) == shop) {
            if (GetSysConfig(85))
                go = AskYes(QStringLiteral("提示"), QStringLiteral("过账后删除草稿单据吗？")) && CheckRight(549, 1, true);
            else
                go = CheckRight(549, 1, false);
        }
        if (!go)
            return;
        QString company, key;
        GetCompanyID(company);
        GetClientKey(key);
        QVariant result = -1;
        // A call that fails and a result other than 0 are both reported as a draft that was not
        // deleted; the list is reloaded in either case.
        if (!DataModule1->TryCall(disp::DeleteDraftBill, GetOperatorID(), company, key, BillType, BillID, Var(result)) || result.toInt() != 0)
            ShowMsg(QStringLiteral("提示"), QStringLiteral("第%1行草稿删除失败！").arg(r), QStringLiteral("myok"));
    }
    if (LoadData())
        FillGrid();
}

void TfrmQueryDraftBill::tbDelClick()
{
    if (!CheckRight(549, 1, true) || !CheckOwnCompany())
        return;
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("是否确定删除选中的草稿单据？")))
        return;
    QString company, key, name;
    GetCompanyID(company);
    GetClientKey(key);
    GetOperatorName(name);
    const QString op = GetOperatorID();
    int deleted = 0, count = 0;
    QStringList failed;
    // The grid is reloaded only after the loop, so the row numbers stay valid while drafts
    // disappear on the server.
    for (int r : SelectedRows()) {
        const int id = RowBillID(r), type = RowBillType(r);
        if (id == 0 || type == 0)
            continue;
        ++count;
        // Starts at 1 and stays there when the bill type has no rows in the table or the query
        // fails.
        int levels = 1;
        if (services::ExecSQLInto(SQLDataSet, QStringLiteral("SELECT Auditing FROM AAAAAAL WHERE BillType = ") + QString::number(type) +
                                                  QStringLiteral(" GROUP BY Auditing"))
                == 0
            && !SQLDataSet->IsEmpty()) {
            SQLDataSet->Last();
            levels = std::max(1, SQLDataSet->FieldByName(QStringLiteral("Auditing"))->AsInteger());
        }
        SQLDataSet->Close();
        // The audit check concerns drafts made by someone else. Operators skip it for their own
        // drafts, and operator 00000 skips it for any draft.
        if (AuditOn && op != QLatin1String("00000") && Link(dlMaker, r) != op) {
            QStringList marks;
            // Columns 16 to 19 hold the auditors of levels 2 to 5, so level 2 is read from column
            // 14 + 2 = 16. Level 1 is the maker and says nothing about an audit.
            for (int level = 2; level <= 5; ++level)
                marks << MainGrid->GetCellByColID(14 + level, r);
            if (DraftAudited(levels, marks)) {
                // Confirming skips this draft and goes on with the next. Any other answer ends the
                // loop, but drafts deleted before stay deleted and the list is still reloaded
                // below.
                if (ShowMsg(QString(), QStringLiteral("选中的第%1张草稿已审核，不能删除！\r按确定键继续，或按取消键停止！").arg(count),
                            QStringLiteral("myokcancel"))
                    != QLatin1String("myok"))
                    break;
                continue;
            }
        }
        QVariant result = -1;
        // Read beforehand because both the work log and the list of failures name the draft by
        // this number.
        const QString number = MainGrid->GetCellByColID(cNumber, r);
        if (DataModule1->TryCall(disp::DeleteDraftBill, op, company, key, type, id, Var(result)) && result.toInt() == 0) {
            ++deleted;
            WriteWorkLog(windowTitle(), QStringLiteral("删除单据"), name + QStringLiteral("删除单据") + QStringLiteral("[") + number + QStringLiteral("]"));
        } else {
            failed << number;
        }
    }
    // Drafts the server kept are named, not passed over.
    if (!failed.isEmpty())
        ShowMsg(QStringLiteral("提示"), QStringLiteral("以下草稿没有删除成功，请检查后重试：") + failed.join(QStringLiteral("，")), QStringLiteral("myok"),
                QString(), QStringLiteral("info"));
    if (deleted > 0) {
        const bool any = LoadData() && FillGrid();
        if (!any) {
            MainGrid->ClearData();
            ShowMsg(QStringLiteral("提示"), QStringLiteral("草稿单据已全部删空, 请确认退出!"), QStringLiteral("myok"));
        }
    }
}

void TfrmQueryDraftBill::tbCopyClick()
{
    TfrmBaseQueryForm::tbCopyClick();
    if (!CheckOwnCompany())
        return;
    QList<int> marked;
    // More than one marked row is refused. The draft that gets copied is the one on the current
    // row, not the marked one.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (MainGrid->GetRowSelected(r))
            marked << r;
    if (marked.size() > 1) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("每次只能选择一张草稿复制！"), QStringLiteral("myok"));
        return;
    }
    const int r = MainGrid->Row();
    const int id = RowBillID(r), type = RowBillType(r);
    if (id == 0)
        return;
    // Only bill types of class G can be copied, and the target type is chosen from the same class.
    if (!IsBillTypeOfClass(QLatin1Char('G'), type)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("该单据不是一张物流单据，不能复制！"), QStringLiteral("myok"));
        return;
    }
    int target = 0;
    QString company;
    GetCompanyID(company);
    if (!SelectCopyBillType(QLatin1Char('G'), target, company))
        return;
    // Stays empty unless item 13 is on, and also when the server gives no counter. Otherwise the
    // counter is formatted with the pattern of the target type, not that of the source.
    QString number;
    if (GetSysConfig(13)) {
        QString prefix, pattern;
        GetBillNumberPrefix(prefix);
        GetBillSNFormat(target, pattern);
        QVariant counter;
        if (DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), company, prefix, 2, target, QString(), QString(), Var(counter)))
            FormatBillNo(counter.toString().trimmed().toInt(), pattern, number, GetLoginDate());
    }
    QVariant result = -1;
    // Only a negative result is an error here, unlike the delete and submit calls, where anything
    // but 0 is.
    if (!DataModule1->TryCall(disp::CopyDraftBill, GetOperatorID(), company, id, target, QString(), number, Var(result)) || result.toInt() < 0)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("草稿复制失败，请检查后重试！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    if (LoadData())
        FillGrid();
}

void TfrmQueryDraftBill::tbCommitClick()
{
    if (!CheckOwnCompany())
        return;
    // Asked once and applied to the whole selection; the answer goes to the server as the move
    // flag of each submit call.
    const bool move = AskYes(QStringLiteral("提示"), QStringLiteral("提交后删除草稿单据吗？"));
    QString target;
    if (!SelectTargetOperator(target))
        return;
    QString company;
    GetCompanyID(company);
    const QString op = GetOperatorID();
    for (int r : SelectedRows()) {
        const int id = RowBillID(r);
        if (id == 0)
            continue;
        // Only the maker may hand over a draft. Those of other operators are reported one by one
        // and skipped, and the loop goes on.
        if (Link(dlMaker, r) != op) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("该草稿是其他操作员录入的！不能提交？按确定键继续..."), QStringLiteral("myok"), QString(),
                    QStringLiteral("stop"));
            continue;
        }
        QVariant result = -1;
        // The question appears only after a failure. Declining ends the loop, while drafts
        // submitted before it stay submitted.
        if ((!DataModule1->TryCall(disp::SubmitDraftBill, op, company, id, target, move, Var(result)) || result.toInt() != 0)
            && !AskYes(QStringLiteral("错误"), QStringLiteral("第%1行草稿提交失败！继续提交吗？").arg(r)))
            break;
    }
    if (LoadData())
        FillGrid();
}

void TfrmQueryDraftBill::tbAnalyseClick() { CollectMarked(QStringLiteral("D")); }

// The row is ignored: marked rows are printed with B, the letter that OpenBill and GetBillTableTag
// also get for drafts here.
void TfrmQueryDraftBill::tbBacthPrintClick() { PrintMarked([](int) { return QLatin1Char('B'); }); }

void TfrmQueryDraftBill::tbCompareClick() { CompareMarked(QLatin1Char('B')); }

// ---------------------------------------------------------------- batch posting

int TfrmQueryDraftBill::CountDraftRowSerials(int BillID, qint64 RowID)
{
    // Counts the serial numbers with Tag 0 that belong to one detail line of the draft. A failed
    // query gives 0, so the caller cannot tell it from a line without serials.
    if (services::ExecSQLInto(SQLDataSet, QStringLiteral("Select Count(SerialNo) As SNCount from AAAAABN where BillID = %1 and LineNumber = %2 and Tag=0")
                                              .arg(BillID)
                                              .arg(RowID))
            != 0
        || SQLDataSet->IsEmpty())
        return 0;
    SQLDataSet->First();
    const int n = SQLDataSet->FieldByName(QStringLiteral("SNCount"))->AsInteger();
    SQLDataSet->Close();
    return n;
}

double TfrmQueryDraftBill::GetWareIntoPrice(const QString& WareID)
{
    // A failed query and an unknown ware both give a price of 0.
    if (services::ExecSQLInto(SQLDataSet, QStringLiteral("select IntoPrice from AAAAAFT where SelfID = ") + services::Lit(WareID)) != 0 ||
        SQLDataSet->IsEmpty())
        return 0;
    SQLDataSet->First();
    const double p = SQLDataSet->FieldByName(QStringLiteral("IntoPrice"))->AsFloat();
    SQLDataSet->Close();
    return p;
}

// Runs the checks in a fixed order: the master record, the right to post, the number, the master
// rules, the multi-level audit and then the detail rows. The first refusal ends it. Messages and
// questions appear here, so tbJobClick only has to count the result. A new number is stored at
// once and remains even if a later check refuses the draft.
bool TfrmQueryDraftBill::ValidateDraftForPost(int BillID, int Row)
{
    QString company;
    GetCompanyID(company);
    const QString op = GetOperatorID();
    QVariant result = -1;
    m_master->Close();
    m_master->RemoteServer = DataModule1->ComConnect;
    // A failed call, a negative result, a dataset that does not open and an empty one all end in
    // the same message.
    if (!DataModule1->TryCall(disp::OpenBillMaster, op, company, BillID, Var(result)) || result.toInt() < 0 || !DataModule1->TryOpen(m_master) ||
        m_master->IsEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据不存在,可能已经被其他用户删除！"), QStringLiteral("myok"));
        return false;
    }
    // The values are copied into a plain record, so the dataset can be closed and the rules can
    // work without it.
    TDraftMaster m;
    m.Number = text(m_master, QStringLiteral("NUMBER"));
    m.BillType = text(m_master, QStringLiteral("BillType")).toInt();
    m.StockID = text(m_master, QStringLiteral("StockID"));
    m.ClientID = text(m_master, QStringLiteral("ClientID"));
    m.PersonID = text(m_master, QStringLiteral("PersonID"));
    m.StockID2 = text(m_master, QStringLiteral("StockID2"));
    m.IfCheck = text(m_master, QStringLiteral("ifcheck"));
    m.ProjectID = text(m_master, QStringLiteral("projectid"));
    // Ten characters hold a date written as yyyy-mm-dd; a time behind it is cut off.
    m.Date = text(m_master, QStringLiteral("DATE")).left(10);
    m_master->Close();
    if (!CheckRight(m.BillType, 3, false)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("您没有过账此张单据的权限！\r单据编号：") + m.Number, QStringLiteral("myok"));
        return false;
    }
    QString prefix;
    GetBillNumberPrefix(prefix);
    // Mode 1 of GetNewBillNumber asks whether a number is already used among posted bills. A blank
    // number is not checked, and a failed call counts as not used.
    if (!m.Number.trimmed().isEmpty()) {
        QVariant used;
        if (DataModule1->TryCall(disp::GetNewBillNumber, op, company, prefix, 1, m.BillType, QString(), m.Number, Var(used)) &&
            used.toString().trimmed().compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
            const TAnswer a = AskYesNoCancel(QStringLiteral("系统提示"), QStringLiteral("在已过账的单据中已经有此单据编号，是否重新产生新编号？"),
                                             QString(), QStringLiteral("question"));
            // Cancel refuses the draft, Yes gives it a new number, and No goes on with the number
            // it has.
            if (a == TAnswer::Cancel)
                return false;
            if (a == TAnswer::Yes) {
                QVariant counter;
                QString pattern, number;
                GetBillSNFormat(m.BillType, pattern);
                if (DataModule1->TryCall(disp::GetNewBillNumber, op, company, prefix, 2, m.BillType, QString(), QString(), Var(counter)))
                    FormatBillNo(counter.toString().trimmed().toInt(), pattern, number, GetLoginDate());
                // number is still empty when the server gave no counter, so that case and a failed
                // update share one message.
                if (number.isEmpty() ||
                    services::ExecSQLOnly(QStringLiteral("Update AAAAABG Set Number=") + services::Lit(number) +
                                          QStringLiteral(" where BillID=") + QString::number(BillID))
                        != 0) {
                    ShowMsg(QStringLiteral("系统提示"), QStringLiteral("生成单据编号失败"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
                    return false;
                }
                m.Number = number;
                // The cell has to follow the new number, because PostOneDraft reads the number for
                // its copy from the grid.
                MainGrid->SetCellByColID(cNumber, Row, number);
            }
        }
    }
    TDraftPostSettings s;
    s.Item6 = GetSysConfig(6);
    s.Item7 = GetSysConfig(7);
    s.Item16 = GetSysConfig(16);
    s.Item61 = GetSysConfig(61);
    s.Item89 = GetSysConfig(89);
    s.Item156 = GetSysConfig(156);
    s.SeePurchasePrice = CheckRight(529, 1, false);
    s.SerialWord = SerialNoWord.isEmpty() ? QStringLiteral("序列号") : SerialNoWord;
    // True means that the check was a question and the operator answered yes. A plain message
    // returns false, so the draft is refused. Called only for checks that did not pass.
    auto say = [](const TDraftCheck& c) {
        if (c.Beep)
            QApplication::beep();
        if (c.Kind == TDraftCheck::Ask)
            return AskYes(c.Title, c.Text, QString(), c.Icon);
        ShowMsg(c.Title, c.Text, QStringLiteral("myok"), QString(), c.Icon);
        return false;
    };
    // The rule gets the account test as a function, so it asks only for the accounts it needs.
    const TDraftCheck mc = CheckDraftMaster(m, s, [](const QString& a) { return IsOrdinaryAccount(a); });
    if (mc.Kind != TDraftCheck::Pass && !say(mc))
        return false;
    if (!CheckMultiLevelAudit(company, m.BillType, BillID, m.Number))
        return false;
    QString tag;
    GetBillTableTag(QLatin1Char('B'), m.BillType, tag);
    m_rows->Close();
    m_rows->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryCall(disp::OpenBillDetail, op, company, tag, BillID, Var(result)) || result.toInt() < 0 || !DataModule1->TryOpen(m_rows)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("没有有效数据!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    // rows counts the detail lines read, goods only those with Orientation 1001. With lines of
    // orientation 1001, another value and 1001, rows ends at 3 and the second goods line is
    // checked as number 2.
    int rows = 0, goods = 0;
    bool passed = true;
    for (m_rows->First(); passed && !m_rows->Eof(); m_rows->Next()) {
        ++rows;
        TDraftRow r;
        r.Orientation = text(m_rows, QStringLiteral("Orientation")).toInt();
        // Lines with another orientation skip the row rules but still count as content of the
        // bill.
        if (r.Orientation != 1001)
            continue;
        r.PCodeName = text(m_rows, QStringLiteral("PCodeName"));
        r.PLongName = text(m_rows, QStringLiteral("PLongName"));
        r.StockID = text(m_rows, QStringLiteral("StockID"));
        r.StockID2 = text(m_rows, QStringLiteral("StockID2"));
        r.Quantity = StrToFloatDef0(text(m_rows, QStringLiteral("Quantity")));
        r.Price = StrToFloatDef0(text(m_rows, QStringLiteral("PRICE")));
        r.SumTo = StrToFloatDef0(text(m_rows, QStringLiteral("SumTo")));
        r.Discount = StrToFloatDef0(text(m_rows, QStringLiteral("DISCOUNT")));
        r.Tax = StrToFloatDef0(text(m_rows, QStringLiteral("TAX")));
        r.UnitRate = StrToFloatDef0(text(m_rows, QStringLiteral("UnitRate")));
        r.UnitNo = text(m_rows, QStringLiteral("UnitNo")).toInt();
        r.ProduceDate = text(m_rows, QStringLiteral("ProduceDate"));
        r.WareID = text(m_rows, QStringLiteral("WareId"));
        r.StrictSerial = text(m_rows, QStringLiteral("StrictSerial")).toInt();
        r.BillDetailID = text(m_rows, QStringLiteral("BillDetailID")).toLongLong();
        // The serial count and the price look-ups are handed over as functions, so their queries
        // run only if the rule calls them. A line without a ware id answers 0 without a query.
        const TDraftCheck rc = CheckDraftRow(m, r, ++goods, s, [&] { return CountDraftRowSerials(BillID, r.BillDetailID); },
                                             [&] { return r.WareID.isEmpty() ? 0.0 : GetWareIntoPrice(r.WareID); },
                                             [&](double unitPrice, int mode) {
                                                 return r.WareID.isEmpty() ? 0 : WareIntoPriceCheck(r.WareID, QString(), unitPrice, mode);
                                             });
        // A question answered with yes lets the loop go on; anything else ends it after this line.
        if (rc.Kind != TDraftCheck::Pass && !say(rc))
            passed = false;
    }
    m_rows->Close();
    if (!passed)
        return false;
    // Tests rows and not goods: a draft is refused only when it has no detail lines at all, not
    // when none of them is a goods line.
    if (rows == 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("没有有效数据!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    return true;
}

// Posts a copy instead of the draft itself, so a failed post leaves the original draft in place.
// The copy is made first and marked with the draft's id, then posted, and the original is deleted
// last if DeleteDraftAfterPost is set. True means that the copy was posted.
bool TfrmQueryDraftBill::PostOneDraft(int Row, int BillType)
{
    QString company, key;
    GetCompanyID(company);
    GetClientKey(key);
    const QString op = GetOperatorID();
    const int draftId = RowBillID(Row);
    // A draft kept after an earlier post would be posted twice: the posted copy names its draft.
    if (services::ExecSQLInto(SQLDataSet, QStringLiteral("SELECT Number FROM AAAAABG WHERE Draft = 2 AND BakBillID = ") + QString::number(draftId)) == 0 &&
        !SQLDataSet->IsEmpty()) {
        SQLDataSet->First();
        const QString earlier = SQLDataSet->FieldByName(QStringLiteral("Number"))->AsString();
        SQLDataSet->Close();
        if (!AskYes(QStringLiteral("提示"),
                    QStringLiteral("编号为:[") + MainGrid->GetCellByColID(cNumber, Row) + QStringLiteral("]的草稿已经过账（单据编号：") + earlier +
                        QStringLiteral("），是否再次过账？"),
                    QString(), QStringLiteral("question")))
            return false;
    }
    SQLDataSet->Close();
    QVariant copy = -1;
    // The answer is the id of the new copy, and a negative one means that no copy exists. In the
    // place where tbCopyClick passes the chosen bill type, this call passes -99.
    if (!DataModule1->TryCall(disp::CopyDraftBill, op, company, draftId, -99, QString(), MainGrid->GetCellByColID(cNumber, Row), Var(copy)) ||
        copy.toInt() < 0) {
        ShowMsg(QStringLiteral("系统提示"), QStringLiteral("复制单据出错"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        return false;
    }
    // This is the mark that the query at the top looks for when the same draft is posted a second
    // time.
    services::ExecSQLOnly(QStringLiteral("Update AAAAABG Set BakBillID = ") + QString::number(draftId) + QStringLiteral(" where BillID = ") +
                          QString::number(copy.toInt()));
    QVariant result = -2, o1, o2, o3, o4;
    // A call that cannot be made is set to -2, so it takes the same path as a post refused by the
    // server and also gets its text from PostResultText.
    if (!DataModule1->TryCall(disp::PostSavedBill, op, company, EditionCode, copy.toInt(), BillType, CheckRight(590, 1, false) ? 1 : 0, 0,
                              Var(result), Var(o1), Var(o2), Var(o3), Var(o4)))
        result = -2;
    if (result.toInt() < 0) {
        ShowMsg(QStringLiteral("系统提示"), PostResultText(result.toInt()), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        // The copy made for posting must not outlive a failed post.
        QVariant gone = -1;
        DataModule1->TryCall(disp::DeleteDraftBill, op, company, key, BillType, copy.toInt(), Var(gone));
        return false;
    }
    // Tells the server about the used number only when item 13 is on, BillNumberNewBill is not 1
    // and BillNumberEffect is 1. The answer is not used, so a failure here does not undo the post.
    if (GetSysConfig(13) && services::ServerConfig(QStringLiteral("BillNumberNewBill"), 0).toInt() != 1 &&
        services::ServerConfig(QStringLiteral("BillNumberEffect"), 0).toInt() == 1) {
        QString prefix;
        GetBillNumberPrefix(prefix);
        QVariant answer;
        DataModule1->TryCall(disp::GetNewBillNumber, op, company, prefix, 4, BillType, QString(), QString(), Var(answer));
    }
    if (DeleteDraftAfterPost) {
        QVariant gone = -1;
        // By now the copy is posted, so a draft that cannot be deleted brings a warning and the
        // row still counts as posted.
        if (!DataModule1->TryCall(disp::DeleteDraftBill, op, company, key, BillType, draftId, Var(gone)) || gone.toInt() != 0)
            ShowMsg(QStringLiteral("系统提示"), QStringLiteral("删除原始单据失败"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
    }
    return true;
}

void TfrmQueryDraftBill::tbJobClick()
{
    if (!CheckRight(415, 1, false)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("你没有批量过帐的权限，请联系管理员！"), QStringLiteral("myok"));
        return;
    }
    if (!CheckOwnCompany())
        return;
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("是否将选中的草稿全部过账？")))
        return;
    // Taken before the loop; the grid is refilled only after the last draft, so these row numbers
    // stay valid. ValidateDraftForPost may change a number cell but moves no rows.
    const QList<int> rows = SelectedRows();
    QString shop;
    GetShopID(shop);
    // Decided once for the batch. A single draft of another shop is deleted after posting without
    // a question; otherwise item 85 decides whether the operator is asked, and without it the
    // drafts are deleted.
    if (rows.size() == 1 && Link(dlShopID, rows.first()) != shop)
        DeleteDraftAfterPost = true;
    else if (GetSysConfig(85))
        DeleteDraftAfterPost = AskYes(QStringLiteral("提示"), QStringLiteral("过账后删除草稿单据吗？"));
    else
        DeleteDraftAfterPost = true;
    LastPosted = LastFailed = 0;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // Gives the cursor back when the method is left, by whatever way, so an early return or an
    // exception cannot leave it busy. The report and the reload below still run under the busy
    // cursor.
    struct Restore
    {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    for (int r : rows) {
        const int id = RowBillID(r);
        if (id == 0)
            continue;
        // A draft that fails its checks is never passed to PostOneDraft. Rows without a bill id
        // count on neither side: of five rows with one blank and one refused, 3 are posted and 1
        // has failed.
        if (ValidateDraftForPost(id, r) && PostOneDraft(r, RowBillType(r)))
            ++LastPosted;
        else
            ++LastFailed;
    }
    ShowMsg(QStringLiteral("提示信息"), BatchPostReport(LastPosted, LastFailed), QStringLiteral("myok"));
    if (LoadData())
        FillGrid();
    else
        MainGrid->ClearData();
}

// Builds the window in steps that depend on each other: mode and filter first, then the grid, the
// audit filter and the tree, and the first query last. The window deletes itself when closed, so
// the returned pointer ends with it.
TfrmQueryDraftBill* ShowDraftBills(int Module, int Mode, const TFilterRecord& AFilter, bool ClearFilter, const QString& Text)
{
    auto* f = new TfrmQueryDraftBill;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Anything but 2 is treated as the ordinary list, mode 1.
    f->DraftListMode = Mode == 2 ? 2 : 1;
    f->ModuleID = Module;
    f->FilterValue = Text;
    if (ClearFilter) {
        f->Filter = TFilterRecord();
        f->SelectedBillType = 0;
    } else {
        f->Filter = AFilter;
        // The dates in AFilter are replaced by the 30 days up to the login date; without a valid
        // login date the current date is used.
        const QDate login = GetLoginDate().isValid() ? GetLoginDate().date() : seam::now().date();
        f->Filter.BeginDate = login.addDays(-30);
        f->Filter.EndDate = login;
        f->SelectedBillType = AFilter.BillType;
        f->SelectedTreeLevel = 2;
    }
    const QString caption = f->DraftListMode == 2 ? QStringLiteral("多级审核报警") : QStringLiteral("查看草稿单据");
    f->FormTitle = caption;
    // The audit list is for looking only, so the commands that change, hand over or post drafts
    // are hidden.
    if (f->DraftListMode == 2)
        for (TTBItem* i : {f->tbEdit, f->tbDel, f->tbCopy, f->tbCommit, f->tbJob})
            i->setVisible(false);
    f->LoadCompanyList(::GetCompanyID());
    // Set before InitGrid, because the list with audit columns has a different layout from the one
    // without.
    f->GridMode = f->AuditOn ? 1 : 2;
    f->InitGrid();
    // Reads DraftListMode, so it must come after the mode is set.
    f->FillAuditFilter();
    f->LoadClassTree(QStringLiteral("00000"), QLatin1Char('I'), QString());
    ShowMdiChild(f);
    f->show();
    // Set only now, so that filling the combos and the tree above starts no queries; the one load
    // needed follows below.
    f->Opened = true;
    // Lets the window paint before the query, which may take a while. User input is held back so
    // that no command starts on a grid without data.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (f->LoadData())
        f->FillGrid();
    f->MainGrid->setFocus();
    return f;
}
