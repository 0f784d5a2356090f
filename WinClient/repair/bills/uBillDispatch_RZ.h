#pragma once
// The car-repair bill dispatcher. The car-repair window puts it into OpenBillProc and
// OpenNewBillProc: it makes the standard dispatcher's role and rights checks, serves the
// car-repair bill types 251 to 255 and opens the standard types, with the auto-parts variant
// form when the caller asks for one (Variant 1) and the type has it, else the standard form.
#include "uBillDispatch.h"

// The dispatcher itself, in OpenBillProc's shape; set by InstallRepairBills.
extern TOpenBillProc OpenBill_RZ;

bool OpenBillRepair(QWidget* ClientHandle, int BillType, int BillID, QChar SubMode, QChar Mode, int Variant,
                    const TBillCallback& Callback);
// False for a type of 0 or less; otherwise an empty bill (id 0, mode 'E', sub-mode 'B').
bool OpenNewBillRepair(QWidget* ClientHandle, int BillType, int Variant);
// The car-repair bill types (work orders and their kin).
inline bool IsRepairBillType(int BillType) { return BillType >= 251 && BillType <= 255; }

// Sets OpenBill_RZ and OpenNewBill_RZ.
void InstallRepairBills();
