/*
 * Defines two global hooks that start empty; calling an empty one throws std::bad_function_call.
 */
#include "uPrintProcs.h"

std::function<bool(TLxReport& report, QWidget* parent)> PreviewReportProc;
std::function<bool(const QString& fileName, TLxReport* data, QWidget* parent)> DesignReportProc;
