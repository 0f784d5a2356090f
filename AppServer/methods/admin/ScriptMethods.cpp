// The database upgrade: the server's own script packages in its data folder ("Data/Upgrade*.ZIP",
// written at server start from this server's schema and version), read with libzip and run by the
// T-SQL layer on the caller's account set, each in the call's one transaction. Only those six
// packages run; nothing a client sends becomes SQL.
#include "AccountSets.h"
#include "MethodRegistry.h"
#include "Schema.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <zip.h>

namespace tarvo {
namespace {

constexpr int kMismatch = -201;
constexpr int kRegistry = -101;   // the account set is not (or no longer) in the server's registry
constexpr int kMissing = -100;    // no such package
constexpr int kFailed = -104;     // unreadable, failing, not a package, or other clients connected

const char* const kPackages[] = {"UpgradeTab", "UpgradeTabRZ", "UpgradeTabMV", "UpgradePro", "UpgradeProRZ", "UpgradeProMV"};

// The procedure the packages call to bring the tables, views and triggers up to this server's
// schema. It runs only inside RunServerScript, on the set that call holds.
thread_local Db* tUpgrading = nullptr;

tsql::Outcome upgradeSchema(sqlite3* handle, const QVariantList&, const tsql::Context&)
{
    tsql::Outcome out;
    if (!tUpgrading || tUpgrading->handle() != handle) {
        out.code = -2;
        out.error = QStringLiteral("tv_upgrade_schema runs only in an upgrade package");
        return out;
    }
    schema::applyAccountSet(*tUpgrading, false);
    return out;
}

// What each package holds, for this server's edition and version.
QByteArray packageText(const char* name, const QString& version)
{
    const QByteArray n(name);
    if (n == "UpgradeTab" || n == "UpgradePro")
        return "-- The tables, columns, views and triggers of this server's schema; rows are kept.\nEXEC tv_upgrade_schema\n";
    if (n.endsWith("RZ"))
        return "-- The car-repair tables are part of the common schema: nothing of their own.\n";
    const QString setting = n == "UpgradeTabMV" ? QStringLiteral("TabVersion") : QStringLiteral("ProVersion");
    return QStringLiteral("-- The version the account set now has.\nUPDATE AAAAAFH SET Value = '%1' WHERE Name = '%2'\n")
        .arg(version, setting)
        .toUtf8();
}

bool writePackage(const QString& path, const char* name, const QByteArray& text)
{
    const QString temp = path + QStringLiteral(".part");
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    zip_source_t* src = zip_source_buffer(z, text.constData(), zip_uint64_t(text.size()), 0);
    if (!src || zip_file_add(z, (QByteArray(name) + ".sql").constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
        if (src)
            zip_source_free(src);
        zip_discard(z);
        return false;
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    // like every other file of the data folder, the server's user's alone
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
    return QFile::rename(temp, path);
}

// The SQL a package holds: its ".sql" entries in name order, one text. False when it cannot be read.
bool readPackage(const QString& path, QString* text)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        return false;
    QMap<QString, QByteArray> entries;
    bool ok = true;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            ok = false;
            break;
        }
        const QString entry = QString::fromUtf8(st.name);
        if (!entry.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
            continue;
        if (st.size > 64u * 1024u * 1024u) {
            ok = false;
            break;
        }
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        QByteArray data(qsizetype(st.size), '\0');
        ok = f && zip_fread(f, data.data(), st.size) == zip_int64_t(st.size);
        if (f)
            zip_fclose(f);
        entries.insert(entry, data);
    }
    zip_discard(z);
    if (!ok || entries.isEmpty())
        return false;
    QStringList parts;
    for (const QByteArray& d : entries)
        parts << QString::fromUtf8(d);
    *text = parts.join(QLatin1Char('\n'));
    return true;
}

bool hasStatements(const QString& text)
{
    static const QRegularExpression comments(QStringLiteral("--[^\n]*|/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    return !QString(text).remove(comments).trimmed().isEmpty();
}

// RunServerScript (EditionCode, Folder, FileName, Extension, var Result, var Message): runs the
// upgrade package FileName.Extension of the folder "Data" on the caller's account set: 0 done;
// -201 another edition; -101 the set is not in the registry; -100 no such package; -104 with a
// text: not an upgrade package, unreadable, its SQL failed (nothing of it stays), or other
// clients have the set open.
void runServerScript(MethodCall& c)
{
    Session& s = c.session;
    const ServerConfig& cfg = s.config();
    auto answer = [&](int code, const QString& message) {
        c.setResult(code);
        c.set(5, message);
    };
    if (c.text(0).trimmed().compare(cfg.edition, Qt::CaseInsensitive) != 0) {
        answer(kMismatch, QStringLiteral("服务端的版本是%1，与客户端不对应！").arg(cfg.edition));
        return;
    }
    const QString name = c.text(2).trimmed();
    bool known = false;
    for (const char* p : kPackages)
        known = known || name.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    if (c.text(1).trimmed().compare(QLatin1String("Data"), Qt::CaseInsensitive) != 0 || !known
        || c.text(3).trimmed().compare(QLatin1String("ZIP"), Qt::CaseInsensitive) != 0) {
        answer(kFailed, QStringLiteral("%1.%2不是本服务端的升级包！").arg(name, c.text(3).trimmed()));
        return;
    }
    if (!accountsets::exists(cfg, s.database())) {
        answer(kRegistry, QStringLiteral("账套[%1]不在服务端的账套登记中！").arg(s.database()));
        return;
    }
    if (accountsets::useCount(s.database()) > 1) {
        answer(kFailed, QStringLiteral("还有其他客户端连接着该账套，请关闭所有其他客户端后再升级！"));
        return;
    }
    QString path;
    for (const QFileInfo& f : QDir(QDir(cfg.dataDir).filePath(QStringLiteral("Data"))).entryInfoList(QDir::Files))
        if (f.fileName().compare(name + QStringLiteral(".ZIP"), Qt::CaseInsensitive) == 0)
            path = f.absoluteFilePath();
    if (path.isEmpty()) {
        answer(kMissing, QStringLiteral("升级的SQL文件%1.ZIP不存在！").arg(name));
        return;
    }
    QString text;
    if (!readPackage(path, &text)) {
        answer(kFailed, QStringLiteral("升级包%1.ZIP无法读取！").arg(name));
        return;
    }
    if (!hasStatements(text)) {
        answer(0, QString());
        return;
    }
    tsql::Context ctx;
    ctx.operatorId = s.operatorId();
    ctx.companyId = s.companyId();
    tUpgrading = &s.db();
    tsql::Outcome out;
    try {
        out = tsql::run(s.db().handle(), text, ctx);
    } catch (const std::exception& e) {
        out.code = -2;
        out.error = QString::fromUtf8(e.what());
    }
    tUpgrading = nullptr;
    if (out.code == -2) {
        qWarning().noquote() << "RunServerScript" << name << "on" << s.database() << ":" << out.error;
        answer(kFailed, QStringLiteral("执行升级包%1.ZIP时出错：%2").arg(name, out.error));
        return;
    }
    answer(0, QString());
}

} // namespace

void writeUpgradePackages(const ServerConfig& cfg)
{
    const QString folder = QDir(cfg.dataDir).filePath(QStringLiteral("Data"));
    QDir().mkpath(folder);
    // A package already there is the administrator's to replace; only missing ones are written.
    for (const char* p : kPackages) {
        const QString path = QDir(folder).filePath(QLatin1String(p) + QStringLiteral(".ZIP"));
        if (!QFile::exists(path) && !writePackage(path, p, packageText(p, cfg.edition + cfg.version)))
            qWarning().noquote() << "could not write the upgrade package" << path;
    }
}

void registerScriptMethods(MethodRegistry& r)
{
    tsql::registerProcedure(QStringLiteral("tv_upgrade_schema"), upgradeSchema);
    r.add(disp::RunServerScript, NeedsDatabase | Writes, runServerScript, 4);
    r.openToAll(disp::RunServerScript, "runs one of the server's own upgrade packages on the caller's account set, as the program does after a login");
}

} // namespace tarvo
