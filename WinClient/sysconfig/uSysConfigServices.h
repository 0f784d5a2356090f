#pragma once
// Services of other subsystems that the configuration dialog calls, as procedure variables the
// owning subsystem sets at start-up. Empty, the button that needs one says the function is not
// available and changes nothing.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TClientDataSet;

// The car-repair picker and look-up lists are syspublic's procedure variables.
#include "uBaseRecord.h"

// The payment dialogs of the retail front (also the money bills' 移动支付).
extern std::function<bool(const QString& OrderNo, double& Amount, double BillTotal)> ShowWeiXinPay;
extern std::function<bool(const QString& OrderNo, double& Amount)> ShowAliPay;
// The payment library's charge and refund (the retail front's binding), for the money bills:
// true when the money was taken (PayID set) or given back; the binding shows the outcome.
extern std::function<bool(const QString& BillNumber, QString& PayID, double Amount)> CodeBarPayProc;
extern std::function<bool(const QString& PayID, double Amount)> CancelPayProc;

// Starts the payment library's settings window in a process of its own; true when it started.
// The default runs the library runner detached (see PaySetupCommand).
extern std::function<bool(const QString& Program, const QStringList& Arguments)> PaySetupProc;
// The runner and its arguments for a program folder: "tillbridge-run" "<folder>/libTillbridge.so"
// "ShowCfg". The runner and library are looked for in the program folder, then in the build's
// "paylib" folder beside it.
void PaySetupCommand(const QString& ProgramDir, QString& Program, QStringList& Arguments);

// Told after the configuration was saved and reloaded: the main window rebuilds its menus.
extern std::function<void()> SystemConfigSavedProc;
