#pragma once
// The report cell kinds beyond the plain cell: numbers, dates and times, rich text, pictures,
// barcodes, charts, the account-book money grid, sub-reports and OLE objects. Each keeps the
// plain cell's frame in the template stream and adds its own data after it.
#include "LxReport.h"
#include <QDateTime>
#include <QImage>
#include <functional>

class TLxNumeric : public TLxReportCell
{
public:
    const char* ClassName() const override { return "TLxNumeric"; }
    TLxReportCell* NewOfSameKind() const override { return new TLxNumeric; }
    void ReadData(TLxReader& r, int) override { Value = r.ReadDouble(); }
    void WriteData(TLxWriter& w) const override { w.WriteDouble(Value); }
    void SetValue(const QVariant& v) override;
    void SetText(const QString& text) override;
    void SetAsFloat(double x) override;
    QVariant GetValue() const override { return Value; }
    QString GetText() const override { return lxvar::FloatToStr(Value); }
    double GetAsFloat() const override { return Value; }
    QString GetDisplayText() const override;
    void Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly) override;
    double Value = 0;

protected:
    void setNumber(double x);
};

class TLxDateTime : public TLxNumeric
{
public:
    const char* ClassName() const override { return "TLxDateTime"; }
    TLxReportCell* NewOfSameKind() const override { return new TLxDateTime; }
    void SetText(const QString& text) override;
    void SetAsDateTime(double x) override { SetValue(lxvar::FloatToDateTime(x)); }
    double GetAsDateTime() const override { return Value; }
    QString GetText() const override;
    QString GetDisplayText() const override;
};

class TLxRichText : public TLxReportCell
{
public:
    const char* ClassName() const override { return "TLxRichText"; }
    TLxReportCell* NewOfSameKind() const override { return new TLxRichText; }
    void ReadData(TLxReader& r, int) override;
    void WriteData(TLxWriter& w) const override;
    void Paint(QPainter& p) override { DrawContent(CellRect, p); }
    void DrawContent(const TLxRect& rc, QPainter& p) override;
    void Clear() override;
    void Calculate() override;
    void Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly) override;
    TLxRichDoc Rich;
};

class TLxPicture : public TLxReportCell
{
public:
    const char* ClassName() const override { return "TLxPicture"; }
    TLxReportCell* NewOfSameKind() const override { return new TLxPicture; }
    void ReadData(TLxReader& r, int version) override;
    void WriteData(TLxWriter& w) const override;
    void Paint(QPainter& p) override { DrawContent(CellRect, p); }
    void DrawContent(const TLxRect& rc, QPainter& p) override;
    void Clear() override;
    void Calculate() override;
    void Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly) override;
    bool LoadFromFile(const QString& fileName);
    void LoadFromBytes(const QByteArray& bytes, const QString& kind);

    bool Stretch = true, Proportional = false;
    QString PictureKind = QStringLiteral("jpg");
    // The graphic as stored: its class name and its bytes (drawn through `Image`).
    QString GraphicClass;
    QByteArray GraphicData;
    QImage Image;

private:
    void decode();
    qint32 m_metaCount = 0;
    QByteArray m_svg;   // a metafile as SVG
    QSize m_svgSize;
};

class TLxBarC : public TLxReportCell
{
public:
    const char* ClassName() const override { return "TLxBarC"; }
    TLxReportCell* NewOfSameKind() const override { return new TLxBarC; }
    void ReadData(TLxReader& r, int version) override;
    void WriteData(TLxWriter& w) const override;
    void Paint(QPainter& p) override { DrawContent(CellRect, p); }
    void DrawContent(const TLxRect& rc, QPainter& p) override;
    void Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly) override;
    quint8 BarcodeType = 3;
    bool ShowText = true, CheckSum = false, LockWidth = true;
    double Angle = 0;
    // The high bytes of the stored type, kept so the file reads back the same.
    qint32 TypeHigh = 0;
};

