/*
 * Lets the user take goods over from earlier bills, using one dialog class in two stages: the
 * first lists source bills, the second the ware rows of the chosen ones. The source code, such as
 * SHD or STOCK, decides tables, bill types and filters. Reload builds the query and keeps each
 * record in WareRows under its grid row number, where the click handlers pick it up. Choosing
 * bills opens the ware stage, which fills the caller's ResultGrid, and the bill stage succeeds
 * only if that does; SMFW skips it. Filter members must be set before Reload, and results count
 * only once Succeeded is true.
 */
#include "uQueryCommBuyAndSals.h"
#include "ClientDataSet.h"
#include "uDataModule.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include "uBillGrid.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

using services::Lit;

namespace {

// Posted when the filter combo changes and handled in event(), so the query runs from the event
// loop after the combo has finished its own signal handling.
constexpr QEvent::Type kReloadEvent = QEvent::Type(QEvent::User + 0x465);
// This text in the tick column is the tick state itself: IsTicked compares the cell with it, so
// clearing or reloading the grid also drops the ticks.
const QString kTick = QStringLiteral("√");

// Ware-stage grid columns.
enum WareCol {
    // The order must match the captions in buildWareGrid and the cell list in Reload, which are
    // both positional. SelectSourceWares also reads columns 7 and 9 by number, which are
    // wcQuantity and wcCostPrice, so a column inserted before them shifts those reads too.
    wcNo, wcTick, wcCode, wcName, wcStandard, wcType, wcUnit, wcQuantity, wcDiscount, wcCostPrice, wcPrice, wcBlock,
    wcProduce, wcTaxSumTo, wcCosting, wcTax, wcMemo, wcPosition, wcOverdue, wcGerm, wcInspect, wcCount
};

// A mode other than 1 to 3 reads as moving average, and so does a null one, because it converts to
// 0. The ware grid shows this text, and the result grid gets it next to the raw mode.
QString costingName(int mode)
{
    switch (mode) {
    case 1: return QStringLiteral("先进先出");
    case 2: return QStringLiteral("后进先出");
    case 3: return QStringLiteral("手工指定");
    default: return QStringLiteral("移动平均");
    }
}

// Builds the LIKE pattern for a company and those whose ids start with its id: "00012" gives
// "00012%". An empty id or "00000" gives "%", which matches every non-null company id.
QString companyPattern(const QString& company)
{
    const QString c = company.trimmed();
    return (c.isEmpty() || c == QLatin1String("00000")) ? QStringLiteral("%") : c + QLatin1Char('%');
}

// A comma list of ids as numbers only: the list travels inside the SQL text.
QString idList(const QString& ids)
{
    // Parts that do not parse as a 64-bit integer are dropped and the rest are printed again from
    // their value, so "12, x,007" becomes "12,7".
    QStringList out;
    for (const QString& s : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 v = s.trimmed().toLongLong(&ok);
        if (ok)
            out << QString::number(v);
    }
    // "IN ()" is not valid SQL, so an empty list becomes "0" to keep the statement well formed.
    return out.isEmpty() ? QStringLiteral("0") : out.join(QLatin1Char(','));
}

QString typeList(const QList<int>& types)
{
    QStringList out;
    for (int t : types)
        out << QString::number(t);
    return out.join(QLatin1Char(','));
}

} // namespace

// Order codes read another set of tables than the posted bills (AAAAABJ and AAAAAAX), have their
// own completion flags and go through the audit check, so this test steers both query builders and
// tbSelectClick. Case does not matter, but surrounding blanks do; the constructor trims Code.
bool TfrmQueryCommBuyAndSals::IsOrderCode(const QString& Code)
{
    static const QStringList codes{QStringLiteral("JHX"), QStringLiteral("JHJ"), QStringLiteral("JHD"), QStringLiteral("SHB"),
                                   QStringLiteral("SHD"), QStringLiteral("PSJH")};
    return codes.contains(Code.toUpper());
}

// Maps a source code to the bill types it may draw from; STOCK and SELL cover two each. An unknown
// code yields an empty list, which makes the query builders return no text and Reload return false
// without running a query.
QList<int> TfrmQueryCommBuyAndSals::BillTypesOf(const QString& Code)
{
    static const QHash<QString, QList<int>> types{
        {QStringLiteral("JHX"), {105}}, {QStringLiteral("JHJ"), {106}}, {QStringLiteral("JHD"), {111}},
        {QStringLiteral("SHB"), {107}}, {QStringLiteral("SHD"), {114}}, {QStringLiteral("PSJH"), {220}},
        {QStringLiteral("STOCK"), {122, 112}}, {QStringLiteral("SELL"), {115, 121}}, {QStringLiteral("PSRK"), {224}},
        {QStringLiteral("PSCK"), {226}}, {QStringLiteral("CON"), {151}}, {QStringLiteral("SON"), {155}},
        {QStringLiteral("BORROW"), {161}}, {QStringLiteral("LEND"), {164}}, {QStringLiteral("WEIXIUIN"), {167}},
        {QStringLiteral("WEIXIUOUT"), {168}}, {QStringLiteral("SMFW"), {179}},
    };
    return types.value(Code.toUpper());
}

