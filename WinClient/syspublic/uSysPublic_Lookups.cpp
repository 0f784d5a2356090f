/*
 * Answers small questions about master-data records for the rest of the client, mostly by asking
 * the server through DataModule1's shared datasets. Single-field questions go through selectRow,
 * which runs a one-table query on QueryDataSet2; richer ones call a server procedure with TryCall,
 * then open BasicDataSet, SubDataSet or QueryDataSet to fetch the rows it prepared. Because these
 * datasets are shared, values must be copied out before another look-up here uses the same
 * dataset. The price choosers and account tests need no query. The column and tree helpers pass
 * what they read on to gridpart, which fills the grid.
 */
#include "uSysPublic_Lookups.h"
#include "uFieldText.h"
#include "BasicTables.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "MultiUnit.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uServiceCalls.h"
#include "uLoginGlobals.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Grid.h"
#include <QCursor>
#include <algorithm>
#include <memory>
#include <vector>
#include <QGuiApplication>

using services::Lit;

namespace {

// The hourglass while a look-up runs; the cursor comes back on every path.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each set here needs exactly the one restore in the
    // destructor, and nested waits unwind in order.
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The single-value family: one row of QueryDataSet2, the fields by name; false when nothing came.
bool selectRow(const QString& columns, const QString& table, const QString& key, const QString& value)
{
    // Leaves QueryDataSet2 open on the row so the caller can read it; the caller closes it,
    // whether this returned true or false.
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    // Only the value is quoted, by Lit. Columns, table and key enter the text as they stand, so
    // they must be identifiers chosen by code, never typed input. For CodeName of a ware this
    // gives: Select CodeName From AAAAAFT where [SelfID]= followed by the quoted id.
    const QString sql = QStringLiteral("Select ") + columns + QStringLiteral(" From ") + table + QStringLiteral(" where [")
        + key + QStringLiteral("]= ") + Lit(value);
    const int r = services::ExecSQLInto(ds, sql);
    return r >= 0 && ds->Active() && !ds->IsEmpty();
}

// An empty result means either that no row came or that the column itself is empty; callers can't
// tell the two apart.
QString firstText(const QString& column, const QString& table, const QString& key, const QString& value)
{
    QString out;
    if (selectRow(column, table, key, value))
        out = DataModule1->QueryDataSet2->Fields(0)->AsString();
    // The text is already copied into out, so closing can't disturb it. This runs after a failed
    // query too.
    DataModule1->QueryDataSet2->Close();
    return out;
}

// A column missing from the result reads as zero instead of dereferencing a null field; fieldInt
// follows the same rule.
double fieldFloat(TClientDataSet* ds, const QString& name)
{
    TField* f = ds->FindField(name);
    return f ? f->AsFloat() : 0.0;
}
int fieldInt(TClientDataSet* ds, const QString& name)
{
    TField* f = ds->FindField(name);
    return f ? f->AsInteger() : 0;
}

} // namespace

// The table name may come back empty; FillTreeSumGrid tests for that before going on.
void GetBasicTableName(QChar kind, QString& table)
{
    table = billtypes::BasicTableOfKind(kind);
}

// An empty id gives an empty name without a trip to the server. The old content of name is
// overwritten on every path, so no stale text survives a miss.
void GetLongName(const QString& table, const QString& selfId, QString& name)
{
    name = selfId.isEmpty() ? QString() : firstText(QStringLiteral("LongName"), table, QStringLiteral("SelfID"), selfId);
}

void GetCodeName(const QString& table, const QString& selfId, QString& code)
{
    code = selfId.isEmpty() ? QString() : firstText(QStringLiteral("CodeName"), table, QStringLiteral("SelfID"), selfId);
}

// The general form behind GetFieldBySelfID, GetWareFieldValue and GetStaffClientID: the field name
// becomes the selected column, and an empty id or a miss clears value.
void LookupFieldBySelfID(const QString& table, const QString& selfId, const QString& field, QString& value)
{
    value = selfId.isEmpty() ? QString() : firstText(field, table, QStringLiteral("SelfID"), selfId);
}

