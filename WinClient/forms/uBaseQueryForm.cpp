/*
 * Runs a query window: a dataset is filtered, written row by row into a grid, and can be walked
 * level by level along a class tree. ShowQuery builds the columns, calls LoadData and fills the
 * grid; the tree, the list button, the unit menu and the refresh event later come back to the same
 * fill. Columns are described by parallel arrays indexed by column id, and a hidden link grid
 * holds each row's keys and units on the same row number. CurrentNodeID, TreeMode and UnitIndex
 * are the state that decides what a fill shows. TreeReady tells a user's selection in the tree
 * from one made by code. Descendants supply the data and special cells through the overridable
 * steps.
 */
#include "uBaseQueryForm.h"
#include "uEntryProcs.h"
#include "uGridPosition.h"
#include "ClientDataSet.h"
#include "uFormsData.h"
#include "Dispatch.h"
#include "uSeams.h"
#include "uFileDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

// These hooks are empty until some other module assigns them. The handlers below test a hook
// before calling it and tell the user when it is missing.
std::function<bool(TStringExGrid* Grid)> ShowSmsSendForQueryProc;
std::function<bool(QChar Kind, const QString& ID)> ShowBasicInfoPictureProc;
TShowQueryDetailAccountBookProc ShowQueryDetailAccountBookProc;
// The entries are optional one by one. A missing dialog, filter or export is reported to the user,
// while a missing LoadColLayout is passed over silently.
TQueryGridServices QueryGridServices;
QString SerialNoWord = QStringLiteral("序列号");

namespace {

// Without a data module these three give an empty text, so callers need no test of their own.
QString operatorName() { return DataModule1 ? DataModule1->OperatorName : QString(); }
QString operatorID() { return DataModule1 ? DataModule1->OperatorID : QString(); }
QString companyID() { return DataModule1 ? DataModule1->CompanyID : QString(); }

void notAvailable(const QString& what) { ShowNotAvailable(what); }

// Restores the override cursor however the scope is left.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so the one in FillGrid can nest inside the one in
    // ShowQuery.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Data roles stored in column 0 of each tree node. BuildClassTree writes them; NodeRec and
// FindTreeNode read them back.
enum NodeRole { rSelf = Qt::UserRole, rParent, rNodeIndex, rIndexID, rParentIndexID };

} // namespace

TfrmBaseQueryForm::TfrmBaseQueryForm(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmBaseQueryForm"));
    buildDesign();
    // Needs the widgets from buildDesign, because it looks up the grids to restyle and reads the
    // form's size.
    FormCreate();
    // Creation set-up of the query base.
    lblStatus->clear();
    tbSerialNo->setText(SerialNoWord);
    // The memo item is for descendants that give it a handler; they show it themselves.
    tbMemo->setVisible(false);
    ExcludedBillTypes.clear();
    TreeLoaded = TreeForced = false;
    PrintStartDate.clear();
    PrintEndDate.clear();
    GridMode = 1;
    QueryOptions = qoLoadOnShow;
    // Filtering and filling go through ShowDataSet, while the class tree is always loaded into
    // QueryDataSet.
    ShowDataSet = QueryDataSet;
    Opened = false;
    TreeMode = true;
    // Root and current node start out equal, which is the state in which TreeUp does nothing.
    // ShowQuery replaces both.
    RootNodeID = CurrentNodeID = QStringLiteral("00000");
    ParentField = QStringLiteral("ParentID");
    SelfField = QStringLiteral("SelfID");
    NodeSumField = QStringLiteral("NodeSum");
    UnitIndex = 0;
    sbStandardGrid->setEnabled(false);
    // Toolbar display: text only, or images only.
    for (QAction* a : TBToolbar1->Items()) {
        if (ToolShowMode == 1)
            TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
        else if (ToolShowMode == 2 && qobject_cast<TTBItem*>(a))
            a->setText(QString());
    }
    if (BrandMode == 2 || BrandMode == 4 || BrandMode == 5) {
        imgTitle->setVisible(false);
        QPalette p = pnlTitle->palette();
        p.setColor(QPalette::Window, TColorToQColor(0xEAE1D8));
        pnlTitle->setPalette(p);
        BuildBottomButtons(pnlButtomBar, TBToolbar1);
        // Has to follow BuildBottomButtons, which hides the toolbar and gives the buttons their
        // mnemonics. The call also makes sure that items a descendant adds later get their keys
        // registered.
        KeepToolbarKeys(TBToolbar1);
        // These three take the place of the find, filter and setup twins, which BuildBottomButtons
        // leaves hidden.
        sb_xb_Filtrate->setVisible(true);
        sb_xb_Find->setVisible(true);
        sb_xb_Setup->setVisible(true);
        if (BrandMode != 4) {
            tbHelp->setVisible(false);
            tbMemo->setVisible(false);
        }
    }
    // isHidden reports what was set on the check box itself; isVisible would be false here because
    // the form is not shown yet.
    if (!cbxShowPicture->isHidden() && MainGrid->LinkGrid()) {
        MainGrid->LinkGrid()->PrintFlag = 1;
    }
}

TfrmBaseQueryForm::~TfrmBaseQueryForm()
{
    // closeEvent may have freed the list already and set the pointer to null, in which case this
    // deletes nothing.
    delete CompanyIDs;
    CompanyIDs = nullptr;
}

// ---------------------------------------------------------------- overridable steps

void TfrmBaseQueryForm::GetCellText(int, int, const QString&, double, const QString&, bool&) {}
// Called after a row's cells are written, with the row number and the unit name and rate chosen
// for that row.
void TfrmBaseQueryForm::AfterFillRow(int, const QString&, double) {}
// A form whose property "EscCloses" is set closes on Esc (on the grid: once the tree has no
// level left to go up).
static bool escCloses(const QObject* Form) { return Form->property("EscCloses").toBool(); }

// Called after the last row but before masking and widening. Texts added here are therefore
// considered for the column widths, and are overwritten in a masked column.
void TfrmBaseQueryForm::AfterFillGrid() {}
// Returning false stops ShowQuery before any data is loaded. It is asked only when qoLoadOnShow is
// set.
bool TfrmBaseQueryForm::CanShow() { return true; }
// Reached from TreeDown when the current row has no level below it, or when the form is in list
// mode.
void TfrmBaseQueryForm::OpenDetail() {}

// Returns 1 on each path, so the result does not tell whether data was loaded or the window was
// shown.
int TfrmBaseQueryForm::ShowQuery(int Module, const QString& AFilterValue, const QString& AFilterField, const QString& NodeID)
{
    WaitCursor wait;
    ModuleID = Module;
    FilterValue = AFilterValue;
    FilterField = AFilterField;
    Opened = true;
    // The starting node is also the root, so TreeUp cannot climb above the node the form was
    // opened with.
    RootNodeID = CurrentNodeID = NodeID;
    // Must come before ResetGrid, which creates the grid's columns from the arrays and
    // ColumnCount.
    AddIndustryColumns();
    ResetGrid();
    // Lets the emptied grid paint before a possibly long load; user input is held back so that
    // nobody acts on a half-opened form.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    WriteWorkLog(FormTitle, QStringLiteral("打开"), operatorName() + QStringLiteral("打开") + FormTitle);
    if (QueryOptions & qoLoadOnShow) {
        if (!CanShow())
            return 1;
        if (LoadData()) {
            FillGridFitted();
        } else {
            // A failed load ends here in either case, before the window is shown; the option only
            // adds the closing.
            if (QueryOptions & qoCloseOnFail)
                close();
            return 1;
        }
    }
    if (QueryOptions & qoModal) {
        seam::ModalRequest req{QStringLiteral("QueryForm"), FormTitle, QString(), QString(), QString(), {}};
        seam::askModal(req, [this] { return QVariant(exec()); });
    } else {
        MainGrid->setFocus();
        // a query window is a tab of the main window, as every window that is not modal
        ShowMdiChild(this);
    }
    return 1;
}

