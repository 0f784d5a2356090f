/*
 * Lets the user pick repair records of one kind and returns them as TBaseRecord_RZ values.
 * SelectBasic_RZ_Impl drives a run: it takes the window kept for the kind or a new one, sets kind,
 * options and filter, calls SetupKind and loads a page; then it either picks the record at once or
 * shows the window and collects the marked rows. The grid holds what the user sees, while its link
 * grid holds the record number, IndexID and mark of the same row, and the selection code goes by
 * the link grid. Kind W goes to the standard ware picker.
 */
#include "uSelectBasic_RZ.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uBaseEditForm_RZ.h"
#include "uBillResult.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uRepairFilters.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uSelectBasic_RZRules.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_RZ.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <map>

namespace {

// Counts the heading row, so a short list is padded with blank rows. Code that needs real records
// must therefore test the link grid's id and not the row count.
constexpr int kMinGridRows = 28;
const QColor kMarkColor(0xFE, 0xE9, 0xFE);   // $FEE9FE
// Stands in column 2 of the link grid for a marked row; an empty cell there means unmarked.
const QString kMarked = QStringLiteral("Selected");
const QString kCheck = QStringLiteral("√");
const QStringList kDesignModes{QStringLiteral("按编号过滤"), QStringLiteral("按全名过滤")};

} // namespace

// Runs once for a window that may serve many runs. Whatever depends on the kind or the options
// belongs in SetupKind, and whatever a run leaves behind must be undone in ResetRun.
TfrmSelectBasic_RZ::TfrmSelectBasic_RZ(QWidget* Parent) : TfrmBaseQueryForm(Parent)
{
    setObjectName(QStringLiteral("frmSelectBasic_RZ"));
    setWindowTitle(QStringLiteral("选择汽修基础信息"));
    QueryOptions = 0;
    TreeMode = false;
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    for (QWidget* w : {static_cast<QWidget*>(imgTitle), static_cast<QWidget*>(lblCaption), static_cast<QWidget*>(lblSpeedFind),
                       static_cast<QWidget*>(edtSpeedFind), static_cast<QWidget*>(TreeView)})
        w->setVisible(false);
    auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout());
    cbxFiltr = new QComboBox(pnlTitle);
    cbxFiltr->setObjectName(QStringLiteral("cbxFiltr"));
    cbxFiltr->addItems(kDesignModes);
    cbxFiltr->setFixedWidth(96);
    edtFiltrValue = new QLineEdit(pnlTitle);
    edtFiltrValue->setObjectName(QStringLiteral("edtFiltrValue"));
    edtFiltrValue->setFixedWidth(200);
    sbFind = new QToolButton(pnlTitle);
    sbFind->setObjectName(QStringLiteral("sbFind"));
    sbFind->setText(QStringLiteral("查找"));
    if (tl) {
        tl->insertWidget(0, cbxFiltr);
        tl->insertWidget(1, edtFiltrValue);
        tl->insertWidget(2, sbFind);
    }
    cbxFiltr->installEventFilter(this);
    edtFiltrValue->installEventFilter(this);
    MainGrid->installEventFilter(this);
    connect(sbFind, &QToolButton::clicked, this, [this] { Search(); });

    tbSelect->setVisible(true);
    tbSelect->setText(QStringLiteral("选择"));
    tbAdd->setVisible(true);
    tbAdd->setText(QStringLiteral("增加"));
    tbAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    tbEdit->setVisible(true);
    tbEdit->setText(QStringLiteral("查看"));
    tbPrior = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbPrior"), QStringLiteral("前一张")));
    tbPrior->setToolTip(QStringLiteral("查看前一张单据"));
    tbNext = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbNext"), QStringLiteral("后一张")));
    tbNext->setToolTip(QStringLiteral("查看后一张单据"));
    // The picker's buttons and no others of the query form's.
    const QList<QAction*> own{tbSelect, tbAdd, tbEdit, tbPrior, tbNext, tbExit};
    for (QAction* item : TBToolbar1->Items())
        if (!own.contains(item))
            item->setVisible(false);
    // Drops the connections from these actions to this form before the picker's own are made;
    // otherwise one click would also run the query form's handler.
    for (QAction* a : {static_cast<QAction*>(tbSelect), static_cast<QAction*>(tbAdd), static_cast<QAction*>(tbEdit), static_cast<QAction*>(tbExit)})
        disconnect(a, &QAction::triggered, this, nullptr);
    connect(tbSelect, &QAction::triggered, this, [this] { Choose(); });
    connect(tbAdd, &QAction::triggered, this, [this] { AddRecord(); });
    connect(tbEdit, &QAction::triggered, this, [this] { ViewRecord(); });
    // LoadPage takes 0 for the page before, 1 for a load from FirstIndexID and 2 for the page
    // after.
    connect(tbPrior, &QAction::triggered, this, [this] { LoadPage(0); });
    connect(tbNext, &QAction::triggered, this, [this] { LoadPage(1 + 1); });
    connect(tbExit, &QAction::triggered, this, [this] { close(); });
    MainGrid->OnDblClick = [this] { Choose(); };
    MainGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int) {
        // A right click on any row below the heading closes the picker without a choice.
        if (Button == Qt::RightButton && MainGrid->Row() > 0) {
            FOK = false;
            close();
            return;
        }
        if (!(FOptions & kPickMulti) || Button != Qt::LeftButton)
            return;
        // A left click marks a row when it falls within the width of the first column, or anywhere
        // in the row with Ctrl held.
        if (X < MainGrid->ColWidths(0) || Shift.testFlag(Qt::ControlModifier))
            ToggleMark(MainGrid->Row(), Shift.testFlag(Qt::ControlModifier));
    };
    SearchWhileTyping = GetSysConfig(15);
    resize(450, 463);
    FormCreate();
    // Taken before any kept size is applied, so that ResetRun can return to it.
    m_designedGeometry = geometry();
}

