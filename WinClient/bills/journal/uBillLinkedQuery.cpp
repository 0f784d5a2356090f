/*
 * Holds the tables behind the linked query menus and turns a chosen item into a call of a named
 * entry procedure. A click goes from the menu item's handler to a dispatcher, which looks up the
 * row by menu and Tag, checks its rights, fills the placeholders in its arguments and runs the
 * entry. Tags 101 and 102 leave that path and open the journal or the draft list directly. The
 * tables are constant and shared by the forms; what differs by bill is read from the form at the
 * moment of the click.
 */
#include "uBillLinkedQuery.h"
#include "uBaseBillForm.h"
#include "uBillGrid.h"
#include "uEntryProcs.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uJournalRules.h"
#include "uQueryDraftBill.h"
#include "uQueryFareCourse.h"
#include <QAction>
#include <QMenu>

namespace {
using Q = TLinkedQuery;
// The tables below copy this while they are being initialised, so it must stay above them in the
// same source file.
const QString W = QStringLiteral("%W");

QVariantList a(std::initializer_list<QVariant> l) { return QVariantList(l); }

// A row is Tag, caption, rights, entry, arguments. Lookup takes the first row with a matching Tag,
// so a Tag must not repeat within a table. Rows 101 and 102 have no entry because RunLinkedQuery
// handles them before it would need one. Row 30 supplies the place and caption in the menu, while
// its right and entry come from BillStatisticsQuery. Row 8 holds "%K", which LinkedQueryArgs does
// not know; RunBillLinkedQuery replaces it first.
const QList<Q> kWare = {
    {1, QStringLiteral("商品保质期查询"), {423}, QStringLiteral("ShowQueryWareGoodMassDate"), a({423, W, 1})},
    {2, QStringLiteral("商品库存状况"), {421}, QStringLiteral("ShowQueryStockWare"), a({421, 1, QStringLiteral("K"), W, QStringLiteral("%C"), QStringLiteral("%N")})},
    {3, QStringLiteral("商品库存分布"), {435}, QStringLiteral("ShowQueryStockWareDistribute"), a({435, QStringLiteral("P"), W})},
    {4, QStringLiteral("借出商品状况"), {427}, QStringLiteral("ShowQueryWareStockBorrow"), a({427, QStringLiteral("9999999999"), 0, W})},
    {5, QStringLiteral("借进商品状况"), {427}, QStringLiteral("ShowQueryWareStockBorrow"), a({427, QStringLiteral("9999999998"), 0, W})},
    {6, QStringLiteral("商品物价管理"), {521}, QStringLiteral("ShowWarePriceManage"), a({521, W})},
    {7, QStringLiteral("商品盘点查询"), {424}, QStringLiteral("ShowStockCheckBill"), a({424, 1, W})},
    {8, QStringLiteral("商品价格跟踪"), {522}, QStringLiteral("ShowWareCustomerPrice"), a({522, W, QStringLiteral("%K")})},
    {9, QStringLiteral("单商品多编号管理"), {409}, QStringLiteral("ShowWareMultiNumber"), a({409, W})},
    {12, QStringLiteral("库存商品上限报警"), {422}, QStringLiteral("ShowQueryStockWarning"), a({422, QStringLiteral("C"), 0, W})},
    {13, QStringLiteral("库存商品下限报警"), {422}, QStringLiteral("ShowQueryStockWarning"), a({422, QStringLiteral("C"), 1, W})},
    {14, QStringLiteral("商品序列号查询"), {454}, QStringLiteral("ShowWareSerialNoQuery"), a({454, 2, W})},
    {15, QStringLiteral("商品进货统计"), {432}, QStringLiteral("ShowQueryWareSaleStatList"), a({432, QStringLiteral("B"), W})},
    {16, QStringLiteral("商品进货退货统计"), {475}, QStringLiteral("OpenSellBuyAnalysis"), a({475, QStringLiteral("B"), W})},
    {17, QStringLiteral("商品销售统计"), {431}, QStringLiteral("ShowQueryWareSaleStatList"), a({431, QStringLiteral("S"), W})},
    {21, QStringLiteral("商品销售退货统计"), {474}, QStringLiteral("OpenSellBuyAnalysis"), a({474, QStringLiteral("W"), W})},
    {22, QStringLiteral("商品进货明细汇总表"), {477}, QStringLiteral("OpenSellBuyAnalysis"), a({477, QStringLiteral("0"), W})},
    {23, QStringLiteral("商品销售明细汇总表"), {478}, QStringLiteral("OpenSellBuyAnalysis"), a({478, QStringLiteral("M"), W})},
    {24, QStringLiteral("库存积压统计"), {479}, QStringLiteral("OpenSellBuyAnalysis"), a({479, QStringLiteral("E"), W})},
    {25, QStringLiteral("进销存变动表"), {435}, QStringLiteral("ShowQueryWareSelAndBuyChangeList"), a({435, W})},
    {26, QStringLiteral("商品换货统计"), {476}, QStringLiteral("OpenSellBuyAnalysis"), a({476, QStringLiteral("G"), W})},
    {27, QStringLiteral("商品销售排行榜"), {494}, QStringLiteral("ShowQuerySalsOrderList"), a({494, QStringLiteral("P"), W})},
    {28, QStringLiteral("商品经营日统计"), {443}, QStringLiteral("ShowQueryWareWorkingDayReport"), a({443, W})},
    {29, QStringLiteral("商品综合统计"), {421, 432, 431}, QStringLiteral("ShowQueryWareSaleStatList"), a({421, QStringLiteral("A"), W})},
    {30, QStringLiteral("通用单据统计"), {}, QString(), {}},
    {32, QStringLiteral("动态库存状况"), {444}, QStringLiteral("ShowVirtualStock"), a({444, W})},
    {33, QStringLiteral("委托库存状况"), {449}, QStringLiteral("ShowQueryConsignmentStock"), a({449, 1, W})},
    {34, QStringLiteral("受托库存状况"), {450}, QStringLiteral("ShowQueryConsignmentStock"), a({450, 5, W})},
    {35, QStringLiteral("维修商品库存"), {463}, QStringLiteral("ShowQueryWareStockBorrow"), a({463, QStringLiteral("9999999996"), 0, W})},
    {36, QStringLiteral("待修商品库存"), {463}, QStringLiteral("ShowQueryWareStockBorrow"), a({463, QStringLiteral("9999999997"), 0, W})},
    {37, QStringLiteral("库存序列号状况"), {454}, QStringLiteral("ShowSerialNoQuery"), a({454, 1, W})},
    {38, QStringLiteral("序列号跟踪查询"), {454}, QStringLiteral("ShowSerialNoQuery"), a({454, 2, W})},
    {39, QStringLiteral("商品进价波动表"), {461}, QStringLiteral("ShowWarePriceFluctuation"), a({461, QStringLiteral("B"), W})},
    {40, QStringLiteral("商品进货类型分析"), {473}, QStringLiteral("OpenSellBuyAnalysis"), a({473, QStringLiteral("X"), W})},
    {41, QStringLiteral("商品智能补货计划"), {480}, QStringLiteral("OpenSellBuyAnalysis"), a({480, QStringLiteral("D"), W})},
    {42, QStringLiteral("销售流水报表"), {431}, QStringLiteral("ShowQuerySellWasteBook"), a({431, 1, QString()})},
    {43, QStringLiteral("销售分布统计"), {495}, QStringLiteral("ShowQuerySalsDistrbutStat"), a({495, QString()})},
    {44, QStringLiteral("商品销售类型分析"), {472}, QStringLiteral("OpenSellBuyAnalysis"), a({472, QStringLiteral("S"), W})},
    {45, QStringLiteral("库存商品分布II"), {435}, QStringLiteral("ShowQueryStockColorSizeDistribute"), a({435, QStringLiteral("P"), W})},
    {101, QStringLiteral("经营历程查询"), {405}, QString(), {}},
    {102, QStringLiteral("草稿单据查询"), {401}, QString(), {}},
};

// Tags count from 1 again in each table, so a Tag means nothing without its menu: Tag 2 is the
// stock status in the ware menu but the purchase and return statistics here. Rows that share an
// entry differ by the letter in their arguments, so that letter must be kept with its caption.
const QList<Q> kClient = {
    {1, QStringLiteral("单位进货统计"), {432}, QStringLiteral("ShowQueryWareSaleStatList"), a({432, QStringLiteral("I"), W})},
    {2, QStringLiteral("单位进货退货统计"), {475}, QStringLiteral("OpenSellBuyAnalysis"), a({475, QStringLiteral("A"), W})},
    {3, QStringLiteral("进货明细汇总表"), {477}, QStringLiteral("OpenSellBuyAnalysis"), a({477, QStringLiteral("4"), W})},
    {4, QStringLiteral("单位销售统计"), {431}, QStringLiteral("ShowQueryWareSaleStatList"), a({431, QStringLiteral("O"), W})},
    {5, QStringLiteral("单位利润统计"), {433}, QStringLiteral("ShowQueryUnitFareInstance"), a({433, QStringLiteral("B"), W, QStringLiteral("00000"), 0})},
    {6, QStringLiteral("单位销售退货统计"), {474}, QStringLiteral("OpenSellBuyAnalysis"), a({474, QStringLiteral("T"), W})},
    {7, QStringLiteral("销售明细汇总表"), {478}, QStringLiteral("OpenSellBuyAnalysis"), a({478, QStringLiteral("N"), W})},
    {8, QStringLiteral("单位进货分布表"), {432}, QStringLiteral("OpenSellBuyAnalysis"), a({432, QStringLiteral("J"), W})},
    {9, QStringLiteral("单位销售分布表"), {431}, QStringLiteral("OpenSellBuyAnalysis"), a({431, QStringLiteral("F"), W})},
    {10, QStringLiteral("单位换货统计"), {476}, QStringLiteral("OpenSellBuyAnalysis"), a({476, QStringLiteral("Q"), W})},
    {11, QStringLiteral("客户销售排行榜"), {494}, QStringLiteral("ShowQuerySalsOrderList"), a({494, QStringLiteral("B"), W})},
    {12, QStringLiteral("单位销售优惠统计"), {462}, QStringLiteral("ShowQuerySalePreferentialStat"), a({462, QStringLiteral("B"), W})},
    {13, QStringLiteral("往来账龄分析"), {447}, QStringLiteral("ShowAccountYearAnalyse"), a({QStringLiteral("R")})},
    {14, QStringLiteral("单位回款统计"), {433}, QStringLiteral("ShowQueryComeClientReceiveAnalyse"), a({433, QStringLiteral("B"), W})},
    {15, QStringLiteral("单位应收应付"), {438}, QStringLiteral("ShowQueryClientReceivePay"), a({438, QStringLiteral("B"), W})},
    {16, QStringLiteral("往来单位分析"), {437}, QStringLiteral("ShowQueryComeAndGoAnaly"), a({437, W})},
    {101, QStringLiteral("经营历程查询"), {405}, QString(), {}},
    {102, QStringLiteral("草稿单据查询"), {401}, QString(), {}},
};

// For Tag 3 the person's id lands between "E" and "00000", giving 433, "E", id, "00000", 0. The
// entry reads its arguments by position, so their order must be kept.
const QList<Q> kPerson = {
    {1, QStringLiteral("职员进货退货统计"), {475}, QStringLiteral("OpenSellBuyAnalysis"), a({475, QStringLiteral("1"), W})},
    {2, QStringLiteral("职员进货明细汇总表"), {477}, QStringLiteral("OpenSellBuyAnalysis"), a({477, QStringLiteral("9"), W})},
    {3, QStringLiteral("职员销售统计"), {433}, QStringLiteral("ShowQueryUnitFareInstance"), a({433, QStringLiteral("E"), W, QStringLiteral("00000"), 0})},
    {4, QStringLiteral("职员销售退货统计"), {474}, QStringLiteral("OpenSellBuyAnalysis"), a({474, QStringLiteral("Y"), W})},
    {5, QStringLiteral("职员换货统计"), {476}, QStringLiteral("OpenSellBuyAnalysis"), a({476, QStringLiteral("P"), W})},
    {6, QStringLiteral("职员销售排行榜"), {494}, QStringLiteral("ShowQuerySalsOrderList"), a({494, QStringLiteral("E"), W})},
    {7, QStringLiteral("职员销售优惠统计"), {462}, QStringLiteral("ShowQuerySalePreferentialStat"), a({462, QStringLiteral("E"), W})},
    {8, QStringLiteral("职员应收应付统计"), {433}, QStringLiteral("ShowQueryPersonnelPanAndReceive"), a({433, W})},
    {9, QStringLiteral("职员费用统计"), {428}, QStringLiteral("ShowQueryPersonnelCharge"), a({428, W})},
    {101, QStringLiteral("经营历程查询"), {405}, QString(), {}},
    {102, QStringLiteral("草稿单据查询"), {401}, QString(), {}},
};

// There are no rows for 101 and 102, so the store menu shows no such items, though FindLinkedQuery
// still answers those Tags.
const QList<Q> kStock = {
    {1, QStringLiteral("仓库进货分布"), {432}, QStringLiteral("OpenSellBuyAnalysis"), a({432, QStringLiteral("H"), W})},
    {2, QStringLiteral("仓库进货退货统计"), {475}, QStringLiteral("OpenSellBuyAnalysis"), a({475, QStringLiteral("2"), W})},
    {3, QStringLiteral("仓库进货明细汇总表"), {477}, QStringLiteral("OpenSellBuyAnalysis"), a({477, QStringLiteral("V"), W})},
    {4, QStringLiteral("仓库销售分布"), {431}, QStringLiteral("OpenSellBuyAnalysis"), a({431, QStringLiteral("C"), W})},
    {5, QStringLiteral("仓库销售排行榜"), {494}, QStringLiteral("ShowQuerySalsOrderList"), a({494, QStringLiteral("K"), W})},
    {6, QStringLiteral("库存积压统计"), {479}, QStringLiteral("OpenSellBuyAnalysis"), a({479, QStringLiteral("E"), W})},
    {7, QStringLiteral("仓库换货统计"), {476}, QStringLiteral("OpenSellBuyAnalysis"), a({476, QStringLiteral("R"), W})},
};

const QList<Q> kBranch = {
    {1, QStringLiteral("部门销售统计"), {431}, QStringLiteral("ShowQueryDepSaleStat"), a({431, W})},
    {2, QStringLiteral("部门销售优惠统计"), {462}, QStringLiteral("ShowQuerySalePreferentialStat"), a({462, QStringLiteral("D"), W})},
    {3, QStringLiteral("部门费用统计"), {452}, QStringLiteral("ShowQueryDepartmentFareDetail"), a({452, W})},
};
} // namespace

