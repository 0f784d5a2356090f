/*
 * Holds the rules of the basic-information lists that need no widgets: which kinds exist, their
 * tables, captions and columns, which toolbar items they show, how ids form a tree, what result
 * codes say and the text of small update statements. A one-character kind selects the behaviour
 * almost everywhere. For the grid, columnsOf is the single source: ColumnCaptions takes the
 * headings from it and CellText the cell functions, so both stay in step. Ids are chains of
 * five-digit groups, and the functions that climb the tree or compute a level count on that. Apart
 * from a per-thread column cache in CellText no changing state is kept.
 */
#include "uBasicInfoRules.h"
#include "BasicTables.h"
#include <QHash>
#include <QRegularExpression>

namespace basicinfo {

namespace {

// One column: its caption and how its cell is made.
struct TCol
{
    QString Caption;
    // Gets the row through the reader at call time and keeps nothing of it, so one column object
    // can serve every row.
    std::function<QString(const TFieldReader&)> Text;
};

// A cell's value as the list shows it: what QVariant::toString gives. A whole number below
// 100000 (most quantities, flags and many prices) is written directly: the general shortest-form
// formatting of a double costs several times more, and a list of every ware has millions of cells.
QString valueText(const QVariant& v)
{
    // A null value shows as an empty cell, not as 0.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // The range is tested before the cast, because converting a double too large for qint64 is
        // undefined. So 12.0 becomes "12" here, while 12.5 fails the last comparison and takes the
        // general way below.
        if (d > -100000 && d < 100000 && d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString();
}

QString plain(const TFieldReader& f, const QString& name)
{
    return valueText(f(name));
}

// Field names are kept as texts made once: the reader may remember a field by its name's text.
TCol col(const QString& caption, const char* field)
{
    const QString name = QString::fromLatin1(field);
    return {caption, [name](const TFieldReader& f) { return valueText(f(name)); }};
}

// Only the value 1 is marked; a null flag reads as 0 and leaves the cell empty.
TCol status()
{
    return {QStringLiteral("状态"), [](const TFieldReader& f) {
                return f(QStringLiteral("isStop")).toInt() == 1 ? QStringLiteral("停用") : QString();
            }};
}

// Keeps a place in the column order without reading a field, so the columns after it keep their
// numbers.
TCol blank(const QString& caption = QString())
{
    return {caption, [](const TFieldReader&) { return QString(); }};
}

// A null CostingMode arrives as 0 and so shows the first method; codes outside 0 to 3 show
// nothing.
QString costingName(int m)
{
    switch (m) {
    case 0: return QStringLiteral("加权平均法");
    case 1: return QStringLiteral("先进先出法");
    case 2: return QStringLiteral("后进先出法");
    case 3: return QStringLiteral("手工指定法");
    }
    return QString();
}

// Codes without a case of their own, such as 0 and 3, are shown as a general unit.
QString clientTypeName(int t)
{
    switch (t) {
    case 1: return QStringLiteral("客户");
    case 2: return QStringLiteral("供应商");
    case 4: return QStringLiteral("自营店");
    case 5: return QStringLiteral("加盟店");
    case 6: return QStringLiteral("商场专柜");
    }
    return QStringLiteral("一般单位");
}

// The position in the vector plus 1 is the grid column, since column 0 holds the row number.
// Moving an entry therefore also shifts the column numbers that the editors' RowValue methods
// answer. The words pos and lifeWord go into captions only, never into a cell, and CellText
// depends on that. An unknown kind gives no columns.
std::vector<TCol> columnsOf(QChar kind, const QString& pos, const QString& lifeWord)
{
    std::vector<TCol> c;
    switch (kind.unicode()) {
    case 'P':
        c = {col("商品编号", "CodeName"), col("商品名称", "LongName"), status(), col("商品简名", "ShortName"),
             col("英文名称", "EnglishName"), col("实物编号", "TrueCode"), col("条码", "BARCODE"),
             col("规格", "STANDARD"), col("型号", "WareType"), col("品牌", "BrandName"),
             col("产地", "ProducingArea"), col("货位", "PositionName"), col("供应商编号", "ClientCode"),
             col("供应商名称", "ClientName"), col("基本单位", "UnitName"),
             {QStringLiteral("成本算法"), [](const TFieldReader& f) { return costingName(f(QStringLiteral("CostingMode")).toInt()); }},
             col("等级", "Levels"), col("", "UsefulLifeDay"), col("零售价", "PriceRetail")};
        // Index 17 is the entry left without a caption above, because its heading depends on
        // lifeWord. A column inserted before it means this number has to move too.
        c[17].Caption = lifeWord + QStringLiteral("（天）");
        for (int i = 1; i <= 6; ++i) {
            // The field name is put together once for each column and captured, rather than
            // rebuilt for every cell. The loop makes PrepPrice1 to PrepPrice6, which become grid
            // columns 20 to 25.
            const QString f = QStringLiteral("PrepPrice") + QString::number(i);
            c.push_back({QStringLiteral("预设售价%1").arg(i), [f](const TFieldReader& r) { return plain(r, f); }});
        }
        c.push_back(col("最近进价", "IntoPrice"));
        for (int i = 1; i <= 5; ++i) {
            const QString f = QStringLiteral("MemberPrice") + QString::number(i);
            c.push_back({QStringLiteral("会员价%1").arg(i), [f](const TFieldReader& r) { return plain(r, f); }});
        }
        for (int i = 1; i <= 5; ++i) {
            const QString f = QStringLiteral("VipMemberDis") + QString::number(i);
            c.push_back({QStringLiteral("会员折扣%1").arg(i), [f](const TFieldReader& r) { return plain(r, f); }});
        }
        // Types other than 0, 1 and 2 leave the cell empty.
        c.push_back({QStringLiteral("提成类别"), [](const TFieldReader& f) {
                         switch (f(QStringLiteral("PercentAgeType")).toInt()) {
                         case 0: return QStringLiteral("不提成");
                         case 1: return QStringLiteral("定额");
                         case 2: return QStringLiteral("定率");
                         }
                         return QString();
                     }});
        // SaleBounty is one field with two meanings, so it is spread over two columns by type. A
        // value of 5 appears under the amount for type 1, under the rate for type 2, and in
        // neither for type 0.
        c.push_back({QStringLiteral("提成金额"), [](const TFieldReader& f) {
                         return f(QStringLiteral("PercentAgeType")).toInt() == 1 ? plain(f, QStringLiteral("SaleBounty")) : QString();
                     }});
        c.push_back({QStringLiteral("提成比例"), [](const TFieldReader& f) {
                         return f(QStringLiteral("PercentAgeType")).toInt() == 2 ? plain(f, QStringLiteral("SaleBounty")) : QString();
                     }});
        c.push_back({QStringLiteral("是否积分"), [](const TFieldReader& f) {
                         return f(QStringLiteral("IsWareIntegral")).toInt() == 1 ? QStringLiteral("是") : QStringLiteral("否");
                     }});
        for (const auto& [cap, fld] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"积分值", "WareIntegralValue"}, {"生产企业", "Manufacture"}, {"备注", "Memo"},
                 {"车型编号", "CarTypeCode"}, {"适用车型", "CarTypeName"}, {"厂牌编号", "FactoryCode"},
                 {"厂牌名称", "FactoryName"}, {"通用件号", "CurrencyCode"}, {"通用车型", "CurrencyCarType"},
                 {"商品来源", "WareSourceCode"}, {"配件属性", "PartTypeName"}})
            c.push_back(col(QString::fromUtf8(cap), fld));
        break;
    case 'B':
        // The blank() entry takes grid column 21, between the area and the e-mail address.
        c = {col("单位编号", "CodeName"), col("单位全名", "LongName"), status(), col("单位简名", "ShortName"),
             {QStringLiteral("单位类型"), [](const TFieldReader& f) { return clientTypeName(f(QStringLiteral("isClient")).toInt()); }},
             col("对应仓库", "StockName"), col("单位地址", "Address"), col("单位电话", "Telephone"),
             col("移动电话", "MovePhone"), col("传真号", "Faxes"), col("联系人", "Linkman"),
             col("单位邮编", "PostalCode"), col("税号", "TAXNUMBER"), col("开户行和账号", "BankAcount"),
             col("备注", "Memo"), col("应收金额", "ReceiveSumTo"), col("应付金额", "PayableSumTo"),
             col("预收金额", "PreReceiveSumTo"), col("预付金额", "PrePayableSumTo"), col("地区", "AreaName"),
             blank(), col("电子邮件", "EMail"), col("联系人QQ", "QQNumber"), col("主页", "HTTP"),
             col("应收款上限", "ReceiveLimit"), col("业务员", "EmployeeName")};
        break;
    case 'C':
        c = {col("单位编号", "CodeName"), col("单位全名", "LongName"), status(), col("单位简名", "ShortName"),
             col("单位电话", "Telephone"), col("移动电话", "MovePhone"), col("传真号", "Faxes"), col("联系人", "Linkman"),
             col("单位邮编", "PostalCode"), col("税号", "TAXNUMBER"), col("开户行和账号", "BankAcount"),
             col("单位地址", "Address"), col("地区", "AreaName"), col("应收金额", "ReceiveSumTo"),
             col("应付金额", "PayableSumTo"), col("备注", "Memo")};
        break;
    case 'F':
        c = {col("单位编号", "CodeName"), col("单位全名", "LongName"), status(), col("单位简名", "ShortName"),
             col("单位地址", "Address"), col("单位电话", "Telephone"), col("移动电话", "MovePhone"), col("传真号", "Faxes"),
             col("联系人", "Linkman"), col("单位邮编", "PostalCode"), col("开户行和账号", "BankAcount"),
             col("地区", "AreaName"), col("备注", "Memo")};
        break;
    case 'E':
        c = {col("职员编号", "CodeName"), col("职员全名", "LongName"), status(), col("所属公司", "CompanyNAME"),
             col("所属门店", "ClientNAME"), col("所属部门", "BranchNAME"), col("性别", "Sex"), col("学历", "Learning"),
             col("出生日期", "BIRTHDAY"), col("入职日期", "WorkDate"), col("电话", "Telephone"),
             col("移动电话", "MovePhone"), col("电子邮件", "EMail"), col("地址", "ADDRESS"), col("备注", "Memo"),
             {QStringLiteral("离职"), [](const TFieldReader& f) {
                  // The flag may come as a boolean, a number or a text. The text "True" converts
                  // to the number 0, so it must be compared as text before the numeric test; null
                  // counts as still employed.
                  const QVariant v = f(QStringLiteral("Abdicate"));
                  const bool left = v.toString() == QLatin1String("True") || v.toString() == QLatin1String("true")
                                    || v.toInt() != 0;
                  return left ? QStringLiteral("离职") : QStringLiteral("在职");
              }}};
        break;
    case 'K':
        c = {col("仓库编号", "CodeName"), col("仓库全名", "LongName"), status(), col("仓库简名", "ShortName"),
             {QStringLiteral("仓库类型"), [](const TFieldReader& f) {
                  return f(QStringLiteral("StockType")).toInt() == 1 ? QStringLiteral("总部仓库") : QStringLiteral("门店仓库");
              }},
             col("备注", "Memo")};
        break;
    case 'M':
        c = {col("录入日期", "InputDate"), col("备忘日期", "MemoDate"), status(), col("关联单位", "ClientName"),
             col("关联商品", "WareName"), col("备忘内容", "Content"), col("是否私有", "Private"),
             col("是否执行", "Execute"), col("备忘者", "PersonName")};
        break;
    case 'O':
        // The captions start with the caller's word for a position, so these entries are written
        // out instead of using col with a fixed heading.
        c = {{pos + QStringLiteral("编码"), [](const TFieldReader& f) { return plain(f, QStringLiteral("CodeName")); }},
             {pos + QStringLiteral("全名"), [](const TFieldReader& f) { return plain(f, QStringLiteral("LongName")); }},
             status(),
             {pos + QStringLiteral("简称"), [](const TFieldReader& f) { return plain(f, QStringLiteral("ShortName")); }},
             col("所属仓库", "StockName"), col("备注", "Memo"), blank()};
        break;
    case 'A':
        c = {col("科目编号", "CodeName"), col("科目全名", "LongName"), col("科目简名", "ShortName"), col("备注", "Memo")};
        break;
    case 'G':
        c = {col("分公司编号", "CodeName"), col("分公司全名", "LongName"), status(), col("分公司简名", "ShortName"),
             col("联系人", "LinkMan"), col("电话", "Telephone"), col("手机", "MovePhone"), col("邮编", "PostalCode"),
             col("电子邮箱", "Email"), col("传真号", "Faxes"), col("税号", "TaxNumber"), col("开户行及账号", "BankACount"),
             col("主页", "HTTP"), col("分公司地址", "Address"), col("备注", "Memo"), blank()};
        break;
    default:
        // Simple kinds share one layout and differ in the two headings taken from this table. 'G'
        // is a simple kind as well but never gets here, because it has its own case above. A new
        // simple kind needs an entry, or its first two headings stay empty.
        if (IsSimpleListKind(kind)) {
            static const QHash<QChar, QPair<const char*, const char*>> names{
                {QLatin1Char('D'), {"部门编号", "部门全名"}},     {QLatin1Char('T'), {"代收代付编号", "代收代付全名"}},
                {QLatin1Char('Z'), {"地区编号", "地区全名"}},     {QLatin1Char('R'), {"区域编号", "区域全名"}},
                {QLatin1Char('U'), {"摘要编号", "摘要全名"}},     {QLatin1Char('L'), {"颜色条码", "颜色全名"}},
                {QLatin1Char('S'), {"尺码条码", "尺码全名"}},     {QLatin1Char('1'), {"颜色组编号", "颜色组全名"}},
                {QLatin1Char('2'), {"尺码组编号", "尺码组全名"}}, {QLatin1Char('3'), {"单位编号", "单位名称"}},
                {QLatin1Char('4'), {"车间编号", "车间全名"}}};
            const auto n = names.value(kind);
            c = {col(QString::fromUtf8(n.first), "CodeName"), col(QString::fromUtf8(n.second), "LongName"), status()};
            if (kind == QLatin1Char('T'))
                c.push_back({QStringLiteral("允许负库存"), [](const TFieldReader& f) {
                                 // The value is compared as text so that a null stays blank; as a
                                 // number it would become 0 and read as not allowed.
                                 const QVariant v = f(QStringLiteral("NEGATIVE"));
                                 return v.toString() == QLatin1String("1") ? QStringLiteral("允许")
                                        : v.toString() == QLatin1String("0") ? QStringLiteral("不允许")
                                                                             : QString();
                             }});
            if (kind == QLatin1Char('R'))
                c.push_back(col("收费标准", "SvrCharge"));
            // The memo comes last, so it is column 5 for 'T' and 'R', which have an extra column,
            // and column 4 for the other simple kinds.
            c.push_back(col("备注", "Memo"));
        }
        break;
    }
    return c;
}

} // namespace

