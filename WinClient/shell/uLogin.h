#pragma once
// TfrmLogin ("登录向导"): connect to an application server, choose an account set from its
// registry, identify the user and check the password on the server, set the business date.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

extern QString LoginDBCaption;
QString GetLoginDBCaption();
// The verified session's token (a reconnecting client resumes with it).
extern QString LoginResumeToken;

// "host[:port]" of a server text: 本地计算机 is Localhost, a bare colon keeps port 211.
void ParseServerText(const QString& Text, QString& Host, int& Port);
// The registry query text of the account-set list.
QString AccountSetQueryText(bool Visible, const QString& Shortcut);
// The folder of the offline account sets and the local server program.
QString OfflineDataFolder();
QString LocalServerProgram();
// The local network server's data folder: ClientConfig "LocalServerData", by default the program
// folder's "ServerData".
QString LocalServerDataFolder();
// Network: the local network server on LocalServerDataFolder(), left running for other clients
// when this one ends. Offline: the server of the offline copies, ended with this client.
enum class TLocalServerKind { Network, Offline };
// Starts the server program beside the client on the port when nothing listens there yet and
// waits until it answers; true when something answers on the port.
bool StartLocalServer(int Port, TLocalServerKind Kind);
// The process id of the server this client started last (0: none).
extern qint64 LocalServerPid;

// Automatic client upgrade: a package runs only when its signature verifies against the public
// key in the PEM file that ClientConfig "UpgradePublicKey" names.
bool VerifyUpgradePackage(const QByteArray& Package, const QByteArray& Signature, const QByteArray& PublicKeyPem);
// Fetches the upgrade information file (lines "Package=…" and "Signature=…", addresses relative
// to it), downloads the package and its detached signature, and starts the package with Args
// only when the signature verifies against the key. Reason says why nothing ran.
bool RunClientUpgrade(const QString& InfoUrl, const QByteArray& PublicKeyPem, const QStringList& Args, QString& Reason,
                      const std::function<bool(const QString& Program, const QStringList& Args)>& Start);
// The cloud member server's login: true on {"result":"ok"}; Reason gets the failure.
bool PostMemberLogin(const QString& Url, const QString& Phone, const QString& Password, QString& Reason,
                     const QString& CaFile = QString());

class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* Parent = nullptr);
    ~TfrmLogin() override;

    int Page() const;
    void SetPage(int Page);
    void btnNextClick();
    void btnPriorClick();
    bool ConnectServer(const QString& ServerText);
    bool LoadAccountSets(bool Visible, const QString& Shortcut);
    int OpenSelectedAccountSet();
    int OpenAccountSetByName(const QString& DatabaseName, const QString& Name);
    bool LoadUsers(const QString& SelectName);
    bool CheckUser(int ListPosition);
    bool ReadUseServerDate();
    bool CheckMemberServer();
    void sbLoginOfflineClick();
    void sbModeChangeClick();
    void edtPersonIDExit();
    void AddRecentServer(const QString& Text);
    void ClearRecentServers();
    void AddRecentPhone(const QString& Text);
    void ClearRecentPhones();
    // Selects the account set of that database name in the list; false when not listed.
    bool SelectAccountSet(const QString& DatabaseName);
    QString ErrorText() const;
    // The error line of the wizard (also the re-login page's note); Note: a message that is no
    // error (what the wizard is doing).
    void showError(const QString& Text, bool Note = false);

    QComboBox* cbxServerName;
    QComboBox* cbxUserList;
    QLineEdit* edtPersonID;
    QLineEdit* edtPersonName;
    QLineEdit* edtPassword;
    QComboBox* edtTelePhone;
    QLineEdit* edtTelePassword;
    QDateEdit* DateTimePicker1;
    QTableWidget* MainGrid;
    QLabel* lblErrMsg;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* btnCancel;
    QStackedWidget* Login_Notebook;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void pageChanged();
    // After an account set was opened (OpenResult as OpenAccountSet*): loads its users, selecting
    // SelectName, fixes the date to the server's when the set asks so and shows the password
    // page; false (with the error shown) when the set or its users could not be read.
    bool EnterUserPage(int OpenResult, const QString& SelectName);
    QString m_serverText;
    int m_serverLabelClicks = 0;
};

// Shows the wizard modally; true when it ended with a checked password.
bool ShowLoginDialog();
// Another user of the open account set logs in (the wizard's password page on the open
// connection); true when the password was checked and the identity changed.
bool ShowChangeUserDialog();
// The re-login page: the session's operator gives the password again on a connection whose
// resume was refused (the server's ReloginProc). False when cancelled.
bool ShowReloginDialog();
