#include "uFormPrint.h"
#include "ClientDataSet.h"
#include "CodePage.h"
#include "LxCells.h"
#include "LxReport.h"
#include "LxStyles.h"
#include "uGridCol.h"
#include "uIniFile.h"
#include "uPrintProcs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uAppServer.h"
#include "Dispatch.h"
#include "uSysHelpers.h"
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <numeric>

namespace {

bool ShowWareInfo = false, ShowWarePhoto = false;

int tagOf(const QWidget* w) { return w->property("Tag").toInt(); }
bool tagExcluded(const QWidget* w)
{
    const int t = tagOf(w);
    return t >= 99 && t <= 999;
}

// Controls that Qt builds inside combo boxes and date edits are parts of those, not controls.
bool isInnerPart(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    return p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
                 w->objectName().startsWith(QLatin1String("qt_")));
}

bool isEdit(const QWidget* w)
{
    return (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
            qobject_cast<const QTextEdit*>(w)) && !isInnerPart(w);
}
bool isDataLabel(const QWidget* w)
{
    const int t = tagOf(w);
    return qobject_cast<const QLabel*>(w) && (t == 88 || t == 113);
}
bool isField(const QWidget* w)
{
    return isEdit(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QDateTimeEdit*>(w) || isDataLabel(w);
}

QString controlText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* d = qobject_cast<const QDateTimeEdit*>(w))
        return d->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (auto* c = qobject_cast<const QCheckBox*>(w))
        return c->isChecked() ? QStringLiteral("√") : QStringLiteral("　");
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    return {};
}

QList<QWidget*> components(const QWidget* form) { return form->findChildren<QWidget*>(); }

bool isNumericKind(TDataTypePro t) { return t == dpInteger || t == dpDecimal || t == dpPrice || t == dpCurrency; }

bool cellBlank(TStringExGridCore* g, int col, int row)
{
    const QString s = g->Cells(col, row).trimmed();
    if (s.isEmpty())
        return true;
    if (col < g->GridCols()->Count() && isNumericKind(g->GridCols()->Items(col)->DataTypePro())) {
        bool ok = false;
        const qlonglong v = s.toLongLong(&ok);
        return !ok || v == 0;
    }
    return false;
}

struct ColField
{
    int Col = 0;
    QString Name;
    TFieldType Type = TFieldType::String;
    int Size = 256;
    bool Linked = false;
};

TFieldType typeOf(const TGridCol* c, const QString& name, int& size)
{
    const TDataTypePro t = c->DataTypePro();
    if (t == dpDecimal || t == dpPrice || t == dpCurrency)
        return TFieldType::Float;
    // Serial and tracing numbers run long: a text of any length.
    size = name.contains(QStringLiteral("序列号")) || name.contains(QStringLiteral("电子监管码")) ? 0 : 256;
    return TFieldType::String;
}

// The grid's own columns as fields, in column order (size columns named by upper caption and position).
QList<ColField> gridFields(TStringExGridCore* g)
{
    QList<ColField> out;
    QHash<QString, int> upperCount;
    int longNo = 0;
    for (int c = std::max(0, g->PrintFixCols); c < g->GridCols()->Count(); ++c) {
        const TGridCol* col = g->GridCols()->Items(c);
        const QString cap = col->GetCaptionText(QString()).trimmed();
        // A system column prints when the user sees it: bills mark columns the program fills
        // (到货数量, 库存数量) as system columns, and only the hidden ones are ids.
        if (cap.isEmpty() || (col->IsSystemID && col->Width <= 0))
            continue;
        ColField f;
        f.Col = c;
        if (col->SaveColCustom) {
            f.Name = cap;
            if (EncodeGbk(cap).size() >= 32) {
                // The first 29 bytes, a whole character never cut.
                QString cut;
                for (const QChar ch : cap) {
                    if (EncodeGbk(cut + ch).size() > 29)
                        break;
                    cut += ch;
                }
                f.Name = cut + QLatin1Char('~') + QString::number(++longNo);
            }
            f.Type = typeOf(col, f.Name, f.Size);
        } else {
            const QString upper = col->GetUpperCaptionText(QString()).trimmed();
            f.Name = upper + QString::number(++upperCount[upper]);
            f.Type = TFieldType::Float;
        }
        out << f;
    }
    return out;
}

double numberOf(const QString& s)
{
    bool ok = false;
    const double v = QString(s).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

QString GetPrintExePath()
{
    QString d = GetExeDir();
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

QString WinPrintFile() { return GetPrintExePath() + QStringLiteral("WinPrint.Dat"); }

TIniStyle WinPrintStyle()
{
    TIniStyle s = TIniStyle::Program();
    s.WriteCodePage = true;
    s.NumericBools = true;
    return s;
}

QWidget* PrintFormOf(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
    return nullptr;
}

QString PrintCaptionKey(const QString& caption)
{
    QString s = caption.trimmed();
    const int cut = int(s.indexOf(QStringLiteral("【")));
    return cut >= 0 ? s.left(cut) : s;
}

QString ReportFolder(QString* error)
{
    const QDir exe(GetPrintExePath());
    for (const QString& e : exe.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (e.compare(QLatin1String("Report"), Qt::CaseInsensitive) == 0)
            return exe.filePath(e) + QLatin1Char('/');
    const QString path = exe.filePath(QStringLiteral("Report"));
    if (!QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("不能创建目录") + QDir::toNativeSeparators(path);
        return {};
    }
    return path + QLatin1Char('/');
}

QString TemplateFileName(const QString& folder, const QString& caption, TFormMode mode, int styleNo, bool shared)
{
    QString key = PrintCaptionKey(caption);
    if (mode == fmBarCode)
        key += QStringLiteral("条码打印");
    const QString name = key + (shared ? QStringLiteral("(模板).APT") : QStringLiteral("(%1).APT").arg(styleNo));
    // A file already there under another letter case is the same template.
    const QDir dir(folder);
    for (const QString& e : dir.entryList(QDir::Files))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return dir.filePath(name);
}

bool IsPrintable(const QWidget* control, const QWidget* form)
{
    const int t = tagOf(control);
    if (t == 102 || t == 112 || t == 113)
        return true;
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (w == form)
            return true;
        if (w->isHidden() || tagExcluded(w))
            return false;
    }
    return true;
}

QString ControlCaption(const QWidget* control, const QWidget* form)
{
    if (auto* c = qobject_cast<const QCheckBox*>(control))
        return c->text();
    const QList<QWidget*> all = components(form);
    for (QWidget* w : all)
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy() == control && tagOf(l) != 1013 && IsPrintable(l, form))
            return l->text();
    const QRect g = control->geometry();
    for (QWidget* w : all) {
        auto* l = qobject_cast<QLabel*>(w);
        if (!l || l == control || tagOf(l) == 1013 || l->parentWidget() != control->parentWidget() || !IsPrintable(l, form))
            continue;
        const QRect lg = l->geometry();
        const int dx = g.left() - lg.left() - lg.width();
        const int dy = g.top() + g.height() / 2 - lg.height() / 2 - lg.top();
        if (dx >= 0 && dx <= 4 && dy >= -1 && dy <= 1)
            return l->text();
    }
    return {};
}

// The main data's field of a control: its caption without blanks. Forms space out short
// captions ("联 系 人") to line them up, and a name with blanks inside cannot be written in a
// cell's expression, so the value would never print.
static QString mainFieldName(const QWidget* control, const QWidget* form)
{
    QString name = ControlCaption(control, form);
    name.removeIf([](QChar c) { return c.isSpace(); });
    return name;
}

std::unique_ptr<TClientDataSet> FormMainData(const QWidget* form, const QString& operatorName)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("主项数据"));
    QVariantList values;
    for (QWidget* w : components(form)) {
        if (!(isField(w) || qobject_cast<QCheckBox*>(w)) || !IsPrintable(w, form))
            continue;
        const QString cap = mainFieldName(w, form);
        if (cap.isEmpty())
            continue;
        ds->AddFieldDef(cap, TFieldType::String, 1000);
        values << controlText(w);
    }
    ds->AddFieldDef(QStringLiteral("操作员"), TFieldType::String, 100);
    values << operatorName;
    ds->CreateDataSet();
    ds->AppendRecord(values);
    ds->First();
    return ds;
}

