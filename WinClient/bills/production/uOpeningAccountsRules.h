#pragma once
// The rules of the opening accounts and the opening consignment stock that need no window: which
// subjects take a typed opening, the words for the server's answers, the consignment box's
// recalculations and confirmation, and the amounts it hands back.
#include <QString>

namespace openingaccounts {

// Whether a subject's opening is typed in the opening accounts form: not the stock goods, the
// partner subjects with both advances (their openings are per partner), the goods sent out, lent,
// borrowed or on commission, the gain margin, nor any income or expense subject.
bool SubjectTypedDirectly(const QString& SelfID);
inline const char* const kNotTyped = "本行金额不能直接的修改！";
inline const char* const kTotalRow = "本行为合计值, 不能直接修改!";
inline const char* const kOtherCompany = "不可以操作其他公司资料，请选择本公司再试！";
inline const char* const kOpeningDone = "期初建账已经完成，不能修改期初！";
// The word for a refused opening amount (SaveOpeningRow's result).
QString AccountSaveMessage(int Result);
// The grid's row count: the subjects and two spare rows, at least 20.
inline int GridRows(int Subjects) { return Subjects + 2 > 20 ? Subjects + 2 : 20; }
// A subject's name as the list shows it: two spaces per level below the first.
QString IndentedName(const QString& Name, int Level);

// ---- the opening consignment box
struct TEntrustBox
{
    double Quantity = 0, TaxPrice = 0, TaxSumTo = 0, CostPrice = 0, CostSumTo = 0;
};
// Leaving the quantity (or the reference quantity) changed: the amounts follow the prices; no
// quantity clears the prices and amounts.
void QuantityChanged(TEntrustBox& b);
void TaxPriceChanged(TEntrustBox& b);
void TaxSumChanged(TEntrustBox& b);
void CostPriceChanged(TEntrustBox& b);
void CostSumChanged(TEntrustBox& b);
// The box's confirmation: empty when accepted, else the refusal. Quantity and amount are both
// zero or both above zero; where the cost is asked (kind 1) an amount needs a cost.
QString CheckEntrustBox(double Quantity, double TaxSumTo, double CostSumTo, bool CostShown);
inline const char* const kBothZeroOrPositive = "[期初数量]和[库存金额]必须都为零或者都大于零！";
inline const char* const kCostRequired = "必须输入成本单价或金额！";
// The amount without tax of an amount with tax at the rate (percent).
double NetOfTax(double TaxSumTo, double TaxRate);
// The cost the box hands back: as typed for goods consigned out (kind 1); for goods consigned in
// (kind 5, no cost asked) the receipt amount without tax.
double HandedBackCost(int Kind, double CostTyped, double TaxSumTo, double TaxRate);
// The word for a refused consignment row (SaveOpeningEntrustRow's result); empty for success.
QString EntrustSaveMessage(int Result, const QString& SerialWord);

} // namespace openingaccounts
