/*
 * Keeps the client connected to the application server and owns the datasets that use that
 * connection. Call and TryCallEach take their connection from GetAppServerIntf, which repeats
 * Connect until ComConnect is up; Connect opens it, checks edition and database, and lets
 * takeUpIdentity restore the operator. These inner steps use CallDirect, because Call would enter
 * the reconnect loop again from inside Connect. The failure count, the resume token and the two
 * identity flags are globals that carry the state from one attempt to the next. A transport
 * failure closes ComConnect, which makes the next call reconnect.
 */
#include "uDataModule.h"
#include "Dispatch.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include <QDebug>
#include <QSerialPort>
#include <QTimer>

TDataModule1* DataModule1 = nullptr;
int ConnectFailCount = 0;
QString ServerHost = QStringLiteral("localhost");
int ServerPort = 211;
QString OfflineDBName;
QString LoginDBName;
QString CloudPhone;
QString SessionResumeToken;
bool SessionIdentityLost = false;
bool ReloginDeclined = false;
std::function<bool()> ReloginProc;
std::function<void(bool)> SetOnlineStateProc;
std::function<bool()> OnlineModeProc;

bool OnlineMode()
{
    return !OnlineModeProc || OnlineModeProc();
}
std::function<void(QObject*, const QByteArray&, int)> ParseScaleFrameProc;

QString GetLoginDBName() { return LoginDBName; }

bool IsIPAddress(const QString& Text)
{
    if (Text.isEmpty())
        return false;
    int dots = 0;
    for (QChar c : Text) {
        if (c == QLatin1Char('.'))
            ++dots;
        else if (!c.isDigit() && c != QLatin1Char(','))
            return false;
    }
    return dots == 3;
}

static const char* const kServerName = "VornServerAll.DataModuleServer";
static const char* const kServerGUID = "{C1C424E1-600A-461D-8759-8D739C78CBDC}";

TDataModule1::TDataModule1(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule1"));
    auto makeConn = [this](const char* name) {
        auto* c = new TSocketConnection(this, QString::fromLatin1(name));
        c->ServerName = QString::fromLatin1(kServerName);
        c->ServerGUID = QString::fromLatin1(kServerGUID);
        c->Host = QStringLiteral("localhost");
        // Connect copies ServerPort to ComConnect again at each opening, so a port chosen later
        // still takes effect there; it does not touch LocalConnect.
        c->Port = ServerPort;
        return c;
    };
    ComConnect = makeConn("ComConnect");
    ComConnect->Tag = 3;
    LocalConnect = makeConn("LocalConnect");
    auto makeDs = [this](const char* name, const char* provider, TSocketConnection* conn, bool sharedAfterClose = true) {
        auto* ds = new TClientDataSet(this, QString::fromLatin1(name));
        ds->ProviderName = QString::fromLatin1(provider);
        ds->RemoteServer = conn;
        if (sharedAfterClose)
            ds->AfterClose = &TDataModule1::QueryDataSetAfterClose;
        return ds;
    };
    QueryDataSet = makeDs("QueryDataSet", "QueryProvider", ComConnect);
    QueryDataSet->SetFiltered(true);
    QueryDataSet2 = makeDs("QueryDataSet2", "QueryProvider2", ComConnect);
    MemoDataSet = makeDs("MemoDataSet", "MemoProvider", ComConnect);
    BasicDataSet = makeDs("BasicDataSet", "BasicProvider", ComConnect);
    // Left out of the shared close handler, so closing this dataset does not reset its parameters,
    // filter and index through QueryDataSetAfterClose.
    VchDataSet = makeDs("VchDataSet", "VchProvider", ComConnect, false);
    SubDataSet = makeDs("SubDataSet", "SubProvider", ComConnect);
    AppSQLDataSet = makeDs("AppSQLDataSet", "QueryProvider2", ComConnect);
    LocalDataSet = makeDs("LocalDataSet", "QueryProvider2", LocalConnect);

    // The scale's port: opened and closed by the retail front.
    SP_Comm_A9 = new QSerialPort(this);
    SP_Comm_A9->setObjectName(QStringLiteral("SP_Comm_A9"));
    SP_Comm_A9->setPortName(QStringLiteral("COM2"));
    SP_Comm_A9->setBaudRate(9600);
    SP_Comm_A9->setDataBits(QSerialPort::Data8);
    SP_Comm_A9->setParity(QSerialPort::NoParity);
    SP_Comm_A9->setStopBits(QSerialPort::OneStop);
    SP_Comm_A9->setFlowControl(QSerialPort::SoftwareControl);
    // readyRead fires for whatever bytes have arrived, so one call may carry part of a scale frame
    // or more than one; the parser behind ParseScaleFrameProc has to find the frame limits.
    connect(SP_Comm_A9, &QSerialPort::readyRead, this, [this] {
        const QByteArray data = SP_Comm_A9->readAll();
        SP_Comm_A9ReceiveData(SP_Comm_A9, data, int(data.size()));
    });
    DataModuleCreate();
}

TDataModule1::~TDataModule1() { DataModuleDestroy(); }

