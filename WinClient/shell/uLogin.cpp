/*
 * Runs the three-page login wizard and the services around it: starting a server program on this
 * machine, fetching and verifying a newer client, and the member-server check of mode 'y'. The
 * Next button drives the flow: page 0 connects and lists the account sets, page 1 opens one and
 * loads its users, page 2 checks the password and sets the session's operator, rights and date.
 * These steps share DataModule1 and its QueryDataSet, so a reader closes the data set before it
 * opens the next result. The change-user and relogin dialogs show page 2 alone within the running
 * session.
 */
#include "uLogin.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uHttpClient.h"
#include "uLocalSettings.h"
#include "uLoginGlobals.h"
#include "uShellServices.h"
#include "uStartup.h"
#include "uSeams.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QElapsedTimer>
#include <csignal>
#include <QProcess>
#include <QUrl>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTcpSocket>
#include <QThread>
#include <QVBoxLayout>
#include <openssl/evp.h>
#include <openssl/pem.h>

// Also the prefix of the setting that remembers the last user, so the account sets keep separate
// values. In offline mode it holds the offline database name.
QString LoginDBCaption;
QString LoginResumeToken;
QString GetLoginDBCaption() { return LoginDBCaption; }

namespace {
// One login user as the server lists him. A price mode stays -1 when the result has no such
// column, and CheckUser then leaves the session's mode as it is.
struct TUserRow
{
    QString PersonID, CodeName, LongName, Limit;
    int RetailPriceMode = -1, SalePriceMode = -1;
};
// Row i belongs to entry i of cbxUserList, and LoadUsers rebuilds both together. The list belongs
// to the unit and not to a dialog, so the latest LoadUsers decides its content.
QList<TUserRow> g_users;

QString ini(const QString& key, const QString& def, const QString& sec = QStringLiteral("ClientConfig"))
{
    return ReadClientIni(key, def, sec);
}
void warn(const QString& text) { ShowMsg(QStringLiteral("警告"), text, QStringLiteral("myok"), QString(), QStringLiteral("warning")); }
void error(const QString& title, const QString& text) { ShowMsg(title, text, QStringLiteral("myok"), QString(), QStringLiteral("stop")); }
// Makes an SQL text literal by doubling the single quotes inside: a'b becomes 'a''b'.
QString sqlText(const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }
} // namespace

// "shop:300" gives host shop and port 300. Without a colon, or when the part after the first colon
// is not a positive number, the port is 211, so "shop:abc" means port 211 on shop.
void ParseServerText(const QString& Text, QString& Host, int& Port)
{
    QString t = Text.trimmed();
    Port = 211;
    if (t.contains(QLatin1Char(':'))) {
        Host = t.section(QLatin1Char(':'), 0, 0).trimmed();
        bool ok = false;
        const int p = t.section(QLatin1Char(':'), 1).trimmed().toInt(&ok);
        if (ok && p > 0)
            Port = p;
    } else {
        Host = t;
    }
    if (Host == QStringLiteral("本地计算机"))
        Host = QStringLiteral("Localhost");
}

// Builds the condition text that LoadAccountSets hands to OpenMasterQuery. A shortcut replaces the
// SetHide condition altogether, so Visible has no effect then and a hidden account set can be
// reached by its key.
QString AccountSetQueryText(bool Visible, const QString& Shortcut)
{
    QString cond = Visible ? QStringLiteral("isNull(SetHide,0) <> 1") : QStringLiteral("SetHide = 1");
    if (!Shortcut.isEmpty())
        cond = QStringLiteral("ShortcutKey = ") + sqlText(Shortcut);
    return MakerCode + QStringLiteral("DataBase") + EditionCode + QStringLiteral(" Where ") + cond +
           QStringLiteral(" And (isNull(VirtualDir,'') = '' Or isNull(VirtualDir,'')='") + QStringLiteral("') Order By [ID]");
}

QString OfflineDataFolder() { return GetExeDir() + QStringLiteral("Offline"); }

// Looks beside the running executable first and in GetExeDir() second. The result is empty when
// neither place holds an executable file of that name, and StartLocalServer then gives up.
QString LocalServerProgram()
{
    const QString exeDir = QFileInfo(GetExeFileName()).absolutePath();
    for (const QString& c : {exeDir + QLatin1Char('/') + ServerAppName, GetExeDir() + ServerAppName})
        if (QFileInfo(c).isExecutable())
            return c;
    return QString();
}

// The LocalServerData setting overrides the default folder; a value of blanks counts as not set.
QString LocalServerDataFolder()
{
    const QString dir = ReadClientIni(QStringLiteral("LocalServerData"), QString(), QStringLiteral("ClientConfig")).trimmed();
    return dir.isEmpty() ? GetExeDir() + QStringLiteral("ServerData") : dir;
}

// Process id of the server this client started last, of either kind; 0 as long as it has started
// none. It is not reset when that server ends.
qint64 LocalServerPid = 0;

// Tries a real connection to this machine for at most 300 ms. True means that something accepts
// connections on the port, not which program it is.
static bool portListening(int port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    const bool ok = s.waitForConnected(300);
    s.abort();
    return ok;
}

// True as soon as the port answers, whoever started the server. Otherwise one process is started
// under a lock on the data folder and the port is polled for up to 20 seconds. The lock is held
// until the function returns, so it covers the polling as well.
bool StartLocalServer(int Port, TLocalServerKind Kind)
{
    if (portListening(Port))
        return true;
    const QString prog = LocalServerProgram();
    if (prog.isEmpty())
        return false;
    const QString data = Kind == TLocalServerKind::Network ? LocalServerDataFolder() : OfflineDataFolder();
    // The lock file lives in this folder, so the folder has to exist before the lock is tried.
    if (!QDir().mkpath(data))
        return false;
    // One starter at a time per data folder: a second client that comes while the first one's
    // server is still opening its account sets waits for that server instead of starting another.
    QLockFile starting(data + QLatin1Char('/') + ServerAppName.toUpper() + QStringLiteral("_Mutex"));
    // Zero turns off the age test, so a slow starter that is still alive does not lose its lock
    // after Qt's default of 30 seconds.
    starting.setStaleLockTime(0);
    // Another client has held the lock for the full 20 seconds; whether its server answers by now
    // decides the result.
    if (!starting.tryLock(20000))
        return portListening(Port);
    // Asked again under the lock: the server may have come up while this client waited, and a
    // second one would compete for the same port and data.
    if (portListening(Port))
        return true;
    const QStringList args{QStringLiteral("--data"), data, QStringLiteral("--port"), QString::number(Port)};
    std::function<bool()> alive;
    if (Kind == TLocalServerKind::Network) {
        // The local network server serves other clients too, so it keeps running after this one.
        qint64 pid = 0;
        if (!QProcess::startDetached(prog, args, data, &pid))
            return false;
        LocalServerPid = pid;
        // Signal 0 sends nothing and just tests whether the process still exists. A detached
        // process has no QProcess object that could be asked.
        alive = [pid] { return ::kill(pid_t(pid), 0) == 0; };
    } else {
        // The offline server is this client's own and ends with it.
        auto* p = new QProcess(qApp);
        p->setProgram(prog);
        p->setArguments(args);
        // Nobody reads this output; without the null device QProcess would collect it in memory
        // for as long as the server runs.
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start();
        if (!p->waitForStarted(5000)) {
            delete p;
            return false;
        }
        LocalServerPid = p->processId();
        // The server is asked to end first and killed only if it has not finished after five
        // seconds.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, p, [p] {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
        });
        alive = [p] { return p->state() == QProcess::Running; };
    }
    QElapsedTimer t;
    t.start();
    // Ends early when the process has died, so a server that fails at once does not cost the full
    // 20 seconds.
    while (t.elapsed() < 20000 && alive()) {
        if (portListening(Port))
            return true;
        // Keeps the window painted and lets QProcess notice that its child has ended, which the
        // offline alive() test depends on. User input is held back, so a second click on Next
        // cannot enter this function again during the wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(100);
    }
    return false;
}

