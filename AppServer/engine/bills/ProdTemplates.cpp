/*
 * Keeps production templates in two tables, heads in tv_prod_template and their ingredient rows in
 * tv_prod_template_row, tied by TemplateID. A write to an existing template first proves that the
 * id lies within the caller's scope, then checks the new values, and only then changes anything.
 * Reads put the same scope into their SQL, so a template outside it simply yields no lines. A new
 * head comes first, because rows can be added only to a template that exists; the session key
 * stored with it lets prodTemplateAddedBy recognise its creator later.
 */
#include "ProdTemplates.h"
#include "CompanyScope.h"
#include "TarvoDb.h"
#include <cmath>

namespace tarvo::engine {
namespace {

constexpr int kRefused = -1;
constexpr int kNameLimit = 100;
constexpr int kTextLimit = 255;

// A ware a template may name: present, no class, not deleted.
bool usableWare(Db& db, const QString& ware)
{
    // NodeSum = 0 is what rules out a class; the blank test spares a query.
    return !ware.isEmpty()
           && db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND NodeSum = 0 AND Deleted = 0"), {ware}).isValid();
}

// A store is optional; one that is named must exist.
bool usableStore(Db& db, const QString& store)
{
    return store.isEmpty() || db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEO WHERE SelfID = ?"), {store}).isValid();
}

// Keeps infinity and not-a-number out of the tables; a plain test for negative values would let
// both NaN and +infinity through.
bool validFigure(double v) { return std::isfinite(v); }

// Whether the template exists and lies within the scope ("" any company).
bool inScope(Db& db, qint64 id, const QString& scope)
{
    // The id goes in first because its placeholder precedes those of the company condition, which
    // appends its own values to binds.
    QVariantList binds{id};
    // Built in its own statement so that binds is complete before it is passed on; C++ does not
    // fix the order in which a call's arguments are evaluated.
    const QString cond = companyCondition(QStringLiteral("CompanyID"), scope, binds);
    return id > 0 && db.scalar(QStringLiteral("SELECT 1 FROM tv_prod_template WHERE ID = ?") + cond, binds).isValid();
}

// exceptId lets a template keep its own name when it is rewritten; a new head passes 0, which
// excludes none.
bool nameTaken(Db& db, const QString& company, const QString& name, qint64 exceptId)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM tv_prod_template WHERE CompanyID = ? AND Name = ? AND ID <> ?"),
                     {company, name, exceptId})
        .isValid();
}

int checkHead(Db& db, const ProdTemplateHead& h)
{
    // The limit applies to the trimmed name, which is also the form compared and stored.
    const QString name = h.name.trimmed();
    if (name.isEmpty() || name.size() > kNameLimit || !usableWare(db, h.ware) || !usableStore(db, h.stock)
        || !usableStore(db, h.stock2) || !validFigure(h.makeQuantity) || h.makeQuantity < 0)
        return kRefused;
    return 0;
}

int checkRow(Db& db, const ProdTemplateRow& r)
{
    // Only these free texts have a length limit here; the ware is checked by looking it up.
    for (const QString* t : {&r.color, &r.custom1, &r.custom2, &r.memo})
        if (t->size() > kTextLimit)
            return kRefused;
    // Quantity may be 0 but not negative, whereas the three measures need only be finite.
    if (!usableWare(db, r.ware) || !validFigure(r.quantity) || r.quantity < 0 || !validFigure(r.length) || !validFigure(r.width)
        || !validFigure(r.height))
        return kRefused;
    return 0;
}

// An id text as the client sends it ("12", " 12 ", 12.0); 0 for anything else.
qint64 idOf(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // "12.0" gives 12, while "12.5", "-3" and "abc" give 0. The bound of 9e15 lies below 2^53, up
    // to which a double holds every whole number exactly, so the conversion loses nothing.
    return ok && v > 0 && v == std::floor(v) && v < 9e15 ? qint64(v) : 0;
}

