#pragma once
// The rules of the finance-package mapping forms, without widgets: the subject grid's size and
// indented names, which rows a mapping may be set on or cleared from, the bill mapping's
// direction text, the dialog's refusals and the statements the client runs itself.
#include <QString>

// The grid rows for n subjects: two more, at least 30.
int FinancePortGridRows(int Subjects);
// A subject's name indented by five blanks per level below the first (levels 1..5).
QString FinancePortSubjectText(const QString& LongName, int NodeIndex);

// What setting or clearing a mapping does on a row, by the row's hidden id and child count.
enum class TMappingAction { Write, Refuse, Nothing };
TMappingAction FinancePortSetAction(const QString& NodeSum);
TMappingAction FinancePortClearAction(const QString& SelfID, const QString& NodeSum);
inline const char* const kMappingSetRefusal = "该节点含子节点，不能对其设置！";
inline const char* const kMappingClearRefusal = "该节点含子节点，不能对其操作！";

// The statements the subject form runs itself (values as quoted literals).
QString FinancePortSubjectsSQL();
QString FinancePortMappingSQL(const QString& SelfID, const QString& CWAccountID);
QString FinancePortSwitchSQL(bool On);

// The direction cell: "+" for "0", "-" for anything else.
QString AccountLinkDirectionText(const QString& Value);
// The first refusal of the bill mapping dialog's save (the field to focus: 0 bill type,
// 1 business subject, 2 finance subject), or an empty text.
QString AccountLinkSaveRefusal(const QString& BillType, const QString& AccountID, const QString& CWAccountID, int& Field);
// Removes every mapping of the bill type and business subject.
QString AccountLinkDeleteSQL(const QString& BillType, const QString& AccountID);
