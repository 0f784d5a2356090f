/*
 * Converts between QString and GBK or GB18030 bytes, with UTF-8 as the step between, and cuts or
 * ranks text by its code-page bytes. Decoding and encoding share convert(), which runs the iconv
 * loop and writes a mark where the input does not convert. DecodeUtf8OrCodePage() tries strict
 * UTF-8 first and falls back to the code page. CutCodePageBytes() finds character lengths from the
 * byte ranges without iconv, and the GBK code table is built on first use and then shared.
 */
#include "CodePage.h"
#include "CodePageCut.h"

#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

const char* iconvName(TCodePage page)
{
    return page == TCodePage::Gb18030 ? "GB18030" : "GBK";
}

// Converts with iconv. A sequence that cannot be converted is replaced by `mark` and stepped
// over: one byte, or with `wholeUtf8Char` the whole UTF-8 character it starts.
QByteArray convert(const char* to, const char* from, const QByteArray& in, const QByteArray& mark, bool wholeUtf8Char)
{
    if (in.isEmpty())
        return QByteArray();
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return QByteArray();
    // A first guess at the size; the E2BIG branch grows it if needed. The buffer is uninitialized,
    // so just the first `used` bytes count and the final truncate drops the rest.
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    qsizetype used = 0;
    auto reserve = [&](qsizetype need) {
        if (out.size() - used < need)
            out.resize(qMax(out.size() * 2, used + need));
    };
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        // Worked out afresh on each pass, because a resize may have moved the buffer.
        char* dst = out.data() + used;
        size_t dstLeft = size_t(out.size() - used);
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // iconv advances the pointers even when it stops with an error, so the bytes already
        // written are counted before the result is looked at.
        used = dst - out.data();
        if (r != size_t(-1))
            break;
        if (errno == E2BIG) {
            // Asks for as much free room as the whole buffer, which at least doubles it.
            reserve(out.size());
            continue;
        }
        // An invalid or truncated sequence.
        reserve(mark.size());
        std::memcpy(out.data() + used, mark.constData(), size_t(mark.size()));
        used += mark.size();
        // At least one byte is skipped, so the loop always moves on. For whole characters the
        // continuation bytes (10xxxxxx) go too: F0 9F 98 80 gives one mark, not four.
        do {
            ++src;
            --srcLeft;
        } while (wholeUtf8Char && srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
        // Puts the converter back in its initial state before it goes on after the bad sequence.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.truncate(used);
    return out;
}

} // namespace

QString DecodeCodePage(const QByteArray& bytes, TCodePage page, QChar bad)
{
    return QString::fromUtf8(convert("UTF-8", iconvName(page), bytes, QString(bad).toUtf8(), false));
}

QByteArray EncodeCodePage(const QString& text, TCodePage page)
{
    return convert(iconvName(page), "UTF-8", text.toUtf8(), QByteArrayLiteral("?"), true);
}

QString DecodeUtf8OrCodePage(const QByteArray& bytes, TCodePage page)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a
    // further call.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result is turned into a QString, so hasError() means something
    // only after this line.
    const QString text = dec.decode(b);
    if (!dec.hasError())
        return text;
    return DecodeCodePage(b, page);
}

QByteArray CutCodePageBytes(const QByteArray& bytes, int width, TCodePage page)
{
    if (width <= 0)
        return {};
    int at = 0;
    while (at < bytes.size()) {
        const auto lead = quint8(bytes[at]);
        int length = 1;
        if (lead >= 0x81 && lead <= 0xFE && at + 1 < bytes.size()) {
            const auto second = quint8(bytes[at + 1]);
            // A second byte 0x30 to 0x39 marks a four-byte GB18030 character; two-byte codes have
            // second bytes from 0x40 up.
            length = page == TCodePage::Gb18030 && second >= 0x30 && second <= 0x39 ? 4 : 2;
        }
        // With D6 D0 B9 FA and width 3, the first character ends at 2 and the second would end at
        // 4, so two bytes are kept.
        if (at + length > width)
            break;
        at += length;
    }
    // A four-byte character cut short at the end of the input can carry `at` past the size.
    return bytes.left(std::min<qsizetype>(at, bytes.size()));
}

const std::vector<quint16>& GbkDoubleByteCodes()
{
    static const std::vector<quint16> table = [] {
        std::vector<quint16> t(0x10000, 0);
        iconv_t cd = iconv_open("GBK", "UTF-16LE");
        if (cd == iconv_t(-1))
            return t;
        // Units below 0x80 are single bytes in GBK and keep 0.
        for (unsigned c = 0x80; c < 0x10000; ++c) {
            // Half of a surrogate pair is no character by itself.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            char16_t in = char16_t(c);
            char* src = reinterpret_cast<char*>(&in);
            size_t srcLeft = 2;
            unsigned char buf[4];
            char* dst = reinterpret_cast<char*>(buf);
            size_t dstLeft = sizeof buf;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Only two-byte results are stored, lead byte high: D6 D0 becomes 0xD6D0.
            if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) && sizeof buf - dstLeft == 2)
                t[c] = quint16(buf[0] << 8 | buf[1]);
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}