// This set and the one in IsSimpleListKind have no kind in common, and together they are the kinds
// that TableOfKind accepts. The test is case-sensitive.
bool IsListKind(QChar Kind)
{
    return QStringLiteral("ABCEFKMOP").contains(Kind) && !Kind.isNull();
}

// Colours share a module with colour groups, and sizes with size groups. 0 means that the kind has
// no module.
int GetBasicKindModule(QChar Kind)
{
    switch (Kind.unicode()) {
    case '1':
    case 'L': return 332;
    case '2':
    case 'S': return 333;
    case '3': return 338;
    case '4': return 601;
    case 'A': return 310;
    case 'B': return 304;
    case 'C': return 464;
    case 'D': return 302;
    case 'E': return 305;
    case 'F': return 315;
    case 'G': return 303;
    case 'K': return 306;
    case 'M': return 318;
    case 'O': return 307;
    case 'P': return 308;
    case 'R': return 314;
    case 'T': return 317;
    case 'U': return 316;
    case 'Z': return 301;
    }
    return 0;
}

// Editing needs all conditions at once: a run mode other than 'c' and 'm', and both flags set. If
// one fails, the record opens in mode 'R', in which the editor locks its fields.
QChar EditModeWithRight(QChar RunMode, bool Item140, bool MayModify)
{
    const bool edit = RunMode != QLatin1Char('c') && RunMode != QLatin1Char('m') && Item140 && MayModify;
    return edit ? QLatin1Char('M') : QLatin1Char('R');
}

