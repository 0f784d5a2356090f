/*
 * Holds the whole partner tree in QueryDataSet and shows one slice of it at a time. LoadData
 * fetches the rows; after that, walking the levels, choosing a tree node, a partner or a balance
 * filter just sets BaseFilter and refills the grid through TryApplyFilter, with no new fetch. Each
 * filled row keeps its SelfID and NodeSum in the link grid, and the row actions and the level
 * changes work from those cells. A level change first resets the balance filter, and
 * m_levelCondition remembers the level without that filter. PrepareOpening has to run before the
 * first load, as it sets up the columns.
 */
#include "uPartnerLevelQuery.h"
#include "ClientDataSet.h"
#include "uBasicInfoMemo.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uPartnerBalanceRules.h"
#include "uQueryClientReceivePayCheck.h"
#include "uQueryComeAndGoClientCollate.h"
#include "uFilterQueryDefine.h"
#include "uQueryLogic.h"
#include "uQueryStockShared.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

using namespace partnerbalance;

// Declared by hand, so a change of their parameters shows up at link time and not here. TreeDown
// and TreeChosen push a position, TreeUp pops one.
void PushGridPosition(TStringExGrid* g);
void PopGridPosition(TStringExGrid* g);

namespace {
// Link grid columns: TryApplyFilter writes them, RowID and RowNodeSum read them back.
enum { lSelfID = 0, lNodeSum = 1 };
} // namespace

TfrmPartnerLevelQuery::TfrmPartnerLevelQuery()
{
    QueryOptions = 0;
    ShowDataSet = QueryDataSet;
    tbSelect->ShowAs(QStringLiteral("选择"));
    tbClient->ShowAs(QStringLiteral("往来单位"));
    tbBalance->ShowAs(QStringLiteral("往来对账"));
    for (TTBItem* i : {tbMemo, tbRefresh, tbExit})
        i->setVisible(true);
    Label1 = new QLabel(QStringLiteral("过滤"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(BalanceFilterItems());
    // Inserting at count() - 1 keeps the layout's last item last and the two widgets in list
    // order: with 4 items the label goes to index 3, then, with 5, the combo to index 4.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{Label1, ComboBox1})
            tl->insertWidget(tl->count() - 1, w);
    connect(tbSelect, &QAction::triggered, this, [this] { TreeDown(); });
    connect(tbClient, &QAction::triggered, this, [this] { tbClientClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbBalance, &QAction::triggered, this, [this] { tbBalanceClick(); });
    connect(tbCheck, &QAction::triggered, this, [this] { tbCheckClick(); });
    connect(tbMemo, &QAction::triggered, this, [this] { tbMemoClick(); });
    // Connected after addItems, so filling the list triggers nothing. m_settingCombo silences the
    // resets made by code, which would otherwise refill the grid a second time.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_settingCombo && Opened)
            BalanceFilterChanged();
    });
    // Another company needs other rows from the server, hence a posted reload and not a mere
    // change of filter. Filling the company list before Opened is set starts no load.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    // After the base's deferred tree selection.
    connect(TimerTree, &QTimer::timeout, this, [this] { TreeChosen(); });
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) { gridKeyDown(Key); };
    // A right click on the header rows is left alone; from the first data row downwards it walks
    // up.
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::RightButton && MainGrid->MouseCoord(x, y).Y >= MainGrid->FixedRows())
            TreeUp();
    };
    MainGrid->OnDblClick = [this] { TreeDown(); };
    resize(1300, 600);
}

// The columns must exist before the saved layout is applied to them.
void TfrmPartnerLevelQuery::PrepareOpening()
{
    LoadCompanyList(QString());
    PrepareGrid();
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    QApplication::processEvents();
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('B'), QString());
    GridPosStack(MainGrid, QStringLiteral("INIT"));
}

// Key is a reference: the keys handled here are set to 0, the others go on unchanged.
void TfrmPartnerLevelQuery::gridKeyDown(int& Key)
{
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Key = 0; TreeDown(); break;
    case Qt::Key_Escape: Key = 0; TreeUp(); break;
    case Qt::Key_F5: Key = 0; PostRefresh(); break;
    default: break;
    }
}

// Empty without a link grid or for an unfilled row; callers take an empty id as "no partner here".
QString TfrmPartnerLevelQuery::RowID(int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lSelfID, Row).trimmed() : QString();
}

int TfrmPartnerLevelQuery::RowNodeSum(int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lNodeSum, Row).trimmed().toInt() : 0;
}

// The fill numbers column 0 for data rows alone, so this tells them from the blank rows that
// GridRows adds below.
bool TfrmPartnerLevelQuery::RowHasNumber(int Row) const { return !MainGrid->GetCellByColID(0, Row).trimmed().isEmpty(); }

QString TfrmPartnerLevelQuery::RowName(int Row) const { return MainGrid->GetCellByColID(2, Row); }

