#pragma once
// Applying the price generator to the listed rows: a dry run over every row that stops at the first
// row a formula cannot price, then one storing run in one save group, so a failure on any row leaves
// every ware's prices as they were. The server is reached through the calls given.
#include "uPriceFormulaRules.h"
#include <QString>
#include <functional>
#include <vector>

namespace prices {

struct GeneratorRow
{
    QString WareID, Name, Code;
    double Retail = 0, Recent = 0, Cost = 0;
    FormulaPrices Prices{}; // the row's current prices in formula order; the new ones after a store
};

struct GeneratorServer
{
    std::function<bool()> BeginGroup;
    std::function<bool(bool commit)> EndGroup;
    std::function<int(const QVariantList& args)> Store; // QueryWarePrices mode 'B'; its result
};

struct GeneratorOutcome
{
    bool Stored = false;
    int FailedRow = -1; // index of the row that stopped the run
    QString Message;    // what to tell the user when nothing was stored
};

GeneratorOutcome RunPriceGenerator(std::vector<GeneratorRow>& rows, const TExpParms& p, bool seesCost,
                                   const QString& operatorId, const QString& company, const GeneratorServer& server);

} // namespace prices
