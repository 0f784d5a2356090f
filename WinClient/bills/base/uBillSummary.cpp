/*
 * Turns a bill type and its party names into a one-line summary, and writes small field updates to
 * a bill's index record. For the text, BuildBillSummary swaps ids for long names and
 * BillSummaryText fills the template that BillSummaryTemplate finds. For the updates, the
 * functions ending in SQL only build statements, and their void counterparts hand those to run.
 * Both halves depend on the global DataModule1: without it the summary keeps the raw ids and the
 * updates are dropped.
 */
#include "uBillSummary.h"
#include "uBillResult.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uServiceCalls.h"
#include "uSysPublic_Lookups.h"
#include "Dispatch.h"
#include "uDataModule.h"

namespace {

// One template per bill type. A template names only the markers it needs, so many rows leave out
// the account, the store or the amount.
struct SummaryRow
{
    int Type;
    const char16_t* Text;
};

// Rows with the same wording sit together (115 and 121, 171 and 229) rather than in numeric order,
// so a lookup has to scan and can't use a binary search. Each type appears once; if one were
// repeated, the first row would win.
const SummaryRow kSummaries[] = {
    {105, u"从【{C}】询价商品【{W}】等:{E}"},
    {106, u"从【{C}】计划进货【{W}】等:{E}"},
    {107, u"销售报价【{W}】等给【{C}】:{E}"},
    {111, u"从【{C}】订货购进【{W}】等:{E}"},
    {112, u"从【{C}】购进【{W}】等:{E}"},
    {113, u"进货退货【{W}】等给【{C}】:{E}"},
    {114, u"销售订货【{W}】等给【{C}】:{E}"},
    {115, u"销售【{W}】等给【{C}】:{E}"},
    {121, u"销售【{W}】等给【{C}】:{E}"},
    {116, u"【{C}】销售退货【{W}】等:{E}"},
    {117, u"零售【{W}】等给【{C}】:{E}"},
    {118, u"零售退货【{W}】等给【{C}】:{E}"},
    {119, u"进货换货【{W}】等给【{C}】:{E}"},
    {120, u"【{C}】销售换货【{W}】等:{E}"},
    {122, u"从【{C}】估价购进【{W}】等:{E}"},
    {131, u"入库【{W}】等:{E}"},
    {144, u"入库【{W}】等:{E}"},
    {132, u"出库【{W}】等:{E}"},
    {145, u"出库【{W}】等:{E}"},
    {133, u"报损【{W}】等:{E}"},
    {134, u"报溢【{W}】等:{E}"},
    {135, u"用原料【{W}】等拆卸或组装:{E}"},
    {136, u"调拨【{W}】等货到【{K}】: {E}"},
    {137, u"从【{K}】变价调拨【{W}】等货:{E}"},
    {138, u"部份调整【{W}】等的成本价:{E}"},
    {139, u"账外入库【{W}】等:{E}"},
    {140, u"账外出库【{W}】等:{E}"},
    {141, u"领料【{W}】等:{E}"},
    {142, u"退料【{W}】等:{E}"},
    {143, u"调整【{K}】的【{W}】等商品的货位: {E}"},
    {146, u"领用低值易耗品【{W}】等:{E}"},
    {147, u"退还低值易耗品【{W}】等:{E}"},
    {148, u"赔偿低值易耗品【{W}】等:{E}"},
    {149, u"报损低值易耗品【{W}】等:{E}"},
    {150, u"从【{C}】分摊【{W}】等:{E}"},
    {151, u"委托【{W}】等给【{C}】:{E}"},
    {152, u"委托结算【{W}】等【{C}】:{E}"},
    {153, u"委托退货【{W}】等【{C}】:{E}"},
    {154, u"委托调价【{W}】等【{C}】:{E}"},
    {155, u"受托【{W}】等从【{C}】:{E}"},
    {156, u"受托结算【{W}】等【{C}】:{E}"},
    {157, u"受托退货【{W}】等给【{C}】:{E}"},
    {158, u"受托调价【{W}】等【{C}】:{E}"},
    {161, u"从【{C}】借进【{W}】等:{E}"},
    {162, u"还回从【{C}】借进的【{W}】等:{E}"},
    {163, u"结算从【{C}】借进的【{W}】等:{E}"},
    {164, u"【{C}】借出【{W}】等:{E}"},
    {165, u"【{C}】借出还回【{W}】等:{E}"},
    {166, u"结算【{C}】借出的【{W}】等:{E}"},
    {167, u"客户【{C}】维修入库【{W}】等:{E}"},
    {168, u"客户【{C}】维修出库【{W}】等:{E}"},
    {169, u"维修品【{W}】等返厂【{C}】维修:{E}"},
    {170, u"维修品【{W}】等修完从【{C}】返回:{E}"},
    {171, u"【{A}】收到【{C}】款{M}元:{E}"},
    {229, u"【{A}】收到【{C}】款{M}元:{E}"},
    {172, u"【{A}】付款给【{C}】{M}元:{E}"},
    {228, u"【{A}】付款给【{C}】{M}元:{E}"},
    {173, u"现金付【{A}】等费用{M}元:{E}"},
    {174, u"【{A}】等费用共{M}元:{E}"},
    {175, u"【{A}】等收入共{M}元:{E}"},
    {176, u"转款到【{A}】等共{M}元:{E}"},
    {177, u"【{A}】借款给职员【{C}】{M}元:{E}"},
    {178, u"【{A}】职员【{C}】还款{M}元:{E}"},
    {180, u"【{A}】代收【{C}】款{M}元:{E}"},
    {182, u"购置【{A}】等固定资产:{E}"},
    {183, u"变卖【{A}】等固定资产:{E}"},
    {184, u"折旧【{A}】等固定资产:{E}"},
    {185, u"待摊::{E}"},
    {186, u"摊销::{E}"},
    {187, u"调账::在【{C}】的往来账上盈利{M}元:{E}"},
    {190, u"调账::在【{C}】的往来账上盈利{M}元:{E}"},
    {188, u"调账::在【{C}】的往来账上亏损{M}元:{E}"},
    {189, u"调账::在【{C}】的往来账上亏损{M}元:{E}"},
    {191, u"调账::调账收入盘点:{E}"},
    {192, u"调账::调账亏损盘点:{E}"},
    {193, u"【{A}】支付工资{M}元:{E}"},
    {194, u"【{A}】分配{M}元到工资费用:{E}"},
    {195, u"修改【{K}】的【{W}】等商品的批号: {E}"},
    {220, u"计划配送【{W}】等给【{C}】:{E}"},
    {221, u"门店【{C}】请货入库【{W}】等:{E}"},
    {222, u"配送【{W}】等货到【{K}】: {E}"},
    {223, u"从【{K}】配送【{W}】等货:{E}"},
    {224, u"从【{C}】配送入库【{W}】等:{E}"},
    {225, u"配送入库退货【{W}】等给【{C}】:{E}"},
    {226, u"配送出库【{W}】等给【{C}】:{E}"},
    {227, u"【{C}】配送出库退货【{W}】等:{E}"},
    {231, u"借出工具【{W}】等:{E}"},
    {232, u"归还工具【{W}】等:{E}"},
    {241, u"生产计划【{W}】等给【{C}】:{E}"},
    {242, u"生产任务【{W}】等给【{C}】:{E}"},
    {243, u"生产领料【{W}】等:{E}"},
    {244, u"生产退料【{W}】等:{E}"},
    {245, u"客户【{C}】完工验收【{W}】等:{E}"},
    {246, u"生产费用分配【{A}】等费用{M}元:{E}"},
    {247, u"生产报损【{W}】等:{E}"},
    {248, u"生产报溢【{W}】等:{E}"},
    {249, u"委外生产计划【{W}】等给【{C}】:{E}"},
    {250, u"委外生产加工【{W}】等给【{C}】:{E}"},
    {251, u"委外领料【{W}】等:{E}"},
    {252, u"委外退料【{W}】等:{E}"},
    {253, u"客户【{C}】委外验收【{W}】等:{E}"},
    {254, u"委外加工费用【{A}】等费用{M}元:{E}"},
    {255, u"【{A}】委外结算给【{C}】{M}元:{E}"},
    {300, u"盘点【{K}】仓库:{E}"},
};

// Adds the enclosing quotes itself, so callers pass the bare text and must not quote it
// beforehand.
QString lit(const QString& t) { return QLatin1Char('\'') + QuotedSqlText(t) + QLatin1Char('\''); }

// Starts with a space because it is appended straight after the last SET value. The id is matched
// together with the type, so a statement leaves a row with the same id but another type alone.
QString where(int BillID, int BillType)
{
    return QStringLiteral(" Where BillID = %1 AND BillType= %2").arg(BillID).arg(BillType);
}

// Sends the statements without reporting back: the answers are dropped, so callers can't learn
// whether a row was changed.
void run(const QStringList& statements)
{
    if (!DataModule1)
        return;
    // Each statement is one of the tables the bill may be in: they go out in one write, each
    // run whatever the other's result, as one call after the other would.
    QList<QVariantList> calls;
    for (const QString& s : statements)
        calls.append(QVariantList{s, 0});
    std::vector<TSocketConnection::Answer> answers;
    DataModule1->TryCallEach(disp::ExecSQL, calls, {1}, answers);
}

} // namespace

