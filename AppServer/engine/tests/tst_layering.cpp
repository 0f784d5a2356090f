// The engine's domains depend one way. Each domain folder may include the headers of the domains
// listed before it in the engine's CMakeLists.txt and of the layers under the engine (db, sql,
// schema, session, common), never a higher domain's and never the method families or the network
// layer above the engine. The build already refuses a higher domain's header (its folder is not
// on the include path); this check names every such include, a relative path included, so the
// rule holds whatever the include paths are. It runs on the real tree, and on a small tree made
// here with one include of each kind that must be refused.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList domainOrder() { return QString::fromLatin1(TARVO_ENGINE_DOMAINS).split(QLatin1Char(',')); }

// Header file name -> the folder that holds it, for every header under `root` (a folder of the
// server: its engine domains, methods/ and net/).
QHash<QString, QString> headerOwners(const QString& serverRoot, const QStringList& domains)
{
    QHash<QString, QString> owner;
    auto scan = [&](const QString& folder, const QString& name) {
        QDirIterator it(folder, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            owner.insert(QFileInfo(it.next()).fileName(), name);
    };
    for (const QString& d : domains)
        scan(serverRoot + QStringLiteral("/engine/") + d, d);
    scan(serverRoot + QStringLiteral("/methods"), QStringLiteral("methods"));
    scan(serverRoot + QStringLiteral("/net"), QStringLiteral("net"));
    return owner;
}

// "domain/File.cpp includes Header.h of higher" for every include that runs against the order.
QStringList layeringFaults(const QString& serverRoot, const QStringList& domains)
{
    const QHash<QString, QString> owner = headerOwners(serverRoot, domains);
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"), QRegularExpression::MultilineOption);
    QStringList faults;
    for (qsizetype level = 0; level < domains.size(); ++level) {
        const QString folder = serverRoot + QStringLiteral("/engine/") + domains[level];
        QDirIterator it(folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.contains(QStringLiteral("/tests/")))
                continue;   // a domain's tests may use whatever the whole server offers
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString header = QFileInfo(m.next().captured(1)).fileName();
                const QString of = owner.value(header);
                if (of.isEmpty())
                    continue;   // a lower layer's, Qt's or the system's
                const qsizetype at = domains.indexOf(of);
                if (at < 0 || at > level)
                    faults << QStringLiteral("%1/%2 includes %3 of %4").arg(domains[level], QFileInfo(file).fileName(), header, of);
            }
        }
    }
    faults.sort();
    return faults;
}

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(Layering, EveryDomainIncludesOnlyTheDomainsBelowIt)
{
    const QStringList domains = domainOrder();
    ASSERT_GE(domains.size(), 10);
    const QString server = qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/AppServer");
    // The order names real folders, the bill store and posting among them, below the queries.
    for (const QString& d : {QStringLiteral("billbase"), QStringLiteral("bills"), QStringLiteral("posting"), QStringLiteral("queries")})
        ASSERT_TRUE(domains.contains(d)) << d.toStdString();
    EXPECT_LT(domains.indexOf(QStringLiteral("bills")), domains.indexOf(QStringLiteral("queries")));
    EXPECT_LT(domains.indexOf(QStringLiteral("posting")), domains.indexOf(QStringLiteral("queries")));
    EXPECT_TRUE(QFileInfo::exists(server + QStringLiteral("/engine/posting/Posting.h")));
    EXPECT_TRUE(QFileInfo::exists(server + QStringLiteral("/engine/bills/BillStore.h")));
    // No rule file is left outside a domain.
    QDir top(server + QStringLiteral("/engine"));
    EXPECT_TRUE(top.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files).isEmpty());
    for (const QString& sub : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(sub == QLatin1String("tests") || domains.contains(sub)) << sub.toStdString() << " is in no domain list";

    const QStringList faults = layeringFaults(server, domains);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(Layering, AnIncludeThatRunsBackUpIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString s = dir.path();
    const QStringList domains{QStringLiteral("low"), QStringLiteral("mid"), QStringLiteral("high")};
    write(s + QStringLiteral("/engine/low/Low.h"), "#pragma once\n#include \"TarvoDb.h\"\n#include <QString>\n");
    write(s + QStringLiteral("/engine/low/Low.cpp"), "#include \"Low.h\"\n#include   \"../high/High.h\"\n");
    write(s + QStringLiteral("/engine/mid/Mid.h"), "#pragma once\n#include \"Low.h\"\n");
    write(s + QStringLiteral("/engine/mid/Mid.cpp"), "#include \"Mid.h\"\n#include \"Calls.h\"\n");
    write(s + QStringLiteral("/engine/mid/tests/tst_mid.cpp"), "#include \"High.h\"\n#include \"Calls.h\"\n");
    write(s + QStringLiteral("/engine/high/High.h"), "#pragma once\n#include \"Mid.h\"\n#include \"Low.h\"\n# include \"Socket.h\"\n");
    write(s + QStringLiteral("/methods/bills/Calls.h"), "#pragma once\n");
    write(s + QStringLiteral("/net/Socket.h"), "#pragma once\n");
    EXPECT_EQ(layeringFaults(s, domains), (QStringList{QStringLiteral("high/High.h includes Socket.h of net"),
                                                       QStringLiteral("low/Low.cpp includes High.h of high"),
                                                       QStringLiteral("mid/Mid.cpp includes Calls.h of methods")}));
}

} // namespace
