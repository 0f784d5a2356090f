/*
 * Answers the picker's questions about a kind (captions, rights, columns, cell texts, chosen
 * records, hints) without touching a window. Caption, module and columns come from one constant
 * table built on first use, while the row functions read the caller's dataset row by field name
 * and branch on the kind themselves. A new kind therefore needs a table entry and, to return more
 * than its IndexID, a case in the record switch. No call order is required, and the only state
 * carried between calls is the type-ahead buffer, which the caller owns.
 */
#include "uSelectBasic_RZRules.h"
#include "ClientDataSet.h"
#include "uFieldText.h"
#include "uMathPublic.h"
#include "uSysPublic_RZ.h"

namespace {

// One table entry per kind. The entries are filled by position, so the order of these members must
// match the initialisers in kinds().
struct KindInfo
{
    char kind;
    // Points to a string literal, which lives as long as the program, so nothing has to free it.
    const char16_t* caption;
    int module;
    QList<TRepairPickerColumn> columns;
};

// Turns caption and field pairs into columns, keeping their order. Captions are UTF-16 literals
// because they hold Chinese text; field names must stay within Latin-1.
QList<TRepairPickerColumn> cols(std::initializer_list<std::pair<const char16_t*, const char*>> l)
{
    QList<TRepairPickerColumn> out;
    for (const auto& [c, f] : l)
        out.append({QString::fromUtf16(c), QString::fromLatin1(f)});
    return out;
}

const QList<KindInfo>& kinds()
{
    // Built once by the lambda and constant afterwards, so pointers and references into the list
    // stay valid for the callers.
    static const QList<KindInfo> k = [] {
        QList<KindInfo> l;
        l.append({'3', u"保养标准选择框", 811,
                  cols({{u"车系", "CarClassName"}, {u"全适用标志", "AllFit"}, {u"项目代码", "rCodeName"}, {u"项目名称", "rLongName"},
                        {u"相隔里程", "BreakMileage"}, {u"相隔时间", "BreakTime"}, {u"首保里程", "FirstMileage"}, {u"工时金额", "SumTo"},
                        {u"工时", "Quantity"}, {u"工种", "WorkTypeName"}, {u"是否组合项目", "IsPackage"}, {u"备注", "Memo"},
                        {u"执行标准", "ExeStandard"}})});
        l.append({'4', u"维修套餐选择框", 807, cols({{u"套餐编号", "CodeName"}, {u"套餐全名", "LongName"}})});
        l.append({'5', u"汽修单据选择框", 319,
                  cols({{u"工单号", "Number"}, {u"识别号", "VINNumber"}, {u"自编号", "OwnNumber"}, {u"车牌号", "cLongName"},
                        {u"客户代码", "mCodeName"}, {u"客户名称", "mLongName"}, {u"车辆进程", "BillStep"}})});
        // The work-allotment kind has two fixed columns plus three for each of four workers, 14 in
        // all. The loop numbers the fields from 1: i = 0 gives Work1Name, CheckOut1Per and
        // Examine1Per.
        QList<TRepairPickerColumn> a = cols({{u"班组名称", "GroupName"}, {u"项目", "RepairName"}});
        const char16_t* const who[] = {u"主修员", u"辅修员一", u"辅修员二", u"辅修员三"};
        for (int i = 0; i < 4; ++i) {
            const QString w = QString::fromUtf16(who[i]);
            a.append({w, QStringLiteral("Work%1Name").arg(i + 1)});
            a.append({w + QStringLiteral("结算工时比例"), QStringLiteral("CheckOut%1Per").arg(i + 1)});
            a.append({w + QStringLiteral("考核工时比例"), QStringLiteral("Examine%1Per").arg(i + 1)});
        }
        l.append({'A', u"派工比例选择框", 823, a});
        l.append({'D', u"维修项目选择框", 319,
                  cols({{u"项目编号", "rCodeName"}, {u"项目全名", "rLongName"}, {u"账类代码", "acCodeName"}, {u"账类名称", "acLongName"},
                        {u"工种", "WorkTypeName"}, {u"工作项目进程", "RepairStep"}})});
        l.append({'F', u"会员免费项目选择框", 323,
                  cols({{u"项目编号", "rCodeName"}, {u"项目全名", "rLongName"}, {u"免费类别", "FreeType"}, {u"已免次数", "AlreadyQuantity"},
                        {u"会员次数", "CardQuantity"}, {u"最近免费时间", "LastDate"}})});
        l.append({'I', u"代办保险选择框", 817,
                  cols({{u"类型", "TypeName"}, {u"车主", "ClientName"}, {u"被保险人", "InsurePersonName"}, {u"识别号", "VINNumber"},
                        {u"车牌号", "CarPlateNo"}, {u"保险金额合计", "InsureSumTo"}, {u"折后实交", "InsureDiscountSumTo"},
                        {u"保险公司", "InsureName"}, {u"交强险单号", "ConstInsureNo"}, {u"商业保险单号", "BusinessInsureNo"},
                        {u"业务员", "ServicerName"}, {u"联系人", "LinkMan"}})});
        l.append({'J', u"维修项目选择框", 803, cols({{u"项目编号", "CodeName"}, {u"项目全名", "LongName"}})});
        l.append({'N', u"保养项目计划及跟踪提醒选择框", 812,
                  cols({{u"识别号", "VinNumber"}, {u"项目代码", "rCodeName"}, {u"项目名称", "rLongName"}, {u"计划日期", "PlanDate"},
                        {u"计划里程", "PlanMileage"}, {u"标准里程", "StandMileage"}, {u"是否预约", "IsAppoint"}, {u"预约人", "pLongName"},
                        {u"实施日期", "ApplyDate"}, {u"实施里程", "ApplyMileage"}, {u"实施工单", "Number"}, {u"备注", "Memo"}})});
        l.append({'Q', u"故障代码选择框", 804, cols({{u"故障编号", "CodeName"}, {u"故障全名", "LongName"}})});
        l.append({'V', u"账类代码选择框", 806,
                  cols({{u"账类代码", "CodeName"}, {u"账类全名", "LongName"}, {u"CIW代码", "AccountCode"}, {u"零件价格公式", "Formula"}})});
        l.append({'X', u"附加项目选择框", 805,
                  cols({{u"附加代码", "CodeName"}, {u"附加全名", "LongName"}, {u"类别代码", "PlusCode"}, {u"规格型号", "WareType"},
                        {u"单位", "Unit"}, {u"成本单价", "CostPrice"}, {u"加价率", "AddRate"}, {u"售价", "Price"}, {u"备注", "Memo"},
                        {u"该项目可印", "PrintItemEnable"}, {u"该项数值可印", "PrintTimeEnable"}, {u"该项单价可印", "PrintPriceEnable"}})});
        l.append({'Y', u"车辆选择框", 809,
                  cols({{u"档案号", "CodeName"}, {u"车牌号", "LongName"}, {u"识别号", "VINNumber"}, {u"客户名称", "cLongName"},
                        {u"联系人", "LinkMan"}, {u"地址", "Address"}, {u"厂牌", "FactoryName"}, {u"车型", "CarTypeName"},
                        {u"波箱号码", "BoxNo"}, {u"波箱型号", "BoxType"}})});
        return l;
    }();
    return k;
}

// Linear search with an exact, case-sensitive match, so 'y' does not find 'Y'. Returns null for a
// kind without an entry, such as W, and each caller supplies its own fallback.
const KindInfo* infoOf(QChar Kind)
{
    for (const KindInfo& k : kinds())
        if (QChar(QLatin1Char(k.kind)) == Kind)
            return &k;
    return nullptr;
}

} // namespace

