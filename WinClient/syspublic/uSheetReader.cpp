/*
 * Reads .xls workbooks through FreeXL and .xlsx workbooks through libzip and an XML reader, both
 * into the same grid of cell texts. The file's first bytes choose the reader. ReadSheet then
 * splits the grid into captions and non-blank rows, while ReadWorkbook hands over the grids of the
 * sheets as they are. Figures of both formats go through SheetNumberText, so that equal values
 * give equal texts. A failing step puts its message in Error and returns false, and the callers
 * pass both up.
 */
#include "uSheetReader.h"
#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <freexl.h>
#include <zip.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

QString TSheet::Cell(int Row, const QString& Caption) const
{
    // A caption without a column, a row out of range and a row too short for the column give an
    // empty text, so callers need no test of their own.
    const int c = ColumnOf(Caption);
    if (c < 0 || Row < 0 || Row >= int(Rows.size()))
        return QString();
    return Rows[size_t(Row)].value(c);
}

namespace {

// The digits of a whole number written straight into its text (the text QString::number gives,
// without the locale machinery, which costs more than the rest of reading a cell).
QString wholeNumberText(qint64 Value)
{
    // Filled from the end backwards, as the digits come out lowest first; 19 digits and a sign
    // fit.
    char16_t buf[24];
    int i = 24;
    // Negated as unsigned, because -Value would overflow for the smallest qint64.
    quint64 u = Value < 0 ? 0 - quint64(Value) : quint64(Value);
    do {
        buf[--i] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (Value < 0)
        buf[--i] = u'-';
    return QString(reinterpret_cast<const QChar*>(buf + i), 24 - i);
}

// Digits / 10^Places written out, the fraction's trailing zeros dropped.
QString decimalText(bool Negative, quint64 Digits, int Places)
{
    // Also filled backwards. Digits 12340 with 3 places skips the last 0, writes 4 and 3, then the
    // point and 12: "12.34".
    char16_t buf[40];
    int i = 40;
    bool seen = false;
    for (int k = 0; k < Places; ++k) {
        const char16_t d = char16_t(u'0' + Digits % 10);
        Digits /= 10;
        if (seen || d != u'0') {
            buf[--i] = d;
            seen = true;
        }
    }
    // When the places were all zeros there is no fraction, and so no point either.
    if (seen)
        buf[--i] = u'.';
    // Runs at least once, which gives the zero before the point: 5 with 2 places becomes "0.05".
    do {
        buf[--i] = char16_t(u'0' + Digits % 10);
        Digits /= 10;
    } while (Digits);
    if (Negative)
        buf[--i] = u'-';
    return QString(reinterpret_cast<const QChar*>(buf + i), 40 - i);
}

} // namespace

QString SheetNumberText(double Value)
{
    // NaN and the infinities have no text in a sheet and read as an empty cell.
    if (!std::isfinite(Value))
        return QString();
    // The limits below apply to the magnitude. -0.0 counts as whole and comes out as "0", as the
    // integer has no negative zero.
    const double a = std::fabs(Value);
    // Whole numbers (most cells: quantities, codes) are written directly.
    if (Value == std::floor(Value) && a < 1e15)
        return wholeNumberText(qint64(Value));
    // Prices and amounts have a few decimals: when a * 10^k comes out whole (k <= 6) the value is
    // that whole number over 10^k to well within half a unit of its 15th digit, so that is the
    // 15-digit text the sheet shows.
    if (a < 1e9 && a >= 1e-6) {
        // For 12.5 the first step gives 125 and so "12.5"; for 0.25 it gives 2.5, which is not
        // whole, and the second gives 25 and "0.25".
        double scale = 1;
        for (int k = 1; k <= 6; ++k) {
            scale *= 10;
            const double scaled = a * scale;
            if (scaled == std::floor(scaled) && scaled < 1e15)
                return decimalText(Value < 0, quint64(scaled), k);
        }
    }
    // Round to the 15 digits a sheet keeps, then write the shortest fixed form of that. When the
    // shortest text of the value itself has at most 15 significant digits and no exponent, that
    // rounding gives the same text, and the slow exact rounding is not needed.
    const QString shortest = QString::number(Value, 'g', QLocale::FloatingPointShortest);
    // A text with an exponent, such as "1e-07", has to go on to the fixed form below, which gives
    // "0.0000001".
    if (!shortest.contains(QLatin1Char('e'))) {
        // Zeros before the first other digit do not count: "0.0123" has 3 significant digits.
        int digits = 0;
        bool leading = true;
        for (QChar ch : shortest)
            if (ch.isDigit() && !(leading && ch == QLatin1Char('0'))) {
                leading = false;
                ++digits;
            }
        if (digits <= 15)
            return shortest;
    }
    // The sum of 0.1 and 0.2 is held as 0.30000000000000004, which is 17 digits; rounded to 15 it
    // reads back as 0.3 and is written "0.3".
    const double r = QString::number(Value, 'g', 15).toDouble();
    QString s = QString::number(r, 'f', QLocale::FloatingPointShortest);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

namespace {

// The texts of the figures met in one read. Quantities, prices and rates repeat down a sheet: a
// figure met before shares its text instead of every cell holding a copy, which saves most of
// the memory a sheet of figures takes (and the time to fill it). Bounded, so that a sheet of
// distinct figures does not keep a second copy of them all.
class TNumberTexts
{
public:
    QString text(double Value)
    {
        // The key is the value's bit pattern, so a text is shared between identical values only.
        // 0.0 and -0.0 take two entries with the same text.
        quint64 key = 0;
        std::memcpy(&key, &Value, sizeof key);
        const auto it = m_texts.constFind(key);
        if (it != m_texts.cend())
            return *it;
        QString t = SheetNumberText(Value);
        // Once the table is full, a new figure is converted each time it occurs, while those
        // already in it go on being shared.
        if (m_texts.size() < kLimit)
            m_texts.insert(key, t);
        return t;
    }

private:
    static constexpr qsizetype kLimit = 4096;
    QHash<quint64, QString> m_texts;
};

// Takes captions from the first row and keeps the non-blank rows after it, each padded to the
// captions' width.
void splitRows(std::vector<QStringList>& Grid, TSheet& Sheet)
{
    // A sheet without rows is no error; it gives no captions and no rows.
    if (Grid.empty())
        return;
    QStringList caps = Grid.front();
    // Blank captions are dropped at the right end only. One between others stays, or the columns
    // behind it would shift: "A", "", "C", "" keeps three columns.
    while (!caps.isEmpty() && caps.last().trimmed().isEmpty())
        caps.removeLast();
    for (QString& c : caps)
        c = c.trimmed();
    Sheet.Captions = caps;
    for (size_t i = 1; i < Grid.size(); ++i) {
        QStringList row = std::move(Grid[i]);
        // Cut before the blank test, so a row with values only to the right of the last caption
        // counts as blank.
        if (row.size() > caps.size())
            row.resize(caps.size());
        while (row.size() < caps.size())
            row.append(QString());
        bool blank = true;
        for (const QString& v : row)
            if (!v.trimmed().isEmpty()) {
                blank = false;
                break;
            }
        if (!blank) {
            Sheet.Rows.push_back(std::move(row));
            // Grid index 0 is row 1 of the sheet, so index 4 is kept as row 5. Dropped blank rows
            // leave gaps, so the number cannot be worked out from the position in Rows; the two
            // lists have to grow together.
            Sheet.RowNumbers.push_back(int(i) + 1);
        }
    }
}

// ---- .xls

using TXlsBook = std::unique_ptr<const void, int (*)(const void*)>;

// The workbook opened (its sheet names only when Info), or empty with the message in Error.
TXlsBook openXls(const QString& FileName, bool Info, QString& Error)
{
    const void* h = nullptr;
    const QByteArray path = QFile::encodeName(FileName);
    if ((Info ? freexl_open_info(path.constData(), &h) : freexl_open(path.constData(), &h)) != FREEXL_OK) {
        // A failed opening can still leave a handle behind, which has to be closed here because no
        // owner takes it.
        if (h)
            freexl_close(h);
        Error = QStringLiteral("文件“%1”不是可读的Excel工作簿，或已损坏。").arg(FileName);
        // The deleter is a plain function pointer and must be given even here; it is not called
        // for a null handle.
        return TXlsBook(nullptr, freexl_close);
    }
    return TXlsBook(h, freexl_close);
}

QStringList xlsNames(const void* h)
{
    QStringList names;
    // Stays 0 when the count cannot be read, which gives an empty list.
    unsigned int sheets = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (unsigned int i = 0; i < sheets; ++i) {
        const char* name = nullptr;
        // A name that cannot be read still takes up its place, because readXls uses the position
        // in this list as the sheet's index.
        names << (freexl_get_worksheet_name(h, (unsigned short)i, &name) == FREEXL_OK && name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

bool readXls(const QString& FileName, const QString& SheetName, std::vector<QStringList>& Grid, QString& Error)
{
    const TXlsBook book = openXls(FileName, false, Error);
    if (!book)
        return false;
    const void* h = book.get();
    // The comparison is case-sensitive, and the first sheet of that name is taken.
    const int found = xlsNames(h).indexOf(SheetName);
    if (found < 0) {
        Error = QStringLiteral("Excel工作簿中没有名为“%1”的工作表。").arg(SheetName);
        return false;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    // FreeXL keeps the chosen sheet in the handle: selecting has to come before asking for the
    // size and the cells, which both refer to it.
    if (freexl_select_active_worksheet(h, (unsigned short)found) != FREEXL_OK
        || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
        Error = QStringLiteral("工作表“%1”无法读取，文件可能已损坏。").arg(SheetName);
        return false;
    }
    Grid.reserve(rows);
    TNumberTexts numbers;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            // One unreadable cell fails the whole sheet, so that no row with a silent gap gets
            // through. The message counts rows from 1.
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) {
                Error = QStringLiteral("工作表“%1”第%2行无法读取，文件可能已损坏。").arg(SheetName).arg(r + 1);
                return false;
            }
            switch (v.type) {
            case FREEXL_CELL_INT:
                // An int fits into a double exactly, so whole numbers can share the table of the
                // other figures.
                row.append(numbers.text(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                row.append(numbers.text(v.value.double_value));
                break;
            // FreeXL gives dates and times as ready texts, so unlike in .xlsx no day number is
            // converted here.
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                row.append(QString::fromUtf8(v.value.text_value));
                break;
            // An empty cell still adds its text, which keeps the later cells of the row in their
            // columns.
            default:
                row.append(QString());
            }
        }
        Grid.push_back(std::move(row));
    }
    return true;
}

bool xlsSheetNames(const QString& FileName, QStringList& Names, QString& Error)
{
    const TXlsBook book = openXls(FileName, true, Error);
    if (!book)
        return false;
    Names = xlsNames(book.get());
    return true;
}

// ---- .xlsx

struct TZip
{
    // Owned by this object, so a copy of it would close the archive twice. has and read need it
    // non-null, which the readers test right after opening.
    zip_t* Z = nullptr;
    ~TZip()
    {
        // Closes the archive without writing anything back.
        if (Z)
            zip_discard(Z);
    }
    bool has(const QString& Name) const { return zip_name_locate(Z, Name.toUtf8().constData(), 0) >= 0; }
    bool read(const QString& Name, QByteArray& Out) const
    {
        zip_stat_t st;
        // The size has to be known beforehand, as it fixes the buffer for a single read.
        if (zip_stat(Z, Name.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return false;
        // A part of more than 1 GiB is refused before memory is taken for it.
        if (st.size > (zip_uint64_t(1) << 30))
            return false;
        zip_file_t* f = zip_fopen(Z, Name.toUtf8().constData(), 0);
        if (!f)
            return false;
        Out.resize(qsizetype(st.size));
        const zip_int64_t n = zip_fread(f, Out.data(), st.size);
        zip_fclose(f);
        // A short read and the -1 of an error both fail here, though Out has its new size by then;
        // its content counts only after true.
        return n == zip_int64_t(st.size);
    }
};

// Column index of a cell reference such as "AB12".
int columnOfRef(QStringView Ref)
{
    // The letters count in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, less 1 is index 27.
    // A reference that does not begin with a capital letter gives -1, which readXlsx refuses.
    int c = 0;
    for (QChar ch : Ref) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            c = c * 26 + (ch.unicode() - 'A' + 1);
        else
            break;
    }
    return c - 1;
}

// Tells from a cell's number format whether its figure is shown as a date. The code decides only
// when the id is not one of the built-in date formats; a pure time such as "h:mm" stays a figure.
bool isDateFormat(int Id, const QString& Code)
{
    // Built-in formats: dates, a date with time, and the East Asian date forms.
    if ((Id >= 14 && Id <= 17) || Id == 22 || (Id >= 27 && Id <= 36) || (Id >= 50 && Id <= 58))
        return true;
    if (Code.isEmpty())
        return false;
    // Quoted texts and bracketed parts ([Red], [$-409]) do not count.
    QString bare;
    // Without this, the d of [Red] or of a quoted "days" would make a plain number a date;
    // "[Red]0.00" leaves "0.00".
    bool quoted = false, bracket = false;
    for (QChar ch : Code) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            bracket = true;
        else if (!quoted && ch == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket)
            bare.append(ch.toLower());
    }
    // An m is not taken as a sign of a date, as it stands for minutes as well as months.
    return bare.contains(QLatin1Char('y')) || bare.contains(QLatin1Char('d'));
}

QString serialDate(double Serial)
{
    // Excel counts a 29 February 1900 that did not exist; starting on this day makes the serials
    // from 61 (1900-03-01) on agree with it. The floor drops the time of day: 45292.75 gives
    // "2024-01-01".
    const QDate base(1899, 12, 30);
    return base.addDays(qint64(std::floor(Serial))).toString(QStringLiteral("yyyy-MM-dd"));
}

bool xlsxSheetNames(const QString& FileName, QStringList& Names, QString& Error)
{
    const QString damaged = QStringLiteral("文件“%1”不是可读的Excel工作簿，或已损坏。").arg(FileName);
    TZip zip;
    int err = 0;
    // With the consistency check, an archive whose directory and entries disagree fails already at
    // opening.
    zip.Z = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    QByteArray wb;
    if (!zip.Z || !zip.read(QStringLiteral("xl/workbook.xml"), wb)) {
        Error = damaged;
        return false;
    }
    QXmlStreamReader x(wb);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
            Names << x.attributes().value(QLatin1String("name")).toString();
    // A break in the XML also ends the loop, so names gathered up to there may be incomplete and
    // do not count.
    if (x.hasError()) {
        Error = damaged;
        return false;
    }
    return true;
}

// Follows the links inside the package: the sheet's name leads to a relationship id, the id to the
// part with the cells. Shared texts and date styles are loaded before the cells are walked,
// because a cell holds only indexes into both.
bool readXlsx(const QString& FileName, const QString& SheetName, std::vector<QStringList>& Grid, QString& Error)
{
    const QString damaged = QStringLiteral("文件“%1”不是可读的Excel工作簿，或已损坏。").arg(FileName);
    TZip zip;
    int err = 0;
    zip.Z = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!zip.Z) {
        Error = damaged;
        return false;
    }
    QByteArray wb, rels;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), wb) || !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        Error = damaged;
        return false;
    }
    // Sheet name -> relationship id -> part.
    QString relId;
    {
        // The id attribute is written with a prefix (r:id). name() leaves the prefix out, and the
        // different name sheetId does not match.
        QXmlStreamReader x(wb);
        while (!x.atEnd() && relId.isEmpty())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet")
                && x.attributes().value(QLatin1String("name")) == SheetName)
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        relId = a.value().toString();
        // Tested before the empty id, so that a broken part is reported as damage and not as a
        // missing sheet.
        if (x.hasError()) {
            Error = damaged;
            return false;
        }
    }
    if (relId.isEmpty()) {
        Error = QStringLiteral("Excel工作簿中没有名为“%1”的工作表。").arg(SheetName);
        return false;
    }
    QString part;
    {
        // A list that breaks off or lacks the id leaves part empty, which is refused below.
        QXmlStreamReader x(rels);
        while (!x.atEnd() && part.isEmpty())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship")
                && x.attributes().value(QLatin1String("Id")) == relId)
                part = x.attributes().value(QLatin1String("Target")).toString();
    }
    // A target with a leading slash counts from the package's root, any other from "xl/":
    // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" name the same part.
    if (part.startsWith(QLatin1Char('/')))
        part = part.mid(1);
    else if (!part.isEmpty())
        part = QStringLiteral("xl/") + part;
    QByteArray sheet;
    if (part.isEmpty() || part.contains(QLatin1String("..")) || !zip.read(part, sheet)) {
        Error = damaged;
        return false;
    }
    // Shared strings.
    QStringList shared;
    QByteArray sst;
    // A workbook may do without this part. When it is there but cannot be read, the cells' indexes
    // would lead nowhere, so that is an error.
    if (zip.has(QStringLiteral("xl/sharedStrings.xml"))) {
        if (!zip.read(QStringLiteral("xl/sharedStrings.xml"), sst)) {
            Error = damaged;
            return false;
        }
        QXmlStreamReader x(sst);
        QString cur;
        // inRph keeps out the phonetic guides, whose t elements are not part of the text the cell
        // shows.
        bool inSi = false, inRph = false;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                // A text with mixed formatting has several t elements in one si; they are joined,
                // as the cell's index counts si elements.
                if (x.name() == QLatin1String("si")) {
                    inSi = true;
                    cur.clear();
                } else if (x.name() == QLatin1String("rPh"))
                    inRph = true;
                else if (x.name() == QLatin1String("t") && inSi && !inRph)
                    cur += x.readElementText();
            } else if (t == QXmlStreamReader::EndElement) {
                if (x.name() == QLatin1String("si")) {
                    // An empty entry is added too, or the indexes behind it would shift.
                    shared.append(cur);
                    inSi = false;
                } else if (x.name() == QLatin1String("rPh"))
                    inRph = false;
            }
        }
        if (x.hasError()) {
            Error = damaged;
            return false;
        }
    }
    // Styles that show dates.
    QList<bool> dateStyle;
    QByteArray styles;
    // Missing or unreadable styles are no error; dates then come out as their serial numbers.
    if (zip.has(QStringLiteral("xl/styles.xml")) && zip.read(QStringLiteral("xl/styles.xml"), styles)) {
        QHash<int, QString> formats;
        QXmlStreamReader x(styles);
        // xf elements also occur in cellStyleXfs. Counting those would shift the list against the
        // style numbers of the cells, which refer to cellXfs.
        bool inXfs = false;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                // The file format puts the custom codes before cellXfs, so they are known when the
                // xf entries ask for them.
                if (x.name() == QLatin1String("numFmt"))
                    formats.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   x.attributes().value(QLatin1String("formatCode")).toString());
                else if (x.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (inXfs && x.name() == QLatin1String("xf")) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    // An id without a custom code gets an empty text, which leaves the decision to
                    // the built-in ids.
                    dateStyle.append(isDateFormat(id, formats.value(id)));
                }
            } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
        }
    }
    // The cells.
    QXmlStreamReader x(sheet);
    QStringList row;
    int rowIndex = -1;
    qsizetype width = 0;   // cells of the last row: room for the next one
    TNumberTexts numbers;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("row")) {
            // A missing row number gives -1, and the row then follows the one before it; "5" gives
            // index 4.
            const int r = x.attributes().value(QLatin1String("r")).toInt() - 1;
            const int next = r >= 0 ? r : rowIndex + 1;
            // Row numbers have to rise: a repeated or smaller one would be added behind and no
            // longer match its index. The upper limit bounds the empty rows filled in below.
            if (next > 10000000 || next <= rowIndex) {
                Error = damaged;
                return false;
            }
            // A sheet may leave out empty rows. When row 5 follows row 2, two empty ones are
            // added, so that index + 1 stays the row number that splitRows records.
            while (int(Grid.size()) < next)
                Grid.push_back(QStringList());
            rowIndex = next;
            // The list was moved into the grid at the end of the last row; clear brings it back to
            // a known state.
            row.clear();
            row.reserve(width);
        } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("row")) {
            width = std::max(width, row.size());
            Grid.push_back(std::move(row));
        } else if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = x.attributes();
            const QStringView type = a.value(QLatin1String("t"));
            const int style = a.value(QLatin1String("s")).toInt();
            // A cell without a reference stands right behind the last one of its row.
            int col = a.hasAttribute(QLatin1String("r")) ? columnOfRef(a.value(QLatin1String("r"))) : int(row.size());
            // Index 16383 is column XFD, the last one the format allows; the limit also bounds the
            // filling below.
            if (col < 0 || col > 16383) {
                Error = damaged;
                return false;
            }
            QString v, inl;
            // Reads up to the cell's end tag, so the outer loop does not meet v or t. Several t
            // elements of one inline text are joined.
            while (!x.atEnd()) {
                const auto u = x.readNext();
                if (u == QXmlStreamReader::StartElement && x.name() == QLatin1String("v"))
                    v = x.readElementText();
                else if (u == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
                    inl += x.readElementText();
                else if (u == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                    break;
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = v.toInt(&ok);
                // An index outside the shared texts is reported as damage and not read as an empty
                // cell, which would lose a value unnoticed.
                if (!ok || i < 0 || i >= shared.size()) {
                    Error = damaged;
                    return false;
                }
                text = shared.at(i);
            } else if (type == QLatin1String("inlineStr"))
                text = inl;
            else if (type == QLatin1String("str") || type == QLatin1String("e"))
                text = v;
            else if (type == QLatin1String("b"))
                text = v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if (!v.isEmpty()) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (!ok)
                    text = v;
                else if (style >= 0 && style < dateStyle.size() && dateStyle.at(style))
                    text = serialDate(d);
                else
                    text = numbers.text(d);
            }
            // Cells the sheet leaves out are filled in: when D follows A, B and C become empty and
            // the text lands at index 3. A cell whose column is already there overwrites it.
            while (row.size() < col)
                row.append(QString());
            if (row.size() == col)
                row.append(text);
            else
                row[col] = text;
        }
    }
    // An XML error also ends the loop above, so rows collected up to there are not a whole sheet.
    if (x.hasError()) {
        Error = damaged;
        return false;
    }
    return true;
}