bool IsSimpleListKind(QChar Kind)
{
    return QStringLiteral("DTZRULS12G34").contains(Kind) && !Kind.isNull();
}

// The kind is checked first, so an unknown one gives an empty name without asking the table
// lookup. Callers should test for that before they build a statement.
QString TableOfKind(QChar Kind)
{
    return IsListKind(Kind) || IsSimpleListKind(Kind) ? billtypes::BasicTableOfKind(Kind) : QString();
}

// PosName is used for kind 'O' alone; an unknown kind gets the general heading.
QString CaptionOfKind(QChar Kind, const QString& PosName)
{
    switch (Kind.unicode()) {
    case 'A': return QStringLiteral("基本信息-会计科目");
    case 'B': return QStringLiteral("基本信息-往来单位");
    case 'C': return QStringLiteral("分类客户管理");
    case 'E': return QStringLiteral("基本信息-公司职员");
    case 'F': return QStringLiteral("基本信息-运货单位");
    case 'K': return QStringLiteral("基本信息-仓库");
    case 'M': return QStringLiteral("基本信息-备忘录");
    case 'O': return QStringLiteral("基本信息-") + PosName + QStringLiteral("信息");
    case 'P': return QStringLiteral("基本信息-库存商品");
    case 'D': return QStringLiteral("基本信息-公司部门");
    case 'T': return QStringLiteral("基本信息-代收代付类型");
    case 'Z': return QStringLiteral("基本信息-地区");
    case 'R': return QStringLiteral("基本信息-服务区域");
    case 'U': return QStringLiteral("基本信息-摘要");
    case 'L': return QStringLiteral("基本信息-颜色");
    case 'S': return QStringLiteral("基本信息-尺码");
    case '1': return QStringLiteral("基本信息-颜色组");
    case '2': return QStringLiteral("基本信息-尺码组");
    case 'G': return QStringLiteral("基本信息-分公司资料");
    case '3': return QStringLiteral("基本信息-商品单位资料");
    case '4': return QStringLiteral("基本信息-车间资料");
    }
    return QStringLiteral("基本信息");
}

