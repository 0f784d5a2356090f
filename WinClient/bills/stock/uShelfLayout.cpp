/*
 * Runs two windows on one base: one edits how many rows and columns of cells a store has, the
 * other draws the cells with the wares lying on them. LoadStoreTree fills the tree, TimerTree's
 * timeout hands the current node to NodeChosen, and that reads the store's size into Rows and
 * Columns and has ParentScrollBox draw it. tbDetailClick swaps the cells for a list of capacities
 * in either window. SQLDataSet serves several of the queries, so rows needed later are copied out
 * first. Prepare comes before showing, as it loads the tree and sets the starting state.
 */
#include "uShelfLayout.h"
#include "ClientDataSet.h"
#include "uAsk.h"
#include "uBasicInfoPosition.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPositionData.h"
#include "uServiceCalls.h"
#include "uShelfCellGrid.h"
#include "uShelfCellRules.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Both values are kept on column 0 of a tree item: the store's SelfID and its NodeSum. A NodeSum
// of 0 marks a single store with a grid of its own, anything else a class of stores.
constexpr int kIdRole = Qt::UserRole + 40;
constexpr int kNodeSumRole = Qt::UserRole + 41;

using positiondata::Number;
using positiondata::Text;
using positiondata::Connected;

} // namespace

// ================================================================== shared

TfrmShelfLayoutBase::TfrmShelfLayoutBase()
{
    // The window deletes itself when closed, so a pointer returned by the Show functions is good
    // only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    QueryOptions = 0;
    TreeView->setVisible(true);
    tbTree->setVisible(false);
    tbDetail->ShowAs(QStringLiteral("容量明细"));
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    tbExit->setVisible(true);
    lblSpeedFind->setVisible(false);
    edtSpeedFind->setVisible(false);
    Label3 = new QLabel(QStringLiteral("仓库："), pnlTitle);
    Label3->setObjectName(QStringLiteral("Label3"));
    lbStock = new QLabel(QStringLiteral("未选"), pnlTitle);
    lbStock->setObjectName(QStringLiteral("lbStock"));
    lbStock->setMinimumWidth(100);
    insertTitle(Label3);
    insertTitle(lbStock);
    // The cells lie where the list lies; the list shows in its place in the capacity mode.
    ParentScrollBox = new TShelfCellGrid(MainGrid->parentWidget());
    // Placed at the index of MainGrid, so cells and list share one spot in the layout;
    // tbDetailClick shows one and hides the other.
    if (auto* l = qobject_cast<QHBoxLayout*>(MainGrid->parentWidget()->layout()))
        l->insertWidget(l->indexOf(MainGrid), ParentScrollBox, 1);
    MainGrid->setVisible(false);
    connect(TimerTree, &QTimer::timeout, this, [this] {
        // Stopped first, so one timeout leads to one NodeChosen. In the list mode the choice is
        // dropped, as the cells it would draw are hidden.
        TimerTree->stop();
        if (!m_listMode && TreeView->currentItem())
            NodeChosen(TreeView->currentItem());
    });
    resize(1000, 600);
}

void TfrmShelfLayoutBase::insertTitle(QWidget* W)
{
    auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout());
    if (!tl)
        return;
    // After the caption and before the stretch that pushes the company list to the right.
    int at = tl->indexOf(lblCaption) + 1;
    // Steps over the widgets inserted earlier, known by their "shelfTitle" property, so titles
    // stand in the order of the calls. A stretch has no widget and ends the walk.
    while (at < tl->count() && tl->itemAt(at)->widget() && tl->itemAt(at)->widget()->property("shelfTitle").toBool())
        ++at;
    W->setProperty("shelfTitle", true);
    tl->insertWidget(at, W);
}

QString TfrmShelfLayoutBase::NodeID(const QTreeWidgetItem* Node)
{
    return Node ? Node->data(0, kIdRole).toString() : QString();
}

int TfrmShelfLayoutBase::NodeSum(const QTreeWidgetItem* Node)
{
    return Node ? Node->data(0, kNodeSumRole).toInt() : 0;
}

QTreeWidgetItem* TfrmShelfLayoutBase::FindStoreNode(const QString& SelfID) const
{
    // Walks the whole tree, so the cost grows with the number of nodes; LoadStoreTree therefore
    // calls it only when the parent changes from one row to the next.
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (NodeID(*it) == SelfID)
            return *it;
    return nullptr;
}