// Checks the signature over the complete package with SHA-256 and a public key in PEM form. A
// blank key, an empty signature or a key that cannot be parsed gives false, the same answer as a
// mismatch.
bool VerifyUpgradePackage(const QByteArray& Package, const QByteArray& Signature, const QByteArray& PublicKeyPem)
{
    if (PublicKeyPem.trimmed().isEmpty() || Signature.isEmpty())
        return false;
    BIO* bio = BIO_new_mem_buf(PublicKeyPem.constData(), int(PublicKeyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The results are compared with 1 and not tested for non-zero, because OpenSSL can also report
    // an error with a negative number, which would otherwise pass as success.
    bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1
              && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(Signature.constData()), size_t(Signature.size()),
                                  reinterpret_cast<const unsigned char*>(Package.constData()), size_t(Package.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// The timeout of 300000 ms, five minutes, leaves room for a whole package. Reason is written on
// failure alone, so a caller may pass the same text through several requests.
static bool httpGet(const QString& Url, QByteArray& Body, QString& Reason)
{
    THttpRequest r;
    r.Url = Url;
    r.TimeoutMs = 300000;
    THttpAnswer a;
    const bool ok = HttpRequest(r, a);
    Body = a.Body;
    if (!ok)
        Reason = a.Reason;
    return ok;
}

// Reads the info file, downloads package and signature, verifies, saves, and then hands the file
// to Start. Each step that fails sets Reason and ends the function, so Start is reached only with
// a package whose signature matched the key. Start is passed in, which leaves the way of launching
// to the caller.
bool RunClientUpgrade(const QString& InfoUrl, const QByteArray& PublicKeyPem, const QStringList& Args, QString& Reason,
                      const std::function<bool(const QString&, const QStringList&)>& Start)
{
    if (PublicKeyPem.trimmed().isEmpty()) {
        Reason = QStringLiteral("未配置升级签名公钥，自动升级不可用。");
        return false;
    }
    QByteArray info, package, signature;
    if (!httpGet(InfoUrl, info, Reason))
        return false;
    QString packageName, signatureName;
    // Lines have the form Package=… and Signature=…, with the key in any case and in any order;
    // other lines are ignored. The value is everything after the first "=", so a query such as
    // setup.bin?v=2 survives whole. A repeated key takes the last value.
    for (const QString& line : QString::fromUtf8(info).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (key.compare(QLatin1String("Package"), Qt::CaseInsensitive) == 0)
            packageName = value;
        else if (key.compare(QLatin1String("Signature"), Qt::CaseInsensitive) == 0)
            signatureName = value;
    }
    const QUrl base(InfoUrl);
    // Only the last path segment names the saved file: files/setup.bin?v=2 is stored as setup.bin,
    // directly in the Upgrade folder. A value that ends in "/" leaves no name and counts as
    // incomplete.
    const QString fileName = QFileInfo(QUrl(packageName).path()).fileName();
    if (packageName.isEmpty() || signatureName.isEmpty() || fileName.isEmpty()) {
        Reason = QStringLiteral("升级信息文件不完整。");
        return false;
    }
    // Both names are resolved against the address of the info file, so a relative name means a
    // file beside it, while a full URL is used as it stands.
    if (!httpGet(base.resolved(QUrl(packageName)).toString(), package, Reason)
        || !httpGet(base.resolved(QUrl(signatureName)).toString(), signature, Reason))
        return false;
    // The check works on the bytes in memory and comes before the file is written, so a rejected
    // package does not reach the Upgrade folder.
    if (!VerifyUpgradePackage(package, signature, PublicKeyPem)) {
        Reason = QStringLiteral("升级包的签名无法验证，已拒绝运行。");
        return false;
    }
    QDir().mkpath(GetExeDir() + QStringLiteral("Upgrade"));
    const QString target = GetExeDir() + QStringLiteral("Upgrade/") + fileName;
    QFile f(target);
    // A short write, for example on a full disk, counts as failure; otherwise a truncated program
    // would be started.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(package) != package.size()) {
        Reason = QStringLiteral("无法保存升级包。");
        return false;
    }
    // Closing flushes the data and gives up the write handle; a program that is still open for
    // writing cannot be executed on Linux.
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    if (!Start(target, Args)) {
        Reason = QStringLiteral("无法启动升级程序。");
        return false;
    }
    return true;
}

// True only when the JSON answer says result "ok". Reason starts with the general message, so an
// answer that is not JSON, or has an unknown result, still leaves a text for the user. On success
// Reason has no meaning.
bool PostMemberLogin(const QString& Url, const QString& Phone, const QString& Password, QString& Reason, const QString& CaFile)
{
    Reason = QStringLiteral("访问网页失败");
    THttpRequest r;
    r.Url = Url;
    r.Post = true;
    // Only the part of the phone text before "@" is sent: 555@a posts 555. Both values are
    // form-encoded, so characters such as "&" cannot split the body.
    r.Body = QByteArray("phone=") + FormEncode(Phone.section(QLatin1Char('@'), 0, 0).toUtf8()) + "&password="
        + FormEncode(Password.toUtf8());
    r.CaFile = CaFile;
    r.TimeoutMs = 20000;
    THttpAnswer answer;
    // Status 0 means that no HTTP answer arrived. A failure with a status goes on, because its
    // body may still carry the server's own message.
    if (!HttpRequest(r, answer) && answer.Status == 0) {
        Reason = answer.Reason;
        return false;
    }
    const QByteArray& body = answer.Body;
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const QString result = o.value(QStringLiteral("result")).toString();
    if (result == QLatin1String("ok"))
        return true;
    if (result == QLatin1String("error"))
        Reason = o.value(QStringLiteral("message")).toString();
    return false;
}

// ---- the wizard ------------------------------------------------------------------------------

TfrmLogin::TfrmLogin(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录向导"));
    setFixedSize(578, 413);
    auto* v = new QVBoxLayout(this);
    auto* banner = new QLabel(ProductTitle.isEmpty() ? QStringLiteral("穆蓝策") : ProductTitle, this);
    banner->setObjectName(QStringLiteral("imgLoginAll"));
    banner->setStyleSheet(QStringLiteral("background:#2B579A; color:white; font-size:22px; padding:14px;"));
    v->addWidget(banner);
    // The page numbers used by the other methods are the order of the addWidget calls below: 0
    // server, 1 account set, 2 password. Inserting a page in between shifts them.
    Login_Notebook = new QStackedWidget(this);
    Login_Notebook->setObjectName(QStringLiteral("Login_Notebook"));
    v->addWidget(Login_Notebook, 1);

    // Page "连接服务"
    auto* p0 = new QWidget;
    p0->setObjectName(QStringLiteral("连接服务"));
    auto* g0 = new QGridLayout(p0);
    auto* info = new QLabel(QStringLiteral("服务器信息\n请您输入要连接的服务器名称或IP地址，\n网络版输入中间层服务端运行的机器名，\n单机版请输入Localhost或127.0.0.1。"), p0);
    info->setObjectName(QStringLiteral("pnlInfoServer"));
    g0->addWidget(info, 0, 0, 1, 3);
    auto* lblServer = new QLabel(QStringLiteral("服务器名或IP"), p0);
    lblServer->setObjectName(QStringLiteral("lblServerName"));
    // eventFilter recognises this label by its object name, so the name set above is part of the
    // behaviour.
    lblServer->installEventFilter(this);
    cbxServerName = new QComboBox(p0);
    cbxServerName->setObjectName(QStringLiteral("cbxServerName"));
    cbxServerName->setEditable(true);
    auto* sbOffline = new QPushButton(QStringLiteral("离线"), p0);
    sbOffline->setObjectName(QStringLiteral("sbLoginOffline"));
    sbOffline->setToolTip(QStringLiteral("点击进入离线模式"));
    connect(sbOffline, &QPushButton::clicked, this, &TfrmLogin::sbLoginOfflineClick);
    auto* sbClear = new QPushButton(QStringLiteral("清空"), p0);
    sbClear->setObjectName(QStringLiteral("sbClearLoginLog"));
    sbClear->setToolTip(QStringLiteral("清空服务器记录"));
    connect(sbClear, &QPushButton::clicked, this, &TfrmLogin::ClearRecentServers);
    g0->addWidget(lblServer, 1, 0);
    g0->addWidget(cbxServerName, 1, 1);
    auto* hb = new QHBoxLayout;
    hb->addWidget(sbOffline);
    hb->addWidget(sbClear);
    g0->addLayout(hb, 1, 2);
    // The cloud mode logs in to the member server by telephone number.
    auto* yun = new QLabel(QStringLiteral("新手导航：<br>步骤1，注册账户：点击下方'新用户注册';<br><a href=\"contact\">联系我们</a>"), p0);
    yun->setObjectName(QStringLiteral("pnlYunServer"));
    // Shares its grid cell with the server hint above; the mode test near the end of the
    // constructor leaves one of the two visible.
    g0->addWidget(yun, 0, 0, 1, 3);
    auto* lblPhone = new QLabel(QStringLiteral("手机号"), p0);
    lblPhone->setObjectName(QStringLiteral("lblTelePhone"));
    edtTelePhone = new QComboBox(p0);
    edtTelePhone->setObjectName(QStringLiteral("edtTelePhone"));
    edtTelePhone->setEditable(true);
    auto* lblTelePass = new QLabel(QStringLiteral("登录密码"), p0);
    lblTelePass->setObjectName(QStringLiteral("lblTelePassword"));
    edtTelePassword = new QLineEdit(p0);
    edtTelePassword->setObjectName(QStringLiteral("edtTelePassword"));
    edtTelePassword->setEchoMode(QLineEdit::Password);
    edtTelePassword->setMaxLength(25);
    auto* sbClearPhone = new QPushButton(QStringLiteral("清空"), p0);
    sbClearPhone->setObjectName(QStringLiteral("sbClearLoginPhone"));
    sbClearPhone->setToolTip(QStringLiteral("清空登陆用户记录"));
    connect(sbClearPhone, &QPushButton::clicked, this, &TfrmLogin::ClearRecentPhones);
    g0->addWidget(lblPhone, 2, 0);
    g0->addWidget(edtTelePhone, 2, 1);
    g0->addWidget(sbClearPhone, 2, 2);
    g0->addWidget(lblTelePass, 3, 0);
    g0->addWidget(edtTelePassword, 3, 1);
    auto* links = new QHBoxLayout;
    QList<QLabel*> linkLabels;
    // The member server's own pages, opened in the web browser.
    const std::pair<const char*, const char*> pages[] = {{"btCheckServerNewUser", "新用户注册"},
                                                         {"btCheckServerGetPass", "密码管理"},
                                                         {"btCheckServerUserSet", "用户中心"}};
    const char* paths[] = {"/mfc_login/reg.htm", "/mfc_login/pwd.htm", "/mfc_login/loginp.htm"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(paths[i]), QString::fromUtf8(pages[i].second)), p0);
        l->setObjectName(QLatin1String(pages[i].first));
        // The link holds only a path and the base comes from the MemberServer setting at the time
        // of the click. Without that setting a click does nothing.
        connect(l, &QLabel::linkActivated, this, [](const QString& path) {
            const QString base = ini(QStringLiteral("MemberServer"), QString());
            if (!base.isEmpty())
                ShellOpen(base + path);
        });
        links->addWidget(l);
        linkLabels << l;
    }
    links->addStretch();
    g0->addLayout(links, 4, 1, 1, 2);
    connect(yun, &QLabel::linkActivated, this, [] {
        const QString page = ini(QStringLiteral("ContactPage"), QString());
        if (!page.isEmpty())
            ShellOpen(page);
    });
    g0->setRowStretch(5, 1);
    g0->setColumnStretch(1, 1);
    Login_Notebook->addWidget(p0);

    // Page "选择账套"
    auto* p1 = new QWidget;
    p1->setObjectName(QStringLiteral("选择账套"));
    auto* v1 = new QVBoxLayout(p1);
    v1->addWidget(new QLabel(QStringLiteral("登录成功，选择账套"), p1));
    MainGrid = new QTableWidget(7, 3, p1);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("账套名称"), QStringLiteral("数据库名称")});
    MainGrid->verticalHeader()->hide();
    MainGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MainGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MainGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainGrid->horizontalHeader()->setStretchLastSection(true);
    MainGrid->setColumnWidth(1, 240);
    connect(MainGrid, &QTableWidget::cellDoubleClicked, this, [this]() { btnNextClick(); });
    v1->addWidget(MainGrid);
    // Account-set administration from the list; each reloads the list afterwards.
    auto* setButtons = new QHBoxLayout;
    setButtons->addStretch();
    // Creates a button that runs an entry procedure and then reloads the list. The arguments are
    // computed by a function at click time, since the selected row is not known yet. The button is
    // returned so that mode 'y' can hide it.
    auto setButton = [&](const char* name, const char* caption, const char* failure, std::function<QVariantList()> args, const char* entry) {
        auto* b = new QPushButton(QString::fromUtf8(caption), p1);
        b->setObjectName(QString::fromUtf8(name));
        // Everything but this is captured by value, because the parameters of setButton are gone
        // when the click comes. lblErrMsg is created further down and is reached through this at
        // click time.
        connect(b, &QPushButton::clicked, this, [this, failure, args, entry, caption]() {
            const QVariantList a = args();
            // A list with one invalid value is the sign for "no row chosen". An empty list is
            // different: it belongs to a procedure without arguments, such as creating an account
            // set, and goes ahead.
            if (a.size() == 1 && !a[0].isValid())
                return;   // no account set chosen
            try {
                RunEntryProc(QString::fromUtf8(entry), a, QString::fromUtf8(caption));
                LoadAccountSets(true, QString());
                lblErrMsg->hide();
            } catch (const std::exception&) {
                showError(QString::fromUtf8(failure));
            }
        });
        setButtons->addWidget(b);
        return b;
    };
    // Gives the ID kept behind the row number and the database name. The grid also has blank
    // filler rows, so the text in column 2 is tested and not just the row index.
    auto current = [this]() -> QVariantList {
        const int r = MainGrid->currentRow();
        if (r < 0 || !MainGrid->item(r, 2) || MainGrid->item(r, 2)->text().trimmed().isEmpty())
            return {QVariant()};
        return {MainGrid->item(r, 0)->data(Qt::UserRole), MainGrid->item(r, 2)->text().trimmed()};
    };
    QPushButton* create = setButton("btnCreate", "创建", "创建账套出错，请同管理员联系。", [] { return QVariantList(); }, "ShowCreateDataBase");
    QPushButton* remove = setButton("btnDelete", "删除", "删除账套出错，请同管理员联系。", current, "ShowDeleteDataBase");
    QPushButton* demo = setButton("sbCreateDemo", "演示账套", "创建演示账套出错，请同管理员联系。",
                                  [] { return QVariantList{QStringLiteral("DEMO")}; }, "ShowDataBackup");
    v1->addLayout(setButtons);
    Login_Notebook->addWidget(p1);

    // Page "密码验证"
    auto* p2 = new QWidget;
    p2->setObjectName(QStringLiteral("密码验证"));
    auto* g2 = new QGridLayout(p2);
    auto* label3 = new QLabel(QStringLiteral("账户名称"), p2);
    label3->setObjectName(QStringLiteral("Label3"));
    cbxUserList = new QComboBox(p2);
    cbxUserList->setObjectName(QStringLiteral("cbxUserList"));
    edtPersonID = new QLineEdit(p2);
    edtPersonID->setObjectName(QStringLiteral("edtPersonID"));
    edtPersonID->setMaxLength(25);
    edtPersonID->installEventFilter(this);
    edtPersonName = new QLineEdit(p2);
    edtPersonName->setObjectName(QStringLiteral("edtPersonName"));
    edtPersonName->setReadOnly(true);
    edtPersonName->setMaxLength(25);
    auto* sbMode = new QPushButton(QStringLiteral("切换"), p2);
    sbMode->setObjectName(QStringLiteral("sbModeChange"));
    sbMode->setToolTip(QStringLiteral("改变登陆模式(F1)"));
    connect(sbMode, &QPushButton::clicked, this, &TfrmLogin::sbModeChangeClick);
    edtPassword = new QLineEdit(p2);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setMaxLength(25);
    DateTimePicker1 = new QDateEdit(seam::now().date(), p2);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // In mode 'p' the operator cannot choose the business date; it stays at the current date
    // unless the server's date replaces it.
    DateTimePicker1->setEnabled(RunMode != QLatin1Char('p'));
    g2->addWidget(label3, 0, 0);
    g2->addWidget(cbxUserList, 0, 1);
    g2->addWidget(edtPersonID, 0, 1);
    g2->addWidget(edtPersonName, 0, 2);
    g2->addWidget(sbMode, 0, 3);
    g2->addWidget(new QLabel(QStringLiteral("登录密码"), p2), 1, 0);
    g2->addWidget(edtPassword, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("登录日期"), p2), 2, 0);
    g2->addWidget(DateTimePicker1, 2, 1);
    g2->setRowStretch(3, 1);
    // The hidden flags of these fields and of cbxUserList record the input mode. Later code asks
    // isHidden() and not isVisible(), which is also false while the page itself is not on top.
    edtPersonID->hide();
    edtPersonName->hide();
    Login_Notebook->addWidget(p2);

    lblErrMsg = new QLabel(QStringLiteral("登录服务器出错，请检查网络。"), this);
    lblErrMsg->setObjectName(QStringLiteral("lblErrMsg"));
    lblErrMsg->setStyleSheet(QStringLiteral("color:red"));
    lblErrMsg->hide();
    v->addWidget(lblErrMsg);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPrior = new QPushButton(QStringLiteral("< 上一步"), this);
    btnPrior->setObjectName(QStringLiteral("btnPrior"));
    btnNext = new QPushButton(QStringLiteral("下一步(&N) >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("退　出"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnPrior);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    connect(btnPrior, &QPushButton::clicked, this, &TfrmLogin::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmLogin::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Recent servers.
    const int n = ini(QStringLiteral("LoginServerCount"), QStringLiteral("0"), QStringLiteral("LoginServerLog")).toInt();
    // Entries that were cleared remain in the settings as empty texts and are skipped.
    for (int i = 0; i < n; ++i) {
        const QString s = ini(QStringLiteral("LoginServerName") + QString::number(i), QString(), QStringLiteral("LoginServerLog"));
        if (!s.isEmpty())
            cbxServerName->addItem(s);
    }
    // Sets the edit text, which need not be in the list.
    cbxServerName->setCurrentText(ini(QStringLiteral("SERVERNAME"), QStringLiteral("本地计算机")));
    // Recent telephone numbers.
    const int phones = ini(QStringLiteral("LoginTelePhoneCount"), QStringLiteral("0"), QStringLiteral("LoginTelePhoneLog")).toInt();
    for (int i = 0; i < phones; ++i) {
        const QString s = ini(QStringLiteral("LoginTelePhoneName") + QString::number(i), QString(), QStringLiteral("LoginTelePhoneLog"));
        if (!s.isEmpty())
            edtTelePhone->addItem(s);
    }
    edtTelePhone->setCurrentText(ini(QStringLiteral("LoginTelePhone"), QString()));
    const bool cloud = RunMode == QLatin1Char('y');
    sbOffline->setVisible(!cloud);
    sbClear->setVisible(!cloud);
    info->setVisible(!cloud);
    yun->setVisible(cloud);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPhone, edtTelePhone, lblTelePass, edtTelePassword, sbClearPhone})
        w->setVisible(cloud);
    for (QLabel* l : linkLabels)
        l->setVisible(cloud);
    // The edition's login picture behind the wizard, when the program folder has one.
    QString picture = GraphicsName;
    picture.replace(QStringLiteral("Graphics"), QStringLiteral("Login"));
    const QString pictureFile = QDir(GetExeDir()).filePath(picture + EditionCode + QStringLiteral(".Jpg"));
    if (QFile::exists(pictureFile)) {
        const QPixmap pm(pictureFile);
        if (!pm.isNull()) {
            // The height is fixed from the text's size hint before the picture goes in; a large
            // picture would otherwise stretch the banner and squeeze the pages in the fixed-size
            // window.
            banner->setFixedHeight(banner->sizeHint().height());
            banner->setScaledContents(true);
            banner->setPixmap(pm);
        }
    }
    if (cloud) {
        sbMode->hide();
        create->hide();
        remove->hide();
        demo->hide();
        // Falls back to the first entry of CloudServers, a list separated by semicolons: "a;b"
        // gives a. This replaces the SERVERNAME text set above.
        cbxServerName->setCurrentText(ini(QStringLiteral("YSERVERNAME"), ini(QStringLiteral("CloudServers"), QString()).section(QLatin1Char(';'), 0, 0)));
    }
    connect(Login_Notebook, &QStackedWidget::currentChanged, this, &TfrmLogin::pageChanged);
    // Page 0 became current when it was added, before the signal was connected, so the buttons are
    // set up once by hand.
    pageChanged();
}

