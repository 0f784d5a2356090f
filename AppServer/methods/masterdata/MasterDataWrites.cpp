// The master-data writes: saves of every kind (the list's and the record editors', a ware's
// prices, options, further units, set lines and car facts), classify, delete, move and merge,
// the memo query, and the save group that keeps all calls of one record in one transaction.
// Adapters over the engine's master-data rules. The operator needs operation 2 of the kind's
// right module to add or classify and operation 3 to change, delete, move or merge, on a record
// his record restrictions leave him: each method declares that rule with the registry, which
// refuses the call (-10) before it runs.
#include "BasicTables.h"
#include "Credentials.h"
#include "Dispatch.h"
#include "LookupShared.h"
#include "MasterData.h"
#include "MasterDataChange.h"
#include "OpeningBooks.h"
#include "MasterDataSave.h"
#include "OperatorRights.h"
#include "Packet.h"
#include "PositionCells.h"
#include <QDate>
#include <cmath>
#include <optional>
#include <vector>
#include <sqlite3.h>

namespace tarvo {
namespace mdsave {

bool pictureTooLarge(const QVariant& v)
{
    return v.typeId() == QMetaType::QByteArray && v.toByteArray().size() > kMaxPictureBytes;
}

QVariant valueOf(const MethodCall& c, const Slot& s)
{
    const QVariant& v = c.args.at(s.pos);
    switch (s.type) {
    case V::Text: return v.isNull() ? QString() : v.toString();
    case V::Real: return v.toDouble();
    case V::Int: return v.toLongLong();
    case V::Blob: return v.typeId() == QMetaType::QByteArray && !v.toByteArray().isEmpty() ? v : QVariant();
    }
    return {};
}

engine::ColumnValues valuesOf(const MethodCall& c, const std::vector<Slot>& mapping)
{
    engine::ColumnValues out;
    for (const Slot& s : mapping) {
        const QVariant v = valueOf(c, s);
        if (s.type == V::Blob && v.isNull())
            continue;   // no picture sent: the stored one stays
        out.append({QString::fromLatin1(s.column), v});
    }
    return out;
}

bool allowed(MethodCall& c, QChar kind, const QString& id, int operation, std::optional<engine::RecordRight> right)
{
    const QString op = actingOperator(c);
    Db& db = c.session.db();
    const engine::RecordRight record = right ? *right : operation == 2 ? engine::RecordRight::Add : engine::RecordRight::Modify;
    return engine::mayWriteRecord(db, op, kind, id, operation) && engine::recordAllows(db, op, engine::listTableOf(kind), id, record);
}

bool hasRight(MethodCall& c, int module, int operation)
{
    return engine::operatorHasRight(c.session.db(), actingOperator(c), module, operation);
}

namespace {

// The names the editors keep for the roots of their lists: no record may take one.
QString reservedNameOf(QChar kind)
{
    switch (kind.unicode()) {
    case 'P': return QStringLiteral("库存商品");
    case 'B': return QStringLiteral("往来单位");
    case 'K': return QStringLiteral("全部仓库");
    case 'F': return QStringLiteral("运输单位");
    case 'G': return QStringLiteral("总公司");
    case 'E': return QStringLiteral("管理员");
    default: return {};
    }
}

bool nameRefused(const MethodCall& c, QChar kind, const std::vector<Slot>& mapping)
{
    for (const Slot& s : mapping)
        if (qstrcmp(s.column, "LongName") == 0) {
            const QString name = c.args.at(s.pos).toString().trimmed();
            return name.isEmpty() || name == reservedNameOf(kind);
        }
    return false;
}

} // namespace

void save(MethodCall& c, QChar kind, int modePos, const std::vector<Slot>& mapping)
{
    bool numeric = false;
    const int mode = int(c.args.at(modePos).toLongLong(&numeric));
    const QString ref = c.text(modePos + 1).trimmed();
    const int newIdPos = int(c.args.size()) - 2;
    c.set(newIdPos, QString());
    if (!numeric || nameRefused(c, kind, mapping)) {
        c.setResult(engine::kMdFailed);
        return;
    }
    QString id;
    const int r = engine::saveRecord(c.session.db(), kind, mode, ref, valuesOf(c, mapping), &id);
    if (r >= 0)
        c.set(newIdPos, id);
    c.setResult(r);
}

bool wareInUse(Db& db, const QString& ware)
{
    const engine::RecordUse u = engine::recordUse(db, QLatin1Char('P'), ware);
    return u.posted || u.drafts || u.stock
        || db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAX WHERE WareID = ? LIMIT 1"), {ware}).isValid();
}

} // namespace mdsave

namespace {

using engine::ColumnValues;
using namespace mdsave;

// The result of a save's second step; a refusal also takes back the new id (the registry undoes
// the whole call).
void keepOrClear(MethodCall& c, int code)
{
    c.setResult(code);
    if (code < 0)
        c.set(int(c.args.size()) - 2, QString());
}

// SaveClient: 44 values, var new id, var Result.
void saveClient(MethodCall& c)
{
    save(c, QLatin1Char('B'), 3,
         {{6, "LongName"}, {7, "ShortName"}, {8, "CodeName"}, {9, "Telephone"}, {10, "MovePhone"}, {11, "Address"},
          {12, "Postalcode"}, {13, "Linkman"}, {14, "TaxNumber"}, {15, "BankACount"}, {16, "QQNumber"}, {17, "EMail"},
          {18, "HTTP"}, {23, "Memo"}, {24, "Bopomofo"},
          {25, "isClient", V::Int}, {26, "StockID"}, {27, "AreaID"}, {28, "ServiceID"}, {29, "Faxes"},
          {30, "ReceiveLimit", V::Real}, {32, "ReceiveTimeLimit", V::Int}, {33, "ChangeDay", V::Int}, {34, "ChangeRate", V::Real},
          {35, "ApplyPriceMode", V::Int}, {36, "LevyDeductMode", V::Int}, {37, "SelBalanceMode", V::Int}, {38, "PositionID"},
          {39, "EmployeeID"},
          {41, "IdentityNumber"}, {42, "DrugAdminID"}, {43, "BusinessScope"}});
    // The four amounts sent (receivable, payable, advance received, advance paid) are the client's
    // opening balances in the caller's company.
    if (c.result() >= 0)
        keepOrClear(c, engine::setOpeningBalances(c.session.db(), c.args.at(44).toString(), c.text(1),
                                                  {c.args.at(19).toDouble(), c.args.at(20).toDouble(), c.args.at(21).toDouble(),
                                                   c.args.at(22).toDouble()}));
}

// SaveCRMClient: 26 values, var new id, var Result. The owner (the recording operator) is set when
// the record is added and kept by a change; the amounts are fixed once the account set is opened.
void saveCRMClient(MethodCall& c)
{
    const bool adding = c.args.at(2).toLongLong() == 0;
    const int amounts = engine::crmAmountsMayChange(c.session.db(), adding ? QString() : c.text(3).trimmed(), c.args.at(18).toDouble(),
                                                    c.args.at(19).toDouble());
    if (amounts < 0) {
        c.set(int(c.args.size()) - 2, QString());
        c.setResult(amounts);
        return;
    }
    std::vector<Slot> mapping{
        {5, "LongName"}, {6, "ShortName"}, {7, "CodeName"}, {8, "Telephone"}, {9, "MovePhone"}, {10, "Address"},
        {11, "Postalcode"}, {12, "Linkman"}, {13, "TaxNumber"}, {14, "BankACount"}, {15, "QQNumber"}, {16, "EMail"},
        {17, "HTTP"}, {18, "ReceiveSumTo", V::Real}, {19, "PayableSumTo", V::Real}, {20, "Memo"}, {21, "Bopomofo"},
        {22, "AreaID"}, {23, "Faxes"}};
    if (adding)
        mapping.push_back({25, "UserID"});
    save(c, QLatin1Char('C'), 2, mapping);
}

// SavePerson: 41 values, var new id, var Result. A commission rate above 100 % or a picture
// beyond the size limit is refused.
void savePerson(MethodCall& c)
{
    const double bounty = c.args.at(26).toDouble();
    if (pictureTooLarge(c.args.at(22)) || bounty < 0 || bounty > 100) {
        c.set(int(c.args.size()) - 2, QString());
        c.setResult(engine::kMdFailed);
        return;
    }
    save(c, QLatin1Char('E'), 3,
         {{6, "LongName"}, {7, "CodeName"}, {8, "Sex"}, {9, "Learning"}, {10, "CompanyID"}, {11, "ClientID"}, {12, "BranchID"},
          {13, "BIRTHDAY"}, {14, "WorkDate"}, {15, "Telephone"}, {16, "MovePhone"}, {17, "QQNumber"}, {18, "EMail"},
          {19, "ADDRESS"}, {20, "Memo"}, {21, "Bopomofo"}, {22, "UserImage", V::Blob}, {23, "BasicWage", V::Real},
          {24, "WageAccount"}, {25, "Abdicate", V::Int}, {26, "SaleBounty", V::Real}, {27, "RetailPriceMode", V::Int},
          {28, "SalePriceMode", V::Int}, {29, "IdentityNumber"}, {30, "PQualifyType"}, {31, "PQualifyNum"},
          {32, "PQualifyDate"}, {33, "PQualifyIssue"}, {34, "PQualifyAttach"}, {35, "PAppraisalCorp"}, {36, "FingerMark"},
          {37, "IsManagerMan", V::Int}, {38, "IsJobPermit", V::Int}, {39, "IsImpleDoctor", V::Int}});
}

// SavePosition: 14 values, var new id, var Result. The cell (CapacityX, CapacityY) must lie on the
// store's grid and be free of the store's other positions (-4).
void savePosition(MethodCall& c)
{
    const QString self = c.args.at(2).toLongLong() == 1 ? c.text(3).trimmed() : QString();
    const int cell = engine::checkPositionCell(c.session.db(), c.text(11), c.args.at(12).toLongLong(), c.args.at(13).toLongLong(), self);
    if (cell < 0) {
        c.set(14, QString());
        c.setResult(cell);
        return;
    }
    save(c, QLatin1Char('O'), 2,
         {{5, "LongName"}, {6, "ShortName"}, {7, "CodeName"}, {8, "Memo"}, {9, "Bopomofo"}, {11, "StockID"},
          {12, "CapacityX", V::Int}, {13, "CapacityY", V::Int}});
}

// A ware that holds business data keeps its costing method and its serial, reference-quantity
// and service flags: a change of one of them sent for it is refused.
bool changesLockedFlags(MethodCall& c, const QString& ware, std::initializer_list<Slot> flags)
{
    Db& db = c.session.db();
    if (!engine::isRecordId(ware) || !mdsave::wareInUse(db, ware))
        return false;
    for (const Slot& s : flags) {
        const QVariant stored = db.scalar(QStringLiteral("SELECT %1 FROM AAAAAFT WHERE SelfID = ?").arg(QLatin1String(s.column)), {ware});
        if (stored.isValid() && stored.toLongLong() != c.args.at(s.pos).toLongLong())
            return true;
    }
    return false;
}

// SaveWare: 41 values, var new id, var Result. The first call of a ware's save group. The base
// unit's name is the unit record's own; place 22 carries the near-expiry days for the import
// (the editor sends them again with SaveWareOptions).
void saveWare(MethodCall& c)
{
    const QVariant picture = c.args.at(30);
    const bool modify = c.args.at(3).toLongLong() == 1;
    if (pictureTooLarge(picture)
        || (modify && changesLockedFlags(c, c.text(4).trimmed(), {{22, "CostingMode"}, {26, "StrictSerial"}, {27, "StrictReferQty"}}))) {
        c.set(41, QString());
        c.setResult(engine::kMdFailed);
        return;
    }
    save(c, QLatin1Char('P'), 3,
         {{6, "LongName"}, {7, "ShortName"}, {8, "CodeName"}, {9, "Standard"}, {10, "WareType"}, {11, "EnglishName"},
          {12, "TrueCode"}, {13, "CarType"}, {14, "ProducingArea"}, {15, "UnitID"}, {17, "BuyDiscount", V::Real},
          {18, "SaleDiscount", V::Real}, {20, "UsefulLifeDay", V::Int}, {21, "NearUsefulLifee", V::Int},
          {22, "CostingMode", V::Int}, {23, "Memo"}, {24, "Bopomofo"}, {25, "BarCode"}, {26, "StrictSerial", V::Int},
          {27, "StrictReferQty", V::Int}, {28, "SpecialPrice", V::Int}, {29, "ReferQtyRate", V::Real}, {32, "isCyWare", V::Int},
          {33, "ColorGroupID"}, {34, "SizeGroupID"}, {35, "InputQtyMode", V::Int}, {36, "BarCodeMode", V::Int},
          {37, "ClientID"}, {38, "PositionID"}, {39, "DeductRate", V::Real}, {40, "Manufacture"}});
    if (c.result() < 0)
        return;
    Db& db = c.session.db();
    const QString id = c.args.at(41).toString();
    db.run(QStringLiteral("UPDATE AAAAAFT SET UnitName0 = COALESCE((SELECT U.LongName FROM AAAAAFN U WHERE U.SelfID = AAAAAFT.UnitID "
                          "AND AAAAAFT.UnitID <> ''), UnitName0) WHERE SelfID = ?"),
           {id});
    if (picture.typeId() == QMetaType::QByteArray && !picture.toByteArray().isEmpty())
        db.run(QStringLiteral("INSERT OR REPLACE INTO tv_record_picture (Kind, SelfID, Picture) VALUES ('P', ?, ?)"), {id, picture});
    // A ware added inside a save group takes the group's further calls under the add right.
    if (!modify)
        c.session.noteCreatedInGroup(QStringLiteral("P:") + id);
}

// The ware calls after SaveWare change the ware `SelfID` at position 2; var Result last. Checked
// as SaveWare checks a change: the change right and the ware's record rights; under the add
// right alone only the ware this save group added.
bool mayChangeWare(MethodCall& c, const QString& id)
{
    return allowed(c, QLatin1Char('P'), id, 3) || c.session.createdInGroup(QStringLiteral("P:") + id);
}

void saveWarePart(MethodCall& c, const engine::ColumnValues& values)
{
    const QString id = c.text(2).trimmed();
    c.setResult(engine::saveRecord(c.session.db(), QLatin1Char('P'), 1, id, values, nullptr));
}

// Prices are stored only by an operator who may see and change them (module 521, operations 1
// and 3); purchase and standard costs only by one who may also see costs (529, 1): for anyone
// else the stored costs stay whatever the call sends.
constexpr int kPriceModule = 521;
bool mayStorePrices(MethodCall& c) { return hasRight(c, kPriceModule, 1) && hasRight(c, kPriceModule, 3); }
bool mayStoreCosts(MethodCall& c) { return seesCosts(c); }

// The columns of the twelve price formulas in the order of the editor's rows.
const char* const kFormulaFields[12] = {"prepPrice1", "prepPrice2", "prepPrice3", "PriceRetail", "minPrice", "ShopPrice",
                                        "AllotPrice", "MemberPrice1", "MemberPrice2", "MemberPrice3", "MemberPrice4",
                                        "MemberPrice5"};

// SaveWareExtra: 63 values, var Result: the ware's prices and price formulas.
void saveWareExtra(MethodCall& c)
{
    engine::ColumnValues v = valuesOf(c, {{4, "PriceRetail", V::Real}, {5, "PrepPrice1", V::Real}, {6, "PrepPrice2", V::Real},
                                          {7, "PrepPrice3", V::Real}, {8, "PrepPrice4", V::Real}, {9, "PrepPrice5", V::Real},
                                          {10, "PrepPrice6", V::Real}, {11, "InLimitPrice", V::Real}, {12, "MinPrice", V::Real},
                                          {13, "ShopPrice", V::Real}, {14, "AllotPrice", V::Real}, {20, "SaleBounty", V::Real},
                                          {21, "MemberPrice1", V::Real}, {22, "MemberPrice2", V::Real},
                                          {23, "MemberPrice3", V::Real}, {24, "MemberPrice4", V::Real},
                                          {25, "MemberPrice5", V::Real}});
    if (mayStoreCosts(c))
        v += valuesOf(c, {{15, "IntoPrice", V::Real}, {16, "IntoPrice1", V::Real}, {17, "IntoPrice2", V::Real},
                          {18, "IntoPrice3", V::Real}, {19, "StandardPrice", V::Real}});
    for (int n = 0; n < 12; ++n) {
        const QString f = QLatin1String(kFormulaFields[n]);
        v.append({f + QStringLiteral("Formula"), c.args.at(26 + n).toLongLong()});
        v.append({f + QStringLiteral("Symbol"), c.args.at(38 + n).toLongLong()});
        v.append({f + QStringLiteral("Add"), c.args.at(50 + n).toDouble()});
    }
    saveWarePart(c, v);
}

// SaveWareOptions (also SaveWareTerms): 40 values, var Result. Place 27 carries the near-expiry
// days again, so that this call never clears what SaveWare stored.
void saveWareOptions(MethodCall& c)
{
    if (changesLockedFlags(c, c.text(2).trimmed(), {{27, "IsServiceWare"}})) {
        c.setResult(engine::kMdFailed);
        return;
    }
    saveWarePart(c, valuesOf(c, {{3, "OCodeName"}, {4, "BrandName"}, {5, "Levels"}, {6, "ComeTaxRate", V::Real},
                                 {7, "OutTaxRate", V::Real}, {8, "FareType", V::Int}, {9, "WareSourceCode"},
                                 {10, "IsNoneSale", V::Int}, {11, "RepairDate", V::Real}, {12, "VipMemberDis1", V::Real},
                                 {13, "VipMemberDis2", V::Real}, {14, "VipMemberDis3", V::Real}, {15, "VipMemberDis4", V::Real},
                                 {16, "VipMemberDis5", V::Real}, {17, "IsWareIntegral", V::Int},
                                 {18, "WareIntegralValue", V::Real}, {19, "PriceGradeCode"}, {20, "PercentAgeType", V::Int},
                                 {21, "WarningUP", V::Real}, {22, "WarningDown", V::Real}, {23, "StandStockQty", V::Real},
                                 {24, "ProduceObject", V::Int}, {25, "BeforeDate", V::Int}, {26, "NearUsefulLifee", V::Int},
                                 {27, "IsServiceWare", V::Int}, {28, "IsComboWare", V::Int}, {29, "DefaultStockID"},
                                 {30, "CustomField1"}, {31, "CustomField2"}, {32, "CustomField3"}, {33, "CustomField4"},
                                 {34, "CustomField5"}, {35, "CustomField6"}, {36, "CustomField7"}, {37, "CustomField8"},
                                 {38, "CustomField9"}, {39, "CustomField10"}}));
}

// SaveWareUnit (OperatorID, CompanyID, Action, WareID, UnitID, UnitNo, UnitRate, PriceRetail,
// PrepPrice1-6, IntoPrice, IntoPrice1-3, BarCode, InLimitPrice, MinPrice, StandardPrice,
// MemberPrice1-5, ShopPrice, AllotPrice, var Result). 'D' removes the ware's further units; 'I'
// stores unit row UnitNo (1-3). Refused: no right to prices (-10), a bad row or rate, a unit that
// is no unit record (-1), the rate of a unit bills use changed (-1), the same unit twice on the
// ware (-4), a barcode another ware has (-5). The costs of an operator who may not see them are
// the ones stored before the 'D'.
void saveWareUnit(MethodCall& c)
{
    Db& db = c.session.db();
    const QString action = c.text(2).trimmed().toUpper();
    const QString ware = c.text(3).trimmed();
    if (!engine::isRecordId(ware)
        || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND Deleted = 0 AND NodeSum = 0"), {ware}).isValid()) {
        c.setResult(engine::kMdFailed);
        return;
    }
    // What the rows held before this save: a used unit keeps its rate, a hidden cost its value.
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tv_unit_before (WareID TEXT, UnitID TEXT, UnitRate REAL, IntoPrice REAL, "
                           "StandardPrice REAL, IntoPrice1 REAL, IntoPrice2 REAL, IntoPrice3 REAL)"));
    if (action == QLatin1String("D")) {
        db.run(QStringLiteral("DELETE FROM temp.tv_unit_before WHERE WareID = ?"), {ware});
        db.run(QStringLiteral("INSERT INTO temp.tv_unit_before SELECT WareID, UnitID, UnitRate, IntoPrice, StandardPrice, IntoPrice1, "
                              "IntoPrice2, IntoPrice3 FROM AAAAAFX "
                              "WHERE WareID = ?"),
               {ware});
        db.run(QStringLiteral("DELETE FROM AAAAAFX WHERE WareID = ?"), {ware});
        c.setResult(0);
        return;
    }
    const QString unit = c.text(4).trimmed();
    const qint64 row = c.integer(5);
    const double rate = c.real(6);
    const QString unitName = db.scalar(QStringLiteral("SELECT LongName FROM AAAAAFN WHERE SelfID = ? AND Deleted = 0"), {unit}).toString();
    if (action != QLatin1String("I") || row < 1 || row > 3 || !(rate > 0) || unitName.isEmpty()) {
        c.setResult(engine::kMdFailed);
        return;
    }
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND UnitID = ?"), {ware, unit}).isValid()
        || db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFX WHERE WareID = ? AND (UnitID = ? OR UnitRowNumber = ?)"), {ware, unit, row}).isValid()) {
        c.setResult(engine::kMdDuplicate);
        return;
    }
    const QList<QVariantList> before = db.rows(QStringLiteral("SELECT UnitRate, IntoPrice, StandardPrice, IntoPrice1, IntoPrice2, IntoPrice3 "
                                                              "FROM temp.tv_unit_before "
                                                              "WHERE WareID = ? AND UnitID = ?"),
                                               {ware, unit});
    if (!before.isEmpty() && std::abs(before.first().value(0).toDouble() - rate) > 1e-9) {
        bool used = false;
        for (const char* t : {"AAAAAAR", "AAAAAAX", "AAAAABB", "AAAAAAP", "AAAAAAT"})
            used = used || db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE WareID = ? AND UnitID = ? LIMIT 1").arg(QLatin1String(t)),
                                     {ware, unit}).isValid();
        if (used) {
            c.setResult(engine::kMdFailed);
            return;
        }
    }
    const QString barcode = c.text(18).trimmed();
    if (!barcode.isEmpty()
        && (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE BarCode = ? AND Deleted = 0 AND SelfID <> ?"), {barcode, ware}).isValid()
            || db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFX WHERE BarCode = ? AND WareID <> ?"), {barcode, ware}).isValid()
            || db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFV WHERE BarCode = ? AND WareID <> ?"), {barcode, ware}).isValid())) {
        c.setResult(engine::kMdBarcode);
        return;
    }
    // Costs (the purchase prices and the standard cost) only from one who may see them: for anyone
    // else they stay as they were, whatever the call sends.
    double intoPrice = c.real(14), standardPrice = c.real(21);
    double intoPrices[3] = {c.real(15), c.real(16), c.real(17)};
    if (!mayStoreCosts(c)) {
        const QVariantList was = before.isEmpty() ? QVariantList(6, 0.0) : before.first();
        intoPrice = was.value(1).toDouble();
        standardPrice = was.value(2).toDouble();
        for (int i = 0; i < 3; ++i)
            intoPrices[i] = was.value(3 + i).toDouble();
    }
    QVariantList binds{ware, row, unit, unitName, barcode, rate};
    for (int i = 7; i <= 13; ++i)   // PriceRetail, PrepPrice1-6
        binds << c.real(i);
    binds << intoPrice << intoPrices[0] << intoPrices[1] << intoPrices[2] << c.real(19) << c.real(20) << standardPrice;
    for (int i = 22; i <= 28; ++i)   // MemberPrice1-5, ShopPrice, AllotPrice
        binds << c.real(i);
    db.run(QStringLiteral("INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate, PriceRetail, PrepPrice1, "
                          "PrepPrice2, PrepPrice3, PrepPrice4, PrepPrice5, PrepPrice6, IntoPrice, IntoPrice1, IntoPrice2, IntoPrice3, "
                          "InLimitPrice, MinPrice, StandardPrice, MemberPrice1, MemberPrice2, MemberPrice3, MemberPrice4, MemberPrice5, "
                          "ShopPrice, AllotPrice) VALUES (") + QStringLiteral("?, ").repeated(26) + QStringLiteral("?)"),
           binds);
    c.setResult(0);
}

