#include "SalesAnalysis.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "QueryTree.h"
#include "SalesLines.h"
#include "TSqlFunctions.h"
#include <QDate>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvo::engine {

namespace {

enum class Family { None, Detail, Returns, Types, Exchange, Distribution, Plan };
enum class Dim { Ware, Client, Staff, Store, Card };

struct KindDef
{
    char kind;
    Family family;
    bool purchase;
    Dim dim;       // the group key (detail), the tree (statistics), the column entities (distribution)
    QList<int> modules;
};

const QList<KindDef>& kinds()
{
    static const QList<KindDef> k = {
        {'0', Family::Detail, true, Dim::Ware, {477}},        {'4', Family::Detail, true, Dim::Client, {477, 476}},
        {'9', Family::Detail, true, Dim::Staff, {477, 476}},  {'V', Family::Detail, true, Dim::Store, {477}},
        {'M', Family::Detail, false, Dim::Ware, {478}},       {'N', Family::Detail, false, Dim::Client, {478}},
        {'6', Family::Detail, false, Dim::Staff, {478}},      {'7', Family::Detail, false, Dim::Store, {478}},
        {'K', Family::Detail, false, Dim::Card, {478}},       {'B', Family::Returns, true, Dim::Ware, {475}},
        {'A', Family::Returns, true, Dim::Client, {475}},     {'1', Family::Returns, true, Dim::Staff, {475}},
        {'2', Family::Returns, true, Dim::Store, {475}},      {'W', Family::Returns, false, Dim::Ware, {474}},
        {'T', Family::Returns, false, Dim::Client, {474}},    {'Y', Family::Returns, false, Dim::Staff, {474}},
        {'3', Family::Returns, false, Dim::Store, {474}},     {'G', Family::Exchange, false, Dim::Ware, {476}},
        {'Q', Family::Exchange, false, Dim::Client, {476}},   {'P', Family::Exchange, false, Dim::Staff, {476}},
        {'R', Family::Exchange, false, Dim::Store, {476}},    {'X', Family::Types, true, Dim::Ware, {473}},
        {'U', Family::Types, true, Dim::Client, {473}},       {'I', Family::Types, true, Dim::Staff, {473}},
        {'S', Family::Types, false, Dim::Ware, {472}},        {'L', Family::Types, false, Dim::Client, {472}},
        {'Z', Family::Types, false, Dim::Staff, {472}},       {'J', Family::Distribution, true, Dim::Client, {432}},
        {'H', Family::Distribution, true, Dim::Store, {432}}, {'5', Family::Distribution, true, Dim::Staff, {432}},
        {'F', Family::Distribution, false, Dim::Client, {495, 431}}, {'C', Family::Distribution, false, Dim::Store, {495, 431}},
        {'8', Family::Distribution, false, Dim::Staff, {495}}, {'D', Family::Plan, false, Dim::Ware, {480}},
        {'E', Family::Plan, false, Dim::Ware, {479}},
    };
    return k;
}

KindDef defOf(QChar kind)
{
    for (const KindDef& d : kinds())
        if (QLatin1Char(d.kind) == kind)
            return d;
    return {0, Family::None, false, Dim::Ware, {}};
}

bool all(const QString& id)
{
    const QString v = id.trimmed();
    return v.isEmpty() || v == QLatin1String("%") || v == kRoot || v == kAllList;
}

QString tableOf(Dim d)
{
    switch (d) {
    case Dim::Ware: return QStringLiteral("AAAAAFT");
    case Dim::Client: return QStringLiteral("AAAAABY");
    case Dim::Staff: return QStringLiteral("AAAAADG");
    case Dim::Store: return QStringLiteral("AAAAAEO");
    case Dim::Card: return QStringLiteral("AAAAACW");
    }
    return QString();
}

// The line column of a dimension (SalesLines' names, alias L).
QString lineColumn(Dim d)
{
    switch (d) {
    case Dim::Ware: return QStringLiteral("L.WareID");
    case Dim::Client: return QStringLiteral("L.ClientID");
    case Dim::Staff: return QStringLiteral("L.PersonID");
    case Dim::Store: return QStringLiteral("L.StockID");
    case Dim::Card: return QStringLiteral("L.VipCardID");
    }
    return QString();
}

// The lines of one side in the query's period and company, filtered by every id but the one the
// kind's tree gives (`own`, none for the detail kinds).
SalesLineScope scopeOf(const SalesAnalysisQuery& q, bool purchase, const QList<int>& types, const Dim* own)
{
    SalesLineScope s;
    s.side = purchase ? LineSide::Purchase : LineSide::Sale;
    s.billTypes = types;
    s.from = q.from;
    s.to = q.to;
    s.company = q.company;
    // The tree's own dimension counts the lines under its node only: a class's leaves.
    const QString node = all(q.node) ? QString() : q.node.trimmed();
    s.ware = own && *own == Dim::Ware ? node : q.ware;
    s.client = own && *own == Dim::Client ? node : q.client;
    s.staff = own && *own == Dim::Staff ? node : q.person;
    s.store = own && *own == Dim::Store ? node : q.store;
    return s;
}

QString ratio(const QString& part, const QString& base, int decimals)
{
    return QStringLiteral("CASE WHEN COALESCE(N.%2, 0) <> 0 THEN tv_round(COALESCE(N.%1, 0) * 100.0 / N.%2, %3) ELSE 0 END")
        .arg(part, base)
        .arg(decimals);
}

// What a figure takes from one line of its source: the line's quantity, reference quantity or
// amount with tax (negated: what went back), when the line is of the figure's types, retail or
// not, moving in or out and of its column entity as the figure asks; else 0.
struct LineTerm
{
    enum Column { None, Quantity, ReferQuantity, TaxSumTo };
    Column column = None;    // None: the source gives the figure nothing
    bool negate = false;
    QList<int> types;        // empty: every type the source reads
    int retail = -1;         // 0: only bills that are not retail; 1: only retail bills; -1: both
    int direction = 0;       // -1: only lines whose signed quantity is below 0; 1: above 0
    int entity = -1;         // >= 0: only lines of that column entity (a distribution's triple)
};

LineTerm term(LineTerm::Column column, const QList<int>& types = {}, bool negate = false, int retail = -1)
{
    LineTerm t;
    t.column = column;
    t.types = types;
    t.negate = negate;
    t.retail = retail;
    return t;
}

// One figure of a statistics kind: its name, per source (purchase lines, sale lines) what it
// takes from a line, or a value worked out from the leaf's sums (expression over X): the sum or
// difference of two of its other figures.
struct Figure
{
    QString name;
    bool quantity = false;
    bool cost = false;
    LineTerm purchase, sale;
    QString expression;
    QString first{}, second{};   // the figures the expression adds or takes apart
    bool minus = false;      // first - second, else first + second
};

// A figure worked out from two others of the leaf.
Figure workedOut(const QString& name, bool quantity, bool cost, const QString& first, const QString& second, bool minus)
{
    Figure f{name, quantity, cost, {}, {}, QStringLiteral("X.%1 %2 X.%3").arg(first, minus ? QStringLiteral("-") : QStringLiteral("+"), second)};
    f.first = first;
    f.second = second;
    f.minus = minus;
    return f;
}

struct TypeGroup
{
    QString prefix;
    QList<int> types;
    int retail = -1;   // the sale's retail condition (LineTerm::retail)
};

QList<TypeGroup> typeGroups(bool purchase)
{
    if (purchase)
        return {{QStringLiteral("R"), {112, 122}, {}},  {QStringLiteral("S"), {156}, {}},    {QStringLiteral("J"), {163}, {}},
                {QStringLiteral("H"), {119}, {}},       {QStringLiteral("CT"), {113}, {}},   {QStringLiteral("PR"), {224}, {}},
                {QStringLiteral("PRT"), {225}, {}}};
    return {{QStringLiteral("S"), {115}, 0},
            {QStringLiteral("L"), {115}, 1},
            {QStringLiteral("D"), {152}, {}},
            {QStringLiteral("J"), {166}, {}},
            {QStringLiteral("Z"), {121}, {}},
            {QStringLiteral("H"), {120}, {}},
            {QStringLiteral("XT"), {116}, {}},
            {QStringLiteral("PC"), {226}, {}},
            {QStringLiteral("PCT"), {227}, {}}};
}

// The record columns a statistics or distribution row carries besides the tree's, and their joins.
void recordColumns(Dim d, QString& columns, QString& joins)
{
    switch (d) {
    case Dim::Ware:
        columns = QStringLiteral("T.UnitName0 AS UnitName, T.Standard, T.WareType, T.ProducingArea, COALESCE(U1.UnitName, '') AS Unit2");
        joins = QStringLiteral("LEFT JOIN AAAAAFX U1 ON U1.WareID = T.SelfID AND U1.UnitRowNumber = 1");
        break;
    case Dim::Client:
        columns = QStringLiteral("T.Address, T.Telephone, T.BankACount");
        break;
    case Dim::Staff:
        columns = QStringLiteral("T.LongName AS PersonLongName, COALESCE(BR.LongName, '') AS BranchLongName, "
                                 "COALESCE(BR.LongName, '') AS BLongName");
        joins = QStringLiteral("LEFT JOIN AAAAABS BR ON BR.SelfID = T.BranchID");
        break;
    default:
        break;
    }
}

// The statistics families' figures and further columns.
void statisticsFigures(const KindDef& k, const SalesAnalysisQuery& q, QList<Figure>& figs, QStringList& columns, QList<int>& buyTypes,
                       QList<int>& saleTypes)
{
    const bool hide = k.purchase && !q.seesCost;
    if (k.family == Family::Returns) {
        const QList<int> business = k.purchase ? QList<int>{112, 122, 224} : QList<int>{115, 121, 226};
        const QList<int> back = k.purchase ? QList<int>{113, 225} : QList<int>{116, 227};
        (k.purchase ? buyTypes : saleTypes) = business + back;
        const QString p = k.purchase ? QStringLiteral("B") : QStringLiteral("S");
        auto add = [&](const QString& name, bool quantity, const LineTerm& value) {
            Figure f{name, quantity, !quantity && hide, {}, {}, {}};
            (k.purchase ? f.purchase : f.sale) = value;
            figs << f;
        };
        add(p + QStringLiteral("Quantity"), true, term(LineTerm::Quantity, business));
        add(p + QStringLiteral("ReferQuantity"), true, term(LineTerm::ReferQuantity, business));
        add(p + QStringLiteral("TaxSumTo"), false, term(LineTerm::TaxSumTo, business));
        // Returns count as what went back: positive.
        add(QStringLiteral("TQuantity"), true, term(LineTerm::Quantity, back, true));
        add(QStringLiteral("TReferQuantity"), true, term(LineTerm::ReferQuantity, back, true));
        add(QStringLiteral("TTaxSumTo"), false, term(LineTerm::TaxSumTo, back, true));
        figs << workedOut(QStringLiteral("CJSumTo"), false, hide, p + QStringLiteral("TaxSumTo"), QStringLiteral("TTaxSumTo"), true);
        const QString zero = QStringLiteral("0");
        const int d = q.amountDecimals;
        const QString amount = QStringLiteral("COALESCE(N.%1TaxSumTo, 0)").arg(p);
        const QString backs = QStringLiteral("COALESCE(N.TTaxSumTo, 0)");
        const QString share = hide ? zero : ratio(QStringLiteral("TTaxSumTo"), p + QStringLiteral("TaxSumTo"), d);
        const QString qshare = hide ? zero : ratio(QStringLiteral("TQuantity"), p + QStringLiteral("Quantity"), d);
        if (k.purchase)
            columns << QStringLiteral("%1 AS BSumTo, %2 AS TSumTo").arg(hide ? zero : amount, hide ? zero : backs);
        else
            columns << QStringLiteral("%1 AS SSumTo, %1 AS CSumTo, %2 AS TSumTo, %2 AS DSumTo").arg(amount, backs);
        columns << QStringLiteral("%1 AS Proportion, %2 AS QProportion, %1 AS TProportion").arg(share, qshare);
    } else if (k.family == Family::Types) {
        QList<int> types;
        for (const TypeGroup& g : typeGroups(k.purchase))
            for (int t : g.types)
                if (!types.contains(t))
                    types << t;
        (k.purchase ? buyTypes : saleTypes) = types;
        QList<TypeGroup> groups{{QStringLiteral("TO"), types, -1}};
        groups += typeGroups(k.purchase);
        for (const TypeGroup& g : groups) {
            const std::pair<const char*, LineTerm::Column> parts[3] = {
                {"Quantity", LineTerm::Quantity}, {"ReferQuantity", LineTerm::ReferQuantity}, {"SumJe", LineTerm::TaxSumTo}};
            for (int i = 0; i < 3; ++i) {
                Figure f{g.prefix + QLatin1String(parts[i].first), i < 2, i == 2 && hide, {}, {}, {}};
                (k.purchase ? f.purchase : f.sale) = term(parts[i].second, g.types, false, g.retail);
                figs << f;
            }
        }
    } else if (k.family == Family::Exchange) {
        buyTypes = {119};
        saleTypes = {120};
        // Lines are signed by business: a sale line below zero came into stock, a purchase line
        // above zero came into stock.
        struct Side
        {
            const char* prefix;
            bool purchase;
            int direction;   // the sign of the signed quantity the side counts
        } sides[] = {{"B", false, -1}, {"C", false, 1}, {"D", true, 1}, {"E", true, -1}};
        const std::pair<const char*, LineTerm::Column> parts[3] = {
            {"Quantity", LineTerm::Quantity}, {"ReferQuantity", LineTerm::ReferQuantity}, {"TaxSumTo", LineTerm::TaxSumTo}};
        for (const Side& s : sides)
            for (int i = 0; i < 3; ++i) {
                Figure f{QLatin1String(s.prefix) + QLatin1String(parts[i].first), i < 2, false, {}, {}, {}};
                // What came in or went out counts positive.
                LineTerm t = term(parts[i].second, {}, s.direction < 0);
                t.direction = s.direction;
                (s.purchase ? f.purchase : f.sale) = t;
                figs << f;
            }
        for (const auto& [sum, a, b] : {std::tuple{"BD", "B", "D"}, std::tuple{"CE", "C", "E"}})
            for (int i = 0; i < 3; ++i)
                figs << workedOut(QLatin1String(sum) + QLatin1String(parts[i].first), i < 2, false, QLatin1String(a) + QLatin1String(parts[i].first),
                                  QLatin1String(b) + QLatin1String(parts[i].first), false);
    }
}

// One source of leaf figures: its lines (SalesLines) and, per figure, what a line gives it.
struct LeafSource
{
    SqlText lines;
    QList<LineTerm> terms;
    // The same lines as two reads (the lines, then their bill asked in memory), when a pass over
    // a period's lines would otherwise look up each line's bill; `lines` is then not read.
    std::optional<SalesLineParts> parts;
};

// The lines of a source as `lines` names them, read in two parts where the scope allows it.
LeafSource leafSource(const SalesLineScope& scope, const QList<LineTerm>& terms)
{
    return LeafSource{salesLinesSql(scope), terms, salesLineParts(scope)};
}

// The leaf figures of the given sources by leaf id (the lines' column `id`): per figure, the sum
// over each source's lines of what the line gives it, and the sources' sums added in their order.
// The lines are read once and summed here: a SQL sum per figure would evaluate every figure's
// condition on every line (kind S: 30 per line, a distribution: three per entity). A
// distribution's lines name their column entity in `entityColumn`; a term's entity is its index
// in `entities`, equal as the column compares (the collation). Leaf ids are grouped as they are
// written (byte for byte); a line without one is no leaf's.
LeafFigureRows sumLeafFigures(Db& db, const QList<LeafSource>& sources, const QStringList& names, const QString& id,
                              const QString& entityColumn = QString(), const QStringList& entities = {})
{
    const int figures = int(names.size());
    // A leaf's sums (per source, per figure): the few a leaf's lines reach as (slot, sum) pairs,
    // since a distribution has three per entity and a ware is sold in few of them; all of them
    // once it reaches many.
    struct Leaf
    {
        std::string id;
        std::vector<std::pair<int, double>> few;
        std::vector<double> all;
        void add(int slot, double v, int width)
        {
            if (!all.empty()) {
                all[slot] += v;
                return;
            }
            for (auto& [at, sum] : few)
                if (at == slot) {
                    sum += v;
                    return;
                }
            few.emplace_back(slot, 0.0 + v);
            if (few.size() > 32) {
                all.assign(width, 0.0);
                for (const auto& [at, sum] : few)
                    all[at] = sum;
                few.clear();
            }
        }
    };
    std::vector<Leaf> leaves;
    std::unordered_map<std::string, int> byId;
    const int width = figures * int(sources.size());
    std::vector<QByteArray> entityTexts;
    for (const QString& e : entities)
        entityTexts.push_back(e.toUtf8());

    for (int s = 0; s < sources.size(); ++s) {
        const LeafSource& src = sources.at(s);
        // What a line of a type, retail mark and direction adds, worked out once for each of them.
        struct Add
        {
            int slot;
            LineTerm::Column column;
            bool negate;
        };
        auto applies = [](const LineTerm& t, int type, bool retail, int direction) {
            return t.column != LineTerm::None && (t.types.isEmpty() || t.types.contains(type))
                && (t.retail < 0 || (t.retail == 1) == retail) && (t.direction == 0 || t.direction == direction);
        };
        std::unordered_map<qint64, std::vector<Add>> plain;
        std::vector<std::vector<int>> perEntity(entities.size());
        for (int f = 0; f < figures; ++f) {
            const LineTerm& t = src.terms.value(f);
            if (t.entity >= 0 && t.entity < int(entities.size()))
                perEntity[t.entity].push_back(f);
        }
        std::unordered_map<std::string, std::vector<int>> entityOf;   // a line's entity text: the entities it equals

        // One line: its leaf id (null: none), type, retail mark, quantity, reference quantity,
        // amount with tax and entity text (null: none).
        auto line = [&](const char* key, int keyBytes, int type, bool retail, double quantity, double refer, double amount,
                        const char* entity, int entityBytes) {
            if (!key)
                return;
            auto [it, added] = byId.try_emplace(std::string(key, size_t(keyBytes)), int(leaves.size()));
            if (added) {
                leaves.push_back({it->first, {}, {}});
                leaves.back().few.reserve(size_t(std::min(figures, 33)));
            }
            const int leaf = it->second;
            Leaf& sums = leaves[size_t(leaf)];
            const int base = s * figures;
            const double values[4] = {0, quantity, refer, amount};
            const int direction = values[1] < 0 ? -1 : values[1] > 0 ? 1 : 0;
            auto add = [&](int slot, LineTerm::Column column, bool negate) {
                sums.add(base + slot, negate ? -values[column] : values[column], width);
            };
            const qint64 kind = (qint64(type) << 3) | (retail ? 4 : 0) | (direction + 1);
            auto found = plain.find(kind);
            if (found == plain.end()) {
                std::vector<Add> adds;
                for (int f = 0; f < figures; ++f) {
                    const LineTerm& t = src.terms.value(f);
                    if (t.entity < 0 && applies(t, type, retail, direction))
                        adds.push_back({f, t.column, t.negate});
                }
                found = plain.emplace(kind, std::move(adds)).first;
            }
            for (const Add& a : found->second)
                add(a.slot, a.column, a.negate);
            if (!entityColumn.isEmpty() && entity) {
                auto [it, added] = entityOf.try_emplace(std::string(entity, size_t(entityBytes)));
                if (added)
                    for (int i = 0; i < int(entityTexts.size()); ++i)
                        if (tsql::compareText(entity, entityBytes, entityTexts[i].constData(), int(entityTexts[i].size())) == 0)
                            it->second.push_back(i);
                for (int i : it->second)
                    for (int f : perEntity[size_t(i)]) {
                        const LineTerm& t = src.terms.at(f);
                        if (applies(t, type, retail, direction))
                            add(f, t.column, t.negate);
                    }
            }
        };
        auto text = [](sqlite3_stmt* h, int c, int* bytes) -> const char* {
            if (sqlite3_column_type(h, c) == SQLITE_NULL)
                return nullptr;
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(h, c));
            *bytes = sqlite3_column_bytes(h, c);
            return t;
        };
        // The parts serve a leaf by ware with, for a distribution, the store as its entity.
        const bool split = src.parts && id == QLatin1String("L.WareID") && (entityColumn.isEmpty() || entityColumn == QLatin1String("L.StockID"));
        if (split) {
            // Both reads see one state of the books: a bill posted or reversed between them
            // would otherwise count in one and not the other.
            db.exec(QStringLiteral("SAVEPOINT sa_lines"));
            try {
                // The kept bills by id, with their retail mark (-1: not kept).
                std::vector<signed char> dense;
                std::unordered_map<qint64, bool> sparse;
                {
                    std::vector<std::pair<qint64, bool>> kept;
                    Db::CachedStatement b = db.statement(src.parts->bills.text, src.parts->bills.binds);
                    qint64 most = 0, least = 0;
                    int rc;
                    while ((rc = b.step()) == SQLITE_ROW) {
                        kept.emplace_back(sqlite3_column_int64(b.get(), 0), sqlite3_column_int64(b.get(), 1) != 0);
                        most = std::max(most, kept.back().first);
                        least = std::min(least, kept.back().first);
                    }
                    if (rc != SQLITE_DONE)
                        throw DbError(db.lastError().toStdString());
                    // Bill ids are numbered from 1: a table by id unless they lie far apart.
                    if (least >= 0 && most < qint64(kept.size()) * 8 + 4096) {
                        dense.assign(size_t(most) + 1, -1);
                        for (const auto& [bill, retail] : kept)
                            dense[size_t(bill)] = retail ? 1 : 0;
                    } else {
                        for (const auto& [bill, retail] : kept)
                            sparse.emplace(bill, retail);
                    }
                    if (dense.empty())
                        dense.push_back(-1);
                }
                const bool useDense = sparse.empty();
                Db::CachedStatement st = db.statement(src.parts->lines.text, src.parts->lines.binds);
                sqlite3_stmt* h = st.get();
                int rc;
                while ((rc = st.step()) == SQLITE_ROW) {
                    const qint64 bill = sqlite3_column_int64(h, 0);
                    int retail = -1;
                    if (useDense) {
                        if (bill >= 0 && bill < qint64(dense.size()))
                            retail = dense[size_t(bill)];
                    } else if (auto f = sparse.find(bill); f != sparse.end()) {
                        retail = f->second ? 1 : 0;
                    }
                    if (retail < 0 || sqlite3_column_type(h, 0) == SQLITE_NULL)
                        continue;
                    int keyBytes = 0, entityBytes = 0;
                    const char* key = text(h, 2, &keyBytes);
                    const char* entity = entityColumn.isEmpty() ? nullptr : text(h, 3, &entityBytes);
                    line(key, keyBytes, sqlite3_column_int(h, 1), retail != 0, sqlite3_column_double(h, 4), sqlite3_column_double(h, 5),
                         sqlite3_column_double(h, 6), entity, entityBytes);
                }
                if (rc != SQLITE_DONE)
                    throw DbError(db.lastError().toStdString());
            } catch (...) {
                sqlite3_exec(db.handle(), "ROLLBACK TO sa_lines; RELEASE sa_lines", nullptr, nullptr, nullptr);
                throw;
            }
            db.exec(QStringLiteral("RELEASE sa_lines"));
            continue;
        }

        const QString sql = QStringLiteral("SELECT %1, L.BillType, L.IsRetailBill, L.Quantity, L.ReferQuantity, L.TaxSumTo%2 FROM (%3) L")
                                .arg(id, entityColumn.isEmpty() ? QString() : QStringLiteral(", ") + entityColumn, src.lines.text);
        Db::CachedStatement st = db.statement(sql, src.lines.binds);
        sqlite3_stmt* h = st.get();
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            int keyBytes = 0, entityBytes = 0;
            const char* key = text(h, 0, &keyBytes);
            const char* entity = entityColumn.isEmpty() ? nullptr : text(h, 6, &entityBytes);
            line(key, keyBytes, sqlite3_column_int(h, 1), sqlite3_column_int64(h, 2) != 0, sqlite3_column_double(h, 3), sqlite3_column_double(h, 4),
                 sqlite3_column_double(h, 5), entity, entityBytes);
        }
        if (rc != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }

    LeafFigureRows out;
    out.figures = figures;
    out.ids.reserve(leaves.size());
    out.values.reserve(leaves.size() * size_t(figures));
    std::vector<double> sums(width);
    for (Leaf& l : leaves) {
        if (l.all.empty()) {
            std::fill(sums.begin(), sums.end(), 0.0);
            for (const auto& [at, sum] : l.few)
                sums[at] = sum;
        } else {
            sums = l.all;
        }
        for (int f = 0; f < figures; ++f) {
            double v = 0;
            for (int s = 0; s < sources.size(); ++s)
                v += sums[s * figures + f];
            out.values.push_back(v);
        }
        out.ids.push_back(std::move(l.id));
    }
    return out;
}

// The leaf figures kept in temp.sa_fig for a tree that reads them by SQL.
void keepLeafFigures(Db& db, const LeafFigureRows& leaves, const QStringList& names)
{
    QStringList defs{QStringLiteral("SelfID TEXT")}, marks{QStringLiteral("?")};
    for (const QString& n : names) {
        defs << n + QStringLiteral(" REAL");
        marks << QStringLiteral("?");
    }
    const int figures = int(names.size());
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.sa_fig"));
    db.exec(QStringLiteral("CREATE TEMP TABLE sa_fig (%1)").arg(defs.join(QStringLiteral(", "))));
    // One write of the temporary file for every leaf, not one each.
    db.exec(QStringLiteral("SAVEPOINT sa_fig"));
    try {
        Db::CachedStatement ins = db.statement(QStringLiteral("INSERT INTO temp.sa_fig VALUES (%1)").arg(marks.join(QStringLiteral(", "))));
        sqlite3_stmt* h = ins.get();
        for (size_t k = 0; k < leaves.ids.size(); ++k) {
            sqlite3_bind_text(h, 1, leaves.ids[k].data(), int(leaves.ids[k].size()), SQLITE_STATIC);
            for (int f = 0; f < figures; ++f)
                sqlite3_bind_double(h, f + 2, leaves.values[k * size_t(figures) + size_t(f)]);
            if (ins.step() != SQLITE_DONE)
                throw DbError(db.lastError().toStdString());
            sqlite3_reset(h);
        }
        sqlite3_clear_bindings(h);
    } catch (...) {
        db.exec(QStringLiteral("ROLLBACK TO sa_fig; RELEASE sa_fig"));
        throw;
    }
    db.exec(QStringLiteral("RELEASE sa_fig"));
    // The tree's planner reads the leaves' real number: without it, it takes a temporary table for
    // a large one and first reads every record of the tree's table to filter its look-ups.
    db.exec(QStringLiteral("ANALYZE temp.sa_fig"));
}

