// Bill result messages against a real TarvoServer: every row of the result-code table with its
// title, icon and result; the posting errors with their titles and the names the server looks
// up (quotes in names kept); the default rows (7, -299); the dispatch of -307 .. -300; and the
// removal of a half-saved bill ('B' removed from the server, a failed removal said, 'X' no call).
#include "helper_session.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "helper_testbill.h"
#include "uBaseQueryForm.h"
#include "uBillResult.h"
#include <gtest/gtest.h>

namespace {

// Adds to the session fixture, which supplies the server the later tests fill, one way to fetch a
// message and the opening text that most posting errors share.
class BillResult : public BillSessionTest
{
protected:
    // Taking the messages also empties the record, so each call sees only what was shown since the
    // last one. With no message, value(0) yields a default request, so the test fails on its
    // expectations instead of reading past the end of the list. EXPECT is needed here because
    // ASSERT works only in functions that return void.
    seam::ModalRequest onlyMessage()
    {
        const auto asked = seam::takeAsked();
        EXPECT_EQ(asked.size(), 1);
        return asked.value(0);
    }
    // The error text or the bare code follows the last colon directly, so code 7 gives this text
    // plus "7". Lines within a message are parted by a lone \r, and the comparisons below are
    // exact about that.
    const QString lead = QStringLiteral("在过账时发生下列错误，不能过账。\r错误类型：");
};

} // namespace