void GetFieldBySelfID(const QString& table, const QString& selfId, const QString& field, QString& value)
{
    LookupFieldBySelfID(table, selfId, field, value);
}

// The result starts at -1 and the server writes it through Var, so a missing data module or a
// failed call gives the same "no answer" as a negative reply.
int WareIntoPriceCheck(const QString& wareId, const QString& storeId, double unitPrice, int mode)
{
    int result = -1;
    if (!DataModule1
        || !DataModule1->TryCall(disp::CompareWareIntoPrice, GetOperatorID(), GetCompanyID(), wareId, storeId, unitPrice, mode, Var(result)))
        return -1;
    return result;
}

void GetWareFieldValue(const QString& selfId, const QString& field, QString& value)
{
    LookupFieldBySelfID(QStringLiteral("AAAAAFT"), selfId, field, value);
}

void GetStaffClientID(const QString& staffId, QString& clientId)
{
    LookupFieldBySelfID(QStringLiteral("AAAAADG"), staffId, QStringLiteral("ClientID"), clientId);
}

// The reverse of GetLongName. The query has no ORDER BY, so when several records share a long name
// the id is taken from whichever row the server returns first.
void GetSelfIDByLongName(const QString& table, const QString& longName, QString& selfId)
{
    selfId = longName.isEmpty() ? QString() : firstText(QStringLiteral("SelfID"), table, QStringLiteral("LongName"), longName);
}

void GetSelfIDByCodeName(const QString& table, const QString& codeName, QString& selfId)
{
    selfId = codeName.isEmpty() ? QString() : firstText(QStringLiteral("SelfID"), table, QStringLiteral("CodeName"), codeName);
}

// Returns -1 for an empty id and for a record that isn't found, so test for a negative value
// before using the index.
int GetIndexID(const QString& table, const QString& selfId)
{
    if (selfId.isEmpty())
        return -1;
    int out = -1;
    if (selectRow(QStringLiteral("IndexID"), table, QStringLiteral("SelfID"), selfId))
        out = DataModule1->QueryDataSet2->Fields(0)->AsInteger();
    DataModule1->QueryDataSet2->Close();
    return out;
}

// Kind 'C' picks the colour group; any other kind picks the size group. Both columns are fetched
// either way, and groupId is empty when the ware is unknown.
void GetWareColorSizeGroup(QChar kind, const QString& wareId, QString& groupId)
{
    groupId.clear();
    if (wareId.isEmpty())
        return;
    if (selectRow(QStringLiteral("ColorGroupID, SizeGroupID"), QStringLiteral("AAAAAFT"), QStringLiteral("SelfID"), wareId))
        groupId = FieldText(DataModule1->QueryDataSet2, kind == QLatin1Char('C') ? QStringLiteral("ColorGroupID")
                                                                                 : QStringLiteral("SizeGroupID"));
    DataModule1->QueryDataSet2->Close();
}

// Only a ForRetail value of exactly 1 counts; an empty id or an unknown store answers false.
bool IsRetailStore(const QString& storeId)
{
    if (storeId.isEmpty())
        return false;
    bool out = false;
    if (selectRow(QStringLiteral("ForRetail"), QStringLiteral("AAAAAEO"), QStringLiteral("SelfID"), storeId))
        out = DataModule1->QueryDataSet2->Fields(0)->AsInteger() == 1;
    DataModule1->QueryDataSet2->Close();
    return out;
}

// The four outputs are written only when the ware is found; on false they keep what the caller had
// in them.
bool GetWareBaseUnit(const QString& wareId, int& unitRowNumber, QString& unitId, double& unitRate, QString& unitName)
{
    if (wareId.isEmpty())
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    bool out = false;
    // The base unit is by definition one of itself, so the query supplies the rate as a constant 1
    // and it is read back like the other columns.
    if (selectRow(QStringLiteral("UnitRowNumber, UnitID, UnitName0, 1 as UnitRate"), QStringLiteral("AAAAAFT"),
                  QStringLiteral("SelfID"), wareId)) {
        unitRowNumber = fieldInt(ds, QStringLiteral("UnitRowNumber"));
        unitId = FieldText(ds, QStringLiteral("UnitID"));
        unitName = FieldText(ds, QStringLiteral("UnitName0"));
        unitRate = fieldFloat(ds, QStringLiteral("UnitRate"));
        out = true;
    }
    ds->Close();
    return out;
}

