/*
 * Lists wares by class with their upper and lower stock warning limits and saves changes for one
 * ware, a class or everything. LoadWareLimits merges the ware tree and a store's limits into the
 * hidden GridTemp, and FillLevel copies one level of it, or a flat list of wares, into MainGrid.
 * Moving through the levels therefore needs no server call unless NeedReload is set.
 * CurrentParentID remembers the level shown, and the link grid beside MainGrid holds each row's id
 * for editing and descending.
 */
#include "uQueryWareNumberWarnSetup.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBasicInfoList.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include "uWarningRules.h"
#include <QApplication>
#include <QDialog>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Serves both as the root of the class tree and as the id of "all stores" in the store picker.
const QString kRoot = QStringLiteral("00000");
const QString kSaveFailed = QStringLiteral("不能进行数据库操作,请检查一下再试!");
// The hidden grid's columns (FillTreeSumGrid).
enum { tCode = 1, tName = 2, tSelf = 3, tNodeSum = 5, tParent = 6, tStandard = 9, tType = 10, tArea = 11, tMaker = 12, tUpper = 18,
       tLower = 19 };
} // namespace

// Returns true only with a pair of limits that passed CheckUpperLower. Otherwise Upper and Lower
// keep the caller's values.
bool EditUpperAndLower(const QString& Title, double& Upper, double& Lower)
{
    seam::ModalRequest req{QStringLiteral("EditUpperAndLower"), Title, RoundToKindStr(1, Upper) + QLatin1Char('/') + RoundToKindStr(1, Lower),
                           QString(), QString(), {}};
    const double up0 = Upper, down0 = Lower;
    const QVariant v = seam::askModal(req, [Title, up0, down0] {
        QDialog d(QApplication::activeWindow());
        d.setObjectName(QStringLiteral("frmEditUpperAndLower"));
        d.setWindowTitle(Title);
        auto* root = new QVBoxLayout(&d);
        auto* form = new QFormLayout;
        auto* up = new QLineEdit(RoundToKindStr(1, up0), &d);
        up->setObjectName(QStringLiteral("edtUpper"));
        up->setMaxLength(10);
        auto* down = new QLineEdit(RoundToKindStr(1, down0), &d);
        down->setObjectName(QStringLiteral("edtLower"));
        down->setMaxLength(10);
        form->addRow(QStringLiteral("上限报警量为："), up);
        form->addRow(QStringLiteral("下限报警量为："), down);
        root->addLayout(form);
        QPushButton* ok = AddOkCancelRow(&d, root);
        QVariant answer;
        QObject::connect(up, &QLineEdit::returnPressed, down, [down] { down->setFocus(); });
        QObject::connect(ok, &QPushButton::clicked, &d, [&] {
            // A rejected pair leaves the dialog open with the focus back on the upper limit, so
            // the user can correct it.
            const QString problem = warnrules::CheckUpperLower(StrToFloatDef0(up->text()), StrToFloatDef0(down->text()));
            if (!problem.isEmpty()) {
                ShowMsg(QStringLiteral("提示信息"), problem, QStringLiteral("myok"));
                up->setFocus();
                return;
            }
            answer = QVariantList{StrToFloatDef0(up->text()), StrToFloatDef0(down->text())};
            d.accept();
        });
        up->setFocus();
        d.exec();
        return answer;
    });
    // A cancelled dialog gives an invalid QVariant and so an empty list, which fails the size
    // test.
    const QVariantList l = v.toList();
    if (l.size() != 2)
        return false;
    const double up = l[0].toDouble(), down = l[1].toDouble();
    // The returned pair is checked again here, so whatever askModal hands back, the caller's
    // limits are overwritten only by values that passed.
    const QString problem = warnrules::CheckUpperLower(up, down);
    if (!problem.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), problem, QStringLiteral("myok"));
        return false;
    }
    Upper = up;
    Lower = down;
    return true;
}

