/*
 * Shows off-book stock level by level, from a single answer of the server held in memory. LoadData
 * settles the kind and type, LoadStock copies every row of the answer into GridTemp, and ShowLevel
 * puts the rows of one parent into the grid. Moving down, up or through the tree therefore only
 * filters GridTemp again, while a new type or partner goes through PostRefresh. Level, TypeID,
 * ClientID and Kind are the shared state; the ledger and the count sheet get the last three so
 * that they cover the same stock as the grid.
 */
#include "uQueryStockReplace.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uOffAccountLedgers.h"
#include "uOffAccountShared.h"
#include "uQueryOutAccountStockChecked.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

namespace {
const QString kTitle = QStringLiteral("库存状况表");
const QString kRoot = QStringLiteral("00000");
} // namespace

TfrmQueryStockReplace::TfrmQueryStockReplace()
{
    setObjectName(QStringLiteral("frmQueryStockReplace"));
    QueryOptions |= qoCloseOnFail;
    FormTitle = QStringLiteral("账外库存业务库存状况");
    for (TTBItem* i : {tbDetail, tbStock, tbRefresh, tbExit})
        i->setVisible(true);
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbStock->ShowAs(QStringLiteral("库存列表"));
    auto* clientCaption = new QLabel(QStringLiteral("单位名称："), this);
    edtClient = new TExEdit(this);
    edtClient->setObjectName(QStringLiteral("edtClient"));
    edtClient->setMinimumWidth(160);
    edtClient->OnButtonClick = [this](QObject*) { PickClient(); };
    // The filter sends Enter and double clicks in this edit to eventFilter below.
    edtClient->installEventFilter(this);
    auto* typeCaption = new QLabel(QStringLiteral("类型选择："), this);
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    cmbType->setMinimumWidth(140);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, clientCaption);
        tl->insertWidget(3, edtClient);
        tl->insertWidget(4, typeCaption);
        tl->insertWidget(5, cmbType);
    }
    // Choosing a type, the same one again too, loads its stock.
    connect(cmbType, &QComboBox::activated, this, [this](int i) {
        // The index is shared by TypeIDs and TypeNames, which LoadData fills side by side; the
        // check covers a combo that holds no types.
        if (i < 0 || i >= TypeIDs.size())
            return;
        TypeID = TypeIDs[i];
        ReplaceTypeName = TypeNames[i];
        PostRefresh();
    });
    connect(tbDetail, &QAction::triggered, this, [this] { OpenLedger(); });
    connect(tbStock, &QAction::triggered, this, [this] { OpenCountSheet(); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Node changes that come while the form is still opening are ignored, since GridTemp may
        // not be loaded yet.
        if (!item || !Opened)
            return;
        m_positions.clear();
        ShowLevel(NodeRec(item).SelfID.isEmpty() ? kRoot : NodeRec(item).SelfID);
    });
    LoadCompanyList(QString());
    resize(1000, 600);
}

// Reads a hidden field of the current row from the link grid. It gives an empty text when there is
// no link grid, so callers can treat empty as "no ware here".
QString TfrmQueryStockReplace::Link(int Col) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(Col, MainGrid->Row()).trimmed() : QString();
}

QString TfrmQueryStockReplace::FormCompany() const
{
    QString company;
    GetCompanyID(company);
    return company.trimmed();
}

