#pragma once
// Which companies a figure covers: a company id covers itself and the companies under it.
#include "TarvoDb.h"
#include <QString>
#include <QVariantList>

namespace tarvo::engine {

// The id of the root record of every tree (and of "all companies", and of the administrator).
inline const QString kRoot = QStringLiteral("00000");

// " AND <column> LIKE ?" for a company (its value appended to binds); nothing for blank or
// "00000", which put no condition on the company.
QString companyCondition(const QString& column, const QString& company, QVariantList& binds);

// The same condition for a statement that tests it on every row it reads: a row whose column
// starts with the company's own characters is taken without asking LIKE (which decodes and folds
// every value); LIKE decides the rest, so the rows taken are the same.
QString companyScanCondition(const QString& column, const QString& company, QVariantList& binds);

// The company a per-company amount is written to: the one given, or for blank and "00000" (all
// companies) the head office.
QString companyOfWrite(Db& db, const QString& company);

} // namespace tarvo::engine