QString RepairPickerCaption(QChar Kind)
{
    const KindInfo* k = infoOf(Kind);
    return k ? QString::fromUtf16(k->caption) : QStringLiteral("选择汽修基础信息");
}

// An unknown kind gives 0, so 0 must not be used as the module of a table entry.
int RepairPickerModule(QChar Kind)
{
    const KindInfo* k = infoOf(Kind);
    return k ? k->module : 0;
}

const QList<TRepairPickerColumn>& RepairPickerColumns(QChar Kind)
{
    // Static because the function returns a reference; a local empty list would be gone by the
    // time the caller read it.
    static const QList<TRepairPickerColumn> none;
    const KindInfo* k = infoOf(Kind);
    return k ? k->columns : none;
}

// Text shown in a cell: the raw field value, except for three coded fields that are turned into
// words. The kind is tested along with the field, so the same field name under another kind stays
// raw.
QString RepairPickerCellText(QChar Kind, const QString& Field, const TClientDataSet* Row)
{
    const QString value = FieldText(Row, Field);
    if (Kind == QLatin1Char('5') && Field == QLatin1String("BillStep")) {
        QString name;
        // The step number alone is not enough for the name, so the row must also carry BillType,
        // although that is not a displayed column.
        GetBillStepName(FieldText(Row, "BillType").toInt(), value.toInt(), name);
        return name;
    }
    if (Kind == QLatin1Char('F') && Field == QLatin1String("FreeType")) {
        QString name;
        GetFreeTypeName(value.toInt(), name);
        return name;
    }
    if (Kind == QLatin1Char('3') && Field == QLatin1String("ExeStandard")) {
        bool ok = false;
        const int n = value.toInt(&ok);
        // An empty or non-numeric value must stay blank; without this check toInt would yield 0
        // and the cell would read as "by mileage".
        if (!ok)
            return QString();
        return n == 0 ? QStringLiteral("按里程") : n == 1 ? QStringLiteral("按时间") : n == 2 ? QStringLiteral("按先到为准") : QString();
    }
    return value;
}

