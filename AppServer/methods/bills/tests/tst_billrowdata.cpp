// The row dialogs' server methods and the bill attachments on a real TarvoServer: a ware's further
// units (1342) and unit prices (1355, with purchase prices hidden without right 529), a client's
// last prices converted to the asked unit (1112), bill pictures with their captions (3058/3059),
// and the attachment commands (30043) with the folder listing (1082): add, get, rename, delete,
// another workstation's key, the size limits and the paths that are refused touching nothing.
#include "BillAttachments.h"
#include "helper_bills.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// This id replaces every %1 marker in the set-up SQL, so the ware, its further units and its
// client price stay tied to one key.
const QString kW = QStringLiteral("0000100001");

// Each test gets a fresh fixture, and so its own server, data folder and account set; rows or
// files left by one test are never seen by another. SetUp fills the ware data, while bills and
// attachments are made by the tests that need them.
class BillRowData : public ::testing::Test
{
protected:
    // The further units' own prices differ on purpose from the ware's price times the rate: the
    // box costs 19 at retail, not 2 * 10 = 20, so a test can tell which source was used. Prices
    // the unit rows do not name, such as MemberPrice1, can only come from the ware.
    void SetUp() override
    {
        c.openSet(server.accountSet());
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, UnitID, UnitName0, BarCode, PriceRetail, PrepPrice1, IntoPrice, "
            "IntoPrice1, MemberPrice1, minPrice, StandardPrice) VALUES ('%1', '00001', '螺钉', 'U0', '个', 'B0', 2, 1.5, 1, 0.9, 1.8, 1.2, 1.1);"
            "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate, PriceRetail, PrepPrice1, IntoPrice) "
            "VALUES ('%1', 1, 'U1', '盒', 'B1', 10, 19, 14, 9), ('%1', 2, 'U2', '箱', 'B2', 100, 180, 130, 85);"
            "INSERT INTO tv_client_ware_price (WareID, ClientID, UnitID, BuyPrice, SellPrice, BuyDiscount, SellDiscount) "
            "VALUES ('%1', 'C1', 'U1', 8, 15, 0.9, 0.95);"
            "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')").arg(kW));
    }

    // The call answers with a code only, and the rows come from a second request on the same
    // client. The fetch runs even after a failing code, so an empty list also shows that rows of
    // an earlier call are not handed out again.
    QList<QVariantMap> prepared(RawClient& client, int disp, const QVariantList& args, int* result)
    {
        *result = client.result(disp, args);
        return rowsOf(client.fetch(QStringLiteral("QueryProvider")));
    }

    // Opens a second session whose rights are the given string, next to the fixture's own session
    // c. The caller owns the client and must keep it alive while it is used.
    std::unique_ptr<RawClient> limited(const QString& limit)
    {
        return testkit::loginWithRights(server, c, limit);
    }

    // The server's attachment limits for one test (the server runs in this process).
    struct Limits
    {
        // The old limits are copied into saved before the body overwrites them through the
        // reference. An object of this type needs a name: an unnamed temporary would put the old
        // limits back at the end of its own statement.
        Limits(qint64 file, qint64 folder) : saved(tarvo::engine::attachmentLimits())
        {
            tarvo::engine::attachmentLimits() = {file, folder};
        }
        // Runs on early returns from a failed ASSERT too, so changed limits do not leak into later
        // tests of the same process.
        ~Limits() { tarvo::engine::attachmentLimits() = saved; }
        tarvo::engine::AttachmentLimits saved;
    };

    // Must stand before c: the client's initializer asks for the port, and members are destroyed
    // in reverse order, so the connection ends before its server.
    testkit::TestServer server;
    RawClient c{server.port()};
};

} // namespace

