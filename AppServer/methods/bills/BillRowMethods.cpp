// The methods the bill form's row dialogs and picture panel call: a ware's further units, the
// prices of its units, a client's last prices of a ware, and the bill's pictures. The rules are
// the engine's (BillRowData); these adapters unpack the call and answer.
#include "BillAttachments.h"
#include "BillRowData.h"
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "Packet.h"

namespace tarvo {
namespace {

bool seesPurchase(MethodCall& c) { return seesCosts(c); }

// OpenWareUnitList (OperatorID, CompanyID, WareID, var Result).
void openWareUnitList(MethodCall& c)
{
    QByteArray p;
    c.setResult(engine::wareUnitList(c.session.db(), c.text(2).trimmed(), &p));
    c.session.prepare(p);
}

// GetWareUnitPrices (OperatorID, CompanyID, Kind, WareID, UnitID, StoreID, var Result).
void getWareUnitPrices(MethodCall& c)
{
    QByteArray p;
    c.setResult(engine::wareUnitPrices(c.session.db(), int(c.integer(2)), c.text(1).trimmed(), c.text(3).trimmed(),
                                       c.text(4).trimmed(), c.text(5).trimmed(), seesPurchase(c), &p));
    c.session.prepare(p);
}

// GetWarePrices (OperatorID, CompanyID, WareID, ClientID, UnitID, var P1, var P2, var P3, var P4).
void getWarePrices(MethodCall& c)
{
    const engine::WarePriceFigures f = engine::warePrices(c.session.db(), c.text(2).trimmed(), c.text(3).trimmed(), c.text(4).trimmed());
    c.set(5, f.p1);
    c.set(6, f.p2);
    c.set(7, f.p3);
    c.set(8, f.p4);
}

// LoadBillPictures (OperatorID, CompanyID, BillID, BillType, var Result).
void loadBillPictures(MethodCall& c)
{
    QByteArray p;
    c.setResult(engine::loadBillPictures(c.session.db(), c.integer(2), int(c.integer(3)), &p));
    c.session.prepare(p);
}

// SaveBillPictures (OperatorID, CompanyID, BillID, BillType, Caption1-5, Picture1-5, var Result).
void saveBillPictures(MethodCall& c)
{
    QStringList captions;
    QVariantList pictures;
    for (int i = 0; i < 5; ++i) {
        captions << c.text(4 + i);
        pictures << c.args.at(9 + i);
    }
    c.setResult(engine::saveBillPictures(c.session.db(), c.integer(2), int(c.integer(3)), captions, pictures,
                                         engine::attachmentLimits().fileBytes));
}

} // namespace

void registerBillRowMethods(MethodRegistry& r)
{
    const unsigned read = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::OpenWareUnitList, read, openWareUnitList);
    r.openToAll(disp::OpenWareUnitList, "a ware's units for the bill row being entered; purchase prices are masked");
    r.add(disp::GetWareUnitPrices, read, getWareUnitPrices);
    r.openToAll(disp::GetWareUnitPrices, "a ware unit's prices for the bill row being entered; purchase prices are masked");
    r.add(disp::GetWarePrices, NeedsDatabase | OperatorArg, getWarePrices);
    r.openToAll(disp::GetWarePrices, "a ware's prices for the bill row being entered");
    r.add(disp::LoadBillPictures, read, loadBillPictures);
    r.openToAll(disp::LoadBillPictures, "the pictures of a bill the operator shows");
    r.add(disp::SaveBillPictures, NeedsDatabase | OperatorArg | Writes, saveBillPictures);
    r.openToAll(disp::SaveBillPictures, "the pictures of a bill being entered");
}

} // namespace tarvo