QString GridHint(const QWidget* grid)
{
    QString h = grid->property("Hint").toString();
    if (h.isEmpty())
        h = grid->toolTip();
    return h.trimmed().isEmpty() ? QStringLiteral("明细数据") : h.trimmed();
}

namespace {

// The ware detail fields: report name, look-up field, size (0: a number, -1: a picture).
struct WareField
{
    QString Name, Source;
    int Size;
};
const QList<WareField>& wareFields()
{
    static const QList<WareField> fields = [] {
        QList<WareField> f{{QStringLiteral("W商品全名"), QStringLiteral("LongName"), 100}, {QStringLiteral("W商品简称"), QStringLiteral("ShortName"), 30},
                           {QStringLiteral("W商品编号"), QStringLiteral("CodeName"), 30}, {QStringLiteral("W英文名称"), QStringLiteral("EnglishName"), 100},
                           {QStringLiteral("W商品规格"), QStringLiteral("Standard"), 120}, {QStringLiteral("W商品型号"), QStringLiteral("WareType"), 120},
                           {QStringLiteral("W商品图号"), QStringLiteral("TrueCode"), 30}, {QStringLiteral("W商品条码"), QStringLiteral("BarCode"), 120},
                           {QStringLiteral("W商品产地"), QStringLiteral("ProducingArea"), 80}, {QStringLiteral("W商品品牌"), QStringLiteral("BrandName"), 30},
                           {QStringLiteral("W商品等级"), QStringLiteral("Levels"), 30}, {QStringLiteral("W基本单位"), QStringLiteral("Unit1"), 8},
                           {QStringLiteral("W辅助单位"), QStringLiteral("Unit2"), 8}, {QStringLiteral("W单位关系"), QStringLiteral("UnitRate1"), 0},
                           {QStringLiteral("W质保期（天）"), QStringLiteral("UsefulLifeDay"), 0}, {QStringLiteral("W零售价（元）"), QStringLiteral("PriceRetail"), 0}};
        for (int i = 1; i <= 6; ++i)
            f << WareField{QStringLiteral("W预设售价%1").arg(i), QStringLiteral("prepPrice%1").arg(i), 0};
        for (int i = 1; i <= 3; ++i)
            f << WareField{QStringLiteral("W会员价%1").arg(i), QStringLiteral("MemberPrice%1").arg(i), 0};
        f << WareField{QStringLiteral("W商品图片"), QStringLiteral("UserImage"), -1} << WareField{QStringLiteral("W商品备注"), QStringLiteral("Memo"), 1000};
        for (int i = 1; i <= 10; ++i)
            f << WareField{QStringLiteral("W自定义%1").arg(i), QStringLiteral("CustomField%1").arg(i), 100};
        return f;
    }();
    return fields;
}

} // namespace