// The six ids are both input and output: they go to the server as ids and come back as names in
// mode 'N' or as node counts written as text in mode 'S'. With another mode they keep their ids.
// pCode is written only in mode 'N'.
void GetBasicLongNamesEx(QString& a, QString& p, QString& b, QString& e, QString& d, QString& k, QString& pCode, QChar mode)
{
    QString* ids[] = {&a, &p, &b, &e, &d, &k};
    // Blank ids become a wildcard text before the call. This changes the caller's own strings, and
    // if the call fails or returns nothing they stay that way.
    for (QString* id : ids)
        if (id->trimmed().isEmpty())
            *id = QStringLiteral("%%");
    TClientDataSet* ds = DataModule1->SubDataSet;
    services::ResetDataSet(ds);
    int result = -1;
    if (!DataModule1->TryCall(disp::GetTreeNames, services::OperatorID(), services::CompanyID(), a, p, b, e, d, k, Var(result)))
        return;
    if (!DataModule1->TryOpen(ds) || ds->IsEmpty())
        return;
    // The letters stand in the same order as ids, because position i links an argument to its
    // columns: i = 1 gives 'P', so p receives PLongName or PNodeSum. Reorder both arrays together.
    static const char letters[] = {'A', 'P', 'B', 'E', 'D', 'K'};
    if (mode == QLatin1Char('N')) {
        for (int i = 0; i < 6; ++i)
            *ids[i] = FieldText(ds, QStringLiteral("%1LongName").arg(QLatin1Char(letters[i])));
        pCode = FieldText(ds, QStringLiteral("PCodeName"));
    } else if (mode == QLatin1Char('S')) {
        for (int i = 0; i < 6; ++i)
            *ids[i] = QString::number(fieldInt(ds, QStringLiteral("%1NodeSum").arg(QLatin1Char(letters[i]))));
    }
    ds->Close();
}

// The same exchange for callers that don't need the code; it is received in a local and dropped.
void GetBasicLongNames(QString& a, QString& p, QString& b, QString& e, QString& d, QString& k, QChar mode)
{
    QString code;
    GetBasicLongNamesEx(a, p, b, e, d, k, code, mode);
}

// The server's text goes into a local first and is handed over only when the call succeeds with a
// result of zero or more; otherwise text stays empty.
void GetBasicFullName(QChar kind, const QString& id, QString& text)
{
    text.clear();
    QString value;
    int result = -1;
    if (DataModule1->TryCall(disp::GetBasicInfoText, services::OperatorID(), services::CompanyID(), QString(kind),
                             QStringLiteral("F"), id, Var(value), Var(result))
        && result >= 0)
        text = value;
}

// Needs a result of exactly 1 as well as a row. On false selfId is untouched; on true BasicDataSet
// is left open on the record found.
bool FindBasicByText(const QString& table, const QString& text, QChar mode, QString& selfId)
{
    TClientDataSet* ds = DataModule1->BasicDataSet;
    services::ResetDataSet(ds);
    int result = -1;
    if (!DataModule1->TryCall(disp::FindBasicRecord, services::OperatorID(), services::CompanyID(), table, QString(mode),
                              text, 0, QString(), Var(result)))
        return false;
    if (result != 1 || !DataModule1->TryOpen(ds) || ds->IsEmpty())
        return false;
    selfId = FieldText(ds, QStringLiteral("SelfID"));
    return true;
}