// Gathers the form's state into one expression and puts it on ShowDataSet. It throws when the
// dataset refuses the expression; TryApplyFilter is the variant that answers with false.
void TfrmBaseQueryForm::ApplyFilter()
{
    TQueryFilterInput in;
    in.BaseFilter = BaseFilter;
    in.Options = QueryOptions;
    in.TreeMode = TreeMode;
    in.ParentField = ParentField;
    in.NodeSumField = NodeSumField;
    in.CurrentNodeID = CurrentNodeID;
    in.FilterField = FilterField;
    in.FilterValue = FilterValue;
    const QString f = BuildQueryFilter(in);
    try {
        // The new expression is tried on the rows once, when it is switched on, not once more
        // under the one before.
        if (ShowDataSet->Filtered())
            ShowDataSet->SetFiltered(false);
        ShowDataSet->SetFilter(f);
    } catch (...) {
        // A refused filter must not stay on the dataset, where its next opening would fail.
        ShowDataSet->SetFilter(QString());
        ShowDataSet->SetFiltered(false);
        throw;
    }
    // A blank expression switches filtering off, which shows each row of the dataset.
    ShowDataSet->SetFiltered(!IsBlank(f));
}

// Used where no fill follows, so a refused filter may pass quietly. ApplyFilter has by then
// already removed the bad expression from the dataset.
bool TfrmBaseQueryForm::TryApplyFilter()
{
    try {
        ApplyFilter();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmBaseQueryForm::AddIndustryColumns()
{
    for (QToolButton* b : {sbStandardGrid, sbMoreSizeGrid, sbMoreColorGrid, sbColorSzieGrid})
        b->setVisible(false);
    // The extra columns are for forms that have a link field in column 1 and a WareColumn above
    // zero.
    if (!IsBlank(LinkFieldNames[1]) && WareColumn > 0) {
        static const char* const cols[8][2] = {
            {"原厂编码", "oCodeName"},   {"商品图号", "TrueCode"},       {"商品厂牌", "FactoryName"},
            {"适用车型", "CarTypeName"}, {"配件属性", "PartTypeName"},   {"商品来源", "WareSourceCode"},
            {"通用件号", "CurrencyCode"}, {"通用车型", "CurrencyCarType"}};
        // The limit of 100 is the range of column numbers the form works with. Starting from 95
        // columns, the first five are added and the last three are left out.
        for (int i = 0; i < 8 && ColumnCount < 100; ++i) {
            ColCaptions[size_t(ColumnCount)] = QString::fromUtf8(cols[i][0]);
            ColFieldNames[size_t(ColumnCount)] = QString::fromLatin1(cols[i][1]);
            ++ColumnCount;
        }
    }
    // Remembers the column count with the additions included.
    BaseColumnCount = ColumnCount;
}

void TfrmBaseQueryForm::InitGrid()
{
    // Whether the form opens as a tree or a list follows from the filter it was given;
    // UpdateListButton then brings the button and the tree into line.
    if (QueryOptions & qoTree) {
        TreeMode = StartsInTreeMode(FilterField, FilterValue);
        UpdateListButton();
    }
}

// Rebuilds the grid's columns from the arrays. Index i in the arrays is the column's id, while its
// position may change when columns are hidden or moved, so each step asks IndexOfColID again and
// skips a negative answer.
void TfrmBaseQueryForm::ResetGrid()
{
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    MainGrid->ClearData();
    ColCaptions[0] = QStringLiteral("行号");
    // Held until EndUpdate at the bottom, so the grid is not repainted for each step.
    MainGrid->BeginUpdate();
    QStringList caps;
    for (int i = 0; i < ColumnCount; ++i)
        caps << ColCaptions[size_t(i)];
    MainGrid->InitColumns(ColumnCount, QStringList(), caps);
    MainGrid->GridCols()->Items(0)->SetCaption(ColCaptions[0]);
    MainGrid->SetCells(0, 0, ColCaptions[0]);
    const QFontMetrics fm(MainGrid->font());
    for (int i = 0; i < ColumnCount; ++i) {
        const int pos = MainGrid->IndexOfColID(i);
        if (pos < 0)
            continue;
        TGridCol* c = MainGrid->GridCols()->Items(pos);
        c->SetDataTypePro(TDataTypePro(ColDataTypes[size_t(i)]));
        c->SetControlType(TControlType(ColControlTypes[size_t(i)]));
        // Wide enough for the caption (the widest line of a two-line caption).
        int need = 0;
        // "|" separates the two lines of a caption, so "商品价格|零售价" needs the width of its wider
        // half plus 10 pixels.
        for (const QString& part : ColCaptions[size_t(i)].split(QLatin1Char('|')))
            need = std::max(need, fm.horizontalAdvance(part) + 10);
        // Hidden columns have width 0 and must stay that way, hence the first test.
        if (MainGrid->ColWidths(pos) > 0 && MainGrid->ColWidths(pos) < need)
            MainGrid->SetColWidths(pos, need);
    }
    // A caption with an upper line ("商品价格|零售价") needs a header two lines high.
    bool twoLines = false;
    for (int i = 1; i < ColumnCount && !twoLines; ++i)
        twoLines = ColCaptions[size_t(i)].contains(QLatin1Char('|'));
    if (twoLines)
        MainGrid->SetHeaderHeight(std::max(MainGrid->HeaderHeight(), 2 * fm.height() + 4));
    for (int i = ColumnCount - 1; i >= 1; --i) {
        const int pos = MainGrid->IndexOfColID(i);
        if (pos < 0)
            continue;
        // The flag first: hiding or showing moves the column, and the item at `pos` then holds
        // its neighbour, which the flag would hide for good at the next layout load.
        TGridCol* c = MainGrid->GridCols()->Items(pos);
        if (ColHidden[size_t(i)]) {
            c->IsSystemID = true;
            MainGrid->HideColumn(pos);
        } else if (c->IsSystemID) {
            // Only a column that carries the flag is brought back; one that is hidden for another
            // reason stays hidden.
            c->IsSystemID = false;
            MainGrid->ShowColumn(pos);
        }
    }
    // The link grid is never given fewer than one column, even for a form without link fields.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(std::max(1, LinkColumnCount));
    if (QueryOptions & qoTree) {
        TreeMode = StartsInTreeMode(FilterField, FilterValue);
        UpdateListButton();
    }
    if (QueryOptions & qoUnits) {
        tbUnit->setVisible(true);
        BuildUnitMenu();
    }
    // Loaded last so that the stored layout is applied over the widths set above. GridMode is part
    // of the key, so each mode of a form keeps its own layout.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, GetCaptionKey() + QString::number(GridMode));
    MainGrid->EndUpdate();
}

// The base version only empties the grid and reports success, so the fill that follows shows
// whatever ShowDataSet already holds. A descendant that fetches rows does it here and returns
// false on failure, which makes the callers skip the fill.
bool TfrmBaseQueryForm::LoadData()
{
    MainGrid->ClearData();
    return true;
}

void TfrmBaseQueryForm::FillGridFitted()
{
    FillGrid();
    // Whatever a form's own fill: the first page's names, dates and codes are shown whole.
    MainGrid->WidenColumnsToCells(MainGrid->FixedRows(), MainGrid->FixedRows() + 40);
}

// Copies the filtered rows of ShowDataSet into the grid, one grid row for each record. For each
// row the link cells are written first, then the row number and the visible cells, and the hooks
// are called in between. An exception from the filter passes through to the caller.
bool TfrmBaseQueryForm::FillGrid()
{
    WaitCursor wait;
    setUpdatesEnabled(false);
    MainGrid->BeginUpdate();
    // The destructor also runs when ApplyFilter or a hook throws. Without it the form would stay
    // frozen, with painting switched off.
    struct Restore
    {
        TfrmBaseQueryForm* f;
        ~Restore()
        {
            f->MainGrid->EndUpdate();
            f->setUpdatesEnabled(true);
            f->MainGrid->SetLeftCol(f->MainGrid->FixedCols());
        }
    } restore{this};

    // Comes before ClearData, so a refused filter leaves the rows that are in the grid untouched.
    ApplyFilter();
    MainGrid->ClearData();
    TClientDataSet* ds = ShowDataSet;
    ds->First();
    // Row 0 is the header, so 100 records give 102 rows with one blank row at the end. A short
    // result still gets 28 rows: 10 records leave 17 blank ones.
    MainGrid->SetRowCount(std::max(28, ds->RecordCount() + 2));
    TStringExGridCore* link = MainGrid->LinkGrid();
    const bool units = (QueryOptions & qoUnits) && !IsBlank(LinkFieldNames[1]);
    int r = 1;
    // A missing field reads like a null one, as an empty text, so a column may name a field that
    // this query does not return.
    auto fieldText = [ds](const QString& name) {
        TField* f = ds->FindField(name);
        return (!f || f->IsNull()) ? QString() : f->AsString();
    };
    while (!ds->Eof()) {
        QString unitName;
        double unitRate = 1;
        // Has to precede the visible cells: GetRowUnit reads the row's units back from the link
        // grid. Later, CanDrillDown finds the record through the number stored here.
        if (link)
            for (int i = 0; i < LinkColumnCount; ++i) {
                const QString& fn = LinkFieldNames[size_t(i)];
                if (IsBlank(fn))
                    continue;
                QString v;
                // "RecNo" stores the dataset's record number and "RowNo" the grid row, neither of
                // which is a real field.
                if (fn.compare(QLatin1String("RecNo"), Qt::CaseInsensitive) == 0)
                    v = QString::number(ds->RecNo());
                else if (fn.compare(QLatin1String("RowNo"), Qt::CaseInsensitive) == 0)
                    v = QString::number(r);
                else
                    v = fieldText(fn);
                link->SetCellByColID(i, r, v);
            }
        if (units)
            GetRowUnit(r, UnitIndex, unitName, unitRate);
        // The extra flag is true only in tree mode and only for a record whose NodeSumField is not
        // zero, the same test TreeDown uses to decide whether it can go deeper.
        MainGrid->SetCellByColID(0, r, RowNoText(r, (QueryOptions & qoTree) && TreeMode && StrToIntDef0(fieldText(NodeSumField)) != 0));
        for (int j = 1; j < ColumnCount; ++j) {
            const QString& fn = ColFieldNames[size_t(j)];
            // For a column without a field, or one whose field name contains "CS_Detail_", the
            // hook receives an empty value.
            const QString value = (IsBlank(fn) || fn.contains(QLatin1String("CS_Detail_"))) ? QString() : fieldText(fn);
            bool handled = false;
            // Called for columns without a field as well, so a descendant can compute them.
            // Setting handled means that it has dealt with the cell and the formatting below is
            // skipped.
            GetCellText(j, r, unitName, unitRate, value, handled);
            if (IsBlank(fn) || handled)
                continue;
            QString text;
            // When FormatQueryCell returns false, the value goes to FormatUnitCell, which converts
            // it to the chosen unit if the column has a unit kind.
            if (!FormatQueryCell(ColDataTypes[size_t(j)], ColControlTypes[size_t(j)], value, text))
                FormatUnitCell(MainGrid, r, text, value, unitRate, unitName, ColUnitKinds[size_t(j)]);
            MainGrid->SetCellByColID(j, r, text);
        }
        AfterFillRow(r, unitName, unitRate);
        ++r;
        ds->Next();
    }
    AfterFillGrid();
    // Masking comes after the rows and AfterFillGrid, so no real value is left in a masked column;
    // it comes before widening, so the dots are what gets measured.
    for (int i = ColumnCount - 1; i >= 1; --i)
        if (ColMasked[size_t(i)])
            maskColumn(i);
    WidenColumnsToText(MainGrid);
    return true;
}

namespace {

// The widths of cell texts in one font, kept from fill to fill: a reload, a refresh or a walk
// back up a tree shows the same codes and names again, and shaping a text is most of what
// widening costs. A width depends on the font and the screen's metrics of it; another font or
// metrics start the widths afresh, and so does a long run of new texts, to bound the memory.
struct KeptWidths
{
    QHash<QString, int> texts;
    QHash<char16_t, int> characters;   // each character's own advance
};

KeptWidths& keptWidths(const QFont& font, const QFontMetrics& metrics)
{
    // The limit is tested when a fill asks for the widths, not for each text, so a single fill may
    // go past it and the next one starts afresh.
    constexpr qsizetype kMostKept = 50000;
    // Static, so the query windows share one set. Windows with different fonts would empty it for
    // each other at each fill.
    static QString keptFor;
    static KeptWidths widths;
    const QString key = font.key() + QLatin1Char('|') + QString::number(metrics.height()) + QLatin1Char('|')
                      + QString::number(metrics.averageCharWidth()) + QLatin1Char('|') + QString::number(metrics.maxWidth());
    if (key != keptFor || widths.texts.size() > kMostKept) {
        keptFor = key;
        widths.texts.clear();
        widths.characters.clear();
    }
    return widths;
}

// What the text's width cannot exceed, found without shaping it: its characters' own advances
// side by side, each with two pixels more for what kerning and rounding may add. Only for texts
// whose characters stand side by side as they are (Latin, CJK, their punctuation and full-width
// forms); -1 for any other.
int widthBound(const QString& text, const QFontMetrics& metrics, QHash<char16_t, int>& characters)
{
    int bound = 0;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        const bool plain = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x250) || (u >= 0x3000 && u < 0x3040) || (u >= 0x4E00 && u < 0xA000)
                        || (u >= 0xFF01 && u < 0xFF61);
        // A single character outside the listed ranges makes the whole text count as unknown, and
        // the caller then measures it properly.
        if (!plain)
            return -1;
        auto it = characters.constFind(u);
        if (it == characters.cend())
            it = characters.insert(u, metrics.horizontalAdvance(ch));
        // If a digit is 6 pixels wide and the point 3, "0.00" gives 8 + 5 + 8 + 8 = 29.
        bound += it.value() + 2;
    }
    return bound;
}

} // namespace