// The leaves' values as the tree shows them: a hidden cost 0, a worked-out figure from the leaf's
// sums (as its expression over them would give it), the rest as summed.
std::shared_ptr<const LeafFigureRows> shownLeafFigures(LeafFigureRows leaves, const QList<Figure>& figs)
{
    const size_t n = size_t(figs.size());
    QStringList names;
    for (const Figure& f : figs)
        names << f.name;
    struct Rule
    {
        bool zero = false;
        int first = -1, second = -1;
        bool minus = false;
    };
    std::vector<Rule> rules(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        const Figure& f = figs.at(qsizetype(i));
        rules[i].zero = f.cost;
        if (!f.cost && !f.expression.isEmpty()) {
            rules[i].first = int(names.indexOf(f.first));
            rules[i].second = int(names.indexOf(f.second));
            rules[i].minus = f.minus;
            if (rules[i].first < 0 || rules[i].second < 0)
                throw DbError("a worked-out figure names a figure the kind does not have: " + f.name.toStdString());
        }
        any = any || rules[i].zero || rules[i].first >= 0;
    }
    if (any) {
        std::vector<double> raw(n);
        for (size_t k = 0; k < leaves.ids.size(); ++k) {
            double* v = &leaves.values[k * n];
            std::copy(v, v + n, raw.begin());
            for (size_t i = 0; i < n; ++i) {
                const Rule& r = rules[i];
                if (r.zero)
                    v[i] = 0;
                else if (r.first >= 0)
                    v[i] = r.minus ? raw[size_t(r.first)] - raw[size_t(r.second)] : raw[size_t(r.first)] + raw[size_t(r.second)];
            }
        }
    }
    return std::make_shared<const LeafFigureRows>(std::move(leaves));
}

