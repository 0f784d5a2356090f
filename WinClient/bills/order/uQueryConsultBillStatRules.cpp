/*
 * Pure functions that keep no state: what they need comes in as arguments and what they decide
 * goes back as the result. One index runs through the choice: FindCheapestSupplier and
 * ClickedSupplier yield it, 0 for the recent purchase and k for quote k, and SupplierChoice turns
 * it into supplier, price and quantity. GroupBills then splits the rows into bills. A bill's
 * MasterArgs come before its RowArgs, which need the BillID.
 */
#include "uQueryConsultBillStatRules.h"
#include "uBillSaveArgs.h"
#include <QSet>

namespace consultrules {

int FindCheapestSupplier(double RecentPrice, const QList<double>& QuotedPrices)
{
    int best = 0;
    double bestPrice = RecentPrice;
    // With a recent price of 10 and quotes 0, 9, 9 the first is skipped, the second wins and the
    // third is not strictly cheaper, so the result is 2.
    for (int k = 1; k <= QuotedPrices.size(); ++k) {
        const double p = QuotedPrices[k - 1];
        if (p == 0)
            continue;
        if (bestPrice == 0 || p < bestPrice) {
            best = k;
            bestPrice = p;
        }
    }
    return best;
}

TChoice SupplierChoice(int Index, const QString& RecentID, double RecentPrice, const QList<TQuote>& Quotes)
{
    TChoice c;
    // Quotes count from 1 here but from 0 in the list. An index outside the list, negative or too
    // high, falls through to the recent supplier and leaves Index at 0.
    if (Index > 0 && Index <= Quotes.size()) {
        const TQuote& q = Quotes[Index - 1];
        c.Index = Index;
        c.SupplierID = q.ID;
        c.Price = q.Price;
        c.Quantity = q.Quantity;
        return c;
    }
    c.SupplierID = RecentID;
    c.Price = RecentPrice;
    c.Quantity = Quotes.isEmpty() ? 0 : Quotes.first().Quantity;
    return c;
}

int ClickedSupplier(int Col, const QString& NameCell, const QString& PriceCell)
{
    if (Col < 9)
        return -1;
    auto filled = [](const QString& t) { return !t.trimmed().isEmpty() && t.trimmed() != QLatin1String("0"); };
    // Columns 9 and 10 give 0, the recent purchase; 11 and 12 give supplier 1; 13 and 14 give
    // supplier 2.
    return filled(NameCell) && filled(PriceCell) ? (Col - 9) / 2 : -1;
}

QList<QList<int>> GroupBills(const QList<TGenRow>& Rows)
{
    QList<QList<int>> bills;
    QSet<int> marked;
    auto takes = [&](int r) {
        const TGenRow& g = Rows[r];
        return g.Numbered && g.Ticked && !marked.contains(r) && !g.SupplierID.trimmed().isEmpty();
    };
    for (int r = 0; r < Rows.size(); ++r) {
        if (!takes(r))
            continue;
        const QString supplier = Rows[r].SupplierID.trimmed();
        QList<int> bill;
        // Starting at r is enough, since an earlier row of this supplier would already have
        // collected this one. Suppliers A, B, A, all ticked, give the bills {0, 2} and {1}.
        for (int s = r; s < Rows.size(); ++s)
            if (takes(s) && Rows[s].SupplierID.trimmed() == supplier) {
                marked.insert(s);
                bill << s;
            }
        bills << bill;
    }
    return bills;
}

bool TakesCounterNumber(bool Item13, int NumberNewBill, int NumberEffect) { return Item13 && !(NumberNewBill == 1 && NumberEffect == 2); }

bool AdvancesCounter(bool Item13, int NumberEffect, bool TookNumber)
{
    if (!Item13)
        return false;
    // TookNumber counts only under setting 2: under 1, TakesCounterNumber cannot refuse while item
    // 13 is on.
    return NumberEffect == 1 || (NumberEffect == 2 && TookNumber);
}

QString GenerationPerson(const QString& OperatorID)
{
    return OperatorID.trimmed() == QLatin1String("00000") ? QString() : OperatorID;
}

QVariantList MasterArgs(const TGenBill& B)
{
    // The arguments go by position; slots not set below keep what BillMasterArgs put there.
    QVariantList a = BillMasterArgs();
    a[0] = B.OperatorID;
    a[1] = B.CompanyID;
    a[2] = 0;
    a[3] = B.BillDate;
    a[4] = B.Number;
    a[6] = B.BillType;
    a[9] = B.SupplierID;
    a[10] = B.PersonID;
    a[11] = QString();
    a[13] = QStringLiteral("0");
    a[17] = B.OperatorID;
    a[18] = 0;
    a[19] = QStringLiteral("F");
    a[25] = 0;
    a[26] = false;
    a[27] = false;
    a[34] = 0.0;
    a[45] = 1.0;
    a[46] = 0.0;
    a[50] = B.ShopID;
    a[51] = QString();
    a[52] = QString();
    a[53] = -9;
    return a;
}

QVariantList RowArgs(const TGenBill& B, int BillID, const QString& WareID, double Price, double Quantity)
{
    // The product fills slots 21, 32 and 34, and the price slots 15, 20 and 26: 4 pieces at 2.5
    // store 10 three times. Change them together.
    const double amount = Price * Quantity;
    QVariantList a = BillRowArgs();
    a[0] = B.OperatorID;
    a[1] = B.CompanyID;
    a[2] = BillID;
    a[3] = B.StockGoodsAccount.isEmpty() ? QStringLiteral("0000100001") : B.StockGoodsAccount;
    a[4] = B.SupplierID;
    a[5] = B.PersonID;
    a[6] = QString();
    a[8] = WareID;
    a[11] = Quantity;
    a[14] = 1.0;
    a[15] = Price;
    a[19] = -9999;
    a[20] = Price;
    a[21] = amount;
    a[26] = Price;
    a[29] = B.BillDate;
    a[30] = 1001;
    a[31] = B.Period;
    a[32] = amount;
    a[34] = amount;
    a[35] = QString();
    a[36] = 7;
    a[37] = B.BillType;
    a[41] = 1.0;
    a[67] = -9;
    return a;
}

QString GenerationTitle(int BillType) { return BillType == 106 ? QStringLiteral("生成计划单") : QStringLiteral("生成订货单"); }

} // namespace consultrules
