#pragma once
// The data module: the connection to the application server, the shared client datasets and the
// logged-in user's identity fields. One instance, DataModule1, lives for the whole program.
#include "ClientDataSet.h"
#include "uAppServer.h"
#include <QObject>
#include <QString>
#include <functional>

class QSerialPort;

class TDataModule1 : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);
    ~TDataModule1() override;

    TSocketConnection* ComConnect;
    TSocketConnection* LocalConnect;
    TClientDataSet* QueryDataSet;
    TClientDataSet* QueryDataSet2;
    TClientDataSet* MemoDataSet;
    TClientDataSet* BasicDataSet;
    TClientDataSet* VchDataSet;
    TClientDataSet* SubDataSet;
    TClientDataSet* AppSQLDataSet;
    TClientDataSet* LocalDataSet;
    QSerialPort* SP_Comm_A9;

    // Identity of the logged-in user (read elsewhere through the identity accessors).
    QString OperatorID, OperatorName, OperatorCode, CompanyID, CompanyName, HeadOfficeID, ShopID, ShopName;
    QString LimitString;
    double ScaleWeight = 0;

    void DataModuleCreate();
    void DataModuleDestroy();

    // The server's dispatch interface; reconnects, and after three failures asks whether to
    // reconnect or to work offline. Returns only with a connected interface.
    void GetAppServerIntf(TAppServerIntf& Intf);
    // (Re)opens ComConnect online or offline and checks edition and database.
    bool Connect(bool Offline);

    static void QueryDataSetAfterClose(TClientDataSet* DataSet);
    void SP_Comm_A9ReceiveData(QObject* Sender, const QByteArray& Buffer, int BufferLength);

    // Calls a server method through GetAppServerIntf and returns its function result; raises
    // EServerError. A lost connection is closed, so the next call reconnects.
    template<class... A>
    QVariant Call(int disp, const A&... a)
    {
        TAppServerIntf intf;
        GetAppServerIntf(intf);
        try {
            return intf.Invoke(disp, a...);
        } catch (const EServerError& e) {
            if (e.Transport)
                ComConnect->Close();
            throw;
        }
    }
    // Call without raising: returns false when the call fails, so failures do not cross as
    // exceptions. A lost connection is closed (the next call reconnects); a server's fault answer
    // leaves the connection as it is.
    template<class... A>
    bool TryCall(int disp, const A&... a)
    {
        try {
            Call(disp, a...);
            return true;
        } catch (const EServerError& e) {
            noteCallFailure(e);
            return false;
        }
    }
    // Calls of one method for each argument list without waiting between them
    // (TSocketConnection::CallEach): answers holds each call's by-reference arguments (refs) and
    // result, or the fault that answered it. False when the connection failed (closed, as for
    // TryCall); a call the server refused leaves the others and the connection as they are.
    bool TryCallEach(int disp, const QList<QVariantList>& calls, const QList<int>& refs, std::vector<TSocketConnection::Answer>& answers);
    // Calls on ComConnect as it stands, without GetAppServerIntf's reconnect loop: the login, the
    // connection checks and the logout call this way, where a reconnect would reach a server
    // that is not verified yet, or one that is being left. Raises EServerError.
    template<class... A>
    QVariant CallDirect(int disp, const A&... a)
    {
        TAppServerIntf intf;
        intf.Connection = ComConnect;
        return intf.Invoke(disp, a...);
    }
    // Verifies an operator's password on the open connection (VerifyPassword) and keeps the
    // token for reconnects. Result: 0 verified, -1 refused; false when the call itself failed.
    bool VerifyLogin(const QString& PersonID, const QString& Password, int& Result);
    // Opens a dataset on rows just prepared; false (connection closed) when the fetch fails.
    bool TryOpen(TClientDataSet* ds);
    // The user asks for the online mode again: a refused resume may ask for the password again.
    void AllowRelogin();

private:
    void noteCallFailure(const EServerError& e);
    // After the edition and database checks: the session acts for the logged-in operator again,
    // by the resume token or, when that is refused, by the password asked once.
    bool takeUpIdentity(bool Offline);
    bool m_asking = false;
    bool m_offline = false;   // the mode of the last connection that worked
    bool m_closingOffline = false;
};

extern TDataModule1* DataModule1;

// Connection state shared with the login.
extern int ConnectFailCount;
extern QString ServerHost;     // host text chosen at login
extern int ServerPort;         // the server's port (the connection's default 211)
extern QString OfflineDBName;  // the offline copy of the account set
extern QString LoginDBName;    // the account set chosen at login
extern QString CloudPhone;     // telephone number of a cloud login
// The server hands a verified login a token; a reconnect presents it so the new connection acts
// for the same operator without asking for the password again.
extern QString SessionResumeToken;
// Set when a reconnect could not take the operator's identity up again (the token was refused
// and the password not given): later connections need the password before they may be used.
extern bool SessionIdentityLost;
// Set when the user declined to give the password on a refused resume; the reconnect loop then
// goes offline instead of asking again. A deliberate online switch clears it (AllowRelogin).
extern bool ReloginDeclined;
// Asks the logged-in operator for the password on the connection just opened (the re-login page)
// and verifies it there; true when the session acts for the operator again. Set by the shell.
extern std::function<bool()> ReloginProc;
QString GetLoginDBName();

// Only digits, commas and dots, with exactly three dots.
bool IsIPAddress(const QString& Text);

// Shows online (true) or offline (false) in the main window; the main window sets it.
extern std::function<void(bool online)> SetOnlineStateProc;
// Whether the client works online; the main window's switch. Empty: online.
extern std::function<bool()> OnlineModeProc;
bool OnlineMode();
// The retail front's scale-frame parser.
extern std::function<void(QObject*, const QByteArray&, int)> ParseScaleFrameProc;

// Machine identity and client key.
void GetLocalComputerName(QString& Name);
void GetVolumeSerial(const QString& Drive, QString& Serial);
void GetLocalIP(QString& IP);
void GetMachineID(QString& ID);
void GetClientKey(QString& Key);

bool ShowBillVoucher();
