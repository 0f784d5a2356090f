#pragma once
// A method's argument list for raw calls: the given head, filled up to the method's count with
// empty texts, values set at chosen positions, and -9 as the result placeholder at the end.
#include <QHash>
#include <QString>
#include <QVariantList>

namespace testkit {

inline QVariantList padded(QVariantList head, int count, const QHash<int, QVariant>& at = {})
{
    while (head.size() < count)
        head << QString();
    for (auto it = at.cbegin(); it != at.cend(); ++it)
        head[it.key()] = it.value();
    head.last() = -9;
    return head;
}

} // namespace testkit
