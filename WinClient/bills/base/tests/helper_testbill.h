#pragma once
// A small bill form on the base, as a bill subsystem would write one: ShowBill follows the open
// mode, LoadBill reads the master and rows of a stored bill (OpenBillMaster, OpenBillDetail) and
// the rows' serial numbers. Tests and the bill-open benchmark use it.
#include "uBaseBillForm.h"

class TfrmTestBill : public TfrmBaseBillForm
{
public:
    explicit TfrmTestBill(QWidget* Parent = nullptr);
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override;
    void LoadBill(int Type, int ID, QChar Sub) override;
    int MasterResult = 0;   // what OpenBillMaster answered
    int RowsLoaded = 0;
};

namespace testkit {
class TestServer;
}
// Writes a draft purchase bill (type 112) with the given number of rows straight into the account
// set: wares "W0001" …, rows with detail ids BillID * 100 + row; row 1 has two serial numbers and
// the last row a serial list of more than 10,000 characters.
void StoreTestBill(const testkit::TestServer& Server, int BillID, int RowCount);