std::unique_ptr<TClientDataSet> GridToDataSet(TStringExGridCore* g, std::unique_ptr<TClientDataSet>* sizeHeader,
                                              const TWareDetails* wares, bool photo)
{
    auto ds = std::make_unique<TClientDataSet>();
    const QList<ColField> own = gridFields(g);
    QList<ColField> linked;
    TStringExGridCore* link = g->LinkGrid();
    if (link && link->PrintFlag == 1)
        for (int c = 0; c < link->GridCols()->Count(); ++c) {
            const TGridCol* col = link->GridCols()->Items(c);
            const QString cap = col->GetCaptionText(QString()).trimmed();
            if (cap.isEmpty() || col->PrintFlag != 1)
                continue;
            ColField f;
            f.Col = c;
            f.Name = cap;
            f.Linked = true;
            f.Type = typeOf(col, cap, f.Size);
            linked << f;
        }
    for (const ColField& f : own + linked)
        ds->AddFieldDef(f.Name, f.Type, f.Type == TFieldType::String ? f.Size : 0);
    if (wares)
        for (const WareField& w : wareFields())
            ds->AddFieldDef(w.Name, w.Size > 0 ? TFieldType::String : w.Size == 0 ? TFieldType::Float : TFieldType::Blob,
                            std::max(0, w.Size));
    // A row's ware: the link grid's first column, when the link grid prints it.
    const bool wareColumn = wares && link && link->PrintFlag == 1 && link->GridCols()->Count() > 1 &&
                            !link->GridCols()->Items(1)->GetCaptionText(QString()).trimmed().isEmpty() &&
                            link->GridCols()->Items(1)->PrintFlag == 1;
    ds->CreateDataSet();
    const int firstCols = std::min(9, g->GridCols()->Count());
    for (int r = 1; r < g->RowCount(); ++r) {
        bool blank = true;
        for (int c = 1; c < firstCols && blank; ++c)
            blank = cellBlank(g, c, r);
        if (blank)
            continue;
        QVariantList values;
        for (const ColField& f : own + linked) {
            const QString s = f.Linked ? link->Cells(f.Col, r) : g->Cells(f.Col, r);
            values << (f.Type == TFieldType::Float ? QVariant(numberOf(s)) : QVariant(s));
        }
        if (wares) {
            QString wareId = wareColumn ? link->Cells(1, r).trimmed() : QString();
            if (wareId.size() >= 2 && wareId.startsWith(QLatin1Char('\'')) && wareId.endsWith(QLatin1Char('\'')))
                wareId = wareId.mid(1, wareId.size() - 2);
            const QVariantMap ware = wares->value(wareId);
            for (const WareField& w : wareFields())
                values << (w.Size < 0 && !photo ? QVariant() : ware.value(w.Source));
        }
        ds->AppendRecord(values);
    }
    ds->First();

    if (sizeHeader) {
        sizeHeader->reset();
        QString upper;
        bool found = false;
        for (int c = std::max(0, g->PrintFixCols); c < g->GridCols()->Count() && !found; ++c)
            if (!g->GridCols()->Items(c)->SaveColCustom) {
                upper = g->GridCols()->Items(c)->GetUpperCaptionText(QString()).trimmed();
                found = true;
            }
        if (found) {
            auto sh = std::make_unique<TClientDataSet>();
            QVariantList values;
            int n = 0;
            for (int c = std::max(0, g->PrintFixCols); c < g->GridCols()->Count(); ++c) {
                const TGridCol* col = g->GridCols()->Items(c);
                if (col->GetUpperCaptionText(QString()).trimmed() != upper)
                    continue;
                const QString text = col->GetCaptionText(QString());
                ++n;
                if (text.trimmed().isEmpty())
                    continue;
                sh->AddFieldDef(upper + QString::number(n), TFieldType::String, 256);
                values << QString(col->Caption2()).replace(QLatin1Char(';'), QLatin1Char('\n'));
            }
            sh->CreateDataSet();
            sh->AppendRecord(values);
            sh->First();
            *sizeHeader = std::move(sh);
        }
    }
    return ds;
}

std::unique_ptr<TClientDataSet> LabelDataWithBarcode(TClientDataSet* labels)
{
    auto out = std::make_unique<TClientDataSet>();
    const QString want = QStringLiteral("商品条码");
    int source = -1;
    bool has = false;
    for (int i = 0; i < labels->FieldCount(); ++i) {
        const QString name = labels->Fields(i)->FieldName();
        has = has || name == want;
        if (source < 0 && name == QStringLiteral("条码"))
            source = i;
    }
    for (int i = 0; i < labels->FieldCount() && source < 0; ++i)
        if (labels->Fields(i)->FieldName().contains(QStringLiteral("条码")))
            source = i;
    for (int i = 0; i < labels->FieldCount(); ++i) {
        const TField* f = labels->Fields(i);
        out->AddFieldDef(f->FieldName(), f->DataType(), f->Size());
    }
    if (!has)
        out->AddFieldDef(want, TFieldType::String, 120);
    out->CreateDataSet();
    if (!labels->Active())
        return out;
    for (labels->First(); !labels->Eof(); labels->Next()) {
        QVariantList values;
        for (int i = 0; i < labels->FieldCount(); ++i)
            values << labels->Fields(i)->Value();
        if (!has)
            values << (source >= 0 ? labels->Fields(source)->Value().toString().trimmed() : QString());
        out->AppendRecord(values);
    }
    labels->First();
    out->First();
    return out;
}

// ---- default templates --------------------------------------------------------------------------

namespace {

const TLxBorder kSolid{1, psSolid, {}, 0};
const TLxBorder kDot{1, psDot, {}, 0};
const TLxBorder kNone{1, psClear, {}, 0};
constexpr qint32 kHeaderFill = 0xD8E0E0;   // red 216, green 224, blue 224 (BGR)
constexpr qint32 kTotalsFill = 0xC8E0E0;   // red 200, green 224, blue 224

TLxLogFont logFont(const QFont& f)
{
    TLxLogFont lf = TLxLogFont::Default();
    lf.SetFaceName(f.family());
    if (f.pointSize() > 0)
        lf.SetPointSize(f.pointSize());
    if (f.bold())
        lf.Weight = 700;
    return lf;
}

TLxLogFont songti9()
{
    TLxLogFont lf = TLxLogFont::Default();
    lf.SetFaceName(QStringLiteral("宋体"));
    lf.SetPointSize(9);
    return lf;
}

TLxReportLine* widthLine(TLxReport& r, const QList<int>& widths)
{
    int total = 0;
    for (int w : widths)
        total += w;
    TLxReportLine* l = r.AddLine(int(widths.size()), std::max(total, 10));
    for (int i = 0; i < widths.size(); ++i)
        l->Cells[size_t(i)]->Width = std::max(10, widths[i]);
    l->Relayout();
    return l;
}

void fill(TLxReportCell* c, const QString& text, const TLxLogFont& font, const TLxBorder& border, quint8 hAlign = 0)
{
    c->Text = text;
    c->SetLogFont(font);
    c->SetBorders(0xF, border);
    c->HAlign = hAlign;
}

struct LayoutItem
{
    QWidget* W;
    QPoint Pos;   // left edge, vertical centre on the form
};

} // namespace

void BuildBarcodeTemplate(TLxReport& report)
{
    report.Clear();
    const qint32 margins[4] = {10, 10, 10, 10};
    report.SetMargins(margins);
    TLxReportLine* l = report.AddLine(1, 178);
    TLxReportCell* c = l->Cells[0];
    fill(c, QStringLiteral("=商品条码打印.商品条码"), songti9(), kNone, 1);
    c->VAlign = 1;
    c->Width = 178;
    l->Height = 82;
    report.Relayout();
    report.ChangeCellClass(0, 0, QStringLiteral("TLxBarC"));
    // One label per record: a list over the label data with the one line as its detail band.
    auto style = std::make_unique<TLxStylerList>(&report);
    style->RptDt = 0;
    style->DataListDt = QStringLiteral("商品条码打印");
    report.SetStyle(std::move(style));
}

