/*
 * Holds rich text both as RTF bytes and as a QTextDocument, and converts between the two. Loading
 * parses the bytes at once and keeps them, so text that nobody changed is saved back byte for
 * byte. After a change, the RTF is generated from the document instead, which is why code that
 * edits through the Document pointer must call Edited. The reader walks the bytes once with a
 * stack of group states, and the writer builds the body first and the font and colour tables from
 * what the body used. Chinese text travels as GBK bytes in both directions.
 */
#include "LxRichDoc.h"
#include "CodePage.h"
#include "LxStream.h"
#include "LxTypes.h"
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

TLxRichDoc::TLxRichDoc() = default;
TLxRichDoc::~TLxRichDoc() = default;

void TLxRichDoc::Clear()
{
    m_rtf.clear();
    m_doc.reset();
    m_parsed = true;
    m_edited = false;
}

// Parses into a separate document first. If the bytes are rejected, the exception leaves the
// current text and bytes as they were.
void TLxRichDoc::SetRtf(const QByteArray& rtf)
{
    auto doc = std::make_unique<QTextDocument>();
    LxRtfToDocument(rtf, *doc);   // raises on bytes that are not RTF
    m_doc = std::move(doc);
    m_rtf = rtf;
    m_parsed = true;
    m_edited = false;
}

// Makes sure that a document exists, creating an empty one if needed. It does not read the RTF
// bytes; SetRtf has done that already.
void TLxRichDoc::parse() const
{
    if (!m_doc)
        m_doc = std::make_unique<QTextDocument>();
}

// The returned document stays owned by this object. The pointer becomes invalid when Clear,
// SetRtf, SetPlainText or Assign replaces the document.
QTextDocument* TLxRichDoc::Document() const
{
    parse();
    return m_doc.get();
}

// From here on Rtf ignores the stored bytes and writes the document out anew. Without this call,
// changes made through Document would be missing from the saved text.
void TLxRichDoc::Edited()
{
    m_edited = true;
}

// The document decides when there is one, since it may have been edited since the bytes were
// stored. The header and footer record uses this result to choose whether to write any RTF.
bool TLxRichDoc::IsEmpty() const
{
    if (!m_doc)
        return m_rtf.isEmpty();
    return m_doc->isEmpty() && !m_doc->toPlainText().size();
}

// Unedited text returns the bytes it was loaded from, which keeps RTF features that the reader
// skips. Without a document and without bytes the result is an empty array.
QByteArray TLxRichDoc::Rtf() const
{
    if (!m_edited && !m_rtf.isEmpty())
        return m_rtf;
    return m_doc ? LxDocumentToRtf(*m_doc) : QByteArray();
}

QString TLxRichDoc::PlainText() const
{
    return m_doc ? m_doc->toPlainText() : QString();
}

void TLxRichDoc::SetPlainText(const QString& text)
{
    Clear();
    parse();
    QTextCursor c(m_doc.get());
    QTextCharFormat f;
    // The font is set on the text itself, so the result does not depend on the document's own
    // default font.
    f.setFont(TLxLogFont::Default().ToQFont());
    c.insertText(text, f);
    m_edited = true;
}

// Copies bytes, edit mark and document, so the copy saves the same way as the source. The other
// object must be a different one, because this one is cleared before anything is read from it.
void TLxRichDoc::Assign(const TLxRichDoc& other)
{
    Clear();
    m_rtf = other.m_rtf;
    m_edited = other.m_edited;
    // clone makes a deep copy, so later edits on either side do not show on the other.
    if (other.m_doc)
        m_doc.reset(other.m_doc->clone());
}

// Returns the number of replacements. The search ignores case, which is the default of
// QTextDocument::find, and an empty search text returns 0. Replacing "a" with "aa" in "aba" makes
// 2 replacements and gives "aabaa".
int TLxRichDoc::ReplaceAll(const QString& what, const QString& with)
{
    if (!m_doc || what.isEmpty())
        return 0;
    int n = 0;
    QTextCursor c(m_doc.get());
    while (true) {
        c = m_doc->find(what, c);
        if (c.isNull())
            break;
        // With a match selected, this is the format of its last character. The inserted value
        // takes it over as a whole, even if the match had mixed formats.
        const QTextCharFormat fmt = c.charFormat();
        c.insertText(with, fmt);   // continues after the inserted value, never inside it
        ++n;
    }
    // When nothing matched, the text stays unedited and Rtf can still return the original bytes.
    if (n)
        m_edited = true;
    return n;
}