void TfrmShelfLayoutBase::LoadStoreTree(const QString& SelectID)
{
    // TreeReady is down while the tree is being filled and comes up again on both ways out;
    // TreeLoaded comes up only when the rows were read. After a failed query the tree stays empty.
    TreeReady = false;
    TreeView->clear();
    TreeLoaded = false;
    TClientDataSet* ds = Connected(SQLDataSet);
    if (services::ExecSQLInto(ds, QStringLiteral("SELECT * FROM AAAAANN(") + services::Lit(GetOperatorID()) + QStringLiteral(") where deleted = 0"))
        < 0) {
        QApplication::restoreOverrideCursor();
        TreeReady = true;
        return;
    }
    // The root "全部仓库" first; the rows come parents before children.
    auto* root = new QTreeWidgetItem(TreeView, {QStringLiteral("全部仓库")});
    root->setData(0, kIdRole, QStringLiteral("00000"));
    // A sum other than 0 makes the root count as a class, so NodeChosen does not look for a grid
    // of its own.
    root->setData(0, kNodeSumRole, 1);
    QString lastParent;
    QTreeWidgetItem* parent = root;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString self = Text(ds, "SelfID");
        // The root was made by hand above, so its own row is passed over.
        if (self == QLatin1String("00000"))
            continue;
        const QString parentId = Text(ds, "ParentID");
        // Rows with the same parent in succession reuse the node found for the first of them. A
        // parent that is not in the tree puts the row under the root, so the store can still be
        // chosen.
        if (parentId != lastParent) {
            lastParent = parentId;
            parent = FindStoreNode(parentId);
            if (!parent)
                parent = root;
        }
        auto* n = new QTreeWidgetItem(parent, {Text(ds, "LongName")});
        n->setData(0, kIdRole, self);
        n->setData(0, kNodeSumRole, Number(ds, "NodeSum"));
    }
    ds->Close();
    root->setExpanded(true);
    // An empty or unknown SelectID falls back to the root, so there is a current item after a
    // successful load.
    QTreeWidgetItem* select = SelectID.isEmpty() ? root : FindStoreNode(SelectID);
    TreeView->setCurrentItem(select ? select : root);
    TreeLoaded = true;
    TreeReady = true;
}

bool TfrmShelfLayoutBase::LoadStoreSize(const QString& StoreID, int& R, int& C)
{
    // Cleared before the query, so a caller that ignores the result gets a 0 x 0 grid, which draws
    // nothing, and not the size of the store before.
    R = C = 0;
    TClientDataSet* ds = Connected(SQLDataSet);
    if (services::ExecSQLInto(ds, QStringLiteral("select PositionHeight,PositionWidth,LongName from AAAAAEO where SelfID=") + services::Lit(StoreID))
            < 0
        || ds->IsEmpty())
        return false;
    R = Number(ds, "PositionHeight");
    C = Number(ds, "PositionWidth");
    // The label is set here as well, from the store's own record, so a call changes the title
    // besides the two sizes.
    lbStock->setText(Text(ds, "LongName"));
    ds->Close();
    return true;
}

void TfrmShelfLayoutBase::tbDetailClick()
{
    // The flag is turned first and what follows is derived from it. ShowCellWidgets lets each
    // window hide or show its own title widgets; the tree, hidden by InitCapacityColumns, is
    // brought back on the way to the cells.
    m_listMode = !m_listMode;
    ShowCellWidgets(!m_listMode);
    ParentScrollBox->setVisible(!m_listMode);
    MainGrid->setVisible(m_listMode);
    Label3->setVisible(!m_listMode);
    lbStock->setVisible(!m_listMode);
    lblSpeedFind->setVisible(m_listMode);
    edtSpeedFind->setVisible(m_listMode);
    tbTree->setVisible(false);
    if (m_listMode) {
        setWindowTitle(QStringLiteral("仓库容量明细"));
        lblCaption->setText(QStringLiteral("仓库容量明细"));
        tbDetail->setText(QStringLiteral("图形"));
        InitCapacityColumns();
        FillCapacityList();
    } else {
        tbDetail->setText(QStringLiteral("容量明细"));
        TreeView->setVisible(true);
        setWindowTitle(CellCaption());
        lblCaption->setText(CellCaption());
    }
}

