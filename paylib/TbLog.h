#pragma once
#include <QString>

namespace tb {

// Folder of the host program: MERXDESK_HOME when set, else the running program's folder
// when writable, else ~/.local/share/Merxdesk.
QString hostProgramDir();

// Appends one line (GBK, CR LF) to a log file. A bare file name goes to
// <host program folder>/Log/<yyyyMM>/, created as needed. An empty text writes nothing
// and gives 0; a file that cannot be written gives 0 and never disturbs the caller.
int WriteLog(const QString& fileName, const QString& text);

} // namespace tb
