/*
 * Builds server query arguments, list headings and supervision documents from plain values; no
 * function here keeps state between calls. For supervision, rows go into GroupSuperviseRows, which
 * asks SuperviseBillCode for the code each event carries. SuperviseXml turns events into text,
 * SuperviseFileName derives a file path from one event, and SuperviseUploadParam wraps the text
 * for an upload whose reply ReadSuperviseAnswer interprets. Direction is held as the texts "入库"
 * and "出库" and compared literally, so rows must carry exactly these.
 */
#include "uSerialNoRules.h"
#include "JsonText.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace serialno {

// The server reads the values by position, so this list and those of the other two builders must
// each keep sixteen entries, with unused places filled by empty texts or zeros.
QVariantList ListQueryArgs(int Mode, const TConditionInfo& C, const QString& OperatorID, const QString& CompanyID, int UploadState)
{
    // The stock list filters by warehouse and ware only; other conditions still set in C, such as
    // a client or dates, are dropped here and cannot narrow it.
    if (Mode == mdStock)
        return {OperatorID, CompanyID, Mode, C.StockID, C.WareID, QString(), QString(), QString(), QString(), QString(), 0, 0, 0, 0, 0, 0};
    // Opening and red entries count for tracking alone. A supervision query sends 0 for both even
    // when C has them set, while WithIn and WithOut pass for both modes.
    const bool track = Mode == mdTrack;
    // The eleventh place changes its content with the mode: -1 here, the flow kind in
    // WareFlowQueryArgs, the bill type in BillCodesQueryArgs.
    return {OperatorID, CompanyID,  Mode,      C.StockID, C.WareID, C.ClientID,  C.StaffID,         C.SerialNo,
            C.StartDate, C.EndDate, -1, track ? C.WithOpening : 0, track ? C.WithRed : 0, C.WithIn, C.WithOut,
            Mode == mdSupervise ? UploadState : 0};
}

QVariantList WareFlowQueryArgs(const TWareSerialCondition& C, const QString& OperatorID, const QString& CompanyID)
{
    // The ware and both dates stay empty, as TWareSerialCondition has no such fields; FlowKind
    // takes the eleventh place.
    return {OperatorID, CompanyID, int(mdFlow), C.StockID, QString(), C.ClientID, C.StaffID, C.SerialNo, QString(), QString(),
            C.FlowKind, 0,         0,           0,         0,         0};
}

QVariantList BillCodesQueryArgs(const QString& OperatorID, const QString& CompanyID, int BillType, qint64 BillID)
{
    // The bill is found by type and ID together, in places eleven and twelve; every other filter
    // is left empty or zero.
    return {OperatorID, CompanyID, int(mdBill), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
            BillType,   BillID,    0,           0,         0,         0};
}

// Up to 26 rows give the minimum of 28; from 27 rows on the grid grows, 27 giving 29, so two spare
// rows always remain.
int GridRowsFor(int Rows)
{
    return std::max(28, Rows + 2);
}

QString MovementText(int Tag)
{
    return Tag == 2 ? QStringLiteral("入库") : Tag == 3 ? QStringLiteral("出库") : QStringLiteral("其它");
}

QString ListCaption(int Mode)
{
    switch (Mode) {
    case mdStock: return QStringLiteral("库存序列号状况");
    case mdTrack: return QStringLiteral("序列号跟踪查询");
    case mdSupervise: return QStringLiteral("电子监管码导出");
    default: return QString();
    }
}