namespace {

// The widths of a header row's cells across the printable width: a label as wide as its caption
// needs (six pixels a byte and twelve more, wider when its font needs it), and the field after it
// takes up what the label leaves of an equal share. When that leaves a field too narrow, the
// fields share the room the labels leave; when even the labels do not fit, every cell shrinks in
// proportion, so that no cell runs past the right edge of the page.
QList<int> evenHeaderWidths(const QList<int>& labelWidths, int printable)
{
    const int n = int(labelWidths.size());
    constexpr int kMinField = 36;
    QList<int> w(n, printable / std::max(1, n));
    if (n > 0)
        w.last() += printable - n * (printable / n);
    for (int i = 0; i < n; ++i) {
        if (labelWidths[i] <= 0)
            continue;
        const int diff = w[i] - labelWidths[i];
        w[i] = labelWidths[i];
        if (i + 1 < n)
            w[i + 1] += diff;
        else if (i > 0)
            w[i - 1] += diff;
    }
    bool fits = true;
    for (int i = 0; i < n; ++i)
        fits = fits && w[i] >= (labelWidths[i] > 0 ? labelWidths[i] : kMinField);
    if (fits)
        return w;
    int labels = 0, fields = 0;
    for (int lw : labelWidths)
        lw > 0 ? labels += lw : ++fields;
    const int room = printable - labels;
    if (room >= fields * kMinField) {
        int left = room;
        for (int i = 0, k = 0; i < n; ++i) {
            if (labelWidths[i] > 0) {
                w[i] = labelWidths[i];
                continue;
            }
            ++k;
            w[i] = k == fields ? left : room / fields;
            left -= w[i];
        }
        if (fields == 0 && n > 0)
            w.last() += room;
        return w;
    }
    const double scale = double(printable) / (labels + fields * kMinField);
    int used = 0;
    for (int i = 0; i < n; ++i) {
        w[i] = std::max(10, int((labelWidths[i] > 0 ? labelWidths[i] : kMinField) * scale));
        used += w[i];
    }
    if (n > 0)
        w.last() = std::max(10, w.last() + printable - used);
    return w;
}

// The widths of a row of labels and fields: as evenHeaderWidths, then every field narrower than
// its value (fieldLeast, measured in its font) takes what it lacks from the cells that have room
// above their own least, the roomiest first, so a date or a bill number is never cut while the
// line has the room.
QList<int> headerWidths(const QList<int>& labelWidths, int printable, const QList<int>& fieldLeast)
{
    QList<int> w = evenHeaderWidths(labelWidths, printable);
    const int n = int(w.size());
    auto least = [&](int i) { return labelWidths[i] > 0 ? labelWidths[i] : std::max(36, fieldLeast.value(i)); };
    for (int i = 0; i < n; ++i) {
        int short_ = least(i) - w[i];
        while (short_ > 0) {
            int donor = -1;
            for (int j = 0; j < n; ++j)
                if (j != i && w[j] - least(j) > 0 && (donor < 0 || w[j] - least(j) > w[donor] - least(donor)))
                    donor = j;
            if (donor < 0)
                break;
            const int give = std::min(short_, w[donor] - least(donor));
            w[donor] -= give;
            w[i] += give;
            short_ -= give;
        }
    }
    return w;
}

// Grid column widths fitted to the printable width (never wider; narrow grids keep theirs). A
// column gives up only what it has above its least width (one character of its caption with the
// cell's margins), so a narrowed caption wraps in its cell instead of losing characters; only
// when even the least widths do not fit are they shrunk as well.
QList<int> fitWidths(QList<int> widths, QList<int> least, int printable)
{
    int total = 0, floor = 0;
    for (int i = 0; i < widths.size(); ++i) {
        least[i] = std::min(std::max(12, least.value(i)), widths[i]);
        total += widths[i];
        floor += least[i];
    }
    if (total <= printable || widths.isEmpty())
        return widths;
    if (floor >= printable) {
        least = QList<int>(widths.size(), 12);
        floor = 12 * int(widths.size());
    }
    const double keep = double(printable - floor) / std::max(1, total - floor);
    int used = 0;
    for (int i = 0; i < widths.size(); ++i) {
        widths[i] = std::max(least[i], least[i] + int((widths[i] - least[i]) * keep));
        used += widths[i];
    }
    // What rounding left over (or over-used) goes to the widest column.
    const int widest = int(std::max_element(widths.begin(), widths.end()) - widths.begin());
    widths[widest] = std::max(least[widest], widths[widest] + printable - used);
    return widths;
}

// The printed columns of a grid: its visible columns with their field names, each as wide as
// the grid shows it or as its caption needs in the grid's font (with room for the cell's margins
// and a printed face wider than the screen's), and the least width that still shows one
// character of the caption.
struct PrintedColumns
{
    QList<const TGridCol*> Cols;
    QList<QString> Names;
    QList<int> Widths, Least;
    bool TwoLevel = false;
    int leastTotal() const { return std::accumulate(Least.begin(), Least.end(), 0); }
};

PrintedColumns printedColumns(TStringExGridCore* grid)
{
    PrintedColumns p;
    for (const ColField& f : gridFields(grid)) {
        const TGridCol* col = grid->GridCols()->Items(f.Col);
        if (col->Width <= 0)
            continue;
        p.Cols << col;
        p.Names << f.Name;
        p.Widths << col->Width;
        p.TwoLevel = p.TwoLevel || col->Caption().contains(QLatin1Char('|'));
    }
    const QFontMetrics fm(logFont(grid->Font()).ToQFont());
    for (int i = 0; i < p.Cols.size(); ++i) {
        const QString cap = p.Cols[i]->GetCaptionText(QString()).trimmed();
        p.Widths[i] = std::max(p.Widths[i], int(fm.horizontalAdvance(cap) * 1.15) + 14);
        int ch = 0;
        for (const QChar c : cap)
            ch = std::max(ch, fm.horizontalAdvance(c));
        p.Least << int(ch * 1.15) + 14;
    }
    return p;
}

} // namespace