// The reference is to a table that lives as long as the program, so callers may keep it or point
// into it.
const QList<TLinkedQuery>& LinkedQueries(TLinkedMenu Menu)
{
    switch (Menu) {
    case TLinkedMenu::Ware: return kWare;
    case TLinkedMenu::Client: return kClient;
    case TLinkedMenu::Person: return kPerson;
    case TLinkedMenu::Stock: return kStock;
    case TLinkedMenu::Branch: return kBranch;
    }
    // Reached just for a value outside the enumeration, where the ware table serves as the
    // fallback.
    return kWare;
}

// The right doubles as the first entry argument, so the module opened is the one that was checked.
// Type 105 gives right 459 and arguments 459, 105 and an empty text; a type not listed gets right
// 434.
TLinkedQuery BillStatisticsQuery(int BillType)
{
    TLinkedQuery q{30, QStringLiteral("通用单据统计"), {}, QStringLiteral("ShowQueryBillStatisticsList"), {}};
    int right = 434;
    if (BillType == 105 || BillType == 106 || BillType == 111)
        right = 459;
    else if (BillType == 107 || BillType == 114)
        right = 460;
    else if (BillType == 152 || BillType == 156) {
        // These two types go to another entry, which takes a 1 or 2 in place of the bill type: 152
        // gives 449, 1 and 156 gives 450, 2. The early return keeps the general arguments below
        // from overwriting them.
        right = BillType == 152 ? 449 : 450;
        q.Entry = QStringLiteral("ShowQueryInvoice");
        q.Rights = {right};
        q.Args = {right, BillType == 152 ? 1 : 2};
        return q;
    } else if (BillType == 481)
        right = 481;
    q.Rights = {right};
    q.Args = {right, BillType, QString()};
    return q;
}

