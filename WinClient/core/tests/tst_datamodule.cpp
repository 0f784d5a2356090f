// The data module against a real TarvoServer: calls and fetches by provider, the reconnect loop
// with a server that is really stopped, offline mode, edition and database checks, logout, and
// calls refused before sending for an argument count the dispatch list does not declare.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

// The in-process test server's switch that makes a database step fail (declared with the
// server's database layer, which this client-side test does not see).
namespace tarvo::faulthook {
void arm(int n);
void disarm();
bool fired();
} // namespace tarvo::faulthook

class DataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral("CREATE TABLE Ware (SelfID VARCHAR(25), LongName VARCHAR(60), Price NUMERIC);"
                                  "INSERT INTO Ware VALUES ('00001','机油',12.5),('00002','轮胎',300),('00003','雨刷',20);"
                                  "CREATE TABLE Store (SelfID VARCHAR(25), LongName VARCHAR(60));"
                                  "INSERT INTO Store VALUES ('00001','总仓');"));
        testkit::aimClientAt(server);
        dm = std::make_unique<TDataModule1>();
        seam::scriptModal(true);
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        dm.reset();
    }
    // Connects and logs in as the administrator (empty password in a new account set).
    void connectAndLogin()
    {
        testkit::ClientLogin admin;
        admin.resumable = true;
        ASSERT_TRUE(testkit::logInClient(*dm, server, admin));
        ASSERT_FALSE(SessionResumeToken.isEmpty());
    }
    int execSQL(const QString& sql)
    {
        int result = -999;
        TAppServerIntf intf;
        dm->GetAppServerIntf(intf);
        intf.Invoke(disp::ExecSQL, sql, Var(result));
        return result;
    }
    testkit::TestServer server;
    std::unique_ptr<TDataModule1> dm;
};

