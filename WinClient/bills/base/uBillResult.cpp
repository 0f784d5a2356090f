/*
 * Turns the result codes of bill calls into messages and removes bills whose save failed halfway.
 * There are two code tables: kResultRows gives a fixed text and a success flag, kPostErrorRows
 * gives templates filled with names. DispatchBillResult chooses between them by code range, and
 * ShowBillResultMessage falls back to the posting errors for a code its own table lacks. The same
 * number can have a different text in each table, so the route taken matters.
 */
#include "uBillResult.h"
#include "Dispatch.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <iterator>

namespace {

const QString kInfoTitle = QStringLiteral("提示信息");
const QString kPostErrorTitle = QStringLiteral("过账错误");
const QString kVoucherTitle = QStringLiteral("过账凭证错误");

// Each row holds the code, its text, an icon name and the value ShowBillResultMessage returns. A
// null text means no message: 0 succeeds and -109 fails, both silently. Code -108 shows its
// message and still returns true. The table is searched from the top, so a second row with the
// same code would never be reached.
const TBillResultRow kResultRows[] = {
    {0, nullptr, "", true},
    {-1, u"数据库未能查询到符合条件的记录！", "", false},
    {-2, u"数据库查询数据失败，请再试一次！", "", false},
    {-8, u"收付款金额不等！", "", false},
    {-11, u"本期还没有开账！", "", false},
    {-12, u"不能在月结存日期之前进行结转损益！", "", false},
    {-14, u"对不起，这张单据已经作了月结存，不能反冲！", "info", false},
    {-101, u"数据库查询数据失败，请再试一次！", "", false},
    {-102, u"数据库未能查询到符合条件的记录！", "", false},
    {-103, u"数据库写入数据失败，请再试一次！", "", false},
    {-104, u"已经有单据过账，不能进行修改！", "", false},
    {-105, u"已经开账，不能进行修改！", "", false},
    {-106, u"添加时数据已存在", "", false},
    {-107, u"删除时数据不存在", "", false},
    {-108, u"初次使用，请先添加数据!", "", true},
    {-109, nullptr, "", false},
    {-110, u"有未完成的凭证！", "", false},
    {-111, u"计算当前的应收应付出错！", "", false},
    {-112, u"所有的凭证已审核，不能再次审核！", "", false},
    {-113, u"审核与制单不能为同一人！", "", false},
    {-114, u"反审核一张凭证时必须为同一人！", "", false},
    {-115, u"登账时凭证还末审核，请先审核！", "", false},
    {-116, u"反审核时凭证已登账，请先反登账", "", false},
    {-117, u"会计科目有期初或当前的余额，不能添加或分类", "", false},
    {-118, u"会计科目为系统行，不能添加或分类", "", false},
    {-119, u"对应的基本信息已经过账，不能添加或分类", "", false},
    {-120, u"库存商品还有库存或借进借出，不能添加或分类", "", false},
    {-121, u"往来单位还有应收应付余额，不能添加或分类", "", false},
    {-122, u"库存仓库还有商品，不能添加或分类", "", false},
    {-123, u"发现未登账凭证！", "", false},
    {-124, u"本期已经进行过结转损益！", "", false},
    {-125, u"本期未结转损益！", "", false},
    {-126, u"本月有单据，不能反结账！", "", false},
    {-127, u"还未开账，不能结账和反结账！", "", false},
    {-132, u"商品已经删除或分类！", "", false},
    {-133, u"单位已经删除或分类！", "", false},
    {-134, u"科目已经删除或分类！", "", false},
    {-135, u"仓库已经删除或分类！", "", false},
    {-136, u"你的权限不能查阅此类科目的明细！", "", false},
    {-137, u"系统重建不能完成，请恢复账套重试！", "", false},
    {-170, u"期初的收入和支出类不能有值！", "", false},
    {-171, u"期初资产和负债类、权益类不相等，不能开账！", "", false},
    {-300, u"此单据已被保险理赔或三包索赔提取过，不能反结算。请先删除提取的单据，再试！", "", false},
    {-301, u"会员免费项目不足，请修改！", "", false},
    {-302, u"没有选择保险公司，请选择！", "", false},
    {-303, u"没有选择索赔单位，请选择！", "", false},
    {-304, u"接车单/快修单配件数量小于零！", "", false},
    {-305, u"领料数量不等于零的单据，不可以删除！", "", false},
    {-306, u"此单据已做收款单，不能反确认！", "", false},
    {-307, u"报案号重复！", "", false},
};

// A posting error: its title and its text, where {Lead}, {Code}, {WareCode}, {Name}, {Client},
// {Account}, {Store}, {Serial} and {SerialWord} stand for the values of the error and CR for a
// carriage return.
struct PostErrorRow
{
    int Code;
    // Picks the title: true for the voucher title, false for the posting one.
    bool Voucher;
    // Voucher rows contain no placeholders, so they are shown exactly as written and without the
    // {Lead} sentence.
    const char16_t* Text;
};

// Rows need not be sorted, as the lookup compares codes one by one, but each code may stand here
// once only. Codes -99 and -132 share a text on purpose of the lookup being by exact code.
const PostErrorRow kPostErrorRows[] = {
    {-1, false, u"{Lead}库存数量不够\r商品编号：{WareCode}\r商品全名：{Name}"},
    {-2, false, u"{Lead}操作数据库失败，请稍后重试"},
    {-41, false, u"{Lead}操作数据库失败，请稍后重试"},
    {-42, false, u"{Lead}操作数据库失败，请稍后重试"},
    {-3, false, u"{Lead}录入的商品数量为0\r商品编号：{WareCode}\r商品：{Name}"},
    {-5, false, u"{Lead}成本单价为0\r商品编号：{WareCode}\r商品：{Name}"},
    {-8, false, u"{Lead}收款金额和付款金额不等"},
    {-11, false, u"{Lead}期初建账没有完成，请到期初建账..开账中进行“开账”处理，再过账!"},
    {-12, false, u"{Lead}单据日期在本月开始日期之前，不能过账!"},
    {-13, false, u"{Lead}单据日期不在本年内，不能过账!"},
    {-43, true, u"写入会计科目库失败！"},
    {-51, false, u"{Lead}商品[{Name}]库存中{SerialWord}不存在!\r{SerialWord}为：{Serial}"},
    {-52, false, u"{Lead}商品[{Name}]库存中已经存在相同的{SerialWord}!\r{SerialWord}为：{Serial}"},
    {-53, false, u"{Lead}商品数量与{SerialWord}个数不等，不能过账!\r商品编号：{WareCode}\r商品名称：{Name}"},
    {-54, false, u"{Lead}系统不允许零成本出库!"},
    {-55, false, u"{Lead}商品从未入过库，不能退货!\r商品编号：{WareCode}\r商品名称：{Name}"},
    {-56, false, u"{Lead}系统没有可用的零售仓库，请检查仓库资料中的零售选项!"},
    {-57, false, u"商品被删除或被移动，请检查后重新录入，再过帐！"},
    {-58, false, u"{Lead}商品[{Name}]的数量超过了所调用单据的未完成数量，不能过账!\r商品编号：{WareCode}\r往来单位：{Client}"},
    {-59, false, u"{Lead}结算金额超过了单据的未结金额，请重新结算！"},
    {-91, false, u"{Lead}本月已经结转损益，不能再录入单据!"},
    {-99, false, u"{Lead}商品已经删除、移动或者分类，不能过账!\r商品编号：{WareCode}\r商品名称：{Name}"},
    {-132, false, u"{Lead}商品已经删除、移动或者分类，不能过账!\r商品编号：{WareCode}\r商品名称：{Name}"},
    {-101, false, u"{Lead}其对应的凭证已经审核，不能修改!"},
    {-102, true, u"数据库未能查询到符合条件的记录！"},
    {-112, true, u"所有的凭证已审核，不能再次审核！"},
    {-113, true, u"审核与制单不能为同一人！"},
    {-115, true, u"登账时凭证还末审核，请先审核！"},
    {-123, false, u"{Lead}其对应的凭证已经合并，不能修改!"},
    {-130, false, u"在过账时发生下列错误，不能过账。\r非加权平均法的商品不能使用参考数量!"},
    {-133, false, u"{Lead}单位已经删除，或者分类，不能过账!\r单位：{Client}"},
    {-134, false, u"{Lead}职员已经删除或者分类或者为管理员，不能过账!\r科目：{Account}"},
    {-135, false, u"{Lead}仓库已经删除，或者分类，不能过账!\r仓库：{Store}"},
    {-136, false, u"{Lead}部门已经删除!"},
    {-137, true, u"凭证的借贷方不平，不能进行审核！"},
    {-140, false, u"商品数量和尺码数量不相等,请检查后重新录入，再过帐！"},
    {-161, true, u"凭证中不能借贷方都为0或都不为0！"},
    {-164, true, u"本张凭证必须要出纳签字才能进行审核！"},
    {-169, true, u"只能对当月的凭证进行记账！"},
    {-178, true, u"凭证已经被标记为审核出错误，不能进行审核、记账等凭证操作！"},
    {-181, true, u"凭证已经审核，不能再标记为出错！"},
    {-182, true, u"凭证缺少往来单位，不能进行审核！"},
    {-183, true, u"科目设置为不进行部门核算、科目已被删除或者分类，未能进行查询！"},
    {-184, true, u"凭证辅助核算项目--\"部门\"所需数据未输入，不能进行审核！"},
    {-185, true, u"凭证辅助核算项目--\"供应商\"所需数据未输入，不能进行审核！"},
    {-186, true, u"凭证辅助核算项目--\"个人往来\"所需数据未输入，不能进行审核！"},
    {-187, true, u"凭证辅助核算项目--\"客户\"所需数据未输入，不能进行审核！"},
    {-189, true, u"凭证辅助核算项目--\"数量\"所需数据未输入，不能进行审核！"},
    {-190, true, u"凭证辅助核算项目--\"结算方式\"所需数据未输入，不能进行审核！"},
    {-188, true, u"录入的凭证日期比已经有的小！"},
    {-200, true, u"被红冲凭证的不能进行反审核操作！"},
    {-201, true, u"被红冲凭证的不能进行反记账操作！"},
    {-202, true, u"借贷方金额都为0的凭证不能通过审核,写入会计科目库失败！ "},
    {-5001, true, u"您传入的单据日期不正确！"},
    {-5002, true, u"您传入的会计科目不正确，请重新设置会计科目对照关系！"},
    {-5003, true, u"您传入的会计科目已经被分类，请重新设置会计科目对照关系！"},
    {-5004, true, u"您传入的会计科目已经被删除，请重新设置会计科目对照关系！"},
    {-5005, true, u"您传入的凭证会计区间不正确！"},
    {-5006, true, u"在删除凭证明细数据时，没有执行成功！"},
    {-5007, true, u"在修改凭证明细数据时，没有执行成功！"},
    {-5009, true, u"在插入数据到凭证明细表时，没有执行成功！"},
};

} // namespace

