#pragma once
// What form printing asks of the preview and the designer. The preview and designer installer
// sets these; while they are empty the print menu says the command is not available.
#include <QString>
#include <functional>

class QWidget;
class TLxReport;

// Shows the prepared pages of the report (preparing them first); true when it was shown.
extern std::function<bool(TLxReport& report, QWidget* parent)> PreviewReportProc;
// Edits the template fileName (loaded into data when given, so the data lists stay bound) in the
// designer, shown modally; true when the designer ran.
extern std::function<bool(const QString& fileName, TLxReport* data, QWidget* parent)> DesignReportProc;