QStringList ColumnCaptions(QChar Kind, const QString& PosName, const QString& UsefulLifeWord)
{
    // The row number takes index 0, so the caption at index n belongs to the cell that CellText
    // gives for column n.
    QStringList out{QStringLiteral("行号")};
    for (const TCol& c : columnsOf(Kind, PosName, UsefulLifeWord))
        out.append(c.Caption);
    return out;
}

// Must agree with columnsOf, where 'A' is the one listed kind without status(). In the others it
// stands in column 3.
bool HasStatusColumn(QChar Kind)
{
    return Kind != QLatin1Char('A');
}

QString CellText(QChar Kind, int Col, const TFieldReader& Field)
{
    // Building the columns for each cell would be far too slow, so the last kind's set is kept,
    // separately for each thread. Empty words can be passed because they affect captions only.
    // Reading two kinds in turn rebuilds the set at each switch.
    static thread_local QChar cachedKind;
    static thread_local std::vector<TCol> cached;
    if (cachedKind != Kind) {
        cached = columnsOf(Kind, QString(), QString());
        cachedKind = Kind;
    }
    // Column 0 is the row number and is not made here; it and columns past the end give an empty
    // text. For kind 'K', column 5 uses entry 4, the store type.
    if (Col < 1 || Col > int(cached.size()))
        return QString();
    return cached[size_t(Col - 1)].Text(Field);
}

