/*
 * Turns a PDF into the list of its barcode texts with two external programs, passing images
 * between them through the scratch folder. Cutting the page into bands first gives the codes a
 * fixed order from top to bottom. Codes side by side share a band, and their order is then up to
 * zbarimg.
 */
#include "BarcodeScan.h"
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <cstring>

namespace testkit {

bool barcodeToolsPresent()
{
    for (const char* tool : {"pdftoppm", "zbarimg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

QStringList decodeBarcodesInPdf(const QString& pdf, const QString& work, int dpi)
{
    QDir().mkpath(work);
    const QString prefix = QDir(work).filePath(QStringLiteral("page"));
    if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                                       QStringLiteral("-png"), pdf, prefix}) != 0)
        return {QStringLiteral("pdftoppm failed")};
    QStringList codes;
    // The list is taken before any band file is written, because those names match page*.png too.
    // Work should therefore hold no images from an earlier run.
    const QStringList pages = QDir(work).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString& page : pages) {
        // One byte per pixel is what the row test and the memcpy below count on.
        const QImage img = QImage(QDir(work).filePath(page)).convertToFormat(QImage::Format_Grayscale8);
        auto blank = [&](int y) {
            const uchar* row = img.constScanLine(y);
            for (int x = 0; x < img.width(); ++x)
                if (row[x] < 160)
                    return false;
            return true;
        };
        int band = 0;
        for (int y = 0; y < img.height();) {
            if (blank(y)) {
                ++y;
                continue;
            }
            int end = y;
            while (end < img.height() && !blank(end))
                ++end;
            // At 150 dpi, 20 rows are about 3.4 mm; a higher dpi makes the same limit a smaller
            // height on paper.
            if (end - y >= 20) {   // bars; the text under them is lower and read as nothing
                // Twenty white rows above and below give the reader a quiet margin.
                QImage cut(img.width(), end - y + 40, QImage::Format_Grayscale8);
                cut.fill(255);
                for (int r = y; r < end; ++r)
                    memcpy(cut.scanLine(r - y + 20), img.constScanLine(r), size_t(img.width()));
                const QString file = QDir(work).filePath(QStringLiteral("%1-band%2.png").arg(page).arg(band++));
                cut.save(file);
                QProcess z;
                z.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("--nodbus"), file});
                z.waitForFinished(20000);
                for (const QString& line : QString::fromUtf8(z.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    codes << line.trimmed();
            }
            y = end;
        }
    }
    return codes;
}

} // namespace testkit
