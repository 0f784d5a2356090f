/*
 * Lets a quantity be entered in up to four units of a ware and reduces it to one total in base
 * units and one price per base unit. Load builds a row for the base unit and up to three further
 * units, adds known prices and puts the caller's figures on the matching row. From then on each
 * cell change passes through CellEdited to Recalc, which sums the rows from UnitRows into Total
 * and BasePrice. m_loading holds that chain back while the code itself fills cells.
 */
#include "uMoreUnitQtyInput.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uSysConfig.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace billtools;

namespace {
// The unit's id is kept on its name cell under this role; the rate cell keeps its number under
// Qt::UserRole.
constexpr int kUnitIdRole = Qt::UserRole + 1;
const char16_t* const kKinds[4] = {u"基本单位", u"辅助单位一", u"辅助单位二", u"辅助单位三"};
} // namespace

TfrmMoreUnitQtyInput::TfrmMoreUnitQtyInput(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmMoreUnitQtyInput"));
    SetCaption(QStringLiteral("多单位数量录入"));
    auto* root = new QVBoxLayout(this);
    MainGrid = new QTableWidget(4, 5, this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->setHorizontalHeaderLabels({QStringLiteral("单位类型"), QStringLiteral("单位名称"), QStringLiteral("单位关系"),
                                         QStringLiteral("数量"), QStringLiteral("单价")});
    MainGrid->verticalHeader()->hide();
    // Each cell gets an item here, since the other methods use item() without a null check.
    // cellChanged is connected further down, so this filling triggers no calculation.
    for (int r = 0; r < 4; ++r) {
        auto* kind = new QTableWidgetItem(QString::fromUtf16(kKinds[r]));
        kind->setFlags(kind->flags() & ~Qt::ItemIsEditable);
        MainGrid->setItem(r, 0, kind);
        setRow(r, QString(), 0, QString());
        MainGrid->setItem(r, 3, new QTableWidgetItem);
        MainGrid->setItem(r, 4, new QTableWidgetItem);
    }
    root->addWidget(MainGrid);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("数量合计(基本单位)："), this));
    edtSumQty = new QLabel(this);
    edtSumQty->setObjectName(QStringLiteral("edtSumQty"));
    bar->addWidget(edtSumQty);
    bar->addStretch();
    bbOK = new QPushButton(QStringLiteral("确定"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bar->addWidget(bbOK);
    bar->addWidget(bbCancel);
    root->addLayout(bar);
    resize(480, 220);
    connect(MainGrid, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (!m_loading)
            CellEdited(r, c);
    });
    connect(bbOK, &QPushButton::clicked, this, [this] {
        Recalc();
        accept();
    });
    connect(bbCancel, &QPushButton::clicked, this, [this] { reject(); });
    FormCreate();
}

void TfrmMoreUnitQtyInput::setRow(int Row, const QString& Name, double Rate, const QString& UnitID)
{
    auto* name = new QTableWidgetItem(Name);
    auto* rate = new QTableWidgetItem(Rate > 0 ? RoundToKindStr(1, Rate) : QString());
    for (QTableWidgetItem* it : {name, rate}) {
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        it->setBackground(QColor(0xff, 0xff, 0xe1));
    }
    name->setData(kUnitIdRole, UnitID);
    // The exact rate is stored beside the rounded text, so the sums do not suffer from the display
    // rounding. A rate of 0 shows as blank.
    rate->setData(Qt::UserRole, Rate);
    MainGrid->setItem(Row, 1, name);
    MainGrid->setItem(Row, 2, rate);
}

