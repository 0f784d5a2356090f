// The till's sale journal on a real file: the state read back is always a whole one, the newest
// that survived; a record damaged as a crash in the middle of its write leaves it gives the state
// before it, never an older one or nothing at all; a synced state costs one sync of the file's
// data once the file exists; a bill larger than the file's slots grows the file.
#include "uRetailJournal.h"
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using namespace retailjournal;

QString database(const char* name) { return QStringLiteral("journal-test-") + QLatin1String(name); }

TJournal state(const QString& Step, int ID, int Rows = 1)
{
    TJournal j;
    j.Step = Step;
    j.BillType = 117;
    j.BillID = ID;
    QJsonArray rows;
    for (int r = 0; r < Rows; ++r)
        rows.append(QStringLiteral("第%1行 6900000000011 可乐 3.5").arg(r));
    j.Bill = QJsonObject{{QStringLiteral("rows"), rows}};
    return j;
}

QString stepOf(const QString& Db)
{
    TJournal j;
    return Read(Db, j) ? j.Step + QLatin1Char(':') + QString::number(j.BillID) : QStringLiteral("none");
}

// Overwrites bytes in the middle of the i-th third of the file, as a write cut off by a power cut
// leaves a record half old, half new.
void damageThird(const QString& Path, int i)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 third = f.size() / 3;
    ASSERT_TRUE(f.seek(i * third + 12));
    f.write(QByteArray(4, 'x'));
}

class RetailJournal : public ::testing::Test
{
protected:
    void TearDown() override { QFile::remove(JournalPath(m_db)); }
    QString m_db;
};

TEST_F(RetailJournal, TheNewestWholeStateIsRead)
{
    m_db = database("newest");
    EXPECT_EQ(stepOf(m_db), QStringLiteral("none"));
    ASSERT_TRUE(Write(m_db, state(kSending, 0), TSync::None));
    EXPECT_EQ(stepOf(m_db), QStringLiteral("sending:0"));
    ASSERT_TRUE(Write(m_db, state(kStored, 41), TSync::Background));
    EXPECT_TRUE(WaitSynced());
    EXPECT_EQ(stepOf(m_db), QStringLiteral("stored:41"));
    ASSERT_TRUE(Write(m_db, state(kSealSent, 41), TSync::None));
    EXPECT_EQ(stepOf(m_db), QStringLiteral("seal-sent:41"));
    Remove(m_db);
    EXPECT_EQ(stepOf(m_db), QStringLiteral("none"));
    // A file that is no journal reads as none and is made anew by the next write.
    {
        QFile f(JournalPath(m_db));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a journal");
    }
    EXPECT_EQ(stepOf(m_db), QStringLiteral("none"));
    ASSERT_TRUE(Write(m_db, state(kStored, 42)));
    EXPECT_EQ(stepOf(m_db), QStringLiteral("stored:42"));
}

// Three states (two synced, the last not) and each part of the file damaged in turn: what is read
// is the newest state still whole, or the synced one before a damaged synced one.
TEST_F(RetailJournal, ADamagedRecordGivesTheStateBeforeIt)
{
    struct Sequence
    {
        const char* what;
        QList<std::pair<TJournal, TSync>> writes;
        QStringList acceptable;   // what may be read whichever part is damaged
    };
    const Sequence sequences[] = {
        {"stored, then sealed and emptied",
         {{state(kSending, 0), TSync::None}, {state(kStored, 7), TSync::Now}, {TJournal{}, TSync::None}},
         {QStringLiteral("none"), QStringLiteral("stored:7")}},
        {"two sales' stored states",
         {{state(kStored, 7), TSync::Now}, {state(kSealSent, 7), TSync::None}, {state(kStored, 8), TSync::Now}},
         {QStringLiteral("stored:8"), QStringLiteral("seal-sent:7")}},
        {"the second sale being entered",
         {{state(kStored, 7), TSync::Now}, {state(kStored, 8), TSync::Now}, {state(kSending, 0), TSync::None}},
         {QStringLiteral("sending:0"), QStringLiteral("stored:8")}},
    };
    for (const Sequence& s : sequences) {
        for (int part = 0; part < 3; ++part) {
            m_db = database("damaged");
            QFile::remove(JournalPath(m_db));
            for (const auto& [j, sync] : s.writes) {
                if (j.Step.isEmpty())
                    Remove(m_db);
                else
                    ASSERT_TRUE(Write(m_db, j, sync));
            }
            EXPECT_EQ(stepOf(m_db), s.acceptable.first()) << s.what;
            damageThird(JournalPath(m_db), part);
            EXPECT_TRUE(s.acceptable.contains(stepOf(m_db))) << s.what << ", part " << part << ": " << stepOf(m_db).toStdString();
        }
    }
}

TEST_F(RetailJournal, ASyncedStateCostsOneSyncAndALargeBillGrowsTheFile)
{
    m_db = database("syncs");
    ASSERT_TRUE(Write(m_db, state(kSending, 0), TSync::None));   // makes the file
    const int before = SyncCount();
    ASSERT_TRUE(Write(m_db, state(kStored, 9), TSync::Now));
    ASSERT_TRUE(Write(m_db, state(kSealSent, 9), TSync::None));
    Remove(m_db);
    EXPECT_EQ(SyncCount() - before, 1) << "the data synced alone, no folder";
    const qint64 size = QFileInfo(JournalPath(m_db)).size();
    ASSERT_TRUE(Write(m_db, state(kStored, 10, 5000), TSync::Now));
    EXPECT_GT(QFileInfo(JournalPath(m_db)).size(), size);
    TJournal j;
    ASSERT_TRUE(Read(m_db, j));
    EXPECT_EQ(j.BillID, 10);
    EXPECT_EQ(j.Bill.value(QStringLiteral("rows")).toArray().size(), 5000);
    EXPECT_EQ(j.Bill.value(QStringLiteral("rows")).toArray().last().toString(), QStringLiteral("第4999行 6900000000011 可乐 3.5"));
    ASSERT_TRUE(Write(m_db, state(kSealSent, 10), TSync::None));
    EXPECT_EQ(stepOf(m_db), QStringLiteral("seal-sent:10"));
}

} // namespace