// Returns a null string for an unlisted type, which leaves BillSummaryText an empty template to
// fill.
QString BillSummaryTemplate(int BillType)
{
    for (const SummaryRow& r : kSummaries)
        if (r.Type == BillType)
            return QString::fromUtf16(r.Text);
    return QString();
}

QString BillSummaryText(int BillType, const QString& Account, const QString& Ware, const QString& Client,
                        const QString& Staff, const QString& Store, double Amount)
{
    // All six values are offered whatever the type, and the template decides which count. Type
    // 112, 从【{C}】购进【{W}】等:{E}, uses Client, Ware and Staff, so Account, Store and Amount have no
    // effect on it.
    return FillBillTemplate(BillSummaryTemplate(BillType), {{QStringLiteral("A"), Account},
                                                            {QStringLiteral("W"), Ware},
                                                            {QStringLiteral("C"), Client},
                                                            {QStringLiteral("E"), Staff},
                                                            {QStringLiteral("K"), Store},
                                                            {QStringLiteral("M"), RoundToKindStr(3, Amount)}});
}

void BuildBillSummary(const QString& AccountID, const QString& WareID, const QString& ClientID, const QString& StaffID,
                      const QString& StoreID, int BillType, double Amount, QString& Summary)
{
    // The lookup works on copies because the parameters are const. d only fills the lookup's slot
    // between staff and store; no template has a marker for it.
    QString a = AccountID, w = WareID, c = ClientID, e = StaffID, d, k = StoreID;
    // With no data module the ids stay in place, so the summary is still built but shows ids where
    // names would be.
    if (DataModule1)
        GetBasicLongNames(a, w, c, e, d, k, QLatin1Char('N'));
    Summary = BillSummaryText(BillType, a, w, c, e, k, Amount);
}