TfrmQueryWareNumberWarnSetup::TfrmQueryWareNumberWarnSetup()
{
    setObjectName(QStringLiteral("frmQueryWareNumberWarnSetup"));
    FormTitle = QStringLiteral("商品数量报警设置");
    QueryOptions = 0;
    tbAdd->ShowAs(QStringLiteral("统一设置"));
    tbEdit->ShowAs(QStringLiteral("修改设置"));
    tbStock->ShowAs(QStringLiteral("仓库"));
    tbQuery->ShowAs(QStringLiteral("查询"));
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    auto* caption = new QLabel(QStringLiteral("当前仓库："), this);
    lblStock = new QLabel(QStringLiteral("全部仓库"), this);
    lblStock->setObjectName(QStringLiteral("lblStock"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(tl->count() - 1, caption);
        tl->insertWidget(tl->count() - 1, lblStock);
    }
    MainGrid->OnDblClick = [this] { EnterRow(); };
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    // True tells tbEditClick that the call came from the toolbar, which is the way to set limits
    // for a whole class. A double click goes through EnterRow, which descends into a class
    // instead.
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(true); });
    connect(tbStock, &QAction::triggered, this, [this] { tbStockClick(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    // A pending reload runs first, and if it fails the level stays as it is. FillLevel selects the
    // tree node itself, but itemClicked comes only from mouse clicks, so this does not call itself
    // again.
    connect(TreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) {
        if (!n || !TreeView->isVisible())
            return;
        if (const QString id = NodeRec(n).SelfID.trimmed(); !id.isEmpty() && reloadIfNeeded())
            FillLevel(id);
    });
    resize(1100, 620);
}

// Defined here, where uStringExGrid.h is included, so that destroying GridTemp sees the complete
// grid type.
TfrmQueryWareNumberWarnSetup::~TfrmQueryWareNumberWarnSetup() = default;

void TfrmQueryWareNumberWarnSetup::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    MainGrid->ClearData();
    const QStringList captions{QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("库存上限"),
                               QStringLiteral("库存下限"), QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("产地"),
                               QStringLiteral("生产企业")};
    MainGrid->InitColumns(cColumns, {}, captions);
    for (int c : {int(cUpper), int(cLower)})
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetDataTypePro(dpQuantity);
    // The link grid runs row by row beside MainGrid; FillLevel puts each row's id into its lSelfID
    // column.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Makes two server calls, one for the ware tree narrowed by SearchTexts and one for the limits of
// the given store, and merges both into GridTemp. It does not touch MainGrid, so callers follow a
// success with FillLevel.
bool TfrmQueryWareNumberWarnSetup::LoadWareLimits(const QString& Store)
{
    // Cleared before the attempt, so a failed load is not repeated until something sets the flag
    // again.
    NeedReload = false;
    if (!DataModule1)
        return false;
    BasicDataSet->Close();
    // A filter left on either data set would hide records from the merge below, so both are reset.
    BasicDataSet->SetFilter(QString());
    QString company;
    GetCompanyID(company);
    const auto& t = SearchTexts;
    // Starts at a failure value, so a call that leaves it unset counts as failed. This call
    // accepts only 0.
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryClassStat, GetOperatorID(), company, kRoot, QStringLiteral("AAAAAFT"), 0, t[0], t[1], t[2], t[3],
                              t[4], t[5], t[6], t[7], FilterValue, Var(result))
        || result != 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("系统提取数据失败，可能是服务器连接上的问题！"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return false;
    }
    BasicDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(BasicDataSet))
        return false;
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    // The second call is judged differently: anything above zero is a failure, and the starting
    // value 1 again covers a result that was not set.
    result = 1;
    if (!DataModule1->TryCall(disp::QueryWareStockLimits, GetOperatorID(), company, kRoot, Store, Var(result)) || result > 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("对不起，系统提取数据失败！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // Built apart and swapped in only once it is whole: a failed load keeps the rows shown.
    auto fresh = std::make_unique<TStringExGridCore>();
    // The two field names are the values merged into the tree; FillLevel reads them back from
    // columns tUpper and tLower.
    FillTreeSumGrid(QLatin1Char('P'), BasicDataSet, QueryDataSet, fresh.get(), 2,
                    {QStringLiteral("WarningUp"), QStringLiteral("WarningDown")}, 0, false);
    // The move also frees the previous grid, so no pointer into GridTemp may be kept across a
    // load.
    GridTemp = std::move(fresh);
    BasicDataSet->Close();
    // Only the label for all stores is set here. For a single store tbStockClick sets it, since
    // the name is known only there.
    if (Store == QLatin1String("%%") || Store == QLatin1String("%"))
        lblStock->setText(QStringLiteral("全部仓库"));
    return true;
}

// Works in two ways. With a ParentID it shows that node's direct children and ignores both text
// filters; with an empty one it shows the wares of all levels as a flat list, leaving out classes
// and applying the filters that are given.
void TfrmQueryWareNumberWarnSetup::FillLevel(const QString& ParentID, const QString& CodeFilter, const QString& NameFilter)
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    int row = 0;
    if (GridTemp) {
        for (int r = 1; r < GridTemp->RowCount(); ++r) {
            const QString self = GridTemp->GetCells(tSelf, r).trimmed();
            if (self.isEmpty())
                continue;
            const int nodeSum = GridTemp->GetCells(tNodeSum, r).trimmed().toInt();
            if (!ParentID.isEmpty()) {
                if (GridTemp->GetCells(tParent, r).trimmed() != ParentID)
                    continue;
            } else if (nodeSum > 0 || (!CodeFilter.isEmpty() && !GridTemp->GetCells(tCode, r).contains(CodeFilter))
                       || (!NameFilter.isEmpty() && !GridTemp->GetCells(tName, r).contains(NameFilter))) {
                continue;
            }
            ++row;
            if (MainGrid->RowCount() <= row + 1)
                MainGrid->SetRowCount(row + 2);
            // A node sum above zero marks a class. The arrow is more than decoration: IsClassRow
            // looks for it to tell classes from wares.
            MainGrid->SetCellByColID(cNo, row, QString::number(row) + (nodeSum > 0 ? QStringLiteral(" ↓") : QString()));
            MainGrid->SetCellByColID(cCode, row, GridTemp->GetCells(tCode, r));
            MainGrid->SetCellByColID(cName, row, GridTemp->GetCells(tName, r));
            MainGrid->SetCellByColID(cUpper, row, RoundToKindStr(1, StrToFloatDef0(GridTemp->GetCells(tUpper, r))));
            MainGrid->SetCellByColID(cLower, row, RoundToKindStr(1, StrToFloatDef0(GridTemp->GetCells(tLower, r))));
            MainGrid->SetCellByColID(cStandard, row, GridTemp->GetCells(tStandard, r));
            MainGrid->SetCellByColID(cType, row, GridTemp->GetCells(tType, r));
            MainGrid->SetCellByColID(cArea, row, GridTemp->GetCells(tArea, r));
            MainGrid->SetCellByColID(cMaker, row, GridTemp->GetCells(tMaker, r));
            // The id goes to the same row number in the link grid, because EnterRow and
            // tbEditClick look it up by the current row.
            if (TStringExGridCore* l = MainGrid->LinkGrid())
                l->SetCells(lSelfID, row, self);
        }
    }
    // Trims or pads the grid to its final size: 5 rows filled give 28, 40 filled give 41.
    MainGrid->SetRowCount(std::max(28, row + 1));
    MainGrid->EndUpdate();
    // An empty value is kept too and means the flat list, so a later ReloadLimits shows the same
    // kind of view.
    CurrentParentID = ParentID;
    if (QTreeWidgetItem* n = FindTreeNode(ParentID, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(n);
    NeedReload = false;
}

// Returns true when the data can be used, either because nothing was pending or because the reload
// worked. Callers skip FillLevel on false.
bool TfrmQueryWareNumberWarnSetup::reloadIfNeeded()
{
    if (!NeedReload)
        return true;
    return LoadWareLimits(storeArg());
}

// No store and the root store both become the pattern "%%", which LoadWareLimits treats as all
// stores.
QString TfrmQueryWareNumberWarnSetup::storeArg() const
{
    return StoreID.isEmpty() || StoreID == kRoot ? QStringLiteral("%%") : StoreID;
}

bool TfrmQueryWareNumberWarnSetup::IsClassRow(int Row) const { return MainGrid->GetCellByColID(cNo, Row).contains(QStringLiteral("↓")); }

// Opens the current row: a class shows its children, a ware opens the limit dialog. Padding rows
// have no id and are ignored.
void TfrmQueryWareNumberWarnSetup::EnterRow()
{
    const int row = MainGrid->Row();
    const QString self = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lSelfID, row).trimmed() : QString();
    if (self.isEmpty())
        return;
    if (!IsClassRow(row)) {
        tbEditClick(false);
        return;
    }
    if (reloadIfNeeded())
        FillLevel(self);
}

void TfrmQueryWareNumberWarnSetup::LevelUp()
{
    if (CurrentParentID.isEmpty() || CurrentParentID == kRoot) {
        close();
        return;
    }
    // Each level adds five characters to an id, so cutting the last five gives the parent:
    // "0000100002" goes to "00001", and "00001" goes to the root. At the root or in the flat list,
    // the branch above closes the form instead.
    const QString parent = CurrentParentID.size() > 5 ? CurrentParentID.left(CurrentParentID.size() - 5) : kRoot;
    if (reloadIfNeeded())
        FillLevel(parent);
}

void TfrmQueryWareNumberWarnSetup::ReloadLimits()
{
    NeedReload = true;
    if (LoadWareLimits(storeArg()))
        FillLevel(CurrentParentID);
}

// Saves new limits for the current row. The id is sent as it stands, whether it names a ware or a
// class.
void TfrmQueryWareNumberWarnSetup::tbEditClick(bool FromToolItem)
{
    TfrmBaseQueryForm::tbEditClick();
    const int row = MainGrid->Row();
    const QString self = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lSelfID, row).trimmed() : QString();
    if (self.isEmpty())
        return;
    double up = 0, down = 0;
    const bool classRow = IsClassRow(row);
    // A class row shows sums, which make no sensible starting limits, so after the confirmation
    // the dialog starts from 0 and 0. A ware starts from the limits in its row.
    if (classRow && FromToolItem) {
        if (!AskYes(QStringLiteral("提示"), QStringLiteral("是否对某类商品设置库存上下限？"), QString(), QStringLiteral("question")))
            return;
    } else {
        up = StrToFloatDef0(MainGrid->GetCellByColID(cUpper, row));
        down = StrToFloatDef0(MainGrid->GetCellByColID(cLower, row));
    }
    if (!EditUpperAndLower(lblStock->text() + QStringLiteral("报警设置"), up, down))
        return;
    int result = -1;
    const QString store = StoreID == QLatin1String("%%") ? QString() : StoreID;
    QString company;
    GetCompanyID(company);
    // Success needs both a call that went through and a result of 0; until then the grid keeps the
    // old values.
    if (!DataModule1 || !DataModule1->TryCall(disp::SaveWareStockLimits, GetOperatorID(), company, self, store, up, down, Var(result))
        || result != 0) {
        ShowMsg(QStringLiteral("错误"), kSaveFailed, QStringLiteral("myok"));
        return;
    }
    if (classRow) {
        // A class row shows the sums of its wares' limits: read them back.
        ReloadLimits();
        return;
    }
    MainGrid->SetCellByColID(cUpper, row, RoundToKindStr(1, up));
    MainGrid->SetCellByColID(cLower, row, RoundToKindStr(1, down));
}

