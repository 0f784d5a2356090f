#pragma once
// The prepared-report file (".lxr"): the pages of a prepared report with their headers and
// footers, opened later without template or data.
#include "LxReport.h"

class TLxLxrRW
{
public:
    explicit TLxLxrRW(TLxReport* report) : m_report(report) {}
    static constexpr quint16 Magic = 0xF8F8;
    // False when the report has no pages.
    bool SaveToBytes(QByteArray& out) const;
    // Written to a temporary file and renamed (the folder is made when missing, one level);
    // raises ELxStreamError when the file cannot be written.
    bool SaveToFile(const QString& fileName) const;
    // All or nothing: the report's pages change only when the whole file was read. Raises
    // ELxStreamError (with the offset) on a damaged file; false for a wrong magic or no pages.
    bool LoadFromBytes(const QByteArray& bytes);
    bool LoadFromFile(const QString& fileName);

private:
    TLxReport* m_report;
};