// Returns a copy, so a caller may change the arguments without touching the table. Callers
// recognise an unknown Tag by a Tag of 0 in the result.
TLinkedQuery FindLinkedQuery(TLinkedMenu Menu, int Tag, int BillType)
{
    // This must come before the search, which would otherwise find the table's row 30 with neither
    // right nor entry.
    if (Menu == TLinkedMenu::Ware && Tag == 30)
        return BillStatisticsQuery(BillType);
    for (const TLinkedQuery& q : LinkedQueries(Menu))
        if (q.Tag == Tag)
            return q;
    // The store and department menus open the journal and drafts too, without items of their own.
    if (Tag == 101 || Tag == 102)
        return {Tag, QString(), {Tag == 101 ? 405 : 401}, QString(), {}};
    return {};
}

// Builds a new list of the same length and order, replacing an argument when its whole text is a
// placeholder. The ware menu's Tag 2 with id "00012", code "A1" and name "Pen" becomes 421, 1,
// "K", "00012", "A1", "Pen". Inserted values are not scanned again, so a name that reads "%C"
// stays as it is.
QVariantList LinkedQueryArgs(const TLinkedQuery& Q, const QString& EntityID, int BillType, const QString& Code, const QString& Name)
{
    QVariantList out;
    for (const QVariant& v : Q.Args) {
        // Numbers are compared as an empty text, so they match no placeholder and pass through
        // with their type kept.
        const QString s = v.typeId() == QMetaType::QString ? v.toString() : QString();
        if (s == QLatin1String("%W"))
            out << EntityID;
        else if (s == QLatin1String("%T"))
            out << BillType;
        else if (s == QLatin1String("%C"))
            out << Code;
        else if (s == QLatin1String("%N"))
            out << Name;
        else
            out << v;
    }
    return out;
}

