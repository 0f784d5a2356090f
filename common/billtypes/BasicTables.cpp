/*
 * Maps master-data kind letters to account-set table names and back by scanning one constant list,
 * so a pair added there works in both directions.
 */
#include "BasicTables.h"
#include <utility>

namespace billtypes {
namespace {

// Letters and names must each stay unique, since both lookups return the first match.
constexpr std::pair<char, const char*> kTables[] = {
    {'1', "AAAAACB"}, {'2', "AAAAAEB"}, {'3', "AAAAAFN"}, {'4', "AAAACDX"}, {'A', "AAAAAAC"},
    {'B', "AAAAABY"}, {'C', "AAAAACG"}, {'D', "AAAAABS"}, {'E', "AAAAADG"}, {'F', "AAAAACL"},
    {'G', "AAAAACD"}, {'I', "AAAAABQ"}, {'K', "AAAAAEO"}, {'L', "AAAAACC"}, {'M', "AAAAADA"},
    {'O', "AAAAADI"}, {'P', "AAAAAFT"}, {'R', "AAAAADR"}, {'S', "AAAAAEC"}, {'T', "AAAAADM"},
    {'U', "AAAAAFF"}, {'Z', "AAAAAAJ"},
};

} // namespace

QString BasicTableOfKind(QChar kind)
{
    // Letters match case-sensitively, so 'a' finds nothing although 'A' does.
    for (const auto& [k, t] : kTables)
        if (kind == QLatin1Char(k))
            return QString::fromLatin1(t);
    return {};
}

QChar BasicKindOfTable(const QString& table)
{
    // Surrounding blanks are dropped, so " aaaaaac " still gives 'A'.
    const QString t = table.trimmed();
    for (const auto& [k, name] : kTables)
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1Char(k);
    return {};
}

} // namespace billtypes
