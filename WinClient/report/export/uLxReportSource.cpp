/*
 * Turns a report document into the plain pages, lines and cells that the exports read. A prepared
 * page is first loaded into a new document, while the report's own lines are read in place; both
 * then run through PageOf, which takes the lines in order and has CellOf copy each cell's
 * geometry, text, font, colours and borders. The content of picture, chart and barcode cells is
 * not copied but reached through a drawing callback, so the document must outlive the page, and
 * the page's Keep pointer can hold it for that purpose.
 */
#include "uLxReportSource.h"

#include "LxReport.h"
#include "LxStyle.h"

#include <QPainter>

namespace {
LxExportRect Rect(const TLxRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
}  // namespace

int LxReportSource::PageCount() const { return FReport.PageCount(); }

LxExportPage LxReportSource::LoadPage(int index) const {
  auto doc = std::make_shared<TLxReport>();
  FReport.LoadPage(index, *doc);
  // The document is passed twice, as content and as owner; without the second, the drawing
  // callbacks would point into a document destroyed on return.
  return PageOf(*doc, doc);
}

// No owner is kept here, so the drawing callbacks of this page are valid only while the report
// itself lives.
LxExportPage LxReportSource::OwnPage() const { return PageOf(FReport, nullptr); }

QString LxReportSource::StyleClassName() const {
  return FReport.Style() ? QString::fromLatin1(FReport.Style()->ClassName()) : QString();
}
int LxReportSource::Columns() const { return FReport.Columns; }
int LxReportSource::LeftMarginPx() const { return FReport.LeftMarginPx; }
int LxReportSource::TopMarginPx() const { return FReport.TopMarginPx; }
int LxReportSource::RightMarginPx() const { return FReport.RightMarginPx; }
int LxReportSource::BottomMarginPx() const { return FReport.BottomMarginPx; }
int LxReportSource::PaperCode() const { return FReport.PaperCode; }
int LxReportSource::Orientation() const { return FReport.Orientation; }

LxExportCell LxReportSource::CellOf(TLxReportCell& c) {
  LxExportCell x;
  x.Merged = c.MergeOwner != nullptr;
  x.MergedCount = c.MergedCount();
  x.CellRect = Rect(c.CellRect);
  x.TextRect = Rect(c.TextRect);
  x.InnerRect = Rect(c.InnerRect());
  x.Width = c.Width;
  x.HAlign = c.HAlign;
  x.VAlign = c.VAlign;
  x.WrapMode = c.WrapMode;
  x.Text = c.GetText();
  x.FormatText = c.FormatText;
  const TLxLogFont& lf = c.LogFont;
  x.Font.Name = lf.FaceName();
  x.Font.Size = lf.PointSize();
  x.Font.Bold = lf.Weight >= 700;
  x.Font.Italic = lf.Italic != 0;
  x.Font.Underline = lf.Underline != 0;
  x.Font.StrikeOut = lf.StrikeOut != 0;
  x.Font.Charset = lf.CharSet;
  x.Font.Pitch = lf.PitchAndFamily;
  x.Font.Color = c.TextColor;
  x.TextWidth = x.Text.isEmpty() ? 0 : LxMetrics(lf.ToQFont()).horizontalAdvance(x.Text);
  x.TextColor = c.TextColor;
  x.BackColor = c.BackColor;
  for (int i = 0; i < 4; ++i) x.Borders[i] = {c.Borders[size_t(i)].Style, c.Borders[size_t(i)].Width, c.Borders[size_t(i)].Color};
  const QLatin1String cls(c.ClassName());
  if (cls == QLatin1String("TLxPicture")) x.Kind = LxExportKind::Picture;
  else if (cls == QLatin1String("TLxChart")) x.Kind = LxExportKind::Chart;
  else if (cls == QLatin1String("TLxBarC")) x.Kind = LxExportKind::Barcode;
  if (x.Kind != LxExportKind::Text) {
    TLxReportCell* cell = &c;
    x.Draw = [cell](QPainter& p, const QRect& rc) {
      // QRect::right() is left + width - 1, so the far edges are summed instead: left 10 and width
      // 5 give 15, not 14.
      cell->DrawContent(TLxRect{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()}, p);
    };
  }
  return x;
}

LxExportPage LxReportSource::PageOf(const TLxReport& doc, std::shared_ptr<void> keep) {
  LxExportPage page;
  page.Keep = std::move(keep);
  for (TLxReportLine* line : doc.Lines) {
    LxExportLine l;
    l.Height = line->GetHeight();
    for (TLxReportCell* cell : line->Cells) l.Cells.push_back(CellOf(*cell));
    page.Lines.push_back(std::move(l));
  }
  return page;
}
