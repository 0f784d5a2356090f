/*
 * Reads an INI file into ordered sections and entries, answers look-ups from memory and writes the
 * whole text back. Lines that are not usable keys, such as comments, blanks and repeated keys, are
 * kept as raw entries, so they survive a save in their place. Input may be UTF-8 or GBK, with
 * iconv doing the GBK conversions; output is UTF-8. Each change is made in memory first and then
 * passes through changed(), which saves at once or leaves that to a later UpdateFile.
 */
#include "uIniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace {

// Converts as far as iconv gets, repairs the spot where it stopped and goes on, so bad input costs
// single characters and not the whole text. A replacement of 0 means the target is UTF-8. If iconv
// does not know the encodings, the result is empty.
QByteArray iconvConvert(const char* to, const char* from, const QByteArray& in, char replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return QByteArray();
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            // resize may move the buffer, so the write position is kept as an offset and dst is
            // set anew from it.
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
            continue;
        }
        // An invalid or truncated sequence: put a replacement and step over one byte.
        if (dstLeft < 4) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        }
        if (replacement == 0) { // into UTF-8: U+FFFD
            const char rep[] = "\xEF\xBF\xBD";
            memcpy(dst, rep, 3);
            dst += 3;
            dstLeft -= 3;
            ++src;
            --srcLeft;
        } else { // into GBK: skip one UTF-8 character
            *dst++ = replacement;
            --dstLeft;
            // Steps over the lead byte and its continuation bytes (10xxxxxx), so a four-byte emoji
            // becomes one "?" and not four.
            do {
                ++src;
                --srcLeft;
            } while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
        }
        // Puts the converter back into its initial state before it resumes after the skipped
        // bytes.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}

} // namespace

QString DecodeGbk(const QByteArray& bytes)
{
    return QString::fromUtf8(iconvConvert("UTF-8", "GBK", bytes, 0));
}

QByteArray EncodeGbk(const QString& text)
{
    return iconvConvert("GBK", "UTF-8", text.toUtf8(), '?');
}

QString DecodeUtf8OrGbk(const QByteArray& bytes)
{
    QByteArray b = bytes;
    // The mark goes before either decoding, or it would become part of the first line.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work when its result is turned into a QString, so hasError() has a meaning
    // just after this line.
    const QString text = dec.decode(b);
    if (!dec.hasError())
        return text;
    return DecodeGbk(b);
}

// ---- TIniFile -----------------------------------------------------------------

TIniFile::TIniFile(const QString& fileName) : m_fileName(fileName)
{
    QFile f(fileName);
    // A file that is missing or cannot be opened leaves the object empty, and reads then give
    // their defaults.
    if (!fileName.isEmpty() && f.open(QIODevice::ReadOnly))
        loadFromText(DecodeUtf8OrGbk(f.readAll()));
}

void TIniFile::loadFromText(const QString& text)
{
    m_preamble.clear();
    m_sections.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    int cur = -1; // the section the lines belong to; a repeated header joins the first one
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // toText ends each line with a break, so splitting leaves an empty last piece. Kept as a
        // line, it would add a blank line to the file with each load and save.
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the final line break
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            cur = findSection(name);
            if (cur < 0) {
                m_sections.append(Section{name, {}});
                cur = int(m_sections.size()) - 1;
            }
            continue;
        }
        QList<Entry>& target = cur < 0 ? m_preamble : m_sections[cur].entries;
        const int eq = line.indexOf(QLatin1Char('='));
        // Such lines are stored whole in value with raw set: blanks, comments, lines without "="
        // or beginning with it, and whatever stands before the first header.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || eq <= 0 || cur < 0) {
            target.append(Entry{QString(), line, true});
            continue;
        }
        // The first "=" divides the line: "Path = a=b" gives key "Path" and value "a=b". The
        // blanks around it are not stored, so a save writes "Path=a=b".
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        Section& s = m_sections[cur];
        const int k = findKey(s, key);
        if (k < 0)
            s.entries.append(Entry{key, value, false});
        else // a repeated key: the first counts (as in the Windows profile functions), the line is kept
            s.entries.append(Entry{QString(), line, true});
    }
}