class TLxChart : public TLxReportCell
{
public:
    const char* ClassName() const override { return "TLxChart"; }
    TLxReportCell* NewOfSameKind() const override { return new TLxChart; }
    void ReadData(TLxReader& r, int version) override;
    void WriteData(TLxWriter& w) const override;
    void Paint(QPainter& p) override { DrawContent(CellRect, p); }
    void DrawContent(const TLxRect& rc, QPainter& p) override;
    void Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly) override;
    void Calculate() override;
    // Feeds DataLines to the chart library and renews ChartPicture; false when the data cannot
    // be charted (or no chart library is linked in).
    bool BuildChart();
    // The number in a text: the digits and what lies between them, keeping a leading minus sign.
    static double ParseNumber(const QString& text);
    // The N largest values (by value, equal label/value pairs once), then the other slice.
    static void ReduceTopN(QStringList& labels, QStringList& values, int n, const QString& otherLabel);

    QByteArray ChartPicture;   // the stored metafile
    QByteArray Options = defaultOptions();
    QString TableName, LabelExpr, ValueExpr, OtherLabel;
    QStringList DataLines;     // line 0 labels (or series names), then values; items end with ";"

    quint8 ChartType() const { return quint8(Options[0]); }
    bool View3D() const { return Options[1] != 0; }
    bool SingleSeries() const { return Options[2] != 0; }
    bool ShowLegend() const { return Options[3] != 0; }
    bool ShowAxis() const { return Options[4] != 0; }
    bool ShowMarks() const { return Options[5] != 0; }
    bool MultiColor() const { return Options[6] != 0; }
    quint8 MarkStyle() const { return quint8(Options[7]); }
    qint32 TopCount() const;
    void SetOption(int offset, quint8 v) { Options[offset] = char(v); }
    void SetTopCount(qint32 n);

private:
    static QByteArray defaultOptions();
};

// Draws a chart cell's data into an image of the given size (set by the chart library).
using TLxChartRenderer = std::function<QImage(const TLxChart& cell, const QStringList& labels,
                                              const QList<QStringList>& series, const QStringList& names, QSize size)>;
extern TLxChartRenderer LxChartRenderer;

class TLxMoney : public TLxReportCell
{
public:
    const char* ClassName() const override { return "TLxMoney"; }
    TLxReportCell* NewOfSameKind() const override { return new TLxMoney; }
    void ReadData(TLxReader& r, int version) override;
    void WriteData(TLxWriter& w) const override;
    void Paint(QPainter& p) override { DrawContent(CellRect, p); }
    void DrawContent(const TLxRect& rc, QPainter& p) override;
    void Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly) override;
    QString CurrencySymbol = QStringLiteral("￥");
    qint32 Decimals = 2;
    qint32 DecimalColor = 0x0000FF;
    qint32 Columns = 12;
    quint8 ShowHeader = 1;
    qint32 KilobitColor = 0;
    qint32 GridLineWidth = 1;          // not stored
    qint32 GridColor = 0xC0C0C0;       // not stored
};

// The painter of money cells: ruled digit columns, the digits right-aligned with the last
// decimal in the rightmost column, or the columns' unit names.
class TLxMoneyObject
{
public:
    static constexpr qint32 NoColor = 0x1FFFFFFF;
    QString Text, Symbol = QStringLiteral("￥");
    bool HeaderMode = false;
    int Columns = 12, Decimals = 2, LineWidth = 1;
    qint32 DecimalColor = 0x0000FF, KilobitColor = 0, GridColor = 0xC0C0C0;
    QFont Font;
    int ColumnWidth = 0, Remainder = 0;

    void Draw(QPainter& p, const TLxRect& rc);
    void DrawGridLines(QPainter& p, const TLxRect& rc);
    // The characters put in each column (index = column), as drawn.
    QStringList DrawDigits(QPainter* p, const QString& text, const TLxRect& rc);
    QStringList DrawHeader(QPainter* p, const TLxRect& rc);
};

class TLxSubReport : public TLxReportCell
{
public:
    const char* ClassName() const override { return "TLxSubReport"; }
    TLxReportCell* NewOfSameKind() const override { return new TLxSubReport; }
    void ReadData(TLxReader& r, int) override { SubReportName = r.ReadString(); }
    void WriteData(TLxWriter& w) const override { w.WriteString(SubReportName); }
    void Paint(QPainter&) override {}
    void Clear() override { TLxReportCell::Clear(); SubReportName.clear(); }
    void Calculate() override;
    void Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly) override;
    QString SubReportName;
};

// OLE objects are kept as their stored bytes and drawn as nothing.
class TLxOLE : public TLxReportCell
{
public:
    const char* ClassName() const override { return "TLxOLE"; }
    TLxReportCell* NewOfSameKind() const override { return new TLxOLE; }
    void ReadData(TLxReader& r, int version) override;
    void WriteData(TLxWriter& w) const override;
    void Paint(QPainter&) override {}
    void Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly) override;
    quint8 SizeMode = 0, PrintType = 0;
    qint32 DrawAspect = 1;
    QByteArray Storage;   // empty: no object
    bool HasObject = false;
};

void LxRegisterCellKinds();
// The display formats of numbers and dates ("0.00", ",0.##", "YYYY-MM-DD HH:MM:SS" ...).
QString LxFormatFloat(const QString& format, double v);
QString LxFormatDateTime(const QString& format, const QDateTime& dt);
