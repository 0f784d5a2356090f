/*
 * Loads a stored bill into a form through the server's calls, and writes such bills by plain SQL.
 * ShowBill hands over to the base's open-mode handling, while LoadBill reads master, then detail,
 * through the one shared VchDataSet and fills records and grid cells side by side. StoreTestBill
 * must have run before its bill is opened; it derives ids, quantities and sums from the row
 * number, so tests can compute what to expect.
 */
#include "helper_testbill.h"
#include "ClientDataSet.h"
#include "TestServer.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include <QLabel>
#include <QLineEdit>

TfrmTestBill::TfrmTestBill(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmTestBill"));
}

void TfrmTestBill::ShowBill(int Type, int ID, QChar Mode, QChar Sub)
{
    // The work log test selects its entries by this text.
    SetCaption(QStringLiteral("测试单据"));
    lblCaption->setText(Caption());
    ShowBillByMode(Type, ID, Mode, Sub);
}

// With ID 0, a new bill, the rows are only cleared and no bill is requested; MasterResult then
// keeps its former value.
void TfrmTestBill::LoadBill(int Type, int ID, QChar Sub)
{
    TfrmBaseBillForm::LoadBill(Type, ID, Sub);
    ClearBillRows(Rows, MainGrid);
    RowsLoaded = 0;
    if (ID > 0 && DataModule1) {
        int result = -1;
        if (DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), ID, Var(result)) && result >= 0
            && DataModule1->TryOpen(VchDataSet) && !VchDataSet->IsEmpty()) {
            edtBillNumber->setText(VchDataSet->FieldByName(QStringLiteral("NUMBER"))->AsString());
            ClientID = VchDataSet->FieldByName(QStringLiteral("ClientID"))->AsString();
        }
        MasterResult = result;
        // Closed before reuse, since the detail rows are opened in the same dataset.
        VchDataSet->Close();
        QString tag;
        // Any Sub but 'D' reads the 'B' detail, so 'O' does too; the serial numbers below still
        // get the real Sub.
        GetBillTableTag(Sub == QLatin1Char('D') ? QLatin1Char('D') : QLatin1Char('B'), Type, tag);
        // Reset, or a failed detail call could pass on the master's answer.
        result = -1;
        if (DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, ID, Var(result)) && result >= 0
            && DataModule1->TryOpen(VchDataSet)) {
            int row = 1;
            // Row 0 is the grid's header. A capacity of 51 holds 50 rows, and further ones are
            // dropped silently.
            for (VchDataSet->First(); !VchDataSet->Eof() && row < RowCapacity; VchDataSet->Next(), ++row) {
                TBillDetailRecord& r = Rows[size_t(row)];
                auto field = [this](const char* name) { return VchDataSet->FieldByName(QString::fromLatin1(name)); };
                r.WareID = field("WareId")->AsString();
                r.BillDetailID = field("BillDetailID")->AsInteger();
                r.StockID = field("StockID")->AsString();
                r.Quantity = field("Quantity")->AsFloat();
                r.Price = field("PRICE")->AsFloat();
                MainGrid->SetCellByColID(BillColCode, row, field("PCodeName")->AsString());
                MainGrid->SetCellByColID(BillColName, row, field("PLongName")->AsString());
                MainGrid->SetCellByColID(BillColQuantity, row, QString::number(r.Quantity));
                MainGrid->SetCellByColID(BillColPrice, row, QString::number(r.Price));
                MainGrid->SetCellByColID(BillColSumTo, row, QString::number(field("SumTo")->AsFloat()));
                LoadRowExtras(VchDataSet, row);
                ++RowsLoaded;
            }
        }
        VchDataSet->Close();
        // Needs the BillDetailID set in the loop, by which serial numbers find their row.
        LoadBillSerialNos(MainGrid, Rows, ID, Sub);
    }
    AfterLoadBill(Type);
}

// Detail ids stay distinct between neighbouring bills up to 100 rows: row 101 of bill 900 would be
// 90101, row 1 of bill 901.
void StoreTestBill(const testkit::TestServer& Server, int BillID, int RowCount)
{
    QStringList sql;
    // OR IGNORE lets a second bill share the store and wares of the first.
    sql << QStringLiteral("INSERT OR IGNORE INTO AAAAAEO (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 'ZC', '总仓')");
    sql << QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Number, ClientID, StockID) VALUES (%1, 112, 1, 'JH-%1', '', '00001')")
               .arg(BillID);
    for (int r = 1; r <= RowCount; ++r) {
        const QString ware = QStringLiteral("W%1").arg(r, 4, 10, QLatin1Char('0'));
        sql << QStringLiteral("INSERT OR IGNORE INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('%1', '00000', %2, 'C%3', '商品%3')")
                   .arg(ware)
                   .arg(r + 1)
                   .arg(r);
        // Row 7 gets quantity 7 and sum 17.5.
        sql << QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, Quantity, Price, SumTo, Orientation) "
                              "VALUES (%1, %2, 112, '%3', '00001', %4, 2.5, %5, 1001)")
                   .arg(BillID * 100 + r)
                   .arg(BillID)
                   .arg(ware)
                   .arg(r)
                   .arg(r * 2.5);
    }
    sql << QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo, Memo, Tag) VALUES (%1, %2, 'SN-A', '首台', 0), (%1, %2, 'SN-B', '', 0)")
               .arg(BillID)
               .arg(BillID * 100 + 1);
    // Each entry loads as 17 characters, a return, "M" and a return: 20 × 700 = 14,000 characters.
    for (int i = 0; i < 700; ++i)
        sql << QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo, Memo, Tag) VALUES (%1, %2, 'LONG-SERIAL-%3', 'M', 0)")
                   .arg(BillID)
                   .arg(BillID * 100 + RowCount)
                   .arg(i, 5, 10, QLatin1Char('0'));
    Server.sql(sql.join(QStringLiteral(";\n")));
}
