/*
 * Builds the filters, SQL texts, stamps, numbers and row values behind the after-sale service
 * forms, without touching a widget or the server. The functions keep no state: each result follows
 * from the arguments, apart from the rounding helpers it calls. Ids and serials enter an SQL text
 * through lit, which doubles the quotes inside them. ComplexionSql is the largest piece: it puts
 * the condition made by ConditionText and the company prefix made by CompanyPattern into one
 * shared sub-query of sale bills.
 */
#include "uServiceRecordRules.h"
#include "uBasicInfoClient.h"
#include "uMathPublic.h"
#include <QRegularExpression>
#include <algorithm>

namespace servicerecords {

namespace {
// A text as an SQL literal: between single quotes, every quote inside doubled.
QString lit(const QString& Text) { return QLatin1Char('\'') + QuotedSqlText(Text) + QLatin1Char('\''); }
} // namespace

// The comparison is exact, so a lower-case kind counts as unknown and gets an empty caption.
QString KindCaption(const QString& Kind)
{
    if (Kind == QLatin1String("C"))
        return QStringLiteral("投诉反馈记录");
    if (Kind == QLatin1String("B"))
        return QStringLiteral("产品问题记录");
    if (Kind == QLatin1String("S"))
        return QStringLiteral("售后服务记录查询");
    return {};
}

// An unknown kind gives 0, which stands for no module.
int KindModule(const QString& Kind)
{
    return Kind == QLatin1String("C") ? 465 : Kind == QLatin1String("B") ? 466 : Kind == QLatin1String("S") ? 467 : 0;
}

// The blank id is tested first, so without an id no kind gets a field and the list stays
// unrestricted.
QString FilterFieldOf(const QString& Kind, const QString& ID)
{
    if (ID.trimmed().isEmpty())
        return {};
    if (Kind == QLatin1String("C"))
        return QStringLiteral("ClientID");
    if (Kind == QLatin1String("S"))
        return QStringLiteral("SenderID");
    return {};
}

// A record counts as solved once OverTime holds a text. Item 0 and any item other than 1 and 2 add
// no condition.
QString FinishFilter(const QString& Kind, int Item)
{
    if (Kind != QLatin1String("C") && Kind != QLatin1String("B"))
        return {};
    if (Item == 1)
        return QStringLiteral("OverTime <> ''");
    if (Item == 2)
        return QStringLiteral("OverTime = ''");
    return {};
}

// Kind "C", item 2, field "ClientID" and id " 00012 " give OverTime = '' AND ClientID = '00012'.
// With item 0 the id condition stands alone, and with neither part the result is empty, which
// means no filter.
QString ListFilter(const QString& Kind, int FinishItem, const QString& Field, const QString& ID)
{
    QString f = FinishFilter(Kind, FinishItem);
    if (!Field.isEmpty() && !ID.trimmed().isEmpty()) {
        // The AND is added only when a solved filter stands before it; otherwise the text would
        // begin with AND.
        if (!f.isEmpty())
            f += QStringLiteral(" AND ");
        f += Field + QStringLiteral(" = ") + lit(ID.trimmed());
    }
    return f;
}

// The whole text must match, so a value that merely contains the word TRUE is shown as it is.
QString CellText(const QString& Value)
{
    if (Value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("是");
    if (Value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("否");
    return Value;
}

QString TimeStamp(bool Checked, const QDate& Date, const QTime& Time)
{
    if (!Checked)
        return {};
    return Date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + Time.toString(QStringLiteral("hh:mm:ss"));
}

// In "2024-05-06 07:08:09" the time starts at index 11. A stamp holding just a date leaves an
// empty text there, which parses to an invalid QTime that the caller has to check.
QTime TimeOfStamp(const QString& Stamp)
{
    return QTime::fromString(Stamp.trimmed().mid(11, 8), QStringLiteral("hh:mm:ss"));
}

// The first ten characters are the date. An empty or shorter stamp does not fit the format and
// gives an invalid QDate.
QDate DateOfStamp(const QString& Stamp)
{
    return QDate::fromString(Stamp.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

bool Chosen(const QString& ID)
{
    const QString t = ID.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

// The numbers "WX000009", "wx12" and "A7" give a top of 12 and so "WX000013". Numbers of another
// shape are passed over, and a list without a match starts at "WX000001".
QString NextRepairNumber(const QStringList& Numbers)
{
    // At most 18 digits are accepted, because any such number fits in a qint64 and leaves room for
    // the one added below.
    static const QRegularExpression shape(QStringLiteral("^WX(\\d{1,18})$"), QRegularExpression::CaseInsensitiveOption);
    qint64 top = 0;
    for (const QString& n : Numbers) {
        const QRegularExpressionMatch m = shape.match(n.trimmed());
        if (m.hasMatch())
            top = std::max(top, m.captured(1).toLongLong());
    }
    // The padding fills up to six digits but does not cut: after WX999999 comes WX1000000.
    return QStringLiteral("WX") + QString::number(top + 1).rightJustified(6, QLatin1Char('0'));
}

QString FeeText(const QString& Text)
{
    return RoundToKindStr(3, StrToFloatDef0(Text.trimmed()));
}

// Each fee is rounded before the addition, so the total agrees with the two amounts on show. With
// two decimals, 1.004 and 1.004 give 1.00 + 1.00 = 2.00, where rounding just the sum would give
// 2.01.
QString FeeSum(const QString& Material, const QString& Manual)
{
    return RoundToKindStr(3, StrToFloatDef0(FeeText(Material)) + StrToFloatDef0(FeeText(Manual)));
}

QString RepairHint(const QString& Serial, int Count)
{
    if (Serial.trimmed().isEmpty())
        return {};
    return QStringLiteral("提示：此机已经维修过") + QString::number(Count) + QStringLiteral("次！");
}

QString SerialCountSql(const QString& Serial)
{
    return QStringLiteral("SELECT Count(*) AS Number From AAAAADL WHERE SerialNo = ") + lit(Serial);
}

QStringList ConditionItems()
{
    return {QStringLiteral("全部"), QStringLiteral("还有免费服务"), QStringLiteral("只达到免费期限"), QStringLiteral("只达到免费次数"),
            QStringLiteral("期限次数都达到")};
}

// The four conditions split the bills by two questions: are free services left, and does the term
// still run. A bill with 5 services, 5 done and a term not yet reached falls under ciCountOnly. An
// empty ServeTerm counts as expired, so it belongs to ciTermOnly or ciBoth. Each text begins with
// " and " because it is appended to an existing WHERE.
QString ConditionText(int Item, const QString& LoginDate)
{
    switch (Item) {
    case ciFreeLeft:
        return QStringLiteral(" and (ServeCount-ServeDone)>0 and ServeTerm<>'' and ServeTerm>='") + LoginDate + QStringLiteral("'");
    case ciTermOnly:
        return QStringLiteral(" and (ServeCount-ServeDone)>0 and (ServeTerm='' or ServeTerm<'") + LoginDate + QStringLiteral("')");
    case ciCountOnly:
        return QStringLiteral(" and (ServeCount-ServeDone)<=0 and  ServeTerm<>'' and ServeTerm>='") + LoginDate + QStringLiteral("'");
    case ciBoth:
        return QStringLiteral(" and (ServeCount-ServeDone)<=0 and (ServeTerm='' or ServeTerm<'") + LoginDate + QStringLiteral("')");
    default: return {};
    }
}

QString CompanyPattern(const QString& CompanyID)
{
    // The root company stands for all of them, as the empty choice does.
    const QString id = CompanyID.trimmed();
    // The callers append one more "%", so "00001" matches that company and the ids below it, and
    // an empty choice becomes "%%", which matches the same as "%".
    return id.isEmpty() || id == QLatin1String("00000") ? QStringLiteral("%") : id;
}

namespace {

// The posted sale bills of the company meeting the condition (bare column names of AAAAABG).
QString saleBills(const QString& Company, const QString& Condition)
{
    // Condition goes last in the WHERE clause, so it must be empty or begin with "and".
    return QStringLiteral("SELECT * FROM AAAAABG WHERE BillType=115 AND Draft=2 AND OldAbolish<>'T' AND CompanyID LIKE ")
        + lit(CompanyPattern(Company) + QLatin1Char('%')) + QLatin1Char(' ') + Condition;
}

} // namespace

// Modes 1 and 2 are tested by number, and any other mode gives the service-call query. That one
// takes the calls of all matching bills of a client when ClientID is filled, and otherwise the
// calls of the single bill SaleBillID.
QString ComplexionSql(int Mode, const QString& Condition, const QString& ClientID, const QString& SaleBillID, const QString& CompanyID)
{
    const QString company = lit(CompanyPattern(CompanyID) + QLatin1Char('%'));
    // The condition is applied inside the sub-query, where its bare column names are not
    // ambiguous, and the joins come outside. ResidualCount is cut at zero for each bill before
    // summing: bills with 5 of 3 and 2 of 4 services done give 0 + 2 = 2, not 0.
    if (Mode == 1)
        return QStringLiteral("SELECT A.ClientID, C.LongName, C.ServiceID AS AreaID, ISNULL(R.LongName, '') AS AreaName, "
                              "SUM(A.ServeCount) AS ServeCount, SUM(A.ServeDone) AS ServeDone, "
                              "SUM(CASE WHEN A.ServeCount-A.ServeDone>0 THEN A.ServeCount-A.ServeDone ELSE 0 END) AS ResidualCount, "
                              "SUM(A.ServeCharge) AS ServeCharge, SUM(A.SumServeCount) AS SumServeCount FROM (")
            + saleBills(CompanyID, Condition)
            + QStringLiteral(") A INNER JOIN AAAAABY C ON C.SelfID=A.ClientID LEFT JOIN AAAAADR R ON R.SelfID=C.ServiceID "
                             "GROUP BY A.ClientID, C.LongName, C.ServiceID, R.LongName ORDER BY A.ClientID");
    if (Mode == 2)
        return QStringLiteral("SELECT A.BillID, A.Number, A.ServeTerm, A.ServeCount, A.ServeDone, A.SumServeCount, A.ServeCharge FROM (")
            + saleBills(CompanyID, Condition + QStringLiteral(" and ClientID = ") + lit(ClientID.trimmed()))
            + QStringLiteral(") A ORDER BY A.Date, A.BillID");
    QString sells;
    if (!ClientID.trimmed().isEmpty())
        sells = QStringLiteral("L.SellID IN (SELECT BillID FROM (")
            + saleBills(CompanyID, Condition + QStringLiteral(" and ClientID = ") + lit(ClientID.trimmed())) + QStringLiteral(") B)");
    else
        sells = QStringLiteral("L.SellID = ") + QString::number(SaleBillID.trimmed().toLongLong());
    // One service call can have several detail rows for the chosen sale bills; DISTINCT brings it
    // back to one row.
    return QStringLiteral("SELECT DISTINCT S.BillID, S.Number, S.Date, S.ServeRequire, S.ServeMethod, S.CustomerIdea, S.ServeMemo, "
                          "S.SumTo AS Sumto FROM AAAAABG S INNER JOIN AAAAADT L ON L.ServiceID=S.BillID "
                          "WHERE S.BillType=179 AND S.Draft=2 AND S.OldAbolish<>'T' AND S.CompanyID LIKE ")
        + company + QStringLiteral(" AND ") + sells + QStringLiteral(" ORDER BY S.Date, S.BillID");
}

// Ids grow by five characters a level: "0000100002" has the parent "00001", and "00001" or
// anything shorter has "00000".
QString ParentOf(const QString& RecordID)
{
    const QString id = RecordID.trimmed();
    return id.size() <= 5 ? QStringLiteral("00000") : id.left(id.size() - 5);
}

QString ShortNameOf(const QString& LongName)
{
    // Characters, not bytes and not UTF-16 units: a character outside the BMP counts once.
    const QList<uint> cps = LongName.toUcs4();
    // The count is limited to the length, so a shorter name comes back whole and an empty one
    // stays empty.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), std::min<qsizetype>(4, cps.size()));
}

// The first failed check is the one returned. The name checks give the edit to focus; the amount
// checks leave Focus empty.
TCheck CheckCRMClient(const QString& LongName, const QString& ShortName, const QString& Receive, const QString& Payable)
{
    (void)ShortName;
    if (LongName.trimmed() == QStringLiteral("往来单位"))
        return {QStringLiteral("警告！"), QStringLiteral("全名不能为往来单位!"), QString(), QStringLiteral("LongNameEdit")};
    if (LongName.trimmed().isEmpty())
        return {QStringLiteral("警告！"), QStringLiteral("全名不能为空！"), QString(), QStringLiteral("LongNameEdit")};
    const double r = StrToFloatDef0(Receive.trimmed()), p = StrToFloatDef0(Payable.trimmed());
    if (r < 0 || p < 0)
        return {QStringLiteral("错误"), QStringLiteral("[应收款]和[应付款]不能为负数！"), QStringLiteral("stop"), QString()};
    // The small bound keeps a rounding remainder from counting as an amount: 100 against 0.000001
    // passes, 100 against 5 is refused.
    if (r > 0.00001 && p > 0.00001)
        return {QStringLiteral("错误"), QStringLiteral("[应收款]和[应付款]不能同时为非零值！"), QStringLiteral("stop"), QString()};
    return {};
}

// Code -10 is answered with no message here; the other codes use the texts of the client editor.
QString CRMResultText(int Code)
{
    return Code == -10 ? QString() : clientedit::SaveResultText(Code);
}

// Text is left untouched when the result is false.
bool CRMRowValue(const TCRMRow& Row, int Part, int Col, QString& Text)
{
    if (Part == 1) {
        switch (Col) {
        case 1:
        case 5: Text = QStringLiteral("0"); return true;
        // The level in the tree is the id length divided by five, so "0000100002" is on level 2.
        case 2: Text = QString::number(Row.NewID.size() / 5); return true;
        case 3: Text = Row.NewID; return true;
        case 4: Text = Row.ParentID; return true;
        default: return false;
        }
    }
    // The index in this array is the column number. Index 0 is unused and column 3 has no field,
    // so both hold null and are refused below; a new column must also raise the bound of 16.
    const QString* fields[] = {nullptr, &Row.CodeName, &Row.LongName, nullptr, &Row.ShortName, &Row.Telephone, &Row.MovePhone,
                               &Row.Faxes, &Row.Linkman, &Row.PostalCode, &Row.TaxNumber, &Row.BankAcount, &Row.Address,
                               &Row.AreaName, &Row.ReceiveSumTo, &Row.PayableSumTo, &Row.Memo};
    if (Col < 1 || Col > 16 || !fields[Col])
        return false;
    Text = *fields[Col];
    return true;
}

} // namespace servicerecords
