/*
 * Drives an export over the pages of a report and keeps the list of available exports. Run opens
 * the progress window, calls the descendant's operations page by page and cell by cell, closes the
 * window and lets EndExport finish. The stop button only sets Aborted, which Run checks after each
 * line. The registry resolves an item through its file mask and remembers the result until Update.
 */
#include "uLxExport.h"

std::function<std::unique_ptr<LxExportProgress>()> LxExportProgressFactory;
std::function<void(const QString&)> LxExportWarningProc;

void LxExportWarn(const QString& text) {
  if (LxExportWarningProc) LxExportWarningProc(text);
  else qWarning("%s", qPrintable(text));
}

TLxExport::TLxExport(LxExportSource* report) : Report(report) {}
TLxExport::~TLxExport() { CloseProgress(); }

// The range is inclusive, so pages 3 to 5 count as 3. It is not compared with the report's own
// page count.
int TLxExport::PageCount() const {
  if (FromPage > 0 && ToPage > 0) return ToPage - FromPage + 1;
  return Report ? Report->PageCount() : 0;
}

void TLxExport::OpenProgress(int pageTotal) {
  if (ProgressShown) return;
  Aborted = false;
  if (LxExportProgressFactory) ProgressForm = LxExportProgressFactory();
  // The window keeps the address of Aborted, so it must not outlive this object; the destructor
  // closes it, also when a page raised an error.
  if (ProgressForm) ProgressForm->Init(pageTotal, &Aborted, Caption);
  ProgressShown = true;
}

void TLxExport::StepPage(int n, int lines) {
  if (ProgressShown && ProgressForm) ProgressForm->SetPage(n, lines);
}
void TLxExport::StepLine(int n) {
  if (ProgressShown && ProgressForm) ProgressForm->SetLine(n);
}
void TLxExport::StepObjects(int k) {
  if (ProgressShown && ProgressForm) ProgressForm->AddObjects(k);
}
void TLxExport::CloseProgress() {
  if (!ProgressShown) return;
  if (ProgressForm) ProgressForm->Close();
  ProgressForm.reset();
  ProgressShown = false;
}

void TLxExport::Run(const QString& fileName) {
  if (!Report) return;
  OpenProgress(PageCount());
  FileName = fileName;
  PagesDone = 0;
  LinesDone = 0;
  BeginExport();
  const int pages = Report->PageCount();
  for (int i = 0; i < pages; ++i) {
    // The chosen range has no upper limit on page numbers.
    if (FromPage > 0 && (i + 1 < FromPage || i + 1 > ToPage)) continue;
    ++PagesDone;
    const LxExportPage page = Report->LoadPage(i);
    StepPage(PagesDone, int(page.Lines.size()));
    BeginPage(page);
    for (size_t j = 0; j < page.Lines.size(); ++j) {
      for (const LxExportCell& cell : page.Lines[j].Cells) {
        if (!cell.Merged) {
          ExportCell(int(j), cell);
          // Right is inclusive, hence the + 1. For a cell from 10 to 109 and text 40 wide, centred
          // text starts at 10 + (100 - 40) / 2 = 40 and right-aligned text at 110 - 40 = 70.
          const int L = cell.CellRect.Left, R = cell.CellRect.Right, w = cell.TextWidth;
          int x = cell.TextRect.Left;
          if (cell.HAlign == 1) x = L + (R - L + 1 - w) / 2;
          else if (cell.HAlign == 2) x = R + 1 - w;
          ExportText(cell.TextRect, x, cell.TextRect.Top, cell.Text, cell);
        }
        StepObjects(1);
      }
      ++LinesDone;
      if (ShowLineProgress) StepLine(int(j) + 1);
      if (Aborted) break;
    }
    // Runs after a stop too, so each BeginPage gets its EndPage. EndExport is also called then,
    // and a descendant has to look at Aborted itself.
    EndPage(page);
    if (Aborted) break;
  }
  CloseProgress();
  EndExport();
}

// ---- registry ----

TLxExportManager& ExportManager() {
  static TLxExportManager m;
  return m;
}

TLxExportItem& TLxExportManager::RegisterExport(const QString& description, const QString& mask, TLxExportClass cls) {
  auto item = std::make_unique<TLxExportItem>();
  item->Expla = description;
  item->ExtName = mask;
  item->ExportClass = std::move(cls);
  FItems.push_back(std::move(item));
  // A new item may change what a mask resolves to, so remembered results are cleared.
  Update();
  return *FItems.back();
}

const TLxExportItem* TLxExportManager::FindByExtName(const QString& text) const {
  for (const auto& it : FItems)
    if (it->ExtName.compare(text, Qt::CaseInsensitive) == 0) return it.get();
  return nullptr;
}

const TLxExportItem& TLxExportManager::GetByExtName(const QString& text) const {
  if (const TLxExportItem* it = FindByExtName(text)) return *it;
  throw ELxExportError(QStringLiteral("数据列表参数错误！"));
}

// With two items of the same mask, both indexes give the one registered first. An item without a
// mask stands for itself.
const TLxExportItem& TLxExportManager::Items(int index) const {
  const TLxExportItem& item = *FItems.at(size_t(index));
  if (!item.Cache) item.Cache = item.ExtName.isEmpty() ? &item : &GetByExtName(item.ExtName);
  return *item.Cache;
}

void TLxExportManager::Update() {
  for (const auto& it : FItems) it->Cache = nullptr;
}