TEST_F(BillRowData, UnitListsAndUnitPrices)
{
    int r = 0;
    auto units = prepared(c, disp::OpenWareUnitList, {kAdmin, kAdmin, kW, -9}, &r);
    EXPECT_EQ(r, 0);
    // Only the further units are listed; the base unit U0 is not among them. They come in row
    // number order, box first and then case.
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0].value(QStringLiteral("unitname")).toString(), QStringLiteral("盒"));
    EXPECT_DOUBLE_EQ(units[1].value(QStringLiteral("unitrate")).toDouble(), 100);
    EXPECT_EQ(units[1].value(QStringLiteral("unitid")).toString(), QStringLiteral("U2"));
    EXPECT_TRUE(prepared(c, disp::OpenWareUnitList, {kAdmin, kAdmin, QStringLiteral("nope"), -9}, &r).isEmpty());
    EXPECT_EQ(r, -1);

    // Kind 1: a further unit's own prices, the others the ware's times the rate.
    auto one = prepared(c, disp::GetWareUnitPrices, {kAdmin, kAdmin, 1, kW, QStringLiteral("U1"), QString(), -9}, &r);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(one.size(), 1);
    // The box's own 19, where the ware's price times the rate would be 20; likewise 9 and not 10
    // for intoprice below.
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("priceretail")).toDouble(), 19);
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("intoprice")).toDouble(), 9);
    // The box row names no such price, so the ware's is scaled by the rate of 10: 0.9 gives 9, and
    // below 1.8 gives 18 and 1.2 gives 12.
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("intoprice1")).toDouble(), 9);
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("memberprice1")).toDouble(), 18);
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("minprice")).toDouble(), 12);
    EXPECT_TRUE(one[0].contains(QStringLiteral("costprice")));
    // An empty unit id means the base unit, whose retail price of 2 comes back unscaled.
    one = prepared(c, disp::GetWareUnitPrices, {kAdmin, kAdmin, 1, kW, QString(), QString(), -9}, &r);
    ASSERT_EQ(one.size(), 1);
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("priceretail")).toDouble(), 2);

    // Kind 2: every unit from the base unit, with barcodes.
    auto all = prepared(c, disp::GetWareUnitPrices, {kAdmin, kAdmin, 2, kW, QString(), QString(), -9}, &r);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].value(QStringLiteral("unitrownumber")).toInt(), 0);
    EXPECT_EQ(all[0].value(QStringLiteral("barcode")).toString(), QStringLiteral("B0"));
    EXPECT_EQ(all[2].value(QStringLiteral("barcode")).toString(), QStringLiteral("B2"));
    // The costprice column belongs to kind 1 alone; the rows of kind 2 do not have it.
    EXPECT_FALSE(all[0].contains(QStringLiteral("costprice")));

    // Unknown ware or unit, other kinds: -1 and no rows.
    const QList<QVariantList> bad = {{kAdmin, kAdmin, 1, kW, QStringLiteral("U9"), QString(), -9},
                                     {kAdmin, kAdmin, 1, QStringLiteral("x"), QString(), QString(), -9},
                                     {kAdmin, kAdmin, 2, QStringLiteral("x"), QString(), QString(), -9},
                                     {kAdmin, kAdmin, 3, kW, QString(), QString(), -9}};
    for (const QVariantList& a : bad) {
        EXPECT_TRUE(prepared(c, disp::GetWareUnitPrices, a, &r).isEmpty());
        EXPECT_EQ(r, -1);
    }

    // Without right 529 the purchase prices are not sent.
    auto l = limited(testkit::rightsHolding({{1, 1}}));
    one = prepared(*l, disp::GetWareUnitPrices, {QStringLiteral("00001"), kAdmin, 1, kW, QStringLiteral("U1"), QString(), -9}, &r);
    ASSERT_EQ(one.size(), 1);
    // The call still succeeds and returns its row; only purchase prices read as 0, here in place
    // of the 9 seen above. A missing column would read as 0 as well, so this holds whether the
    // value is blanked or left out.
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("intoprice")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("standardprice")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("priceretail")).toDouble(), 19);
}

