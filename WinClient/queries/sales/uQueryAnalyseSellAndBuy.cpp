/*
 * Runs the sales and purchase analyses in one window class, whose title, columns, labels, tree and
 * drill-downs follow from the kind letter through the sellbuy rules. OpenSellBuyAnalysis asks for
 * the conditions before the first load, while OpenSellBuyAnalysisDetail gets them from its caller.
 * A load goes from TryApplyFilter through LoadData and RunAnalysisQuery to the server, and
 * FillGrid then writes the rows by column number. BuildColumns must have set the columns before
 * that. A move in the tree changes the current node together with the condition ClassFilter points
 * to, then loads again. Kind 'D' can also save its rows as a draft bill.
 */
#include "uQueryAnalyseSellAndBuy.h"
#include "uAnalysisDraftRules.h"
#include "uBillDispatch.h"
#include "uBillSave.h"
#include "uSysPublic_BillTypes.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryAnalyseSellAndBuyRules.h"
#include "uQueryAnalyseSellAndBuySelect.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <optional>
#include <span>
#include <vector>
#include <stdexcept>

namespace {

using sellbuy::Family;

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Takes the login date and not the computer's clock. It dates the draft bill and fills the plan
// kinds' date label until ShowLabels writes the chosen plan date there.
QString loginDay()
{
    return GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
}

void warn(const QString& text)
{
    ShowMsg(QStringLiteral("系统提示"), text, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
}

} // namespace

// Sets up what the kinds share; InitGrid has to follow, as it brings the kind's title, labels and
// columns. The buttons that not every kind has start hidden: SetKindCaption shows those for
// detail, draft and voucher, and OpenSellBuyAnalysis shows the picture button for kinds preset by
// ware.
TfrmQueryAnalyseSellAndBuy::TfrmQueryAnalyseSellAndBuy(QChar Kind) : AnalysisKind(Kind)
{
    setObjectName(QStringLiteral("frmQueryAnalyseSellAndBuy"));
    FormTitle = QStringLiteral("销售和进货分析");
    setWindowTitle(FormTitle);
    tbQuery->ShowAs(QStringLiteral("查询"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbTree->ShowAs(QStringLiteral("树型"));
    tbPicture->ShowAs(QStringLiteral("图片"));
    tbPicture->setVisible(false);
    tbDetail->setVisible(false);
    tbDraft->setVisible(false);
    tbRefresh->ShowAs(QStringLiteral("刷新"));

    // The title panel's four pairs: client and staff over store and ware.
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("pnlConditions"));
    auto* g = new QGridLayout(block);
    g->setContentsMargins(12, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    const QString blank = QStringLiteral("_______");
    lbClientCaption = label(block, "lbClientCaption", QStringLiteral("单位："));
    lbClient = label(block, "lbClient", blank);
    lbPersonCaption = label(block, "lbPersonCaption", QStringLiteral("职员："));
    lbPerson = label(block, "lbPerson", blank);
    lbStockCaption = label(block, "lbStockCaption", QStringLiteral("仓库："));
    lbStock = label(block, "lbStock", blank);
    lbWareCaption = label(block, "lbWareCaption", QStringLiteral("商品："));
    lbWare = label(block, "lbWare", blank);
    // The labels join the title panel only if it has a horizontal layout; the block remains a
    // child of the window either way, so the label pointers stay valid.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->insertWidget(2, block);
    tbView = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbView"), QStringLiteral("查看凭证")));
    tbView->setVisible(false);
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbView, &QAction::triggered, this, [this] { tbViewClick(); });
    connect(tbDraft, &QAction::triggered, this, [this] { tbDraftClick(); });
    // The walk through the classes is the window's own: the tree, its timer, the list button and
    // the grid's keys and clicks lead here instead of to the base's walk.
    disconnect(TreeView, nullptr, this, nullptr);
    // A double click on the node that is already current raises no currentItemChanged, so it has
    // its own connection and can load the same class again.
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeViewChange(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewChange(); });
    disconnect(TimerTree, nullptr, this, nullptr);
    connect(TimerTree, &QTimer::timeout, this, [this] { TimerTreeTimer(); });
    disconnect(tbList, nullptr, this, nullptr);
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { MainGridKeyDown(Key, Shift); };
    // Enter can also arrive as a character. It is passed on as the Return key, and the handler
    // sets k to 0 when it has used it; the character is then emptied so that the grid does not act
    // on it too.
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (Key == QLatin1Char('\r')) {
            int k = Qt::Key_Return;
            MainGridKeyDown(k, Qt::NoModifier);
            if (k == 0)
                Key = QChar();
        }
    };
    MainGrid->OnDblClick = [this] { MainGridDblClick(); };
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { MainGridMouseDown(b, x, y); };
    // The list is filled before the signal is connected, so filling it asks for no refresh. Later
    // a change of company reloads only in an opened, visible window that already has a period;
    // RunAnalysisQuery reads the company afresh for each call.
    LoadCompanyList(QString());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible() && !DateFrom.isEmpty())
            PostRefresh();
    });
    resize(1100, 640);
}

// The base comes first, then the kind's own settings on top of it. The columns are built without
// entity names here, since a distribution kind learns its entities only after the conditions are
// chosen.
void TfrmQueryAnalyseSellAndBuy::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    SetKindCaption();
    ArrangeConditionLabels(AnalysisKind);
    BuildColumns(false);
}

// Gives the window the kind's title and the buttons it can use. AccountBookOf is called with the
// id "-" just to learn whether the kind has a book at all; no row is meant by it.
// OpenSellBuyAnalysis and OpenSellBuyAnalysisDetail set the detail button again after this, so
// their choice is the one that lasts.
void TfrmQueryAnalyseSellAndBuy::SetKindCaption()
{
    const sellbuy::KindInfo k = sellbuy::KindOf(AnalysisKind);
    if (k.kind.isNull())
        return;
    FormTitle = k.title;
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    if (AnalysisKind == QLatin1Char('D')) {
        tbDraft->ShowAs(QStringLiteral("生成草稿"));
        tbDraft->setVisible(true);
    }
    // 明细账 wherever a row has a book or a further analysis to open ('R' and the detail
    // listings have none).
    tbDetail->setVisible(!sellbuy::AccountBookOf(AnalysisKind, QStringLiteral("-"), QString()).book.isNull()
                         || !sellbuy::FurtherAnalysisOf(AnalysisKind).isNull());
    tbView->setVisible(k.family == Family::Detail);
    // The plan kinds work from a plan date and have no period, which is also why tbDateClick
    // returns at once for them.
    if (k.family != Family::Plan)
        tbDate->ShowAs(QStringLiteral("日期"));
}

