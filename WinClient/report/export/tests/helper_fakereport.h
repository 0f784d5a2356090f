/*
 * Builds report pages in memory so that exports can be tested without a real report. Cell, Line
 * and Page nest into each other, and Report answers the LxExportSource interface straight from its
 * public fields, so a changed field shows in the next call.
 */
#pragma once
// A report as the exports see it, made of plain pages of lines of cells.
#include "uLxExport.h"

namespace fake {

// The text and inner rectangles are inset by 2 and 1 pixels. Cell(40, 200, "abc") is 160 wide, has
// text from 42 to 198 and a TextWidth of 18: a flat 6 per character, independent of installed
// fonts.
inline LxExportCell Cell(int left, int right, const QString& text, int height = 20) {
  LxExportCell c;
  c.CellRect = {left, 0, right, height};
  c.TextRect = {left + 2, 2, right - 2, height - 2};
  c.InnerRect = {left + 1, 1, right - 1, height - 1};
  c.Width = right - left;
  c.Text = text;
  c.TextWidth = int(text.size()) * 6;
  c.HAlign = 0;
  c.VAlign = 1;
  for (auto& b : c.Borders) b.Style = 5;
  return c;
}

inline LxExportLine Line(std::vector<LxExportCell> cells, int height = 20) {
  LxExportLine l;
  l.Height = height;
  l.Cells = std::move(cells);
  return l;
}

// A page of n lines of one cell each, from left 40 to 200, texts "p<page>l<line>".
inline LxExportPage Page(int page, int lines, int height = 20) {
  LxExportPage p;
  // Line heights grow by one, such as 20, 21, 22, so mixed-up lines show; the cells keep height
  // 20.
  for (int j = 0; j < lines; ++j)
    p.Lines.push_back(Line({Cell(40, 200, QStringLiteral("p%1l%2").arg(page).arg(j))}, height + j));
  return p;
}

class Report : public LxExportSource {
 public:
  std::vector<LxExportPage> Pages;
  LxExportPage Own;
  QString Style = QStringLiteral("TLxStylerList");
  int Cols = 1, Left = 40, Top = 60, Right = 40, Bottom = 60, Paper = 9, Orient = 0;
  int PageCount() const override { return int(Pages.size()); }
  // at() throws for an index outside Pages.
  LxExportPage LoadPage(int i) const override { return Pages.at(size_t(i)); }
  LxExportPage OwnPage() const override { return Own; }
  QString StyleClassName() const override { return Style; }
  int Columns() const override { return Cols; }
  int LeftMarginPx() const override { return Left; }
  int TopMarginPx() const override { return Top; }
  int RightMarginPx() const override { return Right; }
  int BottomMarginPx() const override { return Bottom; }
  int PaperCode() const override { return Paper; }
  int Orientation() const override { return Orient; }
};

}  // namespace fake
