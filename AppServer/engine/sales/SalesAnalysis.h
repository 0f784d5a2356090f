#pragma once
// The sales and purchase analysis (QuerySaleAnalysis): 35 kinds over the posted sale and purchase
// lines (SalesLines), each a character. Families:
//   detail        0 4 9 V (purchases), M N 6 7 K (sales): a row per bill line, by group key
//   returns       B A 1 2 (purchases), W T Y 3 (sales): a class tree with sums and return ratios
//   types         X U I (purchases), S L Z (sales): per bill type, quantity and amount
//   exchange      G Q P R: goods exchanged in and out on both sides
//   distribution  J H 5 (purchases), F C 8 (sales): wares × clients, stores or staff
//   plan          D replenishment per ware and store, E overstock per store and ware
#include "TarvoDb.h"
#include <QList>
#include <QString>
#include <memory>

namespace tarvo::engine {

struct SalesAnalysisQuery
{
    QChar kind;
    QString node = QStringLiteral("00000");   // the class tree's node; "ALL_LIST": every leaf
    QString from, to;                          // "YYYY-MM-DD", both days included
    QString company;
    QString store, ware, person, client;       // blank or "00000": all; a class takes its subtree
    int planValue = 0;
    QString planBasis, planDate;               // D and E
    QString cardNo;                            // K
    QString recordOperator;                    // whose record rights hide records
    bool seesCost = true;                      // false: purchase amounts go out as 0
    int quantityDecimals = 4;
    int amountDecimals = 2;
};

// The most column entities a distribution kind lays out.
constexpr int kMaxAnalysisEntities = 200;

bool isSalesAnalysisKind(QChar kind);
// The right modules whose view right (module, 1) opens the kind.
QList<int> salesAnalysisModules(QChar kind);
// Whether the kind's figures are of purchases (the cost right hides their amounts).
bool isPurchaseAnalysis(QChar kind);

// The column entities of a distribution kind (staff, stores or clients under the kind's id), as
// the analysis window lists them: their ids in index order.
QStringList analysisEntities(Db& db, const SalesAnalysisQuery& q);

// Prepares the rows of the kind: 0 with `rows` set; 2 for a distribution kind with more than
// kMaxAnalysisEntities entities; -1 for a basis or plan value the kind does not know.
int querySalesAnalysis(Db& db, const SalesAnalysisQuery& q, std::unique_ptr<RowStream>* rows);

} // namespace tarvo::engine