// Brings a kept window back to the state of a new one. A field that a run changes and that is not
// reset here or set by SelectBasic_RZ_Impl would carry over into the next run.
void TfrmSelectBasic_RZ::ResetRun()
{
    BasicDataSet->Close();
    BasicDataSet->SetFiltered(false);
    BasicDataSet->SetFilter(QString());
    FOptions = 0;
    // The filter belonged to the last run and may be gone; the pointer is dropped, not deleted.
    FFilter = nullptr;
    FExtraSQL.clear();
    FirstIndexID = 0;
    LastIndexID = 0;
    FOK = false;
    FResult.clear();
    TypeAheadBuffer.clear();
    SearchWhileTyping = GetSysConfig(15);
    {
        // The designed modes; a run with a filter puts its own in their place.
        const QSignalBlocker quiet(cbxFiltr);
        cbxFiltr->clear();
        cbxFiltr->addItems(kDesignModes);
        cbxFiltr->setCurrentIndex(0);
    }
    edtFiltrValue->clear();
    // The marks' colours and fonts go with the rows.
    MainGrid->ClearData();
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->ClearData();
    if (MainGrid->RowCount() > 1) {
        MainGrid->SetTopRow(1);
        MainGrid->SetRow(1);
    }
    MainGrid->SetLeftCol(MainGrid->FixedCols());
    MainGrid->SetCol(MainGrid->FixedCols());
    // Focus starts where a new window's would, not in the box the last run left it in.
    if (QWidget* w = focusWidget())
        w->clearFocus();
    // The kind's kept size and place are read again on show, over the designed ones.
    setGeometry(m_designedGeometry);
    setResult(0);
}

TfrmSelectBasic_RZ::~TfrmSelectBasic_RZ() = default;