void TDataModule1::DataModuleCreate() { ConnectFailCount = 0; }

void TDataModule1::DataModuleDestroy()
{
    if (!ComConnect || !ComConnect->Connected())
        return;
    // Runs from the destructor, where an escaping exception would end the program, so a failed
    // logout is dropped. Logout has to go out before Close, while the server can still be reached.
    try {
        QString key;
        GetClientKey(key);
        CallDirect(disp::Logout, key);
    } catch (...) {
    }
    ComConnect->Close();
}

// Clears what the last use left behind, so the next one does not inherit its parameters, filter or
// sort order. Whoever reuses such a dataset must set these after the close, not before it.
void TDataModule1::QueryDataSetAfterClose(TClientDataSet* DataSet)
{
    if (!DataSet)
        return;
    DataSet->Params.Clear();
    DataSet->SetFiltered(false);
    DataSet->SetFilter(QString());
    DataSet->SetIndexFieldNames(QString());
}

void TDataModule1::SP_Comm_A9ReceiveData(QObject* Sender, const QByteArray& Buffer, int BufferLength)
{
    if (ParseScaleFrameProc)
        ParseScaleFrameProc(Sender, Buffer, BufferLength);
}

static void postOnlineState(bool online)
{
    if (!SetOnlineStateProc)
        return;
    // Posted, as a window message would be: the main window shows it when the loop runs.
    QTimer::singleShot(0, [online] {
        // Tested again because the hook may have been emptied between posting and running.
        if (SetOnlineStateProc)
            SetOnlineStateProc(online);
    });
}

// On true, ComConnect is open and verified and ConnectFailCount is 0. On false, it is closed and
// the count is one higher, which GetAppServerIntf uses to decide when to ask the user.
bool TDataModule1::Connect(bool Offline)
{
    try {
        ComConnect->Close();
        const QString hostText = Offline ? QStringLiteral("Localhost") : ServerHost;
        // Address and Host keep their values between openings, so both are reset before one is
        // chosen: text that passes IsIPAddress goes to Address, any other name to Host.
        ComConnect->Address.clear();
        ComConnect->Host = QStringLiteral("localhost");
        if (hostText == QStringLiteral("本地计算机"))
            ComConnect->Host = QStringLiteral("Localhost");
        else if (IsIPAddress(hostText))
            ComConnect->Address = hostText;
        else
            ComConnect->Host = hostText;
        ComConnect->Port = ServerPort;
        const QString dbName = Offline ? OfflineDBName : GetLoginDBName();
        ComConnect->Open();
        int code = 0;
        CallDirect(disp::CheckServerEdition, EditionCode, Var(code));
        bool ok = code == 0;
        if (ok) {
            code = 0;
            CallDirect(disp::CheckDatabase, dbName, Var(code), QString());
            ok = code == 0;
        }
        // After a drop the new connection carries on as the operator who logged in.
        if (ok && (!SessionResumeToken.isEmpty() || SessionIdentityLost))
            ok = takeUpIdentity(Offline);
        // Connected is tested again because takeUpIdentity may have run the password page, and the
        // link can drop meanwhile. The mode is stored on success alone, so the silent reconnect in
        // GetAppServerIntf repeats the last mode that worked.
        if (ok && ComConnect->Connected()) {
            m_offline = Offline;
            postOnlineState(!Offline);
            ConnectFailCount = 0;
            return true;
        }
        // A server of another edition or without this database is not to be used: close the
        // connection so that the next call cannot go to an unverified server.
        ComConnect->Close();
        ++ConnectFailCount;
        return false;
    } catch (const std::exception& e) {
        qWarning().noquote() << "connect failed:" << e.what();
        if (Offline)
            postOnlineState(true);
        ComConnect->Close();
        ++ConnectFailCount;
        return false;
    }
}

void TDataModule1::AllowRelogin() { ReloginDeclined = false; }

bool TDataModule1::takeUpIdentity(bool Offline)
{
    if (!SessionResumeToken.isEmpty()) {
        // Starts at -1 so that a code the server leaves unset counts as a refusal.
        int code = -1;
        CallDirect(disp::ResumeSession, SessionResumeToken, Var(code));
        if (code == 0)
            return true;
        // Expired, withdrawn, or issued by another server: the token is of no further use.
        SessionResumeToken.clear();
        // With the token gone, this flag is what still sends later Connect calls through
        // takeUpIdentity; without it they would be accepted with no operator.
        SessionIdentityLost = true;
    }
    // The offline copy after a declined password carries on without the operator's identity.
    if (Offline && ReloginDeclined)
        return true;
    // While the password page is up, its event loop may trigger another server call and so a
    // nested Connect. m_asking makes that one fail instead of opening a second page.
    if (ReloginDeclined || m_asking || !ReloginProc)
        return false;
    m_asking = true;
    bool again = false;
    try {
        again = ReloginProc();
    } catch (...) {
        // Without this reset a single exception would block every later password question.
        m_asking = false;
        throw;
    }
    m_asking = false;
    if (again && ComConnect->Connected()) {
        SessionIdentityLost = false;
        return true;
    }
    // Also reached when the password was accepted but the connection was lost during the question.
    ReloginDeclined = true;
    return false;
}

