// Every table code the client's SQL texts name (AAAA followed by three letters, in the sources of
// WinClient) is a table or view of a fresh account set, or a table function the server registers
// at start: a text naming anything else fails on the first user with "no such table".
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Tables the client looks for before it reads them, because another package creates them.
const QMap<QString, QString> kOptional{
    {QStringLiteral("AAAAAHR"), QStringLiteral("the finance package's vouchers: the client asks sysobjects first")},
    {QStringLiteral("AAAAAEQ"), QStringLiteral("collect-and-pay lots: named only as the batch method's table argument, "
                                               "which answers no batches until that stock is kept")},
    {QStringLiteral("AAAAANR"), QStringLiteral("the colour-and-size distribution's table argument: the method reads the query id "
                                               "out of it, no SQL names it")},
};

} // namespace

TEST(ClientSqlTables, EveryTableTheClientNamesExists)
{
    const QString root = qEnvironmentVariable("MERX_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "MERX_SOURCE_DIR names the checkout";
    static const QRegularExpression code(QStringLiteral("\\b(AAAA[A-Z]{3})\\b(\\s*\\()?"));
    QMap<QString, QPair<QString, bool>> named; // code -> (a file naming it, used as a function)
    QDirIterator it(root + QStringLiteral("/WinClient"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/tests/")))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = code.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            auto& entry = named[hit.captured(1)];
            if (entry.first.isEmpty())
                entry.first = path.mid(root.size() + 1);
            entry.second = entry.second || !hit.captured(2).isEmpty();
        }
    }
    ASSERT_GT(files, 100);
    ASSERT_GT(named.size(), 50);

    testkit::TestServer server;   // registers the server's table functions
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    for (auto e = named.cbegin(); e != named.cend(); ++e) {
        const QString& name = e.key();
        if (kOptional.contains(name))
            continue;
        if (db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"), {name})
                .isValid())
            continue;
        // A procedure is run by name ("AAAAAWF 1,2,…").
        if (!e.value().second && tsql::hasProcedure(name))
            continue;
        // A table function becomes its sub-select when the text is translated.
        QString error;
        const QString sql = tsql::translate(QStringLiteral("SELECT * FROM %1('00000')").arg(name), &error);
        const bool function = error.isEmpty() && !sql.contains(name + QLatin1Char('('), Qt::CaseInsensitive)
            && !sql.contains(name + QStringLiteral(" ("), Qt::CaseInsensitive);
        EXPECT_TRUE(e.value().second && function)
            << name.toStdString() << " (named in " << e.value().first.toStdString() << ") is no table, view, table function or procedure";
    }
}