TEST_F(DataModuleTest, RowsArriveOnTheProviderThatFetchesThem)
{
    connectAndLogin();
    ASSERT_EQ(execSQL(QStringLiteral("SELECT SelfID, LongName, Price FROM Ware ORDER BY SelfID")), 0);
    dm->QueryDataSet->Open();
    ASSERT_EQ(execSQL(QStringLiteral("SELECT SelfID, LongName FROM Store")), 0);
    dm->QueryDataSet2->Open();

    EXPECT_EQ(dm->QueryDataSet->RecordCount(), 3);
    EXPECT_EQ(dm->QueryDataSet2->RecordCount(), 1);
    dm->QueryDataSet->Last();
    EXPECT_EQ(dm->QueryDataSet->FieldByName(QStringLiteral("LongName"))->AsString(), QStringLiteral("雨刷"));
    dm->QueryDataSet->First();
    EXPECT_DOUBLE_EQ(dm->QueryDataSet->FieldByName(QStringLiteral("Price"))->AsFloat(), 12.5);
    EXPECT_EQ(dm->QueryDataSet2->FieldByName(QStringLiteral("LongName"))->AsString(), QStringLiteral("总仓"));

    // A provider fetched again serves the rows it has; closing and reopening the first keeps them.
    dm->QueryDataSet->Close();
    dm->QueryDataSet->Open();
    EXPECT_EQ(dm->QueryDataSet->RecordCount(), 3);

    EXPECT_EQ(execSQL(QStringLiteral("SELECT * FROM Ware WHERE SelfID = 'none'")), -1);
    EXPECT_EQ(execSQL(QStringLiteral("SELECT FROM nowhere")), -2);
    EXPECT_EQ(execSQL(QStringLiteral("UPDATE Ware SET Price = 13 WHERE SelfID = '00001'")), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Price FROM Ware WHERE SelfID = '00001'")).toDouble(), 13.0);
}

// A query's rows are stepped as they are fetched and come in parts of a few thousand rows: a
// long result arrives whole and in order with every kind of value, steps as the operator who ran
// it, and a failure after the first parts is an error, never a short list.
TEST_F(DataModuleTest, LongResultsArriveWholeInParts)
{
    connectAndLogin();
    const int n = 10000;
    server.sql(QStringLiteral("CREATE TABLE Big (N INTEGER, Name VARCHAR(40), Price NUMERIC, Memo VARCHAR(20), Pic BLOB);"
                              "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                              "INSERT INTO Big SELECT i, '商品' || i, i * 0.25, CASE WHEN i % 7 = 0 THEN NULL ELSE 'm' || (i % 13) END, "
                              "CASE WHEN i % 1000 = 0 THEN zeroblob(3000) ELSE x'00ff' END FROM k;")
                   .arg(n));
    TClientDataSet* ds = dm->QueryDataSet;
    auto check = [&](const char* what) {
        ASSERT_EQ(ds->RecordCount(), n) << what;
        int i = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ++i;
            ASSERT_EQ(ds->FieldByName(QStringLiteral("N"))->AsInteger(), i) << what;
            ASSERT_EQ(ds->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("商品%1").arg(i)) << what;
            ASSERT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("Price"))->AsFloat(), i * 0.25) << what;
            ASSERT_EQ(ds->FieldByName(QStringLiteral("Memo"))->IsNull(), i % 7 == 0) << what;
            if (i % 7)
                ASSERT_EQ(ds->FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("m%1").arg(i % 13)) << what;
            ASSERT_EQ(ds->FieldByName(QStringLiteral("Pic"))->Value().toByteArray().size(), i % 1000 ? 2 : 3000) << what;
            ASSERT_EQ(ds->FieldByName(QStringLiteral("Who"))->AsString(), QStringLiteral("00000")) << what;
        }
        EXPECT_EQ(i, n) << what;
    };
    const QString select = QStringLiteral("SELECT N, Name, Price, Memo, Pic, tsql_operator() AS Who FROM Big ORDER BY N");
    ASSERT_EQ(execSQL(select), 0);
    ds->Open();
    check("all at once");
    // Fetched again from the start, and in packets of a few rows.
    ds->Close();
    ds->Open();
    check("again");
    ds->Close();
    ASSERT_EQ(execSQL(select), 0);
    ds->PacketRecords = 1500;
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 1500);
    EXPECT_EQ(ds->GetNextPacket(), 1500);
    ds->FetchAll();
    check("in packets");
    ds->Close();
    ds->PacketRecords = -1;

    // A step failing after the first part has gone out: the fetch fails and the dataset stays
    // closed; the provider keeps failing until a new query, and the connection goes on.
    ASSERT_EQ(execSQL(select), 0);
    tarvo::faulthook::arm(6000);
    EXPECT_THROW(ds->Open(), EServerError);
    EXPECT_TRUE(tarvo::faulthook::fired());
    tarvo::faulthook::disarm();
    EXPECT_FALSE(ds->Active());
    EXPECT_THROW(ds->Open(), EServerError);
    ASSERT_EQ(execSQL(select), 0);
    ds->Open();
    check("after the failure");
}

