/*
 * Keeps an INI file in memory as leading lines plus ordered sections of ordered entries, and looks
 * names up without regard to case. parse() fills these lists and toText() turns them back into
 * text, with a TIniStyle deciding encoding, line ends and what is kept. Reads and writes call
 * refresh() first, which loads the file again when the style asks for it, and then search with
 * findSection() and findKey(). Changes end in changed(), which saves at once through UpdateFile()
 * unless auto-save is off.
 */
#include "uIniFile.h"

#include <QFile>
#include <QSaveFile>

// The style for settings files shared with other programs.
TIniStyle TIniStyle::Profile()
{
    TIniStyle s;
    s.CodePage = TCodePage::Gb18030;
    // CodePage by itself affects only the reading of files that are not UTF-8; this flag makes
    // saving use it too.
    s.WriteCodePage = true;
    s.CrLf = true;
    s.KeepComments = false;
    s.TrimValues = false;
    s.DropLineBreaks = true;
    s.NumericBools = true;
    s.HexIntegers = true;
    s.ReadEachAccess = true;
    return s;
}

// ---- TIniFile -----------------------------------------------------------------

TIniFile::TIniFile(const QString& fileName, const TIniStyle& style) : m_fileName(fileName), m_style(style)
{
    // With ReadEachAccess the load is left to refresh(), at the first access.
    if (!m_style.ReadEachAccess)
        loadFile();
}

// Const because the read methods reach it through refresh(). A file that cannot be opened empties
// both lists, so nothing from an earlier load stays behind.
void TIniFile::loadFile() const
{
    QFile f(m_fileName);
    if (!m_fileName.isEmpty() && f.open(QIODevice::ReadOnly))
        parse(DecodeUtf8OrCodePage(f.readAll(), m_style.CodePage));
    else {
        m_preamble.clear();
        m_sections.clear();
    }
}

// With ReadEachAccess the file is the copy that counts, except in batch mode, where the
// changes in memory wait for UpdateFile.
void TIniFile::refresh() const
{
    if (m_style.ReadEachAccess && m_autoSave && !m_fileName.isEmpty())
        loadFile();
}

// Replaces the content in memory and saves nothing. Where refresh() loads the file, the next
// access replaces this text again.
void TIniFile::loadFromText(const QString& text)
{
    parse(text);
}

void TIniFile::parse(const QString& text) const
{
    m_preamble.clear();
    m_sections.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    int cur = -1; // the section the lines belong to; a repeated header joins the first one
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Text that ends in a line break splits into one extra empty piece. Kept as an entry, it
        // would add a blank line at every load and save.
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
        // `eq <= 0` covers both a missing equals sign and an empty key. Lines before the first
        // header land here even when they look like key=value, so lookups do not find them.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || eq <= 0 || cur < 0) {
            if (m_style.KeepComments)
                target.append(Entry{QString(), line, true});
            continue;
        }
        const QString key = line.left(eq).trimmed();
        // Everything after the first equals sign is the value, so "k=v=w" gives "v=w".
        const QString value = m_style.TrimValues ? line.mid(eq + 1).trimmed() : line.mid(eq + 1);
        Section& s = m_sections[cur];
        const int k = findKey(s, key);
        if (k < 0)
            s.entries.append(Entry{key, value, false});
        else if (m_style.KeepComments) // a repeated key: the first counts (as in the Windows profile functions)
            s.entries.append(Entry{QString(), line, true});
    }
}