// Fills rows with a single record, the row the dataset stands on after opening. Until the server
// has answered with data rows isn't touched, so a failed search leaves the caller's earlier
// records in place.
bool FindWareRecords(const QString& wareId, const QString& barcode, const QString& storeId, int mode, TBaseArray& rows)
{
    WaitCursor wait;
    TClientDataSet* ds = DataModule1->QueryDataSet;
    services::ResetDataSet(ds);
    // QueryDataSet is shared, so a sort order set by an earlier user is cleared; otherwise it
    // could decide which row comes first and is read below.
    ds->SetIndexFieldNames(QString());
    int result = -1;
    if (!DataModule1->TryCall(disp::FindWare, services::OperatorID(), services::CompanyID(), EditionCode, mode, wareId,
                              barcode, Var(result)))
        return false;
    if (!DataModule1->TryOpen(ds))
        return false;
    if (result < 0 || ds->IsEmpty()) {
        ds->Close();
        return false;
    }
    // Drops whatever the array held and starts from a fresh record, so no field carries over from
    // an earlier search.
    rows.assign(1, TBaseRecord());
    TBaseRecord& r = rows[0];
    // Short readers for text, float and integer columns. Each text carries the width given to
    // TBaseRecord::Fit; a number whose column is absent reads as zero.
    auto t = [&](const char* f, int w) { return TBaseRecord::Fit(FieldText(ds, QLatin1String(f)), w); };
    auto d = [&](const char* f) { return fieldFloat(ds, QLatin1String(f)); };
    auto n = [&](const char* f) { return fieldInt(ds, QLatin1String(f)); };
    r.SelfID = t("SelfID", 25);
    r.Barcode = t("BarCode", 30);
    r.IndexID = n("IndexID");
    r.LongName = t("LongName", 100);
    r.CodeName = t("CodeName", 30);
    r.Standard = t("Standard", 120);
    r.WareType = t("WareType", 120);
    r.BrandName = t("BrandName", 60);
    r.UnitID = t("UnitID", 25);
    r.UnitName = t("UnitName", 50);
    r.UnitRate = d("UnitRate");
    r.UnitRowNumber = n("UnitRowNumber");
    r.ProducingArea = t("ProducingArea", 80);
    r.PriceRetail = d("PriceRetail");
    r.PrepPrice1 = d("PrepPrice1");
    r.PrepPrice2 = d("PrepPrice2");
    r.PrepPrice3 = d("PrepPrice3");
    r.PrepPrice4 = d("PrepPrice4");
    r.PrepPrice5 = d("PrepPrice5");
    r.PrepPrice6 = d("PrepPrice6");
    r.AllotPrice = d("AllotPrice");
    r.CostingMode = n("CostingMode");
    r.IntoPrice = d("IntoPrice");
    r.BuyDiscount = d("BuyDiscount");
    r.SaleDiscount = d("SaleDiscount");
    r.StrictSerial = n("StrictSerial");
    r.SpecialPrice = n("SpecialPrice");
    r.IsServiceWare = n("IsServiceWare");
    // The result code also tells how the ware was matched: with one code the scanned text is kept
    // as the serial number, with the other as the block number. A single result can't equal both,
    // so at least one of the two stays empty.
    r.MatchedSerialNo = result == 999999979 ? TBaseRecord::Fit(barcode, 50) : QString();
    r.MatchedBlockNumber = result == 999999956 ? TBaseRecord::Fit(barcode, 50) : QString();
    // Colour, size and their order columns are not in every result. Testing for each first leaves
    // the record's own default in place where a plain read would store an empty text or zero.
    if (ds->FindField(QStringLiteral("ColorID")))
        r.ColorID = t("ColorID", 25);
    if (ds->FindField(QStringLiteral("SizeID")))
        r.SizeID = t("SizeID", 25);
    if (ds->FindField(QStringLiteral("S_ColOrder")))
        r.SizeOrder = n("S_ColOrder");
    if (ds->FindField(QStringLiteral("C_ColOrder")))
        r.ColorOrder = n("C_ColOrder");
    // Must come before the stock query: GetWareStockQty reuses this same dataset, so everything
    // needed from the row has to be in r by now.
    ds->Close();
    // Stock is expressed in the unit just found, hence r.UnitRate. The answer is ignored on
    // purpose of the flow: without stock figures the record is still valid and both quantities are
    // zero.
    GetWareStockQty(r.SelfID, storeId, QString(), 0, r.UnitRate, r.StockQty, r.VirtualQty);
    return true;
}

