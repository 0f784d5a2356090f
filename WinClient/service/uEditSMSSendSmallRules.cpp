/*
 * Turns card events, phone lists and stored texts into the strings that the SMS window sends,
 * saves or colours rows by. The functions keep no state and depend on their arguments alone, so
 * they can be called in any order. Two pairs have to stay in step: the answer colouring counts on
 * the line order of the number list, and decoding undoes exactly what encoding writes.
 */
#include "uEditSMSSendSmallRules.h"

QString MemberCardEventName(int CardMode, int Event)
{
    switch (Event) {
    case 1: return CardMode == 2 ? QStringLiteral("储值消费") : QStringLiteral("积分消费");
    case 2: return QStringLiteral("充值");
    case 3: return QStringLiteral("取款");
    case 4: return QStringLiteral("发卡");
    case 5: return QStringLiteral("回收");
    case 6: return QStringLiteral("积分增加");
    case 7: return QStringLiteral("积分减少");
    default: return {};
    }
}

// An event outside 1 to 7 leaves the sentence empty, so the suffix alone comes back. The sentence
// for event 1 depends on the card: CardMode 2 reports the amount and money balance, other modes
// the points and points balance.
QString ComposeMemberCardText(int CardMode, int Event, const TMemberCardRow& Card, const QString& Time,
                              const QString& PointsAmount, const QString& Amount, const QString& GiftAmount,
                              bool HasGift, const QString& StoredSuffix)
{
    const QString name = MemberCardEventName(CardMode, Event);
    const QString gift = HasGift ? QStringLiteral(",赠送金额为[") + GiftAmount + QStringLiteral("]") : QString();
    // Text before the first "##" is dropped and the marks themselves stay in: "abc##xyz" gives
    // "##xyz". StripSmsMarks takes them out later.
    const qsizetype marks = StoredSuffix.indexOf(QStringLiteral("##"));
    const QString suffix = marks >= 0 ? StoredSuffix.mid(marks) : StoredSuffix;
    const auto head = [&](const QString& x) {
        return QStringLiteral("尊敬的[") + Card.HolderName + QStringLiteral("]：您的卡号为[") + Card.CardNo + QStringLiteral("]的会员卡于[")
            + Time + QStringLiteral("]发生[") + name + QStringLiteral("]，") + QStringLiteral("发生额为[") + x + QStringLiteral("]") + gift;
    };
    const QString thanks = QStringLiteral("，谢谢您的光临。");
    QString rest;
    if ((Event == 1 && CardMode == 2) || Event == 2 || Event == 3)
        rest = head(Amount) + QStringLiteral(",余额为[") + Card.BalanceMoney + QStringLiteral("]") + thanks;
    else if (Event == 1)
        rest = head(PointsAmount) + QStringLiteral(",本单积分[") + Card.IntegralSumTo + QStringLiteral("],剩余积分为[")
            + Card.IntegralSumValue + QStringLiteral("]") + thanks;
    else if (Event == 4)
        rest = QStringLiteral("尊敬的[") + Card.HolderName + QStringLiteral("]会员，欢迎您成为我公司尊贵的VIP客户，您的卡号是[") + Card.CardNo
            + QStringLiteral("]，本次充值金额为[") + Amount + QStringLiteral("],") + QStringLiteral("卡上余额为[") + Card.BalanceMoney
            + QStringLiteral("],祝您用卡愉快！");
    else if (Event == 5)
        rest = QStringLiteral("尊敬的[") + Card.HolderName + QStringLiteral("]会员，您的卡号为[") + Card.CardNo
            + QStringLiteral("]的VIP卡已经回收，谢谢！");
    else if (Event == 6 || Event == 7)
        rest = head(Amount) + QStringLiteral(",剩余积分为[") + Card.IntegralSumValue + QStringLiteral("]") + thanks;
    return rest + suffix;
}

QString StripSmsMarks(const QString& Text)
{
    QString t = Text;
    return t.remove(QStringLiteral("##"));
}

int PhoneColumnOf(const QStringList& Captions)
{
    int found = -1;
    // Column 0 is skipped, and a later match replaces an earlier one: captions "", "电话", "名称",
    // "移动电话" give 3.
    for (int c = 1; c < Captions.size(); ++c)
        if (Captions[c].contains(QStringLiteral("移动电话")) || Captions[c].contains(QStringLiteral("电话")))
            found = c;
    return found;
}

QString NumberListText(const QList<TListNumber>& Numbers)
{
    QString out;
    for (const TListNumber& n : Numbers)
        out += n.Number + QStringLiteral("\r\n");
    return out;
}

QList<QPair<int, QColor>> AnswerRowColours(const QList<TListNumber>& Numbers, const QString& Answer)
{
    QList<QPair<int, QColor>> out;
    // Splitting an empty answer would yield one empty line and colour the first row red, hence the
    // early return.
    if (Answer.isEmpty())
        return out;
    const QStringList lines = Answer.split(QStringLiteral("\r\n"));
    // Line i belongs to Numbers[i]. The answer's closing CR LF yields an extra empty line, which
    // the second bound drops.
    for (int i = 0; i < lines.size() && i < Numbers.size(); ++i) {
        bool ok = false;
        const int v = lines[i].trimmed().toInt(&ok);
        // $AAA0FC in the old colour order (blue, green, red bytes).
        out.append({Numbers[i].Row, ok && v == 1 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xFC, 0xA0, 0xAA)});
    }
    return out;
}

// Doubling the backslash keeps decoding unambiguous: a typed backslash followed by "n" is stored
// with two backslashes and does not come back as a line break.
QString EncodeStoredSmsText(const QString& Text)
{
    QString out;
    for (const QChar ch : Text) {
        if (ch == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (ch == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (ch == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += ch;
    }
    return out;
}

QString DecodeStoredSmsText(const QString& Value)
{
    QString out;
    for (qsizetype i = 0; i < Value.size(); ++i) {
        const QChar ch = Value[i];
        // An unknown escape or a lone backslash at the end is copied as it stands. A known one
        // consumes two characters, hence the extra step of i.
        if (ch == QLatin1Char('\\') && i + 1 < Value.size()) {
            const QChar n = Value[i + 1];
            if (n == QLatin1Char('\\') || n == QLatin1Char('r') || n == QLatin1Char('n')) {
                out += n == QLatin1Char('r') ? QChar(u'\r') : n == QLatin1Char('n') ? QChar(u'\n') : QChar(u'\\');
                ++i;
                continue;
            }
        }
        out += ch;
    }
    return out;
}
