#pragma once
// The rules of the account-type, fault and additional-item editors without their widgets: the
// rows, the checks in order, and what a save sends.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct TSmallEditorRow
{
    QString Caption;
    QString Field;     // the data set's field
    int Editor = 0;    // the grid helper's kind: 0 text, 1 button, 2 check box, 3 list, 4 drop-down grid
    bool KeepTyped = true;
    bool Required = false;
    bool Numeric = false;   // only digits, '.' and backspace
    QStringList Items;      // the list's entries
};

enum class TSmallEditorKind { AccountType, Trouble, PlusItem };

const QList<TSmallEditorRow>& SmallEditorRows(TSmallEditorKind Kind);
QString SmallEditorCaption(TSmallEditorKind Kind);

// The first failing check of the values (one per row, row 1 first): the row (1-based) and its
// message; 0 when every check passes. ClearRow: the row's text is emptied by the refusal.
struct TSmallEditorCheck
{
    int Row = 0;
    QString Message;
    bool ClearRow = false;
};
TSmallEditorCheck CheckSmallEditor(TSmallEditorKind Kind, const QStringList& Values, const QString& AccountId = QString());

// Whether a key typed into a numeric row is kept.
bool NumericRowKeeps(QChar Ch);

// The arguments of the save after operator, company and IndexID: "00000" and the values as the
// method takes them, ending before the result.
QVariantList SmallEditorSaveArgs(TSmallEditorKind Kind, const QStringList& Values, const QString& AccountId = QString());