// Every shown column at least as wide as its widest text, after each fill.
void WidenColumnsToText(TStringExGrid* MainGrid)
{
    // A date, a code or a name the column cannot show is cut without a sign ("2026-", "TS00"):
    // a shown column is at least as wide as its widest text, its caption included (in the title
    // font), up to a limit that keeps one long memo from pushing the others out of sight. The
    // first rows stand for the rest: dates and codes have one width.
    constexpr int kMeasuredRows = 1000, kWidest = 360, kPadding = 12;
    const QFontMetrics cells(MainGrid->font());
    // Row 0 is the header, so the limit allows for it and 1000 data rows.
    const int rows = std::min(MainGrid->RowCount(), kMeasuredRows + 1);
    // Shaping a text is what costs: the figures' columns repeat their texts ("0", "0.00") over
    // and over, so each text is measured once however many cells and columns show it, and kept
    // for the next fill. The rows are read one after the other, each across its shown columns.
    KeptWidths& kept = keptWidths(MainGrid->font(), cells);
    // A column is never made narrower: a text no wider than the column already is, or than a text
    // measured before it, changes nothing and is not measured.
    std::vector<int> shown, need, has;
    // Starts at 1, so the row-number column keeps its width.
    for (int pos = 1; pos < MainGrid->ColCount(); ++pos) {
        if (MainGrid->ColWidths(pos) <= 0)
            continue;
        has.push_back(MainGrid->ColWidths(pos));
        const QFont titleFont =
            pos < MainGrid->GridCols()->Count() ? MainGrid->GridCols()->Items(pos)->TitleFont : MainGrid->font();
        // The widest line of the caption is the starting point, measured in the column's own title
        // font.
        int title = 0;
        for (const QString& line : MainGrid->Cells(pos, 0).split(QLatin1Char('|')))
            title = std::max(title, QFontMetrics(titleFont).horizontalAdvance(line) + kPadding);
        shown.push_back(pos);
        need.push_back(title);
    }
    for (int r = 1; r < rows; ++r)
        for (size_t i = 0; i < shown.size(); ++i) {
            // A column at the limit needs no more of its texts measured.
            if (need[i] >= kWidest)
                continue;
            const QString text = MainGrid->Cells(shown[i], r);
            if (text.isEmpty())
                continue;
            auto it = kept.texts.constFind(text);
            if (it == kept.texts.cend()) {
                const int bound = widthBound(text, cells, kept.characters);
                // With a bound of 29 and 12 pixels of padding, "0.00" needs at most 41, so a
                // column that is 60 wide is settled without shaping the text. The text is not
                // stored in that case, because its exact width is still unknown.
                if (bound >= 0 && bound + kPadding <= std::max(need[i], has[i]))
                    continue;
                it = kept.texts.insert(text, cells.horizontalAdvance(text));
            }
            need[i] = std::max(need[i], it.value() + kPadding);
        }
    for (size_t i = 0; i < shown.size(); ++i) {
        // The limit caps what is asked for, not what exists: a column already wider than 360
        // pixels keeps its width.
        const int width = std::min(need[i], kWidest);
        if (MainGrid->ColWidths(shown[i]) < width)
            MainGrid->SetColWidths(shown[i], width);
    }
}

