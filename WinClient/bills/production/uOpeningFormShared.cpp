/*
 * Takes the opening lists' shared answers from the form and the operator's identity: a blank
 * company falls back to the operator's own, a missing linked grid reads as empty text, and the
 * ownership test shows its own refusal, so a caller only has to stop on false.
 */
#include "uOpeningFormShared.h"
#include "uBaseQueryForm.h"
#include "uOpeningAccountsRules.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"

QString OpeningFormCompany(const TfrmBaseQueryForm* Form)
{
    QString company;
    Form->GetCompanyID(company);
    return company.trimmed().isEmpty() ? ::GetCompanyID() : company;
}

QString OpeningCurrentLink(const TfrmBaseQueryForm* Form, int Col)
{
    const TStringExGrid* grid = Form->MainGrid;
    return grid->LinkGrid() ? grid->LinkGrid()->GetCellByColID(Col, grid->Row()).trimmed() : QString();
}

bool OpeningOwnCompany(const QString& FormCompany)
{
    if (GetOperatorID().trimmed() == QLatin1String("00000") || FormCompany == ::GetCompanyID())
        return true;
    ShowMsg(QStringLiteral("提示信息"), QString::fromUtf8(openingaccounts::kOtherCompany), QStringLiteral("myok"));
    return false;
}