// The arrow marks a row that has rows below it: row 3 with two of them reads "3 ↓", and without
// any "3". IsClassRowText looks for the same arrow, so the two must change together.
QString RowNumberText(int Row, int NodeSum)
{
    return NodeSum > 0 ? QString::number(Row) + QStringLiteral(" ↓") : QString::number(Row);
}

bool IsClassRowText(const QString& Col0)
{
    return Col0.contains(QStringLiteral("↓"));
}

// Keeps at least 28 rows and two spare ones after the data: 10 records give 28 rows, 26 still give
// 28, and 100 give 102.
int GridRowCount(int Records)
{
    return std::max(28, Records + 2);
}

// The simple kinds are settled completely in the first block, so the tests after it concern the
// other kinds. An item name that no test knows is hidden.
bool KindShowsItem(QChar Kind, const QString& Item, const QString& RootID)
{
    const auto in = [&](const char* kinds) { return QString::fromLatin1(kinds).contains(Kind); };
    // The simple lists: one level at a time, add, change, delete, disable, order; classes and
    // merges where the kind has them.
    if (IsSimpleListKind(Kind)) {
        // Colours, sizes and their groups are flat lists, so they show neither of these two items.
        if (Item == QLatin1String("tbBalance") || Item == QLatin1String("tbClass"))
            return !in("LS12");
        return Item == QLatin1String("tbAdd") || Item == QLatin1String("tbEdit") || Item == QLatin1String("tbDel")
               || Item == QLatin1String("tbCommit") || Item == QLatin1String("tbSave");
    }
    if (Item == QLatin1String("tbConversion"))
        return in("BCEOP");
    if (Item == QLatin1String("tbBarCode") || Item == QLatin1String("tbBatchDiscount"))
        return Kind == QLatin1Char('P');
    if (Item == QLatin1String("tbBusiness"))
        return Kind == QLatin1Char('B');
    if (Item == QLatin1String("tbSmall"))
        return in("BCEF");
    if (Item == QLatin1String("tbCopy") || Item == QLatin1String("tbDevolve"))
        return Kind == QLatin1Char('C');
    if (Item == QLatin1String("btnBatchCreate"))
        return Kind == QLatin1Char('O');
    // The account list shows these only when it is opened from the top root; other kinds except
    // 'M' show them under any root.
    if (Item == QLatin1String("tbList") || Item == QLatin1String("tbQuery"))
        return Kind != QLatin1Char('M') && (Kind != QLatin1Char('A') || RootID == QLatin1String("00000"));
    if (Item == QLatin1String("tbClass") || Item == QLatin1String("tbCut") || Item == QLatin1String("tbPaste")
        || Item == QLatin1String("tbSave"))
        return Kind != QLatin1Char('M');
    if (Item == QLatin1String("tbBalance") || Item == QLatin1String("tbCommit"))
        return Kind != QLatin1Char('A');
    if (Item == QLatin1String("tbAdd") || Item == QLatin1String("tbCopyAdd") || Item == QLatin1String("tbEdit")
        || Item == QLatin1String("tbDel"))
        return true;
    return false;
}

