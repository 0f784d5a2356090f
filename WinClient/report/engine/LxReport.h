#pragma once
// The report document: a page of lines of cells with a rich-text page header and footer, paper
// and margins, a style that turns the page into printed pages, the data lists and variables that
// cell expressions read, and named sub-report pages. The same class is the template, a style's
// working copy, the holder of the prepared pages and a single prepared page.
//
// Positions and sizes are page pixels at 96 per inch; paper and margins are also held in 0.1 mm.
#include "LxDataList.h"
#include "LxParser.h"
#include "LxRichDoc.h"
#include "LxTypes.h"
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class TLxReport;
class TLxReportLine;
class TLxStyle;
class QPainter;

// ---------------------------------------------------------------------------------------------
// Cells
class TLxReportCell
{
public:
    TLxReportCell();
    virtual ~TLxReportCell();
    // The class name the template stream identifies the kind by (its byte sum is the class code).
    virtual const char* ClassName() const { return "TLxReportCell"; }
    virtual TLxReportCell* NewOfSameKind() const { return new TLxReportCell; }

    // Stream: the frame of every kind, then the kind's own data (ReadData/WriteData).
    void LoadFromStream(TLxReader& r, int version);
    void SaveToStream(TLxWriter& w) const;
    virtual void ReadData(TLxReader&, int /*version*/) {}
    virtual void WriteData(TLxWriter&) const {}

    virtual void Paint(QPainter& p);
    virtual void Clear();
    virtual void SetValue(const QVariant& v);
    virtual void SetText(const QString& text);
    virtual void SetAsFloat(double) {}
    virtual void SetAsDateTime(double) {}
    virtual QVariant GetValue() const { return ValueText; }
    virtual QString GetText() const { return ValueText; }
    virtual double GetAsFloat() const { return 0; }
    virtual double GetAsDateTime() const { return 0; }
    virtual QString GetDisplayText() const { return ValueText; }
    virtual void Calculate();
    virtual void DrawContent(const TLxRect& rc, QPainter& p);
    // Copies another cell (see the document's editing operations); kinds copy their own data
    // when the source is of their kind.
    virtual void Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly);
    void AssignFormat(const TLxReportCell& src, bool insertAtSource) { Assign(src, false, insertAtSource, false); }

    // Fields (page pixels)
    qint32 Indent = 5;
    TLxReportLine* Line = nullptr;
    TLxReportCell* MergeOwner = nullptr;
    std::vector<TLxReportCell*> MergedCells;
    qint32 Index = -1;
    qint32 Left = 0, Width = 0;
    TLxRect CellRect, TextRect;
    qint32 MinHeight = 0, NeedHeight = 0, MergedTextHeight = 0;
    std::array<TLxBorder, 4> Borders;   // left, top, right, bottom
    TLxDiagonal Diagonal;
    qint32 TextColor = 0, BackColor = kLxWhite;
    quint8 HAlign = 0, VAlign = 1;
    QString Text, FormatText, ValueText;
    quint8 WrapMode = 0;
    bool Invalid = false;
    TLxLogFont LogFont = TLxLogFont::Default();
    bool Selected = false;
    quint8 PaintMode = 0;

    TLxReport* Report() const;
    int Height() const;
    TLxRect InnerRect() const;
    TLxReportCell* Neighbour(int side) const;
    void AddMerged(TLxReportCell* cell);
    void Unmerge();
    int MergedCount() const { return int(MergedCells.size()); }

    // Setters that recompute heights and rectangles.
    void SetIndent(int v);
    void SetLeft(int x);
    void SetWidth(int w);
    void SetSourceText(const QString& text);
    void SetFormatText(const QString& text);
    void SetWrapMode(quint8 m);
    void SetLogFont(const TLxLogFont& f);
    void SetBorder(int side, const TLxBorder& b);
    void SetBorders(unsigned sides, const TLxBorder& b);   // bit n = side n
    const TLxBorder& GetBorder(int side) const { return Borders[size_t(side)]; }
    bool HasBorder(int side) const { return Borders[size_t(side)].HasLine(); }

    // Layout and drawing (page pixels).
    void CalcHeight();
    void CalcRects();
    void PaintCell(QPainter& p, int mode);