// Needs FKind and FOptions set and the mode box filled, because the columns, the rights and the
// mode hint are taken from them.
void TfrmSelectBasic_RZ::SetupKind()
{
    tbAdd->setVisible(RepairPickerAddVisible(RunMode, FKind));
    setWindowTitle(RepairPickerCaption(FKind));
    const int module = RepairPickerModule(FKind);
    ModuleID = module;
    // A module of 0 disables both buttons. Right 2 governs adding and right 3 viewing.
    tbAdd->setEnabled(module > 0 && CheckRight(module, 2, false));
    tbEdit->setEnabled(module > 0 && CheckRight(module, 3, false));
    // With multiple choice no column is fixed, so the row number column, which also shows the
    // check sign, is an ordinary one.
    MainGrid->SetFixedCols((FOptions & kPickMulti) ? 0 : 1);
    const QList<TRepairPickerColumn>& cols = RepairPickerColumns(FKind);
    // The row number takes column 0, so field c of the kind's column list is found in grid column
    // c + 1, as FillGrid relies on.
    QStringList captions{QStringLiteral("行号")};
    for (const TRepairPickerColumn& c : cols)
        captions << c.Caption;
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->InitColumns(int(captions.size()), {}, captions);
    for (int i = 0; i < captions.size(); ++i)
        MainGrid->GridCols()->Items(i)->SetCaption(captions[i]);
    MainGrid->SortOptions.CanSort = false;
    QStringList modes;
    for (int i = 0; i < cbxFiltr->count(); ++i)
        modes << cbxFiltr->itemText(i);
    cbxFiltr->setToolTip(RepairPickerModeHint(modes));
    edtFiltrValue->setToolTip(RepairPickerSearchHint());
}

// Returns true only when the rows were read and the server's result was accepted. The grid is
// emptied first, so a failed load does not leave old rows that could still be chosen.
bool TfrmSelectBasic_RZ::LoadPage(int Mode)
{
    MainGrid->ClearData();
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->ClearData();
    // If the grid shows the ids 101 to 128, the next page is asked for from 128 and the previous
    // one from 101. Search sets both to 0, so its load starts from 0.
    const int anchor = Mode == 2 ? LastIndexID : FirstIndexID;
    // The caller's extra condition always applies; the filter's clause is appended to it.
    QString condition = FExtraSQL;
    if (FFilter) {
        QString clause;
        FFilter->GetFilterSQL(cbxFiltr->currentIndex(), edtFiltrValue->text(), clause);
        condition += clause;
    }
    int result = -1;
    if (!OpenRepairBasicRows(BasicDataSet, FKind, anchor, Mode, condition, result))
        return false;
    // -109: a kind the server does not know opens empty, without a word.
    if (result == -109 || !ShowBillResultMessage(result)) {
        FillGrid();
        return false;
    }
    // The order by IndexID must be set before FillGrid, which takes the first and last rows it
    // meets as the ends of the page.
    BasicDataSet->SetIndexFieldNames(QStringLiteral("IndexID"));
    FillGrid();
    return true;
}

bool TfrmSelectBasic_RZ::FillGrid()
{
    const QList<TRepairPickerColumn>& cols = RepairPickerColumns(FKind);
    MainGrid->setUpdatesEnabled(false);
    const int n = BasicDataSet->Active() ? BasicDataSet->RecordCount() : 0;
    // One row for the heading, n for the records and a blank one at the end.
    MainGrid->SetRowCount(n + 2);
    TStringExGridCore* link = MainGrid->LinkGrid();
    if (link) {
        link->SetColCount(3);
        link->SetRowCount(n + 2);
    }
    if (n > 0 && !cols.isEmpty()) {
        int row = 1;
        for (BasicDataSet->First(); !BasicDataSet->Eof(); BasicDataSet->Next(), ++row) {
            const QString id = FieldText(BasicDataSet, "IndexID");
            // FirstIndexID and LastIndexID change only when there are rows. After paging past the
            // end they still describe the last page that had any, so the way back works.
            if (row == 1)
                FirstIndexID = id.toInt();
            MainGrid->SetCells(0, row, QString::number(row));
            for (int c = 0; c < cols.size(); ++c)
                MainGrid->SetCells(c + 1, row, RepairPickerCellText(FKind, cols[c].Field, BasicDataSet));
            if (link) {
                // Column 0 keeps the record number and column 1 the id. A row whose column 1 is
                // empty counts as blank everywhere in this form.
                link->SetCells(0, row, QString::number(BasicDataSet->RecNo()));
                link->SetCells(1, row, id);
            }
            LastIndexID = id.toInt();
        }
    }
    // 10 records need 12 rows and get 28; 40 records get 42. The link grid follows, so the two
    // always have matching rows.
    MainGrid->SetRowCount(qMax(kMinGridRows, n + 2));
    if (link)
        link->SetRowCount(MainGrid->RowCount());
    MainGrid->setUpdatesEnabled(true);
    return true;
}