TfrmLogin::~TfrmLogin()
{
    // Keeps the input mode, "True" for the name list and "False" for the code field; pageChanged
    // reads it back.
    WriteClientIni(QStringLiteral("LoginUserMode"), cbxUserList->isHidden() ? QStringLiteral("False") : QStringLiteral("True"),
                   QStringLiteral("ClientConfig"));
}

int TfrmLogin::Page() const { return Login_Notebook->currentIndex(); }
void TfrmLogin::SetPage(int Page) { Login_Notebook->setCurrentIndex(Page); }
// Tests isHidden() so that the text can be read even when the dialog is not on screen.
QString TfrmLogin::ErrorText() const { return lblErrMsg->isHidden() ? QString() : lblErrMsg->text(); }

void TfrmLogin::pageChanged()
{
    btnPrior->setVisible(Page() != 0);
    btnNext->setText(Page() == 2 ? QStringLiteral("完成(&F)") : QStringLiteral("下一步(&N) >"));
    if (Page() == 2) {
        // sbModeChangeClick flips the mode, so the list is first put into the opposite state. With
        // "True" stored the list is hidden here and the flip shows it again; with "False" it is
        // shown and the flip moves to the code field. The label and all three fields thus change
        // in one place.
        const bool listMode = ini(QStringLiteral("LoginUserMode"), QStringLiteral("True")) == QLatin1String("True");
        cbxUserList->setVisible(!listMode);
        sbModeChangeClick();
        edtPassword->setFocus();
    }
}

