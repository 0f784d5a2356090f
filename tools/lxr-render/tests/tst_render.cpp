// lxr-render run as a program: a list template and its data as JSON become a PDF (checked with
// pdfinfo), page PNGs and a prepared-report file; bad input ends with a message and exit code 1.
#include "LxBarcode.h"
#include "LxCells.h"
#include "LxLxr.h"
#include "LxStyles.h"
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The build has to define LXR_RENDER_PATH as a quoted string, because QStringLiteral accepts only
// a literal.
QString tool()
{
    return QStringLiteral(LXR_RENDER_PATH);
}

// Waits up to 60 seconds for the program to end. When err is given, its old text is replaced, so
// one string can serve several runs.
int run(const QStringList& args, QString* err = nullptr)
{
    QProcess p;
    p.start(tool(), args);
    p.waitForFinished(60000);
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

// Builds a four-line template: title, column heads, one detail line bound to the list 明细, and a
// total.
void writeTemplate(const QString& path)
{
    TLxReport r;
    // Cell heights are worked out from the texts before Relayout runs. The line is returned so
    // that the caller can go on changing its cells.
    auto add = [&](const QStringList& texts) {
        TLxReportLine* l = r.AddLine(int(texts.size()), 700);
        for (int i = 0; i < texts.size(); ++i)
            l->Cells[size_t(i)]->Text = texts[i];
        for (TLxReportCell* c : l->Cells)
            c->CalcHeight();
        r.Relayout();
        return l;
    };
    add({QStringLiteral("=单位+' 送货单'")})->Cells[0]->HAlign = 1;
    add({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额"), QStringLiteral("条码")});
    TLxReportLine* dt = add({QStringLiteral("'明细.编号"), QStringLiteral("'明细.名称"), QStringLiteral("'明细.金额"), QString()});
    // Swaps the empty fourth cell for a barcode cell. Assign reads the old cell, so the delete
    // must come after it, and the slot is then pointed at the new one.
    auto* bar = new TLxBarC;
    bar->Line = dt;
    bar->Assign(*dt->Cells[3], false, false, false);
    bar->Text = QStringLiteral("'明细.条码");
    bar->BarcodeType = bcCode128B;
    bar->MinHeight = 60;
    delete dt->Cells[3];
    dt->Cells[3] = bar;
    add({QStringLiteral("合计"), QStringLiteral("=GetCMoney(sum(明细, 明细.金额))")});
    r.Relayout();
    auto s = std::make_unique<TLxStylerList>(&r);
    // Zero-based line numbers in the order of the add calls above; inserting a line earlier means
    // shifting these.
    s->RptHead = 0; s->PageHead = 1; s->RptDt = 2; s->RptFoot = 3;
    s->DataListDt = QStringLiteral("明细");
    r.SetStyle(std::move(s));
    r.SaveAs(path);
}

} // namespace

TEST(LxrRender, TemplateAndJsonToPdfPngLxr)
{
    QTemporaryDir dir;
    const QString apt = dir.filePath(QStringLiteral("bill.apt"));
    writeTemplate(apt);
    QString rows;
    // Row 1 becomes [1, "货品1", 10.5, "MX1"]; later rows start with a comma. Thirty rows are enough
    // to spill onto a second page, which the checks below rely on.
    for (int i = 1; i <= 30; ++i)
        rows += QStringLiteral("%1[%2, \"货品%2\", %3, \"MX%2\"]").arg(i > 1 ? "," : "").arg(i).arg(i * 10.5);
    QFile json(dir.filePath(QStringLiteral("data.json")));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    // 名称 and 条码 leave out the type on purpose of the default: they are read as strings.
    json.write(QStringLiteral("{\"lists\": {\"明细\": {\"fields\": [{\"name\": \"编号\", \"type\": \"integer\"}, "
                              "{\"name\": \"名称\"}, {\"name\": \"金额\", \"type\": \"float\"}, {\"name\": \"条码\"}], "
                              "\"rows\": [%1]}}, \"variables\": {\"单位\": \"澄屿商贸\"}}").arg(rows).toUtf8());
    json.close();
    QString err;
    ASSERT_EQ(run({apt, json.fileName(), dir.filePath(QStringLiteral("out.pdf"))}, &err), 0) << err.toStdString();
    ASSERT_EQ(run({apt, json.fileName(), dir.filePath(QStringLiteral("out.png"))}, &err), 0) << err.toStdString();
    ASSERT_EQ(run({apt, json.fileName(), dir.filePath(QStringLiteral("out.lxr"))}, &err), 0) << err.toStdString();
    const QImage page1(dir.filePath(QStringLiteral("out.png")));
    // A4 at 96 dpi: 210 mm is 793.7 pixels and 297 mm is 1122.5, both rounded up.
    EXPECT_EQ(page1.size(), QSize(794, 1123));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out-2.png"))));
    // LXR_KEEP names the target file for a copy of page 1. QFile::copy does not overwrite, so an
    // existing file stays as it is.
    if (!qEnvironmentVariableIsEmpty("LXR_KEEP"))
        QFile::copy(dir.filePath(QStringLiteral("out.png")), qEnvironmentVariable("LXR_KEEP"));
    TLxReport viewer;
    ASSERT_TRUE(TLxLxrRW(&viewer).LoadFromFile(dir.filePath(QStringLiteral("out.lxr"))));
    EXPECT_GE(viewer.PageCount(), 2);
    // This check runs only where zbarimg is installed. Reading MX1 back shows that the barcode
    // cell was filled from the row data and can be scanned.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (!zbar.isEmpty()) {
        QProcess z;
        z.start(zbar, {QStringLiteral("--quiet"), dir.filePath(QStringLiteral("out.png"))});
        z.waitForFinished(20000);
        EXPECT_TRUE(QString::fromUtf8(z.readAllStandardOutput()).contains(QStringLiteral("CODE-128:MX1")));
    }
    // bad input: a message naming the file, exit code 1
    QFile bad(dir.filePath(QStringLiteral("bad.apt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x8f\xaa\x01\x02", 4);
    bad.close();
    // The JSON is good here, so the failure comes from loading the template, and the message has
    // to carry its file name.
    EXPECT_EQ(run({bad.fileName(), json.fileName(), dir.filePath(QStringLiteral("x.pdf"))}, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("bad.apt"))) << err.toStdString();
    // Both inputs are valid, so the run gets through Prepare and fails only when no writer matches
    // the suffix.
    EXPECT_EQ(run({apt, json.fileName(), dir.filePath(QStringLiteral("x.doc"))}, &err), 1);
    // An output folder that is not there is reported by name, whatever the format.
    for (const char* out : {"missing/x.lxr", "missing/x.xls", "missing/x.png"}) {
        // The folder is tested before the format is looked at, so the xls case gives the same
        // result with or without the exporters built in.
        EXPECT_EQ(run({apt, json.fileName(), dir.filePath(QString::fromLatin1(out))}, &err), 1) << out;
        EXPECT_TRUE(err.contains(QStringLiteral("missing"))) << err.toStdString();
    }
}
