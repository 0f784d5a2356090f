/*
 * Builds small in-memory datasets with Chinese field names, holding the figures and contact
 * details of one party, the payment accounts of a grid or one member type. Each builder first
 * creates the empty structure with make, then fetches its source values and appends them by
 * position, so the value order must follow the field order. The result has three states: null when
 * the structure couldn't be created, no rows when there was no data, and otherwise the filled
 * rows. The caller owns the dataset, while the shared datasets of DataModule1 serve only for
 * reading.
 */
#include "uSysPublic_Print.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uServiceCalls.h"
#include "uSysPublic_DataSets.h"
#include "uSysPublic_Grid.h"

namespace {

using FT = wire::FieldType;

// Field names are UTF-8 literals with Chinese characters, so they are converted with fromUtf8; a
// Latin-1 conversion would garble them. Only text fields carry a size.
wire::FieldDef str(const char* name, int size) { return {QString::fromUtf8(name), FT::String, size}; }
wire::FieldDef flt(const char* name) { return {QString::fromUtf8(name), FT::Float, 0}; }
wire::FieldDef num(const char* name) { return {QString::fromUtf8(name), FT::Integer, 0}; }

// Turns an exception while creating the structure into a null pointer, which each builder checks
// before appending.
std::unique_ptr<TClientDataSet> make(const TFieldDefs& defs)
{
    try {
        return CloneDataSetStruct(&defs);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The record of a kind prepared by OpenRecordPicture, in BasicDataSet; false when none came.
bool openRecord(const QString& kind, const QString& id)
{
    // BasicDataSet is shared, so an earlier record is closed before the server prepares the new
    // one. On true it is left open for the caller to read and close.
    TClientDataSet* ds = DataModule1->BasicDataSet;
    ds->Close();
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenRecordPicture, QStringLiteral("00000"), services::CompanyID(), kind, id, Var(result)))
        return false;
    return result >= 0 && DataModule1->TryOpen(ds) && !ds->IsEmpty();
}

// A column the server didn't send reads as empty text, so the row keeps its full number of values
// and later ones don't shift.
QString textOf(TClientDataSet* ds, const char* field)
{
    TField* f = ds->FindField(QLatin1String(field));
    return f ? f->AsString() : QString();
}

} // namespace

// The two bill amounts are by-value copies passed on through Var, so the server may replace them
// without changing the caller's variables.
std::unique_ptr<TClientDataSet> GetClientReceivableDataSet(const QString& clientId, int billType, int billId,
                                                           double billReceivable, double billBalance)
{
    auto ds = make({flt("本单应收"), flt("本单余额"), flt("此前应收"), flt("总应收款"), flt("前单应收"), flt("前单回款"),
                    flt("前单退货"), flt("预计收款")});
    if (!ds)
        return ds;
    // The server returns expected before the three figures of the previous bill, but the dataset
    // has it last, so the row below is deliberately not in call order.
    double before = 0, total = 0, expected = 0, lastBill = 0, lastPaid = 0, lastReturned = 0;
    int result = -1;
    if (!DataModule1->TryCall(disp::GetClientReceivables, QStringLiteral("00000"), services::CompanyID(), billType, billId,
                              clientId, Var(billReceivable), Var(billBalance), Var(before), Var(total), Var(expected),
                              Var(lastBill), Var(lastPaid), Var(lastReturned), Var(result))
        || result < 0)
        return ds;
    // Field order: 本单应收 本单余额 此前应收 总应收款 前单应收 前单回款 前单退货 预计收款.
    ds->AppendRecord({billReceivable, billBalance, before, total, lastBill, lastPaid, lastReturned, expected});
    return ds;
}

std::unique_ptr<TClientDataSet> GetPayAccountDataSet(TStringExGridCore* grid)
{
    auto ds = make({str("账户名称", 100), flt("账户金额")});
    if (!ds)
        return ds;
    // One row for each name and amount that PayAccountRows takes from the grid; with none, the
    // dataset keeps its fields but has no rows.
    for (const auto& [name, amount] : gridpart::PayAccountRows(grid))
        ds->AppendRecord({name, amount});
    return ds;
}

