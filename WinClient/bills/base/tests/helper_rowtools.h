#pragma once
// The master data and stock the row-tool tests work on, and a bill form whose SetRowWare puts a
// picked ware into its row as the goods bill forms do (ids, unit, code, name, store).
//   wares: W1 "商品一" code C1 barcode 690001 (unit 个); W2 "商品二" C2 690002 with the unit 箱 of
//   12 (its own barcode 690012); W3 "商品三" C3 690003, strict serial, costed by batch, batch 7
//   "B7" of 3 in store 00001 holding SN0001 and SN0002; W5 "商品五" C5 690005.
//   Stock (base units): W1 10 in 00001 and 2 in 00002; W2 20 in 00001.
#include "helper_testbill.h"

class TfrmRowToolBill : public TfrmTestBill
{
public:
    explicit TfrmRowToolBill(QWidget* Parent = nullptr) : TfrmTestBill(Parent) {}
    void SetRowWare(const TBaseRecord& Ware, int Row) override;
    int SetRowWareCalls = 0;
};

void StoreRowToolData(const testkit::TestServer& Server);
// The fixture folder of these tests.
QString RowToolFixture(const QString& Name);
