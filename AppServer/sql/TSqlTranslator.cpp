/*
 * Turns a T-SQL batch into a list of steps holding SQLite text. translateProgram tokenizes the
 * text, and a Translator pairs its parentheses, cuts it into statements and rewrites token ranges
 * [b, e). Expressions pass from walk through run and operand to function, carrying a type upward
 * that decides conversions, collations and which operator is written. Column types learned from
 * CREATE TABLE and SELECT … INTO serve the later statements of the same text. Errors travel as
 * TranslateError up to translateProgram. The function registry and the translation cache are
 * shared between threads under locks, while the token, match and piece buffers belong to one
 * thread.
 */
#include "TSqlTranslator.h"
#include "TSqlTokenizer.h"
#include "TSqlTypes.h"
#include "TarvoDb.h"
#include <QHash>
#include <QReadWriteLock>
#include <QSet>
#include <QVarLengthArray>
#include <array>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace tsql {

namespace {

// Carries a translation error from any depth of the recursive methods to translateProgram, which
// turns it into *error and a null result. The message is held as UTF-8 and read back with
// fromStdString.
struct TranslateError : std::runtime_error
{
    explicit TranslateError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// Being noreturn, it may stand as the last statement of a method that returns a value, and code
// after a failed check can rely on the check.
[[noreturn]] void fail(const QString& m)
{
    throw TranslateError(m);
}

// The coarse type kept beside SqlType. It decides whether + is written as addition or as ||, and
// whether a literal needs a collation; Unknown leaves the choice of + to tsql_add at run time.
enum class Ty { Unknown, Text, Num, Null };

// A deep copy: token texts point into the source text, which a Program outlives.
QString own(const QString& s)
{
    // The constructor from pointer and size copies the characters. Plain assignment of a QString
    // made with fromRawData would go on pointing into the source text.
    return QString(s.constData(), s.size());
}

// Writes a name as a SQLite quoted identifier, with inner quotes doubled: a"b becomes "a""b".
// Quoting is also what lets names such as #temp through.
QString quoteName(const QString& n)
{
    QString s = n;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Table functions known to the layer.
struct Registry
{
    // Taken for reading by lookupTableFunction in any translating thread and for writing by
    // registerTableFunction.
    QReadWriteLock lock;
    // Keyed by the name in upper case; registerTableFunction converts the name and lookups must
    // pass it in that form.
    QHash<QString, TableFunctionDef> functions;
};

// A function-local static is built on first use, and C++ makes that safe between threads, so
// registration may run during the start of the program.
Registry& registry()
{
    static Registry r;
    return r;
}

// The lookup is case-sensitive and gives null for an unknown tag, which placeholder turns into an
// error.
const char* viewForTag(const QString& tag)
{
    // Filled once and only read afterwards, so threads share it without a lock.
    static const QHash<QString, const char*> m = {
        {"BILL_DRAFT", "v_draft"}, {"BILL_ORDER", "v_order"}, {"BILL_RETAIL", "v_retail"},
        {"BILL_SALE", "v_sale"},   {"BILL_BUY", "v_buy"},     {"BILL_STOCK", "v_stock"},
        {"BILL_ACC", "v_acc"},     {"BILL_ALL", "v_all"}};
    auto it = m.find(tag);
    return it == m.end() ? nullptr : it.value();
}

// Stands in for sysobjects. %1 takes a schema prefix such as Master. or nothing. The schema row's
// rowid serves as id, the same value that kSysColumns gives, so joins on id between the two keep
// working. The text has no alias of its own; tableRef adds one where the query has none.
const char* kSysObjects =
    "(SELECT rowid AS id, name AS name, CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'X' END AS xtype, "
    "CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'X' END AS type, 0 AS uid, 0 AS parent_obj "
    "FROM %1sqlite_schema WHERE type IN ('table','view'))";

const char* kSysColumns =
    "(SELECT o.rowid AS id, p.name AS name, p.cid + 1 AS colid, tsql_xtype(p.type) AS xtype, "
    "tsql_xtype(p.type) AS xusertype, tsql_collength(p.type) AS length, tsql_collength(p.type) AS prec, "
    "CASE WHEN p.pk = 1 AND upper(p.type) = 'INTEGER' THEN 1 END AS autoval, "
    "CASE WHEN p.\"notnull\" THEN 0 ELSE 1 END AS isnullable "
    "FROM %1sqlite_schema o, pragma_table_info(o.name) p WHERE o.type IN ('table','view'))";

// How the older, coarse typing sees a SQL Server type.
Ty coarse(const SqlType& st)
{
    // Null is kept apart from Unknown, because NULL beside another type takes that type whereas an
    // unknown type spoils the result.
    if (st.kind == SqlType::Null)
        return Ty::Null;
    // A date counts as text here, in line with the Ty::Text that function gives GETDATE and
    // DATEADD.
    if (st.text() || st.kind == SqlType::DateTime)
        return Ty::Text;
    if (st.number())
        return Ty::Num;
    return Ty::Unknown;
}

// One piece of the text that walk assembles: either a whole operand or arithmetic expression with
// its type, or a boundary between two of them. caseExpr uses the same struct for the parts of a
// CASE and gives boundary another meaning there.
struct Run
{
    QString text;
    Ty ty = Ty::Unknown;
    // Unknown when the type cannot be told; the comparisons in walk then add no conversion.
    SqlType st;              // SQL Server's type, where the translator knows it
    // A column brings its declared collation into a comparison, so no COLLATE is added beside it.
    // Wrapping the text in a function call must reset this.
    bool column = false;     // a plain column reference
    bool boundary = false;   // a keyword or non-arithmetic operator
    QString word;            // boundary: its text
};

// Translates one token list. Methods work on half-open index ranges, and those with an int* next
// report the first token they did not use. The m_last… fields are results of the latest SELECT and
// must be read before another one is translated; the other m_… fields are requests to the next
// one, which takes and clears them at its start.
class Translator
{
public:
    // Pairs all parentheses before any translation, so that later code can jump over a group with
    // match[j]. For the tokens ( a ( b ) ) it sets match[0] = 5 and match[2] = 4, and the reverse
    // entries as well. The token list is held by reference and must outlive the object.
    Translator(const std::vector<Token>& toks, Program* prog, const Catalog* catalog) : t(toks), p(prog), cat(catalog)
    {
        // The vector is kept from text to text and still holds the previous pairs, so it is reset
        // for the full new length.
        match.assign(t.size(), -1);
        std::vector<int> stack;
        stack.reserve(32);
        for (int i = 0; i < int(t.size()); ++i) {
            // Only operator tokens count: a parenthesis inside a string or a quoted name is part
            // of another kind of token.
            if (t[i].kind != Tok::Op || t[i].text.size() != 1)
                continue;
            const char16_t c = t[i].text.front().unicode();
            if (c == u'(')
                stack.push_back(i);
            else if (c == u')') {
                if (stack.empty())
                    fail(QStringLiteral("unbalanced ')' at offset %1").arg(t[i].pos));
                match[stack.back()] = i;
                match[i] = stack.back();
                stack.pop_back();
            }
        }
        // Past this point each "(" token has a partner, which is why the methods below use match
        // without testing for -1.
        if (!stack.empty())
            fail(QStringLiteral("unbalanced '(' at offset %1").arg(t[stack.back()].pos));
    }

    // Translates the whole text in order. Stray semicolons and GO lines are passed over between
    // statements and produce no step.
    std::vector<Step> batch()
    {
        std::vector<Step> out;
        int i = 0;
        const int e = int(t.size());
        bool first = true;
        while (i < e) {
            if (t[i].op(";") || t[i].kind == Tok::Go) {
                ++i;
                continue;
            }
            // statement moves i past what it used. The flag tells it that it stands at the very
            // start, where a procedure may be called without EXEC.
            out.push_back(statement(i, e, &i, first));
            first = false;
        }
        return out;
    }

private:
    // A reference into the caller's buffer; in translateProgram that is the per-thread token list,
    // which is cleared after the translation.
    const std::vector<Token>& t;
    // Written by tableRef, which notes the names of the table functions used; the steps themselves
    // are returned by batch.
    Program* p;
    // May be null. columnType then knows just the columns that this text itself has created.
    const Catalog* cat;
    // Keyed by the upper-case column name alone, without its table, so a later definition of the
    // same name replaces the earlier type.
    QHash<QString, SqlType> local;    // columns of the tables this text creates (#temp, SELECT … INTO)
    SqlType m_lastType;               // the first column's type of the SELECT just translated
    QVarLengthArray<SqlType, 24> m_lastTypes;   // the types of its columns
    // Because this is one buffer per thread, two Translators must not be at work in the same
    // thread at once: the second would overwrite the first one's pairs.
    std::vector<int>& match = matchBuffer();   // kept per thread, like the tokens
    // Raised and lowered by Nest, and also the index of the buffer that walk uses, so the limit in
    // Nest and the size of walk's pool belong together.
    int depth = 0;
    bool m_lastSingle = false;    // the SELECT just translated gives at most one row
    bool m_setOperand = false;    // the next operand follows IN, EXISTS, ANY, ALL or SOME
    bool m_wantSingle = false;    // the next SELECT is a value: find whether it gives one row at most
    // Points at a local array of selectText and is valid for the selectCore call that follows
    // directly.
    const QVarLengthArray<SqlType, 24>* m_unionTo = nullptr;   // the next SELECT term: columns to convert for its UNION
    // Points at the column list inside insertStmt; null means that the rows are not stored.
    const QList<SqlType>* m_storeInto = nullptr;                // the next SELECT's rows go into columns of these types

    static std::vector<int>& matchBuffer()
    {
        thread_local std::vector<int> m;
        return m;
    }

    // Nesting beyond any real statement is refused before it can exhaust the thread's stack.
    struct Nest
    {
        // statement, selectText, walk and operand each count a level, so one pair of parentheses
        // uses more than one. Level 201 is refused, which keeps depth within walk's pool of 202.
        // When fail throws here the destructor does not run and depth stays raised; that does no
        // harm because the Translator is given up with the exception.
        explicit Nest(int& d) : depth(d)
        {
            if (++depth > 200)
                fail(QStringLiteral("the text is nested too deeply"));
        }
        ~Nest() { --depth; }
        int& depth;
    };

    bool isKw(int i) const { return i < int(t.size()) && t[i].keyword(); }
    // The index is tested against the whole text, not against the caller's range, so looking ahead
    // is allowed at the end but may see a token that lies beyond e.
    template<size_t N>
    bool isWord(int i, const char (&u)[N]) const { return i < int(t.size()) && t[i].is(u); }
    template<size_t N>
    bool isOp(int i, const char (&o)[N]) const { return i < int(t.size()) && t[i].op(o); }
    // Describes a place for an error message by the token's text and its offset in the source.
    QString near(int i) const
    {
        // Callers pass the index after the last token when something is missing, so the end needs
        // its own wording.
        if (i >= int(t.size()))
            return QStringLiteral("at the end of the text");
        return QStringLiteral("near '%1' (offset %2)").arg(t[i].kind == Tok::Name ? t[i].text : t[i].text, QString::number(t[i].pos));
    }

    // ---------- statements ----------

    int stmtEnd(int i, int e, const QString& kind) const
    {
        // Finds the exclusive end of the statement at i, needed because T-SQL does not require
        // semicolons. It stops at the first top-level token that cannot belong to a statement of
        // this kind, given by its upper-case first word: in SELECT 1 SELECT 2 the first statement
        // ends at token 2. Without such a token the statement runs to e.
        int caseDepth = 0;
        bool seenSet = false, seenSelect = false;
        // Starts after the statement's own first word, which would otherwise end it at once.
        for (int j = i + 1; j < e; ++j) {
            const Token& k = t[j];
            if (k.op("(")) {
                // A group is skipped whole, so the SELECT of a sub-query does not end the
                // statement around it.
                j = match[j];
                continue;
            }
            if (k.op(";") || k.kind == Tok::Go)
                return j;
            if (k.kind != Tok::Word)
                continue;
            const QString& u = k.upper();
            if (eqAscii(u, "CASE")) {
                ++caseDepth;
            } else if (eqAscii(u, "END")) {
                // An END closes an open CASE first; with none open it belongs to an enclosing
                // BEGIN and ends the statement.
                if (caseDepth > 0)
                    --caseDepth;
                else
                    return j;
            } else if (eqAscii(u, "ELSE")) {
                // Outside a CASE, an ELSE belongs to an enclosing IF, whose branch in statement
                // looks for it.
                if (caseDepth == 0)
                    return j;
            } else if (eqAscii(u, "VALUES")) {
                // VALUES counts as the row source of an INSERT, so in INSERT t VALUES (1) SELECT 2
                // the SELECT begins a new statement.
                seenSelect = true;
            } else if (eqAscii(u, "SELECT")) {
                // A SELECT after a set operator continues the same query. The index is valid
                // because j starts at i + 1.
                const Token& pr = t[j - 1];
                if (pr.is("UNION") || pr.is("ALL") || pr.is("EXCEPT") || pr.is("INTERSECT"))
                    continue;
                // INSERT … SELECT and CREATE … AS SELECT own their SELECT; after CREATE TABLE #t (…)
                // a SELECT on the next line is a statement of its own
                if (((eqAscii(kind, "INSERT") && !seenSelect) || (eqAscii(kind, "CREATE") && t[j - 1].is("AS")))) {
                    seenSelect = true;
                    continue;
                }
                return j;
            } else if (eqAscii(u, "SET")) {
                // The first SET is the UPDATE's own clause; a second one begins a statement such
                // as SET NOCOUNT ON.
                if (eqAscii(kind, "UPDATE") && !seenSet) {
                    seenSet = true;
                    continue;
                }
                return j;
            } else if (k.flags & StatementWord) {
                // In a foreign key, ON DELETE and ON UPDATE are clauses of CREATE and not new
                // statements.
                if (eqAscii(kind, "CREATE") && (eqAscii(u, "DELETE") || eqAscii(u, "UPDATE")) && t[j - 1].is("ON"))
                    continue;
                return j;
            }
        }
        return e;
    }

    Step sqlStep(const QString& s)
    {
        // The text may still point into the source, as walk and nameChain return token texts
        // directly; the copy lets the step live on in a cached program.
        Step st;
        st.kind = Step::Sql;
        st.sql = own(s);
        return st;
    }

    Step statement(int i, int e, int* next, bool firstInBatch)
    {
        // Translates the one statement at i and stores the index after it in *next. Statements
        // that SQLite does not need come back as a default Step. BEGIN and IF call this method
        // again for their bodies, which is what Nest counts here.
        Nest nest(depth);
        const Token& k = t[i];
        if (k.kind != Tok::Word) {
            // A bracketed or quoted name at the very start is a procedure call without EXEC, as in
            // [proc] 1.
            if (k.kind == Tok::Name && firstInBatch)
                return execCall(i, e, next, i);
            fail(QStringLiteral("a statement cannot begin %1").arg(near(i)));
        }
        const QString& u = k.upper();
        if (eqAscii(u, "BEGIN")) {
            // BEGIN TRAN produces nothing to run. An optional transaction name is passed over,
            // unless the word begins a statement: BEGIN TRAN t1 UPDATE … skips t1, while BEGIN
            // TRAN UPDATE … leaves UPDATE to be translated next.
            if (isWord(i + 1, "TRAN") || isWord(i + 1, "TRANSACTION")) {
                int j = i + 2;
                if (j < e && (t[j].kind == Tok::Word || t[j].kind == Tok::Name) && !(t[j].flags & StatementWord))
                    ++j;
                *next = j;
                return Step();
            }
            Step b;
            b.kind = Step::Block;
            int j = i + 1;
            // Collects statements up to the END of this block. Inner blocks take their own END in
            // the recursive call, and a plain inner statement stops before it through stmtEnd.
            while (true) {
                if (j >= e)
                    fail(QStringLiteral("BEGIN without END"));
                if (t[j].op(";") || t[j].kind == Tok::Go) {
                    ++j;
                    continue;
                }
                if (t[j].is("END")) {
                    ++j;
                    break;
                }
                b.body.push_back(statement(j, e, &j, false));
            }
            *next = j;
            return b;
        }
        if (eqAscii(u, "IF")) {
            // The condition runs up to the first word that begins a statement, since T-SQL has no
            // THEN after IF.
            const int ce = stmtEnd(i, e, u);
            if (ce == i + 1)
                fail(QStringLiteral("IF without a condition %1").arg(near(i)));
            Step s;
            s.kind = Step::If;
            // The condition becomes a query that gives 1 or 0. A condition that is NULL falls to
            // ELSE 0, so it counts as false, as in T-SQL. IF 1 = 1 … becomes SELECT CASE WHEN 1 =
            // 1 THEN 1 ELSE 0 END.
            s.sql = QLatin1String("SELECT CASE WHEN ") + walk(i + 1, ce) + QLatin1String(" THEN 1 ELSE 0 END");
            int j = ce;
            while (j < e && t[j].op(";"))
                ++j;
            if (j >= e || t[j].is("ELSE"))
                fail(QStringLiteral("IF without a statement %1").arg(near(j)));
            // A nested IF looks for its ELSE inside this call, so an ELSE goes to the nearest IF
            // before it.
            s.body.push_back(statement(j, e, &j, false));
            // A second index looks past semicolons for an ELSE. If there is none, j stays where it
            // was and the caller deals with the semicolons.
            int k2 = j;
            while (k2 < e && t[k2].op(";"))
                ++k2;
            if (k2 < e && t[k2].is("ELSE")) {
                j = k2 + 1;
                if (j >= e)
                    fail(QStringLiteral("ELSE without a statement"));
                s.elseBody.push_back(statement(j, e, &j, false));
            }
            *next = j;
            return s;
        }
        if (eqAscii(u, "COMMIT")) {
            int j = i + 1;
            // COMMIT gives no step, matching BEGIN TRAN; ROLLBACK is refused further down, since
            // the program holds no transaction step it could undo.
            while (j < e && (isWord(j, "TRAN") || isWord(j, "TRANSACTION") || isWord(j, "WORK")))
                ++j;
            *next = j;
            return Step();
        }
        // The IF and BEGIN branches above take the ELSE and END that belong to them, so one that
        // arrives here has no partner.
        if (eqAscii(u, "ELSE") || eqAscii(u, "END"))
            fail(QStringLiteral("%1 without IF or BEGIN %2").arg(u, near(i)));
        if (eqAscii(u, "ROLLBACK") || eqAscii(u, "DECLARE") || eqAscii(u, "WHILE") || eqAscii(u, "RETURN"))
            fail(QStringLiteral("%1 is not supported in a batch").arg(u));

        // From here on a statement's extent is settled before it is translated, and the methods
        // below get an exact end. execCall sets *next itself.
        const int end = stmtEnd(i, e, u);
        *next = end;
        if (eqAscii(u, "SELECT")) {
            // Top level is what permits SELECT … INTO. The column types are read right after the
            // call, before another SELECT can replace m_lastTypes.
            Step st = sqlStep(selectStmt(i, end, true));
            for (const SqlType& ty : m_lastTypes)
                st.types << ty.name();
            return st;
        }
        if (eqAscii(u, "INSERT"))
            return sqlStep(insertStmt(i, end));
        if (eqAscii(u, "UPDATE"))
            return sqlStep(updateStmt(i, end));
        if (eqAscii(u, "DELETE"))
            return sqlStep(deleteStmt(i, end));
        if (eqAscii(u, "TRUNCATE")) {
            if (!isWord(i + 1, "TABLE"))
                fail(QStringLiteral("TRUNCATE needs TABLE %1").arg(near(i + 1)));
            int j = i + 2;
            const QString name = tableName(j, &j);
            // TRUNCATE TABLE takes a table name and nothing more, so left-over tokens are refused
            // rather than dropped.
            if (j != end)
                fail(QStringLiteral("unexpected text after TRUNCATE TABLE %1").arg(near(j)));
            // TRUNCATE starts the identity again from its seed; DELETE keeps counting
            Step b;
            b.kind = Step::Block;
            b.body.push_back(sqlStep(QLatin1String("DELETE FROM ") + name));
            Step reseed;
            // A step of its own kind, because it carries a table name in name instead of SQL text;
            // it follows the DELETE in the same block.
            reseed.kind = Step::Reseed;
            reseed.name = own(name);
            b.body.push_back(reseed);
            return b;
        }
        if (eqAscii(u, "EXEC") || eqAscii(u, "EXECUTE"))
            return execCall(i + 1, end, next, i + 1);
        if (eqAscii(u, "SET"))
            return setStmt(i, end);
        if (eqAscii(u, "PRINT"))
            return Step();
        // log truncation and shrinking belong to SQL Server's files; SQLite keeps no such log
        if (k.text.compare(QLatin1String("DUMP"), Qt::CaseInsensitive) == 0 && end > i + 1 &&
            t[i + 1].text.compare(QLatin1String("TRANSACTION"), Qt::CaseInsensitive) == 0)
            return Step();
        // Compares the written text without regard to case. upper() would be empty for a word that
        // the tokenizer does not know, so this test works either way.
        if (k.text.compare(QLatin1String("DBCC"), Qt::CaseInsensitive) == 0 && end > i + 1 &&
            (t[i + 1].text.compare(QLatin1String("SHRINKDATABASE"), Qt::CaseInsensitive) == 0 ||
             t[i + 1].text.compare(QLatin1String("SHRINKFILE"), Qt::CaseInsensitive) == 0))
            return Step();
        if (eqAscii(u, "CREATE"))
            return createStmt(i, end);
        // These keep their T-SQL form; walk still cleans up the names inside them, so DROP TABLE
        // dbo.t loses its schema.
        if (eqAscii(u, "DROP") || eqAscii(u, "ALTER"))
            return sqlStep(walk(i, end));
        // EXEC may be left out in front of the first statement. A keyword is excluded so that an
        // unsupported statement is reported as such and not taken for a procedure name.
        if (firstInBatch && !k.keyword())
            return execCall(i, stmtEnd(i, e, QStringLiteral("EXEC")), next, i);
        fail(QStringLiteral("unsupported statement %1").arg(near(i)));
    }

    Step setStmt(int i, int end)
    {
        // Session options that are accepted and ignored; any other SET is an error, so that it
        // cannot be lost silently. The test uses upper(), so an option added here must also be a
        // word that the tokenizer marks as known.
        static const QSet<QString> noops = {"NOCOUNT", "IDENTITY_INSERT", "ANSI_NULLS", "ANSI_WARNINGS",
                                            "ANSI_PADDING", "QUOTED_IDENTIFIER", "XACT_ABORT", "ARITHABORT",
                                            "CONCAT_NULL_YIELDS_NULL", "NUMERIC_ROUNDABORT", "DATEFORMAT",
                                            "DATEFIRST", "LOCK_TIMEOUT", "TRANSACTION", "DEADLOCK_PRIORITY",
                                            "ANSI_NULL_DFLT_ON", "IMPLICIT_TRANSACTIONS", "LANGUAGE"};
        if (i + 1 < end && t[i + 1].kind == Tok::Word && noops.contains(t[i + 1].upper()))
            return Step();
        fail(QStringLiteral("unsupported SET statement %1").arg(near(i + 1)));
    }

    Step execCall(int i, int end, int* next, int nameAt)
    {
        *next = end;
        // Builds a call step: the procedure's name, and its arguments as one SELECT whose columns
        // are the values in order. EXEC dbo.p 1, @x = 'a' gives the name p and SELECT 1, 'a'.
        if (nameAt >= end)
            fail(QStringLiteral("EXEC without a procedure name"));
        if (t[nameAt].op("("))
            fail(QStringLiteral("EXEC of a dynamic text is not supported"));
        if (t[nameAt].kind != Tok::Word && t[nameAt].kind != Tok::Name)
            fail(QStringLiteral("EXEC needs a procedure name %1").arg(near(nameAt)));
        // the procedure name: the last part of a dotted name
        int j = nameAt;
        QString name = t[j].text;
        ++j;
        // Walks along the dots and keeps the last part. For db..p the second dot is met where a
        // name was expected, and the loop goes on from there to p.
        while (j + 1 < end && t[j].op(".")) {
            ++j;
            if (t[j].op("."))
                continue;
            name = t[j].text;
            ++j;
        }
        Step s;
        s.kind = Step::Exec;
        s.name = own(name);
        QStringList args;
        int a = j;
        while (a < end) {
            // Finds the next top-level comma. Jumping over parentheses keeps f(1, 2) together as
            // one argument.
            int b = a;
            while (b < end && !t[b].op(","))
                b = t[b].op("(") ? match[b] + 1 : b + 1;
            int from = a;
            if (from + 1 < b && t[from].kind == Tok::Word && t[from].text.startsWith(QLatin1Char('@')) && t[from + 1].op("="))
                from += 2;   // named argument: the value counts by position
            if (b - 1 >= from && t[b - 1].is("OUTPUT"))
                fail(QStringLiteral("OUTPUT arguments are not supported"));
            // Checked after a possible @name = has been skipped, so p @x = with no value is caught
            // as well as p 1, , 2.
            if (from >= b)
                fail(QStringLiteral("empty argument in the call of %1").arg(name));
            args << walk(from, b);
            a = b + 1;
        }
        // A call without arguments leaves sql empty, and render uses that to tell the two forms
        // apart.
        s.sql = args.isEmpty() ? QString() : QLatin1String("SELECT ") + args.join(QLatin1String(", "));
        return s;
    }

    // A table name in a statement head (INSERT INTO x, UPDATE x, DELETE x, TRUNCATE TABLE x).
    QString tableName(int i, int* next)
    {
        // Returns the SQLite text of the name and moves *next past it. A bill-table tag becomes
        // its view, and a keyword is refused, so UPDATE SET … reports a missing name instead of
        // taking SET for a table.
        if (i >= int(t.size()))
            fail(QStringLiteral("a table name is missing at the end of the text"));
        if (t[i].kind == Tok::Placeholder) {
            *next = i + 1;
            return placeholder(i);
        }
        if (t[i].kind != Tok::Word && t[i].kind != Tok::Name)
            fail(QStringLiteral("a table name is missing %1").arg(near(i)));
        if (t[i].keyword())
            fail(QStringLiteral("a table name is missing %1").arg(near(i)));
        bool col = false;
        return nameChain(i, next, &col);
    }

    QString placeholder(int i)
    {
        // Replaces a tag by the view that stands for it. Unknown tags are an error here and not an
        // unknown table later on.
        const char* v = viewForTag(t[i].text);
        if (!v)
            fail(QStringLiteral("unknown bill-table tag <%1>").arg(t[i].text));
        return QLatin1String(v);
    }

    Step createStmt(int i, int end)
    {
        // CREATE TABLE is rebuilt column by column; any other CREATE, for example of an index or a
        // view, goes through walk as a whole.
        int j = i + 1;
        QString head = QStringLiteral("CREATE ");
        if (isWord(j, "TABLE")) {
            ++j;
            // A # table becomes a TEMP table in SQLite. Its name keeps the #, and nameChain quotes
            // it, so later statements reach it under the same name.
            const bool temp = j < end && t[j].text.startsWith(QLatin1Char('#'));
            head += temp ? QStringLiteral("TEMP TABLE ") : QStringLiteral("TABLE ");
            const QString table = tableName(j, &j);
            head += table;
            std::vector<std::pair<QString, int>> padded;   // char(n) columns
            if (j < end && t[j].op("(")) {
                const int m = match[j];
                QStringList cols;
                for (const auto& [a, b] : splitCommas(j + 1, m)) {
                    // columnDef must come before the lookup in the next line, since it is
                    // columnDef that records the column's type in local.
                    cols << columnDef(a, b);
                    const SqlType st = local.value(t[a].text.toUpper());
                    // A table constraint starts with a keyword and has no column to pad.
                    if (!t[a].keyword() && (st.kind == SqlType::Char || st.kind == SqlType::NChar) && st.p > 0)
                        padded.emplace_back(quoteName(t[a].text), st.p);
                }
                head += QLatin1String(" (") + cols.join(QLatin1String(", ")) + QLatin1Char(')');
                j = m + 1;
            }
            if (j < end)
                head += QLatin1Char(' ') + walk(j, end);
            // Without char(n) columns one statement is enough. A table whose written name contains
            // a dot gets no padding triggers.
            if (padded.empty() || table.contains(QLatin1Char('.')))
                return sqlStep(head);
            // char(n) holds its text padded with blanks to n characters, as SQL Server stores it
            Step b;
            b.kind = Step::Block;
            b.body.push_back(sqlStep(head));
            // Takes the quotes off a name such as "#t", so that it can become part of the trigger
            // names and be quoted again as a whole.
            const QString bare = table.startsWith(QLatin1Char('"')) ? table.mid(1, table.size() - 2) : table;
            for (const auto& [col, n] : padded) {
                // For n = 5, 'ab' is joined with five blanks and cut to 'ab   '. The length test
                // leaves full values and NULL alone, and it also ends the chain: the padding is
                // itself an update, and the update trigger it fires then finds no row that is
                // still too short.
                const QString pad = QLatin1String("UPDATE ") + table + QLatin1String(" SET ") + col + QLatin1String(" = substr(") + col +
                                    QLatin1String(" || '") + QString(n, QLatin1Char(' ')) + QLatin1String("', 1, ") + QString::number(n) +
                                    QLatin1String(") WHERE rowid = new.rowid AND length(") + col + QLatin1String(") < ") + QString::number(n) +
                                    QLatin1String("; END");
                const QString name = bare + QLatin1Char('_') + col.mid(1, col.size() - 2);
                // One insert and one update trigger per padded column, with table and column in
                // the trigger name so that the names differ. The triggers follow the CREATE TABLE
                // in the block because they need the table.
                b.body.push_back(sqlStep(QLatin1String(temp ? "CREATE TEMP TRIGGER " : "CREATE TRIGGER ") + quoteName(QLatin1String("tsql_pad_i_") + name) +
                                         QLatin1String(" AFTER INSERT ON ") + table + QLatin1String(" BEGIN ") + pad));
                b.body.push_back(sqlStep(QLatin1String(temp ? "CREATE TEMP TRIGGER " : "CREATE TRIGGER ") + quoteName(QLatin1String("tsql_pad_u_") + name) +
                                         QLatin1String(" AFTER UPDATE OF ") + col + QLatin1String(" ON ") + table + QLatin1String(" BEGIN ") + pad));
            }
            return b;
        }
        return sqlStep(walk(i, end));
    }

    // One column of CREATE TABLE: text types compare with the layer's collation, IDENTITY becomes
    // the rowid (with or without its own PRIMARY KEY), a (max) length is dropped.
    QString columnDef(int a, int b)
    {
        // Name varchar(20) NOT NULL becomes "Name" varchar(20) COLLATE TSQL NOT NULL followed by
        // the length check, given that typeOfDeclared reports a text of length 20. The constraints
        // are taken apart and put together again in the order type, collation, key, null rule,
        // rest.
        if (a >= b)
            fail(QStringLiteral("empty column definition"));
        if (t[a].keyword())
            return walk(a, b);   // a table constraint
        QString out = quoteName(t[a].text);
        int j = a + 1;
        bool text = false, identity = false;
        QString type;
        SqlType colType;
        // The type is optional here: without one, type stays empty and nothing is written for it.
        if (j < b && t[j].kind == Tok::Word && !t[j].keyword()) {
            const QString u = t[j].text.toUpper();
            text = u.contains(QLatin1String("CHAR")) || eqAscii(u, "TEXT") || eqAscii(u, "NTEXT");
            type = t[j].text;
            // full keeps the declared length for typeOfDeclared, while type is what SQLite gets to
            // see. For varchar(max) the two differ: type stays varchar.
            QString full = type;
            ++j;
            if (j < b && t[j].op("(")) {
                for (int k = j; k <= match[j]; ++k)
                    full += t[k].text;
                if (!(match[j] == j + 2 && t[j + 1].is("MAX")))
                    type = full;
                j = match[j] + 1;
            }
            colType = typeOfDeclared(full);
        }
        // the constraints: IDENTITY and PRIMARY KEY are taken out, the rest is kept in its order
        QString rest, nulls;
        bool primary = false;
        int from = j;
        // Writes the constraint tokens from from up to upto that have not been written yet. It is
        // called before a piece is taken out, so the text in front of that piece keeps its place
        // in rest.
        auto flush = [&](int upto) {
            if (upto > from)
                rest += QLatin1Char(' ') + walk(from, upto);
        };
        while (j < b) {
            // A group is passed over, so a NULL inside DEFAULT (NULL) is not taken for the
            // column's own null rule; the group is still written by a later flush.
            if (t[j].op("(")) {
                j = match[j] + 1;
                continue;
            }
            if (t[j].is("IDENTITY")) {
                flush(j);
                identity = true;
                // An optional (seed, increment) after IDENTITY is stepped over together with the
                // word.
                j = (j + 1 < b && t[j + 1].op("(")) ? match[j + 1] + 1 : j + 1;
                from = j;
                continue;
            }
            if (t[j].is("PRIMARY") && isWord(j + 1, "KEY")) {
                flush(j);
                primary = true;
                j += 2;
                // SQLite has no clustered or nonclustered keys, so the word must not reach it.
                if (j < b && (t[j].text.compare(QLatin1String("CLUSTERED"), Qt::CaseInsensitive) == 0 ||
                              t[j].text.compare(QLatin1String("NONCLUSTERED"), Qt::CaseInsensitive) == 0))
                    ++j;
                from = j;
                continue;
            }
            if (t[j].is("NULL") || (t[j].is("NOT") && isWord(j + 1, "NULL"))) {
                flush(j);
                nulls = t[j].is("NOT") ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
                j += t[j].is("NOT") ? 2 : 1;
                from = j;
                continue;
            }
            ++j;
        }
        flush(b);
        // Recorded before the early return below, so that identity columns are typed for later
        // statements too.
        local.insert(t[a].text.toUpper(), identity ? SqlType::of(SqlType::Int) : colType);
        // SQLite makes a column an alias of the rowid only if its type is exactly INTEGER and it
        // is the primary key, and AUTOINCREMENT is allowed on nothing else. The declared type, the
        // null rule and a separate PRIMARY KEY are therefore left out.
        if (identity)
            return out + QLatin1String(" INTEGER PRIMARY KEY AUTOINCREMENT") + rest;
        // a text longer than the column (trailing blanks aside) is refused, as SQL Server does
        if (colType.text() && colType.p > 0)
            rest += QLatin1String(" CONSTRAINT \"tsql_len\" CHECK (length(rtrim(") + quoteName(t[a].text) + QLatin1String(")) <= ") +
                    QString::number(colType.p) + QLatin1Char(')');
        if (!type.isEmpty())
            out += QLatin1Char(' ') + type;
        if (text)
            out += QLatin1String(" COLLATE TSQL");
        // Reached by keys without IDENTITY only, as the identity form above already contains its
        // PRIMARY KEY.
        if (primary)
            out += QLatin1String(" PRIMARY KEY");
        return out + nulls + rest;
    }

    QString insertStmt(int i, int end)
    {
        // Translates INSERT with a column list, whose types decide how values are converted, or
        // without one, in which case the values are passed on as they are. The word INTO is
        // optional in T-SQL.
        int j = i + 1;
        if (isWord(j, "INTO"))
            ++j;
        QString out = QLatin1String("INSERT INTO ") + tableName(j, &j);
        QList<SqlType> colTypes;
        // Set when a listed column is a whole number, decimal or money. Only then does VALUES need
        // to be taken apart value by value.
        bool exact = false;
        if (j < end && t[j].op("(")) {
            const int m = match[j];
            QStringList cols;
            for (int k = j + 1; k < m; ++k) {
                if (t[k].op(","))
                    continue;
                if (t[k].kind != Tok::Word && t[k].kind != Tok::Name)
                    fail(QStringLiteral("a column name is expected %1").arg(near(k)));
                cols << quoteName(t[k].text);
                // Added in step with cols, so a value's position in a row finds its column's type.
                colTypes << columnType(t[k]);
                exact = exact || colTypes.back().kind == SqlType::Decimal || colTypes.back().kind == SqlType::Money || colTypes.back().integer();
            }
            out += QLatin1String(" (") + cols.join(QLatin1String(", ")) + QLatin1Char(')');
            j = m + 1;
        }
        if (j >= end)
            fail(QStringLiteral("INSERT without VALUES or SELECT"));
        if (t[j].is("SELECT")) {
            // selectText takes this pointer and clears it as it starts, so sub-queries inside the
            // SELECT are not converted. With no column list colTypes is empty and nothing is
            // converted.
            m_storeInto = &colTypes;   // a text the SELECT gives for a number column is converted to it
            const QString sel = selectStmt(j, end, false);
            m_storeInto = nullptr;
            return out + QLatin1Char(' ') + sel;
        }
        if (t[j].is("VALUES") && exact)
            return out + QLatin1Char(' ') + valuesAt(j, end, colTypes);
        // Also covers INSERT … DEFAULT VALUES, which SQLite accepts in the same form.
        if (t[j].is("VALUES") || t[j].is("DEFAULT"))
            return out + QLatin1Char(' ') + walk(j, end);
        if (t[j].is("EXEC") || t[j].is("EXECUTE"))
            fail(QStringLiteral("INSERT … EXEC is not supported"));
        fail(QStringLiteral("INSERT expects VALUES or SELECT %1").arg(near(j)));
    }

    // A value stored into a decimal or money column takes the column's scale, as SQL Server
    // converts it on the way in.
    static QString storedAs(const QString& value, const SqlType& valueType, const SqlType& column)
    {
        // a text stored into a whole-number column is converted to it ('12' is 12, 'abc' the error)
        if (column.integer() && valueType.text())
            return QLatin1String("tsql_convert('") + QLatin1String(numberName(column)) + QLatin1String("', ") + value + QLatin1Char(')');
        // Left alone are columns of other types, a value that already has exactly the column's
        // type, and NULL. A value of unknown type is converted, because it may carry more digits
        // than the column's scale.
        if ((column.kind != SqlType::Decimal && column.kind != SqlType::Money) || valueType == column || valueType.kind == SqlType::Null)
            return value;
        return QLatin1String("tsql_convert('") + column.name() + QLatin1String("', ") + value + QLatin1Char(')');
    }

    // VALUES (…), (…) with each value converted to its column's type.
    QString valuesAt(int j, int end, const QList<SqlType>& colTypes)
    {
        // For INSERT INTO t (a) VALUES ('12') with an int column a it writes VALUES
        // (tsql_convert('int', '12')).
        QString out = QStringLiteral("VALUES ");
        for (int k = j + 1; k < end;) {
            if (t[k].op(",")) {
                out += QLatin1String(", ");
                ++k;
                continue;
            }
            if (!t[k].op("("))
                fail(QStringLiteral("VALUES expects a list in parentheses %1").arg(near(k)));
            QStringList row;
            int n = 0;
            for (const auto& v : splitCommas(k + 1, match[k])) {
                SqlType st;
                const QString x = argText(v, nullptr, &st);
                // value() gives a default type for a position beyond the list, so surplus values
                // pass through unconverted and SQLite reports the wrong count.
                row << storedAs(x, st, colTypes.value(n++));
            }
            out += QLatin1Char('(') + row.join(QLatin1String(", ")) + QLatin1Char(')');
            k = match[k] + 1;
        }
        return out;
    }

    // The FROM items of a clause: (table name as written, alias) pairs, for UPDATE/DELETE … FROM.
    struct FromItem
    {
        // Empty for a derived table and for a name followed by parentheses; updateStmt and
        // deleteStmt refuse such an item as their target.
        QString table;   // SQLite text of the table
        QString last;    // last name part, for matching
        QString alias;
    };

    // The alias after a FROM item, with or without AS; empty when none. Moves j past it.
    QString aliasAt(int& j, int e) const
    {
        if (isWord(j, "AS"))
            ++j;
        // The keyword test keeps JOIN, ON or WHERE from being read as an alias.
        if (j < e && (t[j].kind == Tok::Name || (t[j].kind == Tok::Word && !t[j].keyword())))
            return t[j++].text;
        return {};
    }

    std::vector<FromItem> fromItems(int b, int e)
    {
        // Collects the tables that a FROM clause names, without translating the clause. expect is
        // true at the start and after JOIN or a comma; the tokens of ON conditions are passed over
        // while it is false. a x JOIN b ON a.i = b.i gives a with the alias x, and b without one.
        std::vector<FromItem> items;
        bool expect = true;
        for (int j = b; j < e;) {
            const Token& k = t[j];
            if (k.op("(")) {
                if (expect) {
                    FromItem it;
                    j = match[j] + 1;
                    it.alias = aliasAt(j, e);
                    items.push_back(it);
                    expect = false;
                    continue;
                }
                j = match[j] + 1;
                continue;
            }
            if (k.is("JOIN") || k.op(",")) {
                expect = true;
                ++j;
                continue;
            }
            if (expect && (k.kind == Tok::Word || k.kind == Tok::Name) && !k.keyword()) {
                FromItem it;
                int n = j;
                bool col = false;
                it.table = nameChain(j, &n, &col);
                // nameChain leaves n after the name, so the token before it is the last part: t
                // for dbo.t.
                it.last = t[n - 1].text;
                j = n;
                if (j < e && t[j].op("(")) {   // table function
                    j = match[j] + 1;
                    it.table.clear();
                }
                it.alias = aliasAt(j, e);
                items.push_back(it);
                expect = false;
                continue;
            }
            if (expect && k.kind == Tok::Placeholder) {
                FromItem it;
                it.table = placeholder(j);
                // A tag has no name parts of its own, so the view's name serves for matching.
                it.last = it.table;
                ++j;
                it.alias = aliasAt(j, e);
                items.push_back(it);
                expect = false;
                continue;
            }
            ++j;
        }
        return items;
    }

    // Index of a word at the range's own nesting level, or -1. Groups are skipped, so the WHERE of
    // a sub-query is not found in place of the statement's.
    template<size_t N>
    int findTop(int b, int e, const char (&word)[N]) const
    {
        for (int j = b; j < e; ++j) {
            if (t[j].op("("))
                j = match[j];
            else if (t[j].is(word))
                return j;
        }
        return -1;
    }

    // Finds the FROM item an UPDATE/DELETE target names: by alias, or by table name without alias.
    const FromItem* targetItem(const std::vector<FromItem>& items, const QString& target)
    {
        // Aliases are tried over the whole list before table names, so UPDATE a … FROM a b, t a
        // means the table t. A table that has an alias cannot be named by its table name. The
        // result points into items, which must stay alive and unchanged.
        for (const FromItem& it : items)
            if (!it.alias.isEmpty() && it.alias.compare(target, Qt::CaseInsensitive) == 0)
                return &it;
        for (const FromItem& it : items)
            if (it.alias.isEmpty() && it.last.compare(target, Qt::CaseInsensitive) == 0)
                return &it;
        return nullptr;
    }

    // Handles three forms: a plain UPDATE, one whose target is not among the FROM items and
    // becomes SQLite's UPDATE … FROM, and one whose target is a FROM item, which is rewritten with
    // sub-selects over rowid.
    QString updateStmt(int i, int end)
    {
        int j = i + 1;
        if (isWord(j, "TOP"))
            fail(QStringLiteral("UPDATE TOP is not supported"));
        const int targetAt = j;
        QString target = tableName(j, &j);
        // The last name part, or the view's name for a tag, is what targetItem compares with the
        // FROM items.
        const QString targetLast = t[j - 1].kind == Tok::Placeholder ? target : t[j - 1].text;
        if (!isWord(j, "SET"))
            fail(QStringLiteral("UPDATE expects SET %1").arg(near(j)));
        const int setB = j + 1;
        const int fromAt = findTop(setB, end, "FROM");
        // WHERE is looked for after FROM when there is one, and the SET list ends at whichever of
        // the two comes first.
        const int whereAt = findTop(fromAt >= 0 ? fromAt : setB, end, "WHERE");
        const int setE = fromAt >= 0 ? fromAt : (whereAt >= 0 ? whereAt : end);
        QStringList cols, exprs;
        int a = setB;
        while (a < setE) {
            int b = a;
            while (b < setE && !t[b].op(","))
                b = t[b].op("(") ? match[b] + 1 : b + 1;
            // column [= | += | -=] expression; the column may carry the target's name or alias
            int c = a;
            QString col;
            // Goes along a qualified name and keeps the last part: for a.Price = 1 it ends with
            // col = Price and c at the operator. SQLite does not accept a qualified column on the
            // left side of SET.
            while (c < b && (t[c].kind == Tok::Word || t[c].kind == Tok::Name)) {
                col = t[c].text;
                ++c;
                if (c < b && t[c].op("."))
                    ++c;
                else
                    break;
            }
            if (col.isEmpty() || c >= b)
                fail(QStringLiteral("SET expects column = value %1").arg(near(a)));
            cols << quoteName(col);
            const SqlType colType = columnType(t[c - 1].op(".") ? t[c - 2] : t[c - 1]);
            // For = the value is converted to the column's type where storedAs asks for it. +=
            // goes through tsql_add, because the column may hold text or a number: Qty += 1 gives
            // "Qty" = tsql_add("Qty", 1).
            SqlType st;
            if (t[c].op("="))
                exprs << storedAs(walk(c + 1, b, false, nullptr, &st), st, colType);
            else if (t[c].op("+="))
                exprs << QLatin1String("tsql_add(") + quoteName(col) + QLatin1String(", ") + walk(c + 1, b) + QLatin1Char(')');
            else if (t[c].op("-="))
                exprs << quoteName(col) + QLatin1String(" - (") + walk(c + 1, b) + QLatin1Char(')');
            else
                fail(QStringLiteral("SET expects column = value %1").arg(near(c)));
            a = b + 1;
        }
        if (cols.isEmpty())
            fail(QStringLiteral("UPDATE without assignments"));
        // cols and exprs grow together, one entry per assignment, so index k joins a column with
        // its value.
        QString sets;
        for (qsizetype k = 0; k < cols.size(); ++k)
            sets += (k ? QLatin1String(", ") : QLatin1String("")) + cols[k] + QLatin1String(" = ") + exprs[k];
        QString where = whereAt >= 0 ? walk(whereAt + 1, end) : QString();
        if (fromAt < 0)
            return QLatin1String("UPDATE ") + target + QLatin1String(" SET ") + sets +
                   (where.isEmpty() ? QString() : QLatin1String(" WHERE ") + where);
        const int fromE = whereAt >= 0 ? whereAt : end;
        const std::vector<FromItem> items = fromItems(fromAt + 1, fromE);
        const QString from = walk(fromAt + 1, fromE, true);
        const FromItem* it = targetItem(items, targetLast);
        // The target is no FROM item, or is a tag: SQLite's own UPDATE … FROM joins the target
        // with the listed tables.
        if (!it || t[targetAt].kind == Tok::Placeholder) {
            return QLatin1String("UPDATE ") + target + QLatin1String(" SET ") + sets + QLatin1String(" FROM ") + from +
                   (where.isEmpty() ? QString() : QLatin1String(" WHERE ") + where);
        }
        if (it->table.isEmpty())
            fail(QStringLiteral("UPDATE target %1 is not a table").arg(targetLast));
        // The target is one of the FROM items: each target row takes its values from the first
        // joined row that carries it (SQLite's UPDATE … FROM cannot reach that item's rowid).
        const QString ref = quoteName(it->alias.isEmpty() ? it->last : it->alias);
        // The parentheses keep a condition such as x = 1 OR y = 2 together when it is joined to
        // the rowid test by AND.
        const QString cond = where.isEmpty() ? QString() : QLatin1String(" AND (") + where + QLatin1Char(')');
        const QString src = QLatin1String(" FROM ") + from + QLatin1String(" WHERE ") + ref + QLatin1String(".rowid = \"tsql_target\".rowid") + cond;
        QString out = QLatin1String("UPDATE ") + it->table + QLatin1String(" AS \"tsql_target\" SET ");
        // Several columns are set as one row value, so they all come from the same joined row and
        // the join is written once for them.
        if (cols.size() == 1)
            out += cols[0] + QLatin1String(" = (SELECT ") + exprs[0] + src + QLatin1String(" LIMIT 1)");
        else
            out += QLatin1Char('(') + cols.join(QLatin1String(", ")) + QLatin1String(") = (SELECT ") + exprs.join(QLatin1String(", ")) + src + QLatin1String(" LIMIT 1)");
        // Limits the update to rows that the join and the condition reach. Without it the
        // sub-select would be empty for the others and set their columns to NULL.
        out += QLatin1String(" WHERE rowid IN (SELECT ") + ref + QLatin1String(".rowid FROM ") + from +
               (where.isEmpty() ? QString() : QLatin1String(" WHERE ") + where) + QLatin1Char(')');
        return out;
    }

    // Accepts DELETE t, DELETE FROM t WHERE … and the form with a second FROM that lists joined
    // tables. The last one becomes a delete by rowid from a sub-select over the join.
    QString deleteStmt(int i, int end)
    {
        int j = i + 1;
        if (isWord(j, "TOP"))
            fail(QStringLiteral("DELETE TOP is not supported"));
        if (isWord(j, "FROM"))
            ++j;
        const int targetAt = j;
        const QString target = tableName(j, &j);
        const QString targetLast = t[j - 1].kind == Tok::Placeholder ? target : t[j - 1].text;
        if (j >= end)
            return QLatin1String("DELETE FROM ") + target;
        if (t[j].is("WHERE"))
            return QLatin1String("DELETE FROM ") + target + QLatin1String(" WHERE ") + walk(j + 1, end);
        if (!t[j].is("FROM"))
            fail(QStringLiteral("DELETE expects WHERE or FROM %1").arg(near(j)));
        const int fromAt = j;
        const int whereAt = findTop(fromAt, end, "WHERE");
        const int fromE = whereAt >= 0 ? whereAt : end;
        const std::vector<FromItem> items = fromItems(fromAt + 1, fromE);
        // A target must be found among the FROM items; unlike updateStmt there is no form here for
        // one that is not.
        const FromItem* it = t[targetAt].kind == Tok::Placeholder ? nullptr : targetItem(items, targetLast);
        QString table = target, ref = target;
        if (it) {
            if (it->table.isEmpty())
                fail(QStringLiteral("DELETE target %1 is not a table").arg(targetLast));
            table = it->table;
            ref = quoteName(it->alias.isEmpty() ? it->last : it->alias);
        } else {
            fail(QStringLiteral("DELETE target %1 is not among the FROM tables").arg(targetLast));
        }
        // DELETE a FROM t a JOIN s b ON … becomes DELETE FROM t WHERE rowid IN (SELECT "a".rowid
        // FROM t a JOIN s b ON …). A row that joins several times is still deleted once.
        QString sub = QLatin1String("SELECT ") + ref + QLatin1String(".rowid FROM ") + walk(fromAt + 1, fromE, true);
        if (whereAt >= 0)
            sub += QLatin1String(" WHERE ") + walk(whereAt + 1, end);
        return QLatin1String("DELETE FROM ") + table + QLatin1String(" WHERE rowid IN (") + sub + QLatin1Char(')');
    }

    // ---------- SELECT ----------

    struct Core
    {
        // The translated SELECT without its LIMIT and INTO, since where those two go depends on
        // whether it stands alone or in a compound.
        QString text;
        // The number of TOP, empty when there is none. TOP stands at the front in T-SQL but LIMIT
        // must follow ORDER BY in SQLite.
        QString limit;
        QString into;
        bool intoTemp = false;
        bool single = false;   // gives at most one row (TOP 1, an aggregate without GROUP BY, no FROM)
        QVarLengthArray<SqlType, 24> types;  // of the select list's items
        // Filled for SELECT … INTO only, in step with types, so that noteTypes can record the new
        // table's columns.
        QStringList names;     // their names, where the text gives one
        bool star = false;     // the list has a * item: its items are not the row's columns one for one
    };

    // Where a select-list item's expression ends and its alias (AS x, or a bare name) begins.
    int aliasAt(int a, int bb, QString* alias) const
    {
        // Returns the index where the expression ends: at AS, at the bare alias, or bb when there
        // is no alias. *alias is left as it was in the last case.
        if (bb - a >= 3 && t[bb - 2].is("AS") && (t[bb - 1].kind == Tok::Word || t[bb - 1].kind == Tok::Name || t[bb - 1].kind == Tok::String)) {
            *alias = t[bb - 1].text;
            // A quoted alias loses its outer quotes and has doubled quotes undone, so it can be
            // written as a name by quoteName.
            if (t[bb - 1].kind == Tok::String)
                *alias = alias->mid(1, alias->size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            return bb - 2;
        }
        // A last name counts as an alias unless an operator stands before it: in a.Price or Price
        // * Qty it is part of the expression. A closing parenthesis is the exception, as in
        // (Price) p.
        if (bb - a >= 2 && (t[bb - 1].kind == Tok::Name || (t[bb - 1].kind == Tok::Word && !t[bb - 1].keyword())) &&
            !(t[bb - 2].kind == Tok::Op && !t[bb - 2].op(")"))) {
            *alias = t[bb - 1].text;
            return bb - 1;
        }
        return bb;
    }

    // One select-list item with its type; its name (the alias, or the column's) in *name.
    QString typedItem(int a, int bb, SqlType* st, QString* name)
    {
        const int exprEnd = aliasAt(a, bb, name);
        // Without an alias the last name of the expression is used: Price for a.Price.
        if (name->isEmpty() && (t[exprEnd - 1].kind == Tok::Word || t[exprEnd - 1].kind == Tok::Name))
            *name = t[exprEnd - 1].text;
        // The alias stays in the range, because walk writes it and can still report the type of
        // the expression in front of it.
        return walk(a, bb, false, nullptr, st);
    }

    // The select list's items of a term whose duplicates are removed (UNION, EXCEPT, INTERSECT)
    // compare by the collation; a column brings its own, anything else is given it.
    QString collatedItem(int a, int bb, SqlType* itemType)
    {
        QString alias;
        const int exprEnd = aliasAt(a, bb, &alias);
        bool column = true;
        // A plain column is made of names, dots and a star only. It keeps its own collation and
        // goes through typedItem unchanged.
        for (int k = a; k < exprEnd && column; ++k)
            column = t[k].kind == Tok::Name || (t[k].kind == Tok::Word && !t[k].keyword()) || t[k].op(".") || t[k].op("*");
        if (column && !isOp(a + 1, "(")) {
            QString name;
            return typedItem(a, bb, itemType, &name);
        }
        Ty ty = Ty::Unknown;
        const QString expr = walk(a, exprEnd, false, &ty, itemType);
        // Numbers need no collation; the alias is put back here because walk was given the
        // expression without it.
        if (ty == Ty::Num)
            return exprEnd == bb ? expr : expr + QLatin1String(" AS ") + quoteName(alias);
        // COLLATE changes the text from which SQLite would derive the column's name, so the name
        // is written out: 'a' becomes 'a' COLLATE TSQL AS "'a'".
        return expr + QLatin1String(" COLLATE TSQL AS ") + quoteName(alias.isEmpty() ? expr : alias);
    }

    // A select-list item converted to a number type, under the name it would have had.
    QString convertedItem(int a, int bb, const SqlType& to, QString* name)
    {
        QString alias, expr;
        // The older form Total = Price, where the name stands in front of the value.
        if (bb - a > 2 && t[a + 1].op("=") && (t[a].kind == Tok::Name || t[a].kind == Tok::String || t[a].kind == Tok::Word)) {
            alias = t[a].text;
            if (t[a].kind == Tok::String)
                alias = alias.mid(1, alias.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            expr = walk(a + 2, bb);
        } else {
            const int exprEnd = aliasAt(a, bb, &alias);
            if (alias.isEmpty() && (t[exprEnd - 1].kind == Tok::Word || t[exprEnd - 1].kind == Tok::Name))
                alias = t[exprEnd - 1].text;
            expr = walk(a, exprEnd);
        }
        if (alias.isEmpty())
            alias = expr;   // the name SQLite gives an unnamed expression
        *name = alias;
        // Decimal and money are named in full because their scale matters; the other types need no
        // more than int, bigint, bit or float.
        const QString target = to.kind == SqlType::Decimal || to.kind == SqlType::Money ? to.name() : QLatin1String(numberName(to));
        return QLatin1String("tsql_convert('") + target + QLatin1String("', ") + expr + QLatin1String(") AS ") + quoteName(alias);
    }

    Core selectCore(int b, int e, bool collate = false)
    {
        // Read and cleared before anything is translated, since the list and the clauses may hold
        // sub-queries that would otherwise take the requests for their own.
        const bool wantSingle = m_wantSingle;   // asked for by a sub-query used as a value
        m_wantSingle = false;
        const QVarLengthArray<SqlType, 24>* unionTo = m_unionTo;   // this term's columns converted for a UNION
        m_unionTo = nullptr;
        Core c;
        int i = b + 1;
        QString head = QStringLiteral("SELECT");
        if (isWord(i, "DISTINCT")) {
            head += QLatin1String(" DISTINCT");
            ++i;
        } else if (isWord(i, "ALL")) {
            // SELECT ALL is the default, so the word is dropped.
            ++i;
        }
        if (isWord(i, "TOP")) {
            ++i;
            if (i < e && t[i].op("(")) {
                // The number of TOP may be an expression when it is in parentheses; these are
                // kept, which is why the test for a single row also looks for (1).
                c.limit = QLatin1Char('(') + walk(i + 1, match[i]) + QLatin1Char(')');
                i = match[i] + 1;
            } else if (i < e && t[i].kind == Tok::Number) {
                c.limit = t[i].text;
                ++i;
            } else {
                fail(QStringLiteral("TOP expects a number %1").arg(near(i)));
            }
            if (isWord(i, "PERCENT"))
                fail(QStringLiteral("TOP … PERCENT is not supported"));
            if (isWord(i, "WITH") && isWord(i + 1, "TIES"))
                fail(QStringLiteral("TOP … WITH TIES is not supported"));
        }
        // the select list
        int le = e;
        // The list ends at the first top-level clause word. Set operators need no mention, as
        // selectText passes one term at a time.
        for (int j = i; j < e; ++j) {
            if (t[j].op("(")) {
                j = match[j];
                continue;
            }
            if (t[j].kind == Tok::Word) {
                const QString& u = t[j].upper();
                if (eqAscii(u, "FROM") || eqAscii(u, "INTO") || eqAscii(u, "WHERE") ||
                    eqAscii(u, "GROUP") || eqAscii(u, "ORDER") || eqAscii(u, "HAVING") ||
                    eqAscii(u, "OPTION") || eqAscii(u, "FOR")) {
                    le = j;
                    break;
                }
            }
        }
        if (le == i)
            fail(QStringLiteral("SELECT without columns %1").arg(near(i)));
        QString list;
        // At le, INTO can stand directly behind the list only.
        const bool wantNames = isWord(le, "INTO");   // the new table's columns are named by the list
        int a = i;
        while (a < le) {
            int bb = a;
            // Cuts one item at the next top-level comma; commas inside calls are jumped over.
            while (bb < le && !t[bb].op(","))
                bb = t[bb].op("(") ? match[bb] + 1 : bb + 1;
            if (bb == a)
                fail(QStringLiteral("empty column in a select list %1").arg(near(a)));
            // A * or x.* yields an unknown number of columns, so positions in the list no longer
            // match the row's columns.
            if (t[bb - 1].op("*") && (bb - a == 1 || t[bb - 2].op(".")))
                c.star = true;
            if (!list.isEmpty())
                list += QLatin1String(", ");
            // Set on the second translation of a term. The number of types collected so far is the
            // index of the current item; a known entry there means that this item is converted.
            if (unionTo && c.types.size() < unionTo->size() && (*unionTo)[c.types.size()].known()) {
                const SqlType to = (*unionTo)[c.types.size()];
                QString name;
                list += convertedItem(a, bb, to, &name);
                // Whole numbers, decimal and money keep the target type. Anything else was
                // converted to float by numberName, so float is recorded.
                c.types << (to.integer() || to.kind == SqlType::Decimal || to.kind == SqlType::Money ? to : SqlType::of(SqlType::Float));
                if (wantNames)
                    c.names << name;
            } else if (bb - a > 2 && t[a + 1].op("=") &&
                (t[a].kind == Tok::Name || t[a].kind == Tok::String || (t[a].kind == Tok::Word && !t[a].keyword()))) {
                // @v = … would assign a variable instead of naming a column, so it must not be
                // turned into an alias.
                if (t[a].kind == Tok::Word && t[a].text.startsWith(QLatin1Char('@')))
                    fail(QStringLiteral("variables are not supported: %1").arg(t[a].text));
                QString alias = t[a].text;
                if (t[a].kind == Tok::String)
                    alias = alias.mid(1, alias.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
                Ty ty = Ty::Unknown;
                SqlType st;
                // Total = Price becomes Price AS "Total". In a term whose duplicates are removed,
                // the value is given the collation unless it is known to be a number.
                list += walk(a + 2, bb, false, &ty, &st) + (collate && ty != Ty::Num ? QLatin1String(" COLLATE TSQL") : QLatin1String("")) +
                        QLatin1String(" AS ") + quoteName(alias);
                c.types << st;
                if (wantNames)
                    c.names << alias;
            } else {
                SqlType st;
                QString name;
                list += collate ? collatedItem(a, bb, &st) : typedItem(a, bb, &st, &name);
                c.types << st;
                if (wantNames)
                    c.names << name;
            }
            a = bb + 1;
        }
        i = le;
        if (isWord(i, "INTO")) {
            ++i;
            c.intoTemp = i < e && t[i].text.startsWith(QLatin1Char('#'));
            // The name is kept apart for withInto; i then stands at FROM or at the end of the
            // term.
            c.into = tableName(i, &i);
        }
        c.text = head + QLatin1Char(' ') + list;
        if (wantSingle)
            c.single = eqAscii(c.limit, "1") || eqAscii(c.limit, "(1)") || !isWord(i, "FROM") ||
                       (findTop(i, e, "GROUP") < 0 && hasAggregate(b + 1, le));
        if (i < e) {
            if (isWord(i, "FOR") || isWord(i, "OPTION"))
                fail(QStringLiteral("%1 clauses are not supported").arg(t[i].upper()));
            // FROM and all that follows is one span for walk, which finds the tables after FROM,
            // JOIN and commas.
            c.text += QLatin1Char(' ') + walk(i, e);
        }
        return c;
    }

    // An aggregate call at the top level of [b, e): the select list then gives one row.
    bool hasAggregate(int b, int e) const
    {
        // MAX(x) + 1 is found, while ISNULL(MAX(x), 0) is not, because its aggregate is inside a
        // group. Missing one is harmless: the caller then writes a row count that is checked at
        // run time.
        for (int j = b; j < e; ++j) {
            if (t[j].op("(")) {
                j = match[j];
                continue;
            }
            if (t[j].kind == Tok::Word && isOp(j + 1, "(")) {
                const QString& u = t[j].upper();
                if (eqAscii(u, "COUNT") || eqAscii(u, "SUM") || eqAscii(u, "MIN") || eqAscii(u, "MAX") ||
                    eqAscii(u, "AVG") || eqAscii(u, "COUNT_BIG"))
                    return true;
            }
        }
        return false;
    }

    QString selectStmt(int b, int e, bool topLevel)
    {
        // Clears the results of the previous SELECT and translates this one. Callers find the
        // outcome in m_lastType, m_lastTypes and m_lastSingle right after the call.
        m_lastSingle = false;
        m_lastType = SqlType();
        m_lastTypes.clear();
        const QString s = selectText(b, e, topLevel);
        return s;
    }

    // What a translated SELECT tells its caller: its columns' types; a SELECT … INTO also types
    // the new table's columns for the statements after it.
    void noteTypes(const Core& c)
    {
        // Called once the whole SELECT is translated, so the outer query's types replace those
        // that its sub-queries left here. value(0) gives Unknown for an empty list.
        m_lastType = c.types.value(0);
        m_lastTypes = c.types;
        if (!c.into.isEmpty())
            for (qsizetype k = 0; k < c.names.size(); ++k)
                if (!c.names[k].isEmpty() && c.types[k].known())
                    local.insert(c.names[k].toUpper(), c.types[k]);
    }

    // The columns of a term to convert: a text where the whole compound's column is a number, or
    // where the row is stored into a number column; any value of another type stored into a
    // decimal or money column, which takes the column's scale on the way in; Unknown elsewhere.
    // False when none is.
    static bool conversions(const Core& c, const QVarLengthArray<SqlType, 24>& united, const QList<SqlType>* storeInto, QVarLengthArray<SqlType, 24>* to)
    {
        to->resize(c.types.size());
        bool any = false;
        for (qsizetype n = 0; n < c.types.size(); ++n) {
            (*to)[n] = SqlType();
            // With a * in the list, an item's position does not tell its column, so the column
            // counts as unknown here.
            const SqlType column = storeInto && !c.star && n < storeInto->size() ? storeInto->at(n) : SqlType();
            const bool scaled = column.kind == SqlType::Decimal || column.kind == SqlType::Money;
            // An equal type and NULL need no conversion. A text that the compound turns into a
            // whole number is left to the test below, so that it is read as that number like the
            // other terms' values.
            if (scaled && !(c.types[n] == column) && c.types[n].kind != SqlType::Null &&
                !(c.types[n].text() && n < united.size() && united[n].integer())) {
                (*to)[n] = column;
                any = true;
                continue;
            }
            // Beyond the scaled columns only text is converted; numbers of different types meet
            // without help.
            if (!c.types[n].text())
                continue;
            // The compound's type goes before the stored column's. In SELECT 1 UNION ALL SELECT
            // '2' the second term is marked for conversion to the compound's number type.
            if (n < united.size() && united[n].number())
                (*to)[n] = united[n];
            else if (storeInto && n < storeInto->size() && storeInto->at(n).number())
                (*to)[n] = storeInto->at(n);
            any = any || (*to)[n].known();
        }
        return any;
    }

    // Translates a query with or without set operators. Each term is translated once to learn its
    // types, then a second time if some of its columns must be converted to the type of the whole,
    // and the texts are joined at the end.
    QString selectText(int b, int e, bool topLevel)
    {
        Nest nest(depth);
        // Taken over and cleared first, so that a sub-query translated on the way does not convert
        // its columns for the INSERT.
        const QList<SqlType>* storeInto = m_storeInto;
        m_storeInto = nullptr;
        // split into compound terms
        std::vector<std::pair<int, int>> terms;
        QStringList ops;
        int start = b;
        for (int j = b; j < e; ++j) {
            if (t[j].op("(")) {
                j = match[j];
                continue;
            }
            if (t[j].kind != Tok::Word)
                continue;
            if (eqAscii(t[j].upper(), "UNION") || eqAscii(t[j].upper(), "EXCEPT") || eqAscii(t[j].upper(), "INTERSECT")) {
                // For SELECT 1 UNION ALL SELECT 2 the terms are the token ranges [0, 2) and [4, 6)
                // with the operator UNION ALL between them. ops[k] stands between terms k and k +
                // 1.
                terms.emplace_back(start, j);
                QString op = t[j].upper();
                if (isWord(j + 1, "ALL")) {
                    op += QLatin1String(" ALL");
                    ++j;
                }
                ops << op;
                start = j + 1;
                if (!isWord(start, "SELECT") && !isOp(start, "("))
                    fail(QStringLiteral("%1 expects SELECT %2").arg(op, near(start)));
            }
        }
        terms.emplace_back(start, e);
        if (terms.size() == 1) {
            if (!t[b].is("SELECT"))
                fail(QStringLiteral("SELECT expected %1").arg(near(b)));
            Core c = selectCore(b, e);
            QVarLengthArray<SqlType, 24> to;
            // The first pass shows the types; if one does not fit the target column, the text is
            // thrown away and built again with the conversions. Nothing is converted when no
            // INSERT asked for it.
            if (storeInto && conversions(c, {}, storeInto, &to)) {
                m_unionTo = &to;
                c = selectCore(b, e);
            }
            noteTypes(c);
            m_lastSingle = c.single;
            // LIMIT goes behind the whole text, so it applies after ORDER BY, as TOP does.
            QString s = c.text;
            if (!c.limit.isEmpty())
                s += QLatin1String(" LIMIT ") + c.limit;
            return withInto(c, s, topLevel);
        }
        QStringList texts;
        texts.reserve(qsizetype(terms.size()));
        Core first;
        // True if at least one operator removes duplicates, that is UNION, EXCEPT or INTERSECT
        // without ALL; values are then compared and need the collation.
        bool distinct = false;
        for (const QString& o : ops)
            distinct = distinct || !o.endsWith(QLatin1String(" ALL"));
        std::vector<Core> cores(terms.size());
        QVarLengthArray<SqlType, 24> united;
        for (size_t k = 0; k < terms.size(); ++k) {
            const auto [tb, te] = terms[k];
            if (t[tb].op("(")) {
                if (match[tb] != te - 1)
                    fail(QStringLiteral("unexpected text after a parenthesised SELECT %1").arg(near(match[tb] + 1)));
                // SQLite does not take a parenthesised SELECT as a term of a compound, so it is
                // wrapped as a sub-select. Its Core gets no types, and the other terms are then
                // united without it.
                cores[k].text = QLatin1String("SELECT * FROM (") + selectStmt(tb + 1, te - 1, false) + QLatin1Char(')');
                continue;
            }
            // The collation is given to the first term alone: SQLite compares the values of a
            // compound as in an equation, where the left side's collation goes first.
            cores[k] = selectCore(tb, te, k == 0 && distinct);
            if (k == 0)
                united = cores[k].types;
            else if (!cores[k].into.isEmpty())
                fail(QStringLiteral("INTO belongs to the first SELECT of a UNION"));
            else
                for (qsizetype n = 0; n < united.size() && n < cores[k].types.size(); ++n)
                    united[n] = unite(united[n], cores[k].types[n]);
        }
        for (size_t k = 0; k < terms.size(); ++k) {
            const auto [tb, te] = terms[k];
            if (!t[tb].op("(")) {
                // a text column of a term whose column is a number in the whole is converted to
                // that number before the terms meet ('12' is 12, a text that is none the error)
                QVarLengthArray<SqlType, 24> to;
                if (conversions(cores[k], united, storeInto, &to)) {
                    m_unionTo = &to;
                    cores[k] = selectCore(tb, te, k == 0 && distinct);
                }
            }
            const Core& c = cores[k];
            // SQLite allows LIMIT only after the last term, where it would apply to the whole
            // compound. A term with TOP is therefore wrapped in its own sub-select.
            texts << (c.limit.isEmpty() ? c.text : QLatin1String("SELECT * FROM (") + c.text + QLatin1String(" LIMIT ") + c.limit + QLatin1Char(')'));
        }
        first = cores[0];
        // The first term names the columns, and with the united types in place it describes the
        // whole compound to noteTypes and withInto.
        for (qsizetype n = 0; n < first.types.size() && n < united.size(); ++n)
            first.types[n] = united[n];
        noteTypes(first);
        m_lastSingle = false;
        return withInto(first, compound(texts, ops), topLevel);
    }

    // SQLite refuses compounds of more than 500 terms: longer ones are grouped into sub-selects.
    static QString compound(QStringList texts, QStringList ops)
    {
        // Kept below SQLite's limit. While more than 400 texts remain they are grouped and the
        // loop runs again: 1000 terms joined by UNION ALL become groups of 400, 400 and 200, which
        // leaves three texts and two operators.
        constexpr int kMax = 400;
        while (texts.size() > kMax) {
            bool same = true;
            for (const QString& o : ops)
                same = same && o == ops.first();
            QStringList nt, nops;
            if (same) {
                for (qsizetype a = 0; a < texts.size(); a += kMax) {
                    QString part = texts[a];
                    for (qsizetype k = a + 1; k < qMin(a + kMax, texts.size()); ++k)
                        part += QLatin1Char(' ') + ops[k - 1] + QLatin1Char(' ') + texts[k];
                    nt << QLatin1String("SELECT * FROM (") + part + QLatin1Char(')');
                    if (a > 0)
                        nops << ops.first();
                }
            } else {
                // With mixed operators just the first 400 terms are folded, which keeps the
                // evaluation from left to right. 1000 terms become 601 and then 202.
                QString part = texts[0];
                for (qsizetype k = 1; k < kMax; ++k)
                    part += QLatin1Char(' ') + ops[k - 1] + QLatin1Char(' ') + texts[k];
                nt << QLatin1String("SELECT * FROM (") + part + QLatin1Char(')');
                for (qsizetype k = kMax; k < texts.size(); ++k) {
                    nt << texts[k];
                    // ops[k - 1] is the operator in front of text k, so the operators of the terms
                    // not folded move along with them.
                    nops << ops[k - 1];
                }
            }
            texts = nt;
            ops = nops;
        }
        QString s = texts[0];
        for (qsizetype k = 1; k < texts.size(); ++k)
            s += QLatin1Char(' ') + ops[k - 1] + QLatin1Char(' ') + texts[k];
        return s;
    }

    QString withInto(const Core& c, const QString& s, bool topLevel)
    {
        // SELECT a INTO #t FROM x becomes CREATE TEMP TABLE "#t" AS SELECT a FROM x. SQLite knows
        // that form only as a statement, hence the refusal inside another query.
        if (c.into.isEmpty())
            return s;
        if (!topLevel)
            fail(QStringLiteral("SELECT … INTO is allowed only as a statement"));
        return (c.intoTemp ? QLatin1String("CREATE TEMP TABLE ") : QLatin1String("CREATE TABLE ")) + c.into + QLatin1String(" AS ") + s;
    }

    // ---------- names ----------

    // A dotted name: dbo and database parts go (Master stays as the attached schema, tempdb
    // becomes temp), #temp names are quoted, SQLite-only keywords are quoted.
    // The schema every name may carry, whatever its case; the length settles most names at once.
    static bool isDbo(const QString& s)
    {
        return s.size() == 3 && s.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
    }

    // Writes the dotted name at i, sets *next after it, and sets *column if the name could be a
    // column: no database prefix and at most two parts. Sales.dbo.Orders gives Orders,
    // master.dbo.t gives Master.t, and tempdb..#t gives temp."#t".
    QString nameChain(int i, int* next, bool* column)
    {
        const int n = int(t.size());
        // Whether a word can be written without quotes. Bracketed names, words that SQLite
        // reserves, and names with # or @ in front cannot.
        auto plain = [&](int k) {
            if (t[k].kind != Tok::Word || (t[k].flags & SqliteOnly))
                return false;
            const char16_t c0 = t[k].text.front().unicode();   // a word is never empty
            return c0 != u'#' && c0 != u'@';
        };
        auto part = [&](int k) { return plain(k) ? t[k].text : quoteName(t[k].text); };
        // the common forms first: Name and Alias.Column, written as they stand
        if (i + 1 >= n || !t[i + 1].op(".")) {
            *next = i + 1;
            *column = true;
            return part(i);
        }
        // Two parts and no third. dbo.t is left to the general way below, since its first part
        // must go.
        if (i + 2 < n && (t[i + 2].kind == Tok::Word || t[i + 2].kind == Tok::Name) && (i + 3 >= n || !t[i + 3].op(".")) &&
            !isDbo(t[i].text)) {
            *next = i + 3;
            *column = true;
            // When the three tokens touch in the source, the result is a view of that stretch and
            // nothing is copied. It is valid only as long as the source text, so whatever is kept
            // must go through own, as sqlStep does.
            if (plain(i) && plain(i + 2) && t[i + 1].pos == t[i].pos + t[i].len && t[i + 2].pos == t[i + 1].pos + 1)
                return QString::fromRawData(t[i].text.constData(), t[i + 2].pos + t[i + 2].len - t[i].pos);
            return part(i) + QLatin1Char('.') + part(i + 2);
        }
        QList<int> parts;   // token indexes; -1 an empty part (db..table), -2 a star
        int j = i;
        while (true) {
            if (j < n && (t[j].kind == Tok::Word || t[j].kind == Tok::Name)) {
                parts << j;
                ++j;
            } else if (j < n && t[j].op("*") && !parts.isEmpty()) {
                parts << -2;
                ++j;
                break;
            } else {
                break;
            }
            if (j + 1 < n && t[j].op(".")) {
                ++j;
                if (t[j].op(".")) {   // db..table
                    parts << -1;
                    ++j;
                }
                continue;
            }
            break;
        }
        *next = j;
        // drop the schema and database parts
        int schemaAt = -1;
        // The last part is not tested, so a table that is itself called dbo keeps its name.
        for (int k = 0; k + 1 < parts.size(); ++k) {
            if (parts[k] == -1 || (parts[k] >= 0 && isDbo(t[parts[k]].text))) {
                schemaAt = k;
                break;
            }
        }
        QString prefix;
        if (schemaAt >= 0) {
            // The part in front of the schema is the database. Only master and tempdb leave a
            // prefix; the names of other databases are dropped.
            if (schemaAt >= 1 && parts[schemaAt - 1] >= 0) {
                const QString& db = t[parts[schemaAt - 1]].text;
                if (db.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
                    prefix = QStringLiteral("Master.");
                else if (db.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0)
                    prefix = QStringLiteral("temp.");
            }
            parts = parts.mid(schemaAt + 1);
        }
        *column = prefix.isEmpty() && parts.size() <= 2;
        QString out = prefix;
        for (int k = 0; k < parts.size(); ++k) {
            if (k)
                out += QLatin1Char('.');
            if (parts[k] == -2)
                out += QLatin1Char('*');
            else if (parts[k] >= 0)
                out += part(parts[k]);
        }
        return out;
    }

    bool aliasFollows(int j, int e) const
    {
        // Tells tableRef whether the query names the table itself. A sub-select put in place of a
        // named table needs that name as its alias, or references such as sysobjects.name would
        // find nothing.
        if (j >= e)
            return false;
        if (t[j].is("AS") || t[j].kind == Tok::Name)
            return true;
        return t[j].kind == Tok::Word && !t[j].keyword();
    }

    // A table reference in FROM/JOIN.
    Run tableRef(int i, int e, int* next)
    {
        // Handles, in this order, a tag, a group in parentheses, a registered table function, a
        // SQLite table function, the two system tables and a plain name. An alias in the query is
        // left to the caller.
        Run r;
        const Token& k = t[i];
        if (k.kind == Tok::Placeholder) {
            r.text = placeholder(i);
            *next = i + 1;
            return r;
        }
        if (k.op("(")) {
            const int m = match[i];
            // A group is either a sub-query or joined tables in parentheses; the latter goes back
            // to walk with a table expected first.
            if (isWord(i + 1, "SELECT") || isOp(i + 1, "("))
                r.text = QLatin1Char('(') + selectStmt(i + 1, m, false) + QLatin1Char(')');
            else
                r.text = QLatin1Char('(') + walk(i + 1, m, true) + QLatin1Char(')');
            *next = m + 1;
            return r;
        }
        if (k.kind != Tok::Word && k.kind != Tok::Name)
            fail(QStringLiteral("a table is expected %1").arg(near(i)));
        int j = i;
        bool col = false;
        const QString name = nameChain(i, &j, &col);
        const QString last = t[j - 1].text;
        const QString lastUp = last.toUpper();
        if (j < e && t[j].op("(")) {
            const int m = match[j];
            TableFunctionDef def;
            // Registered functions are found by a name without dots only; the definition's SQL is
            // put in place of the call.
            if (j == i + 1 && lookupTableFunction(lastUp, &def)) {
                QStringList args;
                for (const auto& [a, b] : splitCommas(j + 1, m))
                    args << walk(a, b);
                QString sql = def.sql;
                // The highest number is replaced first, because $1 is also the beginning of $12.
                for (int n = int(args.size()); n >= 1; --n)
                    sql.replace(QLatin1Char('$') + QString::number(n), args[n - 1]);
                // A parameter that is still there had no argument.
                if (sql.contains(QLatin1Char('$')))
                    fail(QStringLiteral("table function %1 needs more arguments").arg(last));
                // The program lists each table function once, also when a term is translated
                // twice. The name is copied as the program outlives the tokens.
                if (!p->tableFunctions.contains(lastUp))
                    p->tableFunctions << own(lastUp);
                r.text = QLatin1Char('(') + sql + QLatin1Char(')');
                *next = m + 1;
                if (!aliasFollows(m + 1, e))
                    r.text += QLatin1String(" AS ") + last;
                return r;
            }
            // a SQLite table-valued function
            r.text = name + QLatin1Char('(') + (m > j + 1 ? walk(j + 1, m) : QString()) + QLatin1Char(')');
            *next = m + 1;
            return r;
        }
        if (eqAscii(lastUp, "SYSOBJECTS") || eqAscii(lastUp, "SYSCOLUMNS")) {
            // nameChain has already turned master.dbo.sysobjects into a name with the prefix
            // Master., and the same prefix selects that schema's table inside the sub-select.
            const QString schema = name.startsWith(QLatin1String("Master.")) ? QStringLiteral("Master.") : QString();
            r.text = QString::fromLatin1(eqAscii(lastUp, "SYSOBJECTS") ? kSysObjects : kSysColumns).arg(schema);
            if (!aliasFollows(j, e))
                r.text += QLatin1String(" AS ") + last;
            *next = j;
            return r;
        }
        r.text = name;
        *next = j;
        return r;
    }

    // ---------- expressions ----------

    static bool arithOp(const Token& k)
    {
        if (k.kind != Tok::Op)
            return false;
        const QString& s = k.text;
        return s.size() == 1 && QStringLiteral("+-*/%&|^").contains(s[0]);
    }

    // "(NOLOCK)" and its kind after a table or alias
    bool isHint(int open) const
    {
        // A hint is exactly one word between parentheses, so the closing one must stand two tokens
        // after the opening one.
        if (match[open] != open + 2 || t[open + 1].kind != Tok::Word)
            return false;
        static const char* const hints[] = {"NOLOCK", "READUNCOMMITTED", "ROWLOCK", "UPDLOCK", "HOLDLOCK", "TABLOCK", "NOWAIT", "READPAST"};
        for (const char* h : hints)
            if (t[open + 1].text.compare(QLatin1String(h), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    bool isBoundary(int i) const
    {
        // Decides where an operand or an arithmetic run ends: at keywords and at operators other
        // than the arithmetic ones. An opening parenthesis and ~ begin an operand and so are no
        // boundary.
        const Token& k = t[i];
        if (k.kind == Tok::Op)
            return !k.op("(") && !arithOp(k) && !k.op("~");
        if (k.kind == Tok::Go)
            return true;
        if (k.kind == Tok::Word) {
            // Followed by a parenthesis these are the string functions LEFT and RIGHT, not part of
            // LEFT JOIN.
            if ((eqAscii(k.upper(), "LEFT") || eqAscii(k.upper(), "RIGHT")) && isOp(i + 1, "("))
                return false;
            // CASE opens an operand that operand reads as a whole up to its END.
            if (eqAscii(k.upper(), "CASE"))
                return false;
            return k.keyword();
        }
        return false;
    }

    // Rewrites a span in expression/clause context. inFrom: the span starts with a table reference.
    QString walk(int b, int e, bool inFrom = false, Ty* tyOut = nullptr, SqlType* stOut = nullptr)
    {
        // one literal, the most common argument, needs none of the machinery below
        if (e == b + 1 && !inFrom && (t[b].kind == Tok::String || t[b].kind == Tok::Number)) {
            if (tyOut)
                *tyOut = t[b].kind == Tok::String ? Ty::Text : Ty::Num;
            if (stOut)
                *stOut = t[b].kind == Tok::String ? stringType(t[b]) : typeOfNumber(t[b].text);
            return t[b].text;
        }
        // The general way has three stages: the tokens are cut into operands and boundaries,
        // comparisons between neighbouring pieces are given conversions or collations, and the
        // pieces are joined with blanks. Types are reported only if the span is one expression,
        // with or without an alias.
        Nest nest(depth);
        // one buffer per nesting level and thread, reused from text to text
        thread_local std::array<std::vector<Run>, 202> pool;
        // depth has just been raised, so a walk nested in this one uses another slot, and this
        // reference stays valid because the array does not move.
        std::vector<Run>& pieces = pool[size_t(depth)];
        pieces.clear();
        struct Release
        {
            std::vector<Run>& v;
            // Runs when fail throws as well, so no piece is left with a text that points into a
            // source text that may be gone. The vector keeps its capacity for the next use.
            ~Release() { v.clear(); }
        } release{pieces};
        // expectTable marks that the next piece is a table; from says that the scan is inside a
        // FROM clause, where commas separate tables and hints may appear.
        bool expectTable = inFrom;
        bool from = inFrom;
        int i = b;
        while (i < e) {
            const Token& k = t[i];
            if (k.is("SELECT")) {
                Run r;
                // A SELECT inside the span takes the rest of it, as in CREATE VIEW v AS SELECT …,
                // so the loop ends here.
                r.text = selectStmt(i, e, false);
                pieces.push_back(std::move(r));
                break;
            }
            if (expectTable && !k.is("LATERAL")) {
                pieces.push_back(tableRef(i, e, &i));
                expectTable = false;
                continue;
            }
            // Needs an operand in front: t (NOLOCK) is a hint, whereas a parenthesis after JOIN or
            // a comma opens a table.
            if (from && k.op("(") && isHint(i) && !pieces.empty() && !pieces.back().boundary) {
                i += 3;   // an old-style table hint: SQLite's locking needs none
                continue;
            }
            if (from && (k.kind == Tok::Word || k.kind == Tok::Name) && !k.keyword() && isOp(i + 1, "(") && isHint(i + 1)) {
                Run r;   // an alias with an old-style table hint
                bool col = false;
                int n = i;
                r.text = nameChain(i, &n, &col);
                pieces.push_back(std::move(r));
                // Skips the alias and the three tokens of the hint. Without this branch, a
                // (NOLOCK) would be read as a call of a function a.
                i += 4;
                continue;
            }
            if (isBoundary(i)) {
                Run r;
                r.boundary = true;
                if (k.kind == Tok::Word) {
                    const QString& u = k.upper();
                    r.word = u;
                    r.text = u;
                    if (eqAscii(u, "FROM") || eqAscii(u, "JOIN")) {
                        from = true;
                        expectTable = true;
                    } else if (eqAscii(u, "WHERE") || eqAscii(u, "ON") || eqAscii(u, "GROUP") ||
                               eqAscii(u, "ORDER") || eqAscii(u, "HAVING") || eqAscii(u, "SET") ||
                               eqAscii(u, "UNION") || eqAscii(u, "VALUES")) {
                        // These clauses end the list of tables, so the commas of a GROUP BY do not
                        // announce one. A later JOIN switches the state on again.
                        from = false;
                    } else if (eqAscii(u, "WITH") && from && isOp(i + 1, "(")) {
                        // The whole group is skipped and the piece for WITH is dropped with it.
                        i = match[i + 1] + 1;   // table hints such as WITH (NOLOCK)
                        continue;
                    } else if (eqAscii(u, "AS") && i + 1 < e && (t[i + 1].kind == Tok::Word || t[i + 1].kind == Tok::Name || t[i + 1].kind == Tok::String)) {
                        const Token& a = t[i + 1];
                        QString alias = a.text;
                        if (a.kind == Tok::String)
                            alias = alias.mid(1, alias.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
                        // AS and its alias form one piece, so the alias is not read as a column or
                        // a call. It is quoted where SQLite would not take it bare: names from
                        // strings or brackets, # names and words that SQLite reserves.
                        r.text = QLatin1String("AS ") + ((a.kind == Tok::Word && !(a.flags & SqliteOnly) && !a.text.startsWith(QLatin1Char('#'))) ? alias : quoteName(alias));
                        pieces.push_back(std::move(r));
                        i += 2;
                        continue;
                    }
                } else if (k.kind == Tok::Op) {
                    if (eqAscii(k.text, ",") && from)
                        expectTable = true;
                    // T-SQL's own spellings are replaced: "not less than" is >= and "not greater
                    // than" is <=. word gets the new spelling too, as the comparison stage looks
                    // at it.
                    if (eqAscii(k.text, "!="))
                        r.text = QStringLiteral("<>");
                    else if (eqAscii(k.text, "!<"))
                        r.text = QStringLiteral(">=");
                    else if (eqAscii(k.text, "!>"))
                        r.text = QStringLiteral("<=");
                    else if (eqAscii(k.text, "||") || eqAscii(k.text, "!") || eqAscii(k.text, ":"))
                        fail(QStringLiteral("unexpected operator %1").arg(near(i)));
                    else
                        r.text = k.text;
                    r.word = r.text;
                } else {
                    r.text = k.text;
                }
                pieces.push_back(std::move(r));
                ++i;
                continue;
            }
            // After these words a parenthesis holds a set of rows or values, so operand neither
            // demands a single row nor treats the content as one expression.
            m_setOperand = !pieces.empty() && pieces.back().boundary &&
                           (eqAscii(pieces.back().word, "IN") || eqAscii(pieces.back().word, "EXISTS") ||
                            eqAscii(pieces.back().word, "ANY") || eqAscii(pieces.back().word, "ALL") ||
                            eqAscii(pieces.back().word, "SOME"));
            pieces.push_back(run(i, e, &i));
        }
        // Text compares as the collation says; a column brings its own collation.
        for (size_t j = 1; j + 1 < pieces.size(); ++j) {
            // The loop bounds leave at least one piece on both sides of j.
            const Run& op = pieces[j];
            if (!op.boundary)
                continue;
            const QString& w = op.word;
            if (eqAscii(w, "IN")) {
                // an IN list compares with the collation of what stands before IN
                size_t k = j - 1;
                // In x NOT IN (…) the operand stands before NOT, one piece further to the left.
                if (pieces[k].boundary && eqAscii(pieces[k].word, "NOT") && k > 0)
                    --k;
                Run& l = pieces[k];
                // a text before a list of numbers is converted to their type
                if (!l.boundary && l.st.text() && pieces[j + 1].st.number()) {
                    // With an int list, '5' IN (1, 2) becomes tsql_convert('int', '5') IN (1, 2).
                    convertTo(l, pieces[j + 1].st);
                    continue;
                }
                if (!l.boundary && !l.column && l.ty == Ty::Text)
                    l.text += QLatin1String(" COLLATE TSQL");
                continue;
            }
            if (eqAscii(w, "LIKE")) {
                // a Unicode value's trailing blanks take part in LIKE (nchar(5) 'ab' is not LIKE
                // 'ab'); its own function, reached through MATCH, keeps them; ESCAPE stays LIKE
                const Run& l = pieces[j - 1];
                const bool escaped = j + 2 < pieces.size() && pieces[j + 2].boundary && eqAscii(pieces[j + 2].word, "ESCAPE");
                size_t k = j - 1;
                if (l.boundary && eqAscii(l.word, "NOT") && k > 0)
                    --k;
                const Run& v = pieces[k];
                if (!escaped && !v.boundary && (v.st.kind == SqlType::NChar || v.st.kind == SqlType::NVarChar))
                    pieces[j].text = QStringLiteral("MATCH");
                continue;
            }
            if (!eqAscii(w, "=") && !eqAscii(w, "<>") && !eqAscii(w, "<") && !eqAscii(w, ">") &&
                !eqAscii(w, "<=") && !eqAscii(w, ">="))
                continue;
            // Comparisons where a neighbour is a boundary, for example = ANY (…), are left as
            // written.
            Run& l = pieces[j - 1];
            Run& r = pieces[j + 1];
            if (l.boundary || r.boundary)
                continue;
            // text against a number: the text is converted to the number's type (and a text that
            // is no number is the conversion error)
            if (l.st.text() && r.st.number()) {
                convertTo(l, r.st);
                continue;
            }
            if (r.st.text() && l.st.number()) {
                convertTo(r, l.st);
                continue;
            }
            // Reached when no conversion was needed. A column on one side already decides the
            // collation.
            if (l.column || r.column)
                continue;
            // One COLLATE serves the whole comparison: 'a' = 'A' becomes 'a' = 'A' COLLATE TSQL.
            if (r.ty == Ty::Text)
                r.text += QLatin1String(" COLLATE TSQL");
            else if (l.ty == Ty::Text)
                l.text += QLatin1String(" COLLATE TSQL");
        }
        if (tyOut)
            *tyOut = pieces.size() == 1 ? pieces[0].ty : Ty::Unknown;
        if (stOut) {
            // one expression, or one followed by its alias (AS x, or a bare name)
            const bool aliased = pieces.size() == 2 && !pieces[0].boundary &&
                                 ((pieces[1].boundary && eqAscii(pieces[1].word, "AS")) || (pieces[1].column && !pieces[1].text.contains(QLatin1Char('.'))));
            *stOut = pieces.size() == 1 || aliased ? pieces[0].st : SqlType();
        }
        if (pieces.size() == 1)
            return pieces[0].text;
        // Adds one character per piece for the blank in front of it, so the buffer is large enough
        // in any case; truncate removes what was not used.
        qsizetype total = 0;
        for (const Run& r : pieces)
            total += r.text.size() + 1;
        // written straight into one buffer: a piece costs a copy, never a growth check
        QString out(total, Qt::Uninitialized);
        QChar* d = out.data();
        qsizetype n = 0;
        for (const Run& r : pieces) {
            const qsizetype len = r.text.size();
            // No blank goes before a comma, which gives a, b instead of a , b.
            if (n > 0 && !(len == 1 && r.text.front() == u','))
                d[n++] = u' ';
            std::memcpy(static_cast<void*>(d + n), r.text.constData(), size_t(len) * sizeof(QChar));
            n += len;
        }
        out.truncate(n);
        return out;
    }

    // Two types that meet in one result (CASE branches, UNION columns): NULL takes the other's,
    // an unknown makes it unknown, otherwise the higher by precedence.
    static SqlType unite(const SqlType& a, const SqlType& b)
    {
        if (a.kind == SqlType::Null)
            return b;
        if (b.kind == SqlType::Null)
            return a;
        if (!a.known() || !b.known())
            return SqlType();
        return higher(a, b);
    }

    // CASE … END between its words: its type is the highest of its results', and a text result
    // beside a number result is converted to that number (a text that is none is the error).
    void caseExpr(int b, int e, Run* r)
    {
        // b and e exclude the words CASE and END themselves. The positions of the top-level words
        // cut the expression into conditions and results.
        QVarLengthArray<int, 16> words;   // the top-level WHEN, THEN and ELSE
        // The words of a CASE nested inside this one are not collected; they belong to the
        // recursive call that walk makes.
        int nested = 0;
        for (int j = b; j < e; ++j) {
            if (t[j].op("(")) {
                j = match[j];
                continue;
            }
            if (t[j].is("CASE"))
                ++nested;
            else if (t[j].is("END"))
                --nested;
            else if (nested == 0 && (t[j].is("WHEN") || t[j].is("THEN") || t[j].is("ELSE")))
                words.push_back(j);
        }
        QString out;
        out.reserve(2 * (t[e - 1].pos - t[b].pos) + 32);
        out += QLatin1String("CASE");
        // In the simple form CASE x WHEN …, x stands before the first WHEN and is written first.
        if (words.isEmpty() || words[0] > b)
            out += QLatin1Char(' ') + walk(b, words.isEmpty() ? e : words[0]);
        QVarLengthArray<Run, 8> results;
        for (qsizetype k = 0; k < words.size(); ++k) {
            const int from = words[k] + 1, to = k + 1 < words.size() ? words[k + 1] : e;
            if (from >= to)
                fail(QStringLiteral("CASE expects an expression %1").arg(near(from)));
            Run piece;
            piece.text = walk(from, to, false, &piece.ty, &piece.st);
            piece.boundary = !t[words[k]].is("WHEN");   // marks a result
            piece.word = t[words[k]].upper();
            results.append(std::move(piece));
        }
        // Null is the neutral start for unite: it takes the type of the first result that has one.
        SqlType type = SqlType::of(SqlType::Null);
        for (const Run& x : results)
            if (x.boundary)
                type = unite(type, x.st);
        for (Run& x : results) {
            // For CASE WHEN a = 1 THEN 5 ELSE 'x' END with an int result the last part becomes
            // ELSE tsql_convert('int', 'x'). Conditions are left out, since their type has no part
            // in the result.
            if (x.boundary && type.number() && x.st.text())
                convertTo(x, type);
            out += QLatin1Char(' ') + x.word + QLatin1Char(' ') + x.text;
        }
        r->text = out + QLatin1String(" END");
        // If all results are NULL the type is reported as unknown.
        r->st = type.kind == SqlType::Null ? SqlType() : type;
        r->ty = coarse(r->st);
    }

    // The type a text converts to beside a number of this type.
    static const char* numberName(const SqlType& target)
    {
        // Whole numbers other than bit and bigint share int. Decimal, money and float all give
        // float, so callers that need a scale use name() instead.
        if (target.kind == SqlType::Bit)
            return "bit";
        if (target.integer())
            return target.kind == SqlType::BigInt ? "bigint" : "int";
        return "float";
    }

    // Converts a text operand to a number type as SQL Server's implicit conversion does.
    static void convertTo(Run& x, const SqlType& target)
    {
        // The type fields change with the text. column must become false, because the result of a
        // function does not carry the column's collation.
        x.text = QLatin1String("tsql_convert('") + QLatin1String(numberName(target)) + QLatin1String("', ") + x.text + QLatin1Char(')');
        x.st = target.integer() ? target : SqlType::of(SqlType::Float);
        x.ty = Ty::Num;
        x.column = false;
    }

    // An arithmetic run: operands joined by + - * / % & | ^, folded by precedence.
    Run run(int i, int e, int* next)
    {
        // Reads operands and operators into two lists, folds * / % first and the remaining
        // operators after that, from left to right. Each fold writes parentheses or a call, so
        // SQLite's own precedence no longer matters.
        Run first = operand(i, e, &i);
        if (!(i < e && arithOp(t[i]) && i + 1 < e)) {
            *next = i;   // one operand, the most common expression: no lists to build
            return first;
        }
        QVarLengthArray<Run, 4> operands;
        QVarLengthArray<QString, 4> ops;
        operands.push_back(std::move(first));
        while (i < e && arithOp(t[i]) && i + 1 < e) {
            ops.push_back(t[i].text);
            ++i;
            operands.push_back(operand(i, e, &i));
        }
        *next = i;
        if (ops.empty())
            return operands[0];
        // multiplicative first
        QVarLengthArray<Run, 4> terms;
        QVarLengthArray<QString, 4> addOps;
        // For 1 + 2 * 3 the first pass leaves the terms 1 and tsql_iop('*', 2, 3), and the second
        // pass gives tsql_iop('+', 1, tsql_iop('*', 2, 3)), provided the literals are typed int.
        terms.push_back(std::move(operands[0]));
        for (qsizetype k = 0; k < ops.size(); ++k) {
            const QString& o = ops[k];
            Run& rhs = operands[k + 1];
            if (eqAscii(o, "*") || eqAscii(o, "/") || eqAscii(o, "%")) {
                Run& lhs = terms.back();
                Run m;
                m.ty = Ty::Num;
                m.st = arithmetic(lhs.st, rhs.st, o[0]);
                // Whole numbers up to int are multiplied by a function, since SQLite computes in
                // 64 bits and would not notice that an int has overflowed.
                if (eqAscii(o, "*") && intChecked(lhs.st, rhs.st)) {
                    m.text = QLatin1String("tsql_iop('*', ") + lhs.text + QLatin1String(", ") + rhs.text + QLatin1Char(')');
                } else if (eqAscii(o, "/")) {
                    // a decimal, money or float quotient keeps its fraction even where both
                    // values are stored as whole numbers (30 / 4 as decimal is 7.5, not 7)
                    if (m.st.known() && !m.st.integer())
                        m.text = QLatin1String("tsql_fdiv(") + lhs.text + QLatin1String(", ") + rhs.text + QLatin1Char(')');
                    else if (rhs.ty == Ty::Num && isNonZeroLiteral(rhs.text))
                        m.text = QLatin1Char('(') + lhs.text + QLatin1String(" / ") + rhs.text + QLatin1Char(')');
                    else
                        m.text = QLatin1String("tsql_div(") + lhs.text + QLatin1String(", ") + rhs.text + QLatin1Char(')');
                } else if (eqAscii(o, "%")) {
                    // Both operands go to tsql_mod, whatever their types.
                    m.text = QLatin1String("tsql_mod(") + lhs.text + QLatin1String(", ") + rhs.text + QLatin1Char(')');
                } else {
                    m.text = QLatin1Char('(') + lhs.text + QLatin1String(" * ") + rhs.text + QLatin1Char(')');
                }
                // Must come before lhs is overwritten, because the types of both operands decide
                // whether the result is cut to a scale.
                exactScale(m, lhs.st, rhs.st);
                lhs = std::move(m);
            } else {
                terms.push_back(std::move(rhs));
                addOps.push_back(o);
            }
        }
        Run cur = std::move(terms[0]);
        for (qsizetype k = 0; k < addOps.size(); ++k) {
            const QString& o = addOps[k];
            const Run& rhs = terms[k + 1];
            Run m;
            if ((eqAscii(o, "+") || eqAscii(o, "-")) && intChecked(cur.st, rhs.st)) {
                m.text = QLatin1String("tsql_iop('") + o + QLatin1String("', ") + cur.text + QLatin1String(", ") + rhs.text + QLatin1Char(')');
                m.ty = Ty::Num;
                m.st = SqlType::of(SqlType::Int);
            } else if (eqAscii(o, "+")) {
                // Two numbers are added. A text beside something that is not known to be a number
                // is joined with ||: 'a' + Name gives ('a' || Name). What remains is decided by
                // tsql_add from the values at run time.
                if (cur.ty == Ty::Num && rhs.ty == Ty::Num) {
                    m.text = QLatin1Char('(') + cur.text + QLatin1String(" + ") + rhs.text + QLatin1Char(')');
                    m.ty = Ty::Num;
                } else if ((cur.ty == Ty::Text && rhs.ty != Ty::Num) || (rhs.ty == Ty::Text && cur.ty != Ty::Num)) {
                    m.text = QLatin1Char('(') + cur.text + QLatin1String(" || ") + rhs.text + QLatin1Char(')');
                    m.ty = Ty::Text;
                } else {
                    m.text = QLatin1String("tsql_add(") + cur.text + QLatin1String(", ") + rhs.text + QLatin1Char(')');
                    m.ty = (cur.ty == Ty::Num || rhs.ty == Ty::Num) ? Ty::Num : Ty::Unknown;
                }
            } else if (eqAscii(o, "-")) {
                m.text = QLatin1Char('(') + cur.text + QLatin1String(" - ") + rhs.text + QLatin1Char(')');
                m.ty = Ty::Num;
            } else {
                m.text = QLatin1Char('(') + cur.text + QLatin1Char(' ') + o + QLatin1Char(' ') + rhs.text + QLatin1Char(')');
                m.ty = Ty::Num;
            }
            // The length of a joined text is the sum of both, at most 8000: varchar(10) +
            // varchar(20) gives 30. With an unknown length on one side the sum is not formed.
            if (eqAscii(o, "+") && (cur.st.text() || rhs.st.text()) && !(cur.st.number() || rhs.st.number())) {
                m.st = higher(cur.st, rhs.st);
                if (m.st.p > 0 && cur.st.p > 0 && rhs.st.p > 0)
                    m.st.p = short(qMin(8000, cur.st.p + rhs.st.p));
            } else if (m.st.kind == SqlType::Unknown) {
                // Not reached for checked int results, whose type was set above.
                m.st = arithmetic(cur.st, rhs.st, o[0]);
                exactScale(m, cur.st, rhs.st);
            }
            cur = std::move(m);
        }
        // The result of an operation is no column any more, even if its first operand was one.
        cur.column = false;
        return cur;
    }

    // int with int (or smaller): SQL Server's int, whose overflow is an error.
    static bool intChecked(const SqlType& a, const SqlType& b)
    {
        // Relies on the order of SqlType's kinds: the smaller whole numbers must stand at or below
        // Int. bigint is left out, so its results are not held to the int range.
        return a.integer() && b.integer() && a.kind <= SqlType::Int && b.kind <= SqlType::Int;
    }

    // A decimal or money result keeps its scale's digits and no binary residue beyond them.
    static void exactScale(Run& m, const SqlType& a, const SqlType& b)
    {
        // If one operand is a float or of unknown type, the result is not exact and is not cut to
        // a scale.
        if (!(m.st.kind == SqlType::Decimal || m.st.kind == SqlType::Money) || !a.exact() || !b.exact())
            return;
        if (a.integer() && b.integer())
            return;
        // A decimal result of scale 2 is written as tsql_dec(…, 2).
        m.text = QLatin1String("tsql_dec(") + m.text + QLatin1String(", ") + QString::number(m.st.scale()) + QLatin1Char(')');
    }

    static bool isNonZeroLiteral(const QString& s)
    {
        // The first character other than 0 and the point decides: 0.5 is non-zero, 0.00 is not. A
        // text such as (x or tsql_… starts with neither a zero nor a digit and gives false. run
        // uses this to write a plain /, as SQLite's / would give NULL for a zero divisor.
        for (QChar c : s)
            if (c != u'0' && c != u'.')
                return c.isDigit();
        return false;
    }

    Run operand(int i, int e, int* next)
    {
        Nest nest(depth);
        if (i >= e)
            fail(QStringLiteral("an operand is missing at the end of an expression"));
        const Token& k = t[i];
        // Taken and cleared at once, so it applies to this operand and not to what is nested
        // inside it.
        const bool setOperand = m_setOperand;
        m_setOperand = false;
        Run r;
        switch (k.kind) {
        case Tok::String:
            r.text = k.text;
            r.ty = Ty::Text;
            r.st = stringType(k);
            *next = i + 1;
            return r;
        case Tok::Number:
            r.text = k.text;
            r.ty = Ty::Num;
            r.st = typeOfNumber(k.text);
            *next = i + 1;
            return r;
        case Tok::Blob:
            r.text = k.text;
            *next = i + 1;
            return r;
        case Tok::Placeholder:
            r.text = placeholder(i);
            *next = i + 1;
            return r;
        case Tok::Go:
            fail(QStringLiteral("GO inside a statement"));
        case Tok::Op:
            if (k.op("(")) {
                const int m = match[i];
                if (isWord(i + 1, "SELECT")) {
                    // Asks selectCore to find out whether the query gives one row at most. The
                    // request is cleared again afterwards in case no selectCore took it, as with a
                    // parenthesised term.
                    m_wantSingle = !setOperand;
                    const QString inner = selectStmt(i + 1, m, false);
                    m_wantSingle = false;
                    r.st = m_lastType;
                    r.ty = coarse(r.st);
                    // No run-time check is needed after IN or EXISTS, nor where the query is known
                    // to give at most one row.
                    if (setOperand || m_lastSingle) {
                        r.text = QLatin1Char('(') + inner + QLatin1Char(')');
                    } else {
                        // a sub-query used as a value may give one row at most
                        r.text = QLatin1String("(CASE WHEN (SELECT count(*) FROM (SELECT 1 FROM (") + inner +
                                 QLatin1String(") LIMIT 2)) > 1 THEN tsql_fail('Subquery returned more than 1 value. This is not permitted when "
                                               "the subquery follows =, !=, <, <= , >, >= or when the subquery is used as an expression.') ELSE (") +
                                 inner + QLatin1String(") END)");
                    }
                } else {
                    Ty ty = Ty::Unknown;
                    // The values of the list are translated one by one, since walk reports no type
                    // for a span with commas.
                    if (setOperand && i + 1 < m) {
                        // an IN list: its type is its values' highest
                        SqlType all = SqlType::of(SqlType::Null);
                        r.text.reserve(2 * (t[m].pos - t[i].pos) + 8);
                        r.text += QLatin1Char('(');
                        for (const auto& x : splitCommas(i + 1, m)) {
                            SqlType st;
                            if (r.text.size() > 1)
                                r.text += QLatin1String(", ");
                            r.text += argText(x, nullptr, &st);
                            all = unite(all, st);
                        }
                        r.text += QLatin1Char(')');
                        // A list of nothing but NULL has no type that could convert the text in
                        // front of IN.
                        r.st = all.kind == SqlType::Null ? SqlType() : all;
                    } else {
                        r.text = QLatin1Char('(') + walk(i + 1, m, false, &ty, &r.st) + QLatin1Char(')');
                    }
                    r.ty = ty;
                }
                *next = m + 1;
                return r;
            }
            if (k.op("-") || k.op("+") || k.op("~")) {
                Run o = operand(i + 1, e, next);
                r.text = (k.op("+") ? QString() : k.text) + o.text;
                r.ty = o.ty == Ty::Text ? Ty::Text : Ty::Num;
                r.st = o.st;
                return r;
            }
            // The star of a select list or of COUNT(*). run hands a * to this method only where an
            // operand is due, so it is not a multiplication.
            if (k.op("*")) {
                r.text = QStringLiteral("*");
                *next = i + 1;
                return r;
            }
            fail(QStringLiteral("unexpected %1").arg(near(i)));
        case Tok::Word:
        case Tok::Name:
            break;
        }
        if (k.kind == Tok::Word) {
            const QString& u = k.upper();
            if (eqAscii(u, "NULL")) {
                r.text = QStringLiteral("NULL");
                r.ty = Ty::Null;
                r.st = SqlType::of(SqlType::Null);
                *next = i + 1;
                return r;
            }
            if (eqAscii(u, "CASE")) {
                // A local counter of nested CASE words that hides the member depth, so the nesting
                // limit is not affected by it. The loop stops at the END that belongs to this
                // CASE.
                int depth = 0, j = i + 1;
                for (; j < e; ++j) {
                    if (t[j].op("(")) {
                        j = match[j];
                        continue;
                    }
                    if (t[j].is("CASE"))
                        ++depth;
                    else if (t[j].is("END")) {
                        if (depth == 0)
                            break;
                        --depth;
                    }
                }
                if (j >= e)
                    fail(QStringLiteral("CASE without END %1").arg(near(i)));
                caseExpr(i + 1, j, &r);
                *next = j + 1;
                return r;
            }
            if (k.text.startsWith(QLatin1String("@@"))) {
                *next = i + 1;
                const QString u = k.text.toUpper();
                // IDENTITY columns are the rowid in tables made by columnDef, so SQLite's last
                // rowid is the last identity value.
                if (eqAscii(u, "@@IDENTITY")) {
                    r.text = QStringLiteral("last_insert_rowid()");
                    r.ty = Ty::Num;
                    return r;
                }
                if (eqAscii(u, "@@ROWCOUNT")) {
                    r.text = QStringLiteral("changes()");
                    r.ty = Ty::Num;
                    return r;
                }
                // Constants, because the translation has no counterpart for them: BEGIN TRAN, for
                // one, yields no step.
                if (eqAscii(u, "@@ERROR") || eqAscii(u, "@@TRANCOUNT")) {
                    r.text = QStringLiteral("0");
                    r.ty = Ty::Num;
                    return r;
                }
                fail(QStringLiteral("unsupported system variable %1").arg(k.text));
            }
            if (k.text.startsWith(QLatin1Char('@')))
                fail(QStringLiteral("variables are not supported: %1").arg(k.text));
            if (eqAscii(u, "CURRENT_TIMESTAMP")) {
                r.text = QStringLiteral("tsql_getdate()");
                r.ty = Ty::Text;
                *next = i + 1;
                return r;
            }
            // Comes before the keyword test below, so that words such as LEFT, which may be
            // keywords, get through when they are calls.
            if (isOp(i + 1, "(")) {
                TableFunctionDef def;
                if (lookupTableFunction(k.text.toUpper(), &def))
                    return tableRef(i, e, next);
                return function(i, next);
            }
            if (k.keyword())
                fail(QStringLiteral("unexpected %1").arg(near(i)));
        }
        bool col = false;
        r.text = nameChain(i, next, &col);
        const QString lastUp = t[*next - 1].upper();
        // A system table in a place where no table was expected still gets its sub-select;
        // tableRef reads the name again from i.
        if (eqAscii(lastUp, "SYSOBJECTS") || eqAscii(lastUp, "SYSCOLUMNS"))
            return tableRef(i, e, next);
        r.column = col;
        if (col) {
            // The last part of the name is looked up, so a.Price and Price have the same type.
            const Token& last = t[*next - 1];
            r.st = columnType(last);
        }
        return r;
    }

    SqlType columnType(const Token& name) const
    {
        // With nothing to look in, the upper-case form need not be made.
        if (local.isEmpty() && !cat)
            return SqlType();
        if (!local.isEmpty()) {
            // Columns created by this text go before the catalog's. Known words already have an
            // upper-case form, which saves building one.
            auto it = local.constFind((name.flags & KnownWord) ? name.upper() : name.text.toUpper());
            if (it != local.constEnd())
                return it.value();
        }
        if (!cat)
            return SqlType();
        return (name.flags & KnownWord) ? cat->columns.value(name.upper()) : cat->column(name.text);
    }

    // '…' is varchar, N'…' nvarchar, of the literal's length.
    static SqlType stringType(const Token& k)
    {
        // The N in front is part of the token's length but not of its text: N'ab' has len 5 and a
        // text of 4 characters, so it is nvarchar(2). The empty string gets the length 1.
        const bool national = k.len == k.text.size() + 1;
        return SqlType::of(national ? SqlType::NVarChar : SqlType::VarChar, qMax<qsizetype>(1, k.text.size() - 2));
    }

    // The comma-separated parts of [b, e) at its own nesting level.
    // Token ranges of a comma list, held inline: most lists are short.
    struct Spans : QVarLengthArray<std::pair<int, int>, 8>
    {
        // Hides the signed size of QVarLengthArray, so that counts can be compared with size_t
        // without mixing signs.
        size_t size() const { return size_t(QVarLengthArray::size()); }
    };

    Spans splitCommas(int b, int e) const
    {
        // 1, f(2, 3) gives two ranges, as groups are jumped over. An empty span gives none, while
        // a trailing comma gives an empty last range, which argText refuses.
        Spans out;
        int a = b;
        if (a >= e)
            return out;
        while (true) {
            int c = a;
            while (c < e && !t[c].op(","))
                c = t[c].op("(") ? match[c] + 1 : c + 1;
            out.emplace_back(a, c);
            if (c >= e)
                break;
            a = c + 1;
        }
        return out;
    }

    Spans args(int open) const { return splitCommas(open + 1, match[open]); }

    QString argText(const std::pair<int, int>& a, Ty* ty = nullptr, SqlType* st = nullptr)
    {
        if (a.first >= a.second)
            fail(QStringLiteral("an empty argument %1").arg(near(a.first)));
        return walk(a.first, a.second, false, ty, st);
    }

    // A date part name (year, yy, [SECOND], 'dd') as a quoted text for the date functions.
    QString datePart(const std::pair<int, int>& a)
    {
        // Accepts a single token in any of its spellings and returns it in lower case as a quoted
        // text: yy and [YY] both give 'yy'.
        if (a.second != a.first + 1)
            fail(QStringLiteral("a date part is expected %1").arg(near(a.first)));
        const Token& k = t[a.first];
        QString name;
        if (k.kind == Tok::Word || k.kind == Tok::Name)
            name = k.text;
        else if (k.kind == Tok::String)
            name = k.text.mid(1, k.text.size() - 2);
        else
            fail(QStringLiteral("a date part is expected %1").arg(near(a.first)));
        // Checked here so that a wrong part is an error of the translation; otherwise it would
        // surface when the date function runs.
        static const QSet<QString> parts = {"YEAR", "YY", "YYYY", "QUARTER", "QQ", "Q", "MONTH", "MM", "M",
                                            "DAYOFYEAR", "DY", "Y", "DAY", "DD", "D", "WEEK", "WK", "WW",
                                            "WEEKDAY", "DW", "W", "HOUR", "HH", "MINUTE", "MI", "N", "SECOND",
                                            "SS", "S", "MILLISECOND", "MS"};
        if (!parts.contains(name.toUpper()))
            fail(QStringLiteral("unknown date part %1").arg(name));
        return tarvo::sqlQuote(name.toLower());
    }

    QString typeText(int b, int e)
    {
        // Checks and normalizes a type, because the result is placed inside a quoted argument of
        // tsql_convert. Decimal(10, 2) gives decimal(10,2).
        if (b >= e || t[b].kind != Tok::Word)
            fail(QStringLiteral("a data type is expected %1").arg(near(b)));
        QString s = t[b].text.toLower();
        int j = b + 1;
        if (j < e && t[j].op("(")) {
            const int m = match[j];
            s += QLatin1Char('(');
            for (int k = j + 1; k < m; ++k) {
                // Just numbers, commas and MAX may stand in the parentheses.
                if (t[k].kind == Tok::Number || t[k].op(",") || t[k].is("MAX"))
                    s += t[k].text.toLower();
                else
                    fail(QStringLiteral("a type length is expected %1").arg(near(k)));
            }
            s += QLatin1Char(')');
            j = m + 1;
        }
        // The type must fill the whole range, so varchar(10) x is refused.
        if (j != e)
            fail(QStringLiteral("unexpected text after a data type %1").arg(near(j)));
        static const QSet<QString> known = {"varchar", "nvarchar", "char", "nchar", "text", "ntext", "int", "bigint",
                                            "smallint", "tinyint", "bit", "numeric", "decimal", "float", "real",
                                            "money", "smallmoney", "datetime", "smalldatetime", "date", "datetime2",
                                            "time", "varbinary", "binary", "uniqueidentifier", "sysname"};
        if (!known.contains(t[b].text.toLower()))
            fail(QStringLiteral("unknown data type %1").arg(t[b].text));
        return s;
    }

    static Ty typeTy(const QString& type)
    {
        // Works on the lower-case text that typeText returns. Parts of words are enough: char
        // covers varchar and nchar alike. Binary types stay unknown, and what is left is a number.
        if (type.contains(QLatin1String("char")) || type.contains(QLatin1String("text")) || type.startsWith(QLatin1String("date")) ||
            type.startsWith(QLatin1String("smalldate")) || type.startsWith(QLatin1String("time")) || eqAscii(type, "sysname") ||
            eqAscii(type, "uniqueidentifier"))
            return Ty::Text;
        if (type.contains(QLatin1String("binary")))
            return Ty::Unknown;
        return Ty::Num;
    }

    // The result type of a function by its rule letter (see the function table).
    static SqlType simpleResult(char rule, const SqlType& first)
    {
        switch (rule) {
        case 'i': return SqlType::of(SqlType::Int);
        case 'b': return SqlType::of(SqlType::BigInt);
        case 'k': return first.number() ? first : SqlType();
        case 'f':
            // The whole part of a decimal has no scale: decimal(10,2) gives decimal(8,0). The
            // precision is held at 1 or more for types such as decimal(2,2).
            return first.kind == SqlType::Decimal ? SqlType::of(SqlType::Decimal, qMax(1, first.p - first.s), 0) : (first.number() ? first : SqlType());
        case 'c': return SqlType::of(SqlType::Char, 1);
        case 'n': return SqlType::of(SqlType::NChar, 1);
        // The length -1 stands for not known; the tests for p > 0 elsewhere then add no cut or
        // check.
        case 't': return SqlType::of(first.kind == SqlType::NVarChar || first.kind == SqlType::NChar ? SqlType::NVarChar : SqlType::VarChar, -1);
        default: return SqlType();
        }
    }

    // SUM and AVG by the argument's type: int sums stay int (and overflow as int), AVG of int is
    // int, amounts are summed exactly and keep their scale.
    static void aggregate(const QString& u, const QString& x, const SqlType& at, Run* r)
    {
        const bool sum = eqAscii(u, "SUM");
        r->ty = Ty::Num;
        if (at.integer()) {
            const bool big = at.kind == SqlType::BigInt;
            // int and smaller use tsql_isum or tsql_iavg. A bigint SUM uses tsql_sum, and AVG of
            // any whole number uses tsql_iavg.
            r->text = QLatin1String(sum ? (big ? "tsql_sum(" : "tsql_isum(") : "tsql_iavg(") + x + QLatin1Char(')');
            r->st = SqlType::of(big ? SqlType::BigInt : SqlType::Int);
            return;
        }
        const bool fraction = at.kind == SqlType::Decimal || at.kind == SqlType::Money || at.kind == SqlType::Float;
        r->text = QLatin1String(sum ? "tsql_sum(" : (fraction ? "tsql_favg(" : "tsql_avg(")) + x + QLatin1Char(')');
        if (at.kind == SqlType::Decimal) {
            // SUM keeps the scale and AVG has at least six digits: for decimal(10,2) the results
            // are decimal(38,2) and decimal(38,6).
            r->st = SqlType::of(SqlType::Decimal, 38, sum ? at.s : qMax<int>(at.s, 6));
        } else if (at.kind == SqlType::Money) {
            r->st = at;
        } else {
            // Float and unknown arguments have no scale to keep, so the call is left without
            // tsql_dec.
            r->st = at.kind == SqlType::Float ? at : SqlType();
            return;
        }
        r->text = QLatin1String("tsql_dec(") + r->text + QLatin1String(", ") + QString::number(r->st.scale()) + QLatin1Char(')');
    }

    // A decimal or money converted to text shows its scale's digits (money two, or four in style 2).
    static QString exactText(const QString& x, const SqlType& from, const SqlType& to, int style)
    {
        // Applies to a text target only, as numbers keep their value without a fixed count of
        // digits. For a decimal(10,2) source it writes tsql_dectext(x, 2).
        if (!to.text())
            return x;
        if (from.kind == SqlType::Decimal)
            return QLatin1String("tsql_dectext(") + x + QLatin1String(", ") + QString::number(from.s) + QLatin1Char(')');
        if (from.kind == SqlType::Money)
            return QLatin1String("tsql_dectext(") + x + (style == 2 ? QLatin1String(", 4") : QLatin1String(", 2")) +
                   (style == 1 ? QLatin1String(", 1") : QLatin1String("")) + QLatin1Char(')');
        return x;
    }

    // Money converted to a whole number is rounded (2.6 is 3, -2.5 is -3); a decimal or float is
    // truncated, as SQL Server does.
    static QString wholeFromMoney(const QString& x, const SqlType& from, const SqlType& to)
    {
        // A bit is left out although it counts as a whole number; it must not be rounded first.
        if (from.kind != SqlType::Money || !to.integer() || to.kind == SqlType::Bit)
            return x;
        return QLatin1String("round(") + x + QLatin1Char(')');   // SQLite's: half away from zero
    }

    // Translates the call at i. SUM and AVG come first, then the table of functions that need no
    // more than a new name, then those with rules of their own, and at last any other name as
    // written. *next is set before the arguments are looked at.
    Run function(int i, int* next)
    {
        const QString& u = t[i].upper();
        const int open = i + 1;
        const int m = match[open];
        *next = m + 1;
        const auto a = args(open);
        Run r;
        // Checks the number of arguments before a branch uses a[0] and the like; without this
        // check a short call would read past the list.
        auto need = [&](size_t lo, size_t hi) {
            if (a.size() < lo || a.size() > hi)
                fail(QStringLiteral("%1 takes %2 arguments").arg(t[i].text, lo == hi ? QString::number(lo) : QStringLiteral("%1 to %2").arg(lo).arg(hi)));
        };
        SqlType first;   // the first argument's type
        // Writes the call into r and stores the type of the first argument in first, so first may
        // be read only after it.
        auto call = [&](const char* fn, Ty ty) {
            // the arguments first, so the call is written into one buffer of the right size
            QVarLengthArray<QString, 4> texts;
            const QLatin1String name(fn);
            qsizetype total = name.size() + 2;
            for (size_t k = 0; k < a.size(); ++k) {
                texts.append(argText(a[k], nullptr, k == 0 ? &first : nullptr));
                total += texts.back().size() + 2;
            }
            QString out;
            out.reserve(total);
            out += name;
            out += QLatin1Char('(');
            for (qsizetype k = 0; k < texts.size(); ++k) {
                if (k)
                    out += QLatin1String(", ");
                out += texts[k];
            }
            out += QLatin1Char(')');
            r.text = std::move(out);
            r.ty = ty;
        };
        if (eqAscii(u, "SUM") || eqAscii(u, "AVG")) {
            need(1, 1);
            const QString x = argText(a[0], nullptr, &first);
            aggregate(u, x, first, &r);
            return r;
        }
        // functions that only change their name
        // the result's type: i int, b bigint, k the first argument's number type, f its whole part,
        // c char(1), n nchar(1), t text of the first argument's kind, 0 none known
        struct Simple
        {
            const char* tsql;
            const char* sqlite;
            size_t lo, hi;
            Ty ty;
            char rule;
        };
        // To add a function, give its T-SQL name in upper case, the SQLite name, the least and
        // greatest number of arguments, the coarse type and the rule letter that simpleResult
        // reads. upper() must know the name, or the entry is not found.
        static const Simple simple[] = {
            {"LEFT", "tsql_left", 2, 2, Ty::Text, 't'},          {"RIGHT", "tsql_right", 2, 2, Ty::Text, 't'},
            {"SUBSTRING", "tsql_substring", 3, 3, Ty::Text, 't'}, {"CHARINDEX", "tsql_charindex", 2, 3, Ty::Num, 'i'},
            {"REPLACE", "tsql_replace", 3, 3, Ty::Text, 't'},    {"LTRIM", "LTRIM", 1, 1, Ty::Text, 't'},
            {"RTRIM", "RTRIM", 1, 1, Ty::Text, 't'},             {"UPPER", "UPPER", 1, 1, Ty::Text, 't'},
            {"LOWER", "LOWER", 1, 1, Ty::Text, 't'},             {"ROUND", "tsql_round", 2, 3, Ty::Num, 'k'},
            {"FLOOR", "tsql_floor", 1, 1, Ty::Num, 'f'},         {"CEILING", "tsql_ceiling", 1, 1, Ty::Num, 'f'},
            {"ABS", "ABS", 1, 1, Ty::Num, 'k'},                  {"SIGN", "SIGN", 1, 1, Ty::Num, 'k'},
            {"CHAR", "CHAR", 1, 1, Ty::Text, 'c'},               {"NCHAR", "CHAR", 1, 1, Ty::Text, 'n'},
            {"ASCII", "UNICODE", 1, 1, Ty::Num, 'i'},            {"UNICODE", "UNICODE", 1, 1, Ty::Num, 'i'},
            {"SPACE", "tsql_space", 1, 1, Ty::Text, 't'},        {"REPLICATE", "tsql_replicate", 2, 2, Ty::Text, 't'},
            {"NEWID", "tsql_newid", 0, 0, Ty::Text, 0},          {"ISNUMERIC", "tsql_isnumeric", 1, 1, Ty::Num, 'i'},
            {"OBJECT_ID", "tsql_object_id", 1, 2, Ty::Num, 'i'}, {"OBJECTPROPERTY", "tsql_objectproperty", 2, 2, Ty::Num, 'i'},
            {"COUNT", "COUNT", 0, 1, Ty::Num, 'i'},              {"COUNT_BIG", "COUNT", 0, 1, Ty::Num, 'b'},
            {"SCOPE_IDENTITY", "last_insert_rowid", 0, 0, Ty::Num, 0},
        };
        for (const Simple& f : simple) {
            // For a word that the tokenizer does not know, u is empty and matches no entry.
            if (eqAsciiZ(u, f.tsql)) {
                need(f.lo, f.hi);
                call(f.sqlite, f.ty);
                r.st = simpleResult(f.rule, first);
                return r;
            }
        }
        if (eqAscii(u, "ISNULL")) {
            need(2, 2);
            Ty t1, t2;
            SqlType s1, s2;
            const QString x = argText(a[0], &t1, &s1);
            QString y = argText(a[1], &t2, &s2);
            // the result has the first argument's type: the replacement is converted to it
            if (s1.number() && s2.text())
                y = QLatin1String("tsql_convert('") + QLatin1String(numberName(s1)) + QLatin1String("', ") + y + QLatin1Char(')');
            else if (s1.text() && s1.p > 0 && s2.text())   // cut (and a char padded) to the first's length
                y = QLatin1String("tsql_convert('") + s1.name() + QLatin1String("', ") + y + QLatin1Char(')');
            else if (s1.text() && s2.number())
                y = QLatin1String("tsql_convert('varchar(max)', ") + y + QLatin1Char(')');
            r.text = QLatin1String("IFNULL(") + x + QLatin1String(", ") + y + QLatin1Char(')');
            // The coarse type also comes from the first argument, unless that one is NULL or
            // unknown.
            r.ty = t1 != Ty::Unknown && t1 != Ty::Null ? t1 : t2;
            r.st = s1.kind == SqlType::Null ? s2 : s1;   // an unknown first argument leaves it unknown
            return r;
        }
        if (eqAscii(u, "LEN")) {
            need(1, 1);
            // LEN does not count trailing blanks: for 'ab  ' it is 2.
            r.text = QLatin1String("LENGTH(RTRIM(") + argText(a[0]) + QLatin1String("))");
            r.ty = Ty::Num;
            r.st = SqlType::of(SqlType::Int);
            return r;
        }
        if (eqAscii(u, "DATALENGTH")) {
            need(1, 1);
            r.text = QLatin1String("LENGTH(CAST(") + argText(a[0]) + QLatin1String(" AS BLOB))");
            r.ty = Ty::Num;
            r.st = SqlType::of(SqlType::Int);
            return r;
        }
        if (eqAscii(u, "CONVERT")) {
            need(2, 3);
            const QString type = typeText(a[0].first, a[0].second);
            SqlType from;
            QString x = argText(a[1], nullptr, &from);
            r.st = typeOfDeclared(type);
            // The style matters here for money turned into text. It is read when it is one number
            // literal; any other expression counts as 0 at this point and is still passed to
            // tsql_convert below.
            const int style = a.size() == 3 && a[2].second == a[2].first + 1 && t[a[2].first].kind == Tok::Number ? t[a[2].first].text.toInt() : 0;
            // Of these two calls at most one changes x, as the first needs a text target and the
            // second a whole number.
            x = exactText(x, from, r.st, style);
            x = wholeFromMoney(x, from, r.st);
            r.text = QLatin1String("tsql_convert('") + type + QLatin1String("', ") + x;
            if (a.size() == 3)
                r.text += QLatin1String(", ") + argText(a[2]);
            r.text += QLatin1Char(')');
            r.ty = typeTy(type);
            return r;
        }
        if (eqAscii(u, "CAST")) {
            // CAST has no comma of its own, so x AS type arrives as one argument and is divided at
            // AS below.
            need(1, 1);
            int as = -1;
            for (int j = a[0].first; j < a[0].second; ++j) {
                // The AS of a CAST nested in parentheses is skipped.
                if (t[j].op("("))
                    j = match[j];
                else if (t[j].is("AS"))
                    as = j;
            }
            if (as < 0)
                fail(QStringLiteral("CAST needs AS %1").arg(near(i)));
            const QString type = typeText(as + 1, a[0].second);
            SqlType from;
            QString x = argText({a[0].first, as}, nullptr, &from);
            r.st = typeOfDeclared(type);
            x = exactText(x, from, r.st, 0);
            x = wholeFromMoney(x, from, r.st);
            r.text = QLatin1String("tsql_convert('") + type + QLatin1String("', ") + x + QLatin1Char(')');
            r.ty = typeTy(type);
            return r;
        }
        if (eqAscii(u, "GETDATE") || eqAscii(u, "SYSDATETIME") || eqAscii(u, "GETUTCDATE")) {
            need(0, 0);
            r.text = eqAscii(u, "GETUTCDATE") ? QStringLiteral("tsql_getutcdate()") : QStringLiteral("tsql_getdate()");
            r.ty = Ty::Text;
            r.st = SqlType::of(SqlType::DateTime);
            return r;
        }
        if (eqAscii(u, "DATEDIFF")) {
            need(3, 3);
            // The first argument is a bare word in T-SQL and would be read as a column by argText,
            // so it goes through datePart.
            r.text = QLatin1String("tsql_datediff(") + datePart(a[0]) + QLatin1String(", ") + argText(a[1]) + QLatin1String(", ") + argText(a[2]) + QLatin1Char(')');
            r.ty = Ty::Num;
            r.st = SqlType::of(SqlType::Int);
            return r;
        }
        if (eqAscii(u, "DATEADD")) {
            need(3, 3);
            r.text = QLatin1String("tsql_dateadd(") + datePart(a[0]) + QLatin1String(", ") + argText(a[1]) + QLatin1String(", ") + argText(a[2]) + QLatin1Char(')');
            r.ty = Ty::Text;
            r.st = SqlType::of(SqlType::DateTime);
            return r;
        }
        if (eqAscii(u, "DATEPART") || eqAscii(u, "DATENAME")) {
            need(2, 2);
            r.text = QLatin1String("tsql_datepart(") + datePart(a[0]) + QLatin1String(", ") + argText(a[1]) + QLatin1Char(')');
            if (eqAscii(u, "DATENAME"))
                r.text = QLatin1String("CAST(") + r.text + QLatin1String(" AS TEXT)");
            r.ty = eqAscii(u, "DATENAME") ? Ty::Text : Ty::Num;
            r.st = eqAscii(u, "DATENAME") ? SqlType::of(SqlType::NVarChar, 30) : SqlType::of(SqlType::Int);
            return r;
        }
        if (eqAscii(u, "YEAR") || eqAscii(u, "MONTH") || eqAscii(u, "DAY")) {
            need(1, 1);
            r.text = QLatin1String("tsql_datepart('") + u.toLower() + QLatin1String("', ") + argText(a[0]) + QLatin1Char(')');
            r.ty = Ty::Num;
            r.st = SqlType::of(SqlType::Int);
            return r;
        }
        if (eqAscii(u, "MIN") || eqAscii(u, "MAX") || eqAscii(u, "COALESCE") || eqAscii(u, "NULLIF")) {
            QStringList xs;
            QVarLengthArray<SqlType, 8> types;
            Ty firstTy = Ty::Unknown;
            SqlType all = SqlType::of(SqlType::Null);
            bool unknown = false;
            for (size_t k = 0; k < a.size(); ++k) {
                Ty ty;
                SqlType st;
                xs << argText(a[k], &ty, &st);
                types << st;
                // Takes the first argument whose coarse type is known, so a leading NULL does not
                // decide.
                if (firstTy == Ty::Unknown || firstTy == Ty::Null)
                    firstTy = ty;
                // The second argument of NULLIF is only compared, so it has no part in the
                // result's type.
                if (k == 0 || !eqAscii(u, "NULLIF")) {
                    unknown = unknown || st.kind == SqlType::Unknown;
                    all = unite(all, st);
                }
            }
            // COALESCE has the highest of its arguments' types: a text beside numbers converts
            if (eqAscii(u, "COALESCE") && !unknown && all.number())
                for (qsizetype k = 0; k < xs.size(); ++k)
                    if (types[k].text())
                        xs[k] = QLatin1String("tsql_convert('") + QLatin1String(numberName(all)) + QLatin1String("', ") + xs[k] + QLatin1Char(')');
            r.text = u + QLatin1Char('(') + xs.join(QLatin1String(", ")) + QLatin1Char(')');
            r.ty = firstTy == Ty::Null ? Ty::Unknown : firstTy;
            r.st = unknown || all.kind == SqlType::Null ? SqlType() : all;
            return r;
        }
        // any other function: as SQLite knows it (an unknown one fails when prepared, with its name)
        bool col = false;
        // nameChain quotes the name where needed. The result has no type, so comparisons with it
        // are left without conversions.
        int j = i;
        QString name = nameChain(i, &j, &col);
        Q_UNUSED(j);
        QStringList xs;
        for (const auto& x : a)
            xs << argText(x);
        r.text = name + QLatin1Char('(') + xs.join(QLatin1String(", ")) + QLatin1Char(')');
        return r;
    }
};

// Translation cache: one entry per distinct text.
// Most client texts carry their values inline and come once; a text's translation is kept
// from its second appearance on, so one-off texts cost a hash, not a retained program.
struct Cache
{
    // Guards map and seen together.
    std::mutex m;
    // by the text's hash, computed once per call; the text itself decides a hit
    struct Entry
    {
        // Compared on a hit, because two texts may share a hash and would otherwise receive each
        // other's program.
        QString text;
        // Shared, so a program still in use stays alive when the cache is cleared.
        std::shared_ptr<const Program> program;
    };
    QHash<size_t, Entry> map;
    // Hashes without their texts. If two texts share one, the second is merely kept from its first
    // appearance on.
    QSet<size_t> seen;
};

Cache& cache()
{
    static Cache c;
    return c;
}

} // namespace

// The name must be in upper case already. The definition is copied out under the lock, so a later
// registration cannot change it in the caller's hands.
bool lookupTableFunction(const QString& upperName, TableFunctionDef* out)
{
    Registry& r = registry();
    QReadLocker l(&r.lock);
    auto it = r.functions.constFind(upperName);
    if (it == r.functions.constEnd())
        return false;
    *out = it.value();
    return true;
}

void registerTableFunction(const QString& name, const QString& sql, const QStringList& tables)
{
    {
        // The inner scope ends the write lock before the cache's mutex is taken, so the two are
        // not held together.
        Registry& r = registry();
        QWriteLocker l(&r.lock);
        r.functions.insert(name.toUpper(), TableFunctionDef{sql, tables});
    }
    // Cached programs contain the SQL of the functions they used, so they would go on running the
    // old definition.
    clearTranslationCache();
}

// Programs already handed out remain valid. seen is cleared too, so each text must appear twice
// again before it is kept.
void clearTranslationCache()
{
    Cache& c = cache();
    std::lock_guard<std::mutex> l(c.m);
    c.map.clear();
    c.seen.clear();
}

// Converts the text of all steps, nested ones included, once and for all. It must run after the
// last change to sql, or the two forms would differ.
static void fillUtf8(std::vector<Step>& steps)
{
    for (Step& s : steps) {
        s.utf8 = s.sql.toUtf8();
        fillUtf8(s.body);
        fillUtf8(s.elseBody);
    }
}

// A SELECT … INTO counts as well, because withInto has turned it into CREATE TABLE … AS. Bodies of
// blocks and both branches of an IF are searched.
static bool hasDdl(const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        if (s.kind == Step::Sql && (s.sql.startsWith(QLatin1String("CREATE")) || s.sql.startsWith(QLatin1String("DROP")) ||
                                    s.sql.startsWith(QLatin1String("ALTER"))))
            return true;
        if (hasDdl(s.body) || hasDdl(s.elseBody))
            return true;
    }
    return false;
}

// Returns the steps for a text, from the cache if possible, or null with *error set. error and
// catalog may be null. The result is shared between callers and threads and therefore const.
std::shared_ptr<const Program> translateProgram(const QString& text, QString* error, const Catalog* catalog)
{
    Cache& c = cache();
    // Without a catalog the stamp is 0, so such a program is found again by calls that have no
    // catalog either.
    const quint64 stamp = catalog ? catalog->stamp : 0;
    const size_t h = qHash(text);
    {
        // The lock is held for the lookup only and not during the translation, so a long text does
        // not hold up other threads.
        std::lock_guard<std::mutex> l(c.m);
        auto it = c.map.constFind(h);
        // a text typed with another database's columns is translated again
        if (it != c.map.constEnd() && it->program->catalogStamp == stamp && it->text == text)
            return it->program;
    }
    auto prog = std::make_shared<Program>();
    try {
        // the token buffer is kept per thread: a fresh one per text would cost a large allocation
        thread_local std::vector<Token> toks;
        struct Clear
        {
            // Runs on both ways out, a return and a throw. clear keeps the buffer's capacity for
            // the next text.
            ~Clear() { toks.clear(); }   // its texts point into `text`
        } clear;
        QString err;
        if (!tokenize(text, &toks, &err))
            fail(err);
        Translator tr(toks, prog.get(), catalog);
        prog->steps = tr.batch();
        prog->catalogStamp = stamp;
        prog->ddl = hasDdl(prog->steps);
        // Comes after the steps are complete and before the program is shared, as nobody may write
        // to it later.
        fillUtf8(prog->steps);
        if (prog->steps.empty())
            fail(QStringLiteral("the text holds no statement"));
    } catch (const TranslateError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        // Failures are not remembered; the same text is translated, and reported, anew each time.
        return nullptr;
    }
    std::lock_guard<std::mutex> l(c.m);
    // On the first appearance only the hash is noted. Two threads may have translated the same
    // text at once; both programs are valid, and the last one inserted stays.
    if (!c.seen.contains(h)) {
        // Both containers are simply emptied when they pass their limits, 20000 hashes and 2000
        // programs. That costs some repeated translation but no bookkeeping on each hit.
        if (c.seen.size() > 20000)
            c.seen.clear();
        c.seen.insert(h);
        return prog;
    }
    if (c.map.size() > 2000)
        c.map.clear();
    // Replaces an entry with the same hash, for example one that was made with another catalog's
    // stamp.
    c.map.insert(h, Cache::Entry{text, prog});
    return prog;
}

// Writes the steps as readable text. Steps that are not plain SQL appear as comment lines, so the
// output shows the program's structure but is not a script that does the same.
static void render(const std::vector<Step>& steps, QString* out, int indent)
{
    const QString pad(indent * 2, QLatin1Char(' '));
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Sql: *out += pad + s.sql + QLatin1String(";\n"); break;
        case Step::Noop: break;
        case Step::Reseed: *out += pad + QLatin1String("-- RESEED ") + s.name + QLatin1Char('\n'); break;
        // A block has no line of its own, and its steps keep the indentation of those around it.
        case Step::Block: render(s.body, out, indent); break;
        case Step::Exec:
            *out += pad + QLatin1String("-- EXEC ") + s.name + (s.sql.isEmpty() ? QString() : QLatin1String(" WITH ") + s.sql) + QLatin1Char('\n');
            break;
        case Step::If:
            *out += pad + QLatin1String("-- IF ") + s.sql + QLatin1Char('\n');
            render(s.body, out, indent + 1);
            if (!s.elseBody.empty()) {
                *out += pad + QLatin1String("-- ELSE\n");
                // The branches of an IF are indented one level, and the closing comment line shows
                // where they end.
                render(s.elseBody, out, indent + 1);
            }
            *out += pad + QLatin1String("-- END IF\n");
            break;
        }
    }
}

QString renderProgram(const Program& p)
{
    QString out;
    render(p.steps, &out, 0);
    return out;
}

} // namespace tsql
