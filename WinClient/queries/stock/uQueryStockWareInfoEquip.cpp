/*
 * Shows how one ware's stock is spread over a tree of stores, in a modal window or in a grid the
 * caller owns. Load has the server prepare the whole tree and OpenRows reads it into dstQuery.
 * ShowLevel then shows one level at a time by filtering that dataset on ParentID, so walking the
 * tree needs no further server call. CurrentNode remembers the level shown, and the link grid
 * holds the id behind each row. The base form does the walking and the totals; the derived form
 * supplies columns, row contents and masks.
 */
#include "uQueryStockWareInfoEquip.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uQueryStockRules.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Does double duty: ShowLevel appends it to the line number of a record whose NodeSum is above 0,
// and MainGridDblClick looks for it to decide whether a line opens.
const QString kClassMark = QStringLiteral(" ↓");
}

TfrmWareSpreadBase::TfrmWareSpreadBase(QWidget* Parent) : TfrmBaseForm(Parent)
{
    auto* root = new QVBoxLayout(this);
    LabelName = new QLabel(this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    TBToolbar1 = new TTBToolbar(this, QStringLiteral("TBToolbar1"));
    tbPrint = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbPrint"), QStringLiteral("打印")));
    tbPrint->setVisible(false);
    tbExit = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbExit"), QStringLiteral("退出")));
    connect(tbExit, &QAction::triggered, this, [this] { tbExitClick(); });
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->OnDblClick = [this] { MainGridDblClick(); };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { MainGridKeyDown(Key, Shift); };
    MainGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) { MainGridMouseDown(Button, X, Y); };
    dstQuery = new TClientDataSet(this, QStringLiteral("dstQuery"));
    dstQuery->ProviderName = QStringLiteral("QueryProvider");
    root->addWidget(TBToolbar1);
    root->addWidget(LabelName);
    root->addWidget(MainGrid, 1);
    resize(640, 420);
}

// Called is the outcome of the caller's server call. The dataset is closed first, so after a
// failed call ShowLevel finds no rows instead of the previous ones.
bool TfrmWareSpreadBase::OpenRows(bool Called)
{
    dstQuery->Close();
    if (!Called || !DataModule1)
        return false;
    dstQuery->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(dstQuery);
}

QString TfrmWareSpreadBase::Text(const char* Field) const
{
    TField* f = dstQuery->FindField(QString::fromLatin1(Field));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// A missing or null field reads as 0: it adds nothing to the totals, and a record without NodeSum
// is drawn as one that cannot be opened.
double TfrmWareSpreadBase::Number(const char* Field) const
{
    TField* f = dstQuery->FindField(QString::fromLatin1(Field));
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

void TfrmWareSpreadBase::ShowLevel(const QString& Node)
{
    const QString node = Node.trimmed();
    if (!HasTotalsRow() || node != QLatin1String("00000"))
        MainGrid->ClearData();
    int row = 1;
    double q = 0, rq = 0, s = 0;
    const bool top = HasTotalsRow() && node == QLatin1String("00000");
    if (top) {
        MainGrid->ClearData();
        MainGrid->SetRowCount(std::max(MainGrid->RowCount(), 3));
        MainGrid->SetCellByColID(0, 1, QStringLiteral("1 ☆"));
        MainGrid->SetCellByColID(1, 1, QStringLiteral("全部仓库"));
        row = 2;
    }
    if (dstQuery->Active()) {
        dstQuery->SetFilter(QStringLiteral("ParentID ='") + node + QLatin1Char('\''));
        dstQuery->SetFiltered(true);
        for (dstQuery->First(); !dstQuery->Eof(); dstQuery->Next(), ++row) {
            if (MainGrid->RowCount() <= row + 1)
                MainGrid->SetRowCount(row + 2);
            MainGrid->SetCellByColID(0, row, QString::number(row) + (Number("NodeSum") > 0 ? kClassMark : QString()));
            FillRow(row);
            if (MainGrid->LinkGrid())
                MainGrid->LinkGrid()->SetCellByColID(1, row, Text("SelfID"));
            q += Number("Quantity");
            rq += Number("ReferQuantity");
            s += Number("SumTo");
        }
    }
    const int last = row - 1;
    MainGrid->SetRowCount(std::max(MinRows(), last + 1 + (HasTotalsRow() ? 0 : 1)));
    for (int r = last + 1; r < MainGrid->RowCount(); ++r)
        for (int c = 0; c < MainGrid->ColCount(); ++c)
            MainGrid->SetCellByColID(c, r, QString());
    if (top) {
        MainGrid->SetCellByColID(m_qtyCol, 1, RoundToKindStr(1, q));
        MainGrid->SetCellByColID(m_qtyCol + 1, 1, RoundToKindStr(1, rq));
        MainGrid->SetCellByColID(m_amountCol, 1, RoundToKindStr(3, s));
    }
    CurrentNode = node;
    // Has to follow the rows and totals, because both are written in plain figures each time a
    // level is shown.
    MaskColumns();
    if (MainGrid->RowCount() > 1)
        MainGrid->SetRow(1);
}

void TfrmWareSpreadBase::resultid()
{
    const QString up = SpreadLevelUp(CurrentNode);
    if (!up.isEmpty())
        ShowLevel(up);
}

void TfrmWareSpreadBase::MainGridDblClick()
{
    const int r = MainGrid->Row();
    const QString id = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(1, r).trimmed() : QString();
    if (!id.isEmpty() && MainGrid->GetCellByColID(0, r).contains(kClassMark))
        ShowLevel(id);
}

void TfrmWareSpreadBase::MainGridKeyDown(int& Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        MainGridDblClick();
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        resultid();
    }
}

void TfrmWareSpreadBase::keyPressEvent(QKeyEvent* e)
{
    // Esc walks up the levels; it never closes the window (the exit button does).
    if (e->key() == Qt::Key_Escape) {
        resultid();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

void TfrmWareSpreadBase::MainGridMouseDown(Qt::MouseButton Button, int X, int Y)
{
    if (Button == Qt::RightButton && MainGrid->MouseCoord(X, Y).Y > 0)
        resultid();
}

// ---- the store spread ------------------------------------------------------------------------

TfrmQueryStockWareInfoEquip::TfrmQueryStockWareInfoEquip(QWidget* Parent) : TfrmWareSpreadBase(Parent)
{
    setObjectName(QStringLiteral("frmQueryStockWareInfoEquip"));
    // Called here and not in the base constructor, where the virtual call could not reach this
    // class yet.
    SetupColumns();
    FormCreate();
}

// FillRow, MaskColumns and ShowLevel address these columns by their ids 0 to 4. The reference
// quantity must stay directly after the quantity, since ShowLevel puts its total into m_qtyCol +
// 1, here 3.
void TfrmQueryStockWareInfoEquip::SetupColumns()
{
    MainGrid->ClearData();
    MainGrid->InitColumns(5, {}, {QStringLiteral("行号"), QStringLiteral("仓库名称"), QStringLiteral("库存数量"),
                                  QStringLiteral("参考库存数量"), QStringLiteral("库存金额")});
    MainGrid->SetCells(0, 0, QStringLiteral("行号"));
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(2))->SetDataTypePro(dpQuantity);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(3))->SetDataTypePro(dpQuantity);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(4))->SetControlType(ctCurrency);
    if (!GetSysConfig(24))
        MainGrid->HideColumn(MainGrid->IndexOfColID(3));
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    m_qtyCol = 2;
    m_amountCol = 4;
}