void TfrmLogin::btnPriorClick()
{
    if (Page() > 0)
        SetPage(Page() - 1);
}

void TfrmLogin::showError(const QString& Text, bool Note)
{
    // Errors in red; a note on what the wizard is doing in the window's own text colour.
    lblErrMsg->setStyleSheet(Note ? QString() : QStringLiteral("color:red"));
    lblErrMsg->setText(Text);
    lblErrMsg->show();
}

// The name list and the code field share one grid cell, so exactly one of them may be shown. The
// hidden flag of the list is the whole memory of the mode.
void TfrmLogin::sbModeChangeClick()
{
    const bool toCode = !cbxUserList->isHidden();
    cbxUserList->setVisible(!toCode);
    edtPersonID->setVisible(toCode);
    edtPersonName->setVisible(toCode);
    if (auto* l = findChild<QLabel*>(QStringLiteral("Label3")))
        l->setText(toCode ? QStringLiteral("账户编号") : QStringLiteral("账户名称"));
}

// Performs the step of the current page and moves on only when it succeeds; on failure the page
// stays and a message tells why. Enter and a double click on an account set come here too.
void TfrmLogin::btnNextClick()
{
    lblErrMsg->hide();
    if (Page() == 0) {
        m_serverText = cbxServerName->currentText().trimmed();
        if (RunMode == QLatin1Char('y') && !CheckMemberServer())
            return;
        if (!ConnectServer(m_serverText)) {
            showError(QStringLiteral("连接失败，请输入正确的服务器名！"));
            return;
        }
        int flag = 0, flag2 = 0;
        QString db, db2, user;
        try {
            // The server may prescribe the account set. A flag of 1 with an empty name means that
            // the choice is required but has not been made there, and the login stops.
            DataModule1->CallDirect(disp::GetMobileAccountSet, Var(flag), Var(db));
            if (flag == 1 && db.isEmpty()) {
                warn(QStringLiteral("请先在服务端选择手机版使用帐套！"));
                return;
            }
            // Outside mode 'y' the phone field is hidden and an empty phone is sent; the answer
            // then tells whether this server admits phone logins alone.
            const QString phone = edtTelePhone->isHidden() ? QString() : edtTelePhone->currentText();
            DataModule1->CallDirect(disp::CheckPhoneLogin, phone, Var(flag2), Var(db2), Var(user));
            if (flag2 == 1 && db2.isEmpty()) {
                warn(edtTelePhone->isHidden() ? QStringLiteral("服务器设置为只允许用手机号登录，请使用云版登录！")
                                              : QStringLiteral("请录入正确的手机号或该手机号不允许登录！"));
                return;
            }
        } catch (const EServerError&) {
            showError(QStringLiteral("连接失败，请输入正确的服务器名！"));
            return;
        }
        if (SetOnlineStateProc)
            SetOnlineStateProc(true);
        // Reached only after the connection and both account checks succeeded, so mistyped names
        // do not enter the recent lists.
        AddRecentServer(m_serverText);
        AddRecentPhone(edtTelePhone->isHidden() ? QString() : edtTelePhone->currentText().trimmed());
        SetPage(1);
        // With a prescribed account set, page 1 is passed over at once. The one that belongs to
        // the phone wins over the general one, and the database name also serves as caption
        // because no list row is involved.
        if (flag == 1 || flag2 == 1) {
            const QString name = flag2 == 1 ? db2 : db;
            // Going back is blocked because the account set is not the user's to choose. If
            // opening or loading fails, the wizard stays on page 1 with the error shown.
            if (EnterUserPage(OpenAccountSetByName(name, name), user))
                btnPrior->setEnabled(false);
        }
        return;
    }
    if (Page() == 1) {
        // -1 means that no filled row is selected; the click is then ignored without a message.
        const int r = OpenSelectedAccountSet();
        if (r != -1)
            EnterUserPage(r, QString());
        return;
    }
    // The position is passed counting from 1, so an empty selection (-1) arrives as 0 and matches
    // no user.
    if (!CheckUser(cbxUserList->currentIndex() + 1)) {
        edtPassword->setFocus();
        return;
    }
    // The business date every later date (work log, date dialogs, bills) starts from.
    LoginDate = QDateTime(DateTimePicker1->date(), QTime(0, 0));
    LoginDateText = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (RunMode == QLatin1Char('y'))
        CloudPhone = edtTelePhone->currentText();
    accept();
}

