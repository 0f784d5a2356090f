// The CRM client editor on a real server in every mode: add from the picker, add as a copy (code
// plus one, no pinyin taken over), change (the same id, the list row follows), view (read-only),
// a child of the given record; the name and amount checks keep the editor open with nothing
// stored; a server refusal shows its message; after the books are opened the amounts can't be
// edited; and the master-data dispatcher reaches the editor for kind 'C'.
#include "ClientLogin.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBasicInfoCRMClient.h"
#include "uDataModule.h"
#include "uMessageForm.h"
#include "uMasterDataInstall.h"
#include "uPickerServices.h"
#include "uSeams.h"
#include "uServiceInstall.h"
#include "uSysHelpers.h"
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct CRMEditor : ::testing::Test
{
    testkit::TempHome home;
    testkit::TestServer server;

    void SetUp() override
    {
        SetExeDir(home.path());
        InstallFormServices();
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
                                  "INSERT INTO AAAAACG (SelfID, ParentID, NodeIndex, CodeName, LongName, ShortName, Bopomofo, Telephone, ReceiveSumTo) "
                                  "VALUES ('00001', '00000', 1, 'K1', '北京华联商厦', '华联', 'BJHL', '010-2', 100);"));
        ASSERT_TRUE(testkit::connectClient(server));
        seam::scriptModal(true);
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        seam::takeAsked();
        testkit::disconnectClient();
    }
    QString value(const QString& sql) { return server.scalar(sql).toString(); }
    int count() { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAACG WHERE SelfID <> '00000'")).toInt(); }
};

} // namespace

TEST_F(CRMEditor, EveryModeStoresWhereItShould)
{
    // From the picker: a new top record; an empty short name becomes four characters.
    TfrmBasicInfoCRMClient add;
    ASSERT_TRUE(add.Prepare(QStringLiteral("00000"), 0, QLatin1Char('F'), {}, 0));
    add.LongNameEdit->setText(QStringLiteral("上海第一百货"));
    ASSERT_TRUE(add.Save());
    EXPECT_EQ(add.NewID.size(), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT ShortName || '|' || UserID FROM AAAAACG WHERE SelfID = '%1'").arg(add.NewID)),
              QStringLiteral("上海第一|00000"));

    // A copy: the code plus one, the pinyin code not taken over, under the same parent.
    TfrmBasicInfoCRMClient copy;
    ASSERT_TRUE(copy.Prepare(QStringLiteral("00001"), 1, QLatin1Char('A'), {}, 0));
    EXPECT_EQ(copy.CodeNameEdit->text(), QStringLiteral("K2"));
    EXPECT_EQ(copy.EditBopomofo->text(), QString());
    EXPECT_EQ(copy.TelEdit->text(), QStringLiteral("010-2"));
    copy.LongNameEdit->setText(QStringLiteral("北京华联二店"));
    copy.ArSumToEdit->setText(QStringLiteral("0"));
    ASSERT_TRUE(copy.Save());
    EXPECT_EQ(copy.NewID.size(), 5);

    // A change keeps the id and hands the row to the list.
    QMap<QString, QString> row;
    TfrmBasicInfoCRMClient change;
    ASSERT_TRUE(change.Prepare(QStringLiteral("00001"), 0, QLatin1Char('M'),
                               [&row](QChar Mode, const TRowValueProc& Value) {
                                   row[QStringLiteral("mode")] = QString(Mode);
                                   for (int part : {0, 1})
                                       for (int col = 1; col <= 16; ++col) {
                                           QString t;
                                           if (Value(part, col, t))
                                               row[QStringLiteral("%1.%2").arg(part).arg(col)] = t;
                                       }
                               },
                               0));
    EXPECT_EQ(change.ChangeFlag, 1);
    EXPECT_EQ(change.EditBopomofo->text(), QStringLiteral("BJHL"));
    change.TelEdit->setText(QStringLiteral("010-9"));
    ASSERT_TRUE(change.Save());
    EXPECT_EQ(change.NewID, QStringLiteral("00001"));
    EXPECT_EQ(row.value(QStringLiteral("mode")), QStringLiteral("M"));
    EXPECT_EQ(row.value(QStringLiteral("1.3")), QStringLiteral("00001"));
    EXPECT_EQ(row.value(QStringLiteral("1.4")), QStringLiteral("00000"));
    EXPECT_EQ(row.value(QStringLiteral("1.2")), QStringLiteral("1"));
    EXPECT_EQ(row.value(QStringLiteral("0.5")), QStringLiteral("010-9"));
    EXPECT_EQ(row.value(QStringLiteral("0.14")), QStringLiteral("100"));
    EXPECT_EQ(value(QStringLiteral("SELECT Telephone FROM AAAAACG WHERE SelfID = '00001'")), QStringLiteral("010-9"));

    // View: read-only, nothing to save.
    TfrmBasicInfoCRMClient view;
    ASSERT_TRUE(view.Prepare(QStringLiteral("00001"), 0, QLatin1Char('R'), {}, 0));
    EXPECT_TRUE(view.LongNameEdit->isReadOnly());
    EXPECT_FALSE(view.Ok_Button->isEnabled());

    // Another letter: a child of the given record, the change flag 0.
    TfrmBasicInfoCRMClient child;
    ASSERT_TRUE(child.Prepare(QStringLiteral("00001"), 0, QLatin1Char('S'), {}, 0));
    EXPECT_EQ(child.ChangeFlag, 0);
    child.CodeNameEdit->setText(QStringLiteral("K1-1"));
    ASSERT_TRUE(child.Save());
    EXPECT_EQ(child.NewID.left(5), QStringLiteral("00001"));
    EXPECT_EQ(child.NewID.size(), 10);

    // A record that can't be loaded is not shown.
    TfrmBasicInfoCRMClient missing;
    EXPECT_FALSE(missing.Prepare(QStringLiteral("00099"), 0, QLatin1Char('M'), {}, 0));
}

