/*
 * Shows the wares with their codes for one client and lets the operator change a code, copy all
 * codes to another client or open the flat list. Load is the centre: it asks the server for the
 * rows of one node and writes the visible cells together with hidden link columns. The grid
 * actions then read ids and child counts from those link columns, so both grids must keep the same
 * row order. Choosing a client, drilling, climbing and editing all end in a new Load.
 */
#include "uQueryBillMultiNumberManage.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPriceDialogs.h"
#include "uPriceServerCalls.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QTreeWidget>
#include <QHBoxLayout>
#include <QLabel>

// Mode must be set before anything else here, since ListMode decides the name, title, grid mode
// and visible buttons.
TfrmQueryBillMultiNumberManage::TfrmQueryBillMultiNumberManage(const QString& AMode) : Mode(AMode)
{
    setObjectName(ListMode() ? QStringLiteral("frmQueryBillMultiNumberList") : QStringLiteral("frmQueryBillMultiNumberManage"));
    FormTitle = ListMode() ? QStringLiteral("单商品多编号列表") : QStringLiteral("单商品多编号管理");
    QueryOptions = 0;
    GridMode = ListMode() ? 2 : 1;
    ColumnCount = cColumns;
    const QStringList caps{QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                           QStringLiteral("型号"), QStringLiteral("单位"),     QStringLiteral("产地")};
    // Captions are indexed by the column enum, so their order must follow it; column 0 is skipped.
    for (int i = 1; i < cColumns; ++i)
        ColCaptions[size_t(i)] = caps[i];
    LinkColumnCount = 6;
    TreeView->setVisible(false);
    tbFiltrate->setVisible(false);
    tbEdit->setText(QStringLiteral("修改"));
    tbCopy->setText(QStringLiteral("复制"));
    tbList->setText(QStringLiteral("列表"));
    tbEdit->setVisible(!ListMode());
    tbList->setVisible(!ListMode());
    tbCopy->setVisible(true);
    auto* label = new QLabel(QStringLiteral("客户名称："), this);
    edtClient = new TPickEdit(this);
    edtClient->setObjectName(QStringLiteral("edtClient"));
    edtClient->setReadOnly(true);
    // The list gets its client from ShowWareMultiNumberList, so it cannot be changed there.
    edtClient->setEnabled(!ListMode());
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->addWidget(label);
        tl->addWidget(edtClient);
    }
    edtClient->OnPick = [this] { ChooseClient(); };
    connect(tbEdit, &QAction::triggered, this, [this] { EditClick(); });
    connect(tbCopy, &QAction::triggered, this, [this] { CopyClick(); });
    // The base list toggle is the tree's; here "列表" opens the flat list.
    tbList->disconnect(this);
    connect(tbList, &QAction::triggered, this, [this] { ListClick(); });
    WireDrillGrid(MainGrid, [this] { GridEnter(); }, [this] { LevelUp(); });
    // The edit button follows whether the row has a number. The rights come last because they can
    // only take the button away again.
    MainGrid->OnClick = [this] {
        tbEdit->setEnabled(!MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty());
        ApplyButtonRights();
    };
    resize(900, 560);
    FormCreate();
}

// Link columns as Load fills them: 1 SelfID, 2 ParentID, 3 NodeIndex, 4 NodeSum, 5 CodeName.
// Without a link grid the answer is empty.
QString TfrmQueryBillMultiNumberManage::Link(int Col, int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(Col, Row).trimmed() : QString();
}

// Only disables and never enables, so it has to run after any code that enables these buttons.
void TfrmQueryBillMultiNumberManage::ApplyButtonRights()
{
    if (RunMode != QLatin1Char('c') && OnlineMode())
        return;
    tbEdit->setEnabled(false);
    tbCopy->setEnabled(false);
}

// Reloads the grid with the children of Node, "00000" being the root. No client, or the client
// root "00000", is sent as "%". If the call or the fetch fails, the grid stays empty without a
// message.
void TfrmQueryBillMultiNumberManage::Load(const QString& Node)
{
    TryApplyFilter();
    TPriceBusyCursor wait;
    CurrentNodeID = Node;
    MainGrid->ClearData();
    const QString client = ClientID.trimmed().isEmpty() || ClientID.trimmed() == QLatin1String("00000") ? QStringLiteral("%") : ClientID.trimmed();
    MainGrid->BeginUpdate();
    int result = -1;
    int i = 1;
    TRowTexts rows;
    if (DataModule1 && DataModule1->TryCall(disp::WareMultiNumber, GetOperatorID(), ::GetCompanyID(), client, Node, QString(), Mode, Var(result)) &&
        result >= 0 && ReadPreparedRows(rows)) {
        for (const auto& r : rows) {
            // Keeps one spare row below the one being written: at i = 27 a grid of 28 rows grows
            // to 29.
            if (MainGrid->RowCount() <= i + 1)
                MainGrid->SetRowCount(i + 2);
            const bool children = StrToIntDef0(r.value(QStringLiteral("NodeSum"))) > 0;
            // The arrow marks a row that can be entered, such as "3 ↓"; column 0 is therefore
            // display text and not a plain number.
            MainGrid->SetCellByColID(0, i, QString::number(i) + (!ListMode() && children ? QStringLiteral(" ↓") : QString()));
            const QString own = r.value(QStringLiteral("CodeName")).trimmed(), theirs = r.value(QStringLiteral("CodeName1")).trimmed();
            // CodeName1 is shown when there is one, otherwise CodeName. CodeName also goes to link
            // column 5, where EditClick takes the starting code from.
            MainGrid->SetCellByColID(cCode, i, theirs.isEmpty() ? own : theirs);
            MainGrid->SetCellByColID(cName, i, r.value(QStringLiteral("LongName")).trimmed());
            MainGrid->SetCellByColID(cStandard, i, r.value(QStringLiteral("Standard")).trimmed());
            MainGrid->SetCellByColID(cType, i, r.value(QStringLiteral("WareType")).trimmed());
            MainGrid->SetCellByColID(cUnit, i, r.value(QStringLiteral("Unit1")).trimmed());
            MainGrid->SetCellByColID(cArea, i, r.value(QStringLiteral("ProducingArea")).trimmed());
            if (TStringExGridCore* link = MainGrid->LinkGrid()) {
                link->SetCellByColID(1, i, r.value(QStringLiteral("SelfID")).trimmed());
                link->SetCellByColID(2, i, r.value(QStringLiteral("ParentID")).trimmed());
                link->SetCellByColID(3, i, r.value(QStringLiteral("NodeIndex")).trimmed());
                link->SetCellByColID(4, i, r.value(QStringLiteral("NodeSum")).trimmed());
                link->SetCellByColID(5, i, own);
            }
            if (!ListMode())
                Levels.Record(CurrentNodeID);
            ++i;
        }
    }
    // i is now the first free row, so 40 wares give 42 rows: the header, the wares and one blank.
    // Short lists are filled up to 28.
    MainGrid->SetRowCount(std::max(28, i + 1));
    MainGrid->EndUpdate();
}

