#pragma once
#include <QDateTime>
#include <QString>

// The seam through which tests script what the library would otherwise ask a person or
// take from the machine: modal answers, sleeps, the clock, printer output.
//
// In production nothing defines merx_tillbridge_seam and the library shows its real
// windows. A test program that defines it (and exports it, so a dlopen()ed library sees
// it too) answers every modal question from a queue and records what was asked.
extern "C" {
struct TillbridgeSeam {
    int version; // 1
    // kind "paycode": prompt holds the dialog's label lines; returns 1 with the code (OK),
    //   0 (closed without OK), 2 (picture double-clicked: open the settings).
    // kind "input": an input box; 1 with the answer, 0 cancelled.
    // kind "settings": the settings dialog; 1 saves, 0 cancels.
    int (*ask)(const char* kind, const char* caption, const char* prompt, char* answer, int answerSize);
    void (*message)(const char* caption, const char* text);
    void (*sleepMs)(int ms);
    long long (*nowMs)(); // local clock as milliseconds since the epoch; 0: the real clock
    // Voucher output: receives the bytes instead of the printer; returns nonzero when taken.
    int (*print)(int route, const char* printer, const char* bytes, int len);
};
const TillbridgeSeam* merx_tillbridge_seam() __attribute__((weak));
}

namespace tb {

const TillbridgeSeam* seam();

enum class PayCodeAnswer { Ok, Closed, Setup };

// The payment-code dialog, or the seam in its place.
PayCodeAnswer askPayCode(const QString& amountLine, const QString& titleLine, const QString& wayLine,
                         QString& code);
// Input box: true with the answer, false when cancelled.
bool inputBox(const QString& caption, const QString& prompt, QString& answer);
// A message box with one OK button.
void showMessage(const QString& caption, const QString& text);
// Blocking pause of the caller's thread.
void sleepMs(int ms);
// Local time now.
QDateTime now();
// Keeps the host's windows alive while a wait loop runs.
void letMessagesThrough();

} // namespace tb
