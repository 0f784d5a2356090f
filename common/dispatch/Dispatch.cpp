/*
 * Translates between dispatch numbers and method names: a number is looked up by scanning the
 * entry list, a name through a lower-case hash built once on first use.
 */
#include "Dispatch.h"
#include <QHash>

namespace disp {

namespace {
const QHash<QString, int>& byName()
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (const Entry& e : kEntries)
            m.insert(QString::fromLatin1(e.name).toLower(), e.number);
        return m;
    }();
    return map;
}
} // namespace

QString nameOf(int number)
{
    const Entry* e = find(number);
    return e ? QString::fromLatin1(e->name) : QString();
}

int numberOf(const QString& name)
{
    QString n = name.trimmed().toLower();
    // The prefix is 17 characters long; change both together.
    if (n.startsWith(QLatin1String("datamoduleserver.")))
        n = n.mid(17);
    return byName().value(n, 0);
}

} // namespace disp