// Checks both what the user sees and the value returned to the caller, since the two are
// independent: -108 shows a message and still returns true, while -109 shows nothing and returns
// false.
TEST_F(BillResult, EveryResultCode)
{
    struct Row
    {
        int code;
        // Empty means that no message may appear at all.
        QString text;
        // Only -14 carries an icon; the other rows demand that the icon is empty.
        QString icon;
        // True for 0 and -108 only.
        bool result;
    };
    // These codes mean something else in the posting-error table further down: -1 is "no matching
    // record" here but "not enough stock" there, and -102 has a different title. A row added here
    // therefore says nothing about the same code there.
    const Row rows[] = {
        {0, QString(), QString(), true},
        {-1, QStringLiteral("数据库未能查询到符合条件的记录！"), QString(), false},
        {-2, QStringLiteral("数据库查询数据失败，请再试一次！"), QString(), false},
        {-8, QStringLiteral("收付款金额不等！"), QString(), false},
        {-11, QStringLiteral("本期还没有开账！"), QString(), false},
        {-12, QStringLiteral("不能在月结存日期之前进行结转损益！"), QString(), false},
        {-14, QStringLiteral("对不起，这张单据已经作了月结存，不能反冲！"), QStringLiteral("info"), false},
        {-101, QStringLiteral("数据库查询数据失败，请再试一次！"), QString(), false},
        {-102, QStringLiteral("数据库未能查询到符合条件的记录！"), QString(), false},
        {-103, QStringLiteral("数据库写入数据失败，请再试一次！"), QString(), false},
        {-104, QStringLiteral("已经有单据过账，不能进行修改！"), QString(), false},
        {-105, QStringLiteral("已经开账，不能进行修改！"), QString(), false},
        {-106, QStringLiteral("添加时数据已存在"), QString(), false},
        {-107, QStringLiteral("删除时数据不存在"), QString(), false},
        {-108, QStringLiteral("初次使用，请先添加数据!"), QString(), true},
        {-109, QString(), QString(), false},
        {-110, QStringLiteral("有未完成的凭证！"), QString(), false},
        {-111, QStringLiteral("计算当前的应收应付出错！"), QString(), false},
        {-112, QStringLiteral("所有的凭证已审核，不能再次审核！"), QString(), false},
        {-113, QStringLiteral("审核与制单不能为同一人！"), QString(), false},
        {-114, QStringLiteral("反审核一张凭证时必须为同一人！"), QString(), false},
        {-115, QStringLiteral("登账时凭证还末审核，请先审核！"), QString(), false},
        {-116, QStringLiteral("反审核时凭证已登账，请先反登账"), QString(), false},
        {-117, QStringLiteral("会计科目有期初或当前的余额，不能添加或分类"), QString(), false},
        {-118, QStringLiteral("会计科目为系统行，不能添加或分类"), QString(), false},
        {-119, QStringLiteral("对应的基本信息已经过账，不能添加或分类"), QString(), false},
        {-120, QStringLiteral("库存商品还有库存或借进借出，不能添加或分类"), QString(), false},
        {-121, QStringLiteral("往来单位还有应收应付余额，不能添加或分类"), QString(), false},
        {-122, QStringLiteral("库存仓库还有商品，不能添加或分类"), QString(), false},
        {-123, QStringLiteral("发现未登账凭证！"), QString(), false},
        {-124, QStringLiteral("本期已经进行过结转损益！"), QString(), false},
        {-125, QStringLiteral("本期未结转损益！"), QString(), false},
        {-126, QStringLiteral("本月有单据，不能反结账！"), QString(), false},
        {-127, QStringLiteral("还未开账，不能结账和反结账！"), QString(), false},
        {-132, QStringLiteral("商品已经删除或分类！"), QString(), false},
        {-133, QStringLiteral("单位已经删除或分类！"), QString(), false},
        {-134, QStringLiteral("科目已经删除或分类！"), QString(), false},
        {-135, QStringLiteral("仓库已经删除或分类！"), QString(), false},
        {-136, QStringLiteral("你的权限不能查阅此类科目的明细！"), QString(), false},
        {-137, QStringLiteral("系统重建不能完成，请恢复账套重试！"), QString(), false},
        {-170, QStringLiteral("期初的收入和支出类不能有值！"), QString(), false},
        {-171, QStringLiteral("期初资产和负债类、权益类不相等，不能开账！"), QString(), false},
        {-300, QStringLiteral("此单据已被保险理赔或三包索赔提取过，不能反结算。请先删除提取的单据，再试！"), QString(), false},
        {-301, QStringLiteral("会员免费项目不足，请修改！"), QString(), false},
        {-302, QStringLiteral("没有选择保险公司，请选择！"), QString(), false},
        {-303, QStringLiteral("没有选择索赔单位，请选择！"), QString(), false},
        {-304, QStringLiteral("接车单/快修单配件数量小于零！"), QString(), false},
        {-305, QStringLiteral("领料数量不等于零的单据，不可以删除！"), QString(), false},
        {-306, QStringLiteral("此单据已做收款单，不能反确认！"), QString(), false},
        {-307, QStringLiteral("报案号重复！"), QString(), false},
    };
    for (const Row& r : rows) {
        // Names the code in a failure report, as the rows share the same expectation lines.
        SCOPED_TRACE(r.code);
        EXPECT_EQ(ShowBillResultMessage(r.code), r.result);
        const auto asked = seam::takeAsked();
        // Taken by 0 and -109. The list has already been emptied above, so an unexpected message
        // is reported for its own row and does not spill into the next.
        if (r.text.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty());
            continue;
        }
        // Guards the index accesses below. Being an ASSERT, it ends the whole test, so the rows
        // after a failing one are not checked.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, QStringLiteral("提示信息"));
        EXPECT_EQ(asked[0].text, r.text);
        EXPECT_EQ(asked[0].buttons, QStringLiteral("myok"));
        EXPECT_EQ(asked[0].icon, r.icon);
    }
    // A code the table does not know is a posting error.
    EXPECT_FALSE(ShowBillResultMessage(7));
    // 7 has no row in either table, so it passes from the result codes to the posting errors and
    // ends in their default text, which is the lead followed by the number.
    seam::ModalRequest m = onlyMessage();
    EXPECT_EQ(m.title, QStringLiteral("过账错误"));
    EXPECT_EQ(m.text, lead + QStringLiteral("7"));
    EXPECT_FALSE(ShowBillResultMessage(-5));
    m = onlyMessage();
    // -5 is missing from the result codes but has its own posting row. The caller passed only a
    // code and no ware, so the check stops at the label and leaves open what follows it.
    EXPECT_TRUE(m.text.startsWith(lead + QStringLiteral("成本单价为0\r商品编号：")));
}

