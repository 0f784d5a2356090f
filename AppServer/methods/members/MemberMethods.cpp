// The methods of member cards: thin adapters over the engine's Members. Issuing and changing
// cards and types, topping up, withdrawing, points and free uses by hand need the right of their
// menu; the card check, spending on a bill and the look-ups are open to every logged-in operator.
#include "MemberStats.h"
#include "Members.h"
#include "Promotions.h"
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "RedReverse.h"
#include "args/MethodArgs.h"
#include <QDateTime>

namespace tarvo {
namespace {

QDateTime now() { return QDateTime::currentDateTime(); }

// GetMemberCard (OperatorID, CompanyID, Amount, CardID, var Discount, var Result)
void getMemberCard(MethodCall& c)
{
    const engine::CardCheck r = engine::checkMemberCard(c.session.db(), c.integer(3), c.real(2), now());
    c.set(4, r.code == engine::cardcheck::kOverLimit ? QVariant(r.limit) : QVariant(r.discount));
    c.setResult(r.code);
}

// OpenMemberCard (OperatorID, CompanyID, Number or id, ById, var Result): one row to fetch, or -1.
void openMemberCard(MethodCall& c)
{
    int rows = 0;
    const QByteArray data = engine::memberCardRow(c.session.db(), c.text(2), c.boolean(3), &rows);
    if (rows != 1)
        return c.setResult(-1);
    c.session.prepare(data);
    c.setResult(0);
}

// VerifyCardPassword (OperatorID, CompanyID, CardID, Password, var Result): 0 or -1.
void verifyCardPassword(MethodCall& c) { c.setResult(engine::verifyCardPassword(c.session.db(), c.integer(2), c.text(3))); }

// ChangeCardPassword (OperatorID, CompanyID, CardID, Old, New, var Result)
void changeCardPassword(MethodCall& c)
{
    c.setResult(engine::changeCardPassword(c.session.db(), c.integer(2), c.text(3), c.text(4)));
}

// SetCardState (OperatorID, CompanyID, CardID, State, var Result)
void setCardState(MethodCall& c) { c.setResult(engine::setCardState(c.session.db(), c.integer(2), int(c.integer(3)))); }

void saveMemberCard(MethodCall& c)
{
    namespace A = args::SaveMemberCard;
    engine::MemberCardData d;
    d.mode = c.text(A::Mode);
    d.cardId = c.integer(A::CardID);
    d.cardNo = c.text(A::CardNo);
    d.typeId = c.integer(A::MemberTypeID);
    d.clientId = c.text(A::ClientID);
    d.holderName = c.text(A::HolderName);
    d.holderTel = c.text(A::HolderTel);
    d.holderBirth = c.text(A::HolderBirth);
    d.holderAdd = c.text(A::HolderAdd);
    d.beginDate = c.text(A::BeginDate);
    d.endDate = c.text(A::EndDate);
    d.password = c.text(A::Password);
    d.discount = int(c.integer(A::Discount));
    d.overdraft = c.real(A::LimitOverdrawMoney);
    d.state = int(c.integer(A::CardState));
    d.carId = c.integer(A::CarID);
    d.memo = c.text(A::Memo);
    c.setResult(int(engine::saveMemberCard(c.session.db(), d)));
}

void saveMemberType(MethodCall& c)
{
    namespace A = args::SaveMemberType;
    engine::MemberTypeData d;
    d.mode = c.text(A::Mode);
    d.typeId = c.integer(A::MemberTypeID);
    d.name = c.text(A::MemberTypeName);
    d.discount = int(c.integer(A::Discount));
    d.autoDiscount = c.boolean(A::AutoDiscount);
    d.isSaveCard = c.boolean(A::IsSaveCard);
    d.limitSumTo = c.real(A::LimitSumTo);
    d.limitCount = int(c.integer(A::LimitCount));
    d.hourBegin = c.text(A::HourBegin);
    d.hourEnd = c.text(A::HourEnd);
    d.setPerMoney = c.real(A::SetPerMoney);
    d.setIntegral = c.real(A::SetIntegral);
    d.setBaseMoney = c.real(A::SetBaseMoney);
    d.priceField = c.text(A::PriceField);
    d.keepBillPrice = c.boolean(A::KeepBillPrice);
    d.bands = c.text(A::Bands);
    d.freeWares = c.text(A::FreeWares);
    c.setResult(int(engine::saveMemberType(c.session.db(), d)));
}

void changeStoredValue(MethodCall& c)
{
    namespace A = args::ChangeStoredValue;
    const engine::ValueChange v =
        engine::changeStoredValue(c.session.db(), actingOperator(c), c.text(A::CompanyID), c.integer(A::CardID),
                                  c.real(A::Amount), int(c.integer(A::Kind)), c.integer(A::BillID), now(), c.text(A::SaleKey).trimmed());
    c.set(A::Balance, v.balance);
    c.set(A::LogID, v.logId);
    c.setResult(v.code);
}

// MarkCardChipWritten (OperatorID, CompanyID, CardID, LogID, var Result): the till wrote an
// entry the server made by itself to the card's chip.
void markCardChipWritten(MethodCall& c) { c.setResult(engine::markCardChipWritten(c.session.db(), c.integer(2), c.integer(3))); }

// ChangePoints (OperatorID, CompanyID, CardID, Points, Kind, Memo, var Total, var Result)
void changePoints(MethodCall& c)
{
    double total = 0;
    const int r = engine::changePoints(c.session.db(), actingOperator(c), c.integer(2), c.real(3), int(c.integer(4)), c.text(5),
                                       &total, now());
    c.set(6, total);
    c.setResult(r);
}

// GetCardSpendLimit (OperatorID, CompanyID, CardID, var Limit, var Spent, var Result)
void getCardSpendLimit(MethodCall& c)
{
    double limit = 0, spent = 0;
    const int r = engine::cardSpendLimit(c.session.db(), c.integer(2), now(), &limit, &spent);
    c.set(3, limit);
    c.set(4, spent);
    c.setResult(r);
}

void getMemberWarePrice(MethodCall& c)
{
    namespace A = args::GetMemberWarePrice;
    c.set(A::Value, engine::memberWarePrice(c.session.db(), c.integer(A::CardID), c.text(A::WareID), c.text(A::UnitID),
                                            c.real(A::Default), int(c.integer(A::Mode))));
    c.setResult(0);
}

void queryPromotion(MethodCall& c)
{
    namespace A = args::QueryPromotion;
    const engine::PromotionAnswer p = engine::queryPromotion(c.session.db(), c.text(A::Kind), c.text(A::StoreID).trimmed(),
                                                             c.text(A::WareID), c.text(A::ClientID).trimmed(),
                                                             c.real(A::Quantity), now());
    c.set(A::Value1, p.v1);
    c.set(A::Value2, p.v2);
    c.set(A::Value3, p.v3);
    c.set(A::Line, p.line);
    c.setResult(p.code);
}

// The promotion plans: every call needs the plans' menu right (521).
void listPromotionPlans(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::promotionPlans(c.session.db(), c.boolean(args::ListPromotionPlans::Template), &rows));
    c.setResult(0);
}

void listPromotionLines(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::promotionLines(c.session.db(), c.integer(args::ListPromotionLines::PlanID), &rows));
    c.setResult(0);
}

