/*
 * The decisions behind the administration dialogs, written as functions that touch neither the
 * server nor a window. They check and build file names, read the server's backup listing, turn
 * result codes into texts and decide when an automatic backup is due or an old one may go. The
 * current time is passed in by the caller, so the same input gives the same answer. An empty
 * string often carries meaning: no objection to a name, or no text for a code.
 */
#include "uAdminRules.h"
#include "uBaseForm.h"
#include <QRegularExpression>

// Tests for the ASCII digits 0 to 9; full-width digits and an empty text give false.
bool StartsWithDigit(const QString& Text)
{
    return !Text.isEmpty() && Text.at(0) >= u'0' && Text.at(0) <= u'9';
}

// Cuts to a byte limit without splitting a character. With a limit of 5 and three characters of
// two bytes each, the count goes 2, 4, and the third would make 6, so two characters are returned.
QString FirstBytes(const QString& Text, int MaxBytes)
{
    QString out;
    int bytes = 0;
    for (int i = 0; i < Text.size(); ++i) {
        // A surrogate pair is one character of the code page.
        const int n = Text.at(i).isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
        const QString ch = Text.mid(i, n);
        const int w = AnsiByteLength(ch);
        if (bytes + w > MaxBytes)
            break;
        bytes += w;
        out += ch;
        // The loop itself adds 1, so this skips the second half of a surrogate pair.
        i += n - 1;
    }
    return out;
}

// The answer can be a listing or an error code, and the code may arrive as a number or as text.
// Both forms of -201 set Mismatch. A null answer or another number gives an empty listing without
// that mark.
TBackupListing ParseBackupListing(const QVariant& Answer)
{
    TBackupListing l;
    if (Answer.isNull() || !Answer.isValid())
        return l;
    if (Answer.typeId() != QMetaType::QByteArray && Answer.typeId() != QMetaType::QString) {
        l.Mismatch = Answer.toInt() == -201;
        return l;
    }
    const QString text = Answer.typeId() == QMetaType::QByteArray ? QString::fromUtf8(Answer.toByteArray()) : Answer.toString();
    if (text.trimmed() == QLatin1String("-201")) {
        l.Mismatch = true;
        return l;
    }
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        // Splits at the first bar: "a.DB|2024-01-31" becomes the name "a.DB" and the date
        // "2024-01-31". A further bar would stay in the date.
        const qsizetype bar = line.indexOf(u'|');
        // A line without a bar is all date and no name.
        l.Files.append(bar < 0 ? TBackupFile{QString(), line} : TBackupFile{line.left(bar), line.mid(bar + 1)});
    }
    return l;
}

int BackupGridRows(int Files)
{
    // Up to six files give 7 rows; from seven files on there is one row more than files.
    return qMax(7, Files + 1);
}

// Returns the first objection found, or an empty string when the name can be used. Length is
// measured on the untrimmed name, so surrounding blanks count towards the limit, while the
// comparison with listed names ignores them but not upper and lower case.
QString CheckBackupFileName(const QString& Name, const QStringList& Listed)
{
    const QString n = Name.trimmed();
    if (n.isEmpty() || AnsiByteLength(Name) > kMaxBackupNameBytes)
        return QStringLiteral("备份文件名不能为空，长度不能超过50！");
    if (StartsWithDigit(Name))
        return QStringLiteral("备份文件名称不能使用以数字开头的字符串，请重新输入！");
    for (const QString& l : Listed)
        if (l.trimmed() == n)
            return QStringLiteral("录入的备份文件名称重复，请重新输入！");
    return QString();
}

std::pair<QString, QString> BackupResultMessage(int Result)
{
    switch (Result) {
    case 0: return {QStringLiteral("提示"), QStringLiteral("数据库备份成功！")};
    case -1:
        return {QStringLiteral("提示信息"), QStringLiteral("服务器上存在同名的备份文件！\n\r请更换备份文件名称或者在数据恢复功能中删除该备份文件！")};
    case -201:
        return {QStringLiteral("提示信息"), QStringLiteral("你当前连接的服务端和客户端不对应.请关闭所有服务端,再重新启动对应的服务端!")};
    default: return {QStringLiteral("提示"), QStringLiteral("备份账套时发生未知错误，请与开发商联系解决！")};
    }
}

QString RestoreResultMessage(int Result, const QString& FilePath)
{
    switch (Result) {
    case -2: return QStringLiteral("恢复数据库名已存在，请重新录入！");
    case -1: return QStringLiteral("备份文件名(%1)不存在！").arg(FilePath);
    case 0: return QStringLiteral("数据恢复成功，请确定退出！");
    case 3101:
        // The set is open (this session's own set counts): it is never replaced while in use.
        return QStringLiteral("    其他用户正在使用该账套，造成数据恢复失败。%1请让全部用户都退出该账套（包括本机，可先\"更换账套\"登录其他账套）后重试，"
                              "或者恢复为一个新的账套名称！")
            .arg(QStringLiteral("\r"));
    default: return QStringLiteral("恢复数据时发生未知错误，请与开发商联系解决！");
    }
}

QString DeleteBackupMessage(int Result)
{
    switch (Result) {
    case 0: return QStringLiteral("删除备份文件成功！");
    case -201: return QStringLiteral("你当前连接的服务端和客户端不对应.请关闭所有服务端,再重新启动对应的服务端!");
    default: return QStringLiteral("删除备份文件失败，请手工删除！");
    }
}

