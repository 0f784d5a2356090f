// The tool store from the main window's menu against a real TarvoServer, with a second tool-store
// form open beside it: before the books are opened its buttons are disabled and the server refuses
// raw changes; after, a tool is added, partly scrapped, lost to nothing and deleted, each with its
// journal row and the list equal to the server's rows after each step; another company's tools are
// refused for the administrator too.
#include "BillFormContract.h"
#include "Dispatch.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolStockMaintain.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace {

using F = TfrmQueryToolStockMaintain;

// Each test gets its own temporary home, server and client session. The helpers read the same
// stock from two sides, the grid and the database, so a test can compare them after each step, and
// they drain the record of questions the client asked.
class ToolStockFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        // The tool, the client and the staff member share the ID 0000100001 in three different
        // tables, so in the answers queued later the key (WareID, ClientID, StaffID) decides which
        // record is meant.
        server.sql(QStringLiteral(
            "UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 24;"
            "INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName) VALUES ('00002', '00000', '分公司');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('0000100001', '00000', 'BS01', '扳手', 0);"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '五金店');"
            "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '李四')"));
        // The session has already started when the SQL above switches item 24 on, so the cached
        // value is set by hand to agree with the database.
        SysConfigCache[24] = true;
        // Drops whatever was asked during the start, so that a test sees only its own questions.
        seam::takeAsked();
    }
    void TearDown() override { m_session.reset(); }
    void menu()
    {
        QAction* item = nullptr;
        // The caption is compared without its '&' mnemonic marks, and either of two captions is
        // accepted.
        for (QAction* a : m_session->Main()->findChildren<QAction*>()) {
            const QString t = a->text().remove(u'&');
            if (t == QStringLiteral("工具库维护") || t == QStringLiteral("汽修工具库维护"))
                item = a;
        }
        // A failed assertion leaves only this helper. open() then goes on, finds no new form and
        // reports its own failure.
        ASSERT_TRUE(item);
        item->trigger();
        QApplication::processEvents();
    }
    F* open()
    {
        // Several forms of this type can be open at once, so the new one is recognised by its
        // absence from this snapshot. When none appears the result is null, which callers must
        // check before use.
        const QList<F*> before = m_session->Main()->findChildren<F*>();
        menu();
        for (F* f : m_session->Main()->findChildren<F*>())
            if (!before.contains(f))
                return f;
        ADD_FAILURE() << "the tool store did not open in the main window";
        return nullptr;
    }
    void shot(QWidget* w, const char* name)
    {
        // Pictures are written only when MERX_SHOTS names a directory; otherwise this does nothing
        // and the test result is the same.
        if (const char* dir = std::getenv("MERX_SHOTS"))
            w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }
    // The list's data rows as the user sees them, and the server's rows in the same order.
    QStringList listed(F* f)
    {
        QStringList out;
        // Row 0 is the heading. The grid may hold blank rows after the data, so reading stops at
        // the first row without a number instead of trusting RowCount.
        for (int r = 1; r < f->MainGrid->RowCount() && !f->MainGrid->GetCellByColID(F::cNo, r).isEmpty(); ++r) {
            QStringList cells;
            // The column IDs from cClient to cQuantity are walked as consecutive numbers, and
            // their order must match the fields joined in serverRows(), or equal data would
            // compare as different.
            for (int c = F::cClient; c <= F::cQuantity; ++c)
                cells << f->MainGrid->GetCellByColID(c, r);
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList serverRows()
    {
        // The inner joins drop a stock row whose client, tool or stock type is missing, and a NULL
        // field makes the whole joined text NULL, which GROUP_CONCAT skips. Such a row would be
        // absent here and the comparison with the grid would fail.
        const QString all = server
                                .scalar(QStringLiteral(
                                    "SELECT GROUP_CONCAT(B.LongName || '|' || P.LongName || '|' || P.CodeName || '|' || S.ProduceDate || "
                                    "'|' || S.BlockNumber || '|' || T.LongName || '|' || printf('%g', S.ReferQuantity) || '|' || "
                                    "printf('%g', S.Quantity), ';') FROM (SELECT * FROM AAAAAEQ ORDER BY IndexID) S JOIN AAAAABY B ON "
                                    "B.SelfID = S.ClientID JOIN AAAAAFT P ON P.SelfID = S.WareID JOIN AAAAADM T ON T.SelfID = S.StockType"))
                                .toString();
        // Splitting an empty text would give one empty entry, so an empty table is turned into an
        // empty list explicitly.
        return all.isEmpty() ? QStringList() : all.split(u';');
    }
    // The list's figures read as numbers, so "3.00" equals the server's 3.
    static QStringList numeric(QStringList rows)
    {
        for (QString& r : rows) {
            QStringList c = r.split(u'|');
            // Fields 6 and 7, counted from 0, are the reference quantity and the quantity, so each
            // row must have at least eight fields.
            for (int i : {6, 7})
                c[i] = QString::number(c[i].toDouble());
            r = c.join(u'|');
        }
        return rows;
    }
    QString journal()
    {
        // One entry per journal row, oldest first, as operation:quantity:reference:person. The
        // test below sees operation 1 for adding, 2 for deleting, 3 for scrapping and 4 for
        // losing.
        return server
            .scalar(QStringLiteral("SELECT GROUP_CONCAT(Operation || ':' || Quantity || ':' || ReferQuantity || ':' || PersonID, ' ') FROM "
                                   "(SELECT * FROM tv_tool_journal ORDER BY JournalID)"))
            .toString();
    }
    QStringList texts()
    {
        QStringList t;
        // Taking the questions also empties the record, so each call returns only what was asked
        // since the last one. A bare texts() call is used to discard them.
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }

    // The order of these members matters: they are destroyed in reverse, so the session goes
    // before the server and the home directory it was given.
    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
};

} // namespace