// Forgetting the page ends makes a new search start from the beginning instead of from the page on
// view.
void TfrmSelectBasic_RZ::Search()
{
    FirstIndexID = 0;
    LastIndexID = 0;
    LoadPage(1);
}

int TfrmSelectBasic_RZ::DataRows() const
{
    int n = 0;
    // Goes through the ids because RowCount includes the heading and the padding.
    for (int row = 1; row < MainGrid->RowCount(); ++row)
        if (MainGrid->LinkGrid() && !MainGrid->LinkGrid()->GetCells(1, row).isEmpty())
            ++n;
    return n;
}

void TfrmSelectBasic_RZ::ToggleMark(int Row, bool CtrlClick)
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    // The heading and blank rows cannot be marked.
    if (!link || Row < 1 || link->GetCells(1, Row).isEmpty())
        return;
    const QString number = MainGrid->GetCells(0, Row);
    if (link->GetCells(2, Row) != kMarked) {
        link->SetCells(2, Row, kMarked);
        MainGrid->SetRowColor(Row, kMarkColor);
        if (CtrlClick)
            MainGrid->SetRowFont(Row, TGridFont(MainGrid->Font(), QColor(Qt::white)));
        // The sign is added to the row number, so "7" becomes "7√"; unmarking cuts the text at the
        // sign and leaves "7".
        MainGrid->SetCells(0, Row, number + kCheck);
    } else {
        link->SetCells(2, Row, QString());
        MainGrid->SetRowColor(Row, QApplication::palette().color(QPalette::Base));
        // A row whitened by a Ctrl click gets its text colour back however it is unmarked:
        // white on the window colour would not be read.
        if (CtrlClick || MainGrid->HasRowFont(Row))
            MainGrid->SetRowFont(Row, TGridFont(MainGrid->Font(), QApplication::palette().color(QPalette::ButtonText)));
        const int at = number.indexOf(kCheck);
        MainGrid->SetCells(0, Row, at >= 0 ? number.left(at) : number);
    }
}

// Counts the marked rows, but also sets marks. Without multiple choice the current row becomes the
// only marked one; with it, the current row is marked only if no other is. A result of 0 means
// that there was nothing to take.
int TfrmSelectBasic_RZ::SelectedRows()
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    if (!link)
        return 0;
    const int row = MainGrid->Row();
    if (!(FOptions & kPickMulti)) {
        if (row >= 1 && !MainGrid->GetCells(0, row).isEmpty() && !link->GetCells(1, row).isEmpty()) {
            for (int r = 1; r < MainGrid->RowCount(); ++r)
                link->SetCells(2, r, QString());
            // Set in the link grid only: the row gets neither colour nor sign, since this mark
            // serves the collection and not the display.
            link->SetCells(2, row, kMarked);
            return 1;
        }
        return 0;
    }
    int n = 0;
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (link->GetCells(2, r) == kMarked)
            ++n;
    if (n == 0 && row >= 1 && !link->GetCells(1, row).isEmpty()) {
        link->SetCells(2, row, kMarked);
        return 1;
    }
    return n;
}

// Also needs the current row to hold a record, even when other rows are marked. It only notes the
// decision and closes; the records are gathered after the modal call returns.
void TfrmSelectBasic_RZ::Choose()
{
    const int row = MainGrid->Row();
    if (row < 1 || !MainGrid->LinkGrid() || MainGrid->LinkGrid()->GetCells(1, row).isEmpty() || SelectedRows() == 0)
        return;
    FOK = true;
    close();
}

void TfrmSelectBasic_RZ::CollectSelection()
{
    FResult.clear();
    // FOK is false after Escape or a right click. With kPickEmptyOk a choice of no rows does not
    // stop here and ends as an empty result.
    if (!FOK || (SelectedRows() == 0 && !(FOptions & kPickEmptyOk)))
        return;
    TStringExGridCore* link = MainGrid->LinkGrid();
    const int allot = StrToIntDef0(services::SessionConfig(QStringLiteral("Repair_Sum_Allot_Mode"), QString()).toString());
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (link->GetCells(2, r) != kMarked || link->GetCells(1, r).isEmpty())
            continue;
        // RepairPickerRecord reads the current record, so the data set is moved to each marked id
        // first. For the same reason the data set must still be open here.
        if (!BasicDataSet->Locate(QStringLiteral("IndexID"), link->GetCells(1, r).toInt()))
            continue;
        FResult << RepairPickerRecord(FKind, BasicDataSet, allot);
    }
}

