// The Excel 97-2003 workbook writer: an empty workbook record for record and byte for byte; a
// range's value, merge and cell format; 33 rows in two row blocks with their DBCELL and INDEX
// entries; a 5,000-character text continued in a CONTINUE record; palette entries; failures to
// write leaving an earlier file untouched; and the file read back by python's xlrd (texts,
// numbers, merges, formats, fonts) and by FreeXL (values) as independent readers.
#include "TempHome.h"
#include "helper_biff.h"
#include "uBiff8Writer.h"
#include "uExcelFormula.h"
#include "uWorkbook.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <gtest/gtest.h>

#ifdef MERX_HAVE_FREEXL
#include <freexl.h>
#endif

namespace {

// The spaces in the hex strings are only for reading and are removed first. Words are written in
// file order, low byte first, so "b004" stands for 0x04B0.
QByteArray H(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

// Puts the 4-byte header in front of the data, type and then length, both little-endian.
// Rec(0x00E1, H("b004")) gives e1 00 02 00 b0 04.
QByteArray Rec(int type, const QByteArray& data) {
  QByteArray r(4, '\0');
  qToLittleEndian<quint16>(quint16(type), r.data());
  qToLittleEndian<quint16>(quint16(data.size()), r.data() + 2);
  return r + data;
}

// Appends each UTF-16 unit low byte first, with neither a length nor a terminator, so callers have
// to write the character count themselves.
QByteArray U16(const QString& s) {
  QByteArray b;
  for (QChar c : s) {
    b.append(char(c.unicode() & 0xFF));
    b.append(char(c.unicode() >> 8));
  }
  return b;
}

QByteArray W16(int v) {
  QByteArray b(2, '\0');
  qToLittleEndian<quint16>(quint16(v), b.data());
  return b;
}

QByteArray Dbl(double v) {
  QByteArray b(8, '\0');
  qToLittleEndian<double>(v, b.data());
  return b;
}

// The globals and the one sheet of a new workbook with one empty sheet, as the format lists them.
QByteArray EmptyWorkbookBytes() {
  // The expected stream is made of two runs of records, g for the workbook and s for its sheet,
  // joined at the end. Their order matters as much as their bytes, because the test compares by
  // position.
  QByteArray g;
  g += Rec(0x0809, H("0006 0500 bb0d cd07 00000000 00060000"));
  g += Rec(0x00E1, H("b004"));
  g += Rec(0x00C1, H("0000"));
  g += Rec(0x00E2, {});
  // The data is padded with spaces to 112 bytes: 3 bytes of count and flag, 18 for the nine 2-byte
  // characters of the name, and 91 spaces.
  g += Rec(0x005C, H("0900 01") + U16("kevReport") + QByteArray(112 - 3 - 18, ' '));
  g += Rec(0x0042, H("b004"));
  g += Rec(0x0161, H("0000"));
  g += Rec(0x01C0, {});
  g += Rec(0x013D, H("0100"));
  g += Rec(0x009C, H("0e00"));
  for (int t : {0x0019, 0x0012, 0x0013, 0x01AF, 0x01BC}) g += Rec(t, H("0000"));
  g += Rec(0x003D, H("6801 1e00 1f1d 6018 3800 0000 0000 0100 5802"));
  g += Rec(0x0040, H("0000"));
  g += Rec(0x008D, H("0000"));
  g += Rec(0x0022, H("0000"));
  g += Rec(0x000E, H("0100"));
  g += Rec(0x01B7, H("0000"));
  g += Rec(0x00DA, H("0000"));
  for (int i = 0; i < 4; ++i) g += Rec(0x0031, H("c800 0000 0800 6400 0000 00 00 01 00 05 01") + U16("Arial"));
  const QString e(QChar(0xF0));
  const std::pair<int, QString> formats[] = {
      {5, "#,##0\"" + e + ".\";\\-#,##0\"" + e + ".\""},
      {6, "#,##0\"" + e + ".\";[Red]\\-#,##0\"" + e + ".\""},
      {7, "#,##0.00\"" + e + ".\";\\-#,##0.00\"" + e + ".\""},
      {8, "#,##0.00\"" + e + ".\";[Red]\\-#,##0.00\"" + e + ".\""},
      {42, "_-* #,##0\"" + e + ".\"_-;\\-* #,##0\"" + e + ".\"_-;_-* \"-\"\"" + e + ".\"_-;_-@_-"},
      {41, "_-* #,##0_" + e + "_._-;\\-* #,##0_" + e + "_._-;_-* \"-\"_" + e + "_._-;_-@_-"},
      {44, "_-* #,##0.00\"" + e + ".\"_-;\\-* #,##0.00\"" + e + ".\"_-;_-* \"-\"??\"" + e + ".\"_-;_-@_-"},
      {43, "_-* #,##0.00_" + e + "_._-;\\-* #,##0.00_" + e + "_._-;_-* \"-\"??_" + e + "_._-;_-@_-"}};
  // The length is counted in characters, not bytes, and the text follows with two bytes for each
  // character.
  for (const auto& [n, t] : formats) g += Rec(0x041E, W16(n) + W16(int(t.size())) + H("01") + U16(t));
  // The next three statements spell out the record header inside the hex string: e000 is the type
  // and 1400 the length of 20 bytes. They must not be wrapped in Rec, which would add a second
  // header.
  g += H("e0001400 0000 0000 f5ff 2000 0000 0000 0000 0000 0000 c020");
  for (int i = 0; i < 2; ++i) g += H("e0001400 0100 0000 f5ff 2000 00f4 0000 0000 0000 0000 c020");
  for (int i = 0; i < 2; ++i) g += H("e0001400 0200 0000 f5ff 2000 00f4 0000 0000 0000 0000 c020");
  for (int i = 0; i < 10; ++i) g += H("e0001400 0000 0000 f5ff 2000 00f4 0000 0000 0000 0000 c020");
  g += Rec(0x00E0, H("0000 0000 0100 2000 0000 0000 0000 0000 0000 c020"));
  // f is the low byte of a number format: 2c, 2a, 2b and 29 are 44, 42, 43 and 41 from the list
  // above, while 09 has no entry there. These five bring the 0x00E0 records to 21, after the 15
  // raw ones and the single one before.
  for (const char* f : {"2c", "2a", "09", "2b", "29"})
    g += Rec(0x00E0, H("0100") + H(f) + H("00 f5ff 2000 00f8 0000 0000 0000 0000 c020"));
  for (const char* s : {"1080 04ff", "1180 07ff", "0080 00ff", "1280 05ff", "1380 03ff", "1480 06ff"})
    g += Rec(0x0293, H(s));
  g += Rec(0x0160, H("0000"));
  // Remembers where the sheet's entry starts, because its first field, written as zeros for now,
  // depends on the size of everything in g.
  const int boundsheet = int(g.size());
  g += Rec(0x0085, H("00000000 0000 06 01") + U16("Sheet1"));
  g += Rec(0x008C, H("5600 5600"));
  g += Rec(0x000A, {});
  // The sheet's records follow directly after g, so g's final size is the stream position where
  // the sheet begins. The 4 skips the record header and reaches the zeros written above.
  qToLittleEndian<quint32>(quint32(g.size()), g.data() + boundsheet + 4);

  QByteArray s;
  s += Rec(0x0809, H("0006 1000 bb0d cd07 0000000000000000"));
  // With no rows the index is just its 16 fixed bytes; each block of rows would add a 4-byte
  // position.
  s += Rec(0x020B, QByteArray(16, '\0'));
  s += Rec(0x000D, H("0100"));
  s += Rec(0x000C, H("6400"));
  s += Rec(0x000F, H("0100"));
  s += Rec(0x0011, H("0000"));
  s += Rec(0x0010, Dbl(0.001));
  s += Rec(0x005F, H("0100"));
  s += Rec(0x002A, H("0000"));
  s += Rec(0x002B, H("0000"));
  s += Rec(0x0082, H("0100"));
  s += Rec(0x0080, QByteArray(8, '\0'));
  s += Rec(0x0225, H("0000 1d01"));
  s += Rec(0x0081, H("c104"));
  s += Rec(0x0014, {});
  s += Rec(0x0015, {});
  s += Rec(0x0083, H("0000"));
  s += Rec(0x0084, H("0000"));
  s += Rec(0x0026, Dbl(2.0));
  s += Rec(0x0027, Dbl(2.0));
  s += Rec(0x0028, Dbl(2.5));
  s += Rec(0x0029, Dbl(2.5));
  s += Rec(0x00A1, H("0900 6400 0100 0100 0100 0200 0000 0000") + Dbl(0) + Dbl(0) + H("0000"));
  s += Rec(0x0055, H("0800"));
  s += Rec(0x0200, QByteArray(14, '\0'));
  s += Rec(0x023E, H("b606 0000 0000 40000000 0000 0000 00000000"));
  s += Rec(0x001D, H("03 0000 0000 0000 0100 0000 0000 00 00"));
  s += Rec(0x000A, {});
  return g + s;
}

// Picks one sheet's records out of the whole stream by counting 0x0809 records, which open each
// part. The first belongs to the workbook itself, so sheet 0 is the part where bofs is 1. Pos
// still counts from the start of the whole stream, which the DBCELL checks depend on.
std::vector<biff::Record> SheetRecords(const QByteArray& stream, int sheet = 0) {
  auto all = biff::Records(stream);
  std::vector<biff::Record> out;
  int bofs = -1;
  for (const auto& r : all) {
    if (r.Type == 0x0809) ++bofs;
    if (bofs == sheet + 1) out.push_back(r);
  }
  return out;
}

}  // namespace

TEST(Biff8Writer, EmptyWorkbookIsTheListedRecordsByteForByte) {
  TkevXLSWorkbook wb;
  wb.AddSheet();
  const QByteArray expected = EmptyWorkbookBytes();
  const QByteArray got = TkevExcelWriter::WorkbookStream(wb);
  // Comparing record by record first makes a failure name the record that differs. The sizes are
  // asserted beforehand so that b[i] exists for each i.
  auto a = biff::Records(expected), b = biff::Records(got);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(QString::number(a[i].Type, 16), QString::number(b[i].Type, 16)) << "record " << i;
    EXPECT_EQ(a[i].Data.toHex(' ').toStdString(), b[i].Data.toHex(' ').toStdString()) << "record " << i;
  }
  // Also catches what the loop cannot see, such as stray bytes at the end that are too short to
  // form a record.
  EXPECT_EQ(expected, got);