TEST_F(ToolStockFlow, BeforeOpeningNothingChangesAfterItATooliIsAddedScrappedLostAndDeleted)
{
    // Before the books are opened: disabled buttons, and the server refuses a raw add.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    // A QPointer turns null when its form is destroyed, which lets the last line of the test prove
    // that this form is still open.
    QPointer<F> early = open();
    ASSERT_TRUE(early);
    for (QAction* a : {static_cast<QAction*>(early->tbAdd), static_cast<QAction*>(early->tbDel), static_cast<QAction*>(early->tbUseless),
                       static_cast<QAction*>(early->tbLose)})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(early->tbRefresh->isVisible());
    EXPECT_FALSE(early->tbDetail->isVisible());
    // A starting value that is not the expected answer, so -101 below can only have been written
    // by the call.
    int result = -9;
    const QString e;
    // This goes past the disabled button straight to the server. The call itself succeeds, and the
    // refusal comes back in result.
    ASSERT_TRUE(DataModule1->TryCall(disp::AddToolStock, GetOperatorID(), GetCompanyID(), QStringLiteral("0000100001"),
                                     QStringLiteral("0000100001"), 1.0, 0.0, e, e, e, e, e, QStringLiteral("00002"), Var(result)));
    EXPECT_EQ(result, -101);
    // Triggering a disabled QAction does nothing, so no dialog opens and no queued answer is
    // needed.
    early->tbAdd->trigger();
    EXPECT_TRUE(seam::takeAsked().isEmpty()) << "a disabled add asks nothing";

    // After opening: a second form beside the first.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    QPointer<F> f = open();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->tbAdd->isEnabled());
    EXPECT_FALSE(f->MainGrid->GridCols()->Items(F::cRefer)->IsSystemID) << "item 24 on shows 参考数量";

    // Answers are queued before the trigger, because the dialog takes its reply from the queue
    // while the action runs.
    seam::queueAnswer(QVariantMap{{QStringLiteral("WareID"), QStringLiteral("0000100001")},
                                  {QStringLiteral("ClientID"), QStringLiteral("0000100001")},
                                  {QStringLiteral("StaffID"), QStringLiteral("0000100001")},
                                  {QStringLiteral("ProduceDate"), QStringLiteral("2026-01-02")},
                                  {QStringLiteral("BlockNumber"), QStringLiteral("B1")},
                                  {QStringLiteral("Quantity"), 5.0},
                                  {QStringLiteral("ReferQuantity"), 10.0}});
    f->tbAdd->trigger();
    EXPECT_EQ(numeric(listed(f)), serverRows());
    // Two empty lists would also compare as equal, so the count proves that the tool really was
    // stored.
    ASSERT_EQ(serverRows().size(), 1);
    EXPECT_EQ(journal(), QStringLiteral("1:5.0:10.0:0000100001"));
    // Clears the questions of the add, so that the scrapping below can expect exactly one.
    texts();
    shot(m_session->Main(), "toolstock-added.png");

    // Two scrapped: the row keeps 3 with 6 of its reference, the journal takes 4 of it.
    f->MainGrid->SetRow(1);
    // The reference follows the quantity in proportion: 10 for 5 tools is 2 each, so scrapping 2
    // takes 4 and leaves 6.
    seam::queueAnswer(QVariantMap{{QStringLiteral("StaffID"), QStringLiteral("0000100001")}, {QStringLiteral("Quantity"), 2.0}});
    f->tbUseless->trigger();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("ToolScrapLoseDialog"));
    EXPECT_EQ(asked[0].title, QStringLiteral("工具报废"));
    EXPECT_EQ(asked[0].text, QStringLiteral("五金店|扳手"));
    EXPECT_EQ(numeric(listed(f)), serverRows());
    // The reference comes before the quantity in a row, so this reads 6 of reference and 3 tools.
    EXPECT_TRUE(serverRows().value(0).endsWith(QStringLiteral("|6|3")));
    EXPECT_EQ(journal(), QStringLiteral("1:5.0:10.0:0000100001 3:-2.0:-4.0:0000100001"));

    // The rest lost: the row stands at 0, its whole reference journaled.
    f->MainGrid->SetRow(1);
    // All 3 remaining tools are lost, which takes the remaining 6 of reference with them.
    seam::queueAnswer(QVariantMap{{QStringLiteral("StaffID"), QStringLiteral("0000100001")}, {QStringLiteral("Quantity"), 3.0}});
    f->tbLose->trigger();
    texts();
    EXPECT_EQ(numeric(listed(f)), serverRows());
    // The row stays in the table with zeros after its last tool is gone; only the deletion below
    // removes it.
    EXPECT_TRUE(serverRows().value(0).endsWith(QStringLiteral("|0|0")));
    EXPECT_TRUE(journal().endsWith(QStringLiteral(" 4:-3.0:-6.0:0000100001")));
    shot(m_session->Main(), "toolstock-lost.png");

    // Deleted after the question naming the client.
    f->MainGrid->SetRow(1);
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbDel->trigger();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("确定要删除该商品吗？(五金店)")});
    EXPECT_TRUE(listed(f).isEmpty());
    EXPECT_TRUE(serverRows().isEmpty());
    // The quantities are read through abs so that a negative zero cannot make the text differ. No
    // staff member is chosen when deleting, so the journal names the logged-in operator.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Operation || ':' || abs(Quantity) || ':' || abs(ReferQuantity) || ':' || PersonID FROM "
                                           "tv_tool_journal ORDER BY JournalID DESC LIMIT 1"))
                  .toString(),
              QStringLiteral("2:0.0:0.0:") + GetOperatorID());
    // One move for each of the four steps: added, scrapped, lost and deleted.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_offbook_move WHERE Source = 'tools'")).toInt(), 4);

    // Nothing chosen: scrapping asks for a row.
    f->MainGrid->SetRow(1);
    // The list is empty now, so row 1 holds no tool. The queued answer closes the message, and the
    // single recorded text shows that no scrap dialog followed.
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbUseless->trigger();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("请选择要报废的商品数据!")});

    // Another company: the administrator is refused too, and nothing reaches the server.
    const int other = f->cbxCompany->findText(QStringLiteral("分公司"));
    // findText gives -1 when the company is not in the box, and selecting that would clear the
    // choice instead of testing another company.
    ASSERT_GE(other, 0);
    f->cbxCompany->setCurrentIndex(other);
    QApplication::processEvents();
    // The tool, client and quantity are supplied here too, so the add is not stopped merely
    // because these were left blank.
    seam::queueAnswer(QVariantMap{{QStringLiteral("WareID"), QStringLiteral("0000100001")},
                                  {QStringLiteral("ClientID"), QStringLiteral("0000100001")},
                                  {QStringLiteral("Quantity"), 1.0}});
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbAdd->trigger();
    // Other questions may be recorded beside the refusal, so the text only has to be among them.
    EXPECT_TRUE(texts().contains(QStringLiteral("不可以操作其他公司资料，请选择本公司再试！")));
    // The deletion above left the table empty, so a count of 0 shows that the refused add stored
    // nothing.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEQ")).toInt(), 0);
    EXPECT_TRUE(early) << "the first form stays open beside";
}