void BuildFormTemplate(TLxReport& report, QWidget* form, TFormMode mode)
{
    report.Clear();
    const TLxBorder fieldBorder = mode == fmBill ? kSolid : kNone;
    // A list too wide for the upright page even with every column at its least width goes on the
    // page turned across, where it fits: narrower columns would cut their captions.
    {
        const int upright = report.PageWidthPx - report.LeftMarginPx - report.RightMarginPx;
        int widest = 0;
        for (QWidget* w : form->findChildren<QWidget*>())
            if (auto* g = dynamic_cast<TStringExGridCore*>(w); g && !w->objectName().isEmpty() && IsPrintable(w, form))
                widest = std::max(widest, printedColumns(g).leastTotal());
        if (report.Orientation == 0 && report.PageHeightPx > report.PageWidthPx && widest > upright
            && widest <= report.PageHeightPx - report.LeftMarginPx - report.RightMarginPx)
            report.SetPaper(256, report.PaperHeight, 1, -1, report.PaperWidth);
    }
    const int printable = std::max(300, report.PageWidthPx - report.LeftMarginPx - report.RightMarginPx);
    // Line 0: the form's caption as the title, centred over the page.
    {
        TLxReportLine* title = widthLine(report, {printable});
        TLxLogFont tf = TLxLogFont::Default();
        tf.SetFaceName(QStringLiteral("宋体"));
        tf.SetPointSize(16);
        tf.Weight = 700;
        fill(title->Cells[0], PrintCaptionKey(form->windowTitle()), tf, kNone, 1);
        title->Cells[0]->VAlign = 1;
        title->Height = 30;
    }
    std::vector<LayoutItem> items;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool grid = dynamic_cast<TStringExGridCore*>(w) != nullptr;
        if (w->objectName().isEmpty() || !IsPrintable(w, form))
            continue;
        if (!grid && !isField(w) && !(qobject_cast<QLabel*>(w) && !isInnerPart(w)))
            continue;
        const QPoint tl = w->mapTo(form, QPoint(0, 0));
        items.push_back({w, QPoint(tl.x(), tl.y() + w->height() / 2)});
    }
    std::stable_sort(items.begin(), items.end(), [](const LayoutItem& a, const LayoutItem& b) {
        return a.Pos.y() != b.Pos.y() ? a.Pos.y() < b.Pos.y() : a.Pos.x() < b.Pos.x();
    });
    std::vector<std::vector<LayoutItem>> rows;
    for (const LayoutItem& it : items) {
        const bool grid = dynamic_cast<TStringExGridCore*>(it.W) != nullptr;
        if (!rows.empty() && !grid) {
            const LayoutItem& first = rows.back().front();
            // One row by where they stand on the form, whatever panel holds them: a bill's date
            // sits in a frame of its own beside the bill number.
            if (!dynamic_cast<TStringExGridCore*>(first.W) && it.Pos.y() - first.Pos.y() <= 5) {
                rows.back().push_back(it);
                continue;
            }
        }
        rows.push_back({it});
    }
    int lastDataLine = -1;
    QString lastHint;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const LayoutItem& a, const LayoutItem& b) { return a.Pos.x() < b.Pos.x(); });
        auto* grid = dynamic_cast<TStringExGridCore*>(row.front().W);
        if (!grid) {
            QList<int> labelWidths, fieldLeast;
            QStringList texts;
            QList<TLxLogFont> fonts;
            for (const LayoutItem& it : row) {
                if (isField(it.W)) {
                    texts << QStringLiteral("=主项数据.") + mainFieldName(it.W, form);
                    labelWidths << 0;
                    // What the field holds now, in its own font: a date, a bill number (a long memo
                    // asks no more than a third of the line; it wraps).
                    const int value = QFontMetrics(logFont(it.W->font()).ToQFont()).horizontalAdvance(controlText(it.W).simplified()) + 12;
                    fieldLeast << std::min(value, printable / 3);
                } else {
                    const QString cap = qobject_cast<QLabel*>(it.W)->text();
                    texts << cap;
                    // Six pixels a byte fits a 9-point face; a larger label font needs its own width.
                    const int measured = QFontMetrics(logFont(it.W->font()).ToQFont()).horizontalAdvance(cap) + 12;
                    labelWidths << std::max(6 * int(EncodeGbk(cap).size()) + 12, measured);
                    fieldLeast << 0;
                }
                fonts << logFont(it.W->font());
            }
            TLxReportLine* l = widthLine(report, headerWidths(labelWidths, printable, fieldLeast));
            for (int i = 0; i < texts.size(); ++i)
                fill(l->Cells[size_t(i)], texts[i], fonts[i], fieldBorder);
            continue;
        }
        // A grid: header line(s), data line, totals line.
        const QString hint = GridHint(row.front().W);
        PrintedColumns printed = printedColumns(grid);
        const QList<const TGridCol*>& cols = printed.Cols;
        const QList<QString>& names = printed.Names;
        const bool twoLevel = printed.TwoLevel;
        if (cols.isEmpty())
            continue;
        const TLxLogFont gf = logFont(grid->Font());
        const QList<int> widths = fitWidths(printed.Widths, printed.Least, printable);
        QString sizeHead = QStringLiteral("=尺码表头.");
        if (hint == QStringLiteral("明细数据1"))
            sizeHead = QStringLiteral("=尺码表头1.");
        else if (hint == QStringLiteral("明细数据2"))
            sizeHead = QStringLiteral("=尺码表头2.");
        if (twoLevel) {
            TLxReportLine* up = widthLine(report, widths);
            TLxReportLine* low = widthLine(report, widths);
            for (int i = 0; i < cols.size(); ++i) {
                const QString upper = cols[i]->GetUpperCaptionText(QString()).trimmed();
                TLxReportCell* u = up->Cells[size_t(i)];
                TLxReportCell* d = low->Cells[size_t(i)];
                if (upper.isEmpty()) {
                    fill(u, cols[i]->GetCaptionText(QString()), gf, kSolid, 1);
                    u->SetBorder(3, mode == fmBill ? kDot : kSolid);
                    fill(d, QString(), gf, kSolid);
                    u->BackColor = d->BackColor = kHeaderFill;
                    report.MergeCells({u, d});
                    continue;
                }
                fill(u, upper, gf, kSolid, 1);
                u->BackColor = kHeaderFill;
                const QString low2 = cols[i]->SaveColCustom ? QString(cols[i]->Caption2()).replace(QLatin1Char(';'), QLatin1Char('\n'))
                                                            : sizeHead + names[i];
                fill(d, low2, gf, kSolid);
                d->VAlign = 0;
                d->BackColor = kHeaderFill;
            }
            // Neighbours under one upper caption share one cell.
            for (int i = 0; i < cols.size();) {
                const QString upper = cols[i]->GetUpperCaptionText(QString()).trimmed();
                int j = i + 1;
                while (!upper.isEmpty() && j < cols.size() && cols[j]->GetUpperCaptionText(QString()).trimmed() == upper)
                    ++j;
                if (j - i > 1) {
                    std::vector<TLxReportCell*> cells;
                    for (int k = i; k < j; ++k)
                        cells.push_back(up->Cells[size_t(k)]);
                    report.MergeCells(cells);
                }
                i = j;
            }
        } else {
            TLxReportLine* head = widthLine(report, widths);
            for (int i = 0; i < cols.size(); ++i) {
                fill(head->Cells[size_t(i)], cols[i]->GetCaptionText(QString()), gf, kSolid);
                head->Cells[size_t(i)]->BackColor = kHeaderFill;
            }
        }
        TLxReportLine* data = widthLine(report, widths);
        lastDataLine = int(report.Lines.size()) - 1;
        lastHint = hint;
        for (int i = 0; i < cols.size(); ++i) {
            TLxReportCell* c = data->Cells[size_t(i)];
            fill(c, QLatin1Char('=') + hint + QLatin1Char('.') + names[i], gf, mode == fmBill ? kDot : kSolid);
        }
        data->Cells.front()->SetBorder(0, kSolid);
        data->Cells.back()->SetBorder(2, kSolid);
        if (grid->DrawFooter()) {
            TLxReportLine* tot = widthLine(report, widths);
            for (int i = 0; i < cols.size(); ++i) {
                TLxReportCell* c = tot->Cells[size_t(i)];
                const TDataTypePro t = cols[i]->DataTypePro();
                fill(c, t == dpDecimal || t == dpCurrency ? QStringLiteral("=sum(%1,%1.%2)").arg(hint, names[i]) : QString(), gf, kSolid);
                c->BackColor = kTotalsFill;
            }
            tot->Cells.front()->Text = QStringLiteral("合　计");
            tot->Cells.front()->HAlign = 1;
        }
    }
    // The page line: "第 n 页　共 m 页" at the right.
    const int pageWidth = printable;
    TLxReportLine* rule = widthLine(report, {pageWidth});
    fill(rule->Cells[0], QString(), songti9(), kNone);
    rule->Cells[0]->SetBorder(1, kSolid);
    TLxReportLine* page = widthLine(report, {pageWidth - 156, 24, 30, 48, 30, 24});
    const QStringList pageTexts{QString(), QStringLiteral("第"), QStringLiteral("=页码#"), QStringLiteral("页　共"),
                                QStringLiteral("=总页数#"), QStringLiteral("页")};
    for (int i = 0; i < pageTexts.size(); ++i)
        fill(page->Cells[size_t(i)], pageTexts[i], songti9(), kNone, i == 2 || i == 4 ? 1 : 0);
    // Every line as high as its texts need: a caption wrapped in a narrow column shows whole.
    // A plain text is its own value (an expression gets its value when the report is prepared).
    for (TLxReportLine* l : report.Lines)
        for (TLxReportCell* c : l->Cells) {
            if (!c->Text.startsWith(QLatin1Char('=')))
                c->SetText(c->Text);
            c->CalcHeight();
        }
    report.Relayout();
    // A form without a grid has no detail list to run over: it prints once, as an info form does.
    if (mode == fmInfo || lastDataLine < 0) {
        report.SetStyle(std::make_unique<TLxStyleLabel>(&report));
    } else {
        auto style = std::make_unique<TLxStylerList>(&report);
        style->PageHead = 0;
        if (lastDataLine >= 0) {
            style->RptDt = lastDataLine;
            style->RptFoot = lastDataLine + 1;
        }
        style->DataListDt = lastHint.isEmpty() ? QStringLiteral("明细数据") : lastHint;
        report.SetStyle(std::move(style));
    }
    report.TwoPass = true;
}

