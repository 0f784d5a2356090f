#pragma once
// The price forms' calls to the server that are more than one call: a whole argument list of
// QueryWarePrices, the save group around several writes, reading prepared rows, and the copy of
// one client's own ware codes to another in one save group.
#include <QString>
#include <QVariantList>
#include <functional>

class TClientDataSet;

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