// Adds two bits to whatever the caller asked for and clears none: 0x0002 becomes 0x0007.
int RepairPickerOptions(int Options) { return Options | 0x0001 | 0x0004; }

// Decides whether a result is taken without the user choosing. With the kPickFirstAtOnce bit any
// non-empty result will do, so 3 rows give true. Otherwise it takes exactly one row found by a
// search text; a single row listed with no search text still waits for the user.
bool RepairAutoPick(int Options, int Rows, const QString& SearchText)
{
    if (Options & kPickFirstAtOnce)
        return Rows >= 1;
    return Rows == 1 && !SearchText.isEmpty();
}

// Adding is hidden for free member items (F) and repair bills (5) in every run mode, and for all
// kinds in run mode 'm'.
bool RepairPickerAddVisible(QChar RunMode, QChar Kind)
{
    return RunMode != QLatin1Char('m') && Kind != QLatin1Char('F') && Kind != QLatin1Char('5');
}

// Copies one dataset row into the record handed back to the caller. Which fields fill CodeName and
// LongName depends on the kind, and members a case does not set keep their defaults.
TBaseRecord_RZ RepairPickerRecord(QChar Kind, const TClientDataSet* Row, int AllotMode)
{
    TBaseRecord_RZ r;
    // Set before the switch, so a kind without a case still returns its id. Text that is not a
    // number gives 0.
    r.IndexID = FieldText(Row, "IndexID").toInt();
    auto t = [&](const char* f) { return FieldText(Row, f); };
    switch (Kind.unicode()) {
    case '3':
    case 'N':
    case 'D':
        r.CodeName = t("rCodeName");
        r.LongName = t("rLongName");
        break;
    case '4':
    case 'J':
    case 'Q':
        r.CodeName = t("CodeName");
        r.LongName = t("LongName");
        break;
    case '5':
        // For a bill the code is OwnNumber and the long name is the bill's Number, not the plate
        // shown in the cLongName column.
        r.CodeName = t("OwnNumber");
        r.LongName = t("Number");
        r.ExtraCode = t("CarID");
        r.ServiceType = t("ServiceType");
        break;
    case 'A': {
        // These arrays of pointers let one loop fill the four numbered member groups; the three
        // must keep the same worker order. AllotMode picks the rate: for worker 2, 0 reads
        // CheckOut2Per and any other value reads Examine2Per.
        QString* ids[] = {&r.Work1ID, &r.Work2ID, &r.Work3ID, &r.Work4ID};
        QString* names[] = {&r.Work1Name, &r.Work2Name, &r.Work3Name, &r.Work4Name};
        double* rates[] = {&r.Work1Rate, &r.Work2Rate, &r.Work3Rate, &r.Work4Rate};
        for (int i = 0; i < 4; ++i) {
            *ids[i] = FieldText(Row, QStringLiteral("Work%1ID").arg(i + 1));
            *names[i] = FieldText(Row, QStringLiteral("Work%1Name").arg(i + 1));
            *rates[i] = StrToFloatDef0(FieldText(Row, (AllotMode != 0 ? QStringLiteral("Examine%1Per") : QStringLiteral("CheckOut%1Per")).arg(i + 1)));
        }
        break;
    }
    case 'F':
        r.CodeName = t("rCodeName");
        r.LongName = t("rLongName");
        r.RepairID = t("RepairID").toInt();
        // The record keeps the numeric code, while the grid cell shows its name.
        r.FreeType = t("FreeType").toInt();
        r.AlreadyQuantity = StrToFloatDef0(t("AlreadyQuantity"));
        r.CardQuantity = StrToFloatDef0(t("CardQuantity"));
        r.LastDate = t("LastDate");
        break;
    case 'I':
        // ClientCode is not among this kind's displayed columns, so the query has to return it as
        // well.
        r.CodeName = t("ClientCode");
        r.LongName = t("ClientName");
        break;
    case 'V':
        r.CodeName = t("CodeName");
        r.LongName = t("LongName");
        r.ExtraCode = t("AccountCode");
        break;
    case 'X':
        r.CodeName = t("CodeName");
        r.LongName = t("LongName");
        r.ExtraCode = t("PlusCode");
        break;
    case 'Y':
        r.LinkID = t("ClientID");
        r.CodeName = t("CodeName");
        r.LongName = t("LongName");
        break;
    default: break;
    }
    return r;
}

