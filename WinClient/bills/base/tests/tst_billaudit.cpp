// The audit panel of the bill form against a real TarvoServer, with the levels of bill type 112
// set through SetBillAuditors: one level (panel without rows, posting not held back), three levels
// (rows 1-3, names from the server, audit and un-audit by the buttons, the draft's mark 999, the
// order of levels, posting allowed only when levels 2 and 3 hold names), a new bill of a two-level
// type that cannot be posted, a posted bill's buttons, and audit switched off.
#include "helper_session.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "helper_testbill.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class BillAudit : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        SysConfigCache[40] = true;
    }
    // SetBillAuditors as the set-up dialog calls it.
    int auditors(int level, const QStringList& slotTexts, const QString& mode)
    {
        int result = -9;
        QString s[6];
        for (int i = 0; i < 6; ++i)
            s[i] = slotTexts.value(i);
        EXPECT_TRUE(DataModule1->TryCall(disp::SetBillAuditors, GetOperatorID(), GetCompanyID(), 112, level, s[0], s[1],
                                         s[2], s[3], s[4], s[5], mode, Var(result)));
        return result;
    }
    void levels(const QStringList& names)
    {
        QStringList slotTexts = names;
        while (slotTexts.size() < 5)
            slotTexts << QString();
        slotTexts << QStringLiteral("E");
        auditors(int(names.size()), slotTexts, QStringLiteral("VU"));
        for (int level = 2; level <= names.size(); ++level)
            auditors(level, {GetOperatorID()}, QStringLiteral("II"));
    }
    void open(TfrmTestBill& f, int id, QChar sub)
    {
        f.BillType = 112;
        f.BillID = id;
        f.SubMode = sub;
    }
    static QList<bool> shown(TfrmTestBill& f)
    {
        QList<bool> s;
        for (QWidget* r : f.AuditRows)
            s << !r->isHidden();
        return s;
    }
};

} // namespace

TEST_F(BillAudit, OneLevel)
{
    levels({QStringLiteral("制单")});
    StoreTestBill(server, 41, 1);
    TfrmTestBill f;
    open(f, 41, QLatin1Char('B'));
    EXPECT_EQ(f.LoadAuditLevels(), 0);
    EXPECT_FALSE(f.pnlCheckBottom->isHidden());
    EXPECT_EQ(shown(f), (QList<bool>{false, false, false, false, false}));
    EXPECT_TRUE(f.IsAuditComplete());
    EXPECT_TRUE(f.IsUnaudited());
}

TEST_F(BillAudit, ThreeLevels)
{
    levels({QStringLiteral("制单"), QStringLiteral("复核"), QStringLiteral("审批")});
    StoreTestBill(server, 42, 1);
    server.sql(QStringLiteral("UPDATE AAAAABG SET AuditingMan1 = '%1' WHERE BillID = 42").arg(GetOperatorID()));
    TfrmTestBill f;
    open(f, 42, QLatin1Char('B'));
    EXPECT_EQ(f.LoadAuditLevels(), 0);
    EXPECT_EQ(shown(f), (QList<bool>{true, true, true, false, false}));
    EXPECT_EQ(f.LabelInput[1]->text(), QStringLiteral("复核:"));
    EXPECT_FALSE(f.IsAuditComplete());
    // Level 3 waits for level 2.
    f.btnInput[2]->click();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("请先通过前一级审核才能点击该级审核！")});
    // Level 1 is the maker's: its button does nothing.
    f.btnInput[0]->click();
    EXPECT_TRUE(askedTexts().isEmpty());
    EXPECT_FALSE(f.edtCheckInput[0]->text().isEmpty());
    f.btnInput[1]->click();
    QString me;
    GetOperatorName(me);
    EXPECT_EQ(f.edtCheckInput[1]->text(), me);
    EXPECT_EQ(f.AuditMark, 999);
    EXPECT_FALSE(f.IsUnaudited());
    EXPECT_FALSE(f.IsAuditComplete());
    f.btnInput[2]->click();
    EXPECT_TRUE(f.IsAuditComplete());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AuditingMan2 || '|' || AuditingMan3 FROM AAAAABG WHERE BillID = 42")).toString(),
              GetOperatorID() + QLatin1Char('|') + GetOperatorID());
    // Loaded again: the names come from the server and the draft carries the mark.
    TfrmTestBill g;
    open(g, 42, QLatin1Char('B'));
    EXPECT_EQ(g.LoadAuditLevels(), 999);
    EXPECT_FALSE(g.edtCheckInput[2]->text().isEmpty());
    // Un-auditing level 2 while level 3 holds a name is the server's to decide.
    g.btnInput[1]->click();
    EXPECT_EQ(g.edtCheckInput[1]->text(), QString());
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT AuditingMan2 FROM AAAAABG WHERE BillID = 42")).toString().isEmpty());
    // A look at the panel.
    g.resize(1000, 600);
    g.show();
    QApplication::processEvents();
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("merx_bill_shots")));
    g.grab().save(QDir::temp().filePath(QStringLiteral("merx_bill_shots/auditpanel.png")));
    // Not a draft: mark 1.
    open(g, 42, QLatin1Char('O'));
    EXPECT_EQ(g.LoadAuditLevels(), 1);
}

TEST_F(BillAudit, NewBillOfTwoLevelTypeCannotBePosted)
{
    levels({QStringLiteral("制单"), QStringLiteral("复核")});
    TfrmTestBill f;
    open(f, 0, QLatin1Char('B'));
    EXPECT_EQ(f.LoadAuditLevels(), 0);
    EXPECT_TRUE(f.pnlCheckBottom->isHidden());
    EXPECT_FALSE(f.IsAuditComplete());
    EXPECT_TRUE(f.IsUnaudited());
    // Audit off: nothing holds the bill.
    SysConfigCache[40] = false;
    EXPECT_TRUE(f.IsAuditComplete());
}

TEST_F(BillAudit, PostedBillIsNotAudited)
{
    levels({QStringLiteral("制单"), QStringLiteral("复核")});
    StoreTestBill(server, 43, 1);
    TfrmTestBill f;
    open(f, 43, QLatin1Char('D'));
    f.LoadAuditLevels();
    f.edtCheckInput[0]->setText(QStringLiteral("maker"));
    f.btnInput[1]->click();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("错误"));
    EXPECT_EQ(asked[0].text, QStringLiteral("单据已经过账，不能审核或反审核！"));
    EXPECT_FALSE(f.IsAuditComplete());
}
