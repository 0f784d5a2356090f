#pragma once
// Printing a form: its edits, labels and grids become report data, its template is found in the
// "Report" folder beside the program (or generated from the form's own layout), and the report
// engine prints or previews it; the designer edits it.
#include "uIniFile.h"
#include "uPrintTypes.h"
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <memory>

class QWidget;
class TClientDataSet;
class TLxReport;
class TStringExGridCore;

// The program's folder with a trailing separator; "WinPrint.Dat" lives there.
QString GetPrintExePath();
// "WinPrint.Dat" in the program folder, and how it is written: GBK, booleans as 1 and 0.
QString WinPrintFile();
TIniStyle WinPrintStyle();
// Whether "WinPrint.Dat" is missing or a readable settings file. A damaged one is left as it is
// (so nothing in it is lost) and, with report, the user is told; printing then stops.
bool WinPrintFileUsable(bool report = true);
// The form a control belongs to: the first window up its parents, or the form an MDI frame
// holds. Bill and query forms are MDI children: their window() is the main window, whose title,
// status bar and other children are not the form's.
QWidget* PrintFormOf(QWidget* control);
// The caption key of a form: its caption trimmed, cut before the first "【".
QString PrintCaptionKey(const QString& caption);
// The "Report" folder beside the program, in whatever letter case it already exists; made when
// missing. Empty (and error set to "不能创建目录" and the path) when it cannot be made.
QString ReportFolder(QString* error = nullptr);
// The template of style styleNo ("key(n).APT"), or the shared one ("key(模板).APT"), in folder.
QString TemplateFileName(const QString& folder, const QString& caption, TFormMode mode, int styleNo, bool shared);

// A control prints when its Tag is 102, 112 or 113 (even hidden); otherwise when it and every
// parent up to the form are visible with a Tag outside 99..999.
bool IsPrintable(const QWidget* control, const QWidget* form);
// A check box's own text; for other controls the text of the label that names it (its buddy,
// else the printable label just left of it on the same parent, centred on it).
QString ControlCaption(const QWidget* control, const QWidget* form);
// The form's printable edits, combo boxes, date edits, check boxes and data labels as one record
// named by their captions, and "操作员".
std::unique_ptr<TClientDataSet> FormMainData(const QWidget* form, const QString& operatorName);
// The grid's printable columns (and its link grid's printed ones) over its non-blank rows; the
// size header record in sizeHeader when the grid has size columns.
// With wares (rows of the ware look-up by SelfID), the "W" ware detail fields follow, filled for
// each row's ware (the link grid's first column); the picture only with photo.
using TWareDetails = QHash<QString, QVariantMap>;
std::unique_ptr<TClientDataSet> GridToDataSet(TStringExGridCore* grid, std::unique_ptr<TClientDataSet>* sizeHeader = nullptr,
                                              const TWareDetails* wares = nullptr, bool photo = false);
// The report name of a grid's rows: its Hint, "明细数据" when it has none.
QString GridHint(const QWidget* grid);

// A copy of a label data set that carries "商品条码", the field the default label template draws:
// taken from its "条码" column (or the first column whose name holds "条码") when it lacks one.
std::unique_ptr<TClientDataSet> LabelDataWithBarcode(TClientDataSet* labels);

// Default templates.
void BuildBarcodeTemplate(TLxReport& report);
void BuildFormTemplate(TLxReport& report, QWidget* form, TFormMode mode);

// Runs one print action (paPrint, paPreview, paDesign, paRestore) for the form. Returns whether
// a print job finished (printed pages reached the printer).
bool PrintFormReport(QWidget* form, unsigned char action, int styleNo, const QList<TPrintDataSet>& dataSets,
                     const TPrintIDInfo& idInfo, TSocketConnection* connection, TFormMode mode);
