#pragma once
// The rules of the SMS send window, without widgets: member-card event texts, the "##" marks,
// the phone column and the number list of a list send, the answer's row colours, and stored
// texts that keep their line breaks in a one-line settings value.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The event's name: 1 "储值消费" (stored-value card, CardMode 2) or "积分消费", 2 "充值", 3 "取款",
// 4 "发卡", 5 "回收", 6 "积分增加", 7 "积分减少"; empty for any other.
QString MemberCardEventName(int CardMode, int Event);

struct TMemberCardRow
{
    QString CardNo, HolderTel, HolderName, BalanceMoney, IntegralSumTo, IntegralSumValue;
};

// The composed text of a card event: the event's sentence and the stored suffix (its part from
// the first "##" on, or all of it without marks). Amounts are given already rounded as text.
QString ComposeMemberCardText(int CardMode, int Event, const TMemberCardRow& Card, const QString& Time,
                              const QString& PointsAmount, const QString& Amount, const QString& GiftAmount,
                              bool HasGift, const QString& StoredSuffix);

// The text as sent: every "##" removed.
QString StripSmsMarks(const QString& Text);

// The last of columns 1 … count − 1 whose caption holds "移动电话" or "电话"; -1 for none.
int PhoneColumnOf(const QStringList& Captions);

struct TListNumber
{
    int Row;
    QString Number;
};
// The list as the server takes it: each number followed by CR LF.
QString NumberListText(const QList<TListNumber>& Numbers);
// Per listed row the colour its answer line gives: white for "1", light red otherwise; rows
// without an answer line keep theirs (left out).
QList<QPair<int, QColor>> AnswerRowColours(const QList<TListNumber>& Numbers, const QString& Answer);

// A stored text as one settings value and back: "\" doubled, CR as "\r", LF as "\n".
QString EncodeStoredSmsText(const QString& Text);
QString DecodeStoredSmsText(const QString& Value);