// Replaces the column's texts with dots in the data rows and the blank rows after them. ResetGrid
// sets the types again from the arrays.
void TfrmBaseQueryForm::maskColumn(int Id)
{
    const int pos = MainGrid->IndexOfColID(Id);
    if (pos < 0)
        return;
    // The column becomes plain text first, as "..." is no number or date that the previous type
    // could show.
    MainGrid->GridCols()->Items(pos)->SetDataTypePro(dpString);
    MainGrid->GridCols()->Items(pos)->SetControlType(ctDefault);
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        MainGrid->SetCellByColID(Id, r, QStringLiteral("..."));
}

bool TfrmBaseQueryForm::CanDrillDown()
{
    // The dataset's current record follows the grid row (link column 0 holds its number).
    if (MainGrid->LinkGrid() && LinkFieldNames[0].compare(QLatin1String("RecNo"), Qt::CaseInsensitive) == 0) {
        const int rec = StrToIntDef0(MainGrid->LinkGrid()->GetCellByColID(0, MainGrid->Row()));
        // Moving the dataset is what lets TreeDown read the fields of the clicked row afterwards.
        // A blank or unreadable number counts as 0 and leaves the record where it is.
        if (rec > 0)
            ShowDataSet->SetRecNo(rec);
    }
    return true;
}

// Called after CurrentNodeID has changed. Without qoReloadOnMove the rows are already in the
// dataset and a new filter is enough; with it they are fetched again, and a failed load means no
// fill.
void TfrmBaseQueryForm::refreshAfterMove()
{
    if (QueryOptions & qoReloadOnMove) {
        if (LoadData())
            FillGridFitted();
    } else {
        FillGridFitted();
    }
}

// Hands the position to GridPosStack through the grid's dynamic properties. PopGridPosition takes
// it back the same way.
void PushGridPosition(TStringExGrid* g)
{
    g->setProperty("TopRow", g->TopRow());
    g->setProperty("Row", g->Row());
    GridPosStack(g, QStringLiteral("PUSH"));
}

void PopGridPosition(TStringExGrid* g)
{
    // The -1 is a marker for "nothing stored": if the stack supplies no position, both range tests
    // below fail and the grid stays as it is.
    g->setProperty("TopRow", -1);
    g->setProperty("Row", -1);
    GridPosStack(g, QStringLiteral("POP"));
    const int top = g->property("TopRow").toInt(), row = g->property("Row").toInt();
    // The list may be shorter than when the position was stored, so a row beyond its end is
    // ignored.
    if (row >= g->FixedRows() && row < g->RowCount())
        g->SetRow(row);
    // Set after the row, since selecting a row may scroll the grid.
    if (top >= g->FixedRows() && top < g->RowCount())
        g->SetTopRow(top);
}

