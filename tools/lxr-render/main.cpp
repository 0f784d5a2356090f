// lxr-render TEMPLATE DATA.json OUT.{pdf,png,lxr,xls,html}
//
// DATA.json: {"lists": {"明细": {"fields": [{"name": "编号", "type": "integer", "label": "编号"}, ...],
//                                 "rows": [[1, "a", 2.5], ...]}},
//             "variables": {"单位": "某公司"}}
// Field types: string, integer, float, boolean, datetime ("yyyy-MM-dd HH:mm:ss"), blob (base64).
// A PNG output writes page 1 to OUT.png and page n to OUT-n.png.
#include "LxChartRenderer.h"
#include "LxLxr.h"
#include "LxPrinter.h"
#include "LxSettings.h"
#include <QFileInfo>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#ifdef LXR_HAVE_EXPORT
// Declared by hand under the same macro as its call in main, so a build without LXR_HAVE_EXPORT
// needs no definition of it at link time.
void LxRegisterExports();
#endif

namespace {

// Returns 1 so that main can print a message and end with exit code 1 in a single return
// statement. Messages go to stderr, which leaves stdout to the closing page count.
int fail(const QString& text)
{
    std::fprintf(stderr, "lxr-render: %s\n", text.toUtf8().constData());
    return 1;
}

// The match is exact and case-sensitive. A missing type arrives as an empty string and, like an
// unknown word or "Integer" with a capital, falls through to String.
TFieldType fieldType(const QString& t)
{
    if (t == QLatin1String("integer")) return TFieldType::Integer;
    if (t == QLatin1String("float")) return TFieldType::Float;
    if (t == QLatin1String("boolean")) return TFieldType::Boolean;
    if (t == QLatin1String("datetime")) return TFieldType::DateTime;
    if (t == QLatin1String("blob")) return TFieldType::Blob;
    return TFieldType::String;
}

// Turns one JSON value into what the column type calls for. Null becomes an empty QVariant, so it
// stays distinct from 0, false or an empty text. Integers pass through double: 2.9 is cut to 2,
// and whole numbers stay exact up to 2^53.
QVariant cellValue(const QJsonValue& v, TFieldType t)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    switch (t) {
    case TFieldType::Integer: return qint64(v.toDouble());
    case TFieldType::Float: return v.toDouble();
    case TFieldType::Boolean: return v.toBool();
    // A date without a time is accepted as midnight: "2024-03-05" fails the long format and
    // becomes 2024-03-05 00:00:00. Text that fits neither format gives an invalid date-time, not
    // an error.
    case TFieldType::DateTime: return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()
                                          ? QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                          : QDateTime(QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    case TFieldType::Blob: return QByteArray::fromBase64(v.toString().toLatin1());
    // Lets a text column hold bare JSON numbers or booleans: 12 is stored as "12".
    default: return v.isString() ? v.toString() : v.toVariant().toString();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before QApplication is constructed, which is when Qt picks its platform
    // plugin. A value already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: lxr-render TEMPLATE DATA.json OUT.{pdf,png,lxr,xls,html}"));
    const QString tmplFile = args[1], dataFile = args[2], out = args[3];
    // Lower-cased so that bill.PDF takes the pdf branch. Only the part after the last dot counts.
    const QString ext = QFileInfo(out).suffix().toLower();
    // Checked before any work: every writer below needs the folder, and a run that prepares a
    // long report only to fail at the end helps nobody.
    if (!QFileInfo(QFileInfo(out).absolutePath()).isDir())
        return fail(QStringLiteral("the output folder %1 does not exist").arg(QFileInfo(out).absolutePath()));
#ifdef LXR_HAVE_EXPORT
    LxRegisterExports();
#endif
    LxClearTempPages();
    LxInstallChartRenderer();

    QFile df(dataFile);
    if (!df.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1").arg(dataFile));
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(df.readAll(), &perr);
    // A top-level array parses but is refused too, because lists and variables are looked up by
    // key.
    if (doc.isNull() || !doc.isObject())
        return fail(QStringLiteral("%1: %2 (offset %3)").arg(dataFile, perr.errorString()).arg(perr.offset));

    TLxReport report;
    try {
        report.LoadFromFile(tmplFile);
    } catch (const ELxStreamError& e) {
        return fail(e.Describe());
    }
    // Owns the data sets. The report receives raw pointers, so they have to outlive the loop that
    // builds them and last through Prepare and the writers.
    std::vector<std::unique_ptr<TClientDataSet>> sets;
    const QJsonObject lists = doc.object().value(QStringLiteral("lists")).toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        const QJsonObject l = it.value().toObject();
        auto ds = std::make_unique<TClientDataSet>(nullptr, it.key());
        ds->setObjectName(it.key());
        // Runs parallel to the JSON fields: types[i] converts value i of each row.
        std::vector<TFieldType> types;
        const QJsonArray fields = l.value(QStringLiteral("fields")).toArray();
        for (const QJsonValue& f : fields) {
            const QJsonObject fo = f.toObject();
            types.push_back(fieldType(fo.value(QStringLiteral("type")).toString()));
            ds->AddFieldDef(fo.value(QStringLiteral("name")).toString(), types.back());
        }
        // The field definitions come first; labels and rows follow, and both address fields by
        // their position in that same order.
        ds->CreateDataSet();
        for (int i = 0; i < fields.size(); ++i) {
            const QString label = fields[i].toObject().value(QStringLiteral("label")).toString();
            if (!label.isEmpty())
                ds->Fields(i)->SetDisplayLabel(label);
        }
        for (const QJsonValue& row : l.value(QStringLiteral("rows")).toArray()) {
            const QJsonArray r = row.toArray();
            // Keeps types[i] in range below. A row of two values in a list of three fields ends
            // the run instead of being padded, and an entry that is not an array counts as zero
            // values.
            if (r.size() != fields.size())
                return fail(QStringLiteral("%1: a row of list %2 has %3 values, not %4").arg(dataFile, it.key())
                                .arg(r.size()).arg(fields.size()));
            QVariantList values;
            for (int i = 0; i < r.size(); ++i)
                values << cellValue(r[i], types[size_t(i)]);
            ds->AppendRecord(values);
        }
        ds->First();
        report.DataSets()->AddDataSet(it.key(), ds.get());
        sets.push_back(std::move(ds));
    }
    const QJsonObject vars = doc.object().value(QStringLiteral("variables")).toObject();
    for (auto it = vars.begin(); it != vars.end(); ++it)
        report.Variants()->SetValue(it.key(), it.value().toVariant());

    QString error;
    // Has to be set before Prepare. If it is called more than once, the last message is kept; it
    // is tested before the page count so that it wins over the general "no pages" text.
    report.OnError = [&](const QString& e) { error = e; };
    report.Prepare();
    if (!error.isEmpty())
        return fail(error);
    if (report.PageCount() == 0)
        return fail(QStringLiteral("the template made no pages"));
    try {
        // The printer takes folder and file name separately. The page range is zero-based and
        // inclusive, so three pages are passed as 0 and 2.
        if (ext == QLatin1String("pdf")) {
            TLxPdfFilePrinter pdf(QFileInfo(out).absolutePath());
            pdf.NextFileName = QFileInfo(out).fileName();
            LxPrintPages(report, pdf, 0, report.PageCount() - 1, 1);
        } else if (ext == QLatin1String("png")) {
            for (int i = 0; i < report.PageCount(); ++i) {
                TLxReport page;
                // The scratch report only supplies this page's pixel size, so the image is sized
                // page by page; the painting itself is done from the full report.
                report.LoadPage(i, page);
                QImage img(page.PageWidthPx, page.PageHeightPx, QImage::Format_RGB32);
                // Converts dots per inch to dots per metre, with 0.5 added to round: 96 dpi would
                // give 3779.5 and be stored as 3780.
                img.setDotsPerMeterX(int(kLxDpi / 0.0254 + 0.5));
                img.setDotsPerMeterY(int(kLxDpi / 0.0254 + 0.5));
                // A new QImage has undefined pixels, so the background must be filled before
                // painting.
                img.fill(Qt::white);
                QPainter p(&img);
                report.PaintPage(i, p, QRectF(0, 0, img.width(), img.height()));
                p.end();
                // Page 1 keeps the given name. For bill.v2.png, page 2 becomes bill.v2-2.png,
                // since completeBaseName drops only the last suffix.
                const QString name = i == 0 ? out
                                            : QFileInfo(out).path() + '/' + QFileInfo(out).completeBaseName() +
                                                  QStringLiteral("-%1.png").arg(i + 1);
                // Pages saved before a failure stay on disk.
                if (!img.save(name, "PNG"))
                    return fail(QStringLiteral("cannot write %1").arg(name));
            }
        } else if (ext == QLatin1String("lxr")) {
            if (!TLxLxrRW(&report).SaveToFile(out))
                return fail(QStringLiteral("cannot write %1").arg(out));
        } else if (const TLxExportFn* fn = LxFindExporter(ext)) {
            (*fn)(report, out);
        } else {
            return fail(QStringLiteral("no writer for .%1 in this build").arg(ext));
        }
    } catch (const ELxStreamError& e) {
        return fail(e.Describe());
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    std::printf("%d pages -> %s\n", report.PageCount(), out.toUtf8().constData());
    return 0;
}
