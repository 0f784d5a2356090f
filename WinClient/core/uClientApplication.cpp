#include "uClientApplication.h"
#include "ClientDataSet.h"
#include "uAppServer.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include <QDebug>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>
#include <QTranslator>

namespace {

int g_count = 0;
bool g_showing = false;

// The database's phrases a user meets in a typed or generated SQL text, in Chinese; anything
// else stays as the server gave it.
QString chineseServerText(const QString& Text)
{
    struct Phrase
    {
        const char* Pattern;
        const char* Chinese;
    };
    static const Phrase phrases[] = {
        {R"(no such column:\s*(.+))", "列名“%1”无效。"},
        {R"(no such table:\s*(.+))", "对象名“%1”无效。"},
        {R"(no such function:\s*(.+))", "函数“%1”不存在。"},
        {R"(near \"(.*)\":\s*syntax error)", "“%1”附近有语法错误。"},
        {R"(incomplete input)", "SQL语句不完整。"},
        {R"(ambiguous column name:\s*(.+))", "列名“%1”不明确。"},
        {R"(UNIQUE constraint failed:\s*(.+))", "违反唯一约束：%1。"},
        {R"(NOT NULL constraint failed:\s*(.+))", "不能将空值插入列：%1。"},
        {R"(attempt to write a readonly database)", "只读连接不能修改数据。"},
        {R"(database is locked)", "数据库正被其他操作锁定，请稍后再试。"},
    };
    for (const Phrase& p : phrases) {
        const QRegularExpression re(QString::fromUtf8(p.Pattern), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(Text);
        if (!m.hasMatch())
            continue;
        QString out = QString::fromUtf8(p.Chinese);
        if (re.captureCount() > 0)
            out = out.arg(m.captured(1).trimmed());
        return out;
    }
    return Text;
}

void appendToLog(const QString& Line)
{
    qWarning().noquote() << "uncaught error:" << Line;
    QFile f(GetExeDir() + QStringLiteral("Error.log"));
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream(&f) << seam::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << ' ' << Line << '\n';
}

// Qt's texts of its standard buttons and of its own message and file dialogs, in Chinese.
class TChineseStandardTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* Context, const char* Source, const char* Disambiguation, int n) const override
    {
        Q_UNUSED(Disambiguation);
        Q_UNUSED(n);
        static const QHash<QByteArray, QString> texts{
            {"OK", QStringLiteral("确定")},           {"Cancel", QStringLiteral("取消")},
            {"&Yes", QStringLiteral("是(&Y)")},       {"&No", QStringLiteral("否(&N)")},
            {"Yes to &All", QStringLiteral("全部是(&A)")}, {"N&o to All", QStringLiteral("全部否(&O)")},
            {"Yes", QStringLiteral("是")},            {"No", QStringLiteral("否")},
            {"Save", QStringLiteral("保存")},         {"Save All", QStringLiteral("全部保存")},
            {"Open", QStringLiteral("打开")},         {"Close", QStringLiteral("关闭")},
            {"Abort", QStringLiteral("中止")},        {"Retry", QStringLiteral("重试")},
            {"Ignore", QStringLiteral("忽略")},       {"Discard", QStringLiteral("放弃")},
            {"Don't Save", QStringLiteral("不保存")}, {"Close without Saving", QStringLiteral("不保存关闭")},
            {"Help", QStringLiteral("帮助")},         {"Apply", QStringLiteral("应用")},
            {"Reset", QStringLiteral("重置")},        {"Restore Defaults", QStringLiteral("恢复默认")},
            {"Show Details...", QStringLiteral("显示详细信息...")}, {"Hide Details...", QStringLiteral("隐藏详细信息...")},
            {"&OK", QStringLiteral("确定(&O)")},      {"&Cancel", QStringLiteral("取消(&C)")},
            {"&Open", QStringLiteral("打开(&O)")},    {"&Close", QStringLiteral("关闭(&C)")},    {"&Save", QStringLiteral("保存(&S)")},
            {"&Choose", QStringLiteral("选择(&C)")},  {"Look in:", QStringLiteral("查找范围：")},
            {"File &name:", QStringLiteral("文件名(&N)：")}, {"Files of type:", QStringLiteral("文件类型：")},
        };
        const QByteArray context(Context);
        if (context != "QPlatformTheme" && context != "QGnomeTheme" && context != "QMessageBox" && context != "QDialogButtonBox" && context != "QFileDialog"
            && context != "QColorDialog" && context != "QFontDialog" && context != "QInputDialog")
            return QString();
        return texts.value(QByteArray(Source));
    }
};

} // namespace

void InstallChineseStandardTexts()
{
    static QTranslator* installed = nullptr;
    if (installed || !QCoreApplication::instance())
        return;
    // Qt's own Chinese texts (the calendar, the file and print dialogs, the edit menus) first; the
    // texts below are asked before them and fill what an older package lacks.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    installed = new TChineseStandardTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
}

void UseChineseLocale()
{
    // Month and day names, the calendar's first day and Qt's own texts in Chinese; numbers keep
    // '.' and no group separators, as every figure of the program is written and read.
    QLocale zh(QLocale::Chinese, QLocale::China);
    zh.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(zh);
}

TClientApplication::TClientApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TClientApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        ReportUncaughtError(std::current_exception());
        return true;   // the event counts as handled: nothing else acts on a half-done action
    }
}

QString UncaughtErrorText(const std::exception_ptr& Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const EServerError& e) {
        if (e.Transport)
            return QStringLiteral("与服务器的连接中断：") + chineseServerText(e.Text);
        return QStringLiteral("服务器返回错误：") + chineseServerText(e.Text);
    } catch (const EDatabaseError& e) {
        return QStringLiteral("数据集错误：") + QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        return QStringLiteral("程序错误：") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("程序错误：未知的异常。");
    }
}

void ReportUncaughtError(const std::exception_ptr& Error)
{
    ++g_count;
    const QString text = UncaughtErrorText(Error);
    appendToLog(text);
    // An error raised while its message is up (a timer that fails again) is only logged: boxes
    // stacking up would hide the window the user needs to stop it.
    if (g_showing)
        return;
    g_showing = true;
    try {
        ShowMsg(QStringLiteral("错误"), text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    } catch (...) {
        appendToLog(QStringLiteral("the message of the error could not be shown"));
    }
    g_showing = false;
}

int UncaughtErrorCount() { return g_count; }
