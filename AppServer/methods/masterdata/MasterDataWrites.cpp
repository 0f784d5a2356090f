// The master-data list's writes: saves of every list kind, classify, delete, move and merge, the
// memo query, and the save group that keeps all calls of one record in one transaction.
// Adapters over the engine's master-data rules. The operator needs operation 2 of the kind's
// right module to add or classify and operation 3 to change, delete, move or merge; without it
// the call answers -10 and writes nothing; so it does for a record outside the operator's record
// restrictions.
#include "BasicTables.h"
#include "Dispatch.h"
#include "LookupShared.h"
#include "MasterData.h"
#include "MasterDataChange.h"
#include "Packet.h"
#include <optional>
#include <vector>
#include <sqlite3.h>

namespace tarvo {
namespace {

using engine::ColumnValues;

enum class V { Text, Real, Int, Blob };

// Where a save call's value goes: argument position, column, kind of value.
struct Slot
{
    int pos;
    const char* column;
    V type = V::Text;
};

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

ColumnValues valuesOf(const MethodCall& c, const std::vector<Slot>& mapping)
{
    ColumnValues out;
    for (const Slot& s : mapping) {
        const QVariant v = valueOf(c, s);
        if (s.type == V::Blob && v.isNull())
            continue;   // no picture sent: the stored one stays
        out.append({QString::fromLatin1(s.column), v});
    }
    return out;
}

// The operation of the kind's right module, on a record (or under a class) the operator's record
// restrictions leave him.
bool allowed(MethodCall& c, QChar kind, const QString& id, int operation, std::optional<engine::RecordRight> right = std::nullopt)
{
    const QString op = actingOperator(c);
    Db& db = c.session.db();
    const engine::RecordRight record = right ? *right : operation == 2 ? engine::RecordRight::Add : engine::RecordRight::Modify;
    return engine::mayWriteRecord(db, op, kind, id, operation) && engine::recordAllows(db, op, engine::listTableOf(kind), id, record);
}

// The common save: mode at `modePos`, parent or record id after it; var new id and var Result last.
void save(MethodCall& c, QChar kind, int modePos, const std::vector<Slot>& mapping)
{
    bool numeric = false;
    const int mode = int(c.args.at(modePos).toLongLong(&numeric));
    const QString ref = c.text(modePos + 1).trimmed();
    const int newIdPos = int(c.args.size()) - 2;
    c.set(newIdPos, QString());
    if (!numeric) {
        c.setResult(engine::kMdFailed);
        return;
    }
    if (!allowed(c, kind, ref, mode == 0 ? 2 : 3)) {
        c.setResult(engine::kMdNoRight);
        return;
    }
    QString id;
    const int r = engine::saveRecord(c.session.db(), kind, mode, ref, valuesOf(c, mapping), &id);
    if (r >= 0)
        c.set(newIdPos, id);
    c.setResult(r);
}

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
          {25, "isClient", V::Int}, {27, "AreaID"}, {29, "Faxes"}, {35, "ApplyPriceMode", V::Int}, {39, "EmployeeID"},
          {41, "IdentityNumber"}, {42, "DrugAdminID"}, {43, "BusinessScope"}});
    // The receivable and payable sent are the client's opening balances in the caller's company.
    if (c.result() >= 0)
        keepOrClear(c, engine::setOpeningBalances(c.session.db(), c.args.at(44).toString(), c.text(1), c.args.at(19).toDouble(),
                                                  c.args.at(20).toDouble()));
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

// SavePerson: 41 values, var new id, var Result.
void savePerson(MethodCall& c)
{
    save(c, QLatin1Char('E'), 3,
         {{6, "LongName"}, {7, "CodeName"}, {8, "Sex"}, {9, "Learning"}, {10, "CompanyID"}, {11, "ClientID"}, {12, "BranchID"},
          {13, "BIRTHDAY"}, {14, "WorkDate"}, {15, "Telephone"}, {16, "MovePhone"}, {17, "QQNumber"}, {18, "EMail"},
          {19, "ADDRESS"}, {20, "Memo"}, {21, "Bopomofo"}, {22, "UserImage", V::Blob}, {23, "BasicWage", V::Real},
          {24, "WageAccount"}, {25, "Abdicate", V::Int}, {26, "SaleBounty", V::Real}, {27, "RetailPriceMode", V::Int},
          {28, "SalePriceMode", V::Int}, {29, "IdentityNumber"}, {30, "PQualifyType"}, {31, "PQualifyNum"},
          {32, "PQualifyDate"}, {33, "PQualifyIssue"}, {34, "PQualifyAttach"}, {35, "PAppraisalCorp"}, {36, "FingerMark"},
          {37, "IsManagerMan", V::Int}, {38, "IsJobPermit", V::Int}, {39, "IsImpleDoctor", V::Int}});
}

// SavePosition: 14 values, var new id, var Result.
void savePosition(MethodCall& c)
{
    save(c, QLatin1Char('O'), 2,
         {{5, "LongName"}, {6, "ShortName"}, {7, "CodeName"}, {8, "Memo"}, {9, "Bopomofo"}, {11, "StockID"}});
}

