#pragma once
// Small seams that tests set: modal interaction, the clock and the machine's identity.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace seam {

// One modal question: a message box, a picker, an input, date or choice dialog, a file dialog.
struct ModalRequest
{
    QString kind;      // "ShowMsg", "InputBox", "SelectDate", ...
    QString title;
    QString text;
    QString buttons;
    QString icon;
    QVariantMap extra;
};

// Asks a modal question. With a script active the next queued answer is returned (and the
// request recorded); otherwise showReal runs the real dialog.
QVariant askModal(const ModalRequest& req, const std::function<QVariant()>& showReal);

// Test side: while a script is active no real modal window opens.
void scriptModal(bool on);
bool modalScripted();
void queueAnswer(const QVariant& answer);
QList<ModalRequest> takeAsked();
int pendingAnswers();
// Called with each scripted question as it is asked, to look at the program's state at that moment.
void onAsk(const std::function<void(const ModalRequest&)>& fn);

// The clock.
QDateTime now();
void setNow(const std::function<QDateTime()>& fn);   // empty function = real clock

// Machine identity.
struct MachineIdentity
{
    QString computerName;
    QString volumeSerial;
    QString localIP;
};
// Without WithAddress, localIP stays empty (the name and serial are all a machine id needs).
MachineIdentity machine(bool WithAddress = true);
void setMachine(const std::function<MachineIdentity()>& fn);   // empty = the real machine

} // namespace seam
