// Record rights of master data from the per-person dialog against a real server: unticking "增加"
// on the wares' root stores one row per ware in one call, ticking it again makes them
// unrestricted, "查看" carries the other boxes along, the stock box shows for stores only, a class
// node scopes its subtree, and "恢复默认" clears every record right. A clerk without the right
// to set record rights is refused by the server.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "uBasicInfoRight.h"
#include "uDataModule.h"
#include "uShowMsg.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

struct Messages
{
    QStringList texts;
    TShowMsgProc previous = ShowMsgProc;
    Messages()
    {
        ShowMsgProc = [this](const QString&, const QString& text, const QString&, const QString&, const QString&) {
            texts << text;
            return QStringLiteral("myok");
        };
    }
    ~Messages() { ShowMsgProc = previous; }
};

QTreeWidgetItem* findNode(QTreeWidget* t, const QString& id)
{
    QList<QTreeWidgetItem*> open;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        open << t->topLevelItem(i);
    while (!open.isEmpty()) {
        QTreeWidgetItem* n = open.takeFirst();
        if (n->data(0, Qt::UserRole).toString() == id)
            return n;
        for (int i = 0; i < n->childCount(); ++i)
            open << n->child(i);
    }
    return nullptr;
}

} // namespace

TEST(RecordRights, TicksOnANodeAreStoredForItsSubtree)
{
    testkit::TestServer server;
    server.sql(QStringLiteral(
        "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'C1', '店员', '00000');"
        "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 1, 1, 'K1', '类一');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('0000100001', '00001', 1, 'W1', '商品一');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('0000100002', '00001', 2, 'W2', '商品二');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00002', '00000', 2, 'W3', '商品三');"));
    const int wares = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE Deleted = 0")).toInt();
    ASSERT_TRUE(testkit::connectClient(server));
    Messages m;
    TfrmBasicInfoRightSet f(QStringLiteral("00001"));
    ASSERT_TRUE(f.LoadPerson());
    EXPECT_EQ(f.lblPerson->text(), QStringLiteral("职员名称： 店员"));
    f.SelectTable(0);
    EXPECT_FALSE(f.chbData->isVisibleTo(&f));
    ASSERT_EQ(f.NodeID(), QStringLiteral("00000"));
    EXPECT_TRUE(f.chbAdd->isChecked());
    auto rows = [&](const QString& where) {
        return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAM WHERE PersonID = '00001' AND TableName = 'AAAAAFT' AND ") + where).toInt();
    };
    // "增加" off on the root: one row per ware, the others allowed.
    f.chbAdd->setChecked(false);
    f.FlagClicked(f.chbAdd);
    EXPECT_EQ(rows(QStringLiteral("CanAdd = 0 AND CanQuery = 1 AND CanModify = 1 AND CanDelete = 1")), wares);
    f.LoadFlags();
    EXPECT_FALSE(f.chbAdd->isChecked());
    EXPECT_TRUE(f.chbQuery->isChecked());
    // Ticked again: the rows go, the wares are unrestricted.
    f.chbAdd->setChecked(true);
    f.FlagClicked(f.chbAdd);
    EXPECT_EQ(rows(QStringLiteral("1")), 0);
    // "查看" off on a class carries the other boxes and scopes its subtree only.
    QTreeWidgetItem* cls = findNode(f.TreeView, QStringLiteral("00001"));
    ASSERT_NE(cls, nullptr);
    f.TreeView->setCurrentItem(cls);
    f.chbQuery->setChecked(false);
    f.FlagClicked(f.chbQuery);
    EXPECT_FALSE(f.chbAdd->isChecked());
    EXPECT_FALSE(f.chbDelete->isChecked());
    EXPECT_EQ(rows(QStringLiteral("CanQuery = 0 AND CanAdd = 0")), 3);
    EXPECT_EQ(rows(QStringLiteral("SelfID = '00002'")), 0);
    // Stores show the stock box.
    f.SelectTable(1);
    EXPECT_TRUE(f.chbData->isVisibleTo(&f));
    EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join(QLatin1Char(';')).toStdString();

    // "恢复默认" removes every record right.
    TfrmBasicInfoRight list;
    list.RestoreDefault();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAM")).toInt(), 0);
    EXPECT_EQ(m.texts.value(1), QStringLiteral("恢复基本信息权限成功！"));

    // A clerk without right 575 is refused by the server and told.
    int r = -9;
    ASSERT_TRUE(DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00000"), QStringLiteral("00000"), 2, QStringLiteral("00001"), QString(),
                                     QStringLiteral("pw"), Var(r)));
    ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00001"), QStringLiteral("pw")));
    DataModule1->OperatorID = QStringLiteral("00001");
    TfrmBasicInfoRightSet g(QStringLiteral("00001"));
    ASSERT_TRUE(g.LoadPerson());
    g.SelectTable(0);
    g.chbAdd->setChecked(false);
    EXPECT_FALSE(g.SaveFlags());
    EXPECT_EQ(m.texts.value(2), QStringLiteral("您没有使用此项功能的权限！"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAM")).toInt(), 0);
    testkit::disconnectClient();
}