// The joins are left joins so that a head still appears, with blank names, when its ware or store
// cannot be found. The text ends before WHERE, which each caller adds.
const QString kHeadSelect = QStringLiteral(
    "SELECT T.ID, T.Name AS PLongName, T.WareID, COALESCE(W.LongName, '') AS LongName, COALESCE(W.CodeName, '') AS CodeName, "
    "COALESCE(W.Standard, '') AS STANDARD, COALESCE(W.UnitName0, '') AS UNIT, COALESCE(W.WareType, '') AS WareType, "
    "COALESCE(W.ProducingArea, '') AS ProducingArea, T.StockID AS StockId, COALESCE(S.LongName, '') AS SLongName, "
    "T.StockID2 AS StockId2, COALESCE(S2.LongName, '') AS S2LongName, T.MakeQuantity, T.CompanyID, 0 AS NodeSum "
    "FROM tv_prod_template T LEFT JOIN AAAAAFT W ON W.SelfID = T.WareID LEFT JOIN AAAAAEO S ON S.SelfID = T.StockID "
    "LEFT JOIN AAAAAEO S2 ON S2.SelfID = T.StockID2 ");

} // namespace

QByteArray prodTemplateHeads(Db& db, const QString& company, const QString& idText, const QString& scope)
{
    // Blank, "0" and unreadable text all become 0 and so lead to the list; company is used only
    // there, not for a single id.
    const qint64 id = idOf(idText);
    QVariantList binds;
    if (id > 0) {
        binds << id;
        const QString cond = companyCondition(QStringLiteral("T.CompanyID"), scope, binds);
        return db.packet(kHeadSelect + QStringLiteral("WHERE T.ID = ?") + cond, binds);
    }
    const QString sql = prodTemplateListSql(company, binds, scope);
    return db.packet(sql, binds);
}

QString prodTemplateListSql(const QString& company, QVariantList& binds, const QString& scope)
{
    // The filter narrows the list; the scope bounds it, whatever company the filter names.
    QString cond = companyCondition(QStringLiteral("T.CompanyID"), company, binds);
    // Appended after the filter's condition, so its values also follow in binds. Both must hold: a
    // filter naming a company outside the scope gives an empty list.
    cond += companyCondition(QStringLiteral("T.CompanyID"), scope, binds);
    // WHERE 1 = 1 gives the conditions something to attach to, even when both are empty.
    return kHeadSelect + QStringLiteral("WHERE 1 = 1") + cond + QStringLiteral(" ORDER BY T.ID");
}

QByteArray prodTemplateRows(Db& db, const QString& idText, const QString& scope)
{
    // Unreadable text becomes id 0, under which no row can be added, so the answer is an empty
    // packet.
    QVariantList binds{idOf(idText)};
    // The scope is tested on the head, which is why the query joins tv_prod_template. Company ids
    // nest by prefix: stock counts when its CompanyID begins with the template's.
    const QString cond = companyCondition(QStringLiteral("T.CompanyID"), scope, binds);
    // The stock is the ware's own stock in the out store, over the template's company and the
    // companies under it, as the stock figures count it.
    return db.packet(QStringLiteral(
                         "SELECT R.ID, R.WareID AS WareId, COALESCE(W.CodeName, '') AS CodeName, COALESCE(W.LongName, '') AS LongName, "
                         "COALESCE(W.BarCode, '') AS BarCode, COALESCE(W.Standard, '') AS Standard, "
                         "COALESCE(W.WareType, '') AS WareType, COALESCE(W.UnitName0, '') AS UnitName, "
                         "COALESCE(W.UnitID, '') AS UnitID, COALESCE(W.CostingMode, 0) AS CostingMode, R.Quantity, "
                         "CASE WHEN T.StockID = '' THEN 0 ELSE COALESCE((SELECT SUM(Y.Quantity) FROM AAAAAEY Y WHERE "
                         "Y.WareID = R.WareID AND Y.StockID = T.StockID AND Y.StockType = 0 AND (T.CompanyID IN ('', '00000') "
                         "OR Y.CompanyID LIKE T.CompanyID || '%')), 0) END AS StockQty, "
                         "R.FigureLength, R.FigureWidth, R.FigureHeight, R.FigureColor, R.FigureCustom1, R.FigureCustom2, R.Memo "
                         "FROM tv_prod_template_row R JOIN tv_prod_template T ON T.ID = R.TemplateID "
                         "LEFT JOIN AAAAAFT W ON W.SelfID = R.WareID WHERE R.TemplateID = ?")
                         + cond + QStringLiteral(" ORDER BY R.ID"),
                     binds);
}

