// The serial-number queries in the real main window on a real TarvoServer, beside an open query
// of the same kind: the ware serial-number query from its menu (its conditions, its grid, a row
// opening its bill read-only, a cancelled first dialog closing it), the serials in stock and
// their tracking from their menus (each condition, the grid's 28 and 42 rows, the delete's year
// rule, asked and reported), and the supervision-code list through its entry: the tick, the
// export of three rows of one bill and two of another into two golden files, the list upload
// through a recording stand-in of the supervision library (accepted, refused, failing, missing)
// and the single-bill upload, a retail return carrying its own code by both paths. With a branch
// company: the company list of both forms (each company, "全部公司"), a new clerk of the branch
// and of the head office holding the serial right alone (his own rows at open, another company's
// or all companies' rows listed but not deleted), and a clerk without it refused by the menu and
// the server.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uBaseBillForm.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uQuerySerialNo.h"
#include "uQueryWareOrderNumber.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace {

// The serials are built for pattern tests. The 19-digit text "8123456789012345670" matches kA1,
// kA2 and kB3 but not kBr1 and kBr2, which end in 91 and 92, while "8123" matches all five. kOdd
// mixes LIKE wildcards, an SQL quote and the characters XML must escape, so it checks the queries
// and the export together. Changing a digit here shifts the expected lists of several tests.
const QString kA1 = QStringLiteral("81234567890123456701"), kA2 = QStringLiteral("81234567890123456702"),
              kB3 = QStringLiteral("81234567890123456703"), kOdd = QStringLiteral("X50%_'Q&<>\""),
              kBr1 = QStringLiteral("81234567890123456791"), kBr2 = QStringLiteral("81234567890123456792");

