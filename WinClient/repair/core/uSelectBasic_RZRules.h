#pragma once
// The car-repair picker's rules without its window: the kinds (caption, rights module, columns),
// the options, the automatic pick, a row's record by kind, the type-ahead and the settings keys.
#include "uBaseRecord.h"
#include <QList>
#include <QPair>
#include <QString>

class TClientDataSet;

struct TRepairPickerColumn
{
    QString Caption;
    QString Field;
};

// The window's caption of a kind (the designer's "选择汽修基础信息" for a kind outside the table).
QString RepairPickerCaption(QChar Kind);
// The rights module of a kind (0 outside the table).
int RepairPickerModule(QChar Kind);
// The columns after "行号" (none outside the table).
const QList<TRepairPickerColumn>& RepairPickerColumns(QChar Kind);
// The shown text of a cell: the step caption, the free-item kind's name, the standard's rule.
QString RepairPickerCellText(QChar Kind, const QString& Field, const TClientDataSet* Row);

// The caller's options with 0x0001 and 0x0004 always added.
int RepairPickerOptions(int Options);
constexpr int kPickEmptyOk = 0x0010, kPickMulti = 0x0020, kPickFirstAtOnce = 0x1000, kPickCreateCar = 0x2000;
// Whether the first row is taken without showing the window.
bool RepairAutoPick(int Options, int Rows, const QString& SearchText);
// Whether the add button shows (never in the shop role 'm' or for kinds F and 5).
bool RepairPickerAddVisible(QChar RunMode, QChar Kind);
// The record of the data set's current row for a kind; AllotMode the setting
// "Repair_Sum_Allot_Mode" (not 0: the assess shares, else the settle shares).
TBaseRecord_RZ RepairPickerRecord(QChar Kind, const TClientDataSet* Row, int AllotMode);

// Type-ahead: the buffer with the character appended; true (and Text the search box's new text,
// the buffer emptied) once it holds whole characters.
bool RepairTypeAhead(QString& Buffer, QChar Ch, const QString& SearchText, QString& Text);

// The client settings keys of the window's geometry for a kind.
QString RepairPickerGeometryKey(const char* What, QChar Kind);
// The hint of the filter-mode box for its mode captions.
QString RepairPickerModeHint(const QStringList& Captions);
QString RepairPickerSearchHint();