int addProdTemplate(Db& db, const ProdTemplateHead& h, const QString& sessionKey, qint64* newId)
{
    *newId = 0;
    if (const int r = checkHead(db, h); r < 0)
        return r;
    const QString name = h.name.trimmed();
    if (nameTaken(db, h.company, name, 0))
        return kTemplateNameTaken;
    // The id is read back by last_insert_rowid, so no other insert on this connection may come
    // between the two statements.
    db.run(QStringLiteral("INSERT INTO tv_prod_template (CompanyID, Name, WareID, StockID, StockID2, MakeQuantity, AddedBy) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {h.company, name, h.ware, h.stock, h.stock2, h.makeQuantity, sessionKey});
    *newId = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    return 0;
}

bool prodTemplateAddedBy(Db& db, qint64 id, const QString& sessionKey)
{
    return id > 0
           && db.scalar(QStringLiteral("SELECT 1 FROM tv_prod_template WHERE ID = ? AND AddedBy = ?"), {id, sessionKey}).isValid();
}

int writeProdTemplate(Db& db, const ProdTemplateHead& h, const QString& scope)
{
    if (!inScope(db, h.id, scope))
        return kRefused;
    if (const int r = checkHead(db, h); r < 0)
        return r;
    // The name must be free in the company that owns the template, so that company is read from
    // the table and h.company is ignored. The UPDATE leaves the company and AddedBy as they are.
    const QString company = db.scalar(QStringLiteral("SELECT CompanyID FROM tv_prod_template WHERE ID = ?"), {h.id}).toString();
    const QString name = h.name.trimmed();
    if (nameTaken(db, company, name, h.id))
        return kTemplateNameTaken;
    db.run(QStringLiteral("UPDATE tv_prod_template SET Name = ?, WareID = ?, StockID = ?, StockID2 = ?, MakeQuantity = ? WHERE ID = ?"),
           {name, h.ware, h.stock, h.stock2, h.makeQuantity, h.id});
    return 0;
}

int addProdTemplateRow(Db& db, qint64 templateId, const ProdTemplateRow& r, const QString& scope)
{
    if (!inScope(db, templateId, scope))
        return kRefused;
    if (const int c = checkRow(db, r); c < 0)
        return c;
    // The id is looked up across all templates, not just this one. A free id is kept, so rows
    // removed and added again with their old ids return to the same place in the id order;
    // otherwise null is bound and the database assigns one.
    const bool keepId = r.id > 0 && !db.scalar(QStringLiteral("SELECT 1 FROM tv_prod_template_row WHERE ID = ?"), {r.id}).isValid();
    db.run(QStringLiteral("INSERT INTO tv_prod_template_row (ID, TemplateID, WareID, Quantity, FigureLength, FigureWidth, "
                          "FigureHeight, FigureColor, FigureCustom1, FigureCustom2, Memo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {keepId ? QVariant(r.id) : QVariant(), templateId, r.ware, r.quantity, r.length, r.width, r.height, r.color, r.custom1,
            r.custom2, r.memo});
    return 0;
}

int removeProdTemplateRows(Db& db, qint64 templateId, const QString& scope)
{
    if (!inScope(db, templateId, scope))
        return kRefused;
    db.run(QStringLiteral("DELETE FROM tv_prod_template_row WHERE TemplateID = ?"), {templateId});
    return 0;
}

int deleteProdTemplate(Db& db, const QString& idText, const QString& companyFilter, const QString& scope)
{
    const qint64 id = idOf(idText);
    // The template must pass both tests. The root company as filter means any company, so it is
    // turned into the empty scope.
    if (!inScope(db, id, scope) || !inScope(db, id, companyFilter.trimmed() == kRoot ? QString() : companyFilter.trimmed()))
        return kRefused;
    // Rows go before the head, so a failure in between cannot leave rows without a template, which
    // no read would show.
    db.run(QStringLiteral("DELETE FROM tv_prod_template_row WHERE TemplateID = ?"), {id});
    db.run(QStringLiteral("DELETE FROM tv_prod_template WHERE ID = ?"), {id});
    return 0;
}

} // namespace tarvo::engine
