#pragma once
// Master data for the tests and benchmarks of the picker and the master-data calls, written
// straight into an account set's file in one transaction: a ware tree of three class levels
// (ids of five characters per level, NodeSum, NodeIndex and ParentID consistent) with N wares
// under it (codes, Chinese names, pinyin codes, barcodes, a further unit on some, stock lots in
// stores and positions), one combo ware with parts, one service ware, and clients, stores and
// storage positions.
#include <QString>
#include <QStringList>

namespace testkit {

class TestServer;

struct MasterDataFixture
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
MasterDataFixture buildMasterDataFixture(const QString& databaseFile, int wares);
// The same on a test server's account set.
MasterDataFixture buildMasterDataFixture(const TestServer& server, int wares);

// The pinyin code the fixture gives the ware with number i (1-based), and its name.
QString fixtureWarePinyin(int i);
QString fixtureWareName(int i);

} // namespace testkit
