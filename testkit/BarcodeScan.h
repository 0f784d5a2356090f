#pragma once
// The barcodes printed in a PDF, read back as a shop's scanner would: page by page, top to bottom.
#include <QString>
#include <QStringList>

namespace testkit {

// Each page is rendered (pdftoppm), cut into bands at blank rows and each band read on its own
// (zbarimg), so the order is the labels' order on paper. Work is a scratch folder. A failing
// pdftoppm gives the one entry "pdftoppm failed". Dpi: the rendering's resolution (a long code on a
// narrow label needs more than a short one).
QStringList decodeBarcodesInPdf(const QString& Pdf, const QString& Work, int Dpi = 150);

// True when pdftoppm and zbarimg are both installed.
bool barcodeToolsPresent();

} // namespace testkit
