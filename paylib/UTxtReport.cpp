/*
 * Builds a voucher's text from its lines, encodes it and delivers it by one of several routes.
 * Print() joins the lines and hands them to PutOut(), which picks the route, offers the bytes to
 * the test seam and otherwise writes them to the printer port or pipes them to lp.
 */
#include "UTxtReport.h"
#include "TbSettings.h"
#include "TbSeam.h"
#include "TbText.h"

#include <QFile>
#include <QProcess>

namespace tb {

namespace {
// The printer port of this platform in place of "LPT1".
const char* const kPortDevice = "/dev/lp0";
} // namespace

Ttxtreport::Ttxtreport(QString iniPath) : m_iniPath(std::move(iniPath)) {}

QString Ttxtreport::joined() const
{
    QString text;
    for (const QString& line : TargetList)
        text += line + QStringLiteral("\r\n");
    // The four characters are all below 0x80, so the GBK encoding passes them to the printer as
    // the same four bytes.
    if (settingsFile(m_iniPath).ReadString(QStringLiteral("front"), QStringLiteral("cut"), QStringLiteral("NO"))
            .compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0)
        text += QStringLiteral("\x1D\x56\x42\x0E");
    return text;
}

QByteArray Ttxtreport::bytesOf(const QString& text) const { return toGbk(text); }

bool Ttxtreport::Print(QString* error) { return PutOut(joined(), error); }

bool Ttxtreport::PutOut(const QString& text, QString* error)
{
    const TIniFile ini = settingsFile(m_iniPath);
    const int route = FPrintFs >= 0 ? FPrintFs : ini.ReadInteger(QStringLiteral("front"), QStringLiteral("output"), 1);
    const QByteArray bytes = bytesOf(text);
    QString printer = ini.ReadString(QStringLiteral("BillPrn"), QStringLiteral("Printer"));
    if (route == 5) {
        showMessage(QString(), text);
        return true;
    }
    // A route outside the known ones counts as done, so a till set to print nothing gets no error.
    if (route != 0 && route != 1 && route != 2 && route != 4)
        return true;
    // Asked after the message box and the unknown routes are dealt with, so the seam sees printing
    // routes only. A zero from it lets the real output go ahead.
    if (const auto* s = seam(); s && s->print
        && s->print(route, printer.toUtf8().constData(), bytes.constData(), int(bytes.size())))
        return true;
    if (route == 0 || route == 2) {
        QFile port(QString::fromLatin1(kPortDevice));
        // ExistingOnly keeps a missing device from being created as an ordinary file that would
        // swallow the voucher.
        if (!port.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) || port.write(bytes) != bytes.size() || !port.flush()) {
            if (error)
                *error = QStringLiteral("LPT1: ") + port.errorString();
            return false;
        }
        return true;
    }
    // Spooler queue: a raw job through the print system's "lp" client.
    QStringList args{QStringLiteral("-o"), QStringLiteral("raw")};
    if (!printer.isEmpty())
        args << QStringLiteral("-d") << printer;
    QProcess lp;
    lp.start(QStringLiteral("lp"), args);
    if (!lp.waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("打开打印机失败 %1").arg(printer);
        return false;
    }
    if (lp.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("打印打印机失败 %1 %2").arg(printer).arg(int(lp.error()));
        lp.kill();
        lp.waitForFinished(1000);
        return false;
    }
    // lp reads the job from its standard input up to the end, so the channel has to be closed
    // before the wait.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(30000) || lp.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("打印失败 %1 %2").arg(printer).arg(lp.exitCode());
        return false;
    }
    return true;
}

} // namespace tb
