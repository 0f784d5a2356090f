#pragma once
// A small in-memory spreadsheet: sheets of rectangular ranges (a value, a font, borders, a fill, a
// number format), column widths, row heights, page breaks, page setup and pictures. It knows
// nothing of reports; coordinates are 0-based column and row numbers. Two writers turn it into
// files: an Excel 97-2003 workbook (uBiff8Writer.h) and a set of HTML pages (uHtmlWriter.h).
//
// Units: column widths in 1/256 of a character, row heights in twips; pixels at the fixed
// logical resolution of 96 dots per inch.
#include <QHash>
#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TkevXLSWorkbook;
class TkevXLSWorksheet;

namespace kev {
// Average character width of Arial 10 points on the screen, plus one.
int CharWidth();
// Horizontal pixels per logical inch.
int LogPixels();
int MulDiv(int a, int b, int c);  // a * b / c rounded, as Windows does it
}  // namespace kev

struct TkevXLSFont {
  QString Name = QStringLiteral("Arial");
  int Size = 10;  // points
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  qint32 Color = 0;      // BGR
  quint8 Charset = 1;    // default character set
  quint8 Pitch = 0;      // pitch-and-family byte
  bool operator==(const TkevXLSFont&) const = default;
};

struct TkevXLSBorder {
  qint32 Color = 0;
  quint8 LineStyle = 0;  // 0 none, 1 thin, 2 medium, 3 dashed, 4 dotted, 5 thick, 6 double, 7 hair, 8..13
  quint8 Weight = 0;     // 1 thin, 2 medium, 3 thick
};

// Six borders: 0 diagonal down, 1 diagonal up, 2 bottom, 3 left, 4 right, 5 top.
struct TkevXLSBorders {
  enum { DiagonalDown = 0, DiagonalUp = 1, Bottom = 2, Left = 3, Right = 4, Top = 5 };
  TkevXLSBorder Items[6];
  TkevXLSBorder& operator[](int i) { return Items[i]; }
  const TkevXLSBorder& operator[](int i) const { return Items[i]; }
};

enum class TkevCellType { Number, Text, Formula };

// The 20 fill patterns, in stored order; the report export uses only None and Solid.
enum TkevFillPattern : quint8 {
  fpNone = 0, fpAutomatic, fpChecker, fpCrissCross, fpDown, fpGray8, fpGray16, fpGray25, fpGray50,
  fpGray75, fpGrid, fpHorizontal, fpLightDown, fpLightHorizontal, fpLightUp, fpLightVertical,
  fpSemiGray75, fpSolid, fpUp, fpVertical
};

struct TkevWriterSlot;  // the BIFF8 writer's scratch entry of a range during a save

class TkevXLSRange {
 public:
  TkevXLSWorksheet* Worksheet = nullptr;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // both ends inclusive
  TkevXLSBorders Borders;
  TkevXLSFont Font;
  quint8 HAlign = 0;  // 0 general, 1 left, 2 centre, 3 right, 4 fill, 5 justify, 6 centre across
  quint8 VAlign = 2;  // 0 top, 1 centre, 2 bottom, 3 justify
  bool Wrap = false;
  quint8 Rotation = 0;
  QString Format;     // number format; empty = general
  QVariant Value;
  quint8 FillPattern = fpNone;
  qint32 FillColor = 0, FillBackColor = 0;
  QString Formula;    // without a leading "="; not empty makes the cell a formula
  TkevWriterSlot* WriterSlot = nullptr;

  // A text has every CR LF pair replaced by a single LF; other values are kept as they are.
  void SetValue(const QVariant& v);
  TkevCellType CellType() const;
  // The value as the writers show it ("" for an empty value).
  QString ValueText() const;
  bool IsMerged() const { return Right > Left || Bottom > Top; }
};

struct TkevXLSRow {
  int Index = 0;
  int Height = 285;  // twips
  int HeightPixels() const;
  void SetHeightPixels(int px);
};

struct TkevXLSCol {
  int Index = 0;
  int Width = 2304;  // 1/256 character
  int WidthPixels() const;
  void SetWidthPixels(int px);
};

struct TkevXLSPageSetup {
  bool BlackAndWhite = false;
  QString HeaderLeft, HeaderCenter, HeaderRight, FooterLeft, FooterCenter, FooterRight;
  bool CenterHorizontally = false, CenterVertically = false, Draft = false;
  int FirstPageNumber = 1;
  int FitHeight = 1, FitWidth = 1;
  int LeftToRight = 0;
  bool Landscape = false;
  int PaperSize = 9;
  bool PrintGridLines = false, PrintHeadings = false, PrintNotes = false;
  double LeftMargin = 2.0, RightMargin = 2.0, TopMargin = 2.5, BottomMargin = 2.5;
  double FooterMargin = 0, HeaderMargin = 0;
  int Scale = 100;
  int Copies = 0;
};