QueryTreeSpec treeSpec(const SalesAnalysisQuery& q, Dim d)
{
    QueryTreeSpec spec;
    spec.table = tableOf(d);
    const QString node = q.node.trimmed();
    spec.rows = node == kAllList ? TreeRows::AllLeaves : TreeRows::Children;
    spec.node = all(node) ? kRoot : node;
    spec.recordOperator = q.recordOperator;
    return spec;
}

std::unique_ptr<RowStream> statistics(Db& db, const KindDef& k, const SalesAnalysisQuery& q)
{
    QList<Figure> figs;
    QStringList columns;
    QList<int> buyTypes, saleTypes;
    statisticsFigures(k, q, figs, columns, buyTypes, saleTypes);
    QStringList names;
    QList<LineTerm> buyTerms, saleTerms;
    for (const Figure& f : figs) {
        names << f.name;
        buyTerms << f.purchase;
        saleTerms << f.sale;
    }
    QList<LeafSource> sources;
    if (!buyTypes.isEmpty())
        sources << leafSource(scopeOf(q, true, buyTypes, &k.dim), buyTerms);
    if (!saleTypes.isEmpty())
        sources << leafSource(scopeOf(q, false, saleTypes, &k.dim), saleTerms);
    LeafFigureRows leaves = sumLeafFigures(db, sources, names, lineColumn(k.dim));

    QueryTreeSpec spec = treeSpec(q, k.dim);
    spec.figuredRowsOnly = true;
    spec.figureColumns = names;
    for (const Figure& f : figs) {
        spec.figureExpressions << (f.cost ? QStringLiteral("0") : f.expression);
        spec.figureDecimals << (f.quantity ? q.quantityDecimals : q.amountDecimals);
    }
    QString recCols, joins;
    recordColumns(k.dim, recCols, joins);
    if (!recCols.isEmpty())
        columns.prepend(recCols);
    spec.columns = columns.join(QStringLiteral(", "));
    spec.joins = joins;
    // One level takes the sums as they are; a list of every leaf, or rows whose columns read the
    // figures by SQL, read them from a table.
    if (takesLeavesInMemory(db, spec)) {
        spec.leaves = shownLeafFigures(std::move(leaves), figs);
    } else {
        keepLeafFigures(db, leaves, names);
        spec.leafFigures = {QStringLiteral("SELECT * FROM temp.sa_fig"), {}};
    }
    return streamQueryTree(db, spec);
}

