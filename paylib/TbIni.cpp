/*
 * Reads and writes an INI file with no cache: each read parses the whole file again, and each
 * write loads it, changes one entry and saves everything back. The integer and boolean methods are
 * built on readString and writeString. Section and key names are matched without regard to case.
 * Only sections and entries are held in memory, so comment lines do not survive a write.
 */
#include "TbIni.h"
#include "TbText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace tb {

TbIni::TbIni(QString path) : m_path(std::move(path)) {}

bool TbIni::exists() const { return QFile::exists(m_path); }

// A file that cannot be opened gives an empty list, so reads then fall back to their defaults.
QList<TbIni::Section> TbIni::load() const
{
    QList<Section> out;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The bytes are tried as UTF-8 first and taken as GBK only when that fails; save writes GBK,
    // so both encodings have to be readable.
    if (utf8.hasError())
        text = fromGbk(bytes);
    // A byte order mark left in place would keep a section header on the first line from being
    // recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section* cur = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            cur = nullptr;
            // A section that appears twice is merged into its first occurrence, so names in the
            // list stay unique.
            for (auto& s : out)
                if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                    cur = &s;
            if (!cur) {
                out.append(Section{name, {}});
                // The pointer is taken after the append, because appending may move the elements.
                cur = &out.last();
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines before the first section, without "=" or starting with it are skipped.
        if (!cur || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The value keeps its spaces: "a = 1" gives the key "a" and the value " 1".
        const QString value = line.mid(eq + 1);
        bool found = false;
        for (auto& e : cur->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                found = true; // the first occurrence wins, as the platform reads it
                break;
            }
        if (!found)
            cur->entries.append(Entry{key, value});
    }
    return out;
}

// QSaveFile writes to a temporary file and replaces the real one in commit, so a failed write
// leaves the old settings in place and returns false.
bool TbIni::save(const QList<Section>& sections) const
{
    QString text;
    for (const auto& s : sections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const auto& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(toGbk(text));
    return f.commit();
}

QString TbIni::readString(const QString& section, const QString& key, const QString& def) const
{
    for (const auto& s : load())
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            for (const auto& e : s.entries)
                if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                    return e.value;
    return def;
}

int TbIni::readInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    const QString v = readString(section, key).trimmed();
    // "0x1F" gives 31 and "12" gives 12. Text that is not wholly a number, or a number outside the
    // range of int, gives def.
    const int n = v.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? v.mid(2).toInt(&ok, 16) : v.toInt(&ok);
    return ok ? n : def;
}

bool TbIni::readBool(const QString& section, const QString& key, bool def) const
{
    // Any number other than 0 is true; a word such as "true" is not a number and gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool TbIni::writeString(const QString& section, const QString& key, const QString& value)
{
    // One value is one line of the file.
    QString v = value;
    // A line break inside the value would be read back as a separate line, so "a\r\nb" is stored
    // as "ab".
    v.remove(QLatin1Char('\r'));
    v.replace(QLatin1Char('\n'), QString());
    QList<Section> all = load();
    Section* cur = nullptr;
    for (auto& s : all)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            cur = &s;
    // A missing section is added at the end, which also covers a file that does not exist yet.
    if (!cur) {
        all.append(Section{section, {}});
        cur = &all.last();
    }
    bool done = false;
    for (auto& e : cur->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            // Only the value changes; the key keeps its spelling and its place in the file.
            e.value = v;
            done = true;
            break;
        }
    if (!done)
        cur->entries.append(Entry{key, v});
    return save(all);
}

bool TbIni::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool TbIni::writeBool(const QString& section, const QString& key, bool value)
{
    // Stored as a number because readBool goes through readInteger.
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace tb
