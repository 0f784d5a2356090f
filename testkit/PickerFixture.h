#pragma once
// Master data for picker tests and benchmarks, written straight into an account set's file in
// one transaction: a ware tree of three class levels (ids of five characters per level, NodeSum,
// NodeIndex and ParentID consistent) with N wares under it (codes, Chinese names, pinyin codes,
// barcodes, a further unit on some, stock lots in stores and positions), one combo ware with
// parts, one service ware, and clients, stores and storage positions.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>

struct sqlite3;

namespace testkit {

class TestServer;

struct PickerFixture
{
    int wares = 0;
    QStringList topClasses;     // the classes directly under the root, in order
    QString someClass;          // a class of the lowest level (its children are wares)
    QStringList waresOfClass;   // the wares of someClass, in order
    // One ordinary ware with stock (in store 1 at position 1) and a further unit "箱" of rate 12.
    QString ware, wareCode, wareName, wareBarcode, warePinyin;
    double wareStock = 0;       // its quantity in store 1
    QString comboWare, serviceWare;
    QStringList stores;         // leaf stores "00001" …
    QStringList positions;      // positions of store 1, then store 2 …
    QStringList clients;        // leaf clients
    QString clientPhone;        // telephone of clients[0]
};

// Builds the fixture on an account set's database file (the server may be running).
PickerFixture buildPickerFixture(const QString& databaseFile, int wares);
// The same on a test server's account set.
PickerFixture buildWareTree(TestServer& server, int wares);

// The pinyin code the fixture gives the ware with number i (1-based), and its name.
QString fixtureWarePinyin(int i);
QString fixtureWareName(int i);

// For benchmarks beside a raw baseline: steps a SELECT on a direct connection, reading every
// cell as the server's encoder does (their sizes and values summed into *sink); returns the rows.
int stepEveryCell(sqlite3* db, const QString& sql, const QStringList& binds, qint64* sink);

// The best of `reps` runs of f, in milliseconds.
template<class F>
double bestMs(int reps, F&& f)
{
    double best = 1e18;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace testkit