  // The same bytes come back out of the compound file on disk.
  testkit::TempHome home;
  wb.SaveToXLS(home.file("empty.xls"));
  EXPECT_EQ(expected, biff::ReadWorkbookStream(home.file("empty.xls")));
}

TEST(Biff8Writer, MergedTextRangeWritesLabelBlanksAndMerge) {
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  // The arguments are left column, top row, right column, bottom row, counted from 0: columns 1 to
  // 3 of rows 1 and 2.
  TkevXLSRange* r = sh->AddRange(1, 1, 3, 2);
  r->SetValue(QStringLiteral("x"));
  const auto recs = SheetRecords(TkevExcelWriter::WorkbookStream(wb));
  std::vector<biff::Record> cells;
  int merges = 0;
  for (const auto& rec : recs) {
    // Collects the text cell 0x00FD and both blank kinds, several in one record (0x00BE) or a
    // single one (0x0201), so an extra blank of either kind breaks the count of 3.
    if (rec.Type == 0x00FD || rec.Type == 0x00BE || rec.Type == 0x0201) cells.push_back(rec);
    if (rec.Type == 0x00E5) {
      ++merges;
      // One merged area, then first row 1, last row 2, first column 1, last column 3: rows come
      // before columns here, unlike in AddRange.
      EXPECT_EQ(rec.Data.toHex(' ').toStdString(), "01 00 01 00 02 00 01 00 03 00");
    }
  }
  ASSERT_EQ(cells.size(), 3u);
  // A cell's data begins with row and column, two bytes each, so the index of its format is at
  // offset 4.
  const int xf = qFromLittleEndian<quint16>(cells[0].Data.constData() + 4);
  EXPECT_EQ(cells[0].Type, 0x00FD);
  EXPECT_EQ(cells[0].Data.toHex(' ').left(11).toStdString(), "01 00 01 00");
  EXPECT_EQ(cells[1].Type, 0x00BE);
  // Row 1 from column 2, one format for each of two blanks, then the last column, 3. Column 1 is
  // missing because the text cell holds it; row 2 below has three blanks, from column 1 to 3.
  EXPECT_EQ(cells[1].Data, H("0100 0200") + W16(xf) + W16(xf) + H("0300"));
  EXPECT_EQ(cells[2].Data, H("0200 0100") + W16(xf) + W16(xf) + W16(xf) + H("0300"));
  EXPECT_EQ(merges, 1);
  // The range's cell format carries the merge bit.
  const auto all = biff::Records(TkevExcelWriter::WorkbookStream(wb));
  std::vector<QByteArray> xfs;
  for (const auto& rec : all)
    if (rec.Type == 0x00E0) xfs.push_back(rec.Data);
  ASSERT_LT(size_t(xf), xfs.size());
  EXPECT_EQ(qFromLittleEndian<quint16>(xfs[size_t(xf)].constData() + 8) & 0x0020, 0x0020);
}