// " AND <column> under id" for the entity lists.
QString under(const QString& column, const QString& id, QVariantList& binds)
{
    if (all(id))
        return QString();
    binds << id.trimmed() << id.trimmed();
    return QStringLiteral(" AND substr(%1, 1, length(?)) = ?").arg(column);
}

std::unique_ptr<RowStream> distribution(Db& db, const KindDef& k, const SalesAnalysisQuery& q, const QStringList& entities)
{
    QStringList names;
    QList<LineTerm> terms;
    const bool hide = k.purchase && !q.seesCost;
    for (int i = 0; i < entities.size(); ++i) {
        // The triple's fields are named after the entity (Q, R, S and its id), so a reader can
        // tell whose they are; an id of other characters than letters and digits goes by number.
        bool plain = !entities.at(i).isEmpty();
        for (QChar ch : entities.at(i))
            plain = plain && ch.isLetterOrNumber() && ch.unicode() < 128;
        const QString tag = plain ? entities.at(i) : QStringLiteral("E%1").arg(i + 1);
        names << QStringLiteral("Q") + tag << QStringLiteral("R") + tag << QStringLiteral("S") + tag;
        for (LineTerm::Column c : {LineTerm::Quantity, LineTerm::ReferQuantity, LineTerm::TaxSumTo}) {
            LineTerm t = term(c);
            t.entity = i;
            terms << t;
        }
    }
    names << QStringLiteral("TotalQuantity") << QStringLiteral("TotalReferQuantity") << QStringLiteral("TotalSumTo");
    terms << term(LineTerm::Quantity) << term(LineTerm::ReferQuantity) << term(LineTerm::TaxSumTo);
    const Dim wares = Dim::Ware;
    keepLeafFigures(db,
                    sumLeafFigures(db, {leafSource(scopeOf(q, k.purchase, {}, &wares), terms)}, names, QStringLiteral("L.WareID"),
                                   lineColumn(k.dim), entities),
                    names);

    QueryTreeSpec spec = treeSpec(q, Dim::Ware);
    spec.leafFigures = {QStringLiteral("SELECT * FROM temp.sa_fig"), {}};
    spec.figuredRowsOnly = true;
    spec.figureColumns = names;
    for (const QString& n : names) {
        const bool quantity = !n.startsWith(QLatin1Char('S')) && n != QLatin1String("TotalSumTo");
        spec.figureExpressions << (!quantity && hide ? QStringLiteral("0") : QString());
        spec.figureDecimals << (quantity ? q.quantityDecimals : q.amountDecimals);
    }
    spec.columns = QStringLiteral("T.UnitName0 AS UnitName, T.Standard, T.WareType");
    QStringList outer{QStringLiteral("R.SelfID AS WareID1"), QStringLiteral("R.NodeSum"), QStringLiteral("R.LongName"), QStringLiteral("R.CodeName"),
                      QStringLiteral("R.TotalQuantity"), QStringLiteral("R.TotalReferQuantity"), QStringLiteral("R.TotalSumTo"),
                      QStringLiteral("R.SelfID"), QStringLiteral("R.ParentID"), QStringLiteral("R.UnitName"), QStringLiteral("R.Standard"),
                      QStringLiteral("R.WareType")};
    for (int i = 0; i < entities.size() * 3; ++i)
        outer << QStringLiteral("R.") + names.at(i);
    spec.outerColumns = outer.join(QStringLiteral(", "));
    return streamQueryTree(db, spec);
}