// The statistics kind letter of a QueryMemberStatistics call; null when none is given.
QChar statisticsKind(const MethodCall& c)
{
    const QString kind = c.args.value(args::QueryMemberStatistics::Kind).toString().trimmed();
    return kind.isEmpty() ? QChar() : kind.at(0);
}

// QueryMemberStatistics (OperatorID, CompanyID, Kind, CardNo, StartDate, EndDate, Days, var Result):
// the kind's rows to fetch, or -1 for a bad kind, range or day count.
void queryMemberStatistics(MethodCall& c)
{
    namespace A = args::QueryMemberStatistics;
    engine::MemberStatQuery q;
    q.kind = statisticsKind(c);
    q.cardNo = c.text(A::CardNo);
    q.startDate = c.text(A::StartDate).trimmed().left(10);
    q.endDate = c.text(A::EndDate).trimmed().left(10);
    q.days = int(c.integer(A::Days));
    int rows = 0, code = -1;
    const QByteArray data = engine::memberStatistics(c.session.db(), q, now().date(), &rows, &code);
    if (code == 0)
        c.session.prepare(data);
    c.setResult(code);
}

void savePromotionPlan(MethodCall& c)
{
    namespace A = args::SavePromotionPlan;
    engine::PromotionPlanData p;
    p.planId = c.integer(A::PlanID);
    p.name = c.text(A::PlanName);
    p.kind = c.text(A::Kind);
    p.storeIds = c.text(A::StoreIDs);
    p.clientId = c.text(A::ClientID);
    p.beginDate = c.text(A::BeginDate);
    p.endDate = c.text(A::EndDate);
    p.beginTime = c.text(A::BeginTime);
    p.endTime = c.text(A::EndTime);
    p.stop = c.boolean(A::IsStop);
    p.isTemplate = c.boolean(A::IsTemplate);
    p.memo = c.text(A::Memo);
    QString message;
    const qint64 id = engine::savePromotionPlan(c.session.db(), actingOperator(c), p, now(), &message);
    c.set(A::NewPlanID, id > 0 ? id : 0);
    c.set(A::Message, message);
    c.setResult(id > 0 ? 0 : int(id));
}

