/*
 * Turns a workbook model into an Excel 97-2003 file. Save builds the BIFF8 record stream, wraps it
 * in an OLE compound file with libgsf and replaces the target in one step. Within the stream the
 * workbook-wide part comes first and leaves the numbers of fonts, formats, cell formats and texts,
 * and the formula tokens, in a scratch slot per range; the sheets are then written from those
 * slots. Records point at one another by number or byte offset, so order matters: numbers are
 * settled before the records that use them, and some offsets are written as zero and filled in
 * later.
 */
#include "uBiff8Writer.h"

#include "uExcelFormula.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <functional>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

namespace {

// Largest body of one BIFF8 record, in bytes, without its 4-byte header. Longer data goes on in
// CONTINUE records (0x003C).
constexpr int kMaxRecordData = 8224;

// Builds little-endian record data. Values are cut to the width of the field without a check:
// u16(-1) gives FF FF, so callers must keep to the range.
struct Bytes {
  QByteArray b;
  void u8(int v) { b.append(char(v & 0xFF)); }
  void u16(int v) {
    char x[2];
    qToLittleEndian<quint16>(quint16(v), x);
    b.append(x, 2);
  }
  void u32(qint64 v) {
    char x[4];
    qToLittleEndian<quint32>(quint32(v), x);
    b.append(x, 4);
  }
  void f64(double v) {
    char x[8];
    qToLittleEndian<double>(v, x);
    b.append(x, 8);
  }
  // Writes UTF-16 code units, so a length field in front has to be QString::size(), where a
  // surrogate pair counts as two.
  void utf16(const QString& s) {
    for (QChar c : s) u16(c.unicode());
  }
  void zeros(int n) { b.append(QByteArray(n, '\0')); }
};

QByteArray Hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

// Swaps red and blue, from 0xRRGGBB as the tables here are written to the 0x00BBGGRR used by the
// model: 0x0066CC becomes 0xCC6600.
qint32 Rgb(quint32 rgb) { return qint32(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)); }

// Default values of the system colours a negative colour names (COLOR_* indexes).
qint32 SystemColor(int index) {
  static const quint32 rgb[] = {0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                                0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
                                0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                                0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
  // An index outside the table gives black.
  if (index < 0 || index >= int(std::size(rgb))) return 0;
  return Rgb(rgb[index]);
}

// Colours that ColorIndex must leave in the palette, whatever else is asked for.
const qint32 kBasic[16] = {Rgb(0xFFFFFF), Rgb(0x000000), Rgb(0xC0C0C0), Rgb(0x808080), Rgb(0xFF0000), Rgb(0x800000),
                           Rgb(0xFFFF00), Rgb(0x808000), Rgb(0x00FF00), Rgb(0x008000), Rgb(0x00FFFF), Rgb(0x008080),
                           Rgb(0x0000FF), Rgb(0x000080), Rgb(0xFF00FF), Rgb(0x800080)};

// The model's 20 fill patterns as BIFF8 pattern codes.
const quint8 kPatternCode[20] = {0, 1, 9, 10, 7, 18, 17, 4, 2, 3, 15, 5, 13, 11, 14, 12, 16, 1, 8, 6};

}  // namespace

// The palette a workbook starts from, converted once on first use. Entry i has colour number i + 8
// in the records.
const std::array<qint32, 56>& Biff8DefaultPalette() {
  static const std::array<qint32, 56> pal = [] {
    const quint32 rgb[56] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
        0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
        0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
        0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
        0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    std::array<qint32, 56> p{};
    for (int i = 0; i < 56; ++i) p[size_t(i)] = Rgb(rgb[i]);
    return p;
  }();
  return pal;
}

// Wraps the picture as a placeable Windows metafile with a single STRETCHDIB record, the form in
// which Image embeds it.
QByteArray PictureToWmf(const QImage& picture) {
  // 24-bit pixels without alpha keep the bitmap free of a colour table.
  const QImage img = picture.convertToFormat(QImage::Format_RGB888);
  QByteArray bmp;
  {
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
  }
  // Dropping the 14-byte BMP file header leaves the device-independent bitmap that STRETCHDIB
  // expects. If the save failed, the bitmap part is simply empty.
  const QByteArray dib = bmp.size() > 14 ? bmp.mid(14) : QByteArray();
  const int w = img.width(), h = img.height();
  Bytes rec;
  // A record's size counts 16-bit words and includes its own 6-byte header; odd data gets a
  // padding byte. Four bytes of parameters give (6 + 4 + 1) / 2 = 5 words.
  auto record = [&](int func, const QByteArray& params) {
    rec.u32((6 + params.size() + 1) / 2);
    rec.u16(func);
    rec.b.append(params);
    if (params.size() % 2) rec.u8(0);
  };
  Bytes p;
  p.u16(0);
  p.u16(0);
  record(0x020B, p.b);  // SETWINDOWORG
  p.b.clear();
  // Metafile parameters are stored in reverse order of the drawing call, so height comes before
  // width and y before x.
  p.u16(h);
  p.u16(w);
  record(0x020C, p.b);  // SETWINDOWEXT
  p.b.clear();
  p.u32(0x00CC0020);  // SRCCOPY
  p.u16(0);
  // Source and destination get the same size, so the metafile itself does not scale.
  p.u16(h);
  p.u16(w);
  p.u16(0);
  p.u16(0);
  p.u16(h);
  p.u16(w);
  p.u16(0);
  p.u16(0);
  p.b.append(dib);
  record(0x0F43, p.b);  // STRETCHDIB
  // The metafile header needs the size of the largest record. This one is the largest even with no
  // bitmap: 14 words against 5 for the window records.
  const int stretchWords = int(6 + p.b.size() + 1) / 2;
  record(0x0000, QByteArray());  // EOF
  Bytes out;
  // Placeable header.
  out.u32(0x9AC6CDD7);
  out.u16(0);
  out.u16(0);
  out.u16(0);
  out.u16(w);
  out.u16(h);
  // With 96 units to the inch, one unit of the bounding box is one pixel.
  out.u16(96);
  out.u32(0);
  quint16 sum = 0;
  // The checksum is the XOR of the ten words written so far, so it must follow all the other
  // fields of the placeable header.
  for (int i = 0; i < 20; i += 2) sum ^= qFromLittleEndian<quint16>(out.b.constData() + i);
  out.u16(sum);
  // Metafile header.
  out.u16(1);
  out.u16(9);
  out.u16(0x0300);
  // Size in words of the 18-byte metafile header and the records; the placeable header is not
  // counted.
  out.u32((18 + rec.b.size()) / 2);
  out.u16(0);
  out.u32(stretchWords);
  out.u16(0);
  out.b.append(rec.b);
  return out.b;
}