void TfrmQueryStockWareInfoEquip::FillRow(int Row)
{
    MainGrid->SetCellByColID(1, Row, Text("LongName"));
    MainGrid->SetCellByColID(2, Row, RoundToKindStr(1, Number("Quantity")));
    MainGrid->SetCellByColID(3, Row, RoundToKindStr(1, Number("ReferQuantity")));
    MainGrid->SetCellByColID(4, Row, RoundToKindStr(3, Number("SumTo")));
}

void TfrmQueryStockWareInfoEquip::MaskColumns()
{
    if (!CheckRight(529, 1, false))
        MaskGridColumn(*MainGrid, 4, 1);
    if (!CheckRight(421, 1, false)) {
        MaskGridColumn(*MainGrid, 2, 1);
        MaskGridColumn(*MainGrid, 3, 1);
    }
    if (!CheckRight(306, 1, false))
        MaskGridColumn(*MainGrid, 1, 1);
}

// OpeningFlag and CompanyID must be set before, as both go into the server call. The level is
// drawn even after a failure; it then has a totals line but no stores.
bool TfrmQueryStockWareInfoEquip::Load(const QString& WareID)
{
    // The result code is not examined: a refusal leaves no rows.
    int result = 0;
    const bool ok = OpenRows(DataModule1 && DataModule1->TryCall(disp::OpenWareStockSpread, GetOperatorID(), CompanyID, WareID,
                                                                 OpeningFlag, Var(result)));
    setWindowTitle(OpeningFlag.isEmpty() ? QStringLiteral("库存商品分布表") : QStringLiteral("期初库存商品分布表"));
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, objectName());
    ShowLevel(QStringLiteral("00000"));
    return ok;
}

void ShowWareStockDistribution(const QString& WareID, const QString& WareName, const QString& OpeningFlag, const QString&,
                               const QString& CompanyID)
{
    TfrmQueryStockWareInfoEquip f;
    // The order matters: Load reads these two fields and sets the window title, which the modal
    // request then takes from the form.
    f.OpeningFlag = OpeningFlag;
    f.CompanyID = CompanyID;
    f.Load(WareID.trimmed());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    f.LabelName->setText(QStringLiteral("商品名称：【") + WareName + QStringLiteral("】           "));
    seam::ModalRequest req{QStringLiteral("QueryForm"), f.windowTitle(), QString(), QString(), QString(), {}};
    seam::askModal(req, [&f] { return QVariant(f.exec()); });
    f.dstQuery->SetFiltered(false);
    f.dstQuery->Close();
}

void FillWareStockDistributionGrid(const QString& WareID, const QString&, const QString& OpeningFlag, const QString&, TStringExGrid* Grid,
                                   const QString& CompanyID)
{
    if (!Grid)
        return;
    // The temporary form lends its loading code and is gone on return. Its click and key handlers
    // were bound to its own grid, so the caller's grid gets the rows but no walking between
    // levels.
    TfrmQueryStockWareInfoEquip f;
    f.OpeningFlag = OpeningFlag;
    f.CompanyID = CompanyID;
    // The caller's grid is set up and filled as the window's top level.
    f.MainGrid = Grid;
    Grid->SetCreateLinkGrid(true);
    f.SetupColumns();
    f.Load(WareID.trimmed());
}