// A fetch sent right behind a query: its rows are on the client once the query's answer is, the
// same rows in the same order as a fetch after the answer gives, in packets too; they are taken
// only by the fetch they stand for, and a call between, another provider or a failed query leaves
// them untaken, so nothing stale is ever shown and the next fetch asks the server again.
TEST_F(DataModuleTest, AFetchSentBehindAQueryBringsItsRowsWithTheAnswer)
{
    connectAndLogin();
    TSocketConnection* link = dm->ComConnect;
    TClientDataSet* ds = dm->QueryDataSet;
    ds->RemoteServer = link;
    auto names = [&] {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("LongName"))->AsString();
        return out;
    };
    const QString select = QStringLiteral("SELECT SelfID, LongName FROM Ware ORDER BY SelfID");
    const QStringList all{QStringLiteral("机油"), QStringLiteral("轮胎"), QStringLiteral("雨刷")};

    // Every row, then a first packet and the rest.
    link->FetchBehindNextCall(disp::ExecSQL, ds->ProviderName, ds->FirstPacketRows());
    ASSERT_EQ(execSQL(select), 0);
    ds->Open();
    EXPECT_EQ(names(), all);
    ds->Close();
    ds->PacketRecords = 2;
    link->FetchBehindNextCall(disp::ExecSQL, ds->ProviderName, ds->FirstPacketRows());
    ASSERT_EQ(execSQL(select), 0);
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_FALSE(ds->AllFetched());
    ds->FetchAll();
    EXPECT_EQ(names(), all);
    ds->Close();
    ds->PacketRecords = -1;

    // The rows are here with the answer: the fetch works with the server gone.
    link->FetchBehindNextCall(disp::ExecSQL, ds->ProviderName, 0);
    ASSERT_EQ(execSQL(QStringLiteral("SELECT SelfID, LongName FROM Ware WHERE SelfID = '00002'")), 0);
    server.stop();
    ds->Open();
    EXPECT_EQ(names(), QStringList{QStringLiteral("轮胎")});
    ds->Close();
    ASSERT_TRUE(server.start());
    connectAndLogin();
    link = dm->ComConnect;
    ds->RemoteServer = link;

    // A request for another method is not sent, and rows fetched behind a query but not taken at
    // once go: either way the next call takes the request away and the fetch after it asks the
    // server again.
    for (const int method : {int(disp::GetClassPath), int(disp::ExecSQL)}) {
        link->FetchBehindNextCall(method, ds->ProviderName, 0);
        ASSERT_EQ(execSQL(select), 0);
        ASSERT_EQ(execSQL(QStringLiteral("SELECT LongName FROM Store")), 0);
        ds->Open();
        EXPECT_EQ(names(), QStringList{QStringLiteral("总仓")}) << method;
        ds->Close();
    }

    // A query that fails prepares nothing to show, behind it or not; the next query's rows are
    // its own.
    link->FetchBehindNextCall(disp::ExecSQL, ds->ProviderName, 0);
    EXPECT_EQ(execSQL(QStringLiteral("SELECT FROM nowhere")), -2);
    link->ForgetFetchBehind();
    ASSERT_EQ(execSQL(select), 0);
    ds->Open();
    EXPECT_EQ(names(), all);
    ds->Close();

    // A fault answering the call: the fetch behind it is read and thrown away, the connection
    // stays in step.
    link->FetchBehindNextCall(disp::GetClassPath, ds->ProviderName, 0);
    QString path;
    int result = -9;
    EXPECT_FALSE(dm->TryCall(disp::GetClassPath, QStringLiteral("99999"), QStringLiteral("00000"), QStringLiteral("P"),
                             QStringLiteral("00001"), Var(path), Var(result)));
    EXPECT_TRUE(link->Connected());
    ASSERT_EQ(execSQL(QStringLiteral("SELECT LongName FROM Store")), 0);
    ds->Open();
    EXPECT_EQ(names(), QStringList{QStringLiteral("总仓")});
}