// Reads a reference file below MERX_SOURCE_DIR, so that variable must be set when the tests run. A
// file that cannot be opened is reported without stopping the test; the empty result then fails
// the comparison too.
QByteArray golden(const char* name)
{
    QFile f(qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/WinClient/bills/stock/tests/golden/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Takes the recorded dialogs as "title|text" strings. Reading empties the record, so a second call
// returns only what was asked since. Tests therefore call takeAsked() just before an action whose
// dialogs they compare exactly.
QStringList asked()
{
    QStringList t;
    for (const seam::ModalRequest& r : seam::takeAsked())
        t << r.title + QLatin1Char('|') + r.text;
    return t;
}

// Every test starts from a freshly seeded server with the same eight bills, and with one serial
// list already open. The expected rows in the tests follow from the bills posted in SetUp, so a
// change to one of those bills has to be traced through all of them.
class SerialNoForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        m_company = GetCompanyID();
        // Master data and opening stock go in before the books are opened. The stock row of W1 in
        // K1 has quantity 1 and exactly one opening serial, OPEN-1, so the two agree. INIOVER is
        // set to '0' ahead of the OpenBooks call below.
        server.sql(QStringLiteral(
                       "INSERT INTO AAAAABY (SelfID, ParentID, LongName, DrugAdminID) VALUES ('C1', '00000', '甲药店', 'D-1'), "
                       "('C2', '00000', '乙医院', 'D-2');"
                       "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '一号仓'), ('K2', '00000', '二号仓');"
                       "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '张三'), ('E2', '00000', '李四');"
                       "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, StrictSerial) VALUES "
                       "('W1', '00000', 'W1C', '监管药', '盒', 1), ('W3', '00000', 'W3C', '设备', '台', 1);"
                       "INSERT INTO AAAAAFB (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES ('%1', 'W1', 'K1', 10, 1, 10);"
                       "INSERT INTO AAAAAEX (SerialNo, WareID, StockID, CompanyID) VALUES ('OPEN-1', 'W1', 'K1', '%1');"
                       "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'")
                       .arg(m_company));
        // The start value -9 keeps a call that never writes its result from passing as the 0 that
        // means success.
        int result = -9;
        ASSERT_TRUE(DataModule1->TryCall(disp::OpenBooks, GetOperatorID(), m_company, 2024, QStringLiteral("2024-01-01"), 1, Var(result)));
        ASSERT_EQ(result, 0);
        // The bills follow the life of each serial, so their order matters: a serial must be
        // bought before it is sold, moved or lent. kA1 is bought, sold by XS-0002 and returned by
        // LT-0004; kA2 is bought into K1, moved to K2 and lent from there; kB3 is bought and sold;
        // kOdd stays in K1.
        post(50, 112, "JH-0000", "2024-02-20", "C1", "K1", "", "E1", 0, "W1", {kB3});
        post(100, 112, "JH-0001", "2024-03-01", "C1", "K1", "", "E1", 0, "W1", {kA1, kA2, kOdd});
        post(200, 115, "XS-0002", "2024-03-05", "C2", "K1", "", "E2", 0, "W1", {kA1, kB3});
        post(300, 136, "DB-0003", "2024-03-10", "", "K2", "K1", "E1", 0, "W1", {kA2});
        post(400, 116, "LT-0004", "2024-03-11", "C2", "K1", "", "E2", 1, "W1", {kA1});
        post(500, 164, "JC-0005", "2024-03-12", "C1", "K2", "", "E1", 0, "W1", {kA2});
        post(600, 112, "JH-0006", "2024-03-15", "C2", "K2", "", "E2", 0, "W1", {QStringLiteral("SN-B1")});
        QStringList many;
        // Gives EQ-001 to EQ-040, zero-padded to three digits so that text order equals number
        // order. Forty is more than the 28 rows of a short list, which makes the grid grow.
        for (int i = 1; i <= 40; ++i)
            many << QStringLiteral("EQ-%1").arg(i, 3, 10, QLatin1Char('0'));
        post(700, 112, "JH-0007", "2024-03-20", "C1", "K2", "", "E1", 0, "W3", many);
        // Reversing JH-0006 leaves SN-B1 with an inflow and a matching outflow that belong to a
        // reversed bill. The tests use it to tell lists with the red from lists without.
        QVariant r = -9;
        ASSERT_TRUE(DataModule1->TryCall(disp::RedReverseBill, GetOperatorID(), m_company, 600, QString(), QString(), QString(), QString(), Var(r)));
        ASSERT_EQ(r.toInt(), 0);
        // A second serial list stays open beside the one under test.
        seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}});
        // The answer must already be queued here, because the condition dialog is asked while the
        // entry runs.
        RunEntryProc(QStringLiteral("ShowSerialNoQuery"), {454, 1}, QString());
        // Fetching the form through newest() also marks it as seen, so later calls in the tests
        // return their own form and not this one.
        m_other = newest<TfrmQuerySerialNo>();
        ASSERT_TRUE(m_other);
        seam::takeAsked();
    }
    // The two library hooks may hold lambdas that capture locals of a test by reference, and those
    // locals are gone by now. They are cleared, and the clock restored, before the session goes
    // down; the session in turn ends while the server member still exists.
    void TearDown() override
    {
        LoadSuperviseLibraryProc = nullptr;
        CallSuperviseServiceProc = nullptr;
        seam::setNow({});
        m_session.reset();
    }
    // Writes a bill as a draft with one detail line and its serials, then posts it through the
    // server, so stock and tracking rows come from the real posting. The quantity is the number of
    // serials at price 10: three serials give quantity 3 and a sum of 30. The detail line takes id
    // + 1, so bill ids must not be adjacent. An empty company means the head office's own.
    void post(int id, int type, const char* number, const char* date, const char* client, const char* store, const char* store2,
              const char* person, int retail, const char* ware, const QStringList& serials, QString company = {})
    {
        if (company.isEmpty())
            company = m_company;
        server.scalar(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, StockID2, PersonID, "
                                  "CompanyID, IsRetailBill, AuditingMan, OldAbolish, Abolish) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "'00000', 'F', 'F')"),
                   {id, type, QLatin1String(date), QLatin1String(number), QLatin1String(client), QLatin1String(store), QLatin1String(store2),
                    QLatin1String(person), company, retail});
        server.scalar(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, Price, DiscountPrice, TaxPrice, "
                                  "SumTo, DiscountSumTo, TaxSumTo, Discount, Orientation, UnitRate) VALUES (?, ?, ?, ?, ?, 10, 10, 10, ?, ?, ?, 1, "
                                  "1001, 1)"),
                   {id + 1, id, type, QLatin1String(ware), serials.size(), serials.size() * 10, serials.size() * 10, serials.size() * 10});
        // The LineNumber of a serial holds the detail line's id, id + 1, and not a position in the
        // bill. This is what ties the serial to its ware.
        for (const QString& s : serials)
            server.scalar(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (?, ?, ?)"), {id, id + 1, s});
        QVariant result = -9, o1, o2, o3, o4;
        // A failed ASSERT leaves only this helper; the calling SetUp or test runs on, and its own
        // checks then fail as well. The bill number in the message tells which posting went wrong.
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), company, EditionCode, id, type, 0, 0, Var(result),
                                         Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0) << number << " " << o1.toString().toStdString() << " " << o2.toString().toStdString();
    }
    // Triggers the main window's action with this caption, ignoring the "&" of its shortcut. If
    // several actions share the caption, the last one found is used. A dialog may be asked during
    // trigger(), so its answer must be queued before the call.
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
    // Returns a visible form of type T that no earlier call has returned, and marks it with the
    // "seen" property. A second call without a new form gives null, which is how tests show that
    // nothing opened. The widget list has no promised order, so call it after each opening, while
    // at most one form of the type is unseen.
    template <class T>
    static T* newest()
    {
        T* found = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible() && !f->property("seen").toBool())
                found = f;
        if (found)
            found->setProperty("seen", true);
        return found;
    }
    // Saves a picture only when MERX_SHOTS names a folder; otherwise it does nothing, and no test
    // depends on its result.
    void shot(QWidget* w, const char* name)
    {
        if (const char* dir = std::getenv("MERX_SHOTS"))
            w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }
    // The loaded rows of a column, top down.
    static QStringList column(TfrmBaseQueryForm* f, int col, int rows)
    {
        QStringList out;
        // Data rows count from 1, so a row r in the grid is element r - 1 of the returned list.
        for (int r = 1; r <= rows; ++r)
            out << f->MainGrid->GetCellByColID(col, r);
        return out;
    }
    // Gives "serial=value" pairs, separated by blanks, for the tracking rows of bills 100 and 200
    // in the order they were written: kA1, kA2 and kOdd of the purchase, then kA1 and kB3 of the
    // sale. kA1 therefore appears twice. The column name is put into the SQL text twice by the one
    // arg().
    QString marks(const char* column)
    {
        return server.scalar(QStringLiteral("SELECT group_concat(SerialNo || '=' || %1, ' ') FROM (SELECT SerialNo, %1 FROM AAAAABP WHERE "
                                            "BillID IN (100, 200) ORDER BY ID)")
                                 .arg(QLatin1String(column)))
            .toString();
    }

    // A branch company buying two serials of the drug from C1, and one old tracking row of each
    // company (deletable by the year rule) under "OLD-".
    void addBranch()
    {
        server.sql(QStringLiteral("INSERT INTO AAAAACD (SelfID, ParentID, NodeSum, LongName) VALUES ('00002', '00000', 0, '分公司')"));
        // The branch buys from the same client into the same store and for the same ware as the
        // head office. Only the company tells the rows apart, so a query that ignores the company
        // shows up at once. The company row has to exist before this posting.
        post(800, 112, "FJ-0008", "2024-03-21", "C1", "K1", "", "E1", 0, "W1", {kBr1, kBr2},
             QStringLiteral("00002"));
        oldTracks();
    }
    // Deletes before inserting, so it can be called again to restore rows a test has removed. The
    // date 2023-12-31 is the last day before the opened year 2024. arg() replaces %1 but leaves
    // the % of LIKE 'OLD-%' alone, because no digit follows it.
    void oldTracks()
    {
        server.sql(QStringLiteral("DELETE FROM AAAAABP WHERE SerialNo LIKE 'OLD-%';"
                                  "INSERT INTO AAAAABP (BillID, SerialNo, Tag, WareID, StockID, CompanyID, BillDate) VALUES "
                                  "(0, 'OLD-H', 2, 'W1', 'K1', '%1', '2023-12-31'), (0, 'OLD-B', 2, 'W1', 'K1', '00002', '2023-12-31')")
                       .arg(m_company));
    }
    // The pattern "8123" and client C1 fit the purchases of both companies, so the company chosen
    // on the form decides between kA1, kA2, kB3 and kBr1, kBr2.
    static QVariant inflowsOfC1()
    {
        return QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("SerialNo"), QStringLiteral("8123")},
                           {QStringLiteral("ClientID"), QStringLiteral("C1")}, {QStringLiteral("FlowKind"), 1}};
    }
    // The period has to start in 2023, since the old rows are dated 2023-12-31 and a period
    // beginning with 2024 would miss both.
    static QVariant oldTracking()
    {
        return QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("SerialNo"), QStringLiteral("OLD-")},
                           {QStringLiteral("StartDate"), QStringLiteral("2023-01-01")}, {QStringLiteral("EndDate"), QStringLiteral("2024-12-31")},
                           {QStringLiteral("WithIn"), 1}, {QStringLiteral("WithOpening"), 1}};
    }
    // Both forms from their menus: the ware serial-number query of C1's inflows, the tracking of
    // the old rows.
    std::pair<QPointer<TfrmQueryWareOrderNumber>, QPointer<TfrmQuerySerialNo>> openFlowAndTracking()
    {
        // Each form gets its own answer queued right before its menu is triggered, and is fetched
        // right after. Queuing both answers first would make the result depend on how many dialogs
        // the first form asks.
        seam::queueAnswer(inflowsOfC1());
        menu(QStringLiteral("商品序列号查询"));
        QPointer<TfrmQueryWareOrderNumber> flow = newest<TfrmQueryWareOrderNumber>();
        seam::queueAnswer(oldTracking());
        menu(QStringLiteral("序列号跟踪查询"));
        return {flow, newest<TfrmQuerySerialNo>()};
    }
    // Works on its own copy and is used where a test checks which rows are listed and not their
    // order.
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    // The combo's entries and CompanyIDs run in parallel, so the position of the id is the index
    // to select. A company that is not offered gives -1, which clears the selection. Choosing the
    // entry that is already current changes no index, so tests move to a different company when
    // they want a reload. The events are processed to let the list load before it is read.
    static void choose(TfrmBaseQueryForm* f, const QString& company)
    {
        f->cbxCompany->setCurrentIndex(int(f->CompanyIDs->indexOf(company)));
        QApplication::processEvents();
    }
    // For its lifetime the session acts for a new clerk "00001" of `company`, holding exactly
    // `held` on the server and in the session.
    struct Clerk
    {
        // The company of the session is saved in the initializer, before the body overwrites it.
        // The rights are a string of '0' and '1' with seven places per module: right {454, 1} sits
        // at 454 * 7 + 1 - 1 = 3178. The string has 600 * 7 places, so a module number must stay
        // below 600.
        Clerk(testkit::TestServer& server, const QString& company, const QList<std::pair<int, int>>& held) : m_company(DataModule1->CompanyID)
        {
            QString limit(600 * 7, QLatin1Char('0'));
            for (auto [m, op] : held)
                limit[m * 7 + op - 1] = QLatin1Char('1');
            // OR REPLACE lets a test create clerk "00001" several times, each time with another
            // company or other rights.
            server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00001', '00000', '王五', '%1');"
                                      "INSERT OR REPLACE INTO AAAAACV (PersonID, PASSWORD, \"LIMIT\") VALUES ('00001', '', '%2')")
                           .arg(company, limit));
            // The sign-in needs the rows written just above, so the order cannot be turned round.
            // The same list of rights is then set in the session, so that client and server agree
            // on what the clerk may do.
            EXPECT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00001"), QString()));
            m_rights = std::make_unique<testkit::OperatorRights>(held);
            DataModule1->CompanyID = company;
        }
        // Undoes the constructor: the clerk's rights go first, then the session signs in again as
        // "00000", then the saved company returns. Later code in the same test relies on this, for
        // example the next round of a loop with its own Clerk.
        ~Clerk()
        {
            m_rights.reset();
            testkit::verifyOperator(*DataModule1, QStringLiteral("00000"), QString());
            DataModule1->CompanyID = m_company;
        }
        QString m_company;
        std::unique_ptr<testkit::OperatorRights> m_rights;
    };

    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    QString m_company;
    // A QPointer turns null when the form is deleted, so a test can check at its end that the
    // second list was not closed along with the one under test.
    QPointer<TfrmQuerySerialNo> m_other;
};

} // namespace