// Goes one level up but not above RootNodeID. Does nothing in list mode.
void TfrmBaseQueryForm::TreeUp()
{
    if (!(QueryOptions & qoTree) || !TreeMode || CurrentNodeID == RootNodeID)
        return;
    CurrentNodeID = TreeUpID(CurrentNodeID, RootNodeID);
    refreshAfterMove();
    // Only after the refill, because the stored row belongs to the parent's list and filling
    // rebuilds the rows.
    PopGridPosition(MainGrid);
    // FindTreeNode switches TreeReady off, so selecting the node here does not start the timer and
    // load the same level again. The flag is switched back on at the end.
    if (QTreeWidgetItem* n = FindTreeNode(CurrentNodeID, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(n);
    lblStatus->setText(GetTreePath());
    TreeReady = true;
}

// Enter and a double click come here. A row with a level below it opens that level; another row
// goes to OpenDetail.
void TfrmBaseQueryForm::TreeDown()
{
    if (!(QueryOptions & qoTree))
        return;
    // The blank rows after the last record have no row number, and there is nothing to open on
    // them.
    if (MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty())
        return;
    // Also moves the dataset to the clicked row, so the fields below must not be read before this
    // call.
    if (!CanDrillDown())
        return;
    TField* sum = ShowDataSet->FindField(NodeSumField);
    if (TreeMode && sum && StrToIntDef0(sum->AsString()) != 0) {
        // The position in the parent's list is kept so that going up returns to it.
        PushGridPosition(MainGrid);
        // Has to be read before the refresh, which moves the dataset or loads other rows.
        CurrentNodeID = ShowDataSet->FieldByName(SelfField)->AsString();
        refreshAfterMove();
        if (QTreeWidgetItem* n = FindTreeNode(CurrentNodeID, QStringLiteral("SelfID")))
            TreeView->setCurrentItem(n);
        lblStatus->setText(GetTreePath());
        TreeReady = true;
    } else {
        OpenDetail();
    }
}

void TfrmBaseQueryForm::LoadFareTypeItems(QComboBox* Combo)
{
    if (!DataModule1)
        return;
    int result = -1;
    if (!DataModule1->TryCall(disp::ExecSQL,
                              QStringLiteral("Select * From AAAAADX Where TableName = 'FareTypeInfo' "), Var(result)) ||
        result < 0)
        return;
    SQLDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(SQLDataSet))
        return;
    // The list is emptied only once the rows have arrived, so a failed call leaves the old
    // entries. The empty first entry stands for no choice.
    Combo->clear();
    Combo->addItem(QString());
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
        Combo->addItem(SQLDataSet->FieldByName(QStringLiteral("LongName"))->AsString());
    SQLDataSet->Close();
}

// ---------------------------------------------------------------- tree

void TfrmBaseQueryForm::LoadClassTree(const QString& RootID, QChar Kind, const QString& SelectID)
{
    // Stored before any early return, so that tbTreeClick can repeat the load later with the same
    // arguments.
    TreeRootID = RootID;
    TreeKind = Kind;
    TreeSelectID = SelectID;
    if (NoBaseTree && !TreeForced) {
        TreeView->setVisible(false);
        return;
    }
    const QString key = GetCaptionKey();
    // A tree narrower than a class name is of no use (the width before the form is laid out, or
    // one stored from such a width): it opens at least 120 pixels wide, 180 or the form's own
    // width when none is stored.
    const int width = std::max(120, StrToIntDef0(ReadClientIni(key, QString::number(std::max(180, TreeView->width())),
                                                               QStringLiteral("TreeViewWidth"))));
    // A tree the user has switched off is not loaded at all. TreeLoaded then stays false, and the
    // load takes place when the tree is first shown.
    const bool shown = ReadClientIni(key, QStringLiteral("True"), QStringLiteral("TreeViewConfig")) == QLatin1String("True");
    TreeView->setVisible(shown);
    if (shown)
        SplitterTree->setSizes({width, std::max(1, SplitterTree->width() - width)});
    if (!shown)
        return;
    WaitCursor wait;
    TreeReady = false;
    TreeView->clear();
    // QueryDataSet is reused for the tree, so the query's own rows in it are lost. A form that
    // shows QueryDataSet has to call LoadData again after this.
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Params.Clear();
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::OpenClassTree, operatorID(), companyID(), RootID, QString(Kind), Var(result)) ||
        result == -1)
        return;
    // Set as soon as the server call has succeeded, so showing the tree again does not repeat the
    // request.
    TreeLoaded = true;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return;
    BuildClassTree(QueryDataSet);
}

// Turns the rows into tree nodes in one pass. A parent has to come before its children, because a
// row whose parent is not found yet becomes a top-level node. Rows of the same parent should be
// adjacent, as each change of parent costs a search through the tree.
void TfrmBaseQueryForm::BuildClassTree(TClientDataSet* Rows)
{
    TreeReady = false;
    TreeView->clear();
    const bool billKind = TreeKind == QLatin1Char('I');
    QString prevParent;
    bool first = true;
    QTreeWidgetItem* parent = nullptr;
    auto text = [Rows](const char* f) {
        TField* fld = Rows->FindField(QString::fromLatin1(f));
        return (!fld || fld->IsNull()) ? QString() : fld->AsString();
    };
    // The style draws its icons from image files: each is made once, not for every node.
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon), dirIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (Rows->First(); !Rows->Eof(); Rows->Next()) {
        TTreeIDRec rec;
        if (billKind) {
            const int billType = StrToIntDef0(text("BillType"));
            // Skipped before anything is created, so a row whose ParentID names an excluded type
            // would end up at the top level.
            if (std::find(ExcludedBillTypes.begin(), ExcludedBillTypes.end(), billType) != ExcludedBillTypes.end())
                continue;
            rec.IndexID = billType;
            rec.ParentIndexID = 0;
        } else {
            rec.IndexID = StrToIntDef0(text("IndexID"));
            rec.ParentIndexID = StrToIntDef0(text("ParentIndexID"));
        }
        rec.SelfID = text("SelfID");
        rec.ParentID = text("ParentID");
        rec.NodeIndex = StrToIntDef0(text("NodeIndex"));
        // The first flag is needed because prevParent starts empty and could equal the first row's
        // ParentID.
        if (first || rec.ParentID != prevParent)
            parent = FindTreeNode(rec.ParentID, QStringLiteral("SelfID"));
        first = false;
        prevParent = rec.ParentID;
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
        node->setText(0, text("LongName"));
        node->setData(0, rSelf, rec.SelfID);
        node->setData(0, rParent, rec.ParentID);
        node->setData(0, rNodeIndex, rec.NodeIndex);
        node->setData(0, rIndexID, rec.IndexID);
        node->setData(0, rParentIndexID, rec.ParentIndexID);
        int level = 1;
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            ++level;
        // Only trees of kind "I" get a file icon, on their second level; other nodes look like
        // folders.
        const bool leafKind = billKind && level == 2;
        node->setIcon(0, leafKind ? fileIcon : dirIcon);
    }
    Rows->Close();
    if (TreeView->topLevelItemCount() > 0)
        TreeView->topLevelItem(0)->setExpanded(true);
    QTreeWidgetItem* sel = nullptr;
    if (!TreeSelectID.isEmpty())
        sel = FindTreeNode(TreeSelectID, QStringLiteral("SelfID"));
    else if (TreeView->topLevelItemCount() > 0)
        sel = TreeView->topLevelItem(0);
    // TreeReady is still false, so this first selection does not trigger a fill.
    if (sel)
        TreeView->setCurrentItem(sel);
    TreeReady = true;
}

// Returns the first match from the top of the tree, or null. As a side effect it switches
// TreeReady off unless the tree is empty, and the callers rely on this to select nodes silently;
// whoever calls it must set the flag again.
QTreeWidgetItem* TfrmBaseQueryForm::FindTreeNode(const QString& ID, const QString& FieldName)
{
    if (TreeView->topLevelItemCount() == 0)
        return nullptr;
    TreeReady = false;
    const int role = FieldName == QLatin1String("ParentID") ? rParent : rSelf;
    QTreeWidgetItemIterator it(TreeView);
    for (; *it; ++it)
        if ((*it)->data(0, role).toString() == ID)
            return *it;
    return nullptr;
}

