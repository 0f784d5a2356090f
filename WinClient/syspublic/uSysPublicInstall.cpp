#include "uSysPublicInstall.h"
#include "uDateLunar.h"
#include "uGridExport.h"
#include "uSheetWriter.h"
#include "uSysConfig.h"
#include "uSysPublic_Business.h"

void InstallSysPublic()
{
    // Items 151 and 167 change how typed dates are read; the login's business date (or the
    // server's, under UseServerDate) is the date the dialogs and the work log start from.
    DateTextSettings.configItem = [](int item) { return GetSysConfig(item); };
    DateTextSettings.loginDate = [] { return GetLoginDate().date(); };
    LoginDateTextProc = [] {
        QString text;
        GetLoginDateText(text);
        return text;
    };
    // A grid exported into a named sheet of a user's workbook keeps the workbook's other sheets.
    WriteIntoWorkbookProc = WriteSheetIntoWorkbook;
}
