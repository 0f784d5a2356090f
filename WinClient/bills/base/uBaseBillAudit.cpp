// The audit panel of the bill form: the levels of the bill type, who audited each, and the
// buttons that audit and un-audit a level.
#include "uBaseBillForm.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One audit call; false when the call itself failed. Out holds the six by-reference values.
bool auditCall(int Mode, int BillType, int BillID, QVariant (&Out)[6], int& Result)
{
    // Set before anything can fail, so a caller that looks only at the result still sees a
    // negative value.
    Result = -1;
    if (!DataModule1)
        return false;
    // Modes used here: 1 reads the level count and level names, 2 reads who audited, 3 un-audits
    // and 4 audits. For 3 and 4, Out[0] and Out[1] carry the level and the operator id in.
    return DataModule1->TryCall(disp::BillAuditInfo, GetOperatorID(), GetCompanyID(), Mode, BillType, BillID,
                                Var(Out[0]), Var(Out[1]), Var(Out[2]), Var(Out[3]), Var(Out[4]), Var(Out[5]),
                                Var(Result));
}

} // namespace

// Returns -1 on failure, which is distinct from 0 levels. An ID of 0 asks on behalf of a bill not
// yet stored. Names are appended, so the list should come in empty.
int TfrmBaseBillForm::auditLevelCount(int ID, QStringList* Names)
{
    QVariant out[6] = {0, QString(), QString(), QString(), QString(), QString()};
    int result = -1;
    if (!auditCall(1, BillType, ID, out, result) || result < 0)
        return -1;
    if (Names)
        for (int i = 1; i < 6; ++i)
            *Names << out[i].toString();
    return out[0].toInt();
}

// Whether every shown name field of levels 2 .. 5 is blank (WantBlank) or filled.
bool TfrmBaseBillForm::auditNamesBlank(bool WantBlank)
{
    // The rows may not have been made yet, and the loop dereferences them.
    EnsureAuditPanel();
    // Index k stands for level k + 1. isHidden is used because isVisible would also be false
    // whenever a parent is not shown.
    for (int k = 1; k < 5; ++k)
        if (!AuditRows[k]->isHidden() && edtCheckInput[k]->text().trimmed().isEmpty() != WantBlank)
            return false;
    // With no row shown, both questions are answered with true.
    return true;
}

// Fills the panel and returns a mark: 0 when there are no further levels or none of levels 2 to 5
// is audited, otherwise 999 in SubMode B and 1 in other modes.
int TfrmBaseBillForm::LoadAuditLevels()
{
    const bool levels = BillID != 0 && GetSysConfig(40);
    // Without levels a panel never made stays unmade (and hidden).
    if (!levels && !AuditRows[0]) {
        pnlCheckBottom->hide();
        return 0;
    }
    EnsureAuditPanel();
    for (QWidget* row : AuditRows)
        row->setHidden(false);
    int count = 0;
    if (levels) {
        QStringList names;
        // A failed count (-1) becomes 0, which hides the panel below.
        count = std::max(0, auditLevelCount(BillID, &names));
        for (int k = 0; k < 5; ++k)
            LabelInput[k]->setText(names.value(k) + QLatin1Char(':'));
        QVariant out[6] = {0, QString(), QString(), QString(), QString(), QString()};
        int result = -1;
        const bool marks = auditCall(2, BillType, BillID, out, result) && result >= 0;
        // If the call fails the fields are cleared, so names from a bill shown earlier cannot
        // remain.
        for (int k = 0; k < 5; ++k)
            edtCheckInput[k]->setText(marks ? out[k + 1].toString() : QString());
    }
    // With a count of 3, rows 1 and 2 (levels 2 and 3) stay and rows 3 and 4 are hidden.
    for (int k = 1; k < 5; ++k)
        AuditRows[k]->setHidden(count < k + 1);
    // The first level's row is only shown together with a second one; a count of 1 leaves the
    // panel without rows.
    AuditRows[0]->setHidden(count <= 1);
    pnlCheckBottom->setHidden(count <= 0);
    if (BillID == 0 || !GetSysConfig(40) || AuditRows[1]->isHidden())
        return 0;
    bool allBlank = true;
    for (int k = 1; k < 5; ++k)
        if (!edtCheckInput[k]->text().trimmed().isEmpty())
            allBlank = false;
    if (allBlank)
        return 0;
    return SubMode == QLatin1Char('B') ? 999 : 1;
}

bool TfrmBaseBillForm::IsAuditComplete()
{
    if (!GetSysConfig(40))
        return true;
    if (SubMode == QLatin1Char('D') && BillID > 0)
        return auditLevelCount(BillID) <= 1;
    // Answered from the panel's text and not from the server, so LoadAuditLevels must have filled
    // it for this bill.
    if (BillID != 0)
        return auditNamesBlank(false);
    // A new bill of a type with levels must be stored and audited first; a failed call holds it too.
    const int levels = auditLevelCount(0);
    return levels >= 0 && levels <= 1;
}

// Not the opposite of IsAuditComplete: with levels 2 and 3 shown and only level 2 filled, both
// give false for a stored bill that is not in SubMode D.
bool TfrmBaseBillForm::IsUnaudited()
{
    if (!GetSysConfig(40) || BillID == 0 || GetSysConfig(62))
        return true;
    return auditNamesBlank(true);
}

// One button both audits and un-audits. Level counts from 1, so its own field is at Level - 1 and
// the previous level's at Level - 2; level 1 has no action here.
void TfrmBaseBillForm::btnInput1Click(int Level)
{
    if (Level <= 1 || Level > 5)
        return;
    EnsureAuditPanel();
    if (SubMode == QLatin1Char('D')) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("单据已经过账，不能审核或反审核！"), QStringLiteral("myok"));
        return;
    }
    // Level 3, for instance, needs a name at index 1, the field of level 2. The check applies to
    // un-auditing too.
    if (edtCheckInput[Level - 2]->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请先通过前一级审核才能点击该级审核！"), QStringLiteral("myok"));
        return;
    }
    // A name already in the field means the click takes the audit back.
    const bool unaudit = !edtCheckInput[Level - 1]->text().trimmed().isEmpty();
    QVariant out[6] = {Level, GetOperatorID(), QString(), QString(), QString(), QString()};
    int result = -1;
    if (!auditCall(unaudit ? 3 : 4, BillType, BillID, out, result))
        return;
    // The field is changed only once the server has accepted, and without reloading the panel; a
    // refusal leaves it as it was.
    if (result == 0) {
        if (unaudit) {
            edtCheckInput[Level - 1]->clear();
        } else {
            QString name;
            GetOperatorName(name);
            edtCheckInput[Level - 1]->setText(name);
            AuditMark = 999;
        }
    } else if (result == -101) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("审核人与操作员不是同一人，不能反审核!"), QStringLiteral("myok"));
    } else if (result == -102) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("您没有这种单据这一级的审核权限!"), QStringLiteral("myok"));
    }
}
