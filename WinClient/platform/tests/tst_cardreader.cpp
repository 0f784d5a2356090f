// The card-reader loader against our simulator: each of the six reader names loads and binds; the
// card's number and purse are read with the right key and refused with another; a write lands in
// the card's state and a failing write leaves it; a missing library, an unsupported name and a
// library without an export each give their own message and a closed reader.
#include "uCardReader.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cardreader;

namespace {

const QString kFolder = QStringLiteral(MERX_CARDSIM_FOLDER);
QTemporaryDir stateDir;

QString stateFile()
{
    const QString f = stateDir.filePath(QStringLiteral("CardSim.ini"));
    qputenv("MERX_CARDSIM_STATE", f.toLocal8Bit());
    return f;
}

void writeCard(const QString& text)
{
    QFile f(stateFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toLatin1());
}

QString cardState()
{
    QFile f(stateFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

TEST(CardReader, EveryReaderNameReadsAndWritesThePurse)
{
    for (const QString& name : ReaderLibraryNames()) {
        writeCard(QStringLiteral("present=1\nnumber=VIP0001\nbalance=10000\noverdraft=2000\nkey=A1B2C3\n"));
        TCardReader r;
        ASSERT_TRUE(r.Open(kFolder, name, 1)) << name.toStdString() << r.LastError().toStdString();
        QString no;
        ASSERT_TRUE(r.ReadCardNo(no));
        EXPECT_EQ(no, QStringLiteral("VIP0001"));
        TPurse p;
        EXPECT_FALSE(r.ReadPurse(QStringLiteral("WRONG"), p));
        EXPECT_TRUE(r.LastError().contains(QStringLiteral("密钥")));
        ASSERT_TRUE(r.ReadPurse(QStringLiteral("A1B2C3"), p));
        EXPECT_EQ(p.Balance, 10000);
        EXPECT_EQ(p.Overdraft, 2000);
        ASSERT_TRUE(r.WritePurse(QStringLiteral("A1B2C3"), -2000));
        ASSERT_TRUE(r.ReadPurse(QStringLiteral("A1B2C3"), p));
        EXPECT_EQ(p.Balance, -2000);
    }
}

TEST(CardReader, NoCardAndAFailingWriteChangeNothing)
{
    writeCard(QStringLiteral("present=1\nnumber=VIP0002\nbalance=500\noverdraft=0\nkey=K\nfailwrite=1\n"));
    TCardReader r;
    ASSERT_TRUE(r.Open(kFolder, QStringLiteral("mwrf32.dll"), 2));
    EXPECT_FALSE(r.WritePurse(QStringLiteral("K"), 100));
    EXPECT_TRUE(cardState().contains(QStringLiteral("balance=500")));
    writeCard(QStringLiteral("present=0\n"));
    QString no;
    EXPECT_FALSE(r.ReadCardNo(no));
    EXPECT_FALSE(r.LastError().isEmpty());
}

TEST(CardReader, MissingLibraryOrExportSaysSo)
{
    QTemporaryDir empty;
    TCardReader r;
    EXPECT_FALSE(r.Open(empty.path(), QStringLiteral("Dcic32.dll"), 1));
    EXPECT_TRUE(r.LastError().contains(QStringLiteral("找不到读卡器驱动程序 Dcic32.dll")));
    EXPECT_FALSE(r.IsOpen());
    EXPECT_FALSE(r.Open(kFolder, QStringLiteral("other.dll"), 1));
    EXPECT_TRUE(r.LastError().contains(QStringLiteral("不支持")));
    EXPECT_FALSE(r.Open(QStringLiteral(MERX_CARDSIM_PARTIAL_FOLDER), QStringLiteral("Dcic32.dll"), 1));
    EXPECT_TRUE(r.LastError().contains(QStringLiteral("缺少函数 mc_purse_write")));
    EXPECT_FALSE(r.IsOpen());
    QString no;
    EXPECT_FALSE(r.ReadCardNo(no));
}
