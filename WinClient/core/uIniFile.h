#pragma once
// The program's own INI files: [Section] then Key=Value lines. Sections and
// keys are found without regard to case and keep the order they were read or
// added in. Files are written as UTF-8; a file that is not valid UTF-8 is read
// as GBK (files from the older program). Booleans are "True"/"False".
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// GBK <-> Unicode through iconv; undecodable bytes become U+FFFD / '?'.
QString DecodeGbk(const QByteArray& bytes);
QByteArray EncodeGbk(const QString& text);
// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else GBK.
QString DecodeUtf8OrGbk(const QByteArray& bytes);

class TIniFile
{
public:
    // Reads the file when it exists; a missing file is an empty INI.
    explicit TIniFile(const QString& fileName);

    QString fileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    int ReadInteger(const QString& section, const QString& ident, int def) const;

    // Each write goes to the file at once (as the Windows profile functions
    // do); false when the file could not be written.
    bool WriteString(const QString& section, const QString& ident, const QString& value);
    bool WriteBool(const QString& section, const QString& ident, bool value);
    bool WriteInteger(const QString& section, const QString& ident, int value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // key names
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& ident);

    // Batch mode: with auto-save off, writes stay in memory until UpdateFile.
    void setAutoSave(bool on) { m_autoSave = on; }
    bool UpdateFile();
    QString lastError() const { return m_error; }

    // The parsed text, for tests and for callers that keep their own copy.
    void loadFromText(const QString& text);
    QString toText() const;

private:
    struct Entry
    {
        QString key;   // empty for a comment or blank line
        QString value; // the line itself for a comment
        bool raw = false;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };
    int findSection(const QString& name) const;
    int findKey(const Section& s, const QString& ident) const;
    bool changed();

    QString m_fileName;
    QList<Entry> m_preamble; // lines before the first section
    QList<Section> m_sections;
    bool m_autoSave = true;
    QString m_error;
};
