/*
 * Holds the in-memory spreadsheet and keeps its lookups consistent while a caller fills it. A
 * workbook owns its sheets and a sheet owns its ranges, columns, rows and images, so the pointers
 * handed out must not be deleted by the caller. AddRange keeps the ranges ordered by top row and
 * uses the tallest row span to limit its search, while Col and Row create on demand through hash
 * maps of positions. All three widen the sheet's used area, which is not narrowed again here.
 * Saving hands the filled workbook to a writer made for that one call.
 */
#include "uWorkbook.h"

#include "uBiff8Writer.h"
#include "uHtmlWriter.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>

namespace kev {

// The product is formed in 64 bits, and half the divisor is added to the magnitude before
// dividing, so halves round away from zero. MulDiv(10, 96, 72) is (960 + 36) / 72 = 13. A zero
// divisor gives -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const qint64 p = qint64(a) * b;
  const qint64 half = (c < 0 ? -qint64(c) : qint64(c)) / 2;
  const bool neg = (p < 0) != (c < 0);
  const qint64 ap = p < 0 ? -p : p, ac = c < 0 ? -qint64(c) : c;
  const qint64 r = (ap + half) / ac;
  return int(neg ? -r : r);
}

int LogPixels() { return 96; }

// Only a measured width is cached. The fallback used without a GUI application is returned
// uncached, so a call made after the application exists still measures the font.
int CharWidth() {
  static int cached = 0;
  if (cached) return cached;
  // Without a GUI application there are no fonts to measure: Arial's usual figure.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 7;
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(kev::MulDiv(10, LogPixels(), 72));
  cached = QFontMetrics(f).averageCharWidth() + 1;
  if (cached < 2) cached = 7;
  return cached;
}

}  // namespace kev

// ---- range ----

void TkevXLSRange::SetValue(const QVariant& v) {
  if (v.typeId() == QMetaType::QString) {
    QString s = v.toString();
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Value = s;
  } else if (v.typeId() == QMetaType::QByteArray) {
    QByteArray b = v.toByteArray();
    b.replace("\r\n", "\n");
    Value = b;
  } else {
    Value = v;
  }
}

// A formula wins over whatever Value holds. Types not listed, such as Bool, dates and 64-bit
// integers, are treated as text and so appear as ValueText spells them.
TkevCellType TkevXLSRange::CellType() const {
  if (!Formula.isEmpty()) return TkevCellType::Formula;
  switch (Value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
      return TkevCellType::Number;
    default:
      return TkevCellType::Text;
  }
}

QString TkevXLSRange::ValueText() const {
  if (!Value.isValid() || Value.isNull()) return QString();
  switch (Value.typeId()) {
    case QMetaType::Bool:
      return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
      return Value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
      const QDateTime d = Value.toDateTime();
      // A time of exactly midnight is taken as a plain date and shown without its time.
      if (d.time() == QTime(0, 0)) return d.date().toString(QStringLiteral("yyyy-MM-dd"));
      return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QByteArray:
      return QString::fromLocal8Bit(Value.toByteArray());
    default:
      return Value.toString();
  }
}

// ---- rows and columns ----

int TkevXLSRow::HeightPixels() const { return kev::MulDiv(kev::LogPixels(), Height, 1440); }
// The inverse of HeightPixels: 19 pixels become 19 * 1440 / 96 = 285 twips, which is the default
// row height.
void TkevXLSRow::SetHeightPixels(int px) { Height = kev::MulDiv(px, 1440, kev::LogPixels()); }
int TkevXLSCol::WidthPixels() const { return kev::MulDiv(kev::CharWidth(), Width, 256); }
void TkevXLSCol::SetWidthPixels(int px) { Width = kev::MulDiv(px, 256, kev::CharWidth()); }

// ---- sheet ----

TkevXLSWorksheet::TkevXLSWorksheet(TkevXLSWorkbook* owner) : Workbook(owner) {}
TkevXLSWorksheet::~TkevXLSWorksheet() = default;

void TkevXLSWorksheet::SetName(const QString& name) { FName = name.left(31).trimmed(); }

// Nine characters, matching the default Width of 2304 / 256; with a character width of 7 both come
// to 63 pixels.
int TkevXLSWorksheet::DefaultColWidthPixels() { return 9 * kev::CharWidth(); }
int TkevXLSWorksheet::DefaultRowHeightPixels() { return kev::MulDiv(kev::LogPixels(), 285, 1440); }