std::unique_ptr<RowStream> detail(Db& db, const KindDef& k, const SalesAnalysisQuery& q)
{
    SalesLineScope scope = scopeOf(q, k.purchase, {}, nullptr);
    if (k.dim == Dim::Card) {
        scope.cardsOnly = true;
        scope.cardNo = q.cardNo;
    }
    const SqlText lines = salesLinesSql(scope);
    const bool hide = k.purchase && !q.seesCost;
    // A consignment settlement's rows go out as they were written (the window shows them negative).
    auto figure = [&](const QString& column) {
        return hide ? QStringLiteral("0") : QStringLiteral("CASE WHEN L.BillType = 156 THEN abs(L.%1) ELSE L.%1 END").arg(column);
    };
    // The reference quantity is masked with the prices in the partner, staff and store listings of
    // purchases.
    const bool hideRefer = hide && k.dim != Dim::Ware;
    const QString refer = hideRefer ? QStringLiteral("0") : QStringLiteral("CASE WHEN L.BillType = 156 THEN abs(L.ReferQuantity) ELSE L.ReferQuantity END");
    auto price = [&](const char* column) { return hide ? QStringLiteral("0") : QStringLiteral("L.") + QLatin1String(column); };
    const QString text = QStringLiteral(
        "SELECT L.Date AS SellDATE, L.Number AS Number, L.BillID AS BillID, L.BillType AS BillType, "
        "COALESCE(BT.LongName, '') AS BillTypeLongName, L.WareID AS WareID, COALESCE(W.LongName, '') AS WareLongName, "
        "COALESCE(W.CodeName, '') AS WareCodeName, COALESCE(W.Standard, '') AS Standard, COALESCE(W.WareType, '') AS WareType, "
        "COALESCE(W.UnitName0, '') AS UnitName, L.ClientID AS ClientID, COALESCE(C.LongName, '') AS ClientLongName, "
        "COALESCE(C.CodeName, '') AS ClientCodeName, L.PersonID AS PersonID, COALESCE(E.LongName, '') AS PersonLongName, "
        "L.StockID AS StockID, COALESCE(S.LongName, '') AS StockLongName, COALESCE(D.LongName, '') AS BranchLongName, "
        "CASE WHEN L.BillType = 156 THEN abs(L.Quantity) ELSE L.Quantity END AS Quantity, %1 AS ReferQuantity, "
        "%2 AS Price, %3 AS SumTo, %4 AS Discount, %5 AS DiscountPrice, %6 AS DiscountSumTo, %7 AS TaxPrice, %8 AS TaxSumTo, "
        "'' AS FigureCustom1, '' AS FigureCustom2, L.Memo AS Memo, L.VipCardID AS VipCardID, COALESCE(V.CardNo, '') AS CardName, "
        "COALESCE(V.HolderName, '') AS HolderName, 0 AS NodeSum "
        "FROM (%9) L LEFT JOIN AAAAABQ BT ON BT.BillType = L.BillType AND BT.SelfID <> '00000' "
        "LEFT JOIN AAAAAFT W ON W.SelfID = L.WareID LEFT JOIN AAAAABY C ON C.SelfID = L.ClientID "
        "LEFT JOIN AAAAADG E ON E.SelfID = L.PersonID LEFT JOIN AAAAAEO S ON S.SelfID = L.StockID "
        "LEFT JOIN AAAAABS D ON D.SelfID = L.BranchID LEFT JOIN AAAAACW V ON V.CardID = L.VipCardID "
        "ORDER BY %10 COLLATE BINARY, L.Date, L.Number, L.BillID, L.BillDetailID")
                             .arg(refer, price("Price"), figure(QStringLiteral("RowSumTo")),
                                  price("Discount"), price("DiscountPrice"),
                                  figure(QStringLiteral("SumTo")), price("TaxPrice"), figure(QStringLiteral("TaxSumTo")))
                             .arg(lines.text, lineColumn(k.dim));
    return std::make_unique<RowStream>(db.statement(text, lines.binds));
}

