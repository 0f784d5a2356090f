#pragma once
// The print preview: the prepared pages of a report one at a time in a sheet in preview mode,
// with printing (all, a range, the current page), zoom, saving as a prepared report (".lxr") or
// an export, opening a saved prepared report, page setup for every page, and corrections of a
// page's text or column widths when the report allows them.
//
// The window runs modally through the modal seam ("Preview", the form in "form"): a script
// answers for it and may work the form meanwhile.
#include <QDialog>
#include <functional>

class TLxReport;
class TLxReportCtrl;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QToolButton;

class TLxPreviewForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLxPreviewForm(QWidget* parent = nullptr);
    ~TLxPreviewForm() override;

    // Binds a prepared report and shows its page 1.
    void ShowPages(TLxReport* report);
    void ShowPage(int n);
    void SetPreviewMode(bool flag);
    // Rewrites every page: the column change made in the view (columnChange) or the view's
    // page setup.
    void ApplyToAllPages(bool columnChange);

    int CurrentPage() const { return m_current; }
    int PageCount() const { return m_pageCount; }
    TLxReport* Report() const { return m_report; }
    TLxReportCtrl* View() const { return m_view; }

    // Commands (the buttons call these).
    void ZoomTo(const QString& text);
    void ZoomIn();
    void ZoomOut();
    void BestFit();
    void PrintAll();
    void PrintThisPage();
    void SaveAs();
    void OpenFile();
    void PageSetup();
    void SaveEdit();
    void GotoPageTyped();

    QToolButton *PrintBtn, *PrevPageBtn, *NextPageBtn, *CloseBtn, *But1, *But2, *CancelPrnCmd, *ZoomInCmd, *ZoomOutCmd,
        *PrintThisCmd, *SpeedButton3, *SaveCmd, *SpeedButton1, *ExpExcelCmd, *PgSetupBtn, *SaveEditBtn;
    QComboBox* ScaleComboBox;
    QLineEdit* GotoEd;
    QLabel* PageLabel;
    QProgressBar* prgBar;
    QScrollArea* ScrollBox1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void recenter();
    void applyZoom(int percent);
    void printRange(int first, int last, int copies);
    TLxReport* m_report = nullptr;
    TLxReportCtrl* m_view = nullptr;
    int m_current = 0, m_pageCount = 0;
    bool m_zoomTag = false;
};

// Shows the prepared pages of `report`; false when it has none.
bool LxPreviewPrepared(TLxReport& report, QWidget* parent = nullptr);
// Prepares the report and previews it; false when nothing was shown.
bool LxPreviewReport(TLxReport& report, QWidget* parent = nullptr);

// The page options dialog on a document: true on OK. `previewMode` disables its options page.
// Set by the installer.
extern std::function<bool(TLxReport& report, bool previewMode)> LxPageOptionsProc;
// The native Excel export with its own dialog, set by the export library's installer when it
// offers one; else the preview asks for an ".xls" name and uses the "xls" exporter.
extern std::function<void(TLxReport& prepared)> LxExportExcelProc;