bool WinPrintFileUsable(bool report)
{
    QFile f(WinPrintFile());
    if (!f.exists())
        return true;
    bool usable = f.open(QIODevice::ReadOnly);
    if (usable) {
        const QByteArray bytes = f.read(1 << 20);
        // A settings file is text: control bytes mean it is something else (or was cut off
        // mid-write), and a text with no section at all holds no settings either.
        for (char ch : bytes)
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\r' && ch != '\n') {
                usable = false;
                break;
            }
        if (usable && !bytes.trimmed().isEmpty())
            usable = !TIniFile(WinPrintFile(), WinPrintStyle()).ReadSections().isEmpty();
    }
    if (!usable && report)
        ShowMsg(QStringLiteral("错误"),
                QStringLiteral("打印设置文件已损坏，不能读取：%1\n请修复或删除该文件后再打印。").arg(QDir::toNativeSeparators(WinPrintFile())),
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    return usable;
}

// ---- one run ------------------------------------------------------------------------------------

namespace {

class TFormPrintClass
{
public:
    QWidget* Form = nullptr;
    unsigned char Action = paPrint;
    TFormMode Mode = fmQuery;
    int StyleNo = 1;
    TSocketConnection* Connection = nullptr;
    TPrintIDInfo ID;
    QList<TPrintDataSet> DataSets;