QString TfrmPartnerLevelQuery::CompanyFilter() const
{
    QString id;
    GetCompanyID(id);
    return id;
}

// A linear search among the rows the current filter lets through. It moves the dataset's cursor,
// and after a miss the cursor stands at the end.
bool TfrmPartnerLevelQuery::LocateRow(int Row)
{
    const QString id = RowID(Row);
    if (id.isEmpty() || !QueryDataSet->Active())
        return false;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        if (FieldText(QueryDataSet, "SelfID") == id)
            return true;
    return false;
}

void TfrmPartnerLevelQuery::resetBalanceFilter()
{
    m_settingCombo = true;
    ComboBox1->setCurrentIndex(0);
    m_settingCombo = false;
}

// Reloading keeps ClientFilter and AreaFilter but leaves the level walked to. The old filter and
// parameters are cleared before FetchRows so that they can't affect the new rows. True means the
// rows were fetched, even if the condition then keeps none of them.
bool TfrmPartnerLevelQuery::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->SetFiltered(false);
    resetBalanceFilter();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    try {
        if (!FetchRows())
            return false;
    } catch (const std::exception&) {
        return false;
    }
    Level = 1;
    // Opened for one partner (a bill's linked query): that partner wherever it stands in the tree.
    const bool fixed = !FilterValue.trimmed().isEmpty() && ClientFilter.isEmpty() && AreaFilter.isEmpty();
    // FilterValue counts just while the dialog has set neither partner nor area. With FilterValue
    // 0000100002 and both empty, the condition is SelfID='0000100002'; once an area is chosen,
    // PartnerCondition takes over.
    m_levelCondition = BaseFilter = fixed ? IdEquals(QStringLiteral("SelfID"), FilterValue.trimmed()) : PartnerCondition(ClientFilter, AreaFilter);
    TryApplyFilter();
    return true;
}

// Returns before touching the grid when the dataset is closed or the base step fails, so the
// earlier rows stay.
bool TfrmPartnerLevelQuery::TryApplyFilter()
{
    if (!QueryDataSet->Active())
        return false;
    if (!TfrmBaseQueryForm::TryApplyFilter())
        return false;
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    TStringExGridCore* link = MainGrid->LinkGrid();
    int row = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++row;
        // Grows the grid ahead of the data, with one spare row: at row 5 with 6 rows (header
        // included) it becomes 7. GridRows sets the final count after the loop.
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        const int nodes = int(FieldFloat(QueryDataSet, "NodeSum"));
        MainGrid->SetCellByColID(0, row, RowNoText(row, nodes > 0));
        if (link) {
            link->SetCells(lSelfID, row, FieldText(QueryDataSet, "SelfID"));
            link->SetCells(lNodeSum, row, QString::number(nodes));
        }
        WriteRow(row);
    }
    MainGrid->SetRowCount(GridRows(row));
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return row > 0;
}

void TfrmPartnerLevelQuery::ShowLevel(const QString& Condition)
{
    m_levelCondition = Condition;
    ShowCondition(Condition);
}

// Leaves m_levelCondition alone, which lets BalanceFilterChanged add a filter without losing the
// level beneath it.
void TfrmPartnerLevelQuery::ShowCondition(const QString& Condition)
{
    BaseFilter = Condition;
    TryApplyFilter();
    if (MainGrid->RowCount() > 1)
        MainGrid->SetRow(1);
}

// A numbered row with nothing below it opens its account books instead of an empty level.
void TfrmPartnerLevelQuery::TreeDown()
{
    const int row = MainGrid->Row();
    if (!RowHasNumber(row))
        return;
    if (RowNodeSum(row) <= 0) {
        tbDetailClick();
        return;
    }
    // Read before ShowLevel, which refills the grid and overwrites this row's cells.
    const QString id = RowID(row);
    resetBalanceFilter();
    PushGridPosition(MainGrid);
    ShowLevel(ChildrenOf(id) + PartnerSuffix(ClientFilter, AreaFilter));
    ++Level;
    if (QTreeWidgetItem* n = FindTreeNode(id, QStringLiteral("SelfID"))) {
        // Blocked so that moving the tree's selection along isn't taken for a user's choice of a
        // node.
        const QSignalBlocker quiet(TreeView);
        TreeView->setCurrentItem(n);
    }
}

void TfrmPartnerLevelQuery::TreeUp()
{
    if (Level <= 1)
        return;
    const QString first = RowID(1);
    if (first.size() <= 5) {
        close();
        return;
    }
    // Each level adds 5 characters to an id. From a first row 000010000200003 the result is 00001,
    // whose children have 10 characters; from a first row of 10 characters it is 00000, the top
    // level.
    const QString up = GrandParentOf(first);
    resetBalanceFilter();
    ShowLevel((RowHasNumber(1) ? ChildrenOf(up) : ChildrenOf(QStringLiteral("00000"))) + PartnerSuffix(ClientFilter, AreaFilter));
    // Popped after ShowLevel, since that puts the grid on row 1 and would undo the restored
    // position.
    PopGridPosition(MainGrid);
    --Level;
    if (QTreeWidgetItem* n = FindTreeNode(up, QStringLiteral("SelfID"))) {
        const QSignalBlocker quiet(TreeView);
        TreeView->setCurrentItem(n);
    }
}