// The stock list has 8 columns, tracking 13 and supervision 16. Code that addresses a column by
// number depends on this order, so a caption inserted in the middle shifts those after it. Other
// modes get an empty list.
QStringList ListColumns(int Mode)
{
    switch (Mode) {
    case mdStock:
        return {QStringLiteral("行号"), QStringLiteral("仓库全名"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                QStringLiteral("规格"), QStringLiteral("型号"),     QStringLiteral("序列号"),   QStringLiteral("备注")};
    case mdTrack:
        return {QStringLiteral("行号"),     QStringLiteral("存货仓库"),   QStringLiteral("往来单位"), QStringLiteral("商品编号"),
                QStringLiteral("商品名称"), QStringLiteral("规格"),       QStringLiteral("型号"),     QStringLiteral("序列号"),
                QStringLiteral("序列号说明"), QStringLiteral("状态"),     QStringLiteral("日期"),     QStringLiteral("单据编号"),
                QStringLiteral("经手人")};
    case mdSupervise:
        return {QStringLiteral("行号"),     QStringLiteral("选中"),     QStringLiteral("上传状态"), QStringLiteral("单据编号"),
                QStringLiteral("单据日期"), QStringLiteral("单据类型"), QStringLiteral("经手人"),   QStringLiteral("仓库名称"),
                QStringLiteral("客户名称"), QStringLiteral("药监局ID"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                QStringLiteral("基本单位"), QStringLiteral("电子监管码"), QStringLiteral("出库状态"), QStringLiteral("导出次数")};
    default: return {};
    }
}

QStringList WareSerialColumns()
{
    return {QStringLiteral("序号"),     QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("序列号"),
            QStringLiteral("往来单位"), QStringLiteral("仓库"),     QStringLiteral("经手人"),   QStringLiteral("单据类型"),
            QStringLiteral("出入库"),   QStringLiteral("单据日期"), QStringLiteral("单据编号"), QStringLiteral("序列号说明")};
}

// With Year 2024, "2023-12-31" gives "2023" < "2024" and may be deleted, while "2024-01-01" may
// not. Year is padded to four digits because the comparison is textual: unpadded, 999 would sort
// above "2024".
bool MayDeleteTrackRow(const QString& DateText, int Year)
{
    return DateText.trimmed().left(4) < QString::number(Year).rightJustified(4, QLatin1Char('0'));
}

bool MayChangeCompanyRows(const QString& OperatorID, const QString& ChosenCompany, const QString& OwnCompany)
{
    return OperatorID == QLatin1String("00000") || ChosenCompany == OwnCompany;
}

// Both the flag and the type must match: type 115 without the retail flag keeps TypeName, and so
// does a retail bill of any other type.
QString SuperviseTypeText(int IsRetailBill, int BillType, const QString& TypeName)
{
    if (IsRetailBill == 1 && BillType == 115)
        return QStringLiteral("零售(POS)单");
    if (IsRetailBill == 1 && BillType == 116)
        return QStringLiteral("零售退货单");
    return TypeName;
}

QString SuperviseBillCode(int BillType, int IsRetailBill, const QString& Status)
{
    const bool in = Status == QStringLiteral("入库"), out = Status == QStringLiteral("出库");
    // The retail cases come before the switch because types 115 and 116 also stand there with
    // other codes: a retail 115 gives "321", an ordinary one "209".
    if (IsRetailBill == 1 && BillType == 115)
        return QStringLiteral("321");
    if (IsRetailBill == 1 && BillType == 116)
        return QStringLiteral("322");
    switch (BillType) {
    case 112: return QStringLiteral("102");
    case 113: return QStringLiteral("103");
    case 115: return QStringLiteral("209");
    case 116: return QStringLiteral("210");
    // Types 136 and 135 run both ways, so the direction picks the code. A Status that is neither
    // text gives an empty code, not a default direction.
    case 136: return in ? QStringLiteral("104") : out ? QStringLiteral("203") : QString();
    case 135: return in ? QStringLiteral("101") : out ? QStringLiteral("208") : QString();
    case 141: return QStringLiteral("323");
    default: return QString();
    }
}

// Bill ID, number and direction together form the key. Rows of bill 7 out, bill 8 out and bill 7
// out again give two events, the first with two codes. The search is linear over the events so
// far, which keeps their order of first appearance.
QList<TSuperviseEvent> GroupSuperviseRows(const QList<TSuperviseRow>& Rows)
{
    QList<TSuperviseEvent> out;
    for (const TSuperviseRow& r : Rows) {
        auto it = std::find_if(out.begin(), out.end(), [&r](const TSuperviseEvent& e) {
            return e.BillID == r.BillID && e.Number == r.Number && e.Status == r.Status;
        });
        if (it == out.end()) {
            TSuperviseEvent e;
            e.BillID = r.BillID;
            // The event's header fields come from the first row of its group; later rows add only
            // their code and ID, so differing dates or actors in them are not seen.
            e.Name = SuperviseBillCode(r.BillType, r.IsRetailBill, r.Status);
            e.Number = r.Number;
            e.Date = r.Date;
            e.Actor = r.Actor;
            e.CorpID = r.CorpID;
            e.Status = r.Status;
            out << e;
            // Appending may move the list's storage, so the iterator from the search is taken anew
            // before it is used below.
            it = out.end() - 1;
        }
        // Codes and RowIDs grow together, so entry n of one belongs to entry n of the other.
        // Repeated codes are kept.
        it->Codes << r.Code;
        it->RowIDs << r.ID;
    }
    return out;
}

namespace {

// Escapes text for a quoted attribute value in one pass, so the ampersand of an entity just
// written is not escaped again. Tab and line breaks become character references because an XML
// parser would turn the literal characters into spaces.
QString attr(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&apos;"); break;
        case '\t': out += QStringLiteral("&#9;"); break;
        case '\n': out += QStringLiteral("&#10;"); break;
        case '\r': out += QStringLiteral("&#13;"); break;
        default:
            // Other control characters have no place in XML 1.0.
            if (ch.unicode() >= 0x20)
                out += ch;
        }
    }
    return out;
}

} // namespace

