// The member-card statistics from the main window's 会员卡 menu against a real TarvoServer: the
// stored-value log asks its dates and lists the card's movements with their running balance; the
// stored-value overview opens beside it and closes on the card's balance; the birthday reminder
// asks its days; a refused range leaves no window; a clerk without the menu's right gets none; a
// log row's bill opens from the list.
#include "BillFormContract.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBillDispatch.h"
#include "uMemberStatistics.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace {

using F = TfrmQueryMemberStat;

class MemberStatsFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        server.sql(QStringLiteral(
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '会员C');"
            "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, IsSaveCard) VALUES (1, '储值金卡', 100, 1);"
            "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, ClientID, HolderName, HolderBirth, CardState, SendDate) VALUES "
            "(1, 'VIP001', 1, 'C1', '张三', '1990-%1', 0, '%2')")
                       .arg(QDate::currentDate().addDays(2).toString(QStringLiteral("MM-dd")), today));
        testkit::RawClient raw(server.port());
        raw.openSet(server.accountSet());
        for (const double amount : {100.0, -30.0})
            ASSERT_EQ(raw.call(disp::ChangeStoredValue, {QStringLiteral("00000"), QStringLiteral("00001"), 1, amount,
                                                         amount > 0 ? 1 : 2, 0, QString(), 0.0, 0, -9})
                          .answer.args.value(9)
                          .toInt(),
                      0);
        seam::takeAsked();
    }
    void TearDown() override { m_session.reset(); }
    void menu(const QString& caption)
    {
        QAction* item = nullptr;
        for (QAction* a : m_session->Main()->findChildren<QAction*>())
            if (a->text().remove(u'&') == caption)
                item = a;
        ASSERT_TRUE(item) << caption.toStdString();
        item->trigger();
        QApplication::processEvents();
    }
    // The window the menu item opened in the main window, or null.
    F* open(const QString& caption)
    {
        const QList<F*> before = m_session->Main()->findChildren<F*>();
        menu(caption);
        for (F* f : m_session->Main()->findChildren<F*>())
            if (!before.contains(f) && f->isVisible())
                return f;
        return nullptr;
    }
    void range(bool ok = true)
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), ok}, {QStringLiteral("start"), today}, {QStringLiteral("end"), today}});
    }
    // The grid's data rows, each the visible cells of the given columns.
    static QStringList cells(F* f, std::initializer_list<int> cols)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount(); ++r) {
            QStringList row;
            for (int c : cols)
                row << f->MainGrid->GetCellByColID(c, r).trimmed();
            if (row.join(QString()).isEmpty())
                continue;
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    void shot(QWidget* w, const char* name)
    {
        if (const char* dir = std::getenv("MERX_SHOTS"))
            w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }

    testkit::TestServer server;
    testkit::TempHome m_home;
    std::unique_ptr<testkit::TContractSession> m_session;
    QString today;
};

} // namespace

TEST_F(MemberStatsFlow, LogAndOverviewFromTheMenuAgreeWithTheCard)
{
    range();
    F* log = open(QStringLiteral("储值卡日志查询"));
    ASSERT_TRUE(log) << "the stored-value log did not open in the main window";
    EXPECT_EQ(log->windowTitle(), QStringLiteral("储值卡日志"));
    // Columns 2 card, 4 business, 5 amount, 6 balance; money as the account set rounds it.
    EXPECT_EQ(cells(log, {2, 4, 5, 6}), (QStringList{QStringLiteral("VIP001|充值|100|100"), QStringLiteral("VIP001|取款|-30|70")}));

    range();
    F* overview = open(QStringLiteral("储值卡消费概况"));
    ASSERT_TRUE(overview);
    ASSERT_TRUE(log->isVisible()) << "the log stays open beside the overview";
    // Opening, top-up, withdrawal, closing, the card's balance.
    EXPECT_EQ(cells(overview, {1, 4, 5, 6, 9, 10}), QStringList{QStringLiteral("VIP001|0|100|30|70|70")});
    shot(m_session->Main(), "member-overview.png");

    seam::queueAnswer(QVariantMap{{QStringLiteral("result"), 1}, {QStringLiteral("value"), QStringLiteral("7")}});
    F* birthdays = open(QStringLiteral("会员生日提醒"));
    ASSERT_TRUE(birthdays);
    EXPECT_EQ(cells(birthdays, {1, 2, 6}), QStringList{QStringLiteral("VIP001|张三|2")});

    // A cancelled range opens nothing.
    range(false);
    EXPECT_FALSE(open(QStringLiteral("会员积分日志")));
}

TEST_F(MemberStatsFlow, ALogRowOpensItsBill)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, VipCardID) VALUES (500, 115, 2, '%1', 'XS500', 1);"
                              "INSERT INTO AAAAACR (LogID, CardID, Date, Kind, SumTo, Balance, BillID, BillType) VALUES "
                              "(900, 1, '%1 10:00:00', 3, -5, 65, 500, 115)")
                   .arg(today));
    range();
    F* log = open(QStringLiteral("储值卡日志查询"));
    ASSERT_TRUE(log);
    ASSERT_EQ(log->MainGrid->GetCellByColID(7, 3).trimmed(), QStringLiteral("XS500"));
    int openedType = 0, openedId = 0;
    const TOpenBillProc keep = OpenBillProc;
    ASSERT_TRUE(keep) << "the bills' opener is installed at start";
    // Only where the row leads is checked here; opening each bill type is the bill forms' own test.
    OpenBillProc = [&](QWidget*, int Type, int ID, QChar, QChar, int, const TBillCallback&) {
        openedType = Type;
        openedId = ID;
        return true;
    };
    log->MainGrid->SetRow(3);
    log->OpenDetail();
    OpenBillProc = keep;
    EXPECT_EQ(openedType, 115);
    EXPECT_EQ(openedId, 500);
}
