#pragma once
// The sheet import of master data, without widgets: which sheets a kind accepts, how each row
// becomes the values of the kind's save calls, and the run over the sheet that reports every
// refused row and the number stored. A ware row is stored whole or not at all: its three calls
// run in one save group that the server commits only when all of them succeed.
#include "uSheetReader.h"
#include <QVariantList>
#include <functional>
#include <vector>

namespace basicinfo {

struct TImportEnv
{
    QString OperatorID, CompanyID, EditionCode;
    QString ParentID;   // the class the list shows
    QString PosName = QStringLiteral("货位");
    QString UsefulLifeWord = QStringLiteral("保质期");
    // Master-data lookups: the SelfID of the first record of the table with that full name or
    // code; empty when there is none.
    std::function<QString(const QString& Table, const QString& LongName)> IdByLongName;
    std::function<QString(const QString& Table, const QString& CodeName)> IdByCodeName;
};

// One server call of a row: the values before its by-reference tail.
struct TImportCall
{
    int Disp = 0;
    QVariantList Args;
};

// One sheet row ready to store. Calls after the first take the first call's new SelfID at
// position 3 (index 2).
struct TImportRow
{
    int SheetRow = 0;   // as the sheet numbers it (captions are row 1)
    QString Name;
    QString Refused;    // set when the row cannot be stored; nothing is sent for it
    std::vector<TImportCall> Calls;
};

// The caption of the kind's full-name column; empty for a kind without import.
QString NameCaption(QChar Kind, const QString& PosName);
// What keeps the whole sheet from importing (no name column, a kind without import); empty: fine.
QString CheckImportSheet(QChar Kind, const TSheet& Sheet, const QString& PosName);
// Every row of the sheet, in order, with its calls or the reason it is refused.
std::vector<TImportRow> BuildImportRows(QChar Kind, const TSheet& Sheet, const TImportEnv& Env);

// The outcome of an import: rows stored, and each refused row with its reason.
struct TImportOutcome
{
    int Stored = 0;
    QStringList Refused;
    QString Report() const;
};

// Stores the rows through Call, which sends one call and answers its result code, setting
// NewID for calls that return one. Begin and End open and close one save group per ware row
// (End commits when its flag is true and rolls back otherwise).
struct TImportServer
{
    std::function<int(const TImportCall& Call, QString& NewID)> Call;
    std::function<bool()> BeginGroup;
    std::function<bool(bool Commit)> EndGroup;
};
TImportOutcome RunImport(const std::vector<TImportRow>& Rows, const TImportServer& Server);

} // namespace basicinfo
