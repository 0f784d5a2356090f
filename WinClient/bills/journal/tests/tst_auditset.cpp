// The audit set-up against a real TarvoServer: its list rules (blank pieces and line breaks,
// preset and refused level names, the one-call auditor slot); two levels named and an auditor
// chosen for level 2 by a staff class (chosen again, nobody is added twice), saved in one call and
// read back; the level dialog refusing a blank third name.
#include "helper_journal.h"
#include "uQueryBillAuditingSet.h"
#include "uStringExGrid.h"
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

TEST(AuditSetRules, ListsAndNames)
{
    EXPECT_EQ(SplitAuditorList(QStringLiteral("E1,\nE2 , ,")), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
    const auto preset = PresetLevelNames({QStringLiteral("制单"), QString(), QString(), QString(), QString()});
    EXPECT_EQ(preset[0], QStringLiteral("制单"));
    EXPECT_EQ(preset[2], QStringLiteral("审查人三"));
    EXPECT_EQ(LevelNamesRefusal(3, {QStringLiteral("a"), QStringLiteral("b"), QString(), QString(), QString()}),
              QStringLiteral("级别名称三不能为空！"));
    EXPECT_TRUE(LevelNamesRefusal(2, {QStringLiteral("a"), QStringLiteral("b"), QString(), QString(), QString()}).isEmpty());
    EXPECT_EQ(AuditorSlot({QString(), QStringLiteral("E1,\nE2"), QString(), QString(), QString()}), QStringLiteral(";E1,E2;;;"));
}

class AuditSet : public JournalSessionTest
{
};

TEST_F(AuditSet, TwoLevelsSavedInOneCallAndReadBack)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName, NodeSum) VALUES ('E2', '00000', 'second', 0);"));
    TfrmQueryBillAuditingSet* f = ShowBillAuditingSet();
    f->ChooseBillType(112, QStringLiteral("进货入库单"));
    EXPECT_TRUE(f->tbSave->isEnabled());

    // A blank third name is refused by the level dialog.
    seam::queueAnswer(QVariantMap{{QStringLiteral("Count"), 3}, {QStringLiteral("Names"), QStringList{QStringLiteral("制单"), QStringLiteral("主管"), QString()}}});
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbEditClick();
    EXPECT_EQ(askedTexts().last(), QStringLiteral("级别名称三不能为空！"));
    EXPECT_FALSE(f->Modified);

    seam::queueAnswer(QVariantMap{{QStringLiteral("Count"), 2}, {QStringLiteral("Names"), QStringList{QStringLiteral("制单"), QStringLiteral("主管")}}});
    f->tbEditClick();
    EXPECT_EQ(f->Labels[1]->text(), QStringLiteral("主管"));
    EXPECT_TRUE(f->Memos[1]->isEnabled());
    EXPECT_FALSE(f->Memos[2]->isEnabled());

    seam::queueAnswer(QStringList{QStringLiteral("E1")});
    f->SetupClick(2);
    seam::queueAnswer(QStringList{QStringLiteral("E1"), QStringLiteral("E2")});
    f->SetupClick(2);
    EXPECT_EQ(f->IdMemos[1]->text(), QStringLiteral("E1,E2"));
    EXPECT_EQ(f->Memos[1]->toPlainText(), QStringLiteral("clerk,second"));
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
        f->grab().save(qEnvironmentVariable("MERX_SHOT_DIR") + QStringLiteral("/auditset.png"));

    seam::queueAnswer(QStringLiteral("myok"));   // audit is off in the configuration
    f->tbSaveClick();
    EXPECT_EQ(askedTexts().last(), QStringLiteral("必须在录账配置里选择后才能使用!"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Auditing || PersonID, ' ') FROM (SELECT * FROM AAAAAAL WHERE BillType = 112 ORDER BY rowid)")),
              QStringLiteral("2E1 2E2"));
    EXPECT_EQ(num(QStringLiteral("SELECT AuditLevels FROM AAAAABQ WHERE BillType = 112")), 2);

    // Read back on choosing the type again.
    f->ChooseBillType(115, QStringLiteral("销售出库单"));
    f->ChooseBillType(112, QStringLiteral("进货入库单"));
    EXPECT_EQ(f->LevelCount, 2);
    EXPECT_EQ(f->Labels[1]->text(), QStringLiteral("主管"));
    EXPECT_EQ(f->IdMemos[1]->text(), QStringLiteral("E1,E2"));
    f->close();
}