std::unique_ptr<TClientDataSet> GetClientInfoDataSet(const QString& clientId)
{
    auto ds = make({str("单位编号", 100), str("单位全名", 200), str("单位简名", 100), str("联系人", 100), str("单位电话", 100),
                    str("单位传真", 100), str("单位邮编", 100), str("地区", 100), str("税号", 100), str("电子邮件", 100),
                    str("主页", 100), str("开户行及账号", 100), str("单位地址", 200), str("单位备注", 100), flt("应收款"),
                    flt("应付款"), flt("应收应付")});
    if (!ds || !openRecord(QStringLiteral("B"), clientId))
        return ds;
    TClientDataSet* r = DataModule1->BasicDataSet;
    QVariantList row;
    // These 14 names follow the first 14 fields declared above; the three sums are added after
    // them. A new field has to be inserted at the same place in both lists.
    for (const char* f : {"CodeName", "LongName", "ShortName", "Linkman", "Telephone", "Faxes", "Postalcode", "AreaName",
                          "TaxNumber", "EMail", "HTTP", "BankACount", "Address", "Memo"})
        row << textOf(r, f);
    TField* rec = r->FindField(QStringLiteral("ReceiveSumTo"));
    TField* pay = r->FindField(QStringLiteral("PayableSumTo"));
    // A missing or null sum stays an empty value instead of becoming 0, so "no figure" and "zero"
    // remain distinct.
    const bool hasRec = rec && !rec->IsNull();
    const bool hasPay = pay && !pay->IsNull();
    row << (hasRec ? QVariant(rec->AsFloat()) : QVariant());
    row << (hasPay ? QVariant(pay->AsFloat()) : QVariant());
    // The net figure needs both sums: 500 receivable and 200 payable give 300, but with either one
    // absent it is empty too.
    row << (hasRec && hasPay ? QVariant(rec->AsFloat() - pay->AsFloat()) : QVariant());
    // The values were copied into row, so the source can be closed here; rec and pay belong to it
    // and must not be used after this.
    r->Close();
    ds->AppendRecord(row);
    return ds;
}

// Works like GetClientInfoDataSet but asks for kind F, has a mobile number in place of area and
// tax number, and carries no sums.
std::unique_ptr<TClientDataSet> GetClientContactDataSet(const QString& carrierId)
{
    auto ds = make({str("单位编号", 100), str("单位全名", 200), str("单位简名", 100), str("联系人", 100), str("单位电话", 100),
                    str("单位传真", 100), str("单位邮编", 100), str("移动电话", 100), str("电子邮件", 100), str("主页", 100),
                    str("开户行及账号", 100), str("单位地址", 200), str("单位备注", 100)});
    if (!ds || !openRecord(QStringLiteral("F"), carrierId))
        return ds;
    TClientDataSet* r = DataModule1->BasicDataSet;
    QVariantList row;
    for (const char* f : {"CodeName", "LongName", "ShortName", "Linkman", "Telephone", "Faxes", "Postalcode", "MovePhone",
                          "EMail", "HTTP", "BankACount", "Address", "Memo"})
        row << textOf(r, f);
    r->Close();
    ds->AppendRecord(row);
    return ds;
}

std::unique_ptr<TClientDataSet> GetMemberTypeDataSet(int memberTypeId)
{
    auto ds = make({str("卡类型全名", 20), num("折扣比率"), str("自动折扣", 2), str("扩展设置", 2), num("最高消费额"),
                    num("最多使用次数"), str("自定义时段", 20), str("自定义时段起", 10), str("自定义时段止", 10),
                    str("使用储值卡", 2), str("备注", 255), str("会员套餐", 50), str("工种优惠", 50), str("项目优惠", 50)});
    if (!ds)
        return ds;
    TClientDataSet* q = DataModule1->QueryDataSet2;
    if (services::ExecSQLInto(q, QStringLiteral("SELECT * FROM AAAAACZ WHERE MemberTypeID = %1").arg(memberTypeId)) < 0
        || q->IsEmpty()) {
        // Closed on this path as well, so QueryDataSet2 is free for the next look-up; the caller
        // gets the structure without a row.
        q->Close();
        return ds;
    }
    auto yes = [](bool b) { return b ? QStringLiteral("是") : QStringLiteral("否"); };
    // The field is used without a null test, so the table must have every column named below.
    auto f = [&](const char* name) { return q->FieldByName(QLatin1String(name)); };
    static const char* periods[] = {"不受限", "每月", "第季", "每年", "自定义"};
    // Periods 0 to 4 index the texts above, so 0 gives 不受限 and 4 gives 自定义; any other number gives
    // an empty text instead of reading outside the array.
    const int period = f("LimitPeriodTime")->AsInteger();
    // The name is cut to 20 characters to fit the size declared for its field. Flags become 是 only
    // for the value 1, and Extend is compared as text where the others are compared as numbers.
    ds->AppendRecord({f("MemberTypeName")->AsString().left(20), f("Discount")->AsInteger(), yes(f("AutoDiscount")->AsInteger() == 1),
                      yes(f("Extend")->AsString() == QLatin1String("1")), f("LimitSumTo")->AsInteger(), f("LimitCount")->AsInteger(),
                      period >= 0 && period <= 4 ? QString::fromUtf8(periods[period]) : QString(),
                      f("LimitUserBegin")->AsString(), f("LimitUserEnd")->AsString(), yes(f("IsSaveCard")->AsInteger() == 1),
                      f("Memo")->AsString(), f("MemberPreferentialName")->AsString(), f("WorkTypePreferentialName")->AsString(),
                      f("RepairPreferentialName")->AsString()});
    q->Close();
    return ds;
}
