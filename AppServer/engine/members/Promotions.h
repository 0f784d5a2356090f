// Promotion plans (AAAAAFM with their lines in AAAAAFL) and the look-up that prices and gifts a
// bill row by them. Where plans overlap, the latest plan (the highest PlanID) wins; within a plan
// a ware's own line wins over its class's.
#pragma once
#include "TarvoDb.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tarvo::engine {

struct PromotionAnswer
{
    int code = -1; // 0 found, -1 none
    double v1 = 0, v2 = 0, v3 = 0;
    QString line;
};
// Kind 'P' a price (v1 sale price, v2 retail price, v3 discount), 'G' the gift quantity for
// quantity (v1), 'S' the money back for a bill of quantity (v1) and its threshold (v2); at now.
PromotionAnswer queryPromotion(Db& db, const QString& kind, const QString& store, const QString& ware,
                               const QString& client, double quantity, const QDateTime& now);

// The look-up's statement for a ware id of `ids` tree levels: binds kind, store, client, day, day,
// time, time, the ware's id and its classes' ids (longest first), and the ware's id again.
QString promotionWareSql(qsizetype ids);

struct PromotionPlanData
{
    qint64 planId = 0; // 0 a new plan
    QString name, kind, storeIds, clientId, beginDate, endDate, beginTime, endTime, memo;
    bool stop = false, isTemplate = false;
};
struct PromotionLineData
{
    QString wareId;
    bool isClass = false;
    double salePrice = 0, retailPrice = 0, discount = 0, buy = 0, gift = 0, spend = 0, back = 0;
};

namespace promotion {
constexpr int kOk = 0;
constexpr int kRefused = -1; // bad input: the message says why, nothing stored
constexpr int kNoPlan = -3;
} // namespace promotion

// Stores the plan's master (a new one when planId is 0) and drops its lines: the lines follow one
// by one in the same save group. Answers the plan's id, or a code of promotion:: with *message.
qint64 savePromotionPlan(Db& db, const QString& operatorId, const PromotionPlanData& plan, const QDateTime& now,
                         QString* message);
// One line of a stored plan, checked against the plan's kind.
int savePromotionLine(Db& db, qint64 planId, int lineNo, const PromotionLineData& line, QString* message);
int deletePromotionPlan(Db& db, qint64 planId);
int setPromotionPlanStop(Db& db, qint64 planId, bool stop);
// The plans (or the templates) with their line count, and the lines of one plan, as packets.
QByteArray promotionPlans(Db& db, bool templates, int* rows);
QByteArray promotionLines(Db& db, qint64 planId, int* rows);

} // namespace tarvo::engine