QString dayBefore(const QString& day, int days)
{
    return QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
}

// The sales of each ware in each store in a period (temp.sa_sold: WareID, StockID, Quantity).
void soldPerStore(Db& db, const SalesAnalysisQuery& q, const QString& from, const QString& to)
{
    SalesAnalysisQuery w = q;
    w.from = from;
    w.to = to;
    w.client.clear();
    w.person.clear();
    const SqlText lines = salesLinesSql(scopeOf(w, false, {}, nullptr));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.sa_sold"));
    db.run(QStringLiteral("CREATE TEMP TABLE sa_sold AS SELECT L.WareID AS WareID, L.StockID AS StockID, SUM(L.Quantity) AS Quantity "
                          "FROM (%1) L GROUP BY L.WareID, L.StockID")
               .arg(lines.text),
           lines.binds);
}

// The own stock of each ware in each store (temp.sa_stock: WareID, StockID, Quantity,
// ReferQuantity, SumTo): now, or at the end of `asOf` (now less what moved after it).
void stockPerStore(Db& db, const SalesAnalysisQuery& q, const QString& asOf)
{
    QVariantList binds;
    QString scope = companyCondition(QStringLiteral("L.CompanyID"), q.company.trimmed(), binds);
    scope += under(QStringLiteral("L.StockID"), q.store, binds);
    scope += under(QStringLiteral("L.WareID"), q.ware, binds);
    QString text = QStringLiteral("SELECT L.WareID, L.StockID, L.Quantity, L.ReferQuantity, L.SumTo FROM AAAAAEY L WHERE L.StockType = 0%1")
                       .arg(scope);
    QVariantList all = binds;
    if (!asOf.isEmpty()) {
        text += QStringLiteral(" UNION ALL SELECT L.WareID, L.StockID, -L.Quantity, -L.ReferQuantity, -L.SumTo FROM tv_stock_move L "
                               "WHERE L.StockType = 0 AND L.Date >= ?%1")
                    .arg(scope);
        all << asOf + QStringLiteral("~");
        all += binds;
    }
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.sa_stock"));
    db.run(QStringLiteral("CREATE TEMP TABLE sa_stock AS SELECT WareID, StockID, SUM(Quantity) AS Quantity, SUM(ReferQuantity) AS ReferQuantity, "
                          "SUM(SumTo) AS SumTo FROM (%1) GROUP BY WareID, StockID")
               .arg(text),
           all);
}

// A ware's limit in a store: the store's own where it has one, else the ware's.
QString limitOf(const char* column, const char* wareColumn)
{
    return QStringLiteral("COALESCE((SELECT SL.%1 FROM tv_stock_limit SL WHERE SL.WareID = W.SelfID AND SL.StoreID = K.SelfID), W.%2, 0)")
        .arg(QLatin1String(column), QLatin1String(wareColumn));
}