// SaveWareComboLine (OperatorID, CompanyID, Action, WareID, PartID, Quantity, Price, SumTo, Memo,
// LineNo, var Result): 'D' removes the set's lines, 'I' adds one. A part must be a live ware that
// is no class and not the set itself (-1); a part twice is refused (-4).
void saveWareComboLine(MethodCall& c)
{
    Db& db = c.session.db();
    const QString action = c.text(2).trimmed().toUpper();
    const QString ware = c.text(3).trimmed();
    if (!engine::isRecordId(ware) || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND Deleted = 0"), {ware}).isValid()) {
        c.setResult(engine::kMdFailed);
        return;
    }
    if (action == QLatin1String("D")) {
        db.run(QStringLiteral("DELETE FROM tv_ware_combo WHERE ComboID = ?"), {ware});
        c.setResult(0);
        return;
    }
    const QString part = c.text(4).trimmed();
    if (action != QLatin1String("I") || part == ware
        || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND Deleted = 0 AND NodeSum = 0"), {part}).isValid()) {
        c.setResult(engine::kMdFailed);
        return;
    }
    if (db.scalar(QStringLiteral("SELECT 1 FROM tv_ware_combo WHERE ComboID = ? AND WareID = ?"), {ware, part}).isValid()) {
        c.setResult(engine::kMdDuplicate);
        return;
    }
    db.run(QStringLiteral("INSERT INTO tv_ware_combo (ComboID, WareID, Quantity, Price, SumTo, Memo, OrderNo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {ware, part, c.real(5), c.real(6), c.real(7), c.text(8).left(255), c.integer(9)});
    c.setResult(0);
}

// SaveWareCarInfo (OperatorID, CompanyID, WareID, FactoryName, FactoryCode, CarTypeName,
// CarTypeCode, PartTypeID, RepairTypeID, CurrencyCode, CurrencyCarType, 1, var Result): the car
// facts of an auto part; the part kind's name goes with its number.
void saveWareCarInfo(MethodCall& c)
{
    static const QStringList partTypes{QString(), QStringLiteral("主厂"), QStringLiteral("副厂"), QStringLiteral("配套"),
                                       QStringLiteral("旧车拆装件")};
    const qint64 partType = c.integer(7);
    saveWarePart(c, {{QStringLiteral("FactoryName"), c.text(3)}, {QStringLiteral("FactoryCode"), c.text(4)},
                     {QStringLiteral("CarTypeName"), c.text(5)}, {QStringLiteral("CarTypeCode"), c.text(6)},
                     {QStringLiteral("PartTypeID"), partType},
                     {QStringLiteral("PartTypeName"), partType >= 0 && partType < partTypes.size() ? partTypes.at(partType) : QString()},
                     {QStringLiteral("RepairTypeID"), c.integer(8)}, {QStringLiteral("CurrencyCode"), c.text(9)},
                     {QStringLiteral("CurrencyCarType"), c.text(10)}});
}

// CheckWareInUse (OperatorID, CompanyID, WareID, var Result): -1 when the ware holds business
// data (its costing method and flags are then fixed), else 0.
void checkWareInUse(MethodCall& c)
{
    c.setResult(mdsave::wareInUse(c.session.db(), c.text(2).trimmed()) ? -1 : 0);
}

// The saves of the simple kinds: (OperatorID, CompanyID, SaveMode, ID, LongName, CodeName, Memo,
// Bopomofo, IndexID, var NewID, var Result).
template <char Kind>
void saveSimple(MethodCall& c)
{
    save(c, QLatin1Char(Kind), 2, {{4, "LongName"}, {5, "CodeName"}, {6, "Memo"}, {7, "Bopomofo"}});
}

// SaveServiceArea: as the simple saves with SvrCharge after CodeName.
void saveServiceArea(MethodCall& c)
{
    save(c, QLatin1Char('R'), 2, {{4, "LongName"}, {5, "CodeName"}, {6, "SvrCharge", V::Real}, {7, "Memo"}, {8, "Bopomofo"}});
}

// SaveCollectPayType: as the simple saves with NEGATIVE after Bopomofo.
void saveCollectPayType(MethodCall& c)
{
    save(c, QLatin1Char('T'), 2, {{4, "LongName"}, {5, "CodeName"}, {6, "Memo"}, {7, "Bopomofo"}, {8, "NEGATIVE", V::Int}});
}

// SaveStock (OperatorID, CompanyID, Edition, SaveMode, ID, "AAAAAEO", LongName, ShortName,
// CodeName, StockType, LicenceNumber, LocationArea, Memo, Bopomofo, ForRetail, IndexID, var NewID,
// var Result). StockType 1 (head office) or 2 (shop).
void saveStock(MethodCall& c)
{
    const qint64 type = c.args.at(9).toLongLong();
    if (type != 1 && type != 2) {
        c.set(16, QString());
        c.setResult(engine::kMdFailed);
        return;
    }
    save(c, QLatin1Char('K'), 3,
         {{6, "LongName"}, {7, "ShortName"}, {8, "CodeName"}, {9, "StockType", V::Int}, {10, "LicenceNumber"},
          {11, "LocationArea"}, {12, "Memo"}, {13, "Bopomofo"}, {14, "ForRetail", V::Int}});
}

// SaveCarrier (OperatorID, CompanyID, SaveMode, ID, "AAAAACL", LongName, ShortName, CodeName,
// Telephone, MovePhone, Address, PostalCode, Linkman, BankAcount, EMail, HTTP, AreaID, Faxes,
// Bopomofo, Memo, IndexID, var NewID, var Result).
void saveCarrier(MethodCall& c)
{
    save(c, QLatin1Char('F'), 2,
         {{5, "LongName"}, {6, "ShortName"}, {7, "CodeName"}, {8, "Telephone"}, {9, "MovePhone"}, {10, "Address"},
          {11, "PostalCode"}, {12, "Linkman"}, {13, "BankAcount"}, {14, "EMail"}, {15, "HTTP"}, {16, "AreaID"}, {17, "Faxes"},
          {18, "Bopomofo"}, {19, "Memo"}});
}

// SaveBranchCompany (OperatorID, CompanyID, SaveMode, ID, "AAAAACD", LongName, ShortName,
// CodeName, Linkman, Telephone, MovePhone, PostalCode, EMail, Faxes, TAXNUMBER, '', BankAcount,
// HTTP, Address, Memo, Bopomofo, IndexID, var NewID, var Result).
void saveBranchCompany(MethodCall& c)
{
    save(c, QLatin1Char('G'), 2,
         {{5, "LongName"}, {6, "ShortName"}, {7, "CodeName"}, {8, "Linkman"}, {9, "Telephone"}, {10, "MovePhone"},
          {11, "PostalCode"}, {12, "EMail"}, {13, "Faxes"}, {14, "TAXNUMBER"}, {16, "BankAcount"}, {17, "HTTP"},
          {18, "Address"}, {19, "Memo"}, {20, "Bopomofo"}});
}

// SaveAccount: 16 values, var new id, var Result.
void saveAccount(MethodCall& c)
{
    save(c, QLatin1Char('A'), 3,
         {{6, "LongName"}, {7, "ShortName"}, {8, "CodeName"}, {9, "Memo"}, {11, "Bopomofo"}, {12, "ForRetail", V::Int}});
    if (c.result() >= 0)
        keepOrClear(c, engine::setOpeningAmount(c.session.db(), c.text(1), c.args.at(16).toString(), c.args.at(10).toDouble()));
}

// SaveMemo: 14 values, var new id, var Result.
void saveMemo(MethodCall& c)
{
    save(c, QLatin1Char('M'), 2,
         {{5, "InputDate"}, {6, "MemoDate"}, {7, "ClientID"}, {8, "WareID"}, {9, "PersonID"}, {10, "Content"},
          {11, "Private", V::Int}, {12, "Execute", V::Int}, {13, "OrderNo", V::Int}});
}

// QueryMemos (OperatorID, CompanyID, ClientID, WareID, Text, ShowExecuted, DueOnly, var Result):
// the memos the operator may see (never another's private ones), of that client and that ware
// where they are given (the caller-ID window sends the caller's client id, a bill its client and
// the row's ware); the text is found in the content, the client's name or the ware's name.
// DueOnly 1 (the warning book) keeps the memos dated on or before the server's day.
void queryMemos(MethodCall& c)
{
    const QString op = actingOperator(c);
    QString sql = QStringLiteral("SELECT T.InputDate, T.MemoDate, (SELECT X.LongName FROM AAAAABY X WHERE X.SelfID = T.ClientID) AS ClientName, "
                                 "(SELECT X.LongName FROM AAAAAFT X WHERE X.SelfID = T.WareID) AS WareName, T.Content, T.Private, "
                                 "T.Execute, (SELECT X.LongName FROM AAAAADG X WHERE X.SelfID = T.PersonID) AS PersonName, T.SelfID, "
                                 "T.ClientID, T.WareID FROM AAAAADA T WHERE T.Deleted = 0 AND T.SelfID <> '00000' "
                                 "AND (T.Private = 0 OR T.PersonID = ? OR ? = '00000')");
    QVariantList binds{op, op};
    const QString client = c.args.at(2).toString().trimmed(), ware = c.args.at(3).toString().trimmed(),
                  text = c.args.at(4).toString().trimmed();
    if (!client.isEmpty()) {
        sql += QStringLiteral(" AND T.ClientID = ?");
        binds << client;
    }
    if (!ware.isEmpty()) {
        sql += QStringLiteral(" AND T.WareID = ?");
        binds << ware;
    }
    if (!text.isEmpty()) {
        sql += QStringLiteral(" AND (instr(T.Content, ?) > 0 OR instr(ClientName, ?) > 0 OR instr(WareName, ?) > 0)");
        binds << text << text << text;
    }
    if (c.args.at(5).toLongLong() != 1)
        sql += QStringLiteral(" AND T.Execute = 0");
    if (c.args.at(6).toLongLong() == 1) {
        sql += QStringLiteral(" AND trim(T.MemoDate) <> '' AND substr(T.MemoDate, 1, 10) <= ?");
        binds << QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    sql += QStringLiteral(" ORDER BY T.MemoDate, T.SelfID");
    int rows = 0;
    c.session.prepare(c.session.db().packet(sql, binds, &rows));
    c.setResult(rows);
}

// The users' row of a person (its rowid), -1 when the person is no user.
qint64 loginRowOf(Db& db, const QString& person)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT rowid FROM AAAAACV WHERE PersonID = ?"), {person});
    return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

// A user's login follows the person to its new id: the password is stored under the new id
// before the change is committed (a failure undoes the change), and forgotten under the old one
// once it is; a crash between the two leaves a password under an id that is no user, which the
// next start forgets (accountsets::open).
void carryLogin(Session& s, const QString& from, const QString& to)
{
    if (to.isEmpty() || from.compare(to, Qt::CaseInsensitive) == 0)
        return;
    const ServerConfig& cfg = s.config();
    const QString set = s.database();
    credentials::carry(cfg, set, from, to);
    s.afterCommit([&cfg, set, from] { credentials::remove(cfg, set, from); });
}

// A change of records of one kind: -1 for a kind the list does not serve, else the rule's code.
template <class Rule>
void change(MethodCall& c, QChar kind, Rule rule)
{
    c.setResult(engine::isListKind(kind) ? rule(c.session.db()) : engine::kMdFailed);
}

// ClassifyBasicRecord (OperatorID, CompanyID, Kind, SelfID, var Result): may the record become
// a class? It changes nothing: the tree changes when the first child is saved.
void classifyBasicRecord(MethodCall& c)
{
    const QChar kind = kindOf(c.text(2));
    const QString id = c.text(3).trimmed();
    change(c, kind, [&](Db& db) { return engine::classifyCheck(db, kind, id); });
}

// DeleteBasicRecord (OperatorID, CompanyID, SelfID, Table, var Result).
void deleteBasicRecord(MethodCall& c)
{
    const QChar kind = billtypes::BasicKindOfTable(c.text(3));
    const QString id = c.text(2).trimmed();
    change(c, kind, [&](Db& db) { return engine::deleteRecord(db, kind, id); });
}

// MoveBasicRecord (OperatorID, CompanyID, Table, TargetClassID, SourceClassID, SelfID,
// TargetLevel, var Result). The record's own parent counts, not the source class sent, and the
// target's level comes from its id.
void moveBasicRecord(MethodCall& c)
{
    const QChar kind = billtypes::BasicKindOfTable(c.text(2));
    const QString target = c.text(3).trimmed();
    const QString id = c.text(5).trimmed();
    c.integer(6);   // still a number, as the call requires
    change(c, kind, [&](Db& db) -> int {
        const qint64 login = kind == QLatin1Char('E') ? loginRowOf(db, id) : -1;
        const int r = engine::moveRecord(db, kind, id, target);
        if (r >= 0 && login >= 0)
            carryLogin(c.session, id, db.scalar(QStringLiteral("SELECT PersonID FROM AAAAACV WHERE rowid = ?"), {login}).toString());
        return r;
    });
}

// MergeBasicRecord (OperatorID, CompanyID, SourceID, TargetID, Table, var Result).
void mergeBasicRecord(MethodCall& c)
{
    const QChar kind = billtypes::BasicKindOfTable(c.text(4));
    const QString source = c.text(2).trimmed();
    const QString target = c.text(3).trimmed();
    change(c, kind, [&](Db& db) -> int {
        const qint64 login = kind == QLatin1Char('E') ? loginRowOf(db, source) : -1;
        // Two users are never made one: whose password and rights would the person keep?
        if (login >= 0 && loginRowOf(db, target) >= 0)
            return engine::kMdFailed;
        const int r = engine::mergeRecord(db, kind, source, target);
        if (r >= 0 && login >= 0)
            carryLogin(c.session, source, target);
        return r;
    });
}

// BeginSaveGroup (OperatorID, CompanyID, var Result): the calls that follow, up to
// EndSaveGroup, run in one transaction (each write call in a savepoint of its own). The group
// takes the write lock only at its first write call that passes its own right check, so it needs
// no right itself; the server undoes it past its time limits. -1 when a group is open already.
void beginSaveGroup(MethodCall& c)
{
    Session& s = c.session;
    if (s.saveGroup() != Session::GroupState::None || !sqlite3_get_autocommit(s.db().handle())) {
        c.setResult(-1);
        return;
    }
    s.openSaveGroup();
    c.setResult(0);
}

// EndSaveGroup (OperatorID, CompanyID, Commit, var Result): keeps (Commit 1) or undoes (0) the
// group. A session that ends with a group open undoes it. -1 when no group is open; -2 when the
// server undid the group already (its time ran out), so nothing of it was kept; the code of a
// condition its calls left for the commit (Session::checkAtCommit) that failed, all undone.
void endSaveGroup(MethodCall& c)
{
    Session& s = c.session;
    const bool commit = c.integer(2) == 1;
    const Session::GroupState state = s.saveGroup();
    if (state == Session::GroupState::None) {
        c.setResult(-1);
        return;
    }
    const int refused = s.closeSaveGroup(commit);
    c.setResult(state == Session::GroupState::Expired ? -2 : refused);
}


// ---- the rights the writes declare ----------------------------------------------------------
// Each answers whether the session's operator may make the call; a call the method refuses as
// malformed anyway (a mode that is no number, a kind the list does not serve) passes, so that
// the method answers it as before.

// A save: operation 2 of the kind's module under the parent for an add (mode 0), 3 on the record
// for a change.
template <char Kind, int ModePos>
bool maySave(MethodCall& c)
{
    bool numeric = false;
    const int mode = int(c.args.at(ModePos).toLongLong(&numeric));
    return !numeric || allowed(c, QLatin1Char(Kind), c.text(ModePos + 1).trimmed(), mode == 0 ? 2 : 3);
}

// The calls after SaveWare on the ware at `WarePos`.
template <int WarePos>
bool mayChangeWareAt(MethodCall& c)
{
    return mayChangeWare(c, c.text(WarePos).trimmed());
}

template <int WarePos>
bool mayStoreWarePrices(MethodCall& c)
{
    return mayStorePrices(c) && mayChangeWareAt<WarePos>(c);
}

bool mayChangeAll(MethodCall& c, QChar kind, const QStringList& ids, int operation,
                  std::optional<engine::RecordRight> right = std::nullopt)
{
    if (!engine::isListKind(kind))
        return true;
    for (const QString& id : ids)
        if (!allowed(c, kind, id, operation, right))
            return false;
    return true;
}

bool mayClassify(MethodCall& c) { return mayChangeAll(c, kindOf(c.text(2)), {c.text(3).trimmed()}, 2); }
bool mayDelete(MethodCall& c)
{
    return mayChangeAll(c, billtypes::BasicKindOfTable(c.text(3)), {c.text(2).trimmed()}, 3, engine::RecordRight::Delete);
}
bool mayMove(MethodCall& c) { return mayChangeAll(c, billtypes::BasicKindOfTable(c.text(2)), {c.text(5).trimmed()}, 3); }
bool mayMerge(MethodCall& c)
{
    return mayChangeAll(c, billtypes::BasicKindOfTable(c.text(4)), {c.text(2).trimmed(), c.text(3).trimmed()}, 3);
}

} // namespace

void registerMasterDataWriteMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::SaveClient, f | Writes, saveClient);
    r.add(disp::SaveCRMClient, f | Writes, saveCRMClient);
    r.add(disp::SavePerson, f | Writes, savePerson);
    r.add(disp::SavePosition, f | Writes, savePosition);
    r.add(disp::SaveWare, f | Writes, saveWare);
    r.add(disp::SaveWareExtra, f | Writes, saveWareExtra);
    r.add(disp::SaveWareOptions, f | Writes, saveWareOptions);
    r.add(disp::SaveAccount, f | Writes, saveAccount);
    r.add(disp::SaveMemo, f | Writes, saveMemo);
    r.add(disp::QueryMemos, f | FailsAsResult, queryMemos);
    r.openToAll(disp::QueryMemos, "the memo texts a form offers");
    r.add(disp::ClassifyBasicRecord, f, classifyBasicRecord);
    r.add(disp::DeleteBasicRecord, f | Writes, deleteBasicRecord);
    r.add(disp::MoveBasicRecord, f | Writes, moveBasicRecord);
    r.add(disp::MergeBasicRecord, f | Writes, mergeBasicRecord);
    r.add(disp::SaveWareUnit, f | Writes, saveWareUnit);
    r.add(disp::SaveWareComboLine, f | Writes, saveWareComboLine);
    r.add(disp::SaveWareCarInfo, f | Writes, saveWareCarInfo);
    r.add(disp::CheckWareInUse, f, checkWareInUse);
    r.openToAll(disp::CheckWareInUse, "whether a ware is used, asked before an edit");
    r.add(disp::AddUnitName, f | Writes, saveSimple<'3'>);
    r.add(disp::SaveWorkshop, f | Writes, saveSimple<'4'>);
    r.add(disp::SaveDepartment, f | Writes, saveSimple<'D'>);
    r.add(disp::SaveSimpleRecord, f | Writes, saveSimple<'L'>);
    r.add(disp::UpdateSimpleRecord, f | Writes, saveSimple<'S'>);
    r.add(disp::SaveSummary, f | Writes, saveSimple<'U'>);
    r.add(disp::SaveArea, f | Writes, saveSimple<'Z'>);
    r.add(disp::SaveGroupRecord, f | Writes, saveSimple<'1'>);
    r.add(disp::UpdateGroupRecord, f | Writes, saveSimple<'2'>);
    r.add(disp::SaveServiceArea, f | Writes, saveServiceArea);
    r.add(disp::SaveCollectPayType, f | Writes, saveCollectPayType);
    r.add(disp::SaveStock, f | Writes, saveStock);
    r.add(disp::SaveCarrier, f | Writes, saveCarrier);
    r.add(disp::SaveBranchCompany, f | Writes, saveBranchCompany);
    r.add(disp::BeginSaveGroup, f | FailsAsResult, beginSaveGroup);
    r.openToAll(disp::BeginSaveGroup, "opens a save group; each call in it checks its own right");
    r.add(disp::EndSaveGroup, f | FailsAsResult, endSaveGroup);
    r.openToAll(disp::EndSaveGroup, "ends the operator's own save group");

    const auto rule = [&r](int disp, bool (*fn)(MethodCall&)) { r.requireRight(disp, MethodRight{-1, 1, fn}); };
    rule(disp::SaveClient, maySave<'B', 3>);
    rule(disp::SaveCRMClient, maySave<'C', 2>);
    rule(disp::SavePerson, maySave<'E', 3>);
    rule(disp::SavePosition, maySave<'O', 2>);
    rule(disp::SaveWare, maySave<'P', 3>);
    rule(disp::SaveWareExtra, mayStoreWarePrices<2>);
    rule(disp::SaveWareOptions, mayChangeWareAt<2>);
    rule(disp::SaveAccount, maySave<'A', 3>);
    rule(disp::SaveMemo, maySave<'M', 2>);
    rule(disp::ClassifyBasicRecord, mayClassify);
    rule(disp::DeleteBasicRecord, mayDelete);
    rule(disp::MoveBasicRecord, mayMove);
    rule(disp::MergeBasicRecord, mayMerge);
    rule(disp::SaveWareUnit, mayStoreWarePrices<3>);
    rule(disp::SaveWareComboLine, mayChangeWareAt<3>);
    rule(disp::SaveWareCarInfo, mayChangeWareAt<2>);
    rule(disp::AddUnitName, maySave<'3', 2>);
    rule(disp::SaveWorkshop, maySave<'4', 2>);
    rule(disp::SaveDepartment, maySave<'D', 2>);
    rule(disp::SaveSimpleRecord, maySave<'L', 2>);
    rule(disp::UpdateSimpleRecord, maySave<'S', 2>);
    rule(disp::SaveSummary, maySave<'U', 2>);
    rule(disp::SaveArea, maySave<'Z', 2>);
    rule(disp::SaveGroupRecord, maySave<'1', 2>);
    rule(disp::UpdateGroupRecord, maySave<'2', 2>);
    rule(disp::SaveServiceArea, maySave<'R', 2>);
    rule(disp::SaveCollectPayType, maySave<'T', 2>);
    rule(disp::SaveStock, maySave<'K', 3>);
    rule(disp::SaveCarrier, maySave<'F', 2>);
    rule(disp::SaveBranchCompany, maySave<'G', 2>);
}

} // namespace tarvo