// Every row of the posting-error table with fixed names: title and text.
TEST_F(BillResult, EveryPostError)
{
    // The ware name contains {Name} on purpose: it must come out unchanged, so a text built by
    // filling placeholders may not treat an inserted name as a template again.
    TPostErrorNames n{QStringLiteral("C01"), QStringLiteral("螺丝{Name}"), QStringLiteral("客户甲"),
                      QStringLiteral("科目乙"), QStringLiteral("仓库丙"), QStringLiteral("SN-1")};
    // The name label differs by code and is compared exactly: -1 uses this form, -3 and -5 the
    // next one, and -53, -55, -99 and -132 the third.
    const QString ware = QStringLiteral("\r商品编号：C01\r商品全名：螺丝{Name}");
    const QString ware2 = QStringLiteral("\r商品编号：C01\r商品：螺丝{Name}");
    const QString ware3 = QStringLiteral("\r商品编号：C01\r商品名称：螺丝{Name}");
    const QString post = QStringLiteral("过账错误"), voucher = QStringLiteral("过账凭证错误");
    // Builds the texts of -184 to -187, -189 and -190, which differ only in the quoted item. The
    // item comes in as a pointer, which QStringLiteral cannot take, so fromUtf16 reads it up to
    // its terminating zero.
    auto aux = [](const char16_t* item) {
        return QStringLiteral("凭证辅助核算项目--\"") + QString::fromUtf16(item) + QStringLiteral("\"所需数据未输入，不能进行审核！");
    };
    struct Row
    {
        int code;
        QString title, text;
    };
    // Voucher rows have their own title and never start with the lead. Rows titled as posting
    // errors do start with it, except -57, -130 and -140; -130 repeats its first sentence but
    // leaves out the error-type label. Some codes share a text, as -2, -41 and -42 do. The last
    // four rows reach the default, among them -108 and -109, although the result-code table lists
    // both.
    const Row rows[] = {
        {-1, post, lead + QStringLiteral("库存数量不够") + ware},
        {-2, post, lead + QStringLiteral("操作数据库失败，请稍后重试")},
        {-41, post, lead + QStringLiteral("操作数据库失败，请稍后重试")},
        {-42, post, lead + QStringLiteral("操作数据库失败，请稍后重试")},
        {-3, post, lead + QStringLiteral("录入的商品数量为0") + ware2},
        {-5, post, lead + QStringLiteral("成本单价为0") + ware2},
        {-8, post, lead + QStringLiteral("收款金额和付款金额不等")},
        {-11, post, lead + QStringLiteral("期初建账没有完成，请到期初建账..开账中进行“开账”处理，再过账!")},
        {-12, post, lead + QStringLiteral("单据日期在本月开始日期之前，不能过账!")},
        {-13, post, lead + QStringLiteral("单据日期不在本年内，不能过账!")},
        {-43, voucher, QStringLiteral("写入会计科目库失败！")},
        {-51, post, lead + QStringLiteral("商品[螺丝{Name}]库存中序列号不存在!\r序列号为：SN-1")},
        {-52, post, lead + QStringLiteral("商品[螺丝{Name}]库存中已经存在相同的序列号!\r序列号为：SN-1")},
        {-53, post, lead + QStringLiteral("商品数量与序列号个数不等，不能过账!") + ware3},
        {-54, post, lead + QStringLiteral("系统不允许零成本出库!")},
        {-55, post, lead + QStringLiteral("商品从未入过库，不能退货!") + ware3},
        {-56, post, lead + QStringLiteral("系统没有可用的零售仓库，请检查仓库资料中的零售选项!")},
        {-57, post, QStringLiteral("商品被删除或被移动，请检查后重新录入，再过帐！")},
        {-58, post, lead + QStringLiteral("商品[螺丝{Name}]的数量超过了所调用单据的未完成数量，不能过账!\r商品编号：C01\r往来单位：客户甲")},
        {-91, post, lead + QStringLiteral("本月已经结转损益，不能再录入单据!")},
        {-99, post, lead + QStringLiteral("商品已经删除、移动或者分类，不能过账!") + ware3},
        {-132, post, lead + QStringLiteral("商品已经删除、移动或者分类，不能过账!") + ware3},
        {-101, post, lead + QStringLiteral("其对应的凭证已经审核，不能修改!")},
        {-102, voucher, QStringLiteral("数据库未能查询到符合条件的记录！")},
        {-112, voucher, QStringLiteral("所有的凭证已审核，不能再次审核！")},
        {-113, voucher, QStringLiteral("审核与制单不能为同一人！")},
        {-115, voucher, QStringLiteral("登账时凭证还末审核，请先审核！")},
        {-123, post, lead + QStringLiteral("其对应的凭证已经合并，不能修改!")},
        {-130, post, QStringLiteral("在过账时发生下列错误，不能过账。\r非加权平均法的商品不能使用参考数量!")},
        {-133, post, lead + QStringLiteral("单位已经删除，或者分类，不能过账!\r单位：客户甲")},
        {-134, post, lead + QStringLiteral("职员已经删除或者分类或者为管理员，不能过账!\r科目：科目乙")},
        {-135, post, lead + QStringLiteral("仓库已经删除，或者分类，不能过账!\r仓库：仓库丙")},
        {-136, post, lead + QStringLiteral("部门已经删除!")},
        {-137, voucher, QStringLiteral("凭证的借贷方不平，不能进行审核！")},
        {-140, post, QStringLiteral("商品数量和尺码数量不相等,请检查后重新录入，再过帐！")},
        {-161, voucher, QStringLiteral("凭证中不能借贷方都为0或都不为0！")},
        {-164, voucher, QStringLiteral("本张凭证必须要出纳签字才能进行审核！")},
        {-169, voucher, QStringLiteral("只能对当月的凭证进行记账！")},
        {-178, voucher, QStringLiteral("凭证已经被标记为审核出错误，不能进行审核、记账等凭证操作！")},
        {-181, voucher, QStringLiteral("凭证已经审核，不能再标记为出错！")},
        {-182, voucher, QStringLiteral("凭证缺少往来单位，不能进行审核！")},
        {-183, voucher, QStringLiteral("科目设置为不进行部门核算、科目已被删除或者分类，未能进行查询！")},
        {-184, voucher, aux(u"部门")},
        {-185, voucher, aux(u"供应商")},
        {-186, voucher, aux(u"个人往来")},
        {-187, voucher, aux(u"客户")},
        {-189, voucher, aux(u"数量")},
        {-190, voucher, aux(u"结算方式")},
        {-188, voucher, QStringLiteral("录入的凭证日期比已经有的小！")},
        {-200, voucher, QStringLiteral("被红冲凭证的不能进行反审核操作！")},
        {-201, voucher, QStringLiteral("被红冲凭证的不能进行反记账操作！")},
        {-202, voucher, QStringLiteral("借贷方金额都为0的凭证不能通过审核,写入会计科目库失败！ ")},
        {-5001, voucher, QStringLiteral("您传入的单据日期不正确！")},
        {-5002, voucher, QStringLiteral("您传入的会计科目不正确，请重新设置会计科目对照关系！")},
        {-5003, voucher, QStringLiteral("您传入的会计科目已经被分类，请重新设置会计科目对照关系！")},
        {-5004, voucher, QStringLiteral("您传入的会计科目已经被删除，请重新设置会计科目对照关系！")},
        {-5005, voucher, QStringLiteral("您传入的凭证会计区间不正确！")},
        {-5006, voucher, QStringLiteral("在删除凭证明细数据时，没有执行成功！")},
        {-5007, voucher, QStringLiteral("在修改凭证明细数据时，没有执行成功！")},
        {-5009, voucher, QStringLiteral("在插入数据到凭证明细表时，没有执行成功！")},
        {-299, post, lead + QStringLiteral("-299")},
        {-109, post, lead + QStringLiteral("-109")},
        {-108, post, lead + QStringLiteral("-108")},
        {7, post, lead + QStringLiteral("7")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // Declared inside the loop so that a code which sets neither string cannot pass on the
        // values of the row before.
        QString title, text;
        // Called directly with ready names, so this test covers the wording alone; the lookup of
        // names and the showing of the message are covered by the next test.
        PostErrorText(r.code, n, title, text);
        EXPECT_EQ(title, r.title);
        EXPECT_EQ(text, r.text);
    }
}

// The names come from the server: a ware whose name holds a quote; V2 of -52 is the serial itself.
TEST_F(BillResult, PostErrorNamesFromTheServer)
{
    // Doubled quotes are SQL escapes, so the stored values are W'01 and O'Brien 螺丝. The SelfID is
    // what the calls below pass in.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('0000100001', '00000', 'W''01', 'O''Brien 螺丝')"));
    // Only the id is handed over, so the code and name in the message can have come from nowhere
    // but the inserted row.
    ShowPostError(-1, QStringLiteral("0000100001"), QString(), QString(), QString(), QString());
    seam::ModalRequest m = onlyMessage();
    EXPECT_EQ(m.title, QStringLiteral("过账错误"));
    EXPECT_EQ(m.text, lead + QStringLiteral("库存数量不够\r商品编号：W'01\r商品全名：O'Brien 螺丝"));
    // The same ware id, now with a second value that itself holds a quote and must reach the text
    // unchanged.
    ShowPostError(-52, QStringLiteral("0000100001"), QStringLiteral("SN'9"), QString(), QString(), QString());
    m = onlyMessage();
    EXPECT_TRUE(m.text.endsWith(QStringLiteral("序列号为：SN'9"))) << m.text.toStdString();
    // -305 is a car-repair code; -299 a posting error.
    DispatchBillResult(-305, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    m = onlyMessage();
    // The title tells which way the code went: this one belongs to the result codes, while a
    // posting error would have shown 过账错误.
    EXPECT_EQ(m.title, QStringLiteral("提示信息"));
    EXPECT_EQ(m.text, QStringLiteral("领料数量不等于零的单据，不可以删除！"));
    // -299 lies just outside the range -307 to -300, so it marks the upper edge of the dispatch.
    // It has no posting row either and therefore shows as a bare number.
    DispatchBillResult(-299, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    m = onlyMessage();
    EXPECT_EQ(m.text, lead + QStringLiteral("-299"));
}

// Goes through the three outcomes in turn: bill removed, removal failed, and no removal tried. The
// second case depends on the first having already deleted bill 41.
TEST_F(BillResult, UndoFailedBillSave)
{
    StoreTestBill(server, 41, 2);
    // Without this check the later expectation that the bill is gone would also hold if it had
    // never been stored. An invalid value means that the query found no row.
    ASSERT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = 41")).isValid());
    // The arguments are the kind, bill type 112, the bill id, the code that made the save fail,
    // and the ware name to put into the text.
    UndoFailedBillSave(QLatin1Char('B'), 112, 41, -132, QStringLiteral("螺丝"));
    seam::ModalRequest m = onlyMessage();
    EXPECT_EQ(m.title, QStringLiteral("保存错误"));
    // Saving has its own title and lead, separate from the posting ones, and each reason ends in
    // \r so that a further line can be added behind it.
    EXPECT_EQ(m.text, QStringLiteral("在保存单据时发生下列错误，不能保存。\r错误类型：商品[螺丝]已经删除、移动或者分类，不能过账！\r"));
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = 41")).isValid());
    // Nothing left to remove: the user is told the unfinished bill stays.
    UndoFailedBillSave(QLatin1Char('B'), 112, 41, -1, QString());
    m = onlyMessage();
    // Two lines are joined here: the reason for -1, which in this context is a failed row save and
    // not a stock shortage, and then the notice about the removal.
    EXPECT_EQ(m.text, QStringLiteral("在保存单据时发生下列错误，不能保存。\r错误类型：保存单据行失败！\r")
                          + QStringLiteral("未完成的单据未能删除，请检查后删除！\r"));
    // Another kind calls nothing and still says why.
    StoreTestBill(server, 42, 1);
    // -7 has no text of its own for a failed save, so the number itself stands as the reason.
    UndoFailedBillSave(QLatin1Char('X'), 112, 42, -7, QString());
    m = onlyMessage();
    EXPECT_EQ(m.text, QStringLiteral("在保存单据时发生下列错误，不能保存。\r错误类型：-7\r"));
    // Bill 42 must still be there, which shows that kind X left the server's data alone. The
    // notice about a failed removal is absent too, because none was tried.
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = 42")).isValid());
}