// Both quantities are zeroed first, so they are defined even when this returns false. Besides a
// failed call or an empty result, false also comes when either of the two system settings is off,
// and then the server isn't asked.
bool GetWareStockQty(const QString& wareId, const QString& storeId, const QString& extraId, int mode, double unitRate,
                     double& stockQty, double& virtualQty)
{
    stockQty = 0;
    virtualQty = 0;
    if (!GetSysConfig(9) || !GetSysConfig(172))
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet;
    ds->Close();
    ds->Params.Clear();
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenWareStockQty, services::OperatorID(), services::CompanyID(), wareId, storeId,
                              extraId, mode, 3, Var(result)))
        return false;
    // A filter left on the shared dataset by an earlier user could hide the stock row and make the
    // result look empty, so it is cleared before opening.
    ds->SetFilter(QString());
    ds->SetFiltered(false);
    if (result < 0)
        return false;
    if (!DataModule1->TryOpen(ds) || ds->IsEmpty())
        return false;
    // A unit rate of zero would divide by zero, so it is taken as 1 and the quantities stay in
    // base units.
    const double r = unitRate == 0 ? 1.0 : unitRate;
    const double q = fieldFloat(ds, QStringLiteral("Quantity"));
    stockQty = q / r;
    // Server quantities are in base units and are divided by the rate. With Quantity 24,
    // DraftQuantity 6, JExistQuantity 12, XExistQuantity 6 and a rate of 12, stockQty is 24 / 12 =
    // 2 and virtualQty is (24 + 6 + 12 - 6) / 12 = 3.
    virtualQty = (q + fieldFloat(ds, QStringLiteral("DraftQuantity")) + fieldFloat(ds, QStringLiteral("JExistQuantity"))
                  - fieldFloat(ds, QStringLiteral("XExistQuantity")))
        / r;
    ds->Close();
    return true;
}

bool IsWareUnitUsed(const QString& wareId, const QString& unitId)
{
    QStringList parts;
    // The three-argument arg replaces all markers in one pass, so an id that happens to contain a
    // percent sign and a digit isn't substituted again.
    for (const char* t : {"AAAAAAR", "AAAAAAP", "AAAAABB", "AAAAAAT"})
        parts << QStringLiteral("SELECT BillID FROM %1 WHERE WareID=%2 And UnitID=%3").arg(QLatin1String(t), Lit(wareId), Lit(unitId));
    // The four tables are asked in one statement. UNION ALL suffices because duplicates don't
    // matter to a yes-or-no question.
    return services::ExecSQLOnly(parts.join(QStringLiteral(" UNION ALL "))) >= 0;
}

void GetWareUnitChain(const QString& wareId, QString& text)
{
    text.clear();
    TClientDataSet* ds = DataModule1->QueryDataSet;
    ds->Close();
    ds->Params.Clear();
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenWareUnits, services::OperatorID(), services::CompanyID(), wareId, Var(result)))
        return;
    if (result < 0 || !DataModule1->TryOpen(ds) || ds->IsEmpty()) {
        ds->Close();
        return;
    }
    units::TRowUnits ware;
    // Unit 0 is the base unit, so its rate is fixed at 1 and no UnitRate0 column is read; units 1
    // to 3 take their name and rate from the numbered columns.
    for (int n = 0; n <= 3; ++n)
        ware[size_t(n)] = units::MakeRowUnit(FieldText(ds, QStringLiteral("UnitName%1").arg(n)),
                                             n == 0 ? 1.0 : fieldFloat(ds, QStringLiteral("UnitRate%1").arg(n)));
    ds->Close();
    // The units were copied into ware, so the dataset is already closed here. The rates are
    // written with the decimals configured for quantities.
    text = units::UnitRelationText(ware, 0, KindDecimals(vkQty));
}

