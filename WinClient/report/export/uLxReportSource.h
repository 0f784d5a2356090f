#pragma once
// The report document as the exports see it: its prepared pages (each loaded into a fresh
// document), its own lines, paper and margins.
#include "uLxExport.h"

class TLxReport;
class TLxReportCell;

class LxReportSource : public LxExportSource {
 public:
  explicit LxReportSource(const TLxReport& report) : FReport(report) {}
  int PageCount() const override;
  LxExportPage LoadPage(int index) const override;
  LxExportPage OwnPage() const override;
  QString StyleClassName() const override;
  int Columns() const override;
  int LeftMarginPx() const override;
  int TopMarginPx() const override;
  int RightMarginPx() const override;
  int BottomMarginPx() const override;
  int PaperCode() const override;
  int Orientation() const override;

  // The lines and cells of a document; `keep` holds whatever the cells' drawing needs.
  static LxExportPage PageOf(const TLxReport& doc, std::shared_ptr<void> keep);
  static LxExportCell CellOf(TLxReportCell& cell);

 private:
  const TLxReport& FReport;
};
