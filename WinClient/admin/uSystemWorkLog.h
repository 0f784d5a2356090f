#pragma once
// "系统日志查询": the work log's entries of a date range, and deleting the whole log.
#include "uBaseQueryForm.h"

class TfrmSystemWorkLog : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmSystemWorkLog();
    bool CanShow() override;
    bool LoadData() override;
    bool FillGrid() override;
    void tbDelClick();
    void tbDateClick();
    // The whole log deleted on the server; false when it refused or failed (told).
    bool DeleteAllLogs();
    QString StartDate, EndDate;
    int FilledRows = 0;
};

// Opens the log for the module; true when it opened with rows.
bool ShowSystemWorkLog(int Module, const QString& Text);