void TfrmQueryAnalyseSellAndBuy::ArrangeConditionLabels(QChar Kind)
{
    // The labels are taken out of the grid layout before they are placed again, because a label
    // hidden this time would otherwise hold on to its former cell.
    const sellbuy::Labels l = sellbuy::ConditionLabels(Kind);
    auto* g = qobject_cast<QGridLayout*>(lbClient->parentWidget()->layout());
    for (QLabel* w : {lbClientCaption, lbClient, lbPersonCaption, lbPerson, lbStockCaption, lbStock, lbWareCaption, lbWare})
        g->removeWidget(w);
    // The pairs shown, closing the gaps: in the two-by-two block in the order client, staff,
    // store, ware.
    const struct
    {
        bool shown;
        QLabel *caption, *value;
    } pairs[] = {{l.client, lbClientCaption, lbClient}, {l.staff, lbPersonCaption, lbPerson}, {l.store, lbStockCaption, lbStock},
                 {l.ware, lbWareCaption, lbWare}};
    int at = 0;
    for (const auto& p : pairs) {
        p.caption->setVisible(p.shown);
        p.value->setVisible(p.shown);
        if (!p.shown)
            continue;
        // The counter moves only for shown pairs. If client and store are shown, client is 0 and
        // goes to row 0, columns 0 and 1, and store is 1 and goes to row 0, columns 2 and 3. A
        // third pair would be 2 and start row 1.
        g->addWidget(p.caption, at / 2, (at % 2) * 2, Qt::AlignRight);
        g->addWidget(p.value, at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    lbWareCaption->setText(l.wareCaption);
    if (Kind == QLatin1Char('D') || Kind == QLatin1Char('E'))
        lbWare->setText(loginDay());
}

bool TfrmQueryAnalyseSellAndBuy::RunSQL(const QString& SQL, TClientDataSet* DataSet, bool Fetch)
{
    try {
        // An answer of 0 is success. An exception from the service is turned into false, so a
        // caller sees one kind of failure.
        const int result = services::ExecSQLInto(DataSet, SQL);
        if (result != 0 || !Fetch)
            return result == 0;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Sets the column arrays, the tree options and the grid for the current kind. With Reload a
// distribution kind first reads the entities that become its columns. False means there were too
// many of them; the columns are then still built, but without entities, and askConditions asks for
// narrower conditions.
bool TfrmQueryAnalyseSellAndBuy::BuildColumns(bool Reload)
{
    const sellbuy::KindInfo k = sellbuy::KindOf(AnalysisKind);
    if (k.kind.isNull())
        return true;
    bool ok = true;
    EntityNames.clear();
    if (k.family == Family::Distribution && Reload) {
        // The id limiting the entities comes from the dimension spread over the columns: the
        // partner for 'F' and 'J', the store for 'C' and 'H', the staff member for the others.
        const QString id = AnalysisKind == QLatin1Char('F') || AnalysisKind == QLatin1Char('J') ? ClientID
                         : AnalysisKind == QLatin1Char('C') || AnalysisKind == QLatin1Char('H') ? StockID : PersonID;
        RunSQL(sellbuy::EntitySql(AnalysisKind, GetOperatorID(), id), SQLDataSet, true);
        QStringList names;
        if (SQLDataSet->Active())
            for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
                names << SQLDataSet->FieldByName(QStringLiteral("LongName"))->AsString();
        if (names.size() > sellbuy::kMaxEntities) {
            warn(QStringLiteral("你的数据数量超过了最多限制，请选择某个类来查询，谢谢！"));
            ok = false;
        } else {
            EntityNames = names;
        }
    }
    const QList<sellbuy::Column> cols = sellbuy::Columns(AnalysisKind, EntityNames);
    // The caption array has a fixed size, so surplus columns are cut off here. The loops below and
    // the fill go by ColumnCount and so stay inside the arrays.
    ColumnCount = int(std::min<qsizetype>(cols.size(), qsizetype(ColCaptions.size())));
    const bool refer = GetSysConfig(24);
    for (int i = 0; i < ColumnCount; ++i) {
        const sellbuy::Column& c = cols.at(i);
        const size_t n = size_t(i);
        ColCaptions[n] = c.caption;
        // No column is bound to a field, because FillFromRows writes the texts by column number.
        ColFieldNames[n].clear();
        ColDataTypes[n] = c.value == sellbuy::Value::Quantity ? dpQuantity
                        : c.value == sellbuy::Value::Price    ? dpPrice
                        : c.value == sellbuy::Value::Discount ? dpDiscount
                        : c.value == sellbuy::Value::Money    ? dpCurrency
                                                              : dpString;
        ColControlTypes[n] = c.value == sellbuy::Value::Money ? ctCurrency : ctDefault;
        ColHidden[n] = false;
        ColMasked[n] = false;
    }
    LinkColumnCount = sellbuy::kLinkColumns;
    if (k.tree.isNull()) {
        QueryOptions = 0;
    } else {
        // A kind with a tree reloads when the node changes. The field with a row's own id is
        // WareID1 in the distribution kinds and SelfID in the others.
        QueryOptions = qoTree | qoReloadOnMove;
        NodeSumField = QStringLiteral("NodeSum");
        SelfField = k.family == Family::Distribution ? QStringLiteral("WareID1") : QStringLiteral("SelfID");
    }
    // A new column set from the first column on: the columns of an earlier set keep no place.
    MainGrid->ClearData();
    MainGrid->SetColCount(1);
    ResetGrid();
    for (int c : sellbuy::ZeroShownColumns(AnalysisKind))
        if (c < MainGrid->GridCols()->Count())
            MainGrid->GridCols()->Items(c)->ShowZero = true;
    // Reference quantities only while they are in use: hidden together, and marked as system
    // columns so that no layout shows them.
    // The widths of an earlier set stay with their places: a place its hidden column left keeps
    // no width of -1.
    for (int pos = 1; pos < MainGrid->ColCount() && pos < MainGrid->GridCols()->Count(); ++pos)
        if (MainGrid->ColWidths(pos) <= 0) {
            MainGrid->SetColWidths(pos, MainGrid->DefaultColWidth());
            MainGrid->GridCols()->Items(pos)->Width = MainGrid->DefaultColWidth();
        }
    if (!refer) {
        // The loop counts column ids while the grid hides by position, so each id is looked up
        // with IndexOfColID, and a column without a place is passed over. The positions are
        // gathered first so that no hiding comes between the lookups.
        std::vector<int> hide;
        for (int i = 1; i < ColumnCount; ++i) {
            const int pos = MainGrid->IndexOfColID(i);
            if (pos >= 0 && cols.at(i).caption.contains(QStringLiteral("参考"))) {
                MainGrid->GridCols()->Items(pos)->IsSystemID = true;
                hide.push_back(pos);
            }
        }
        MainGrid->HideColumns(hide);
    }
    MainGrid->SetDrawFooter(sellbuy::FooterOn(AnalysisKind));
    if (k.family == Family::Distribution)
        MainGrid->SetHeaderHeight(40);
    return ok;
}

// In list mode a tree kind sends the list marker whatever CurrentNodeID holds, so that the server
// answers for the whole list and not for one class.
QString TfrmQueryAnalyseSellAndBuy::QueryNodeID() const
{
    if ((QueryOptions & qoTree) && !TreeMode)
        return QStringLiteral("ALL_LIST");
    return CurrentNodeID;
}

// Asks the server to run the analysis with the window's conditions; LoadData opens the rows
// afterwards. True comes only with answer 0. Answer 2 warns about too many entities in a
// distribution kind, and other answers return false without a message.
bool TfrmQueryAnalyseSellAndBuy::RunAnalysisQuery()
{
    if (sellbuy::KindOf(AnalysisKind).kind.isNull() || !DataModule1)
        return false;
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    // The fill sets the node's filter on the new rows: the old one is not tried on them first.
    QueryDataSet->SetFiltered(false);
    QString company;
    GetCompanyID(company);
    // Starts as a failure, so a call that leaves the answer unset is not taken for success.
    int result = -1;
    if (!DataModule1->TryCall(disp::QuerySaleAnalysis, GetOperatorID(), company, GridMode, QueryNodeID(), QString(AnalysisKind), DateFrom, DateTo,
                              StockID, WareID, PersonID, ClientID, PlanValue, PlanBasis, PlanDate, CardNo, Var(result)))
        return false;
    if (result == 0)
        return true;
    if (result == 2 && sellbuy::KindOf(AnalysisKind).family == Family::Distribution)
        warn(sellbuy::TooManyMessage(AnalysisKind));
    return false;
}

bool TfrmQueryAnalyseSellAndBuy::LoadData()
{
    MainGrid->ClearData();
    if (!RunAnalysisQuery())
        return false;
    // DataModule1 is used without a test here because RunAnalysisQuery has already returned false
    // if there is none.
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

namespace {

// Writes whole rows into an emptied grid, each row's texts moved at once into their columns'
// places, with no bookkeeping per cell (the footer counts its totals afresh).
class RowWriter
{
public:
    // Looks up each column's place once, so columns must not be moved while the writer is in use,
    // and the grid has to outlive it. Ids 0, 1, 2 at places 0, 2, 1 are not in order, so a list of
    // width 3 is prepared for rearranging. A column without a place has -1 and its text is
    // dropped.
    RowWriter(TStringExGridCore& Grid, int Columns) : m_grid(Grid), m_pos(static_cast<size_t>(Columns))
    {
        int width = 0;
        for (int c = 0; c < Columns; ++c) {
            m_pos[size_t(c)] = Grid.IndexOfColID(c);
            width = std::max(width, m_pos[size_t(c)] + 1);
            m_inPlace = m_inPlace && m_pos[size_t(c)] == c;
        }
        if (!m_inPlace)
            m_texts.resize(static_cast<size_t>(width));
    }
    // The texts are moved out of Cells, so the caller must not read them afterwards.
    void write(int Row, QStringList& Cells)
    {
        // Doubling keeps the number of resizes small: row 28 in a grid of 28 rows makes it 56. The
        // surplus rows stay until the caller sets the final count, as FillIntoGrid does.
        if (Row >= m_grid.RowCount())
            m_grid.SetRowCount(std::max(Row + 1, 2 * m_grid.RowCount()));
        QString* texts = Cells.data();
        const size_t have = size_t(Cells.size());
        // Columns in their own places (as a new column set has them): the grid takes the texts
        // straight from the list.
        if (m_inPlace && have >= m_pos.size()) {
            // Taken only when the row has a text for every column; surplus texts are not handed
            // over. A shorter row goes the other way, where its missing columns become empty.
            m_grid.SetRowTexts(Row, std::span<QString>(texts, std::min(have, m_pos.size())));
            return;
        }
        // One list of texts serves every row: the grid takes its texts, not the list.
        for (size_t c = 0; c < m_pos.size(); ++c)
            if (m_pos[c] >= 0)
                m_texts[size_t(m_pos[c])] = c < have ? std::move(texts[c]) : QString();
        m_grid.SetRowTexts(Row, std::span<QString>(m_texts));
    }

private:
    TStringExGridCore& m_grid;
    std::vector<int> m_pos;
    bool m_inPlace = true;
    std::vector<QString> m_texts;
};

} // namespace

// Writes a result that is already complete, and uses up its texts. Row 0 is the header, so writing
// begins at 1, and it ends at the shorter of the list and rowCount. The link grid is not sized
// here; its writer enlarges it as needed.
void WriteFilled(TStringExGridCore& Grid, TStringExGridCore* Link, sellbuy::Filled&& Filled, int ColumnCount)
{
    Grid.SetRowCount(Filled.rowCount);
    RowWriter cells(Grid, ColumnCount);
    for (int r = 1; r < Filled.cells.size() && r < Filled.rowCount; ++r)
        cells.write(r, Filled.cells[r]);
    if (!Link)
        return;
    RowWriter link(*Link, sellbuy::kLinkColumns);
    for (int r = 1; r < Filled.link.size() && r < Filled.rowCount; ++r)
        link.write(r, Filled.link[r]);
}

int FillIntoGrid(TStringExGridCore& Grid, TStringExGridCore* Link, QChar Kind, const sellbuy::Rows& Rows, bool ShowClassRows, int ColumnCount)
{
    // A grouped listing has three grid rows for many a bill row: each goes into the grid as soon
    // as it is final, so the fill never holds them all beside the grid.
    Grid.SetRowCount(std::max(28, int(Rows.rows.size()) + 2));
    RowWriter cells(Grid, ColumnCount);
    std::optional<RowWriter> link;
    if (Link)
        link.emplace(*Link, sellbuy::kLinkColumns);
    // Fill hands over one finished row at a time with its link texts, so a grid row and its link
    // row share the same number. The detail, draft and class functions rely on that when they look
    // up the id of the selected row.
    const int rowCount = sellbuy::Fill(Kind, Rows, ShowClassRows, ColumnCount, [&](int Row, QStringList& Cells, QStringList& LinkTexts) {
        cells.write(Row, Cells);
        if (link)
            link->write(Row, LinkTexts);
    });
    Grid.SetRowCount(rowCount);
    return rowCount;
}

bool TfrmQueryAnalyseSellAndBuy::FillGrid()
{
    // The wait cursor is set only if no other override is active, and the flag makes sure that
    // just this one is taken back.
    const bool wait = QApplication::overrideCursor() == nullptr;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor also runs when the fill throws, so the grid does not stay locked and the
    // cursor does not stay waiting while TryApplyFilter shows the error.
    struct Restore
    {
        TfrmQueryAnalyseSellAndBuy* f;
        bool wait;
        ~Restore()
        {
            f->MainGrid->EndUpdate();
            if (wait)
                QApplication::restoreOverrideCursor();
        }
    } restore{this, wait};
    MainGrid->BeginUpdate();
    // The base's version is named on purpose: the window's own TryApplyFilter loads and calls
    // FillGrid, so calling it here would go round in a circle.
    TfrmBaseQueryForm::TryApplyFilter();
    FillFromRows(ReadAnalysisRows(*ShowDataSet));
    return true;
}

// Copies the dataset into plain values for the rules. Field names and row values are in the same
// order, so the index of a name finds its value in a row. The dataset is left behind its last
// record.
sellbuy::Rows ReadAnalysisRows(TClientDataSet& DataSet)
{
    sellbuy::Rows rows;
    const int fields = DataSet.FieldCount();
    for (int i = 0; i < fields; ++i)
        rows.fields << DataSet.Fields(i)->FieldName();
    rows.rows.reserve(DataSet.RecordCount());
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
        QVariantList r;
        r.reserve(fields);
        for (int i = 0; i < fields; ++i)
            r << DataSet.Fields(i)->Value();
        rows.rows << std::move(r);
    }
    return rows;
}

void TfrmQueryAnalyseSellAndBuy::FillFromRows(const sellbuy::Rows& Rows)
{
    // Nests inside FillGrid's update when called from there. The guard ends this one on every way
    // out, an exception included.
    MainGrid->BeginUpdate();
    struct Update
    {
        TStringExGrid* g;
        ~Update() { g->EndUpdate(); }
    } update{MainGrid};
    MainGrid->ClearData();
    // The true amounts are written first and masked below, so a later step that writes amounts
    // again would have to come before the masking.
    FillIntoGrid(*MainGrid, MainGrid->LinkGrid(), AnalysisKind, Rows, ShowClassRows, ColumnCount);
    // Purchase amounts are the cost right's.
    if (!CheckRight(529, 1, false))
        for (int c : sellbuy::MaskedColumns(AnalysisKind, ColumnCount))
            for (int r = 1; r < MainGrid->RowCount(); ++r)
                MainGrid->SetCellByColID(c, r, QStringLiteral("..."));
    // Comes last so that the widths suit the texts finally shown, the dots of masked cells
    // included.
    WidenColumnsToText(MainGrid);
}

// Loads and fills, leaving an empty grid when either fails. True means no exception was raised,
// not that there are rows: a refused query empties the grid and still returns true. False comes
// after the exception's message has been shown.
bool TfrmQueryAnalyseSellAndBuy::TryApplyFilter()
{
    try {
        MainGrid->ClearData();
        if (LoadData())
            FillGrid();
        else
            MainGrid->ClearData();
        return true;
    } catch (const std::exception& e) {
        // The grid shows no part of a fill that failed on its way.
        MainGrid->ClearData();
        // Only the server's answer 2 means too many entities; any other failure says what it is.
        ShowMsg(QStringLiteral("错误"), QString::fromUtf8(e.what()), QStringLiteral("myok"));
        return false;
    }
}

void TfrmQueryAnalyseSellAndBuy::ShowLabels()
{
    // An empty name means no restriction, so the label says that all are included. The plan kinds
    // have no ware condition and use that label for their plan date.
    lbClient->setText(ClientName.isEmpty() ? QStringLiteral("全部单位") : ClientName);
    lbPerson->setText(PersonName.isEmpty() ? QStringLiteral("全部职员") : PersonName);
    lbStock->setText(StockName.isEmpty() ? QStringLiteral("全部仓库") : StockName);
    if (AnalysisKind == QLatin1Char('D') || AnalysisKind == QLatin1Char('E'))
        lbWare->setText(PlanDate);
    else
        lbWare->setText(WareName.isEmpty() ? QStringLiteral("全部商品") : WareName);
}

void TfrmQueryAnalyseSellAndBuy::ShowConditions()
{
    // Called after a query so that labels and title describe the rows shown. With PlanValue 7 kind
    // 'D' gets 【未来7天需求情况】 behind its title. The kinds with a period name it in the title and hand
    // the same two dates to printing.
    ShowLabels();
    if (AnalysisKind == QLatin1Char('D') || AnalysisKind == QLatin1Char('E')) {
        setWindowTitle(AnalysisKind == QLatin1Char('D')
                           ? FormTitle + QStringLiteral("【未来") + QString::number(PlanValue) + QStringLiteral("天需求情况】")
                           : FormTitle);
    } else {
        setWindowTitle(FormTitle + QStringLiteral("【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
        PrintStartDate = DateFrom;
        PrintEndDate = DateTo;
    }
}

namespace {

// The tree kinds begin at the root of their own tree.
void resetTreeIds(TfrmQueryAnalyseSellAndBuy* f)
{
    const sellbuy::KindInfo k = sellbuy::KindOf(f->AnalysisKind);
    if (k.tree.isNull())
        return;
    // Node and condition have to name the same class, so an id chosen in the dialog for the tree's
    // own dimension gives way to the root. The other three ids stay as chosen.
    f->CurrentNodeID = QStringLiteral("00000");
    switch (k.tree.unicode()) {
    case 'P': f->WareID = QStringLiteral("00000"); break;
    case 'E': f->PersonID = QStringLiteral("00000"); break;
    case 'B': f->ClientID = QStringLiteral("00000"); break;
    case 'K': f->StockID = QStringLiteral("00000"); break;
    default: break;
    }
}

// The conditions of a kind with a period: the dialog, and for a distribution kind its entities
// (asked again while there are too many).
enum class Asked { Confirmed, Cancelled, CancelledNarrowing };
Asked askConditions(TfrmQueryAnalyseSellAndBuy* f)
{
    // Kept from before the dialog, which works directly on the window's fields, to tell further
    // down whether the entities of a distribution kind have changed.
    const QString stock = f->StockID, client = f->ClientID, person = f->PersonID;
    auto ask = [f] {
        return SelectSellBuyConditions(f->AnalysisKind, f->StockID, f->WareID, f->PersonID, f->ClientID, f->ClientName, f->PersonName,
                                       f->StockName, f->WareName, f->CardNo);
    };
    if (!ask())
        return Asked::Cancelled;
    f->ShowClassRows = true;
    resetTreeIds(f);
    if (sellbuy::KindOf(f->AnalysisKind).family == Family::Distribution) {
        const QChar e = sellbuy::EntityKind(f->AnalysisKind);
        const QString& now = e == QLatin1Char('C') ? f->ClientID : e == QLatin1Char('K') ? f->StockID : f->PersonID;
        const QString& was = e == QLatin1Char('C') ? client : e == QLatin1Char('K') ? stock : person;
        // Building the columns again costs a query for the entities. It is left out only when the
        // same single id is still chosen and its names are known. While there are too many, the
        // conditions are asked again, and cancelling then differs from the first cancel because
        // the columns have already changed.
        if (now != was || now.isEmpty() || f->EntityNames.isEmpty())
            while (!f->BuildColumns(true))
                if (!ask())
                    return Asked::CancelledNarrowing;
    }
    return Asked::Confirmed;
}

} // namespace

void TfrmQueryAnalyseSellAndBuy::tbQueryClick()
{
    if (!tbQuery->isEnabled())
        return;
    // A tree move still waiting on the timer would otherwise reload while the dialogs are open,
    // with conditions half changed.
    TimerTree->stop();
    // The window can be closed while a dialog runs, and it deletes itself then. After each dialog
    // this pointer is tested before a member is touched.
    QPointer<TfrmQueryAnalyseSellAndBuy> alive(this);
    // A cancelled query leaves the window as it was: its node, period and conditions, so that a
    // later refresh shows the rows it shows now.
    const QString node = CurrentNodeID, from = DateFrom, to = DateTo, printFrom = PrintStartDate, printTo = PrintEndDate;
    const QString stock = StockID, stockName = StockName, ware = WareID, wareName = WareName, person = PersonID,
                  personName = PersonName, client = ClientID, clientName = ClientName, card = CardNo, basis = PlanBasis,
                  planDate = PlanDate;
    const int plan = PlanValue;
    // Puts back every value saved above. If the window is gone it does nothing, so the branches
    // below can call it for a cancel and for a closed window alike.
    auto restore = [&] {
        if (!alive)
            return;
        CurrentNodeID = node, DateFrom = from, DateTo = to, PrintStartDate = printFrom, PrintEndDate = printTo;
        StockID = stock, StockName = stockName, WareID = ware, WareName = wareName, PersonID = person, PersonName = personName;
        ClientID = client, ClientName = clientName, CardNo = card, PlanBasis = basis, PlanDate = planDate, PlanValue = plan;
    };
    // A kind without a tree queries with no node. For the tree kinds askConditions sets the root
    // again, and a cancel brings the old node back.
    CurrentNodeID.clear();
    if (AnalysisKind == QLatin1Char('D') || AnalysisKind == QLatin1Char('E')) {
        if (!EditWareSupplyPlanSetup(AnalysisKind, StockID, StockName, PlanValue, PlanBasis, PlanDate) || !alive)
            return restore();
        ShowClassRows = true;
    } else {
        // The dialog works on copies, so DateFrom and DateTo change only when it is confirmed.
        QString f = DateFrom, t = DateTo;
        if (!SelectDateRange(QStringLiteral("请输入统计时间段"), f, t, true) || !alive)
            return restore();
        DateFrom = f;
        DateTo = t;
        PrintStartDate = f;
        PrintEndDate = t;
        const Asked asked = askConditions(this);
        if (!alive)
            return;
        // Narrowing cancelled: the columns are already the new ones, so the new conditions stay.
        if (asked == Asked::Cancelled)
            return restore();
        if (asked != Asked::Confirmed)
            return;
    }
    TryApplyFilter();
    ShowConditions();
}

void TfrmQueryAnalyseSellAndBuy::tbDateClick()
{
    if (sellbuy::KindOf(AnalysisKind).family == Family::Plan)
        return;
    QPointer<TfrmQueryAnalyseSellAndBuy> alive(this);
    // Changes nothing but the period: node, class and other conditions stay, so the same view is
    // loaded for other days.
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, true) || !alive)
        return;
    DateFrom = from;
    DateTo = to;
    TryApplyFilter();
    // The caption names the period the rows are of.
    ShowConditions();
}

// ---------------------------------------------------------------- the walk through the classes

QString* TfrmQueryAnalyseSellAndBuy::ClassFilter()
{
    // Gives the address of the condition that belongs to the tree's dimension, so that the walk
    // can write it without knowing the kind. It is null for a kind without a tree; callers test
    // the pointer or ask WalksTree first.
    switch (sellbuy::TreeGroupOf(AnalysisKind)) {
    case sellbuy::TreeGroup::Ware: return &WareID;
    case sellbuy::TreeGroup::Staff: return &PersonID;
    case sellbuy::TreeGroup::Partner: return &ClientID;
    case sellbuy::TreeGroup::Store: return &StockID;
    case sellbuy::TreeGroup::None: break;
    }
    return nullptr;
}

bool TfrmQueryAnalyseSellAndBuy::WalksTree() const
{
    return sellbuy::TreeGroupOf(AnalysisKind) != sellbuy::TreeGroup::None;
}

void TfrmQueryAnalyseSellAndBuy::TreeViewChange()
{
    TfrmBaseQueryForm::TreeViewChange();
}

void TfrmQueryAnalyseSellAndBuy::TimerTreeTimer()
{
    // Stopped first so that one move in the tree causes one load.
    TimerTree->stop();
    MainGrid->Unfiltered = true;
    ShowClassRows = true;
    QTreeWidgetItem* n = TreeView->currentItem();
    // isHidden is true only for a tree that was hidden itself, as in list mode, and not for one
    // whose window is not shown yet. Without a node that has an id there is no load, just a new
    // path in the status line.
    if (WalksTree() && !TreeView->isHidden() && TreeView->topLevelItemCount() > 0 && n && !NodeRec(n).SelfID.isEmpty()) {
        CurrentNodeID = NodeRec(n).SelfID;
        *ClassFilter() = CurrentNodeID;
        TryApplyFilter();
    }
    lblStatus->setText(GetTreePath());
    // Class rows are wanted for the load above only; the paths that need them set the flag again
    // themselves.
    ShowClassRows = false;
}

void TfrmQueryAnalyseSellAndBuy::OpenClass(const QString& NodeID)
{
    ShowClassRows = true;
    CurrentNodeID = NodeID;
    if (QString* filter = ClassFilter())
        *filter = NodeID;
    // The node and condition have been stored by now, but an empty id has no class to load.
    if (NodeID.isEmpty())
        return;
    // Selecting the node would set the timer going: the reload below is the one.
    if (QTreeWidgetItem* n = FindTreeNode(NodeID, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(n);
    TimerTree->stop();
    TreeReady = true;
    TryApplyFilter();
    lblStatus->setText(GetTreePath());
}

// Decides what a row opens: a detail listing opens the bill, a class row opens its class, and
// other rows go to the account book or a further analysis. Row 0 is the header and opens nothing.
void TfrmQueryAnalyseSellAndBuy::MainGridDblClick()
{
    const int row = MainGrid->Row();
    if (row < 1)
        return;
    if (sellbuy::KindOf(AnalysisKind).family == Family::Detail) {
        tbViewClick();
        return;
    }
    // The arrow in the first column marks a class; its id is in column 0 of the link row.
    if (MainGrid->GetCellByColID(0, row).contains(QStringLiteral(" ↓"))) {
        if (TStringExGridCore* link = MainGrid->LinkGrid())
            OpenClass(link->GetCellByColID(0, row).trimmed());
        return;
    }
    tbDetailClick();
}

void TfrmQueryAnalyseSellAndBuy::MainGridKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Setting Key to 0 tells the caller that the key is used up; the character handler from the
    // constructor depends on it. In a kind without a tree Enter and Escape go to the base.
    if (WalksTree() && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) {
        Key = 0;
        MainGridDblClick();
        return;
    }
    if (WalksTree() && Key == Qt::Key_Escape) {
        Key = 0;
        TreeUpLevel();
        return;
    }
    TfrmBaseQueryForm::MainGridKeyDown(Key, Shift);
}

void TfrmQueryAnalyseSellAndBuy::MainGridMouseDown(Qt::MouseButton Button, int X, int Y)
{
    TfrmBaseQueryForm::MainGridMouseDown(Button, X, Y);
    // A right click under the header goes up one level. On the header, whose height is that of row
    // 0, it is left to the base.
    if (WalksTree() && Button == Qt::RightButton && Y > MainGrid->RowHeights(0))
        TreeUpLevel();
}

void TfrmQueryAnalyseSellAndBuy::TreeUpLevel()
{
    // Before the first query and in the list there is no level to leave.
    if (CurrentNodeID.isEmpty() || CurrentNodeID == QLatin1String(sellbuy::kListNode))
        return;
    // Above the root there is nothing to go to, so going up from it closes the window.
    if (CurrentNodeID == QLatin1String(sellbuy::kRootNode)) {
        close();
        return;
    }
    CurrentNodeID = sellbuy::ParentNodeID(CurrentNodeID);
    if (QString* filter = ClassFilter())
        *filter = CurrentNodeID;
    ShowClassRows = true;
    TryApplyFilter();
    if (QTreeWidgetItem* n = FindTreeNode(CurrentNodeID, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(n);
    // Selecting the parent node has started the timer, which would load the same class a second
    // time.
    TimerTree->stop();
    TreeReady = true;
    lblStatus->setText(GetTreePath());
    TreeView->setVisible(true);
    MainGrid->setFocus();
}

void TfrmQueryAnalyseSellAndBuy::tbListClick()
{
    if (!WalksTree())
        return;
    const bool distribution = sellbuy::KindOf(AnalysisKind).family == Family::Distribution;
    // The button's text is the state: 列表 means the tree is shown and a click leads to the list, 标准
    // means the list is shown. The text must therefore be changed on both ways, and a translated
    // or altered caption has to be changed here too.
    if (tbList->text() != QStringLiteral("列表")) {
        // Back from the list to the tree, at the root of the dimension.
        TreeMode = true;
        ShowClassRows = true;
        if (CurrentNodeID == QLatin1String(sellbuy::kListNode)) {
            CurrentNodeID = QString::fromLatin1(sellbuy::kRootNode);
            *ClassFilter() = CurrentNodeID;
        }
        TryApplyFilter();
        ShowClassRows = false;
        TreeView->setVisible(true);
        tbList->setText(QStringLiteral("列表"));
        return;
    }
    ShowClassRows = false;
    ShowLabels();
    CurrentNodeID = QString::fromLatin1(sellbuy::kListNode);
    // Set before the load, because QueryNodeID looks at it to send the list marker.
    TreeMode = false;
    // The list may cover other entities than the class just shown, so a distribution kind reads
    // its columns anew before it loads.
    if (distribution)
        BuildColumns(true);
    TryApplyFilter();
    tbList->setText(QStringLiteral("标准"));
    TreeView->setVisible(false);
}

void TfrmQueryAnalyseSellAndBuy::RefreshMessage()
{
    TryApplyFilter();
}

bool TfrmQueryAnalyseSellAndBuy::event(QEvent* e)
{
    // Consumed here and not passed to the base, so one posted refresh makes one load with the
    // conditions of that moment.
    if (e->type() == QueryRefreshEvent) {
        RefreshMessage();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// ---------------------------------------------------------------- what a row opens

void TfrmQueryAnalyseSellAndBuy::tbDetailClick()
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    if (!link || MainGrid->Row() < 1)
        return;
    // Rows without an id in the link grid, such as the empty ones that fill up the grid, open
    // nothing.
    const QString id = link->GetCellByColID(0, MainGrid->Row()).trimmed();
    if (id.isEmpty())
        return;
    const QChar further = sellbuy::FurtherAnalysisOf(AnalysisKind);
    // The row's id takes the place of the condition it stands for: the staff member for '9' and
    // the client for '4'. The other conditions and the period go along unchanged, so the new
    // window breaks down the figure of this row.
    if (further == QLatin1Char('9')) {
        OpenSellBuyAnalysisDetail(ModuleID, further, DateFrom, DateTo, StockID, WareID, id, ClientID, ClientName, PersonName, StockName, WareName);
        return;
    }
    if (further == QLatin1Char('4')) {
        OpenSellBuyAnalysisDetail(ModuleID, further, DateFrom, DateTo, StockID, WareID, PersonID, id, ClientName, PersonName, StockName, WareName);
        return;
    }
    const sellbuy::AccountBook b = sellbuy::AccountBookOf(AnalysisKind, id, StockID);
    if (b.book.isNull())
        return;
    // The account book is reached through a hook; while none is installed the user gets a message.
    if (!ShowQueryDetailAccountBookProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("明细账不可用。"), QStringLiteral("myok"));
        return;
    }
    QString company;
    GetCompanyID(company);
    const QString period = services::ServerConfig(QStringLiteral("PERIOD"), QString()).toString();
    ShowQueryDetailAccountBookProc(ModuleID, b.book, 0, ACCOUNT_STOCK_GOODS_ID, b.ware, b.client, b.staff, b.store, QStringLiteral("00000"),
                                   QStringLiteral("00000"), period, QString(), company);
}

void TfrmQueryAnalyseSellAndBuy::tbViewClick()
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    if (!link || MainGrid->Row() < 1)
        return;
    // In the detail listings link column 2 holds the bill's id and column 3 its type. The plan
    // uses column 3 for the store, so what a link column means depends on the kind.
    const int type = StrToIntDef0(link->GetCellByColID(3, MainGrid->Row()));
    const int bill = StrToIntDef0(link->GetCellByColID(2, MainGrid->Row()));
    // An id of 0 means the row is no bill, for instance a group row, and nothing opens.
    if (bill == 0 || !OpenBillProc)
        return;
    OpenBillProc(nullptr, type, bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

// Saves the replenishment plan shown in the grid as a draft of a purchase receipt and returns the
// bill's id, or 0 if nothing was saved. It reads the grid's texts and not the dataset, so the
// draft has the figures the user sees.
qint64 TfrmQueryAnalyseSellAndBuy::tbDraftClick()
{
    if (AnalysisKind != QLatin1Char('D') || !DataModule1)
        return 0;
    QString company;
    // The member function gives the company the window shows, while the global one below gives the
    // operator's own; MayDraftIn compares the two.
    GetCompanyID(company);
    if (!sellbuy::MayDraftIn(GetOperatorID(), ::GetCompanyID(), company)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return 0;
    }
    TStringExGridCore* link = MainGrid->LinkGrid();
    // The first data row must have a ware, which rules out a grid that was emptied or not filled.
    if (!QueryDataSet->Active() || QueryDataSet->IsEmpty() || !link || link->GetCellByColID(0, 1).trimmed().isEmpty())
        return 0;
    // Finds a column by its exact caption, so these two captions must match those of the plan's
    // columns. Without either of them no draft is made.
    auto columnOf = [this](const QString& Caption) {
        for (int c = 0; c < ColumnCount; ++c)
            if (ColCaptions[size_t(c)] == Caption)
                return c;
        return -1;
    };
    const int quantityCol = columnOf(QStringLiteral("计划补货量")), amountCol = columnOf(QStringLiteral("预计资金"));
    if (quantityCol < 0 || amountCol < 0)
        return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sellbuy::Draft d;
    d.operatorId = GetOperatorID();
    d.companyId = ::GetCompanyID();
    d.date = loginDay();
    d.stockId = StockID;
    d.stockGoodsAccount = ACCOUNT_STOCK_GOODS_ID;
    // Runs over the whole grid, blank rows included; ReadDraftRow refuses those without a ware, so
    // they do not reach the bill.
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        sellbuy::DraftRow row;
        if (sellbuy::ReadDraftRow(link->GetCellByColID(0, r), link->GetCellByColID(1, r), link->GetCellByColID(3, r),
                                  MainGrid->GetCellByColID(quantityCol, r), MainGrid->GetCellByColID(amountCol, r), row))
            d.rows << row;
    }
    QString prefix, pattern;
    GetBillNumberPrefix(prefix);
    GetBillSNFormat(sellbuy::kDraftBillType, pattern);
    const bool advance = services::ServerConfig(QStringLiteral("BillNumberEffect"), 0).toInt() != 0;
    const QString masterFailed = QStringLiteral("保存草稿主单据失败，请重试！");
    // The number, the master and every row in one save group: kept whole or not at all, so a
    // failure leaves neither a half bill nor a spent number. The user is told after it ended.
    QString failure = masterFailed;
    qint64 id = 0;
    const bool kept = RunInSaveGroup([&] {
        QVariant counter;
        if (!DataModule1->TryCall(disp::GetNewBillNumber, d.operatorId, company, prefix, 2, sellbuy::kDraftBillType, QString(), QString(),
                                  Var(counter)))
            return false;
        // The answer of this second call is not used: the bill's number comes from the first
        // call's counter. A failure still ends the group.
        if (advance) {
            QVariant moved;
            if (!DataModule1->TryCall(disp::GetNewBillNumber, d.operatorId, company, prefix, 4, sellbuy::kDraftBillType, QString(),
                                      QString(), Var(moved)))
                return false;
        }
        // Fills d.number, so it has to come before DraftMasterArgs is given the draft.
        FormatBillNo(counter.toString().trimmed().toInt(), pattern, d.number, GetLoginDate());
        // The master is saved first because the rows need its id; an id of 0 or less counts as
        // refused.
        id = CallBillSaveMethod(disp::SaveBillMaster, sellbuy::DraftMasterArgs(d));
        if (id <= 0)
            return false;
        // The rows go one behind the other without waiting for each answer, as a bill form's do:
        // a refused one still fails the group, which then keeps none of them.
        QList<QVariantList> rows;
        rows.reserve(d.rows.size());
        for (const sellbuy::DraftRow& row : d.rows)
            rows << sellbuy::DraftRowArgs(d, id, row);
        std::vector<int> results, details;
        const bool sent = SaveBillDetailRows(rows, results, details);
        // One negative answer is enough: results of 12, -1 and 13 fail the whole group. Only then
        // does the message speak of the rows; the earlier failures keep the master's text.
        if (!sent || std::any_of(results.begin(), results.end(), [](int r) { return r < 0; })) {
            failure = QStringLiteral("保存草稿单据明细失败，请重试！");
            return false;
        }
        return true;
    });
    QApplication::restoreOverrideCursor();
    // The id may already be set when a row fails, so the outcome of the group decides and not the
    // id.
    if (!kept) {
        warn(failure);
        return 0;
    }
    ShowMsg(QStringLiteral("系统消息"), QStringLiteral("生成进货入库单草稿成功！\n\n单据编号：") + d.number, QStringLiteral("myok"), QString(),
            QStringLiteral("info"));
    return id;
}

// Opens an analysis from a menu or another query: create the window, take the preset, set up grid
// and tree, show it, then ask for the conditions and load. An unknown kind opens nothing.
void OpenSellBuyAnalysis(int Module, QChar Kind, const QString& PresetID)
{
    const sellbuy::KindInfo k = sellbuy::KindOf(Kind);
    if (k.kind.isNull())
        return;
    auto* f = new TfrmQueryAnalyseSellAndBuy(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The window deletes itself on closing, and it is on screen while the dialogs run, so it is
    // tested after them.
    QPointer<TfrmQueryAnalyseSellAndBuy> alive(f);
    f->ModuleID = Module;
    f->Opened = true;
    const QString preset = PresetID.trimmed();
    f->FilterValue = preset;
    // The preset id becomes the condition of its dimension together with the name for the label.
    // For a card or the row's own id there is no such condition, so it stays in FilterValue with
    // the field named here.
    switch (k.preset) {
    case sellbuy::Preset::Ware:
        f->WareID = preset;
        GetLongName(QStringLiteral("AAAAAFT"), preset, f->WareName);
        f->tbPicture->setVisible(true);
        break;
    case sellbuy::Preset::Client:
        f->ClientID = preset;
        GetLongName(QStringLiteral("AAAAABY"), preset, f->ClientName);
        break;
    case sellbuy::Preset::Staff:
        f->PersonID = preset;
        GetLongName(QStringLiteral("AAAAADG"), preset, f->PersonName);
        break;
    case sellbuy::Preset::Store:
        f->StockID = preset;
        GetLongName(QStringLiteral("AAAAAEO"), preset, f->StockName);
        break;
    case sellbuy::Preset::Card: f->FilterField = QStringLiteral("VipCardID"); break;
    case sellbuy::Preset::Self: f->FilterField = QStringLiteral("SelfID"); break;
    }
    // An empty id restricts nothing, so whatever the name lookups left behind is cleared and the
    // labels say that all are included.
    if (preset.isEmpty()) {
        f->WareName.clear(), f->ClientName.clear(), f->PersonName.clear(), f->StockName.clear();
    } else if (k.preset != sellbuy::Preset::Self && k.preset != sellbuy::Preset::Card) {
        // The preset kinds take the id into their own condition only.
        f->FilterValue.clear();
    }
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        f->InitGrid();
        if (!k.tree.isNull()) {
            f->LoadClassTree(QStringLiteral("00000"), k.tree, QString());
            f->TreeView->setVisible(true);
        } else {
            // Overrides the choice made by SetKindCaption: of the kinds without a tree, only 'D'
            // and 'E' keep the detail button here.
            f->tbDetail->setVisible(Kind == QLatin1Char('D') || Kind == QLatin1Char('E'));
            f->TreeView->setVisible(false);
            f->tbList->setVisible(false);
        }
        // Loading the tree may have started the timer, and the first load has to wait for the
        // conditions.
        f->TimerTree->stop();
        QApplication::restoreOverrideCursor();
    }
    ShowMdiChild(f);
    if (k.family == Family::Plan) {
        f->TreeView->setVisible(false);
        f->tbList->setVisible(false);
        // A cancelled plan setup closes the new window, as there is nothing to show in it without
        // the setup.
        if (!EditWareSupplyPlanSetup(Kind, f->StockID, f->StockName, f->PlanValue, f->PlanBasis, f->PlanDate)) {
            if (alive)
                f->close();
            return;
        }
        if (!alive)
            return;
        f->ShowClassRows = true;
        f->TryApplyFilter();
        f->ShowConditions();
        return;
    }
    QString from = f->DateFrom, to = f->DateTo;
    // Cancelling the period returns without closing, so the window stays open and empty and its
    // query button can ask again.
    if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, true) || !alive)
        return;
    f->DateFrom = from;
    f->DateTo = to;
    f->PrintStartDate = from;
    f->PrintEndDate = to;
    const Asked asked = askConditions(f);
    if (asked != Asked::Confirmed) {
        // Cancelling the conditions frees the window; cancelling the narrowing leaves it empty.
        if (alive && asked == Asked::Cancelled)
            f->close();
        return;
    }
    if (!alive)
        return;
    f->TryApplyFilter();
    f->ShowConditions();
}

// Opens the listing behind one row of another analysis, with the period, ids and names handed over
// and no dialog. The ids are applied as given.
void OpenSellBuyAnalysisDetail(int Module, QChar Kind, const QString& DateFrom, const QString& DateTo, const QString& StockID,
                               const QString& WareID, const QString& PersonID, const QString& ClientID, const QString& ClientName,
                               const QString& PersonName, const QString& StockName, const QString& WareName)
{
    const sellbuy::KindInfo k = sellbuy::KindOf(Kind);
    if (k.kind.isNull())
        return;
    auto* f = new TfrmQueryAnalyseSellAndBuy(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ModuleID = Module;
    f->Opened = true;
    switch (k.preset) {
    case sellbuy::Preset::Ware: f->FilterField = QStringLiteral("WareID"); break;
    case sellbuy::Preset::Client: f->FilterField = QStringLiteral("ClientID"); break;
    case sellbuy::Preset::Staff: f->FilterField = QStringLiteral("PersonID"); break;
    case sellbuy::Preset::Store: f->FilterField = QStringLiteral("StockID"); break;
    case sellbuy::Preset::Card: f->FilterField = QStringLiteral("VipCardID"); break;
    case sellbuy::Preset::Self: f->FilterField = QStringLiteral("SelfID"); break;
    }
    f->InitGrid();
    // Set after InitGrid, whose SetKindCaption would otherwise decide the detail button again.
    f->tbDetail->setVisible(false);
    f->TreeView->setVisible(false);
    f->tbList->setVisible(false);
    f->TimerTree->stop();
    // The conditions belong to the row this came from, so they cannot be asked anew; tbQueryClick
    // tests this state as well. The period can still be changed with the date button.
    f->tbQuery->setEnabled(false);
    // The conditions have to be in place before TryApplyFilter, which sends them to the server,
    // and before ShowConditions, which puts the names and dates on screen.
    f->DateFrom = DateFrom, f->DateTo = DateTo, f->StockID = StockID, f->WareID = WareID, f->PersonID = PersonID, f->ClientID = ClientID;
    f->ClientName = ClientName, f->PersonName = PersonName, f->StockName = StockName, f->WareName = WareName;
    ShowMdiChild(f);
    f->BuildColumns(false);
    f->TryApplyFilter();
    f->ShowConditions();
}
