// The blacklist on a real server: the entry dialog refuses an empty client and stays open after
// a failed save (a client listed twice) with the entry kept; the list shows the entries with
// their kind and name, deletes the selected one and reloads after a saved entry.
#include "ClientLogin.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uMessageForm.h"
#include "uQueryBlackList.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Drives the entry dialog and the list form against a database seeded with client B1 and contact
// C1. Message boxes are scripted: a test queues the answer first, triggers the action, then reads
// the question's text back with seam::takeAsked. What was stored is checked by SQL on the server,
// not through the form that stored it. GoogleTest builds a new fixture for each test, so neither
// test sees the other's blacklist rows.
struct BlackList : ::testing::Test
{
    testkit::TempHome home;
    testkit::TestServer server;

    void SetUp() override
    {
        SetExeDir(home.path());
        InstallFormServices();
        server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('B1', '00000', '甲公司');"
                                  "INSERT INTO AAAAACG (SelfID, ParentID, LongName) VALUES ('C1', '00000', '乙潜在');"));
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(testkit::connectClient(server));
        seam::scriptModal(true);
    }
    void TearDown() override
    {
        // The picker hook is global and outlives the fixture; left set, it would go on answering
        // C1 in later tests.
        SelectBasicProc = nullptr;
        seam::scriptModal(false);
        seam::takeAsked();
        testkit::disconnectClient();
    }
};

} // namespace

TEST_F(BlackList, TheDialogStaysOpenUntilTheEntryIsStored)
{
    TfrmEditBlacklist f(QLatin1Char('A'), 0, QString(), QString(), QString(), 0);
    seam::queueAnswer(QStringLiteral("myok"));
    f.SaveBtClick();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("请选择要加入黑名单的往来单位！"));
    EXPECT_EQ(f.result(), 0);

    // The kind must be chosen before the pick: it makes the dialog ask the picker for kind 'C' and
    // store client type 2.
    f.rbContact->setChecked(true);
    SelectBasicProc = [](const TPickRequest& r, QList<TPickedRecord>& out) {
        EXPECT_EQ(r.Kind, QLatin1Char('C'));
        out = {{QStringLiteral("C1"), QStringLiteral("乙潜在")}};
        return true;
    };
    f.PickClient();
    EXPECT_EQ(f.ClientType(), 2);
    f.RemarkMemo->setPlainText(QStringLiteral("  推销  "));
    seam::queueAnswer(QStringLiteral("myok"));
    f.SaveBtClick();
    EXPECT_EQ(f.result(), 1);
    // One scalar checks three columns at once; the remark was typed with two blanks on each side
    // and must come back trimmed.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ClientID || '|' || ClientType || '|' || Remark FROM AAAAABR")).toString(),
              QStringLiteral("C1|2|推销"));

    // The client arrives through the constructor this time, so no pick is needed before saving.
    TfrmEditBlacklist again(QLatin1Char('A'), 0, QString(), QStringLiteral("乙潜在"), QStringLiteral("C1"), 2);
    seam::queueAnswer(QStringLiteral("myok"));
    again.SaveBtClick();
    EXPECT_EQ(again.result(), 0);
    // The questions were last drained after the first refused save, so the newest one is read with
    // last(), not value(0).
    EXPECT_EQ(seam::takeAsked().last().text, QStringLiteral("该往来单位已经在黑名单中！"));
}

TEST_F(BlackList, TheListShowsDeletesAndReloads)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABR (CompanyID, ClientType, ClientID, Remark) VALUES ('00001', 1, 'B1', '骚扰'),"
                              " ('00001', 2, 'C1', '');"));
    // QPointer turns null if the form deletes itself, which is what the ASSERT after ShowQuery
    // detects.
    QPointer<TfrmQueryBlackList> f = new TfrmQueryBlackList;
    f->ShowQuery(489, QString(), QString(), QString());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryBlackList::cTypeName, 1), QStringLiteral("正式客户"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryBlackList::cClientName, 1), QStringLiteral("甲公司"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryBlackList::cRemark, 1), QStringLiteral("骚扰"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryBlackList::cClientName, 2), QStringLiteral("乙潜在"));
    EXPECT_GE(f->MainGrid->RowCount(), 28);
    EXPECT_EQ(f->RowIndexID(1), 1);

    f->MainGrid->SetRow(1);
    seam::queueAnswer(QStringLiteral("myok"));
    f->DeleteEntry();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABR")).toInt(), 1);
    // With B1 deleted, C1 moves up from row 2 to row 1.
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryBlackList::cClientName, 1), QStringLiteral("乙潜在"));

    // A saved entry (the dialog answers 1) reloads the list.
    server.sql(QStringLiteral("INSERT INTO AAAAABR (CompanyID, ClientType, ClientID) VALUES ('00001', 1, 'B1')"));
    // The scripted answer replaces the dialog, so nothing is saved by it; the row inserted by SQL
    // just above is what the reload must find, in row 2 behind C1.
    seam::queueAnswer(1);
    f->AddEntry();
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryBlackList::cClientName, 2), QStringLiteral("甲公司"));
    delete f.data();
}