// Runs from TimerTree, by which time the form may be unopened or the tree hidden or empty; each of
// these ends it.
void TfrmPartnerLevelQuery::TreeChosen()
{
    QTreeWidgetItem* n = TreeView->currentItem();
    if (!Opened || TreeView->isHidden() || TreeView->topLevelItemCount() == 0 || !n)
        return;
    const TTreeIDRec rec = NodeRec(n);
    if (rec.SelfID.isEmpty())
        return;
    resetBalanceFilter();
    QString c = ChildrenOf(rec.SelfID);
    if (!AreaFilter.isEmpty())
        c += QStringLiteral(" and ") + IdEquals(QStringLiteral("AreaID"), AreaFilter);
    PushGridPosition(MainGrid);
    ShowLevel(c);
    // The tree's root (every partner) is depth 0; the rows under a node stand one level below it.
    int depth = 0;
    for (QTreeWidgetItem* p = n->parent(); p; p = p->parent())
        ++depth;
    // The root gives Level 1, where TreeUp does nothing; a class right under the root gives 2.
    Level = depth + 1;
}

void TfrmPartnerLevelQuery::BalanceFilterChanged()
{
    // The level is read off the first row: 0000100002 gives the children of 00001, while a
    // 5-character id gives the top level.
    QString c = RowID(1).size() > 5 ? ChildrenOf(ParentOf(RowID(1))) : ChildrenOf(QStringLiteral("00000"));
    if (!ClientFilter.isEmpty() || !AreaFilter.isEmpty())
        c = PartnerCondition(ClientFilter, AreaFilter);
    // A filter that emptied the grid leaves no first row to tell the level by: the level stays.
    if (RowID(1).isEmpty())
        c = m_levelCondition;
    // ShowCondition, not ShowLevel: m_levelCondition must stay free of the balance filter, or
    // successive choices would pile up. Item 0 appends nothing and so brings the whole level back.
    ShowCondition(c + BalanceFilterCondition(ComboBox1->currentIndex(), OpeningFields()));
}

// Cancelling the dialog leaves both filters as they were. The new condition works on the rows
// already fetched.
void TfrmPartnerLevelQuery::tbClientClick()
{
    QString client, area;
    if (!ShowFilterQueryDefine(client, area))
        return;
    ClientFilter = client;
    AreaFilter = area;
    resetBalanceFilter();
    ShowLevel(PartnerCondition(ClientFilter, AreaFilter));
    if (RowHasNumber(1))
        Level = 1;
    // Sets the columns up again, so the rows are filled once more after it.
    PrepareGrid();
    TryApplyFilter();
}

// Comes from the toolbar for the current row, classes included, and from TreeDown for a row
// without children.
void TfrmPartnerLevelQuery::tbDetailClick()
{
    const int row = MainGrid->Row();
    ShowPartnerBookChoice(Module, RowName(row), RowID(row), CompanyFilter(), tbDetail->text());
}

void TfrmPartnerLevelQuery::tbBalanceClick()
{
    const int row = MainGrid->Row();
    if (!RowHasNumber(row) || RowID(row).isEmpty())
        return;
    // A statement belongs to a single partner, so a class (NodeSum above 0) is turned away with a
    // message.
    if (RowNodeSum(row) > 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("往来对账必须选择一个单位, 现在选择的是某一类单位!"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return;
    }
    // Opened under 437 whatever this form's own Module is.
    ShowQueryComeAndGoClientCollate(437, RowID(row), CompanyFilter(), QString());
}

void TfrmPartnerLevelQuery::tbCheckClick()
{
    const int row = MainGrid->Row();
    if (!RowHasNumber(row) || RowID(row).isEmpty())
        return;
    // 0 ends it; 1 lists from the root 00000, another choice from the current row.
    const int choice = SelectListOption(5, RowName(row));
    if (choice == 0)
        return;
    ShowQueryClientReceivePayCheck(Module, choice == 1 ? QStringLiteral("00000") : RowID(row), QueryDataSet, CompanyFilter());
}

void TfrmPartnerLevelQuery::tbMemoClick()
{
    const QString id = RowID(MainGrid->Row());
    if (id.isEmpty())
        return;
    TMemoReturn memo;
    SelectMemo(id, QString(), QString(), memo);
}

// PostRefresh ends up here, so F5 and a change of company both return to the top of the partner
// condition with the balance filter reset.
bool TfrmPartnerLevelQuery::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        LoadData();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}
