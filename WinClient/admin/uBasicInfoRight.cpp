/*
 * Lets an operator set, person by person, which master-data records a staff member may see, add,
 * change or delete. The staff list hands the chosen person's id and the table picked in its combo
 * box to a modal dialog. There the table choice rebuilds a record tree, the current node decides
 * which flags are read, and a click on a box sends the node's whole flag set to the server at
 * once. The dialog's reads share DataModule1->QueryDataSet2 through one helper; its writes go
 * through the SetRecordRights call.
 */
#include "uBasicInfoRight.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAdminData.h"
#include "uDataModule.h"
#include "uResultCode.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kRecordRightsModule = 575;
// Serves both as the start node of the staff list and as the id of the tree node that stands for a
// whole table.
const QString kRoot = QStringLiteral("00000");

// Runs a query on the shared QueryDataSet2 and returns its rows as a detached list. Ok is false
// without a data module or when ExecSQLInto returns a negative value; an empty list with Ok true
// means that no row matched.
QList<QVariantMap> sqlRows(const QString& Sql, bool& Ok)
{
    Ok = false;
    if (!DataModule1)
        return {};
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    Ok = services::ExecSQLInto(ds, Sql) >= 0;
    // The rows are taken out before Close, so the caller's list does not depend on the dataset,
    // which the next query uses again.
    QList<QVariantMap> rows = RowsOf(ds);
    ds->Close();
    return rows;
}

} // namespace

// ---- the per-person dialog -----------------------------------------------------------------------

