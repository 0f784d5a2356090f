#pragma once
// The argument lists of a sale's save calls (SaveBillMaster, SaveBillDetail) for the benchmarks
// that post bills: every position blank by its kind, then columns set by name.
#include "BillStore.h"
#include <QString>
#include <QVariantList>

namespace bench {

inline QVariantList blankArgs(const QList<tarvo::engine::SavePosition>& positions, int count)
{
    QVariantList a(count, 0);
    for (const auto& p : positions)
        a[p.position - 1] = p.kind == tarvo::engine::ValueKind::Text ? QVariant(QString()) : QVariant(0);
    a[0] = a[1] = QStringLiteral("00000");
    return a;
}

inline void setColumn(QVariantList& a, const QList<tarvo::engine::SavePosition>& positions, const char* column, const QVariant& v)
{
    for (const auto& p : positions)
        if (qstrcmp(p.column, column) == 0)
            a[p.position - 1] = v;
}

} // namespace bench