void savePromotionLine(MethodCall& c)
{
    namespace A = args::SavePromotionLine;
    engine::PromotionLineData l;
    l.wareId = c.text(A::WareID);
    l.isClass = c.boolean(A::IsClass);
    l.salePrice = c.real(A::SalePrice);
    l.retailPrice = c.real(A::RetailPrice);
    l.discount = c.real(A::Discount);
    l.buy = c.real(A::BuyQuantity);
    l.gift = c.real(A::GiftQuantity);
    l.spend = c.real(A::SpendSumTo);
    l.back = c.real(A::BackSumTo);
    QString message;
    const int r = engine::savePromotionLine(c.session.db(), c.integer(A::PlanID), int(c.integer(A::LineNo)), l, &message);
    c.set(A::Message, message);
    c.setResult(r);
}

void deletePromotionPlan(MethodCall& c)
{
    c.setResult(engine::deletePromotionPlan(c.session.db(), c.integer(args::DeletePromotionPlan::PlanID)));
}

void setPromotionPlanStop(MethodCall& c)
{
    namespace A = args::SetPromotionPlanStop;
    c.setResult(engine::setPromotionPlanStop(c.session.db(), c.integer(A::PlanID), c.boolean(A::Stop)));
}

// ChangeFreeUses (OperatorID, CompanyID, CardID, WareID, Delta, var Count, var Result)
void changeFreeUses(MethodCall& c)
{
    int count = 0;
    const int r = engine::changeFreeUses(c.session.db(), c.integer(2), c.text(3).trimmed(), int(c.integer(4)), &count);
    c.set(5, count);
    c.setResult(r);
}

bool has(MethodCall& c, int module)
{
    return engine::operatorHasRight(c.session.db(), actingOperator(c), module, 1);
}

// Each statistics kind is read under the right of the menu that shows it; an unknown kind is
// refused by the method itself (-1).
bool mayReadMemberStatistics(MethodCall& c)
{
    const int module = engine::memberStatRight(statisticsKind(c));
    return module == 0 || has(c, module);
}

// The card menus' rights: issuing 320, changing 323, recovering 331.
bool maySaveCard(MethodCall& c)
{
    const QString mode = c.args.value(args::SaveMemberCard::Mode).toString().trimmed().toUpper();
    return has(c, mode == QLatin1String("A") ? 320 : mode == QLatin1String("F") ? 331 : 323);
}

// Spending on a bill and undoing it are the till's and the bill's; a top-up needs 329 and a
// withdrawal 330.
bool mayChangeValue(MethodCall& c)
{
    const int kind = c.args.value(args::ChangeStoredValue::Kind).toInt();
    if (kind == engine::valuekind::kTopUp)
        return has(c, 329);
    if (kind == engine::valuekind::kWithdraw)
        return has(c, 330);
    // Reversal credits and their undoing come from the reversal itself.
    return kind != engine::valuekind::kReversal && kind != engine::valuekind::kReversalUndo;
}

// Anyone who finds a card's chip and books disagreeing may lock it; the rest is the card manager's.
bool maySetState(MethodCall& c) { return c.args.value(3).toInt() == 1 || has(c, 323); }