// Loops until ComConnect is open. Starting from 0, three failed Connect(false) calls bring the
// count to 3, and then the user is asked. The one way out without a connection is an exception,
// such as the one for a failed silent reconnect.
void TDataModule1::GetAppServerIntf(TAppServerIntf& Intf)
{
    bool triedOffline = false;
    for (;;) {
        if (ComConnect->Connected() && ComConnect->PeerClosed()) {
            // The server went away since the last call (a restart, a dropped link): one silent
            // reconnect, which resumes the operator's session; when it fails, this call fails as
            // a lost connection does, and the next one goes through the loop below.
            if (!Connect(m_offline))
                throw EServerError(QStringLiteral("the connection to the server was lost"), true);
        }
        if (ComConnect->Connected()) {
            Intf.Connection = ComConnect;
            return;
        }
        // The password was not given on a refused resume: work offline rather than ask again.
        if (ReloginDeclined && !triedOffline) {
            // Allows one offline attempt per call; otherwise an offline copy that cannot be opened
            // would be retried forever without the user being asked.
            triedOffline = true;
            Connect(true);
            continue;
        }
        if (ConnectFailCount < 3) {
            Connect(false);
            continue;
        }
        const QString answer = ShowMsg(QStringLiteral("提示"),
                                       QStringLiteral("客户端和服务连接中断，可能是网络断开或服务器已关闭，\r点[确定]重新连接，[取消]进入离线模式。"),
                                       QStringLiteral("myokcancel"));
        if (answer == QLatin1String("myok")) {
            // From 0 the user gets three more attempts, this one included, before the next
            // question. After a cancel the count stays, so a failed offline opening leads straight
            // back to the question.
            ConnectFailCount = 0;
            AllowRelogin();
            Connect(false);
        } else {
            Connect(true);
        }
    }
}

bool TDataModule1::TryCallEach(int disp, const QList<QVariantList>& calls, const QList<int>& refs,
                               std::vector<TSocketConnection::Answer>& answers)
{
    // Cleared first, so after a false return the caller finds no answers from an earlier use.
    // GetAppServerIntf is inside the try as well, so its lost-connection error also becomes false.
    answers.clear();
    try {
        TAppServerIntf intf;
        GetAppServerIntf(intf);
        answers = intf.InvokeEach(disp, calls, refs);
        return true;
    } catch (const EServerError& e) {
        noteCallFailure(e);
        return false;
    }
}

void TDataModule1::noteCallFailure(const EServerError& e)
{
    qWarning().noquote() << "server call failed:" << e.Text;
    // A fault is the server's answer to this call alone: the connection, the session's prepared
    // rows and an open save group stay. Only a lost or garbled connection is closed (the next
    // call reconnects).
    if (e.Transport)
        ComConnect->Close();
}

bool TDataModule1::VerifyLogin(const QString& PersonID, const QString& Password, int& Result)
{
    Result = -1;
    QString token;
    try {
        CallDirect(disp::VerifyPassword, PersonID, Password, Var(token), Var(Result));
    } catch (const EServerError& e) {
        noteCallFailure(e);
        return false;
    }
    // A refused password also drops the token held so far, so a later reconnect cannot resume the
    // previous operator's session.
    SessionResumeToken = Result == 0 ? token : QString();
    if (Result == 0) {
        SessionIdentityLost = false;
        ReloginDeclined = false;
    }
    return true;
}

bool TDataModule1::TryOpen(TClientDataSet* ds)
{
    try {
        ds->Close();
        ds->Open();
        return true;
    } catch (const EServerError& e) {
        noteCallFailure(e);
    } catch (const EDatabaseError& e) {
        // A dataset error says nothing about the connection, so it is logged and ComConnect stays
        // open.
        qWarning().noquote() << "dataset:" << e.Text;
    }
    return false;
}

void GetLocalComputerName(QString& Name) { Name = seam::machine(false).computerName.left(255); }

void GetVolumeSerial(const QString& Drive, QString& Serial)
{
    // The serial comes from the machine data whatever drive is named.
    Q_UNUSED(Drive);
    Serial = seam::machine(false).volumeSerial;
}

void GetLocalIP(QString& IP) { IP = seam::machine().localIP; }

void GetMachineID(QString& ID)
{
    // In this mode the telephone number replaces the machine's own data, so two computers using
    // the same number get the same ID.
    if (RunMode == QLatin1Char('y')) {
        ID = CloudPhone;
        return;
    }
    QString name, serial;
    GetLocalComputerName(name);
    GetVolumeSerial(QStringLiteral("C:"), serial);
    ID = name + serial;
}

void GetClientKey(QString& Key)
{
    QString id;
    GetMachineID(id);
    // Edition "E", computer "PC1" and serial "1A2B" give "E_PC11A2B_". The key is built anew at
    // each call, so it follows changes of RunMode and CloudPhone.
    Key = EditionCode + QLatin1Char('_') + id + QLatin1Char('_');
}

bool ShowBillVoucher() { return true; }