TEST_F(CRMEditor, ChecksAndRefusalsKeepTheEditorOpen)
{
    struct Case
    {
        const char* longName;
        const char* receive;
        const char* payable;
        const char* message;
    };
    const Case cases[] = {
        {" 往来单位 ", "0", "0", "全名不能为往来单位!"},
        {"", "0", "0", "全名不能为空！"},
        {"乙", "-5", "0", "[应收款]和[应付款]不能为负数！"},
        {"乙", "100", "0.01", "[应收款]和[应付款]不能同时为非零值！"},
        {"丙", "0", "0", "数据库中已经有相同的记录！"},   // the code of 00001
    };
    const int before = count();
    for (const Case& c : cases) {
        TfrmBasicInfoCRMClient f;
        ASSERT_TRUE(f.Prepare(QStringLiteral("00000"), 0, QLatin1Char('A'), {}, 0));
        f.LongNameEdit->setText(QString::fromUtf8(c.longName));
        f.ArSumToEdit->setText(QString::fromUtf8(c.receive));
        f.ApSumToEdit->setText(QString::fromUtf8(c.payable));
        f.CodeNameEdit->setText(QStringLiteral("K1"));
        seam::takeAsked();
        EXPECT_FALSE(f.Save()) << c.longName;
        EXPECT_FALSE(f.Saved);
        EXPECT_EQ(seam::takeAsked().value(0).text, QString::fromUtf8(c.message)) << c.longName;
        EXPECT_EQ(count(), before);
    }
    for (const char* payable : {"0", "0.00001"}) {
        TfrmBasicInfoCRMClient f;
        ASSERT_TRUE(f.Prepare(QStringLiteral("00000"), 0, QLatin1Char('A'), {}, 0));
        f.LongNameEdit->setText(QStringLiteral("丁%1").arg(QString::fromLatin1(payable)));
        f.ArSumToEdit->setText(QStringLiteral("100"));
        f.ApSumToEdit->setText(QString::fromLatin1(payable));
        EXPECT_TRUE(f.Save()) << payable;
    }
    EXPECT_EQ(count(), before + 2);

    // Once the books are opened the amounts can't be edited.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    TfrmBasicInfoCRMClient opened;
    ASSERT_TRUE(opened.Prepare(QStringLiteral("00001"), 0, QLatin1Char('M'), {}, 0));
    EXPECT_FALSE(opened.ArSumToEdit->isEnabled());
    EXPECT_FALSE(opened.ApSumToEdit->isEnabled());
}

TEST_F(CRMEditor, TheDispatcherAndThePickerReachTheEditor)
{
    InstallMasterData();
    InstallService();
    ASSERT_TRUE(OpenBasicInfoEditor);
    QString newId;
    seam::takeAsked();
    seam::queueAnswer(true);
    EXPECT_TRUE(OpenBasicInfoEditor(QStringLiteral("00000"), 0, QLatin1Char('C'), QLatin1Char('F'), 0, newId, 0));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("BasicInfoCRMClient"));
    EXPECT_EQ(asked[0].title, QStringLiteral("分类客户编辑"));
}