int TkevXLSWorksheet::ColWidthPixels(int index) const {
  const TkevXLSCol* c = FindCol(index);
  return c ? c->WidthPixels() : DefaultColWidthPixels();
}
int TkevXLSWorksheet::RowHeightPixels(int index) const {
  const TkevXLSRow* r = FindRow(index);
  return r ? r->HeightPixels() : DefaultRowHeightPixels();
}

// A bound of -1 means that nothing has been included yet, so the first rectangle sets all four.
void TkevXLSWorksheet::Include(int left, int top, int right, int bottom) {
  if (FirstCol < 0 || left < FirstCol) FirstCol = left;
  if (LastCol < 0 || right > LastCol) LastCol = right;
  if (FirstRow < 0 || top < FirstRow) FirstRow = top;
  if (LastRow < 0 || bottom > LastRow) LastRow = bottom;
}

static bool CornerInside(const TkevXLSRange& a, int l, int t, int r, int b) {
  const bool col = (a.Left >= l && a.Left <= r) || (a.Right >= l && a.Right <= r);
  const bool row = (a.Top >= t && a.Top <= b) || (a.Bottom >= t && a.Bottom <= b);
  return col && row;
}

// CornerInside finds a range lying within the new rectangle; the second test swaps the roles and
// finds a rectangle lying within the range, such as a single cell inside a merged block.
static bool Overlaps(const TkevXLSRange& a, int l, int t, int r, int b) {
  if (CornerInside(a, l, t, r, b)) return true;
  const bool col = (l >= a.Left && l <= a.Right) || (r >= a.Left && r <= a.Right);
  const bool row = (t >= a.Top && t <= a.Bottom) || (b >= a.Top && b <= a.Bottom);
  return col && row;
}

// Overlapping ranges are destroyed, so pointers to them from earlier calls become invalid. An
// exact match is returned with its value and formatting untouched.
TkevXLSRange* TkevXLSWorksheet::AddRange(int left, int top, int right, int bottom) {
  auto make = [&] {
    auto r = std::make_unique<TkevXLSRange>();
    r->Worksheet = this;
    r->Left = left;
    r->Top = top;
    r->Right = right;
    r->Bottom = bottom;
    return r;
  };
  // No range is taller than MaxRowSpan, so one that starts before this row ends above the new
  // rectangle. With top 10 and a span of 3 the search begins at row 8, since a range from row 7
  // reaches row 9 at most.
  const int from = top - MaxRowSpan + 1;
  auto it = std::lower_bound(Ranges.begin(), Ranges.end(), from,
                             [](const std::unique_ptr<TkevXLSRange>& r, int v) { return r->Top < v; });
  size_t pos = size_t(it - Ranges.begin());
  TkevXLSRange* result = nullptr;
  bool removed = false;
  if (pos >= Ranges.size()) {
    Ranges.push_back(make());
    result = Ranges.back().get();
  } else {
    size_t s = pos, p = pos;
    // The list is ordered by top row, so the first range starting below the rectangle ends the
    // search.
    while (s < Ranges.size() && Ranges[s]->Top <= bottom) {
      TkevXLSRange& r = *Ranges[s];
      if (r.Left == left && r.Top == top && r.Right == right && r.Bottom == bottom) return &r;
      if (Overlaps(r, left, top, right, bottom)) {
        // The next range moves into position s, which is why s is not advanced after an erase.
        Ranges.erase(Ranges.begin() + long(s));
        removed = true;
        continue;
      }
      // The insert position ends up behind the last range whose top is not below the new one,
      // which keeps the list ordered for the lower_bound above.
      if (r.Top <= top) p = s + 1;
      ++s;
    }
    if (p > Ranges.size()) p = Ranges.size();
    result = Ranges.insert(Ranges.begin() + long(p), make())->get();
  }
  if (removed) {
    // The dropped range may have been the tallest, so the span is measured again over the whole
    // list.
    MaxRowSpan = 1;
    for (const auto& r : Ranges) MaxRowSpan = std::max(MaxRowSpan, r->Bottom - r->Top + 1);
  } else {
    MaxRowSpan = std::max(MaxRowSpan, bottom - top + 1);
  }
  Include(left, top, right, bottom);
  return result;
}

template <class T>
static T* FindIndex(const std::vector<std::unique_ptr<T>>& list, const QHash<int, size_t>& at, int index) {
  const auto it = at.constFind(index);
  // Cols and Rows are public, so a stored position counts only if it is in range and the object
  // there still has the wanted index.
  if (it != at.constEnd() && *it < list.size() && list[*it]->Index == index) return list[*it].get();
  // With as many map entries as objects, a missing key is taken as a missing object. This spares a
  // scan of the whole list for each new row.
  if (size_t(at.size()) == list.size() && it == at.constEnd()) return nullptr;
  for (const auto& x : list)  // the list was changed from outside
    if (x->Index == index) return x.get();
  return nullptr;
}

