// tarvo-sql: runs a T-SQL text (argument or standard input) on an SQLite database file through
// the T-SQL layer and prints the rows tab-separated under a header, or the error.
#include "Packet.h"
#include "MasterDataTables.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <sqlite3.h>

// Turns command-line arguments into one run of a T-SQL text. The arguments are parsed first, then
// the text is taken from them or from standard input; a translation is printed without opening a
// database, while a run opens the file, installs the layer's functions and attaches the master
// file before executing. Results arrive as a packet that is decoded and printed by row. Exit code
// 0 is success, 1 a failed open, translation or text, and 2 wrong usage or unreadable input.
static void usage()
{
    std::fputs("usage: tarvo-sql [--master FILE] [--create] [--translate] [--operator ID] [--company ID] [--read-only] DATABASE [TEXT]\n"
               "  --create makes DATABASE when it does not exist.\n"
               "  TEXT defaults to standard input. --translate prints the SQLite translation instead of running it.\n",
               stderr);
}

// A cell on one line of the tab-separated output.
static QString cell(const QVariant& v, const QString& type)
{
    QString s = tsql::displayText(v, type);
    // A tab or line break inside a value would read as a new column or row, so each becomes one
    // blank.
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString master, dbPath, text;
    bool translateOnly = false, haveText = false, create = false;
    tsql::Context ctx;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the argument after an option and moves i past it, so the loop does not see the
        // value again as a database path or text.
        auto value = [&]() {
            if (i + 1 >= args.size()) {
                usage();
                std::exit(2);
            }
            return args[++i];
        };
        if (a == QLatin1String("--master"))
            master = value();
        else if (a == QLatin1String("--create"))
            create = true;
        else if (a == QLatin1String("--translate"))
            translateOnly = true;
        else if (a == QLatin1String("--operator"))
            ctx.operatorId = value();
        else if (a == QLatin1String("--company"))
            ctx.companyId = value();
        else if (a == QLatin1String("--read-only"))
            ctx.readOnly = true;
        else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage();
            return 0;
        } else if (dbPath.isEmpty() && !translateOnly)
            dbPath = a;
        else if (!haveText) {
            // The first free argument is the database and the second the text, but once
            // --translate has been seen no database is expected and the first one is the text.
            text = a;
            haveText = true;
        } else {
            usage();
            return 2;
        }
    }
    // Tests the flag, not the string, so an empty TEXT argument does not make the program wait on
    // standard input.
    if (!haveText) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            std::fputs("cannot read standard input\n", stderr);
            return 2;
        }
        text = QString::fromUtf8(in.readAll());
    }
    QTextStream out(stdout);
    // The client's texts name the server's master-data table functions.
    tarvo::registerMasterDataTableFunctions();
    if (translateOnly) {
        QString err;
        const QString t = tsql::translate(text, &err);
        if (t.isEmpty()) {
            std::fprintf(stderr, "error: %s\n", err.toUtf8().constData());
            return 1;
        }
        out << t;
        return 0;
    }
    if (dbPath.isEmpty()) {
        usage();
        return 2;
    }
    tarvo::Db db;
    try {
        db.open(dbPath, create);
        tsql::installFunctions(db.handle());
        // The schema name Master is what lets a text name its tables as
        // Master.dbo.UploadAppServer; binding the path means a quote in it needs no escaping.
        if (!master.isEmpty())
            db.run(QStringLiteral("ATTACH DATABASE ? AS Master"), {master});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    const tsql::Outcome r = tsql::run(db.handle(), text, ctx);
    if (r.code == -2) {
        std::fprintf(stderr, "error: %s\n", r.error.toUtf8().constData());
        return 1;
    }
    // Decided by hasRows, not by the row count, so a query that finds nothing still prints its
    // header and "(0 rows)".
    if (r.hasRows) {
        const wire::PacketData p = wire::decodePacket(r.packet);
        QStringList head;
        for (const auto& f : p.fields)
            head << f.name;
        out << head.join(QLatin1Char('\t')) << '\n';
        const int n = int(p.fields.size());
        for (int row = 0; row < p.rowCount; ++row) {
            QStringList cells;
            // Cells lie in one flat list, row after row: with 4 columns, row 1, column 2 is index
            // 1 * 4 + 2 = 6. value(c) gives an empty type where the list has no entry.
            for (int c = 0; c < n; ++c)
                cells << cell(p.cell(size_t(row) * n + c), r.types.value(c));
            out << cells.join(QLatin1Char('\t')) << '\n';
        }
        out << "(" << p.rowCount << " rows)\n";
    } else {
        out << "(" << r.changes << " rows changed)\n";
    }
    return 0;
}
