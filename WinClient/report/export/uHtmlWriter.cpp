/*
 * Turns a workbook model into linked HTML pages encoded as GBK. Save writes the frameset page
 * first, then the folder, the tab bar page and the sheet pages, taking the lines of one sheet at a
 * time from SheetPage. SheetPage places pictures and ranges on a grid of rows and columns, gathers
 * their style texts into numbered classes and prints the grid as a single table. Sheet and picture
 * file names are spelled out both where the files are written and where they are linked, so the
 * two places must change together.
 */
#include "uHtmlWriter.h"

#include "CodePage.h"
#include "uBiff8Writer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const char* kDocType = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">";

// Collects a page as one string. add ends its piece with CRLF, while raw appends text as it
// stands, so a caller of raw supplies its own line ends.
struct Lines {
  QString Text;
  void add(int indent, const QString& s) { Text += QString(std::min(indent, 32), QLatin1Char(' ')) + s + QStringLiteral("\r\n"); }
  void raw(const QString& s) { Text += s; }
  // The beginning every page shares: document type, HTML, HEAD and the title.
  void head(const QString& title) {
    // HEAD is left open at the end, so that each caller can put its own style block in before it
    // writes the closing tag.
    add(0, QLatin1String(kDocType));
    add(0, QStringLiteral("<HTML>"));
    add(0, QStringLiteral("<HEAD>"));
    // The pages are written in GBK: a browser is told so, or it reads the Chinese as garbage.
    add(1, QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">"));
    add(1, QStringLiteral("<TITLE>"));
    add(2, TkevHTMLWriter::Escape(title));
    add(1, QStringLiteral("</TITLE>"));
  }
  // The text ends in CRLF, so the split leaves an empty last element, which is dropped. Save joins
  // the lines again and puts the final CRLF back.
  QStringList list() const {
    QStringList l = Text.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
  }
};

// The encoding must agree with the charset that head declares. Inside the class, the member Save
// hides this function, so calls there need the leading "::".
void Save(const QString& file, const QString& text) { WriteFileAtomically(file, EncodeGbk(text)); }

// Indexed directly by a border's LineStyle, 0 to 13, so the order of the entries must not change.
const char* kBorderText[14] = {"none",          ".5pt solid",        "1.0pt solid",        ".5pt dashed",
                               ".5pt dotted",   "1.5pt solid",       "2.0pt double",       ".5pt hairline",
                               "1.0pt dashed",  ".5pt dot-dash",     "1.0pt dot-dash",     ".5pt dot-dot-dash",
                               "1.0pt dot-dot-dash", "1.0pt dot-dash-slanted"};
// Indexed by a picture's BorderStyle, 0 to 8. Here "none" stands at 5, not at 0 as in the table
// above.
const char* kImageBorder[9] = {".5pt solid",         ".5pt dashed",          ".5pt dotted",
                               ".5pt dot-dash",      ".5pt dot-dot-dash",    "none",
                               ".5pt solid DarkGray", ".5pt solid MediumGray", ".5 pt solid LightGray"};

}  // namespace