TEST_F(SerialNoForms, WareSerialQueryFromItsMenu)
{
    // A cancelled first dialog closes the form without a query.
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), false}});
    menu(QStringLiteral("商品序列号查询"));
    EXPECT_FALSE(newest<TfrmQueryWareOrderNumber>());

    // The 19 digits leave out kOdd and OPEN-1 and match exactly the three serials ending in 01, 02
    // and 03.
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("SerialNo"), QStringLiteral("8123456789012345670")}});
    menu(QStringLiteral("商品序列号查询"));
    QPointer<TfrmQueryWareOrderNumber> f = newest<TfrmQueryWareOrderNumber>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->IsMdiChild());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("商品序列号查询"));
    // 01: in by JH-0001, out by XS-0002, back by the retail return; 02: in, moved, lent; 03: in, out.
    EXPECT_EQ(column(f, 10, f->LoadedRows),
              QStringList({QStringLiteral("JH-0000"), QStringLiteral("JH-0001"), QStringLiteral("JH-0001"), QStringLiteral("XS-0002"),
                           QStringLiteral("XS-0002"), QStringLiteral("DB-0003"), QStringLiteral("DB-0003"), QStringLiteral("LT-0004"),
                           QStringLiteral("JC-0005")}));
    // Row 4 is the first of the two rows of XS-0002, a sale, so it reads as outgoing. Row 7 is the
    // second row of the transfer DB-0003: a transfer gives one row leaving K1 and one entering K2,
    // and this is the entering one.
    EXPECT_EQ(f->MainGrid->GetCellByColID(8, 4), QStringLiteral("出库"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(5, 7), QStringLiteral("二号仓"));
    // Nine rows are loaded but the grid has 28. LoadedRows counts the data and RowCount includes
    // the blank rows below it, so the two must not be swapped.
    EXPECT_EQ(f->MainGrid->RowCount(), 28);
    shot(m_session->Main(), "ware-serial-query.png");

    // Inflows only, of client C1: its two purchases of the drug.
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("SerialNo"), QStringLiteral("8123")},
                                  {QStringLiteral("ClientID"), QStringLiteral("C1")}, {QStringLiteral("FlowKind"), 1}});
    // Both conditions are needed for this result. The lending of kA2 also names C1 but is an
    // outflow, and the retail return of kA1 is an inflow but names C2; both drop out, leaving
    // JH-0000 with kB3 and JH-0001 with kA1 and kA2.
    f->tbQuery->trigger();
    EXPECT_EQ(column(f, 3, f->LoadedRows), QStringList({kB3, kA1, kA2}));
    // A pattern finds what it says: the one serial holding "%" and a quote.
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("SerialNo"), QStringLiteral("%_'")}});
    // The quote in the pattern would end an SQL literal if it were pasted in unescaped, so finding
    // the row also shows that the text reaches the query whole.
    f->tbQuery->trigger();
    EXPECT_EQ(column(f, 3, f->LoadedRows), QStringList({kOdd}));
    // A cancelled later dialog keeps the grid, and a company change then reloads with what it held.
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), false}, {QStringLiteral("SerialNo"), QStringLiteral("OPEN-1")}});
    f->tbQuery->trigger();
    EXPECT_EQ(column(f, 3, f->LoadedRows), QStringList({kOdd}));
    // PostRefresh() only schedules the reload, so the events must run before the grid is read. The
    // cancelled dialog had left OPEN-1 in the condition without loading it; the refresh now uses
    // it and finds the one opening row.
    f->PostRefresh();
    QApplication::processEvents();
    EXPECT_EQ(column(f, 7, f->LoadedRows), QStringList({QStringLiteral("期初")}));

    // A row opens its bill read-only; the opening's row opens nothing.
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("SerialNo"), kA1}});
    f->tbQuery->trigger();
    // The rows of kA1 are JH-0001, XS-0002 and LT-0004, so row 2 is the sale, bill 200.
    f->MainGrid->SetRow(2);
    f->MainGrid->OnDblClick();
    QApplication::processEvents();
    TfrmBaseBillForm* bill = testkit::VisibleBillForm(200);
    ASSERT_TRUE(bill) << "the sale opens";
    shot(m_session->Main(), "ware-serial-bill.png");
    bill->close();
    seam::takeAsked();
}