namespace {
// With an entity, the filter holds its id in the field that belongs to the menu, plus the bill
// type. With a blank id the filter stays at its defaults, without even the bill type, and the
// blank flag is passed along to the list.
void openJournalOrDrafts(TLinkedMenu Menu, int Tag, int BillType, const QString& EntityID)
{
    TFilterRecord f;
    const bool blank = EntityID.trimmed().isEmpty();
    if (!blank) {
        f.BillType = BillType;
        switch (Menu) {
        case TLinkedMenu::Ware: f.WareID = EntityID; break;
        case TLinkedMenu::Client: f.ClientID = EntityID; break;
        case TLinkedMenu::Person: f.PersonID = EntityID; break;
        case TLinkedMenu::Stock: f.StockID = EntityID; break;
        case TLinkedMenu::Branch: f.BranchID = EntityID; break;
        }
    }
    if (Tag == 101)
        ShowBillJournal(405, QLatin1Char('O'), f, QString(), blank);
    else
        ShowDraftBills(401, 1, f, blank, QString());
}
} // namespace

// The order matters: the row must be found before its rights are known, and the rights must be
// passed before anything opens.
void RunLinkedQuery(TLinkedMenu Menu, int Tag, int BillType, const QString& EntityID, const QString& Code, const QString& Name)
{
    const TLinkedQuery q = FindLinkedQuery(Menu, Tag, BillType);
    // An unknown Tag ends quietly, without a message.
    if (q.Tag == 0)
        return;
    // Rights are asked for in table order and the first refusal stops the run, so the user is not
    // asked about the later ones. Tag 29 of the ware menu needs 421, 432 and 431 in turn; an empty
    // list would ask for nothing.
    for (int right : q.Rights)
        if (!CheckRight(right, 1, true))
            return;
    // Must precede the entry call, since these Tags carry an empty entry name.
    if (Tag == 101 || Tag == 102) {
        openJournalOrDrafts(Menu, Tag, BillType, EntityID);
        return;
    }
    RunEntryProc(q.Entry, LinkedQueryArgs(q, EntityID, BillType, Code, Name), q.Caption);
}

