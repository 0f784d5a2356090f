#include "helper_wizard.h"
#include "uLogin.h"
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

bool LogInThroughWizard(const QString& AccountSet, const QString& User, const QString& Password)
{
    TfrmLogin f;
    f.btnNextClick();
    if (f.Page() != 1)
        return false;
    f.SelectAccountSet(AccountSet);
    f.btnNextClick();
    if (f.Page() != 2)
        return false;
    f.cbxUserList->setCurrentIndex(f.cbxUserList->findText(User));
    f.edtPassword->setText(Password);
    f.btnNextClick();
    return f.result() == QDialog::Accepted;
}
