#pragma once
// A small account set for the warning book's tests, on the business day 2025-06-15:
// - stores S1 and S2; ware class 00001 with W1 (limits 100/10, stock 80 in S1 and 40 in S2, and
//   500 of repair goods), W2 (0/20, stock 5 in S1), W3 (50/30, no lots) and a service ware with
//   limits; class 00002 with WLife (20 days' warning; lots due 06-10, 06-15 in S1, 07-10 in S2 and
//   an empty one), WProduced (10 days' shelf life, produced 06-01) and WNoLife (no shelf life);
// - partner 00001 (甲客户, receivable limit 150, owing 200) and supplier 00002 (乙供应商, payable
//   limit 1000, owing 500);
// - posted sales of 00001 with their receivable lines: 101 (300 due 06-01, 100 of it settled by
//   receipt 102), 103 (300 due 06-20), 104 (50 due 06-01, settled), 105 (reversed); 106 a draft;
//   purchase 107 of 00002 (500 due 05-31);
// - orders: purchase order 201 due 06-10, 202 likewise but filled, sale order 203 due 06-20, shop
//   request 204 due 06-01.
#include <QString>

namespace testkit {

class TestServer;

inline const QString kWarnDay = QStringLiteral("2025-06-15");
inline const QString kWarnS1 = QStringLiteral("00001"), kWarnS2 = QStringLiteral("00002");
inline const QString kWarnW1 = QStringLiteral("0000100001"), kWarnW2 = QStringLiteral("0000100002"),
                     kWarnW3 = QStringLiteral("0000100003"), kWarnService = QStringLiteral("0000100004"),
                     kWarnWLife = QStringLiteral("0000200001"), kWarnWProduced = QStringLiteral("0000200002"),
                     kWarnWNoLife = QStringLiteral("0000200003");

void buildWarningFixture(const TestServer& server);

} // namespace testkit
