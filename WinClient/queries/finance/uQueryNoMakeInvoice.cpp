/*
 * Shows the bill lines of one partner, or of all partners, in a date range that are not fully
 * invoiced, and opens the bill behind a line. ShowQueryNoMakeInvoice() asks for the range, stores
 * it with the company in the form and calls LoadUninvoicedBills(), which runs the server query,
 * opens SubDataSet and fills the grid. Each visible row has a partner row in the link grid that
 * keeps the bill's id and type; tbEditClick() reads them from there to open the bill. Dates and
 * company must therefore be set before the load, and both grids filled under the same row number.
 */
#include "uQueryNoMakeInvoice.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryComeAndGoClientCollateRules.h"
#include "uQueryStockShared.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <cmath>

TfrmQueryNoMakeInvoice::TfrmQueryNoMakeInvoice()
{
    setObjectName(QStringLiteral("frmQueryNoMakeInvoice"));
    FormTitle = QStringLiteral("未开票单据");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    TreeView->setVisible(false);
    tbEdit->ShowAs(QStringLiteral("查看凭证"));
    // The form's own data set, bound to SubProvider; the load below reads its rows from here.
    SubDataSet = new TClientDataSet(this, QStringLiteral("SubDataSet"));
    SubDataSet->ProviderName = QStringLiteral("SubProvider");
    if (DataModule1)
        SubDataSet->RemoteServer = DataModule1->ComConnect;
    auto label = [this](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("往来单位:"));
    lblEName = label("lblEName");
    Label2 = label("Label2", QStringLiteral("此前余额:"));
    lblPreSumTo = label("lblPreSumTo");
    Label2->setVisible(false);
    lblPreSumTo->setVisible(false);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : std::initializer_list<QWidget*>{Label1, lblEName, Label2, lblPreSumTo})
            tl->insertWidget(tl->count() - 1, w);
    const QStringList heads{QStringLiteral("行号"), QStringLiteral("单位名称"), QStringLiteral("日期"), QStringLiteral("编号"), QStringLiteral("摘要"),
                            QStringLiteral("应收增加"), QStringLiteral("应收减少"), QStringLiteral("未开票金额"), QStringLiteral("开票金额")};
    MainGrid->InitColumns(cColumns, {}, heads);
    // The four amount columns are looked up by column id through IndexOfColID, so the setting
    // lands on the right column whatever position it has.
    for (int c : {cIncrease, cDecrease, cNotInvoiced, cInvoiced})
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    // The link grid needs its lColumns columns before the load writes ids into it.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(lColumns);
    MainGrid->SetRowCount(28);
    // Double click and the toolbar button lead to the same handler, so both open the bill of the
    // current row.
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            MoveToNextCell(MainGrid);
            Key = 0;
        } else if (Key == Qt::Key_Escape) {
            close();
            Key = 0;
        }
    };
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    resize(1000, 560);
}

