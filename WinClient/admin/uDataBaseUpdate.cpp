/*
 * Upgrades the server's database in two phases and checks each one against the client's version
 * text. A click on bbUpgrade offers a backup, then runs UpgradeTables and, if that left Success
 * true, UpgradeProcedures; both hand their package lists to runPhase. Success carries the outcome
 * from one phase to the next and finally to ShowDataBaseUpdate, so each phase clears it before it
 * can return early. runPhase resumes the progress thread at its start and suspends it at its end.
 */
#include "uDataBaseUpdate.h"
#include "Dispatch.h"
#include "uAdminCommon.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uProgressThread.h"
#include "uSeams.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kOk = QStringLiteral("myok");

// Upper case here and on ClientVersion makes the comparison ignore case: a stored "8.1b" equals a
// client's "8.1B".
QString serverVersion(const QString& Setting)
{
    return ServerConfigText(Setting).toUpper();
}

} // namespace

TfrmDataBaseUpdate::TfrmDataBaseUpdate(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmDataBaseUpdate"));
    setWindowTitle(QStringLiteral("系统升级"));
    lblContents = new QLabel(QStringLiteral("升级数据库及存储过程"), this);
    Memo1 = new QPlainTextEdit(QStringLiteral("您的数据库版本可能不正确，您必须升级才能正常工作。\n为了保证您的数据安全，进行升级前请关闭所有客户端！\n\n"
                                              "升级需要几分钟时间，请您耐心等待......"),
                               this);
    Memo1->setReadOnly(true);
    UpdateProgress = new QProgressBar(this);
    UpdateProgress->setRange(0, 800);
    bbUpgrade = new QPushButton(QStringLiteral("开始升级"), this);
    bbExit = new QPushButton(QStringLiteral("取消"), this);
    PassFocusOn(Memo1, bbUpgrade);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbUpgrade);
    buttons->addWidget(bbExit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(lblContents);
    v->addWidget(Memo1);
    v->addWidget(UpdateProgress);
    v->addLayout(buttons);
    connect(bbUpgrade, &QPushButton::clicked, this, [this] { bbUpgradeClick(); });
    connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
    Thread = new TProgressThread(UpdateProgress, this);
    FormCreate();
}

TfrmDataBaseUpdate::~TfrmDataBaseUpdate()
{
    // Joined before the form and its bar go, so no step reaches them afterwards.
    Thread->Terminate();
    delete Thread;
}

void TfrmDataBaseUpdate::bbUpgradeClick()
{
    // RunSafetyBackup is called only after the user confirms, because && stops at the first false
    // part. Cancelling therefore goes straight on to the upgrade, while a backup that was wanted
    // and failed ends the click before any package runs.
    if (ShowMsg(QStringLiteral("提示"), QStringLiteral("在做帐套升级之前，确定是否需要做帐套备份？\r确定开始备份，取消忽略此步！"),
                QStringLiteral("myokcancel"))
            == kOk
        && !RunSafetyBackup(TSafetyCaller::Upgrade)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("账套备份失败，请确定退出自动备份！"), kOk);
        return;
    }
    Success = true;
    UpgradeTables();
    if (Success)
        UpgradeProcedures();
    if (!Thread->Paused())
        Thread->Suspend();
    // The dialog stays open after a declined or failed phase, so the user can press the button
    // again; a new click starts over with the backup question and the tables.
    if (!Success)
        return;
    AdminMessageBox(QString(), QStringLiteral("恭喜！数据库升级成功！"), QStringLiteral("information"));
    accept();
}

bool TfrmDataBaseUpdate::runPhase(const QStringList& Packages, const QString& Setting, const QString& FailCaption,
                                  const QString& FailText)
{
    TWaitCursor wait;
    // Both phases share the one bar, so the second has to set it back from the maximum the first
    // left.
    UpdateProgress->setValue(UpdateProgress->minimum());
    UpdateProgress->setVisible(true);
    Thread->Resume();
    bool ran = true;
    for (const QString& package : Packages) {
        // Both answers are made anew for each package, so a 0 from an earlier package cannot pass
        // for the answer of a later one.
        QVariant result = -1, message = QString();
        // A call that does not get through ends the phase without a message from here; a nonzero
        // answer shows one only if UpgradeFailureText returns a text.
        if (!DataModule1 || !DataModule1->TryCall(disp::RunServerScript, EditionCode, QStringLiteral("Data"), package, QStringLiteral("ZIP"),
                                                  Var(result), Var(message))) {
            ran = false;
            break;
        }
        if (result.toInt() != 0) {
            const QString text = UpgradeFailureText(result.toInt(), package, message.toString());
            if (!text.isEmpty())
                AdminMessageBox(QStringLiteral("错误"), text, QStringLiteral("error"));
            ran = false;
            break;
        }
    }
    bool ok = false;
    // Packages that all answered 0 are not enough: the setting on the server must now also equal
    // the client's version. After a broken run the setting is not read again and the bar is not
    // filled.
    if (ran) {
        Version = serverVersion(Setting);
        UpdateProgress->setValue(UpdateProgress->maximum());
        ok = Version == ClientVersion.toUpper();
        if (!ok)
            AdminMessageBox(FailCaption, FailText, QStringLiteral("error"));
    }
    Thread->Suspend();
    return ok;
}

void TfrmDataBaseUpdate::UpgradeTables()
{
    Success = false;
    Version = serverVersion(QStringLiteral("TabVersion"));
    // Differing versions get a yes/no question, equal ones an offer to force the upgrade again.
    // Declining either returns with Success still false, which also keeps UpgradeProcedures from
    // running.
    if (Version != ClientVersion.toUpper()) {
        if (ReadAnswer(QStringLiteral("myyesno"),
                       AdminMessageBox(QStringLiteral("升级"), QStringLiteral("您确定要升级数据库吗？"), QStringLiteral("question"),
                                       QStringLiteral("yesno")))
            != TAnswer::Yes)
            return;
    } else if (ShowMsg(QStringLiteral("升级"),
                       QStringLiteral("您的数据库系统版本已经是") + GetBuildText() + QStringLiteral("，不用再升级！") + QStringLiteral("\r")
                           + QStringLiteral("您确定要强制再次升级数据库吗？"),
                       QStringLiteral("myokcancel"), QString(), QStringLiteral("info"))
               != kOk) {
        return;
    }
    Success = runPhase({QStringLiteral("UpgradeTab"), QStringLiteral("UpgradeTabRZ"), QStringLiteral("UpgradeTabMV")},
                       QStringLiteral("TabVersion"), QStringLiteral("错误信息"), QStringLiteral("数据库升级失败！"));
}

void TfrmDataBaseUpdate::UpgradeProcedures()
{
    Success = false;
    Success = runPhase({QStringLiteral("UpgradePro"), QStringLiteral("UpgradeProRZ"), QStringLiteral("UpgradeProMV")},
                       QStringLiteral("ProVersion"), QStringLiteral("错误"), QStringLiteral("数据库存储过程升级失败！"));
}

bool ShowDataBaseUpdate(int Mode)
{
    TfrmDataBaseUpdate f;
    f.Mode = Mode;
    f.Success = false;
    f.lblContents->setText(QStringLiteral("升级数据库及存储过程"));
    seam::ModalRequest req{QString::fromLatin1(f.metaObject()->className()), f.windowTitle(), QString(), QString(), QString(), {}};
    // The result is taken from f.Success and not from the modal answer, so closing the dialog
    // without a full upgrade gives false.
    seam::askModal(req, [&f] { return QVariant(f.exec()); });
    return f.Success;
}
