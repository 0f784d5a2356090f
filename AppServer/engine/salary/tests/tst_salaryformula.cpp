// The salary formula language alone: what the reader accepts and refuses (with the code and a
// message that points at the fault), the types of conditions and amounts, the SQL it writes and
// what that SQL computes in SQLite over a salary row, and the search for a path back to a
// formula's own item.
#include "SalaryFormula.h"
#include "TarvoDb.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::engine::salary;

namespace {

const FormulaItem* item(const QString& name)
{
    static const QHash<QString, FormulaItem> items = [] {
        QHash<QString, FormulaItem> out;
        const std::pair<const char16_t*, const char*> list[] = {
            {u"基本工资", "BaseSalary"}, {u"津贴", "Sal01"}, {u"绩效", "Sal02"}, {u"应发合计", "ShouldSalary"},
            {u"社保", "Sal03"},          {u"个税", "Sal04"}, {u"事假", "Sal05"}, {u"应扣合计", "ShouldDeduct"}};
        for (const auto& [n, f] : list)
            out.insert(QString::fromUtf16(n), {QString::fromUtf16(n), QString::fromLatin1(f)});
        return out;
    }();
    const auto it = items.constFind(name);
    return it == items.constEnd() ? nullptr : &*it;
}

} // namespace

TEST(SalaryFormula, RefusalsCarryTheirCodeAndPointAtTheFault)
{
    struct Case
    {
        const char* text;
        int code;
        const char* inMessage;   // a piece of the message ("" when any)
    };
    const Case cases[] = {
        {"", FormulaOk, ""},
        {"  \r\n\u3000", FormulaOk, ""},
        {"[基本工资]*0.2+[津贴]", FormulaOk, ""},
        {"开始\r\n如果     [应发合计]>5000 则\r\n...\r\n结束\r\n", FormulaSyntax, "..."},
        {"如果 [基本工资]>1 则 1", FormulaSyntax, "“如果”只能写在“开始”与“结束”之间"},
        {"开始 如果 [基本工资]>1 则 开始 如果 1>0 则 1 结束 结束", FormulaSyntax, "不能再写“开始”"},
        {"开始 如果 1>0 则 1 结束 开始 如果 1>0 则 2 结束", FormulaSyntax, "缺少运算符"},
        {"开始 如果 1>0 则 1 结束 + 开始 如果 1>0 则 2 结束", FormulaOk, ""},
        {"开始 如果 [基本工资]>1 则 1", FormulaSyntax, "缺少“结束”"},
        {"开始 结束", FormulaSyntax, "缺少“如果”"},
        {"开始 如果 1>0 1 结束", FormulaSyntax, "缺少“则”"},
        {"1.2.3", FormulaSyntax, "小数点多于一个"},
        {"[基本工资", FormulaSyntax, "缺少“]”"},
        {"[]", FormulaSyntax, "没有项目名称"},
        {"([基本工资]+1", FormulaSyntax, "缺少“)”"},
        {"[基本工资]+", FormulaSyntax, "不完整"},
        {"1 < 2 < 3", FormulaSyntax, "多余的“<”"},
        {"[基本工资] 2", FormulaSyntax, "缺少运算符"},
        {"[基本工资] x 2", FormulaSyntax, "无法识别“x”"},
        {"否则 1", FormulaSyntax, "“否则”只能写在"},
        {"结束", FormulaSyntax, "多余的“结束”"},
        {"[无此项]*2", FormulaUnknownItem, "[无此项]"},
        {"[实发合计]", FormulaUnknownItem, "[实发合计]"},
        {"[ 基本工资 ]", FormulaOk, ""},
        {"[基本工资]>3000", FormulaTypes, "公式的结果应为金额"},
        {"开始 如果 [基本工资] 则 1 结束", FormulaTypes, "“如果”之后应为条件"},
        {"开始 如果 1>0 则 1>0 结束", FormulaTypes, "“则”之后应为金额"},
        {"([基本工资]>1)+1", FormulaTypes, "运算符两边应为金额"},
        {"开始 如果 [基本工资] 并且 1>0 则 1 结束", FormulaTypes, "“并且”两边应为条件"},
        {"-(1>0)", FormulaTypes, "负号之后"},
        // A syntax fault outranks an unknown name or a wrong type anywhere in the text.
        {"[无此项]>1 +", FormulaSyntax, ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const FormulaResult r = compileFormula(text, item);
        EXPECT_EQ(r.code, c.code) << c.text << " → " << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.inMessage))) << c.text << " → " << r.message.toStdString();
        if (c.code != FormulaOk)
            EXPECT_TRUE(r.sql.isEmpty()) << c.text;
        else
            EXPECT_TRUE(r.message.isEmpty()) << c.text;
    }
}

TEST(SalaryFormula, NamesAreReadOnceInOrderAndFullWidthFormsReadAsAscii)
{
    const FormulaResult r = parseFormula(QString::fromUtf8("[绩效]+[津贴]*[绩效]-［事假］"));
    EXPECT_EQ(r.code, FormulaOk);
    EXPECT_EQ(r.names, (QStringList{QString::fromUtf8("绩效"), QString::fromUtf8("津贴"), QString::fromUtf8("事假")}));
    // Digits, signs and brackets typed on a Chinese keyboard.
    const FormulaResult w = compileFormula(QString::fromUtf8("（［基本工资］＋１２．５）＊２"), item);
    EXPECT_EQ(w.code, FormulaOk) << w.message.toStdString();
    EXPECT_EQ(w.sql, QStringLiteral("((CAST(BaseSalary AS REAL) + 12.5) * 2.0)"));
}

