/*
 * Builds the SQL text, checks and argument lists for a service bill as pure functions, so callers
 * run the queries and keep the state. Opening a stored bill goes through the draft test, whose
 * answer picks the state and also decides which table the money lines come from. Before saving,
 * the entered rows are checked, totalled and reduced to one link per sale bill, then turned into
 * positional argument lists. Text values placed in SQL pass through q, while bill ids are
 * formatted from integers.
 */
#include "uServiceCallRules.h"
#include "uMathPublic.h"
#include <cmath>

namespace servicecall {

namespace {

// A text inside a quoted SQL literal: its quotes doubled.
QString q(const QString& Text) { return QString(Text).replace(QLatin1Char('\''), QStringLiteral("''")); }

QString type() { return QString::number(kBillType); }

} // namespace

// A draft stays editable and reads the draft rows; anything else is view only and reads the posted
// rows. Draft false also covers a bill the draft test did not find, so the caller must know that
// the id exists.
TState StoredState(bool Draft)
{
    return Draft ? TState{2, 'E', 'B'} : TState{3, 'I', 'D'};
}

// Same modes as a stored draft; only the number 1 tells that nothing has been saved yet.
TState NewState() { return TState{1, 'E', 'B'}; }

// The queries add their own %, so an empty company ends up as LIKE '%%', which matches any
// non-null company, and "00000" as LIKE '00000%%'. Another id, say "00001", becomes LIKE '00001%'
// and so also takes in ids that begin with it.
QString CompanyFilter(const QString& CompanyID)
{
    const QString c = CompanyID.trimmed();
    return c.isEmpty() || c == QLatin1String("00000") ? c + QLatin1Char('%') : c;
}

// A returned row means draft; no row means the bill is posted, of another type or absent.
QString DraftTestSql(qint64 BillID)
{
    return QStringLiteral("Select BillID from AAAAABG where Billtype=") + type() + QStringLiteral(" and draft=1 and BillID=")
           + QString::number(BillID);
}

// Left joins with isnull keep the bill readable when its client, person, branch or stock has no
// match: the name comes back as empty text instead of the whole row being lost.
QString HeaderSql(qint64 BillID)
{
    return QStringLiteral("Select A.*,isnull(C.Longname,'') as ClientName,isnull(P.LongName,'') as PersonName,isnull(B.LongName,'') as "
                          "BranchName,isnull(K.LongName,'') as StockName from AAAAABG A left join AAAAABY C on A.ClientID=C.SelfID  "
                          "left join AAAAADG P on A.PersonID=P.SelfID  left join AAAAABS B on A.BranchID=B.SelfID  left join AAAAAEO K "
                          "on A.StockID=K.SelfID where BillID=")
           + QString::number(BillID);
}

// Posted must agree with the state from StoredState, as it selects the table. The income account
// is left out by id, so its line is not read back among the entered ones. With an empty
// IncomeAccountID the test only drops lines whose account is blank or null.
QString AccountLinesSql(qint64 BillID, bool Posted, const QString& IncomeAccountID)
{
    return QStringLiteral("Select A.*,B.CodeName as ACodeName,B.LongName as ALongName From ") + (Posted ? QStringLiteral("AAAAAAN")
                                                                                                          : QStringLiteral("AAAAAAR"))
           + QStringLiteral(" A left join AAAAAMF() B on A.AccountID=B.SelfID  where Orientation = 1001 And AccountID<>'")
           + q(IncomeAccountID) + QStringLiteral("' and A.BillID=") + QString::number(BillID);
}

// Quantity and discount amount are negated, so a stored -2 is shown as 2. The join to the detail
// rows yields one row per ware, which repeats a linked bill that has several wares.
QString LinkedSaleBillsSql(qint64 BillID, const QString& Filter)
{
    return QStringLiteral("SELECT A.*, A.SumServeCount - A.ServiceDone AS ServeCharge, M.Number, M.BillType, W.CodeName, W.LongName, "
                          "W.BarCode, W.Standard, W.WareType, -D.Quantity as Quantity,  -d.DiscountSumTo as DiscountSumTo FROM AAAAADT A "
                          "INNER JOIN   AAAAABG M ON A.SellID = M.BillID INNER JOIN   AAAAABB D ON M.BillID = D.BillID INNER JOIN   "
                          "AAAAAFT W ON D.WareID = W.SelfID  where A.ServiceID=")
           + QString::number(BillID) + QStringLiteral(" AND M.CompanyID LIKE '") + q(Filter) + QStringLiteral("%' ");
}

// The remaining count is floored at zero: 2 allowed and 3 used gives 0, not -1. As in the linked
// list, a bill with three wares takes three rows, which SaleLinks later folds into one.
QString SaleBillListSql(const QString& ClientID, const QString& Filter, bool All, const QString& BusinessDate)
{
    QString s = QStringLiteral(
                    "SELECT M.BillID, M.Number, W.CodeName, W.LongName, W.BarCode, W.Standard, W.WareType, -D.Quantity as Quantity,  "
                    "-d.DiscountSumTo as DiscountSumTo,  ISNULL(M.ServeCount, 0) AS ServeCount, ISNULL(M.ServeDone, 0) AS ServeDone,   "
                    "CASE WHEN (isnull(M.Servecount, 0) - isnull(M.ServeDone, 0)) < 0 THEN 0   ELSE (isnull(M.Servecount, 0) - "
                    "isnull(M.ServeDone, 0)) END AS ResidualCount,   M.SumServeCount, M.ServeCharge FROM AAAAABG M INNER JOIN   "
                    "AAAAABB D ON M.BillID = D.BillID INNER JOIN   AAAAAFT W ON D.WareID = W.SelfID WHERE M.Draft = 2 AND "
                    "M.OldAbolish = 'F' AND M.BillType = 115 AND   M.ClientID = '")
                + q(ClientID) + QStringLiteral("' AND M.CompanyID LIKE '") + q(Filter) + QStringLiteral("%' ");
    // The term is compared with the business date as given, so both must be written in the same
    // form. A null or empty term drops the bill here, even if free services are left.
    if (!All)
        s += QStringLiteral(" and (isnull(M.Servecount,0)-isnull(M.ServeDone,0))>0 and M.ServeTerm<>'' and M.ServeTerm>='") + q(BusinessDate)
             + QLatin1Char('\'');
    return s;
}

// The inner join returns no row for a client without a matching service record; isnull only covers
// a matching record whose charge is null.
QString ClientChargeSql(const QString& ClientID)
{
    return QStringLiteral("select isnull(SvrCharge,0) as SvrCharge from AAAAABY A inner join AAAAADR B on A.ServiceID=B.SelfID Where "
                          "A.SelfID='")
           + q(ClientID) + QLatin1Char('\'');
}

// Previous takes the highest id below BillID and next the lowest above it: with posted bills 5, 8
// and 12, from 8 they give 5 and 12. An aggregate without grouping still returns one row when
// nothing matches, holding null, so the caller must test the value and not the row count. A
// Direction of 0 counts as next.
QString MoveSql(int Direction, qint64 BillID, const QString& Filter)
{
    const QString company = QStringLiteral(" AND CompanyID LIKE '") + q(Filter) + QStringLiteral("%'");
    if (Direction < 0 && BillID > 0)
        return QStringLiteral("Select Max(BillID) as BillID from AAAAABG where BillType=") + type() + QStringLiteral(" and Draft=2  and BillID<")
               + QString::number(BillID) + company;
    if (Direction < 0)
        return QStringLiteral("Select Max(BillID) as BillID from AAAAABG where BillType=") + type() + QStringLiteral(" and Draft=2 ") + company;
    if (BillID <= 0)
        return QString();
    return QStringLiteral("Select Min(BillID) as BillID from AAAAABG where BillType=") + type() + QStringLiteral(" and Draft=2 and BillID>")
           + QString::number(BillID) + company;
}

// Finds posted bills only, by the exact number as passed; the number is not trimmed here.
QString OpenByNumberSql(const QString& Number, const QString& Filter)
{
    return QStringLiteral("Select BillID from AAAAABG where BillType=") + type() + QStringLiteral(" and Draft=2 and Number='") + q(Number)
           + QStringLiteral("' AND CompanyID LIKE '") + q(Filter) + QStringLiteral("%' ");
}

// The limit is tested after rounding, so a small entry that rounds to zero leaves the cell empty.
// Negative amounts come back empty too: "5-8" gives -3 and hence no text.
QString AmountCellText(const QString& Typed)
{
    bool ok = false;
    const double v = CalcExpression(Typed.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return QString();
    // Amounts take the amount decimals.
    const double r = RoundToKind(3, v);
    return r >= 0.00001 ? RoundToKindStr(3, r) : QString();
}

// The finite test comes first so that infinity or NaN never reaches the integer cast, and the 1e15
// bound keeps the value well inside qint64.
QString CountText(double Count)
{
    // Counts are whole numbers: written as such, which is also much cheaper than a real's text.
    if (std::isfinite(Count) && Count == std::trunc(Count) && std::abs(Count) < 1e15)
        return WholeText(qint64(Count));
    return QString::number(Count);
}

// The sum is rounded after each addition, which stops binary fractions from building up over many
// lines. HasLines is separate from the total because lines of 5 and -5 count as entered yet add up
// to 0.
TMoneyTotal MoneyTotal(const QList<TAccountLine>& Lines)
{
    TMoneyTotal t;
    for (const TAccountLine& l : Lines) {
        if (l.AccountID.trimmed().isEmpty() || l.Amount.trimmed().isEmpty())
            continue;
        t.Total = RoundToKind(3, t.Total + StrToFloatDef0(l.Amount));
        t.HasLines = true;
    }
    return t;
}

// Only rows that pass the first test update the last number, so an unchosen row between two chosen
// ones of the same bill does not split it. Numbers A, A, B give two links, but A, B, A would give
// three, which is why a bill's rows must stay adjacent. The first chosen row supplies the counts.
QList<TSaleLink> SaleLinks(const QList<TSaleRow>& Rows)
{
    QList<TSaleLink> out;
    QString last;
    for (const TSaleRow& r : Rows) {
        if (!r.Chosen || r.Number.trimmed().isEmpty() || r.SellID.trimmed().isEmpty())
            continue;
        const bool repeat = r.Number == last;
        last = r.Number;
        if (repeat)
            continue;
        out << TSaleLink{r.SellID.trimmed().toLongLong(), StrToIntDef0(r.Allowed), StrToIntDef0(r.Used), StrToIntDef0(r.Total)};
    }
    return out;
}

// Stops at the first failure, so the caller shows one message and focuses one control; an empty
// result means the bill passes.
TRefusal CheckServiceCall(const THead& Head, const QList<TAccountLine>& Lines)
{
    if (Head.ClientID.trimmed().isEmpty())
        return {QStringLiteral("必须输入客户!"), QStringLiteral("tx_Client")};
    if (Head.PersonID.trimmed().isEmpty())
        return {QStringLiteral("必须输入经手人!"), QStringLiteral("tx_Person")};
    if (Head.StockID.trimmed().isEmpty())
        return {QStringLiteral("必须输入领料仓库！"), QStringLiteral("stock_edit")};
    if (Head.BranchID.trimmed().isEmpty())
        return {QStringLiteral("必须输入部门!"), QStringLiteral("tx_Branch")};
    // Any text in the amount counts here, even "0". The reverse case, an account without an
    // amount, passes and is simply skipped by MoneyTotal.
    for (const TAccountLine& l : Lines)
        if (!l.Amount.trimmed().isEmpty() && l.AccountID.trimmed().isEmpty())
            return {QStringLiteral("表格中的数据无效！"), QStringLiteral("MainGrid")};
    return {};
}

// The list is positional: a value added, dropped or moved shifts everything after it. OperatorID
// is sent twice on purpose of position, first and eighteenth, and Total is rounded to the amount
// decimals while CardBalance goes as it is. Posting sends 3 and a draft 1, whereas the queries
// above select posted bills with Draft=2, so the two codings must not be mixed. The closing -9
// fills the result slot.
QVariantList MasterArgs(const TMaster& M)
{
    QVariantList a;
    a.reserve(54);
    a << M.OperatorID << M.CompanyID << M.ReplaceID << M.Date << M.Number << 0 << kBillType << M.Summary << QString() << M.ClientID
      << M.PersonID << M.StockID << QString() << QStringLiteral("1") << QString() << 0 << QString() << M.OperatorID << (M.Post ? 3 : 1)
      << QStringLiteral("F") << 0 << 0 << QString() << 0 << M.BranchID << 0 << false << false << 0 << M.CardBalance << QString()
      << QString() << QString() << 0 << RoundToKind(3, M.Total) << QString() << 0 << QString() << 0 << 0 << 0 << 0 << 0 << 0 << 0
      << 0 << 0 << QString() << QString() << 0 << M.ShopID << M.NumberPrefix << QString() << -9;
    return a;
}

// Both amount fields get the same figure, as a money line has no discount. Operator, company,
// bill, date and the post flag keep their defaults, so the caller must fill them before RowArgs.
TRow MoneyRow(int Orientation, const QString& AccountID, double Amount, const QString& Memo)
{
    TRow r;
    r.Orientation = Orientation;
    r.AccountID = AccountID;
    r.SumTo = r.DiscountSumTo = Amount;
    r.Memo = Memo;
    r.UnitRate = 1;
    r.WareNumber = 0;
    return r;
}

// Positional like MasterArgs, with StockID filling two neighbouring places. Rounding kind 1 goes
// with quantities, 2 with prices and 3 with amounts; UnitRate and the ticket and figure values are
// sent unrounded. Serial numbers are cut to their first 10000 characters, so longer text loses its
// end. The last two -9 values hold the places of the detail id and the result.
QVariantList RowArgs(const TRow& R)
{
    QVariantList a;
    a.reserve(68);
    a << R.OperatorID << R.CompanyID << R.BillID << R.AccountID << R.ClientID << R.PersonID << R.StockID << R.StockID << R.WareID
      << R.PositionID << QString() << RoundToKind(1, R.Quantity) << RoundToKind(6, R.ReferRate) << RoundToKind(1, R.ReferQuantity)
      << RoundToKind(4, R.Discount) << RoundToKind(2, R.DiscountPrice) << RoundToKind(3, R.CostSumTo) << RoundToKind(2, R.CostPrice)
      << R.BlockNumber << R.WareNumber << RoundToKind(2, R.Price) << RoundToKind(3, R.SumTo) << R.ProduceDate << R.OverdueDate
      << R.GermNumber << R.InspectNO << RoundToKind(2, R.TaxPrice) << RoundToKind(3, R.TaxAtion) << R.Memo << R.Date << R.Orientation
      << 0 << RoundToKind(3, R.TaxSumTo) << RoundToKind(5, R.Tax) << RoundToKind(3, R.DiscountSumTo) << R.SerialNumbers.left(10000)
      << (R.Post ? 3 : 1) << kBillType << R.CostingMode << R.UnitNo << R.UnitID << R.UnitRate << 0 << 0 << 0 << 0 << 0 << 0 << 0
      << R.TicketQuantity << R.TicketPrice << R.TicketAmount << R.Figure1 << R.Figure2 << R.Figure3 << R.Figure4 << R.Custom1
      << R.Custom2 << R.BranchID << 0 << R.IsGift << 0 << 0 << 0 << 0 << 0 << -9 << -9;
    return a;
}

} // namespace servicecall
