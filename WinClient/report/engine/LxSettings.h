#pragma once
// Process-wide settings of the report tool ("LxReport.ini" in the program's folder) and the
// temporary page files of prepared reports.
#include <QString>

struct TLxSysWords
{
    QString Store = QStringLiteral("mem");   // "file": prepared pages go to temporary files
    QString DesignerCaption() const { return QStringLiteral("报表样式设计器"); }
    QString PreviewCaption() const { return QStringLiteral("报表样式设计器"); }
    bool StoreInFiles() const { return Store.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0; }
};
// Read once from "LxReport.ini" (section "Prepare", key "Store"; "file" when the file lacks it,
// "mem" without the file).
TLxSysWords& SysWords();

// The folder that holds "LxReport.ini" and "lxtmp" (the program's folder unless set, for tests).
QString LxProgramFolder();
void LxSetProgramFolder(const QString& folder);
void LxReloadSettings();

// A new, exclusively created page file "lxrptN.pg_" in this process's own folder under "lxtmp"
// (so two running copies never share or delete each other's pages). Raises ELxStreamError.
QString LxNewTempPageFile();
// Run once at start: deletes page files of copies that are no longer running (and files left in
// "lxtmp" itself); other files stay.
void LxClearTempPages();
