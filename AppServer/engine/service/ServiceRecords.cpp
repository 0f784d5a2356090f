/*
 * Saves, lists and deletes two families of records: kinds "C" and "B" share tv_service_record,
 * while repair records, addressed as "S", live in AAAAADL. Both save functions check the input,
 * collect the column values in one list used by insert and update alike, and return the record's
 * id. Listing and deleting choose the table by kind. Existing rows are reached through
 * companyCondition, whose text and values come after those already bound, so the order in which a
 * bind list is filled matters throughout.
 */
#include "ServiceRecords.h"
#include "CompanyScope.h"
#include "CustomerContact.h"
#include "TarvoDb.h"
#include <QDate>

namespace tarvo::engine {
namespace {

// Limit for the code name of a service record and the number of a repair record; kText bounds the
// other texts. Both count UTF-16 units.
constexpr int kCodeText = 40;
constexpr int kText = 256;

bool known(Db& db, const char* table, const QString& id)
{
    // The table name is a literal given by the callers in this file; the id is bound. A row marked
    // deleted counts as unknown.
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE SelfID = ? AND Deleted = 0").arg(QLatin1String(table)), {id}).isValid();
}

// A blank id names nothing and is kept blank; any other must name a live record.
bool blankOrKnown(Db& db, const char* table, const QString& id)
{
    // The id is checked in trimmed form, so callers must store it trimmed too, or the stored id
    // would not match the one checked.
    return id.trimmed().isEmpty() || known(db, table, id.trimmed());
}

// A time stamp as stored ("YYYY-MM-DD hh:mm:ss"); an empty one stays empty. False when malformed.
bool storedTime(const QString& text, QString* out)
{
    // Blank input counts as success with an empty result; a caller that needs a time has to test
    // for that itself, as saveServiceRecord does for the record time.
    if (text.trimmed().isEmpty()) {
        out->clear();
        return true;
    }
    *out = normalisedTime(text);
    // The input is not blank here, so an empty result can only mean a malformed time.
    return !out->isEmpty();
}

// Like storedTime but for a day without a time: "2024-03-05" is kept as it is and "2024-02-30" is
// refused. On failure *out keeps its former value.
bool storedDate(const QString& text, QString* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        out->clear();
        return true;
    }
    if (!QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid())
        return false;
    *out = t;
    return true;
}

// Compares exactly, so callers trim and upper-case the kind first. "S" is left out because it
// belongs to the other table.
bool isKind(const QString& kind) { return kind == QLatin1String("C") || kind == QLatin1String("B"); }

} // namespace