// Works in a single pass from left to right, so text that was put in is not searched again: a ware
// named "{Code}" appears literally. A placeholder with no value becomes empty, and a brace that is
// never closed is copied as an ordinary character.
QString FillBillTemplate(const QString& Template, const QHash<QString, QString>& Values)
{
    QString out;
    out.reserve(Template.size() + 32);
    for (qsizetype i = 0; i < Template.size(); ++i) {
        // For "{Code}" at position 0 the closing brace is at 5, the name is the 4 characters
        // between, and setting i to 5 lets the loop continue just behind it.
        const qsizetype end = Template[i] == u'{' ? Template.indexOf(u'}', i) : -1;
        if (end < 0) {
            out += Template[i];
            continue;
        }
        out += Values.value(Template.mid(i + 1, end - i - 1));
        i = end;
    }
    return out;
}

// A posting error's text from its template and the names.
static QString expand(const QString& tpl, int code, const TPostErrorNames& n)
{
    // The common opening sentence is itself a value, so a template decides by {Lead} whether it
    // wants it. It ends in the words for "error type", after which the template's own text follows
    // directly.
    return FillBillTemplate(tpl, {{QStringLiteral("Lead"), QStringLiteral("在过账时发生下列错误，不能过账。\r错误类型：")},
                                  {QStringLiteral("Code"), QString::number(code)},
                                  {QStringLiteral("WareCode"), n.WareCode},
                                  {QStringLiteral("Name"), n.WareName},
                                  {QStringLiteral("Client"), n.ClientName},
                                  {QStringLiteral("Account"), n.AccountName},
                                  {QStringLiteral("Store"), n.StoreName},
                                  {QStringLiteral("Serial"), n.Serial},
                                  {QStringLiteral("SerialWord"), SerialNoWord}});
}