// None goes with a message already set by bookKind.
enum class TBookKind { None, Xls, Xlsx };

// The kind of workbook, told by the file's first bytes.
TBookKind bookKind(const QString& FileName, QString& Error)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("无法打开文件“%1”。").arg(FileName);
        return TBookKind::None;
    }
    // The file's extension plays no part. Any zip archive begins with "PK" and is taken for .xlsx
    // here; one without the workbook's parts is refused later by the reader.
    const QByteArray head = f.read(8);
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return TBookKind::Xls;
    if (head.startsWith("PK"))
        return TBookKind::Xlsx;
    Error = QStringLiteral("文件“%1”不是Excel工作簿（.xls 或 .xlsx）。").arg(FileName);
    return TBookKind::None;
}

// Kind has to be Xls or Xlsx: None would go to the .xlsx reader, so both callers turn it away
// first.
bool readGrid(TBookKind Kind, const QString& FileName, const QString& SheetName, std::vector<QStringList>& Grid,
              QString& Error)
{
    return Kind == TBookKind::Xls ? readXls(FileName, SheetName, Grid, Error) : readXlsx(FileName, SheetName, Grid, Error);
}

} // namespace

bool ReadSheet(const QString& FileName, const QString& SheetName, TSheet& Sheet, QString& Error)
{
    // Emptied first and filled only after the whole grid was read, so after a failure the caller
    // finds an empty sheet and not a partial one.
    Sheet = TSheet();
    Error.clear();
    const TBookKind kind = bookKind(FileName, Error);
    std::vector<QStringList> grid;
    if (kind == TBookKind::None || !readGrid(kind, FileName, SheetName, grid, Error))
        return false;
    splitRows(grid, Sheet);
    return true;
}

// Returns the rows as the readers give them: row 1 is not split off, blank rows stay and lengths
// may differ. Each sheet is read by a call of its own that opens the file again, so the time grows
// with the number of sheets.
bool ReadWorkbook(const QString& FileName, std::vector<TWorkbookSheet>& Sheets, QString& Error)
{
    Sheets.clear();
    Error.clear();
    const TBookKind kind = bookKind(FileName, Error);
    if (kind == TBookKind::None)
        return false;
    QStringList names;
    if (!(kind == TBookKind::Xls ? xlsSheetNames(FileName, names, Error) : xlsxSheetNames(FileName, names, Error)))
        return false;
    for (const QString& name : names) {
        TWorkbookSheet sheet{name, {}};
        if (!readGrid(kind, FileName, name, sheet.Rows, Error)) {
            // One sheet that cannot be read empties the result, so a caller does not take part of
            // a workbook for the whole.
            Sheets.clear();
            return false;
        }
        Sheets.push_back(std::move(sheet));
    }
    return true;
}