void TfrmShelfLayoutBase::InitCapacityColumns()
{
    // The order gives the column IDs 0 to 5, and FillCapacityList writes its texts by the same
    // IDs; a column added here needs its text at the same place there.
    const QStringList captions{QStringLiteral("行号"), QStringLiteral("仓库编号"), QStringLiteral("仓库全名"),
                               PosName + QStringLiteral("数量（高）"), PosName + QStringLiteral("数量（宽）"), PosName + QStringLiteral("总数")};
    MainGrid->ClearData();
    MainGrid->InitColumns(int(captions.size()), {}, captions);
    // The three figure columns are reached by ID and not by position, since the two can differ
    // once columns have been moved.
    for (int i = 3; i <= 5; ++i)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(i))->SetDataTypePro(dpQuantity);
    MainGrid->SetDrawFooter(true);
    TreeView->setVisible(false);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

void TfrmShelfLayoutBase::FillCapacityList()
{
    TClientDataSet* ds = Connected(SQLDataSet);
    // nodesum=0 limits the list to single stores, the nodes NodeChosen draws a grid for. ISNULL
    // makes the total 0 for a store without a size, where the product would otherwise be NULL.
    if (services::ExecSQLInto(ds, QStringLiteral("select *,ISNULL(PositionHeight,0)*ISNULL(PositionWidth,0) SumPositionCount  from AAAAAEO where nodesum=0"))
        != 0)
        return;
    MainGrid->ClearData();
    // At least 28 rows, so a short list still fills the grid: 10 stores give 28 rows, 40 give 42.
    // The data begins in row 1.
    MainGrid->SetRowCount(std::max(28, ds->RecordCount() + 2));
    // A negative round kind means no rounding setting applies, and the number is shown as it is.
    auto figure = [this](int v) { return CapacityRoundKind() < 0 ? QString::number(v) : RoundToKindStr(CapacityRoundKind(), v); };
    int n = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ++n;
        const QStringList texts{QString::number(n), Text(ds, "CodeName"), Text(ds, "LongName"), figure(Number(ds, "PositionHeight")),
                                figure(Number(ds, "PositionWidth")), figure(Number(ds, "SumPositionCount"))};
        for (int c = 0; c < texts.size(); ++c)
            MainGrid->SetCellByColID(c, n, texts.at(c));
    }
    ds->Close();
}

// ================================================================== the setup

TfrmQueryStockCapacitySetup::TfrmQueryStockCapacitySetup()
{
    setObjectName(QStringLiteral("frmQueryStockCapacitySetup"));
    FormTitle = QStringLiteral("货架位置设置");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbSave->setVisible(true);
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    // Makes a size field. The event filter stops typed letters and textChanged redraws the grid,
    // so both fields behave alike; the filter cannot see what a paste brings in, which LivePreview
    // and tbSaveClick check for themselves.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(pnlTitle);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QStringLiteral("先选择左边的仓库再编辑"));
        e->setFixedWidth(50);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { LivePreview(); });
        return e;
    };
    Label1 = new QLabel(QStringLiteral("Y："), pnlTitle);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtHeight = edit("edtHeight");
    Label2 = new QLabel(QStringLiteral("X："), pnlTitle);
    Label2->setObjectName(QStringLiteral("Label2"));
    edtWidth = edit("edtWidth");
    lblXYHint = new QLabel(QStringLiteral("选择左边具体的仓库才能编辑"), pnlTitle);
    lblXYHint->setObjectName(QStringLiteral("lblXYHint"));
    lblXYHint->setStyleSheet(QStringLiteral("color: maroon"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, edtHeight, Label2, edtWidth, lblXYHint})
        insertTitle(w);
}

void TfrmQueryStockCapacitySetup::Prepare(int Module)
{
    RightModule = Module;
    WriteClientIni(GetCaptionKey(), QStringLiteral("True"), QStringLiteral("TreeViewConfig"));
    LoadStoreTree();
    // LoadStoreTree has just made the root current, and a pending timeout would run NodeChosen on
    // it. With the timer stopped the window opens with no node chosen and the fields locked.
    TimerTree->stop();
    setEditing(false);
    tbSave->setEnabled(false);
    SavedHeight = SavedWidth = 0;
    lbStock->setText(QStringLiteral("全部仓库"));
    ApplyRights();
    tbSave->setEnabled(false);
}