// The object of that index, appended when missing; the used area grows to take it in.
template <class T>
static T* TakeIndex(std::vector<std::unique_ptr<T>>& list, QHash<int, size_t>& at, int index, int& first, int& last) {
  if (T* x = FindIndex(list, at, index)) return x;
  auto x = std::make_unique<T>();
  x->Index = index;
  list.push_back(std::move(x));
  at.insert(index, list.size() - 1);
  if (first < 0 || index < first) first = index;
  if (last < 0 || index > last) last = index;
  return list.back().get();
}

TkevXLSCol* TkevXLSWorksheet::FindCol(int index) const { return FindIndex(Cols, FColAt, index); }
TkevXLSRow* TkevXLSWorksheet::FindRow(int index) const { return FindIndex(Rows, FRowAt, index); }
TkevXLSCol* TkevXLSWorksheet::Col(int index) { return TakeIndex(Cols, FColAt, index, FirstCol, LastCol); }
TkevXLSRow* TkevXLSWorksheet::Row(int index) { return TakeIndex(Rows, FRowAt, index, FirstRow, LastRow); }

// Without ownCopy the QImage shares its pixels with the caller's; a picture built over an external
// buffer then needs that buffer to outlive the sheet. Images do not widen the used area.
TkevImage* TkevXLSWorksheet::AddImage(int leftCol, int topRow, int rightCol, int bottomRow, const QImage& picture,
                                      bool ownCopy) {
  auto im = std::make_unique<TkevImage>();
  im->LeftCol = leftCol;
  im->TopRow = topRow;
  im->RightCol = rightCol;
  im->BottomRow = bottomRow;
  im->Picture = ownCopy ? picture.copy() : picture;
  im->OwnsPicture = ownCopy;
  Images.push_back(std::move(im));
  return Images.back().get();
}

void TkevXLSWorksheet::AddPageBreak(int row) {
  if (std::find(PageBreaks.begin(), PageBreaks.end(), row) == PageBreaks.end()) PageBreaks.push_back(row);
}

int TkevXLSWorksheet::Index() const {
  if (!Workbook) return -1;
  for (int i = 0; i < Workbook->SheetCount(); ++i)
    if (Workbook->Sheets(i) == this) return i;
  return -1;
}

// ---- workbook ----

TkevXLSWorkbook::TkevXLSWorkbook() = default;
TkevXLSWorkbook::~TkevXLSWorkbook() = default;

void TkevXLSWorkbook::SetTitle(const QString& t) { FTitle = t.left(66).trimmed(); }

// Numbering starts at the sheet count plus one and skips taken names regardless of case: with one
// sheet called "sheet2", the new one becomes "Sheet3". SetName itself makes no such check, so
// later renames can produce duplicates.
TkevXLSWorksheet* TkevXLSWorkbook::AddSheet() {
  int n = SheetCount() + 1;
  auto taken = [&](const QString& name) {
    for (const auto& s : FSheets)
      if (s->Name().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  while (taken(QStringLiteral("Sheet%1").arg(n))) ++n;
  auto s = std::make_unique<TkevXLSWorksheet>(this);
  s->SetName(QStringLiteral("Sheet%1").arg(n));
  FSheets.push_back(std::move(s));
  return FSheets.back().get();
}

int TkevXLSWorkbook::IndexOfSheet(const QString& name) const {
  for (int i = 0; i < SheetCount(); ++i)
    if (FSheets[size_t(i)]->Name() == name) return i;
  return -1;
}

// Destroys the sheets and with them each range, row and image pointer taken from them; the title
// stays.
void TkevXLSWorkbook::Clear() { FSheets.clear(); }

void TkevXLSWorkbook::SaveToXLS(const QString& fileName) {
  TkevExcelWriter w;
  w.Save(*this, fileName);
}

void TkevXLSWorkbook::SaveToHTML(const QString& fileName) {
  TkevHTMLWriter w;
  w.Save(*this, fileName);
}

// Only TkevWriteError is turned into a result; any other exception passes through. Error is left
// as it was on success.
bool SaveWorkbookToXLS(TkevXLSWorkbook& book, const QString& fileName, QString& Error) {
  try {
    book.SaveToXLS(fileName);
  } catch (const TkevWriteError& e) {
    Error = e.Message;
    return false;
  }
  return true;
}