protected:
    void changed();   // height and rectangles again
    friend class TLxReport;
    // Stored merge references, resolved after every cell of the document exists.
    qint32 m_ownerRef[2] = {-1, -1};
    std::vector<std::pair<qint32, qint32>> m_mergedRefs;
};

// Registered cell kinds: the template stream names a kind by the 16-bit byte sum of its class
// name. Registration order is the order the format dialog lists them.
struct TLxCellKind
{
    QString ClassName;
    QString Caption;
    QString Expla;
    QStringList Formats;
    std::function<TLxReportCell*()> Create;
};
quint16 LxClassNameCode(const char* className);
qint32 LxStyleClassCode(const char* className);
const std::vector<TLxCellKind>& LxCellKinds();
void LxRegisterCellKind(TLxCellKind kind);
const TLxCellKind* LxFindCellKind(quint16 code);
const TLxCellKind* LxFindCellKindByName(const QString& caption);   // case ignored

// ---------------------------------------------------------------------------------------------
class TLxReportLine
{
public:
    TLxReportLine() = default;
    ~TLxReportLine();
    TLxReport* Report = nullptr;
    std::vector<TLxReportCell*> Cells;   // owned
    qint32 Index = 0, ContentHeight = 0, Height = 0, Top = 0;
    TLxRect LineRect;
    // Set by a sub-report cell that put its pages' rows in this line's place; the document
    // removes the line once its calculation ends.
    bool Replaced = false;

    int GetHeight() const { return std::max(Height, ContentHeight); }
    void SetTop(int y);
    TLxRect GetRect();
    void Relayout();
    void Calculate();
    void ClearCells();
    void AddCells(int left, int count, int totalWidth);
    void CopyFrom(const TLxReportLine& src, bool cloneKinds, bool copyContent, bool insertAtSource);
    void LoadFromStream(TLxReader& r);
    void SaveToStream(TLxWriter& w) const;
};

// ---------------------------------------------------------------------------------------------
class TLxPgHeadFoot
{
public:
    bool Shown = false, NotOnFirstPage = false, NotOnLastPage = false, RuleLine = false;
    TLxRichDoc Rich;
    TLxReport* Report = nullptr;

    void Assign(const TLxPgHeadFoot& o);
    void FillPlaceholders(int pageNo, int pageCount);
    void Draw(bool isHeader, QPainter& p, const TLxRect& rc) const;
    void LoadFromStream(TLxReader& r);
    void SaveToStream(TLxWriter& w) const;
};

// ---------------------------------------------------------------------------------------------
// A prepared page: held in memory or in a temporary page file.
class TLxPageStream
{
public:
    static std::unique_ptr<TLxPageStream> InMemory();
    static std::unique_ptr<TLxPageStream> InFile(const QString& path);
    QByteArray Bytes() const;        // raises ELxStreamError when the page file cannot be read
    void SetBytes(const QByteArray& b);
    qint64 Size() const;
    QString FilePath() const { return m_path; }

private:
    QByteArray m_bytes;
    QString m_path;
    qint64 m_size = 0;
};

// ---------------------------------------------------------------------------------------------
class TLxReport
{
public:
    TLxReport();
    virtual ~TLxReport();
    TLxReport(const TLxReport&) = delete;
    TLxReport& operator=(const TLxReport&) = delete;

    enum : quint8 { mfPreparing = 2, mfWorkingCopy = 4, mfPageNumbers = 8 };