// The server does the formatting. Unlike GetBasicFullName, which accepts any result from zero up,
// this takes the text only when the result is exactly 0.
void GetMultiUnitQtyText(const QString& wareId, int unitRowNumber, QString& text, double qty)
{
    text.clear();
    QString value;
    int result = -1;
    if (DataModule1->TryCall(disp::FormatMultiUnitQty, services::OperatorID(), services::CompanyID(), wareId, unitRowNumber,
                             qty, Var(value), Var(result))
        && result == 0)
        text = value;
}

QString ClientBalanceSQL(const QString& clientId)
{
    QString sql = QStringLiteral("SELECT SUM(ReceiveSumTo - PayableSumTo) ReceiveSumTo, SUM(PreReceiveSumTo - PrePayableSumTo) "
                                 "PreReceiveSumTo FROM AAAAABW WHERE ClientID = ")
        + Lit(clientId);
    const QString company = services::CompanyID();
    // Company 00000 adds up the balances of all companies. Any other company matches by prefix, so
    // a session in 00001 also includes a company such as 0000100002.
    if (company != QLatin1String("00000"))
        sql += QStringLiteral(" AND CompanyID LIKE ") + Lit(company + QLatin1Char('%'));
    return sql;
}

// A failed query returns false and leaves both amounts as they were; a successful one writes both.
bool GetClientBalance(const QString& clientId, double& receivable, double& preReceivable)
{
    const QString sql = ClientBalanceSQL(clientId);
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    if (services::ExecSQLInto(ds, sql) < 0)
        return false;
    receivable = ds->IsEmpty() ? 0 : fieldFloat(ds, QStringLiteral("ReceiveSumTo"));
    preReceivable = ds->IsEmpty() ? 0 : fieldFloat(ds, QStringLiteral("PreReceiveSumTo"));
    ds->Close();
    return true;
}

bool ReadPartySalesman(const QString& clientId, QString& employeeId, QString& employeeName)
{
    // The condition on C.CompanyID drops parties without a balance row in the session's company,
    // despite the outer join to that table. The company must match exactly here, whereas
    // ClientBalanceSQL matches by prefix. The join to B stays outer, so an employee id with no
    // staff record is still returned, with an empty name.
    const QString sql = QStringLiteral("SELECT A.SelfID AS ClientID, C.ReceiveTimeLimit AS ReceiveTimeLimit,A.EmployeeID AS "
                                       "EmployeeID, B.LongName AS EmployeeName FROM AAAAABY A LEFT OUTER JOIN AAAAADG B ON "
                                       "A.EmployeeID = B.SelfID LEFT OUTER JOIN AAAAABW C ON A.SelfID = C.ClientID Where "
                                       "C.CompanyID =")
        + Lit(services::CompanyID()) + QStringLiteral(" AND A.SelfID = ") + Lit(clientId);
    if (!DataModule1)
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    bool found = false;
    if (services::ExecSQLInto(ds, sql) >= 0 && !ds->IsEmpty()) {
        // An id made only of spaces counts as no salesman, so it is trimmed before the test.
        const QString employee = FieldText(ds, "EmployeeID").trimmed();
        if (!employee.isEmpty()) {
            employeeId = employee;
            employeeName = FieldText(ds, "EmployeeName");
            found = true;
        }
    }
    ds->Close();
    return found;
}