// A null node gives an empty record, so the result can be used without a test.
TTreeIDRec TfrmBaseQueryForm::NodeRec(const QTreeWidgetItem* n)
{
    TTreeIDRec r;
    if (!n)
        return r;
    r.SelfID = n->data(0, rSelf).toString();
    r.ParentID = n->data(0, rParent).toString();
    r.NodeIndex = n->data(0, rNodeIndex).toInt();
    r.IndexID = n->data(0, rIndexID).toInt();
    r.ParentIndexID = n->data(0, rParentIndexID).toInt();
    return r;
}

// Collects the names from the current node up to its root and puts each in front, so the root
// comes first. A hidden tree gives an empty path.
QString TfrmBaseQueryForm::GetTreePath() const
{
    if (TreeView->isHidden())
        return QString();
    QStringList names;
    for (QTreeWidgetItem* n = TreeView->currentItem(); n; n = n->parent())
        names.prepend(n->text(0));
    return TreePathText(names);
}

// The key comes from the window title. Settings stored under it, such as the tree's width and the
// column layout, are no longer found once the title gives another key.
QString TfrmBaseQueryForm::GetCaptionKey() const
{
    return CaptionKey(windowTitle());
}

void TfrmBaseQueryForm::UpdateListButton()
{
    if (!(QueryOptions & qoTree))
        return;
    PopGridPosition(MainGrid);
    const TListButtonLook look = ListButtonLook(TreeMode);
    tbList->setText(look.Caption);
    tbList->setProperty("ImageIndex", look.ImageIndex);
    TreeView->setVisible(TreeMode);
}

void TfrmBaseQueryForm::ClearColumn(int N)
{
    // Numbers outside 0 to 99 are ignored, as the arrays would be read past their ends.
    if (N < 0 || N >= 100)
        return;
    ColHidden[size_t(N)] = ColMasked[size_t(N)] = false;
    ColCaptions[size_t(N)].clear();
    ColFieldNames[size_t(N)].clear();
    ColControlTypes[size_t(N)] = ColDataTypes[size_t(N)] = ColUnitKinds[size_t(N)] = 0;
}

// Starting a running timer begins its wait again, so moving quickly through several nodes leads to
// one fill, for the last of them.
void TfrmBaseQueryForm::TreeViewChange()
{
    if (!TreeReady)
        return;
    TimerTree->start();
    lblStatus->setText(GetTreePath());
}

void TfrmBaseQueryForm::TimerTreeTimer()
{
    // Stopped first, so that one selection gives one run.
    TimerTree->stop();
    MainGrid->Unfiltered = true;
    if (QueryOptions & qoTree) {
        QTreeWidgetItem* n = TreeView->currentItem();
        // The tests pass over an empty tree, a tree without a selection and a node that carries no
        // id.
        if (!TreeView->isHidden() && TreeView->topLevelItemCount() > 0 && n && !n->data(0, rSelf).isNull()) {
            CurrentNodeID = NodeRec(n).SelfID;
            refreshAfterMove();
        }
        lblStatus->setText(GetTreePath());
    }
}

void TfrmBaseQueryForm::tbListClick()
{
    if (!(QueryOptions & qoTree))
        return;
    TreeMode = !TreeMode;
    UpdateListButton();
    // A failed load ends here: the mode has changed, but the grid is not filled.
    if ((QueryOptions & qoReloadOnMove) && !LoadData())
        return;
    // Before ShowQuery has run there is nothing to show yet, so only the filter is prepared.
    if (Opened)
        FillGridFitted();
    else
        TryApplyFilter();
}

void TfrmBaseQueryForm::tbTreeClick(QObject* Sender)
{
    // Ignores calls that arrive before the window is on the screen.
    if (!isVisible())
        return;
    const bool shown = TreeView->isHidden();
    TreeView->setVisible(shown);
    // Only a click on the tree item or its twin is remembered; calls from code do not change the
    // stored choice. It is written before the load below, because LoadClassTree reads it back and
    // would hide the tree again.
    if (Sender && IsMirrorOfToolItem(Sender, tbTree))
        WriteClientIni(GetCaptionKey(), shown ? QStringLiteral("True") : QStringLiteral("False"), QStringLiteral("TreeViewConfig"));
    if (!TreeLoaded && shown)
        LoadClassTree(TreeRootID, TreeKind, TreeSelectID);
}

// ---------------------------------------------------------------- units

bool TfrmBaseQueryForm::BuildUnitMenu()
{
    try {
        // ResetGrid may call this again, so both menus are emptied first or the entries would
        // double.
        PopupUnit->clear();
        tbUnit->SubMenu()->clear();
        auto add = [this](const QString& cap, int tag) {
            QAction* a = PopupUnit->addAction(cap);
            a->setObjectName(QStringLiteral("PopupUnit%1").arg(tag));
            a->setCheckable(true);
            a->setChecked(tag == 0);
            a->setProperty("Tag", tag);
            connect(a, &QAction::triggered, this, [this, tag] { PopupUnitClick(tag); });
            // The same action sits in both menus, so a check mark set in one shows in the other.
            tbUnit->SubMenu()->addAction(a);
            return a;
        };
        PopupUnit0 = add(QStringLiteral("基本单位"), 0);
        for (int k = 1; k <= 3; ++k)
            add(QStringLiteral("辅助单位") + QString::number(k), k);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmBaseQueryForm::PopupUnitClick(int Tag)
{
    if (!(QueryOptions & qoUnits))
        return;
    UnitIndex = Tag;
    // The entries are checkable independently of each other, so the marks are set by hand. This
    // also restores the mark when the user clicks the unit that is already chosen.
    for (QAction* a : PopupUnit->actions())
        a->setChecked(a->property("Tag").toInt() == Tag);
    // Refills from the rows at hand: a change of unit alters only how they are shown.
    FillGridFitted();
}

void TfrmBaseQueryForm::GetRowUnit(int Row, int K, QString& UnitName, double& UnitRate) const
{
    const TRowUnits u = RowUnits(Row);
    // 0, 1 and 2 pick the unit of that number; anything else falls to the last entry, so the index
    // cannot leave the array.
    const TRowUnit& r = u[size_t(K >= 0 && K <= 2 ? K : 3)];
    UnitName = r.Name;
    UnitRate = r.Rate;
}

TRowUnits TfrmBaseQueryForm::RowUnits(int Row) const
{
    TRowUnits u;
    TStringExGridCore* link = MainGrid->LinkGrid();
    for (int k = 0; k < 4; ++k) {
        // Each unit takes two neighbouring link columns: 8 and 9, 10 and 11, 12 and 13, 14 and 15.
        // A link grid with 12 columns thus supplies the first two units, and the other two keep
        // their default values.
        const int id = 8 + 2 * k;
        if (link && id + 1 < link->ColCount())
            u[size_t(k)] = MakeRowUnit(link->GetCellByColID(id, Row), link->GetCellByColID(id + 1, Row));
    }
    return u;
}

void TfrmBaseQueryForm::FormatUnitCell(TStringExGrid* Grid, int Row, QString& Text, const QString& Value, double,
                                       const QString&, int Kind)
{
    Q_UNUSED(Grid);
    // Kinds 1 and 2 are converted with the row's units; other columns show the value as it came.
    Text = (Kind == 1 || Kind == 2) ? FormatUnitText(Value, RowUnits(Row), UnitIndex, Kind) : Value;
}

// ---------------------------------------------------------------- refresh

void TfrmBaseQueryForm::PostRefresh()
{
    // Posted, not called directly, so the key or menu handler that asked for it finishes before
    // the grid is emptied and rebuilt.
    QCoreApplication::postEvent(this, new QEvent(QueryRefreshEvent));
}

void TfrmBaseQueryForm::RefreshMessage()
{
    if (LoadData())
        FillGridFitted();
}

bool TfrmBaseQueryForm::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        RefreshMessage();
        return true;
    }
    // The base class has to see the other events, since it reacts to window activation there.
    return TfrmBaseForm::event(e);
}

