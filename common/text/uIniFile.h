#pragma once
// INI files: [Section] then Key=Value lines. Sections and keys are found without regard to
// case and keep the order they were read or added in; a repeated section joins the first one
// and the first of a repeated key counts. A file that is not valid UTF-8 is read in the code
// page (files from the older program). How a file is written, and a few reading rules, depend
// on its style: the program's own files, or a settings file shared with other programs.
#include "CodePage.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TIniStyle
{
    // The code page of files that are not UTF-8, and of the written file with WriteCodePage.
    TCodePage CodePage = TCodePage::Gbk;
    bool WriteCodePage = false;
    // CR LF line ends and a blank line after each section.
    bool CrLf = false;
    // Comments, blank lines and lines that are no key survive a write.
    bool KeepComments = true;
    // Blanks around a value are dropped when it is read.
    bool TrimValues = true;
    // Line breaks in a written value are dropped (else each becomes a blank).
    bool DropLineBreaks = false;
    // Booleans are written 1/0 and read as integers only (else "True"/"False", and integers).
    bool NumericBools = false;
    // Integers written "0x…" are read as hexadecimal.
    bool HexIntegers = false;
    // Every read reads the file again and every write rewrites what is there now, so that
    // several programs (or objects) may share the file; else the file is read once.
    bool ReadEachAccess = false;

    // The program's own files ("….dat", "WinGrid.Dat" …): UTF-8, comments kept, "True"/"False".
    static TIniStyle Program() { return TIniStyle{}; }
    // A settings file shared live with Windows-side programs in the system code page: GB18030,
    // CR LF, values as written, 1/0 booleans, hexadecimal integers, read at every access.
    static TIniStyle Profile();
};

class TIniFile
{
public:
    // Reads the file when it exists; a missing file is an empty INI.
    explicit TIniFile(const QString& fileName, const TIniStyle& style = TIniStyle::Program());

    QString fileName() const { return m_fileName; }
    const TIniStyle& style() const { return m_style; }

    QString ReadString(const QString& section, const QString& ident, const QString& def = QString()) const;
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
    void parse(const QString& text) const;
    void loadFile() const;
    void refresh() const;
    bool changed();

    QString m_fileName;
    TIniStyle m_style;
    // The file's contents; read again before each access with ReadEachAccess.
    mutable QList<Entry> m_preamble; // lines before the first section
    mutable QList<Section> m_sections;
    bool m_autoSave = true;
    QString m_error;
};
