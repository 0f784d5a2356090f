/*
 * Puts a picked ware into a bill row and seeds the account set those wares come from.
 * StoreRowToolData has to run before a test looks up wares or stock. SetRowWare then writes one
 * row number in two places, the Rows record and the grid's cells, which must stay in step.
 * RowToolFixture is independent of both and only builds a path.
 */
#include "helper_rowtools.h"
#include "TestServer.h"
#include "uStringExGrid.h"
#include <QDir>

// Row must be a valid index of Rows, as it is not checked here. The quantity is left alone, so it
// survives a change of ware.
void TfrmRowToolBill::SetRowWare(const TBaseRecord& Ware, int Row)
{
    ++SetRowWareCalls;
    TBillDetailRecord& r = Rows[size_t(Row)];
    r.WareID = Ware.SelfID;
    r.UnitID = Ware.UnitID;
    r.UnitNo = Ware.UnitRowNumber;
    // A rate of 0 or less becomes 1, so the row never takes a zero rate from the ware; 12 stays
    // 12.
    r.UnitRate = Ware.UnitRate > 0 ? Ware.UnitRate : 1.0;
    r.CostingMode = Ware.CostingMode;
    r.StrictSerial = Ware.StrictSerial;
    // A store already chosen for the row is kept; only an empty one takes the form's store.
    if (r.StockID.isEmpty())
        r.StockID = StockID;
    MainGrid->SetCellByColID(BillColCode, Row, Ware.CodeName);
    MainGrid->SetCellByColID(BillColName, Row, Ware.LongName);
    MainGrid->SetCellByColID(BillColUnit, Row, Ware.UnitName);
    MainGrid->SetCellByColID(BillColDiscount, Row, QStringLiteral("1"));
    MainGrid->SetCellByColID(BillColPrice, Row, QString::number(Ware.PrepPrice1));
}

void StoreRowToolData(const testkit::TestServer& Server)
{
    // W2's 20 base units at 12 per 箱 make 1 箱 and 8 个. W3's serial rows repeat the ware, store and
    // IndexID 1 of its stock row, so change them together.
    const char* sql[] = {
        "INSERT OR IGNORE INTO AAAAAEO (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 'ZC', '总仓')",
        "INSERT OR IGNORE INTO AAAAAEO (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('00002', '00000', 2, 'FC', '分仓')",
        "INSERT INTO AAAAAFN (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('U1', '00000', 1, 'G', '个')",
        "INSERT INTO AAAAAFN (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('U2', '00000', 2, 'X', '箱')",
        "INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, BarCode, UnitID, UnitName0, PrepPrice1) "
        "VALUES ('W1', '00000', 11, 'C1', '商品一', '690001', 'U1', '个', 3)",
        "INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, BarCode, UnitID, UnitName0, PrepPrice1) "
        "VALUES ('W2', '00000', 12, 'C2', '商品二', '690002', 'U1', '个', 5)",
        "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate) VALUES ('W2', 1, 'U2', '箱', '690012', 12)",
        "INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, BarCode, UnitID, UnitName0, PrepPrice1, "
        "StrictSerial, CostingMode) VALUES ('W3', '00000', 13, 'C3', '商品三', '690003', 'U1', '个', 4, 1, 3)",
        "INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, BarCode, UnitID, UnitName0, PrepPrice1) "
        "VALUES ('W5', '00000', 15, 'C5', '商品五', '690005', 'U1', '个', 7)",
        "INSERT INTO AAAAAEY (IndexID, WareID, StockID, WareOrder, BlockNumber, ProduceDate, Price, Quantity) "
        "VALUES (1, 'W3', '00001', 7, 'B7', '2024-01-02', 4, 3)",
        "INSERT INTO AAAAAEW (SerialNo, WareID, StockID, IndexID, Memo) VALUES ('SN0001', 'W3', '00001', 1, '一号')",
        "INSERT INTO AAAAAEW (SerialNo, WareID, StockID, IndexID, Memo) VALUES ('SN0002', 'W3', '00001', 1, '')",
        "INSERT INTO AAAAAEY (IndexID, WareID, StockID, WareOrder, Quantity) VALUES (2, 'W1', '00001', 1, 10)",
        "INSERT INTO AAAAAEY (IndexID, WareID, StockID, WareOrder, Quantity) VALUES (3, 'W1', '00002', 1, 2)",
        "INSERT INTO AAAAAEY (IndexID, WareID, StockID, WareOrder, Quantity) VALUES (4, 'W2', '00001', 1, 20)",
    };
    // The names are Chinese, hence fromUtf8.
    for (const char* s : sql)
        Server.sql(QString::fromUtf8(s));
}

// Nothing checks that the file exists; with MERX_SOURCE_DIR unset the path is relative to the
// working directory.
QString RowToolFixture(const QString& Name)
{
    return QDir(qEnvironmentVariable("MERX_SOURCE_DIR")).filePath(QStringLiteral("WinClient/bills/base/tests/fixtures/") + Name);
}
