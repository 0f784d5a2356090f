#pragma once
// Who is calling: the caller's number looked up among the clients (by telephone or mobile), then
// the CRM contacts, then earlier calls that named a client. The number enters the SQL only as a
// quoted literal.
#include <QString>

class TClientDataSet;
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