// Offers to create a car only for kind Y, with the option set and a plate preset in a car filter.
// For another kind of filter, or none, the cast gives null and nothing is asked.
bool TfrmSelectBasic_RZ::TryCreateCar()
{
    auto* car = dynamic_cast<TCarFilter*>(FFilter);
    if (!(FOptions & kPickCreateCar) || FKind != QLatin1Char('Y') || !car || car->Plate().trimmed().isEmpty())
        return false;
    const QString plate = car->Plate().trimmed();
    if (ShowMsg(QStringLiteral("提示"), QStringLiteral("系统未找到符合条件的车辆，是否自动创建车辆[") + plate + QStringLiteral("]？"),
                QStringLiteral("myyesno"), QString(), QStringLiteral("question"))
        != QLatin1String("myok"))
        return false;
    // The default owner is used if there is one; otherwise the user picks a client, and cancelling
    // that picker creates nothing.
    QString owner = DefaultCarMasterID;
    if (owner.isEmpty()) {
        TBaseArray chosen;
        if (!SelectBasic(QLatin1Char('B'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, chosen) || chosen.empty())
            return false;
        owner = chosen.front().SelfID;
    }
    CreateCarByPlate(plate, owner);
    LoadPage(1);
    return true;
}

void TfrmSelectBasic_RZ::AddRecord()
{
    const bool rows = BasicDataSet->Active() && !BasicDataSet->IsEmpty();
    // An empty list opens in mode 'F' with record number 0, so the editor does not try to load a
    // record. The page is read again only when the editor reports a save.
    if (OpenRepairBasicEditor(rows ? 1 : 0, 0, FKind, rows ? QLatin1Char('A') : QLatin1Char('F'), BasicDataSet))
        LoadPage(1);
}

void TfrmSelectBasic_RZ::ViewRecord()
{
    const int row = MainGrid->Row();
    const QString id = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(1, row) : QString();
    // The editor loads the record by id into the data module's data set, so the picker's own rows
    // and cursor stay as they are.
    if (!id.isEmpty())
        EditBasicRecord_RZ(FKind, id.toInt());
}

void TfrmSelectBasic_RZ::TypeAhead(QChar Ch)
{
    QString text;
    // The buffer lives between key presses, and false means that there is no text to show yet.
    // Once there is, focus moves to the search box, which then gets the further keys directly.
    if (!RepairTypeAhead(TypeAheadBuffer, Ch, edtFiltrValue->text(), text))
        return;
    edtFiltrValue->setText(text);
    edtFiltrValue->setFocus();
    edtFiltrValue->setCursorPosition(int(text.size()));
}

bool TfrmSelectBasic_RZ::eventFilter(QObject* o, QEvent* e)
{
    // A double click in the search box searches, as its button and Enter do.
    if (o == edtFiltrValue && e->type() == QEvent::MouseButtonDblClick)
        Search();
    if (e->type() != QEvent::KeyPress)
        return TfrmBaseQueryForm::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == edtFiltrValue) {
        if (enter) {
            // With search while typing the list already follows the text, so Enter takes the
            // current row if it holds a record. Without it, or on a blank row, Enter searches.
            const int row = MainGrid->Row();
            if (SearchWhileTyping && row >= 1 && !MainGrid->GetCells(0, row).isEmpty())
                Choose();
            else
                Search();
            return true;
        }
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            // The arrows move the grid's row while focus stays in the search box. They are used up
            // even at either end, and row 0, the heading, is never reached.
            const int row = MainGrid->Row() + (k->key() == Qt::Key_Up ? -1 : 1);
            if (row >= 1 && row < MainGrid->RowCount())
                MainGrid->SetRow(row);
            return true;
        }
        if (SearchWhileTyping && !k->text().isEmpty())
            Search();
    } else if (o == cbxFiltr && enter) {
        edtFiltrValue->setFocus();
        return true;
    } else if (o == MainGrid) {
        if (enter) {
            Choose();
            return true;
        }
        if (k->key() == Qt::Key_Space && (FOptions & kPickMulti)) {
            ToggleMark(MainGrid->Row());
            return true;
        }
        // A printable character typed in the grid starts a search text. Space is left out because
        // it marks rows.
        if (!k->text().isEmpty() && k->text().front().isPrint() && k->key() != Qt::Key_Space) {
            for (QChar ch : k->text())
                TypeAhead(ch);
            return true;
        }
    }
    return TfrmBaseQueryForm::eventFilter(o, e);
}