// QSaveFile writes to a temporary file and puts it in place only on commit. Any failure before
// that leaves an existing target as it was and throws TkevWriteError.
void WriteFileAtomically(const QString& fileName, const QByteArray& bytes) {
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly))
    throw TkevWriteError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
  if (f.write(bytes) != bytes.size() || !f.commit())
    throw TkevWriteError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
}

// What Globals works out for one range and the sheet part reads back. The defaults are meaningful:
// Xf 15 is the default cell format, and Sst -1 means the range has no entry in the string table.
struct TkevWriterSlot {
  int Xf = 15;
  int Sst = -1;
  int Font = 0;
  int Format = 0;
  QByteArray Tokens;
};

namespace {

// Good for a single Run: the stream, the lists and the sheet positions only grow, so a second run
// would add to the results of the first.
class Biff8 {
 public:
  explicit Biff8(TkevXLSWorkbook& wb) : W(wb), Palette(Biff8DefaultPalette()) {}
  // The slots die with this object, so the model's pointers to them are cleared. This also happens
  // when a formula error is thrown out of Run.
  ~Biff8() {
    for (int s = 0; s < W.SheetCount(); ++s)
      for (auto& r : W.Sheets(s)->Ranges) r->WriterSlot = nullptr;
  }
  QByteArray Run();

 private:
  TkevXLSWorkbook& W;
  QByteArray S;  // the stream
  std::array<qint32, 56> Palette;
  bool PaletteChanged = false;
  // Colours already handed out. Their palette entries must not be replaced, since earlier records
  // refer to them by number.
  std::vector<qint32> Requested;
  std::vector<std::unique_ptr<TkevWriterSlot>> Slots;
  std::vector<TkevXLSFont> Fonts;
  std::vector<std::pair<int, QString>> Formats;
  // Distinct cell formats; position plus 15 is the number used in cell records.
  std::vector<QByteArray> XfBodies;
  std::vector<const TkevXLSRange*> SstTexts;
  // For each sheet, the stream position of the field that takes the offset of its first record.
  std::vector<int> BoundSheetPos;
  std::vector<std::array<int, 3>> ImageColors;  // per image of all sheets, in order
  // Shared by all sheets, because tokens refer to other sheets by index into its one list of
  // references.
  TkevExcelFormulaCompiler Compiler;

