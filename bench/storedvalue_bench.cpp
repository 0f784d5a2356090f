// A stored-value sale at the till on the card simulator, beside its baselines in the same run: a
// 20-row sale on the real till form against a real TarvoServer, F5 (the card read from the
// simulator, its password), F10 until the next bill is ready (the card charged on the chip and in
// the books, the sale sealed). Baselines: the same server calls replayed bare from the wire client
// plus the simulator's own reads and writes of the card (number, purse, purse write). Aim: p99 <=
// 150 ms. Each sale's chip = books is checked.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "TestServer.h"
#include "uBill_Retail.h"
#include "uCardReader.h"
#include "uDataModule.h"
#include "uExEdit.h"
#include "uLocalSettings.h"
#include "uMemberCards.h"
#include "uMemberDialogs.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
// Rows per sale. The goods seeded in main stop at 20, and the amounts 230.0 and 23000 in the bare
// calls follow from this count, so the figures must change together.
constexpr int kRows = 20;
// Each of these rounds makes two sales, one on the form and one by bare calls, so the card pays 2
// x 230 x 200 = 92,000 in all.
constexpr int kSales = 200;
const QString kKey = QStringLiteral("A1B2C3D4");

double msOf(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return bench::msSince(t0);
}

// Reads the balance straight from the simulator's state file, in hundredths. An unreadable file or
// one with no balance line gives -1, which can't equal a card balance of zero or more, so the
// comparison with the books then fails.
qint64 chipFen(const QString& state)
{
    QFile f(state);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("balance="))
            return l.mid(8).toLongLong();
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication is constructed, since Qt picks its platform plugin there.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    // Ware i costs 1 + i, so one of each of the 20 costs 2 + 3 + ... + 21 = 230, the sum every
    // sale charges. The barcode is 69 and i padded to eleven digits: ware 7 is 6900000000007.
    server.sql(QStringLiteral(
        "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓');"
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '会员');"
        "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
        "UPDATE AAAAAAC SET ForRetail = 1 WHERE SelfID IN ('0000100003', '0000200007');"
        "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, IsSaveCard) VALUES (1, '储值金卡', 0, 0, 1);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitName0, PriceRetail) "
        "SELECT 'W' || i, '00000', printf('%05d', i), '商品' || i || '号', '69' || printf('%011d', i), '个', 1 + i FROM n;"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    seam::scriptModal(true);
    // The section name contains the login's database name, so these settings can only be written
    // once the client is connected.
    const QString section = QStringLiteral("Retail") + GetLoginDBName();
    WriteClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QStringLiteral("K1"), section);
    WriteClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QStringLiteral("C1"), section);
    SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"), QString());
    // The card on the simulator, topped up far beyond the run.
    SetServerConfig(QStringLiteral("MemberCardKey"), kKey, QString());
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("CardSim.ini"));
    qputenv("MERX_CARDSIM_STATE", state.toLocal8Bit());
    {
        // The block closes the file, and so flushes it, before anything reads the card. The key
        // written here has to match the MemberCardKey set above, and the chip starts at 0 like a
        // card not yet topped up.
        QFile f(state);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("present=1\nnumber=VIP001\nbalance=0\noverdraft=0\nkey=%1\nfailwrite=0\n").arg(kKey).toLatin1());
    }
    MemberCardReaderFolder = QStringLiteral(MERX_CARDSIM_FOLDER);
    WriteCardReaderSetup({2, QStringLiteral("Dcic32.dll"), 1});
    TfrmEditBasicVIPCard e(QLatin1Char('A'));
    e.edtCardNo->setText(QStringLiteral("VIP001"));
    e.edtClientID->setText(QStringLiteral("C1"));
    e.edtPassword->setText(QStringLiteral("123456"));
    if (!e.Save()) {
        std::fprintf(stderr, "the card was not issued\n");
        return 1;
    }
    TfrmEditCardAddMoney t(1);
    t.edtCardNo->setText(QStringLiteral("VIP001"));
    t.edtAmount->setText(QStringLiteral("10000000"));
    if (!t.Save()) {
        std::fprintf(stderr, "the card was not topped up\n");
        return 1;
    }
    // Read after Save, when the card has been issued; the balance query and the bare calls find
    // the card by this ID.
    const int card = e.CardID;
    // A connection of its own for the bare calls, separate from the form's, opened on the same
    // account set and using the same operator and company.
    testkit::RawClient c{server.port()};
    c.openSet(server.accountSet());
    const QString op = GetOperatorID(), co = GetCompanyID();

    TfrmBillRetail f;
    f.resize(1366, 768);
    f.show();
    f.OpenMode = QLatin1Char('E');
    f.LoadBill(117, 0, QLatin1Char('B'), 0);
    QApplication::processEvents();
    // Asks the server's database and not the form, so the comparison with the chip rests on what
    // was really stored.
    auto books = [&] { return server.scalar(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)).toDouble(); };

    // The bare calls of the sale: the card looked up and its password checked twice, master, 21
    // rows, the check, the charge, the seal; and the simulator's reads and write of the card.
    cardreader::TCardReader reader;
    if (!reader.Open(QStringLiteral(MERX_CARDSIM_FOLDER), QStringLiteral("Dcic32.dll"), 1)) {
        std::fprintf(stderr, "the simulator did not open\n");
        return 1;
    }
    qint64 rawId = 0;
    auto bareSale = [&] {
        QString number;
        cardreader::TPurse p;
        // The purse left by the last pass is the balance from which the write below subtracts.
        for (int i = 0; i < 3; ++i) {
            reader.ReadCardNo(number);
            reader.ReadPurse(kKey, p);
            c.call(disp::OpenMemberCard, {op, co, QStringLiteral("VIP001"), false, -9});
            c.fetch(QStringLiteral("QueryProvider2"));
        }
        c.call(disp::VerifyCardPassword, {op, co, card, QStringLiteral("123456"), -9});
        c.call(disp::VerifyCardPassword, {op, co, card, QStringLiteral("123456"), -9});
        // The arguments go by position: all start as empty strings, the numeric places are then
        // set to 0, and last come the values this sale needs.
        QVariantList a(54);
        for (int i = 0; i < 54; ++i)
            a[i] = QString();
        for (int i : {15, 20, 21, 23, 33, 36, 38, 39, 40, 42, 43, 44, 45, 46, 49, 25, 28, 29, 34})
            a[i] = 0;
        a[0] = op; a[1] = co; a[2] = -100; a[3] = QStringLiteral("2026-12-18"); a[5] = 0; a[6] = 117; a[9] = QStringLiteral("C1");
        a[10] = QStringLiteral("E1"); a[11] = QStringLiteral("K1"); a[18] = 3; a[41] = 1; a[53] = -9;
        // The last argument goes out as -9 and comes back holding the bill's ID, which the rows,
        // the charge and the seal all refer to.
        const qint64 id = c.call(disp::SaveBillMaster, a).answer.args.last().toLongLong();
        int count = 0;
        double sum = 0;
        // Rows 1 to 20 are the wares and row 21 is the payment of 230. The seal is therefore given
        // a count of 21 and a sum of 230 + 230 = 460, not the sale's price.
        for (int i = 1; i <= kRows + 1; ++i) {
            QVariantList r(68);
            // The other way round from the master: most places are numbers, so zeros go in first
            // and the text places are blanked after.
            for (int k = 0; k < 68; ++k)
                r[k] = 0;
            for (int k : {4, 5, 6, 7, 9, 10, 18, 22, 23, 24, 25, 28, 29, 40, 55, 56, 57, 58})
                r[k] = QString();
            const double amount = i <= kRows ? double(i + 1) : 230.0;
            r[0] = op; r[1] = co; r[2] = id; r[3] = i <= kRows ? QStringLiteral("0000300001") : QStringLiteral("0000200007");
            r[8] = i <= kRows ? QStringLiteral("W%1").arg(i) : QString(); r[11] = 1.0; r[20] = amount; r[21] = amount;
            r[30] = i <= kRows ? 1001 : 1010; r[35] = QString(); r[36] = 117; r[37] = 117; r[41] = 1.0;
            c.call(disp::SaveBillDetail, r);
            ++count;
            sum += amount;
        }
        c.call(disp::PrepareRetailPost, {op, co, id, 117, -9});
        c.call(disp::ChangeStoredValue, {op, co, card, -230.0, 3, id, QString(), 0.0, 0, -9});
        // The books were charged 230.00, so the chip loses 23000 hundredths. Without this write
        // the chip = books check of the next form sale would fail.
        reader.WritePurse(kKey, p.Balance - 23000);
        c.call(disp::RetailAfterPost, {op, co, 117, id, -9});
        c.call(disp::SealRetailBill, {op, co, id, count, sum, 0, QString(), 0, QString(), -9});
        rawId = id;
    };

    std::vector<double> form, bare;
    for (int s = 0; s < kSales; ++s) {
        f.HandlerID = QStringLiteral("E1");
        for (int i = 1; i <= kRows; ++i) {
            f.EditName->setText(QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
            f.EnterWareText();
        }
        // The 20 wares are entered before the clock starts; only the card and the save are timed.
        const double ms = msOf([&] {
            // Each password is queued before the click that asks for it, because the click runs
            // through its dialog before returning. The two match the two VerifyCardPassword calls
            // of the bare sale.
            seam::queueAnswer(QStringLiteral("123456"));
            f.tbDiscountCardClick(f.tbStoredCard);
            seam::queueAnswer(QStringLiteral("123456"));
            f.tbSaveClick();
        });
        // A card ID back at 0 is taken as the sign that the form has moved on to the next bill.
        // The books are rounded to whole hundredths first, so floating-point noise can't make
        // equal balances differ.
        if (f.VIPCardID != 0 || chipFen(state) != qint64(std::llround(books() * 100))) {
            std::fprintf(stderr, "sale %d: not stored, or chip %lld and books %.2f differ (%d questions)\n", s, chipFen(state), books(),
                         int(seam::takeAsked().size()));
            return 1;
        }
        // Emptied after each sale, so the number of questions in the message above covers one sale
        // only.
        seam::takeAsked();
        form.push_back(ms);
        // Taken after the form's sale and outside the timing, so the difference below is the bare
        // sale's charge alone.
        const double before = books();
        bare.push_back(msOf(bareSale));
        // The baseline did its work: the card paid, the record was kept.
        if (std::fabs(before - 230 - books()) > 0.001 ||
            server.scalar(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(rawId)).toInt() != 3) {
            std::fprintf(stderr, "the bare calls did not store the sale\n");
            return 1;
        }
    }
    const auto [f50, f99] = bench::medianAndP99(std::move(form));
    const auto [b50, b99] = bench::medianAndP99(std::move(bare));
    // The aim is only printed: a p99 above 150 ms still exits with 0, while a sale that fails its
    // checks ends the run with 1.
    std::printf("stored-value sale, 20 rows: form p50 %6.2f p99 %6.2f ms (aim p99 <= 150) | bare calls + simulator p50 %5.2f p99 %5.2f | "
                "ratio p50 %.2f p99 %.2f\n",
                f50, f99, b50, b99, b50 > 0 ? f50 / b50 : 0.0, b99 > 0 ? f99 / b99 : 0.0);
    reader.Close();
    testkit::disconnectClient();
    return 0;
}
