#pragma once
// The style of a template: the named bands (rows where the report head, page head, detail ...
// start) and the preparation that turns the template into pages. The base holds the bands and the
// services every style's preparation uses.
#include "LxReport.h"

class TLxStyle
{
public:
    explicit TLxStyle(TLxReport* report) : m_report(report) {}
    virtual ~TLxStyle() = default;
    virtual const char* ClassName() const = 0;
    virtual QString Caption() const = 0;

    struct Band
    {
        QString Name;
        TLxReportLine* Line = nullptr;
        qint32* Start = nullptr;
    };

    virtual void UpdateBands();
    virtual void LoadFromStream(TLxReader&, int /*version*/) {}
    virtual void SaveToStream(TLxWriter&) const {}
    virtual void PaintBands(QPainter& p);
    virtual bool DefineBands() { return true; }
    virtual bool CheckBands();
    virtual void Assign(const TLxStyle&) {}
    virtual void Prepare() {}
    virtual std::unique_ptr<TLxStyle> Clone(TLxReport* report) const = 0;

    TLxReport* Report() const { return m_report; }
    void SetReport(TLxReport* r) { m_report = r; }
    const std::vector<Band>& Bands() const { return m_bands; }
    bool AddBand(const QString& name, qint32* start);
    bool FindBand(const QString& name, int& start, int& end);
    bool GetBandLines(const QString& name, TLxReportLine*& first, TLxReportLine*& last);
    void ClearBands() { m_bands.clear(); }
    bool Cancelled() const { return m_report && m_report->CancelPrepare; }

    // The page store: memory, or a temporary page file when the setting says "file".
    std::unique_ptr<TLxPageStream> NewPageStream();

protected:
    TLxReport* m_report;
    std::vector<Band> m_bands;
};

// The registry of styles by class code; the label style answers unknown codes.
struct TLxStyleKind
{
    QString ClassName;
    QString Caption;
    std::function<std::unique_ptr<TLxStyle>(TLxReport*)> Create;
};
void LxRegisterStyle(TLxStyleKind kind);
const std::vector<TLxStyleKind>& LxStyleKinds();
std::unique_ptr<TLxStyle> LxCreateStyle(qint32 code, TLxReport* report);
std::unique_ptr<TLxStyle> LxCreateStyleByName(const QString& className, TLxReport* report);

// Registers the built-in cell kinds, styles and report functions (idempotent). The document
// calls it on first use.
void LxRegisterBuiltins();
