// The ware editor's server work on an account set of 10,000 wares: saving a whole ware (its
// record, prices, options, three further units, ten set lines and car facts in one save group)
// and opening it again (the record, its set lines and its picture, each call with its fetch),
// through the client's wire classes, beside the SQLite writes and reads the same ware needs,
// stepped directly in the same run. Aims: each < 100 ms and within 10x of its baseline.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "MasterDataFixture.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <cstdio>

using bench::bestMs;

namespace {

// Appends integer zeros until the list holds count values; a list already that long comes back
// unchanged. Callers spell out only the leading arguments: three identifiers and "OEM" padded to
// 41 gain 37 zeros. Slots that need something else are overwritten by index afterwards, so count
// must exceed the highest index written.
QVariantList padded(QVariantList head, int count)
{
    while (head.size() < count)
        head << 0;
    return head;
}

} // namespace

// The client connection and the direct SQLite handle work on the same database file, so both sides
// carry the same data. Saving has to run before opening: openWare and openDirect both look up
// lastId, which stays unset until saveWare has stored a ware.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    testkit::buildMasterDataFixture(server, 10000);
    // The class 99999 and the units 00091 to 00093 are put in first because both save paths refer
    // to them by these identifiers.
    server.sql(QStringLiteral("INSERT INTO AAAAAFN (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES "
                              "('00091', '00000', 1, 'B1', '盒'), ('00092', '00000', 1, 'B2', '箱'), ('00093', '00000', 1, 'B3', '件');"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) VALUES ('99999', '00000', 0, 1, 'BENCH', '基准');"));
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    qint64 sink = 0;
    // Up to ten existing leaf wares serve as set lines for both save paths, so each writes the
    // same number of them. The bench class 99999 has NodeSum 0 as well and would pass for a ware,
    // hence its exclusion by identifier.
    QStringList parts;
    for (const QVariantList& r : direct.rows(QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE NodeSum = 0 AND Deleted = 0 AND SelfID <> '00000' "
                                                            "AND SelfID <> '99999' ORDER BY SelfID LIMIT 10")))
        parts << r.value(0).toString();

    bench::ServerLink link(server.port());
    TSocketConnection& conn = link.conn;
    TAppServerIntf& intf = link.intf;
    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    intf.Invoke(disp::VerifyPassword, QStringLiteral("00000"), QString(), QString(), Var(code));
    const QString op = QStringLiteral("00000");
    // The reply is the argument list handed back, and its last element is taken as the result
    // code. That is why the argument lists end in a number, either -9 or a padding zero.
    auto call = [&](int disp, const QVariantList& a) { return conn.Call(disp, QString(), a).last().toInt(); };
    const QByteArray picture(60000, '\xFF');
    int saved = 0;
    QString lastId;
    // One round makes 20 calls when parts holds ten wares: begin, ware, extra, options, three for
    // units, eleven for set lines, car facts and end. SaveWare must come first inside the group,
    // since the later calls name the ware by the identifier it returns.
    auto saveWare = [&] {
        ++saved;
        call(disp::BeginSaveGroup, {op, op, -9});
        // Nine leading values are padded to 43, giving valid indexes 0 to 42. The running number
        // makes name and code differ in each round.
        QVariantList w = padded({op, op, QStringLiteral("MV"), 0, QStringLiteral("99999"), QStringLiteral("AAAAAFT"), QStringLiteral("基准商品%1").arg(saved),
                                 QString(), QStringLiteral("BM%1").arg(saved)}, 43);
        w[15] = QStringLiteral("00091");
        // Eight digits padded with zeros follow the prefix, so round 1 sends 8800000001 and round
        // 2 sends 8800000002.
        w[25] = QStringLiteral("88%1").arg(saved, 8, 10, QLatin1Char('0'));
        w[30] = picture;
        // Slot 41 carries the ware's identifier back: it goes out as a string instead of the
        // padding zero and is read from the same index of the reply.
        w[41] = QString();
        const QVariantList out = conn.Call(disp::SaveWare, QString(), w);
        lastId = out.value(41).toString();
        call(disp::SaveWareExtra, padded({op, op, lastId, 0, 12.5, 11.0}, 64));
        call(disp::SaveWareOptions, padded({op, op, lastId, QStringLiteral("OEM")}, 41));
        call(disp::SaveWareUnit, padded({op, op, QStringLiteral("D"), lastId}, 30));
        const char* units[] = {"00092", "00093"};
        for (int u = 0; u < 2; ++u) {
            // The two passes send row 1 with unit 00092 at rate 6 and row 2 with unit 00093 at
            // rate 12, the same pairs that saveDirect writes.
            QVariantList a = padded({op, op, QStringLiteral("I"), lastId, QString::fromLatin1(units[u]), u + 1, 6.0 * (u + 1)}, 30);
            a[18] = QString();
            call(disp::SaveWareUnit, a);
        }
        call(disp::SaveWareComboLine, {op, op, QStringLiteral("D"), lastId, QString(), 0, 0, 0, QString(), 0, -9});
        for (int i = 0; i < parts.size(); ++i)
            call(disp::SaveWareComboLine, {op, op, QStringLiteral("I"), lastId, parts[i], 1.0, 2.0, 2.0, QString(), i + 1, -9});
        call(disp::SaveWareCarInfo, {op, op, lastId, QStringLiteral("厂"), QStringLiteral("C"), QStringLiteral("车"), QStringLiteral("T"), 1, 1,
                                     QString(), QString(), 1, -9});
        call(disp::EndSaveGroup, {op, op, 1, -9});
    };
    int directNo = 0;
    auto saveDirect = [&] {
        ++directNo;
        // Counts down from 89999, so round 1 writes 9999989999 and round 2 writes 9999989998. Each
        // round needs a fresh identifier because the ware goes in with a plain INSERT.
        const QString id = QStringLiteral("99999%1").arg(90000 - directNo, 5, 10, QLatin1Char('0'));
        // Takes the write lock at once and puts all the rows under a single commit. Committing row
        // by row would make the baseline slower and flatter the ratio.
        direct.exec(QStringLiteral("BEGIN IMMEDIATE"));
        direct.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName, UnitID, BarCode, PriceRetail) "
                                  "VALUES (?, '99999', 2, ?, ?, '00091', ?, 12.5)"),
                   {id, QStringLiteral("DR%1").arg(directNo), QStringLiteral("直写%1").arg(directNo), QStringLiteral("99%1").arg(directNo)});
        direct.run(QStringLiteral("INSERT OR REPLACE INTO tv_record_picture (Kind, SelfID, Picture) VALUES ('P', ?, ?)"), {id, picture});
        for (int u = 1; u <= 2; ++u)
            direct.run(QStringLiteral("INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES (?, ?, ?, 'u', ?)"),
                       {id, u, QStringLiteral("0009%1").arg(u + 1), 6.0 * u});
        for (int i = 0; i < parts.size(); ++i)
            direct.run(QStringLiteral("INSERT INTO tv_ware_combo (ComboID, WareID, Quantity, Price, SumTo, OrderNo) VALUES (?, ?, 1, 2, 2, ?)"),
                       {id, parts[i], i + 1});
        direct.exec(QStringLiteral("COMMIT"));
    };
    TClientDataSet ds;
    ds.RemoteServer = &conn;
    ds.ProviderName = QStringLiteral("BasicProvider");
    // One dataset serves all three results, so each call is followed directly by its own fetch.
    // Close comes before Open to drop the previous result; without it the rows of the earlier call
    // would still be held.
    auto openWare = [&] {
        int rows = 0;
        for (int disp : {int(disp::OpenBasicData), int(disp::OpenWareCombo), int(disp::OpenRecordPicture)}) {
            if (disp == disp::OpenBasicData)
                call(disp, {op, op, QStringLiteral("P"), lastId, QString(), QString(), -9});
            else if (disp == disp::OpenWareCombo)
                call(disp, {op, op, lastId, -9});
            else
                call(disp, {op, op, QStringLiteral("P"), lastId, -9});
            ds.Close();
            ds.Open();
            rows += ds.RecordCount();
        }
        return rows;
    };
    auto openDirect = [&] {
        int rows = 0;
        rows += bench::stepEveryCellOf(direct.handle(), QStringLiteral("SELECT * FROM AAAAAFT WHERE SelfID = ?"), {lastId}, &sink);
        rows += bench::stepEveryCellOf(direct.handle(), QStringLiteral("SELECT W.*, K.Quantity, K.Price FROM tv_ware_combo K JOIN AAAAAFT W "
                                                                       "ON W.SelfID = K.WareID WHERE K.ComboID = ?"),
                                       {lastId}, &sink);
        // The LEFT JOIN keeps the ware's row even when it has no picture, so the row count does
        // not depend on one being stored.
        rows += bench::stepEveryCellOf(direct.handle(), QStringLiteral("SELECT T.*, P.Picture FROM AAAAAFT T LEFT JOIN tv_record_picture P "
                                                                       "ON P.Kind = 'P' AND P.SelfID = T.SelfID WHERE T.SelfID = ?"),
                                       {lastId}, &sink);
        return rows;
    };
    // An untimed round first, so that start-up costs stay out of the figures.
    saveWare();
    const double saveMs = bestMs(10, saveWare);
    const double saveDirectMs = bestMs(10, saveDirect);
    int rows = 0, directRows = 0;
    const double openMs = bestMs(10, [&] { rows = openWare(); });
    const double openDirectMs = bestMs(10, [&] { directRows = openDirect(); });
    // The floor of 0.001 ms keeps the division defined if the baseline is measured as zero.
    std::printf("%-36s %8.2f ms   direct SQLite %8.2f ms   ratio %.2f (aim < 100 ms, <= 10)\n", "save a whole ware (20 calls, 1 group)",
                saveMs, saveDirectMs, saveMs / std::max(saveDirectMs, 1e-3));
    std::printf("%-36s %8.2f ms   direct SQLite %8.2f ms   ratio %.2f (aim < 100 ms, <= 10)   rows %d / %d\n",
                "open a whole ware (3 calls+fetches)", openMs, openDirectMs, openMs / std::max(openDirectMs, 1e-3), rows, directRows);
    // The exit code is always 0; using sink here keeps the values read by the direct steps from
    // counting as unused.
    return int(sink & 0);
}