// Fills the list for one partner and returns the number of lines. With no lines it beeps, tells
// the user and returns 0. DateFrom, DateTo, CompanyID and Mode are read from the form and have to
// be set beforehand.
int TfrmQueryNoMakeInvoice::LoadUninvoicedBills(const QString& AClientID)
{
    ClientID = AClientID.trimmed();
    setWindowTitle(QStringLiteral("往来对账【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】-未开票单据"));
    QString sent = ClientID;
    // Both "%" and "00000" stand for all partners: the label says so and the server is sent
    // "00000". For a single partner GetBasicLongNames swaps the id in b for the name to show.
    if (ClientID != QLatin1String("%") && ClientID != QLatin1String("00000")) {
        QString a = QStringLiteral("00000"), p = a, b = ClientID, e = a, d = a, k = a;
        GetBasicLongNames(a, p, b, e, d, k, QLatin1Char('N'));
        lblEName->setText(b);
    } else {
        lblEName->setText(QStringLiteral("所有单位"));
        sent = QStringLiteral("00000");
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The old filter and rows are dropped before the call, so the loop below can only see rows
    // opened for this request.
    SubDataSet->SetFilter(QString());
    SubDataSet->Close();
    QVariant result = 0;
    if (DataModule1 && DataModule1->TryCall(disp::QueryUninvoicedBills, GetOperatorID(), CompanyID, sent, DateFrom, DateTo, Mode, Var(result))) {
        SubDataSet->RemoteServer = DataModule1->ComConnect;
        DataModule1->TryOpen(SubDataSet);
    }
    MainGrid->ClearData();
    int n = 0;
    if (SubDataSet->Active()) {
        // Sorted by partner, then date, then bill, so the lines of one bill on one date stand
        // together.
        SubDataSet->SetIndexFieldNames(QStringLiteral("ClientID;date;BillID"));
        // One row more than the records, for the header: 40 records need 41 rows, while 5 records
        // still show 28.
        MainGrid->SetRowCount(std::max(28, SubDataSet->RecordCount() + 1));
        auto text = [this](const char* f) {
            TField* x = SubDataSet->FindField(QString::fromLatin1(f));
            return x && !x->IsNull() ? x->AsString().trimmed() : QString();
        };
        auto number = [this](const char* f) {
            TField* x = SubDataSet->FindField(QString::fromLatin1(f));
            return x && !x->IsNull() ? x->AsFloat() : 0.0;
        };
        for (SubDataSet->First(); !SubDataSet->Eof(); SubDataSet->Next()) {
            ++n;
            const int type = text("BILLTYPE").toInt();
            // Signed as the statement signs its lines, so both lists agree.
            const double a = CollateSignedAmount(!text("PLongName").isEmpty(), number("Quantity"), type, text("AccountID"), number("TaxSumTo"));
            MainGrid->SetCellByColID(cNo, n, QString::number(n));
            MainGrid->SetCellByColID(cPartner, n, text("bLongName"));
            MainGrid->SetCellByColID(cDate, n, text("DATE").left(10));
            MainGrid->SetCellByColID(cNumber, n, text("NUMBER"));
            MainGrid->SetCellByColID(cSummary, n,
                                     BuildRowSummary(type, text("Orientation").toInt(), text("PLongName"), number("Quantity"), number("PRICE"),
                                                     text("ALongName")));
            // The sign picks the column: 250 goes under the increase, -250 goes under the decrease
            // as 250. The other column stays blank, and a zero amount is written in the decrease
            // column.
            MainGrid->SetCellByColID(cIncrease, n, a > 0 ? RoundToKindStr(3, a) : QString());
            MainGrid->SetCellByColID(cDecrease, n, a > 0 ? QString() : RoundToKindStr(3, std::fabs(a)));
            MainGrid->SetCellByColID(cInvoiced, n, text("InvoiceSumTo"));
            // The open part is worked out on absolute values, so it does not depend on the sign of
            // the line: -1000 with 300 invoiced leaves 700. For types that IsNoInvoiceType does
            // not accept the cell stays blank.
            if (IsNoInvoiceType(type))
                MainGrid->SetCellByColID(cNotInvoiced, n, RoundToKindStr(3, std::fabs(a) - std::fabs(number("InvoiceSumTo"))));
            const bool red = text("OldAbolish") == QLatin1String("T");
            // Black is set explicitly as well, so that a row that was red in an earlier load does
            // not keep that colour.
            MainGrid->SetRowFont(n, TGridFont(MainGrid->Font(), red ? QColor(Qt::red) : QColor(Qt::black)));
            // Hidden keys of the line, under the same row number as the visible cells;
            // tbEditClick() needs the bill id and type from here.
            if (TStringExGridCore* l = MainGrid->LinkGrid()) {
                l->SetCellByColID(lBillID, n, text("BillID"));
                l->SetCellByColID(lBillType, n, QString::number(type));
                l->SetCellByColID(lTable, n, text("table").toLower());
                l->SetCellByColID(lDetailID, n, text("BillDetailID"));
                l->SetCellByColID(lOldAbolish, n, text("OldAbolish"));
            }
        }
    }
    QApplication::restoreOverrideCursor();
    if (n > 0) {
        // Sized again from the lines really written, since the first size came from RecordCount.
        MainGrid->SetRowCount(std::max(28, n + 1));
        return n;
    }
    QApplication::beep();
    ShowMsg(QStringLiteral("提示"), QStringLiteral("这段时间无任何未开票单据!"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    return 0;
}

void TfrmQueryNoMakeInvoice::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    const int row = MainGrid->Row();
    // An empty date marks a blank filler row, which has no bill to open.
    if (MainGrid->GetCellByColID(cDate, row).trimmed().isEmpty() || !MainGrid->LinkGrid())
        return;
    // OpenBillProc is a hook that may be unset; calling it without this test would call an empty
    // function.
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看凭证"));
        return;
    }
    OpenBillProc(nullptr, MainGrid->LinkGrid()->GetCellByColID(lBillType, row).toInt(), MainGrid->LinkGrid()->GetCellByColID(lBillID, row).toInt(),
                 QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

void MoveToNextCell(TStringExGrid* Grid)
{
    int col = Grid->Col() + 1, row = Grid->Row();
    // With 9 columns, leaving column 8 gives 9, which wraps to column 1 of the next row; column 0
    // is passed over because it holds the row number. On the last row the wrap goes back to column
    // 1 of that same row.
    if (col >= Grid->ColCount()) {
        col = 1;
        row = std::min(row + 1, Grid->RowCount() - 1);
    }
    Grid->SetRow(row);
    Grid->SetCol(col);
}

void ShowQueryNoMakeInvoice(const QString& ClientID, const QString& CompanyID)
{
    auto* f = new TfrmQueryNoMakeInvoice;
    // The parameters are captured by value, so the lambda does not depend on the caller's strings
    // still being there when it runs.
    ShowOpenedQueryForm(f, [=] {
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, f->FormTitle);
        QApplication::processEvents();
        f->ClientID = ClientID;
        f->CompanyID = CompanyID;
        QString from, to;
        if (!SelectDateRange(QStringLiteral("往来对账"), from, to, false))
            return false;
        // The first ten characters keep a yyyy-MM-dd date and cut off a time part. This has to be
        // done before the load, which sends both values to the server and shows them in the window
        // title.
        f->DateFrom = from.left(10);
        f->DateTo = to.left(10);
        f->PrintStartDate = f->DateFrom;
        f->PrintEndDate = f->DateTo;
        f->Opened = true;
        f->LoadUninvoicedBills(ClientID);
        return true;
    });
}