std::unique_ptr<RowStream> plan(Db& db, const KindDef& k, const SalesAnalysisQuery& q, int* result)
{
    const QString day = q.planDate.trimmed().left(10);
    const QString basis = q.planBasis.trimmed();
    QVariantList binds;
    QString wares = under(QStringLiteral("W.SelfID"), q.ware, binds);
    QString stores = under(QStringLiteral("K.SelfID"), q.store, binds);
    const QString rights = recordQuerySql(q.recordOperator, QStringLiteral("AAAAAFT"), QStringLiteral("W")).text;
    QVariantList rightBinds = recordQuerySql(q.recordOperator, QStringLiteral("AAAAAFT"), QStringLiteral("W")).binds;
    const SqlText storeRights = recordQuerySql(q.recordOperator, QStringLiteral("AAAAAEO"), QStringLiteral("K"));
    const QString candidates = QStringLiteral("W.NodeSum = 0 AND W.Deleted = 0 AND W.SelfID <> '00000' AND K.NodeSum = 0 AND K.SelfID <> '00000'");
    const QString common = QStringLiteral("FROM AAAAAFT W CROSS JOIN AAAAAEO K LEFT JOIN temp.sa_stock ST ON ST.WareID = W.SelfID AND "
                                          "ST.StockID = K.SelfID LEFT JOIN temp.sa_sold SO ON SO.WareID = W.SelfID AND SO.StockID = K.SelfID ");
    const QString where = QStringLiteral("WHERE ") + candidates + wares + stores + rights + storeRights.text;
    QVariantList whereBinds = binds + rightBinds + storeRights.binds;
    const int d = q.amountDecimals, qd = q.quantityDecimals;
    if (k.kind == 'D') {
        QString demand;
        if (basis == QStringLiteral("当日销量")) {
            soldPerStore(db, q, day, day);
            demand = QStringLiteral("tv_round(COALESCE(SO.Quantity, 0) * %1, %2)").arg(q.planValue).arg(qd);
        } else if (basis == QStringLiteral("每日销量")) {
            soldPerStore(db, q, dayBefore(day, 29), day);
            demand = QStringLiteral("tv_round(COALESCE(SO.Quantity, 0) / 30.0 * %1, %2)").arg(q.planValue).arg(qd);
        } else if (basis == QStringLiteral("库存上限") || basis == QStringLiteral("库存下限")) {
            soldPerStore(db, q, day, day);
            demand = basis == QStringLiteral("库存上限") ? limitOf("WarningUp", "WarningUP") : limitOf("WarningDown", "WarningDown");
        } else {
            *result = -1;
            return nullptr;
        }
        stockPerStore(db, q, QString());
        const QString stock = QStringLiteral("COALESCE(ST.Quantity, 0)");
        const QString price = QStringLiteral("CASE WHEN W.IntoPrice > 0 THEN W.IntoPrice WHEN COALESCE(ST.Quantity, 0) > 0 THEN ST.SumTo / ST.Quantity ELSE 0 END");
        const QString text = QStringLiteral(
            "SELECT WareID, WareCodename, WareLongname, Standard, WareType, StockID, StockCodename, StockLongname, UnitName, Quantity, "
            "ReferQuantity, NeedQuantity, NeedQuantity - Quantity AS PlanQuantity, tv_round((NeedQuantity - Quantity) * Price, %1) AS PlanMoney, "
            "tv_round(Price, 4) AS Price, CostingMode, 0 AS NodeSum FROM (SELECT W.SelfID AS WareID, W.CodeName AS WareCodename, "
            "W.LongName AS WareLongname, W.Standard, W.WareType, K.SelfID AS StockID, K.CodeName AS StockCodename, K.LongName AS StockLongname, "
            "W.UnitName0 AS UnitName, %2 AS Quantity, COALESCE(ST.ReferQuantity, 0) AS ReferQuantity, %3 AS NeedQuantity, %4 AS Price, "
            "W.CostingMode AS CostingMode %5%6) WHERE NeedQuantity > Quantity ORDER BY WareID COLLATE BINARY, StockID COLLATE BINARY")
                                 .arg(d)
                                 .arg(stock, demand, price, common, where);
        installRounding(db);
        return std::make_unique<RowStream>(db.statement(text, whereBinds));
    }
    // E: the stock at the end of the day against the base.
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    QString base;
    if (basis == QStringLiteral("库存上限") || basis == QStringLiteral("库存下限")) {
        soldPerStore(db, q, day, day);
        base = basis == QStringLiteral("库存上限") ? limitOf("WarningUp", "WarningUP") : limitOf("WarningDown", "WarningDown");
    } else if (basis == QStringLiteral("月平均销量")) {
        soldPerStore(db, q, date.addMonths(-12).addDays(1).toString(QStringLiteral("yyyy-MM-dd")), day);
        base = QStringLiteral("tv_round(COALESCE(SO.Quantity, 0) / 12.0, %1)").arg(qd);
    } else if (basis == QStringLiteral("上月销量")) {
        const QDate first = QDate(date.year(), date.month(), 1).addMonths(-1);
        soldPerStore(db, q, first.toString(QStringLiteral("yyyy-MM-dd")), first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
        base = QStringLiteral("COALESCE(SO.Quantity, 0)");
    } else if (basis == QStringLiteral("自定义")) {
        soldPerStore(db, q, day, day);
        base = QString::number(q.planValue);
    } else {
        *result = -1;
        return nullptr;
    }
    stockPerStore(db, q, day);
    // A store limit of 0 is no limit: no row.
    const QString limitOnly = basis.startsWith(QStringLiteral("库存")) ? QStringLiteral(" AND BaseQuantity > 0") : QString();
    const QString text = QStringLiteral(
        "SELECT WareID, StockID, SCodename, SLongname, WCodename, WLongname, Standard, WareType, UnitName, Quantity, ReferQuantity, "
        "BaseQuantity, Quantity - BaseQuantity AS OverStockQuantity, "
        "CASE WHEN Quantity <> 0 THEN tv_round((Quantity - BaseQuantity) * StockSum / Quantity, %1) ELSE 0 END AS OverStockMoney, "
        "0 AS NodeSum FROM (SELECT W.SelfID AS WareID, K.SelfID AS StockID, K.CodeName AS SCodename, K.LongName AS SLongname, "
        "W.CodeName AS WCodename, W.LongName AS WLongname, W.Standard, W.WareType, W.UnitName0 AS UnitName, COALESCE(ST.Quantity, 0) AS Quantity, "
        "COALESCE(ST.ReferQuantity, 0) AS ReferQuantity, COALESCE(ST.SumTo, 0) AS StockSum, %2 AS BaseQuantity %3%4 AND ST.Quantity > 0) "
        "WHERE Quantity > BaseQuantity%5 ORDER BY StockID COLLATE BINARY, WareID COLLATE BINARY")
                             .arg(d)
                             .arg(base, common, where, limitOnly);
    installRounding(db);
    return std::make_unique<RowStream>(db.statement(text, whereBinds));
}

} // namespace

bool isSalesAnalysisKind(QChar kind)
{
    return defOf(kind).family != Family::None;
}

QList<int> salesAnalysisModules(QChar kind)
{
    return defOf(kind).modules;
}

bool isPurchaseAnalysis(QChar kind)
{
    return defOf(kind).purchase;
}

QStringList analysisEntities(Db& db, const SalesAnalysisQuery& q)
{
    const KindDef k = defOf(q.kind);
    if (k.family != Family::Distribution)
        return {};
    const QString table = tableOf(k.dim);
    QVariantList binds;
    QString cond = QStringLiteral("T.SelfID <> '00000'");
    switch (k.dim) {
    case Dim::Staff:
        cond += QStringLiteral(" AND T.Deleted <> 1 AND T.NodeSum = 0") + under(QStringLiteral("T.SelfID"), q.person, binds);
        break;
    case Dim::Store:
        cond += under(QStringLiteral("T.SelfID"), q.store, binds);
        break;
    default:
        cond += QStringLiteral(" AND T.Deleted <> 1 AND T.NodeSum = 0 AND T.isClient IN (0, %1, 4, 5)").arg(k.purchase ? 2 : 1)
              + under(QStringLiteral("T.SelfID"), q.client, binds);
        break;
    }
    const SqlText rights = recordQuerySql(q.recordOperator, table, QStringLiteral("T"));
    QStringList ids;
    for (const QVariantList& r :
         db.rows(QStringLiteral("SELECT T.SelfID FROM %1 T WHERE %2%3 ORDER BY T.IndexID").arg(table, cond, rights.text), binds + rights.binds))
        ids << r.value(0).toString();
    return ids;
}

int querySalesAnalysis(Db& db, const SalesAnalysisQuery& q, std::unique_ptr<RowStream>* rows)
{
    const KindDef k = defOf(q.kind);
    installRounding(db);
    int result = 0;
    switch (k.family) {
    case Family::None:
        return -1;
    case Family::Detail:
        *rows = detail(db, k, q);
        break;
    case Family::Returns:
    case Family::Types:
    case Family::Exchange:
        *rows = statistics(db, k, q);
        break;
    case Family::Distribution: {
        const QStringList entities = analysisEntities(db, q);
        if (entities.size() > kMaxAnalysisEntities)
            return 2;
        *rows = distribution(db, k, q, entities);
        break;
    }
    case Family::Plan:
        *rows = plan(db, k, q, &result);
        break;
    }
    return result;
}

} // namespace tarvo::engine
