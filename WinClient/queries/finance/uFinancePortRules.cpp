/*
 * Supplies the decisions and SQL text for mapping business subjects to finance subjects. The
 * functions keep no state: they take the values of a row or dialog and return a display text, an
 * action, a refusal or a statement that the caller has to run. Ids put into statements go through
 * services::Lit.
 */
#include "uFinancePortRules.h"
#include "uServiceCalls.h"
#include <algorithm>

// 10 subjects give 30 rows, 28 still give 30, and 29 give 31.
int FinancePortGridRows(int Subjects) { return std::max(30, Subjects + 2); }

QString FinancePortSubjectText(const QString& LongName, int NodeIndex)
{
    // The level is clamped first, so 0 or less indents nothing, level 3 gives 10 blanks and level
    // 9 is held at 20.
    return QString(5 * (std::clamp(NodeIndex, 1, 5) - 1), QLatin1Char(' ')) + LongName;
}

TMappingAction FinancePortSetAction(const QString& NodeSum)
{
    // A row below the last subject has no count: it is refused like a group.
    return NodeSum == QLatin1String("0") ? TMappingAction::Write : TMappingAction::Refuse;
}

TMappingAction FinancePortClearAction(const QString& SelfID, const QString& NodeSum)
{
    // Unlike setting, clearing on a row without an id is silently ignored. This test has to come
    // first, because such a row's count isn't "0" and would be refused.
    if (SelfID.trimmed().isEmpty())
        return TMappingAction::Nothing;
    return NodeSum == QLatin1String("0") ? TMappingAction::Write : TMappingAction::Refuse;
}

QString FinancePortSubjectsSQL()
{
    return QStringLiteral(" SELECT SelfID, LongName, NodeIndex, NodeSum, CWAccountID,   (SELECT LongName FROM AAAAAGE           WHERE "
                          "SelfID = A.CWAccountID) AS cwFullName,   (SELECT CodeName FROM AAAAAGE           WHERE SelfID = "
                          "A.CWAccountID) AS cwUserCode  FROM AAAAAAC A WHERE (SelfID <> '00000')");
}

QString FinancePortMappingSQL(const QString& SelfID, const QString& CWAccountID)
{
    return QStringLiteral("UPDATE AAAAAAC SET CWAccountID = ") + services::Lit(CWAccountID) + QStringLiteral(" WHERE SelfID = ") +
           services::Lit(SelfID);
}

QString FinancePortSwitchSQL(bool On)
{
    return QStringLiteral("UPDATE AAAAAFQ SET STATS = ") + (On ? QLatin1Char('1') : QLatin1Char('0')) +
           QStringLiteral(" WHERE ([Order] = 90)");
}

// A blank value isn't "0", so it shows as "-".
QString AccountLinkDirectionText(const QString& Value) { return Value.trimmed() == QLatin1String("0") ? QStringLiteral("+") : QStringLiteral("-"); }

QString AccountLinkSaveRefusal(const QString& BillType, const QString& AccountID, const QString& CWAccountID, int& Field)
{
    const QString* ids[3] = {&BillType, &AccountID, &CWAccountID};
    static const char* const texts[3] = {"单据类型不能为空!", "业务科目不能为空!", "财务科目不能为空"};
    // The fields are tested in dialog order and the first blank one wins: with the type filled and
    // both subjects blank, Field becomes 1. Field is -1 when nothing is refused.
    for (int i = 0; i < 3; ++i)
        if (ids[i]->trimmed().isEmpty()) {
            Field = i;
            return QString::fromUtf8(texts[i]);
        }
    Field = -1;
    return QString();
}

QString AccountLinkDeleteSQL(const QString& BillType, const QString& AccountID)
{
    return QStringLiteral("DELETE FROM AAAAAAE WHERE BillType = ") + services::Lit(BillType) + QStringLiteral(" AND AccountID = ") +
           services::Lit(AccountID);
}
