#include "helper_rights.h"

QString limitWith(std::initializer_list<std::pair<int, int>> rights)
{
    QString s(9100, QLatin1Char('0'));
    for (auto [m, k] : rights)
        s[m * 7 + k - 1] = QLatin1Char('1');
    return s;
}
