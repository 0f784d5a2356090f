/*
 * Sends one opening stock row to the server as a single SaveOpeningRow call under the stock goods
 * subject. The arguments are positional, so their order must be kept; the result starts at -2, so
 * an answer left unfilled reads as a failure.
 */
#include "uOpeningStockRow.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"

int SaveOpeningStockRow(const QString& CompanyID, const TOpeningStockRow& Row)
{
    int result = -2;
    double out = 0;
    const QString e;
    if (!DataModule1
        || !DataModule1->TryCall(disp::SaveOpeningRow, GetOperatorID(), CompanyID, Row.EntryFlag, Row.CostingMode, ACCOUNT_STOCK_GOODS_ID,
                                 Row.WareID, e, e, Row.StoreID, Row.PositionID, QStringLiteral("00"), Row.Quantity, Row.ReferQuantity,
                                 Row.Price, Row.Amount, Row.BlockNumber, Row.ProduceDate, Row.OverdueDate, Row.BatchI, Row.BatchII, 0,
                                 Row.Supplier, Row.SerialText, Var(out), Var(result)))
        return -2;
    return result;
}
