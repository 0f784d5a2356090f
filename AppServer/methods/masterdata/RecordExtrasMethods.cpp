// What the record editors read and store beside the records themselves: a ware's stock figures
// and safety stock, a partner's business licence, and the auxiliary data tables (their pages,
// field definitions and records).
#include "BasicTables.h"
#include "Dispatch.h"
#include "LookupShared.h"
#include "MasterDataSave.h"
#include "Packet.h"
#include "StockFigures.h"
#include <QDate>
#include <QRegularExpression>

namespace tarvo {
namespace {

using namespace mdsave;

void prepareRows(MethodCall& c, const QString& sql, const QVariantList& binds, int* rows = nullptr)
{
    c.session.prepare(c.session.db().packet(sql, binds, rows));
}

// ---- ware figures --------------------------------------------------------------------

// What is out on loan (code 9999999999) or borrowed in (9999999998) of a ware: the partner
// holdings that posting keeps, the opening records included.
const QString kLendOut = QStringLiteral("9999999999");
const QString kBorrowIn = QStringLiteral("9999999998");

double outstandingLoan(Db& db, const QString& code, const QString& ware)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tv_partner_stock WHERE Code = ? AND WareID = ?"), {code, ware})
        .toDouble();
}

// OpenWareStockSummary (OperatorID, CompanyID, WareID, var Result): one row with the ware's
// StockQuantity, OrderSaleQuantity, OrderBuyQuantity, BorrowQuantity and LendQuantity over every
// store of the caller's company; zeros for a ware without any.
void openWareStockSummary(MethodCall& c)
{
    Db& db = c.session.db();
    const QString ware = c.text(2).trimmed();
    const engine::WareStockFigures f = engine::wareStockFigures(db, c.text(1).trimmed(), ware, QString(), QString());
    prepareRows(c,
                QStringLiteral("SELECT CAST(? AS REAL) AS StockQuantity, CAST(? AS REAL) AS OrderSaleQuantity, "
                               "CAST(? AS REAL) AS OrderBuyQuantity, CAST(? AS REAL) AS BorrowQuantity, CAST(? AS REAL) AS LendQuantity"),
                {f.quantity, f.xExistQuantity, f.jExistQuantity, outstandingLoan(db, kBorrowIn, ware), outstandingLoan(db, kLendOut, ware)});
    c.setResult(0);
}

// Posted sale (115) and sale-return (116) bills give the average daily sale.
constexpr int kSaleDays = 30;

// OpenWareSafetyStock (OperatorID, CompanyID, WareID, var Result): one row with PeriodCount (the
// supplier's ordering cycle in days; 0 while no cycle is kept) and NeedQuantit (the average daily
// sale of the last 30 days, returns deducted).
void openWareSafetyStock(MethodCall& c)
{
    Db& db = c.session.db();
    const QString ware = c.text(2).trimmed();
    const QString since = QDate::currentDate().addDays(-kSaleDays).toString(Qt::ISODate);
    const double sold = db.scalar(QStringLiteral("SELECT COALESCE(SUM(CASE B.BillType WHEN 115 THEN ABS(R.Quantity) ELSE -ABS(R.Quantity) END), 0) "
                                                 "FROM AAAAABB R JOIN AAAAABG B ON B.BillID = R.BillID WHERE B.BillType IN (115, 116) "
                                                 "AND B.Draft = 2 AND B.Abolish <> 'T' AND B.OldAbolish <> 'T' AND R.WareID = ? "
                                                 "AND substr(B.Date, 1, 10) >= ?"),
                                  {ware, since})
                            .toDouble();
    prepareRows(c, QStringLiteral("SELECT CAST(0 AS REAL) AS PeriodCount, CAST(? AS REAL) AS NeedQuantit"),
                {sold > 0 ? sold / kSaleDays : 0.0});
    c.setResult(0);
}

// ---- business licence ----------------------------------------------------------------

// Empty, or a real date written "YYYY-MM-DD".
bool isDateText(const QString& t)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return t.isEmpty() || (form.match(t).hasMatch() && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid());
}

