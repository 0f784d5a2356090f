#pragma once
// The argument lists of a sale's save calls (SaveBillMaster, SaveBillDetail, PostSavedBill) for
// the tests and benchmarks that post bills over the bare wire: every position blank by its kind,
// then columns set by name.
#include "BillStore.h"
#include <QString>
#include <QVariantList>

namespace testkit {

inline QVariantList blankArgs(const QList<tarvo::engine::SavePosition>& positions, int count)
{
    QVariantList a = tarvo::engine::blankSaveValues(positions, count);
    a[0] = a[1] = QStringLiteral("00000");
    return a;
}

inline void setColumn(QVariantList& a, const QList<tarvo::engine::SavePosition>& positions, const char* column, const QVariant& v)
{
    for (const auto& p : positions)
        if (qstrcmp(p.column, column) == 0)
            a[p.position - 1] = v;
}

// The company a session of the administrator ("00000") books to once logged in (a session that
// serves without a login books to the company its calls name).
inline const char* kAdminCompanySql =
    "SELECT COALESCE((SELECT E.CompanyID FROM AAAAADG E JOIN AAAAACD C ON C.SelfID = E.CompanyID WHERE E.SelfID = '00000'), "
    "(SELECT SelfID FROM AAAAACD WHERE IsHeadQuarter = 1 ORDER BY SelfID), '00001')";

// What a sale needs: books open, client C1, store K1 and ware W1 with an opening lot of the
// company large enough for every round, booked as the books' invariants want it (the lot's
// opening movement and the stock account's opening balance).
inline QString saleFixtureSql(const QString& company = QStringLiteral("00000"))
{
    return QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                          "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'client');"
                          "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store');"
                          "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('W1', '00000', 'ware');"
                          "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES "
                          "('%1', 'W1', 'K1', 6, 1000000, 6000000);"
                          "INSERT INTO tv_stock_move (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('%1', 'W1', 'K1', 1000000, 6000000);"
                          "INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo, SumTo00) VALUES ('%1', '0000100001', 6000000, 6000000) "
                          "ON CONFLICT (CompanyID, AccountID) DO UPDATE SET SumTo = SumTo + excluded.SumTo, SumTo00 = SumTo00 + excluded.SumTo00")
        .arg(company);
}

// SaveBillMaster's arguments for a new sale (type 115) of the fixture's client and store.
inline QVariantList saleMaster(const QString& company = QStringLiteral("00000"))
{
    const auto& mp = tarvo::engine::masterPositions();
    QVariantList master = blankArgs(mp, tarvo::engine::kMasterArgs);
    master[1] = company;
    master[2] = 0;
    master[3] = QStringLiteral("2024-03-01");
    master[6] = 115;
    master[18] = 3;
    setColumn(master, mp, "ClientID", QStringLiteral("C1"));
    setColumn(master, mp, "StockID", QStringLiteral("K1"));
    return master;
}

// SaveBillDetail's arguments for one row of the fixture's ware (1 at 10) on bill id.
inline QVariantList saleRow(qint64 id, const QString& company = QStringLiteral("00000"))
{
    const auto& rp = tarvo::engine::rowPositions();
    QVariantList r = blankArgs(rp, tarvo::engine::kRowArgs);
    r[1] = company;
    r[2] = id;
    setColumn(r, rp, "WareID", QStringLiteral("W1"));
    setColumn(r, rp, "Quantity", 1.0);
    setColumn(r, rp, "SumTo", 10.0);
    setColumn(r, rp, "TaxSumTo", 10.0);
    setColumn(r, rp, "Orientation", 1001);
    r[35] = QString();
    r[66] = 0;
    r[67] = 0;
    return r;
}

// PostSavedBill's arguments for the sale id stored by saleMaster's operator.
inline QVariantList postSale(const QVariantList& master, qint64 id)
{
    return {master[0], master[1], QStringLiteral("MV"), id, 115, 0, 0, 0, QString(), QString(), QString(), QString()};
}

} // namespace testkit