// The ware menu's dispatcher. It exists beside RunLinkedQuery because one query needs two parties,
// the ware and the bill's client; other Tags are handed on unchanged.
void RunBillLinkedQuery(int Tag, int BillType, const QString& WareID, const QString& ClientID, const QString& StockID, const QString& Code,
                        const QString& Name)
{
    TLinkedQuery q = FindLinkedQuery(TLinkedMenu::Ware, Tag, BillType);
    // This branch repeats the rights check and the entry call because RunLinkedQuery would look
    // the row up afresh and lose the client put in here.
    if (Tag == 8) {   // the ware's price for this bill's client
        // Changes the local copy of the arguments. The ware's "%W" is left for LinkedQueryArgs, so
        // 522, "%W", "%K" reaches the entry as 522, ware id, client id.
        for (QVariant& v : q.Args)
            if (v.toString() == QLatin1String("%K"))
                v = ClientID;
        if (q.Tag == 0)
            return;
        for (int right : q.Rights)
            if (!CheckRight(right, 1, true))
                return;
        RunEntryProc(q.Entry, LinkedQueryArgs(q, WareID, BillType, Code, Name), q.Caption);
        return;
    }
    Q_UNUSED(StockID);
    RunLinkedQuery(TLinkedMenu::Ware, Tag, BillType, WareID, Code, Name);
}

