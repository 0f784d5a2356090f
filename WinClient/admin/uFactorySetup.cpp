/*
 * Offers six maintenance actions, each a group with an explanation and one button. The two resets
 * delete a file in the program folder after a confirmation. The log and repair actions go through
 * DataModule1 to the server, while the offline cache is dropped over the separate LocalConnect
 * connection to this computer. Results start at a failing value before a call, so an answer that
 * never arrives is not taken for success.
 */
#include "uFactorySetup.h"
#include "Dispatch.h"
#include "uAdminCommon.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Built from the button's own caption, so changing a caption also changes its message.
QString doneText(const QPushButton* b)
{
    return QStringLiteral("已成功") + b->text() + QStringLiteral("！");
}

void tell(const QString& Text)
{
    AdminMessageBox(QStringLiteral("提示"), Text, QStringLiteral("warning"));
}

// The database name as a bracket-quoted identifier.
QString quotedName(const QString& Name)
{
    QString n = Name;
    // A closing bracket inside the name is doubled so that it does not end the identifier early:
    // a]b becomes [a]]b].
    n.replace(QLatin1String("]"), QLatin1String("]]"));
    return QStringLiteral("[") + n + QStringLiteral("]");
}

} // namespace

TfrmFactorySetup::TfrmFactorySetup(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmFactorySetup"));
    setWindowTitle(QStringLiteral("恢复出厂设置"));
    auto* grid = new QGridLayout;
    int n = 0;
    // Builds one group and hands back its button for the caller to keep and connect. The captured
    // counter places the groups two to a row in the order of the calls: the third, with n = 2,
    // goes to row 1, column 0.
    auto group = [&](const QString& caption, const QString& button, const QStringList& lines) {
        auto* g = new QGroupBox(caption, this);
        auto* l = new QVBoxLayout(g);
        auto* m = new QPlainTextEdit(lines.join(u'\n'), g);
        m->setReadOnly(true);
        m->setFixedHeight(75);
        auto* b = new QPushButton(button, g);
        l->addWidget(m);
        l->addWidget(b);
        grid->addWidget(g, n / 2, n % 2);
        ++n;
        return b;
    };
    bbFactoryGrid = group(QStringLiteral("恢复表格配置"), QStringLiteral("恢复所有表格列配置到默认配置"),
                          {QStringLiteral("该功能将恢复所有表格配置到默认配置，"), QStringLiteral("注意你对所有模块的表格列配置将失效，"),
                           QStringLiteral("如表格列宽、自定义列名、表格顺序等，"), QStringLiteral("请小心使用该功能。")});
    bbFactoryPrint = group(QStringLiteral("恢复打印样式"), QStringLiteral("恢复所有打印样式到默认样式"),
                           {QStringLiteral("该功能将恢复所有打印样式到默认样式，"), QStringLiteral("注意你对所有的打印自定义样式将失效，"),
                            QStringLiteral("如果你编辑过大量的打印自己定义样式，"), QStringLiteral("建议不要使用该功能。")});
    bbClearLog = group(QStringLiteral("清除SQL数据库日志"), QStringLiteral("清除SQLServer数据库日志"),
                       {QStringLiteral("SQLServer数据库有强大的日志功能，"), QStringLiteral("但是账套使用时间长了。日志文件会"),
                        QStringLiteral("变得十分庞大。为了减少硬盘空间。"), QStringLiteral("我们提供此功能来缩小日志。")});
    bbBasicClassCheck = group(QStringLiteral("修复基本信息分类错误"), QStringLiteral("修复基本信息分类错误"),
                              {QStringLiteral("旧版程序或损坏的数据库数据可能使"), QStringLiteral("基本信息的某些分类无法删除，"),
                               QStringLiteral("该功能修复这些分类。")});
    bbDeleteWareCheck = group(QStringLiteral("修复数量为0，不能删除商品错误"), QStringLiteral("修复不能删除商品错误"),
                              {QStringLiteral("因为旧版程序过帐产生一些库存为零或库"), QStringLiteral("存为零但有库存金额，但并不删除库存表"),
                               QStringLiteral("里的行。这时就无法删该商品的问题。")});
    bbDelOfflineData = group(QStringLiteral("清除离线数据缓存"), QStringLiteral("清除离线数据缓存"),
                             {QStringLiteral("使用初始化离线数据后会建立离线缓存,"), QStringLiteral("不能删除安装目录时.可执行此功能后再"),
                              QStringLiteral("删除.")});
    tbExit = new QPushButton(QStringLiteral("退出"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tbExit);
    bar->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(grid);
    connect(bbFactoryGrid, &QPushButton::clicked, this, [this] { bbFactoryGridClick(); });
    connect(bbFactoryPrint, &QPushButton::clicked, this, [this] { bbFactoryPrintClick(); });
    connect(bbClearLog, &QPushButton::clicked, this, [this] { bbClearLogClick(); });
    connect(bbBasicClassCheck, &QPushButton::clicked, this, [this] { bbBasicClassCheckClick(); });
    connect(bbDeleteWareCheck, &QPushButton::clicked, this, [this] { bbDeleteWareCheckClick(); });
    connect(bbDelOfflineData, &QPushButton::clicked, this, [this] { bbDelOfflineDataClick(); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// Shared by the grid and print resets. Any answer but "myok", which includes closing or cancelling
// the question, leaves the file alone.
void TfrmFactorySetup::resetFile(QPushButton* Button, const QString& FileName)
{
    if (AdminMessageBox(QStringLiteral("提示"), QStringLiteral("你确定要") + Button->text() + QStringLiteral("？"), QStringLiteral("warning"),
                        QStringLiteral("okcancel"))
        != QLatin1String("myok"))
        return;
    QFile::remove(QDir(GetExeDir()).filePath(FileName));
    tell(doneText(Button));
}

void TfrmFactorySetup::bbFactoryGridClick()
{
    resetFile(bbFactoryGrid, QStringLiteral("WinGrid.Dat"));
}

void TfrmFactorySetup::bbFactoryPrintClick()
{
    resetFile(bbFactoryPrint, QStringLiteral("WinPrint.Dat"));
}

// Two statements in a fixed order: the log is emptied first, because shrinking can only give back
// space that is no longer in use. The done message appears only when both calls went through and
// neither returned a negative number.
void TfrmFactorySetup::bbClearLogClick()
{
    const QString db = quotedName(GetLoginDBName());
    QVariant r = -1;
    if (!DataModule1->TryCall(disp::ExecMaintenanceSQL, QStringLiteral("DUMP TRANSACTION ") + db + QStringLiteral(" WITH NO_LOG"), false, Var(r))
        || r.toInt() < 0)
        return;
    // Set back to -1 so that the first statement's success cannot stand in for a missing answer to
    // the second.
    r = -1;
    if (!DataModule1->TryCall(disp::ExecMaintenanceSQL, QStringLiteral("DBCC SHRINKDATABASE (") + db + QStringLiteral(")"), false, Var(r))
        || r.toInt() < 0)
        return;
    tell(doneText(bbClearLog));
}

// Kind tells the server which repair to run: 1 for the class check, 2 for the stock rows. The
// button supplies the wording of both the success and the failure message.
void TfrmFactorySetup::repair(QPushButton* Button, int Kind)
{
    // The server tells what it changed; a refusal or a failure is said as such.
    QVariant count = 0, r = -1;
    const bool called = DataModule1->TryCall(disp::RepairBasicData, GetOperatorID(), GetCompanyID(), Kind, Var(count), Var(r));
    // A call that fails without an answer leaves r at -1, so it gets the plain failure text; only
    // -10 adds that an administrator is required.
    if (!called || r.toInt() < 0) {
        tell(Button->text() + QStringLiteral("失败！") + (r.toInt() == -10 ? QStringLiteral("只有系统管理员才能执行此操作。") : QString()));
        return;
    }
    tell(doneText(Button) + QStringLiteral("共处理%1条记录。").arg(count.toInt()));
}

void TfrmFactorySetup::bbBasicClassCheckClick()
{
    repair(bbBasicClassCheck, 1);
}

void TfrmFactorySetup::bbDeleteWareCheckClick()
{
    repair(bbDeleteWareCheck, 2);
}

// Works in steps that depend on each other: open the local connection, attach with ConnectDb, ask
// whether the offline database exists, and only then drop it.
void TfrmFactorySetup::bbDelOfflineDataClick()
{
    // The offline copy lives on the server of this computer, reached by name on LocalConnect.
    TSocketConnection* local = DataModule1->LocalConnect;
    try {
        // Closed first so that the new host applies to a fresh connection and not to one that is
        // still open.
        local->Close();
        local->Host = QStringLiteral("localhost");
        local->Open();
        TAppServerIntf intf;
        intf.Connection = local;
        int r = -1;
        intf.InvokeByName(QStringLiteral("ConnectDb"), EditionCode, Var(r));
        // Only 0 counts as attached; with any other answer the database is neither looked up nor
        // dropped.
        if (r != 0)
            return;
        // A copy, because the call takes the name by reference and may write to it; the DROP below
        // uses OfflineDBName itself.
        QString name = OfflineDBName;
        // Starts at 0 here, not -1, because this answer is tested for being at least 1: an
        // unwritten one means not found.
        r = 0;
        intf.InvokeByName(QStringLiteral("GetDataBase"), Var(name), Var(r));
        if (r < 1) {
            tell(QStringLiteral("没有找到清除离线数据缓存,不需要清除！"));
            return;
        }
        // Back to a failing value, since the lookup has just left a positive number in r.
        r = -1;
        intf.InvokeByName(QStringLiteral("AdoExecSQL"), QStringLiteral("DROP DATABASE ") + quotedName(OfflineDBName), false, Var(r));
        tell(r < 0 ? QStringLiteral("清除离线数据缓存失败,请重启后再试！") : QStringLiteral("已成功清除离线数据缓存！"));
    } catch (const EServerError& e) {
        // No local server listening, or the call refused: said as the error it is; the dialog stays.
        AdminMessageBox(QStringLiteral("错误"), e.Text, QStringLiteral("error"));
    }
    local->Close();
}

void ShowFactorySetup()
{
    TfrmFactorySetup f;
    f.exec();
}