// Any stage name other than "SELECT_BILL" gives the ware stage. Code is trimmed and upper-cased
// here, which the plain comparisons with literals in the other methods rely on. No query runs yet:
// the caller first sets the filter members and then calls Reload.
TfrmQueryCommBuyAndSals::TfrmQueryCommBuyAndSals(const QString& StageName, const QString& SourceCode)
    : Stage(StageName), Code(SourceCode.trimmed().toUpper())
{
    const bool bills = Stage == QLatin1String("SELECT_BILL");
    setObjectName(QStringLiteral("frmQueryCommBuyAndSals"));
    setWindowTitle(bills ? QStringLiteral("选择单据列表") : QStringLiteral("选择商品列表"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new TTBToolbar(this, QStringLiteral("TBToolbar1"));
    tbSelect = bar->AddItem(new TTBItem(this, QStringLiteral("tbSelect"), QStringLiteral("选择")));
    tbDate = bar->AddItem(new TTBItem(this, QStringLiteral("tbDate"), QStringLiteral("日期")));
    tbRefresh = bar->AddItem(new TTBItem(this, QStringLiteral("tbRefresh"), QStringLiteral("刷新")));
    tbAll = bar->AddItem(new TTBItem(this, QStringLiteral("tbAll"), QStringLiteral("全选")));
    tbDel = bar->AddItem(new TTBItem(this, QStringLiteral("tbDel"), QStringLiteral("全清")));
    tbOpen = bar->AddItem(new TTBItem(this, QStringLiteral("tbOpen"), QStringLiteral("确定")));
    tbExit = bar->AddItem(new TTBItem(this, QStringLiteral("tbExit"), QStringLiteral("退出")));
    // Both stages build the full toolbar and show only their half: choose, date and refresh for
    // bills; tick all, clear all and confirm for wares.
    for (TTBItem* i : {tbSelect, tbDate, tbRefresh})
        i->setVisible(bills);
    for (TTBItem* i : {tbAll, tbDel, tbOpen})
        i->setVisible(!bills);
    root->addWidget(bar);
    auto* top = new QHBoxLayout;
    lblCaption = new QLabel(windowTitle(), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblFiltrate = new QLabel(QStringLiteral("单据过滤"), this);
    cbxFiltrate = new QComboBox(this);
    cbxFiltrate->setObjectName(QStringLiteral("cbxFiltrate"));
    cbxFiltrate->addItems({QStringLiteral("未完成单据"), QStringLiteral("所有的单据")});
    auto* lblWare = new QLabel(QStringLiteral("包含商品"), this);
    edtWareName = new QLineEdit(this);
    edtWareName->setObjectName(QStringLiteral("edtWareName"));
    top->addWidget(lblCaption, 1);
    top->addWidget(lblWare);
    top->addWidget(edtWareName);
    top->addWidget(lblFiltrate);
    top->addWidget(cbxFiltrate);
    root->addLayout(top);
    // The combo is hidden for codes without the filter but still exists at index 0, so code that
    // reads its index must also check that the filter applies to the code.
    lblFiltrate->setVisible(bills && HasBillFilter());
    cbxFiltrate->setVisible(bills && HasBillFilter());
    lblWare->setVisible(bills);
    edtWareName->setVisible(bills);
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    // The link grid carries the record ids beside the visible rows: BillID in the bill stage,
    // BillDetailID in the ware stage. RowOfID and listedIDs depend on it.
    MainGrid->SetCreateLinkGrid(true);
    root->addWidget(MainGrid, 1);
    if (bills)
        buildBillGrid();
    else
        buildWareGrid();
    // The user's column layout of this stage and code, as the other grids keep theirs.
    MainGrid->LoadColLayout(Code);
    DataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    DataSet->ProviderName = QStringLiteral("QueryProvider");
    if (DataModule1)
        DataSet->RemoteServer = DataModule1->ComConnect;
    connect(tbSelect, &QAction::triggered, this, [this] { tbSelectClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbRefresh, &QAction::triggered, this, [this] { Reload(); });
    connect(tbAll, &QAction::triggered, this, [this] { tbAllClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    connect(tbOpen, &QAction::triggered, this, [this] { tbOpenClick(); });
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
    connect(cbxFiltrate, &QComboBox::currentIndexChanged, this,
            [this] { QCoreApplication::postEvent(this, new QEvent(kReloadEvent)); });
    connect(edtWareName, &QLineEdit::returnPressed, this, [this] { Reload(); });
    // A double click on a bill takes it over at once, while on a ware row it only flips the tick,
    // since several rows are usually gathered before confirming.
    MainGrid->OnDblClick = [this, bills] {
        if (bills)
            tbSelectClick();
        else
            ToggleTick(MainGrid->Row());
    };
    // The window keeps its place per code; the ware stage opens a little to the lower right.
    const QString key = Code;
    // Both stages share the same keys, and the ware stage adds an offset to the stored place: with
    // 100 and 80 stored it opens at 160 and 100, leaving part of the bill window visible.
    const int shift = bills ? 0 : 1;
    resize(ReadClientIni(QStringLiteral("SELBILL_WIDTH_") + key, QString::number(760), QStringLiteral("ClientConfig")).toInt(),
           ReadClientIni(QStringLiteral("SELBILL_HEIGHT_") + key, QString::number(460), QStringLiteral("ClientConfig")).toInt());
    move(ReadClientIni(QStringLiteral("SELBILL_LEFT_") + key, QString::number(x()), QStringLiteral("ClientConfig")).toInt() + 60 * shift,
         ReadClientIni(QStringLiteral("SELBILL_TOP_") + key, QString::number(y()), QStringLiteral("ClientConfig")).toInt() + 20 * shift);
}

TfrmQueryCommBuyAndSals::~TfrmQueryCommBuyAndSals() = default;

// Runs before the dialog closes. After a complete two-stage run the bill stage saves last, so its
// place and size replace what the ware stage wrote under the same keys.
void TfrmQueryCommBuyAndSals::savePlacement()
{
    const QString key = Code;
    WriteClientIni(QStringLiteral("SELBILL_LEFT_") + key, QString::number(x()), QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("SELBILL_TOP_") + key, QString::number(y()), QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("SELBILL_WIDTH_") + key, QString::number(width()), QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("SELBILL_HEIGHT_") + key, QString::number(height()), QStringLiteral("ClientConfig"));
}

// Tells which codes can be narrowed to unfinished bills. For the others, such as STOCK or SELL,
// the combo stays hidden and BillQueryText ignores its index.
bool TfrmQueryCommBuyAndSals::HasBillFilter() const
{
    return IsOrderCode(Code) || Code == QLatin1String("CON") || Code == QLatin1String("SON") || Code == QLatin1String("BORROW")
        || Code == QLatin1String("LEND");
}

void TfrmQueryCommBuyAndSals::buildBillGrid()
{
    MainGrid->InitColumns(12, {}, {QStringLiteral("行号"), QStringLiteral("单据编号"), QStringLiteral("日期"), QStringLiteral("单位"),
                                   QStringLiteral("经手人"), QStringLiteral("仓库"), QStringLiteral("部门"), QStringLiteral("交货日期"),
                                   QStringLiteral("附加说明"), QStringLiteral("摘要"), QStringLiteral("备注"), QString()});
    // Column 7 is the delivery date, shown for orders only; Reload still fills it for the other
    // codes.
    if (!IsOrderCode(Code))
        MainGrid->SetColWidths(MainGrid->IndexOfColID(7), 0);
    MainGrid->SetColWidths(MainGrid->IndexOfColID(11), 0);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(9);
    MainGrid->SetRowCount(28);
}

void TfrmQueryCommBuyAndSals::buildWareGrid()
{
    QStringList captions{QStringLiteral("行号"), QStringLiteral("选中"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                         QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("数量"),
                         QStringLiteral("折扣率"), QStringLiteral("成本单价"), QStringLiteral("单价"), QStringLiteral("批号"),
                         QStringLiteral("生产日期"), QStringLiteral("含税金额"), QStringLiteral("成本方式"), QStringLiteral("税额"),
                         QStringLiteral("备注"), QStringLiteral("货位"),
                         ExpiryDateWord.isEmpty() ? QStringLiteral("保质期") : ExpiryDateWord,
                         BatchIWord.isEmpty() ? QStringLiteral("批号I") : BatchIWord,
                         BatchIIWord.isEmpty() ? QStringLiteral("批号II") : BatchIIWord};
    MainGrid->InitColumns(wcCount, {}, captions);
    // These columns are only narrowed to zero width. Their cells are still filled, so the column
    // numbers stay the same for every code.
    if (Code == QLatin1String("CON") || Code == QLatin1String("SON"))
        for (int c : {int(wcType), int(wcUnit), int(wcPrice), int(wcProduce)})
            MainGrid->SetColWidths(MainGrid->IndexOfColID(c), 0);
    MainGrid->SetRowCount(18);
}

// Builds the bill list query from the code, the filter members and the two filter controls. It
// returns an empty text for an unknown code, which Reload treats as a failure.
QString TfrmQueryCommBuyAndSals::BillQueryText() const
{
    const QList<int> types = BillTypesOf(Code);
    if (types.isEmpty())
        return {};
    const QString op = Lit(GetOperatorID());
    const bool order = IsOrderCode(Code);
    // Index 0 of the combo means unfinished bills only, and it counts only for codes that have the
    // filter.
    const bool open = HasBillFilter() && cbxFiltrate->currentIndex() == 0;
    // All six values go in through one arg call, which does not rescan inserted text; the company
    // pattern contains a percent sign and could otherwise be taken for a placeholder. The inner
    // join drops a bill whose client AAAAAMR does not return for this operator, while the left
    // joins keep a bill without person, store, department or freight company and show an empty
    // name.
    QString sql = QStringLiteral(
                      "SELECT M.BillID, M.BillType, M.Number, M.Date, M.ToDate, M.Memo, M.Summary, M.MemoOne, M.ClientID, M.PersonID, "
                      "M.StockID, M.projectid AS BranchID, M.FreightID, B.LongName AS BName, ISNULL(E.LongName, '') AS EName, "
                      "ISNULL(K.LongName, '') AS KName, ISNULL(D.LongName, '') AS DName, ISNULL(F.LongName, '') AS szFreightName%6 "
                      "FROM %1 M INNER JOIN AAAAAMR(%2) B ON B.SelfID = M.ClientID LEFT JOIN AAAAAND(%2) E ON E.SelfID = M.PersonID "
                      "LEFT JOIN AAAAANN(%2) K ON K.SelfID = M.StockID LEFT JOIN AAAAABS D ON D.SelfID = M.projectid "
                      "LEFT JOIN AAAAAMW(%2) F ON F.SelfID = M.FreightID "
                      "WHERE M.CompanyID LIKE %3 AND M.OldAbolish = 'F' AND M.Draft = %4 AND M.BillType IN (%5)")
                      .arg(order ? QStringLiteral("AAAAABJ") : QStringLiteral("AAAAABG"), op, Lit(companyPattern(CompanyID)),
                           order ? QStringLiteral("0") : QStringLiteral("2"), typeList(types),
                           // A service bill's request travels in the header slots it fills.
                           Code == QLatin1String("SMFW")
                               ? QStringLiteral(", M.ServeRequire, M.ServeMethod, M.CustomerIdea, M.ServeMemo")
                               : QString());
    // An order is unfinished while both of its flags are 0. Other bills have to be judged by their
    // rows: one row with quantity left is enough. Comparing absolute values makes this work for
    // negative rows as well: -10 with -4 taken over leaves 6.
    if (order && open)
        sql += QStringLiteral(" AND M.OrderOver = 0 AND M.UserOver = 0");
    else if (!order && open)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM AAAAAAT R WHERE R.BillID = M.BillID AND R.WareID <> '' AND "
                              "abs(R.Quantity) - abs(R.ToQuantity) > 0)");
    // The range applies only when both ends are set, and it includes both days. Orders are
    // filtered by delivery date, other bills by bill date. Only the first ten characters are
    // compared, so a time part does not push a bill of the last day out of the range.
    if (!FromDate.isEmpty() && !ToDate.isEmpty())
        sql += QStringLiteral(" AND substr(M.%1, 1, 10) BETWEEN %2 AND %3")
                   .arg(order ? QStringLiteral("ToDate") : QStringLiteral("Date"), Lit(FromDate), Lit(ToDate));
    // Only the first filter that is given applies: client before person, person before store. A
    // person of "00000" counts as not given, so the store is then tried.
    if (!ClientID.trimmed().isEmpty())
        sql += QStringLiteral(" AND M.ClientID = ") + Lit(ClientID.trimmed());
    else if (!PersonID.trimmed().isEmpty() && PersonID.trimmed() != QLatin1String("00000"))
        sql += QStringLiteral(" AND M.PersonID = ") + Lit(PersonID.trimmed());
    else if (!StockID.trimmed().isEmpty())
        sql += QStringLiteral(" AND M.StockID = ") + Lit(StockID.trimmed());
    const QString ware = edtWareName->text().trimmed();
    if (!ware.isEmpty()) {
        // The posted goods rows lie in three tables.
        const QStringList tables = order ? QStringList{QStringLiteral("AAAAAAX")}
                                         : QStringList{QStringLiteral("AAAAABB"), QStringLiteral("AAAAAAP"), QStringLiteral("AAAAAAT")};
        // A bill passes if a matching ware name occurs in at least one of the tables. Both
        // arguments go in together, so a percent sign typed by the user is not read as a
        // placeholder.
        QStringList any;
        for (const QString& t : tables)
            any << QStringLiteral("EXISTS (SELECT 1 FROM %1 W JOIN AAAAAFT P ON P.SelfID = W.WareID WHERE W.BillID = M.BillID "
                                  "AND P.LongName LIKE %2)")
                       .arg(t, Lit(QLatin1Char('%') + ware + QLatin1Char('%')));
        sql += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return sql + QStringLiteral(" ORDER BY M.Date, M.BillID");
}

// Builds the query for the goods rows of BillIDs. Each branch fills the same set of column
// expressions, so Reload and tbOpenClick read the same field names whatever the source table is.
QString TfrmQueryCommBuyAndSals::WareQueryText() const
{
    const QList<int> types = BillTypesOf(Code);
    if (types.isEmpty())
        return {};
    const bool order = IsOrderCode(Code);
    // This is also true for codes without the filter, whose combo may sit at index 0; the branch
    // for posted bills therefore tests lent as well before it subtracts anything.
    const bool open = cbxFiltrate->currentIndex() == 0;
    QString table, qty, price, discountPrice, taxPrice, costPrice, unitNo, unitId, unitRate, unitName, where;
    // Order rows keep base quantities and prices per base unit; the list shows the row's unit.
    const QString rate = QStringLiteral("(CASE WHEN R.UnitNo <> 0 AND R.UnitRate > 0 THEN R.UnitRate ELSE 1 END)");
    // Dividing the quantity and multiplying the prices by the same rate leaves the amount
    // unchanged. With a rate of 12, a row of 24 base units at 1.5 shows as 2 units at 18, and both
    // make 36. With 12 of the 24 already taken over, the unfinished view shows 1 unit. A missing
    // unit or a rate that is not positive counts as 1.
    if (order) {
        table = QStringLiteral("AAAAAAX");
        qty = (open ? QStringLiteral("(R.Quantity - R.ToQuantity)") : QStringLiteral("R.Quantity")) + QStringLiteral(" / ") + rate;
        price = QStringLiteral("R.Price * ") + rate;
        discountPrice = QStringLiteral("R.DiscountPrice * ") + rate;
        taxPrice = QStringLiteral("R.TaxPrice * ") + rate;
        costPrice = QStringLiteral("R.CostPrice * ") + rate;
        unitNo = QStringLiteral("R.UnitNo");
        unitId = QStringLiteral("R.UnitID");
        unitRate = rate;
        unitName = QStringLiteral("ISNULL(U.LongName, P.UnitName0)");
        if (open)
            where = QStringLiteral(" AND R.Quantity - R.ToQuantity > 0");
    } else {
        // These four codes are the ones here whose rows can be partly used up, so only they show
        // the remaining quantity. The others list the full quantity whatever the combo says.
        const bool lent = Code == QLatin1String("CON") || Code == QLatin1String("SON") || Code == QLatin1String("BORROW")
            || Code == QLatin1String("LEND");
        table = Code == QLatin1String("SELL") || Code == QLatin1String("PSCK")        ? QStringLiteral("AAAAABB")
            : Code == QLatin1String("STOCK") || Code == QLatin1String("PSRK")         ? QStringLiteral("AAAAAAP")
                                                                                     : QStringLiteral("AAAAAAT");
        // Absolute values are used because the rows may carry a sign; the list and the result grid
        // get positive figures. Quantities stay in the base unit here, with unit number 0 and rate
        // 1.
        qty = lent && open ? QStringLiteral("(abs(R.Quantity) - abs(R.ToQuantity))") : QStringLiteral("abs(R.Quantity)");
        price = QStringLiteral("abs(R.Price)");
        discountPrice = QStringLiteral("abs(R.DiscountPrice)");
        taxPrice = QStringLiteral("abs(R.TaxPrice)");
        costPrice = QStringLiteral("abs(R.CostPrice)");
        unitNo = QStringLiteral("0");
        unitId = QStringLiteral("P.UnitID");
        unitRate = QStringLiteral("1");
        unitName = QStringLiteral("P.UnitName0");
        if (lent && open && HasBillFilter())
            where = QStringLiteral(" AND abs(R.Quantity) - abs(R.ToQuantity) > 0");
    }
    // The first arg call fills the nine lowest placeholders, %1 to %9, and the second fills %10 to
    // %13, so the calls must keep this order and the numbering must stay without gaps. TaxSumTo is
    // computed from the quantity shown, so in the unfinished view it covers the remaining part
    // only.
    return QStringLiteral(
               "SELECT R.BillID, R.BillType, R.BillDetailID, P.SelfID, P.CodeName, P.LongName, P.Standard, P.WareType, R.StockID, "
               "R.Discount, R.WareNumber, R.BlockNumber, R.ProduceDate, R.OverdueDate, R.GermNumber, R.InspectNO, R.CostingMode, "
               "R.Tax, R.Memo, R.PositionID, ISNULL(O.LongName, '') AS PositName, R.ReferUnitRate, abs(R.ReferQuantity) AS ReferQuantity, "
               "R.FigureLength, R.FigureWidth, R.FigureHeight, R.FigureColor, R.FigureCustom1, R.FigureCustom2, R.ColorID, R.SizeID, "
               "%1 AS Quantity, %2 AS Price, %3 AS DiscountPrice, %4 AS TaxPrice, %5 AS CostPrice, %1 * %4 AS TaxSumTo, "
               "%6 AS UnitNo, %7 AS UnitID, %8 AS UnitRate, %9 AS UnitName "
               "FROM %10 R INNER JOIN AAAAANV(%11) P ON P.SelfID = R.WareID LEFT JOIN AAAAADI O ON O.SelfID = R.PositionID "
               "LEFT JOIN AAAAAFN U ON U.SelfID = R.UnitID AND R.UnitID <> '' "
               "WHERE R.BillID IN (%12) AND R.WareID <> '' AND R.Orientation IN (0, 1001)%13 ORDER BY R.BillDetailID")
        .arg(qty, price, discountPrice, taxPrice, costPrice, unitNo, unitId, unitRate, unitName)
        .arg(table, Lit(GetOperatorID()), idList(BillIDs), where);
}

// Runs the query of the current stage and refills the grid, the link grid and WareRows together;
// ticks and earlier rows are lost. Returns false when the code is unknown or the query fails,
// leaving an empty grid.
bool TfrmQueryCommBuyAndSals::Reload()
{
    const bool bills = Stage == QLatin1String("SELECT_BILL");
    MainGrid->ClearData();
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->ClearData();
    // An empty record stands at index 0 for the header row, so a grid row number can index
    // WareRows directly. Records are kept in the bill stage too, despite the name.
    WareRows.assign(1, QVariantMap());
    const QString sql = bills ? BillQueryText() : WareQueryText();
    const int result = sql.isEmpty() ? -1 : services::ExecSQLInto(DataSet, sql);
    int r = 0;
    if (result >= 0) {
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            // Field names are stored in lower case and looked up the same way, so their case in
            // the query does not matter. A null becomes an empty string, which reads as 0 where a
            // number is wanted.
            QVariantMap rec;
            for (int i = 0; i < DataSet->FieldCount(); ++i)
                rec.insert(DataSet->Fields(i)->FieldName().toLower(), DataSet->Fields(i)->IsNull() ? QVariant(QString()) : DataSet->Fields(i)->Value());
            auto f = [&rec](const char* n) { return rec.value(QString::fromLatin1(n).toLower()).toString(); };
            auto n = [&rec](const char* name) { return rec.value(QString::fromLatin1(name).toLower()).toDouble(); };
            ++r;
            // The grid keeps a minimum height of 28 or 18 rows, header included. Rows beyond the
            // records are blank padding, which is why the handlers check against WareRows.size()
            // and not RowCount().
            MainGrid->SetRowCount(std::max(bills ? 28 : 18, r + 1));
            WareRows.push_back(rec);
            if (bills) {
                const QStringList cells{QString::number(r), f("Number").trimmed(), f("Date").left(10), f("BName"), f("EName"), f("KName"),
                                        f("DName"), f("ToDate").left(10), f("Memo"), f("Summary"), f("MemoOne")};
                for (int c = 0; c < cells.size(); ++c)
                    MainGrid->SetCells(c, r, cells[c]);
                if (TStringExGridCore* link = MainGrid->LinkGrid())
                    link->SetCells(0, r, f("BillID"));
            } else {
                // The cells follow the order of WareCol, with the tick left empty. Rounding here
                // is for display only; WareRows keeps the queried values. Tax is a fraction shown
                // as a percentage: 0.13 becomes 13.
                const QStringList cells{QString::number(r), QString(), f("CodeName"), f("LongName"), f("Standard"), f("WareType"),
                                        f("UnitName"), RoundToKindStr(1, n("Quantity")), RoundToKindStr(4, n("Discount")),
                                        RoundToKindStr(2, n("CostPrice")), RoundToKindStr(2, n("Price")), f("BlockNumber"),
                                        f("ProduceDate"), RoundToKindStr(3, n("TaxSumTo")), costingName(int(n("CostingMode"))),
                                        RoundToKindStr(5, n("Tax") * 100), f("Memo"), f("PositName"), f("OverdueDate"),
                                        f("GermNumber"), f("InspectNO")};
                for (int c = 0; c < cells.size(); ++c)
                    MainGrid->SetCells(c, r, cells[c]);
                if (TStringExGridCore* link = MainGrid->LinkGrid())
                    link->SetCells(0, r, f("BillDetailID"));
            }
        }
    }
    MainGrid->SetRowCount(std::max(bills ? 28 : 18, r + 1));
    // Masking has to follow the filling, which would overwrite it. Without this right the cost
    // column is masked, and for these three order codes the price and the tax-inclusive amount as
    // well. WareRows is not changed by it.
    if (!bills && !CheckRight(529, 1, false)) {
        MaskGridColumn(*MainGrid, wcCostPrice, 1);
        if (Code == QLatin1String("JHX") || Code == QLatin1String("JHJ") || Code == QLatin1String("JHD")) {
            MaskGridColumn(*MainGrid, wcPrice, 1);
            MaskGridColumn(*MainGrid, wcTaxSumTo, 1);
        }
    }
    MainGrid->SetRow(1);
    // Every record writes its number into column 0, so an empty cell in row 1 means there is
    // nothing to choose.
    tbSelect->setEnabled(!MainGrid->Cells(0, 1).isEmpty());
    return result >= 0;
}

// Finds the grid row by the id in the link grid, or returns -1. An id of 0 is refused because the
// blank cells of padding rows also convert to 0 and would match.
int TfrmQueryCommBuyAndSals::RowOfID(int ID) const
{
    if (!MainGrid->LinkGrid() || ID == 0)
        return -1;
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (MainGrid->LinkGrid()->Cells(0, r).toInt() == ID)
            return r;
    return -1;
}

// Takes over the selected bills and then opens the ware stage for them. The dialog closes only if
// that stage is confirmed; otherwise it stays open for another choice.
void TfrmQueryCommBuyAndSals::tbSelectClick()
{
    const int current = MainGrid->Row();
    if (current < 1 || current >= int(WareRows.size()))
        return;
    QList<int> chosen;
    // The current row counts as chosen even when it is not selected, so a simple click or double
    // click is enough.
    for (int r = 1; r < int(WareRows.size()); ++r)
        if (MainGrid->GetRowSelected(r) || r == current)
            chosen << r;
    BillIDs.clear();
    BillNumbers.clear();
    const bool service = Code == QLatin1String("SMFW");
    for (int r : chosen) {
        const QVariantMap& rec = WareRows[size_t(r)];
        auto f = [&rec](const char* n) { return rec.value(QString::fromLatin1(n).toLower()).toString(); };
        if (f("BillID").isEmpty())
            continue;
        // Numbers and ids grow side by side in grid order, so the nth entries of both lists belong
        // to the same bill. The single-value fields are overwritten on each pass, so with several
        // bills they hold those of the last one.
        BillNumbers += (BillNumbers.isEmpty() ? QString() : QStringLiteral(",")) + f("Number").trimmed();
        BillIDs += (BillIDs.isEmpty() ? QString() : QStringLiteral(",")) + f("BillID");
        ClientID = f("ClientID");
        ClientName = f("BName");
        PersonID = f("PersonID");
        PersonName = f("EName");
        StockID = f("StockID");
        StockName = f("KName");
        BranchID = f("BranchID");
        BranchName = f("DName");
        Memo = f("Memo");
        Summary = f("Summary");
        Remark = f("MemoOne");
        FreightID = f("FreightID");
        FreightName = f("szFreightName");
        SourceBillType = f("BillType").toInt();
        // A service bill ends here with the first chosen bill that has an id: no audit check, no
        // ware stage, and ResultGrid is left as it was.
        if (service) {
            // The service form reads its request from the store, memo and summary slots.
            StockID = f("ServeRequire");
            StockName = f("ServeMethod");
            Memo = f("CustomerIdea");
            Summary = f("ServeMemo");
            Succeeded = true;
            savePlacement();
            accept();
            return;
        }
    }
    if (BillIDs.isEmpty())
        return;
    if (IsOrderCode(Code) && GetSysConfig(40)) {
        // An order whose required audit levels are not all signed cannot be taken over.
        QStringList open;
        // Auditing holds one number per bill type, so at most one of the five terms can match.
        // With 3, the order is refused if AuditingMan3 is empty. One matching bill blocks the
        // whole selection.
        for (int k = 1; k <= 5; ++k)
            open << QStringLiteral("(A.Auditing = %1 AND M.AuditingMan%1 = '')").arg(k);
        const QString sql = QStringLiteral("SELECT M.BillID FROM AAAAABJ M INNER JOIN AAAAAAL A ON A.BillType = M.BillType "
                                           "WHERE M.BillID IN (%1) AND (%2)")
                                .arg(idList(BillIDs), open.join(QStringLiteral(" OR ")));
        TClientDataSet check(this, QStringLiteral("AuditCheck"));
        check.ProviderName = QStringLiteral("QueryProvider");
        if (DataModule1)
            check.RemoteServer = DataModule1->ComConnect;
        if (services::ExecSQLInto(&check, sql) >= 0 && !check.IsEmpty()) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("该单据启用了多级审核，该张单据未审核完成！"), QStringLiteral("myok"), QString(),
                    QStringLiteral("stop"));
            return;
        }
    }
    // The ware stage writes straight into the same ResultGrid and gets the combo index, so it
    // shows remaining or full quantities just as the bills were filtered.
    if (SelectSourceWares(BillIDs, Code, ResultGrid, cbxFiltrate->currentIndex(), CompanyID)) {
        Succeeded = true;
        savePlacement();
        accept();
    }
}

void TfrmQueryCommBuyAndSals::tbDateClick()
{
    // The dialog works on copies, so cancelling keeps the current range. Cutting to ten characters
    // matches the comparison in BillQueryText.
    QString from = FromDate, to = ToDate;
    if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, false))
        return;
    FromDate = from.trimmed().left(10);
    ToDate = to.trimmed().left(10);
    Reload();
}

bool TfrmQueryCommBuyAndSals::IsTicked(int Row) const
{
    return MainGrid->Cells(wcTick, Row) == kTick;
}

void TfrmQueryCommBuyAndSals::ToggleTick(int Row)
{
    // Padding rows and the header have no record behind them and must not be ticked.
    if (Row < 1 || Row >= int(WareRows.size()))
        return;
    MainGrid->SetCells(wcTick, Row, IsTicked(Row) ? QString() : kTick);
}

void TfrmQueryCommBuyAndSals::tbAllClick()
{
    for (int r = 1; r < int(WareRows.size()); ++r)
        MainGrid->SetCells(wcTick, r, kTick);
}

void TfrmQueryCommBuyAndSals::tbDelClick()
{
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        MainGrid->SetCells(wcTick, r, QString());
}

// Copies the ticked rows into the caller's grid and closes with success. With nothing ticked it
// shows a message and stays open.
void TfrmQueryCommBuyAndSals::tbOpenClick()
{
    QList<int> ticked;
    for (int r = 1; r < int(WareRows.size()); ++r)
        if (IsTicked(r))
            ticked << r;
    if (ticked.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请你选择一条或多条商品！"), QStringLiteral("myok"));
        return;
    }
    // Without a result grid the dialog still succeeds but hands over no rows. Otherwise the old
    // content is cleared and the grid gets one row per ticked ware plus the header.
    if (ResultGrid) {
        ResultGrid->ClearData();
        ResultGrid->SetRowCount(ticked.size() + 1);
        int out = 0;
        for (int r : ticked) {
            const QVariantMap& rec = WareRows[size_t(r)];
            auto f = [&rec](const char* n) { return rec.value(QString::fromLatin1(n).toLower()).toString(); };
            ++out;
            // The position in this list is the column ID in the result grid, so SelfID goes to 1,
            // Quantity to 3 and BillDetailID to 20; slot 0 is a placeholder and is skipped. New
            // values belong at the end, or the IDs behind them shift. Values come from WareRows,
            // so quantities and prices are passed on without the display rounding or masking.
            const QStringList values{
                QString(), f("SelfID"), f("StockID"), f("Quantity"), f("Discount"), f("CostPrice"), f("Price"), f("DiscountPrice"),
                f("TaxPrice"), f("BlockNumber"), f("ProduceDate"), f("OverdueDate"), f("GermNumber"), f("InspectNO"), f("TaxSumTo"),
                costingName(f("CostingMode").toInt()), RoundToKindStr(5, f("Tax").toDouble() * 100), f("Memo"), f("BillID"),
                f("BillType"), f("BillDetailID"), f("PositionID"), f("ReferUnitRate"), f("ReferQuantity"), f("CostingMode"),
                f("WareNumber"), f("FigureLength"), f("FigureWidth"), f("FigureHeight"), f("FigureColor"), f("FigureCustom1"),
                f("FigureCustom2"), f("UnitNo"), f("UnitID"), f("UnitName"), f("UnitRate"), f("ColorID"), f("SizeID")};
            // A caller's grid may stop before the colour and size.
            for (int id = 1; id < values.size(); ++id)
                if (ResultGrid->IndexOfColID(id) >= 0)
                    ResultGrid->SetCellByColID(id, out, values[id]);
        }
    }
    Succeeded = true;
    savePlacement();
    accept();
}

bool TfrmQueryCommBuyAndSals::event(QEvent* e)
{
    if (e->type() == kReloadEvent) {
        Reload();
        return true;
    }
    return TfrmBaseForm::event(e);
}

void TfrmQueryCommBuyAndSals::keyPressEvent(QKeyEvent* e)
{
    const bool bills = Stage == QLatin1String("SELECT_BILL");
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter confirms the current stage, like its main toolbar button.
        bills ? tbSelectClick() : tbOpenClick();
        return;
    }
    if (e->key() == Qt::Key_Space && !bills) {
        ToggleTick(MainGrid->Row());
        return;
    }
    // Escape is caught here because the base handling would close the dialog without storing its
    // place first.
    if (e->key() == Qt::Key_Escape) {
        savePlacement();
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

namespace {

// Lists the link grid ids in row order for a modal request. Running to WareRows.size() leaves the
// padding rows out.
QVariantList listedIDs(const TfrmQueryCommBuyAndSals& f)
{
    QVariantList out;
    for (int r = 1; r < int(f.WareRows.size()); ++r)
        out << f.MainGrid->LinkGrid()->Cells(0, r).toInt();
    return out;
}

} // namespace

// Runs the bill stage, including the ware stage it opens. The client, person and store arguments
// are both filter on entry and result on return; on cancel they keep their values, while
// BillNumbers, BillIDs and SourceBillType come back cleared.
bool SelectSourceBills(int RightModule, QString& BillNumbers, QString& ClientID, QString& ClientName, QString& FreightID,
                       QString& FreightName, QString& PersonID, QString& PersonName, QString& StockID, QString& StockName,
                       QString& BranchID, QString& BranchName, QString& Memo, QString& Summary, QString& Remark,
                       const QString& Code, TStringExGrid* Result, const QString& CompanyID, QString& BillIDs,
                       int& SourceBillType)
{
    BillNumbers.clear();
    BillIDs.clear();
    SourceBillType = 0;
    TfrmQueryCommBuyAndSals f(QStringLiteral("SELECT_BILL"), Code);
    f.ModuleID = RightModule;
    f.CompanyID = CompanyID;
    f.ClientID = ClientID;
    f.PersonID = PersonID;
    f.StockID = StockID;
    f.BranchID = BranchID;
    f.FreightID = FreightID;
    f.ResultGrid = Result;
    f.Reload();
    seam::ModalRequest req{QStringLiteral("SelectSourceBills"), f.windowTitle(), Code, QString(), QString(), {}};
    req.extra.insert(QStringLiteral("bills"), listedIDs(f));
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (seam::modalScripted()) {
        // A script answers the bill ids to mark (none: cancelled); the picker's own 选择 runs.
        const QVariantList ids = answer.toList();
        if (ids.isEmpty())
            return false;
        // Ids that are not listed are skipped here, but the first one must be found, since it
        // becomes the current row that tbSelectClick requires.
        for (const QVariant& id : ids)
            if (const int row = f.RowOfID(id.toInt()); row >= 0)
                f.MainGrid->SetRowSelected(row, true);
        const int first = f.RowOfID(ids.first().toInt());
        if (first < 0)
            return false;
        f.MainGrid->SetRow(first);
        f.tbSelectClick();
    }
    // Succeeded is tested and not the dialog's answer, because a scripted run never goes through
    // exec.
    if (!f.Succeeded)
        return false;
    BillNumbers = f.BillNumbers;
    BillIDs = f.BillIDs;
    SourceBillType = f.SourceBillType;
    ClientID = f.ClientID;
    ClientName = f.ClientName;
    FreightID = f.FreightID;
    FreightName = f.FreightName;
    PersonID = f.PersonID;
    PersonName = f.PersonName;
    StockID = f.StockID;
    StockName = f.StockName;
    BranchID = f.BranchID;
    BranchName = f.BranchName;
    Memo = f.Memo;
    Summary = f.Summary;
    Remark = f.Remark;
    return true;
}

// Runs the ware stage for a comma list of bill ids. Result is filled only on confirmation; the
// return value tells whether that happened.
bool SelectSourceWares(const QString& BillIDs, const QString& Code, TStringExGrid* Result, int FilterIndex, const QString& CompanyID)
{
    TfrmQueryCommBuyAndSals f(QStringLiteral("SELECT_WARE"), Code);
    f.BillIDs = BillIDs;
    f.CompanyID = CompanyID;
    f.ResultGrid = Result;
    f.tbRefresh->setVisible(false);
    {
        // Without the blocker a changed index would post a reload event. It would run after the
        // Reload below, query a second time and clear ticks already set.
        const QSignalBlocker block(f.cbxFiltrate);
        f.cbxFiltrate->setCurrentIndex(FilterIndex);
    }
    f.Reload();
    seam::ModalRequest req{QStringLiteral("SelectSourceWares"), f.windowTitle(), Code, QString(), QString(), {}};
    req.extra.insert(QStringLiteral("rows"), listedIDs(f));
    QVariantList quantities;
    // Quantities and costs are handed over as the grid displays them, so they are rounded and the
    // costs are subject to the masking in Reload. Both lists run parallel to the row ids.
    for (int r = 1; r < int(f.WareRows.size()); ++r)
        quantities << f.MainGrid->Cells(7, r);
    req.extra.insert(QStringLiteral("quantities"), quantities);
    QVariantList costs;
    for (int r = 1; r < int(f.WareRows.size()); ++r)
        costs << f.MainGrid->Cells(9, r);
    req.extra.insert(QStringLiteral("costs"), costs);
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    // Ids are toggled, not set, so an id given twice ends up unticked. Ids that match no row leave
    // nothing ticked; tbOpenClick then only shows its message, and the result is false.
    if (seam::modalScripted()) {
        // A script answers the source row ids to tick, or "all" (none: cancelled); 确定 runs.
        if (answer.toString() == QLatin1String("all"))
            f.tbAllClick();
        else
            for (const QVariant& id : answer.toList())
                if (const int row = f.RowOfID(id.toInt()); row >= 0)
                    f.ToggleTick(row);
        // "all" is a plain string and gives an empty list, so it has to be excluded from the test
        // for a cancelled answer.
        if (answer.toList().isEmpty() && answer.toString() != QLatin1String("all"))
            return false;
        f.tbOpenClick();
    }
    return f.Succeeded;
}