void TfrmQueryStockCapacitySetup::ApplyRights()
{
    // Rights only take away here, nothing is enabled. A caller that enables tbSave must therefore
    // do so before this call, as NodeChosen does.
    if (!CheckRight(RightModule, 2, false))
        tbSave->setEnabled(false);
    if (!CheckRight(RightModule, 5, false))
        tbPrint->setEnabled(false);
}

void TfrmQueryStockCapacitySetup::setEditing(bool On)
{
    edtHeight->setEnabled(On);
    edtWidth->setEnabled(On);
}

void TfrmQueryStockCapacitySetup::ShowCellWidgets(bool Show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, edtHeight, Label2, edtWidth})
        w->setVisible(Show);
    tbSave->setVisible(Show);
}

bool TfrmQueryStockCapacitySetup::eventFilter(QObject* Watched, QEvent* E)
{
    if ((Watched == edtHeight || Watched == edtWidth) && E->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(E);
        const QString t = k->text();
        // Editing and moving keys, shortcuts with Ctrl and keys without text pass on to the field.
        // Of the rest only a single digit 0-9 does; another key brings the message and is
        // swallowed by returning true.
        const bool control = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete || k->key() == Qt::Key_Left
            || k->key() == Qt::Key_Right || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
            || (k->modifiers() & Qt::ControlModifier) || t.isEmpty();
        if (!control && !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'))) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("此处只能输入数字"), QStringLiteral("myok"));
            return true;
        }
    }
    return TfrmShelfLayoutBase::eventFilter(Watched, E);
}

void TfrmQueryStockCapacitySetup::BuildCells()
{
    // The old cells go first, because AddCells adds to those already there. With a size of 0 the
    // grid stays empty.
    ParentScrollBox->FreeCells();
    ParentScrollBox->BeginBuild();
    if (Rows > 0 && Columns > 0)
        ParentScrollBox->AddCells(Rows, Columns, CurrentID, TShelfCellGrid::TNaming::Setup);
    ParentScrollBox->EndBuild();
}

void TfrmQueryStockCapacitySetup::LivePreview()
{
    // The fields are disabled while NodeChosen fills them, so its two setText calls do not draw
    // the grid with a new height and an old width.
    if (!edtHeight->isEnabled() || !edtWidth->isEnabled())
        return;
    // Only whole numbers 1-99 redraw (a paste passes the key filter): anything else leaves the
    // grid of the last valid sizes until the next valid one.
    const auto h = shelf::ParseGridSize(edtHeight->text());
    const auto w = shelf::ParseGridSize(edtWidth->text());
    if (!h || !w)
        return;
    Rows = *h;
    Columns = *w;
    BuildCells();
}

// Returns true when the window may go on to Node: nothing was changed, the user declined to save,
// or the save succeeded. False means the save failed and the selection is back on the store being
// edited.
bool TfrmQueryStockCapacitySetup::unsavedSizeCheck(QTreeWidgetItem* Node)
{
    if (lbStock->text().isEmpty() || CurrentID.isEmpty() || Node->text(0) == lbStock->text())
        return true;
    const int h = edtHeight->text().trimmed().toInt(), w = edtWidth->text().trimmed().toInt();
    // The texts are compared besides the numbers, because toInt turns empty or unreadable text
    // into 0. With 8 saved, "08" is the same number but still counts as a change.
    const bool changed = h != SavedHeight || w != SavedWidth || edtHeight->text().trimmed() != QString::number(SavedHeight)
        || edtWidth->text().trimmed() != QString::number(SavedWidth);
    // Empty fields over saved zeros are the state NodeChosen leaves after a class node; there is
    // nothing to save, so no question is asked.
    if (!changed || (edtHeight->text().trimmed().isEmpty() && SavedHeight == 0 && edtWidth->text().trimmed().isEmpty() && SavedWidth == 0))
        return true;
    if (!AskYes(QStringLiteral("系统消息"), QStringLiteral("要保存") + lbStock->text() + QStringLiteral("的高度和宽度吗？")))
        return true;
    // Cleared first, since only a completed save sets it and an earlier success would otherwise
    // still be standing.
    SaveSucceeded = false;
    tbSaveClick();
    if (SaveSucceeded)
        return true;
    // With signals blocked, going back in the tree does not count as a new choice. Stopping the
    // timer drops a choice that was already waiting.
    const QSignalBlocker block(TreeView);
    if (QTreeWidgetItem* back = FindStoreNode(CurrentID))
        TreeView->setCurrentItem(back);
    TimerTree->stop();
    return false;
}