struct TkevImage {
  int LeftCol = 0, LeftOffset = 0, TopRow = 0, TopOffset = 0;  // offsets: 1/1024 column, 1/256 row
  int RightCol = 0, RightOffset = 0, BottomRow = 0, BottomOffset = 0;
  QImage Picture;
  bool OwnsPicture = true;
  qint32 BorderColor = 0xFFFFFF;
  quint8 BorderStyle = 0, BorderWeight = 0;
  int ScaleX = 0, ScaleY = 0;  // percent; 0 = the anchor decides
};

class TkevXLSWorksheet {
 public:
  explicit TkevXLSWorksheet(TkevXLSWorkbook* owner);
  ~TkevXLSWorksheet();

  TkevXLSWorkbook* Workbook = nullptr;
  TkevXLSPageSetup PageSetup;
  std::vector<std::unique_ptr<TkevImage>> Images;
  std::vector<std::unique_ptr<TkevXLSRange>> Ranges;  // ordered by top row
  std::vector<std::unique_ptr<TkevXLSCol>> Cols;      // in the order of creation
  std::vector<std::unique_ptr<TkevXLSRow>> Rows;      // in the order of creation
  std::vector<int> PageBreaks;                        // rows before which a printed page begins
  int FirstCol = -1, FirstRow = -1, LastCol = -1, LastRow = -1;
  int MaxRowSpan = 0;

  QString Name() const { return FName; }
  void SetName(const QString& name);  // cut to 31 characters, then trimmed

  // The range of that rectangle: an equal one is returned as it is, overlapping ones are dropped.
  TkevXLSRange* AddRange(int left, int top, int right, int bottom);
  TkevXLSCol* Col(int index);
  TkevXLSRow* Row(int index);
  TkevXLSCol* FindCol(int index) const;
  TkevXLSRow* FindRow(int index) const;
  TkevImage* AddImage(int leftCol, int topRow, int rightCol, int bottomRow, const QImage& picture, bool ownCopy);
  void AddPageBreak(int row);
  int Index() const;
  static int DefaultColWidthPixels();
  static int DefaultRowHeightPixels();
  int ColWidthPixels(int index) const;   // the column's, or the default
  int RowHeightPixels(int index) const;  // the row's, or the default

 private:
  void Include(int left, int top, int right, int bottom);
  QString FName;
  // Positions in Cols and Rows by index, so long sheets find their rows at once.
  QHash<int, size_t> FColAt, FRowAt;
};

class TkevXLSWorkbook {
 public:
  TkevXLSWorkbook();
  ~TkevXLSWorkbook();
  TkevXLSWorkbook(const TkevXLSWorkbook&) = delete;
  TkevXLSWorkbook& operator=(const TkevXLSWorkbook&) = delete;

  QString Title() const { return FTitle; }
  void SetTitle(const QString& t);  // cut to 66 characters, then trimmed

  TkevXLSWorksheet* AddSheet();
  int SheetCount() const { return int(FSheets.size()); }
  TkevXLSWorksheet* Sheets(int i) const { return FSheets.at(size_t(i)).get(); }
  int IndexOfSheet(const QString& name) const;  // exact, case matters; -1 when missing
  void Clear();

  // Writers; each raises TkevWriteError when the file cannot be written. The target is written
  // beside itself first and renamed over it only when complete, so a failed save leaves any
  // earlier file as it was.
  void SaveToXLS(const QString& fileName);
  void SaveToHTML(const QString& fileName);

 private:
  QString FTitle = QStringLiteral("kevReport");
  std::vector<std::unique_ptr<TkevXLSWorksheet>> FSheets;
};

// SaveToXLS for callers that report instead of raising: false with the writer's message in Error.
class TkevXLSWorkbook;
bool SaveWorkbookToXLS(TkevXLSWorkbook& book, const QString& fileName, QString& Error);

// A file that could not be written: the message names the file and the reason.
class TkevWriteError : public std::exception {
 public:
  explicit TkevWriteError(QString msg) : Message(std::move(msg)), Bytes(Message.toUtf8()) {}
  const char* what() const noexcept override { return Bytes.constData(); }
  QString Message;

 private:
  QByteArray Bytes;
};

class TkevCustomWriter {
 public:
  virtual ~TkevCustomWriter() = default;
  virtual void Save(TkevXLSWorkbook& workbook, const QString& fileName) { (void)workbook; (void)fileName; }
};