QString TIniFile::toText() const
{
    QString out;
    for (const Entry& e : m_preamble)
        out += e.value + QLatin1Char('\n');
    for (const Section& s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const Entry& e : s.entries)
            out += (e.raw ? e.value : e.key + QLatin1Char('=') + e.value) + QLatin1Char('\n');
    }
    return out;
}

int TIniFile::findSection(const QString& name) const
{
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TIniFile::findKey(const Section& s, const QString& ident) const
{
    // Raw entries are passed over, so a repeated key kept as a raw line is neither read nor
    // changed.
    for (int i = 0; i < s.entries.size(); ++i)
        if (!s.entries[i].raw && s.entries[i].key.compare(ident, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    const int si = findSection(section);
    if (si < 0)
        return def;
    const int k = findKey(m_sections[si], ident);
    // def stands in for a missing key; a key with nothing after "=" gives an empty text.
    return k < 0 ? def : m_sections[si].entries[k].value;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    const QString v = ReadString(section, ident, QString());
    // An empty value counts as missing here. Otherwise true and false are read in any case, a
    // whole number is true unless 0, and other text gives def.
    if (v.isEmpty())
        return def;
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    bool ok = false;
    const int n = ReadString(section, ident, QString()).trimmed().toInt(&ok);
    // Text that is not wholly a number, such as "12px", gives def and not 12.
    return ok ? n : def;
}

bool TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    // Keys and values are single lines.
    QString v = value;
    // A line break inside a value would be read back as the start of another line, so "a\nb" is
    // stored as "a b".
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int si = findSection(section);
    if (si < 0) {
        m_sections.append(Section{section, {}});
        si = int(m_sections.size()) - 1;
    }
    // Taken after the append above, which may move the sections and would leave an earlier
    // reference dangling.
    Section& s = m_sections[si];
    const int k = findKey(s, ident);
    if (k >= 0) {
        // An equal value still goes through changed(), so with auto-save on the file is written
        // again and the result tells whether that worked.
        if (s.entries[k].value == v)
            return changed();
        s.entries[k].value = v;
    } else {
        // New keys go after the last key, before trailing blank lines.
        int at = int(s.entries.size());
        // The search stops at a comment line too, so a new key lands below a comment that ends the
        // section.
        while (at > 0 && s.entries[at - 1].raw && s.entries[at - 1].value.trimmed().isEmpty())
            --at;
        s.entries.insert(at, Entry{ident, v, false});
    }
    return changed();
}

bool TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    return WriteString(section, ident, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    return WriteString(section, ident, QString::number(value));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    const int si = findSection(section);
    return si >= 0 && findKey(m_sections[si], ident) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList out;
    const int si = findSection(section);
    if (si >= 0)
        for (const Entry& e : m_sections[si].entries)
            if (!e.raw)
                out << e.key;
    return out;
}

bool TIniFile::EraseSection(const QString& section)
{
    const int si = findSection(section);
    // Nothing to remove counts as success, and the file is not written; DeleteKey does the same.
    if (si < 0)
        return true;
    m_sections.removeAt(si);
    return changed();
}

bool TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    const int si = findSection(section);
    if (si < 0)
        return true;
    const int k = findKey(m_sections[si], ident);
    if (k < 0)
        return true;
    m_sections[si].entries.removeAt(k);
    return changed();
}

bool TIniFile::changed()
{
    // True without auto-save says just that memory has changed; the file follows with UpdateFile.
    // If a save fails, the change stays in memory.
    return m_autoSave ? UpdateFile() : true;
}

bool TIniFile::UpdateFile()
{
    m_error.clear();
    // QSaveFile writes to a temporary file and puts it in place of the old one on commit, so a
    // failure leaves the old file as it was.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    f.write(toText().toUtf8());
    // A failed write makes commit fail as well, so write's own result need not be tested.
    if (!f.commit()) {
        m_error = f.errorString();
        return false;
    }
    return true;
}