// Read-only queries sent behind a call, each with its rows behind it. Asked after that call in
// the order they were sent, they take the answers that came with it: a row the server gained
// since is not in them, so no round trip was made. A call or a fetch between, a query asked out
// of turn, or a request for another method leaves them to be asked again, so that they show what
// changed; a refused query is refused when asked, and the connection stays in step.
TEST_F(DataModuleTest, QueriesSentAheadAreTakenInTurnOrAskedAgain)
{
    connectAndLogin();
    TSocketConnection* link = dm->ComConnect;
    TClientDataSet* ds = dm->QueryDataSet;
    TClientDataSet* ds2 = dm->QueryDataSet2;
    ds->RemoteServer = ds2->RemoteServer = link;
    const QString wares = QStringLiteral("SELECT LongName FROM Ware ORDER BY SelfID");
    const QString stores = QStringLiteral("SELECT LongName FROM Store ORDER BY SelfID");
    const QString tyre = QStringLiteral("SELECT LongName FROM Ware WHERE SelfID = '00002'");
    const QString refused = QStringLiteral("SELECT FROM nowhere");
    auto query = [&](TClientDataSet* d, const QString& sql) {
        d->Close();
        link->FetchBehindNextCall(disp::ExecSQL, d->ProviderName, d->FirstPacketRows());
        if (execSQL(sql) < 0) {
            link->ForgetFetchBehind();
            return QStringList{QStringLiteral("refused")};
        }
        d->Open();
        QStringList out;
        for (d->First(); !d->Eof(); d->Next())
            out << d->FieldByName(QStringLiteral("LongName"))->AsString();
        d->Close();
        return out;
    };
    const QStringList one{QStringLiteral("总仓")}, two{QStringLiteral("总仓"), QStringLiteral("分仓")};
    struct Case
    {
        const char* name;
        int aheadOf;                            // the method the queries are sent behind
        std::function<void()> between;          // after the first call, before the queries are asked
        bool storesFirst;                       // asked in the order sent
        QStringList stores;                     // what the Store query shows
    };
    const Case cases[] = {
        {"in turn", int(disp::ExecSQL), nullptr, true, one},
        {"a call between", int(disp::ExecSQL), [&] { execSQL(QStringLiteral("SELECT 1")); }, true, two},
        {"a fetch between", int(disp::ExecSQL), [&] {
             try {
                 link->FetchPacket(ds->ProviderName);
             } catch (const EServerError&) {
             }
         }, true, two},
        {"out of turn", int(disp::ExecSQL), nullptr, false, two},
        {"behind another method", int(disp::GetClassPath), nullptr, true, two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.sql(QStringLiteral("DELETE FROM Store WHERE SelfID = '00002'"));
        for (auto [d, sql] : {std::pair{ds, stores}, std::pair{ds2, tyre}})
            link->CallAheadBehindNextCall(c.aheadOf, disp::ExecSQL, {sql, -999}, {1}, d->ProviderName, d->FirstPacketRows());
        EXPECT_EQ(query(ds, wares).size(), 3);
        // Written past the connection: only a query asked after this sees it.
        server.sql(QStringLiteral("INSERT INTO Store VALUES ('00002','分仓')"));
        if (c.between)
            c.between();
        if (c.storesFirst) {
            EXPECT_EQ(query(ds, stores), c.stores);
            EXPECT_EQ(query(ds2, tyre), QStringList{QStringLiteral("轮胎")});
        } else {
            EXPECT_EQ(query(ds2, tyre), QStringList{QStringLiteral("轮胎")});
            EXPECT_EQ(query(ds, stores), c.stores);
        }
        EXPECT_EQ(query(ds, stores), two) << "asked again";
    }

    // A refused query ahead: refused when asked, the next query's rows its own.
    link->CallAheadBehindNextCall(disp::ExecSQL, disp::ExecSQL, {refused, -999}, {1}, ds->ProviderName, ds->FirstPacketRows());
    EXPECT_EQ(query(ds, wares).size(), 3);
    EXPECT_EQ(query(ds, refused), QStringList{QStringLiteral("refused")});
    EXPECT_TRUE(link->Connected());
    EXPECT_EQ(query(ds, stores), two);
}

// Calls of one method sent without waiting between them are answered each in its place: more
// calls than may be unanswered at once, a refused statement and a fault among them answering
// their own call alone, the connection in step afterwards; a run with a call of the wrong
// argument count sends nothing.
TEST_F(DataModuleTest, CallsSentWithoutWaitingAreAnsweredInTurn)
{
    connectAndLogin();
    QList<QVariantList> inserts;
    for (int i = 0; i < 150; ++i)
        inserts << QVariantList{i == 77 ? QStringLiteral("INSERT INTO Nowhere VALUES (1)")
                                        : QStringLiteral("INSERT INTO Store VALUES ('S%1', '仓%1')").arg(i),
                                -9};
    std::vector<TSocketConnection::Answer> answers;
    ASSERT_TRUE(dm->TryCallEach(disp::ExecSQL, inserts, {1}, answers));
    ASSERT_EQ(answers.size(), size_t(150));
    for (int i = 0; i < 150; ++i) {
        EXPECT_FALSE(answers[size_t(i)].fault) << i;
        ASSERT_EQ(answers[size_t(i)].args.size(), 2) << i;
        EXPECT_TRUE(answers[size_t(i)].args[0].isNull()) << i;   // only the result comes back
        EXPECT_EQ(answers[size_t(i)].args[1].toInt(), i == 77 ? -2 : 0) << i;
    }
    auto stores = [&] {
        int n = -1;
        TAppServerIntf intf;
        dm->GetAppServerIntf(intf);
        intf.Invoke(disp::ExecSQL, QStringLiteral("SELECT COUNT(*) FROM Store"), Var(n));
        EXPECT_TRUE(dm->TryOpen(dm->QueryDataSet));
        return dm->QueryDataSet->Fields(0)->AsInteger();
    };
    EXPECT_EQ(stores(), 150);

    const QVariantList mine{QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("P"), QStringLiteral("00001"), QString(), -9};
    QVariantList other = mine;
    other[0] = QStringLiteral("99999");
    ASSERT_TRUE(dm->TryCallEach(disp::GetClassPath, {mine, other, mine}, {4, 5}, answers));
    ASSERT_EQ(answers.size(), size_t(3));
    EXPECT_FALSE(answers[0].fault);
    EXPECT_TRUE(answers[1].fault);
    EXPECT_FALSE(answers[2].fault);
    EXPECT_EQ(answers[2].args.value(5), answers[0].args.value(5));
    EXPECT_TRUE(dm->ComConnect->Connected());
    EXPECT_EQ(stores(), 150);

    ASSERT_TRUE(dm->TryCallEach(disp::ExecSQL, {}, {1}, answers));
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(dm->TryCallEach(disp::ExecSQL, {{QStringLiteral("DELETE FROM Store"), -9}, {QStringLiteral("DELETE FROM Store")}}, {1},
                                 answers));
    EXPECT_EQ(stores(), 150);
}

TEST_F(DataModuleTest, ReconnectLoopAgainstAStoppedServer)
{
    connectAndLogin();
    server.stop();
    // The first call after the drop fails and closes the connection.
    EXPECT_FALSE(dm->TryCall(disp::ExecSQL, QStringLiteral("SELECT 1"), 0));
    EXPECT_FALSE(dm->ComConnect->Connected());

    // Three silent attempts, then the question; OK resets the count and three more silent
    // attempts follow; the second time Cancel goes offline, where the restarted server is found.
    seam::scriptModal(true);
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("mycancel"));
    bool onlineShown = true;
    SetOnlineStateProc = [&](bool online) { onlineShown = online; };
    ConnectFailCount = 0;
    QList<int> failsWhenAsked;
    bool restarted = false;
    seam::onAsk([&](const seam::ModalRequest&) {
        failsWhenAsked << ConnectFailCount;
        // The server comes back while the second question is on screen.
        if (failsWhenAsked.size() == 2)
            restarted = server.start();
    });
    TAppServerIntf intf;
    dm->GetAppServerIntf(intf);
    ASSERT_TRUE(restarted);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(failsWhenAsked, (QList<int>{3, 3}));   // asked after three silent attempts, each time
    EXPECT_EQ(asked[0].text, QStringLiteral("客户端和服务连接中断，可能是网络断开或服务器已关闭，\r点[确定]重新连接，[取消]进入离线模式。"));
    EXPECT_EQ(asked[0].buttons, QStringLiteral("myokcancel"));
    EXPECT_TRUE(dm->ComConnect->Connected());
    EXPECT_EQ(ConnectFailCount, 0);
    EXPECT_EQ(dm->ComConnect->Host.toLower(), QStringLiteral("localhost"));   // offline goes to this machine
    QCoreApplication::processEvents();
    EXPECT_FALSE(onlineShown);
    SetOnlineStateProc = nullptr;
    // The new connection acts for the operator who logged in before the drop.
    EXPECT_EQ(execSQL(QStringLiteral("SELECT COUNT(*) FROM Ware")), 0);
}