int saveServiceRecord(Db& db, const ServiceRecord& r)
{
    const QString kind = r.kind.trimmed().toUpper();
    // Mode 1 adds and mode 2 changes.
    if (!isKind(kind) || (r.mode != 1 && r.mode != 2))
        return -1;
    if (r.codeName.size() > kCodeText)
        return -1;
    // The ware's date is treated as free text here: its length is checked, not its form.
    for (const QString* s : {&r.trouble, &r.resolvent, &r.opinion, &r.memo, &r.wareDate, &r.wareSerial, &r.approve})
        if (s->size() > kText)
            return -1;
    QString recorded, answer, over;
    // The answer and finish times may be blank, the record time may not. That holds for a change
    // as well, although a change does not store it.
    if (!storedTime(r.recordTime, &recorded) || recorded.isEmpty() || !storedTime(r.answerTime, &answer)
        || !storedTime(r.overTime, &over))
        return -1;
    if (!blankOrKnown(db, "AAAAABY", r.clientId) || !blankOrKnown(db, "AAAAAFT", r.wareId)
        || !blankOrKnown(db, "AAAAADG", r.serviceRenId))
        return -1;
    // 0 means no bill is linked. Any other id must name a bill with this type and draft state.
    if (r.serverBillId != 0
        && !db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ? AND BillType = 179 AND Draft = 2"), {r.serverBillId})
                .isValid())
        return -1;
    // These fifteen values follow the order of the first fifteen columns in both statements below,
    // so a new column must be added at the same place in all three.
    QVariantList v{r.codeName.trimmed(), r.serverBillId, answer, over, r.clientId.trimmed(), r.wareId.trimmed(), r.wareQty,
                   r.wareDate, r.wareSerial, r.trouble, r.resolvent, r.opinion, r.approve, r.memo, r.serviceRenId.trimmed()};
    if (r.mode == 1) {
        // Kind, company, record time and operator are appended for an insert, making 19 values for
        // 19 placeholders.
        db.run(QStringLiteral("INSERT INTO tv_service_record (CodeName, ServerBillID, AnswerTime, OverTime, ClientID, WareID, WareQty, "
                              "WareDate, WareSerial, Trouble, Resolvent, Opinion, Approve, Memo, ServiceRenID, Kind, CompanyID, "
                              "RecordTime, OperatorID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               v << kind << r.company.trimmed() << recorded << r.operatorId);
        return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
    }
    // A change keeps who recorded the record and when.
    v << r.id << kind;
    const QString where = companyCondition(QStringLiteral("CompanyID"), r.company, v);
    // Kind stands in the condition and not in the SET list: a record keeps its kind, and giving
    // "B" for a record of kind "C" changes nothing and returns -1.
    const qint64 n = db.run(QStringLiteral("UPDATE tv_service_record SET CodeName = ?, ServerBillID = ?, AnswerTime = ?, OverTime = ?, "
                                           "ClientID = ?, WareID = ?, WareQty = ?, WareDate = ?, WareSerial = ?, Trouble = ?, "
                                           "Resolvent = ?, Opinion = ?, Approve = ?, Memo = ?, ServiceRenID = ? "
                                           "WHERE IndexID = ? AND Kind = ?")
                                + where,
                            v);
    // Success returns the record's id, as the insert does, and not 0 as in saveIncomingCall.
    return n == 1 ? int(r.id) : -1;
}

int saveRepairRecord(Db& db, const RepairRecord& r)
{
    if (r.mode != 1 && r.mode != 2)
        return -1;
    // These lists decide which check a column's text gets: idColumns are looked up in AAAAABY,
    // staffColumns in AAAAADG, and dateColumns must hold a date or be blank.
    static const QStringList idColumns{QStringLiteral("SenderID"), QStringLiteral("OwnerID")};
    static const QStringList staffColumns{QStringLiteral("ReceiverID"), QStringLiteral("RepairerID"), QStringLiteral("User3ID"),
                                          QStringLiteral("User4ID")};
    static const QStringList dateColumns{QStringLiteral("SendDate"), QStringLiteral("BuyDate"), QStringLiteral("RepairDate"),
                                         QStringLiteral("GetDate")};
    QStringList names;
    QVariantList v;
    QString number;
    // The names and v grow in step, one entry each per column; the statements below rely on that
    // pairing. One bad text ends the save before anything is written.
    for (const auto& [column, raw] : r.texts) {
        QString value = raw;
        if (column == QLatin1String("Number")) {
            // The number is trimmed before it is measured and compared, so blanks around it cannot
            // make it look different from a stored one.
            value = raw.trimmed();
            if (value.size() > kCodeText)
                return -1;
            number = value;
        } else if (value.size() > kText) {
            return -1;
        }
        // storedDate overwrites the value with the trimmed date, or with an empty text for a blank
        // one.
        if (dateColumns.contains(column) && !storedDate(raw, &value))
            return -1;
        if (idColumns.contains(column) && !blankOrKnown(db, "AAAAABY", raw))
            return -1;
        if (staffColumns.contains(column) && !blankOrKnown(db, "AAAAADG", raw))
            return -1;
        if (column == QLatin1String("WareID") && !blankOrKnown(db, "AAAAAFT", raw))
            return -1;
        // Stores the same trimmed id that blankOrKnown looked up above.
        if (column.endsWith(QLatin1String("ID")))
            value = value.trimmed();
        names << column;
        v << value;
    }
    for (int i = 0; i < 4; ++i) {
        // Columns count from 1 and the array from 0: serviceTypes[0] goes to ServiceType1.
        names << QStringLiteral("ServiceType%1").arg(i + 1);
        v << (r.serviceTypes[i] ? 1 : 0);
    }
    names << QStringLiteral("MaterialMoney") << QStringLiteral("ManuallyMoney") << QStringLiteral("SumTo") << QStringLiteral("GetMoney");
    v << r.materialMoney << r.manuallyMoney << r.sumTo << r.getMoney;
    if (r.mode == 2) {
        // A separate bind list, because v already holds the column values for the statement to
        // come.
        QVariantList b{r.id};
        const QString where = companyCondition(QStringLiteral("CompanyID"), r.company, b);
        // The UPDATE below selects by IndexID alone, so this lookup is what confines a change to
        // the company's own reach. It also comes before the number check, so a missing record
        // gives -1 even if the number is taken.
        if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAADL WHERE IndexID = ?") + where, b).isValid())
            return -1;
    }
    // A number must be unique across all companies, while blank numbers may repeat. A change
    // leaves out its own row, so saving with an unchanged number succeeds; an insert has no row of
    // its own and passes -1.
    if (!number.isEmpty()
        && db.scalar(QStringLiteral("SELECT 1 FROM AAAAADL WHERE Number = ? AND IndexID <> ?"), {number, r.mode == 2 ? r.id : -1})
               .isValid())
        return kServiceNumberTaken;
    if (r.mode == 1) {
        // Company and operator are set on insert alone; a change leaves them as first stored.
        names << QStringLiteral("CompanyID") << QStringLiteral("OperatorID");
        v << r.company.trimmed() << r.operatorId;
        // Three names would give "?, ?, ?". At least ten names are present here, four service
        // types, four amounts and these two, so the repeat count cannot be negative.
        db.run(QStringLiteral("INSERT INTO AAAAADL (%1) VALUES (%2)")
                   .arg(names.join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(names.size() - 1) + QLatin1Char('?')),
               v);
        return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
    }
    // The joiner puts " = ?" after each name but the last, which gets it from the pattern: Number
    // and SumTo become "Number = ?, SumTo = ?". The id is bound last, for the WHERE.
    db.run(QStringLiteral("UPDATE AAAAADL SET %1 = ? WHERE IndexID = ?").arg(names.join(QStringLiteral(" = ?, "))), v << r.id);
    return int(r.id);
}

QByteArray serviceRecords(Db& db, const QString& company, const QString& kind, int* code)
{
    const QString k = kind.trimmed().toUpper();
    QVariantList binds;
    if (isKind(k)) {
        // Bound before companyCondition is called, since the Kind placeholder stands ahead of the
        // company's part.
        binds << k;
        const QString where = companyCondition(QStringLiteral("R.CompanyID"), company, binds);
        *code = 0;
        // The LEFT JOINs keep records whose bill, client, ware or staff id is blank and show empty
        // names for them. They do not filter on Deleted, so a record still shows the name of a
        // client deleted later.
        return db.packet(QStringLiteral(
                             "SELECT R.IndexID, R.CodeName, R.ServerBillID, COALESCE(G.Number, '') AS ServerBillNumber, R.AnswerTime, "
                             "R.OverTime, R.ClientID, COALESCE(C.LongName, '') AS ClientName, COALESCE(C.Address, '') AS CAddress, "
                             "COALESCE(C.Linkman, '') AS CLinkMan, COALESCE(C.Telephone, '') AS CTelephone, R.WareID, "
                             "COALESCE(W.LongName, '') AS WareName, COALESCE(W.Standard, '') AS WStandard, "
                             "COALESCE(W.WareType, '') AS WWareType, R.WareQty, R.WareDate, R.WareSerial, R.Trouble, R.Resolvent, "
                             "R.Approve, R.Opinion, R.Memo, R.ServiceRenID, COALESCE(E.LongName, '') AS ServiceName, "
                             "COALESCE(O.LongName, '') AS OperationName, 0 AS NodeSum, R.RecordTime "
                             "FROM tv_service_record R LEFT JOIN AAAAABG G ON G.BillID = R.ServerBillID AND R.ServerBillID <> 0 "
                             "LEFT JOIN AAAAABY C ON C.SelfID = R.ClientID LEFT JOIN AAAAAFT W ON W.SelfID = R.WareID "
                             "LEFT JOIN AAAAADG E ON E.SelfID = R.ServiceRenID LEFT JOIN AAAAADG O ON O.SelfID = R.OperatorID "
                             "WHERE R.Kind = ?")
                             + where + QStringLiteral(" ORDER BY R.IndexID"),
                         binds);
    }
    if (k != QLatin1String("S")) {
        *code = -1;
        return {};
    }
    // No value is bound yet on this path, so the binds are the company's alone.
    const QString where = companyCondition(QStringLiteral("A.CompanyID"), company, binds);
    *code = 0;
    // Sender and owner both come from AAAAABY and the four staff roles from AAAAADG, each under
    // its own alias. ClientName, unlike these, is a text stored in the record itself.
    return db.packet(QStringLiteral(
                         "SELECT A.IndexID, A.Number, A.MachineStatus, A.SenderID, COALESCE(S.LongName, '') AS SenderName, A.SenderTel, "
                         "A.SendDate, A.ClientName, A.ClientTel, A.BuyDate, A.WareID, COALESCE(W.LongName, '') AS WareName, "
                         "A.WareType, A.SerialNo, A.ServiceType1, A.ServiceType2, A.ServiceType3, A.ServiceType4, A.TroubleDescribe, "
                         "A.ReparieDevice, A.AddDescribe, A.OwnerID, COALESCE(OW.LongName, '') AS OwnerName, A.OwnerTel, "
                         "A.ReceiverID, COALESCE(RE.LongName, '') AS ReceiverName, A.CheckResult, A.NewSerialNo, A.RepaireList, "
                         "A.RepairerID, COALESCE(RP.LongName, '') AS RepairerName, A.ChangeDevice, A.RepairDate, A.MaterialMoney, "
                         "A.ManuallyMoney, A.SumTo, A.User3ID, COALESCE(U3.LongName, '') AS User3Name, A.Memo1, A.GetMethod, "
                         "A.GetDate, A.GetRemark, A.User4ID, COALESCE(U4.LongName, '') AS User4Name, A.Memo2, A.GetMoney "
                         "FROM AAAAADL A LEFT JOIN AAAAABY S ON S.SelfID = A.SenderID LEFT JOIN AAAAAFT W ON W.SelfID = A.WareID "
                         "LEFT JOIN AAAAABY OW ON OW.SelfID = A.OwnerID LEFT JOIN AAAAADG RE ON RE.SelfID = A.ReceiverID "
                         "LEFT JOIN AAAAADG RP ON RP.SelfID = A.RepairerID LEFT JOIN AAAAADG U3 ON U3.SelfID = A.User3ID "
                         "LEFT JOIN AAAAADG U4 ON U4.SelfID = A.User4ID WHERE 1 = 1")
                         + where + QStringLiteral(" ORDER BY A.IndexID"),
                     binds);
}

int deleteServiceRecord(Db& db, const QString& company, const QString& kind, qint64 id)
{
    const QString k = kind.trimmed().toUpper();
    QVariantList binds{id};
    if (isKind(k)) {
        binds << k;
        const QString where = companyCondition(QStringLiteral("CompanyID"), company, binds);
        // Id and kind must both match: deleting a record of kind "C" as "B" removes nothing and
        // gives -1, as does deleting the same record twice.
        return db.run(QStringLiteral("DELETE FROM tv_service_record WHERE IndexID = ? AND Kind = ?") + where, binds) == 1 ? 0 : -1;
    }
    if (k != QLatin1String("S"))
        return -1;
    // binds holds just the id here, as the kind is added in the branch above and AAAAADL is not
    // filtered by one.
    const QString where = companyCondition(QStringLiteral("CompanyID"), company, binds);
    return db.run(QStringLiteral("DELETE FROM AAAAADL WHERE IndexID = ?") + where, binds) == 1 ? 0 : -1;
}

} // namespace tarvo::engine