void TfrmSelectBasic_RZ::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        FOK = false;
        close();
        return;
    }
    // The shortcut follows the button, so a hidden or disabled add cannot be reached by key.
    if (e->key() == Qt::Key_Insert && tbAdd->isVisible() && tbAdd->isEnabled()) {
        AddRecord();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F24) {
        // F1 selects mode 0 and F3 mode 2; a key beyond the last mode changes nothing.
        const int mode = e->key() - Qt::Key_F1;
        if (mode < cbxFiltr->count())
            cbxFiltr->setCurrentIndex(mode);
    }
}

void TfrmSelectBasic_RZ::showEvent(QShowEvent* e)
{
    TfrmBaseQueryForm::showEvent(e);
    auto read = [this](const char* what, int def) {
        return ReadClientIni(RepairPickerGeometryKey(what, FKind), QString::number(def), QStringLiteral("ClientConfig")).toInt();
    };
    // The current values serve as defaults, so a kind with no stored geometry keeps the designed
    // one.
    setGeometry(read("LEFT", x()), read("TOP", y()), read("WIDTH", width()), read("HEIGHT", height()));
}

void TfrmSelectBasic_RZ::closeEvent(QCloseEvent* e)
{
    // The query base's closing (its tree stays hidden here) without its deferred delete: the
    // window is kept for the next run of its kind.
    delete CompanyIDs;
    // Cleared because a kept window closes once per run; a pointer left here would be deleted
    // again at the next close.
    CompanyIDs = nullptr;
    WriteWorkLog(windowTitle(), QStringLiteral("打开"), (DataModule1 ? DataModule1->OperatorName : QString()) + windowTitle());
    TfrmBaseForm::closeEvent(e);
    const QRect g = geometry();
    // These keys must match the ones showEvent reads. They include the kind, so each kind has its
    // own place and size.
    WriteClientIni(RepairPickerGeometryKey("LEFT", FKind), QString::number(g.x()), QStringLiteral("ClientConfig"));
    WriteClientIni(RepairPickerGeometryKey("TOP", FKind), QString::number(g.y()), QStringLiteral("ClientConfig"));
    WriteClientIni(RepairPickerGeometryKey("WIDTH", FKind), QString::number(g.width()), QStringLiteral("ClientConfig"));
    WriteClientIni(RepairPickerGeometryKey("HEIGHT", FKind), QString::number(g.height()), QStringLiteral("ClientConfig"));
}

// ---- the routines ----------------------------------------------------------------------------

namespace {

bool selectParts(TBasicFilter* Filter, int Options, TBaseArray_RZ& Selected)
{
    // With no filter, or one of another type, the ware picker opens with mode '0', an empty filter
    // text and an empty context.
    auto* part = dynamic_cast<TPartFilter*>(Filter);
    const QChar mode = part ? part->Mode : QLatin1Char('0');
    TBaseArray chosen;
    // Cancelling leaves Selected as the caller passed it. The options go on in 16 bits, without
    // RepairPickerOptions.
    if (!SelectBasic(QLatin1Char('P'), mode, part ? part->FilterText : QString(), QStringLiteral("00000"), part ? part->ContextID : QString(), 0,
                     quint16(Options), chosen, part ? part->SubMode : 0, {}, {}, {}, GetCompanyID()))
        return false;
    Selected.clear();
    for (const TBaseRecord& b : chosen) {
        TBaseRecord_RZ r;
        r.IndexID = b.IndexID;
        r.CodeName = b.CodeName;
        r.LongName = b.LongName;
        // The two record types name this differently: the ware's SelfID arrives as LinkID.
        r.LinkID = b.SelfID;
        r.Barcode = b.Barcode;
        r.Standard = b.Standard;
        r.WareType = b.WareType;
        r.UnitID = b.UnitID;
        r.UnitName = b.UnitName;
        r.ProducingArea = b.ProducingArea;
        r.CostingMode = b.CostingMode;
        r.IntoPrice = b.IntoPrice;
        r.PrepPrice1 = b.PrepPrice1;
        r.PrepPrice2 = b.PrepPrice2;
        r.PrepPrice3 = b.PrepPrice3;
        r.PriceRetail = b.PriceRetail;
        r.ShopPrice = b.ShopPrice;
        r.AllotPrice = b.AllotPrice;
        r.BuyDiscount = b.BuyDiscount;
        r.SaleDiscount = b.SaleDiscount;
        r.StrictSerial = b.StrictSerial;
        r.ColorID = b.ColorID;
        r.SizeOrder = b.SizeOrder;
        Selected << r;
    }
    return true;
}

} // namespace

