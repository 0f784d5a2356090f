/*
 * Sends questions, messages, pauses and clock readings either to the test seam or to the real
 * dialogs and system calls. The functions that can be scripted ask seam() on each call and also
 * check the one callback they need, so a seam may leave others null and those fall back to the
 * real thing.
 */
#include "TbSeam.h"
#include "frmInputPayIDUnit.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QThread>

namespace tb {

const TillbridgeSeam* seam()
{
    // The symbol is weak: its address is null when no program defines it, and a call would then
    // crash.
    if (!merx_tillbridge_seam)
        return nullptr;
    const TillbridgeSeam* s = merx_tillbridge_seam();
    return s && s->version >= 1 ? s : nullptr;
}

namespace {

int seamAsk(const TillbridgeSeam* s, const char* kind, const QString& caption, const QString& prompt,
            QString& answer)
{
    QByteArray buf(4096, '\0');
    const int r = s->ask(kind, caption.toUtf8().constData(), prompt.toUtf8().constData(), buf.data(),
                         int(buf.size()));
    // The text ends at the first zero byte, or at 4096 bytes if the callback left none, so the
    // scan stays inside the buffer.
    buf.truncate(int(qstrnlen(buf.constData(), size_t(buf.size()))));
    answer = QString::fromUtf8(buf);
    return r;
}

} // namespace

PayCodeAnswer askPayCode(const QString& amountLine, const QString& titleLine, const QString& wayLine,
                         QString& code)
{
    code.clear();
    if (const auto* s = seam(); s && s->ask) {
        const QString prompt = amountLine + QLatin1Char('\n') + titleLine + QLatin1Char('\n') + wayLine;
        const int r = seamAsk(s, "paycode", QStringLiteral("请输入付款码"), prompt, code);
        // A result other than 1 or 2 counts as closed. The code may hold text even then, so
        // callers must go by the returned value.
        return r == 1 ? PayCodeAnswer::Ok : r == 2 ? PayCodeAnswer::Setup : PayCodeAnswer::Closed;
    }
    TfrmInputPayID dlg(QApplication::activeWindow());
    dlg.setLabels(amountLine, titleLine, wayLine);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (ok) {
        code = dlg.PayCode;
        return PayCodeAnswer::Ok;
    }
    // bSetup is looked at only when the dialog was not accepted, so an entered code wins over a
    // request for the settings.
    return dlg.bSetup ? PayCodeAnswer::Setup : PayCodeAnswer::Closed;
}

bool inputBox(const QString& caption, const QString& prompt, QString& answer)
{
    if (const auto* s = seam(); s && s->ask)
        return seamAsk(s, "input", caption, prompt, answer) == 1;
    bool ok = false;
    answer = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal,
                                   QString(), &ok);
    return ok;
}

void showMessage(const QString& caption, const QString& text)
{
    if (const auto* s = seam(); s && s->message) {
        s->message(caption.toUtf8().constData(), text.toUtf8().constData());
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void sleepMs(int ms)
{
    if (const auto* s = seam(); s && s->sleepMs) {
        s->sleepMs(ms);
        return;
    }
    // msleep() takes an unsigned count; a negative pause would turn into a very long one.
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

QDateTime now()
{
    if (const auto* s = seam(); s && s->nowMs) {
        const long long ms = s->nowMs();
        if (ms != 0)
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
    }
    return QDateTime::currentDateTime();
}

void letMessagesThrough()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace tb
