#pragma once
// Production templates (ingredient lists): a head naming the product ware, the store the
// ingredients leave, the store the product enters and the usual quantity, with its ingredient
// rows. Heads belong to a company; their names are unique within it. Rows are added to the head
// the same session added last, so two clients adding templates at once never mix their rows.
//
// Every write refuses with -1, changing nothing, for: a ware (product or ingredient) that is
// missing, a class or deleted; a store that names no store; a negative quantity; a name that is
// blank or longer than 100 characters; a template id that names no template the writer may
// touch. A name another live template of the company holds answers -1001.
#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace tarvo {
class Db;
}

namespace tarvo::engine {

constexpr int kTemplateNameTaken = -1001;

struct ProdTemplateHead
{
    qint64 id = 0;
    QString company, name, ware, stock, stock2;
    double makeQuantity = 0;
};

struct ProdTemplateRow
{
    qint64 id = 0;
    QString ware;
    double quantity = 0, length = 0, width = 0, height = 0;
    QString color, custom1, custom2, memo;
};

// Scope: the company whose templates a caller may read or change ("" any: the administrator); a
// template outside it is neither answered nor changed.
//
// The heads: the one whose id is IdText, or with IdText blank or "0" every head of the company
// (blank or "00000": all companies) with its product's fields, ordered by id.
QByteArray prodTemplateHeads(Db& db, const QString& company, const QString& idText, const QString& scope);
// The list's statement for a company (its binds appended), for the benchmark's raw baseline.
QString prodTemplateListSql(const QString& company, QVariantList& binds, const QString& scope = QString());
// The rows of template IdText in row order, each with its ware's fields and its stock in the
// template's out store.
QByteArray prodTemplateRows(Db& db, const QString& idText, const QString& scope);

// Adds a head; *newId its id. SessionKey marks the session that added it.
int addProdTemplate(Db& db, const ProdTemplateHead& head, const QString& sessionKey, qint64* newId);
// Whether head id exists and was added by the session with that key.
bool prodTemplateAddedBy(Db& db, qint64 id, const QString& sessionKey);
// Rewrites head.id's name, product, stores and quantity.
int writeProdTemplate(Db& db, const ProdTemplateHead& head, const QString& scope);
// Adds a row to the template; a row id given (> 0) is kept when no row holds it.
int addProdTemplateRow(Db& db, qint64 templateId, const ProdTemplateRow& row, const QString& scope);
// Removes the template's rows.
int removeProdTemplateRows(Db& db, qint64 templateId, const QString& scope);
// Deletes the head and its rows; -1 for a template outside the company filter or the scope.
int deleteProdTemplate(Db& db, const QString& idText, const QString& companyFilter, const QString& scope);

} // namespace tarvo::engine