// The pointer refers to the static table and must not be deleted. Null means the code is unknown
// here, which differs from a known row whose Text is null.
const TBillResultRow* FindBillResultRow(int Code)
{
    for (const TBillResultRow& r : kResultRows)
        if (r.Code == Code)
            return &r;
    return nullptr;
}

// Always fills both Title and Text, also for a code without a row.
void PostErrorText(int Code, const TPostErrorNames& Names, QString& Title, QString& Text)
{
    for (const PostErrorRow& r : kPostErrorRows) {
        if (r.Code == Code) {
            Title = r.Voucher ? kVoucherTitle : kPostErrorTitle;
            Text = expand(QString::fromUtf16(r.Text), Code, Names);
            return;
        }
    }
    // An unknown code is shown as a number: -77 gives the opening sentence followed by "-77".
    Title = kPostErrorTitle;
    Text = expand(QStringLiteral("{Lead}{Code}"), Code, Names);
}

// The codes are read in the sense of a save, not of a posting: -1 is a bill row that could not be
// stored, whereas the posting table uses it for insufficient stock. Only -132 and -99 mention the
// ware, so WareName has no effect for other codes.
QString SaveErrorText(int Code, const QString& WareName, bool Removed)
{
    QString t = QStringLiteral("在保存单据时发生下列错误，不能保存。\r");
    if (Code == -132 || Code == -99)
        t += QStringLiteral("错误类型：商品[") + WareName + QStringLiteral("]已经删除、移动或者分类，不能过账！\r");
    else if (Code == -1)
        t += QStringLiteral("错误类型：保存单据行失败！\r");
    else
        t += QStringLiteral("错误类型：") + QString::number(Code) + QLatin1Char('\r');
    // When the half-stored bill is still there, the user is told to check for it and delete it by
    // hand.
    if (!Removed)
        t += QStringLiteral("未完成的单据未能删除，请检查后删除！\r");
    return t;
}