// SaveBusinessLicense (OperatorID, CompanyID, Mode, ClientID, LongName, BusinessNo, LegalPerson,
// EconomicNature, RegisterCapital, ValidDate, OperationMode, EnterpriseType, RegisterAddress,
// LicenseAuthority, LicensingDate, Picture, var Result). Mode 1 prepares the partner's licence
// (no row when none is stored); mode 0 stores it whole, the picture Null clearing it. -1: no such
// partner, a blank name, a date not written "YYYY-MM-DD", a picture beyond the size limit, an
// unknown mode; -10: no right to change the partner.
void saveBusinessLicense(MethodCall& c)
{
    Db& db = c.session.db();
    const qint64 mode = c.integer(2);
    const QString client = c.text(3).trimmed();
    const bool partner = engine::isRecordId(client)
        && db.scalar(QStringLiteral("SELECT 1 FROM AAAAABY WHERE SelfID = ? AND Deleted = 0"), {client}).isValid();
    if (mode == 1) {
        prepareRows(c, QStringLiteral("SELECT ClientID, LongName, BusinessNo, LegalPerson, EconomicNature, RegisterCapital, ValidDate, "
                                      "OperationMode, EnterpriseType, RegisterAddress, LicenseAuthority, LicensingDate, BusinessImage "
                                      "FROM AAAAACK WHERE ClientID = ?"),
                    {client});
        c.setResult(partner ? 0 : -1);
        return;
    }
    const QVariant picture = c.args.at(15);
    if (mode != 0 || !partner || c.text(4).trimmed().isEmpty() || !isDateText(c.text(9).trimmed())
        || !isDateText(c.text(14).trimmed()) || pictureTooLarge(picture)) {
        c.setResult(-1);
        return;
    }
    QVariantList binds{client};
    for (int i = 4; i <= 14; ++i)
        binds << c.text(i).trimmed().left(200);
    binds << (picture.typeId() == QMetaType::QByteArray && !picture.toByteArray().isEmpty() ? picture : QVariant());
    db.run(QStringLiteral("INSERT OR REPLACE INTO AAAAACK (ClientID, LongName, BusinessNo, LegalPerson, EconomicNature, RegisterCapital, "
                          "ValidDate, OperationMode, EnterpriseType, RegisterAddress, LicenseAuthority, LicensingDate, BusinessImage) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           binds);
    c.setResult(0);
}

// ---- auxiliary data ------------------------------------------------------------------

// The auxiliary data's right module (its menu command and list).
constexpr int kAuxModule = 336;

// The columns of AAAAADX a field may be kept in.
const QStringList& auxColumns()
{
    static const QStringList cols = [] {
        QStringList l{QStringLiteral("CodeName"), QStringLiteral("LongName")};
        for (char ch = 'A'; ch <= 'L'; ++ch)
            l << QStringLiteral("CharField") + QLatin1Char(ch);
        for (char ch = 'A'; ch <= 'F'; ++ch)
            l << QStringLiteral("DoubleField") + QLatin1Char(ch);
        l << QStringLiteral("Memo");
        return l;
    }();
    return cols;
}

QString auxColumn(const QString& name)
{
    for (const QString& c : auxColumns())
        if (c.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

bool auxTableExists(Db& db, const QString& table)
{
    return !table.trimmed().isEmpty() && db.scalar(QStringLiteral("SELECT 1 FROM AAAAADW WHERE TableName = ?"), {table.trimmed()}).isValid();
}

QString bracketed(const QString& name) { return QLatin1Char('[') + QString(name).replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']'); }

// OpenAuxTables (OperatorID, CompanyID, var Result): every auxiliary table with its page.
void openAuxTables(MethodCall& c)
{
    prepareRows(c, QStringLiteral("SELECT PageID, TableName, cnTableName, IsPrimary FROM AAAAADW ORDER BY PageID, OrderNo, TableName"), {});
    c.setResult(0);
}

// OpenAuxFields (OperatorID, CompanyID, TableName, var Result): the table's field definitions in
// their order; -1 for a table that is none.
void openAuxFields(MethodCall& c)
{
    const QString table = c.text(2).trimmed();
    prepareRows(c, QStringLiteral("SELECT cnFieldName, FieldName, FieldType, LinkTableName, LinkFieldName, LinkShowFieldName "
                                  "FROM AAAAADZ WHERE TableName = ? ORDER BY OrderNo, FieldName"),
                {table});
    c.setResult(auxTableExists(c.session.db(), table) ? 0 : -1);
}

struct AuxField
{
    QString caption, column;
    int type = 0;
    QString linkTable, linkField, linkShow;
};

QList<AuxField> auxFields(Db& db, const QString& table)
{
    QList<AuxField> out;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT cnFieldName, FieldName, FieldType, LinkTableName, LinkFieldName, "
                                                        "LinkShowFieldName FROM AAAAADZ WHERE TableName = ? ORDER BY OrderNo, FieldName"),
                                         {table})) {
        AuxField f{r.value(0).toString(), auxColumn(r.value(1).toString()), r.value(2).toInt(), r.value(3).toString().trimmed(),
                   r.value(4).toString().trimmed(), r.value(5).toString().trimmed()};
        if (!f.column.isEmpty() && !f.caption.trimmed().isEmpty())
            out << f;
    }
    return out;
}