TEST_F(BillRowData, ClientLastPricesInTheAskedUnit)
{
    // Arguments 5 to 8 are sent as zeros and come back filled, in the order buying price, selling
    // price, buying discount, selling discount.
    auto prices = [&](const QString& ware, const QString& client, const QString& unit) {
        const wire::Message m = c.call(disp::GetWarePrices, {kAdmin, kAdmin, ware, client, unit, 0.0, 0.0, 0.0, 0.0});
        QList<double> out;
        for (int i = 5; i < 9; ++i)
            out << m.answer.args.at(i).toDouble();
        return out;
    };
    EXPECT_EQ(prices(kW, QStringLiteral("C1"), QStringLiteral("U1")), (QList<double>{8, 15, 0.9, 0.95}));
    // Tracked per box of 10, asked per case of 100 and per piece.
    EXPECT_EQ(prices(kW, QStringLiteral("C1"), QStringLiteral("U2")), (QList<double>{80, 150, 0.9, 0.95}));
    // One piece is a tenth of the tracked box: 8 / 10 = 0.8 and 15 / 10 = 1.5. Discounts are
    // ratios and do not scale with the unit, as the case above shows.
    const QList<double> piece = prices(kW, QStringLiteral("C1"), QString());
    EXPECT_DOUBLE_EQ(piece[0], 0.8);
    EXPECT_DOUBLE_EQ(piece[1], 1.5);
    // A client without a tracked price, an unknown ware, and a unit with no rate to convert by
    // each give four zeros, not the unconverted price.
    for (const auto& [w, cl, u] : {std::tuple{kW, QStringLiteral("C2"), QStringLiteral("U1")},
                                   std::tuple{QStringLiteral("x"), QStringLiteral("C1"), QString()},
                                   std::tuple{kW, QStringLiteral("C1"), QStringLiteral("U9")}})
        EXPECT_EQ(prices(w, cl, u), (QList<double>{0, 0, 0, 0}));
}

TEST_F(BillRowData, PicturesWithCaptions)
{
    const qint64 id = c.call(disp::SaveBillMaster, masterArgs(112)).answer.args.last().toLongLong();
    ASSERT_GT(id, 0);
    // Both start with the signature bytes of their image format. At 5004 and 3002 bytes they pass
    // the normal limits but exceed the small one set further down.
    const QByteArray jpg = QByteArray("\xff\xd8\xff\xe0") + QByteArray(5000, 'j');
    const QByteArray bmp = QByteArray("BM") + QByteArray(3000, 'b');
    // Five captions are followed by five pictures in the same order, then the result slot. The
    // last three pictures are sent as null.
    QVariantList save{kAdmin, kAdmin, id, 112, QStringLiteral("合同"), QStringLiteral("送货单"), QString(), QString(), QString(),
                      jpg, bmp, QVariant(), QVariant(), QVariant(), -9};
    int r = 0;
    // A bill that exists but has no pictures yet answers -1, with no rows.
    EXPECT_TRUE(prepared(c, disp::LoadBillPictures, {kAdmin, kAdmin, id, 112, -9}, &r).isEmpty());
    EXPECT_EQ(r, -1);
    ASSERT_EQ(c.result(disp::SaveBillPictures, save), 0);
    auto rows = prepared(c, disp::LoadBillPictures, {kAdmin, kAdmin, id, 112, -9}, &r);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("piccaption1")).toString(), QStringLiteral("合同"));
    EXPECT_EQ(rows[0].value(QStringLiteral("piccaption2")).toString(), QStringLiteral("送货单"));
    EXPECT_EQ(rows[0].value(QStringLiteral("billpicture1")).toByteArray(), jpg);
    EXPECT_EQ(rows[0].value(QStringLiteral("billpicture2")).toByteArray(), bmp);
    // A picture sent as null is read back as null, not as empty bytes.
    EXPECT_TRUE(rows[0].value(QStringLiteral("billpicture3")).isNull());

    // An unknown bill, a picture over the limit: refused, nothing stored.
    QVariantList other = save;
    other[2] = id + 1000;
    EXPECT_EQ(c.result(disp::SaveBillPictures, other), -1);
    {
        // The block ends the small limits right after the refused save, so the load below runs
        // under the normal ones.
        const Limits small(1000, 1000);
        EXPECT_EQ(c.result(disp::SaveBillPictures, save), -4);
    }
    rows = prepared(c, disp::LoadBillPictures, {kAdmin, kAdmin, id, 112, -9}, &r);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("billpicture1")).toByteArray(), jpg);
    // The pictures go with their bill.
    EXPECT_EQ(c.result(disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("MV_PC_"), 112, id, -9}), 0);
    // Counts the whole table, so it would also show a row left behind by the save for the unknown
    // bill.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_bill_picture")).toInt(), 0);
}

