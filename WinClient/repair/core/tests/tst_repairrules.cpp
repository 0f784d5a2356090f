// The car-repair core's rules without a server: step captions, payer kinds, the free-item and
// plan kinds, the date routines; the quick-search filters' clauses (every class and mode, a quote
// in the text, no mode, an empty text) and presets; the condition list (default captions, lookups
// by kind and by caption, equal captions, the 100-byte cut between characters, typed text); the
// picker's kinds, options, automatic pick and type-ahead; the edit base's modes by role and its
// save texts; the small editors' checks in order and what their saves send.
#include "uBaseEditForm_RZ.h"
#include "uRepairFilters.h"
#include "uSelectBasic_RZ.h"
#include "uSelectBasic_RZRules.h"
#include "uSimpleSelect_RZ.h"
#include "uSmallEditorsRules.h"
#include "uSysPublic_RZ.h"
#include "CodePage.h"
#include "ClientDataSet.h"
#include "uExComboBox.h"
#include "uGridCol.h"
#include "uStringExGrid.h"
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

// Calls the rule functions and small classes directly with literal inputs and compares what comes
// back with literal expected values. Most checks are tables of cases walked by a loop, which
// streams the inputs into the failure message so that a failing row can be identified. Many
// functions answer through an out-parameter, so the tests often seed it with a marker such as "x",
// "keep" or "stale"; that separates a function that clears its result from one that leaves it
// alone. There is no fixture: every test builds its own objects, and the one that creates Qt
// widgets needs a running QApplication.
TEST(RepairRoutines, StepCaptionsPayersAndKinds)
{
    struct Case
    {
        int type, step;
        const char* name;
    };
    // A step number has meaning only together with its bill type: 9 reads 已结算 for type 255 but 已确认
    // for 254. Pairs without a name, such as 251 with 4 or the outside type 256, expect an empty
    // string.
    const Case steps[] = {
        {255, 3, "接车"}, {255, 9, "已结算"}, {253, 0, "未确认"}, {254, 9, "已确认"}, {251, 0, ""}, {251, 4, ""}, {251, 6, ""},
        {251, 8, ""},     {253, 4, ""},       {252, 2, ""},       {251, 7, "已收银"}, {256, 1, ""}, {255, 1, "报价"},
    };
    for (const Case& c : steps) {
        // Seeded anew for each case, so an expected empty name proves that the function overwrote
        // the "x".
        QString name = QStringLiteral("x");
        GetBillStepName(c.type, c.step, name);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.type << " " << c.step;
    }
    // Types 250 and 115 have no default payer and must leave the caller's text as it was. A caller
    // therefore has to initialise the variable first, unlike with the step names, which are
    // cleared.
    const std::pair<int, const char*> payers[] = {{251, "C"}, {252, "C"}, {255, "C"}, {253, "W"}, {254, "P"}, {250, "keep"}, {115, "keep"}};
    for (const auto& [type, code] : payers) {
        QString c = QStringLiteral("keep");
        GetDefaultAccountCode(type, c);
        EXPECT_EQ(c, QString::fromUtf8(code)) << type;
    }
    QString n = QStringLiteral("x");
    GetFreeTypeName(2, n);
    EXPECT_EQ(n, QStringLiteral("每月次"));
    // n still holds 每月次 from the call before, so the empty result shows that an unknown free kind
    // clears the text.
    GetFreeTypeName(3, n);
    EXPECT_EQ(n, QString());
    // The service kinds behave the other way round: unknown kind 5 keeps the old text.
    n = QStringLiteral("keep");
    GetServiceTypeName(5, n);
    EXPECT_EQ(n, QStringLiteral("keep"));
    GetServiceTypeName(3, n);
    EXPECT_EQ(n, QStringLiteral("年审"));
    QString t;
    GetRepairBasicTable(QLatin1Char('5'), t);
    EXPECT_EQ(t, QString());
    GetRepairBasicTable(QLatin1Char('Y'), t);
    EXPECT_EQ(t, QStringLiteral("AAAABZI"));
    // Checks both edges of the range: 251 and 255 belong to it, 250 and 256 lie just outside.
    EXPECT_TRUE(IsRepairType(251) && IsRepairType(255) && !IsRepairType(250) && !IsRepairType(256));
}