// A cancelled choice keeps the old client; a new one starts again at the root class.
void TfrmQueryBillMultiNumberManage::ChooseClient()
{
    QString id, name;
    if (!PickRecord(QLatin1Char('B'), QLatin1Char('0'), QString(), 0, id, name))
        return;
    ClientID = id;
    edtClient->setText(name);
    Load(QStringLiteral("00000"));
}

void TfrmQueryBillMultiNumberManage::GridEnter()
{
    if (ListMode())
        return;
    const int row = MainGrid->Row();
    // A row with children is a class and is opened; one without is a ware and goes to the edit.
    // Levels moves down before Load, which records the node at the current level.
    if (StrToIntDef0(Link(4, row)) > 0) {
        Levels.Down();
        Load(Link(1, row));
    } else if (!Link(1, row).isEmpty()) {
        EditClick();
    }
}

void TfrmQueryBillMultiNumberManage::LevelUp()
{
    if (ListMode())
        return;
    QString node = Levels.Nodes[size_t(Levels.Level)];
    Levels.Up(node);
    // An empty node means the top has been reached, so the root is loaded.
    Load(node.isEmpty() ? QStringLiteral("00000") : node);
}

// Needs a ware on the row and a chosen client, since a code belongs to the pair of them. False
// also covers a cancelled dialog.
bool TfrmQueryBillMultiNumberManage::EditClick()
{
    const int row = MainGrid->Row();
    const QString ware = Link(1, row);
    if (ware.isEmpty() || ClientID.trimmed().isEmpty())
        return false;
    QString code = Link(5, row);
    if (!EditWareNumber(MainGrid->GetCellByColID(cName, row), edtClient->text(), ware, ClientID, code, MainGrid->GetCellByColID(cCode, row),
                        QString()))
        return false;
    int result = -1;
    const bool ok = DataModule1 && DataModule1->TryCall(disp::WareMultiNumber, GetOperatorID(), ::GetCompanyID(), ClientID.trimmed(), ware,
                                                        code, QStringLiteral("U"), Var(result)) &&
                    result >= 0;
    if (!ok)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("商品编号保存失败，请再试一次！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    // Reloaded after a failure too, so the grid shows what the server holds.
    Load(CurrentNodeID);
    return ok;
}

void TfrmQueryBillMultiNumberManage::CopyClick()
{
    if (ClientID.trimmed().isEmpty() || edtClient->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请选取择客户"), QStringLiteral("myok"));
        return;
    }
    CopyWareMultiNumbers(ClientID);
}

void TfrmQueryBillMultiNumberManage::ListClick()
{
    ShowWareMultiNumberList(Module, edtClient->text(), ClientID, WareID);
}

namespace {
// Puts the ware into the form's filter before the form is shown, because Load applies the filter.
// The form deletes itself when closed, so callers must not keep the pointer beyond that.
TfrmQueryBillMultiNumberManage* open(int Module, const QString& Mode, const QString& WareID)
{
    auto* f = new TfrmQueryBillMultiNumberManage(Mode);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Module = Module;
    f->WareID = WareID;
    f->FilterField = QStringLiteral("SelfID");
    f->FilterValue = WareID;
    f->ApplyButtonRights();
    return f;
}
} // namespace

TfrmQueryBillMultiNumberManage* ShowWareMultiNumber(int Module, const QString& WareID)
{
    TfrmQueryBillMultiNumberManage* f = open(Module, QStringLiteral("S"), WareID);
    ShowMdiChild(f);
    f->ShowQuery(Module, QString(), QString(), QStringLiteral("00000"));
    return f;
}

// The client is set before the form is shown, so the first load already uses it. The closing Load
// with "%" asks for all nodes instead of the root's children.
TfrmQueryBillMultiNumberManage* ShowWareMultiNumberList(int Module, const QString& ClientName, const QString& ClientID,
                                                        const QString& WareID)
{
    TfrmQueryBillMultiNumberManage* f = open(Module, QStringLiteral("SL"), WareID);
    f->ClientID = ClientID;
    f->edtClient->setText(ClientName);
    ShowMdiChild(f);
    f->ShowQuery(Module, QString(), QString(), QStringLiteral("00000"));
    f->Load(QStringLiteral("%"));
    return f;
}