// Fills the column tables before the base method runs. The captions follow the enum order cNo to
// cReferQuantity, the same order in which ShowLevel writes its cells, so a new column has to be
// added in all three places.
void TfrmQueryStockReplace::AddIndustryColumns()
{
    ClientID.clear();
    ColumnCount = cColumns;
    const char* caps[] = {"序号", "商品编号", "商品名称", "规格", "型号", "产地", "单位", "数量", "参考数量"};
    for (int i = 0; i < cColumns; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(caps[i]);
        // cQuantity is 7, so columns 7 and 8 are quantities and 0 to 6 are text.
        ColDataTypes[size_t(i)] = i >= cQuantity ? dpQuantity : dpString;
    }
    // The reference quantity shows only when system setting 24 is on.
    ColHidden[cReferQuantity] = !GetSysConfig(24);
    LinkColumnCount = lColumns;
    LinkFieldNames[lSelfID] = QStringLiteral("SelfID");
    LinkFieldNames[lNodeSum] = QStringLiteral("NodeSum");
    LinkFieldNames[lParentID] = QStringLiteral("ParentID");
    LoadClassTree(kRoot, QLatin1Char('P'), QString());
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Also guards LoadStock, which uses DataModule1 without testing it.
bool TfrmQueryStockReplace::LoadData()
{
    if (!DataModule1)
        return false;
    // The kind and the type list are settled once; later refreshes keep the TypeID the user chose.
    if (!m_typesLoaded) {
        m_typesLoaded = true;
        // This kind has one fixed type, so the combo stays empty and no type list is read.
        if (KindCode == QLatin1String("EASY_USE")) {
            Kind = 10;
            TypeID = QStringLiteral("9999999995");
        } else {
            Kind = 9;
            cmbType->clear();
            TypeNames.clear();
            TypeIDs.clear();
            // Starts at -1 so that a call which comes back without writing a result counts as
            // failed.
            int result = -1;
            SQLDataSet->Close();
            if (DataModule1->TryCall(disp::ExecSQL,
                                     QStringLiteral("SELECT SelfID, LongName FROM AAAAANG('%1') WHERE SelfID <> '00000' AND Deleted = 0 "
                                                    "ORDER BY SelfID")
                                         .arg(GetOperatorID()),
                                     Var(result))
                && result >= 0) {
                // The call only runs the statement; its rows are fetched by opening the data set
                // on the same connection.
                SQLDataSet->RemoteServer = DataModule1->ComConnect;
                if (DataModule1->TryOpen(SQLDataSet))
                    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
                        TypeIDs << SQLDataSet->FieldByName(QStringLiteral("SelfID"))->AsString().trimmed();
                        TypeNames << SQLDataSet->FieldByName(QStringLiteral("LongName"))->AsString();
                    }
                SQLDataSet->Close();
            }
            cmbType->addItems(TypeNames);
            if (TypeIDs.isEmpty()) {
                ShowMsg(kTitle, QStringLiteral("代收代付类型未建立，请先建立类型再查询！"), QStringLiteral("myok"));
                return false;
            }
            // setCurrentIndex does not emit activated, so the handler in the constructor does not
            // run and the type has to be set by hand here. This also avoids a second load inside
            // this one.
            cmbType->setCurrentIndex(0);
            TypeID = TypeIDs.first();
            ReplaceTypeName = TypeNames.first();
        }
    }
    return LoadStock();
}

bool TfrmQueryStockReplace::LoadStock()
{
    QueryDataSet->Close();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int result = -1;
    const bool called = DataModule1->TryCall(disp::QueryReplaceStockStatus, GetOperatorID(), FormCompany(), GridMode, ClientID, TypeID, Var(result));
    // Restored before the result is tested, so that no return below leaves the wait cursor on.
    QApplication::restoreOverrideCursor();
    // A result of 0 is accepted; only a negative one is a failure.
    if (!called || result < 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // Cleared only after the new answer is open, so a failed query leaves the former rows in
    // place.
    GridTemp.clear();
    auto text = [&](const QString& f) { return QueryDataSet->FieldByName(f)->AsString(); };
    // The values follow the field order of TReplaceStockRow. All of them are QString, so two
    // swapped values would still compile and land in the wrong columns. Quantities are rounded to
    // text here, once, and ShowLevel copies them as they are.
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        GridTemp << TReplaceStockRow{text(QStringLiteral("SelfID")).trimmed(), text(QStringLiteral("CodeName")), text(QStringLiteral("LongName")),
                                     text(QStringLiteral("NodeSum")).trimmed(), text(QStringLiteral("ParentID")).trimmed(),
                                     RoundToKindStr(vkQty, QueryDataSet->FieldByName(QStringLiteral("数量"))->AsFloat()),
                                     text(QStringLiteral("Standard")), text(QStringLiteral("WareType")), text(QStringLiteral("ProducingArea")),
                                     text(QStringLiteral("UnitName")),
                                     RoundToKindStr(vkQty, QueryDataSet->FieldByName(QStringLiteral("参考数量"))->AsFloat())};
    QueryDataSet->Close();
    return true;
}

// Fills the level that was showing before, so a refresh does not throw the user back to the root.
bool TfrmQueryStockReplace::FillGrid()
{
    ShowLevel(Level);
    return true;
}

// Scans all of GridTemp for rows whose ParentID is Parent and numbers them from 1, row 0 being the
// header. The hidden ids are written to the same row number of the link grid, which is what Link
// relies on.
void TfrmQueryStockReplace::ShowLevel(const QString& Parent)
{
    MainGrid->ClearData();
    int n = 0;
    for (const TReplaceStockRow& r : GridTemp) {
        if (r.ParentID != Parent)
            continue;
        ++n;
        // Grows the grid before row n is written and keeps one blank row after it: for n = 30 the
        // count becomes 32.
        if (n + 1 >= MainGrid->RowCount())
            MainGrid->SetRowCount(n + 2);
        // A NodeSum other than "0" marks a class, shown as "3 ↓" instead of "3".
        const QString cells[] = {r.NodeSum != QLatin1String("0") ? QString::number(n) + QStringLiteral(" ↓") : QString::number(n),
                                 r.CodeName, r.LongName, r.Standard, r.WareType, r.ProducingArea, r.UnitName, r.Quantity, r.ReferQuantity};
        for (int c = 0; c < cColumns; ++c)
            MainGrid->SetCellByColID(c, n, cells[c]);
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            l->SetCellByColID(lSelfID, n, r.SelfID);
            l->SetCellByColID(lNodeSum, n, r.NodeSum);
            l->SetCellByColID(lParentID, n, r.ParentID);
        }
    }
    // At least 28 rows stay, so a short level still fills the window with blank lines.
    MainGrid->SetRowCount(std::max(28, n + 2));
    Level = Parent;
}

