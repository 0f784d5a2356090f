// Car-repair master data: the pages and searches of every kind the picker and the lists read,
// deleting a record, and the saves of account types, fault codes, additional items and the
// vehicle part of a car.
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "Packet.h"
#include "RepairBasic.h"
#include "TarvoDb.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

// The rights module of each kind's list and editor.
int kindModule(QChar kind)
{
    switch (kind.toUpper().unicode()) {
    case '3': return 811;
    case '4': return 807;
    case '5': return 319;
    case 'A': return 823;
    case 'B': return 821;
    case 'D': return 319;
    case 'F': return 323;
    case 'I': return 817;
    case 'J': return 803;
    case 'N': return 812;
    case 'Q': return 804;
    case 'V': return 806;
    case 'X': return 805;
    case 'Y': return 809;
    default: return 0;
    }
}

QChar kindArg(const MethodCall& c, int i)
{
    const QString k = c.text(i).trimmed();
    return k.size() == 1 ? k.front() : QChar();
}

// An integer argument sent as a number or as the text of one.
bool integerArg(const MethodCall& c, int i, qint64* out)
{
    bool ok = false;
    const QVariant& v = c.args.at(i);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        ok = d == double(qint64(d));
        *out = qint64(d);
        return ok;
    }
    *out = v.toString().trimmed().toLongLong(&ok);
    return ok;
}

// The client's condition and the kind's query run as the client's own text, read-only: the
// authorizer refuses any write, schema change or pragma whatever the text holds.
engine::RepairRowRunner clientRows(MethodCall& c)
{
    return [&c](const QString& sql, const QVariantList& binds) {
        Session::AccessScope access(c.session, Session::Access::ReadOnly);
        Session::ClientTextScope clientText(c.session);
        int rows = 0;
        c.session.prepare(c.session.db().packet(sql, binds, &rows));
        return rows;
    };
}

void answer(MethodCall& c, int code)
{
    if (code < 0)
        c.session.prepare(wire::emptyPacket());
    c.setResult(code);
}

// OpenRepairBasic (OperatorID, CompanyID, Kind, Boundary, Mode, Condition, var Result).
void openRepairBasic(MethodCall& c)
{
    qint64 boundary = 0, mode = 0;
    const QChar kind = kindArg(c, 2);
    if (!engine::isRepairKind(kind)) {
        answer(c, engine::kRepairUnknownKind);
        return;
    }
    if (!integerArg(c, 3, &boundary) || !integerArg(c, 4, &mode)) {
        answer(c, engine::kRepairBadCall);
        return;
    }
    c.session.prepare(wire::emptyPacket());
    try {
        answer(c, engine::openRepairBasic(kind, boundary, mode, c.text(5), engine::repairPageSize(c.session.db()), clientRows(c)));
    } catch (const DbError&) {
        // A condition the database refuses (a read the authorizer denies, a text that does not
        // compile) fetches nothing.
        answer(c, engine::kRepairBadCondition);
    }
}

// SearchRepairBasic (OperatorID, CompanyID, Kind, SearchCode, SearchName, SearchMemo, "", var Result).
void searchRepairBasic(MethodCall& c)
{
    namespace a = args::SearchRepairBasic;
    const QChar kind = kindArg(c, a::Kind);
    if (!engine::isRepairKind(kind)) {
        answer(c, engine::kRepairUnknownKind);
        return;
    }
    c.session.prepare(wire::emptyPacket());
    answer(c, engine::searchRepairBasic(kind, c.text(a::SearchCode), c.text(a::SearchName), c.text(a::SearchMemo), clientRows(c)));
}

// DeleteRepairBasic (OperatorID, CompanyID, Kind, IndexID, var Result).
void deleteRepairBasic(MethodCall& c)
{
    qint64 id = 0;
    if (!integerArg(c, 3, &id)) {
        c.setResult(engine::kRepairBadCall);
        return;
    }
    c.setResult(engine::deleteRepairBasic(c.session.db(), kindArg(c, 2), id));
}

qint64 intOf(const MethodCall& c, int i)
{
    qint64 v = 0;
    return integerArg(c, i, &v) ? v : 0;
}

// SaveAccountType (OperatorID, CompanyID, IndexID, "00000", Code, Name, Payer, Formula, Special, Memo, var Result).
void saveAccountType(MethodCall& c)
{
    namespace a = args::SaveAccountType;
    engine::AccountTypeValues v;
    if (!integerArg(c, a::IndexID, &v.id)) {
        c.setResult(engine::kRepairBadCall);
        return;
    }
    v.code = c.text(a::CodeName);
    v.name = c.text(a::LongName);
    v.letter = c.text(a::AccountCode);
    v.formula = c.text(a::Formula);
    v.special = intOf(c, a::SpecialPrice);
    v.memo = c.text(a::Memo);
    c.setResult(engine::saveAccountType(c.session.db(), v));
}

