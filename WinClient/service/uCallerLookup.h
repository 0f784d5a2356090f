#pragma once
// Who is calling: the caller's number looked up among the clients (by telephone or mobile), then
// the CRM contacts, then earlier calls that named a client. The number enters the SQL only as a
// quoted literal.
#include <QString>

class TClientDataSet;
class TfrmBaseQueryForm;
struct TPickedRecord;

struct TCallerClient
{
    bool Found = false;
    QString ClientID, LinkMan, ClientName;
    int ClientType = 0; // 0 unknown, 1 client, 2 CRM contact
};

// A blank number is never looked up; a failed look-up counts as an unknown caller.
TCallerClient FindCallerClient(const QString& Number, TClientDataSet* DataSet);

// The three look-up texts, in the order they are tried.
QString CallerLookupSql(int Step, const QString& Number);

// The master-data picker for a client (kind 'B') or a CRM contact ('C'), or for a staff member
// ('E'): mode '0', options 1. False when nothing was chosen.
bool PickRecordOfKind(QChar Kind, TPickedRecord& Picked);

// The caller's client row with its area, store and position names: from the clients (type 1) or
// the CRM contacts (type 2); the id enters the SQL only as a quoted literal. Empty for any other type.
QString CallerClientDataSql(int ClientType, const QString& ClientID);
// The kind name of a client row's isClient: 0 "一般单位", 1 "客　户", 2 "供应商", 3 "自营店",
// 4 "加盟店", 5 "商场专柜"; empty for any other value.
QString ClientKindName(int IsClient);

// The company chosen in a query form's company list, else the session's.
QString ChosenCompany(const TfrmBaseQueryForm& Form);
