/*
 * Finds out who a telephone number belongs to and builds the SQL for it. FindCallerClient runs the
 * texts of CallerLookupSql in the order 1, 2, 3 on the dataset it is given and stops at the first
 * that yields a row, so an earlier source wins over a later one. The remaining functions serve the
 * windows around a call: the client's full row, the name of its kind, a record picker and the
 * company to work for.
 */
#include "uCallerLookup.h"
#include "ClientDataSet.h"
#include "uBaseQueryForm.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"

QString CallerLookupSql(int Step, const QString& Number)
{
    const QString n = services::Lit(Number);
    switch (Step) {
    case 1:
        // CharIndex finds the number anywhere in the stored text, so 5551234 matches
        // "010-5551234". Step 3 compares for equality instead.
        return QStringLiteral("SELECT TOP 1 SelfID, LinkMan, LongName AS ClientName FROM AAAAABY WHERE CharIndex(") + n
            + QStringLiteral(", Telephone)>0 OR CharIndex(") + n + QStringLiteral(", MovePhone) > 0");
    case 2:
        return QStringLiteral("SELECT TOP 1 SelfID, LinkMan, LongName As ClientName FROM AAAAACG WHERE CharIndex(") + n
            + QStringLiteral(", Telephone)>0 OR CharIndex(") + n + QStringLiteral(", MovePhone) > 0");
    default:
        // The type stored with the earlier call decides which joined table gives the name; ISNULL
        // turns a missing name into an empty one.
        return QStringLiteral("SELECT TOP 1 A.ClientID, ISNULL(A.LinkMan,'') AS LinkMan, ClientType, ISNULL(CASE ClientType WHEN 0 THEN '' "
                              "WHEN 1 THEN B.LongName WHEN 2 THEN C.LongName END,'') AS ClientName FROM AAAAACO A LEFT JOIN AAAAABY B "
                              "ON A.ClientID = B.SelfID LEFT JOIN AAAAACG C ON A.ClientID = C.SelfID WHERE (A.Telephone = ")
            + n + QStringLiteral(") AND (ClientID <> '')");
    }
}

QString CallerClientDataSql(int ClientType, const QString& ClientID)
{
    const QString id = services::Lit(ClientID);
    if (ClientType == 1)
        return QStringLiteral("SELECT A.*, ISNULL(B.[LongName],'') AS [AreaName], ISNULL(D.[LongName],'') AS [StockName], "
                              "ISNULL(E.[LongName],'') AS PositionName FROM AAAAABY A LEFT JOIN AAAAAAJ B ON A.[AreaID]=B.[SelfID] "
                              "LEFT JOIN AAAAAEO D ON A.[StockID]=D.[SelfID] LEFT JOIN AAAAADI E ON A.[PositionID]=E.[SelfID] "
                              "WHERE A.SelfID = ")
            + id;
    // A contact has no store or position here, so both come back as a single space and the result
    // offers the same name columns as for type 1.
    if (ClientType == 2)
        return QStringLiteral("SELECT A.*, ISNULL(B.[LongName],' ') AS [AreaName], ' ' AS [StockName], ' ' AS PositionName FROM "
                              "AAAAACG A LEFT JOIN AAAAAAJ B ON A.[AreaID]=B.[SelfID]  WHERE A.SelfID = ")
            + id;
    return QString();
}

QString ClientKindName(int IsClient)
{
    static const char* const names[] = {"一般单位", "客　户", "供应商", "自营店", "加盟店", "商场专柜"};
    // The range test keeps the index inside the six names: 5 is the last valid value, 6 gives an
    // empty text.
    return IsClient >= 0 && IsClient < 6 ? QString::fromUtf8(names[IsClient]) : QString();
}

TCallerClient FindCallerClient(const QString& Number, TClientDataSet* DataSet)
{
    TCallerClient out;
    if (Number.trimmed().isEmpty())
        return out;
    for (int step = 1; step <= 3; ++step) {
        // An error and an empty result are treated alike: the next step is tried, so one failing
        // query does not end the search.
        if (services::ExecSQLInto(DataSet, CallerLookupSql(step, Number)) != 0 || !DataSet->Active() || DataSet->RecordCount() == 0)
            continue;
        out.Found = true;
        out.ClientID = DataSet->FieldByName(step < 3 ? QStringLiteral("SelfID") : QStringLiteral("ClientID"))->AsString();
        out.LinkMan = DataSet->FieldByName(QStringLiteral("LinkMan"))->AsString();
        out.ClientName = DataSet->FieldByName(QStringLiteral("ClientName"))->AsString();
        // Steps 1 and 2 double as the client types 1 and 2; step 3 reads the type from the row, as
        // it may name either.
        out.ClientType = step < 3 ? step : DataSet->FieldByName(QStringLiteral("ClientType"))->AsInteger();
        DataSet->Close();
        return out;
    }
    return out;
}

bool PickRecordOfKind(QChar Kind, TPickedRecord& Picked)
{
    QList<TPickedRecord> picked;
    TPickRequest r;
    r.Kind = Kind;
    r.Mode = QLatin1Char('0');
    r.Options = 1;
    // Picked is written only after a choice, so the caller's record stays as it was on cancel or
    // when no picker is installed.
    if (!SelectBasicProc || !SelectBasicProc(r, picked) || picked.isEmpty())
        return false;
    Picked = picked.first();
    return true;
}

QString ChosenCompany(const TfrmBaseQueryForm& Form)
{
    QString company;
    Form.GetCompanyID(company);
    // A company of blanks alone counts as none; the leading :: reaches the session function rather
    // than the form's method of the same name.
    return company.trimmed().isEmpty() ? ::GetCompanyID() : company;
}
