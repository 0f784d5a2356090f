/*
 * Compares the wares of a bill with the stock on hand, once as a list on request and once as
 * questions before a post. The list is built in three steps over one vector: BillShortageRows
 * copies grid and record data, ReadShortageStock fills in the stock and MarkShortages sets the
 * flag the dialog paints red. The order matters, because marking compares against the stock read
 * just before. CheckRowsStockAndCost stands apart: it asks the server row by row and lets the user
 * stop the post. Neither path writes to the bill.
 */
#include "uBillShortage.h"
#include "ClientDataSet.h"
#include "uBaseBillForm.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uStringExGrid.h"
#include "uBillCalc.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "Dispatch.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// The walk ends at the shorter of Rows and the grid, so neither is read past its end. BillRow
// keeps the grid row, because skipped rows make a list index differ from it.
std::vector<TShortageRow> BillShortageRows(TStringExGridCore* Grid, const TBillRows& Rows, const QString& DefaultStockID,
                                           const QString& DefaultPositionID, const QString& StoreOverride)
{
    std::vector<TShortageRow> out;
    if (!Grid)
        return out;
    const int n = std::min(int(Rows.size()), Grid->RowCount());
    for (int r = 1; r < n; ++r) {
        const TBillDetailRecord& rec = Rows[size_t(r)];
        const QString name = Grid->GetCellByColID(BillColName, r);
        if (rec.WareID.isEmpty() || name.trimmed().isEmpty())
            continue;
        TShortageRow s;
        s.BillRow = r;
        s.Code = Grid->GetCellByColID(BillColCode, r);
        s.Name = name;
        s.StockName = Grid->GetCellByColID(BillColStock, r);
        s.QuantityText = Grid->GetCellByColID(BillColQuantity, r);
        s.Quantity = StrToFloatDef0(s.QuantityText);
        s.WareID = rec.WareID;
        // The override wins over the row's own store, which wins over the bill's default.
        s.StockID = !StoreOverride.isEmpty() ? StoreOverride : !rec.StockID.isEmpty() ? rec.StockID : DefaultStockID;
        s.PositionID = rec.PositionID.isEmpty() ? DefaultPositionID : rec.PositionID;
        s.WareNumber = rec.WareNumber;
        s.CostingMode = rec.CostingMode;
        // MarkShortages multiplies by this rate. A rate of 0 or less becomes 1, otherwise the row
        // would add nothing, or a negative amount, to the need.
        s.UnitRate = rec.UnitRate > 0 ? rec.UnitRate : 1.0;
        out.push_back(s);
    }
    return out;
}

QString ShortageStockSQL(const TShortageRow& Row)
{
    using services::Lit;
    QString sql = QStringLiteral("SELECT SUM(Quantity) AS Quantity FROM AAAAAEY  WHERE (WareID = %1) AND (StockID = %2) "
                                 "AND (PositionID = %3)")
                      .arg(Lit(Row.WareID), Lit(Row.StockID), Lit(Row.PositionID));
    // Only rows costed by batch are narrowed to one batch. With WareNumber 12 the test reads
    // WareOrder = 12 Or 12= -9999; with -9999 the second half is true for every record, so the sum
    // spans the batches.
    if (Row.CostingMode == 3)
        sql += QStringLiteral(" AND (WareOrder = %1 Or %1= -9999)").arg(Row.WareNumber);
    return sql;
}

// Runs one query per row through the shared QueryDataSet, so whatever that held before is closed.
// A failed query does not end the loop; the rows after it are still read.
bool ReadShortageStock(std::vector<TShortageRow>& Rows)
{
    if (!DataModule1)
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet;
    bool ok = true;
    for (TShortageRow& r : Rows) {
        r.StockQty = 0;
        if (services::ExecSQLInto(ds, ShortageStockSQL(r)) >= 0 && ds->Active()) {
            if (!ds->IsEmpty()) {
                ds->First();
                r.StockQty = RoundToKind(1, ds->FindField(QStringLiteral("Quantity"))->AsFloat());
            }
        } else {
            ok = false;
        }
        ds->Close();
    }
    return ok;
}

