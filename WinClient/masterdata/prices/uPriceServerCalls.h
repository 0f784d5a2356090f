#pragma once
// The price forms' calls to the server that are more than one call: a whole argument list of
// QueryWarePrices, the save group around several writes, reading prepared rows, and the copy of
// one client's own ware codes to another in one save group.
#include <QString>
#include <QVariantList>
#include <functional>

class QWidget;
class TClientDataSet;
class TStringExGrid;

// The hourglass for the scope of a long server run.
struct TPriceBusyCursor
{
    TPriceBusyCursor();
    ~TPriceBusyCursor();
};

// QueryWarePrices with its 32 arguments as a list (the last, the result, is ignored); its result,
// -1 when the call failed.
int CallQueryWarePrices(const QVariantList& Args);
bool BeginPriceSaveGroup();
bool EndPriceSaveGroup(bool Commit);
// Opens DataSet on the rows the last call prepared; false when the fetch failed.
bool OpenPreparedPriceRows(TClientDataSet* DataSet);
// Every row of the prepared rows as field -> text.
using TRowTexts = QList<QHash<QString, QString>>;
bool ReadPreparedRows(TRowTexts& Rows);
// The target client's codes become the source client's: the target's are removed and the
// source's set, all in one save group; false with what failed (nothing changed then).
bool CopyClientWareCodes(const QString& SourceClientID, const QString& TargetClientID, QString& Failure);

// A sheet import the user starts: the question (Question is the first line of it), the workbook
// chosen, the run, then what was stored and every refused row; an unreadable workbook says why.
// Run answers the refused rows and fills Error and Stored. Done has %1 for the number stored.
bool RunSheetImport(QWidget* Parent, const QString& Question, const QString& Done,
                    const std::function<QStringList(const QString& FileName, QString& Error, int& Stored)>& Run);

// A drill-down grid's keys and mouse: Enter and a double click run Enter, Esc and the right
// button below the header run Up.
void WireDrillGrid(TStringExGrid* Grid, const std::function<void()>& Enter, const std::function<void()>& Up);
