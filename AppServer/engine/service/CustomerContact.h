#pragma once
// Customer contact kept on the server: internal messages between staff members, incoming
// telephone calls, the caller-ID options of a company and the caller-ID blacklist.
//
// Every write refuses, with -1 and nothing changed, a mode or client type it does not know, a
// client missing from its type's table, an id that names no row, a time that is not a date (and
// time) and a text longer than its column holds; -4 is a client listed twice in the blacklist.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvo {
class Db;
}

namespace tarvo::engine {

// A time as the client sends it ("YYYY-MM-DD", "YYYY-MM-DD hh:mm" or "YYYY-MM-DD hh:mm:ss", a
// "T" allowed for the space) in the stored form "YYYY-MM-DD hh:mm:ss"; empty when malformed.
QString normalisedTime(const QString& text);

struct InternalMessage
{
    QString company, sender, recipient, sendDate, clientId;
    qint64 billType = 0, billId = 0, kind = 0;
    QStringList labels, texts; // five each
};
// Stores a message; the new id, or -1 (unknown or deleted recipient, malformed time, overlong text).
int sendInternalMessage(Db& db, const InternalMessage& m);
// The oldest unread message of a person with the sender's name (SoPersonName); *unread gets
// the number of the person's unread messages.
QByteArray oldestUnreadMessage(Db& db, const QString& person, int* unread);

struct CallRecord
{
    QString company, mode; // mode "A" add, "M" change, "D" delete
    qint64 id = 0;
    QString time, telephone, line, clientId, linkMan, intend, remark, personId;
    qint64 clientType = 0; // 0 unknown, 1 AAAAABY, 2 AAAAACG
};
// "A": the new record's id; "M", "D": 0; -1 refused.
int saveIncomingCall(Db& db, const CallRecord& r);
// Calls of a company in [start, end), newest first, with client and staff names. *code gets 0,
// or -1 for a malformed time (and the packet is empty).
QByteArray incomingCalls(Db& db, const QString& company, const QString& start, const QString& end, int* code);
// Counts of calls in [start, end): kind "C" per client (ClientType, ClientName, IncomingCount),
// "D" per day (DateTimes, IncomingCount). *code: 0, or -1 for a bad kind or time.
QByteArray incomingCallStat(Db& db, const QString& company, const QString& kind, const QString& start,
                            const QString& end, int* code);

// The company's caller-ID options row (IndexID, IncomingConfigID, AutoRecord, AAAAABR); *rows
// gets 0 when none is stored.
QByteArray incomingConfig(Db& db, const QString& company, int* rows);
// Stores the company's options (one row per company, whatever IndexID says); 0, or -1 for an
// IndexID that names another company's row or none.
int saveIncomingConfig(Db& db, const QString& company, qint64 indexId, qint64 configId, qint64 autoRecord,
                       qint64 blacklist);

// The blacklist of a company and the companies under it (all for "00000"): IndexID, TypeName, ClientType, ClientName, ClientID, Remark.
QByteArray blackList(Db& db, const QString& company, int* rows);
// Mode "A" adds, "M" changes the remark, "D" deletes; 0 done, -1 refused, -4 already listed.
int saveBlackList(Db& db, const QString& company, qint64 indexId, const QString& mode, qint64 clientType,
                  const QString& clientId, const QString& remark);

} // namespace tarvo::engine