void TfrmBaseQueryForm::tbRefreshClick()
{
    if (tbRefresh->isVisible())
        PostRefresh();
}

// ---------------------------------------------------------------- keys, mouse, window

void TfrmBaseQueryForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        tbHelp->trigger();
        return;
    }
    if (e->key() == Qt::Key_Escape && escCloses(this)) {
        // Closing this way goes through closeEvent, which stores the tree's width and writes the
        // log.
        close();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

// Key is a reference: the handled keys are set to 0 before their action runs, the others are left
// as they are.
void TfrmBaseQueryForm::MainGridKeyDown(int& Key, Qt::KeyboardModifiers)
{
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Key = 0;
        TreeDown();
        break;
    case Qt::Key_Escape:
        Key = 0;
        // With "EscCloses" set, Esc climbs one level at a time and closes the form at the root, in
        // list mode, or on a form without a tree.
        if (escCloses(this) && (!(QueryOptions & qoTree) || !TreeMode || CurrentNodeID == RootNodeID))
            close();
        else
            TreeUp();
        break;
    case Qt::Key_F5:
        Key = 0;
        PostRefresh();
        break;
    case Qt::Key_F1:
        Key = 0;
        tbHelpClick();
        break;
    default: break;
    }
}

void TfrmBaseQueryForm::MainGridDblClick() { TreeDown(); }

void TfrmBaseQueryForm::MainGridMouseDown(Qt::MouseButton Button, int X, int Y)
{
    // A right click on a data row goes up one level; the header rows are left out.
    if ((QueryOptions & qoTree) && Button == Qt::RightButton && MainGrid->MouseCoord(X, Y).Y >= MainGrid->FixedRows())
        TreeUp();
}

void TfrmBaseQueryForm::MainGridClickMenuEvent(QObject* Item, bool& CanEvent)
{
    // Menu items that need no right give 0 and leave CanEvent unchanged.
    if (const int operation = GridMenuRightOperation(Item ? Item->objectName() : QString()))
        CanEvent = CheckRight(ModuleID, operation, true);
}

void TfrmBaseQueryForm::MainGridClick()
{
    if (GridImage->isHidden() || !MainGrid->LinkGrid())
        return;
    const QString id = MainGrid->LinkGrid()->GetCellByColID(1, MainGrid->Row());
    // A blank row has no id and leaves the picture as it is.
    if (IsBlank(id))
        return;
    BaseBasicDataSet->Close();
    // Cleared before the request, so a failed or empty answer does not leave another row's picture
    // on show.
    GridImage->clear();
    GridImage->setFixedWidth(200);
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::OpenRecordPicture, operatorID(), companyID(), QStringLiteral("P"), id, Var(result)) ||
        result < 0)
        return;
    BaseBasicDataSet->RemoteServer = DataModule1->ComConnect;
    if (DataModule1->TryOpen(BaseBasicDataSet) && !BaseBasicDataSet->IsEmpty()) {
        if (TField* f = BaseBasicDataSet->FindField(QStringLiteral("UserImage"))) {
            QPixmap pix;
            // Data that cannot be read as an image leaves the label empty.
            if (pix.loadFromData(f->Value().toByteArray()))
                GridImage->setPixmap(pix.scaledToWidth(200, Qt::SmoothTransformation));
        }
    }
    BaseBasicDataSet->Close();
}

void TfrmBaseQueryForm::cbxShowPictureClick() { GridImage->setVisible(cbxShowPicture->isChecked()); }

void TfrmBaseQueryForm::showEvent(QShowEvent* e)
{
    tbTree->setVisible(false);
    TfrmBaseForm::showEvent(e);
}

void TfrmBaseQueryForm::FormActivate()
{
    TfrmBaseForm::FormActivate();
    // The base call may just have maximised the window, so the row is laid out after it, for the
    // new width.
    if (!pnlButtomBar->isHidden())
        LayoutBottomButtons(pnlButtomBar);
}

void TfrmBaseQueryForm::closeEvent(QCloseEvent* e)
{
    // The width is stored only while the tree is showing; LoadClassTree reads it at the next
    // opening.
    if (!TreeView->isHidden())
        WriteClientIni(GetCaptionKey(), QString::number(TreeView->width()), QStringLiteral("TreeViewWidth"));
    delete CompanyIDs;
    // Set to null because the destructor deletes the same pointer later.
    CompanyIDs = nullptr;
    WriteWorkLog(windowTitle(), QStringLiteral("打开"), operatorName() + windowTitle());
    TfrmBaseForm::closeEvent(e);
    // The form deletes itself once its closing is accepted. It must therefore be created with new,
    // and a pointer to it must not be used after control has returned to the event loop.
    if (e->isAccepted())
        deleteLater();
}

void TfrmBaseQueryForm::logItem(TTBItem* Item)
{
    const QString cap = Item->text();
    WriteWorkLog(windowTitle(), cap, operatorName() + cap);
}

// ---------------------------------------------------------------- toolbar actions

void TfrmBaseQueryForm::tbFindClick()
{
    if (QueryGridServices.ShowFindDialog)
        QueryGridServices.ShowFindDialog(MainGrid);
    else
        notAvailable(QStringLiteral("表格查找"));
}

void TfrmBaseQueryForm::tbFiltrateClick()
{
    // False and an empty text ask for the filter without a quick-search term; the speed box passes
    // true and its own text.
    if (QueryGridServices.FilterRows)
        QueryGridServices.FilterRows(MainGrid, false, QString());
    else
        notAvailable(QStringLiteral("表格过滤"));
}

void TfrmBaseQueryForm::edtSpeedFindButtonClick()
{
    if (QueryGridServices.FilterRows)
        QueryGridServices.FilterRows(MainGrid, true, edtSpeedFind->text());
    else
        notAvailable(QStringLiteral("快速过滤"));
    // Leaves the text selected, so the next term typed replaces it.
    edtSpeedFind->selectAll();
}

void TfrmBaseQueryForm::tbSetupClick()
{
    // Asked before the user's right, because such a report has no columns to set up for anyone.
    if (!ColumnSetupAllowed(windowTitle())) {
        ShowMsg(QStringLiteral("提示"),
                QStringLiteral("动态列的报表，因为表头是由基本信息自动生成，所以不能进行列配置！"), QStringLiteral("myok"));
        return;
    }
    if (!CheckRight(ModuleID, 7, true))
        return;
    logItem(tbSetup);
    if (QueryGridServices.ShowColCustomDialog)
        QueryGridServices.ShowColCustomDialog(MainGrid);
    else
        notAvailable(QStringLiteral("列配置"));
}