TEST(RepairRoutines, DatesFallBackAsStated)
{
    const QDateTime from(QDate(2026, 1, 1), QTime(8, 0));
    // 90 minutes are 5400 seconds, which must come back as 1.5, so the fraction of an hour is
    // kept.
    EXPECT_DOUBLE_EQ(HoursBetween(from, from.addSecs(90 * 60)), 1.5);
    EXPECT_EQ(StrToDateTimeDefNow(QStringLiteral("2026-03-04 05:06:07")), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    // The clock is read once inside the function and again here, so an exact comparison could fail
    // when a second ticks over; two seconds of difference are allowed.
    EXPECT_LE(qAbs(StrToDateTimeDefNow(QStringLiteral("not a date")).secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_LE(qAbs(StrToDateTimeDefNow(QString()).secsTo(QDateTime::currentDateTime())), 2);
    QString text;
    FormatDateTextOrNow(QStringLiteral("2026-03-04"), QStringLiteral("yyyy/MM/dd"), text);
    EXPECT_EQ(text, QStringLiteral("2026/03/04"));
    // Text that is no date gives an empty result, while the empty text below gives today's date.
    // The two cases must stay apart.
    FormatDateTextOrNow(QStringLiteral("31.31.31"), QStringLiteral("yyyy/MM/dd"), text);
    EXPECT_EQ(text, QString());
    FormatDateTextOrNow(QString(), QStringLiteral("yyyy"), text);
    EXPECT_EQ(text, QString::number(QDate::currentDate().year()));
}

TEST(RepairFilters, ClausesOfEveryClassAndMode)
{
    const TCarFilter car;
    const TRepairFilter repair;
    const TTroubleFilter trouble;
    const TPlusFilter plus;
    const TBillFilter bill;
    struct Case
    {
        // The call goes through the base class pointer, so the object's own class decides which
        // clause is built.
        const TBasicFilter* filter;
        int mode;
        const char* text;
        const char* clause;
    };
    // Mode 0 joins its columns with Or inside brackets, so that the leading And applies to the
    // whole group. Higher modes narrow the search, though repair mode 2 still covers two columns
    // and bill modes 0 and 1 give the same clause. Modes outside the list, here 5 and -1, give no
    // clause. A quote is doubled, so O'N becomes O''N and cannot end the SQL literal early. Empty
    // text still yields a clause, '%%', which matches every non-null value.
    const Case cases[] = {
        {&car, 0, "京", " And (A.CodeName Like '%京%' or A.LongName Like '%京%' or VinNumber Like '%京%' or C.LongName Like '%京%') "},
        {&car, 1, "01", " And A.CodeName Like '%01%' "},
        {&car, 2, "A1", " And A.LongName Like '%A1%' "},
        {&car, 3, "L", " And VinNumber Like '%L%' "},
        {&car, 4, "张", " And C.LongName Like '%张%' "},
        {&car, 5, "x", ""},
        {&car, -1, "x", ""},
        {&repair, 0, "jy", " And (A.CodeName Like '%jy%' or A.LongName Like '%jy%' or A.Bopomofo Like '%jy%') "},
        {&repair, 2, "jy", " And (A.LongName Like '%jy%' or A.Bopomofo Like '%jy%') "},
        {&trouble, 0, "g", " And (A.CodeName Like '%g%' or A.LongName Like '%g%') "},
        {&plus, 1, "F", " And A.CodeName Like '%F%' "},
        {&bill, 0, "GD", " And A.Number Like '%GD%' "},
        {&bill, 1, "GD", " And A.Number Like '%GD%' "},
        {&bill, 2, "沪", " And c.LongName Like '%沪%' "},
        {&car, 2, "O'N", " And A.LongName Like '%O''N%' "},
        {&car, 2, "", " And A.LongName Like '%%' "},
    };
    for (const Case& c : cases) {
        QString clause = QStringLiteral("stale");
        c.filter->GetFilterSQL(c.mode, QString::fromUtf8(c.text), clause);
        EXPECT_EQ(clause, QString::fromUtf8(c.clause)) << c.mode << " " << c.text;
    }
    // The base class has no columns of its own and must still overwrite the old text with an empty
    // clause.
    QString base = QStringLiteral("stale");
    TBasicFilter().GetFilterSQL(0, QStringLiteral("x"), base);
    EXPECT_EQ(base, QString());
}

TEST(RepairFilters, PresetsFillTheSearchBoxAndModeZeroStaysSelected)
{
    QComboBox modes;
    QLineEdit search;
    TRepairFilter(QString(), QString(), QStringLiteral("机油")).FillFilterModes(&modes, &search);
    EXPECT_EQ(modes.count(), 3);
    EXPECT_EQ(modes.currentText(), QStringLiteral("快速查询"));
    EXPECT_EQ(search.text(), QStringLiteral("机油"));
    // Stands for text left from an earlier search; filling from a filter without a preset has to
    // remove it.
    search.setText(QStringLiteral("old"));
    TCarFilter().FillFilterModes(&modes, &search);
    // Five entries and not eight: the three modes of the previous fill are removed before the new
    // ones go in.
    EXPECT_EQ(modes.count(), 5);
    EXPECT_EQ(modes.currentIndex(), 0);
    EXPECT_EQ(search.text(), QString());
    // The returned smart pointer is a temporary that lives to the end of the full expression, so
    // the raw pointer may be used for the cast here but must not be stored.
    EXPECT_TRUE(dynamic_cast<TRepairFilter*>(CreateBasicFilter(QLatin1Char('J')).get()));
    EXPECT_TRUE(dynamic_cast<TCarFilter*>(CreateBasicFilter(QLatin1Char('Y')).get()));
    EXPECT_FALSE(CreateBasicFilter(QLatin1Char('Q')));
    // The third constructor argument, which presets the search text, is also what Plate() returns.
    EXPECT_EQ(TCarFilter(QString(), QString(), QStringLiteral("京A1")).Plate(), QStringLiteral("京A1"));
}

TEST(ConditionList, CaptionsValuesAndTheByteCut)
{
    TSimpleSelectClass list;
    list.AddCondition(QStringLiteral("Y"), QString(), QStringLiteral("京A1"), QStringLiteral("7"));
    list.AddCondition(QStringLiteral("TT"), QStringLiteral("工作单号"), QString(), QStringLiteral("GD1"));
    // Same kind and caption as the entry before. Both are kept, and lookups by caption reach only
    // the first, so this one can be read only by its index.
    list.AddCondition(QStringLiteral("TT"), QStringLiteral("工作单号"), QString(), QStringLiteral("GD2"));
    const QString long150 = QStringLiteral("a") + QString(75, QChar(0x4E2D));   // 1 + 150 GBK bytes
    list.AddCondition(QStringLiteral("TT"), QStringLiteral("长"), QString(), long150);
    QString v;
    list.GetValueByKind(QStringLiteral("Y"), v);
    EXPECT_EQ(v, QStringLiteral("7"));
    // Kinds are compared case-sensitively. v held "7" before the call, so a kind that isn't found
    // clears the result.
    list.GetValueByKind(QStringLiteral("y"), v);
    EXPECT_EQ(v, QString());
    list.GetValue(QStringLiteral("工作单号"), v);
    EXPECT_EQ(v, QStringLiteral("GD1"));
    // Changes the first entry with this caption: index 1 becomes GD9, while its twin at index 2
    // keeps GD2.
    list.SetValue(QStringLiteral("工作单号"), QStringLiteral("GD9"));
    TSimpleSelectItem item;
    list.GetItem(2, item);
    EXPECT_EQ(item.Value, QStringLiteral("GD2"));
    list.GetItem(1, item);
    EXPECT_EQ(item.Value, QStringLiteral("GD9"));
    list.GetItem(3, item);
    // 1 + 49 characters of two bytes = 99 bytes: the 50th character would straddle byte 100.
    EXPECT_EQ(item.Value, QStringLiteral("a") + QString(49, QChar(0x4E2D)));
    // The limit counts GBK bytes, not characters: the cut value has 50 characters but takes 99
    // bytes.
    EXPECT_LE(EncodeGbk(item.Value).size(), 100);
    // Four conditions were added, so the valid indexes are 0 to 3. Anything outside throws instead
    // of being clamped or ignored.
    EXPECT_THROW(list.GetItem(4, item), std::out_of_range);
    EXPECT_THROW(list.SetValueAt(-1, QString()), std::out_of_range);

    struct Caption
    {
        const char *kind, *caption;
    };
    // An empty caption doesn't by itself mean an unknown kind: TT and CK give one just as Nonesuch
    // does. The four spaces inside 仓    库 are part of the expected text.
    const Caption captions[] = {{"Y", "汽修客户信息"},   {"J", "维修项目"},   {"5", "汽修单据信息"}, {"K", "仓    库"},
                                {"Z", "地区"},           {"BDT", "开始日期"}, {"AAAAACC", "颜色资料"},   {"ManageChargeInfo", "管理费"},
                                {"TT", ""},              {"CK", ""},          {"Nonesuch", ""}};
    for (const Caption& c : captions)
        EXPECT_EQ(DefaultConditionCaption(QString::fromUtf8(c.kind)), QString::fromUtf8(c.caption)) << c.kind;
    EXPECT_EQ(ConditionDisplayColumn(QStringLiteral("ChangeRateInfo")), QStringLiteral("外币名称"));
    EXPECT_EQ(ConditionDisplayColumn(QStringLiteral("Nonesuch")), QString());
    EXPECT_EQ(ConditionGroupOf(QStringLiteral("Z")), TConditionGroup::StandardPicker);
    EXPECT_EQ(ConditionGroupOf(QStringLiteral("Nonesuch")), TConditionGroup::Other);
}

TEST(ConditionList, TypedTextStaysOnlyWhereItIsTheValue)
{
    struct Case
    {
        // remembered is the display text of the last pick, which is put back when typing is
        // refused.
        const char *kind, *text, *remembered;
        const char *shown, *value;
    };
    const Case cases[] = {
        {"BDT", "2026-01-01", "", "2026-01-01", "2026-01-01"},
        {"TT", "GD", "", "GD", "GD"},
        {"Y", "", "京A1", "", ""},              // deleting a picked text removes the condition
        {"Y", "typed", "京A1", "京A1", "7"},     // a picked value cannot be typed over
        {"BrandInfo", "xx", "大众", "大众", "7"},
    };
    for (const Case& c : cases) {
        // "7" plays the value of an earlier pick. It must survive a refused edit, be replaced
        // where the typed text itself is the value, and be emptied when the text is deleted.
        QString shown, value = QStringLiteral("7");
        ConditionTextEdited(QString::fromUtf8(c.kind), QString::fromUtf8(c.text), QString::fromUtf8(c.remembered), shown, value);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.kind;
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.kind;
    }
}

TEST(RepairPicker, KindsOptionsAutoPickAndTypeAhead)
{
    EXPECT_EQ(RepairPickerCaption(QLatin1Char('Y')), QStringLiteral("车辆选择框"));
    // K has no caption of its own and gets the general one; it has no columns either.
    EXPECT_EQ(RepairPickerCaption(QLatin1Char('K')), QStringLiteral("选择汽修基础信息"));
    EXPECT_TRUE(RepairPickerColumns(QLatin1Char('K')).isEmpty());
    EXPECT_EQ(RepairPickerModule(QLatin1Char('5')), 319);
    EXPECT_EQ(RepairPickerColumns(QLatin1Char('3')).at(1).Caption, QStringLiteral("全适用标志"));
    EXPECT_EQ(RepairPickerColumns(QLatin1Char('3')).at(2).Caption, QStringLiteral("项目代码"));
    EXPECT_EQ(RepairPickerColumns(QLatin1Char('A')).size(), 14);
    // Bits 0x01 and 0x04 are added to whatever the caller passes: 0x20 becomes 0x25.
    EXPECT_EQ(RepairPickerOptions(0x20), 0x25);
    struct Auto
    {
        int options, rows;
        const char* text;
        bool picked;
    };
    // Option 1 picks only when exactly one row was found and the search text isn't empty. Option
    // 0x1000 needs no text and accepts several rows, but there must be at least one.
    const Auto autos[] = {{1, 1, "京", true}, {1, 1, "", false}, {1, 2, "京", false}, {0x1000, 3, "", true}, {0x1000, 0, "", false}, {1, 0, "京", false}};
    for (const Auto& a : autos)
        EXPECT_EQ(RepairAutoPick(a.options, a.rows, QString::fromUtf8(a.text)), a.picked) << a.options << " " << a.rows;
    EXPECT_FALSE(RepairPickerAddVisible(QLatin1Char('m'), QLatin1Char('Y')));
    EXPECT_FALSE(RepairPickerAddVisible(QChar(), QLatin1Char('F')));
    EXPECT_FALSE(RepairPickerAddVisible(QChar(), QLatin1Char('5')));
    EXPECT_TRUE(RepairPickerAddVisible(QChar(), QLatin1Char('J')));
    QString buffer, text;
    // buffer carries the keys from one call to the next, so the order of these calls matters: A
    // and then 1 give A1.
    ASSERT_TRUE(RepairTypeAhead(buffer, QLatin1Char('A'), QString(), text));
    ASSERT_TRUE(RepairTypeAhead(buffer, QLatin1Char('1'), text, text));
    EXPECT_EQ(text, QStringLiteral("A1"));
    // A Chinese character doesn't join the buffered keys: it becomes the whole text and the buffer
    // is emptied, so the next key starts afresh.
    ASSERT_TRUE(RepairTypeAhead(buffer, QChar(0x4EAC), QString(), text));
    EXPECT_EQ(text, QStringLiteral("京"));
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(RepairPickerGeometryKey("LEFT", QLatin1Char('Y')), QStringLiteral("SELECT_RZ_LEFT_Y"));
    QString cond = QStringLiteral("x");
    // The codes agree with GetDefaultAccountCode: 253 gives W and 254 gives P. Kind J gets no
    // filter even for type 254, and the previous condition is cleared.
    GetAccountTypeFilter(253, QLatin1Char('V'), cond);
    EXPECT_EQ(cond, QStringLiteral(" And AccountCode = 'W' "));
    GetAccountTypeFilter(254, QLatin1Char('V'), cond);
    EXPECT_EQ(cond, QStringLiteral(" And AccountCode = 'P' "));
    GetAccountTypeFilter(254, QLatin1Char('J'), cond);
    EXPECT_EQ(cond, QString());
}

TEST(RepairEditBase, ModeByRoleItem140AndRight3)
{
    struct Case
    {
        QChar run;
        bool item140, right3;
        char mode;
    };
    // M needs all three at once: no run letter, item 140 and right 3. Each other row breaks just
    // one of these and falls to R.
    const Case cases[] = {
        {QChar(), true, true, 'M'},           {QChar(), false, true, 'R'}, {QChar(), true, false, 'R'},
        {QLatin1Char('c'), true, true, 'R'},  {QLatin1Char('m'), true, true, 'R'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditModeByRole(c.run, c.item140, c.right3), QLatin1Char(c.mode)) << c.item140 << c.right3;
    EXPECT_EQ(GetRepairKindModule(QLatin1Char('Y')), 809);
    // This lookup is separate from RepairPickerModule, which gives 319 for the same kind 5.
    EXPECT_EQ(GetRepairKindModule(QLatin1Char('5')), 0);
    EXPECT_EQ(SaveErrorText_RZ(-4), QStringLiteral("数据库中已经有相同的记录！"));
    // Codes without their own sentence get the general text with the number in it, while 0 means
    // no error and gives no text.
    EXPECT_EQ(SaveErrorText_RZ(-10), QStringLiteral("数据库操作失败，错误代码:-10"));
    EXPECT_EQ(SaveErrorText_RZ(0), QString());
    EXPECT_FALSE(OpenRepairBasicEditor(1, 0, QLatin1Char('K'), QLatin1Char('A'), nullptr));
}

TEST(SmallEditors, ChecksInOrderAndWhatTheSavesSend)
{
    using K = TSmallEditorKind;
    struct Case
    {
        K kind;
        QStringList values;
        const char* account;
        // The row at fault, counted from 1; 0 means that every check passed.
        int row;
        const char* message;
        bool clear;
    };
    // Checks run from the top row down and stop at the first failure, so three blank rows report
    // only row 1. A lone space counts as blank. Codes are case-sensitive: "I" passes and "c"
    // doesn't, "Q" passes and "op" doesn't. Only the wrong account-type code asks for its row to
    // be cleared. For a plus item the account name in the row isn't enough: without the account
    // code passed separately, row 3 fails.
    const Case cases[] = {
        {K::AccountType, {"", "", ""}, "", 1, "请输入账类代码！", false},
        {K::AccountType, {"K1", "", ""}, "", 2, "请输入账类名称！", false},
        {K::AccountType, {"K1", "内部", ""}, "", 3, "请输入科目！", false},
        {K::AccountType, {"K1", "内部", "c"}, "", 3, "请选正确的项目代码！", true},
        {K::AccountType, {"K1", "内部", "I"}, "", 0, "", false},
        {K::Trouble, {"", "x"}, "", 1, "请输入故障代码！", false},
        {K::Trouble, {"G1", " "}, "", 2, "请输入故障名称！", false},
        {K::Trouble, {"G1", "异响", "随便写的类别"}, "", 0, "", false},
        {K::PlusItem, {"F1", "洗车", "维修收入", "OP"}, "", 3, "请选择对应科目！", false},
        {K::PlusItem, {"F1", "洗车", "维修收入", "op"}, "000030000300004", 4, "请选择正确的项目代码！", false},
        {K::PlusItem, {"F1", "洗车", "维修收入", "Q"}, "000030000300004", 0, "", false},
    };
    for (const Case& c : cases) {
        const TSmallEditorCheck r = CheckSmallEditor(c.kind, c.values, QString::fromUtf8(c.account));
        EXPECT_EQ(r.Row, c.row) << c.values.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.ClearRow, c.clear);
    }
    const QVariantList a = SmallEditorSaveArgs(K::AccountType, {"K1", "内部", "I", "x", "备"});
    // The fourth input, "x", is not sent: the fixed values 公式 and 0 stand between the code and the
    // note.
    EXPECT_EQ(a, (QVariantList{"00000", "K1", "内部", "I", "公式", 0, "备"}));
    const QVariantList p = SmallEditorSaveArgs(K::PlusItem, {"F1", "洗车", "维修收入", "OP", "型", "个", "1.5", "", "abc", "1", "0", "1", "m"},
                                               QStringLiteral("000030000300004"));
    // An assert, because the indexed reads below would run past the end of a shorter list.
    ASSERT_EQ(p.size(), 14);
    // The account code passed separately is sent in place of the name 维修收入. From the quantity on,
    // an input arrives one place later: "1.5" at index 6 becomes argument 7.
    EXPECT_EQ(p[3], QVariant(QStringLiteral("000030000300004")));
    EXPECT_EQ(p[7].toDouble(), 1.5);
    EXPECT_EQ(p[8].toDouble(), 0.0);   // blank price
    EXPECT_EQ(p[9].toDouble(), 0.0);   // no number in it
    EXPECT_EQ(p[10].toInt(), 1);
    // Character 8 is backspace, which must pass or typed digits couldn't be deleted. The minus
    // sign is refused, so a negative number can't be keyed in.
    EXPECT_TRUE(NumericRowKeeps(QLatin1Char('7')) && NumericRowKeeps(QLatin1Char('.')) && NumericRowKeeps(QChar(8)));
    EXPECT_FALSE(NumericRowKeeps(QLatin1Char('a')) || NumericRowKeeps(QLatin1Char('-')));
}

TEST(RepairRoutines, StepComboAndGridCopy)
{
    TExComboBox box;
    FillBillStepCombo(&box, 252);
    EXPECT_EQ(box.DropGrid()->GridCols()->Items(0)->Caption(), QStringLiteral("工单状态"));
    for (int r = 1; r < box.DropGrid()->RowCount(); ++r)   // no step rows
        EXPECT_EQ(box.DropGrid()->GetCells(0, r), QString()) << r;
    // Refills the same box, so the new step rows have to replace the empty list left by type 252.
    FillBillStepCombo(&box, 255);
    ASSERT_EQ(box.DropGrid()->RowCount(), 7);
    EXPECT_EQ(box.DropGrid()->GetCells(0, 3), QStringLiteral("接车"));
    EXPECT_EQ(box.DropGrid()->GetCells(0, 6), QStringLiteral("已结算"));
    // The link grid holds the step number beside each visible caption. Row 6 is step 9, so the row
    // index must not be taken for the step.
    EXPECT_EQ(box.DropGrid()->LinkGrid()->GetCells(0, 6), QStringLiteral("9"));

    TStringExGrid grid;
    grid.SetCreateLinkGrid(true);
    grid.InitColumns(3, {}, {QStringLiteral("行号"), QStringLiteral("项目"), QStringLiteral("数量")});
    grid.SetRowCount(4);
    // The link grid's row count is set as well, so that row r of one matches row r of the other.
    grid.LinkGrid()->SetRowCount(4);
    std::unique_ptr<TClientDataSet> ds;
    // ds starts out null and the call creates the data set. Even with no row to copy it has its
    // fields, two from the three grid columns.
    GridToDataSet(&grid, ds);   // the first row has no hidden value
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->FieldCount(), 2);
    EXPECT_EQ(ds->RecordCount(), 0);
    grid.SetCells(1, 1, QStringLiteral("换油"));
    grid.SetCells(2, 1, QStringLiteral("1"));
    // This hidden value is what makes row 1 count as data. Row 2 has text but no hidden value, so
    // copying ends there with one record.
    grid.LinkGrid()->SetCells(0, 1, QStringLiteral("5"));
    grid.SetCells(1, 2, QStringLiteral("不算"));   // after the first row without a hidden value
    GridToDataSet(&grid, ds);
    ASSERT_EQ(ds->RecordCount(), 1);
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("项目"))->AsString(), QStringLiteral("换油"));
}
