/*
 * Works out where cells lie, writes and reads back their names and hints, and turns stock rows
 * into labels, all on plain values. A cell's index counts from 0 along the rows, while the columns
 * and rows in hints count from 1. In a view name the letters a, b, c and d fence the cell number
 * and the store, so a change to ViewCellName, WareLabelName or ViewCellHint needs the matching
 * change in IndexOfName, StoreOfName or CellOfHint. The remaining functions check typed sizes and
 * spell out batches of position names.
 */
#include "uShelfCellRules.h"
#include "uMathPublic.h"
#include <QPoint>
#include <QStringList>

namespace shelf {

namespace {

// The names and hints of a view's cells and labels, written in one text each: a view of a large
// store names and hints some fifteen thousand of them.
class TNameText
{
public:
    TNameText& operator<<(QLatin1StringView Part)
    {
        m_text.append(Part);
        return *this;
    }
    TNameText& operator<<(QChar Part)
    {
        m_text.append(Part);
        return *this;
    }
    TNameText& operator<<(const QString& Part)
    {
        m_text.append(Part);
        return *this;
    }
    // The digits go into a stack buffer and are appended from there, so a number costs no
    // temporary QString.
    TNameText& operator<<(int Number)
    {
        char16_t digits[21];
        m_text.append(QStringView(digits, SpellWhole(Number, digits)));
        return *this;
    }
    // Moves the text out, so the object is spent after this call.
    QString take() { return std::move(m_text); }
    explicit TNameText(qsizetype Room) { m_text.reserve(Room); }

private:
    QString m_text;
};

} // namespace

int CellSize(int Rows, int Columns)
{
    return Rows <= 8 && Columns <= 8 ? 60 : 40;
}

int CellColumn(int Index, int Columns)
{
    return Columns > 0 ? Index % Columns + 1 : 0;
}

int CellRow(int Index, int Columns)
{
    return Columns > 0 ? Index / Columns + 1 : 0;
}

// Cell 13 of a grid of 3 rows and 5 columns is in column 4, row 3; at size 60 it starts at (180,
// 120), plus the block offset downwards.
QRect CellRect(int Index, int Rows, int Columns, int BlockOffset)
{
    const int size = CellSize(Rows, Columns);
    return QRect((CellColumn(Index, Columns) - 1) * size, (CellRow(Index, Columns) - 1) * size + BlockOffset, size, size);
}

QString SetupCellName(int Index) { return QStringLiteral("pl") + QString::number(Index); }
QString SetupCellHint(int Column, int Row) { return QString::number(Column) + QLatin1Char(',') + QString::number(Row); }
QString SetupLabelName(int Index) { return QStringLiteral("lb") + QString::number(Index); }
QString SetupLabelCaption(int Column, int Row)
{
    return QStringLiteral("X") + QString::number(Column) + QStringLiteral(",Y") + QString::number(Row);
}

QString ViewCellName(int Index, const QString& StoreID)
{
    return (TNameText(StoreID.size() + 16) << QLatin1StringView("pla") << Index << QLatin1StringView("bc") << StoreID << QLatin1Char('d'))
        .take();
}

QString ViewCellHint(int Column, int Row)
{
    return (TNameText(12) << QLatin1Char('(') << Column << QLatin1Char(',') << Row << QLatin1Char(')')).take();
}

QString WareLabelName(bool First, int CellIndex, const QString& StoreID, int LabelNumber)
{
    return (TNameText(StoreID.size() + 32) << QLatin1StringView(First ? "lWre1a" : "lWre2a") << CellIndex << QLatin1StringView("bc")
            << StoreID << QLatin1Char('d') << LabelNumber)
        .take();
}

namespace {

// Looks for the first From and the first To in the whole text; a To that comes before From gives
// an empty string, even if another To follows.
QString between(const QString& Text, QChar From, QChar To)
{
    const int a = Text.indexOf(From);
    const int b = Text.indexOf(To);
    if (a < 0 || b <= a)
        return {};
    return Text.mid(a + 1, b - a - 1);
}

std::optional<int> wholeNumber(const QString& Text)
{
    bool ok = false;
    const int v = Text.toInt(&ok);
    // toInt accepts a sign, which cell numbers and coordinates do not carry. Empty text already
    // fails in ok, and the order of the tests keeps front() off an empty string.
    if (!ok || Text.isEmpty() || Text.front() == QLatin1Char('+') || Text.front() == QLatin1Char('-'))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<int> IndexOfName(const QString& Name)
{
    // "lWre1a12bc00001d3" gives 12: the prefixes hold no a or b before the fence, and the store
    // comes after it.
    return wholeNumber(between(Name, QLatin1Char('a'), QLatin1Char('b')));
}

QString StoreOfName(const QString& Name)
{
    return between(Name, QLatin1Char('c'), QLatin1Char('d'));
}

std::optional<QPoint> CellOfHint(const QString& Hint)
{
    const int comma = Hint.indexOf(QLatin1Char(','));
    // Character 0 is skipped as the opening bracket, so the comma cannot stand there. "(3,2)Bolt"
    // gives (3, 2); a setup hint such as "3,2" has no closing bracket and gives nullopt.
    if (comma < 1)
        return std::nullopt;
    const auto x = wholeNumber(Hint.mid(1, comma - 1));
    const auto y = wholeNumber(between(Hint, QLatin1Char(','), QLatin1Char(')')));
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

QList<TWareLabel> PlaceWareLabels(const QList<TWareRow>& Rows, int GridRows, int GridColumns, int FirstCell, const QString& MoreHint)
{
    QList<TWareLabel> out;
    int lastX = -1, lastY = -1, moreOn = -1;
    for (const TWareRow& r : Rows) {
        if (r.X < 1 || r.Y < 1 || r.X > GridColumns || r.Y > GridRows)
            continue;
        const int cell = FirstCell + (r.Y - 1) * GridColumns + (r.X - 1);
        const QString hint = ViewCellHint(r.X, r.Y);
        // A row is compared only with the last one placed, hence the need for sorted rows. With 4
        // columns and FirstCell 10, three wares at (2,1) all fall on cell 11: the first gets its
        // name, the second "...", the third nothing.
        if (r.X == lastX && r.Y == lastY) {
            if (moreOn != cell) {
                out.append({false, cell, QStringLiteral("..."), hint + MoreHint});
                moreOn = cell;
            }
        } else {
            out.append({true, cell, r.WareName, hint + r.WareName});
        }
        lastX = r.X;
        lastY = r.Y;
    }
    return out;
}

QList<int> BlockOffsets(const QList<QPair<int, int>>& Sizes)
{
    QList<int> out;
    int offset = 0;
    for (const auto& [rows, columns] : Sizes) {
        out.append(offset);
        // Sizes 5 x 6, 0 x 0 and 10 x 4 give offsets 0, 300 and 300; a fourth store would start at
        // 700, as 10 rows bring the cell size down to 40.
        if (rows > 0 && columns > 0)
            offset += rows * CellSize(rows, columns);
    }
    return out;
}

std::optional<int> ParseGridSize(const QString& Text)
{
    const QString t = Text.trimmed();
    // At most two characters reach toInt, so it cannot overflow. "07" gives 7; "00" and "100" are
    // refused.
    if (t.isEmpty() || t.size() > 2)
        return std::nullopt;
    for (const QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    const int v = t.toInt();
    if (v < 1 || v > MaxGridSize)
        return std::nullopt;
    return v;
}

QString PadNumber(const QString& Text, int Width)
{
    const QString t = Text.trimmed();
    // Longer text is kept whole: at width 3, "7" becomes "007" and "1234" stays.
    return t.size() < Width ? QString(Width - t.size(), QLatin1Char('0')) + t : t;
}

QString BatchName(QChar Area, QChar Shelf, int Floor, int FloorDigits, int Cell, int CellDigits)
{
    return QString(Area) + QLatin1Char('-') + Shelf + QLatin1Char('-') + PadNumber(QString::number(Floor), FloorDigits) + QLatin1Char('-')
        + PadNumber(QString::number(Cell), CellDigits);
}

qint64 BatchCount(const TBatchRanges& R)
{
    // Counted in 64 bits, so the span of two far apart int ends does not overflow. Areas A-C,
    // shelves A-B, floors 1-4 and cells 1-10 give 3 * 2 * 4 * 10 = 240.
    auto span = [](qint64 from, qint64 to) { return to < from ? qint64(0) : to - from + 1; };
    return span(R.AreaFrom.unicode(), R.AreaTo.unicode()) * span(R.ShelfFrom.unicode(), R.ShelfTo.unicode())
        * span(R.FloorFrom, R.FloorTo) * span(R.CellFrom, R.CellTo);
}

QStringList BatchNames(const TBatchRanges& R)
{
    QStringList out;
    // Tested before the loops, so an oversized batch builds nothing. The empty list looks the same
    // as that of a reversed range; BatchCount tells the two apart.
    if (BatchCount(R) > MaxBatchCount)
        return out;
    for (char16_t a = R.AreaFrom.unicode(); a <= R.AreaTo.unicode(); ++a)
        for (char16_t s = R.ShelfFrom.unicode(); s <= R.ShelfTo.unicode(); ++s)
            for (int f = R.FloorFrom; f <= R.FloorTo; ++f)
                for (int c = R.CellFrom; c <= R.CellTo; ++c)
                    out.append(BatchName(QChar(a), QChar(s), f, R.FloorDigits, c, R.CellDigits));
    return out;
}

} // namespace shelf