// Finds the class to show when going up, judged by the first row on display. An empty result means
// that the list is already at its root. Rows of level 2 lie in a first-level class, so above them
// is the root itself.
QString ClassAbove(const QString& RootID, int Row1Level, const QString& Row1SelfID, const QString& Row1ParentID)
{
    if (Row1ParentID == RootID)
        return QString();
    if (Row1Level == 2)
        return RootID;
    // The row's last group is its own and the one before belongs to the class on display, so both
    // go: "000010000200003" gives "00001". The lower bound matters because left() with a negative
    // length returns the whole text.
    return Row1SelfID.left(std::max<qsizetype>(0, Row1SelfID.size() - 10));
}

// "0000100002" gives "00001", while "00001" gives RootID. The caller's root is used because a list
// may be opened below the top.
QString ParentClassOf(const QString& ClassID, const QString& RootID)
{
    if (ClassID.size() <= 5)
        return RootID;
    return ClassID.left(ClassID.size() - 5);
}

// An empty result means that there is no message for this code and kind.
QString DeleteResultText(QChar Kind, int Code)
{
    switch (Code) {
    case -112: return QStringLiteral("此记录存在期初辅助核算信息，不能删除！");
    case -8: return QStringLiteral("该基本信息已经使用，不能删除或分类！");
    case -7: return QStringLiteral("此记录存在草搞单据，不能删除！");
    case -6: return QStringLiteral("此记录已被门店接收，不能删除！");
    case -11: return QStringLiteral("此记录为系统预制数据，不能删除！");
    case -5:
        return IsSimpleListKind(Kind) ? QStringLiteral("此记录已经使用，不能删除！") : QStringLiteral("此记录已经过账，不能删除！");
    case -4: return QStringLiteral("此记录为一个结点，不能删除！");
    // The kind's own text is tried first, because 'G' and 'T' are also simple kinds and would
    // otherwise get the general one. A kind such as 'E' has no text for -3 and gives an empty
    // result.
    case -3:
        switch (Kind.unicode()) {
        case 'A': return QStringLiteral("此记录为系统会计科目，不能删除！");
        case 'B': return QStringLiteral("此记录为系统单位，不能删除！");
        case 'K': return QStringLiteral("此记录为系统仓库，不能删除！");
        case 'P': return QStringLiteral("此记录为系统商品，不能删除！");
        case 'G': return QStringLiteral("此记录为总公司，不能删除！");
        case 'T': return QStringLiteral("此记录为系统信息，不能删除！");
        }
        return IsSimpleListKind(Kind) ? QStringLiteral("此记录为系统会计科目，不能删除！") : QString();
    // None of the kinds named here is a simple one; those all share the text after the switch.
    case -2:
        switch (Kind.unicode()) {
        case 'A': return QStringLiteral("此记录还有会计金额，不能删除！");
        case 'B': return QStringLiteral("此记录还有应收应付，不能删除！");
        case 'E': return QStringLiteral("此记录还有相关数据存在，不能删除！");
        case 'K':
        case 'O': return QStringLiteral("此记录还有库存商品，不能删除！");
        case 'P': return QStringLiteral("此记录还有库存数量，不能删除！");
        }
        return IsSimpleListKind(Kind) ? QStringLiteral("此记录还有相关数据，不能删除！") : QString();
    case -1: return QStringLiteral("数据库删除失败！");
    }
    return QString();
}