namespace {

// One picker window per kind, kept while the program runs: a list shown again costs no window
// construction. A run that finds its kind's window in use (a picker opened from inside another
// of its kind, through an editor) gets a window of its own, freed after the run.
struct KeptRepairPicker
{
    // A QPointer turns null when the window is destroyed elsewhere, and the next run then makes a
    // new one.
    QPointer<TfrmSelectBasic_RZ> form;
    bool busy = false;
};
// References into a std::map survive insertions, which matters here: a run holds its entry while a
// nested run may add one for another kind.
std::map<ushort, KeptRepairPicker>& keptRepairPickers()
{
    static std::map<ushort, KeptRepairPicker> kept;
    return kept;
}

} // namespace

void ResetRepairPickers()
{
    // Busy entries keep their window and their place in the map, because a run still refers to
    // them.
    for (auto& [kind, kept] : keptRepairPickers())
        if (!kept.busy)
            delete kept.form.data();
    std::erase_if(keptRepairPickers(), [](const auto& k) { return !k.second.busy; });
}

int KeptRepairPickers()
{
    int n = 0;
    for (const auto& [kind, kept] : keptRepairPickers())
        n += kept.form ? 1 : 0;
    return n;
}

bool SelectBasic_RZ_Impl(QChar Kind, TBasicFilter* Filter, int Options, TBaseArray_RZ& Selected, const QString& ExtraSQL)
{
    // ExtraSQL plays no part for wares.
    if (Kind == QLatin1Char('W'))
        return selectParts(Filter, Options, Selected);
    KeptRepairPicker& kept = keptRepairPickers()[Kind.unicode()];
    const bool useKept = !kept.busy;
    std::unique_ptr<TfrmSelectBasic_RZ> own;
    if (useKept) {
        if (kept.form)
            kept.form->ResetRun();
        else
            kept.form = new TfrmSelectBasic_RZ(nullptr);
        kept.busy = true;
    } else {
        own = std::make_unique<TfrmSelectBasic_RZ>(nullptr);
    }
    // A run that ends by an exception frees its kept window: the next one starts from a new one.
    struct Release
    {
        // Null when the run has a window of its own; then there is no entry to release.
        KeptRepairPicker* kept;
        bool finished = false;
        ~Release()
        {
            if (!kept)
                return;
            if (!finished)
                delete kept->form.data();
            kept->busy = false;
        }
    } release{useKept ? &kept : nullptr};
    TfrmSelectBasic_RZ& f = useKept ? *kept.form : *own;
    // Each override cursor is paired with a restore. The wait cursor is taken off before the modal
    // call and put back after it, so the user works with the normal one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    f.FKind = Kind;
    f.FOptions = RepairPickerOptions(Options);
    // Declared at this level so that a default filter lives through the whole run; FFilter only
    // points to it.
    std::unique_ptr<TBasicFilter> ownFilter;
    if (Filter) {
        f.FFilter = Filter;
    } else {
        ownFilter = CreateBasicFilter(Kind);
        f.FFilter = ownFilter.get();
    }
    f.FExtraSQL = ExtraSQL;
    // Must come before SetupKind, which builds its hint from the modes, and before LoadPage, which
    // takes its clause from the box and the text.
    if (f.FFilter)
        f.FFilter->FillFilterModes(f.cbxFiltr, f.edtFiltrValue);
    f.SetupKind();
    // A car is offered for creation when the plate finds none: a refused load, or an empty one.
    if (!f.LoadPage(1) || f.DataRows() == 0)
        f.TryCreateCar();
    bool ok = false;
    const int rows = f.BasicDataSet->Active() ? f.BasicDataSet->RecordCount() : 0;
    if (f.BasicDataSet->Active() && RepairAutoPick(f.FOptions, rows, f.edtFiltrValue->text())) {
        // An automatic pick never shows the window. The cursor goes to the first record because
        // RepairPickerRecord reads the current one.
        f.BasicDataSet->First();
        const int allot = StrToIntDef0(services::SessionConfig(QStringLiteral("Repair_Sum_Allot_Mode"), QString()).toString());
        f.FResult = {RepairPickerRecord(Kind, f.BasicDataSet, allot)};
        f.FOK = true;
        ok = true;
    } else {
        // The hook is optional. The layout name contains the window title, which SetupKind sets
        // from the kind.
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f.MainGrid, QStringLiteral("SelectBasic_RZ_") + f.windowTitle());
        QApplication::restoreOverrideCursor();
        seam::ModalRequest req;
        req.kind = QStringLiteral("SelectBasic_RZ");
        req.title = f.windowTitle();
        req.extra.insert(QStringLiteral("form"), QVariant::fromValue(static_cast<QObject*>(&f)));
        seam::askModal(req, [&f] { return QVariant(f.exec()); });
        QApplication::setOverrideCursor(Qt::WaitCursor);
        f.CollectSelection();
        ok = f.FOK;
    }
    // After a cancelled run the caller's list stays unchanged.
    if (ok)
        Selected = f.FResult;
    // Only now can the rows go, since the selection was read from them; a kept window does not
    // hold on to them between runs.
    f.BasicDataSet->SetFilter(QString());
    f.BasicDataSet->SetFiltered(false);
    f.BasicDataSet->Close();
    // The caller's filter lives no longer than this call.
    f.FFilter = nullptr;
    // A window still up (a scripted run that showed it) is put away unseen for the next run.
    if (f.isVisible())
        f.hide();
    QApplication::restoreOverrideCursor();
    // Set last, so that leaving early by an exception still finds it false and the kept window is
    // deleted.
    release.finished = true;
    return ok;
}