// Takes the result of OpenAccountSetByName, where -2 is a failure. The page changes last, so any
// error leaves the wizard where it was.
bool TfrmLogin::EnterUserPage(int OpenResult, const QString& SelectName)
{
    if (OpenResult == -2) {
        showError(QStringLiteral("打开账套出错，请同管理员联系。"));
        return false;
    }
    if (!LoadUsers(SelectName)) {
        showError(QStringLiteral("读取用户列表出错，请选择正确的账套。"));
        return false;
    }
    UseServerDate = ReadUseServerDate();
    // The date is fixed to the server's own and locked, so a wrong clock on this machine does not
    // set the business date.
    if (UseServerDate) {
        DateTimePicker1->setDate(shellsvc::ServerDateTime().date());
        DateTimePicker1->setEnabled(false);
    }
    SetPage(2);
    return true;
}

// Starts a local server if needed, opens the connection, checks version and edition and fills the
// account-set list. It is true only after all of that, and the caller can move to page 1 without
// loading anything.
bool TfrmLogin::ConnectServer(const QString& ServerText)
{
    QString host;
    int port = 211;
    ParseServerText(ServerText, host, port);
    const bool local = host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1");
    // Nothing listening on this machine's server port: the local network server is started on its
    // data folder, and the wizard says so while it waits and once it answers.
    if (local && !portListening(port)) {
        showError(QStringLiteral("正在启动本机的服务器，请稍候……"), true);
        // Painted at once, because StartLocalServer blocks before the event loop gets its next
        // turn.
        lblErrMsg->repaint();
        if (StartLocalServer(port, TLocalServerKind::Network))
            showError(QStringLiteral("已在本机启动服务器。"), true);
        else
            showError(QStringLiteral("本机的服务器没有启动，请检查服务器程序和数据文件夹。"));
    }
    TSocketConnection* cc = DataModule1->ComConnect;
    cc->Close();
    ServerHost = host;
    ServerPort = port;
    // The connection takes either an IP address or a host name. Address is emptied first, so an
    // address from an earlier attempt does not stay beside a new host name.
    cc->Address.clear();
    if (IsIPAddress(host))
        cc->Address = host;
    else
        cc->Host = host;
    cc->Port = port;
    try {
        cc->Open();
    } catch (const EServerError&) {
        error(QStringLiteral("错误"), QStringLiteral("服务器连接失败，请确认输入正确的服务器名！"));
        return false;
    }
    // Remembered as soon as the connection opens, even if the version or edition check below
    // refuses it. Mode 'y' has its own key, so the two kinds of server do not overwrite each
    // other.
    WriteClientIni(RunMode == QLatin1Char('y') ? QStringLiteral("YSERVERNAME") : QStringLiteral("SERVERNAME"), ServerText.trimmed(),
                   QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("LoginTelePhone"), edtTelePhone->currentText().trimmed(), QStringLiteral("ClientConfig"));
    if (!cc->Connected()) {
        error(QStringLiteral("错误"), QStringLiteral("服务器连接失败，请确认输入正确的服务器名！"));
        return false;
    }
    try {
        int result = 0;
        const QString fileDate = QFileInfo(GetExeFileName()).lastModified().toString(QStringLiteral("yyyy-MM-dd"));
        // r = 1 together with result = 1 means that a newer client is offered; r = 1 alone means
        // that the versions do not fit. Any other r goes on to the edition check.
        const int r = DataModule1->CallDirect(disp::CheckServerVersion, EditionCode, QStringLiteral("9.23"), fileDate, Var(result)).toInt();
        if (r == 1 && result == 1) {
            // A newer client is offered: it runs only when its signature verifies against the
            // configured key; without a key automatic upgrade is off.
            QFile keyFile(ini(QStringLiteral("UpgradePublicKey"), QString()));
            const QByteArray key = keyFile.open(QIODevice::ReadOnly) ? keyFile.readAll() : QByteArray();
            const QString infoUrl = QStringLiteral("http://") + ServerText.trimmed() + QStringLiteral("/AutoUpdate") + MakerCode +
                                    QStringLiteral("/Update") + EditionCode + QStringLiteral(".inf");
            QString reason;
            const QStringList args{QStringLiteral("-") + RestartCode, QStringLiteral("-") + QString(RunMode)};
            // The restart code and the run mode are passed along as "-" arguments to the started
            // package.
            if (RunClientUpgrade(infoUrl, key, args, reason,
                                 [](const QString& p, const QStringList& a) { return QProcess::startDetached(p, a); })) {
                // The upgrade is running, so this program ends; false keeps the wizard from going
                // on while it quits.
                qApp->quit();
                return false;
            }
            // The upgrade did not start. The reason is added to the notice, and the login is
            // refused all the same.
            ShowMsg(QStringLiteral("提示"), QStringLiteral("服务器上有新版本的客户端。") + reason, QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
            return false;
        }
        if (r == 1) {
            cc->Close();
            error(QStringLiteral("版本错误"), QStringLiteral("你连接的服务器版本不对，请重新升级安装服务器应用程序。"));
            return false;
        }
        int ed = 0;
        DataModule1->CallDirect(disp::CheckServerEdition, EditionCode, Var(ed));
        if (ed < 0) {
            error(QStringLiteral("错误"), QStringLiteral("读取账套出错，请检查服务端是否启动或服务端是否正确设置SQLServer登陆密码。"));
            return false;
        }
        // A server that stops answering while the list is read gives the connection message,
        // not an empty list of account sets.
        if (!LoadAccountSets(true, QString()) && !cc->Connected()) {
            error(QStringLiteral("错误"), QStringLiteral("服务器连接失败，请确认输入正确的服务器名！"));
            return false;
        }
        // An empty list with the connection still up counts as success, so that page 1 can be
        // reached and a first account set created there.
        return true;
    } catch (const EServerError&) {
        error(QStringLiteral("错误"), QStringLiteral("服务器连接失败，请确认输入正确的服务器名！"));
        return false;
    }
}

// Refills the grid from the server and selects a row. False stands for an error as well as for an
// empty list; ConnectServer tells the two apart by asking whether the connection is still open.
// The grid is cleared first, so a shortcut without a match leaves it blank.
bool TfrmLogin::LoadAccountSets(bool Visible, const QString& Shortcut)
{
    int listed = 0;
    MainGrid->clearContents();
    try {
        int r = 0;
        DataModule1->CallDirect(disp::CheckDatabase, QStringLiteral("Master"), Var(r), ClientVersion);
        r = -1;
        DataModule1->CallDirect(disp::OpenMasterQuery, AccountSetQueryText(Visible, Shortcut), Var(r));
        TClientDataSet* ds = DataModule1->QueryDataSet;
        ds->Close();
        ds->Open();
        // Gives at least six rows so the grid looks filled: 3 records give max(4, 7) - 1 = 6 rows,
        // 10 records give 10. The extra rows have no items, which is why other code tests item(r,
        // 2) for null.
        MainGrid->setRowCount(qMax(ds->RecordCount() + 1, 7) - 1);
        for (ds->First(); !ds->Eof(); ds->Next(), ++listed) {
            auto* no = new QTableWidgetItem(QString::number(listed + 1));
            // The ID travels unseen behind the row number; deleting an account set needs it.
            no->setData(Qt::UserRole, ds->FieldByName(QStringLiteral("ID"))->AsInteger());
            MainGrid->setItem(listed, 0, no);
            MainGrid->setItem(listed, 1, new QTableWidgetItem(ds->FieldByName(QStringLiteral("DBCaption"))->AsString()));
            MainGrid->setItem(listed, 2, new QTableWidgetItem(ds->FieldByName(QStringLiteral("DBName"))->AsString()));
        }
        ds->Close();
    } catch (const EServerError& e) {
        // Closing after a transport error makes Connected() false, and this is how ConnectServer
        // learns that the server went away while the list was being read.
        if (e.Transport)
            DataModule1->ComConnect->Close();
        return false;
    } catch (const std::exception&) {
        return false;
    }
    if (listed > 0) {
        // The first row is the default; PreferredDatabase then moves the selection if it is in the
        // list and otherwise changes nothing.
        MainGrid->selectRow(0);
        MainGrid->setCurrentCell(0, 1);
        if (!PreferredDatabase.isEmpty())
            SelectAccountSet(PreferredDatabase);
    }
    return listed > 0;
}

// The first database name that matches, ignoring case, wins. The current cell is set along with
// the selection because OpenSelectedAccountSet reads currentRow().
bool TfrmLogin::SelectAccountSet(const QString& DatabaseName)
{
    for (int r = 0; r < MainGrid->rowCount(); ++r)
        if (MainGrid->item(r, 2) && MainGrid->item(r, 2)->text().compare(DatabaseName, Qt::CaseInsensitive) == 0) {
            MainGrid->selectRow(r);
            MainGrid->setCurrentCell(r, 1);
            return true;
        }
    return false;
}

int TfrmLogin::OpenSelectedAccountSet()
{
    const int r = MainGrid->currentRow();
    if (r < 0 || !MainGrid->item(r, 2) || MainGrid->item(r, 2)->text().trimmed().isEmpty())
        return -1;
    return OpenAccountSetByName(MainGrid->item(r, 2)->text().trimmed(), MainGrid->item(r, 1)->text());
}

// Returns 0 when the server call went through, -1 for a blank name and -2 when the call threw. The
// session names are set after the call, so a failure leaves the previous ones in place.
int TfrmLogin::OpenAccountSetByName(const QString& DatabaseName, const QString& Name)
{
    if (DatabaseName.trimmed().isEmpty())
        return -1;
    try {
        int r = 0;
        DataModule1->CallDirect(disp::CheckDatabase, DatabaseName, Var(r), ClientVersion);
        LoginDBName = DatabaseName;
        // The offline database is named after the online one: Shop gives ShopOffline. Both names
        // are saved because sbLoginOfflineClick has no server to ask and reads them from the
        // settings.
        OfflineDBName = DatabaseName + QStringLiteral("Offline");
        WriteClientIni(QStringLiteral("LoginOnlineDB"), LoginDBName, QStringLiteral("ClientConfig"));
        WriteClientIni(QStringLiteral("LoginOfflineDB"), OfflineDBName, QStringLiteral("ClientConfig"));
        LoginDBCaption = Name;
        return 0;
    } catch (const std::exception&) {
        return -2;
    }
}

// Fills the name list and g_users from the open account set. It clears the session's rights at
// once, before the server has answered, so a caller inside a running session has to save and
// restore LimitString itself, as runPasswordPage does.
bool TfrmLogin::LoadUsers(const QString& SelectName)
{
    cbxUserList->clear();
    g_users.clear();
    DataModule1->LimitString.clear();
    try {
        int r = -1;
        DataModule1->CallDirect(disp::OpenLoginUsers, Var(r));
        // r starts at -1, so an answer that does not set it also counts as failure.
        if (r < 0)
            return false;
        TClientDataSet* ds = DataModule1->QueryDataSet;
        ds->Close();
        ds->Open();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            TUserRow u;
            u.PersonID = ds->FieldByName(QStringLiteral("PersonID"))->AsString();
            u.CodeName = ds->FieldByName(QStringLiteral("eCodeName"))->AsString();
            u.LongName = ds->FieldByName(QStringLiteral("eLongName"))->AsString();
            u.Limit = ds->FieldByName(QStringLiteral("LIMIT"))->AsString();
            // These columns are optional; FindField gives null where FieldByName would raise an
            // error.
            if (TField* f = ds->FindField(QStringLiteral("RetailPriceMode")))
                u.RetailPriceMode = f->AsInteger();
            if (TField* f = ds->FindField(QStringLiteral("SalePriceMode")))
                u.SalePriceMode = f->AsInteger();
            g_users << u;
            cbxUserList->addItem(u.LongName);
        }
        ds->Close();
    } catch (const std::exception&) {
        warn(QStringLiteral("访问账套出错，请检查帐套是否正常！"));
        return false;
    }
    // Undoes the lock that an earlier call with a fixed user may have set.
    cbxUserList->setEnabled(true);
    if (!SelectName.isEmpty()) {
        // A name that is not in the list gives index -1, and with the list locked no user can then
        // be picked in it.
        cbxUserList->setCurrentIndex(cbxUserList->findText(SelectName));
        cbxUserList->setEnabled(false);
    } else {
        // The remembered value is the position in the list, kept separately for each account-set
        // caption by CheckUser.
        cbxUserList->setCurrentIndex(ini(LoginDBCaption + QStringLiteral("_SelectUser"), QStringLiteral("0"), QStringLiteral("LoginConfig")).toInt());
    }
    edtPassword->clear();
    setWindowTitle(QStringLiteral("用户密码输入"));
    return true;
}