// Success is worth a message only to the upgrade. Other callers get an empty text, which
// RunSafetyBackup takes as a sign to show nothing.
TShownMessage SafetyBackupMessage(TSafetyCaller Caller, int Result)
{
    switch (Result) {
    case 0:
        if (Caller == TSafetyCaller::Upgrade)
            return {QStringLiteral("提示"), QStringLiteral("数据库备份成功！"), QString()};
        return {};
    case -1: return {QStringLiteral("提示信息"), QStringLiteral("服务器上存在同名的备份文件！\n\r请对原备份文件更名或删除该备份文件！"), QString()};
    case -201: {
        const QString text = QStringLiteral("你当前连接的服务端和客户端不对应.请关闭所有服务端,再从新启动对应的服务端!");
        if (Caller == TSafetyCaller::Recalculation)
            return {QStringLiteral("错误"), text, QStringLiteral("stop")};
        return {QStringLiteral("提示信息"), text, QString()};
    }
    default:
        // The code is shown as an unsigned 16-bit number, so the local -9 for a failed call
        // appears as 65527.
        return {QStringLiteral("错误"),
                QStringLiteral("备份账套时发生未知错误，错误号：%1, 请与开发商联系解决！").arg(quint32(quint16(Result))),
                QStringLiteral("stop")};
    }
}

QString SafetyBackupFileName(const QString& AccountSetName, const QDate& Today)
{
    return AccountSetName + Today.toString(QStringLiteral("yyyyMMdd"));
}

namespace {

QDateTime listedDate(const QString& Text)
{
    const QString t = Text.trimmed();
    // Each format must fit the whole text, so the longer ones are tried before the plain date. A
    // date without a time counts from midnight.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

// Lists the names only; deleting is up to the caller. A limit of 0 or less turns the clean-up off.
// Files without the ".DB" ending that AutoBackupFileName adds, or with an unreadable date, are
// left out and so kept.
QStringList OldBackupsToDelete(const QList<TBackupFile>& Files, const QDateTime& Today, int LimitDays)
{
    QStringList out;
    if (LimitDays <= 0)
        return out;
    for (const TBackupFile& f : Files) {
        if (f.Name.right(3).toUpper() != QLatin1String(".DB"))
            continue;
        const QDateTime d = listedDate(f.Date);
        if (!d.isValid())
            continue;
        // Age is counted in fractions of a day: from midnight on 1 January to noon on 8 January is
        // 7.5, which reaches a limit of 7.
        const double age = double(d.secsTo(Today)) / 86400.0;
        if (age >= LimitDays)
            out << f.Name;
    }
    return out;
}

// Reports separately whether the time of day has come, whether a backup is due and whether the
// stored last date must be reset. An interval of 0 or less leaves the default decision.
TScheduleDecision ScheduledBackupDecision(int Interval, const QString& Time, const QString& Last, const QDateTime& Now)
{
    TScheduleDecision d;
    if (Interval <= 0)
        return d;
    // This compares text, which follows the clock as long as Time is written with two-digit hours,
    // such as "08:30". An empty Time sets no lower bound.
    if (!Time.trimmed().isEmpty() && Time.trimmed() > Now.toString(QStringLiteral("HH:mm")))
        return d;
    d.TimeReached = true;
    if (Last.trimmed().isEmpty()) {
        d.Due = true;
        return d;
    }
    // An unreadable date counts as today.
    QDate last = QDate::fromString(Last.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!last.isValid())
        last = Now.date();
    // With an interval of 3 and a last backup on 1 May, 3 May gives 2 and is not due, while 4 May
    // gives 3 and is. A last date in the future gives a negative number, which asks for a reset
    // instead of a backup.
    const qint64 elapsed = last.daysTo(Now.date());
    if (elapsed < Interval) {
        d.ResetLast = elapsed < 0;
        return d;
    }
    d.Due = true;
    return d;
}

QString AutoBackupFileName(const QString& AccountSetName, const QDateTime& Now)
{
    return AccountSetName + Now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".DB");
}

// Period 1 starts on the last closing date itself, later periods on the day after: "2024-01-31"
// becomes "2024-02-01". Only the first ten characters are read, so a time behind the date is
// dropped. Text that is no date is returned unchanged.
QString MonthCloseStartDate(int Period, const QString& LastClose)
{
    if (Period == 1)
        return LastClose;
    const QDate d = QDate::fromString(LastClose.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : LastClose;
}

QString MonthCloseReason(int Result)
{
    switch (Result) {
    case -23: return QStringLiteral("结存日期小于已过账单据的日期！");
    case -21: return QStringLiteral("一年只能结存12次！");
    case -20: return QStringLiteral("数据库操作失败，请稍后重试！");
    default: return QString();
    }
}

// FileName is given without its extension, which is added here. An empty result means the code has
// no text of its own and the caller must choose one.
QString UpgradeFailureText(int Result, const QString& FileName, const QString& ServerMessage)
{
    switch (Result) {
    case -201:
    case -104: return ServerMessage;
    case -101: return QStringLiteral("SQL Server 注册表错误！");
    case -100: return QStringLiteral("升级的SQL文件") + FileName + QStringLiteral(".ZIP不存在！");
    default: return QString();
    }
}

bool ConsoleReturnsRows(const QString& Text)
{
    return Text.toUpper().contains(QLatin1String("SELECT "));
}

bool ConsoleTextReadsOnly(const QString& Text)
{
    // Comments ahead of the first word do not count.
    static const QRegularExpression lead(QStringLiteral(R"(^(?:\s+|--[^\n]*\n?|/\*.*?\*/)*)"), QRegularExpression::DotMatchesEverythingOption);
    const QString t = Text.mid(lead.match(Text).capturedLength());
    static const QRegularExpression first(QStringLiteral(R"(^(\w+))"));
    const QString word = first.match(t).captured(1).toUpper();
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH");
}

int WorkLogGridRows(int Entries)
{
    // Up to 26 entries give 28 rows; 27 entries give 29.
    return qMax(28, Entries + 2);
}