// Works group by group, as several rows can draw on the same stock. Two rows of one ware, 3 at
// rate 12 and 10 at rate 1, need 46 together; with 40 in stock both are marked, though each alone
// would fit.
void MarkShortages(std::vector<TShortageRow>& Rows)
{
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (Rows[i].Short)
            continue;
        // Rows already marked are left out, so a group is not worked through again for each of its
        // marked rows. Batch number is not part of the key.
        auto same = [&](const TShortageRow& o) {
            return !o.Short && o.WareID == Rows[i].WareID && o.StockID == Rows[i].StockID && o.PositionID == Rows[i].PositionID;
        };
        double need = 0;
        for (const TShortageRow& o : Rows)
            if (same(o))
                need += o.Quantity * o.UnitRate;
        std::vector<size_t> group;
        for (size_t k = 0; k < Rows.size(); ++k)
            if (same(Rows[k]))
                group.push_back(k);
        // Each row is held against its own StockQty, which can differ inside a group when rows
        // name different batches. The small tolerance keeps rounding in the sum from marking a row
        // whose stock just covers the need.
        for (size_t k : group)
            if (Rows[k].StockQty < need - 1e-9)
                Rows[k].Short = true;
    }
}

TfrmBillCheckScarcityWare::TfrmBillCheckScarcityWare(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmBillCheckScarcityWare"));
    SetCaption(QStringLiteral("商品库存状况"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    tbExit = new QToolButton(this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    tbExit->setText(QStringLiteral("退出"));
    tbExit->setAutoRaise(true);
    bar->addWidget(tbExit);
    root->addLayout(bar);
    MainGrid = new QTableWidget(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->setColumnCount(6);
    MainGrid->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                                         QStringLiteral("仓库"), QStringLiteral("单据数量"), QStringLiteral("库存数量")});
    MainGrid->verticalHeader()->hide();
    MainGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths, headings and the texts in ShowRows share one column order; change them together.
    const int widths[] = {44, 100, 180, 110, 80, 80};
    for (int c = 0; c < 6; ++c)
        MainGrid->setColumnWidth(c, widths[c]);
    MainGrid->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(MainGrid);
    resize(640, 360);
    connect(tbExit, &QToolButton::clicked, this, [this] { reject(); });
}

// Keeps at least ten grid rows; those beyond the list stay without items. The first column counts
// list entries, not bill rows, so it can differ from BillRow where the bill has blank rows.
void TfrmBillCheckScarcityWare::ShowRows(const std::vector<TShortageRow>& Rows)
{
    MainGrid->setRowCount(std::max(10, int(Rows.size())));
    for (int i = 0; i < int(Rows.size()); ++i) {
        const TShortageRow& r = Rows[size_t(i)];
        const QStringList texts{QString::number(i + 1), r.Code, r.Name, r.StockName, r.QuantityText,
                                RoundToKindStr(1, r.StockQty)};
        for (int c = 0; c < 6; ++c) {
            auto* it = new QTableWidgetItem(texts[c]);
            if (c >= 4)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r.Short)
                it->setForeground(Qt::red);
            MainGrid->setItem(i, c, it);
        }
    }
}

void ShowBillStockShortage(const QString& DefaultStockID, const QString& DefaultPositionID, TStringExGridCore* Grid,
                           const TBillRows& Rows, const QString& StoreOverride)
{
    std::vector<TShortageRow> rows = BillShortageRows(Grid, Rows, DefaultStockID, DefaultPositionID, StoreOverride);
    ReadShortageStock(rows);
    MarkShortages(rows);
    QStringList shortRows;
    for (const TShortageRow& r : rows)
        if (r.Short)
            shortRows << QString::number(r.BillRow);
    // The request carries the short rows by their bill row number and the number of rows listed;
    // the dialog itself is built only inside the callback.
    seam::ModalRequest req{QStringLiteral("BillStockShortage"), QStringLiteral("商品库存状况"), shortRows.join(QLatin1Char(',')),
                           QString(), QString(), {{QStringLiteral("rows"), int(rows.size())}}};
    seam::askModal(req, [&] {
        TfrmBillCheckScarcityWare f(QApplication::activeWindow());
        f.ShowRows(rows);
        f.exec();
        return QVariant();
    });
}

// For these four bill types StockID2 goes in as default and as override, so a store named on a row
// is ignored there. Other bills keep the row's store and fall back to StockID.
void TfrmBaseBillForm::tbCheckQtyClick()
{
    const bool transfer = BillType == 136 || BillType == 137 || BillType == 222 || BillType == 223;
    ShowBillStockShortage(transfer ? StockID2 : StockID, QString(), MainGrid, Rows, transfer ? StockID2 : QString());
}

// With both items off, or without a data module, it answers true without asking the server. The
// first refusal ends the walk, so later rows are not checked.
bool CheckRowsStockAndCost(TStringExGridCore* Grid, const TBillRows& Rows,
                           const std::function<QString(const TBillDetailRecord&)>& StoreOf)
{
    const bool stock = GetSysConfig(83), cost = GetSysConfig(84);
    if ((!stock && !cost) || !DataModule1)
        return true;
    for (int row = 1; row < std::min(int(Rows.size()), Grid->RowCount()); ++row) {
        const TBillDetailRecord& r = Rows[size_t(row)];
        if (r.WareID.isEmpty() || r.IsServiceWare || r.CostingMode != 0)
            continue;
        const QString code = Grid->GetCellByColID(BillColCode, row);
        const QString name = Grid->GetCellByColID(BillColName, row);
        const double qty = StoredRowFigures(Grid, Rows, row).Quantity;
        // Sends the quantity negated, as goods leaving. A failed call returns 0, which matches
        // neither warning code, so the post goes on; value then keeps what it held before.
        auto ask = [&](const QString& check, double& value) {
            QVariant v = 0.0;
            int result = 0;
            if (!DataModule1->TryCall(disp::GetWareStock, GetOperatorID(), GetCompanyID(), r.WareID, StoreOf(r), r.PositionID, -qty,
                                      r.WareNumber, QString(), check, QString(), QString(), QString(), r.CostingMode, Var(v),
                                      Var(result)))
                return 0;
            value = v.toDouble();
            return result;
        };
        double value = 0;
        if (stock && ask(QStringLiteral("9999999999"), value) == -1
            && ShowMsg(QStringLiteral("提示"),
                       QStringLiteral("商品出现负库存，请确定是否要继续过账？\r商品编号：") + code + QStringLiteral("\r商品全名：") + name
                           + QStringLiteral("\r当前库存：") + RoundToKindStr(1, value),
                       QStringLiteral("myokcancel"))
                   != QLatin1String("myok"))
            return false;
        // -2 is the answer that raises the cost question. Both prices are multiplied by the row's
        // unit rate to show them per row unit: 5 per base unit at rate 12 reads 60.
        if (cost && ask(QStringLiteral("9999999998"), value) == -2) {
            QString text;
            GetWareFieldValue(r.WareID, QStringLiteral("IntoPrice"), text);
            double into = StrToFloatDef0(text);
            into *= RowUnitRate(r);
            value *= RowUnitRate(r);
            const bool shown = CheckRight(529, 1, false);
            const QString msg = QStringLiteral("商品成本出现异常，请确定是否要继续过账？\r商品编号：") + code
                                + QStringLiteral(";商品全名：") + name + QStringLiteral("\r最近进价：")
                                + (shown ? RoundToKindStr(2, into) : QStringLiteral("..."))
                                + QStringLiteral("\r本次出库成本：") + (shown ? RoundToKindStr(2, value) : QStringLiteral("..."));
            if (ShowMsg(QStringLiteral("提示"), msg, QStringLiteral("myokcancel")) != QLatin1String("myok"))
                return false;
        }
    }
    return true;
}
