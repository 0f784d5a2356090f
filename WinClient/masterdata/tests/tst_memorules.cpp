// The memo form without a server: what keeps a memo from being saved (blank content, a client
// or ware typed but not picked), the save answers' texts, the edit page's reset and the values
// it hands the list for its new row.
#include "uBasicInfoMemo.h"
#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(MemoRules, Checks)
{
    EXPECT_EQ(memo::CheckMemo(QStringLiteral("   "), QString(), QString(), QString(), QString()), QStringLiteral("备忘内容不能为空！"));
    EXPECT_EQ(memo::CheckMemo(QStringLiteral("x"), QStringLiteral("某公司"), QString(), QString(), QString()),
              QStringLiteral("请选择正确的客户！"));
    EXPECT_EQ(memo::CheckMemo(QStringLiteral("x"), QString(), QStringLiteral("00001"), QStringLiteral("笔"), QString()),
              QStringLiteral("请选择正确的商品！"));
    EXPECT_EQ(memo::CheckMemo(QStringLiteral("x"), QString(), QStringLiteral("00001"), QString(), QString()), QString());
    EXPECT_EQ(memo::SaveResultText(-2), QStringLiteral("此记录还有库存商品或草稿中有数据,不能再分类！"));
    EXPECT_EQ(memo::SaveResultText(-6), QString());
}

TEST(MemoRules, ResetAndRowValues)
{
    TfrmBasicInfoMemo f;
    f.Edit_Client->setText(QStringLiteral("甲"));
    f.ClientID = QStringLiteral("00001");
    f.cbx_Private->setChecked(false);
    f.ResetEditPage();
    EXPECT_TRUE(f.Edit_Client->text().isEmpty());
    EXPECT_TRUE(f.ClientID.isEmpty());
    EXPECT_TRUE(f.cbx_Private->isChecked());
    EXPECT_EQ(f.Edit_Person->text(), QStringLiteral("_________________"));
    f.NewID = QStringLiteral("0000100002");
    f.ParentID = QStringLiteral("00001");
    f.Edit_Content->setPlainText(QStringLiteral("回访"));
    QString t;
    ASSERT_TRUE(f.RowValue(1, 2, t));
    EXPECT_EQ(t, QStringLiteral("2"));
    ASSERT_TRUE(f.RowValue(0, 6, t));
    EXPECT_EQ(t, QStringLiteral("回访"));
    ASSERT_TRUE(f.RowValue(0, 7, t));
    EXPECT_EQ(t, QStringLiteral("-1"));
    EXPECT_FALSE(f.RowValue(0, 3, t));

    QDir().mkpath(QStringLiteral("shots"));
    f.show();
    f.grab().save(QStringLiteral("shots/memo_list.png"));
    // Without a chosen memo the edit page stays closed and the button still chooses.
    f.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_EQ(f.bbYes->text(), QStringLiteral("选择(&Y)"));
    f.PageControl1->setTabVisible(0, false);
    f.PageControl1->setCurrentIndex(1);
    f.grab().save(QStringLiteral("shots/memo_edit.png"));
}