TEST_F(DataModuleTest, WrongArgumentCountIsRefusedBeforeSending)
{
    connectAndLogin();
    const QString update = QStringLiteral("UPDATE Ware SET Price = 99 WHERE SelfID = '00001'");
    int result = -9;
    struct Case
    {
        const char* what;
        std::function<void(TAppServerIntf&)> call;
    };
    const QList<Case> cases{
        {"too few", [&](TAppServerIntf& i) { i.Invoke(disp::ExecSQL, update); }},
        {"too many", [&](TAppServerIntf& i) { i.Invoke(disp::ExecSQL, update, Var(result), 0); }},
        {"unknown number", [&](TAppServerIntf& i) { i.Invoke(4242, update, Var(result)); }},
        {"through Call", [&](TAppServerIntf&) { dm->Call(disp::ExecSQL, update, Var(result), QString()); }},
    };
    for (const Case& c : cases) {
        TAppServerIntf intf;
        dm->GetAppServerIntf(intf);
        try {
            c.call(intf);
            ADD_FAILURE() << c.what << ": the call was not refused";
        } catch (const EServerError& e) {
            EXPECT_FALSE(e.Transport) << c.what;   // a refusal, not a lost connection
        }
        EXPECT_TRUE(dm->ComConnect->Connected()) << c.what;
    }
    // Nothing reached the server: the update did not run, and the next call gets its own answer.
    EXPECT_EQ(result, -9);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT Price FROM Ware WHERE SelfID = '00001'")).toDouble(), 12.5);
    EXPECT_EQ(execSQL(QStringLiteral("SELECT COUNT(*) FROM Ware")), 0);
    // The check comes before the connection is touched: a closed one refuses the same way.
    dm->ComConnect->Close();
    TAppServerIntf closed;
    closed.Connection = dm->ComConnect;
    try {
        closed.Invoke(disp::ExecSQL, update);
        ADD_FAILURE() << "not refused on a closed connection";
    } catch (const EServerError& e) {
        EXPECT_FALSE(e.Transport);
        EXPECT_TRUE(e.Text.contains(QStringLiteral("ExecSQL"))) << e.Text.toStdString();
    }
    // By name (the local and head-office servers) the call still goes out as it is.
    ASSERT_TRUE(dm->Connect(false));
    TAppServerIntf byName;
    byName.Connection = dm->ComConnect;
    result = -9;
    byName.InvokeByName(QStringLiteral("ExecSQL"), QStringLiteral("SELECT COUNT(*) FROM Ware"), Var(result));
    EXPECT_EQ(result, 0);
}