// Finds the user by typed code or by list position and lets the server verify the password. The
// session's operator, rights and price modes change only after a result of 0, so a failed attempt
// leaves them alone.
bool TfrmLogin::CheckUser(int ListPosition)
{
    const TUserRow* row = nullptr;
    if (!edtPersonID->isHidden()) {
        for (const TUserRow& u : g_users)
            if (u.CodeName.compare(edtPersonID->text().trimmed(), Qt::CaseInsensitive) == 0)
                row = &u;
        if (!row) {
            warn(QStringLiteral("没用此编号,请重新输入！"));
            edtPersonID->selectAll();
            return false;
        }
    } else if (ListPosition >= 1 && ListPosition <= g_users.size()) {
        row = &g_users[ListPosition - 1];
    }
    // Starts as a failure. An exception from the server sets it back to -1 and ends in the same
    // message as a wrong password.
    int result = -1;
    QString token;
    if (row) {
        try {
            DataModule1->CallDirect(disp::VerifyPassword, row->PersonID, edtPassword->text(), Var(token), Var(result));
        } catch (const std::exception&) {
            result = -1;
        }
    }
    if (!row || result != 0) {
        warn(QStringLiteral("密码输入错误,请重新输入！"));
        edtPassword->selectAll();
        return false;
    }
    LoginResumeToken = token;
    SessionResumeToken = token;   // a reconnect of the data module resumes this login
    // A fresh login ends any state in which the session had lost its identity or the user had
    // declined to log in again.
    SessionIdentityLost = false;
    ReloginDeclined = false;
    DataModule1->OperatorID = row->PersonID;
    DataModule1->OperatorName = row->LongName;
    DataModule1->LimitString = row->Limit;
    // -1 means that the server sent no such column, and the present mode is kept.
    if (row->RetailPriceMode >= 0)
        RetailPriceMode = row->RetailPriceMode;
    if (row->SalePriceMode >= 0)
        SalePriceMode = row->SalePriceMode;
    WriteClientIni(LoginDBCaption + QStringLiteral("_SelectUser"), QString::number(cbxUserList->currentIndex()), QStringLiteral("LoginConfig"));
    return true;
}

