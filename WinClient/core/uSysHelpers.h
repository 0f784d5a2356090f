#pragma once
// System helpers: program and temporary folders, the shell "open" seam
// (calculator, help), help topics, grid-position and text stacks, the
// toolbar-mirror test, and the work log's entry point.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// ---- program folder ---------------------------------------------------------
// The running program file, full path.
QString GetExeFileName();
// The program folder with a trailing '/': --home, else MERXDESK_HOME, else the
// executable's folder when writable, else ~/.local/share/Merxdesk (created).
QString GetExeDir();
// Takes "--home DIR" or "--home=DIR" from the command line.
void SetHomeFromArguments(const QStringList& args);
// Tests (and --home) pin the folder; an empty text restores the lookup.
void SetExeDir(const QString& dir);
QString GetTempDirectory();
inline QString GetWinTempPath() { return GetTempDirectory(); }

// ---- shell open seam ------------------------------------------------------------
// Starts a program or opens a document; false when that failed. Tests replace it.
using TShellOpenProc = std::function<bool(const QString& target, const QStringList& args)>;
extern TShellOpenProc ShellOpenProc;
bool ShellOpen(const QString& target, const QStringList& args = {});

// Starts the desktop calculator; a failure is shown as a message.
void RunCalculator();
// The Windows taskbar has no counterpart on the Linux desktop: does nothing.
void ShowTaskbar(bool show);

// ---- help ---------------------------------------------------------------------------
// The help-link file: the program file's name with ".chl", in the program folder.
QString ReadHelpIni(const QString& ident, const QString& def, const QString& section);
// "Prog.chm" for a blank topic, else "Prog.chm::/page.htm" with the page taken
// from section "帮助连接" of the help-link file (the topic itself by default).
QString HelpTopicTarget(const QString& topic);
// Shows the help page through ShowHtmlHelpProc (the help window, set by the
// forms layer), else through the shell open seam.
extern std::function<void(const QString& target)> ShowHtmlHelpProc;
void ShowHelpTopic(const QString& topic);

// ---- stacks ---------------------------------------------------------------------------
// Commands (any case): "INIT", "PUSH", "POP"; anything else throws
// std::range_error("参数错误。"). Each grid has its own stack of at most five
// positions (top row, current row), read and applied through the grid's
// properties "TopRow" and "Row"; a grid's stack goes away with the grid.
void GridPosStack(QObject* grid, const QString& command);
// Five texts of at most 25 characters; POP writes the text back.
void TextStack(QString& text, const QString& command);

// ---- misc ---------------------------------------------------------------------------------
// True when control is the item, or its bottom-button or popup-menu twin.
bool IsMirrorOfToolItem(const QObject* control, const QObject* item);
inline bool CheckNoOtherClients() { return true; }

// ---- server-backed helpers (wired by the data module) ----------------------------------
// Configuration item 95; filled at login with the other configuration items.
extern bool WorkLogEnabled;
// Calls the server's SaveWorkLog with the session's identity (operator,
// company, "I", computer name, IP, login date) and the three texts, returning
// the server's Result. Server faults propagate as exceptions.
extern std::function<int(const QString& module, const QString& action, const QString& detail)> SaveWorkLogProc;
// True when nothing is to be logged or the server stored the entry.
bool WriteWorkLog(const QString& module, const QString& action, const QString& detail);
// The server's GetServerInfo (kind 0: program folder, 2: backup folder).
extern std::function<QString(int kind)> GetServerInfoProc;
QString GetServerAppDir();
QString GetServerBackupDir();