void TfrmQueryStockCapacitySetup::NodeChosen(QTreeWidgetItem* Node)
{
    if (NodeSum(Node) != 0) {
        // Read before the fields are locked on the next line. Only fields that were open can hold
        // unsaved sizes, so going from class to class asks nothing.
        const bool wasEditing = edtHeight->isEnabled();
        setEditing(false);
        tbSave->setEnabled(false);
        if (wasEditing && !unsavedSizeCheck(Node))
            return;
        ParentScrollBox->FreeCells();
        CurrentID = NodeID(Node);
        lbStock->setText(Node->text(0));
        edtHeight->clear();
        edtWidth->clear();
        SavedHeight = SavedWidth = 0;
        return;
    }
    // Must come before CurrentID, the label and the fields change, as both the question and the
    // save still use those of the old store.
    if (!unsavedSizeCheck(Node))
        return;
    tbSave->setEnabled(true);
    // Locked until the new sizes are in the fields and the cells are drawn, which keeps
    // LivePreview out; BuildCells then draws the grid once.
    setEditing(false);
    CurrentID = NodeID(Node);
    lbStock->setText(Node->text(0));
    ParentScrollBox->FreeCells();
    LoadStoreSize(CurrentID, Rows, Columns);
    edtHeight->setText(QString::number(Rows));
    edtWidth->setText(QString::number(Columns));
    SavedHeight = Rows;
    SavedWidth = Columns;
    BuildCells();
    setEditing(true);
    // Comes last, as it may take back the tbSave enabled above.
    ApplyRights();
}