// A master-data link's shown text: the link's show column of the record whose link column holds
// the value. The column names come from the definitions, so only columns the linked table has are
// used, and they are bracket-quoted; the value is bound.
QString linkedText(Db& db, const AuxField& f, const QString& value)
{
    if (f.type != 4 || value.isEmpty() || f.linkTable.isEmpty())
        return value;
    const QString table = billtypes::BasicTableOfKind(f.linkTable.at(0).toUpper());
    if (table.isEmpty())
        return value;
    const QSet<QString> cols = columnsOf(db, table);
    if (!cols.contains(f.linkField.toLower()) || !cols.contains(f.linkShow.toLower()))
        return value;
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(bracketed(f.linkShow), table, bracketed(f.linkField)),
                                 {value});
    return v.isValid() ? v.toString() : value;
}

// The colours as a look-up list: every live colour that is no class, by code.
void openColourList(MethodCall& c, bool raw)
{
    const QString code = raw ? QStringLiteral("CodeName") : QStringLiteral("[颜色代码]");
    const QString name = raw ? QStringLiteral("LongName") : QStringLiteral("[颜色名称]");
    prepareRows(c,
                QStringLiteral("SELECT IndexID, SelfID, CodeName AS %1, LongName AS %2 FROM AAAAACC WHERE SelfID <> '00000' "
                               "AND Deleted = 0 AND NodeSum = 0 ORDER BY CodeName, SelfID")
                    .arg(code, name),
                {});
    c.setResult(0);
}