// SaveTroubleCode (OperatorID, CompanyID, IndexID, "00000", Code, Name, Class, Subclass, Memo, var Result).
void saveTroubleCode(MethodCall& c)
{
    namespace a = args::SaveTroubleCode;
    engine::TroubleValues v;
    if (!integerArg(c, a::IndexID, &v.id)) {
        c.setResult(engine::kRepairBadCall);
        return;
    }
    v.code = c.text(a::CodeName);
    v.name = c.text(a::LongName);
    v.class1 = c.text(a::Class1);
    v.class2 = c.text(a::Class2);
    v.memo = c.text(a::Memo);
    c.setResult(engine::saveTroubleCode(c.session.db(), v));
}

// SavePlusItem (OperatorID, CompanyID, IndexID, "00000", Code, Name, AccountId, PlusCode, WareType,
// Unit, CostPrice, AddRate, Price, PrintItem, PrintTime, PrintPrice, Memo, var Result).
void savePlusItem(MethodCall& c)
{
    namespace a = args::SavePlusItem;
    engine::PlusItemValues v;
    if (!integerArg(c, a::IndexID, &v.id)) {
        c.setResult(engine::kRepairBadCall);
        return;
    }
    v.code = c.text(a::CodeName);
    v.name = c.text(a::LongName);
    v.accountId = c.text(a::AccountId);
    v.plusCode = c.text(a::PlusCode);
    v.wareType = c.text(a::WareType);
    v.unit = c.text(a::Unit);
    v.costPrice = c.args.at(a::CostPrice).toDouble();
    v.addRate = c.args.at(a::AddRate).toDouble();
    v.price = c.args.at(a::Price).toDouble();
    v.printItem = intOf(c, a::PrintItemEnable);
    v.printTime = intOf(c, a::PrintTimeEnable);
    v.printPrice = intOf(c, a::PrintPriceEnable);
    v.memo = c.text(a::Memo);
    c.setResult(engine::savePlusItem(c.session.db(), v));
}

// SaveCar (OperatorID, CompanyID, IndexID, "00000", the 47 vehicle values, ClientID, Picture, "",
// var CarIndexID, var Result).
void saveCar(MethodCall& c)
{
    namespace a = args::SaveCar;
    engine::CarValues v;
    if (!integerArg(c, a::IndexID, &v.id)) {
        c.setResult(engine::kRepairBadCall);
        return;
    }
    for (int i = a::CodeName; i <= a::CarcaseCode; ++i)
        v.vehicle << c.args.at(i);
    v.clientId = c.text(a::ClientID);
    v.picture = c.args.at(a::Picture);
    const int r = engine::saveCar(c.session.db(), v);
    if (r >= 0)
        c.set(a::CarIndexID, r);
    c.setResult(r >= 0 ? 0 : r);
}

// A kind's record is added with operation 2 of its module and changed or deleted with operation 3.
template<int Module, int IdArg>
bool mayStore(MethodCall& c)
{
    return c.session.hasRight(Module, intOf(c, IdArg) == 0 ? 2 : 3);
}

bool mayDelete(MethodCall& c)
{
    const int module = kindModule(kindArg(c, 2));
    return module > 0 && c.session.hasRight(module, 3);
}

} // namespace

void registerRepairMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::OpenRepairBasic, f | FailsAsResult, openRepairBasic);
    r.openToAll(disp::OpenRepairBasic, "the master data every car-repair form picks from; the condition runs read-only as the client's own SQL");
    r.add(disp::SearchRepairBasic, f | FailsAsResult, searchRepairBasic);
    r.openToAll(disp::SearchRepairBasic, "the same rows as OpenRepairBasic, searched by bound words");
    r.add(disp::DeleteRepairBasic, f | Writes, deleteRepairBasic);
    r.requireRight(disp::DeleteRepairBasic, MethodRight{-1, 1, mayDelete});
    r.add(disp::SaveAccountType, f | Writes, saveAccountType);
    r.requireRight(disp::SaveAccountType, MethodRight{-1, 1, mayStore<806, args::SaveAccountType::IndexID>});
    r.add(disp::SaveTroubleCode, f | Writes, saveTroubleCode);
    r.requireRight(disp::SaveTroubleCode, MethodRight{-1, 1, mayStore<804, args::SaveTroubleCode::IndexID>});
    r.add(disp::SavePlusItem, f | Writes, savePlusItem);
    r.requireRight(disp::SavePlusItem, MethodRight{-1, 1, mayStore<805, args::SavePlusItem::IndexID>});
    r.add(disp::SaveCar, f | Writes, saveCar);
    r.requireRight(disp::SaveCar, MethodRight{-1, 1, mayStore<809, args::SaveCar::IndexID>});
}

} // namespace tarvo
