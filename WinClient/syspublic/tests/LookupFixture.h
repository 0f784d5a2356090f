/*
 * Gives each test a fresh server and a logged-in client, so look-ups run through the real call
 * path instead of stubs. SetUp starts the server, inserts the rows, creates the data module,
 * publishes it as DataModule1 and logs in; TearDown undoes the global parts. DataModule1,
 * SysConfigCache and the scripted dialogs are process-wide state, so tests on this fixture cannot
 * run side by side in one process.
 */
#pragma once
// A real TarvoServer with a small account set of wares, units, stores, clients, stock lots, a
// draft, open orders, serials, colours and sizes, and a data module connected to it.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uLoginGlobals.h"
#include "uSysConfig.h"
#include <gtest/gtest.h>
#include <memory>

class LookupFixture : public ::testing::Test
{
protected:
    // A failed ASSERT leaves SetUp early and the test body is skipped, but TearDown still runs and
    // must cope with an empty dm.
    void SetUp() override
    {
        // The look-ups are tested as such; the login has tests of its own.
        ASSERT_TRUE(server.serveWithoutLogin());
        // The rows are chosen for edge cases. Doubled quotes store CH'01 and O'Brien 茶, so a
        // look-up meets a quote in its data. Two wares share the name 汽水 and barcode 6900009, so a
        // search finds both. Ware 0000100001 has units at rates 12 and 144, the latter without a
        // barcode, and stock of 30 and 6, together 36. Group SG1 is inserted with S2 first, while
        // ColOrder puts S1 first. Tests rely on these values, so add rows rather than change them.
        sql(QStringLiteral(R"(
INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 1, 'YL', '饮料');
INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, BarCode, UnitID, UnitName0, PriceRetail, PrepPrice1,
  ColorGroupID, SizeGroupID, StrictSerial, UsefulLifeDay)
  VALUES ('0000100001', '00001', 2, 'KL01', '可乐', '6900001', 'U1', '瓶', 3, 2.5, 'CG1', 'SG1', 1, 365);
INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, BarCode, UnitID, UnitName0)
  VALUES ('0000100002', '00001', 3, 'CH''01', 'O''Brien 茶', '6900002', 'U1', '包');
INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, BarCode, UnitName0, IsServiceWare)
  VALUES ('0000100003', '00001', 4, 'XB', '汽水', '6900009', '罐', 1);
INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, BarCode, UnitName0) VALUES ('0000100004', '00001', 5, 'FD', '汽水', '6900009', '罐');
INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate) VALUES ('0000100001', 1, 'U2', '箱', '6900012', 12);
INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate) VALUES ('0000100001', 2, 'U3', '托', '', 144);
INSERT INTO AAAAAEO (SelfID, ParentID, IndexID, CodeName, LongName, ForRetail) VALUES ('00001', '00000', 1, 'ZC', '总仓', 0), ('00002', '00000', 2, 'MD', '门店', 1);
INSERT INTO AAAAABY (SelfID, ParentID, IndexID, CodeName, LongName, ShortName, Linkman, Telephone, AreaID, ReceiveSumTo, PayableSumTo)
  VALUES ('00001', '00000', 1, 'C01', '张三''s 商行', '张三', '张三', '010-1', '00001', 500, NULL);
INSERT INTO AAAAAAJ (SelfID, ParentID, LongName) VALUES ('00001', '00000', '华北');
INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, PayableSumTo, PreReceiveSumTo, PrePayableSumTo)
  VALUES ('00001', '00001', 300, 50, 20, 5), ('00001', '00002', 100, 0, 0, 0);
INSERT INTO AAAAABS (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00001', '00000', 1, 1, '总部'), ('0000100001', '00001', 0, 2, '销售部');
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', '0000100001', '00001', 30, 60), ('00001', '0000100001', '00002', 6, 12);
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, BlockNumber, Quantity, SumTo) VALUES ('00001', '0000100002', '00001', 'B2024', 5, 10);
INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID, Memo) VALUES ('SN123', '0000100001', '00001', '00001', '首台');
INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID) VALUES (1, 115, 1, '00001');
INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, UnitID, Quantity) VALUES (1, 1, 115, '0000100001', '00001', 'U1', 4);
INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (1, 111, 0), (2, 114, 0);
INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, StockID, Quantity, ToQuantity)
  VALUES (1, 1, 111, '0000100001', '00001', 10, 3), (2, 2, 114, '0000100001', '00001', 5, 0);
INSERT INTO AAAAACC (SelfID, ParentID, LongName) VALUES ('00001', '00000', '红'), ('00002', '00000', '蓝');
INSERT INTO AAAAAEC (SelfID, ParentID, LongName) VALUES ('S1', '00000', 'S'), ('S2', '00000', 'M');
INSERT INTO AAAAACA (GroupID, ColorID, ColOrder) VALUES ('CG1', '00001', 1), ('CG1', '00002', 2);
INSERT INTO AAAAAEA (GroupID, SizeID, ColOrder) VALUES ('SG1', 'S2', 2), ('SG1', 'S1', 1), ('SG2', 'S1', 1);
)"));
        dm = std::make_unique<TDataModule1>();
        // Client code reaches the module through this global, which only borrows the pointer; dm
        // stays the owner.
        DataModule1 = dm.get();
        seam::scriptModal(true);
        // Switches start off, so a test that needs one sets it itself, as the audit test does with
        // item 40.
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        ASSERT_TRUE(testkit::logInClient(*dm, server));
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        // Cleared before the module is destroyed, so the global never points to a deleted object.
        DataModule1 = nullptr;
        dm.reset();
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    }
    // SQLite SQL straight on the account set, with the server's collation and functions.
    void sql(const QString& text) { server.sql(text); }
    // Declared before dm so that it is destroyed after it: members go in reverse order, and the
    // client must not outlive its server.
    testkit::TestServer server;
    std::unique_ptr<TDataModule1> dm;
};