void TfrmQueryWareNumberWarnSetup::tbAddClick()
{
    TfrmBaseQueryForm::tbAddClick();
    if (!AskYes(QStringLiteral("提示"),
                QStringLiteral("是否对所有仓库的所有商品设置统一的库存上下限，\r统一设置会覆盖所有的单个商品设置，请谨慎使用。\r是否继续设置？"),
                QString(), QStringLiteral("question")))
        return;
    const int row = MainGrid->Row();
    // The current row only supplies starting values for the dialog; the save below does not use
    // its id.
    double up = StrToFloatDef0(MainGrid->GetCellByColID(cUpper, row));
    double down = StrToFloatDef0(MainGrid->GetCellByColID(cLower, row));
    if (!EditUpperAndLower(lblStock->text() + QStringLiteral("报警设置"), up, down))
        return;
    int result = -1;
    QString company;
    GetCompanyID(company);
    // "%" is passed for both ware and store, so the save covers everything, whichever store is
    // shown.
    if (!DataModule1
        || !DataModule1->TryCall(disp::SaveWareStockLimits, GetOperatorID(), company, QStringLiteral("%"), QStringLiteral("%"), up, down,
                                 Var(result))
        || result != 0) {
        ShowMsg(QStringLiteral("错误"), kSaveFailed, QStringLiteral("myok"));
        return;
    }
    // Any row may have changed, so the limits are read again and the same level is shown.
    ReloadLimits();
}