namespace {
// Modes 2 to 7 are shifted by one, because the plain retail price takes the first place: mode 4
// gives PrepPrice3. Any mode outside 2 to 7 falls back to PriceRetail.
const char* retailField(int mode)
{
    switch (mode) {
    case 2: return "PrepPrice1";
    case 3: return "PrepPrice2";
    case 4: return "PrepPrice3";
    case 5: return "PrepPrice4";
    case 6: return "PrepPrice5";
    case 7: return "PrepPrice6";
    default: return "PriceRetail";
    }
}
// Here the mode number equals the price number, so mode 4 gives PrepPrice4, where retailField
// gives PrepPrice3. Mode 7 wraps round to PriceRetail, and any mode outside 2 to 7 gives
// PrepPrice1.
const char* saleField(int mode)
{
    switch (mode) {
    case 2: return "PrepPrice2";
    case 3: return "PrepPrice3";
    case 4: return "PrepPrice4";
    case 5: return "PrepPrice5";
    case 6: return "PrepPrice6";
    case 7: return "PriceRetail";
    default: return "PrepPrice1";
    }
}
// Goes through the field name, so a price read from a record and the column named by
// GetRetailPriceField or GetSalePriceField come from the same mode table. A name not listed yields
// PriceRetail.
double priceByField(const TBaseRecord& r, const char* f)
{
    const QLatin1String name(f);
    if (name == QLatin1String("PrepPrice1")) return r.PrepPrice1;
    if (name == QLatin1String("PrepPrice2")) return r.PrepPrice2;
    if (name == QLatin1String("PrepPrice3")) return r.PrepPrice3;
    if (name == QLatin1String("PrepPrice4")) return r.PrepPrice4;
    if (name == QLatin1String("PrepPrice5")) return r.PrepPrice5;
    if (name == QLatin1String("PrepPrice6")) return r.PrepPrice6;
    return r.PriceRetail;
}
} // namespace

// The mode is read at each call, so a changed setting takes effect at the next price asked for.
double GetRetailPrice(const TBaseRecord& rec) { return priceByField(rec, retailField(RetailPriceMode)); }
double GetSalePrice(const TBaseRecord& rec) { return priceByField(rec, saleField(SalePriceMode)); }
void GetRetailPriceField(QString& field) { field = QLatin1String(retailField(RetailPriceMode)); }
void GetSalePriceField(QString& field) { field = QLatin1String(saleField(SalePriceMode)); }

namespace {
// Titles the grid's columns from firstCol on with the members of the ware's size or colour group.
// The two queries differ only in their tables and both sort by ColOrder, which fixes the column
// order. If the query fails the grid isn't touched.
void setMemberColumns(TStringExGridCore* grid, const QString& wareId, int firstCol, bool sizes)
{
    const QString sql = sizes
        ? QStringLiteral("SELECT B.LongName FROM AAAAAFT W INNER JOIN AAAAAEA A ON A.GroupID = W.SizeGroupID INNER JOIN "
                         "AAAAAEC B ON A.SizeID = B.SelfID WHERE W.SelfID = %1 ORDER BY A.ColOrder")
        : QStringLiteral("SELECT B.LongName FROM AAAAAFT W INNER JOIN AAAAACA A ON A.GroupID = W.ColorGroupID INNER JOIN "
                         "AAAAACC B ON A.ColorID = B.SelfID WHERE W.SelfID = %1 ORDER BY A.ColOrder");
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    if (services::ExecSQLInto(ds, sql.arg(Lit(wareId))) < 0)
        return;
    QStringList names;
    for (ds->First(); !ds->Eof(); ds->Next())
        names << ds->Fields(0)->AsString();
    ds->Close();
    gridpart::SetNamedColumns(grid, firstCol, sizes ? QStringLiteral("尺码|") : QStringLiteral("颜色|"), names, 26);
}

// A reader of the dataset's current row that finds each field once: a fill asks the same few
// names of every row, and finding one by name cost more than reading its value.
gridpart::RowReader readerOf(TClientDataSet* ds)
{
    struct Found
    {
        std::vector<std::pair<QString, TField*>> fields;
        size_t next = 0;   // the names come in the same order on every row: the one after the last
    };
    // The reader may be copied as a function object; the shared pointer lets all copies use one
    // cache. The cache holds pointers to the dataset's fields, so a reader must not outlive the
    // dataset.
    auto found = std::make_shared<Found>();
    return [ds, found](const QString& field) {
        auto& fs = found->fields;
        // First guess is the name after the last one served. With names A, B, C, the second row
        // starts with next at 3, past the end, so A is searched for and found at 0; B and C then
        // match at once.
        size_t at = found->next < fs.size() && fs[found->next].first == field ? found->next : fs.size();
        if (at == fs.size())
            at = size_t(std::find_if(fs.begin(), fs.end(), [&](const auto& e) { return e.first == field; }) - fs.begin());
        // A name the dataset doesn't have is stored with a null field, so it is looked up only
        // once and then reads as an invalid QVariant on every row.
        if (at == fs.size())
            fs.emplace_back(field, ds->FindField(field));
        found->next = at + 1;
        TField* f = fs[at].second;
        return f ? f->Value() : QVariant();
    };
}
} // namespace