// Reads the switch stored as item 141. A missing row, a server error or any value other than 1
// gives false, and the date on page 2 then stays open to the user.
bool TfrmLogin::ReadUseServerDate()
{
    try {
        int r = -1;
        DataModule1->CallDirect(disp::ExecSQL, QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE ([Order] = ") + QString::number(141) + QStringLiteral(")"), Var(r));
        if (r < 0)
            return false;
        TClientDataSet* ds = DataModule1->QueryDataSet;
        ds->Close();
        ds->Open();
        ds->First();
        const bool on = !ds->Eof() && ds->FieldByName(QStringLiteral("STATS"))->AsInteger() == 1;
        ds->Close();
        return on;
    } catch (const std::exception&) {
        return false;
    }
}

// Runs before the connection to the trade server and only in mode 'y'. Phone and password are
// tested here first, so an empty field costs no request.
bool TfrmLogin::CheckMemberServer()
{
    if (edtTelePhone->currentText().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("会员服务器：登录手机号不能为空"), QStringLiteral("myok"));
        return false;
    }
    if (edtTelePassword->text().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("会员服务器：登录密码不能为空"), QStringLiteral("myok"));
        return false;
    }
    const QString base = ini(QStringLiteral("MemberServer"), QString());
    QString reason;
    // Without a configured member server the login is refused with the general message; no request
    // is tried.
    if (base.isEmpty())
        reason = QStringLiteral("访问网页失败");
    else if (PostMemberLogin(base + QStringLiteral("/mfc_login/getInfo.htm"), edtTelePhone->currentText().trimmed(), edtTelePassword->text(), reason,
                             ini(QStringLiteral("CAFile"), QString())))
        return true;
    ShowMsg(QStringLiteral("提示"), QStringLiteral("会员服务器：") + reason, QStringLiteral("myok"));
    return false;
}

// Skips pages 0 and 1: the account set is the one of the last online login, taken from the
// settings. Without such a login there is no offline database name and nothing to open.
void TfrmLogin::sbLoginOfflineClick()
{
    LoginDBName = ini(QStringLiteral("LoginOnlineDB"), QString());
    OfflineDBName = ini(QStringLiteral("LoginOfflineDB"), QString());
    if (OfflineDBName.isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请先正常登录一次服务器再使用离线模式！"), QStringLiteral("myok"));
        return;
    }
    const int port = ini(QStringLiteral("OfflineServerPort"), QStringLiteral("2212")).toInt();
    // The result is not needed, because the Connect call below decides whether offline mode is
    // available.
    StartLocalServer(port, TLocalServerKind::Offline);
    ServerPort = port;
    if (DataModule1->Connect(true)) {
        // Gives the offline database its own remembered user; it has to be set before LoadUsers
        // reads that setting.
        LoginDBCaption = OfflineDBName;
        LoadUsers(QString());
        SetPage(2);
        btnPrior->setEnabled(false);
    } else {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("第一次使用请先初始化离线数据！"), QStringLiteral("myok"));
    }
}

namespace {
// A recent list kept in its own client section: a count key and numbered entries from 0.
void addRecent(QComboBox* List, const QString& Text, const QString& Section, const QString& CountKey, const QString& NameKey)
{
    // An entry already in the list is left at its place, so the list keeps the order of first use
    // and nothing is written.
    if (Text.isEmpty() || List->findText(Text) >= 0)
        return;
    // Adding the first entry to an empty combo box makes it current and replaces the typed text,
    // so the text is put back afterwards.
    const QString current = List->currentText();
    List->addItem(Text);
    List->setCurrentText(current);
    // Count and names are written out in full; the constructor reads exactly this many entries,
    // numbered from 0.
    WriteClientIni(CountKey, QString::number(List->count()), Section);
    for (int i = 0; i < List->count(); ++i)
        WriteClientIni(NameKey + QString::number(i), List->itemText(i), Section);
}

void clearRecent(QComboBox* List, const QString& Question, const QString& Section, const QString& CountKey, const QString& NameKey)
{
    if (!AskYes(QStringLiteral("提示"), Question))
        return;
    // The names are blanked one by one as well, since a count of 0 alone would leave the old texts
    // in the settings.
    for (int i = 0; i < List->count(); ++i)
        WriteClientIni(NameKey + QString::number(i), QString(), Section);
    WriteClientIni(CountKey, QStringLiteral("0"), Section);
    // clear() also empties the edit field; what the user had typed is kept, as only the history
    // should go.
    const QString t = List->currentText();
    List->clear();
    List->setCurrentText(t);
}
} // namespace