// A bill's ware menu carries each serial query once, under the set's serial word, and each runs
// its query for the row's ware: the form's designed items are the live ones, with no dead twin
// saying the function is not available.
TEST_F(SerialNoForms, ABillsWareMenuRunsEachSerialQueryOnce)
{
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("SerialNo"), kA1}});
    menu(QStringLiteral("商品序列号查询"));
    QPointer<TfrmQueryWareOrderNumber> list = newest<TfrmQueryWareOrderNumber>();
    ASSERT_TRUE(list);
    list->MainGrid->SetRow(2);
    list->MainGrid->OnDblClick();
    QApplication::processEvents();
    QPointer<TfrmBaseBillForm> bill = testkit::VisibleBillForm(200);
    ASSERT_TRUE(bill) << "the sale opens";
    // The serial queries of the menu work for the ware of the current row, so the row with W1 is
    // selected first.
    bill->MainGrid->SetRow(1);
    // The request is sent by hand in place of a right-click. The popup it opens is closed again,
    // and its actions are then triggered directly.
    emit bill->MainGrid->customContextMenuRequested(QPoint(4, 4));
    bill->GridPopupMenu->close();
    seam::takeAsked();

    // Collects every match instead of stopping at the first, so that a doubled entry is counted.
    // Only the menu's own actions are searched, not those inside submenus.
    auto named = [](QMenu* m, const QString& caption) {
        QList<QAction*> found;
        for (QAction* a : m->actions())
            if (a->text().remove(u'&') == caption)
                found << a;
        return found;
    };
    struct Case
    {
        const char* caption;
        QVariant answer;
        bool wareList;   // the ware serial query, else the serial status window
    };
    const QVariant ofDrug = QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("WareID"), QStringLiteral("W1")},
                                        {QStringLiteral("WareName"), QStringLiteral("监管药")}};
    const Case cases[] = {
        {"商品序列号查询", QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("SerialNo"), kA2}}, true},
        {"库存序列号状况", ofDrug, false},
        {"序列号跟踪查询",
         QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("WareID"), QStringLiteral("W1")},
                     {QStringLiteral("StartDate"), QStringLiteral("2023-01-01")}, {QStringLiteral("EndDate"), QStringLiteral("2024-12-31")},
                     {QStringLiteral("WithIn"), 1}, {QStringLiteral("WithOpening"), 1}},
         false},
    };
    for (const Case& c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        SCOPED_TRACE(c.caption);
        // The caption must appear once in the separate ware menu and once in the grid's popup; the
        // action is run from the popup.
        EXPECT_EQ(named(bill->PopupMenu_MenuWare, caption).size(), 1);
        const QList<QAction*> inGrid = named(bill->GridPopupMenu, caption);
        ASSERT_EQ(inGrid.size(), 1);
        seam::queueAnswer(c.answer);
        inGrid.first()->trigger();
        QApplication::processEvents();
        // An empty queue proves that the query took the answer. A leftover answer would go to the
        // next dialog and falsify the following case.
        EXPECT_EQ(seam::pendingAnswers(), 0) << "the query asked its conditions";
        EXPECT_EQ(asked(), QStringList({QStringLiteral("查询条件|")})) << "the conditions alone, nothing saying it is not available";
        if (c.wareList) {
            QPointer<TfrmQueryWareOrderNumber> f = newest<TfrmQueryWareOrderNumber>();
            ASSERT_TRUE(f);
            EXPECT_GT(f->LoadedRows, 0);
            // Each window is closed before the next case, so that the later lookups meet only the
            // form their own action opened.
            f->close();
        } else {
            QPointer<TfrmQuerySerialNo> f = newest<TfrmQuerySerialNo>();
            ASSERT_TRUE(f);
            EXPECT_GT(f->LoadedRows, 0);
            f->close();
        }
    }
    bill->close();
    seam::takeAsked();
}

