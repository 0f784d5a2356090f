/*
 * Hooks saving, extra datasets and the move to a new bill into a form's print menu by wrapping its
 * two print events. The handlers share a "saved" flag, set when the bill was stored for this print
 * and cleared when NewBill is run. Handlers already present are kept and called from within the
 * new ones, so they must be installed before this call.
 */
#include "uBillPrintSteps.h"
#include "ClientDataSet.h"
#include "uBaseBillForm.h"
#include "uPrintTypes.h"
#include "uSysConfig.h"
#include "uSysPublic_Print.h"
#include <memory>

void WireBillPrinting(TfrmBaseBillForm* Form, std::function<bool(int Kind)> Save, std::function<void()> NewBill, bool* Saving,
                      std::function<QString()> CarrierID)
{
    auto* pm = dynamic_cast<TPrintPopupMenu*>(Form->PrintPopupMenu);
    if (!pm)
        return;
    // The menu receives raw pointers to these datasets, so they must outlive the handler that
    // fetches them. The shared holder keeps each one until the next print replaces it.
    auto shop = std::make_shared<std::unique_ptr<TClientDataSet>>();
    auto carrier = std::make_shared<std::unique_ptr<TClientDataSet>>();
    auto saved = std::make_shared<bool>(false);
    auto next = [saved, NewBill = std::move(NewBill)] {
        if (!*saved)
            return;
        *saved = false;
        NewBill();
    };
    pm->OnBeforePrint = [Form, Save = std::move(Save), Saving, shop, carrier, CarrierID = std::move(CarrierID), saved, next,
                         before = pm->OnBeforePrint](TPrintPopupMenu* menu) {
        if (Form->EditMode != QLatin1Char('I') && (GetSysConfig(46) || GetSysConfig(48))) {
            *Saving = true;
            // When both items are on, item 46 wins and the bill is posted.
            const bool ok = Save(GetSysConfig(46) ? 0 : 1);
            *Saving = false;
            if (!ok)
                return false;
            *saved = true;
        }
        // The bill may already be stored when the earlier handler refuses the print, so the move
        // to a new bill has to happen here.
        if (before && !before(menu)) {
            next();
            return false;
        }
        *shop = GetClientInfoDataSet(Form->ShopID);
        if (*shop)
            menu->PrintDataSets.append(TPrintDataSet{shop->get(), QStringLiteral("门店信息")});
        if (CarrierID) {
            *carrier = GetClientContactDataSet(CarrierID());
            if (*carrier)
                menu->PrintDataSets.append(TPrintDataSet{carrier->get(), QStringLiteral("运输单位")});
        }
        return true;
    };
    // The earlier handler runs first, while the form still shows the printed bill.
    pm->OnAfterPrint = [next, after = pm->OnAfterPrint](TPrintPopupMenu* menu, bool finished) {
        if (after)
            after(menu, finished);
        next();
    };
}
