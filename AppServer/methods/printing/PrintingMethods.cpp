// Form printing's look-ups: the company's settings, one client or employee with its names, and
// the details of the wares a printed form lists. The ware ids arrive as a quoted list, which is
// parsed into bound parameters, never spliced into the SQL.
#include "Dispatch.h"
#include "MethodRegistry.h"
#include "Packet.h"
#include "TarvoDb.h"
#include <QSet>

namespace tarvo {

namespace {

// The company settings a print may show.
const QStringList kCompanyValues{QStringLiteral("CO_ShortName"), QStringLiteral("CO_LongName"), QStringLiteral("CO_Telephone"),
                                 QStringLiteral("CO_Faxes"),     QStringLiteral("CO_TaxNumber"), QStringLiteral("CO_OpenBank"),
                                 QStringLiteral("CO_Address")};

// var Name, var Value: one of the company values; any other name answers an empty value.
void getSystemValue(MethodCall& c)
{
    const QString name = c.text(0).trimmed();
    QVariant value = QString();
    for (const QString& k : kCompanyValues)
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            const QVariant v = c.session.db().scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {k});
            value = v.isNull() ? QVariant(QString()) : v;
        }
    c.set(1, value);
}

// Operator, company, kind ("B" client, "E" employee), var ID, var Result: one row for the next fetch.
void querySingleBasicInfo(MethodCall& c)
{
    const QString kind = c.text(2).trimmed().toUpper();
    const QString id = c.text(3).trimmed();
    QString sql;
    if (kind == QLatin1String("B"))
        sql = QStringLiteral("SELECT B.CodeName, B.LongName, B.ShortName, B.Linkman, B.Telephone, B.MovePhone, B.Faxes, B.Postalcode, "
                             "COALESCE(A.LongName, '') AS AreaName, B.TaxNumber, B.EMail, B.HTTP, B.BankACount, B.Address, B.Memo, "
                             "B.ReceiveSumTo, B.PayableSumTo FROM AAAAABY B LEFT JOIN AAAAAAJ A ON A.SelfID = B.AreaID "
                             "WHERE B.SelfID = ? AND B.NodeSum = 0");
    else if (kind == QLatin1String("E"))
        sql = QStringLiteral("SELECT E.LongName, E.CodeName, E.Sex, E.Learning, E.WorkDate, E.BIRTHDAY AS Birthday, "
                             "COALESCE(D.LongName, '') AS BranchName, E.SaleBounty, E.Telephone, E.MovePhone, E.EMail, "
                             "E.IdentityNumber, E.ADDRESS AS Address, E.Memo FROM AAAAADG E LEFT JOIN AAAAABS D ON D.SelfID = E.BranchID "
                             "WHERE E.SelfID = ? AND E.NodeSum = 0");
    if (sql.isEmpty() || id.isEmpty()) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    int rows = 0;
    const QByteArray p = c.session.db().packet(sql, {id}, &rows);
    if (rows == 0) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    c.session.prepare(p);
    c.setResult(0);
}

// "'a','b',..." into its ids; false when the text is not such a list.
bool parseQuotedIds(const QString& text, QStringList& ids)
{
    ids.clear();
    const QString s = text.trimmed();
    if (s.isEmpty())
        return true;
    int i = 0;
    while (i < s.size()) {
        if (s[i] != QLatin1Char('\''))
            return false;
        const int end = int(s.indexOf(QLatin1Char('\''), i + 1));
        if (end < 0)
            return false;
        const QString id = s.mid(i + 1, end - i - 1);
        if (id.isEmpty())
            return false;
        ids << id;
        i = end + 1;
        if (i < s.size()) {
            if (s[i] != QLatin1Char(','))
                return false;
            ++i;
            if (i == s.size())
                return false;
        }
    }
    return true;
}

// The ware table's columns in this account set (lower case).
QSet<QString> wareColumnsPresent(Db& db)
{
    QSet<QString> have;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT name FROM pragma_table_info('AAAAAFT')")))
        have.insert(r.value(0).toString().toLower());
    return have;
}

// The ware columns a print reads, each from the ware table where the account set has it and
// empty (or 0) where it does not.
QString wareDetailColumns(Db& db)
{
    const QSet<QString> have = wareColumnsPresent(db);
    auto col = [&](const QString& name, const QString& source, bool number) {
        if (have.contains(source.toLower()))
            return QStringLiteral("W.%1 AS %2").arg(source, name);
        return number ? QStringLiteral("0 AS %1").arg(name) : QStringLiteral("'' AS %1").arg(name);
    };
    QStringList cols{QStringLiteral("W.SelfID")};
    for (const char* t : {"LongName", "ShortName", "CodeName", "EnglishName", "Standard", "WareType", "TrueCode", "BarCode",
                          "ProducingArea", "BrandName", "Levels"})
        cols << col(QLatin1String(t), QLatin1String(t), false);
    cols << QStringLiteral("COALESCE((SELECT COALESCE(NULLIF(N.LongName, ''), U.UnitName) FROM AAAAAFX U LEFT JOIN AAAAAFN N ON N.SelfID = U.UnitID "
                           "WHERE U.WareID = W.SelfID AND U.UnitRowNumber = 0), W.UnitName0) AS Unit1")
         << QStringLiteral("COALESCE((SELECT COALESCE(NULLIF(N.LongName, ''), U.UnitName) FROM AAAAAFX U LEFT JOIN AAAAAFN N ON N.SelfID = U.UnitID "
                           "WHERE U.WareID = W.SelfID AND U.UnitRowNumber = 1), '') AS Unit2")
         << QStringLiteral("COALESCE((SELECT U.UnitRate FROM AAAAAFX U WHERE U.WareID = W.SelfID AND U.UnitRowNumber = 1), 0) AS UnitRate1")
         << col(QStringLiteral("UsefulLifeDay"), QStringLiteral("UsefulLifeDay"), true)
         << col(QStringLiteral("PriceRetail"), QStringLiteral("PriceRetail"), true);
    for (int i = 1; i <= 6; ++i)
        cols << col(QStringLiteral("prepPrice%1").arg(i), QStringLiteral("PrepPrice%1").arg(i), true);
    for (int i = 1; i <= 3; ++i)
        cols << col(QStringLiteral("MemberPrice%1").arg(i), QStringLiteral("MemberPrice%1").arg(i), true);
    cols << col(QStringLiteral("Memo"), QStringLiteral("Memo"), false);
    for (int i = 1; i <= 10; ++i)
        cols << col(QStringLiteral("CustomField%1").arg(i), QStringLiteral("CustomField%1").arg(i), false);
    cols << QStringLiteral("(SELECT P.Picture FROM tv_record_picture P WHERE P.Kind = 'P' AND P.SelfID = W.SelfID) AS UserImage");
    return cols.join(QStringLiteral(", "));
}