    // Fields
    quint8 Version = 8;
    quint8 ModeFlags = 0;
    std::vector<TLxReportLine*> Lines;                    // owned
    std::vector<TLxReport*> SubReports;                   // owned
    TLxReport* ParentReport = nullptr;
    QString PageName = QStringLiteral("主页面");
    qint32 Zoom = 100;
    qint32 PageWidthPx = 0, PageHeightPx = 0;
    qint32 PaperWidth = 2100, PaperHeight = 2970, PaperCode = 9, PaperBin = 0;
    quint8 Orientation = 0;
    qint32 Columns = 1;
    bool AutoPaperHeight = false;
    QString PrinterName;
    bool UseDefaultPrinter = false, AllowPreviewEdit = false;
    qint32 LeftMarginPx = 0, TopMarginPx = 0, RightMarginPx = 0, BottomMarginPx = 0;
    qint32 Margins[4] = {200, 200, 200, 200};
    bool TwoPass = false, AllowPreviewGridResize = true;
    bool CancelPrepare = false, CancelPrint = false;
    TLxPgHeadFoot PageHeader, PageFooter;
    std::vector<std::unique_ptr<TLxPageStream>> Pages;
    QStringList TempFiles;
    std::vector<std::unique_ptr<TLxPgHeadFoot>> PageHeaders, PageFooters;
    TLxParser Parser;
    QString FileName;
    TLxReport* SourceTemplate = nullptr;

    // Events
    std::function<void(TLxReport*)> BeforePrepare, AfterPrepare, BeforePrint, AfterPrint, BeforePreview;
    std::function<void(TLxReport*, int& pageNo)> OnNewPage;
    // Where preparation errors go ("生成报表出错!..."); the message box when not set.
    std::function<void(const QString&)> OnError;

    TLxStyle* Style() const { return m_style.get(); }
    void SetStyle(std::unique_ptr<TLxStyle> s);
    TLxDataList* DataSets() const { return m_dataSets; }
    TLxVariants* Variants() const { return m_variants; }
    // A working copy or sub-report page is given another document's lists (not owned).
    void ShareLists(TLxDataList* ds, TLxVariants* vars);

    void Clear();
    void Assign(const TLxReport& other);

    // Stream (template format). Load is all-or-nothing: a fresh document is read and swapped in
    // only on success; a damaged stream raises ELxStreamError with the offset and leaves this
    // document as it was.
    static quint16 VersionCode(int version);
    static int GetVersionIndex(quint16 code);
    QByteArray SaveToBytes() const;
    void SaveToStream(TLxWriter& w) const;
    void LoadFromBytes(const QByteArray& bytes);
    void LoadFromStream(TLxReader& r);
    // Files are written to a temporary file and renamed; failures raise ELxStreamError.
    void SaveAs(const QString& fileName);
    void LoadFromFile(const QString& fileName);
    void LoadFromBlob(TField* field);
    void SaveToBlob(TField* field) const;

    // Sub-report pages
    int SubReportCount() const { return int(SubReports.size()); }
    TLxReport* SubReport(int index) const;
    void AddSubReport(TLxReport* page);
    void RemoveSubReport(TLxReport* page);
    TLxReport* FindSubReport(const QString& name) const;
    void CollectReports(std::vector<TLxReport*>& list);
    bool SetPageName(const QString& name);
    void SetModeFlags(quint8 flags);

    // Lines and cells
    int LinesHeight(const TLxReportLine* first, const TLxReportLine* last) const;
    TLxReportCell* GetCell(int line, int cell) const;
    void Relayout(int first, int last);
    void Relayout() { Relayout(0, int(Lines.size()) - 1); }
    void CalculateLines(int first, int last);
    void CalculateAll() { CalculateLines(0, int(Lines.size()) - 1); }
    int IndexOfLine(const TLxReportLine* l) const;
    // Line operations (styles and editing): insert copies of lines [first,last] before line
    // `before`; delete lines; take lines out (not freed); put kept lines back.
    void DuplicateLinesBefore(int first, int last, int before);
    void DeleteLines(int first, int last);
    std::vector<TLxReportLine*> TakeLines(int first, int last);
    void InsertLines(int before, std::vector<TLxReportLine*> lines);
    void AppendLines(std::vector<TLxReportLine*> lines) { InsertLines(int(Lines.size()), std::move(lines)); }
    TLxReportLine* AddLine(int cells, int totalWidth);   // a new line at the end
    void AppendColumns(TLxReport& other);

