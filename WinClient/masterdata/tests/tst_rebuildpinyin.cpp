// The search-code rebuild against a real server: the ticked kinds get the pinyin initials of
// their full names (a name with a quote included), "only empty codes" leaves other codes alone,
// unticked kinds are untouched, and the form reports success only when every kind was written.
#include "ClientLogin.h"
#include "MasterDataFixture.h"
#include "TempHome.h"
#include "uPinyin.h"
#include "uRebuildPinyin.h"
#include "uSeams.h"
#include "uSysHelpers.h"
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <gtest/gtest.h>

// Watches three cases in one run: a ware with an empty code that must be filled, a ware with a
// code that must stay, and a kind left unticked.
TEST(RebuildPinyin, WritesTickedKinds)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    testkit::TestServer server;
    testkit::buildMasterDataFixture(server, 20);
    ASSERT_TRUE(testkit::connectClient(server));
    // The lowest and the highest id among the same wares give two separate rows. The ASSERT_NE
    // guards this, since with a single ware both roles would fall on one row.
    const QString ware = server.scalar(QStringLiteral("SELECT MIN(SelfID) FROM AAAAAFT WHERE NodeSum = 0 AND LENGTH(SelfID) > 5")).toString();
    const QString other = server.scalar(QStringLiteral("SELECT MAX(SelfID) FROM AAAAAFT WHERE NodeSum = 0 AND LENGTH(SelfID) > 5")).toString();
    ASSERT_NE(ware, other);
    // The doubled quote is SQL for a single one, so the stored name is 甲'乙, the same text that
    // goes into GetPinYinCode below.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET Bopomofo = '', LongName = '甲''乙' WHERE SelfID = '%1'").arg(ware));
    server.sql(QStringLiteral("UPDATE AAAAAFT SET Bopomofo = 'KEEP' WHERE SelfID = '%1'").arg(other));
    server.sql(QStringLiteral("UPDATE AAAAAEO SET Bopomofo = ''"));

    // Switched on before the form exists and off after the block has destroyed it, so its message
    // is answered from the queue.
    seam::scriptModal(true);
    {
        TfrmBasicInfoBatchCreatePY f;
        ASSERT_EQ(f.CheckListBox1->count(), 11);
        f.CheckListBox1->item(1)->setCheckState(Qt::Checked);   // 商品资料
        f.CheckBox1->setChecked(true);
        QDir().mkpath(QStringLiteral("shots"));
        f.show();
        f.grab().save(QStringLiteral("shots/rebuild_pinyin.png"));
        seam::queueAnswer(QStringLiteral("myok"));
        f.bbYesClick();
        EXPECT_TRUE(f.Result);
        const auto asked = seam::takeAsked();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last().text, QStringLiteral("设置成功！"));
    }
    seam::scriptModal(false);
    // The expected code comes from the same function on the unescaped name, so a quote lost or
    // doubled on the way would have to leave the code unchanged to go unnoticed.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Bopomofo FROM AAAAAFT WHERE SelfID = ?"), {ware}).toString(),
              GetPinYinCode(QStringLiteral("甲'乙")));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Bopomofo FROM AAAAAFT WHERE SelfID = ?"), {other}).toString(), QStringLiteral("KEEP"));
    // All codes of this table were blanked above, so one filled row would mean that an unticked
    // kind was written.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO WHERE Bopomofo <> ''")).toInt(), 0);
    testkit::disconnectClient();
    SetExeDir(QString());
}

// Needs no server, as only the SQL text is checked. The id 0'2 must appear as '0''2', or its quote
// would end the literal early; two rows give two Update statements. The true argument limits the
// reading to rows with an empty code.
TEST(RebuildPinyin, BatchDoublesQuotes)
{
    const QString sql = pinyin::UpdateBatch(QStringLiteral("AAAAAFT"), {{QStringLiteral("00001"), QStringLiteral("甲")},
                                                                         {QStringLiteral("0'2"), QStringLiteral("乙")}});
    EXPECT_TRUE(sql.contains(QStringLiteral("Where SelfID = '0''2'")));
    EXPECT_EQ(sql.count(QStringLiteral("Update AAAAAFT Set Bopomofo = ")), 2);
    EXPECT_EQ(pinyin::ReadStatement(QStringLiteral("AAAAAEO"), true), QStringLiteral("Select SelfID, LongName From AAAAAEO Where Bopomofo = ''"));
}
