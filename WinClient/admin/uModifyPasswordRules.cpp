/*
 * Decides, without any widget, whether the new password may be sent and what the server's answer
 * means for the dialog.
 */
#include "uModifyPasswordRules.h"

QString CheckNewPasswordConfirmation(const QString& NewPassword, const QString& Confirmation)
{
    return NewPassword == Confirmation ? QString() : QStringLiteral("输入的确认密码不正确，请重新输入！");
}

// Result counts only when Reached is true. A failed call, or a code other than 0, -1 and -2, takes
// the last branch and closes the dialog unchanged.
TPasswordChangeOutcome OutcomeOfOwnPasswordChange(bool Reached, int Result)
{
    TPasswordChangeOutcome o;
    if (Reached && Result == 0) {
        o.Changed = true;
        o.Message = QStringLiteral("密码修改成功！");
    } else if (Reached && Result == -1) {
        o.StayOpen = true;
        o.Message = QStringLiteral("旧密码输入错误，请重输！");
    } else if (Reached && Result == -2) {
        o.StayOpen = true;
        o.Message = QStringLiteral("新密码不能超过25个字符，请重新输入！");
    } else {
        o.Message = QStringLiteral("密码修改失败，请检查网络是否连接正常！");
    }
    return o;
}
