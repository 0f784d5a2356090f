/*
 * Fills an account set with stock, partner balances, bills and orders whose figures lie on both
 * sides of the warning limits. One call of TestServer::sql() writes them straight into the tables,
 * so nothing is posted and no total is worked out: the balance rows are stated beside the bills,
 * not derived from them. The due dates are fixed and are meant to be measured from kWarnDay, not
 * from today's date.
 */
#include "WarningFixture.h"
#include "TestServer.h"

namespace testkit {

// Needs an account set without these rows: the ids are fixed and nothing is deleted first, so a
// second call would meet its own rows. Tests name the same ids through the kWarn constants of the
// header, so the two have to change together.
void buildWarningFixture(const TestServer& server)
{
    // W1 has 80 + 40 = 120 pieces of StockType 0, over its limit of 100, though neither store
    // alone is; the 500 carry StockType 1. Counted from 2025-06-15 with 20 days' notice, the lot
    // of 07-10 is 25 days off and outside, while goods produced on 06-01 with 10 days' life ran
    // out on 06-11. Bill 101 keeps 300 - 100 = 200 open and 104 comes to 50 - 50 = 0; the two
    // settlements add up to the 150 of receipt 102.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('00001', '00000', '一号仓'), ('00002', '00000', '二号仓');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, LongName, CodeName, WarningUP, WarningDown, IsServiceWare, "
        "UsefulLifeDay, NearUsefulLifee, IndexID) VALUES "
        "('00001', '00000', 4, '日用', 'A', 0, 0, 0, 0, 0, 1), ('0000100001', '00001', 0, 'W1', 'A1', 100, 10, 0, 0, 0, 2), "
        "('0000100002', '00001', 0, 'W2', 'A2', 0, 20, 0, 0, 0, 3), ('0000100003', '00001', 0, 'W3', 'A3', 50, 30, 0, 0, 0, 4), "
        "('0000100004', '00001', 0, '服务', 'A4', 10, 5, 1, 0, 0, 5), ('00002', '00000', 3, '食品', 'B', 0, 0, 0, 0, 0, 6), "
        "('0000200001', '00002', 0, '奶', 'B1', 0, 0, 0, 0, 20, 7), ('0000200002', '00002', 0, '面', 'B2', 0, 0, 0, 10, 20, 8), "
        "('0000200003', '00002', 0, '盐', 'B3', 0, 0, 0, 0, 0, 9);"
        "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, StockType, OverdueDate, ProduceDate) VALUES "
        "('00001', '0000100001', '00001', 80, 0, '', ''), ('00001', '0000100001', '00002', 40, 0, '', ''), "
        "('00001', '0000100002', '00001', 5, 0, '', ''), ('00001', '0000100001', '00001', 500, 1, '', ''), "
        "('00001', '0000200001', '00001', 5, 0, '2025-06-10', ''), ('00001', '0000200001', '00001', 5, 0, '2025-06-15', ''), "
        "('00001', '0000200001', '00002', 5, 0, '2025-07-10', ''), ('00001', '0000200001', '00001', 0, 0, '2025-06-01', ''), "
        "('00001', '0000200002', '00001', 3, 0, '', '2025-06-01'), ('00001', '0000200003', '00001', 9, 0, '', '');"
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName, CodeName, ReceiveLimit, ReceiveSumTo, PayableLimit, PayableSumTo) VALUES "
        "('00001', '00000', '甲客户', 'C1', 150, 200, 0, 0), ('00002', '00000', '乙供应商', 'C2', 0, 0, 1000, 500);"
        // The same balances in company 00001, as posting keeps them per company; the limits are the partners'.
        "INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, PayableSumTo) VALUES ('00001', '00001', 200, 0), "
        "('00002', '00001', 0, 500);"
            // Sales of client 00001 with their receivable lines; a receipt settles 100 of 101 and all of 104.
        "INSERT INTO AAAAABG (BillID, BillType, Number, ClientID, CompanyID, Draft, SumTo, ToDate, Abolish, OldAbolish, Date) VALUES "
        "(101, 115, 'XS-101', '00001', '00001', 2, 300, '2025-06-01', 'F', 'F', '2025-05-01'), "
        "(103, 115, 'XS-103', '00001', '00001', 2, 300, '2025-06-20', 'F', 'F', '2025-05-01'), "
        "(104, 115, 'XS-104', '00001', '00001', 2, 50, '2025-06-01', 'F', 'F', '2025-05-01'), "
        "(105, 115, 'XS-105', '00001', '00001', 2, 70, '2025-06-01', 'F', 'T', '2025-05-01'), "
        "(106, 115, 'XS-106', '00001', '00001', 1, 80, '2025-06-01', 'F', 'F', '2025-05-01'), "
        "(102, 171, 'SK-102', '00001', '00001', 2, 150, '', 'F', 'F', '2025-05-02'), "
        "(107, 112, 'JH-107', '00002', '00001', 2, 500, '2025-05-31', 'F', 'F', '2025-05-01');"
        "INSERT INTO AAAAAAN (BillID, AccountID, ClientID, SumTo) VALUES (101, '0000100005', '00001', 300), "
        "(103, '0000100005', '00001', 300), (104, '0000100005', '00001', 50), (105, '0000100005', '00001', 70), "
        "(102, '0000100005', '00001', -150), (107, '0000200001', '00002', 500);"
        "INSERT INTO tv_settle (BillID, SettleBillID, SettleType, ClientID, Mode, JieSumTo, Effect) VALUES "
        "(102, 101, 115, '00001', 0, -100, -100), (102, 104, 115, '00001', 0, -50, -50);"
        "INSERT INTO AAAAABJ (BillID, BillType, Number, ClientID, CompanyID, Draft, ToDate, OrderOver, UserOver, Date) VALUES "
        "(201, 111, 'DD-201', '00002', '00001', 0, '2025-06-10', 0, 0, '2025-05-01'), "
        "(202, 111, 'DD-202', '00002', '00001', 0, '2025-06-10', 1, 0, '2025-05-01'), "
        "(203, 114, 'DD-203', '00001', '00001', 0, '2025-06-20', 0, 0, '2025-05-01'), "
        "(204, 221, 'QH-204', '00001', '00001', 0, '2025-06-01', 0, 0, '2025-05-01');"));
}

} // namespace testkit