// SerialNoWord is the caller's term for a serial number and is put into the message of -5 only.
QString MergeResultText(int Code, const QString& SerialNoWord)
{
    switch (Code) {
    case -9: return QStringLiteral("合并的商品的颜色组或尺码组不同，不能合并！");
    case -8: return QStringLiteral("目标商品不是加权平均法，不能合并！");
    case -7: return QStringLiteral("原商品不是加权平均法，不能合并！");
    case -5: return QStringLiteral("库中的两种商品有相同") + SerialNoWord + QStringLiteral("，不能合并！");
    case -1: return QStringLiteral("数据库未能查询到符合条件的记录，不能合并！");
    }
    return QString();
}

// These are the common texts. The editors of stores, carriers and companies replace -2 and -5 with
// their own wording and pass the other codes on to this function.
QString SaveResultText(int Code)
{
    switch (Code) {
    case -1: return QStringLiteral("数据库操作失败！");
    case -2: return QStringLiteral("此记录还有库存数量或草稿中有数据，不能再分类！");
    case -3: return QStringLiteral("父亲ID号不存在！");
    case -4: return QStringLiteral("数据库中已经有相同的记录！");
    case -5: return QStringLiteral("商品条码相同！");
    case -8: return QStringLiteral("此记录已经过账，不能再分类！");
    }
    return QString();
}

