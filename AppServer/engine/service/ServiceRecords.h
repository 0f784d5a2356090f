#pragma once
// The service domain: after-sale records and customer contact (messages, calls, caller-ID).
//
// After-sale records kept on the server: complaint and feedback records (kind "C") and product
// problem records (kind "B") in tv_service_record, after-sale repair records (kind "S") in
// AAAAADL. Each belongs to the company that stored it; lists and deletes see the records of the
// given company and the companies under it.
//
// A save refuses with -1, writing nothing: a kind or mode it does not know, an id that names no
// record of the kind, a client, ware or staff id that names no record, a source bill that is no
// posted service-call bill, a malformed time or date, a record number over 40 characters and any
// other text over 256. A repair record number another record holds answers -4.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvo {
class Db;
}

namespace tarvo::engine {

constexpr int kServiceNumberTaken = -4;

struct ServiceRecord
{
    QString company, kind, operatorId;
    qint64 mode = 0, id = 0, serverBillId = 0;
    QString codeName, recordTime, answerTime, overTime, clientId, wareId;
    double wareQty = 0;
    QString wareDate, wareSerial, trouble, resolvent, opinion, approve, memo, serviceRenId;
};
int saveServiceRecord(Db& db, const ServiceRecord& r);

struct RepairRecord
{
    QString company, operatorId;
    qint64 mode = 0, id = 0;
    // The text columns of AAAAADL by name (Number, MachineStatus, SenderID, … GetRemark, User4ID, Memo2).
    QList<std::pair<QString, QString>> texts;
    bool serviceTypes[4] = {false, false, false, false};
    double materialMoney = 0, manuallyMoney = 0, sumTo = 0, getMoney = 0;
};
int saveRepairRecord(Db& db, const RepairRecord& r);

// The kind's records of the company with their names joined; *code -1 for an unknown kind.
QByteArray serviceRecords(Db& db, const QString& company, const QString& kind, int* code);
// 0 deleted; -1 no record of that id and kind in the company.
int deleteServiceRecord(Db& db, const QString& company, const QString& kind, qint64 id);

} // namespace tarvo::engine
