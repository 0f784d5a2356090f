/*
 * Shows how one stored purchase or sale bill was settled, in a modal dialog of labels and a grid.
 * ShowQueryGatheringProc sets Mode before it calls Fill, because Fill takes its captions from it.
 * Fill then runs the server query and copies the rows of dstQuery into the grid. A link grid
 * beside the visible one keeps each row's document type and ids under the same row number, and
 * OpenGatheringBill reads them back for the current row.
 */
#include "uQueryGatheringProc.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString money(double v) { return QString::number(v, 'f', 2); }
} // namespace

// Builds the widgets and gives texts only to those that read the same in both modes. Title,
// partner, paid and button captions stay empty until Fill, as Mode is not yet known here.
TfrmQueryGatheringProc::TfrmQueryGatheringProc(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmQueryGatheringProc"));
    dstQuery = new TClientDataSet(this);
    dstQuery->ProviderName = QStringLiteral("QueryProvider");
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPixelSize(20);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    root->addWidget(Label1);
    labVchInfo = new QLabel(this);
    labVchInfo->setObjectName(QStringLiteral("labVchInfo"));
    root->addWidget(labVchInfo);
    auto* head = new QGridLayout;
    auto value = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(140);
        return l;
    };
    labCustomer = new QLabel(this);
    labCustomer->setObjectName(QStringLiteral("labCustomer"));
    labPayed = new QLabel(this);
    labPayed->setObjectName(QStringLiteral("labPayed"));
    lblCustomer = value("lblCustomer");
    lblDate = value("lblDate");
    lblNumber = value("lblNumber");
    lblSummary = value("lblSummary");
    lblTotal = value("lblTotal");
    lblPayed = value("lblPayed");
    lblReturned = value("lblReturned");
    lblReturned->setText(QStringLiteral("0.00"));
    head->addWidget(labCustomer, 0, 0);
    head->addWidget(lblCustomer, 0, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("日  期:"), this), 1, 0);
    head->addWidget(lblDate, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("单  号:"), this), 1, 2);
    head->addWidget(lblNumber, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("摘  要:"), this), 2, 0);
    head->addWidget(lblSummary, 2, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("总 金 额:"), this), 3, 0);
    head->addWidget(lblTotal, 3, 1);
    head->addWidget(labPayed, 3, 2);
    head->addWidget(lblPayed, 3, 3);
    head->addWidget(new QLabel(QStringLiteral("已退金额:"), this), 4, 2);
    head->addWidget(lblReturned, 4, 3);
    root->addLayout(head);
    labGatheringProc = new QLabel(this);
    labGatheringProc->setObjectName(QStringLiteral("labGatheringProc"));
    root->addWidget(labGatheringProc);
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    // The link grid has to be requested for the row ids to have a place; Fill and
    // OpenGatheringBill both skip their id work when LinkGrid() returns null.
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->setMinimumHeight(200);
    root->addWidget(MainGrid, 1);
    auto* buttons = new QHBoxLayout;
    btnGatheringVch = new QPushButton(this);
    btnGatheringVch->setObjectName(QStringLiteral("btnGatheringVch"));
    // Push buttons in a dialog are auto-default and would take over Enter when focused; switched
    // off so that 关闭 stays the default button.
    btnGatheringVch->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("关  闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnGatheringVch);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    connect(btnGatheringVch, &QPushButton::clicked, this, [this] { OpenGatheringBill(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    MainGrid->OnDblClick = [this] { OpenGatheringBill(); };
    // Enter opens the current row just as a double-click does. The key is zeroed through the
    // reference before the call, so code that reads it afterwards no longer finds Enter.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            OpenGatheringBill();
        }
    };
    resize(560, 460);
}

TfrmQueryGatheringProc::~TfrmQueryGatheringProc() = default;

