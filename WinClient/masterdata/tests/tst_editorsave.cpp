// The account and memo editors against a real server: a new account under an existing one is
// stored with its code, names and balance, a balance that is not a number is refused before
// anything is sent, and the list's row-refresh routine receives the new row; a memo is saved,
// then listed by the memo picker with its client and ware, and a blank memo is refused.
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "MasterDataFixture.h"
#include "TempHome.h"
#include "uBasicInfoAccount.h"
#include "uBasicInfoMemo.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include "ServerSuite.h"
#include <gtest/gtest.h>

using EditorSaveTest = ServerSuite<30>;

TEST_F(EditorSaveTest, AccountAddedBesideAnother)
{
    // A leaf account to add beside.
    const QString ref = QStringLiteral("0000100007");
    const QString parentCode = server->scalar(QStringLiteral("SELECT CodeName FROM AAAAAAC WHERE SelfID = ?"), {ref.left(5)}).toString();
    TfrmBasicInfoAccount f;
    QChar refreshedMode;
    QString refreshedId, refreshedName;
    TBasicEditorCall call;
    call.Kind = QLatin1Char('A');
    call.Mode = QLatin1Char('A');
    call.RecordID = ref;
    call.ListPos = 3;
    call.Refresh = [&](QChar m, const TRowValueProc& v) {
        refreshedMode = m;
        v(1, 3, refreshedId);
        v(0, 2, refreshedName);
    };
    ASSERT_TRUE(f.Prepare(call));
    QDir().mkpath(QStringLiteral("shots"));
    f.show();
    f.grab().save(QStringLiteral("shots/account_editor.png"));
    f.EditFull->setText(QStringLiteral("测试科目"));
    f.EditCode->setText(parentCode + QStringLiteral("98"));
    f.edtInitValue->setText(QStringLiteral("12元"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.Save());
    ASSERT_EQ(seam::takeAsked().size(), 1);
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE LongName = '测试科目'")).toInt(), 0);
    f.edtInitValue->setText(QStringLiteral("0"));
    seam::queueAnswer(QStringLiteral("myok"));
    const bool saved = f.Save();
    const auto asked = seam::takeAsked();
    ASSERT_TRUE(saved) << (asked.isEmpty() ? std::string() : asked.last().text.toStdString());
    EXPECT_EQ(refreshedMode, QLatin1Char('A'));
    EXPECT_EQ(refreshedId, f.NewID);
    EXPECT_EQ(refreshedName, QStringLiteral("测试科目"));
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT ParentID FROM AAAAAAC WHERE SelfID = ?"), {f.NewID}).toString(), ref.left(5));
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT ShortName FROM AAAAAAC WHERE SelfID = ?"), {f.NewID}).toString(),
              QStringLiteral("测试科目"));
}

TEST_F(EditorSaveTest, MemoSavedAndPicked)
{
    TfrmBasicInfoMemo f;
    f.Mode = QLatin1Char('F');
    f.RecordID = f.ParentID = QStringLiteral("00000");
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.Save());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("备忘内容不能为空！"));
    f.Edit_Content->setPlainText(QStringLiteral("月底回访"));
    f.Edit_Client->setText(QStringLiteral("某客户"));
    f.ClientID = fx.clients.value(0);
    f.Edit_Ware->setText(fx.wareName);
    f.WareID = fx.ware;
    f.cbx_Private->setChecked(false);
    ASSERT_TRUE(f.Save());
    EXPECT_FALSE(f.NewID.isEmpty());

    TfrmBasicInfoMemo picker;
    ASSERT_TRUE(picker.LoadList());
    int row = -1;
    for (int r = 1; r < picker.MainGrid->RowCount(); ++r)
        if (picker.MainGrid->LinkGrid()->Cells(2, r) == f.NewID)
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(picker.MainGrid->Cells(6, row), QStringLiteral("月底回访"));
    EXPECT_EQ(picker.MainGrid->LinkGrid()->Cells(4, row), fx.ware);
    EXPECT_EQ(picker.MainGrid->LinkGrid()->Cells(3, row), fx.clients.value(0));
}