TEST_F(BillRowData, Attachments)
{
    const QString root = server.dataDir() + QStringLiteral("/Attach/") + server.accountSet();
    // Argument 4 carries file content both ways: the bytes to store for [ADD], and the bytes read
    // for [GET], which are copied to out when one is given. The return value is the last argument,
    // the command's result.
    auto attach = [&](RawClient& client, const QString& command, const QString& path, const QString& path2 = {},
                      const QVariant& data = {}, QByteArray* out = nullptr) {
        const wire::Message m = client.call(disp::BillAttachment, {QStringLiteral("MV"), command, path, path2, data, -9});
        if (out)
            *out = m.answer.args.at(4).toByteArray();
        return m.answer.args.last().toInt();
    };
    // Returns the raw variant because its type varies: null when there is nothing to list or the
    // key is refused, otherwise text with one line for each file, starting with the name and a
    // bar.
    auto listing = [&](RawClient& client, const QString& key) {
        const wire::Message m = client.call(disp::GetServerFolder, {QStringLiteral("MV"), server.dataDir() + QStringLiteral("\\\\") + key, QVariant()});
        return m.answer.args.at(2);
    };
    const QString fresh = QStringLiteral("#MV_PC1__12345678");
    EXPECT_TRUE(listing(c, fresh).isNull());
    EXPECT_EQ(attach(c, QStringLiteral("[ADD]"), QStringLiteral("\\") + fresh + QStringLiteral("\\a.doc"), {}, QByteArray("doc")), 0);
    // An existing name is not overwritten. The [GET] further down still reads "doc", not "new".
    EXPECT_EQ(attach(c, QStringLiteral("[ADD]"), QStringLiteral("\\") + fresh + QStringLiteral("\\a.doc"), {}, QByteArray("new")), -3);
    EXPECT_EQ(attach(c, QStringLiteral("[REN]"), QStringLiteral("\\") + fresh + QStringLiteral("\\a.doc"),
                     QStringLiteral("\\") + fresh + QStringLiteral("\\a{x}.doc")),
              0);
    EXPECT_TRUE(listing(c, fresh).toByteArray().startsWith("a{x}.doc|"));

    // Saved: the folder moves to the bill's key, which another workstation's key reaches too.
    const QString mine = QStringLiteral("@MV_PC1__112_7"), theirs = QStringLiteral("@MV_PC2__112_7");
    EXPECT_EQ(attach(c, QStringLiteral("[REND]"), QStringLiteral("\\") + fresh, QStringLiteral("\\") + mine), 0);
    EXPECT_FALSE(QDir(root + QLatin1Char('/') + fresh).exists());
    RawClient other(server.port());
    other.openSet(server.accountSet());
    const QByteArray seen = listing(other, theirs).toByteArray();
    EXPECT_TRUE(seen.startsWith("a{x}.doc|")) << seen.constData();
    EXPECT_EQ(seen.count('\n'), 1);
    QByteArray got;
    EXPECT_EQ(attach(other, QStringLiteral("[GET]"), QStringLiteral("\\") + theirs + QStringLiteral("\\a{x}.doc"), {}, {}, &got), 0);
    EXPECT_EQ(got, QByteArray("doc"));
    // Source and target are the same folder here. The move must succeed without losing the files,
    // which the [DEL] below confirms by still finding a{x}.doc.
    EXPECT_EQ(attach(other, QStringLiteral("[REND]"), QStringLiteral("\\") + theirs, QStringLiteral("\\") + mine), 0);
    EXPECT_EQ(attach(c, QStringLiteral("[GET]"), QStringLiteral("\\") + mine + QStringLiteral("\\b.doc"), {}, {}, &got), -2);
    EXPECT_EQ(attach(c, QStringLiteral("[DEL]"), QStringLiteral("\\") + mine + QStringLiteral("\\a{x}.doc")), 0);
    EXPECT_EQ(attach(c, QStringLiteral("[DEL]"), QStringLiteral("\\") + mine + QStringLiteral("\\a{x}.doc")), -2);
    // Once its last file is deleted, a folder lists as null, just like one that was never made.
    EXPECT_TRUE(listing(c, mine).isNull());


    // Paths of other forms are refused and touch nothing outside; another edition is told so.
    const QString outside = server.dataDir() + QStringLiteral("/outside.txt");
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    // The forms covered are parent steps, absolute, drive and share paths, a NUL inside the name,
    // a subfolder, a bill id of 0, a key with too few digits, unknown folder names, and a valid
    // folder with no file name after it.
    const QStringList badPaths = {QStringLiteral("\\..\\outside.txt"), QStringLiteral("\\") + mine + QStringLiteral("\\..\\..\\outside.txt"),
                                  outside, QStringLiteral("C:\\") + mine + QStringLiteral("\\a.txt"),
                                  QStringLiteral("\\\\srv\\") + mine + QStringLiteral("\\a.txt"),
                                  QStringLiteral("\\") + mine + QStringLiteral("\\a") + QChar(0) + QStringLiteral(".txt"),
                                  QStringLiteral("\\") + mine + QStringLiteral("\\sub\\a.txt"),
                                  QStringLiteral("\\@MV_PC1__112_0\\a.txt"), QStringLiteral("\\#MV_PC1__1234\\a.txt"),
                                  QStringLiteral("\\@x\\a.txt"), QStringLiteral("\\Backup\\a.txt"), QStringLiteral("\\") + mine};
    for (const QString& bad : badPaths) {
        EXPECT_EQ(attach(c, QStringLiteral("[ADD]"), bad, {}, QByteArray("x")), -1) << bad.toStdString();
        EXPECT_EQ(attach(c, QStringLiteral("[DEL]"), bad), -1) << bad.toStdString();
        EXPECT_EQ(attach(c, QStringLiteral("[GET]"), bad), -1) << bad.toStdString();
    }
    EXPECT_EQ(attach(c, QStringLiteral("[ADD]"), QStringLiteral("\\") + mine + QStringLiteral("\\one.bin"), {}, QByteArray(10, 'x')), 0);
    // The target of a rename is checked as well as its source, which is valid here.
    EXPECT_EQ(attach(c, QStringLiteral("[REN]"), QStringLiteral("\\") + mine + QStringLiteral("\\one.bin"), QStringLiteral("\\..\\x.bin")), -1);
    EXPECT_EQ(attach(c, QStringLiteral("[DELD]"), QStringLiteral("\\..")), -1);
    EXPECT_TRUE(listing(c, QStringLiteral("..")).isNull());
    EXPECT_TRUE(listing(c, QStringLiteral("@x")).isNull());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
    EXPECT_EQ(attach(c, QStringLiteral("[FOO]"), QStringLiteral("\\") + mine), -1);
    EXPECT_EQ(c.result(disp::BillAttachment, {QStringLiteral("QN"), QStringLiteral("[GET]"), QStringLiteral("\\") + mine + QStringLiteral("\\one.bin"), QString(), QVariant(), -9}), -201);
    // This method has no result slot, so the refusal code comes back in the place of the listing.
    EXPECT_EQ(c.call(disp::GetServerFolder, {QStringLiteral("QN"), server.dataDir() + QStringLiteral("\\\\") + mine, QVariant()}).answer.args.at(2).toInt(), -201);

    // A session that has not logged in gets nothing.
    RawClient anon(server.port());
    anon.checkSet(server.accountSet());
    // Only a result other than 0 is required; the exact code is left open.
    EXPECT_NE(anon.result(disp::BillAttachment, {QStringLiteral("MV"), QStringLiteral("[GET]"), QStringLiteral("\\") + mine + QStringLiteral("\\one.bin"), QString(), QVariant(), -9}), 0);
    EXPECT_TRUE(listing(anon, mine).isNull());

    // The size limits: per file, and per folder (one.bin holds 10 bytes).
    const Limits small(10, 15);
    EXPECT_EQ(attach(c, QStringLiteral("[ADD]"), QStringLiteral("\\") + mine + QStringLiteral("\\big.bin"), {}, QByteArray(11, 'x')), -4);
    // Six bytes pass the file limit of 10, but 10 + 6 = 16 exceeds the folder's 15. The next add
    // reaches exactly 15 and is accepted, so the limit itself is still allowed.
    EXPECT_EQ(attach(c, QStringLiteral("[ADD]"), QStringLiteral("\\") + mine + QStringLiteral("\\two.bin"), {}, QByteArray(6, 'x')), -4);
    EXPECT_EQ(attach(c, QStringLiteral("[ADD]"), QStringLiteral("\\") + mine + QStringLiteral("\\two.bin"), {}, QByteArray(5, 'x')), 0);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/@112_7/big.bin")));
}