void TfrmLogin::AddRecentServer(const QString& Text)
{
    addRecent(cbxServerName, Text, QStringLiteral("LoginServerLog"), QStringLiteral("LoginServerCount"), QStringLiteral("LoginServerName"));
}

void TfrmLogin::ClearRecentServers()
{
    clearRecent(cbxServerName, QStringLiteral("你确定要清除所有登陆服务器名称记录吗？"), QStringLiteral("LoginServerLog"),
                QStringLiteral("LoginServerCount"), QStringLiteral("LoginServerName"));
}

void TfrmLogin::AddRecentPhone(const QString& Text)
{
    addRecent(edtTelePhone, Text, QStringLiteral("LoginTelePhoneLog"), QStringLiteral("LoginTelePhoneCount"),
              QStringLiteral("LoginTelePhoneName"));
}

void TfrmLogin::ClearRecentPhones()
{
    clearRecent(edtTelePhone, QStringLiteral("你确定要清除所有登陆用户记录吗？"), QStringLiteral("LoginTelePhoneLog"),
                QStringLiteral("LoginTelePhoneCount"), QStringLiteral("LoginTelePhoneName"));
}

bool TfrmLogin::eventFilter(QObject* Watched, QEvent* Event)
{
    // Every click on the server label counts: the first locks the server text, the tenth
    // unlocks it.
    if (Watched->objectName() == QLatin1String("lblServerName") && Event->type() == QEvent::MouseButtonRelease) {
        ++m_serverLabelClicks;
        // Clicks 1 to 9 leave the field disabled, and from the tenth on it stays enabled.
        cbxServerName->setEnabled(m_serverLabelClicks > 9);
    }
    if (Watched == edtPersonID && Event->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(Event)->reason();
        // Losing the focus to another window or to a popup does not mean leaving the field;
        // without this test, switching windows with a half-typed code would raise the warning.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            edtPersonIDExit();
    }
    // The event is passed on in both cases, so the watched widgets still behave normally.
    return QDialog::eventFilter(Watched, Event);
}

void TfrmLogin::edtPersonIDExit()
{
    // Stepping back or leaving the wizard needs no valid code; nor does the list mode.
    const QWidget* next = QApplication::focusWidget();
    if (!edtPersonID->isVisible() || next == btnPrior || next == btnCancel || !isVisible())
        return;
    // Shows the name that belongs to the code as a check for the user; CheckUser looks the code up
    // again by itself.
    const QString code = edtPersonID->text().trimmed();
    for (const TUserRow& u : g_users)
        if (u.CodeName.compare(code, Qt::CaseInsensitive) == 0) {
            edtPersonName->setText(u.LongName);
            return;
        }
    // An unknown code clears the name, so no earlier name stands beside it, and puts the focus
    // back into the field.
    edtPersonName->clear();
    warn(QStringLiteral("没用此编号,请重新输入！"));
    edtPersonID->setFocus();
}

// Keys are tested by page: F1 works on page 2, shortcuts and digits on page 1. What is not handled
// here goes on to QDialog.
void TfrmLogin::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (e->key() == Qt::Key_F1 && Page() == 2) {
        sbModeChangeClick();
        return;
    }
    const bool shortcutKey = (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) || (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9);
    if (Page() == 1 && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && shortcutKey) {
        // Ctrl wins when both keys are held. Qt's codes for A to Z and 0 to 9 equal the
        // characters, so Ctrl with A searches for the ShortcutKey text "Ctrl+A".
        const QString prefix = (e->modifiers() & Qt::ControlModifier) ? QStringLiteral("Ctrl+") : QStringLiteral("Alt+");
        LoadAccountSets(false, prefix + QChar(char(e->key())));
        return;
    }
    // Key 3 gives row 2, the third line. Digits from the numeric keypad carry a modifier of their
    // own and do not match. A blank or missing row has no item, and the selection then stays.
    if (Page() == 1 && e->modifiers() == Qt::NoModifier && e->key() >= Qt::Key_1 && e->key() <= Qt::Key_9) {
        const int row = e->key() - Qt::Key_1;
        if (MainGrid->item(row, 2))
            MainGrid->selectRow(row);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The user's name or code is followed by the password; elsewhere Enter goes on.
        QWidget* at = QApplication::focusWidget();
        if (Page() == 2 && (at == cbxUserList || at == edtPersonID)) {
            edtPassword->setFocus();
            return;
        }
        // Called directly, so Enter works the same wherever the focus is and does not depend on
        // the default button.
        btnNextClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The dialog is run through seam::askModal, which receives a description of the request and a
// function that executes it; the answer comes back as a QVariant and is true for an accepted
// login.
bool ShowLoginDialog()
{
    TfrmLogin f;
    return seam::askModal({QStringLiteral("Login"), f.windowTitle(), QString(), QString(), QString(), {}},
                          [&]() -> QVariant { return f.exec() == QDialog::Accepted; })
        .toBool();
}

namespace {
// The password page alone, on the business date of this session (fixed): for a chosen user, or
// for the session's own operator when FixedUser names him. A cancelled page leaves the
// session's rights as they were.
bool runPasswordPage(const QString& FixedUser, const QString& Kind, const QString& Title, const QString& Note)
{
    // Saved first because LoadUsers clears it; without the copy a cancelled dialog would leave the
    // running session without its rights.
    const QString limit = DataModule1->LimitString;
    TfrmLogin f;
    if (!f.LoadUsers(FixedUser)) {
        DataModule1->LimitString = limit;
        return false;
    }
    f.SetPage(2);
    // Has to follow SetPage, because pageChanged shows this button on any page but the first.
    f.btnPrior->hide();
    f.DateTimePicker1->setDate(LoginDate.date());
    f.DateTimePicker1->setEnabled(false);
    // Set after LoadUsers, which writes a window title of its own.
    if (!Title.isEmpty())
        f.setWindowTitle(Title);
    if (!Note.isEmpty())
        f.showError(Note);
    const bool ok = seam::askModal({Kind, f.windowTitle(), Note, QString(), QString(), {}},
                                   [&]() -> QVariant { return f.exec() == QDialog::Accepted; })
                        .toBool();
    // After a successful login CheckUser has already stored the new user's rights, so the old ones
    // are put back only on cancel.
    if (!ok)
        DataModule1->LimitString = limit;
    return ok;
}
} // namespace

// Without a fixed user the list stays open for choice, starting at the user remembered for this
// account set.
bool ShowChangeUserDialog()
{
    return runPasswordPage(QString(), QStringLiteral("ChangeUser"), QString(), QString());
}

bool ShowReloginDialog()
{
    // Logging in again needs an operator to confirm; before the first login there is none, and the
    // answer is false without a dialog.
    if (!DataModule1 || DataModule1->OperatorName.isEmpty())
        return false;
    // The operator's name is selected and the list locked, so the name list offers no change to
    // somebody else.
    return runPasswordPage(DataModule1->OperatorName, QStringLiteral("Relogin"), QStringLiteral("重新登录"),
                           QStringLiteral("服务器要求重新验证身份，请输入密码后继续；取消则进入离线模式。"));
}