// OpenCustomFields (OperatorID, CompanyID, Mode, TableName, var Result). Mode 'C': the table's
// records: IndexID, one column per field named by its caption (a link's shown text), for a link
// field also caption + "_Value" with the stored value, and SysRow. Mode 'E': the records' own
// columns (IndexID, CodeName, LongName, CharFieldA … DoubleFieldF, Memo, SysRow). The table
// "AAAAACC" is the colours ("颜色代码", "颜色名称"). -1 for a table that is none or another mode.
void openCustomFields(MethodCall& c)
{
    Db& db = c.session.db();
    const QString mode = c.text(2).trimmed().toUpper();
    const QString table = c.text(3).trimmed();
    if (mode != QLatin1String("C") && mode != QLatin1String("E")) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    if (table.compare(QLatin1String("AAAAACC"), Qt::CaseInsensitive) == 0) {
        openColourList(c, mode == QLatin1String("E"));
        return;
    }
    if (mode == QLatin1String("E") && auxTableExists(db, table)) {
        prepareRows(c, QStringLiteral("SELECT IndexID, %1, SysRow FROM AAAAADX WHERE TableName = ? ORDER BY IndexID").arg(auxColumns().join(QStringLiteral(", "))),
                    {table});
        c.setResult(0);
        return;
    }
    if (!auxTableExists(db, table)) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    const QList<AuxField> fields = auxFields(db, table);
    // The records are read first and the captions applied in a second statement over their
    // values, so a caption is only ever a bound value or a quoted alias.
    QStringList select{QStringLiteral("CAST(? AS INTEGER) AS IndexID")};
    QSet<QString> used{QStringLiteral("indexid"), QStringLiteral("sysrow")};
    QList<int> kept;
    for (int i = 0; i < fields.size(); ++i) {
        const QString cap = fields[i].caption.trimmed();
        if (used.contains(cap.toLower()))
            continue;
        used << cap.toLower();
        kept << i;
        select << QStringLiteral("? AS %1").arg(bracketed(cap));
        if (fields[i].type == 4 || fields[i].type == 5)
            select << QStringLiteral("? AS %1").arg(bracketed(cap + QStringLiteral("_Value")));
    }
    select << QStringLiteral("CAST(? AS INTEGER) AS SysRow");
    const QString one = QStringLiteral("SELECT ") + select.join(QStringLiteral(", "));
    QStringList cols{QStringLiteral("IndexID"), QStringLiteral("SysRow")};
    for (int i : kept)
        cols << fields[i].column;
    const QList<QVariantList> rows = db.rows(QStringLiteral("SELECT %1 FROM AAAAADX WHERE TableName = ? ORDER BY IndexID").arg(cols.join(QStringLiteral(", "))),
                                             {table});
    QStringList parts;
    QVariantList binds;
    auto addRow = [&](const QVariantList* r) {
        parts << one;
        binds << (r ? r->value(0) : QVariant(0));
        for (int k = 0; k < kept.size(); ++k) {
            const AuxField& f = fields[kept[k]];
            const QVariant raw = r ? r->value(2 + k) : QVariant(QString());
            const QString value = raw.toString();
            binds << (f.type == 4 ? QVariant(linkedText(db, f, value)) : raw);
            if (f.type == 4 || f.type == 5)
                binds << value;
        }
        binds << (r ? r->value(1) : QVariant(0));
    };
    if (rows.isEmpty()) {
        addRow(nullptr);
        prepareRows(c, QStringLiteral("SELECT * FROM (") + parts.join(QString()) + QStringLiteral(") WHERE 0"), binds);
    } else {
        for (const QVariantList& r : rows)
            addRow(&r);
        prepareRows(c, parts.join(QStringLiteral(" UNION ALL ")), binds);
    }
    c.setResult(0);
}

// DeleteAuxRecord (OperatorID, CompanyID, TableName, IndexID, var Result): -3 a system row, -1 no
// such record, -10 no right.
void deleteAuxRecord(MethodCall& c)
{
    Db& db = c.session.db();
    const QList<QVariantList> r = db.rows(QStringLiteral("SELECT SysRow FROM AAAAADX WHERE TableName = ? AND IndexID = ?"),
                                          {c.text(2).trimmed(), c.integer(3)});
    if (r.isEmpty()) {
        c.setResult(-1);
        return;
    }
    if (r.first().value(0).toInt() != 0) {
        c.setResult(-3);
        return;
    }
    db.run(QStringLiteral("DELETE FROM AAAAADX WHERE IndexID = ?"), {c.integer(3)});
    c.setResult(0);
}

// SaveAuxRecord (OperatorID, CompanyID, IndexID, TableName, CodeName, LongName, CharFieldA-L,
// DoubleFieldA-F, Memo, var Result): IndexID 0 adds a record, another modifies it. -1 an unknown
// table, every value blank, a record that is none or a system row; -4 a code the table has;
// -10 no right.
void saveAuxRecord(MethodCall& c)
{
    Db& db = c.session.db();
    const qint64 index = c.integer(2);
    const QString table = c.text(3).trimmed();
    if (!auxTableExists(db, table)) {
        c.setResult(-1);
        return;
    }
    const QStringList& cols = auxColumns();
    QVariantList values;
    bool blank = true;
    for (int i = 0; i < cols.size(); ++i) {
        const int pos = 4 + i;
        if (cols[i].startsWith(QLatin1String("DoubleField"))) {
            const double d = c.args.at(pos).toDouble();
            blank = blank && d == 0;
            values << d;
        } else {
            const QString t = c.text(pos).trimmed().left(cols[i] == QLatin1String("Memo") ? 2000 : 255);
            blank = blank && t.isEmpty();
            values << t;
        }
    }
    if (blank) {
        c.setResult(-1);
        return;
    }
    if (index != 0) {
        const QList<QVariantList> r = db.rows(QStringLiteral("SELECT SysRow FROM AAAAADX WHERE TableName = ? AND IndexID = ?"), {table, index});
        if (r.isEmpty() || r.first().value(0).toInt() != 0) {
            c.setResult(-1);
            return;
        }
    }
    const QString code = values.first().toString();
    if (!code.isEmpty()
        && db.scalar(QStringLiteral("SELECT 1 FROM AAAAADX WHERE TableName = ? AND CodeName = ? AND IndexID <> ?"), {table, code, index}).isValid()) {
        c.setResult(engine::kMdDuplicate);
        return;
    }
    if (index == 0) {
        db.run(QStringLiteral("INSERT INTO AAAAADX (TableName, %1) VALUES (?, %2)")
                   .arg(cols.join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(cols.size() - 1) + QLatin1Char('?')),
               QVariantList{table} + values);
    } else {
        QStringList sets;
        for (const QString& col : cols)
            sets << col + QStringLiteral(" = ?");
        db.run(QStringLiteral("UPDATE AAAAADX SET %1 WHERE IndexID = ?").arg(sets.join(QStringLiteral(", "))), values << index);
    }
    c.setResult(0);
}