    // Editing operations of the designer and the sheet's commands.
    struct TLxRange { int Left = 0, Top = 0, Right = 0, Bottom = 0; };   // cell index, line index
    void NewTable(int columns, int rows);
    void AppendLine();
    void InsertLine(int index);
    void DuplicateLinesAfter(int first, int last);
    std::vector<TLxReportCell*> DuplicateCells(std::vector<TLxReportCell*> cells, bool before);
    void DeleteCells(std::vector<TLxReportCell*> cells);
    std::vector<TLxReportCell*> CellsInRange(const TLxRange& range, bool skipMerged) const;
    TLxRect RangeRect(const TLxRange& range, int kind) const;
    TLxReportCell* MergeCells(std::vector<TLxReportCell*> cells);
    // Replaces the cell by a new one of the kind (class name) with the same content and merges.
    TLxReportCell* ChangeCellClass(int cellIndex, int lineIndex, const QString& className);

    // Paper
    void SetMargins(const qint32 m[4]);
    void SetPaper(qint32 code, qint32 width, quint8 orientation, qint32 bin, qint32 height);
    void UpdatePixelSizes();
    void FitPaperHeight();
    // The printer wrapper (LxPrinter): choose a printer, apply this document's printer and paper.
    bool SelectPrinter(int oldIndex, int newIndex);
    void ApplyPrinterSettings();
    qint32 PrinterMetrics[12] = {};
    // Prepare, then print every page on the selected printer ("未安装打印机" without one).
    void Print();
    void PrintPages(int first, int last, int copies);
    int AvailableHeight() const { return PageHeightPx - BottomMarginPx; }

    // Parser callbacks
    void GetVariable(const QString& name, QVariant& value);
    void CallFunction(const QString& name, const QString& a1, const QString& a2, const QString& a3, QVariant& value);

    // Preparation and pages
    void Prepare();
    void ClearPages();
    virtual void NewPage();
    int PageCount() const { return int(Pages.size()); }
    // Appends a page (a working copy saved into a new page stream).
    void StorePage(const TLxReport& page);
    // Loads page `index` into `into` (a fresh document).
    void LoadPage(int index, TLxReport& into) const;
    // Paints page `index` onto a painter whose device is a page; the painter is scaled so the
    // page's pixels fill `deviceRect` keeping proportions.
    void PaintPage(int index, QPainter& p, const QRectF& deviceRect) const;
    // Paints this document as one page.
    void PaintSelf(QPainter& p, const TLxPgHeadFoot* header, const TLxPgHeadFoot* footer) const;

private:
    void readBody(TLxReader& r);
    void wire();
    std::unique_ptr<TLxStyle> m_style;
    TLxDataList* m_dataSets = nullptr;
    TLxVariants* m_variants = nullptr;
    std::unique_ptr<TLxDataList> m_ownDataSets;
    std::unique_ptr<TLxVariants> m_ownVariants;
};

// Report functions: name (upper case) -> implementation. Registered by the function unit.
using TLxFunction = std::function<QVariant(TLxReport& report, const QString& a1, const QString& a2, const QString& a3)>;
void LxRegisterFunction(const QString& name, TLxFunction fn);
const TLxFunction* LxFindFunction(const QString& upperName);

// Message boxes of the report tool go through these (a program sets them; tests record them).
extern std::function<void(const QString& caption, const QString& text)> LxShowWarningProc;
extern std::function<void(const QString& caption, const QString& text)> LxShowInfoProc;
void LxShowWarning(const QString& text);
void LxShowInfo(const QString& text);

// Exports of prepared reports by file extension ("xls", "html"): the export library registers
// them (LxRegisterExports in its installer); lxr-render and the preview find them here.
using TLxExportFn = std::function<void(TLxReport& prepared, const QString& fileName)>;
void LxRegisterExporter(const QString& extension, TLxExportFn fn);
const TLxExportFn* LxFindExporter(const QString& extension);