bool TfrmQueryStockCapacitySetup::tbSaveClick()
{
    // Refuses the save: shows the message, opens the fields again, which a move to a class node
    // has locked by then, and puts the cursor in the height. Its false is passed on as the result
    // of the save.
    auto warn = [this](const QString& message) {
        ShowMsg(QStringLiteral("系统提示"), message, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        setEditing(true);
        edtHeight->setFocus();
        return false;
    };
    const QString h = edtHeight->text().trimmed(), w = edtWidth->text().trimmed();
    if (h.isEmpty() || h == QLatin1String("0"))
        return warn(QStringLiteral("请输入") + PosName + QStringLiteral("的高度！"));
    if (w.isEmpty() || w == QLatin1String("0"))
        return warn(QStringLiteral("请输入") + PosName + QStringLiteral("的宽度！"));
    if (CurrentID.isEmpty())
        return warn(QStringLiteral("请选择仓库！"));
    if (CurrentID == QLatin1String("00000"))
        return warn(QStringLiteral("不能设置全部仓库的容量！"));
    // A typed or pasted size must be a whole number the grid can hold.
    const auto height = shelf::ParseGridSize(h), width = shelf::ParseGridSize(w);
    if (!height)
        return warn(PosName + QStringLiteral("的高度只能是1到%1之间的整数！").arg(shelf::MaxGridSize));
    if (!width)
        return warn(PosName + QStringLiteral("的宽度只能是1到%1之间的整数！").arg(shelf::MaxGridSize));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // arg works on the literal alone and the store is appended afterwards, so a percent sign in
    // its ID is not taken for a place marker.
    const int result = services::ExecSQLOnly(QStringLiteral("Update AAAAAEO Set PositionHeight=%1,PositionWidth=%2  Where SelfID=")
                                                 .arg(*height)
                                                 .arg(*width)
                                             + services::Lit(CurrentID));
    QApplication::restoreOverrideCursor();
    if (result < 0)
        return false;
    // The saved sizes move only after the update went through, so after a failure unsavedSizeCheck
    // still sees the change.
    SavedHeight = *height;
    SavedWidth = *width;
    ShowMsg(QStringLiteral("系统消息"), QStringLiteral("仓库容量保存成功！"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
    SaveSucceeded = true;
    return true;
}

TfrmQueryStockCapacitySetup* ShowStockCapacitySetup(int RightModule)
{
    auto* f = new TfrmQueryStockCapacitySetup;
    f->Prepare(RightModule);
    ShowMdiChild(f);
    return f;
}

// ================================================================== the stock view

TfrmQueryGraphPositionCapacity::TfrmQueryGraphPositionCapacity()
{
    setObjectName(QStringLiteral("frmQueryGraphPositionCapacity"));
    FormTitle = PosName + QStringLiteral("库存图形查询");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbRefresh->setVisible(true);
    ClassCheck = new QCheckBox(QStringLiteral("显示父类包含的所有仓库") + PosName, pnlTitle);
    ClassCheck->setObjectName(QStringLiteral("ClassCheck"));
    insertTitle(ClassCheck);
    // clicked fires on the user's click and not on setChecked, so setting the box from code does
    // not redraw.
    connect(ClassCheck, &QCheckBox::clicked, this, [this] { ClassCheckClick(); });
    ParentScrollBox->setToolTip(QStringLiteral("双击查看") + PosName + QStringLiteral("商品明细"));
    connect(ParentScrollBox, &TShelfCellGrid::cellDoubleClicked, this, &TfrmQueryGraphPositionCapacity::CellDblClick);
    LoadCompanyList(QString());
    // Connected after LoadCompanyList, so filling the box refreshes nothing; Opened holds back
    // further changes until Prepare is done.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
}

QString TfrmQueryGraphPositionCapacity::CellCaption() const
{
    return PosName + QStringLiteral("库存图形查询");
}

void TfrmQueryGraphPositionCapacity::Prepare(int Module)
{
    RightModule = Module;
    WriteClientIni(GetCaptionKey(), QStringLiteral("True"), QStringLiteral("TreeViewConfig"));
    // The tree loads whatever the NoBaseTree setting says: without it no store could be chosen.
    LoadStoreTree();
    TimerTree->stop();
    lbStock->clear();
    Opened = true;
}

void TfrmQueryGraphPositionCapacity::ShowCellWidgets(bool Show)
{
    ClassCheck->setVisible(Show);
}

void TfrmQueryGraphPositionCapacity::NodeChosen(QTreeWidgetItem* Node)
{
    ClassMode = false;
    CurrentID = NodeID(Node);
    // DrawStore adds to what is there, so the cells of the node before must go first.
    ParentScrollBox->FreeCells();
    if (NodeSum(Node) != 0) {
        // Without the tick a class shows only its name and an empty grid; with it, its stores are
        // drawn one below the other.
        if (ClassCheck->isChecked()) {
            ClassMode = true;
            DrawClassStores(CurrentID);
        }
        lbStock->setText(Node->text(0));
        return;
    }
    lbStock->setText(Node->text(0));
    LoadStoreSize(CurrentID, Rows, Columns);
    DrawStore(CurrentID, Rows, Columns, 0);
}

void TfrmQueryGraphPositionCapacity::ClassCheckClick()
{
    QTreeWidgetItem* node = TreeView->currentItem();
    // The tick matters only for a class; the drawing of a single store is left as it is.
    if (!node || NodeSum(node) == 0) {
        ClassMode = false;
        return;
    }
    NodeChosen(node);
    // The node has just been drawn, and a waiting timeout would draw it a second time.
    TimerTree->stop();
}

void TfrmQueryGraphPositionCapacity::DrawStore(const QString& StoreID, int R, int C, int BlockOffset)
{
    if (R <= 0 || C <= 0)
        return;
    // Cells and labels go into one build, so they are laid out together at its end. The index from
    // AddCells ties the labels to this store's cells when others were drawn before it.
    ParentScrollBox->BeginBuild();
    const int first = ParentScrollBox->AddCells(R, C, StoreID, TShelfCellGrid::TNaming::View, BlockOffset);
    PlaceWareLabels(StoreID, R, C, first);
    ParentScrollBox->EndBuild();
}

void TfrmQueryGraphPositionCapacity::PlaceWareLabels(const QString& StoreID, int R, int C, int FirstCell)
{
    QString company;
    GetCompanyID(company);
    // No company, or the root "00000", means the stock of every company: the pattern becomes "%%".
    // Otherwise the ID is a prefix, so "00001" also takes in the IDs that begin with it.
    if (company.trimmed().isEmpty() || company == QLatin1String("00000"))
        company = QStringLiteral("%");
    TClientDataSet* ds = Connected(QueryDataSet);
    // The grouping folds repeated stock records of a ware on a position into one row. The order by
    // X and Y is needed by shelf::PlaceWareLabels, which finds a cell's further wares only when
    // they follow each other.
    const QString sql = QStringLiteral("SELECT WareID,W.Longname,W.PositionID,CapacityX,CapacityY FROM AAAAAEY SW, AAAAADI P,AAAAAFT W WHERE "
                                       "SW.PositionID=P.SelfID And SW.WareID=W.SelfID  and SW.StockID=")
        + services::Lit(StoreID) + QStringLiteral(" and SW.CompanyID LIKE ") + services::Lit(company + QLatin1Char('%'))
        + QStringLiteral(" group by WareID,W.Longname,W.PositionID,CapacityX,CapacityY order by CapacityX,CapacityY");
    if (services::ExecSQLInto(ds, sql) != 0)
        return;
    QList<shelf::TWareRow> rows;
    for (ds->First(); !ds->Eof(); ds->Next())
        rows.append({Number(ds, "CapacityX"), Number(ds, "CapacityY"), Text(ds, "Longname")});
    ds->Close();
    // FirstCell is already in each label's CellIndex, so the labels of a second or third store
    // land on their own cells.
    for (const shelf::TWareLabel& l :
         shelf::PlaceWareLabels(rows, R, C, FirstCell, QStringLiteral("双击查看") + PosName + QStringLiteral("商品明细")))
        ParentScrollBox->AddWareLabel(l.First, l.CellIndex, l.Caption, l.Hint);
}

void TfrmQueryGraphPositionCapacity::DrawClassStores(const QString& ClassID)
{
    TClientDataSet* ds = Connected(SQLDataSet);
    // ParentID takes the direct children of the class only; stores deeper in the tree are not
    // drawn.
    if (services::ExecSQLInto(ds, QStringLiteral("SELECT * FROM AAAAANN(") + services::Lit(GetOperatorID()) + QStringLiteral(") where ParentID = ")
                                      + services::Lit(ClassID) + QStringLiteral(" and deleted =0"))
        != 0)
        return;
    // Sizes are collected for all children before drawing, since a store's offset depends on the
    // heights of those above it. One without a grid stays in the list, which keeps the indexes of
    // stores and offsets the same.
    QList<QPair<QString, QPair<int, int>>> stores;
    for (ds->First(); !ds->Eof(); ds->Next())
        stores.append({Text(ds, "SelfID"), {Number(ds, "PositionHeight"), Number(ds, "PositionWidth")}});
    ds->Close();
    QList<QPair<int, int>> sizes;
    for (const auto& s : stores)
        sizes.append(s.second);
    const QList<int> offsets = shelf::BlockOffsets(sizes);
    const QString name = lbStock->text();
    for (int i = 0; i < stores.size(); ++i)
        DrawStore(stores.at(i).first, stores.at(i).second.first, stores.at(i).second.second, offsets.at(i));
    lbStock->setText(name);
}

void TfrmQueryGraphPositionCapacity::Rebuild()
{
    ParentScrollBox->FreeCells();
    // Class mode queries the stores and their sizes again; a single store is drawn with the Rows
    // and Columns its NodeChosen loaded. The ware labels are queried anew in both cases.
    if (ClassMode)
        DrawClassStores(CurrentID);
    else if (!CurrentID.isEmpty())
        DrawStore(CurrentID, Rows, Columns, 0);
}

void TfrmQueryGraphPositionCapacity::CellDblClick(TShelfCell* Cell, QWidget* Source)
{
    QWidget* control = Source ? Source : Cell;
    // The position comes from the hint of the control that was hit, which begins with "(x,y)" on
    // cells and ware labels alike. A hint of another form ends the call.
    const auto xy = shelf::CellOfHint(control->toolTip());
    if (!xy)
        return;
    // With the tick several stores may be in sight, so the store is read from the control's own
    // name: "pla12bc00001d" gives "00001".
    const QString store = ClassCheck->isChecked() ? shelf::StoreOfName(control->objectName()) : CurrentID;
    QString company;
    GetCompanyID(company);
    ShowPositionWareDetail(xy->x(), xy->y(), store, company);
}

bool TfrmQueryGraphPositionCapacity::event(QEvent* e)
{
    // Cells are freed and redrawn from the event loop here, not inside the signal of the control
    // that asked for the refresh.
    if (e->type() == QueryRefreshEvent) {
        Rebuild();
        return true;
    }
    return TfrmShelfLayoutBase::event(e);
}

TfrmQueryGraphPositionCapacity* ShowGraphPositionCapacity(int RightModule)
{
    auto* f = new TfrmQueryGraphPositionCapacity;
    f->Prepare(RightModule);
    ShowMdiChild(f);
    return f;
}