bool ShowBillResultMessage(int Code)
{
    const TBillResultRow* r = FindBillResultRow(Code);
    if (!r) {
        // No ids are known at this point, so a template that names a ware or client shows those
        // places empty.
        ShowPostError(Code, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
        return false;
    }
    // The result is returned whether or not there was something to show.
    if (r->Text)
        ShowMsg(kInfoTitle, QString::fromUtf16(r->Text), QStringLiteral("myok"), QString(), QString::fromLatin1(r->Icon));
    return r->Result;
}

void DispatchBillResult(int Code, const QVariant& V1, const QVariant& V2, const QVariant& V3, const QVariant& V4,
                        const QVariant& V5)
{
    // Both ends are included. These eight codes have rows only in kResultRows; for every other
    // code, even one present in both tables such as -101, the posting text is used.
    if (Code >= -307 && Code <= -300)
        ShowBillResultMessage(Code);
    else
        ShowPostError(Code, V1, V2, V3, V4, V5);
}

// V1 is the ware, V3 the account and V4 the store. V2 serves two purposes depending on the code:
// -51 shows it as a serial number, -58 as the client. The last value is accepted but not used.
void ShowPostError(int Code, const QVariant& V1, const QVariant& V2, const QVariant& V3, const QVariant& V4,
                   const QVariant&)
{
    TPostErrorNames n;
    // Kept as received, because the copy in "client" goes through the name lookup below.
    n.Serial = V2.toString();
    QString account = V3.toString(), ware = V1.toString(), client = V2.toString(), staff, department,
            store = V4.toString(), code;
    // The lookup puts names in place of the ids and supplies the ware's code. Without the data
    // module the ids themselves appear in the message and the ware code stays empty.
    if (DataModule1)
        GetBasicLongNamesEx(account, ware, client, staff, department, store, code, QLatin1Char('N'));
    n.AccountName = account;
    n.WareName = ware;
    n.ClientName = client;
    n.StoreName = store;
    n.WareCode = code;
    QString title, text;
    PostErrorText(Code, n, title, text);
    ShowMsg(title, text, QStringLiteral("myok"));
}

// Deletes by the call that fits the kind: 'B' a draft bill, 'O' an order, 'R' a retail bill. True
// needs both a call that went through and a result of 0 or more; without the data module these
// kinds give false.
bool RemoveFailedBillSave(QChar Kind, int BillType, int BillID)
{
    // Starts negative, so a call that never sets it is not taken for a success.
    int result = -1;
    const QString op = GetOperatorID(), company = GetCompanyID();
    if (Kind == QLatin1Char('B')) {
        QString key;
        // Only the draft deletion takes the client key and the bill type.
        GetClientKey(key);
        return DataModule1 && DataModule1->TryCall(disp::DeleteDraftBill, op, company, key, BillType, BillID, Var(result))
               && result >= 0;
    }
    if (Kind == QLatin1Char('O'))
        return DataModule1 && DataModule1->TryCall(disp::DeleteOrderBill, op, company, BillID, Var(result)) && result >= 0;
    if (Kind == QLatin1Char('R'))
        return DataModule1 && DataModule1->TryCall(disp::DeleteRetailBill, op, company, BillID, Var(result)) && result >= 0;
    // For other kinds nothing is deleted, and true keeps the hint about a leftover bill out of the
    // message.
    return true;
}

void UndoFailedBillSave(QChar Kind, int BillType, int BillID, int Code, const QString& WareName)
{
    // The removal comes first because the message depends on whether it succeeded.
    const bool removed = RemoveFailedBillSave(Kind, BillType, BillID);
    ShowMsg(QStringLiteral("保存错误"), SaveErrorText(Code, WareName, removed), QStringLiteral("myok"));
}
