/*
 * Turns the rows of an Excel sheet into save calls for the server and runs them. CheckImportSheet
 * screens the sheet as a whole; BuildImportRows then makes one TImportRow per data row, holding
 * either a refusal text or the positional argument lists of its calls, without saving anything.
 * RunImport takes those rows, sends the calls and collects a TImportOutcome, whose Report words
 * the result. A bad row is refused on its own and the others go on. Argument lists are matched by
 * position, so a place added or dropped in one shifts everything behind it.
 */
#include "uBasicInfoImport.h"
#include "uBasicInfoRules.h"
#include "Dispatch.h"
#include "uMathPublic.h"
#include "uPinyin.h"

namespace basicinfo {

namespace {

// Reads one row's cells by caption.
struct TRowReader
{
    // Held by reference, so the sheet must outlive the reader; BuildImportRows makes a fresh
    // reader for each row.
    const TSheet& Sheet;
    int Row;
    QString s(const QString& caption) const { return Sheet.Cell(Row, caption); }
    QString s(const char* caption) const { return s(QString::fromUtf8(caption)); }
    double f(const char* caption) const { return StrToFloatDef0(s(caption)); }
    int i(const char* caption) const { return StrToIntDef0(s(caption)); }
    bool has(const char* caption) const { return Sheet.HasColumn(QString::fromUtf8(caption)); }
};

// Filler for a run of consecutive places. Adding it to a QVariantList with += appends n separate
// elements, not one nested list, so n must equal the number of places skipped.
QVariantList zeros(int n)
{
    return QVariantList(n, QVariant(0));
}

// Same as zeros, but the places are typed as strings.
QVariantList texts(int n)
{
    return QVariantList(n, QVariant(QString()));
}

// Gives an empty id for a blank cell or when no lookup is supplied. Callers pass the result on
// unchecked, so unlike a bad parent code, a failed lookup here does not refuse the row.
QString lookupName(const TImportEnv& env, const char* table, const QString& name)
{
    if (name.isEmpty() || !env.IdByLongName)
        return QString();
    return env.IdByLongName(QString::fromLatin1(table), name);
}

// The codes skip 3, and a blank or unmatched word gives 0. The match is exact, so a cell with
// extra spaces also ends up as 0.
int unitType(const QString& t)
{
    if (t == QStringLiteral("客户"))
        return 1;
    if (t == QStringLiteral("供应商"))
        return 2;
    if (t == QStringLiteral("自营店"))
        return 4;
    if (t == QStringLiteral("加盟店"))
        return 5;
    return 0;
}

// The retail price takes 1, so the preset prices are shifted by one: "预设售价3" gives 4 and "预设售价6"
// gives 7. Other text gives 0.
int priceColumn(const QString& t)
{
    if (t == QStringLiteral("零 售 价"))
        return 1;
    for (int i = 1; i <= 6; ++i)
        if (t == QStringLiteral("预设售价%1").arg(i))
            return i + 1;
    return 0;
}

} // namespace

// An empty result marks a kind that cannot be imported; CheckImportSheet relies on that. A new
// kind needs a case here and in both switches of BuildImportRows.
QString NameCaption(QChar Kind, const QString& PosName)
{
    switch (Kind.unicode()) {
    case 'B':
    case 'C': return QStringLiteral("单位全名");
    case 'E': return QStringLiteral("职员全名");
    case 'O': return PosName + QStringLiteral("全名");
    case 'P': return QStringLiteral("商品名称");
    }
    return QString();
}

// Returns the first problem found, or an empty text when the sheet can be imported. The kind is
// tested first because the column test needs its caption.
QString CheckImportSheet(QChar Kind, const TSheet& Sheet, const QString& PosName)
{
    const QString name = NameCaption(Kind, PosName);
    if (name.isEmpty())
        return QStringLiteral("当前基本信息不能从Excel文件导入。");
    if (!Sheet.HasColumn(name))
        return QStringLiteral("Excel文件的工作表Sheet1中没有“%1”列，不能导入。").arg(name);
    if (Sheet.Rows.empty())
        return QStringLiteral("Excel文件的工作表Sheet1中没有数据行。");
    return QString();
}

// Keeps the sheet's order and returns a row for each data row, refused ones included, so that
// RunImport can report them. An unsupported kind gives an empty list.
std::vector<TImportRow> BuildImportRows(QChar Kind, const TSheet& Sheet, const TImportEnv& Env)
{
    std::vector<TImportRow> out;
    const QString table = [&] {
        switch (Kind.unicode()) {
        case 'B': return QStringLiteral("AAAAABY");
        case 'C': return QStringLiteral("AAAAACG");
        case 'E': return QStringLiteral("AAAAADG");
        case 'O': return QStringLiteral("AAAAADI");
        case 'P': return QStringLiteral("AAAAAFT");
        }
        return QString();
    }();
    if (table.isEmpty())
        return out;
    const QString nameCaption = NameCaption(Kind, Env.PosName);
    int costing = 0, commissionKind = 0;   // enumerated cells that match no word keep the last row's
    for (int r = 0; r < int(Sheet.Rows.size()); ++r) {
        const TRowReader c{Sheet, r};
        TImportRow row;
        // The row number as Excel shows it: captions take row 1, so index 0 is reported as row 2.
        row.SheetRow = r + 2;
        QString name = c.s(nameCaption);
        // Line breaks are removed before the name is used for the check, the messages and the
        // save; a name made only of breaks therefore counts as empty.
        if (Kind == QLatin1Char('P'))
            name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        row.Name = name;
        QString parent = Env.ParentID;
        // A code in the row overrides the parent chosen for the whole import. If it cannot be
        // resolved, parent becomes empty and the row is refused below rather than falling back to
        // Env.ParentID.
        if (const QString code = c.s("父类编号"); !code.isEmpty())
            parent = Env.IdByCodeName ? Env.IdByCodeName(table, code) : QString();
        const QString py = GetPinYinCode(name);
        if (name.trimmed().isEmpty()) {
            row.Refused = QStringLiteral("第%1行：“%2”为空，不能导入。").arg(row.SheetRow).arg(nameCaption);
        } else if (parent.isEmpty()) {
            // Name and code go in through one arg call, so a "%3" inside a name is not mistaken
            // for a placeholder.
            row.Refused = QStringLiteral("第%1行（%2）：父类编号“%3”不存在。").arg(row.SheetRow).arg(name, c.s("父类编号"));
        }
        switch (Kind.unicode()) {
        case 'B': {
            QVariantList a{Env.OperatorID, Env.CompanyID, Env.EditionCode, 0, parent, table, name, c.s("单位简名"),
                           c.s("单位编号"), c.s("单位电话"), c.s("移动电话"), c.s("单位地址"), c.s("单位邮编"),
                           c.s("联系人"), c.s("税号"), c.s("开户行和账号"), QString(), c.s("电子邮件"), c.s("主页")};
            a += zeros(4);
            a += QVariantList{c.s("备注"), py, unitType(c.s("单位类型")), QString(), lookupName(Env, "AAAAAAJ", c.s("地区")),
                              QString(), c.s("传真号")};
            a += zeros(5);
            a += QVariantList{priceColumn(c.s("适用价格")), 0, 0, QString(), lookupName(Env, "AAAAADG", c.s("业务员")), 0,
                              c.s("身份证号"), c.s("药监局ID"), c.s("经营范围")};
            row.Calls.push_back({disp::SaveClient, a});
            break;
        }
        case 'C': {
            // This list has no EditionCode, so the parent sits at index 3, not 4 as for kind 'B'.
            QVariantList a{Env.OperatorID, Env.CompanyID, 0, parent, table, name, c.s("单位简名"), c.s("单位编号"),
                           c.s("单位电话"), c.s("移动电话"), c.s("单位地址"), c.s("单位邮编"), c.s("联系人"), c.s("税号"),
                           c.s("开户行和账号"), QString(), c.s("电子邮件"), c.s("主页"), 0, 0, c.s("备注"), py,
                           lookupName(Env, "AAAAAAJ", c.s("地区")), c.s("传真号"), 0,
                           lookupName(Env, "AAAAADG", c.s("业务员"))};
            row.Calls.push_back({disp::SaveCRMClient, a});
            break;
        }
        case 'E': {
            QVariantList a{Env.OperatorID, Env.CompanyID, Env.EditionCode, 0, parent, table, name, c.s("职员编号"),
                           c.s("性别"), c.s("学历"), lookupName(Env, "AAAAACD", c.s("所属公司")),
                           lookupName(Env, "AAAAABY", c.s("所属门店")), lookupName(Env, "AAAAABS", c.s("所属部门")),
                           c.s("出生日期"), c.s("入职日期"), c.s("电话"), c.s("移动电话"), c.s("QQ"), c.s("电子邮件"),
                           c.s("联系地址"), c.s("备注"), py, QVariant(), c.f("基本工资"), c.s("工资账号"),
                           c.s("离职") == QStringLiteral("离职"), c.f("提成比率"), 1, 1, c.s("身份证号")};
            a += texts(7);
            a += QVariantList{false, false, false, 0};
            row.Calls.push_back({disp::SavePerson, a});
            break;
        }
        case 'O': {
            // Captions are built from PosName as in NameCaption: with "货位" the short name is read
            // from "货位简称".
            QVariantList a{Env.OperatorID, Env.CompanyID, 0, parent, table, name, c.s(Env.PosName + QStringLiteral("简称")),
                           c.s(Env.PosName + QStringLiteral("编码")), c.s("备注"), py, 0,
                           lookupName(Env, "AAAAAEO", c.s("所属仓库")), 0, 0};
            row.Calls.push_back({disp::SavePosition, a});
            break;
        }
        case 'P': {
            // The index in the list is the stored value. After a row with "先进先出法" (1), a row with
            // a blank cell is saved with 1 too; without the column it stays 0.
            if (c.has("成本算法")) {
                static const QStringList modes{QStringLiteral("加权平均法"), QStringLiteral("先进先出法"),
                                               QStringLiteral("后进先出法"), QStringLiteral("手工指定法")};
                if (const int m = int(modes.indexOf(c.s("成本算法"))); m >= 0)
                    costing = m;
            }
            if (c.has("提成类别")) {
                static const QStringList kinds{QStringLiteral("不提成"), QStringLiteral("定额"), QStringLiteral("定率")};
                if (const int k = int(kinds.indexOf(c.s("提成类别"))); k >= 0)
                    commissionKind = k;
            }
            const int nearExpiry = c.i("近效期");
            const QString unitCell = c.s("基本单位");
            QVariantList w{Env.OperatorID, Env.CompanyID, Env.EditionCode, 0, parent, table, name, c.s("商品简名"),
                           c.s("商品编号"), c.s("规格"), c.s("型号"), c.s("英文名称"), c.s("实物编号"), c.s("其它型号"),
                           c.s("产地"), lookupName(Env, "AAAAAFN", unitCell), 1, QStringLiteral("0"), 0, 0,
                           StrToIntDef0(c.s(Env.UsefulLifeWord + QStringLiteral("（天）"))), nearExpiry, costing,
                           c.s("备注"), py, c.s("条码")};
            w += zeros(4);
            w += QVariantList{QVariant(), 0, 0, QString(), QString(), 0, 0, lookupName(Env, "AAAAABY", c.s("供应商名称")),
                              lookupName(Env, "AAAAADI", c.s("货位")), 0, c.s("生产企业")};
            row.Calls.push_back({disp::SaveWare, w});

            // The kind decides which column counts: 1 reads the amount, 2 the rate, 0 gives no
            // commission. A kind carried over from an earlier row applies here as well.
            const double commission = commissionKind == 1 ? c.f("提成金额") : commissionKind == 2 ? c.f("提成比例") : 0.0;
            // Index 2 is left empty in this list and the next one: the ware has no id until its
            // first call has run, and RunImport fills it in then.
            QVariantList x{Env.OperatorID, Env.CompanyID, QString(), 0, c.f("零售价")};
            for (int i = 1; i <= 6; ++i)
                x.append(c.f(QStringLiteral("预设售价%1").arg(i).toUtf8().constData()));
            x += zeros(4);
            x.append(c.f("最近进价"));
            for (int i = 1; i <= 3; ++i)
                x.append(c.f(QStringLiteral("最近进价%1").arg(i).toUtf8().constData()));
            x += QVariantList{0, commission};
            for (int i = 1; i <= 5; ++i)
                x.append(c.f(QStringLiteral("会员价%1").arg(i).toUtf8().constData()));
            x += zeros(36);
            x.append(QString());
            row.Calls.push_back({disp::SaveWareExtra, x});

            // The presence of the column decides, not its content: a blank "证件编码" cell still wins
            // over a filled "原厂编码".
            const QString maker = c.has("证件编码") ? c.s("证件编码") : c.s("原厂编码");
            QVariantList t{Env.OperatorID, Env.CompanyID, QString(), maker, c.s("品牌"), c.s("等级"), c.f("进项税率"),
                           c.f("销项税率"), 0, QString(), 0, 0};
            for (int i = 1; i <= 5; ++i)
                t.append(c.f(QStringLiteral("会员折扣%1").arg(i).toUtf8().constData()));
            // Without the "是否积分" column the flag is 1; with it, only "是" gives 1 and a blank cell
            // gives 0.
            t += QVariantList{c.has("是否积分") ? (c.s("是否积分") == QStringLiteral("是") ? 1 : 0) : 1, c.f("积分值"),
                              QString(), commissionKind};
            // The list holds 21 places so far, so these zeros take indexes 21 to 28 and index 26
            // exists for the assignment below.
            t += zeros(8);
            // Place 27 carries the near-expiry days again: a zero there would overwrite what the
            // ware save just stored.
            t[26] = nearExpiry;
            t += texts(11);
            row.Calls.push_back({disp::SaveWareOptions, t});
            break;
        }
        }
        // Calls are built for refused rows too, then dropped here, so such a row can still change
        // the costing and commission kind carried to the next.
        if (!row.Refused.isEmpty())
            row.Calls.clear();
        out.push_back(std::move(row));
    }
    return out;
}

// With 3 stored and 1 refused the text reads "导入完成：成功导入3条记录，1行未能导入：", followed by each refusal on
// its own line.
QString TImportOutcome::Report() const
{
    QString text = QStringLiteral("导入完成：成功导入%1条记录").arg(Stored);
    if (Refused.isEmpty())
        return text + QStringLiteral("。");
    text += QStringLiteral("，%1行未能导入：").arg(Refused.size());
    for (const QString& r : Refused)
        text += QStringLiteral("\r\n") + r;
    return text;
}

// Rows are saved one by one, so those stored before a failing row stay counted and the rows after
// it are still tried.
TImportOutcome RunImport(const std::vector<TImportRow>& Rows, const TImportServer& Server)
{
    TImportOutcome out;
    for (const TImportRow& row : Rows) {
        if (!row.Refused.isEmpty() || row.Calls.empty()) {
            out.Refused.append(row.Refused);
            continue;
        }
        // Only rows with several calls, the wares with three, are bracketed as a group; a single
        // call needs none.
        const bool grouped = row.Calls.size() > 1;
        if (grouped && !Server.BeginGroup()) {
            out.Refused.append(QStringLiteral("第%1行（%2）：无法开始保存。").arg(row.SheetRow).arg(row.Name));
            continue;
        }
        QString newId;
        int failed = 0;
        // Stops at the first negative result, since the later calls depend on the id from the
        // first. Zero and above count as success.
        for (size_t i = 0; i < row.Calls.size() && failed == 0; ++i) {
            TImportCall call = row.Calls[i];
            // Works on a copy of the call, so the caller's rows keep their empty place.
            if (i > 0)
                call.Args[2] = newId;
            QString id;
            const int result = Server.Call(call, id);
            if (result < 0)
                failed = result;
            else if (i == 0)
                newId = id;
        }
        // EndGroup is told whether all calls succeeded and runs in either case, so an opened group
        // is always closed. If closing fails after good calls, the row counts as failed with -1;
        // after a failed call, that call's own code is kept for the message.
        if (grouped && !Server.EndGroup(failed == 0) && failed == 0)
            failed = -1;
        if (failed == 0) {
            ++out.Stored;
            continue;
        }
        // Codes without a text of their own fall back to a message showing the number, so no
        // refusal is listed without a reason.
        QString why = SaveResultText(failed);
        if (why.isEmpty())
            why = QStringLiteral("服务器拒绝保存（代码 %1）。").arg(failed);
        out.Refused.append(QStringLiteral("第%1行（%2）：%3").arg(row.SheetRow).arg(row.Name, why));
    }
    return out;
}

} // namespace basicinfo