  void Rec(int type, const QByteArray& data);
  void Rec16(int type, int v) {
    Bytes b;
    b.u16(v);
    Rec(type, b.b);
  }
  int ColorIndex(qint32 color);
  int FontIndex(const TkevXLSFont& f);
  int FormatIndex(const QString& fmt);
  QByteArray XfBody(const TkevXLSRange& r);
  void Globals();
  void Sst();
  void Sheet(int index);
  void CellRecords(Bytes& out, const TkevXLSRange& r, int row);
  void Image(const TkevXLSWorksheet& sh, const TkevImage& im, int number, int count, const std::array<int, 3>& colors);
};

// Writes one record, cutting long data into CONTINUE records: 10000 bytes become 8224 and 1776.
// The loop runs at least once, so empty data still gives a header. Long strings must not be split
// here, since each continued piece needs a flag byte of its own; Sst does that itself.
void Biff8::Rec(int type, const QByteArray& data) {
  int off = 0;
  bool first = true;
  do {
    const int n = std::min<int>(kMaxRecordData, int(data.size()) - off);
    Bytes h;
    h.u16(first ? type : 0x003C);
    h.u16(n);
    S.append(h.b);
    S.append(data.constData() + off, n);
    off += n;
    first = false;
  } while (off < data.size());
}

// Returns a palette number from 8 to 63. A colour not yet in the palette takes over the first
// entry that is neither basic nor already requested. Since this can change the palette, every call
// must come before the palette record is written.
int Biff8::ColorIndex(qint32 color) {
  // A negative value names a system colour in its low 24 bits: 0xFF000005 is index 5, white.
  if (color < 0) color = SystemColor(color & 0xFFFFFF);
  // Noted even when the palette already has the colour, so that a later request cannot replace
  // that entry.
  if (std::find(Requested.begin(), Requested.end(), color) == Requested.end()) Requested.push_back(color);
  for (int i = 0; i < 56; ++i)
    if (Palette[size_t(i)] == color) return i + 8;
  for (int i = 0; i < 56; ++i) {
    const qint32 c = Palette[size_t(i)];
    if (std::find(std::begin(kBasic), std::end(kBasic), c) != std::end(kBasic)) continue;
    if (std::find(Requested.begin(), Requested.end(), c) != Requested.end()) continue;
    Palette[size_t(i)] = color;
    PaletteChanged = true;
    return i + 8;
  }
  // No entry is free: fall back to number 8, which stays black because black is a basic colour.
  return 8;
}

// Returns a font number, adding the font if it is new. BIFF leaves out number 4, so the fifth
// record is number 5: position 4 gives 4 + 1. The sum holds only because Globals first puts four
// default fonts at positions 0 to 3.
int Biff8::FontIndex(const TkevXLSFont& f) {
  for (size_t i = 0; i < Fonts.size(); ++i)
    if (Fonts[i] == f) return int(i) + 1;
  Fonts.push_back(f);
  return int(Fonts.size());
}

// Empty text means the general format, 0. A text already listed keeps its number, including those
// of the fixed formats; new ones count up from 50, clear of the fixed numbers, of which 44 is the
// highest.
int Biff8::FormatIndex(const QString& fmt) {
  if (fmt.isEmpty()) return 0;
  int next = 50;
  for (const auto& [num, text] : Formats) {
    if (text == fmt) return num;
    if (num >= next) next = num + 1;
  }
  Formats.push_back({next, fmt});
  return next;
}

// Packs a range's formatting into the 20 bytes of an XF record. The slot's Font and Format must
// already be set. Equal formatting gives equal bytes, which is how Globals finds duplicates.
QByteArray Biff8::XfBody(const TkevXLSRange& r) {
  const TkevWriterSlot& slot = *r.WriterSlot;
  auto style = [&](int i) { return int(r.Borders[i].LineStyle) & 0x0F; };
  // A border without a line gets colour 0 and asks for no colour, so it does not use up a palette
  // entry.
  auto color = [&](int i) { return r.Borders[i].LineStyle == 0 ? 0 : ColorIndex(r.Borders[i].Color); };
  Bytes b;
  b.u16(slot.Font);
  b.u16(slot.Format);
  b.u16(0x0001);
  // Horizontal alignment, wrap and vertical alignment share a byte: HAlign 2, wrap on and VAlign 1
  // give 2 + 8 + 16 = 26.
  b.u8((r.HAlign & 0x07) | (r.Wrap ? 0x08 : 0) | ((r.VAlign & 0x07) << 4));
  b.u8(r.Rotation);
  b.u16(0x7C00 | (r.IsMerged() ? 0x0020 : 0));
  // The format wants left, right, top, bottom, four bits each, while the model numbers them 3, 4,
  // 5, 2.
  b.u16(style(3) | (style(4) << 4) | (style(5) << 8) | (style(2) << 12));
  const int left = color(3), right = color(4), top = color(5), bottom = color(2);
  b.u16((left & 0x7F) | ((right & 0x7F) << 7) | (r.Borders[0].LineStyle ? 0x4000 : 0) |
        (r.Borders[1].LineStyle ? 0x8000 : 0));
  // The record has room for one diagonal style and colour, although each diagonal has its own flag
  // above. If both have lines, Borders[1] decides.
  const int diag = r.Borders[1].LineStyle ? 1 : 0;
  const quint32 pattern = kPatternCode[std::min<int>(r.FillPattern, 19)];
  b.u32(quint32(top & 0x7F) | (quint32(bottom & 0x7F) << 7) | (quint32(color(diag) & 0x7F) << 14) |
        (quint32(style(diag)) << 21) | (pattern << 26));
  b.u16((ColorIndex(r.FillColor) & 0x7F) | ((ColorIndex(r.FillBackColor) & 0x7F) << 7));
  return b.b;
}

// Writes the workbook-wide records and fills the slots. Font and format numbers must be known
// before the cell formats that contain them, all colours before the palette, and all formulas
// compiled before the reference tables.
void Biff8::Globals() {
  Bytes b;
  b.u16(0x0600);
  b.u16(5);
  b.u16(3515);
  b.u16(1997);
  b.u32(0);
  b.u32(0x0600);
  Rec(0x0809, b.b);
  Rec16(0x00E1, 1200);
  Rec(0x00C1, QByteArray(2, '\0'));
  Rec(0x00E2, QByteArray());
  {
    // The title as a counted UTF-16 text, padded with spaces to 112 bytes: readers take this
    // record for a string with its length in front.
    const QString t = W.Title().left((112 - 3) / 2);
    Bytes wa;
    wa.u16(int(t.size()));
    wa.u8(1);
    wa.utf16(t);
    // At most 54 characters take 3 + 108 = 111 bytes, so the number of spaces stays positive.
    wa.b.append(QByteArray(112 - wa.b.size(), ' '));
    Rec(0x005C, wa.b);
  }
  Rec16(0x0042, 1200);
  Rec16(0x0161, 0);
  Rec(0x01C0, QByteArray());
  b.b.clear();
  for (int i = 1; i <= W.SheetCount(); ++i) b.u16(i);
  Rec(0x013D, b.b);
  Rec16(0x009C, 14);
  Rec16(0x0019, 0);
  Rec16(0x0012, 0);
  Rec16(0x0013, 0);
  Rec16(0x01AF, 0);
  Rec16(0x01BC, 0);
  b.b.clear();
  for (int v : {360, 30, 7455, 6240, 0x0038, 0, 0, 1, 600}) b.u16(v);
  Rec(0x003D, b.b);
  Rec16(0x0040, 0);
  Rec16(0x008D, 0);
  Rec16(0x0022, 0);
  Rec16(0x000E, 1);
  Rec16(0x01B7, 0);
  Rec16(0x00DA, 0);

  // Scratch entries of every range, sheets in order.
  for (int s = 0; s < W.SheetCount(); ++s)
    for (auto& r : W.Sheets(s)->Ranges) {
      // Each slot is allocated on its own, so the pointers kept in the ranges survive the growth
      // of the list.
      Slots.push_back(std::make_unique<TkevWriterSlot>());
      r->WriterSlot = Slots.back().get();
    }

  // Fonts.
  for (int i = 0; i < 4; ++i) Fonts.push_back(TkevXLSFont());
  for (int s = 0; s < W.SheetCount(); ++s)
    for (auto& r : W.Sheets(s)->Ranges) r->WriterSlot->Font = FontIndex(r->Font);
  // Records follow the list order, since a font is known only by its position. Font colours are
  // requested first and so have first pick of the replaceable palette entries.
  for (const TkevXLSFont& f : Fonts) {
    b.b.clear();
    // Font height is in 1/20 point: 10 points are 200.
    b.u16(f.Size * 20);
    b.u16((f.Italic ? 2 : 0) | (f.StrikeOut ? 8 : 0));
    b.u16(ColorIndex(f.Color));
    b.u16(f.Bold ? 1000 : 100);
    b.u16(0);
    b.u8(f.Underline ? 1 : 0);
    b.u8(f.Pitch);
    b.u8(f.Charset);
    b.u8(0);
    b.u8(int(f.Name.size()));
    b.u8(1);
    b.utf16(f.Name);
    Rec(0x0031, b.b);
  }

  // Number formats.
  const QString e = QString(QChar(0xF0));
  const QString fixed[8] = {
      "\"#,##0\"" + e + ".\";\\-#,##0\"" + e + ".\"\"",
      "\"#,##0\"" + e + ".\";[Red]\\-#,##0\"" + e + ".\"\"",
      "\"#,##0.00\"" + e + ".\";\\-#,##0.00\"" + e + ".\"\"",
      "\"#,##0.00\"" + e + ".\";[Red]\\-#,##0.00\"" + e + ".\"\"",
      "\"_-* #,##0\"" + e + ".\"_-;\\-* #,##0\"" + e + ".\"_-;_-* \"-\"\"" + e + ".\"_-;_-@_-\"",
      "\"_-* #,##0_" + e + "_._-;\\-* #,##0_" + e + "_._-;_-* \"-\"_" + e + "_._-;_-@_-\"",
      "\"_-* #,##0.00\"" + e + ".\"_-;\\-* #,##0.00\"" + e + ".\"_-;_-* \"-\"??\"" + e + ".\"_-;_-@_-\"",
      "\"_-* #,##0.00_" + e + "_._-;\\-* #,##0.00_" + e + "_._-;_-* \"-\"??_" + e + "_._-;_-@_-\""};
  const int fixedNum[8] = {5, 6, 7, 8, 42, 41, 44, 43};
  for (int i = 0; i < 8; ++i) {
    QString t = fixed[i];
    // The table gives each text between quotes.
    t = t.mid(1, t.size() - 2);
    // Listed before the ranges are looked at, so that a range using one of these texts gets the
    // fixed number.
    Formats.push_back({fixedNum[i], t});
  }
  for (int s = 0; s < W.SheetCount(); ++s)
    for (auto& r : W.Sheets(s)->Ranges) r->WriterSlot->Format = FormatIndex(r->Format);
  for (const auto& [num, text] : Formats) {
    b.b.clear();
    b.u16(num);
    b.u16(int(text.size()));
    b.u8(1);
    b.utf16(text);
    Rec(0x041E, b.b);
  }

  // Cell formats.
  S.append(Hex("e0 00 14 00 00 00 00 00 f5 ff 20 00 00 00 00 00 00 00 00 00 00 00 c0 20"));
  // Together with the record above and the two loops below this makes 1 + 2 + 2 + 10 = 15 formats,
  // numbers 0 to 14. They bring their own record headers and so bypass Rec.
  for (int i = 0; i < 2; ++i) S.append(Hex("e0 00 14 00 01 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20"));
  for (int i = 0; i < 2; ++i) S.append(Hex("e0 00 14 00 02 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20"));
  for (int i = 0; i < 10; ++i) S.append(Hex("e0 00 14 00 00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20"));
  // The first entry is number 15, which rows, columns and untouched slots refer to directly. New
  // formats may only be added behind these six.
  XfBodies = {Hex("00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20"),
              Hex("01 00 2C 00 F5 FF 20 00 00 F8 00 00 00 00 00 00 00 00 C0 20"),
              Hex("01 00 2A 00 F5 FF 20 00 00 F8 00 00 00 00 00 00 00 00 C0 20"),
              Hex("01 00 09 00 F5 FF 20 00 00 F8 00 00 00 00 00 00 00 00 C0 20"),
              Hex("01 00 2B 00 F5 FF 20 00 00 F8 00 00 00 00 00 00 00 00 C0 20"),
              Hex("01 00 29 00 F5 FF 20 00 00 F8 00 00 00 00 00 00 00 00 C0 20")};
  for (int s = 0; s < W.SheetCount(); ++s)
    for (auto& r : W.Sheets(s)->Ranges) {
      const QByteArray body = XfBody(*r);
      auto it = std::find(XfBodies.begin(), XfBodies.end(), body);
      if (it == XfBodies.end()) {
        XfBodies.push_back(body);
        it = XfBodies.end() - 1;
      }
      // The 15 formats written above come before this list, so position 6, the first range format
      // that is new, is number 21.
      r->WriterSlot->Xf = int(it - XfBodies.begin()) + 15;
    }
  for (const QByteArray& body : XfBodies) Rec(0x00E0, body);
  for (const char* st : {"93 02 04 00 10 80 04 FF", "93 02 04 00 11 80 07 FF", "93 02 04 00 00 80 00 FF",
                         "93 02 04 00 12 80 05 FF", "93 02 04 00 13 80 03 FF", "93 02 04 00 14 80 06 FF"})
    S.append(Hex(st));

  // Picture colours are settled here although pictures are written with their sheets, because the
  // palette comes out first.
  for (int s = 0; s < W.SheetCount(); ++s)
    for (auto& im : W.Sheets(s)->Images)
      ImageColors.push_back({ColorIndex(im->BorderColor), ColorIndex(0xFFFFFF), ColorIndex(0xFFFFFF)});
  // From here on no colour is requested, so the palette is final. The default one needs no record.
  if (PaletteChanged) {
    b.b.clear();
    b.u16(56);
    for (qint32 c : Palette) b.u32(quint32(c));
    Rec(0x0092, b.b);
  }
  Rec16(0x0160, 0);
  for (int s = 0; s < W.SheetCount(); ++s) {
    // Skips the 4-byte record header to the offset field, written as zero below and filled in by
    // Sheet.
    BoundSheetPos.push_back(int(S.size()) + 4);
    const QString name = W.Sheets(s)->Name();
    b.b.clear();
    b.u32(0);
    b.u16(0);
    b.u8(int(name.size()));
    b.u8(1);
    b.utf16(name);
    Rec(0x0085, b.b);
  }
  b.b.clear();
  b.u16(86);
  b.u16(86);
  Rec(0x008C, b.b);

  // All formulas are compiled before any reference record is written: only then is the list
  // complete that the tokens index.
  Compiler.Clear();
  for (int s = 0; s < W.SheetCount(); ++s)
    for (auto& r : W.Sheets(s)->Ranges)
      if (r->CellType() == TkevCellType::Formula) r->WriterSlot->Tokens = Compiler.Compile(r->Formula);
  const TkevExtRefs& refs = Compiler.Refs;
  if (!refs.Refs.empty()) {
    b.b.clear();
    // The first book entry stands for this workbook itself and has number 0.
    b.u16(W.SheetCount());
    b.u16(0x0401);
    Rec(0x01AE, b.b);
    std::vector<int> supbookOf(refs.Workbooks.size(), 0);
    // Other workbooks are numbered from 1 in the order written. The entry with an empty name is
    // this workbook and keeps 0.
    int next = 1;
    for (size_t i = 0; i < refs.Workbooks.size(); ++i) {
      const TkevExtWorkbook& book = refs.Workbooks[i];
      if (book.Name.isEmpty()) continue;
      supbookOf[i] = next++;
      b.b.clear();
      b.u16(int(book.Sheets.size()));
      // One more than the name, for the marker character written in front of it.
      b.u16(int(book.Name.size()) + 1);
      b.u8(1);
      b.u16(1);
      b.utf16(book.Name);
      for (const QString& sh : book.Sheets) {
        b.u16(int(sh.size()));
        b.u8(1);
        b.utf16(sh);
      }
      Rec(0x01AE, b.b);
    }
    b.b.clear();
    b.u16(int(refs.Refs.size()));
    for (const TkevExtSheet& ref : refs.Refs) {
      const bool local = refs.Workbooks[size_t(ref.WorkbookIndex)].Name.isEmpty();
      // A local sheet is looked up in this workbook, an external one uses its place in that book's
      // list. A local name that is not found gives -1, written as 0xFFFF.
      const int sheet = local ? W.IndexOfSheet(ref.Name) : ref.SheetIndex;
      b.u16(supbookOf[size_t(ref.WorkbookIndex)]);
      b.u16(sheet);
      b.u16(sheet);
    }
    Rec(0x0017, b.b);
  }

  for (int s = 0; s < W.SheetCount(); ++s)
    for (auto& r : W.Sheets(s)->Ranges)
      if (r->CellType() == TkevCellType::Text && !r->ValueText().isEmpty()) {
        // Empty texts are left out and keep -1, which CellRecords turns into a blank cell.
        r->WriterSlot->Sst = int(SstTexts.size());
        SstTexts.push_back(r.get());
      }
  if (!SstTexts.empty()) Sst();
  Rec(0x000A, QByteArray());
}

// Writes the string table, one entry per text cell. Equal texts are not merged, so the total and
// unique counts are the same. It splits long data itself, because a string continued in the next
// record has to start there with its flag byte.
void Biff8::Sst() {
  std::vector<QByteArray> recs(1);
  Bytes head;
  head.u32(qint64(SstTexts.size()));
  head.u32(qint64(SstTexts.size()));
  recs[0] = head.b;
  struct Pos {
    size_t Rec;
    int Off;
  };
  std::vector<Pos> starts;
  for (const TkevXLSRange* r : SstTexts) {
    const QString t = r->ValueText();
    // Five bytes are the 3-byte string header and one character. With less room the string starts
    // a new record, so a header is not torn apart.
    if (kMaxRecordData - recs.back().size() < 5) recs.emplace_back();
    starts.push_back({recs.size() - 1, int(recs.back().size())});
    Bytes h;
    h.u16(int(t.size()));
    h.u8(1);
    recs.back().append(h.b);
    int done = 0;
    while (done < t.size()) {
      // Only whole characters go in. In the first record, after 8 bytes of counts and the header,
      // 8213 bytes hold 4106 characters; a text of 5000 leaves 894 for the next record.
      const int fit = int(kMaxRecordData - recs.back().size()) / 2;
      const int n = std::min<int>(fit, int(t.size()) - done);
      Bytes c;
      c.utf16(t.mid(done, n));
      recs.back().append(c.b);
      done += n;
      if (done < t.size()) {
        recs.emplace_back();
        // Flag byte for the continued part: 16-bit characters follow.
        recs.back().append(char(1));
      }
    }
  }
  std::vector<qint64> recPos;
  // Positions are worked out before anything is appended, while S still ends where the table will
  // start.
  qint64 pos = S.size();
  for (const QByteArray& r : recs) {
    recPos.push_back(pos);
    pos += 4 + r.size();
  }
  for (size_t i = 0; i < recs.size(); ++i) {
    Bytes h;
    h.u16(i == 0 ? 0x00FC : 0x003C);
    h.u16(int(recs[i].size()));
    S.append(h.b);
    S.append(recs[i]);
  }
  Bytes ext;
  ext.u16(8);
  // The lookup table lists every eighth string, by its position in the stream and its offset in
  // the record. Both include the 4-byte header: the first string, behind 8 bytes of counts, has
  // offset 12.
  for (size_t k = 0; k < starts.size(); k += 8) {
    ext.u32(recPos[starts[k].Rec] + 4 + starts[k].Off);
    ext.u16(4 + starts[k].Off);
    ext.u16(0);
  }
  Rec(0x00FF, ext.b);
}

// Writes the part of a range that lies in one row. It fills a separate buffer, because the row
// records of the whole block must reach the stream first.
void Biff8::CellRecords(Bytes& out, const TkevXLSRange& r, int row) {
  const TkevWriterSlot& slot = *r.WriterSlot;
  // The first column still without a record; it moves on when a value is written.
  int c = r.Left;
  auto rec = [&](int type, const QByteArray& data) {
    out.u16(type);
    out.u16(int(data.size()));
    out.b.append(data);
  };
  // The value belongs to the top left cell only. Every other cell becomes a blank with the same
  // format, so borders and fill cover the whole range.
  if (row == r.Top) {
    Bytes d;
    d.u16(row);
    d.u16(c);
    d.u16(slot.Xf);
    switch (r.CellType()) {
      case TkevCellType::Number:
        d.f64(r.Value.toDouble());
        rec(0x0203, d.b);
        ++c;
        break;
      case TkevCellType::Formula:
        // No result is calculated here: zero is stored, and the flag that follows asks the reader
        // to recalculate.
        d.zeros(8);
        d.u16(1);
        d.u32(0);
        d.u16(int(slot.Tokens.size()));
        d.b.append(slot.Tokens);
        rec(0x0006, d.b);
        ++c;
        break;
      case TkevCellType::Text:
        if (slot.Sst >= 0) {
          d.u32(slot.Sst);
          rec(0x00FD, d.b);
          ++c;
        }
        break;
    }
  }
  // For a range over columns 1 to 3, the top row has its value in 1 and two blanks left, 2 and 3;
  // a lower row has three. Two or more share one record, a single one gets its own, and none gives
  // no record.
  const int remain = r.Right - c + 1;
  Bytes d;
  d.u16(row);
  d.u16(c);
  if (remain >= 2) {
    for (int k = c; k <= r.Right; ++k) d.u16(slot.Xf);
    d.u16(r.Right);
    rec(0x00BE, d.b);
  } else if (remain == 1) {
    d.u16(slot.Xf);
    rec(0x0201, d.b);
  }
}

// Where a picture of `size` pixels placed at (first, offset) ends: whole cells are taken off while
// some of it remains; the end offset is in 1/unit of the last cell.
void ScaledEnd(int first, int offset, int unit, int size, int limit, const std::function<int(int)>& cellPx, int& end,
               int& endOffset) {
  int cell = first;
  const int px0 = cellPx(cell);
  // The offset inside the first cell is added, so that counting starts at the edge of that cell.
  int remain = size + px0 * offset / unit;
  int last = cell, lastPx = px0;
  while (remain > 0 && cell <= limit) {
    const int px = cellPx(cell);
    if (px == 0) break;
    remain -= px;
    last = cell;
    lastPx = px;
    ++cell;
  }
  // The size ran out inside the last cell. With cells of 64 pixels and a size of 100, remain goes
  // 100, 36, -28: the picture ends in the second cell at 36 * 1024 / 64 = 576.
  if (remain < 0) {
    end = last;
    endOffset = kev::MulDiv(remain + lastPx, unit, lastPx);
  } else {
    // The size ended exactly on a cell edge, so the end is the start of the next cell.
    end = cell;
    endOffset = 0;
  }
}

// Writes a picture as an object record followed by its metafile data. The stored bottom right
// corner holds unless a scale in percent is set, which replaces it by one measured in cells.
void Biff8::Image(const TkevXLSWorksheet& sh, const TkevImage& im, int number, int count,
                  const std::array<int, 3>& colors) {
  int rightCol = im.RightCol, rightOff = im.RightOffset, bottomRow = im.BottomRow, bottomOff = im.BottomOffset;
  if (im.ScaleX != 0)
    ScaledEnd(im.LeftCol, im.LeftOffset, 1024, im.Picture.width() * im.ScaleX / 100, 255,
              [&](int c) { return sh.ColWidthPixels(c); }, rightCol, rightOff);
  if (im.ScaleY != 0)
    ScaledEnd(im.TopRow, im.TopOffset, 256, im.Picture.height() * im.ScaleY / 100, 65535,
              [&](int r) { return sh.RowHeightPixels(r); }, bottomRow, bottomOff);
  Bytes b;
  b.u32(count);
  b.u16(8);
  b.u16(number);
  b.u16(0x0614);
  for (int v : {im.LeftCol, im.LeftOffset, im.TopRow, im.TopOffset, rightCol, rightOff, bottomRow, bottomOff}) b.u16(v);
  b.u16(0);
  b.zeros(6);
  // Palette numbers fetched in Globals: [0] is the border, [1] and [2] are the fill.
  b.u8(colors[1]);
  b.u8(colors[2]);
  b.u8(1);
  b.u8(0);
  b.u8(colors[0]);
  b.u8(im.BorderStyle);
  b.u8(im.BorderWeight);
  b.u8(0);
  b.u16(0);
  b.u16(2);
  b.zeros(14);
  Rec(0x005D, b.b);
  const QByteArray wmf = PictureToWmf(im.Picture);
  Bytes d;
  d.u16(2);
  d.u16(1);
  d.u32(wmf.size());
  d.b.append(wmf);
  // A picture usually exceeds one record; Rec cuts it into CONTINUE records.
  Rec(0x007F, d.b);
}

// Appends one sheet to the stream. It relies on Globals for the slots, the picture colours and the
// position of the sheet's offset field.
void Biff8::Sheet(int index) {
  TkevXLSWorksheet& sh = *W.Sheets(index);
  const TkevXLSPageSetup& ps = sh.PageSetup;
  // Must come before the first record, while the size of S is still the sheet's start.
  qToLittleEndian<quint32>(quint32(S.size()), S.data() + BoundSheetPos[size_t(index)]);
  Bytes b;
  b.u16(0x0600);
  b.u16(0x0010);
  b.u16(3515);
  b.u16(1997);
  b.zeros(8);
  Rec(0x0809, b.b);

  const bool rowsUsed = sh.FirstRow >= 0 && sh.LastRow >= sh.FirstRow;
  // Rows are grouped in blocks of 32: rows 0 to 40 give 40 / 32 + 1 = 2 blocks.
  const int blocks = rowsUsed ? (sh.LastRow - sh.FirstRow) / 32 + 1 : 0;
  const qint64 indexPos = S.size();
  b.b.clear();
  b.u32(0);
  b.u32(rowsUsed ? sh.FirstRow : 0);
  b.u32(rowsUsed ? sh.LastRow + 1 : 0);
  b.u32(0);
  // Room for one position per block, filled in after the rows. At the limit of 65536 rows this is
  // 2048 entries, 16 + 8192 bytes, so the record is not split and the positions patched later stay
  // right.
  b.zeros(4 * blocks);
  Rec(0x020B, b.b);

  Rec16(0x000D, 1);
  Rec16(0x000C, 100);
  Rec16(0x000F, 1);
  Rec16(0x0011, 0);
  S.append(Hex("10 00 08 00 fc a9 f1 d2 4d 62 50 3f"));
  Rec16(0x005F, 1);
  Rec16(0x002A, ps.PrintHeadings ? 1 : 0);
  Rec16(0x002B, ps.PrintGridLines ? 1 : 0);
  Rec16(0x0082, 1);
  Rec(0x0080, QByteArray(8, '\0'));
  b.b.clear();
  b.u16(0);
  b.u16(285);
  Rec(0x0225, b.b);
  if (!sh.PageBreaks.empty()) {
    b.b.clear();
    b.u16(int(sh.PageBreaks.size()));
    for (int r : sh.PageBreaks) {
      b.u16(r);
      b.u16(0);
      b.u16(255);
    }
    Rec(0x001B, b.b);
  }
  Rec16(0x0081, 0x04C1);
  // Joins the three parts with the codes &L, &C and &R and leaves out empty ones. If all are
  // empty, the record is still written, with no data.
  auto headFoot = [&](int type, const QString& l, const QString& c, const QString& r) {
    QString t;
    if (!l.isEmpty()) t += QStringLiteral("&L") + l;
    if (!c.isEmpty()) t += QStringLiteral("&C") + c;
    if (!r.isEmpty()) t += QStringLiteral("&R") + r;
    Bytes d;
    if (!t.isEmpty()) {
      d.u16(int(t.size()));
      d.u8(1);
      d.utf16(t);
    }
    Rec(type, d.b);
  };
  headFoot(0x0014, ps.HeaderLeft, ps.HeaderCenter, ps.HeaderRight);
  headFoot(0x0015, ps.FooterLeft, ps.FooterCenter, ps.FooterRight);
  Rec16(0x0083, ps.CenterHorizontally ? 1 : 0);
  Rec16(0x0084, ps.CenterVertically ? 1 : 0);
  int mtype = 0x0026;
  // The record type counts up with the loop, so the order left, right, top, bottom must not
  // change.
  for (double m : {ps.LeftMargin, ps.RightMargin, ps.TopMargin, ps.BottomMargin}) {
    b.b.clear();
    b.f64(m);
    Rec(mtype++, b.b);
  }
  b.b.clear();
  b.u16(ps.PaperSize);
  b.u16(ps.Scale);
  b.u16(ps.FirstPageNumber);
  b.u16(ps.FitWidth);
  b.u16(ps.FitHeight);
  // The orientation bit is set for portrait, hence the negation. The 0x80 bit makes the first page
  // number count, needed only when it is not 1.
  b.u16((ps.LeftToRight == 1 ? 0x01 : 0) | (!ps.Landscape ? 0x02 : 0) | (ps.BlackAndWhite ? 0x08 : 0) |
        (ps.Draft ? 0x10 : 0) | (ps.PrintNotes ? 0x20 : 0) | (ps.FirstPageNumber != 1 ? 0x80 : 0));
  b.u16(0);
  b.u16(0);
  b.f64(ps.HeaderMargin);
  b.f64(ps.FooterMargin);
  b.u16(ps.Copies);
  Rec(0x00A1, b.b);
  Rec16(0x0055, 8);
  for (const auto& col : sh.Cols) {
    b.b.clear();
    b.u16(col->Index);
    b.u16(col->Index);
    b.u16(col->Width);
    b.u16(15);
    // A width of zero also marks the column as hidden.
    b.u16(col->Width == 0 ? 3 : 2);
    b.u16(2);
    Rec(0x007D, b.b);
  }
  b.b.clear();
  const bool dims = sh.FirstRow >= 0 && sh.LastRow >= 0 && sh.FirstCol >= 0 && sh.LastCol >= 0;
  b.u32(dims ? sh.FirstRow : 0);
  // The end of the used area is exclusive, so one is added; an unused sheet has zeros throughout.
  b.u32(dims ? sh.LastRow + 1 : 0);
  b.u16(dims ? sh.FirstCol : 0);
  b.u16(dims ? sh.LastCol + 1 : 0);
  b.u16(0);
  Rec(0x0200, b.b);

  std::vector<qint64> dbcells;
  if (rowsUsed) {
    // The ranges that reach each row, found once by walking the list ordered by top row.
    std::vector<std::vector<const TkevXLSRange*>> byRow(size_t(sh.LastRow - sh.FirstRow + 1));
    for (const auto& r : sh.Ranges)
      for (int row = std::max(r->Top, sh.FirstRow); row <= std::min(r->Bottom, sh.LastRow); ++row)
        byRow[size_t(row - sh.FirstRow)].push_back(r.get());
    // Cells in a row must come out from left to right, while the sheet's list is ordered by top
    // row.
    for (auto& v : byRow)
      std::stable_sort(v.begin(), v.end(), [](const TkevXLSRange* a, const TkevXLSRange* b) { return a->Left < b->Left; });
    for (int first = sh.FirstRow; first <= sh.LastRow; first += 32) {
      const int last = std::min(first + 31, sh.LastRow);
      const qint64 blockStart = S.size();
      Bytes cells;
      std::vector<int> rowCellStart;
      for (int row = first; row <= last; ++row) {
        const auto& rs = byRow[size_t(row - sh.FirstRow)];
        b.b.clear();
        b.u16(row);
        b.u16(rs.empty() ? 0 : rs.front()->Left);
        // Ranges do not overlap, so the one that starts furthest right also ends furthest right.
        b.u16(rs.empty() ? 0 : rs.back()->Right + 1);
        if (const TkevXLSRow* ro = sh.FindRow(row)) {
          b.u16(ro->Height);
          b.u16(0);
          b.u16(0);
          // A height of zero also marks the row as hidden.
          b.u16(0x0140 | (ro->Height == 0 ? 0x0020 : 0));
          b.u16(15);
        } else {
          // Rows without settings get the default height, the same 285 as in the record above.
          // Both branches write 16 bytes, which the offsets below depend on.
          b.u16(285);
          b.zeros(8);
        }
        Rec(0x0208, b.b);
        rowCellStart.push_back(int(cells.b.size()));
        for (const TkevXLSRange* r : rs) CellRecords(cells, *r, row);
      }
      const qint64 cellsStart = S.size();
      S.append(cells.b);
      const qint64 dbPos = S.size();
      b.b.clear();
      // Distance back from this record to the first row record of its block.
      b.u32(dbPos - blockStart);
      // A row record takes 4 + 16 = 20 bytes. The first cell offset is measured from the second
      // row record, each later one from the first cell of the row before. In a block of two rows
      // the cells start 40 bytes in, so the first offset is 20.
      const qint64 secondRow = blockStart + 20;
      qint64 prev = secondRow;
      for (int off : rowCellStart) {
        const qint64 at = cellsStart + off;
        b.u16(int(at - prev));
        prev = at;
      }
      Rec(0x00D7, b.b);
      dbcells.push_back(dbPos);
    }
  }
  // Fills the space reserved in the index record: past its 4-byte header and 16 bytes of fixed
  // fields, 4 bytes per block.
  for (size_t i = 0; i < dbcells.size(); ++i)
    qToLittleEndian<quint32>(quint32(dbcells[i]), S.data() + indexPos + 4 + 16 + 4 * qint64(i));

  for (size_t k = 0; k < sh.Images.size(); ++k) {
    size_t before = 0;
    // ImageColors runs over the pictures of all sheets, so those of earlier sheets are skipped.
    for (int s = 0; s < index; ++s) before += W.Sheets(s)->Images.size();
    Image(sh, *sh.Images[k], int(k) + 1, int(sh.Images.size()), ImageColors[before + k]);
  }
  b.b.clear();
  // The extra bit marks the first sheet as the selected one.
  b.u16(0x04B6 | (index == 0 ? 0x0200 : 0));
  b.u16(0);
  b.u16(0);
  b.u32(64);
  b.u16(0);
  b.u16(0);
  b.u32(0);
  Rec(0x023E, b.b);
  b.b.clear();
  b.u8(3);
  b.u16(0);
  b.u16(0);
  b.u16(0);
  b.u16(1);
  b.zeros(6);
  Rec(0x001D, b.b);
  // One record per merged range. The cell records alone do not join the cells.
  for (const auto& r : sh.Ranges)
    if (r->IsMerged()) {
      b.b.clear();
      b.u16(1);
      b.u16(r->Top);
      b.u16(r->Bottom);
      b.u16(r->Left);
      b.u16(r->Right);
      Rec(0x00E5, b.b);
    }
  Rec(0x000A, QByteArray());
}

QByteArray Biff8::Run() {
  // Row and column numbers are 16 and 8 bits wide in this format: a larger sheet would come out
  // with its rows folded onto each other.
  for (int s = 0; s < W.SheetCount(); ++s) {
    const TkevXLSWorksheet& sh = *W.Sheets(s);
    int lastRow = sh.LastRow, lastCol = sh.LastCol;
    for (const auto& im : sh.Images) {
      // Pictures are checked as well as cells, because their corners are stored in fields of the
      // same limits.
      lastRow = std::max(lastRow, im->BottomRow);
      lastCol = std::max(lastCol, im->RightCol);
    }
    if (lastRow > 65535 || lastCol > 255)
      throw TkevWriteError(QStringLiteral("工作表“%1”超出Excel 97-2003的范围(65536行, 256列)").arg(sh.Name()));
  }
  // Must precede the sheets, which read the slots and patch offsets in the sheet list.
  Globals();
  for (int s = 0; s < W.SheetCount(); ++s) Sheet(s);
  return S;
}

}  // namespace