// Storing a licence needs operation 3 on the partner; reading it, only the view of the editor.
bool mayStoreLicense(MethodCall& c) { return c.integer(2) != 0 || allowed(c, QLatin1Char('B'), c.text(3).trimmed(), 3); }

// The look-up lists the car-repair forms' drop-downs read are open to every operator who uses
// those forms; any other table's records need the auxiliary data's view right.
bool mayOpenCustomFields(MethodCall& c)
{
    static const QSet<QString> repairLists = [] {
        QSet<QString> out;
        for (const char* n : {"CarStepInfo", "ServiceTypeInfo", "RepairTypeInfo", "RepairStateInfo", "RepairStepInfo", "InsureBillStateInfo",
                              "InsureTypeInfo", "WorkTypeInfo", "GroupInfo", "CheckInInfo", "CheckOverInfo", "AdjunctInfo", "ChangeRateInfo",
                              "ManageChargeInfo", "RegisterInfo", "FactoryInfo", "BrandInfo", "CarTypeInfo", "CarKindInfo", "CarClassInfo",
                              "CarYearInfo", "ParentClassInfo", "SonClassInfo", "AAAAACC"})
            out.insert(QString::fromLatin1(n).toLower());
        return out;
    }();
    return repairLists.contains(c.text(3).trimmed().toLower()) || c.session.hasRight(kAuxModule, 1);
}

// An auxiliary record: adding needs operation 2, changing operation 3.
bool mayStoreAuxRecord(MethodCall& c) { return c.session.hasRight(kAuxModule, c.integer(2) == 0 ? 2 : 3); }

} // namespace

void registerRecordExtrasMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::OpenWareStockSummary, f | FailsAsResult, openWareStockSummary);
    r.openToAll(disp::OpenWareStockSummary, "a ware's stock summary a ware form shows");
    r.add(disp::OpenWareSafetyStock, f | FailsAsResult, openWareSafetyStock);
    r.openToAll(disp::OpenWareSafetyStock, "a ware's safety stock a ware form shows");
    r.add(disp::SaveBusinessLicense, f | Writes, saveBusinessLicense);
    r.add(disp::OpenAuxTables, f | FailsAsResult, openAuxTables);
    r.add(disp::OpenAuxFields, f | FailsAsResult, openAuxFields);
    r.add(disp::OpenCustomFields, f | FailsAsResult, openCustomFields);
    r.add(disp::DeleteAuxRecord, f | Writes, deleteAuxRecord);
    r.add(disp::SaveAuxRecord, f | Writes, saveAuxRecord);

    r.requireRight(disp::SaveBusinessLicense, MethodRight{-1, 1, mayStoreLicense});
    r.requireRight(disp::OpenAuxTables, kAuxModule, 1);
    r.requireRight(disp::OpenAuxFields, kAuxModule, 1);
    r.requireRight(disp::OpenCustomFields, MethodRight{-1, 1, mayOpenCustomFields});
    r.requireRight(disp::DeleteAuxRecord, kAuxModule, 3);
    r.requireRight(disp::SaveAuxRecord, MethodRight{-1, 1, mayStoreAuxRecord});
}

} // namespace tarvo