void TfrmBaseQueryForm::mSaveToExcelClick()
{
    if (!CheckRight(ModuleID, 6, true))
        return;
    logItem(tbExport);
    // The number picks the target format: 0 for Excel, 1 for Word and 2 for HTML. Only HTML is
    // given a file name here.
    if (QueryGridServices.Export)
        QueryGridServices.Export(MainGrid, 0, QString());
    else
        notAvailable(QStringLiteral("导出到EXCEL"));
}

void TfrmBaseQueryForm::mSaveToDocClick()
{
    if (!CheckRight(ModuleID, 6, true))
        return;
    logItem(tbExport);
    if (QueryGridServices.Export)
        QueryGridServices.Export(MainGrid, 1, QString());
    else
        notAvailable(QStringLiteral("导出到Word"));
}

void TfrmBaseQueryForm::mSaveToHTMLClick()
{
    if (!CheckRight(ModuleID, 6, true))
        return;
    logItem(tbExport);
    const QString file = AskSaveFileName(this, GetExeDir() + QStringLiteral("导出表格.Htm"),
                                         QStringLiteral("Internet 超文本 (*.Htm,*.Html)|*.Htm;*.Html"));
    // An empty name means that the dialog was cancelled. The export has already been logged by
    // then.
    if (file.isEmpty())
        return;
    if (QueryGridServices.Export)
        QueryGridServices.Export(MainGrid, 2, file);
    else
        notAvailable(QStringLiteral("导出到HTML"));
}

// Prepares what a report needs and answers whether printing may go on. The ids, operator and date
// range are handed to the menu even when the answer is false.
bool TfrmBaseQueryForm::PrintPopupMenuBeforePrint(TPrintPopupMenu* Menu)
{
    // A form without a module number has no right to check and may print.
    bool canPrint = ModuleID == 0 || CheckRight(ModuleID, 5, false);
    QStringList ids;
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        for (int r = 1; r < MainGrid->RowCount(); ++r) {
            // Link column 1 holds the row's id, as in MainGridClick; the loop also passes over the
            // blank rows at the end.
            ids << link->GetCellByColID(1, r);
        }
    TPrintIDInfo info;
    info.WareIDList = QuotedIdList(ids);
    info.OperatorName = operatorName().left(25);
    info.DesignAllowed = CheckRight(550, 1, false) ? 1 : 0;
    Menu->PrintIDInfo = info;
    // The query's date range, as the report sees it.
    delete PrintDates;
    PrintDates = new TClientDataSet(this, QStringLiteral("日期条件"));
    PrintDates->AddFieldDef(QStringLiteral("开始日期"), TFieldType::String, 20);
    PrintDates->AddFieldDef(QStringLiteral("结束日期"), TFieldType::String, 20);
    PrintDates->CreateDataSet();
    PrintDates->AppendRecord({PrintStartDate, PrintEndDate});
    PrintDates->First();
    Menu->PrintDataSets = {TPrintDataSet{PrintDates, QStringLiteral("日期条件")}};
    if (canPrint)
        logItem(tbPrint);
    else
        ShowMsg(QStringLiteral("提示"), QStringLiteral("您没有打印报表的权限，请与管理员联系!"), QStringLiteral("myok"));
    // The column limit is tested only when the right is there, so the user sees one message at
    // most.
    if (canPrint && !PrintableColumnCount(MainGrid->ColCount())) {
        ShowMsg(QStringLiteral("错误"),
                QStringLiteral("需要打印的列过多，您的打印机不支持超过50列的表格，请点配置按钮来选择所需要打印的列！"),
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        canPrint = false;
    }
    return canPrint;
}

void TfrmBaseQueryForm::tbPrintClick()
{
    if (PrintPopupMenu)
        PrintPopupMenu->MenuClick(nullptr);
    else
        notAvailable(QStringLiteral("报表打印"));
}

void TfrmBaseQueryForm::tbHelpClick() { ShowHelpTopic(GetCaptionKey()); }

void TfrmBaseQueryForm::tbSmallClick()
{
    if (ShowSmsSendForQueryProc)
        ShowSmsSendForQueryProc(MainGrid);
    else
        notAvailable(QStringLiteral("短信发送"));
}

// The picture of the current row's ware (its id in the link grid's column 1).
void TfrmBaseQueryForm::tbPictureClick()
{
    if (!ShowBasicInfoPictureProc) {
        notAvailable(QStringLiteral("商品图片"));
        return;
    }
    // Without a link grid the id is empty, and the hook is called all the same.
    const QString id = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(1, MainGrid->Row()) : QString();
    ShowBasicInfoPictureProc(QLatin1Char('P'), id);
}

// ---------------------------------------------------------------- company selector

void TfrmBaseQueryForm::LoadCompanyList(const QString& SelectID)
{
    // CompanyIDs runs parallel to the combo box: entry i of one belongs to entry i of the other,
    // so both are cleared and extended together.
    if (!CompanyIDs)
        CompanyIDs = new QStringList;
    if (!DataModule1)
        return;
    TClientDataSet* ds = DataModule1->BasicDataSet;
    ds->Params.Clear();
    const QString op = operatorID();
    int result = -1;
    const QString from = QStringLiteral(" AAAAAMT('") + QuotedSqlText(op) +
                         QStringLiteral("') Where (SelfID <> '00000') And (Deleted = 0)");
    if (!DataModule1->TryCall(disp::OpenBasicQuery, op, companyID(), from, Var(result)) || result < 0)
        return;
    if (!DataModule1->TryOpen(ds))
        return;
    // Done only after the rows have arrived; a failed request keeps the previous list.
    CompanyIDs->clear();
    cbxCompany->clear();
    // With a single company there is nothing to choose, so the selector is not switched on.
    if (ds->RecordCount() > 1) {
        lblCompany->setVisible(true);
        cbxCompany->setVisible(true);
        if (!DataModule1->HeadOfficeID.isEmpty() && DataModule1->CompanyID == DataModule1->HeadOfficeID) {
            // "全部公司" has an empty id and is offered only to a user whose company is the head
            // office.
            CompanyIDs->append(QString());
            cbxCompany->addItem(QStringLiteral("全部公司"));
        }
    }
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // The id goes in before the combo entry, because the first entry added becomes current at
        // once and a handler asking for its id must find it.
        CompanyIDs->append(ds->FieldByName(QStringLiteral("SelfID"))->AsString());
        cbxCompany->addItem(ds->FieldByName(QStringLiteral("LongName"))->AsString());
    }
    ds->Close();
    // An id that is not in the list gives -1 and leaves the box without a selection; GetCompanyID
    // then answers with the user's own company.
    if (!SelectID.isEmpty())
        cbxCompany->setCurrentIndex(int(CompanyIDs->indexOf(SelectID)));
    else
        cbxCompany->setCurrentIndex(cbxCompany->count() > 0 ? 0 : -1);
}

// An empty result may be a real choice, the entry for the whole group, and is passed on as such.
// The user's own company is given only when there is no list or no valid selection.
void TfrmBaseQueryForm::GetCompanyID(QString& ID) const
{
    if (CompanyIDs && !CompanyIDs->isEmpty() && cbxCompany->currentIndex() >= 0 &&
        cbxCompany->currentIndex() < CompanyIDs->size()) {
        ID = CompanyIDs->at(cbxCompany->currentIndex());
        return;
    }
    ID = companyID();
}