// A fault answered by the server (here: a call for another operator) fails that call only: the
// connection stays open with its session, so rows prepared before it are still fetched and the
// next call is answered on the same connection.
TEST_F(DataModuleTest, AServerFaultThroughTryCallKeepsTheConnection)
{
    connectAndLogin();
    ASSERT_EQ(execSQL(QStringLiteral("SELECT SelfID, LongName FROM Ware ORDER BY SelfID")), 0);
    const int connects = ConnectFailCount;
    QString path;
    int result = -9;
    EXPECT_FALSE(dm->TryCall(disp::GetClassPath, QStringLiteral("99999"), QStringLiteral("00000"), QStringLiteral("P"),
                             QStringLiteral("00001"), Var(path), Var(result)));
    EXPECT_TRUE(dm->ComConnect->Connected());
    // The rows prepared before the fault are on the same session.
    ASSERT_TRUE(dm->TryOpen(dm->QueryDataSet));
    EXPECT_EQ(dm->QueryDataSet->RecordCount(), 3);
    result = -9;
    EXPECT_TRUE(dm->TryCall(disp::ExecSQL, QStringLiteral("SELECT COUNT(*) FROM Ware"), Var(result)));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ConnectFailCount, connects);
    // Through Call the fault is raised as a fault, and the connection stays as well.
    try {
        dm->Call(disp::GetClassPath, QStringLiteral("99999"), QStringLiteral("00000"), QStringLiteral("P"), QStringLiteral("00001"),
                 Var(path), Var(result));
        ADD_FAILURE() << "the fault was not raised";
    } catch (const EServerError& e) {
        EXPECT_FALSE(e.Transport);
    }
    EXPECT_TRUE(dm->ComConnect->Connected());
    EXPECT_EQ(execSQL(QStringLiteral("SELECT COUNT(*) FROM Ware")), 0);
}