TEST(Biff8Writer, ThirtyThreeRowsMakeTwoBlocksWithIndexedDbcells) {
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  // A block holds up to 32 rows, so 33 is the smallest count that starts a second one. Numbers are
  // used so that each cell becomes a 0x0203 record, which is looked for below.
  for (int row = 0; row < 33; ++row) sh->AddRange(0, row, 0, row)->SetValue(double(row));
  const QByteArray stream = TkevExcelWriter::WorkbookStream(wb);
  const auto recs = SheetRecords(stream);
  std::vector<int> dbcells;
  QByteArray index;
  for (const auto& r : recs) {
    if (r.Type == 0x00D7) dbcells.push_back(r.Pos);
    if (r.Type == 0x020B) index = r.Data;
  }
  ASSERT_EQ(dbcells.size(), 2u);
  // 16 fixed bytes plus one 4-byte position for each of the two blocks.
  ASSERT_EQ(index.size(), 16 + 8);
  EXPECT_EQ(qFromLittleEndian<quint32>(index.constData() + 4), 0u);
  // The end row is exclusive: rows 0 to 32 are stored as 0 and 33.
  EXPECT_EQ(qFromLittleEndian<quint32>(index.constData() + 8), 33u);
  // The stored positions count from the start of the stream, as Record::Pos does, so they can be
  // compared directly.
  EXPECT_EQ(int(qFromLittleEndian<quint32>(index.constData() + 16)), dbcells[0]);
  EXPECT_EQ(int(qFromLittleEndian<quint32>(index.constData() + 20)), dbcells[1]);
  // Each DBCELL points back at its block's first ROW record and at every row's first cell.
  for (const auto& r : recs) {
    if (r.Type != 0x00D7) continue;
    // The first field is a distance backwards from the DBCELL record itself, not a position in the
    // stream.
    const int back = int(qFromLittleEndian<quint32>(r.Data.constData()));
    const int firstRow = r.Pos - back;
    EXPECT_EQ(qFromLittleEndian<quint16>(stream.constData() + firstRow), 0x0208);
    // The first cell offset counts from the end of the block's first ROW record, which is 4 header
    // bytes plus 16 of data.
    int at = firstRow + 20;
    for (int k = 0; 4 + 2 * k < r.Data.size(); ++k) {
      // Each later offset counts from the previous row's first cell, so at has to accumulate. An
      // error in one entry shifts all rows after it.
      at += qFromLittleEndian<quint16>(r.Data.constData() + 4 + 2 * k);
      EXPECT_EQ(qFromLittleEndian<quint16>(stream.constData() + at), 0x0203) << "row " << k;
    }
  }
  // The second block holds one row.
  const auto& last = *std::find_if(recs.rbegin(), recs.rend(), [](const biff::Record& r) { return r.Type == 0x00D7; });
  EXPECT_EQ(last.Data.size(), 4 + 2);
}

