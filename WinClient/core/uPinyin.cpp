/*
 * Turns the characters of a name into search letters by indexing a table that holds one letter per
 * code point, with a sorted polyphone list that can override it. GetCharInitial asks the list
 * first and falls back on the table, and GetPinYinInitials and GetPinYinCode build on it character
 * by character. BuildPinYinCodes works the other way round: it starts from the table letters and
 * takes its extra lines from the list.
 */
#include "uPinyin.h"

#include "uMathPublic.h"

#include <algorithm>

namespace {
#include "uPinyinData.inc"

constexpr char16_t kFirst = 0x4E00;
constexpr char16_t kLast = 0x9FA5;

// TableInitial indexes without a bounds check of its own, so the table must cover the range
// exactly: 0x9FA5 - 0x4E00 + 1 = 20902 letters, plus the one extra element subtracted here.
static_assert(sizeof(kInitials) - 1 == kLast - kFirst + 1, "one letter per code point");

inline bool isCjk(QChar ch)
{
    return ch.unicode() >= kFirst && ch.unicode() <= kLast;
}

const PolyphoneEntry* findEntry(QChar ch)
{
    const auto* end = std::end(kPolyphones);
    // The binary search needs kPolyphones sorted ascending by ch; an entry out of order can be
    // missed.
    const auto* it = std::lower_bound(std::begin(kPolyphones), end, ch.unicode(),
                                      [](const PolyphoneEntry& e, char16_t c) { return e.ch < c; });
    return it != end && it->ch == ch.unicode() ? it : nullptr;
}
} // namespace

QChar TableInitial(QChar ch)
{
    if (!isCjk(ch))
        return ch;
    return QLatin1Char(kInitials[ch.unicode() - kFirst]);
}

bool FindPolyphone(QChar ch, QString& readings)
{
    const PolyphoneEntry* e = findEntry(ch);
    if (!e)
        return false;
    readings = QLatin1String(e->initials);
    return true;
}

bool GetPolyphoneReadings(QChar ch, QString& readings)
{
    return isCjk(ch) && FindPolyphone(ch, readings);
}

bool GetPolyphoneFirst(QChar ch, QChar& initial)
{
    QString r;
    if (!GetPolyphoneReadings(ch, r) || r.isEmpty())
        return false;
    initial = r[0];
    return true;
}

QString GetCharInitial(QChar ch)
{
    if (!isCjk(ch))
        return QString(ch);
    QChar first;
    if (GetPolyphoneFirst(ch, first))
        return QString(first);
    return QString(TableInitial(ch));
}

QString GetPinYinInitials(const QString& text)
{
    if (IsBlank(text))
        return QString();
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
        out += GetCharInitial(ch);
    return out;
}

QString GetPinYinCode(const QString& text)
{
    QString code = GetPinYinInitials(text);
    QString out;
    out.reserve(code.size());
    for (QChar c : code) {
        if (c.isSpace())
            continue;
        // Only a to z are shifted ('a' 97 becomes 'A' 65), so other scripts pass unchanged.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
        out += c;
    }
    return out;
}

QStringList BuildPinYinCodes(const QString& text)
{
    QString primary;
    primary.reserve(text.size());
    for (const QChar ch : text)
        primary += TableInitial(ch);
    QStringList lines{primary};
    // Never reset to primary between positions: with primary "AB" and readings "AX" and "BY" the
    // lines are AB, XB, XY, and AY does not appear.
    QString work = primary;
    for (int i = 0; i < text.size(); ++i) {
        QString readings;
        if (!GetPolyphoneReadings(text[i], readings))
            continue;
        for (const QChar r : readings) {
            if (r == primary[i])
                continue;
            work[i] = r;
            lines << work;
        }
    }
    return lines;
}

QString GetPinYinCodeList(const QString& text)
{
    if (IsBlank(text))
        return QString();
    QString out;
    for (const QString& line : BuildPinYinCodes(text))
        out += line + QLatin1Char('\n');
    return out;
}
