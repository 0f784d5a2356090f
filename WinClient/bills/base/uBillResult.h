#pragma once
// The messages of bill results: the bill-side result codes, the posting errors that name the
// ware, client, account or store the server reported, the car-repair dispatch and the removal of
// a half-saved bill after a failed save. Every function only shows messages and makes at most one
// server call (two for a posting error's names and the removal); none raises.
#include <QChar>
#include <QHash>
#include <QString>
#include <QVariant>

// Fills a message template: each {Key} is replaced by Values[Key] in one pass, so a value that
// looks like a placeholder stays as it is.
QString FillBillTemplate(const QString& Template, const QHash<QString, QString>& Values);

// One row of the result-code table: the message (empty: none), its icon and what the code means.
struct TBillResultRow
{
    int Code;
    const char16_t* Text;   // nullptr: no message
    const char* Icon;
    bool Result;
};
// The row of Code; nullptr for a code the table does not know.
const TBillResultRow* FindBillResultRow(int Code);

// The text and title of a posting error, from the names the lookup gave.
struct TPostErrorNames
{
    QString WareCode, WareName, ClientName, AccountName, StoreName, Serial;
};
void PostErrorText(int Code, const TPostErrorNames& Names, QString& Title, QString& Text);
// The message of a failed save ("保存错误").
QString SaveErrorText(int Code, const QString& WareName, bool Removed);

// Shows the message of Code; true only for 0 and -108.
bool ShowBillResultMessage(int Code);
// -307 .. -300: ShowBillResultMessage; every other code: ShowPostError.
void DispatchBillResult(int Code, const QVariant& V1, const QVariant& V2, const QVariant& V3, const QVariant& V4,
                        const QVariant& V5);
// Shows the posting error of Code with the names of ware V1, client V2, account V3 and store V4.
void ShowPostError(int Code, const QVariant& V1, const QVariant& V2, const QVariant& V3, const QVariant& V4,
                   const QVariant& V5);
// Removes what a failed save left ('B' draft bill, 'O' order, 'R' retail bill; others nothing)
// and says why the save failed, and that the unfinished bill stays when it could not be removed.
void UndoFailedBillSave(QChar Kind, int BillType, int BillID, int Code, const QString& WareName);
// Only the removal of UndoFailedBillSave, without a message; false when what the save left stays.
bool RemoveFailedBillSave(QChar Kind, int BillType, int BillID);
