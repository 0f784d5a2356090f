/*
 * Connects the picker, the look-up lists and three editors to their callers; a slot left empty
 * makes OpenRepairBasicEditor report the dialog as not available.
 */
#include "uRepairCoreInstall.h"
#include "uBaseEditForm_RZ.h"
#include "uBaseRecord.h"
#include "uSelectBasic_RZ.h"
#include "uSmallEditors_RZ.h"
#include "uSysPublic_RZ.h"

void InstallRepairCore()
{
    SelectBasic_RZ = SelectBasic_RZ_Impl;
    OpenRepairLookup = OpenRepairLookupList;
    *RepairEditorSlot(QLatin1Char('V')) = EditAccountType_RZ;
    *RepairEditorSlot(QLatin1Char('Q')) = EditTroubleCode_RZ;
    *RepairEditorSlot(QLatin1Char('X')) = EditPlusItem_RZ;
}