// SaveWare: 41 values, var new id, var Result. The first call of a ware's save group.
void saveWare(MethodCall& c)
{
    save(c, QLatin1Char('P'), 3,
         {{6, "LongName"}, {7, "ShortName"}, {8, "CodeName"}, {9, "Standard"}, {10, "WareType"}, {11, "EnglishName"},
          {12, "TrueCode"}, {13, "OtherModel"}, {14, "ProducingArea"}, {15, "UnitID"}, {17, "UnitName0"},
          {20, "UsefulLifeDay", V::Int}, {21, "NearDays", V::Int}, {22, "CostingMode", V::Int}, {23, "Memo"},
          {24, "Bopomofo"}, {25, "BarCode"}, {33, "ColorGroupID"}, {34, "SizeGroupID"}, {35, "ColorSizeRule", V::Int},
          {36, "BarcodeRule", V::Int}, {37, "ClientID"}, {38, "PositionID"}, {40, "Manufacture"}});
    const QVariant picture = c.args.at(30);
    if (c.result() >= 0 && picture.typeId() == QMetaType::QByteArray && !picture.toByteArray().isEmpty())
        c.session.db().run(QStringLiteral("INSERT OR REPLACE INTO tv_record_picture (Kind, SelfID, Picture) VALUES ('P', ?, ?)"),
                           {c.args.at(c.args.size() - 2).toString(), picture});
}

// The ware calls after SaveWare change the ware `SelfID` at position 2; var Result last.
void saveWarePart(MethodCall& c, std::initializer_list<Slot> mapping)
{
    const QString id = c.text(2).trimmed();
    if (!allowed(c, QLatin1Char('P'), id, 3) && !allowed(c, QLatin1Char('P'), id, 2)) {
        c.setResult(engine::kMdNoRight);
        return;
    }
    c.setResult(engine::saveRecord(c.session.db(), QLatin1Char('P'), 1, id, valuesOf(c, mapping), nullptr));
}

// SaveWareExtra: 63 values, var Result: the ware's prices.
void saveWareExtra(MethodCall& c)
{
    saveWarePart(c, {{4, "PriceRetail", V::Real}, {5, "PrepPrice1", V::Real}, {6, "PrepPrice2", V::Real}, {7, "PrepPrice3", V::Real},
                     {8, "PrepPrice4", V::Real}, {9, "PrepPrice5", V::Real}, {10, "PrepPrice6", V::Real}, {11, "ShopPrice", V::Real},
                     {12, "AllotPrice", V::Real}, {13, "StandardPrice", V::Real}, {15, "IntoPrice", V::Real},
                     {16, "IntoPrice1", V::Real}, {17, "IntoPrice2", V::Real}, {18, "IntoPrice3", V::Real},
                     {20, "SaleBounty", V::Real}, {21, "MemberPrice1", V::Real}, {22, "MemberPrice2", V::Real},
                     {23, "MemberPrice3", V::Real}, {24, "MemberPrice4", V::Real}, {25, "MemberPrice5", V::Real}});
}

// SaveWareOptions (also SaveWareTerms): 40 values, var Result. Place 27 carries the near-expiry
// days again, so that this call never clears what SaveWare stored.
void saveWareOptions(MethodCall& c)
{
    saveWarePart(c, {{3, "CurrencyCode"}, {4, "BrandName"}, {5, "Levels"}, {6, "ComeTaxRate", V::Real}, {7, "OutTaxRate", V::Real},
                     {12, "VipMemberDis1", V::Real}, {13, "VipMemberDis2", V::Real}, {14, "VipMemberDis3", V::Real},
                     {15, "VipMemberDis4", V::Real}, {16, "VipMemberDis5", V::Real}, {17, "IsWareIntegral", V::Int},
                     {18, "WareIntegralValue", V::Real}, {20, "PercentAgeType", V::Int}, {26, "NearDays", V::Int}});
}

// SaveAccount: 16 values, var new id, var Result.
void saveAccount(MethodCall& c)
{
    save(c, QLatin1Char('A'), 3,
         {{6, "LongName"}, {7, "ShortName"}, {8, "CodeName"}, {9, "Memo"}, {11, "Bopomofo"}, {12, "ForRetail", V::Int}});
    if (c.result() >= 0)
        keepOrClear(c, engine::setOpeningAmount(c.session.db(), c.args.at(16).toString(), c.args.at(10).toDouble()));
}

// SaveMemo: 14 values, var new id, var Result.
void saveMemo(MethodCall& c)
{
    save(c, QLatin1Char('M'), 2,
         {{5, "InputDate"}, {6, "MemoDate"}, {7, "ClientID"}, {8, "WareID"}, {9, "PersonID"}, {10, "Content"},
          {11, "Private", V::Int}, {12, "Execute", V::Int}, {13, "OrderNo", V::Int}});
}