void TfrmMoreUnitQtyInput::Load(int BillType, const QString& WareID, const QString& ContextID, const QString& UnitID,
                                double Quantity, double Price)
{
    // While this is set, CellEdited does not run, so several rows can show a price at once and the
    // half-filled grid is not summed.
    m_loading = true;
    TClientDataSet* ds = DataModule1 ? DataModule1->QueryDataSet2 : nullptr;
    // The base unit has rate 1 by definition, and the row gets it even when the lookup fails, so
    // quantities typed there still count.
    if (ds && services::ExecSQLInto(ds, QStringLiteral("SELECT UnitName0, UnitID FROM AAAAAFT WHERE SelfID = %1").arg(services::Lit(WareID))) >= 0
        && ds->Active() && !ds->IsEmpty()) {
        ds->First();
        setRow(0, ds->FieldByName(QStringLiteral("UnitName0"))->AsString(), 1, ds->FieldByName(QStringLiteral("UnitID"))->AsString());
    } else {
        setRow(0, QString(), 1, QString());
    }
    // The same dataset serves the unit list next, so it is closed between the two uses.
    if (ds)
        ds->Close();
    // A negative result is reported and leaves the further unit rows empty; the dialog still opens
    // with the base row usable.
    int result = -1;
    if (DataModule1 && DataModule1->TryCall(disp::OpenWareUnitList, services::OperatorID(), services::CompanyID(), WareID, Var(result))) {
        if (result < 0) {
            CheckResultCode(result);
        } else if (DataModule1->TryOpen(ds)) {
            int row = 1;
            // Row 0 belongs to the base unit, so at most three listed units fit; further ones are
            // dropped.
            for (ds->First(); !ds->Eof() && row < 4; ds->Next(), ++row)
                setRow(row, ds->FieldByName(QStringLiteral("UnitName"))->AsString(), ds->FieldByName(QStringLiteral("UnitRate"))->AsFloat(),
                       ds->FieldByName(QStringLiteral("UnitID"))->AsString());
        }
        if (ds)
            ds->Close();
    }
    // The client's (or store's) last prices per unit.
    if (GetSysConfig(8) && DataModule1)
        for (int r = 0; r < 4; ++r) {
            const QString unit = MainGrid->item(r, 1)->data(kUnitIdRole).toString();
            if (MainGrid->item(r, 1)->text().isEmpty())
                continue;
            double p[4] = {0, 0, 0, 0};
            // A failed call ends the whole loop rather than one row, leaving the later units
            // without a suggested price.
            if (!DataModule1->TryCall(disp::GetWarePrices, services::OperatorID(), services::CompanyID(), WareID, ContextID, unit,
                                      Var(p[0]), Var(p[1]), Var(p[2]), Var(p[3])))
                break;
            const double figure = TakesSecondPriceFigure(BillType) ? p[1] : p[0];
            // A figure of practically zero means no price to show, so the cell stays blank and
            // does not enter the sums as a price.
            if (std::fabs(figure) > 0.00001)
                MainGrid->item(r, 4)->setText(RoundToKindStr(2, figure));
        }
    // The caller's figures go to the row of UnitID, or to the base row when the id is empty or not
    // listed.
    int target = 0;
    for (int r = 0; r < 4; ++r)
        if (!UnitID.isEmpty() && MainGrid->item(r, 1)->data(kUnitIdRole).toString() == UnitID)
            target = r;
    // A zero stays blank: a "0" price would count as the price typed.
    if (Quantity != 0)
        MainGrid->item(target, 3)->setText(RoundToKindStr(1, Quantity));
    if (Price != 0)
        MainGrid->item(target, 4)->setText(RoundToKindStr(2, Price));
    m_loading = false;
    MainGrid->setCurrentCell(0, 3);
    // Changes were ignored during loading, so the total is brought up to date once here.
    Recalc();
}

std::vector<TUnitQtyRow> TfrmMoreUnitQtyInput::UnitRows() const
{
    std::vector<TUnitQtyRow> rows;
    for (int r = 0; r < 4; ++r) {
        TUnitQtyRow u;
        u.UnitName = MainGrid->item(r, 1)->text();
        // The rate comes from the stored number, not from the cell's rounded text.
        u.UnitRate = MainGrid->item(r, 2)->data(Qt::UserRole).toDouble();
        u.UnitID = MainGrid->item(r, 1)->data(kUnitIdRole).toString();
        u.Quantity = MainGrid->item(r, 3)->text();
        u.Price = MainGrid->item(r, 4)->text();
        rows.push_back(u);
    }
    return rows;
}

// One typed price must stand alone, because the sum takes the last row that has a price and a
// rate. Blanking a price clears no other row.
void TfrmMoreUnitQtyInput::CellEdited(int Row, int Column)
{
    if (Column == 4 && !MainGrid->item(Row, 4)->text().trimmed().isEmpty()) {
        // Clearing the other cells emits cellChanged as well; the flag keeps each of them from
        // running its own recalculation.
        m_loading = true;
        for (int r = 0; r < 4; ++r)
            if (r != Row)
                MainGrid->item(r, 4)->setText(QString());
        m_loading = false;
    }
    Recalc();
}

// For example, 5 at rate 1 and 3 at rate 12 give a total of 41, and a price of 24 on the rate 12
// row gives 2 per base unit.
void TfrmMoreUnitQtyInput::Recalc()
{
    SumMoreUnitRows(UnitRows(), Total, BasePrice);
    edtSumQty->setText(RoundToKindStr(1, Total));
}

// Quantity and Price change their unit on the way: 2 at a price of 24 in a unit of rate 12 go in,
// and 24 at a price of 2 in base units come out, provided no other row adds to them. On cancel
// both stay as they were.
bool InputMoreUnitQty(int BillType, const QString& WareID, const QString& ContextID, const QString& UnitID, double& Quantity,
                      double& Price)
{
    TfrmMoreUnitQtyInput f(QApplication::activeWindow());
    f.Load(BillType, WareID, ContextID, UnitID, Quantity, Price);
    seam::ModalRequest req{QStringLiteral("InputMoreUnitQty"), f.windowTitle(), WareID, QString(), QString(), {}};
    // A scripted answer: a map of cell texts {"r,c": text} typed before confirming; false cancels.
    const QVariant a = seam::askModal(req, [&] { return QVariant(f.exec() == QDialog::Accepted); });
    if (a.typeId() == QMetaType::QVariantMap) {
        // Cells set here count as user edits, so a price clears the others just as typing does.
        // Only the quantity and price columns are accepted; a key without a comma gives column 0
        // and is skipped.
        const QVariantMap cells = a.toMap();
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            const int r = it.key().section(QLatin1Char(','), 0, 0).toInt(), c = it.key().section(QLatin1Char(','), 1, 1).toInt();
            if (r >= 0 && r < 4 && (c == 3 || c == 4))
                f.MainGrid->item(r, c)->setText(it.value().toString());
        }
    } else if (!a.toBool()) {
        return false;
    }
    f.Recalc();
    Quantity = f.Total;
    Price = f.BasePrice;
    return true;
}