// Escapes text for HTML while keeping its line breaks and runs of spaces visible. Each character
// is judged with the one before it in the source text, not in the output.
QString TkevHTMLWriter::Escape(const QString& t) {
  QString out;
  for (int i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    switch (c.unicode()) {
      case '\n':
        // A CRLF pair gives one <BR>: the '\r' has already written it, and only a '\n' without a
        // '\r' before it writes its own.
        if (i == 0 || t[i - 1] != QLatin1Char('\r')) out += QStringLiteral("<BR>");
        break;
      case '\r':
        out += QStringLiteral("<BR>");
        break;
      case ' ':
        // HTML folds runs of spaces and drops leading ones. In "a  b" the first space stays plain,
        // which still allows a line wrap, and the second becomes &nbsp;.
        out += (i == 0 || t[i - 1] == QLatin1Char(' ')) ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
        break;
      case '"':
        out += QStringLiteral("&quot;");
        break;
      case '&':
        out += QStringLiteral("&amp;");
        break;
      case '<':
        out += QStringLiteral("&lt;");
        break;
      case '>':
        out += QStringLiteral("&gt;");
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The lowest byte of the colour is red and the third is blue, the reverse of HTML's reading order:
// 0x00FF8040 becomes "#4080ff". The top byte is ignored.
QString TkevHTMLWriter::ColorText(qint32 color) {
  const quint32 c = quint32(color);
  return QStringLiteral("#%1%2%3")
      .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// The result doubles as the key by which SheetPage shares classes, so two fonts get one class
// exactly when their texts are equal.
QString TkevHTMLWriter::FontStyle(const TkevXLSFont& f) {
  QString deco;
  // Both decorations have to go into one text-decoration value, because a second declaration of
  // the property would replace the first.
  if (f.Underline) deco = QStringLiteral("underline");
  if (f.StrikeOut) deco = deco.isEmpty() ? QStringLiteral("line-through ") : deco + QStringLiteral(" line-through ");
  if (deco.isEmpty()) deco = QStringLiteral("none");
  return QStringLiteral("font-family : '%1'; font-size : %2pt; font-weight : %3; font-style : %4;  text-decoration : %5 ; color : %6")
      .arg(f.Name)
      .arg(f.Size)
      .arg(f.Bold ? QStringLiteral("bold") : QStringLiteral("normal"))
      .arg(f.Italic ? QStringLiteral("italic") : QStringLiteral("normal"))
      .arg(deco, ColorText(f.Color));
}

QString TkevHTMLWriter::CellStyle(const TkevXLSRange& r) {
  // A style above 13 is drawn as the last entry instead of reading past the table.
  auto styleText = [](quint8 s) { return QString::fromLatin1(kBorderText[std::min<int>(s, 13)]); };
  QString borders;
  // Borders 2 to 5 are the four outer sides: bottom, left, right, top. When all four are drawn
  // with the same style and colour, one shorthand is enough: style 1 in black gives "border:.5pt
  // solid #000000;".
  const TkevXLSBorder& b2 = r.Borders[2];
  bool same = b2.LineStyle != 0;
  for (int i : {3, 4, 5})
    if (r.Borders[i].LineStyle != b2.LineStyle || r.Borders[i].Color != b2.Color) same = false;
  if (same) {
    borders = QStringLiteral("border:") + styleText(b2.LineStyle) + QLatin1Char(' ') + ColorText(b2.Color) + QLatin1Char(';');
  } else {
    // The order must match the border indexes, as names[k] goes with Borders[k + 2]. A side with
    // style 0 is left out.
    const char* names[4] = {"bottom", "left", "right", "top"};
    for (int k = 0; k < 4; ++k) {
      const TkevXLSBorder& b = r.Borders[k + 2];
      if (b.LineStyle == 0) continue;
      borders += QStringLiteral("border-") + QLatin1String(names[k]) + QStringLiteral(": ") + styleText(b.LineStyle) +
                 QLatin1Char(' ') + ColorText(b.Color) + QLatin1Char(';');
    }
  }
  const QString back =
      r.FillPattern != 0 ? QStringLiteral("background-color:") + ColorText(r.FillColor) + QLatin1Char(';') : QString();
  QString v;
  switch (r.VAlign) {
    case 0: v = QStringLiteral("vertical-align:text-top;"); break;
    case 1: v = QStringLiteral("vertical-align:middle;"); break;
    case 2: v = QStringLiteral("vertical-align:text-bottom;"); break;
    default: break;
  }
  QString h;
  // A value not listed writes no text-align, which leaves the choice to the browser.
  switch (r.HAlign) {
    case 1: h = QStringLiteral("text-align:left;"); break;
    case 2: h = QStringLiteral("text-align:center;"); break;
    case 3: h = QStringLiteral("text-align:right;"); break;
    case 5: h = QStringLiteral("text-align:justify;"); break;
    default: break;
  }
  return borders + QLatin1Char(' ') + back + QLatin1Char(' ') + v + QLatin1Char(' ') + h;
}

QString TkevHTMLWriter::ImageStyle(const TkevImage& im) {
  // Scales are percentages of the picture's own pixels: 200 pixels at 50 give "100px". A scale of
  // 0 means that the picture fills its cell in that direction.
  const QString w = im.ScaleX != 0 ? QStringLiteral("%1px").arg(im.Picture.width() * im.ScaleX / 100) : QStringLiteral("100%");
  const QString h = im.ScaleY != 0 ? QStringLiteral("%1px").arg(im.Picture.height() * im.ScaleY / 100) : QStringLiteral("100%");
  return QStringLiteral("width:%1;height:%2;border: %3 %4")
      .arg(w, h, ColorText(im.BorderColor), QString::fromLatin1(kImageBorder[std::min<int>(im.BorderStyle, 8)]));
}

QStringList TkevHTMLWriter::SheetPage(const TkevXLSWorksheet& sh, const QString& sheetFile, bool savePictures) {
  // One position of the grid. Only the top left position of a picture or range points to it; the
  // other positions it takes up are marked Covered. The pointers are borrowed from the sheet.
  struct Entry {
    const TkevImage* Image = nullptr;
    int ImageNo = 0;
    const TkevXLSRange* Range = nullptr;
    int FontClass = 0, CellClass = 0;
    bool Covered = false;
  };
  // LastRow and LastCol are the last used indexes, hence the + 1, while a picture's BottomRow and
  // RightCol already lie one past its end. Pictures may stretch the grid beyond the cells.
  int R = sh.LastRow + 1, C = sh.LastCol + 1;
  for (const auto& im : sh.Images) {
    R = std::max(R, im->BottomRow);
    C = std::max(C, im->RightCol);
  }
  // A negative count would turn into a huge size_t in the allocation below.
  R = std::max(R, 0);
  C = std::max(C, 0);
  std::vector<Entry> grid(size_t(R) * size_t(C));
  // Gives null outside the grid, so the loops below skip such positions.
  auto at = [&](int row, int col) -> Entry* {
    if (row < 0 || col < 0 || row >= R || col >= C) return nullptr;
    return &grid[size_t(row) * size_t(C) + size_t(col)];
  };
  // Class c0 belongs to the table itself. It is also the default class of an Entry, so a position
  // with only a picture refers to a class that exists.
  QStringList styles{QStringLiteral("border-collapse:collapse")};
  // Returns the number of a style text and adds it only when new. If the first range brings c1 for
  // its font and c2 for its cell, a second range formatted alike gets c1 and c2 again.
  auto classOf = [&](const QString& s) {
    int k = int(styles.indexOf(s));
    if (k < 0) {
      styles << s;
      k = int(styles.size()) - 1;
    }
    return k;
  };
  const QFileInfo fi(sheetFile);
  const QString stem = fi.completeBaseName();
  for (size_t k = 0; k < sh.Images.size(); ++k) {
    const TkevImage& im = *sh.Images[k];
    // The number k is kept as ImageNo, from which the IMG tag below rebuilds this name.
    const QString pic = fi.path() + QLatin1Char('/') + stem + QStringLiteral("_p%1.bmp").arg(k);
    if (savePictures) {
      QByteArray bmp;
      QBuffer buf(&bmp);
      buf.open(QIODevice::WriteOnly);
      im.Picture.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
      WriteFileAtomically(pic, bmp);
    }
    const int lastRow = im.ScaleY > 0 ? im.TopRow : im.BottomRow - 1;
    const int lastCol = im.ScaleX > 0 ? im.LeftCol : im.RightCol - 1;
    for (int row = im.TopRow; row <= lastRow; ++row)
      for (int col = im.LeftCol; col <= lastCol; ++col)
        if (Entry* e = at(row, col)) {
          if (row == im.TopRow && col == im.LeftCol) {
            e->Image = &im;
            e->ImageNo = int(k);
          } else {
            e->Covered = true;
          }
        }
  }
  for (const auto& r : sh.Ranges) {
    const int fc = classOf(FontStyle(r->Font));
    const int cc = classOf(CellStyle(*r));
    for (int row = r->Top; row <= r->Bottom; ++row)
      for (int col = r->Left; col <= r->Right; ++col)
        if (Entry* e = at(row, col)) {
          if (row == r->Top && col == r->Left) {
            e->Range = r.get();
            e->FontClass = fc;
            e->CellClass = cc;
          } else {
            e->Covered = true;
          }
        }
  }
  // Spanning cells cannot give each column its own width. With any covered position the table
  // therefore starts at row -1, an extra row of height 0 with one empty cell per column; otherwise
  // row 0 carries the widths.
  const int f = std::any_of(grid.begin(), grid.end(), [](const Entry& e) { return e.Covered; }) ? -1 : 0;
  int width = 0, height = 0;
  for (int k = 0; k < C; ++k) width += sh.ColWidthPixels(k);
  for (int j = 0; j < R; ++j) height += sh.RowHeightPixels(j);

  Lines out;
  auto add = [&](int indent, const QString& s) { out.add(indent, s); };
  out.head(sh.Name());
  add(2, QStringLiteral("<STYLE>"));
  for (int k = 0; k < styles.size(); ++k) out.raw(QStringLiteral(".c%1 { %2 } \r\n").arg(k).arg(styles[k]));
  add(2, QStringLiteral("</STYLE>"));
  add(0, QStringLiteral("</HEAD>"));
  add(0, QStringLiteral("<BODY>"));
  add(0, QStringLiteral("<FORM>"));
  add(0, QStringLiteral("<TABLE style=\"width:%1px;height:%2px\" class=c0 >").arg(width).arg(height));
  // A span of 1 is HTML's default and is not written.
  auto span = [](const char* name, int n) { return n > 1 ? QStringLiteral(" %1=%2").arg(QLatin1String(name)).arg(n) : QString(); };
  for (int j = f; j < R; ++j) {
    add(1, QStringLiteral("<TR style=\"height:%1px\" >").arg(j < 0 ? 0 : sh.RowHeightPixels(j)));
    for (int k = f; k < C; ++k) {
      if (j >= 0 && k >= 0) {
        const Entry& e = *at(j, k);
        // A covered position must not write a TD: the spanning cell already fills the place, and
        // another would push the rest of the row to the right.
        if (e.Covered) continue;
        QString td = QStringLiteral("<TD");
        if (j == f) td += QStringLiteral(" style=\"width:%1px\"").arg(sh.ColWidthPixels(k));
        if (e.Image)
          td += span("rowspan", e.Image->BottomRow - e.Image->TopRow) + span("colspan", e.Image->RightCol - e.Image->LeftCol) +
                QStringLiteral(" CLASS=c%1").arg(e.CellClass);
        // A range's bounds are inclusive, so rows 2 to 4 give 4 - 2 + 1 = 3 for rowspan.
        if (e.Range)
          td += span("rowspan", e.Range->Bottom - e.Range->Top + 1) + span("colspan", e.Range->Right - e.Range->Left + 1) +
                QStringLiteral(" CLASS=c%1").arg(e.CellClass);
        add(2, td + QLatin1Char('>'));
        if (e.Image)
          add(2, QStringLiteral("<IMG src=\"%1_p%2.bmp\" style=\"%3\">").arg(stem).arg(e.ImageNo).arg(ImageStyle(*e.Image)));
        if (e.Range)
          add(2, QStringLiteral("<SPAN CLASS=c%1>%2</SPAN>").arg(e.FontClass).arg(Escape(e.Range->ValueText())));
        add(2, QStringLiteral("</TD>"));
      } else if (j == -1 && k >= 0) {
        add(2, QStringLiteral("<TD style=\"width:%1px\">").arg(sh.ColWidthPixels(k)));
        add(2, QStringLiteral("</TD>"));
      }
    }
    add(1, QStringLiteral("</TR>"));
  }
  add(1, QStringLiteral("</TABLE>"));
  add(0, QStringLiteral("</FORM>"));
  add(0, QStringLiteral("</BODY>"));
  add(0, QStringLiteral("</HTML>"));
  return out.list();
}

void TkevHTMLWriter::Save(TkevXLSWorkbook& wb, const QString& fileName) {
  const QFileInfo fi(fileName);
  const QString suffix = fi.suffix();
  // Drops the suffix and its dot: "a.b.htm" gives "a.b" and the folder "a.b_files". "report."
  // loses only its dot, and "report" stays as it is.
  const QString base = suffix.isEmpty() && !fileName.endsWith(QLatin1Char('.')) ? fileName
                                                                                 : fileName.left(fileName.size() - suffix.size() - 1);
  const QString folder = base + QStringLiteral("_files");
  // Links use only the folder's last name, which keeps them relative to the frameset page, so the
  // file and its folder can be moved together.
  const QString folderName = QFileInfo(folder).fileName();

  Lines fs;
  fs.head(QDir::toNativeSeparators(base));
  fs.add(0, QStringLiteral("</HEAD>"));
  fs.add(1, QStringLiteral("<FRAMESET rows=\"39,*\" border=0 width=0 frameborder=no framespacing=0>"));
  fs.add(2, QStringLiteral("<FRAME name=\"header\" src=\"%1/header.htm\" marginwidth=0 marginheight=0>").arg(folderName));
  // The tab bar's links name this frame as their target, so a click replaces the sheet and leaves
  // the header in place.
  fs.add(2, QStringLiteral("<FRAME name=\"sheet\" src=\"%1/Sheet0.htm\">").arg(folderName));
  fs.add(1, QStringLiteral("</FRAMESET>"));
  fs.add(0, QStringLiteral("</HTML>"));
  ::Save(fileName, fs.Text);

  if (!QDir(folder).exists() && !QDir().mkpath(folder))
    throw TkevWriteError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));

  Lines tb;
  tb.head(QDir::toNativeSeparators(base));
  tb.add(0, QStringLiteral("<STYLE>"));
  // The HTML comment marks keep browsers without style support from showing the rules as text.
  tb.add(1, QStringLiteral("<!--\r\nA { text-decoration:none; color:#000000; font-size:9pt; } A:Active { color : #0000E0}\r\n-->"));
  tb.add(0, QStringLiteral("</STYLE>"));
  tb.add(0, QStringLiteral("</HEAD>"));
  tb.add(0, QStringLiteral("<BODY topmargin=0 leftmargin=0 bgcolor=\"#808080\">"));
  tb.add(0, QStringLiteral("<TABLE border=0 cellspacing=1 height=100%>"));
  tb.add(1, QStringLiteral("<TR height=10><TD>"));
  tb.add(1, QStringLiteral("<TR>"));
  for (int i = 0; i < wb.SheetCount(); ++i)
    tb.raw(QStringLiteral("<td bgcolor=\"#FFFFFF\" nowrap><b><small><small>&nbsp;<A href=\"Sheet%1.htm\" target=sheet><font "
                          "face=\"Arial\">%2</FONT></A>&nbsp;</small></small></b></td>\r\n")
               .arg(i)
               .arg(wb.Sheets(i)->Name()));
  tb.add(0, QStringLiteral("</TR>"));
  tb.add(0, QStringLiteral("</TABLE>"));
  tb.add(0, QStringLiteral("</BODY>"));
  tb.add(0, QStringLiteral("</HTML>"));
  ::Save(folder + QStringLiteral("/header.htm"), tb.Text);

  for (int i = 0; i < wb.SheetCount(); ++i) {
    // The file name also decides where SheetPage puts the bitmaps and how it names them:
    // Sheet0.htm gets Sheet0_p0.bmp beside it.
    const QString file = folder + QStringLiteral("/Sheet%1.htm").arg(i);
    const QStringList lines = SheetPage(*wb.Sheets(i), file, true);
    ::Save(file, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  }
}