// Free uses: adding 339, taking off 340.
bool mayChangeFreeUses(MethodCall& c) { return has(c, c.args.value(4).toInt() >= 0 ? 339 : 340); }

} // namespace

void registerMembersMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::GetMemberCard, f | FailsAsResult, getMemberCard);
    r.openToAll(disp::GetMemberCard, "a member card the till reads");
    r.add(disp::OpenMemberCard, f | FailsAsResult, openMemberCard);
    r.openToAll(disp::OpenMemberCard, "a member card the till reads");
    r.add(disp::VerifyCardPassword, f | FailsAsResult, verifyCardPassword);
    r.openToAll(disp::VerifyCardPassword, "checks a member card's password at the till");
    r.add(disp::ChangeCardPassword, f | Writes, changeCardPassword);
    r.openToAll(disp::ChangeCardPassword, "a card holder changes the card's password, which the method checks");
    r.add(disp::SetCardState, f | Writes, setCardState);
    r.add(disp::SaveMemberCard, f | Writes, saveMemberCard);
    r.add(disp::SaveMemberType, f | Writes, saveMemberType);
    r.add(disp::ChangeStoredValue, f | Writes, changeStoredValue);
    r.add(disp::MarkCardChipWritten, f | Writes, markCardChipWritten);
    r.openToAll(disp::MarkCardChipWritten, "the till marks a card's chip written");
    r.add(disp::ChangePoints, f | Writes, changePoints);
    r.add(disp::GetCardSpendLimit, f | FailsAsResult, getCardSpendLimit);
    r.openToAll(disp::GetCardSpendLimit, "a member card's spending limit at the till");
    r.add(disp::GetMemberWarePrice, f | FailsAsResult, getMemberWarePrice);
    r.openToAll(disp::GetMemberWarePrice, "a member's price of a ware at the till");
    r.add(disp::QueryPromotion, f | FailsAsResult, queryPromotion);
    r.openToAll(disp::QueryPromotion, "the promotions a bill row is priced by");
    r.add(disp::ChangeFreeUses, f | Writes, changeFreeUses);
    r.add(disp::ListPromotionPlans, f | FailsAsResult, listPromotionPlans);
    r.add(disp::ListPromotionLines, f | FailsAsResult, listPromotionLines);
    r.add(disp::SavePromotionPlan, f | Writes, savePromotionPlan);
    r.add(disp::QueryMemberStatistics, f | FailsAsResult, queryMemberStatistics);
    r.companyArgument(disp::QueryMemberStatistics, 1, CompanyUse::Read);
    r.add(disp::SavePromotionLine, f | Writes, savePromotionLine);
    r.add(disp::DeletePromotionPlan, f | Writes, deletePromotionPlan);
    r.add(disp::SetPromotionPlanStop, f | Writes, setPromotionPlanStop);
    for (const int d : {disp::ListPromotionPlans, disp::ListPromotionLines, disp::SavePromotionPlan, disp::SavePromotionLine,
                        disp::DeletePromotionPlan, disp::SetPromotionPlanStop})
        r.requireRight(d, 521, 1);
    r.requireRight(disp::SaveMemberCard, MethodRight{-1, 1, maySaveCard});
    r.requireRight(disp::SaveMemberType, 323, 1);
    r.requireRight(disp::QueryMemberStatistics, MethodRight{-1, 1, mayReadMemberStatistics});
    r.requireRight(disp::ChangeFreeUses, MethodRight{-1, 1, mayChangeFreeUses});
    r.requireRight(disp::ChangeStoredValue, MethodRight{-1, 1, mayChangeValue});
    r.requireRight(disp::SetCardState, MethodRight{-1, 1, maySetState});
    r.requireRight(disp::ChangePoints, 325, 1);
    // A reversed card bill gives back on its card what it took and earned.
    engine::setCardReversal([](Db& db, qint64 original, qint64 copy) { return engine::creditCardOnReversal(db, original, copy); });
    engine::setCardReversalUndo(
        [](Db& db, qint64 original, qint64 copy) { return engine::retakeCardOnReversalUndo(db, original, copy); });
}

} // namespace tarvo