// Uses the ranges of the workbook for scratch pointers while it runs, so the same workbook must
// not be written twice at once. The pointers are null again afterwards, even if it throws.
QByteArray TkevExcelWriter::WorkbookStream(TkevXLSWorkbook& workbook) {
  Biff8 b(workbook);
  return b.Run();
}

// Puts the stream under the name Workbook, where Excel looks for BIFF8 data, into an OLE container
// built in memory.
QByteArray TkevExcelWriter::CompoundFile(const QByteArray& stream) {
  // A static initialiser runs once, so the library is set up on the first call only.
  static const bool inited = [] {
    gsf_init();
    return true;
  }();
  (void)inited;
  GsfOutput* mem = gsf_output_memory_new();
  GsfOutfile* ole = gsf_outfile_msole_new(mem);
  QByteArray result;
  bool ok = ole != nullptr;
  if (ok) {
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    ok = child && gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    if (child) {
      // The close stands before && so that it happens even after a failed write. The child must be
      // closed before its container.
      ok = gsf_output_close(child) && ok;
      g_object_unref(child);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
  }
  if (ok) {
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem));
    const gsf_off_t size = gsf_output_size(mem);
    // The bytes belong to the memory output, so they are copied before it is released.
    result = QByteArray(reinterpret_cast<const char*>(bytes), int(size));
  }
  if (!gsf_output_is_closed(mem)) gsf_output_close(mem);
  g_object_unref(mem);
  // Thrown only after all library objects are released, so a failure does not leak them.
  if (!ok) throw TkevWriteError(QStringLiteral("The compound file could not be made"));
  return result;
}

void TkevExcelWriter::Save(TkevXLSWorkbook& workbook, const QString& fileName) {
  // The whole file is made in memory first: a formula error or a sheet that is too large is thrown
  // before the target is touched.
  const QByteArray file = CompoundFile(WorkbookStream(workbook));
  WriteFileAtomically(fileName, file);
}
