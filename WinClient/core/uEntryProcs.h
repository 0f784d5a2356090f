#pragma once
// Entry procedures of the subsystems, by name. Each subsystem's installer sets its entries at
// start-up ("ShowBasicInfoList", "ShowDraftBills", "ShowSystemConfig" …) and the shell's menus
// run them by name, so the shell includes no subsystem; a menu command whose entry is not set
// says clearly that the function is not available. Arguments come as the command tables write
// them (numbers, letters and texts; a map {BillType} for a bill filter; null for an empty one).
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QWidget;

using TEntryProc = std::function<QVariant(const QVariantList& Args)>;
void SetEntryProc(const QString& Name, TEntryProc Proc);
bool HasEntryProc(const QString& Name);
// Runs the entry; an entry that is not there shows the not-available message (with the command's
// caption) and returns an invalid value.
QVariant RunEntryProc(const QString& Name, const QVariantList& Args, const QString& Caption);
// Runs the entry when it is there; otherwise does nothing and says nothing.
QVariant RunOptionalEntryProc(const QString& Name, const QVariantList& Args);
void ClearEntryProcs();

// The new-bill dispatcher: MDI client, bill type, variant (0 standard form, 1 auto-parts form).
// Set by the bill framework; the car-repair window puts the car-repair dispatcher in it.
extern std::function<bool(QWidget* ClientHandle, int BillType, int Variant)> OpenNewBillProc;
// The car-repair dispatcher that the car-repair window installs (set by the car-repair bills).
extern std::function<bool(QWidget* ClientHandle, int BillType, int Variant)> OpenNewBill_RZ;
bool OpenNewBill(QWidget* ClientHandle, int BillType, int Variant, const QString& Caption);

// Opens a form as a child of the main window's MDI area; the shell sets it. Empty (no main
// window), a form shows on its own.
extern std::function<void(QWidget* Form)> ShowMdiChildProc;
void ShowMdiChild(QWidget* Form);

// The one message for a function this build does not offer yet: "“caption”在当前版本中尚不可用。",
// the caption without accelerator, padding blanks or ellipsis; ShowNotAvailable shows it.
QString NotAvailableMessage(const QString& Caption);
void ShowNotAvailable(const QString& Caption);
