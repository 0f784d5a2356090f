/*
 * Drives the program's start, login and grid input for tests. PrepareProgramStart comes first,
 * since it installs the subsystems and points the client at the test server;
 * ShowMainWindowLoggedIn then puts the scripted wizard in the login hook, and EndProgramTest takes
 * it out again. The hook, LoginAborted and DataModule1 are globals that outlive a single test.
 */
#include "helper_wizard.h"
#include "MainWindow.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uLogin.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include "uStringExGrid.h"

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
    // A name missing from the list gives index -1, which leaves no user selected.
    f.cbxUserList->setCurrentIndex(f.cbxUserList->findText(User));
    f.edtPassword->setText(Password);
    f.btnNextClick();
    return f.result() == QDialog::Accepted;
}

bool ShowMainWindowLoggedIn(TfrmMainWindow& Window, const QString& AccountSet)
{
    // Must be set before Timer1Timer, which asks for the login. AccountSet is captured by copy
    // because the hook outlives this call.
    ShowLoginDialogProc = [AccountSet]() { return LogInThroughWizard(AccountSet, QStringLiteral("系统管理员"), QString()); };
    Window.resize(1280, 800);
    Window.show();
    Window.Timer1Timer();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&Window);
    return !LoginAborted;
}

void PrepareProgramStart(const QString& Home, int Port)
{
    SetExeDir(Home);
    InitBranding();
    ApplyProgramIdentity({"Merxdesk"});
    // Created once and reused by later tests; EndProgramTest closes only its connection.
    if (!DataModule1)
        DataModule1 = new TDataModule1(qApp);
    seam::scriptModal(true);
    seam::takeAsked();
    LoginAborted = false;
    ClearEntryProcs();
    InstallSubsystems();
    WriteClientIni(QStringLiteral("SERVERNAME"), QStringLiteral("127.0.0.1:") + QString::number(Port), QStringLiteral("ClientConfig"));
}

QWidget* FocusOr(QWidget* Fallback)
{
    QWidget* f = QApplication::focusWidget();
    return f ? f : Fallback;
}

void TypeText(TStringExGrid* Grid, const QString& Text)
{
    QTest::keyClicks(FocusOr(Grid), Text);
}

void PressKey(TStringExGrid* Grid, Qt::Key Key, Qt::KeyboardModifiers Modifiers)
{
    QTest::keyClick(FocusOr(Grid), Key, Modifiers);
}

bool ClickCell(TStringExGrid* Grid, int ColID, int Row)
{
    // ColID identifies the column wherever it stands; CellRect needs its current position.
    const int col = Grid->IndexOfColID(ColID);
    if (col < 0)
        return false;
    Grid->setFocus();
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, Grid->CellRect(col, Row).center());
    return true;
}

void EndProgramTest()
{
    ShowLoginDialogProc = nullptr;
    seam::scriptModal(false);
    // Uses up leftover answers so that none reaches the next test's first question.
    while (seam::pendingAnswers() > 0)
        seam::askModal({}, [] { return QVariant(); });
    if (DataModule1)
        DataModule1->ComConnect->Close();
}