// Appends a typed character to the search text. With SearchText "AB" and Ch 'c', Text becomes
// "ABc", Buffer is emptied and the result is true. On false, Text is left untouched and the caller
// must pass the same Buffer with the next character.
bool RepairTypeAhead(QString& Buffer, QChar Ch, const QString& SearchText, QString& Text)
{
    Buffer += Ch;
    // A byte-wise input waited here for the second byte of a double-byte character; keyboard
    // input here arrives as whole characters, so the buffer is complete at every character. A
    // lone half of a surrogate pair waits for the other half.
    if (Ch.isHighSurrogate())
        return false;
    const QString trimmed = Buffer.trimmed();
    // A typed space trims to nothing, so the character itself is used and the space still reaches
    // the search text.
    Text = SearchText + (trimmed.isEmpty() ? QString(Ch) : trimmed);
    Buffer.clear();
    return true;
}

// The kind ends the key, so each kind keeps its own value: What "A" with kind Y gives
// SELECT_RZ_A_Y.
QString RepairPickerGeometryKey(const char* What, QChar Kind) { return QStringLiteral("SELECT_RZ_%1_").arg(QLatin1String(What)) + Kind; }

// One line per caption, numbered from F1 in list order, so the order of Captions must match the
// function keys. An empty list gives an empty hint.
QString RepairPickerModeHint(const QStringList& Captions)
{
    QString hint;
    for (int i = 0; i < Captions.size(); ++i)
        hint += QStringLiteral("   F%1  %2   \r").arg(i + 1).arg(Captions[i]);
    return hint;
}

QString RepairPickerSearchHint()
{
    // The second line is indented by 20 spaces after the carriage return.
    return QStringLiteral("快速定位：在表格处输入查询条件，光标可快速定位到这里，") + QLatin1Char('\r') + QString(20, QLatin1Char(' '))
           + QStringLiteral("使用左边的功能键介绍进行查询类型选择。");
}