// Gives the link values of a row that was just saved. The level follows from the id length, so
// "0000100002" has level 2; the id and its parent are passed on, and columns 1 and 5 start at "0".
// False means that the column is not a link value.
bool LinkRowValue(int Col, const QString& NewID, const QString& ParentID, QString& Text)
{
    switch (Col) {
    case 1:
    case 5: Text = QStringLiteral("0"); return true;
    case 2: Text = QString::number(NewID.size() / 5); return true;
    case 3: Text = NewID; return true;
    case 4: Text = ParentID; return true;
    }
    return false;
}

// Just these two results refuse; any other counts as granted.
bool RecordRightRefused(int Result)
{
    return Result == 0 || Result == -1;
}

namespace {
// Ids are made of digits; anything else never reaches a statement.
QString idLiteral(const QString& id)
{
    // The limit of 25 digits leaves room for five levels of five. An id that does not match is
    // replaced by an empty text, so the statement keeps its form but carries no foreign
    // characters. The expression is compiled once and reused.
    static const QRegularExpression ok(QStringLiteral("^[0-9]{1,25}$"));
    return ok.match(id).hasMatch() ? id : QString();
}
} // namespace

// Only the id is checked by idLiteral. Table is put in as given, so it must be a known table name
// such as TableOfKind returns.
QString OrderStatement(const QString& Table, int OrderNo, const QString& SelfID)
{
    return QStringLiteral("Update ") + Table + QStringLiteral(" Set OrderNo=") + QString::number(OrderNo)
           + QStringLiteral(" Where SelfID='") + idLiteral(SelfID) + QStringLiteral("'");
}

// Writes the flag that status() reads: 1 shows the record as stopped, 0 clears the mark. The table
// name must be a known one here too.
QString StopStatement(const QString& Table, bool Stop, const QString& SelfID)
{
    return QStringLiteral("Update ") + Table + QStringLiteral(" Set isStop = ") + (Stop ? QStringLiteral("1") : QStringLiteral("0"))
           + QStringLiteral(" Where SelfID ='") + idLiteral(SelfID) + QStringLiteral("'");
}

// The table is fixed, and both ids pass through idLiteral, the new owner as well as the record.
QString HandOverStatement(const QString& OwnerID, const QString& SelfID)
{
    return QStringLiteral("Update AAAAACG Set UserID='") + idLiteral(OwnerID) + QStringLiteral("' Where SelfID='")
           + idLiteral(SelfID) + QStringLiteral("'");
}

// Turns a typed answer into a usable count. Text that is no number, and values below 1, give one
// copy: "abc", "0" and "-3" all end as 1.
int LabelCopies(const QString& Answer)
{
    bool ok = false;
    const double v = Answer.trimmed().toDouble(&ok);
    if (!ok || v < 1)
        return 1;
    // Fractions are rounded down, so "2.7" prints 2. The cap is applied while the value is still a
    // double, because a huge number such as "1e12" would not fit into an int.
    return int(std::min<double>(MaxLabelCopies, std::floor(v)));
}

} // namespace basicinfo