TEST(Biff8Writer, LongTextContinuesInContinueRecordStartingWithOne) {
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  // The code point is above 0xFF, so each character needs two bytes and the text takes 10,000
  // bytes, more than one record can hold.
  const QString text = QString(5000, QChar(0x6587));
  sh->AddRange(0, 0, 0, 0)->SetValue(text);
  const auto recs = biff::Records(TkevExcelWriter::WorkbookStream(wb));
  size_t i = 0;
  while (i < recs.size() && recs[i].Type != 0x00FC) ++i;
  ASSERT_LT(i + 1, recs.size());
  // As many whole characters as fit after the counts and the text's header.
  const int first = (8224 - 8 - 3) / 2;
  // first is 8213 / 2 = 4106, so the record has 8223 bytes: one below the 8224 limit, because half
  // a character may not be stored.
  EXPECT_EQ(recs[i].Data.size(), 8 + 3 + 2 * first);
  EXPECT_EQ(recs[i + 1].Type, 0x003C);
  // The continued part repeats the flag byte that marks 2-byte characters. The remaining 894
  // characters then make 1 + 1788 = 1789 bytes.
  EXPECT_EQ(recs[i + 1].Data.at(0), char(1));
  EXPECT_EQ(recs[i + 1].Data.size(), 1 + 2 * (5000 - first));
  // A different type follows directly, so one CONTINUE record was enough.
  EXPECT_EQ(recs[i + 2].Type, 0x00FF);

  testkit::TempHome home;
  wb.SaveToXLS(home.file("long.xls"));
  // The skip comes after the byte checks, so those still count on a machine without xlrd.
  if (!biff::HasXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
  int code = 0;
  const QString out = biff::Python(QStringLiteral("import sys,xlrd\nb=xlrd.open_workbook(sys.argv[1])\nv=b.sheet_by_index(0).cell_value(0,0)\n"
                                                  "print(len(v), v==chr(0x6587)*5000)"),
                                   {home.file("long.xls")}, &code);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_EQ(out.trimmed().toStdString(), "5000 True");
}

TEST(Biff8Writer, PaletteKeepsDefaultsAndReplacesFreeEntries) {
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  sh->AddRange(0, 0, 0, 0)->Font.Color = 0x0000FF;  // pure red
  // Lists the colour index of each font record in stream order. back() is then the font written
  // last, which is the one the latest range brought in.
  auto fontColors = [](const QByteArray& stream) {
    std::vector<int> c;
    for (const auto& r : biff::Records(stream))
      if (r.Type == 0x0031) c.push_back(qFromLittleEndian<quint16>(r.Data.constData() + 4));
    return c;
  };
  auto hasPalette = [](const QByteArray& stream) {
    for (const auto& r : biff::Records(stream))
      if (r.Type == 0x0092) return true;
    return false;
  };
  QByteArray s = TkevExcelWriter::WorkbookStream(wb);
  // Pure red already has a default entry, so the font points to index 10 and no palette record is
  // written.
  EXPECT_EQ(fontColors(s).back(), 10);
  EXPECT_FALSE(hasPalette(s));

  // This colour matches no default entry, so it takes over a free one, and the complete palette
  // has to be written.
  sh->AddRange(1, 0, 1, 0)->Font.Color = 0x123456;
  s = TkevExcelWriter::WorkbookStream(wb);
  EXPECT_EQ(fontColors(s).back(), 24);
  ASSERT_TRUE(hasPalette(s));
  for (const auto& r : biff::Records(s))
    if (r.Type == 0x0092) {
      // Two bytes of count and 56 colours of 4 bytes each.
      EXPECT_EQ(r.Data.size(), 226);
      // Colour index 24 is entry 16 of the table, because indexes start at 8. Its bytes lie at 2 +
      // 16 * 4 = 66.
      EXPECT_EQ(qFromLittleEndian<quint32>(r.Data.constData() + 2 + 16 * 4), 0x123456u);
    }
}

TEST(Biff8Writer, FailedSaveLeavesEarlierFileAndSaysWhy) {
  testkit::TempHome home;
  const QString file = home.file("keep.xls");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("earlier");
  f.close();
  TkevXLSWorkbook wb;
  // The unknown function name makes the save fail while the workbook is being written, with a good
  // earlier file at the target path.
  wb.AddSheet()->AddRange(0, 0, 0, 0)->Formula = QStringLiteral("Foo(1)");
  // A try block is used instead of EXPECT_THROW because the message is checked as well.
  try {
    wb.SaveToXLS(file);
    FAIL() << "a bad formula must not be saved";
  } catch (const TkevFormulaError& e) {
    EXPECT_EQ(e.Message.toStdString(), "Unknown function [Foo]");
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Opening the target for writing before the formula had been translated would have emptied it;
  // the old content shows that this did not happen.
  EXPECT_EQ(f.readAll(), QByteArray("earlier"));
  f.close();

  TkevXLSWorkbook ok;
  ok.AddSheet();
  try {
    ok.SaveToXLS(home.file("missing/folder/a.xls"));
    FAIL() << "a missing folder must be reported";
  } catch (const TkevWriteError& e) {
    EXPECT_TRUE(e.Message.contains(QStringLiteral("a.xls"))) << e.Message.toStdString();
  }
}

TEST(Biff8Writer, SheetsBeyondTheFormatsRowsAndColumnsAreRefused) {
  // The first column and the first row beyond the limits, each on its own. The last permitted
  // cell, column 255 and row 65535, has to pass below, which pins the limits from both sides.
  for (auto [col, row] : {std::pair{0, 65536}, std::pair{256, 0}}) {
    TkevXLSWorkbook wb;
    wb.AddSheet()->AddRange(col, row, col, row)->SetValue(1.0);
    EXPECT_THROW(TkevExcelWriter::WorkbookStream(wb), TkevWriteError) << col << "," << row;
  }
  TkevXLSWorkbook ok;
  ok.AddSheet()->AddRange(255, 65535, 255, 65535)->SetValue(1.0);
  EXPECT_NO_THROW(TkevExcelWriter::WorkbookStream(ok));
}

TEST(Biff8Writer, XlrdReadsTextsNumbersMergesAndFormatsBack) {
  if (!biff::HasXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
  testkit::TempHome home;
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  TkevXLSRange* a = sh->AddRange(0, 0, 2, 0);
  a->SetValue(QStringLiteral("销售单 No.1"));
  a->Font.Name = QStringLiteral("宋体");
  a->Font.Size = 16;
  a->Font.Bold = true;
  a->HAlign = 2;
  a->VAlign = 1;
  TkevXLSRange* b = sh->AddRange(0, 1, 0, 1);
  b->SetValue(12.5);
  b->Format = QStringLiteral("0.00");
  b->Borders[TkevXLSBorders::Left].LineStyle = 1;
  b->Borders[TkevXLSBorders::Bottom].LineStyle = 6;
  b->FillPattern = fpSolid;
  b->FillColor = 0x00FFFF;  // yellow
  TkevXLSRange* c = sh->AddRange(1, 1, 1, 3);
  // The value goes in with a carriage return and line feed and is expected back with the line feed
  // alone.
  c->SetValue(QStringLiteral("a\r\nb"));
  c->Wrap = true;
  // The script does not print this cell; it is here so that xlrd has to parse a sheet that
  // contains a formula.
  sh->AddRange(2, 1, 2, 1)->Formula = QStringLiteral("Sum(A2:A2;5)");
  sh->Col(0)->SetWidthPixels(100);
  sh->Row(1)->SetHeightPixels(40);
  sh->AddPageBreak(2);
  wb.AddSheet()->SetName(QStringLiteral("第二页"));
  wb.SaveToXLS(home.file("read.xls"));

  // xlrd loads fonts, cell formats and merged areas only with formatting_info=True. The result is
  // printed as a single JSON object with Chinese text left unescaped, which Python() decodes as
  // UTF-8.
  const QString script = QStringLiteral(R"PY(
import sys, json, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
def fmt(r, c):
    xf = b.xf_list[s.cell_xf_index(r, c)]
    f = b.font_list[xf.font_index]
    return {"font": f.name, "height": f.height, "weight": f.weight, "h": xf.alignment.hor_align,
            "v": xf.alignment.vert_align, "wrap": xf.alignment.text_wrapped,
            "num": b.format_map[xf.format_key].format_str, "left": xf.border.left_line_style,
            "bottom": xf.border.bottom_line_style, "fill": xf.background.fill_pattern,
            "fillrgb": b.colour_map.get(xf.background.pattern_colour_index)}
print(json.dumps({"names": b.sheet_names(), "a": s.cell_value(0, 0), "b": s.cell_value(1, 0), "btype": s.cell_type(1, 0),
    "c": s.cell_value(1, 1), "merged": sorted(s.merged_cells), "fa": fmt(0, 0), "fb": fmt(1, 0), "fc": fmt(1, 1),
    "colw": s.colinfo_map[0].width, "rowh": s.rowinfo_map[1].height, "breaks": s.horizontal_page_breaks,
    "rows": s.nrows, "cols": s.ncols}, ensure_ascii=False))
)PY");
  int code = 0;
  const QString out = biff::Python(script, {home.file("read.xls")}, &code);
  // The output also contains what the script wrote to stderr, so a failed run shows its traceback
  // in the test message.
  ASSERT_EQ(code, 0) << out.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
  ASSERT_FALSE(o.isEmpty()) << out.toStdString();
  EXPECT_EQ(o["names"].toArray(), QJsonArray({"Sheet1", "第二页"}));
  EXPECT_EQ(o["a"].toString(), QStringLiteral("销售单 No.1"));
  EXPECT_EQ(o["b"].toDouble(), 12.5);
  // 2 is xlrd's type code for a number.
  EXPECT_EQ(o["btype"].toInt(), 2);
  EXPECT_EQ(o["c"].toString(), QStringLiteral("a\nb"));
  // xlrd gives first row, end row, first column, end column, with both ends exclusive. Columns 0
  // to 2 of row 0 read as 0, 1, 0, 3, and rows 1 to 3 of column 1 as 1, 4, 1, 2.
  EXPECT_EQ(o["merged"].toArray(), QJsonArray({QJsonArray{0, 1, 0, 3}, QJsonArray{1, 4, 1, 2}}));
  const QJsonObject fa = o["fa"].toObject(), fb = o["fb"].toObject(), fc = o["fc"].toObject();
  EXPECT_EQ(fa["font"].toString(), QStringLiteral("宋体"));
  // Heights are in twentieths of a point: 16 * 20 = 320.
  EXPECT_EQ(fa["height"].toInt(), 320);
  EXPECT_EQ(fa["weight"].toInt(), 1000);
  EXPECT_EQ(fa["h"].toInt(), 2);
  EXPECT_EQ(fa["v"].toInt(), 1);
  EXPECT_EQ(fb["num"].toString(), QStringLiteral("0.00"));
  EXPECT_EQ(fb["left"].toInt(), 1);
  EXPECT_EQ(fb["bottom"].toInt(), 6);
  EXPECT_EQ(fb["fill"].toInt(), 1);
  // Colours are set with red in the lowest byte, so 0x00FFFF has full red and green and no blue.
  EXPECT_EQ(fb["fillrgb"].toArray(), QJsonArray({255, 255, 0}));
  EXPECT_EQ(fc["wrap"].toInt(), 1);
  // The width is expected in 256ths of a character, so the value is computed from the same
  // CharWidth the workbook code uses and does not depend on a fixed font size.
  EXPECT_EQ(o["colw"].toInt(), kev::MulDiv(100, 256, kev::CharWidth()));
  // Row heights are in twentieths of a point, 15 to a pixel at 96 dpi: 40 * 15 = 600.
  EXPECT_EQ(o["rowh"].toInt(), 600);
  // The break at row 2 reaches across all columns, 0 to 255.
  EXPECT_EQ(o["breaks"].toArray(), QJsonArray({QJsonArray{2, 0, 255}}));
}

TEST(Biff8Writer, PicturesWriteObjectAndMetafileRecords) {
  testkit::TempHome home;
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  sh->AddRange(0, 0, 0, 0)->SetValue(QStringLiteral("图"));
  QImage pic(120, 90, QImage::Format_RGB32);
  pic.fill(Qt::blue);
  sh->AddImage(1, 1, 3, 4, pic, true);
  TkevImage* scaled = sh->AddImage(0, 5, 0, 5, pic, true);
  // With a scale set, the picture's end is worked out from its pixel size and not from the range
  // passed to AddImage, which is the single cell at column 0, row 5.
  scaled->ScaleX = 100;
  scaled->ScaleY = 100;
  const auto recs = SheetRecords(TkevExcelWriter::WorkbookStream(wb));
  std::vector<biff::Record> objs;
  QByteArray imdata;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].Type == 0x005D) objs.push_back(recs[i]);
    // Only the first picture's data is gathered. The CONTINUE records directly behind it are
    // joined on, since a bitmap of this size may not fit in one record.
    if (recs[i].Type == 0x007F && imdata.isEmpty()) {
      imdata = recs[i].Data;
      for (size_t k = i + 1; k < recs.size() && recs[k].Type == 0x003C; ++k) imdata += recs[k].Data;
    }
  }
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(objs[0].Data.size(), 60);
  EXPECT_EQ(objs[0].Data.left(10).toHex(' ').toStdString(), "02 00 00 00 08 00 01 00 14 06");
  // The anchor as given: columns 1..3, rows 1..4.
  EXPECT_EQ(objs[0].Data.mid(10, 16), H("0100 0000 0100 0000 0300 0000 0400 0000"));
  // A scaled picture ends where its own size runs out: 120 pixels over default-width columns.
  const int cw = TkevXLSWorksheet::DefaultColWidthPixels(), rh = TkevXLSWorksheet::DefaultRowHeightPixels();
  // The anchor starts at offset 10 with eight words, column, offset, row, offset for each of the
  // two corners, so 18, 20 and 22 are the end column, its offset and the end row.
  EXPECT_EQ(qFromLittleEndian<quint16>(objs[1].Data.constData() + 18), 120 / cw);
  // The rest of the width is stored in 1024ths of a column. If cw were 64, 120 pixels would end in
  // column 1 with 56 left over, stored as 56 * 1024 / 64 = 896.
  EXPECT_EQ(qFromLittleEndian<quint16>(objs[1].Data.constData() + 20), kev::MulDiv(120 % cw, 1024, cw));
  EXPECT_EQ(qFromLittleEndian<quint16>(objs[1].Data.constData() + 22), 5 + 90 / rh);
  // IMDATA: metafile format 2, Windows, then a placeable metafile of the picture.
  ASSERT_GT(imdata.size(), 8 + 22);
  EXPECT_EQ(imdata.left(4), H("0200 0100"));
  // The length field leaves out the 8 bytes in front of the metafile, itself included.
  EXPECT_EQ(int(qFromLittleEndian<quint32>(imdata.constData() + 4)), imdata.size() - 8);
  EXPECT_EQ(imdata.mid(8, 4), H("d7cdc69a"));
  const QString file = home.file("pic.xls");
  wb.SaveToXLS(file);
  if (!biff::HasXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
  int code = 0;
  const QString out = biff::Python(QStringLiteral("import sys,xlrd\nb=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
                                                  "print(b.sheet_by_index(0).cell_value(0,0))"),
                                   {file}, &code);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_EQ(out.trimmed(), QStringLiteral("图"));
}

#ifdef MERX_HAVE_FREEXL
TEST(Biff8Writer, FreeXlReadsTheValues) {
  testkit::TempHome home;
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  sh->AddRange(0, 0, 0, 0)->SetValue(QStringLiteral("品名"));
  sh->AddRange(1, 0, 1, 0)->SetValue(3.25);
  // One merged text across columns 0 and 1 of row 1.
  sh->AddRange(0, 1, 1, 1)->SetValue(QStringLiteral("合计"));
  // Enough rows for several row blocks and a stream past the compound file's small-stream size.
  for (int row = 2; row < 200; ++row) sh->AddRange(0, row, 0, row)->SetValue(double(row));
  const QString file = home.file("fx.xls");
  wb.SaveToXLS(file);
  const void* h = nullptr;
  ASSERT_EQ(freexl_open(file.toUtf8().constData(), &h), FREEXL_OK);
  ASSERT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
  unsigned int rows = 0;
  unsigned short cols = 0;
  ASSERT_EQ(freexl_worksheet_dimensions(h, &rows, &cols), FREEXL_OK);
  // FreeXL reports counts, not last indexes: rows 0 to 199 give 200, and two columns are in use.
  EXPECT_EQ(rows, 200u);
  EXPECT_EQ(cols, 2);
  FreeXL_CellValue v;
  ASSERT_EQ(freexl_get_cell_value(h, 0, 0, &v), FREEXL_OK);
  ASSERT_EQ(v.type, FREEXL_CELL_SST_TEXT);
  EXPECT_EQ(QString::fromUtf8(v.value.text_value), QStringLiteral("品名"));
  // FreeXL takes the row before the column, the reverse of AddRange, so (0, 1) is the cell filled
  // through AddRange(1, 0, 1, 0).
  ASSERT_EQ(freexl_get_cell_value(h, 0, 1, &v), FREEXL_OK);
  ASSERT_EQ(v.type, FREEXL_CELL_DOUBLE);
  EXPECT_EQ(v.value.double_value, 3.25);
  ASSERT_EQ(freexl_get_cell_value(h, 1, 0, &v), FREEXL_OK);
  EXPECT_EQ(QString::fromUtf8(v.value.text_value), QStringLiteral("合计"));
  // Row 150 lies in a later row block, so finding it shows that reading goes on correctly past the
  // first one.
  ASSERT_EQ(freexl_get_cell_value(h, 150, 0, &v), FREEXL_OK);
  EXPECT_EQ(v.value.double_value, 150.0);
  // The handle is released here because h is used again for the second file.
  freexl_close(h);

  TkevXLSWorkbook small;
  small.AddSheet()->AddRange(0, 0, 0, 0)->SetValue(QStringLiteral("小"));
  small.SaveToXLS(home.file("small.xls"));
  // A stream small enough for the compound file's small-block area reads the same.
  ASSERT_EQ(freexl_open(home.file("small.xls").toUtf8().constData(), &h), FREEXL_OK);
  ASSERT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
  ASSERT_EQ(freexl_get_cell_value(h, 0, 0, &v), FREEXL_OK);
  EXPECT_EQ(QString::fromUtf8(v.value.text_value), QStringLiteral("小"));
  freexl_close(h);
}
#endif