QString TIniFile::toText() const
{
    const QString eol = m_style.CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (const Entry& e : m_preamble)
        out += e.value + eol;
    // With CrLf a blank line is added unless the section already ends in one; otherwise kept blank
    // lines would grow in number with each save.
    for (const Section& s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1Char(']') + eol;
        for (const Entry& e : s.entries)
            out += (e.raw ? e.value : e.key + QLatin1Char('=') + e.value) + eol;
        // The Windows layout: a blank line closes each section.
        if (m_style.CrLf && (s.entries.isEmpty() || !s.entries.last().raw || !s.entries.last().value.trimmed().isEmpty()))
            out += eol;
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
    // Raw entries have an empty key and are passed over, or a search for an empty name would hit a
    // comment line.
    for (int i = 0; i < s.entries.size(); ++i)
        if (!s.entries[i].raw && s.entries[i].key.compare(ident, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    refresh();
    const int si = findSection(section);
    if (si < 0)
        return def;
    const int k = findKey(m_sections[si], ident);
    // A key that is present with an empty value gives the empty text, not the default.
    return k < 0 ? def : m_sections[si].entries[k].value;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    if (m_style.NumericBools)
        return ReadInteger(section, ident, def ? 1 : 0) != 0;
    const QString v = ReadString(section, ident, QString());
    // A missing key and an empty value look the same here, and both give the default.
    if (v.isEmpty())
        return def;
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Any other number counts by being nonzero: "3" is true, while "yes" is no number and gives
    // the default.
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    bool ok = false;
    // Trimmed here because a style may keep the spaces around values.
    const QString v = ReadString(section, ident, QString()).trimmed();
    // "0x1A" loses its first two characters and "1A" is read in base 16 as 26. A bare "0x" leaves
    // nothing to convert and gives the default.
    const int n = m_style.HexIntegers && v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? v.mid(2).toInt(&ok, 16)
                                                                                                 : v.toInt(&ok);
    return ok ? n : def;
}

bool TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    // Keys and values are single lines.
    QString v = value;
    // A line break inside a value would be read back as a separate line. "a\r\nb" becomes "ab"
    // when breaks are dropped, otherwise "a" and "b" with two spaces between.
    if (m_style.DropLineBreaks)
        v.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    else
        v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Must come before the search: loading rebuilds the lists, so earlier indexes would no longer
    // hold, and it brings in what others have written since.
    refresh();
    int si = findSection(section);
    if (si < 0) {
        m_sections.append(Section{section, {}});
        si = int(m_sections.size()) - 1;
    }
    Section& s = m_sections[si];
    const int k = findKey(s, ident);
    if (k >= 0) {
        // An unchanged value still goes through changed(), so with auto-save on the file is
        // written and a failure is reported.
        if (s.entries[k].value == v)
            return changed();
        s.entries[k].value = v;
    } else {
        // New keys go after the last key, before trailing blank lines.
        int at = int(s.entries.size());
        // With the entries a, b and a blank line, the new key is inserted at index 2 and the blank
        // line stays last.
        while (at > 0 && s.entries[at - 1].raw && s.entries[at - 1].value.trimmed().isEmpty())
            --at;
        s.entries.insert(at, Entry{ident, v, false});
    }
    return changed();
}

bool TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    if (m_style.NumericBools)
        return WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
    return WriteString(section, ident, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    // Written in decimal in every style, so a value read as 0x1A and stored again becomes 26.
    return WriteString(section, ident, QString::number(value));
}

bool TIniFile::SectionExists(const QString& section) const
{
    refresh();
    return findSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    refresh();
    const int si = findSection(section);
    return si >= 0 && findKey(m_sections[si], ident) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    refresh();
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    refresh();
    QStringList out;
    const int si = findSection(section);
    // An unknown section gives an empty list, the same as a section without keys.
    if (si >= 0)
        for (const Entry& e : m_sections[si].entries)
            if (!e.raw)
                out << e.key;
    return out;
}

bool TIniFile::EraseSection(const QString& section)
{
    refresh();
    const int si = findSection(section);
    // Nothing to remove counts as success, and the file is not written.
    if (si < 0)
        return true;
    // The comments and blank lines kept inside the section go with it.
    m_sections.removeAt(si);
    return changed();
}

bool TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    refresh();
    const int si = findSection(section);
    if (si < 0)
        return true;
    const int k = findKey(m_sections[si], ident);
    // As with sections, a key that is not there is no failure.
    if (k < 0)
        return true;
    m_sections[si].entries.removeAt(k);
    return changed();
}

bool TIniFile::changed()
{
    // In batch mode true means just that the change is in memory; a failure to save shows up when
    // UpdateFile() is called.
    return m_autoSave ? UpdateFile() : true;
}

bool TIniFile::UpdateFile()
{
    // Cleared first, so that after a successful save no older message remains.
    m_error.clear();
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed save
    // leaves the old file as it was.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    const QString text = toText();
    // The result is not needed here: QSaveFile remembers a write error and then commit() fails.
    f.write(m_style.WriteCodePage ? EncodeCodePage(text, m_style.CodePage) : text.toUtf8());
    if (!f.commit()) {
        m_error = f.errorString();
        return false;
    }
    return true;
}