// QueryMemos (OperatorID, CompanyID, three filter texts, ShowExecuted, 0, var Result): the memos
// the operator may see (never another's private ones); the texts filter content, client and
// ware names.
void queryMemos(MethodCall& c)
{
    const QString op = actingOperator(c);
    QString sql = QStringLiteral("SELECT T.InputDate, T.MemoDate, (SELECT X.LongName FROM AAAAABY X WHERE X.SelfID = T.ClientID) AS ClientName, "
                                 "(SELECT X.LongName FROM AAAAAFT X WHERE X.SelfID = T.WareID) AS WareName, T.Content, T.Private, "
                                 "T.Execute, (SELECT X.LongName FROM AAAAADG X WHERE X.SelfID = T.PersonID) AS PersonName, T.SelfID, "
                                 "T.ClientID, T.WareID FROM AAAAADA T WHERE T.Deleted = 0 AND T.SelfID <> '00000' "
                                 "AND (T.Private = 0 OR T.PersonID = ? OR ? = '00000')");
    QVariantList binds{op, op};
    const char* fields[] = {"T.Content", "ClientName", "WareName"};
    for (int i = 0; i < 3; ++i) {
        const QString t = c.args.at(2 + i).toString().trimmed();
        if (t.isEmpty())
            continue;
        sql += QStringLiteral(" AND instr(%1, ?) > 0").arg(QLatin1String(fields[i]));
        binds << t;
    }
    if (c.args.at(5).toLongLong() != 1)
        sql += QStringLiteral(" AND T.Execute = 0");
    sql += QStringLiteral(" ORDER BY T.MemoDate, T.SelfID");
    int rows = 0;
    c.session.prepare(c.session.db().packet(sql, binds, &rows));
    c.setResult(rows);
}

// A change of records of one kind: -1 for a kind the list does not serve, -10 when the operator
// lacks the operation on any of the records, else the rule's code.
template <class Rule>
void change(MethodCall& c, QChar kind, const QStringList& ids, int operation, Rule rule,
            std::optional<engine::RecordRight> right = std::nullopt)
{
    if (!engine::isListKind(kind)) {
        c.setResult(engine::kMdFailed);
        return;
    }
    for (const QString& id : ids)
        if (!allowed(c, kind, id, operation, right)) {
            c.setResult(engine::kMdNoRight);
            return;
        }
    c.setResult(rule(c.session.db()));
}

// ClassifyBasicRecord (OperatorID, CompanyID, Kind, SelfID, var Result): may the record become
// a class? It changes nothing: the tree changes when the first child is saved.
void classifyBasicRecord(MethodCall& c)
{
    const QChar kind = kindOf(c.text(2));
    const QString id = c.text(3).trimmed();
    change(c, kind, {id}, 2, [&](Db& db) { return engine::classifyCheck(db, kind, id); });
}

// DeleteBasicRecord (OperatorID, CompanyID, SelfID, Table, var Result).
void deleteBasicRecord(MethodCall& c)
{
    const QChar kind = billtypes::BasicKindOfTable(c.text(3));
    const QString id = c.text(2).trimmed();
    change(c, kind, {id}, 3, [&](Db& db) { return engine::deleteRecord(db, kind, id); }, engine::RecordRight::Delete);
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
    change(c, kind, {id}, 3, [&](Db& db) { return engine::moveRecord(db, kind, id, target); });
}

// MergeBasicRecord (OperatorID, CompanyID, SourceID, TargetID, Table, var Result).
void mergeBasicRecord(MethodCall& c)
{
    const QChar kind = billtypes::BasicKindOfTable(c.text(4));
    const QString source = c.text(2).trimmed();
    const QString target = c.text(3).trimmed();
    change(c, kind, {source, target}, 3, [&](Db& db) { return engine::mergeRecord(db, kind, source, target); });
}

// BeginSaveGroup (OperatorID, CompanyID, var Result): the calls that follow, up to
// EndSaveGroup, run in one transaction (each write call in a savepoint of its own). -1 when a
// group is open already.
void beginSaveGroup(MethodCall& c)
{
    Db& db = c.session.db();
    if (!sqlite3_get_autocommit(db.handle())) {
        c.setResult(-1);
        return;
    }
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    c.setResult(0);
}

// EndSaveGroup (OperatorID, CompanyID, Commit, var Result): keeps (Commit 1) or undoes (0) the
// group. A session that ends with a group open undoes it. -1 when no group is open.
void endSaveGroup(MethodCall& c)
{
    Db& db = c.session.db();
    const bool commit = c.integer(2) == 1;
    if (sqlite3_get_autocommit(db.handle())) {
        c.setResult(-1);
        return;
    }
    if (commit) {
        db.exec(QStringLiteral("COMMIT"));
    } else {
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    c.setResult(0);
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
    r.add(disp::ClassifyBasicRecord, f, classifyBasicRecord);
    r.add(disp::DeleteBasicRecord, f | Writes, deleteBasicRecord);
    r.add(disp::MoveBasicRecord, f | Writes, moveBasicRecord);
    r.add(disp::MergeBasicRecord, f | Writes, mergeBasicRecord);
    r.add(disp::BeginSaveGroup, f | FailsAsResult, beginSaveGroup);
    r.add(disp::EndSaveGroup, f | FailsAsResult, endSaveGroup);
}

} // namespace tarvo