void TLxRichDoc::Draw(QPainter& p, const QRectF& rect) const
{
    if (!m_doc)
        return;
    // Layout width and margin are properties of the document, so a copy is adjusted and drawn
    // while the stored one keeps its own.
    std::unique_ptr<QTextDocument> d(m_doc->clone());
    d->setDocumentMargin(0);
    d->setTextWidth(rect.width());
    p.save();
    // The layout draws from the origin, so the painter is moved to the corner of the rectangle.
    // Text that needs more height than the rectangle has is cut off by the clip.
    p.translate(rect.topLeft());
    const QRectF clip(0, 0, rect.width(), rect.height());
    p.setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    d->documentLayout()->draw(&p, ctx);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// RTF reader

namespace {

// The formatting in force inside one RTF group. It is copied at an opening brace and restored at
// the closing one, so a change made inside a group ends with it.
struct RtfState
{
    QTextCharFormat fmt;
    QTextBlockFormat block;
    int font = 0;
    int uc = 1;
    bool skip = false;
    enum Dest { Text, FontTable, ColorTable, Skip } dest = Text;
};

struct RtfFont
{
    QString name;
    int charset = 0;
};

// Turns the raw bytes of one run into text by the charset of its font. The bytes D6 D0 give one
// Chinese character under charset 134, and also under charset 0, because they are not ASCII.
// Charsets not listed here are read as Latin-1.
QString decodeBytes(const QByteArray& b, int charset)
{
    if (charset == 134 || charset == 1 || charset == 0x86)
        return DecodeGbk(b);
    if (charset == 0 || charset == 2) {
        bool ascii = true;
        for (char c : b)
            if (quint8(c) >= 0x80)
                ascii = false;
        if (!ascii)
            return DecodeGbk(b);   // a rich edit under a GBK system writes GBK bytes here too
    }
    return QString::fromLatin1(b);
}

} // namespace

// Replaces the content of doc with the parsed text. Characters gather in text until the format or
// group changes, then go in as one run. Malformed input raises an error with the byte offset, and
// by then doc may be partly filled.
void LxRtfToDocument(const QByteArray& rtf, QTextDocument& doc)
{
    if (!rtf.startsWith("{\\rtf"))
        throw ELxStreamError(QStringLiteral("RTF文本格式错误"), 0);
    doc.clear();
    QTextCursor cur(&doc);
    QHash<int, RtfFont> fonts;
    QList<QColor> colors;
    QColor pendingColor;
    bool colorSet = false;
    QString fontName;
    int fontNo = 0, fontCharset = 0;
    std::vector<RtfState> stack;
    RtfState st;
    st.fmt.setFont(TLxLogFont::Default().ToQFont());
    QByteArray pending;   // \'hh bytes waiting to be decoded together
    QString text;
    bool firstBlock = true;
    // A GBK character spans two escapes, so bytes are gathered and decoded together. This must run
    // before any other character is added to text, to keep the order, and before the font changes,
    // since the charset comes from the current font.
    auto flushBytes = [&] {
        if (!pending.isEmpty()) {
            text += decodeBytes(pending, fonts.value(st.font).charset);
            pending.clear();
        }
    };
    // Must run before a change to the format or destination, so that the gathered text gets the
    // values it was written under. Text gathered in a destination other than the body is dropped.
    auto flushText = [&] {
        flushBytes();
        if (!text.isEmpty() && st.dest == RtfState::Text && !st.skip) {
            cur.insertText(text, st.fmt);
        }
        text.clear();
    };
    // Number of fallback characters still to be ignored after a Unicode escape.
    int skipChars = 0;
    const int n = int(rtf.size());
    int depth = 0;
    for (int i = 0; i < n; ++i) {
        const char c = rtf[i];
        if (c == '{') {
            flushText();
            // The outer state is saved before the destination can change below, so the closing
            // brace brings the outer destination back.
            stack.push_back(st);
            ++depth;
            if (depth > 200)
                throw ELxStreamError(QStringLiteral("RTF文本嵌套过深"), i);
            if (i + 2 < n && rtf[i + 1] == '\\' && rtf[i + 2] == '*')
                st.dest = RtfState::Skip;
            continue;
        }
        if (c == '}') {
            flushText();
            // Stores a font whose group closes without the usual semicolon after the name.
            if (st.dest == RtfState::FontTable && !fontName.isEmpty()) {
                fonts.insert(fontNo, {DecodeGbk(fontName.trimmed().remove(';').toLatin1()), fontCharset});
                fontName.clear();
            }
            if (stack.empty())
                break;   // the end of the document
            st = stack.back();
            stack.pop_back();
            --depth;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= n)
                break;
            const char d = rtf[i + 1];
            if (d == '\'' ) {
                if (i + 3 >= n)
                    throw ELxStreamError(QStringLiteral("RTF文本格式错误"), i);
                bool ok = false;
                const int v = rtf.mid(i + 2, 2).toInt(&ok, 16);
                if (!ok)
                    throw ELxStreamError(QStringLiteral("RTF文本格式错误"), i);
                // Moves to the second hex digit, and the loop then steps past it. With the
                // backslash at 10 the digits are at 12 and 13, and i becomes 13.
                i += 3;
                // A whole hex escape counts as one fallback character.
                if (skipChars > 0) { --skipChars; continue; }
                // Each byte is kept as one character of the same value, so toLatin1 later gives
                // the exact bytes back for GBK decoding.
                if (st.dest == RtfState::FontTable)
                    fontName += QChar(v);   // re-decoded below per charset
                else
                    pending.append(char(v));
                continue;
            }
            if (d == '\\' || d == '{' || d == '}') {
                flushBytes();
                if (st.dest == RtfState::FontTable)
                    fontName += QChar(d);
                else
                    text += QChar(d);
                ++i;
                continue;
            }
            // A control symbol is a backslash with one character that is not a letter. Apart from
            // the two handled here, both characters are dropped.
            if (!std::isalpha(uchar(d))) {
                flushBytes();
                if (d == '~')
                    text += QChar(0xA0);
                else if (d == '*')
                    st.dest = RtfState::Skip;
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && std::isalpha(uchar(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            int k = j;
            bool hasNum = false;
            if (k < n && (rtf[k] == '-' || std::isdigit(uchar(rtf[k])))) {
                ++k;
                while (k < n && std::isdigit(uchar(rtf[k])))
                    ++k;
                hasNum = true;
            }
            // A word without a number yields -1, which the toggles below rely on: \b gives -1 and
            // turns bold on, \b0 gives 0 and turns it off. Cutting the number at 9 characters
            // keeps it within int.
            const int num = hasNum ? rtf.mid(j, k - j).left(9).toInt() : -1;
            i = k - 1;
            // One space after a control word is its delimiter and not text. In "\b text" the space
            // at index 2 is consumed and the text starts at the letter t.
            if (k < n && rtf[k] == ' ')
                i = k;
            if (word == "fonttbl") { flushText(); st.dest = RtfState::FontTable; continue; }
            if (word == "colortbl") { flushText(); st.dest = RtfState::ColorTable; continue; }
            // The content of these groups is ignored until their closing brace restores the outer
            // state.
            if (word == "stylesheet" || word == "info" || word == "pict" || word == "object" ||
                word == "pntext" || word == "listtable" || word == "listoverridetable" || word == "header" ||
                word == "footer" || word == "generator") {
                flushText();
                st.dest = RtfState::Skip;
                continue;
            }
            if (st.dest == RtfState::FontTable) {
                if (word == "f") { fontNo = num; fontName.clear(); }
                else if (word == "fcharset") fontCharset = num;
                continue;
            }
            if (st.dest == RtfState::ColorTable) {
                // Marks that the entry has components of its own. Those that are not named stay 0,
                // so \red255 alone gives pure red.
                if (!colorSet) { pendingColor = QColor(0, 0, 0); colorSet = true; }
                if (word == "red") pendingColor.setRed(std::clamp(num, 0, 255));
                else if (word == "green") pendingColor.setGreen(std::clamp(num, 0, 255));
                else if (word == "blue") pendingColor.setBlue(std::clamp(num, 0, 255));
                continue;
            }
            if (st.dest == RtfState::Skip)
                continue;
            if (word == "u") {
                flushBytes();
                text += QChar(ushort(num < 0 ? num + 65536 : num));
                skipChars = st.uc;
                continue;
            }
            // Text gathered so far belongs to the format before this word.
            flushText();
            if (word == "par" || word == "line") {
                if (word == "par") {
                    // The new paragraph starts with the paragraph format in force, while \line
                    // stays inside the same paragraph.
                    cur.insertBlock(st.block, st.fmt);
                } else {
                    cur.insertText(QString(QChar::LineSeparator), st.fmt);
                }
                firstBlock = false;
            } else if (word == "tab") {
                cur.insertText(QStringLiteral("\t"), st.fmt);
            } else if (word == "b") {
                st.fmt.setFontWeight(num == 0 ? QFont::Normal : QFont::Bold);
            } else if (word == "i") {
                st.fmt.setFontItalic(num != 0);
            } else if (word == "ul") {
                st.fmt.setFontUnderline(num != 0);
            } else if (word == "ulnone") {
                st.fmt.setFontUnderline(false);
            } else if (word == "strike") {
                st.fmt.setFontStrikeOut(num != 0);
            } else if (word == "fs") {
                // half points -> pixels at 96 per inch
                if (num > 0 && num < 4000)
                    st.fmt.setProperty(QTextFormat::FontPixelSize, int(num / 2.0 * kLxDpi / 72.0 + 0.5));
            } else if (word == "f") {
                // Later bytes are decoded by this font's charset. The font table must come before
                // the text, since an unknown number gives an empty name and charset 0.
                st.font = num;
                st.fmt.setFontFamilies({LxMapFace(fonts.value(num).name)});
            } else if (word == "cf") {
                if (num > 0 && num <= colors.size())
                    st.fmt.setForeground(colors[num - 1]);
                else
                    st.fmt.setForeground(Qt::black);
            } else if (word == "plain") {
                st.fmt = QTextCharFormat();
                st.fmt.setFont(TLxLogFont::Default().ToQFont());
            } else if (word == "pard") {
                st.block = QTextBlockFormat();
            } else if (word == "qc") {
                st.block.setAlignment(Qt::AlignHCenter);
            } else if (word == "qr") {
                st.block.setAlignment(Qt::AlignRight);
            } else if (word == "ql") {
                st.block.setAlignment(Qt::AlignLeft);
            } else if (word == "qj") {
                st.block.setAlignment(Qt::AlignJustify);
            } else if (word == "li") {
                // An inch has 1440 twips and 96 pixels, so 15 twips make a pixel: \li720 becomes
                // 48.
                st.block.setLeftMargin(num / 15.0);   // twips -> pixels
            } else if (word == "ri") {
                st.block.setRightMargin(num / 15.0);
            } else if (word == "fi") {
                st.block.setTextIndent(num / 15.0);
            } else if (word == "uc") {
                st.uc = std::clamp(num, 0, 10);
            }
            // The words change st.block for the paragraphs to come, but they also describe the one
            // being filled, so it is updated at once.
            if (word == "pard" || word == "qc" || word == "qr" || word == "ql" || word == "qj" || word == "li" ||
                word == "ri" || word == "fi")
                cur.setBlockFormat(st.block);
            continue;
        }
        // Raw line breaks in the RTF source carry no meaning; paragraphs come from \par.
        if (c == '\r' || c == '\n')
            continue;
        if (st.dest == RtfState::FontTable) {
            fontName += QChar(uchar(c));
            // The semicolon ends the entry and is cut off the name before decoding.
            if (c == ';') {
                fonts.insert(fontNo, {DecodeGbk(fontName.left(fontName.size() - 1).trimmed().toLatin1()), fontCharset});
                fontName.clear();
            }
            continue;
        }
        if (st.dest == RtfState::ColorTable) {
            if (c == ';') {
                if (colorSet)
                    colors << pendingColor;
                else if (!colors.isEmpty() || true)
                    colors << QColor(Qt::black);
                colorSet = false;
            }
            continue;
        }
        if (st.dest == RtfState::Skip)
            continue;
        if (skipChars > 0) { --skipChars; continue; }
        if (!pending.isEmpty())
            flushBytes();
        text += QChar(uchar(c));
    }
    flushText();
    // Font names in the table were collected byte by byte; decode them by their charset.
    Q_UNUSED(firstBlock);
    // A rich edit ends its text with \par: drop the empty block that leaves behind.
    if (doc.blockCount() > 1 && doc.lastBlock().text().isEmpty()) {
        // Deleting backward from the end removes the last paragraph break. The writer below ends
        // every block with \par, so "a" and "b" are read as three blocks and come back as two.
        QTextCursor end(&doc);
        end.movePosition(QTextCursor::End);
        end.deletePreviousChar();
    }
}

// ---------------------------------------------------------------------------------------------
// RTF writer

QByteArray LxDocumentToRtf(const QTextDocument& doc)
{
    QStringList faces;
    QList<QColor> colors;
    QByteArray body;
    auto faceIndex = [&](const QString& f) {
        int i = int(faces.indexOf(f));
        if (i < 0) { faces << f; i = int(faces.size()) - 1; }
        return i;
    };
    // Numbers start at 1 because the colour table is written with an empty entry at index 0.
    auto colorIndex = [&](const QColor& c) {
        int i = int(colors.indexOf(c));
        if (i < 0) { colors << c; i = int(colors.size()) - 1; }
        return i + 1;
    };
    auto escape = [](const QString& s) {
        QByteArray out;
        for (QChar ch : s) {
            const ushort u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') { out += '\\'; out += char(u); }
            else if (u == '\t') out += "\\tab ";
            else if (u == QChar::LineSeparator) out += "\\line ";
            else if (u < 0x80) out += char(u);
            else {
                const QByteArray g = EncodeGbk(QString(ch));
                if (g.size() >= 1 && DecodeGbk(g) == QString(ch)) {
                    for (char b : g)
                        out += "\\'" + QByteArray::number(quint8(b), 16).rightJustified(2, '0');
                } else {
                    out += "\\u" + QByteArray::number(qint16(u)) + '?';
                }
            }
        }
        return out;
    };
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Clears the paragraph format first, so nothing carries over from the block before. Left
        // alignment is the default and needs no word.
        body += "\\pard";
        if (bf.alignment() & Qt::AlignHCenter) body += "\\qc";
        else if (bf.alignment() & Qt::AlignRight) body += "\\qr";
        if (bf.leftMargin() != 0) body += "\\li" + QByteArray::number(int(bf.leftMargin() * 15));
        if (bf.rightMargin() != 0) body += "\\ri" + QByteArray::number(int(bf.rightMargin() * 15));
        if (bf.textIndent() != 0) body += "\\fi" + QByteArray::number(int(bf.textIndent() * 15));
        body += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat f = fr.charFormat();
            const QStringList fams = f.fontFamilies().toStringList();
            const QString fam = fams.isEmpty() ? QStringLiteral("宋体") : fams.first();
            // Every fragment gets its own group, so its font and style end at the closing brace
            // and need no switching off.
            body += "{\\f" + QByteArray::number(faceIndex(fam));
            const int px = f.property(QTextFormat::FontPixelSize).toInt();
            // Font sizes are in half points: 16 pixels at 96 per inch are 12 points, written as
            // 24. A fragment without a pixel size also gets 24.
            const int halfPt = px > 0 ? int(px * 72.0 / kLxDpi * 2 + 0.5) : 24;
            body += "\\fs" + QByteArray::number(halfPt);
            if (f.fontWeight() >= QFont::Bold) body += "\\b";
            if (f.fontItalic()) body += "\\i";
            if (f.fontUnderline()) body += "\\ul";
            if (f.fontStrikeOut()) body += "\\strike";
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                body += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
            body += ' ' + escape(fr.text()) + '}';
        }
        body += "\\par\r\n";
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
    // A document without any text used no face, but \deff0 still needs a font 0 to refer to.
    if (faces.isEmpty())
        faces << QStringLiteral("宋体");
    // The position in faces is the number used in the body, so the order must not change. Charset
    // 134 matches the GBK bytes that escape writes.
    for (int i = 0; i < faces.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 " + escape(faces[i]) + ";}";
    out += "}\r\n";
    if (!colors.isEmpty()) {
        out += "{\\colortbl ;";
        for (const QColor& c : colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ';';
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1" + body + "}\r\n";
    return out;
}
