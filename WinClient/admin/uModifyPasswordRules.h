#pragma once
// What the own-password dialog does with its input and with the server's answer, without widgets.
#include <QString>

// The confirmation first: a message when the new password and its confirmation differ, else empty.
QString CheckNewPasswordConfirmation(const QString& NewPassword, const QString& Confirmation);

// After ChangeOwnPassword: whether the password changed, whether the dialog stays open, and the
// message to show ("" none). A refused old password keeps the dialog open; any other failure is
// told before the dialog closes.
struct TPasswordChangeOutcome
{
    bool Changed = false;
    bool StayOpen = false;
    QString Message;
};
TPasswordChangeOutcome OutcomeOfOwnPasswordChange(bool Reached, int Result);