TEST_F(SerialNoForms, StockStatusAndTrackingFromTheirMenus)
{
    // The serials in stock: 40 of the equipment give a grid of 42 rows.
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("WareID"), QStringLiteral("W3")},
                                  {QStringLiteral("WareName"), QStringLiteral("设备")}});
    menu(QStringLiteral("库存序列号状况"));
    QPointer<TfrmQuerySerialNo> stock = newest<TfrmQuerySerialNo>();
    ASSERT_TRUE(stock);
    EXPECT_TRUE(stock->IsMdiChild());
    EXPECT_EQ(stock->LoadedRows, 40);
    // Forty loaded rows give a grid of 42, two more than the data. Shorter lists in these tests
    // show 28.
    EXPECT_EQ(stock->MainGrid->RowCount(), 42);
    EXPECT_EQ(stock->lblWare->text(), QStringLiteral("商品：设备"));
    EXPECT_EQ(stock->lblStock->text(), QStringLiteral("存货仓库：全部仓库"));
    shot(m_session->Main(), "serial-stock.png");
    // Every ware: the opening serial, what stayed of the purchase and the returned one.
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("WareID"), QString()}, {QStringLiteral("WareName"), QString()},
                                  {QStringLiteral("StockID"), QStringLiteral("K1")}, {QStringLiteral("StockName"), QStringLiteral("一号仓")}});
    // The empty WareID clears the W3 of the first query, so all wares count again. In K1 kB3 is
    // gone with the sale and kA2 with the transfer, which leaves three serials.
    stock->tbQuery->trigger();
    EXPECT_EQ(column(stock, 6, stock->LoadedRows), QStringList({kA1, QStringLiteral("OPEN-1"), kOdd}));

    // Tracking: the opening and inflows without the red.
    seam::setNow([] { return QDateTime(QDate(2024, 6, 1), QTime(9, 0)); });
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("WareID"), QStringLiteral("W1")},
                                  {QStringLiteral("StartDate"), QStringLiteral("2023-01-01")}, {QStringLiteral("EndDate"), QStringLiteral("2024-12-31")},
                                  {QStringLiteral("WithIn"), 1}, {QStringLiteral("WithOpening"), 1}});
    menu(QStringLiteral("序列号跟踪查询"));
    QPointer<TfrmQuerySerialNo> track = newest<TfrmQuerySerialNo>();
    ASSERT_TRUE(track);
    // The seven rows run by date: the opening, JH-0000, the three serials of JH-0001, kA2 entering
    // K2 by DB-0003, and kA1 coming back by LT-0004. SN-B1 is left out because its purchase was
    // reversed.
    EXPECT_EQ(column(track, 7, track->LoadedRows), QStringList({QStringLiteral("OPEN-1"), kB3, kA1, kA2, kOdd, kA2, kA1}));
    EXPECT_EQ(track->lblPeriod->text(), QStringLiteral("查询时间：2023-01-01 至 2024-12-31"));
    // The same with the red: the reversed purchase's in and out come along.
    track->Condition.WithRed = 1;
    track->Condition.WithOut = 1;
    track->Condition.WithIn = 0;
    track->Condition.WithOpening = 0;
    track->Condition.SerialNo = QStringLiteral("SN-B1");
    // Setting Condition directly and calling LoadData() runs the query without the dialog, so no
    // answer is queued. Fields that are not touched, such as the ware and the period, keep their
    // values from the dialog.
    track->LoadData();
    // With outflows alone, SN-B1 shows just the reversal's row; adding inflows brings the original
    // purchase in front of it.
    EXPECT_EQ(column(track, 9, track->LoadedRows), QStringList({QStringLiteral("出库")}));
    track->Condition.WithIn = 1;
    track->LoadData();
    EXPECT_EQ(column(track, 9, track->LoadedRows), QStringList({QStringLiteral("入库"), QStringLiteral("出库")}));
    track->Condition.SerialNo = QString();
    track->Condition.WithRed = 0;
    track->Condition.WithOut = 0;
    // C2 stands on three bills, but with inflows alone and no red the sale XS-0002 and the
    // reversed JH-0006 fall away, so the return LT-0004 is left.
    track->Condition.ClientID = QStringLiteral("C2");
    track->LoadData();
    EXPECT_EQ(track->LoadedRows, 1) << "the retail return";
    EXPECT_EQ(track->MainGrid->RowCount(), 28);
    shot(m_session->Main(), "serial-track.png");

    // The delete's year rule: a movement of this year is refused; one of last December and one
    // without a date go, each after a question naming it; a "no" deletes nothing.
    server.scalar(QStringLiteral("INSERT INTO AAAAABP (BillID, SerialNo, Tag, WareID, StockID, CompanyID, BillDate) VALUES "
                              "(0, 'OLD-1', 2, 'W1', 'K1', ?, '2023-12-31'), (0, 'OLD-2', 2, 'W1', 'K1', ?, '')"),
               {m_company, m_company});
    // An empty condition drops the ware, client and period of the earlier queries. All four
    // switches then go on, so that neither the direction nor the red hides a row the delete is
    // tried on.
    track->Condition = {};
    track->Condition.WithIn = track->Condition.WithOut = track->Condition.WithOpening = track->Condition.WithRed = 1;
    track->Condition.SerialNo = QStringLiteral("SN-B1");
    track->LoadData();
    // Row 1 is the purchase of 2024-03-15, which lies in the year of the fixed clock and is
    // therefore refused.
    track->MainGrid->SetRow(1);
    seam::takeAsked();
    track->tbDel->trigger();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("系统信息|只能删除本年度以前的跟踪记录！")}));
    track->Condition.SerialNo = QStringLiteral("OLD-");
    track->LoadData();
    ASSERT_EQ(track->LoadedRows, 2);
    // The total count is kept next to the count of OLD- rows, so the test also notices a delete
    // that takes other rows with it.
    const QString before = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABP")).toString();
    track->MainGrid->SetRow(1);
    seam::queueAnswer(QStringLiteral("mycancel"));
    track->tbDel->trigger();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABP")).toString(), before);
    EXPECT_TRUE(asked().value(0).contains(QStringLiteral("OLD-")));
    // Row 1 is used both times: once the first row is gone, the remaining one has moved up to its
    // place.
    for (int i = 0; i < 2; ++i) {
        track->MainGrid->SetRow(1);
        seam::queueAnswer(QStringLiteral("myok"));
        track->tbDel->trigger();
    }
    EXPECT_EQ(track->LoadedRows, 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABP WHERE SerialNo LIKE 'OLD-%'")).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABP")).toInt(), before.toInt() - 2);
    seam::takeAsked();
    EXPECT_TRUE(m_other) << "the other list stays open";
}