    bool Execute();

private:
    void readPrintSettings();
    void bindDataSets();
    void loadServerDataSets(TLxDataList* list);
    TClientDataSet* newSet(const QString& name, const QList<std::pair<QString, int>>& fields);
    bool designReport(bool show);
    QString caption() const { return Form->windowTitle(); }
    TLxReport m_report;
    QString m_folder;
    std::vector<std::unique_ptr<TClientDataSet>> m_own;
};

void TFormPrintClass::readPrintSettings()
{
    if (!QFile::exists(WinPrintFile()))
        return;
    const TIniFile ini(WinPrintFile(), WinPrintStyle());
    const QString sec = QStringLiteral("打印公用设置");
    ShowWareInfo = ini.ReadBool(sec, QStringLiteral("BillShowWareInfo"), false) && !ID.WareIDList.isEmpty();
    ShowWarePhoto = ini.ReadBool(sec, QStringLiteral("BillShowWarePhoto"), false) && !ID.WareIDList.isEmpty();
}

void TFormPrintClass::bindDataSets()
{
    TLxDataList* list = m_report.DataSets();
    m_own.push_back(FormMainData(Form, ID.OperatorName));
    list->AddDataSet(QStringLiteral("主项数据"), m_own.back().get());
    if (Connection)
        loadServerDataSets(list);
    // Ware details: fetched once with one call and looked up by id for each row.
    TWareDetails wares;
    const bool withWares = ShowWareInfo && Connection;
    if (withWares) {
        int result = -1;
        try {
            TAppServerIntf intf;
            intf.Connection = Connection;
            QString ids = ID.WareIDList;
            const QString op = GetOperatorID().isEmpty() ? QStringLiteral("00000") : GetOperatorID();
            intf.Invoke(disp::PrintQueryBasicInfo, op, QStringLiteral("00000"), QStringLiteral("P"), Var(ids), Var(result));
            if (result >= 0) {
                TClientDataSet rows;
                rows.RemoteServer = Connection;
                rows.ProviderName = QStringLiteral("BasicProvider");
                rows.Open();
                for (rows.First(); !rows.Eof(); rows.Next()) {
                    QVariantMap m;
                    for (int i = 0; i < rows.FieldCount(); ++i)
                        m.insert(rows.Fields(i)->FieldName(), rows.Fields(i)->Value());
                    wares.insert(m.value(QStringLiteral("SelfID")).toString(), m);
                }
            }
        } catch (const std::exception&) {
            // The server could not be asked: the ware details stay empty and the form still prints.
            result = 0;
        }
        // The server refuses an id list it cannot read: printing without the details the user
        // asked for would look like a good print, so nothing prints.
        if (result < 0)
            throw std::runtime_error(QStringLiteral("商品编号列表有误，不能读取商品资料：%1").arg(ID.WareIDList.left(200)).toStdString());
    }
    if (Mode != fmBarCode)
        for (QWidget* w : Form->findChildren<QWidget*>()) {
            auto* grid = dynamic_cast<TStringExGridCore*>(w);
            if (!grid || w->objectName().isEmpty() || !IsPrintable(w, Form))
                continue;
            const QString hint = GridHint(w);
            std::unique_ptr<TClientDataSet> head;
            m_own.push_back(GridToDataSet(grid, &head, ShowWareInfo ? &wares : nullptr, ShowWarePhoto));
            list->AddDataSet(hint, m_own.back().get());
            if (head) {
                const QString name = hint == QStringLiteral("明细数据1")   ? QStringLiteral("尺码表头1")
                                     : hint == QStringLiteral("明细数据2") ? QStringLiteral("尺码表头2")
                                                                           : QStringLiteral("尺码表头");
                m_own.push_back(std::move(head));
                list->AddDataSet(name, m_own.back().get());
            }
        }
    for (const TPrintDataSet& p : DataSets)
        if (p.DataSet)
            list->AddDataSet(p.TableName, p.DataSet);
}

// A local data set of text fields (size > 0) and float fields (size 0), owned by the run.
TClientDataSet* TFormPrintClass::newSet(const QString& name, const QList<std::pair<QString, int>>& fields)
{
    m_own.push_back(std::make_unique<TClientDataSet>(nullptr, name));
    TClientDataSet* ds = m_own.back().get();
    for (const auto& [field, size] : fields)
        ds->AddFieldDef(field, size > 0 ? TFieldType::String : TFieldType::Float, size);
    ds->CreateDataSet();
    return ds;
}

// The company's values, the client's and the employee's rows, each under its report name. The
// look-ups run as the session's operator; a call that fails leaves its values empty.
void TFormPrintClass::loadServerDataSets(TLxDataList* list)
{
    TAppServerIntf intf;
    intf.Connection = Connection;
    const QString op = GetOperatorID().isEmpty() ? QStringLiteral("00000") : GetOperatorID();

    TClientDataSet* co = newSet(QStringLiteral("公司信息"), {{QStringLiteral("公司简名"), 100}, {QStringLiteral("公司全名"), 200},
                                                         {QStringLiteral("电话号码"), 100}, {QStringLiteral("传真号码"), 100},
                                                         {QStringLiteral("公司税号"), 100}, {QStringLiteral("开户银行"), 100},
                                                         {QStringLiteral("公司地址"), 200}});
    QVariantList values;
    for (const char* key : {"CO_ShortName", "CO_LongName", "CO_Telephone", "CO_Faxes", "CO_TaxNumber", "CO_OpenBank", "CO_Address"}) {
        QString name = QString::fromLatin1(key);
        QVariant value;
        try {
            intf.Invoke(disp::GetSystemValue, Var(name), Var(value));
        } catch (const std::exception&) {
            value = QString();
        }
        values << value.toString();
    }
    co->AppendRecord(values);
    co->First();
    list->AddDataSet(QStringLiteral("公司信息"), co);

    // One row of kind B or E fetched from the look-up provider; empty when there is none.
    auto fetchOne = [&](const QString& kind, QString id) -> std::unique_ptr<TClientDataSet> {
        int result = -1;
        try {
            intf.Invoke(disp::QuerySingleBasicInfo, op, QString(), kind, Var(id), Var(result));
            if (result < 0)
                return nullptr;
            auto rows = std::make_unique<TClientDataSet>();
            rows->RemoteServer = Connection;
            rows->ProviderName = QStringLiteral("BasicProvider");
            rows->Open();
            if (rows->IsEmpty())
                return nullptr;
            rows->First();
            return rows;
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    auto text = [](TClientDataSet* r, const char* f) {
        TField* field = r->FindField(QString::fromLatin1(f));
        return field ? field->Value().toString() : QString();
    };
    if (!ID.ClientID.isEmpty()) {
        TClientDataSet* b = newSet(QStringLiteral("单位信息"),
            {{QStringLiteral("单位编号"), 100}, {QStringLiteral("单位全名"), 200}, {QStringLiteral("单位简名"), 100},
             {QStringLiteral("联系人"), 100}, {QStringLiteral("单位电话"), 100}, {QStringLiteral("移动电话"), 100},
             {QStringLiteral("单位传真"), 100}, {QStringLiteral("单位邮编"), 100}, {QStringLiteral("地区"), 100},
             {QStringLiteral("税号"), 100}, {QStringLiteral("电子邮件"), 100}, {QStringLiteral("主页"), 100},
             {QStringLiteral("开户行及帐号"), 100}, {QStringLiteral("单位地址"), 200}, {QStringLiteral("单位备注"), 100},
             {QStringLiteral("应收款"), 0}, {QStringLiteral("应付款"), 0}, {QStringLiteral("应收应付"), 0}});
        if (auto r = fetchOne(QStringLiteral("B"), ID.ClientID)) {
            QVariantList v;
            for (const char* f : {"CodeName", "LongName", "ShortName", "Linkman", "Telephone", "MovePhone", "Faxes", "Postalcode",
                                  "AreaName", "TaxNumber", "EMail", "HTTP", "BankACount", "Address", "Memo"})
                v << text(r.get(), f);
            const TField* rec = r->FindField(QStringLiteral("ReceiveSumTo"));
            const TField* pay = r->FindField(QStringLiteral("PayableSumTo"));
            const QVariant rv = rec ? rec->Value() : QVariant(), pv = pay ? pay->Value() : QVariant();
            v << (rv.isNull() ? QVariant() : QVariant(rv.toDouble())) << (pv.isNull() ? QVariant() : QVariant(pv.toDouble()))
              << (rv.isNull() || pv.isNull() ? QVariant() : QVariant(rv.toDouble() - pv.toDouble()));
            b->AppendRecord(v);
        }
        b->First();
        list->AddDataSet(QStringLiteral("单位信息"), b);
    }
    if (!ID.PersonID.isEmpty()) {
        TClientDataSet* e = newSet(QStringLiteral("职员信息"),
            {{QStringLiteral("职员全名"), 100}, {QStringLiteral("职员编号"), 100}, {QStringLiteral("性别"), 10},
             {QStringLiteral("学历"), 100}, {QStringLiteral("入职日期"), 100}, {QStringLiteral("出生日期"), 100},
             {QStringLiteral("所属部门"), 100}, {QStringLiteral("提成比率"), 0}, {QStringLiteral("联系电话"), 100},
             {QStringLiteral("移动电话"), 100}, {QStringLiteral("电子邮件"), 100}, {QStringLiteral("身份证号"), 100},
             {QStringLiteral("联系地址"), 200}, {QStringLiteral("备注"), 256}});
        if (auto r = fetchOne(QStringLiteral("E"), ID.PersonID)) {
            QVariantList v;
            for (const char* f : {"LongName", "CodeName", "Sex", "Learning", "WorkDate", "Birthday", "BranchName"})
                v << text(r.get(), f);
            v << r->FieldValues(QStringLiteral("SaleBounty")).toDouble();
            for (const char* f : {"Telephone", "MovePhone", "EMail", "IdentityNumber", "Address", "Memo"})
                v << text(r.get(), f);
            e->AppendRecord(v);
        }
        e->First();
        list->AddDataSet(QStringLiteral("职员信息"), e);
    }
}

// Puts the style's template, else the shared one, else a generated one into the report; shows
// the designer when asked. False when a template could not be read (the message was shown).
bool TFormPrintClass::designReport(bool show)
{
    const QString own = TemplateFileName(m_folder, caption(), Mode, StyleNo, false);
    const QString shared = TemplateFileName(m_folder, caption(), Mode, StyleNo, true);
    try {
        if (QFile::exists(own)) {
            m_report.LoadFromFile(own);
        } else if (QFile::exists(shared)) {
            m_report.LoadFromFile(shared);
            m_report.FileName = own;
        } else {
            if (Mode == fmBarCode)
                BuildBarcodeTemplate(m_report);
            else
                BuildFormTemplate(m_report, Form, Mode);
            m_report.FileName = own;
        }
    } catch (const std::exception& e) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("打印样式文件已损坏，不能读取：") + QDir::toNativeSeparators(own) + QLatin1Char('\n') +
                    QString::fromUtf8(e.what()), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    if (!show)
        return true;
    if (!DesignReportProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("报表设计器暂不可用。"), QStringLiteral("myok"));
        return false;
    }
    return DesignReportProc(m_report.FileName, &m_report, Form);
}

// A form printed before it was ever shown (the print server opens a bill, prints it and closes
// it) has not been laid out: every control would stand at the top left corner. Its layouts are
// run top down, as showing it would, so positions and sizes are the ones the user sees.
void layOutUnshown(QWidget* form)
{
    if (form->isVisible())
        return;
    form->ensurePolished();
    if (form->layout())
        form->layout()->activate();
    for (QWidget* w : form->findChildren<QWidget*>())
        if (w->layout())
            w->layout()->activate();
}

bool TFormPrintClass::Execute()
{
    if (!WinPrintFileUsable())
        return false;
    layOutUnshown(Form);
    readPrintSettings();
    QString error;
    m_folder = ReportFolder(&error);
    if (m_folder.isEmpty()) {
        ShowMsg(QStringLiteral("错误"), error, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    if (Action == paRestore) {
        const QString own = TemplateFileName(m_folder, caption(), Mode, StyleNo, false);
        if (!QFile::exists(own) || QFile::remove(own))
            ShowMsg(QStringLiteral("提示"), QStringLiteral("成功恢复默认打印样式！"), QStringLiteral("myok"));
        return false;
    }
    try {
        bindDataSets();
    } catch (const std::exception& e) {
        ShowMsg(QStringLiteral("错误"), QString::fromUtf8(e.what()), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    if (Action == paDesign) {
        designReport(true);
        return false;
    }
    if (!designReport(false))
        return false;
    // A job finished when pages reached a printer or a file, from the print command or from the
    // preview's own print buttons; a preview closed without printing is no print (the print
    // server prints only bills never printed). The engine says why when no page went out.
    bool printed = false;
    m_report.AfterPrint = [&printed](TLxReport*) { printed = true; };
    if (Action == paPreview) {
        if (!PreviewReportProc) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("打印预览暂不可用。"), QStringLiteral("myok"));
            return false;
        }
        PreviewReportProc(m_report, Form);
        return printed;
    }
    try {
        m_report.Print();
    } catch (const std::exception& e) {
        ShowMsg(QStringLiteral("错误"), QString::fromUtf8(e.what()), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    return printed;
}

} // namespace

bool PrintFormReport(QWidget* form, unsigned char action, int styleNo, const QList<TPrintDataSet>& dataSets,
                     const TPrintIDInfo& idInfo, TSocketConnection* connection, TFormMode mode)
{
    if (!form)
        return false;
    TFormPrintClass run;
    run.Form = form;
    run.Action = action;
    run.StyleNo = styleNo;
    run.DataSets = dataSets;
    run.ID = idInfo;
    run.Connection = connection;
    run.Mode = mode;
    return run.Execute();
}