// The result is still a QString; the declaration holds only if the caller encodes the text as
// UTF-8.
QString SuperviseXml(const QList<TSuperviseEvent>& Events)
{
    const QString nl = QStringLiteral("\r\n");
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + nl;
    x += QStringLiteral("<Document xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" Version=\"3.0\" SN=\"computer\" "
                        "License=\"license\">") + nl;
    for (const TSuperviseEvent& e : Events) {
        // Anything but "入库" is written as StockOut, with the partner in ToCorpID instead of
        // FromCorpID.
        const bool in = e.Status == QStringLiteral("入库");
        x += QStringLiteral("\t<Event ID=\"%1\">").arg(in ? QStringLiteral("StockIn") : QStringLiteral("StockOut")) + nl;
        // All seven values go into a single arg() call, which replaces the markers in one pass;
        // with chained calls a "%2" inside a bill number would be taken for a marker.
        x += QStringLiteral("\t\t<Bill Name=\"%1\" BillID=\"%2\" CorpOrderID=\"%3\" Actor=\"%4\" ActDate=\"%5\" %6=\"%7\">")
                 .arg(attr(e.Name), QString::number(e.BillID), attr(e.Number), attr(e.Actor), attr(e.Date),
                      in ? QStringLiteral("FromCorpID") : QStringLiteral("ToCorpID"), attr(e.CorpID))
             + nl;
        x += QStringLiteral("\t\t\t<DataField>") + nl;
        for (const QString& code : e.Codes)
            x += QStringLiteral("\t\t\t\t<Data Code=\"%1\"/>").arg(attr(code)) + nl;
        x += QStringLiteral("\t\t\t</DataField>") + nl;
        x += QStringLiteral("\t\t</Bill>") + nl;
        x += QStringLiteral("\t</Event>") + nl;
    }
    x += QStringLiteral("</Document>") + nl;
    return x;
}

// Code "209" and number "XS/01" in folder "D:\out\" give "D:\out/209_XS_01.xml".
QString SuperviseFileName(const QString& Folder, const TSuperviseEvent& Event)
{
    QString name = Event.Name + QLatin1Char('_') + Event.Number;
    for (QChar& ch : name)
        if (ch.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    QString folder = Folder;
    // Trailing separators go first so that exactly one stands before the name; a bare "/" becomes
    // empty and gets its slash back below.
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder + QLatin1Char('/') + name + QStringLiteral(".xml");
}

QByteArray SuperviseUploadParam(const QString& Xml)
{
    // No quotation marks are added around the value here, so JsonQuoted has to supply them.
    return "{\"fileContent\":" + JsonQuoted(Xml, true) + "}";
}

TSuperviseAnswer ReadSuperviseAnswer(bool CallOk, const QString& Answer)
{
    TSuperviseAnswer a;
    if (!CallOk) {
        QString why = Answer.trimmed();
        // The prefix may carry an ASCII or a full-width colon; it is cut so that "失败: timeout"
        // shows as "上传失败：timeout", without naming the failure twice.
        for (const QString& p : {QStringLiteral("失败:"), QStringLiteral("失败：")})
            if (why.startsWith(p))
                why = why.mid(p.size()).trimmed();
        a.Message = QStringLiteral("上传失败：") + (why.isEmpty() ? QStringLiteral("监管客户端没有回答") : why);
        return a;
    }
    // Text that is not a JSON object yields an empty object here, which then counts as not
    // accepted.
    const QJsonObject o = QJsonDocument::fromJson(Answer.toUtf8()).object();
    const QJsonValue code = o.value(QStringLiteral("retCode"));
    // retCode is taken as text or as number, "100" or 100. A missing code or another type falls to
    // -1 and is refused.
    a.Accepted = code.isString() ? code.toString().trimmed() == QLatin1String("100") : code.toInt(-1) == 100;
    if (!a.Accepted) {
        a.Message = o.value(QStringLiteral("retMessage")).toString();
        // Without a platform message, an empty object means the reply was unreadable, so its raw
        // text is shown; a readable one gets the general refusal.
        if (a.Message.isEmpty())
            a.Message = o.isEmpty() ? QStringLiteral("上传失败：") + Answer.trimmed() : QStringLiteral("监管平台拒绝了上传。");
    }
    return a;
}

} // namespace serialno