TEST_F(SerialNoForms, SupervisionCodesTickedExportedAndUploaded)
{
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), true}, {QStringLiteral("StartDate"), QStringLiteral("2024-01-01")},
                                  {QStringLiteral("EndDate"), QStringLiteral("2024-12-31")}, {QStringLiteral("WithIn"), 1},
                                  {QStringLiteral("WithOut"), 1}, {QStringLiteral("WareID"), QStringLiteral("W1")}});
    RunEntryProc(QStringLiteral("ShowSerialNoQuery"), {454, 5}, QString());
    QPointer<TfrmQuerySerialNo> f = newest<TfrmQuerySerialNo>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("电子监管码导出"));
    using S = TfrmQuerySerialNo;
    // By bill number; the reversed purchase and its copy are not listed.
    EXPECT_EQ(column(f, S::scNumber, f->LoadedRows),
              QStringList({QStringLiteral("DB-0003"), QStringLiteral("DB-0003"), QStringLiteral("JC-0005"), QStringLiteral("JH-0000"),
                           QStringLiteral("JH-0001"), QStringLiteral("JH-0001"), QStringLiteral("JH-0001"), QStringLiteral("LT-0004"),
                           QStringLiteral("XS-0002"), QStringLiteral("XS-0002")}));
    // The rows of this list are addressed by number from here on: 1 and 2 are DB-0003, 3 is
    // JC-0005, 4 is JH-0000, 5 to 7 are JH-0001, 8 is LT-0004, 9 and 10 are XS-0002. LT-0004 was
    // posted as type 116 with the retail flag set, so it reads as a retail return.
    EXPECT_EQ(f->MainGrid->GetCellByColID(S::scType, 8), QStringLiteral("零售退货单"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(S::scUpload, 5), QStringLiteral("未上传"));
    // D-1 is the DrugAdminID of client C1, the supplier of JH-0001, and not the client's own id.
    EXPECT_EQ(f->MainGrid->GetCellByColID(S::scCorpID, 5), QStringLiteral("D-1"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(S::scUnit, 5), QStringLiteral("盒"));
    EXPECT_EQ(column(f, S::scTick, f->LoadedRows), QStringList(10, QStringLiteral("1")));
    shot(m_session->Main(), "supervise-list.png");

    // Ticks: a double-click flips a row twice back; 全清 and 全部 touch only loaded rows.
    f->MainGrid->SetRow(3);
    f->MainGrid->OnDblClick();
    EXPECT_EQ(f->MainGrid->GetCellByColID(S::scTick, 3), QStringLiteral("0"));
    f->MainGrid->OnDblClick();
    EXPECT_EQ(f->MainGrid->GetCellByColID(S::scTick, 3), QStringLiteral("1"));
    f->tbClear->trigger();
    EXPECT_EQ(column(f, S::scTick, f->LoadedRows), QStringList(10, QStringLiteral("0")));
    f->tbAll->trigger();
    // The first row below the data must stay empty. A tick there would later be taken for a
    // selected code without a serial or a bill.
    EXPECT_TRUE(f->MainGrid->GetCellByColID(S::scTick, f->LoadedRows + 1).isEmpty());
    f->MainGrid->SetRow(f->LoadedRows + 1);
    f->MainGrid->OnDblClick();
    EXPECT_TRUE(f->MainGrid->GetCellByColID(S::scTick, f->LoadedRows + 1).isEmpty()) << "a row without data takes no tick";

    // Three rows of JH-0001, then two of XS-0002: two files, as the golden ones.
    f->tbClear->trigger();
    // The ticks are written straight into the grid, which is where the export reads its selection
    // from.
    for (int r : {5, 6, 7, 9, 10})
        f->MainGrid->SetCellByColID(S::scTick, r, QStringLiteral("1"));
    const QString out = m_home.path() + QStringLiteral("/xml");
    QDir().mkpath(out);
    // The queued text answers the question for the target folder, which was created just above.
    seam::queueAnswer(out);
    f->tbConversion->trigger();
    // A file is named by a movement code and the bill number: 102 for the purchase and 209 for the
    // sale. entryList() sorts by name, so the order compared here is fixed.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({QStringLiteral("102_JH-0001.xml"), QStringLiteral("209_XS-0002.xml")}));
    for (const auto& [file, gold] : QList<std::pair<const char*, const char*>>{{"102_JH-0001.xml", "supervise-bill-a.xml"},
                                                                                 {"209_XS-0002.xml", "supervise-bill-b.xml"}}) {
        QFile x(out + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so encoding, line ends and attribute order count. Bill
        // A contains kOdd, which covers the escaping of quotes, "&", "<" and ">".
        EXPECT_EQ(x.readAll(), golden(gold)) << file;
    }
    EXPECT_EQ(marks("ExportCount"), kA1 + QStringLiteral("=1 ") + kA2 + QStringLiteral("=1 ") + kOdd + QStringLiteral("=1 ") + kA1 +
                                        QStringLiteral("=1 ") + kB3 + QStringLiteral("=1"));
    // mid(4, 3) counts from zero and so means grid rows 5 to 7, the three serials of JH-0001.
    EXPECT_EQ(column(f, S::scExports, f->LoadedRows).mid(4, 3), QStringList(3, QStringLiteral("1"))) << "the list reloaded";
    EXPECT_TRUE(f->lblPath->text().contains(out));
    // An export into a folder that cannot be written counts nothing and says so.
    f->tbClear->trigger();
    // Row 4 is JH-0000, bill 50, which has not been exported yet. Its count must still be 0 after
    // the failed write.
    f->MainGrid->SetCellByColID(S::scTick, 4, QStringLiteral("1"));
    seam::queueAnswer(m_home.path() + QStringLiteral("/no/such/folder"));
    f->tbConversion->trigger();
    EXPECT_TRUE(asked().join(u' ').contains(QStringLiteral("没有写成")));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ExportCount FROM AAAAABP WHERE BillID = 50")).toInt(), 0);

    // Without the supervision library the upload is not available.
    f->tbAll->trigger();
    // Both library hooks are null at this point, and the form then answers with the usual message
    // instead of trying an upload.
    f->tbTaxExport->trigger();
    EXPECT_TRUE(asked().join(u' ').contains(NotAvailableMessage(QStringLiteral("上传单据"))));

    // The stand-in records each call and answers as scripted.
    struct Call
    {
        QString method;
        QByteArray params;
        int size;
    };
    // These three are captured by reference by the functions below, so the test can change the
    // behaviour between uploads and read what was sent. The hooks must not be called after this
    // test has ended.
    QList<Call> calls;
    QStringList answers;
    bool loads = true;
    // The error text is filled in on success too; it matters only when the function returns false.
    LoadSuperviseLibraryProc = [&loads](QString& error) {
        error = QStringLiteral("flgsplib 没有找到");
        return loads;
    };
    // Takes one queued answer per call, so an answer must be waiting before every upload that
    // reaches the library; takeFirst() on an empty list is not allowed. An answer beginning with
    // "失败:" makes the call fail, and the form shows the rest after its own prefix.
    CallSuperviseServiceProc = [&](const QString& m, const QByteArray& p, int size, QString& answer) {
        calls << Call{m, p, size};
        answer = answers.takeFirst();
        return !answer.startsWith(QStringLiteral("失败:"));
    };
    // Ticks the same five rows, queues the answer, uploads and returns the dialogs. The row
    // numbers hold only while the list has its ten rows, so it is not used again once an accepted
    // upload has shortened the list.
    auto upload = [&](const QString& answer) {
        f->tbClear->trigger();
        for (int r : {5, 6, 7, 9, 10})
            f->MainGrid->SetCellByColID(S::scTick, r, QStringLiteral("1"));
        answers << answer;
        f->tbTaxExport->trigger();
        return asked();
    };
    // Refused (101): nothing marked, the platform's text shown.
    EXPECT_EQ(upload(QStringLiteral("{\"retCode\":101,\"retMessage\":\"企业未备案\"}")), QStringList({QStringLiteral("错误|企业未备案")}));
    // Two bills go out in a single call, unlike the export, which writes one file per bill.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].method, QStringLiteral("uploadInOutBillInfo"));
    EXPECT_EQ(calls[0].size, 20480);
    // The parameters are JSON, and the XML document travels as a string in fileContent. It is
    // unpacked first so that JSON escapes do not disturb the comparison with the golden file.
    const QString sent = QJsonDocument::fromJson(calls[0].params).object().value(QStringLiteral("fileContent")).toString();
    EXPECT_EQ(sent.toUtf8(), golden("supervise-list.xml")) << "one document, two Event elements";
    EXPECT_EQ(sent.count(QStringLiteral("<Event ")), 2);
    EXPECT_EQ(marks("IsUpload"), kA1 + QStringLiteral("=0 ") + kA2 + QStringLiteral("=0 ") + kOdd + QStringLiteral("=0 ") + kA1 +
                                     QStringLiteral("=0 ") + kB3 + QStringLiteral("=0"));
    // The library fails: its text, nothing marked.
    EXPECT_EQ(upload(QStringLiteral("失败:连接超时")), QStringList({QStringLiteral("错误|上传失败：连接超时")}));
    loads = false;
    EXPECT_EQ(upload(QString()), QStringList({QStringLiteral("错误|上传失败：flgsplib 没有找到")}));
    // With the library not loading, the service is never called and the answer queued for it stays
    // behind. It is removed here, or the next upload would receive it instead of its own.
    answers.clear();
    loads = true;
    EXPECT_TRUE(marks("IsUpload").contains(QStringLiteral("=0")));
    // Accepted (100): the five rows are marked and leave the list of codes not yet uploaded.
    EXPECT_EQ(upload(QStringLiteral("{\"retCode\":100,\"retMessage\":\"ok\"}")), QStringList({QStringLiteral("提示|所有选择的单据已成功上传成功!")}));
    EXPECT_FALSE(marks("IsUpload").contains(QStringLiteral("=0")));
    // Ten codes less the five marked ones leave DB-0003 twice, JC-0005, JH-0000 and LT-0004.
    EXPECT_EQ(f->LoadedRows, 5);
    EXPECT_EQ(f->MainGrid->RowCount(), 28) << "five rows in a grid of 28";
    f->cbxUpload->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(f->LoadedRows, 5);
    EXPECT_EQ(f->MainGrid->GetCellByColID(S::scUpload, 1), QStringLiteral("已上传"));
    shot(m_session->Main(), "supervise-uploaded.png");

    // The single bill: the retail return carries 322, as its list row exports.
    answers << QStringLiteral("{\"retCode\":100}");
    // The entry takes the bill's id and type and returns a list: first a status, 1 for success and
    // -1 when there is nothing to send, then the text for the user.
    const QVariantList one = RunEntryProc(QStringLiteral("UploadBillSuperviseCodes"), {400, 116}, QString()).toList();
    EXPECT_EQ(one.value(0).toInt(), 1);
    EXPECT_EQ(one.value(1).toString(), QStringLiteral("成功:当前选择的单据上传成功!"));
    const QString doc = QJsonDocument::fromJson(calls.last().params).object().value(QStringLiteral("fileContent")).toString();
    EXPECT_TRUE(doc.contains(QStringLiteral("<Bill Name=\"322\" BillID=\"400\" CorpOrderID=\"LT-0004\" Actor=\"李四\" ActDate=\"2024-03-11\" "
                                            "FromCorpID=\"D-2\">")))
        << doc.toStdString();
    // Both the bill itself and its tracking rows must be marked. MIN() equal to 1 means that none
    // of the rows was left at 0.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT IsUpload FROM AAAAABG WHERE BillID = 400")).toInt(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT MIN(IsUpload) FROM AAAAABP WHERE BillID = 400")).toInt(), 1);
    f->cbxUpload->setCurrentIndex(2);
    QApplication::processEvents();
    // indexOf() counts from zero and gives -1 when the bill is missing, so adding 1 yields the
    // grid row or 0, which the next line rejects.
    const int ret = int(column(f, S::scNumber, f->LoadedRows).indexOf(QStringLiteral("LT-0004"))) + 1;
    ASSERT_GT(ret, 0);
    for (int r = 1; r <= f->LoadedRows; ++r)
        f->MainGrid->SetCellByColID(S::scTick, r, r == ret ? QStringLiteral("1") : QStringLiteral("0"));
    seam::queueAnswer(out);
    f->tbConversion->trigger();
    // The code 322 in the file name matches the one in the uploaded document, so export and single
    // upload agree on how to classify the retail return.
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/322_LT-0004.xml")));
    // A refused single bill and one without codes.
    answers << QStringLiteral("{\"retCode\":101,\"retMessage\":\"重复上传\"}");
    EXPECT_EQ(RunEntryProc(QStringLiteral("UploadBillSuperviseCodes"), {100, 112}, QString()).toList().value(1).toString(), QStringLiteral("重复上传"));
    const int before = int(calls.size());
    // No answer is queued for this call, so reaching the library would break on the empty list as
    // well as change the call count.
    const QVariantList none = RunEntryProc(QStringLiteral("UploadBillSuperviseCodes"), {600, 115}, QString()).toList();
    EXPECT_EQ(none.value(0).toInt(), -1);
    EXPECT_EQ(none.value(1).toString(), QStringLiteral("读取单据出错或该单据没有监管码可上传,请检查后重新上传监管服务器!"));
    EXPECT_EQ(calls.size(), before) << "no library call for a bill without codes";
    seam::takeAsked();
    f->close();
    // The folder is remembered across runs. The last export went to this folder again after the
    // failed one, and that is the value expected after closing.
    EXPECT_EQ(ReadClientIni(QStringLiteral("QuerySerialNo_XML_PATH"), QString(), QStringLiteral("XML_PATH")), out);
}

TEST_F(SerialNoForms, TheCompanyListOffersEachCompanyAndAll)
{
    addBranch();
    auto [flow, track] = openFlowAndTracking();
    ASSERT_TRUE(flow && track);
    // Both forms are checked through their common base, since the company list belongs to
    // TfrmBaseQueryForm.
    for (TfrmBaseQueryForm* f : {static_cast<TfrmBaseQueryForm*>(flow), static_cast<TfrmBaseQueryForm*>(track)}) {
        ASSERT_TRUE(f->CompanyIDs);
        // An empty id in first place stands for all companies, followed by the head office and the
        // branch. The combo texts below follow the same positions.
        EXPECT_EQ(*f->CompanyIDs, QStringList({QString(), m_company, QStringLiteral("00002")}));
        EXPECT_EQ(f->cbxCompany->itemText(0), QStringLiteral("全部公司"));
        EXPECT_EQ(f->cbxCompany->itemText(2), QStringLiteral("分公司"));
        EXPECT_TRUE(f->cbxCompany->isVisibleTo(f));
    }
    // At open each lists the operator's own company.
    EXPECT_EQ(sorted(column(flow, 3, flow->LoadedRows)), sorted({kB3, kA1, kA2}));
    EXPECT_EQ(column(track, 7, track->LoadedRows), QStringList({QStringLiteral("OLD-H")}));
    shot(m_session->Main(), "serial-companies.png");
    const struct
    {
        QString company;
        QStringList flow, track;
    } cases[] = {
        {QStringLiteral("00002"), {kBr1, kBr2}, {QStringLiteral("OLD-B")}},
        {QString(), {kBr1, kBr2, kB3, kA1, kA2}, {QStringLiteral("OLD-B"), QStringLiteral("OLD-H")}},
        {m_company, {kB3, kA1, kA2}, {QStringLiteral("OLD-H")}},
    };
    for (const auto& k : cases) {
        choose(flow, k.company);
        choose(track, k.company);
        EXPECT_EQ(sorted(column(flow, 3, flow->LoadedRows)), sorted(k.flow)) << k.company.toStdString();
        // Only the loaded column is sorted here, so the expected track lists must be written in
        // sorted order, OLD-B before OLD-H.
        EXPECT_EQ(sorted(column(track, 7, track->LoadedRows)), k.track) << k.company.toStdString();
    }
    seam::takeAsked();
}

TEST_F(SerialNoForms, AClerkWithTheSerialRightSeesHisCompanyAndChangesOnlyIts)
{
    addBranch();
    const struct
    {
        QString company, other;     // the clerk's company, and another his list offers
        QStringList flow, track, otherTrack;
    } cases[] = {
        {QStringLiteral("00002"), m_company, {kBr1, kBr2}, {QStringLiteral("OLD-B")}, {QStringLiteral("OLD-H")}},
        {m_company, QString(), {kB3, kA1, kA2}, {QStringLiteral("OLD-H")}, {QStringLiteral("OLD-B"), QStringLiteral("OLD-H")}},
    };
    for (const auto& k : cases) {
        const std::string at = k.company.toStdString();
        // Both old rows are written anew in each round, because the first round deletes the
        // branch's one and the second expects it in the list of all companies.
        oldTracks();
        Clerk clerk(server, k.company, {{454, 1}});
        seam::takeAsked();
        auto [flow, track] = openFlowAndTracking();
        ASSERT_TRUE(flow && track) << at;
        // The two condition dialogs are the whole record, so neither form showed a message about
        // missing rights.
        EXPECT_EQ(asked(), QStringList({QStringLiteral("查询条件|"), QStringLiteral("查询条件|")})) << at << " no refusal";
        EXPECT_EQ(sorted(column(flow, 3, flow->LoadedRows)), sorted(k.flow)) << at;
        EXPECT_EQ(column(track, 7, track->LoadedRows), k.track) << at;
        // "全部公司" is offered to the head office only; there, as with another company, a
        // delete is refused and changes nothing.
        EXPECT_EQ(track->CompanyIDs->contains(QString()), k.company == m_company) << at;
        // The branch clerk switches to the head office, the head-office clerk to all companies.
        // Reading is allowed in both cases, and the delete depends on the company chosen on the
        // form.
        choose(track, k.other);
        EXPECT_EQ(sorted(column(track, 7, track->LoadedRows)), k.otherTrack) << at;
        const int before = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABP")).toInt();
        track->MainGrid->SetRow(1);
        seam::queueAnswer(QStringLiteral("myok"));
        track->tbDel->trigger();
        // The refusal is the single dialog, so it comes before any question whether to delete.
        EXPECT_EQ(asked(), QStringList({QStringLiteral("提示信息|不可以操作其他公司资料，请选择本公司再试！")})) << at;
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABP")).toInt(), before) << at;
        // His own company's old row goes after the question.
        choose(track, k.company);
        // The same form and the same clerk succeed once his own company is selected again, which
        // shows that the choice of company caused the refusal.
        track->MainGrid->SetRow(1);
        seam::queueAnswer(QStringLiteral("myok"));
        track->tbDel->trigger();
        EXPECT_TRUE(asked().value(0).contains(k.track[0])) << at;
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABP WHERE SerialNo = ?"), {k.track[0]}).toInt(), 0) << at;
        // The count falls by exactly one, so the other company's old row and the movements of the
        // bills are untouched.
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABP")).toInt(), before - 1) << at;
        EXPECT_EQ(track->LoadedRows, 0) << at;
        // The forms close while the clerk is still signed in, since his destructor runs at the end
        // of this round and gives the session back to the first operator.
        flow->close();
        track->close();
        QApplication::processEvents();
    }
}

TEST_F(SerialNoForms, WithoutTheSerialRightTheMenuAndTheServerRefuse)
{
    // The clerk holds some right, {440, 1}, but none of module 454, so the refusal is about the
    // serial queries and not about an operator without any rights.
    Clerk clerk(server, m_company, {{440, 1}});
    for (const char* caption : {"商品序列号查询", "库存序列号状况", "序列号跟踪查询"}) {
        seam::takeAsked();
        // The refusal is itself a dialog and needs an answer to be closed.
        seam::queueAnswer(QStringLiteral("myok"));
        menu(QString::fromUtf8(caption));
        EXPECT_EQ(asked(), QStringList({QStringLiteral("提示|您没有使用此项功能的权限！")})) << caption;
    }
    // The list opened in SetUp is still there but already marked as seen, so null here means that
    // no menu opened a new form.
    EXPECT_FALSE(newest<TfrmQueryWareOrderNumber>());
    EXPECT_FALSE(newest<TfrmQuerySerialNo>());
    // His own call of the serial queries is refused on the server.
    int result = -9;
    // Calls the server directly and so goes round the menu's own check. TryCall() still returns
    // true because the call was carried out; the refusal arrives in the result, which starts at -9
    // to tell it from an unwritten one.
    ASSERT_TRUE(DataModule1->TryCall(disp::QuerySerialNumbers, QStringLiteral("00001"), m_company, 2, QString(), QString(), QString(),
                                     QString(), QString(), QString(), QString(), -1, 1, 1, 1, 1, 0, Var(result)));
    EXPECT_EQ(result, disp::kNoRight);
}