TEST_F(DataModuleTest, WrongPasswordIsRefusedAndGivesNoToken)
{
    ASSERT_TRUE(dm->Connect(false));
    int result = 0;
    ASSERT_TRUE(dm->VerifyLogin(QStringLiteral("00000"), QStringLiteral("guess"), result));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(SessionResumeToken.isEmpty());
    EXPECT_NE(execSQL(QStringLiteral("SELECT COUNT(*) FROM Ware")), 0);
}

TEST_F(DataModuleTest, FailedChecksCountAndCloseTheConnection)
{
    EditionCode = QStringLiteral("QN");
    EXPECT_FALSE(dm->Connect(false));
    EXPECT_FALSE(dm->ComConnect->Connected());   // an unverified server is not used
    EXPECT_EQ(ConnectFailCount, 1);
    EditionCode = QStringLiteral("MV");
    LoginDBName = QStringLiteral("nosuchset");
    EXPECT_FALSE(dm->Connect(false));
    EXPECT_FALSE(dm->ComConnect->Connected());
    EXPECT_EQ(ConnectFailCount, 2);
    LoginDBName = server.accountSet();
    EXPECT_TRUE(dm->Connect(false));
    EXPECT_EQ(ConnectFailCount, 0);
}

TEST_F(DataModuleTest, HostTextChoosesHostOrAddress)
{
    const QList<QPair<QString, QPair<QString, QString>>> cases = {
        {QStringLiteral("本地计算机"), {QStringLiteral("Localhost"), QString()}},
        {QStringLiteral("127.0.0.1"), {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}},
        {QStringLiteral("localhost"), {QStringLiteral("localhost"), QString()}},
    };
    for (const auto& [text, expect] : cases) {
        ServerHost = text;
        EXPECT_TRUE(dm->Connect(false)) << text.toStdString();
        EXPECT_EQ(dm->ComConnect->Host, expect.first) << text.toStdString();
        EXPECT_EQ(dm->ComConnect->Address, expect.second) << text.toStdString();
    }
    EXPECT_TRUE(IsIPAddress(QStringLiteral("10.0.0.1")));
    EXPECT_FALSE(IsIPAddress(QStringLiteral("10.0.0")));
    EXPECT_FALSE(IsIPAddress(QStringLiteral("server.local.lan.x")));
}

TEST_F(DataModuleTest, ClientKeyAndLogout)
{
    seam::setMachine([] { return seam::MachineIdentity{QStringLiteral("SHOP-PC"), QStringLiteral("12345"), QStringLiteral("10.1.1.9")}; });
    QString key;
    GetClientKey(key);
    EXPECT_EQ(key, QStringLiteral("MV_SHOP-PC12345_"));
    RunMode = QLatin1Char('y');
    CloudPhone = QStringLiteral("13800000000");
    GetClientKey(key);
    EXPECT_EQ(key, QStringLiteral("MV_13800000000_"));
    RunMode = QChar();
    seam::setMachine(nullptr);

    // Destroying while connected logs out; while not connected sends nothing (no exception either way).
    ASSERT_TRUE(dm->Connect(false));
    dm.reset();
    auto other = std::make_unique<TDataModule1>();
    other.reset();
}