void GetAccountTypeFilter(int BillType, QChar Kind, QString& Condition)
{
    // Cleared first, so a kind other than V or another bill type gives no condition, not the
    // caller's old text.
    Condition.clear();
    if (Kind != QLatin1Char('V'))
        return;
    if (BillType == 253)
        Condition = QStringLiteral(" And AccountCode = 'W' ");
    else if (BillType == 254)
        Condition = QStringLiteral(" And AccountCode = 'P' ");
}

bool CreateCarByPlate(const QString& Plate, const QString& OwnerID)
{
    if (!DataModule1)
        return false;
    namespace a = args::SaveCar;
    QVariantList v(a::Count);
    v[a::OperatorID] = GetOperatorID();
    v[a::CompanyID] = GetCompanyID();
    v[a::IndexID] = 0;
    v[a::Root] = QStringLiteral("00000");
    // The run of text fields is filled with empty strings first, so that the assignments after it
    // are not overwritten.
    for (int i = a::CodeName; i <= a::CarcaseCode; ++i)
        v[i] = QString();
    // The plate is stored as LongName, the column (A.LongName) in which the car filter looks for
    // plates.
    v[a::LongName] = Plate;
    v[a::ExhaustQty] = 0;
    v[a::ClientID] = OwnerID;
    v[a::Picture] = QVariant();
    v[a::Reserved] = QString();
    v[a::CarIndexID] = 0;
    // Starts as a failure; only a 0 sent back counts as created.
    v[a::Result] = -1;
    std::vector<TSocketConnection::Answer> answers;
    if (!DataModule1->TryCallEach(disp::SaveCar, {v}, {a::CarIndexID, a::Result}, answers) || answers.empty() || answers.front().fault)
        return false;
    // An answer without a result reads as -1 and so also as a failure.
    const int result = answers.front().args.value(a::Result, -1).toInt();
    return result == 0;
}
