/*
 * Shows how one ware's stock is spread over storage positions, in a modal form.
 * ShowWarePositionSpread builds the form on the stack, hands it the opening flag and company, and
 * calls Load, which asks the server for the rows and shows the root level. SetupColumns, FillRow
 * and MaskColumns share the fixed column ids 0 to 5, so a change to one of them has to be carried
 * through the others.
 */
#include "uQueryWareInfoPositionEquip.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QCoreApplication>
#include <QLabel>

TfrmQueryWareInfoPositionEquip::TfrmQueryWareInfoPositionEquip(QWidget* Parent) : TfrmWareSpreadBase(Parent)
{
    setObjectName(QStringLiteral("frmQueryWareInfoPositionEquip"));
    // Inside a constructor a virtual call reaches this class's own version, so these columns are
    // the ones built, and they exist before FormCreate runs.
    SetupColumns();
    FormCreate();
}

void TfrmQueryWareInfoPositionEquip::SetupColumns()
{
    MainGrid->ClearData();
    MainGrid->InitColumns(6, {}, {QStringLiteral("行号"), PosName + QStringLiteral("编号"), PosName + QStringLiteral("名称"),
                                  QStringLiteral("库存数量"), QStringLiteral("参考库存数量"), QStringLiteral("库存金额")});
    MainGrid->SetCells(0, 0, QStringLiteral("行号"));
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(3))->SetDataTypePro(dpQuantity);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(4))->SetDataTypePro(dpQuantity);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(5))->SetControlType(ctCurrency);
    // The reference quantity column stays in the grid and is only hidden when setting 24 is off,
    // so the ids of the other columns do not shift.
    if (!GetSysConfig(24))
        MainGrid->HideColumn(MainGrid->IndexOfColID(4));
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    // Holds the column ids of quantity and amount; they must match the ids FillRow writes to.
    m_qtyCol = 3;
    m_amountCol = 5;
}

// The first argument of RoundToKindStr picks the rounding: 1 for both quantities, 3 for the
// amount.
void TfrmQueryWareInfoPositionEquip::FillRow(int Row)
{
    MainGrid->SetCellByColID(1, Row, Text("CodeName"));
    MainGrid->SetCellByColID(2, Row, Text("LongName"));
    MainGrid->SetCellByColID(3, Row, RoundToKindStr(1, Number("Quantity")));
    MainGrid->SetCellByColID(4, Row, RoundToKindStr(1, Number("ReferQuantity")));
    MainGrid->SetCellByColID(5, Row, RoundToKindStr(3, Number("SumTo")));
}

// Three separate rights each cover a group: 529 the amount, 421 both quantities, 306 the
// position's code and name. A user may lack more than one, so the checks are independent.
void TfrmQueryWareInfoPositionEquip::MaskColumns()
{
    if (!CheckRight(529, 1, false))
        MaskGridColumn(*MainGrid, 5, 1);
    if (!CheckRight(421, 1, false)) {
        MaskGridColumn(*MainGrid, 3, 1);
        MaskGridColumn(*MainGrid, 4, 1);
    }
    if (!CheckRight(306, 1, false)) {
        MaskGridColumn(*MainGrid, 1, 1);
        MaskGridColumn(*MainGrid, 2, 1);
    }
}

// Without a data module the && stops early and OpenRows receives false. Title, layout and root
// level are set in either case; the return value tells whether the rows were opened.
bool TfrmQueryWareInfoPositionEquip::Load(const QString& StoreID, const QString& WareID)
{
    int result = 0;
    const bool ok = OpenRows(DataModule1 && DataModule1->TryCall(disp::OpenWarePositionSpread, GetOperatorID(), CompanyID, StoreID, WareID,
                                                                 OpeningFlag, Var(result)));
    setWindowTitle((OpeningFlag.isEmpty() ? QStringLiteral("库存商品") : QStringLiteral("期初库存商品")) + PosName
                   + QStringLiteral("分布表"));
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, objectName());
    ShowLevel(QStringLiteral("00000"));
    return ok;
}

void ShowWarePositionSpread(const QString& StoreID, const QString& WareID, const QString& WareName, const QString& OpeningFlag,
                            const QString&, const QString& CompanyID)
{
    TfrmQueryWareInfoPositionEquip f;
    f.OpeningFlag = OpeningFlag;
    f.CompanyID = CompanyID;
    f.Load(StoreID.trimmed(), WareID.trimmed());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString store;
    const QString s = StoreID.trimmed();
    // Empty, "%" and "00000" all mean every store, so no name is looked up. An empty lookup result
    // also ends in the "all stores" label.
    if (!s.isEmpty() && s != QLatin1String("%") && s != QLatin1String("00000"))
        GetLongName(QStringLiteral("AAAAAEO"), s, store);
    if (store.trimmed().isEmpty())
        store = QStringLiteral("全部仓库");
    f.LabelName->setText(QStringLiteral("仓库名称：【") + store + QStringLiteral("】    商品名称：【") + WareName
                         + QStringLiteral("】           "));
    seam::ModalRequest req{QStringLiteral("QueryForm"), f.windowTitle(), QString(), QString(), QString(), {}};
    // The lambda refers to the form on this stack frame, so the modal call has to finish before
    // the function returns. The data set is closed only after that.
    seam::askModal(req, [&f] { return QVariant(f.exec()); });
    f.dstQuery->SetFiltered(false);
    f.dstQuery->Close();
}
