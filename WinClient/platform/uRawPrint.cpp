/*
 * Feeds the bytes to a child lp process and reports each outcome as a bool plus an error text that
 * starts with a number: lp's own exit code, or -1, -2 or -3 when lp gave none.
 */
#include "uRawPrint.h"

#include <QProcess>

bool RawPrintJob(const QString& PrinterName, const QString& Title, const QByteArray& Data, int TimeoutMs, QString& Error)
{
    Error.clear();
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), PrinterName, QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-t"), Title});
    if (!lp.waitForStarted(TimeoutMs)) {
        Error = QStringLiteral("-1 ") + lp.errorString();
        return false;
    }
    lp.write(Data);
    // Ends lp's standard input; without this lp would wait for more data until the time-out.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(TimeoutMs)) {
        lp.kill();
        // Gives the killed process up to a second to end before its QProcess is destroyed.
        lp.waitForFinished(1000);
        Error = QStringLiteral("-2 lp timed out");
        return false;
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        Error = QString::number(lp.exitStatus() == QProcess::NormalExit ? lp.exitCode() : -3) + (err.isEmpty() ? QString() : QStringLiteral(" ") + err);
        return false;
    }
    return true;
}