// Returns -1 when the server could not be called, otherwise the server's code. Only code 0 fills
// the list; a non-zero code still leaves the bill's header on show.
int TfrmQueryGatheringProc::Fill(int BillID, bool ColumnSizing)
{
    // Cleared before anything can fail, so an early return cannot leave the values of a previously
    // shown bill.
    for (QLabel* l : {lblCustomer, lblDate, lblNumber, lblSummary, lblTotal, lblPayed})
        l->clear();
    // Only 1 means payment; every other value falls to the collection captions.
    const bool pay = Mode == 1;
    const QString title = pay ? QStringLiteral("付款过程") : QStringLiteral("收款过程");
    setWindowTitle(title);
    Label1->setText(title);
    labVchInfo->setText(pay ? QStringLiteral("进货入库单情况") : QStringLiteral("销售出库单情况"));
    labGatheringProc->setText(pay ? QStringLiteral("付款过程列表") : QStringLiteral("收款过程列表"));
    labCustomer->setText(pay ? QStringLiteral("供应商:") : QStringLiteral("客  户:"));
    labPayed->setText(pay ? QStringLiteral("已付金额:") : QStringLiteral("已收金额:"));
    btnGatheringVch->setText(pay ? QStringLiteral("付款单") : QStringLiteral("收款单"));
    const QStringList captions{QStringLiteral("序号"), pay ? QStringLiteral("付款单号") : QStringLiteral("收款单号"),
                               pay ? QStringLiteral("付款日期") : QStringLiteral("收款日期"), QStringLiteral("总金额"),
                               pay ? QStringLiteral("本次付款") : QStringLiteral("本次收款")};
    MainGrid->InitColumns(cColumns, {}, captions);
    // Three columns, one each for lType, lBillID and lGatheringID.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(3);
    MainGrid->setProperty("ColumnSizing", ColumnSizing);
    MainGrid->SetRowCount(10);

    dstQuery->Close();
    dstQuery->SetFilter(QString());
    int result = -1;
    // The dataset is opened only after this call has gone through. Without a data module or after
    // a failed call the dialog keeps its captions, a blank header and ten empty rows.
    if (!DataModule1 || !DataModule1->TryCall(disp::QueryBillCollections, GetOperatorID(), GetCompanyID(), QString(), BillID, Var(result)))
        return -1;
    dstQuery->RemoteServer = DataModule1->ComConnect;
    DataModule1->TryOpen(dstQuery);
    // The bill's own data is read from the first row of the same result set that lists the
    // settling documents. An empty set leaves the header blank and shows the total as 0.00.
    if (dstQuery->Active() && !dstQuery->Eof()) {
        dstQuery->First();
        lblCustomer->setText(FieldText(dstQuery, "bLongName"));
        lblDate->setText(FieldText(dstQuery, "VchDate"));
        lblNumber->setText(FieldText(dstQuery, "VchNumber"));
        lblSummary->setText(FieldText(dstQuery, "Summary"));
        lblTotal->setText(money(StrToFloatDef0(FieldText(dstQuery, "VchSumTo"))));
    } else {
        lblTotal->setText(money(0));
    }
    // Tested after the header is written and before the list, so a non-zero code also leaves the
    // paid amount blank rather than 0.00.
    if (result != 0)
        return result;
    double received = 0;
    int row = 0;
    if (dstQuery->Active())
        for (dstQuery->First(); !dstQuery->Eof(); dstQuery->Next()) {
            // Raised before the first write, so data starts at row 1 and row 0 is left alone.
            ++row;
            // Keeps one spare row below the one being written. With the ten rows set above, row 9
            // is the first to grow the grid: 10 <= 10, so it becomes 11.
            if (MainGrid->RowCount() <= row + 1)
                MainGrid->SetRowCount(row + 2);
            const double part = StrToFloatDef0(FieldText(dstQuery, "CurrSumTo"));
            // The parts are summed unrounded and only the result is formatted: three parts of
            // 1.004 each show as 1.00, while the total shows 3.01.
            received += part;
            MainGrid->SetCellByColID(cNo, row, QString::number(row));
            MainGrid->SetCellByColID(cNumber, row, FieldText(dstQuery, "GatheringNumber"));
            // Ten characters hold a yyyy-MM-dd date, so a time that follows it is dropped.
            MainGrid->SetCellByColID(cDate, row, FieldText(dstQuery, "GatheringDate").left(10));
            MainGrid->SetCellByColID(cTotal, row, money(StrToFloatDef0(FieldText(dstQuery, "GatheringSumTo"))));
            MainGrid->SetCellByColID(cPart, row, money(part));
            if (TStringExGridCore* l = MainGrid->LinkGrid()) {
                l->SetCells(lType, row, FieldText(dstQuery, "GatheringType"));
                l->SetCells(lBillID, row, FieldText(dstQuery, "BillID"));
                l->SetCells(lGatheringID, row, FieldText(dstQuery, "GatheringBillID"));
            }
        }
    // Drops the spare row again but keeps at least ten: 3 documents give 10 rows, 12 documents
    // give 13, counting row 0.
    MainGrid->SetRowCount(std::max(10, row + 1));
    lblPayed->setText(money(received));
    return result;
}

void TfrmQueryGatheringProc::OpenGatheringBill()
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    if (!l)
        return;
    const int row = MainGrid->Row();
    // A blank cell converts to 0, and 0 is in the list below, so filler rows open nothing.
    const int type = l->GetCells(lType, row).trimmed().toInt();
    const int id = l->GetCells(lGatheringID, row).trimmed().toInt();
    // The purchase and sale bills themselves (the bill's own paid-now row) are not opened here.
    static const QList<int> goods{0, 112, 113, 115, 116, 121, 122, 224, 225, 226, 227};
    if (goods.contains(type) || id <= 0 || !OpenBillProc)
        return;
    // The callback is empty and nothing here calls Fill again, so the list stays as it was loaded.
    OpenBillProc(this, type, id, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

bool ShowQueryGatheringProc(int Mode, int BillID, bool ColumnSizing)
{
    const seam::ModalRequest req{QStringLiteral("ShowQueryGatheringProc"), Mode == 1 ? QStringLiteral("付款过程") : QStringLiteral("收款过程"),
                                 QString::number(BillID), QString(), QString(), {}};
    // The dialog is created inside the lambda, so it exists only when askModal runs it. It opens
    // whatever Fill returned. 关闭 accepts and gives true, while Escape or the window's close box
    // rejects and gives false.
    return seam::askModal(req, [&] {
               TfrmQueryGatheringProc f(QApplication::activeWindow());
               f.Mode = Mode;
               f.Fill(BillID, ColumnSizing);
               return QVariant(f.exec() == QDialog::Accepted);
           })
        .toBool();
}