void TfrmQueryWareNumberWarnSetup::tbStockClick()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('K'), 0, QString(), r))
        return;
    const bool root = r.SelfID.trimmed() == kRoot;
    // The new store is loaded before StoreID and the label change, so a failed load leaves the
    // form on its current store.
    if (!LoadWareLimits(root ? QStringLiteral("%%") : r.SelfID.trimmed()))
        return;
    FillLevel(CurrentParentID);
    lblStock->setText(root ? QStringLiteral("全部仓库") : r.LongName);
    // For all stores the root id is kept, which storeArg turns back into "%%" on the next load.
    StoreID = root ? kRoot : r.SelfID.trimmed();
}

void TfrmQueryWareNumberWarnSetup::tbQueryClick()
{
    // The search dialog edits a copy, so cancelling it leaves the active search texts alone.
    std::array<QString, 8> texts = SearchTexts;
    if (!ShowBasicInfoSearchProc) {
        ShowNotAvailable(QStringLiteral("查询"));
        return;
    }
    if (!ShowBasicInfoSearchProc(QLatin1Char('P'), texts))
        return;
    SearchTexts = texts;
    NeedReload = true;
    // The search may match wares in many classes, so the result is shown as a flat list rather
    // than under one parent. Escape closes the form from there, as the list has no parent level.
    if (LoadWareLimits(storeArg()))
        FillLevel(QString());
}

void TfrmQueryWareNumberWarnSetup::keyPressEvent(QKeyEvent* e)
{
    // Escape climbs one level and closes the form only at the top. Neither it nor Enter reaches
    // the base class.
    if (e->key() == Qt::Key_Escape) {
        LevelUp();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        EnterRow();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

void ShowQueryWareNumberWarnSetup(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryWareNumberWarnSetup;
    ShowOpenedQueryForm(f, [f, Module, FilterValue] {
        f->ModuleID = Module;
        // FilterValue has to be set before LoadWareLimits, which sends it to the server. The class
        // tree is loaded before FillLevel so that the root node can be found and selected.
        f->FilterValue = FilterValue;
        f->Opened = true;
        f->InitGrid();
        f->LoadClassTree(kRoot, QLatin1Char('P'), QString());
        if (!f->LoadWareLimits(QStringLiteral("%%")))
            return false;
        f->FillLevel(kRoot);
        return true;
    });
}
