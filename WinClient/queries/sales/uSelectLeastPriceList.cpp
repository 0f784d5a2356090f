/*
 * Lists the lowest prices of one ware and opens the bill behind the selected row.
 * QueryAndShowLeastPrices has the server prepare the rows, opens them through SubProvider and
 * passes the data set to ShowLeastPriceList, which fills the form before showing it modally. The
 * visible grid carries row number, name, date and price; its link grid holds the bill id (column
 * 0) and bill type (column 1) under the same row number, and tbEditClick relies on that pairing.
 */
#include "uSelectLeastPriceList.h"
#include "ClientDataSet.h"
#include "uBaseQueryForm.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSalesLookupRules.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QVBoxLayout>

TfrmSelectLeastPriceList::TfrmSelectLeastPriceList(QChar AKind, QWidget* Parent) : QDialog(Parent), Kind(AKind)
{
    setObjectName(QStringLiteral("frmSelectLeastPriceList"));
    auto* root = new QVBoxLayout(this);
    TBToolbar1 = new TTBToolbar(this, QStringLiteral("TBToolbar1"));
    tbEdit = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbEdit"), QStringLiteral("查看凭证")));
    tbExit = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbExit"), QStringLiteral("退出")));
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbExit, &QAction::triggered, this, [this] { close(); });
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->SetCreateLinkGrid(true);
    const bool buy = Kind == QLatin1Char('B');
    const QString header = buy ? QStringLiteral("最低进货单价") : (Kind == QLatin1Char('S') ? QStringLiteral("最低销售单价") : QString());
    setWindowTitle(Kind == QLatin1Char('S') ? QStringLiteral("最低售价列表") : QStringLiteral("最低进价列表"));
    MainGrid->InitColumns(4, {}, {QStringLiteral("行号"), QStringLiteral("供应商"), QStringLiteral("日期"), header});
    MainGrid->GridCols()->Items(0)->SetDataTypePro(dpOrderNo);
    MainGrid->GridCols()->Items(3)->SetDataTypePro(dpPrice);
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    MainGrid->SetRowCount(8);
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    root->addWidget(TBToolbar1);
    root->addWidget(MainGrid, 1);
    resize(560, 300);
}

// Reads the whole data set before writing a cell, because LeastPriceRows chooses from the complete
// price list and its results index both prices and records; the two lists must stay parallel. The
// data set is closed here, so a caller cannot read it afterwards. A null DataSet gives an empty
// grid.
void TfrmSelectLeastPriceList::Fill(TClientDataSet* DataSet)
{
    MainGrid->ClearData();
    if (DataSet) {
        try {
            QList<double> prices;
            QList<QStringList> records;
            for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
                // A missing field and a null value both become empty text, so they leave a blank
                // cell instead of raising an error.
                auto text = [DataSet](const char* n) {
                    TField* f = DataSet->FindField(QString::fromLatin1(n));
                    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
                };
                TField* p = DataSet->FindField(QStringLiteral("PRICE"));
                // A record without a price is kept as 0 rather than skipped, which keeps the
                // indexes of prices and records equal.
                prices << (p && !p->IsNull() ? p->AsFloat() : 0.0);
                // Ten characters are the length of a yyyy-mm-dd date, so a time part behind it is
                // cut off.
                records << QStringList{text("LongName"), text("DATE").left(10), text("BillID"), text("BILLTYPE")};
            }
            int n = 1;
            for (int i : saleslookup::LeastPriceRows(prices)) {
                // Keeps one spare row below the one being written: with 8 rows, n = 7 meets 8 <= 8
                // and the count becomes 9.
                if (MainGrid->RowCount() <= n + 1)
                    MainGrid->SetRowCount(n + 2);
                MainGrid->SetCellByColID(0, n, QString::number(n));
                MainGrid->SetCellByColID(1, n, records[i][0]);
                MainGrid->SetCellByColID(2, n, records[i][1]);
                MainGrid->SetCellByColID(3, n, RoundToKindStr(2, prices[i]));
                if (TStringExGridCore* link = MainGrid->LinkGrid()) {
                    link->SetCellByColID(0, n, records[i][2]);
                    link->SetCellByColID(1, n, records[i][3]);
                }
                ++n;
            }
        } catch (const std::exception&) {
            // What was read stays; the mask below still applies.
        }
        DataSet->Close();
    }
    MainGrid->SetRowCount(std::max(8, MainGrid->RowCount()));
    // Purchase prices need right 529. The mask comes after filling so that it covers the cells
    // just written.
    if (Kind == QLatin1Char('B') && !CheckRight(529, 1, false))
        MaskGridColumn(*MainGrid, 3, 1);
    WidenColumnsToText(MainGrid);
}

// Serves both the button and the double click. Row 0 is the heading, and an empty row number marks
// a padding row without a bill, so neither opens anything.
void TfrmSelectLeastPriceList::tbEditClick()
{
    const int row = MainGrid->Row();
    if (row < 1 || MainGrid->GetCellByColID(0, row).trimmed().isEmpty() || !MainGrid->LinkGrid() || !OpenBillProc)
        return;
    const int billId = MainGrid->LinkGrid()->GetCellByColID(0, row).toInt();
    const int billType = MainGrid->LinkGrid()->GetCellByColID(1, row).toInt();
    OpenBillProc(parentWidget(), billType, billId, QLatin1Char(' '), QLatin1Char('I'), 0, nullptr);
}

void ShowLeastPriceList(QChar Kind, TClientDataSet* DataSet)
{
    TfrmSelectLeastPriceList f(Kind);
    f.Fill(DataSet);
    seam::askModal({QStringLiteral("TfrmSelectLeastPriceList"), f.windowTitle(), QString(), QString(), QString(), {}},
                   [&f] { return QVariant(f.exec()); });
}

// Returns true once the list has been shown, even if it had no rows, and false if the preparing
// call, its result code or the opening fails. The data set lives on the stack, which works because
// the list is modal and is gone before this returns.
bool QueryAndShowLeastPrices(QChar Kind, const QString& WareID, const QString& DateFrom, const QString& DateTo, const QString& CompanyID)
{
    TClientDataSet sub(nullptr, QStringLiteral("SubDataSet"));
    sub.ProviderName = QStringLiteral("SubProvider");
    int result = -1;
    // The order of the tests matters: result stays -1 until the call fills it through Var, and
    // CheckResultCode is reached only after a call that went through.
    if (!DataModule1 || !DataModule1->TryCall(disp::QueryLeastPrices, GetOperatorID(), CompanyID, QString(Kind), WareID, DateFrom, DateTo, Var(result))
        || !CheckResultCode(result))
        return false;
    sub.RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(&sub))
        return false;
    ShowLeastPriceList(Kind, &sub);
    return true;
}
