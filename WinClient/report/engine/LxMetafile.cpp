/*
 * Recognises a metafile by its leading bytes, converts it to SVG with the library for its kind and
 * paints the result; in the other direction it wraps a raster image in a WMF built byte by byte. A
 * failed conversion travels as an empty array, which the drawing function turns into false. The
 * builder writes the same placeable key that the detection tests, so its output is recognised as
 * Wmf.
 */
#include "LxMetafile.h"
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <cstdlib>

TLxMetafileKind LxMetafileKind(const QByteArray& d)
{
    // An EMF opens with record type 1 and has its signature at bytes 40 to 43, hence the minimum
    // of 44.
    if (d.size() >= 44 && qFromLittleEndian<quint32>(d.constData()) == 1 && d.mid(40, 4) == " EMF")
        return TLxMetafileKind::Emf;
    if (d.size() >= 22 && qFromLittleEndian<quint32>(d.constData()) == 0x9AC6CDD7u)
        return TLxMetafileKind::Wmf;
    // A plain WMF has no signature, so the file type (1 or 2) and the header size of 9 words,
    // which is 18 bytes, must both fit.
    if (d.size() >= 18) {
        const quint16 type = qFromLittleEndian<quint16>(d.constData());
        const quint16 header = qFromLittleEndian<quint16>(d.constData() + 2);
        if ((type == 1 || type == 2) && header == 9)
            return TLxMetafileKind::Wmf;
    }
    return TLxMetafileKind::None;
}

static QByteArray wmfToSvg(const QByteArray& data)
{
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray copy = data;   // the reader takes a writable buffer
    QByteArray svg;
    wmf_svg_t* dd = WMF_SVG_GetData(api);
    wmfD_Rect bbox{};
    unsigned int width = 0, height = 0;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), long(copy.size())) == wmf_E_None) {
        // The scan yields the bounding box that both the SVG settings and the playback need, so it
        // comes first. A picture with no width or height gives an empty result.
        if (wmf_scan(api, 0, &bbox) == wmf_E_None && wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None &&
            width > 0 && height > 0) {
            // Without a file the stream collects in memory, and destroying it hands over the
            // buffer.
            dd->out = wmf_stream_create(api, nullptr);
            dd->Description = const_cast<char*>("metafile");
            dd->bbox = bbox;
            dd->width = width;
            dd->height = height;
            // Bitmaps go into the SVG itself, since the result is a single byte array with no
            // files beside it.
            dd->flags |= WMF_SVG_INLINE_IMAGES;
            const wmf_error_t played = wmf_play(api, 0, &bbox);
            char* buf = nullptr;
            unsigned long len = 0;
            // Destroyed before the playback result is looked at, so the buffer is obtained and
            // freed after a failed playback too.
            wmf_stream_destroy(api, dd->out, &buf, &len);
            if (played == wmf_E_None && buf)
                svg = QByteArray(buf, qsizetype(len));
            if (buf)
                wmf_free(api, buf);
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return svg;
}

static QByteArray emfToSvg(const QByteArray& data)
{
    generatorOptions opt{};
    opt.nameSpace = const_cast<char*>("");
    opt.svgDelimiter = true;
    opt.emfplus = true;
    char* out = nullptr;
    size_t len = 0;
    QByteArray copy = data;
    QByteArray svg;
    if (emf2svg(copy.data(), size_t(copy.size()), &out, &len, &opt) && out)
        svg = QByteArray(out, qsizetype(len));
    std::free(out);
    return svg;
}

QByteArray LxMetafileToSvg(const QByteArray& data)
{
    switch (LxMetafileKind(data)) {
    case TLxMetafileKind::Wmf: return wmfToSvg(data);
    case TLxMetafileKind::Emf: return emfToSvg(data);
    default: return {};
    }
}

bool LxDrawMetafile(const QByteArray& data, QPainter& p, const QRectF& target)
{
    const QByteArray svg = LxMetafileToSvg(data);
    if (svg.isEmpty())
        return false;
    QSvgRenderer r(svg);
    if (!r.isValid())
        return false;
    r.render(&p, target);
    return true;
}

QByteArray LxImageToPlaceableWmf(const QImage& source)
{
    // A fixed format of three bytes per pixel in red, green, blue order lets the loop below index
    // the bytes directly.
    const QImage img = source.convertToFormat(QImage::Format_RGB888);
    const int w = img.width(), h = img.height();
    QByteArray dib;
    auto put16 = [](QByteArray& b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); };
    auto put32 = [](QByteArray& b, quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); };
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes and gets a stride
    // of 16.
    const int stride = (w * 3 + 3) & ~3;
    // The 40-byte bitmap header: one plane, 24 bits, uncompressed, 3780 pixels per metre (96 per
    // inch). The positive height means bottom-up rows, so the loop runs from the last line to the
    // first and writes blue, green, red.
    put32(dib, 40); put32(dib, quint32(w)); put32(dib, quint32(h)); put16(dib, 1); put16(dib, 24);
    put32(dib, 0); put32(dib, quint32(stride * h)); put32(dib, 3780); put32(dib, 3780); put32(dib, 0); put32(dib, 0);
    for (int y = h - 1; y >= 0; --y) {
        const uchar* line = img.constScanLine(y);
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            row.append(char(line[3 * x + 2]));
            row.append(char(line[3 * x + 1]));
            row.append(char(line[3 * x]));
        }
        row.append(QByteArray(stride - row.size(), '\0'));
        dib.append(row);
    }
    if (dib.size() % 2)
        dib.append('\0');
    QByteArray records;
    auto record = [&](quint16 fn, const QByteArray& params) {
        // Sizes count 16-bit words and include the record's own size (2 words) and function (1
        // word): 4 parameter bytes give 3 + 2 = 5.
        put32(records, quint32(3 + params.size() / 2));
        put16(records, fn);
        records.append(params);
    };
    QByteArray p;
    put16(p, 0); put16(p, 0);
    record(0x020B, p);   // SetWindowOrg
    p.clear();
    // WMF records store their parameters in reverse order, so height precedes width here and y
    // precedes x below.
    put16(p, quint16(h)); put16(p, quint16(w));
    record(0x020C, p);   // SetWindowExt
    p.clear();
    put32(p, 0x00CC0020); put16(p, 0);
    put16(p, quint16(h)); put16(p, quint16(w)); put16(p, 0); put16(p, 0);   // source
    put16(p, quint16(h)); put16(p, quint16(w)); put16(p, 0); put16(p, 0);   // destination
    p.append(dib);
    record(0x0F43, p);   // StretchDIB
    // Taken while p still holds the bitmap record, the largest one: its bitmap header alone
    // outweighs the other records.
    const quint32 maxRecord = quint32(3 + p.size() / 2);
    record(0x0000, QByteArray());   // end of file
    QByteArray out;
    put32(out, 0x9AC6CDD7u); put16(out, 0);
    put16(out, 0); put16(out, 0); put16(out, quint16(w)); put16(out, quint16(h));
    put16(out, 96); put32(out, 0);
    // The checksum is the XOR of the ten words (20 bytes) written so far, so nothing may be added
    // to the placeable header before this point.
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(out.constData() + 2 * i);
    put16(out, sum);
    put16(out, 1); put16(out, 9); put16(out, 0x0300);
    // The size in words covers the 18-byte standard header and the records, but not the 22-byte
    // placeable header.
    put32(out, quint32((18 + records.size()) / 2));
    put16(out, 0); put32(out, maxRecord); put16(out, 0);
    out.append(records);
    return out;
}