// On a class, its SelfID becomes the parent of the next level; on a ware (NodeSum "0") the ledger
// opens instead. A blank row does nothing.
void TfrmQueryStockReplace::GoDown()
{
    const QString id = Link(lSelfID), children = Link(lNodeSum);
    if (id.isEmpty())
        return;
    if (children == QLatin1String("0")) {
        OpenLedger();
        return;
    }
    m_positions << qMakePair(MainGrid->TopRow(), MainGrid->Row());
    ShowLevel(id);
    MainGrid->SetRow(1);
    if (QTreeWidgetItem* node = FindTreeNode(id, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(node);
}

void TfrmQueryStockReplace::GoUp()
{
    if (Level == kRoot)
        return;
    // Each level adds five characters to the id: "0000100002" goes up to "00001", and "00001",
    // being shorter than six, goes to the root.
    const QString up = Level.size() < 6 ? kRoot : Level.left(Level.size() - 5);
    ShowLevel(up);
    if (!m_positions.isEmpty()) {
        const auto [top, row] = m_positions.takeLast();
        MainGrid->SetRow(row);
        MainGrid->SetTopRow(top);
    }
    if (QTreeWidgetItem* node = FindTreeNode(up, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(node);
}

void TfrmQueryStockReplace::PickClient()
{
    TBaseArray chosen;
    // A cancelled or empty choice leaves the current partner as it was.
    if (!SelectBasic(QLatin1Char('B'), QLatin1Char('0'), QString(), kRoot, QString(), 0, 0, chosen, 0, {}, {}, {}, FormCompany()) || chosen.empty())
        return;
    edtClient->setText(chosen.front().LongName);
    // The id is kept only when the edit shows a name; with a blank name the query runs without a
    // partner.
    ClientID = edtClient->text().trimmed().isEmpty() ? QString() : chosen.front().SelfID.trimmed();
    PostRefresh();
}

void TfrmQueryStockReplace::OpenLedger()
{
    const QString id = Link(lSelfID);
    if (id.isEmpty())
        return;
    QString from, to;
    // Cancelling the date range opens nothing and shows no message.
    if (!AskLedgerRange(this, from, to))
        return;
    if (!ShowQueryInvoiceWareDetail(id, from, to, FormCompany(), Kind, ClientID, TypeID))
        ShowMsg(kTitle, QStringLiteral("无该类商品明细！"), QStringLiteral("myok"));
}

void TfrmQueryStockReplace::OpenCountSheet()
{
    OpenOffAccountCountSheet(Link(lSelfID), MainGrid->GetCellByColID(cName, MainGrid->Row()).trimmed(), TypeID, ClientID, Kind, FormCompany(),
                             QStringLiteral("代收代付库存"));
}

bool TfrmQueryStockReplace::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtClient && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // Return and the keypad's Enter both move on to the type combo; returning true keeps the
        // key from being handled any further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmbType->setFocus();
            return true;
        }
    }
    if (Watched == edtClient && Event->type() == QEvent::MouseButtonDblClick) {
        PickClient();
        return true;
    }
    return TfrmBaseQueryForm::eventFilter(Watched, Event);
}

bool ShowQueryStockReplace(int Module, const QString& KindCode)
{
    auto* f = new TfrmQueryStockReplace;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // KindCode has to be set before ShowQuery, because LoadData derives Kind and TypeID from it.
    f->KindCode = KindCode.trimmed().isEmpty() ? QStringLiteral("REPLACE") : KindCode.trimmed();
    QPointer<TfrmQueryStockReplace> alive(f);
    f->ShowQuery(Module, QString(), QString(), kRoot);
    // A failed opening may close the form, which deletes itself on closing; the pointer covers a
    // form already deleted, isVisible one that is only closed.
    return alive && alive->isVisible();
}
