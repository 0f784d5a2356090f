#include "Dispatch.h"
#include <QHash>

namespace disp {

namespace {
struct Entry
{
    int number;
    const char* name;
};
constexpr Entry kEntries[] = {
#define MERX_DISP(number, name) {number, #name},
#include "DispatchList.h"
#undef MERX_DISP
};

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
    for (const Entry& e : kEntries)
        if (e.number == number)
            return QString::fromLatin1(e.name);
    return {};
}

int numberOf(const QString& name)
{
    QString n = name.trimmed().toLower();
    if (n.startsWith(QLatin1String("datamoduleserver.")))
        n = n.mid(17);
    return byName().value(n, 0);
}

} // namespace disp