// The SQL a formula becomes, and what SQLite computes from it over one row of values.
TEST(SalaryFormula, CompiledSqlComputesTheFormulaOverTheRow)
{
    QTemporaryDir dir;
    Db db;
    db.open(dir.filePath(QStringLiteral("f.db")));
    db.exec(QStringLiteral("CREATE TABLE r (BaseSalary, Sal01, Sal02, Sal03, Sal04, Sal05, ShouldSalary, ShouldDeduct)"));
    // X of the payroll example after its additions: base 4000, allowance 500, bonus 1300, gross 5800,
    // social insurance 464. Values are stored as text, as a cell's value may arrive.
    db.exec(QStringLiteral("INSERT INTO r VALUES ('4000', '500', '1300', '464', NULL, '100', '5800', NULL)"));
    struct Case
    {
        const char* text;
        int decimals;
        const char* sql;    // "" when only the value is checked
        double value;
    };
    const Case cases[] = {
        {"22", -1, "22.0", 22},
        {".5+3.", -1, "(0.5 + 3.0)", 3.5},
        {"", 2, "ROUND(0.0, 2)", 0},
        {"[基本工资]*0.2+[津贴]", -1, "((CAST(BaseSalary AS REAL) * 0.2) + CAST(Sal01 AS REAL))", 1300},
        {"[基本工资]/0", -1, "COALESCE((CAST(BaseSalary AS REAL))/NULLIF((0.0),0.0),0.0)", 0},
        {"[基本工资]/3", 2, "", 1333.33},
        {"7/2", -1, "", 3.5},
        {"-[津贴]+1", -1, "((-CAST(Sal01 AS REAL)) + 1.0)", -499},
        {"1-2-3", -1, "", -4},
        {"2+3*4", -1, "", 14},
        {"(2+3)*4", -1, "", 20},
        {"开始 如果 [应发合计]>5000 则 [应发合计]*0.08 否则 300 结束", 2,
         "ROUND((CASE WHEN (CAST(ShouldSalary AS REAL) > 5000.0) THEN (CAST(ShouldSalary AS REAL) * 0.08) ELSE 300.0 END), 2)", 464},
        {"开始 如果 [应发合计]-[社保]>5000 则 ([应发合计]-[社保]-5000)*0.03 结束", 2, "", 10.08},
        {"开始 如果 [应发合计]-[社保]>9000 则 1 结束", -1, "", 0},
        {"开始 如果 [基本工资]<1000 则 1 如果 [基本工资]<5000 则 2 否则 3 结束", -1, "", 2},
        {"开始 如果 [基本工资]=4000 并且 [津贴]<>0 则 1 否则 2 结束", -1, "", 1},
        {"开始 如果 [基本工资]=4000.0000001 则 1 否则 2 结束", -1, "", 1},
        {"开始 如果 [基本工资]>=4000 并且 [津贴]<=499 或者 [事假]=100 则 1 否则 2 结束", -1, "", 1},
        {"开始 如果 [基本工资]>=4000 并且 ([津贴]<=499 或者 [事假]=1) 则 1 否则 2 结束", -1, "", 2},
    };
    for (const Case& c : cases) {
        const FormulaResult r = compileFormula(QString::fromUtf8(c.text), item, c.decimals);
        ASSERT_EQ(r.code, FormulaOk) << c.text << " → " << r.message.toStdString();
        if (*c.sql)
            EXPECT_EQ(r.sql.toStdString(), std::string(c.sql)) << c.text;
        const QVariant v = db.scalar(QStringLiteral("SELECT ") + r.sql + QStringLiteral(" FROM r"));
        EXPECT_NEAR(v.toDouble(), c.value, 1e-9) << c.text << " → " << r.sql.toStdString();
    }
}

TEST(SalaryFormula, APathBackToTheItemIsFoundThroughFormulasAndTotals)
{
    // 绩效 = [基本工资]*0.2+[津贴]; 社保 reads the gross; the gross is made of the base and the additions.
    const QHash<QString, QStringList> deps{
        {QString::fromUtf8("绩效"), {QString::fromUtf8("基本工资"), QString::fromUtf8("津贴")}},
        {QString::fromUtf8("社保"), {QString::fromUtf8("应发合计")}},
        {QString::fromUtf8("应发合计"), {QString::fromUtf8("基本工资"), QString::fromUtf8("津贴"), QString::fromUtf8("绩效")}},
        {QString::fromUtf8("应扣合计"), {QString::fromUtf8("社保"), QString::fromUtf8("个税")}},
        {QString::fromUtf8("A"), {QString::fromUtf8("B")}},
    };
    const auto of = [&](const QString& n) { return deps.value(n); };
    struct Case
    {
        const char* item;
        QStringList refs;
        bool back;
    };
    const Case cases[] = {
        {"绩效", {QString::fromUtf8("应发合计")}, true},
        {"绩效", {QString::fromUtf8("基本工资")}, false},
        {"个税", {QString::fromUtf8("应发合计"), QString::fromUtf8("社保")}, false},
        {"个税", {QString::fromUtf8("应扣合计")}, true},
        {"B", {QString::fromUtf8("A")}, true},
        {"绩效", {QString::fromUtf8(" 绩效 ")}, true},
        {"津贴", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leadsBackTo(QString::fromUtf8(c.item), c.refs, of), c.back) << c.item;
}