// The count is stored as given, not added to the old one, so the caller passes the new total. For
// bill 12 of type 112 and count 3 the first statement is UPDATE AAAAABG SET PrintCount = 3 Where
// BillID = 12 AND BillType= 112; the second differs only in the table, AAAAABJ.
QStringList BillPrintCountSQL(int BillID, int BillType, int PrintCount)
{
    if (BillID <= 0)
        return {};
    return {QStringLiteral("UPDATE AAAAABG SET PrintCount = %1").arg(PrintCount) + where(BillID, BillType),
            QStringLiteral("UPDATE AAAAABJ SET PrintCount = %1").arg(PrintCount) + where(BillID, BillType)};
}

QStringList BillSummarySQL(int BillID, int BillType, const QString& Summary)
{
    if (BillID <= 0)
        return {};
    // The text is joined with + and never goes through arg(), so a %1 typed in a summary stays as
    // it is and can't take the place of the id.
    return {QStringLiteral("UPDATE AAAAABG SET summary = ") + lit(Summary) + where(BillID, BillType),
            QStringLiteral("UPDATE AAAAABJ SET summary = ") + lit(Summary) + where(BillID, BillType)};
}

// Unlike the print count and the summary, this mark goes to AAAAABG alone, and it is only ever set
// to 1 here.
QStringList BillUploadedSQL(int BillID, int BillType)
{
    if (BillID <= 0)
        return {};
    return {QStringLiteral("UPDATE AAAAABG SET IsUpAppData = 1") + where(BillID, BillType)};
}

// Empties the payment number and replaces the memo in one UPDATE, so neither changes without the
// other. Memo overwrites the old text: pass the complete memo, since an empty one blanks it.
QStringList BillNetPayClearSQL(int BillID, int BillType, const QString& Memo)
{
    if (BillID <= 0)
        return {};
    return {QStringLiteral("UPDATE AAAAABG SET NetPayNumber = '', Memo=") + lit(Memo) + where(BillID, BillType)};
}

// In these four, a bill id <= 0 gives run an empty list, so no statement is sent for a bill that
// has no id yet.
void UpdateBillPrintCount(int BillID, int BillType, int PrintCount) { run(BillPrintCountSQL(BillID, BillType, PrintCount)); }
void UpdateBillSummary(int BillID, int BillType, const QString& Summary) { run(BillSummarySQL(BillID, BillType, Summary)); }
void MarkBillUploadedToApp(int BillID, int BillType) { run(BillUploadedSQL(BillID, BillType)); }
void ClearBillNetPayNumber(int BillID, int BillType, const QString& Memo) { run(BillNetPayClearSQL(BillID, BillType, Memo)); }

bool CanCreateBillType(int BillType)
{
    if (RunMode == QLatin1Char('m'))
        return true;
    // Only these three types are refused. The type isn't checked against kSummaries, so an unknown
    // number such as 999 is accepted.
    return BillType != 221 && BillType != 227 && BillType != 229;
}
