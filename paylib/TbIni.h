#pragma once
#include <QList>
#include <QString>

namespace tb {

// The library's settings file: sections in brackets, "key=value" lines, GBK text.
// Section and key names compare without regard to case; the file's order is kept.
// A file that is valid UTF-8 is read as UTF-8 (hand-edited files), otherwise as GBK.
class TbIni
{
public:
    explicit TbIni(QString path);
    QString path() const { return m_path; }
    bool exists() const;

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Each write updates the file at once (read, change, write back), as the platform's
    // INI files do. Returns false when the file cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

private:
    struct Entry { QString key; QString value; };
    struct Section { QString name; QList<Entry> entries; };
    QList<Section> load() const;
    bool save(const QList<Section>& sections) const;

    QString m_path;
};

} // namespace tb
