// Barcodes that zbar cannot read, checked against libzint's encoders: the sequence of narrow and
// wide bars and spaces of 2 of 5 industrial and matrix and of MSI (with its check digit).
#include "LxBarcode.h"
#include <gtest/gtest.h>
#include <zint.h>

namespace {

QString normalise(const std::vector<int>& runs)
{
    if (runs.empty())
        return QString();
    const int narrow = *std::min_element(runs.begin(), runs.end());
    QString out;
    for (int r : runs)
        out += r > narrow ? 'w' : 'n';
    return out;
}

QString ours(quint8 typ, const char* text)
{
    TLxBarcode b;
    b.Typ = typ;
    b.Text = QString::fromLatin1(text);
    const QString pattern = b.GetPattern();
    // element codes to widths: narrow 1, wide 2 and up
    std::vector<int> runs;
    int last = -1;
    for (QChar c : pattern) {
        const ushort u = c.unicode();
        const bool bar = u >= '5';
        const int w = (bar ? u - '5' : u - '0') + 1;
        if (int(bar) == last)
            runs.back() += w;   // two spaces in a row read as one
        else
            runs.push_back(w);
        last = int(bar);
    }
    return normalise(runs);
}

QString zint(int symbology, const char* text, int option2 = 0)
{
    zint_symbol* s = ZBarcode_Create();
    s->symbology = symbology;
    s->option_2 = option2;
    const int err = ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(text), int(strlen(text)));
    std::vector<int> runs;
    if (err < ZINT_ERROR) {
        int last = -1;
        for (int x = 0; x < s->width; ++x) {
            const int set = (s->encoded_data[0][x >> 3] >> (x & 7)) & 1;
            if (set == last)
                ++runs.back();
            else
                runs.push_back(1);
            last = set;
        }
    }
    ZBarcode_Delete(s);
    return normalise(runs);
}

} // namespace

TEST(BarcodeOracle, AgreesWithZint)
{
    EXPECT_EQ(ours(bcCode_2_5_industrial, "1234567"), zint(BARCODE_C25IND, "1234567"));
    EXPECT_EQ(ours(bcCode_2_5_matrix, "1234567"), zint(BARCODE_C25STANDARD, "1234567"));
    EXPECT_EQ(ours(bcCodeMSI, "1234567"), zint(BARCODE_MSI_PLESSEY, "1234567", 1));
    EXPECT_EQ(ours(bcCodeMSI, "80523"), zint(BARCODE_MSI_PLESSEY, "80523", 1));
}
