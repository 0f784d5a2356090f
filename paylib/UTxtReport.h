#pragma once
#include <QStringList>

namespace tb {

// A text voucher: lines in TargetList, printed as GBK bytes by the route that the
// settings file's [front] "output" names (0/2 printer port, 1/4 spooler queue,
// 5 message box, anything else nothing).
class Ttxtreport
{
public:
    explicit Ttxtreport(QString iniPath);

    QStringList TargetList;
    int FPrintFs = -1; // -1: take the route from the settings file

    // Joins the lines (each followed by CR LF), adds the cut command when [front] "cut"
    // is "YES" and sends the text. Returns false with the reason in `error`.
    bool Print(QString* error);
    bool PutOut(const QString& text, QString* error);

    // The bytes Print() would send, for the preview route and for checks.
    QByteArray bytesOf(const QString& text) const;
    QString joined() const;

private:
    QString m_iniPath;
};

} // namespace tb