// Operator, company, kind "P", var IDList, var Result: a row per listed ware for the next fetch;
// -1 for a list that is not a quoted id list.
void printQueryBasicInfo(MethodCall& c)
{
    QStringList ids;
    if (c.text(2).trimmed().toUpper() != QLatin1String("P") || !parseQuotedIds(c.text(3), ids)) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    Db& db = c.session.db();
    QVariantList binds;
    for (const QString& id : ids)
        binds << id;
    QString sql = QStringLiteral("SELECT ") + wareDetailColumns(db) + QStringLiteral(" FROM AAAAAFT W WHERE ");
    sql += ids.isEmpty() ? QStringLiteral("0") : QStringLiteral("W.SelfID IN (") + QStringList(ids.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    int rows = 0;
    c.session.prepare(db.packet(sql, binds, &rows));
    c.setResult(rows);
}

// Operator, company, grid mode, ware or class id, var Result: the wares under the id (the id
// itself when it is a ware), one row per ware, or per colour and size of the ware's groups, for
// the next fetch. A colour and size row's barcode is the ware's barcode followed by the colour's
// and the size's codes.
void queryWareBarcodeList(MethodCall& c)
{
    Db& db = c.session.db();
    QString id = c.text(3).trimmed();
    if (id.isEmpty())
        id = QStringLiteral("00000");
    const QSet<QString> have = wareColumnsPresent(db);
    const QString barCodeMode = have.contains(QStringLiteral("barcodemode")) ? QStringLiteral("W.BarCodeMode") : QStringLiteral("''");
    const QString common = QStringLiteral("W.CodeName, W.LongName, W.Standard, W.WareType, W.ProducingArea, W.CostingMode, %1 AS BarCodeMode, "
                                          "W.PrepPrice1, W.PrepPrice2, W.PrepPrice3, W.PriceRetail, ").arg(barCodeMode);
    const QString under = QStringLiteral("W.NodeSum = 0 AND W.Deleted = 0 AND (? = '00000' OR W.SelfID = ? OR W.SelfID LIKE ? || '%')");
    const QString sql =
        QStringLiteral("SELECT * FROM (SELECT ") + common +
        QStringLiteral("C.LongName AS ColorName, S.LongName AS SizeName, W.BarCode || C.CodeName || S.CodeName AS CSBarcode, "
                       "W.SelfID AS K1, CA.ColOrder AS K2, SA.ColOrder AS K3 FROM AAAAAFT W "
                       "JOIN AAAAACA CA ON CA.GroupID = W.ColorGroupID JOIN AAAAACC C ON C.SelfID = CA.ColorID "
                       "JOIN AAAAAEA SA ON SA.GroupID = W.SizeGroupID JOIN AAAAAEC S ON S.SelfID = SA.SizeID WHERE ") + under +
        QStringLiteral(" UNION ALL SELECT ") + common +
        QStringLiteral("'' AS ColorName, '' AS SizeName, W.BarCode AS CSBarcode, W.SelfID, 0, 0 FROM AAAAAFT W WHERE ") + under +
        QStringLiteral(" AND NOT (EXISTS (SELECT 1 FROM AAAAACA CA WHERE CA.GroupID = W.ColorGroupID) AND "
                       "EXISTS (SELECT 1 FROM AAAAAEA SA WHERE SA.GroupID = W.SizeGroupID))) ORDER BY K1, K2, K3");
    int rows = 0;
    c.session.prepare(db.packet(sql, {id, id, id, id, id, id}, &rows));
    c.setResult(rows);
}

} // namespace

void registerPrintingMethods(MethodRegistry& r)
{
    r.add(disp::GetSystemValue, NeedsDatabase, getSystemValue);
    r.openToAll(disp::GetSystemValue, "the values a print form fills in");
    r.add(disp::QuerySingleBasicInfo, NeedsDatabase | OperatorArg, querySingleBasicInfo);
    r.openToAll(disp::QuerySingleBasicInfo, "a record a print form fills in");
    r.add(disp::PrintQueryBasicInfo, NeedsDatabase | OperatorArg, printQueryBasicInfo);
    r.openToAll(disp::PrintQueryBasicInfo, "the records a print form lists");
    r.add(disp::QueryWareBarcodeList, NeedsDatabase | OperatorArg, queryWareBarcodeList);
    r.openToAll(disp::QueryWareBarcodeList, "the barcodes a label print lists");
}

} // namespace tarvo
