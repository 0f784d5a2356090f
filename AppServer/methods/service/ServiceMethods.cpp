// Customer contact: SMS sent by the server's GSM modem, internal messages between staff members,
// the call records of the caller-ID window, its options and its blacklist; the after-sale
// records (complaints, product problems, repairs).
#include "CustomerContact.h"
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "ServiceRecords.h"
#include "ServiceCall.h"
#include "BillStore.h"
#include "SmsModem.h"
#include "TarvoDb.h"
#include "args/MethodArgs.h"
#include "Packet.h"
#include <QDateTime>
#include <QDebug>
#include <cmath>

namespace tarvo {
namespace {

// Modules whose windows call these methods: the call log, the call statistics, the caller-ID
// settings and the blacklist.
constexpr int kCallLogModule = 486, kCallStatModule = 487, kCallConfigModule = 488, kBlackListModule = 489;

// The view right of one of the modules; a call without it answers the server's refusal (-10).
bool mayView(MethodCall& c, std::initializer_list<int> modules)
{
    for (int m : modules)
        if (engine::operatorHasRight(c.session.db(), actingOperator(c), m, 1))
            return true;
    c.session.prepare(wire::emptyPacket());
    c.setResult(disp::kNoRight);
    return false;
}

// A time argument: a date-time value, or its text.
QString timeArg(const MethodCall& c, int i)
{
    const QVariant& v = c.args.at(i);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return c.text(i);
}

SmsModem modemOf(const MethodCall& c)
{
    return SmsModem(c.session.config().smsModemDevice, c.session.config().smsModemTimeoutMs);
}

// SendSmsByServer (Mobiles, Text) → True when every number went. Mobiles holds one number or
// several separated by ",", ";" or line breaks.
void sendSmsByServer(MethodCall& c)
{
    QStringList numbers;
    for (const QString& n : c.text(0).split(QRegularExpression(QStringLiteral("[,;\\r\\n]+")), Qt::SkipEmptyParts))
        numbers << n.trimmed();
    QList<bool> sent;
    QString error;
    const bool ran = !numbers.isEmpty() && modemOf(c).send(numbers, c.text(1), &sent, &error);
    if (!error.isEmpty())
        qWarning().noquote() << "SendSmsByServer:" << error;
    c.ret = ran && !sent.contains(false);
}

// SendSmsListByServer (Numbers, Text, var Answer) → True when the modem took the list; Answer
// holds one line per line of Numbers (CR LF separated): "1" sent, "0" not.
void sendSmsListByServer(MethodCall& c)
{
    const QStringList numbers = c.text(0).split(QStringLiteral("\r\n"));
    QList<bool> sent;
    QString error;
    const bool ran = modemOf(c).send(numbers, c.text(1), &sent, &error);
    if (!error.isEmpty())
        qWarning().noquote() << "SendSmsListByServer:" << error;
    QStringList answer;
    for (bool s : sent)
        answer << (s ? QStringLiteral("1") : QStringLiteral("0"));
    c.set(2, ran ? answer.join(QStringLiteral("\r\n")) : QString());
    c.ret = ran;
}

// SendInternalMessage (OperatorID, CompanyID, SenderID, RecipientID, SendDate, BillType,
// ClientID, BillID, Kind, 5 labels, 5 texts, var Result): the new message's id; -1 for an
// unknown or deleted recipient, a sender other than the operator, a malformed date, an overlong text.
void sendInternalMessage(MethodCall& c)
{
    namespace A = args::SendInternalMessage;
    engine::InternalMessage m;
    m.company = c.text(A::CompanyID).trimmed();
    m.sender = c.text(A::SenderID).trimmed();
    m.recipient = c.text(A::RecipientID).trimmed();
    m.sendDate = timeArg(c, A::SendDate);
    m.billType = c.integer(A::BillType);
    m.clientId = c.text(A::ClientID).trimmed();
    m.billId = c.integer(A::BillID);
    m.kind = c.integer(A::Kind);
    for (int i = 0; i < 5; ++i) {
        m.labels << c.text(A::FirstLabel + i);
        m.texts << c.text(A::FirstText + i);
    }
    if (m.sender != actingOperator(c)) {
        c.setResult(-1);
        return;
    }
    c.setResult(engine::sendInternalMessage(c.session.db(), m));
}

// QueryPopupMessage (OperatorID, CompanyID, PersonID, var Result): the oldest unread message of
// the session's operator; Result the number of unread messages, -1 for none or another person.
void queryPopupMessage(MethodCall& c)
{
    const QString person = c.text(2).trimmed();
    if (person.isEmpty() || person != actingOperator(c)) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    int unread = 0;
    const QByteArray p = engine::oldestUnreadMessage(c.session.db(), person, &unread);
    c.session.prepare(unread > 0 ? p : wire::emptyPacket());
    c.setResult(unread > 0 ? unread : -1);
}

// SaveIncomingCall (OperatorID, CompanyID, Mode, RecordID, DateTimes, Telephone, Line,
// ClientID, LinkMan, Intend, Remark, PersonID, ClientType, var Result): "A" the new id.
void saveIncomingCall(MethodCall& c)
{
    namespace A = args::SaveIncomingCall;
    if (!mayView(c, {kCallLogModule}))
        return;
    engine::CallRecord r;
    r.company = c.text(A::CompanyID).trimmed();
    r.mode = c.text(A::Mode);
    r.id = c.integer(A::RecordID);
    r.time = timeArg(c, A::DateTimes);
    r.telephone = c.text(A::Telephone);
    r.line = c.text(A::Line);
    r.clientId = c.text(A::ClientID);
    r.linkMan = c.text(A::LinkMan);
    r.intend = c.text(A::Intend);
    r.remark = c.text(A::Remark);
    r.personId = c.text(A::PersonID).trimmed();
    if (r.personId.isEmpty())
        r.personId = actingOperator(c);
    r.clientType = c.integer(A::ClientType);
    c.setResult(engine::saveIncomingCall(c.session.db(), r));
}

// QueryIncomingCalls (OperatorID, CompanyID, Start, End, var Result): the calls in [Start, End).
void queryIncomingCalls(MethodCall& c)
{
    if (!mayView(c, {kCallLogModule}))
        return;
    int code = 0;
    const QByteArray p = engine::incomingCalls(c.session.db(), c.text(1), timeArg(c, 2), timeArg(c, 3), &code);
    c.session.prepare(code == 0 ? p : wire::emptyPacket());
    c.setResult(code);
}

// QueryIncomingCallStat (OperatorID, CompanyID, Kind "C"/"D", Start, End, var Result).
void queryIncomingCallStat(MethodCall& c)
{
    if (!mayView(c, {kCallStatModule}))
        return;
    int code = 0;
    const QByteArray p = engine::incomingCallStat(c.session.db(), c.text(1), c.text(2), timeArg(c, 3), timeArg(c, 4), &code);
    c.session.prepare(code == 0 ? p : wire::emptyPacket());
    c.setResult(code);
}

// QueryIncomingConfig (OperatorID, CompanyID, var Result): -1 when the company has no options row.
void queryIncomingConfig(MethodCall& c)
{
    if (!mayView(c, {kCallConfigModule, kCallLogModule}))
        return;
    int rows = 0;
    const QByteArray p = engine::incomingConfig(c.session.db(), c.text(1).trimmed(), &rows);
    c.session.prepare(rows > 0 ? p : wire::emptyPacket());
    c.setResult(rows > 0 ? 0 : -1);
}

// SaveIncomingConfig (OperatorID, CompanyID, IndexID, IncomingConfigID, AutoRecord, BlackList,
// Reserved, var Result): 0 saved.
void saveIncomingConfig(MethodCall& c)
{
    namespace A = args::SaveIncomingConfig;
    if (!mayView(c, {kCallConfigModule}))
        return;
    c.setResult(engine::saveIncomingConfig(c.session.db(), c.text(A::CompanyID).trimmed(), c.integer(A::IndexID),
                                           c.integer(A::IncomingConfigID), c.integer(A::AutoRecord), c.integer(A::BlackList)));
}

// QueryBlackList (OperatorID, CompanyID, var Result).
void queryBlackList(MethodCall& c)
{
    if (!mayView(c, {kBlackListModule}))
        return;
    int rows = 0;
    c.session.prepare(engine::blackList(c.session.db(), c.text(1).trimmed(), &rows));
    c.setResult(0);
}

// SaveBlackList (OperatorID, CompanyID, IndexID, Mode, ClientType, ClientID, Remark, var Result).
void saveBlackList(MethodCall& c)
{
    namespace A = args::SaveBlackList;
    if (!mayView(c, {kBlackListModule}))
        return;
    c.setResult(engine::saveBlackList(c.session.db(), c.text(A::CompanyID).trimmed(), c.integer(A::IndexID), c.text(A::Mode),
                                      c.integer(A::ClientType), c.text(A::ClientID), c.text(A::Remark)));
}

// The right module of a service record kind, as the menus check it; 0 for an unknown kind.
int serviceModuleOf(const QString& kind)
{
    const QString k = kind.trimmed().toUpper();
    return k == QLatin1String("C") ? 465 : k == QLatin1String("B") ? 466 : k == QLatin1String("S") ? 467 : 0;
}

// The view right of the kind's list; an unknown kind passes to the method, which refuses it.
bool mayUseServiceKind(MethodCall& c, int kindPos)
{
    const int module = serviceModuleOf(c.text(kindPos));
    return module == 0 || engine::operatorHasRight(c.session.db(), actingOperator(c), module, 1);
}
bool mayUseKindAt2(MethodCall& c) { return mayUseServiceKind(c, 2); }
bool mayUseKindOfSave(MethodCall& c) { return mayUseServiceKind(c, args::SaveServiceRecord::Kind); }
bool mayUseRepairs(MethodCall& c) { return engine::operatorHasRight(c.session.db(), actingOperator(c), 467, 1); }

// QueryServiceRecords (OperatorID, CompanyID, Kind, var Result): the kind's records; -1 an unknown kind.
void queryServiceRecords(MethodCall& c)
{
    int code = 0;
    const QByteArray p = engine::serviceRecords(c.session.db(), c.text(1), c.text(2), &code);
    c.session.prepare(code == 0 ? p : wire::emptyPacket());
    c.setResult(code);
}

// DeleteServiceRecord (OperatorID, CompanyID, Kind, IndexID, var Result).
void deleteServiceRecord(MethodCall& c)
{
    c.setResult(engine::deleteServiceRecord(c.session.db(), c.text(1), c.text(2), c.integer(3)));
}

// A number argument; text that is no number counts as malformed (NaN, refused by the caller).
double amountArg(const MethodCall& c, int i, bool* ok)
{
    const QVariant& v = c.args.at(i);
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return 0;
    bool good = false;
    const double d = v.toDouble(&good);
    if (!good || !std::isfinite(d))
        *ok = false;
    return good ? d : 0;
}

// SaveServiceRecord (22 values, var Result): the record's id.
void saveServiceRecord(MethodCall& c)
{
    namespace A = args::SaveServiceRecord;
    engine::ServiceRecord r;
    bool ok = true;
    r.company = c.text(A::CompanyID);
    r.kind = c.text(A::Kind);
    // The recording operator is the session's, whatever the call names.
    r.operatorId = actingOperator(c);
    r.mode = c.integer(A::Mode);
    r.id = c.integer(A::IndexID);
    r.serverBillId = c.integer(A::ServerBillID);
    r.codeName = c.text(A::CodeName);
    r.recordTime = timeArg(c, A::RecordTime);
    r.answerTime = timeArg(c, A::AnswerTime);
    r.overTime = timeArg(c, A::OverTime);
    r.clientId = c.text(A::ClientID);
    r.wareId = c.text(A::WareID);
    r.wareQty = amountArg(c, A::WareQty, &ok);
    r.wareDate = c.text(A::WareDate);
    r.wareSerial = c.text(A::WareSerial);
    r.trouble = c.text(A::Trouble);
    r.resolvent = c.text(A::Resolvent);
    r.opinion = c.text(A::Opinion);
    r.approve = c.text(A::Approve);
    r.memo = c.text(A::Memo);
    r.serviceRenId = c.text(A::ServiceRenID);
    c.setResult(ok ? engine::saveServiceRecord(c.session.db(), r) : -1);
}

// SaveAfterSaleRecord (42 values, var Result): the record's id; -4 a number another record holds.
void saveAfterSaleRecord(MethodCall& c)
{
    namespace A = args::SaveAfterSaleRecord;
    engine::RepairRecord r;
    bool ok = true;
    r.company = c.text(A::CompanyID);
    r.operatorId = actingOperator(c);
    r.mode = c.integer(A::Mode);
    r.id = c.integer(A::IndexID);
    static const std::pair<int, const char*> texts[] = {
        {A::Number, "Number"}, {A::MachineStatus, "MachineStatus"}, {A::SenderID, "SenderID"}, {A::SenderTel, "SenderTel"},
        {A::SendDate, "SendDate"}, {A::ClientName, "ClientName"}, {A::ClientTel, "ClientTel"}, {A::BuyDate, "BuyDate"},
        {A::WareID, "WareID"}, {A::WareType, "WareType"}, {A::SerialNo, "SerialNo"}, {A::TroubleDescribe, "TroubleDescribe"},
        {A::ReparieDevice, "ReparieDevice"}, {A::AddDescribe, "AddDescribe"}, {A::OwnerID, "OwnerID"}, {A::OwnerTel, "OwnerTel"},
        {A::ReceiverID, "ReceiverID"}, {A::CheckResult, "CheckResult"}, {A::NewSerialNo, "NewSerialNo"},
        {A::RepaireList, "RepaireList"}, {A::RepairerID, "RepairerID"}, {A::ChangeDevice, "ChangeDevice"},
        {A::RepairDate, "RepairDate"}, {A::User3ID, "User3ID"}, {A::Memo1, "Memo1"}, {A::GetMethod, "GetMethod"},
        {A::GetDate, "GetDate"}, {A::GetRemark, "GetRemark"}, {A::User4ID, "User4ID"}, {A::Memo2, "Memo2"}};
    for (const auto& [pos, column] : texts) {
        const bool date = QByteArray(column).endsWith("Date");
        r.texts.append({QString::fromLatin1(column), date ? timeArg(c, pos) : c.text(pos)});
    }
    for (int i = 0; i < 4; ++i)
        r.serviceTypes[i] = c.boolean(A::ServiceType1 + i);
    r.materialMoney = amountArg(c, A::MaterialMoney, &ok);
    r.manuallyMoney = amountArg(c, A::ManuallyMoney, &ok);
    r.sumTo = amountArg(c, A::SumTo, &ok);
    r.getMoney = amountArg(c, A::GetMoney, &ok);
    c.setResult(ok ? engine::saveRepairRecord(c.session.db(), r) : -1);
}

// The service bill's calls carry no operator: they act for the session's operator and company.
engine::BillActor serviceActor(const MethodCall& c)
{
    return {actingOperator(c), c.session.companyId(), c.session.key()};
}

// SaveServiceCallInfo (BillID, ServeRequire, ServeMethod, CustomerIdea, ServeMemo, var Result).
void saveServiceCallInfo(MethodCall& c)
{
    c.setResult(engine::saveServiceCallInfo(c.session.db(), serviceActor(c), c.integer(0), c.text(1), c.text(2), c.text(3), c.text(4)));
}

// OpenServiceRows (Mode, BillID, SellID, ServiceCount, ServiceDone, var Result).
void openServiceRows(MethodCall& c)
{
    c.setResult(engine::openServiceRows(c.session.db(), serviceActor(c), c.text(0), c.integer(1), c.integer(2), c.integer(3),
                                        c.integer(4)));
}

} // namespace

void registerServiceMethods(MethodRegistry& r)
{
    r.add(disp::SendSmsByServer, NeedsDatabase, sendSmsByServer);
    r.openToAll(disp::SendSmsByServer, "sends a message the form composed");
    r.add(disp::SendSmsListByServer, NeedsDatabase, sendSmsListByServer);
    r.openToAll(disp::SendSmsListByServer, "sends messages the form composed");
    r.add(disp::SendInternalMessage, NeedsDatabase | OperatorArg | Writes, sendInternalMessage);
    r.openToAll(disp::SendInternalMessage, "a message to another operator");
    r.add(disp::QueryPopupMessage, NeedsDatabase | OperatorArg | FailsAsResult, queryPopupMessage);
    r.openToAll(disp::QueryPopupMessage, "the operator's own messages");
    r.add(disp::SaveIncomingCall, NeedsDatabase | OperatorArg | Writes, saveIncomingCall);
    r.openToAll(disp::SaveIncomingCall, "the caller-ID device's log of a call");
    r.add(disp::QueryIncomingCalls, NeedsDatabase | OperatorArg | FailsAsResult, queryIncomingCalls);
    r.openToAll(disp::QueryIncomingCalls, "the call log the service desk shows");
    r.add(disp::QueryIncomingCallStat, NeedsDatabase | OperatorArg | FailsAsResult, queryIncomingCallStat);
    r.openToAll(disp::QueryIncomingCallStat, "the call statistics the service desk shows");
    r.add(disp::SaveIncomingConfig, NeedsDatabase | OperatorArg | Writes, saveIncomingConfig);
    r.openToAll(disp::SaveIncomingConfig, "the caller-ID device's settings of this desk");
    r.add(disp::QueryIncomingConfig, NeedsDatabase | OperatorArg | FailsAsResult, queryIncomingConfig);
    r.openToAll(disp::QueryIncomingConfig, "the caller-ID device's settings of this desk");
    r.add(disp::QueryBlackList, NeedsDatabase | OperatorArg | FailsAsResult, queryBlackList);
    r.openToAll(disp::QueryBlackList, "the blocked numbers the service desk shows");
    r.add(disp::SaveBlackList, NeedsDatabase | OperatorArg | Writes, saveBlackList);
    r.openToAll(disp::SaveBlackList, "the blocked numbers the service desk keeps");
    r.add(disp::QueryServiceRecords, NeedsDatabase | OperatorArg | FailsAsResult, queryServiceRecords);
    r.add(disp::DeleteServiceRecord, NeedsDatabase | OperatorArg | Writes, deleteServiceRecord);
    r.add(disp::SaveServiceRecord, NeedsDatabase | OperatorArg | Writes, saveServiceRecord);
    r.add(disp::SaveServiceCallInfo, NeedsDatabase | Writes, saveServiceCallInfo);
    r.openToAll(disp::SaveServiceCallInfo, "a service call the desk records");
    r.add(disp::OpenServiceRows, NeedsDatabase | Writes, openServiceRows);
    r.openToAll(disp::OpenServiceRows, "the service rows the desk shows");
    r.add(disp::SaveAfterSaleRecord, NeedsDatabase | OperatorArg | Writes, saveAfterSaleRecord);
    r.requireRight(disp::QueryServiceRecords, MethodRight{-1, 1, mayUseKindAt2});
    r.requireRight(disp::DeleteServiceRecord, MethodRight{-1, 1, mayUseKindAt2});
    r.requireRight(disp::SaveServiceRecord, MethodRight{-1, 1, mayUseKindOfSave});
    r.requireRight(disp::SaveAfterSaleRecord, MethodRight{-1, 1, mayUseRepairs});
}

} // namespace tarvo