namespace {

// The bill form's designed ware-menu items that stand for a linked query of the ware menu.
QAction* formsOwnWareItem(TfrmBaseBillForm* Form, int Tag)
{
    // A Tag listed here must also be a row of the ware table, as PrepareLinkedMenus asks for an
    // item while walking that table.
    switch (Tag) {
    case 14: return Form->pm_Bill_57;   // 商品序列号查询
    case 30: return Form->pm_Bill_67;   // the bill type's statistics
    case 37: return Form->pm_Bill_89;   // 库存序列号状况
    case 38: return Form->pm_Bill_90;   // 序列号跟踪查询
    default: return nullptr;
    }
}

} // namespace

// Builds the items from the tables, so a new row there appears in the menu with no change here,
// apart from the exceptions made in the loop.
void PrepareLinkedMenus(TfrmBaseBillForm* Form)
{
    // The mark is kept on the form itself, so a second call for the same form adds no duplicate
    // items, while another form still gets its own.
    if (!Form || Form->property("linkedMenusReady").toBool())
        return;
    Form->setProperty("linkedMenusReady", true);
    const QList<QPair<QMenu*, TLinkedMenu>> menus = {{Form->PopupMenu_MenuWare, TLinkedMenu::Ware},
                                                     {Form->PopupMenu_MenuClient, TLinkedMenu::Client},
                                                     {Form->PopupMenu_MenuPerson, TLinkedMenu::Person},
                                                     {Form->PopupMenu_MenuStock, TLinkedMenu::Stock},
                                                     {Form->PopupMenu_MenuBranch, TLinkedMenu::Branch}};
    for (const auto& [menu, kind] : menus) {
        // A form may lack one of the menus; the others are still filled.
        if (!menu)
            continue;
        for (const TLinkedQuery& q : LinkedQueries(kind)) {
            // 库存商品分布II stays out of the bill form's ware menu.
            if (kind == TLinkedMenu::Ware && q.Tag == 45)
                continue;
            // The menu has to be tested as well as the Tag, because Tags overlap: 14 is the serial
            // number query in the ware menu but the payment statistics in the client menu.
            QAction* item = kind == TLinkedMenu::Ware ? formsOwnWareItem(Form, q.Tag) : nullptr;
            if (item) {
                // The form's own item, captioned by the menus' set-up (the bill type's statistics,
                // the serial queries with the set's serial word): it runs the query instead of
                // saying it is not available, and no second item of the same caption is added. The
                // statistics item moves here from the partner's menu, where the design left it.
                if (Form->PopupMenu_MenuClient)
                    Form->PopupMenu_MenuClient->removeAction(item);
                // Removes the connections from this item to the form, so it must run before the
                // connect below, which has the same sender and receiver and would be removed with
                // them.
                QObject::disconnect(item, &QAction::triggered, Form, nullptr);
                // An item already in the menu keeps its place.
                if (!menu->actions().contains(item))
                    menu->addAction(item);
            } else {
                // The menu owns the new item. Its object name joins the menu's enumeration value
                // and the Tag, so Tag 2 is pmLinked_0_2 in the ware menu and pmLinked_1_2 in the
                // client menu.
                item = menu->addAction(q.Caption);
                item->setObjectName(QStringLiteral("pmLinked_%1_%2").arg(int(kind)).arg(q.Tag));
            }
            item->setProperty("Tag", q.Tag);
            // Plain copies for the lambda: a structured binding such as kind cannot be captured
            // before C++20, and the loop's reference q ends with its iteration.
            const TLinkedMenu menuKind = kind;
            const int tag = q.Tag;
            // The form's fields are read when the item is clicked, so items built once follow
            // later changes of bill type, party or row. Having the form as context object ends the
            // connection when the form is destroyed.
            QObject::connect(item, &QAction::triggered, Form, [Form, menuKind, tag] {
                switch (menuKind) {
                case TLinkedMenu::Ware: {
                    const int r = Form->MainGrid->Row();
                    // Row 0 and rows beyond the form's list give an empty ware id. Tags 101 and
                    // 102 then open unfiltered, and other queries receive an empty text in place
                    // of "%W".
                    const QString ware = r > 0 && r < int(Form->Rows.size()) ? Form->Rows[size_t(r)].WareID : QString();
                    RunBillLinkedQuery(tag, Form->BillType, ware, Form->ClientID, Form->StockID, Form->MainGrid->GetCellByColID(BillColCode, r),
                                       Form->MainGrid->GetCellByColID(BillColName, r));
                    break;
                }
                // Code and name keep their empty defaults here and in the cases below, which is
                // enough because the tables of these four menus use neither "%C" nor "%N".
                case TLinkedMenu::Client: RunLinkedQuery(menuKind, tag, Form->BillType, Form->ClientID); break;
                case TLinkedMenu::Person: RunLinkedQuery(menuKind, tag, Form->BillType, Form->PersonID); break;
                case TLinkedMenu::Stock: RunLinkedQuery(menuKind, tag, Form->BillType, Form->StockID); break;
                case TLinkedMenu::Branch: RunLinkedQuery(menuKind, tag, Form->BillType, Form->BranchID); break;
                }
            });
        }
    }
}