TfrmBasicInfoRightSet::TfrmBasicInfoRightSet(const QString& PersonID, QWidget* Parent) : TfrmBaseEditForm(Parent), m_person(PersonID.trimmed())
{
    setObjectName(QStringLiteral("frmBasicInfoRightSet"));
    setWindowTitle(QStringLiteral("基本信息权限设置"));
    auto* v = new QVBoxLayout(this);
    lblPerson = new QLabel(this);
    cmbBasicTbl = new QComboBox(this);
    cmbBasicTbl->addItems(RecordRightCaptions());
    auto* top = new QHBoxLayout;
    top->addWidget(lblPerson, 1);
    top->addWidget(new QLabel(QStringLiteral("基本资料选择"), this));
    top->addWidget(cmbBasicTbl);
    v->addLayout(top);
    TreeView = new QTreeWidget(this);
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(TreeView, 1);
    auto* boxes = new QHBoxLayout;
    chbQuery = new QCheckBox(QStringLiteral("查看"), this);
    chbAdd = new QCheckBox(QStringLiteral("增加"), this);
    chbModify = new QCheckBox(QStringLiteral("修改"), this);
    chbDelete = new QCheckBox(QStringLiteral("删除"), this);
    chbData = new QCheckBox(QStringLiteral("查看库存"), this);
    for (QCheckBox* b : {chbQuery, chbAdd, chbModify, chbDelete, chbData}) {
        b->setChecked(true);
        boxes->addWidget(b);
        // The clicked signal comes from the user's action and not from setChecked, so LoadFlags
        // can set the boxes without storing anything. Using toggled here would write rights back
        // each time a node is selected.
        connect(b, &QCheckBox::clicked, this, [this, b] { FlagClicked(b); });
    }
    boxes->addStretch();
    btnCancel = new QPushButton(QStringLiteral("返回"), this);
    boxes->addWidget(btnCancel);
    v->addLayout(boxes);
    resize(460, 520);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after addItems, because filling the empty combo box already moves its index to 0
    // and would otherwise start a tree load inside the constructor.
    connect(cmbBasicTbl, &QComboBox::currentIndexChanged, this, [this](int i) { SelectTable(i); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { LoadFlags(); });
    FormCreate();
}

// With nothing selected the index is -1, for which value() gives an empty string and not an error.
QString TfrmBasicInfoRightSet::table() const { return RecordRightTables().value(cmbBasicTbl->currentIndex()); }

// The record id that BuildTree stored in the item's user role; empty when the tree has no current
// item, which the callers treat as "no node".
QString TfrmBasicInfoRightSet::NodeID() const
{
    QTreeWidgetItem* n = TreeView->currentItem();
    return n ? n->data(0, Qt::UserRole).toString() : QString();
}

// Reads the name through the staff rows selected for the current operator, not from the whole
// table. A failed query and a person outside those rows both give false and leave the label as it
// was.
bool TfrmBasicInfoRightSet::LoadPerson()
{
    bool ok = false;
    const QList<QVariantMap> rows = sqlRows(QStringLiteral("SELECT LongName FROM AAAAAND(%1) WHERE SelfID = %2")
                                                .arg(services::Lit(GetOperatorID()), services::Lit(m_person)),
                                            ok);
    if (!ok || rows.isEmpty())
        return false;
    lblPerson->setText(QStringLiteral("职员名称： ") + rows.first().value(QStringLiteral("LongName")).toString());
    return true;
}

// Brings the combo box, the tree and the flags into line with one table. With the combo at 0,
// SelectTable(3) only sets the index; the signal calls SelectTable(3) again, which now finds the
// index equal and does the work. The outer call then returns, so the tree is built once. When the
// index already matches no signal would come, so the work is done directly.
void TfrmBasicInfoRightSet::SelectTable(int Index)
{
    if (cmbBasicTbl->currentIndex() != Index) {
        cmbBasicTbl->setCurrentIndex(Index);   // comes back here through the signal
        return;
    }
    // The stock right belongs to the warehouse table alone, so its box is hidden for the other
    // tables.
    chbData->setVisible(table() == QLatin1String("AAAAAEO"));
    BuildTree();
    LoadFlags();
}

// Builds the tree in two passes: first an item for each row, then the links between them. A child
// may therefore come before its parent in the query's result and still find it.
void TfrmBasicInfoRightSet::BuildTree()
{
    // Clearing and selecting would each fire currentItemChanged and query the flags. With the
    // signals blocked, SelectTable loads them once afterwards; another caller must call LoadFlags
    // itself.
    const QSignalBlocker block(TreeView);
    TreeView->clear();
    bool ok = false;
    const QList<QVariantMap> rows = sqlRows(RecordTreeSql(cmbBasicTbl->currentIndex()), ok);
    QHash<QString, QTreeWidgetItem*> byId;
    QList<QPair<QTreeWidgetItem*, QString>> made;
    for (const QVariantMap& r : rows) {
        const QString id = r.value(QStringLiteral("SelfID")).toString().trimmed();
        auto* n = new QTreeWidgetItem({r.value(QStringLiteral("LongName")).toString()});
        n->setData(0, Qt::UserRole, id);
        byId.insert(id, n);
        made << qMakePair(n, r.value(QStringLiteral("ParentID")).toString().trimmed());
    }
    // A tree without its root row gets one: "00000" stands for the whole table.
    QTreeWidgetItem* root = byId.value(kRoot);
    // Member cards get no added root, so their member types, whose parent id is "0", stay at the
    // top level.
    if (!root && cmbBasicTbl->currentIndex() != kMemberCardTableIndex) {
        root = new QTreeWidgetItem({cmbBasicTbl->currentText()});
        root->setData(0, Qt::UserRole, kRoot);
        TreeView->addTopLevelItem(root);
    }
    for (const auto& [n, parent] : made) {
        // The root never looks for a parent, so it cannot become a child of another row or of
        // itself. Any other row whose parent is not in the result, for example because the parent
        // is marked deleted, goes under the root, or to the top level when there is none.
        QTreeWidgetItem* p = n == root ? nullptr : byId.value(parent);
        if (p)
            p->addChild(n);
        else if (root && n != root)
            root->addChild(n);
        else
            TreeView->addTopLevelItem(n);
    }
    if (TreeView->topLevelItemCount() > 0) {
        TreeView->topLevelItem(0)->setExpanded(true);
        // Selecting the first top node gives LoadFlags and SaveFlags a node to work on right after
        // a table change.
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
    }
}

// Shows the stored rights of the current node. The flags start as true, so a node without a stored
// row appears with all boxes ticked: a missing row means that everything is allowed.
void TfrmBasicInfoRightSet::LoadFlags()
{
    TRecordFlags f;
    const QString node = NodeID();
    if (!node.isEmpty()) {
        bool ok = false;
        const QList<QVariantMap> rows = sqlRows(RecordFlagsSql(m_person, table(), node), ok);
        if (!rows.isEmpty()) {
            const QVariantMap& r = rows.first();
            // Once a row exists, just the value 1 ticks a box; a null converts to 0 and leaves it
            // unticked.
            f.Query = r.value(QStringLiteral("CanQuery")).toInt() == 1;
            f.Add = r.value(QStringLiteral("CanAdd")).toInt() == 1;
            f.Modify = r.value(QStringLiteral("CanModify")).toInt() == 1;
            f.Delete = r.value(QStringLiteral("CanDelete")).toInt() == 1;
            f.Data = r.value(QStringLiteral("CanData")).toInt() == 1;
        }
    }
    chbQuery->setChecked(f.Query);
    chbAdd->setChecked(f.Add);
    chbModify->setChecked(f.Modify);
    chbDelete->setChecked(f.Delete);
    // Set even while the box is hidden, because SaveFlags sends its state for every table and so
    // passes the loaded value back unchanged.
    chbData->setChecked(f.Data);
}

// Unticking "查看" on a warehouse stores 0 for all five rights, and ticking it stores 1 for all
// five. A click on one of the other boxes changes that box alone and leaves "查看" as it is.
void TfrmBasicInfoRightSet::FlagClicked(QCheckBox* Box)
{
    if (Box == chbQuery) {
        // Repainting is held back so that the boxes change together on the screen.
        setUpdatesEnabled(false);
        for (QCheckBox* b : {chbAdd, chbModify, chbDelete})
            b->setChecked(chbQuery->isChecked());
        // A hidden stock box keeps its loaded value, since the user could not see it change.
        if (chbData->isVisible())
            chbData->setChecked(chbQuery->isChecked());
        setUpdatesEnabled(true);
    }
    SaveFlags();
}

// Sends all five flags of the current node, not just the box that was clicked. A table and a node
// must be selected; otherwise the user gets a warning and nothing is sent.
bool TfrmBasicInfoRightSet::SaveFlags()
{
    if (cmbBasicTbl->currentIndex() < 0) {
        ShowMsg(QStringLiteral("系统提示"), QStringLiteral("请选择基本资料"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        return false;
    }
    const QString node = NodeID();
    if (node.isEmpty()) {
        ShowMsg(QStringLiteral("系统提示"), QStringLiteral("没有记录被选中"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        return false;
    }
    // One server call whatever the size of the subtree.
    int result = -9;
    // The result starts at -9 and counts as a failure unless the call replaces it with 0 or more.
    // The data module is tested first, so a missing one ends in the same failure message.
    const bool reached = DataModule1
                         && DataModule1->TryCall(disp::SetRecordRights, m_person, table(), node, chbQuery->isChecked() ? 1 : 0,
                                                 chbAdd->isChecked() ? 1 : 0, chbModify->isChecked() ? 1 : 0, chbDelete->isChecked() ? 1 : 0,
                                                 chbData->isChecked() ? 1 : 0, Var(result));
    if (!reached || result < 0) {
        ShowMsg(QStringLiteral("系统提示"), result == disp::kNoRight ? QStringLiteral("您没有使用此项功能的权限！") : QStringLiteral("设置失败，请检查数据库连接是否正常"),
                QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        return false;
    }
    return true;
}

// Opens the dialog for one person and returns when it is closed. If the person's name cannot be
// read, no dialog appears. The table is selected before exec, so the tree and flags are ready when
// the dialog shows.
void EditBasicInfoRights(const QString& PersonID, int TableIndex)
{
    TfrmBasicInfoRightSet f(PersonID);
    if (!f.LoadPerson())
        return;
    f.SelectTable(TableIndex);
    if (TableIndex == 0)
        f.SelectTable(0);
    f.exec();
}

// ---- the staff list ------------------------------------------------------------------------------

TfrmBasicInfoRight::TfrmBasicInfoRight()
{
    setObjectName(QStringLiteral("frmBasicInfoRight"));
    FormTitle = QStringLiteral("基本信息权限设置");
    QueryOptions = qoLoadOnShow | qoCloseOnFail | qoTree | qoReloadOnMove;
    setProperty("EscCloses", true);
    TreeMode = true;
    TreeKind = QLatin1Char('E');
    ColumnCount = cCount;
    // Captions and field names run in parallel and follow the enum in the header, so a new column
    // needs an entry in all three at the same position. Column 0 is the row number and has no
    // field.
    const char* caps[cCount] = {"行号", "职员编号", "职员全名", "所属部门", "性别", "学历", "出生日期", "入职日期", "电话", "移动电话", "电子邮件", "地址", "备注", "离职"};
    const char* fields[cCount] = {"", "CodeName", "LongName", "BranchNAME", "Sex", "Learning", "BIRTHDAY", "WorkDate", "Telephone", "MovePhone", "EMail", "ADDRESS", "Memo", "Abdicate"};
    for (int i = 0; i < cCount; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(caps[i]);
        ColFieldNames[size_t(i)] = QString::fromUtf8(fields[i]);
        ColDataTypes[size_t(i)] = dpString;
    }
    // These positions are read by number elsewhere: AfterFillGrid and OpenDetail take SelfID from
    // link column 1, and AfterFillGrid takes NodeSum from column 2.
    LinkColumnCount = 4;
    LinkFieldNames[0] = QStringLiteral("RecNo");
    LinkFieldNames[1] = QStringLiteral("SelfID");
    LinkFieldNames[2] = QStringLiteral("NodeSum");
    LinkFieldNames[3] = QStringLiteral("ParentID");
    tbEdit->setVisible(true);
    tbEdit->setText(QStringLiteral("恢复默认"));
    tbDetail->setVisible(true);
    tbDetail->setText(QStringLiteral("权限"));
    tbList->setVisible(true);
    cmbBasicTbl = new QComboBox(this);
    cmbBasicTbl->setObjectName(QStringLiteral("cmbBasicTbl"));
    cmbBasicTbl->addItems(RecordRightCaptions());
    lblHint = new QLabel(QStringLiteral("提示：会计科目只能控制单据收款科目选择"), this);
    // A widget can hold one layout only, so an existing box layout is extended at its front and a
    // new one is made just when there is none.
    if (auto* l = qobject_cast<QBoxLayout*>(pnlButtomBar->layout())) {
        l->insertWidget(0, new QLabel(QStringLiteral("基本资料选择"), this));
        l->insertWidget(1, cmbBasicTbl);
        l->insertWidget(2, lblHint);
    } else {
        auto* h = new QHBoxLayout(pnlButtomBar);
        h->addWidget(new QLabel(QStringLiteral("基本资料选择"), this));
        h->addWidget(cmbBasicTbl);
        h->addWidget(lblHint);
        h->addStretch();
    }
    pnlButtomBar->show();
    connect(tbEdit, &QAction::triggered, this, [this] { RestoreDefault(); });
    connect(tbDetail, &QAction::triggered, this, [this] { TreeDown(); });
}

// Asks the server to open the staff table at the current node first, and opens the dataset only if
// that succeeded. The hint to enter staff appears while the form is not yet open or visible; a
// later reload that fails returns false without it.
bool TfrmBasicInfoRight::LoadData()
{
    int result = -9;
    QueryDataSet->Close();
    const QString op = GetOperatorID();
    if (!DataModule1->TryCall(disp::OpenBasicTable, op, ::GetCompanyID(), QStringLiteral("E"), CurrentNodeID, QString(), Var(result))
        || !CheckResultCode(result)) {
        if (!Opened || !isVisible())
            ShowMsg(QStringLiteral("提示"), QStringLiteral("请先录入职员基本信息和设置职员操作权限！"), QStringLiteral("myok"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Adds the arrow to rows with a NodeSum of 1 or more, so "3" becomes "3 ↓", and turns the leaving
// flag into words. Rows without a SelfID keep an empty status. The grid is padded to 28 rows last,
// after the loop has run over the filled ones.
void TfrmBasicInfoRight::AfterFillGrid()
{
    TfrmBaseQueryForm::AfterFillGrid();
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (MainGrid->LinkGrid()->Cells(2, r).toInt() >= 1)
            MainGrid->SetCells(0, r, MainGrid->Cells(0, r).trimmed() + QStringLiteral(" ↓"));
        const QString a = MainGrid->GetCellByColID(cAbdicate, r);
        if (!MainGrid->LinkGrid()->Cells(1, r).isEmpty())
            MainGrid->SetCellByColID(cAbdicate, r, a.toInt() != 0 ? QStringLiteral("离职") : QStringLiteral("在职"));
    }
    if (MainGrid->RowCount() < 28)
        MainGrid->SetRowCount(28);
}

// Rows without an id, such as the padding, are ignored. The combo index can be passed on as it is
// because both combo boxes are filled from the same caption list.
void TfrmBasicInfoRight::OpenDetail()
{
    const int r = MainGrid->Row();
    const QString id = MainGrid->LinkGrid()->Cells(1, r).trimmed();
    if (id.isEmpty())
        return;
    EditBasicInfoRights(id, cmbBasicTbl->currentIndex());
}

// Applies to everyone and all tables, whatever row or table is selected, hence the confirmation.
void TfrmBasicInfoRight::RestoreDefault()
{
    if (ShowMsg(QStringLiteral("提示"), QStringLiteral("恢复后所有职员拥有所有基本信息的权限，你确定要恢复基本信息权限吗？"), QStringLiteral("myokcancel"))
        != QLatin1String("myok"))
        return;
    int result = -9;
    const QString none;
    // Empty person, table and node address all rights at once, and the five ones stand for the
    // allowed state.
    if (DataModule1->TryCall(disp::SetRecordRights, none, none, none, 1, 1, 1, 1, 1, Var(result)) && result >= 0)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("恢复基本信息权限成功！"), QStringLiteral("myok"));
}

// The form has no parent and deletes itself on closing, so no pointer to it is kept here.
void ShowBasicInfoRight()
{
    auto* f = new TfrmBasicInfoRight;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->LoadClassTree(kRoot, QLatin1Char('E'), kRoot);
    f->ShowQuery(kRecordRightsModule, QString(), QString(), kRoot);
}