void SetSizeColumns(TStringExGridCore* grid, const QString& wareId, int firstCol) { setMemberColumns(grid, wareId, firstCol, true); }
void SetColorColumns(TStringExGridCore* grid, const QString& wareId, int firstCol) { setMemberColumns(grid, wareId, firstCol, false); }

// Expects both datasets open. It reads them from the first row on, then closes dataSet but leaves
// treeSet open; when the kind has no table it returns before touching either.
void FillTreeSumGrid(QChar kind, TClientDataSet* treeSet, TClientDataSet* dataSet, TStringExGridCore* grid, int sumCount,
                     const QStringList& sumFields, int staffFilter, bool skipServiceWares)
{
    QString table;
    GetBasicTableName(kind, table);
    if (table.isEmpty())
        return;
    // If the call fails maxIndex stays 0 and the fill goes ahead; a negative value is also raised
    // to 0 below.
    int maxIndex = 0;
    DataModule1->TryCall(disp::OpenBasicList, services::OperatorID(), services::CompanyID(), table, Var(maxIndex));
    gridpart::TreeSumSpec spec;
    spec.kind = kind;
    spec.maxIndexID = std::max(0, maxIndex);
    spec.treeRowCount = treeSet->RecordCount();
    spec.sumCount = sumCount;
    spec.sumFields = sumFields;
    spec.staffFilter = staffFilter;
    spec.skipServiceWares = skipServiceWares;
    spec.dataHasBasicWage = dataSet->FindField(QStringLiteral("BasicWage")) != nullptr;
    bool treeStarted = false, dataStarted = false;
    // Each dataset's reader is made once and reads whichever row the dataset stands on.
    auto step = [](TClientDataSet* ds, bool& started, gridpart::RowReader& row) {
        if (!started) {
            ds->First();
            started = true;
            row = readerOf(ds);
        } else {
            ds->Next();
        }
        return !ds->Eof();
    };
    gridpart::FillTreeSum(grid, spec, [&](gridpart::RowReader& r) { return step(treeSet, treeStarted, r); },
                       [&](gridpart::RowReader& r) { return step(dataSet, dataStarted, r); });
    dataSet->Close();
}

// Compares whole ids, so an account beneath one of the listed ones still counts as ordinary.
bool IsOrdinaryAccount(const QString& id)
{
    const QString fixed[] = {ACCOUNT_STOCK_GOODS_ID, ACCOUNT_SELL_INCOME_ID, ACCOUNT_SELL_COST_ID, ACCOUNT_SHOULD_RECEIVE_ID,
                             ACCOUNT_PAYOUT_ARREAR_ID, QStringLiteral("000010000500002"), QStringLiteral("000020000100002"),
                             QStringLiteral("000010001499999"), QStringLiteral("000020001199999")};
    for (const QString& f : fixed)
        if (id == f)
            return false;
    return true;
}

// Cash must match exactly. The other three are compared with the first ten characters, so an
// account whose longer id begins with such a ten-character group id counts with its group.
bool IsMoneyAccount(const QString& id)
{
    if (id == ACCOUNT_CASH_MONEY_ID)
        return true;
    const QString head = id.left(10);
    return head == ACCOUNT_CASH_BANK_ID || head == ACCOUNT_PREPARE_PAYOUT_ID || head == ACCOUNT_PREPARE_RECEIVE_ID;
}

bool HasBasicRightLimit(const QString& personId, QChar kind)
{
    // Person 00000 is never limited, and no query is made for it.
    if (personId == QLatin1String("00000"))
        return false;
    QString table;
    GetBasicTableName(kind, table);
    return services::ExecSQLOnly(QStringLiteral("select * from AAAAAAM where PersonID=") + Lit(personId)
                                 + QStringLiteral(" And TableName=") + Lit(table))
        >= 0;
}
