/*
 * Shows one kind of master data as a grid beside a class tree and sends the operator's changes to
 * the server: add, edit, classify, delete, move, merge, reorder, import. Open stores kind and
 * root, then SetupKind and ApplyRights shape columns and commands, and BeginView loads the tree
 * and the first rows. Reload is the common way to new rows: CurrentClassID and SearchMode decide
 * what it asks for, so they are set before it runs. It fills the visible grid and a parallel link
 * grid with the ids, level and child count of each row, which the commands read back through Link.
 * Record editors and several dialogs are reached through registered functions, with a message in
 * their place while none is registered.
 */
#include "uBasicInfoList.h"
#include <memory>
#include "Dispatch.h"
#include "uBasicInfoImport.h"
#include "uBasicInfoRules.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFileDialogs.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uSheetReader.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uGridPosition.h"
#include "uSysIdentity.h"
#include "uSysPublic_Grid.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QDrag>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>

using namespace basicinfo;

// These six hooks stay empty until other code assigns them; each click handler below tests its
// hook first and calls notAvailable if it is empty. The search hook edits the eight texts in place
// and returns false when the operator gives up.
std::function<bool(QChar, std::array<QString, 8>&)> ShowBasicInfoSearchProc;
std::function<void(const QString&)> EditBatchDiscountProc;
std::function<void(const QString&)> ShowBusinessLicenseProc;
std::function<void(TStringExGrid*)> ShowSmsSendForGridProc;
// Receives the class id for the new positions; answering true makes the window start over with
// BeginView.
std::function<bool(const QString&)> ShowBatchPositionProc;
// The dataset is lent for the duration of the call: tbBarCodeClick schedules its deletion right
// after the hook returns, so an implementation must not keep the pointer.
std::function<void(TfrmBaseQueryForm*, TClientDataSet*)> PrintBarcodeLabelsProc;

namespace {

// Taken from Qt's range for application events. The number has to stay distinct from other custom
// events sent to this window, because event() answers it with the merge question.
constexpr QEvent::Type MergeEvent = QEvent::Type(QEvent::User + 101);

// The table lives inside a function so that it is built at first use; SetBasicEditor can then be
// called from static initialisers of other units, whatever their order.
QHash<QChar, TBasicEditorProc>& editors()
{
    static QHash<QChar, TBasicEditorProc> e;
    return e;
}

// The noun passed in opens the sentence, so it carries no punctuation: 短信群发 becomes
// 短信群发功能尚未安装，暂时不能使用。
void notAvailable(const QString& what)
{
    ShowMsg(QStringLiteral("提示"), what + QStringLiteral("功能尚未安装，暂时不能使用。"), QStringLiteral("myok"));
}

// True for run mode m and also for other modes while OnlineMode() is false. ApplyRights hides the
// changing commands in this state and UpdateButtons disables them, so both depend on this one
// test.
bool storeRole()
{
    return RunMode == QLatin1Char('m') || !OnlineMode();
}

// A call whose last argument is the result code; a failed call answers -1.
template<class... A>
int resultOf(int disp, const A&... a)
{
    // The code comes back by reference as the last argument. Starting at -1 keeps a reply that
    // sets nothing from looking like success.
    int result = -1;
    // A missing data module gives the same -1 as a failed call, so callers need only one test for
    // failure and cannot tell the two apart.
    if (!DataModule1 || !DataModule1->TryCall(disp, a..., Var(result)))
        return -1;
    return result;
}

// Returns the statement's result code. tbCommitClick accepts only 0, while SaveOrder and
// tbDevolveClick count only negative codes as failures.
int execSQL(const QString& sql)
{
    return resultOf(disp::ExecSQL, sql);
}

// Server calls take the kind as a one-character string, so a QChar is converted here before it is
// passed.
QString kindText(QChar k)
{
    return QString(k);
}

// Restores the cursor however the scope is left.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so nested instances undo themselves in turn. A copy of
    // this object would pop the stack once too often; create it as a plain local.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The workbook to import, asked through the modal seam.
QString askOpenFile(const QString& Filter)
{
    seam::ModalRequest req;
    req.kind = QStringLiteral("OpenFile");
    req.title = QStringLiteral("打开");
    req.extra.insert(QStringLiteral("filter"), Filter);
    // A cancelled dialog gives an empty string, which tbConversionClick takes as the end of the
    // import.
    return seam::askModal(req, [&] {
               // The filter arrives as caption|patterns, a form Qt's own dialog does not use,
               // hence the conversion.
               return QVariant(QFileDialog::getOpenFileName(nullptr, QStringLiteral("打开"), QString(), QtFileFilter(Filter)));
           }).toString();
}

// One save call with its values and by-reference tail: the new id and the result, or the
// result alone for the calls that complete a ware. A failed call answers -1.
int CallImportSave(const TImportCall& Call, QString& NewID)
{
    // -1 is returned before anything is touched, and NewID keeps the caller's value on this and
    // the other failing paths.
    if (!DataModule1)
        return -1;
    // The two calls that complete a ware act on a record already saved and have no id in their
    // tail. Sending them one would shift the result code to a wrong position.
    const bool withId = Call.Disp != disp::SaveWareExtra && Call.Disp != disp::SaveWareOptions;
    QVariantList args = Call.Args;
    if (withId)
        args.append(QString());
    // The result slot goes last. For example, the 44 values tbCopyClick builds grow to 46: the new
    // id at index 44 and the result at index 45.
    args.append(-1);
    try {
        TAppServerIntf intf;
        DataModule1->GetAppServerIntf(intf);
        const QVariantList out = intf.Connection->Call(Call.Disp, QString(), args);
        // The reply is read by position and has to be as long as the list that was sent. With
        // another length the last two entries could be something else, so it counts as a failure.
        if (out.size() != args.size())
            return -1;
        // The id sits just before the result, which is why it is read from the second-last place.
        if (withId)
            NewID = out.at(out.size() - 2).toString();
        return out.last().toInt();
    } catch (const EServerError& e) {
        // Only an error flagged as Transport closes the shared connection. Other server errors
        // leave it open and are reported by -1 alone.
        if (e.Transport && DataModule1->ComConnect)
            DataModule1->ComConnect->Close();
        return -1;
    }
}

} // namespace

void SetBasicEditor(QChar Kind, TBasicEditorProc Proc)
{
    // Registering again replaces the kind's previous editor, and an empty function removes it, so
    // the table holds no empty entries put there by this function.
    if (Proc)
        editors().insert(Kind, std::move(Proc));
    else
        editors().remove(Kind);
}

bool HasBasicEditor(QChar Kind)
{
    // SetBasicEditor stores no empty function, so finding the kind means there is an editor to
    // call.
    return editors().contains(Kind);
}

// Passes on the editor's own answer, which OpenEditor reads as saved or not. Call goes by
// reference because the editor hands the id of a new record back in NewID.
bool OpenBasicEditor(TBasicEditorCall& Call)
{
    const auto it = editors().constFind(Call.Kind);
    if (it == editors().constEnd() || !*it) {
        // section with -1 takes the text after the last dash, so a caption a-b gives b, and a
        // caption without a dash is used whole.
        notAvailable(CaptionOfKind(Call.Kind, PosName).section(QLatin1Char('-'), -1) + QStringLiteral("的编辑"));
        return false;
    }
    return (*it)(Call);
}

// ================================================================== window

TfrmBasicInfo::TfrmBasicInfo(QWidget* Parent) : TfrmBaseQueryForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfo"));
    // Closing the window also destroys it. Code that can run an event loop, such as an editor
    // call, therefore has to check a QPointer before using the window again.
    setAttribute(Qt::WA_DeleteOnClose);
    QueryOptions = 0;
    FormTitle = QStringLiteral("基本信息");
    setWindowTitle(FormTitle);
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    // The server call in loadRows says what to list; the rows themselves arrive when this dataset
    // is opened through the provider named here.
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");

    // The field is taken by reference so that the helper can set the member itself. Added items
    // start hidden, and SetupKind shows those the kind has, finding them by object name.
    auto add = [this](TTBItem*& field, const char* name, const QString& caption, const QKeySequence& key = {}) {
        field = TBToolbar1->AddItem(new TTBItem(this, QString::fromLatin1(name), caption, key));
        field->setVisible(false);
    };
    add(tbCopyAdd, "tbCopyAdd", QStringLiteral("复制"), QKeySequence(Qt::ALT | Qt::Key_C));
    add(tbBarCode, "tbBarCode", QStringLiteral("条码"));
    add(tbBatchDiscount, "tbBatchDiscount", QStringLiteral("批量"));
    tbBatchDiscount->SetHint(QStringLiteral("批量修改指定分类下所有商品折扣"));
    add(tbBusiness, "tbBusiness", QStringLiteral("营业执照"));
    add(tbDevolve, "tbDevolve", QStringLiteral("转出"));
    tbDevolve->SetHint(QStringLiteral("将当前客户转给他人"));
    tbAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    tbDel->setShortcut(QKeySequence(Qt::Key_Delete));
    tbClass->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
    // The base toolbar's items get this window's meaning here: tbCommit stops or re-enables a
    // record, tbBalance merges, tbConversion imports, tbSave stores the row order and tbSmall
    // sends messages. Read the handlers with these captions in mind, not the field names.
    tbCommit->setText(QStringLiteral("停用"));
    tbBalance->setText(QStringLiteral("合并"));
    tbConversion->setText(QStringLiteral("导入"));
    tbSave->setText(QStringLiteral("保存"));
    tbSave->SetHint(QStringLiteral("保存顺序"));
    tbSmall->setText(QStringLiteral("群发"));

    sbDataFind = new QToolButton(pnlTitle);
    sbDataFind->setObjectName(QStringLiteral("sbDataFind"));
    sbDataFind->setText(QStringLiteral("搜索"));
    btnBatchCreate = new QToolButton(pnlTitle);
    btnBatchCreate->setObjectName(QStringLiteral("btnBatchCreate"));
    btnBatchCreate->setText(QStringLiteral("批量生成"));
    btnBatchCreate->setVisible(false);
    if (auto* l = pnlTitle->layout()) {
        l->addWidget(sbDataFind);
        l->addWidget(btnBatchCreate);
    }

    PopupMouseRight = new QMenu(this);
    PopupMouseRight->setObjectName(QStringLiteral("PopupMouseRight"));
    // A menu entry triggers the toolbar action instead of calling its handler, so both ways run
    // the same code, and Qt ignores the trigger while the toolbar action is disabled.
    auto pop = [this](QAction*& a, const char* name, const QString& caption, QAction* item) {
        a = PopupMouseRight->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (item)
            connect(a, &QAction::triggered, item, &QAction::trigger);
    };
    pop(nRightAdd, "nRightAdd", QStringLiteral("增加"), tbAdd);
    pop(nRightCopyAdd, "nRightCopyAdd", QStringLiteral("复制"), tbCopyAdd);
    pop(nRightEdit, "nRightEdit", QStringLiteral("修改"), tbEdit);
    pop(nRightDel, "nRightDel", QStringLiteral("删除"), tbDel);
    pop(nRightClass, "nRightClass", QStringLiteral("分类"), tbClass);
    pop(nRightCut, "nRightCut", QStringLiteral("剪切"), tbCut);
    pop(nRightPaste, "nRightPaste", QStringLiteral("粘贴"), tbPaste);
    PopupMouseRight->addSeparator();
    // Going up has no toolbar item to forward to, so the entry gets no target here and is
    // connected on its own below.
    pop(nRightReturn, "nRightReturn", QStringLiteral("返回上级"), nullptr);
    connect(nRightReturn, &QAction::triggered, this, [this] { GoUp(); });

    // This window runs its own steps for the items the base wires to its own.
    disconnect(tbList, &QAction::triggered, this, nullptr);
    // A null slot drops every connection from the signal to this window. The disconnects therefore
    // have to stand before the matching connects, or they would remove the new handlers too.
    disconnect(TimerTree, &QTimer::timeout, this, nullptr);
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    connect(TimerTree, &QTimer::timeout, this, [this] { TimerTreeTimer(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    // Goes through the action rather than the handler, so the button does nothing while tbQuery is
    // disabled.
    connect(sbDataFind, &QToolButton::clicked, this, [this] { tbQuery->trigger(); });
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbCopyAdd, &QAction::triggered, this, [this] { tbCopyAddClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    connect(tbClass, &QAction::triggered, this, [this] { tbClassClick(); });
    connect(tbCommit, &QAction::triggered, this, [this] { tbCommitClick(); });
    connect(tbCut, &QAction::triggered, this, [this] { tbCutClick(); });
    connect(tbPaste, &QAction::triggered, this, [this] { tbPasteClick(); });
    connect(tbBalance, &QAction::triggered, this, [this] { tbBalanceClick(); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    connect(tbConversion, &QAction::triggered, this, [this] { tbConversionClick(); });
    connect(tbCopy, &QAction::triggered, this, [this] { tbCopyClick(); });
    connect(tbDevolve, &QAction::triggered, this, [this] { tbDevolveClick(); });
    connect(tbBarCode, &QAction::triggered, this, [this] { tbBarCodeClick(); });
    connect(tbBatchDiscount, &QAction::triggered, this, [this] { tbBatchDiscountClick(); });
    connect(tbBusiness, &QAction::triggered, this, [this] { tbBusinessClick(); });
    disconnect(tbSmall, &QAction::triggered, this, nullptr);
    connect(tbSmall, &QAction::triggered, this, [this] {
        if (ShowSmsSendForGridProc)
            ShowSmsSendForGridProc(MainGrid);
        else
            notAvailable(QStringLiteral("短信群发"));
    });
    connect(btnBatchCreate, &QToolButton::clicked, this, [this] { btnBatchCreateClick(); });

    // Rows can be marked (Ctrl/Shift + click) for delete, labels and the other commands on several
    // records.
    MainGrid->SetOptions(MainGrid->Options() | goRowMoving | goMoreRowSelect);
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) { keyDown(Key); };
    // Enter arriving as a character is sent through keyDown like the key code, then replaced by a
    // null character.
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (Key == QLatin1Char('\r')) {
            int k = Qt::Key_Return;
            keyDown(k);
            Key = QChar();
        }
    };
    // A double-click below the last record means add; on a record it means the same as Enter,
    // which enters a class or edits a plain record.
    MainGrid->OnDblClick = [this] {
        if (!RowFilled(MainGrid->Row()))
            tbAdd->trigger();
        else
            GoDown();
    };
    MainGrid->OnSelectCell = [this](int, int ARow, bool&) {
        // Queued so that the work runs after the grid has finished changing its current row, since
        // loading buttons and paths inside the grid's own handler would still see the old one. The
        // row is copied into the call, and Qt drops the call if the window goes first.
        QMetaObject::invokeMethod(this, [this, ARow] { MainGridSelectCell(ARow); }, Qt::QueuedConnection);
    };
    MainGrid->OnRowMoved = [this](int, int) { MainGridRowMoved(); };
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::RightButton)
            PopupMouseRight->popup(QCursor::pos());
    };
    // Dragging a record onto the class tree moves it there.
    MainGrid->viewport()->installEventFilter(this);
    TreeView->viewport()->setAcceptDrops(true);
    // Mouse and drag events of a scrolling widget reach its viewport, so the filter is installed
    // there and not on the tree or grid itself.
    TreeView->viewport()->installEventFilter(this);
    FormCreate();
}

bool TfrmBasicInfo::eventFilter(QObject* Watched, QEvent* e)
{
    // A private format keeps drags from elsewhere off the tree. The id stored under it only marks
    // the drag as ours; DropOnTree reads the record from the current grid row.
    static const QString mime = QStringLiteral("application/x-merx-basicinfo-row");
    if (Watched == MainGrid->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            const auto cell = MainGrid->MouseCoord(int(m->position().x()), int(m->position().y()));
            // A drag may start only from a press of the left button on a record cell: X 0 is the
            // number column and Y 0 the caption row. The point (-1, -1) stands for no drag
            // pending.
            m_dragFrom = m->button() == Qt::LeftButton && cell.X > 0 && cell.Y > 0 ? m->position().toPoint() : QPoint(-1, -1);
        } else if (e->type() == QEvent::MouseMove && m_dragFrom.x() >= 0) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The button must still be down and the pointer must have moved Qt's drag distance, so
            // a slightly shaky click stays a click.
            if ((m->buttons() & Qt::LeftButton)
                && (m->position().toPoint() - m_dragFrom).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before exec, which runs its own event loop, so one press cannot start a
                // second drag.
                m_dragFrom = QPoint(-1, -1);
                const QString id = Link(3, MainGrid->Row());
                if (!id.isEmpty() && TreeView->isVisible()) {
                    auto* drag = new QDrag(this);
                    auto* data = new QMimeData;
                    // The drag takes ownership of the mime data.
                    data->setData(mime, id.toUtf8());
                    drag->setMimeData(data);
                    // Blocks until the drop is over. DropOnTree runs inside this call, so the grid
                    // may already show new rows when it returns.
                    drag->exec(Qt::MoveAction);
                    return true;
                }
            }
        }
        // Letting the event go on keeps the grid's own selection and row moving alive.
        return false;
    }
    if (Watched == TreeView->viewport()) {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            // Enter and move events are both derived from QDropEvent, which makes this one cast
            // valid for the two. Only a position over a node is accepted, because empty tree space
            // names no class.
            auto* d = static_cast<QDropEvent*>(e);
            if (d->mimeData()->hasFormat(mime) && TreeView->itemAt(d->position().toPoint()))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            QTreeWidgetItem* target = TreeView->itemAt(d->position().toPoint());
            if (d->mimeData()->hasFormat(mime) && target) {
                d->acceptProposedAction();
                DropOnTree(target);
            }
            // Reported as handled even when nothing was moved, so the tree widget does not apply
            // its own drop handling.
            return true;
        }
    }
    return TfrmBaseQueryForm::eventFilter(Watched, e);
}

// Reads the hidden companion row: 0 list number, 1 child count, 2 level, 3 SelfID, 4 ParentID, 5
// AllotRow, 6 the deletion mark. The caption row and rows out of range give an empty text, so
// callers may pass the current row unchecked and test the result for emptiness.
QString TfrmBasicInfo::Link(int Col, int Row) const
{
    if (!MainGrid->LinkGrid() || Row < 1 || Row >= MainGrid->RowCount())
        return QString();
    return MainGrid->LinkGrid()->Cells(Col, Row);
}

// Decided from the text in the number column, not from the link grid. Code that rewrites column 0
// has to keep the class marking made by RowNumberText, as MainGridRowMoved does.
bool TfrmBasicInfo::RowIsClass(int Row) const
{
    return IsClassRowText(MainGrid->Cells(0, Row));
}

QString TfrmBasicInfo::Table() const
{
    return TableOfKind(Kind);
}

void TfrmBasicInfo::setItemVisible(QAction* Item, bool Visible)
{
    Item->setVisible(Visible);
}

bool TfrmBasicInfo::Open(int AModule, QChar AKind, const QString& ARootID, int AClientType)
{
    // The order matters: SetupKind reads Kind and RootID, ApplyRights hides some of what SetupKind
    // showed, and the saved layout needs the columns to exist. False means that BeginView has
    // already queued the closing of the window.
    Module = AModule;
    ModuleID = AModule;
    ClientType = AClientType;
    Kind = AKind;
    // 00000 stands for the top of the class tree; fillRows applies its id filter only for another
    // root.
    RootID = ARootID.isEmpty() ? QStringLiteral("00000") : ARootID;
    CurrentClassID = RootID;
    SetupKind();
    ApplyRights();
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, GetCaptionKey());
    // Lets pending painting and input run before the load, which blocks.
    QCoreApplication::processEvents();
    return BeginView();
}

void TfrmBasicInfo::SetupKind()
{
    // Merge and search belong to the kind shown before, so an old source record or search text
    // must not carry over into the new list.
    MergeArmed = false;
    MergeSourceID.clear();
    MergeSourceName.clear();
    SearchTexts.fill(QString());
    SearchMode = false;
    const QString life = QStringLiteral("保质期");
    for (QAction* a : TBToolbar1->Items())
        if (auto* item = qobject_cast<TTBItem*>(a)) {
            // The standard items named here keep the visibility the base gave them. The others are
            // decided by KindShowsItem for this kind and root.
            const QString n = item->objectName();
            if (n == QLatin1String("tbExit") || n == QLatin1String("tbPrint") || n == QLatin1String("tbExport")
                || n == QLatin1String("tbFind") || n == QLatin1String("tbFiltrate") || n == QLatin1String("tbSetup")
                || n == QLatin1String("tbHelp"))
                continue;
            item->setVisible(KindShowsItem(Kind, n, RootID));
        }
    btnBatchCreate->setVisible(KindShowsItem(Kind, QStringLiteral("btnBatchCreate"), RootID));
    // Nothing has been cut yet; tbCutClick enables this once it has collected records.
    tbPaste->setEnabled(false);
    tbMemo->setVisible(false);

    const QStringList caps = ColumnCaptions(Kind, PosName, life);
    MainGrid->SetColCount(int(caps.size()));
    MainGrid->SetRowCount(GridRowCount(0));
    for (int c = 0; c < caps.size(); ++c)
        MainGrid->SetCells(c, 0, caps.at(c));
    if (TStringExGridCore* link = MainGrid->LinkGrid()) {
        // Seven columns: fillRows writes the first six, and the last holds the marks OpenEditor
        // sets while deleting.
        link->SetColCount(7);
        link->SetRowCount(MainGrid->RowCount());
        link->SetCells(0, 0, QStringLiteral("对应行号"));
        if (Kind == QLatin1Char('P'))
            link->SetCells(3, 0, QStringLiteral("id号"));
    }
    // Without item 50 the last three preset prices are system columns: hidden by id, and kept
    // hidden by every saved layout.
    if (Kind == QLatin1Char('P') && !GetSysConfig(50))
        for (int id : {23, 24, 25})
            if (const int pos = MainGrid->IndexOfColID(id); pos >= 0) {
                // pos is the column's present place, looked up from its id, since the two can
                // differ. An id that is not found is skipped.
                MainGrid->GridCols()->Items(pos)->IsSystemID = true;
                MainGrid->HideColumn(pos);
            }
    const QString caption = CaptionOfKind(Kind, PosName);
    lblCaption->setText(caption);
    setWindowTitle(caption);
    FormTitle = caption;
    // Has to follow the loop above, which settles whether this kind has tbQuery at all.
    sbDataFind->setVisible(tbQuery->isVisible());
    WriteWorkLog(caption, QStringLiteral("打开"), DataModule1 ? DataModule1->OperatorName + QStringLiteral("打开") + caption : caption);
}

// This only hides and never shows, so it can run again after each change of row or mode. To bring
// an item back, SetupKind has to run first and this after it.
void TfrmBasicInfo::ApplyRights()
{
    auto hide = [](std::initializer_list<QAction*> items) {
        for (QAction* a : items)
            a->setVisible(false);
    };
    // The groups overlap on purpose: each condition stands alone, and an item hidden by one stays
    // hidden whatever the later ones say.
    if (storeRole())
        hide({tbAdd, tbCopyAdd, tbEdit, tbDel, tbClass, tbCut, tbPaste, tbConversion, tbBalance, tbCommit, tbBatchDiscount});
    if (!CheckRight(Module, 2, false))
        hide({tbAdd, tbCopyAdd, tbClass, tbCut, tbPaste, tbCopy, tbDevolve, tbBalance, tbCommit});
    if (!CheckRight(Module, 3, false))
        hide({tbEdit, tbDel, tbBalance, tbCommit});
    if (Kind == QLatin1Char('A'))
        hide({tbBalance, tbCommit});
    // The query-only mode changes nothing; the franchise mode no branch company.
    if (RunMode == QLatin1Char('c') || (RunMode == QLatin1Char('j') && Kind == QLatin1Char('G')))
        hide({tbAdd, tbCopyAdd, tbEdit, tbDel, tbClass, tbCut, tbPaste, tbConversion, tbBalance, tbCommit});
    // Handled apart from the lists above because it is a tool button, not an action.
    if (storeRole() || !CheckRight(Module, 2, false))
        btnBatchCreate->setVisible(false);
}

bool TfrmBasicInfo::BeginView()
{
    // Used for the first view and again after positions were created in bulk. The cut list is
    // dropped because the list starts over at the root.
    TreeMode = true;
    CutList.clear();
    GridPosStack(MainGrid, QStringLiteral("INIT"));
    LoadClassTree(RootID, Kind, QString());
    // With item 137 set, customers-and-goods style lists of kind B or P begin with the search and
    // load nothing beforehand. Cancelling the search leaves an empty but open window, so the
    // answer is true either way.
    if ((Kind == QLatin1Char('B') || Kind == QLatin1Char('P')) && GetSysConfig(137)) {
        tbQueryClick();
        return true;
    }
    if (Reload()) {
        UpdateButtons(1);
        return true;
    }
    // The load failed. If adding is allowed, the operator is offered the editor for a first
    // record; kind O skips that and stays open empty.
    if (tbAdd->isEnabled() && tbAdd->isVisible()) {
        if (Kind == QLatin1Char('O'))
            return true;
        // Mode F creates below the root and needs no filled row. A saved record keeps the window
        // open.
        if (OpenEditor(QLatin1Char('F'), 0))
            return true;
    }
    // Queued so that Open and its caller return before the window, which deletes itself on close,
    // goes away.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
}

bool TfrmBasicInfo::loadRows()
{
    const QString op = ::GetOperatorID();
    // An empty filter lists the records without limiting them to an operator. Kind M is always
    // limited to the current one; for other kinds right 553 decides.
    const QString filter = (Kind != QLatin1Char('M') && CheckRight(553, 1, false)) ? QString() : op;
    // Closed before the call, so a failure leaves no old rows behind in the dataset.
    BasicDataSet->Close();
    int result = -1;
    bool called = false;
    if (DataModule1) {
        if (SearchMode) {
            // A search sends the eight texts in place of a class, so CurrentClassID plays no part
            // in it and remains as it was for the way back.
            const auto& t = SearchTexts;
            called = DataModule1->TryCall(disp::SearchBasicTable, op, ::GetCompanyID(), kindText(Kind), t[0], t[1], t[2], t[3],
                                          t[4], t[5], t[6], t[7], QString(), Var(result));
        } else {
            called = DataModule1->TryCall(disp::OpenBasicTable, op, ::GetCompanyID(), kindText(Kind), CurrentClassID, filter,
                                          Var(result));
        }
    }
    // The first test comes first on purpose: a call that did not get through never reaches
    // CheckResultCode with the placeholder -1.
    if (!called || !CheckResultCode(result))
        return false;
    // The rows are fetched over the connection that made the call above, and only after it
    // succeeded.
    BasicDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(BasicDataSet);
}

// Texts for both grids are first built in memory while the dataset is walked once, then moved in
// row by row after the final row count is known.
void TfrmBasicInfo::fillRows()
{
    int n = 0;
    TStringExGridCore* link = MainGrid->LinkGrid();
    const int cols = MainGrid->ColCount();
    std::vector<std::vector<QString>> rows;
    std::vector<std::vector<QString>> links;
    // Fields by name, looked up once per load rather than once per cell. The columns ask by
    // texts they keep, so a field is found again by where its name's text lies; each entry holds
    // its text, so no other text can come to lie there while it is remembered.
    struct Known
    {
        QString name;
        TField* field;
    };
    QHash<const QChar*, Known> byText;
    QHash<QString, TField*> byName;
    const TFieldReader field = [this, &byText, &byName](const QString& name) -> QVariant {
        // The length is compared too, because a shorter name can begin at the same address as a
        // longer one.
        const auto known = byText.constFind(name.constData());
        if (known != byText.constEnd() && known->name.size() == name.size())
            return known->field ? known->field->Value() : QVariant();
        auto it = byName.constFind(name);
        // A field the dataset lacks is remembered as null, so the failed lookup is not repeated
        // for each row, and its cells get an empty value.
        if (it == byName.constEnd())
            it = byName.insert(name, BasicDataSet->FindField(name));
        // The limit stops the table from growing without end if names are built anew each time,
        // each at its own address. Such names still go through byName.
        if (byText.size() < 256 && !name.isNull())
            byText.insert(name.constData(), {name, *it});
        return *it ? (*it)->Value() : QVariant();
    };
    rows.reserve(size_t(BasicDataSet->RecordCount()));
    links.reserve(size_t(BasicDataSet->RecordCount()));
    for (BasicDataSet->First(); !BasicDataSet->Eof(); BasicDataSet->Next()) {
        const QString self = BasicDataSet->FieldByName(QStringLiteral("SelfID"))->AsString();
        // An id begins with the ids of the classes above it, so this prefix test keeps just the
        // branch below the root. For root 00001, the id 0000100002 stays and 0000200001 is
        // dropped.
        if (RootID != QLatin1String("00000") && !self.startsWith(RootID))
            continue;
        // Counted after the filter, so row numbers have no gaps even when records were skipped.
        ++n;
        const int nodeSum = field(QStringLiteral("NodeSum")).toInt();
        auto cells = std::vector<QString>(size_t(cols));
        cells[0] = RowNumberText(n, nodeSum);
        for (int c = 1; c < cols; ++c)
            cells[size_t(c)] = CellText(Kind, c, field);
        rows.push_back(std::move(cells));
        // The order of these six values defines the column numbers passed to Link throughout the
        // window. Insert or move one, and those numbers have to change with it.
        links.push_back({QString::number(n), QString::number(nodeSum), field(QStringLiteral("NodeIndex")).toString(), self,
                         field(QStringLiteral("ParentID")).toString(), field(QStringLiteral("AllotRow")).toString()});
    }
    MainGrid->SetRowCount(GridRowCount(n));
    if (link)
        link->SetRowCount(MainGrid->RowCount());
    // The grid was emptied before the load: each row is written whole.
    for (int r = 0; r < n; ++r) {
        // Index 0 of the vectors goes to grid row 1, since row 0 holds the captions.
        MainGrid->SetRowTexts(r + 1, std::move(rows[size_t(r)]));
        if (link)
            link->SetRowTexts(r + 1, std::move(links[size_t(r)]));
    }
    // Prices and balances the operator may not see.
    if (Kind == QLatin1Char('P')) {
        // Masking follows the fill because it works on the cells already written. The numbers are
        // column positions from ColumnCaptions and have to be kept in step with it.
        if (!CheckRight(521, 1, false))
            for (int c : {19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30})
                MaskGridColumn(*MainGrid, c, 1);
        if (!CheckRight(529, 1, false))
            MaskGridColumn(*MainGrid, 26, 1);
    } else if (Kind == QLatin1Char('B')) {
        if (!CheckRight(470, 1, false))
            for (int c : {16, 18})
                MaskGridColumn(*MainGrid, c, 1);
        if (!CheckRight(471, 1, false))
            for (int c : {17, 19})
                MaskGridColumn(*MainGrid, c, 1);
    }
}

// Returns false when the rows could not be loaded, and by then both grids have been emptied.
// Callers react in their own way: restore the class, step up to the parent, or close the window.
bool TfrmBasicInfo::Reload()
{
    WaitCursor wait;
    // A list of every ware writes millions of cells: the grids repaint once, at the end.
    TStringExGridCore* held = MainGrid->LinkGrid();
    // Each hold is paired with a release in the struct below. The link grid is remembered in held
    // so that the same object is released later.
    MainGrid->HoldRepaints();
    if (held)
        held->HoldRepaints();
    // The destructor does the releasing so that the early return after a failed load cannot leave
    // the grids frozen.
    struct Release
    {
        TStringExGridCore* main;
        TStringExGridCore* link;
        ~Release()
        {
            if (link)
                link->ReleaseRepaints();
            main->ReleaseRepaints();
        }
    } release{MainGrid, held};
    MainGrid->ClearData();   // the link grid's rows as well
    // Marks of the rows just cleared would mark other records once the new rows are in: only the
    // current row stays marked, as after a plain click.
    for (int r = MainGrid->FixedRows(); r < MainGrid->RowCount(); ++r)
        MainGrid->SetRowSelected(r, r == MainGrid->Row());
    // Besides reporting failure, both grids are cut back to the size of an empty list, so no blank
    // rows of the former one remain.
    if (!loadRows()) {
        LoadedCount = 0;
        MainGrid->SetRowCount(GridRowCount(0));
        if (TStringExGridCore* link = MainGrid->LinkGrid())
            link->SetRowCount(MainGrid->RowCount());
        return false;
    }
    // Counts what the server sent, before fillRows leaves out rows outside the root.
    LoadedCount = BasicDataSet->RecordCount();
    fillRows();
    // The first page's names, dates and codes are shown whole.
    MainGrid->WidenColumnsToCells(MainGrid->FixedRows(), MainGrid->FixedRows() + 40);
    return true;
}

// ---------------------------------------------------------------- modes and navigation

void TfrmBasicInfo::tbListClick()
{
    // Switches between one class with the tree and a flat list without it. Leaving search mode
    // first is needed, or Reload would repeat the search instead of using the class id.
    SearchMode = false;
    const std::array<QAction*, 6> classItems{tbClass, tbCut, tbPaste, tbSave, tbConversion, tbTree};
    if (TreeMode) {
        SavedClassID = CurrentClassID;
        // An empty class id asks for the flat list; the class left behind waits in SavedClassID.
        CurrentClassID.clear();
        if (Reload()) {
            if (!NoBaseTree)
                TreeView->setVisible(false);
            // These commands need a class to work in, which the flat list does not have.
            for (QAction* a : classItems)
                a->setEnabled(false);
            tbList->setText(QStringLiteral("标准"));
            TreeMode = false;
        } else {
            // After a failed load the mode, caption and class id remain those of the tree view.
            CurrentClassID = SavedClassID;
        }
    } else {
        const QString before = CurrentClassID;
        // ShowRowPath updates SavedClassID with the parent of the row last selected in the flat
        // list, so the way back leads to that record's class and not necessarily to the one left.
        CurrentClassID = SavedClassID.isEmpty() ? RootID : SavedClassID;
        if (Reload()) {
            if (!NoBaseTree)
                TreeView->setVisible(true);
            for (QAction* a : classItems)
                a->setEnabled(true);
            // The loop has just enabled paste along with the rest; it should stay on only while
            // something is cut.
            tbPaste->setEnabled(!CutList.isEmpty());
            tbList->setText(QStringLiteral("列表"));
            TreeMode = true;
        } else {
            CurrentClassID = before;
        }
    }
    ApplyRights();
    UpdateButtons(MainGrid->Row());
}

void TfrmBasicInfo::TimerTreeTimer()
{
    // Stopped first so that one choice in the tree gives one load, even if the load takes longer
    // than the interval.
    TimerTree->stop();
    QTreeWidgetItem* n = TreeView->currentItem();
    // A hidden or empty tree, or a node without an id, leaves the list as it is; only the path
    // text is refreshed.
    if (!TreeView->isHidden() && TreeView->topLevelItemCount() > 0 && n && !NodeRec(n).SelfID.isEmpty()) {
        CurrentClassID = NodeRec(n).SelfID;
        SearchMode = false;
        Reload();
        UpdateButtons(MainGrid->Row());
    }
    lblStatus->setText(GetTreePath());
}

QString TfrmBasicInfo::treeNodeID() const
{
    QTreeWidgetItem* n = TreeView->currentItem();
    return n ? NodeRec(n).SelfID : QString();
}

int TfrmBasicInfo::treeNodeLevel() const
{
    // Counts the node itself and its ancestors: a top node gives 1, its child 2, and no current
    // node 0. UpdateButtons compares this with its depth limit.
    int level = 0;
    for (QTreeWidgetItem* n = TreeView->currentItem(); n; n = n->parent())
        ++level;
    return level;
}

void TfrmBasicInfo::selectTreeNode(const QString& ID)
{
    if (QTreeWidgetItem* n = FindTreeNode(ID, SelfField)) {
        // TreeReady is down only while code moves the selection, which sets it apart from a choice
        // by the operator. The former value is put back rather than true, as it may have been
        // false already.
        const bool ready = TreeReady;
        TreeReady = false;
        TreeView->setCurrentItem(n);
        TreeReady = ready;
    }
    lblStatus->setText(GetTreePath());
}

// One action with three outcomes: in the flat list the record is edited, in the tree view a plain
// record is edited with its parent class selected, and a class is entered.
void TfrmBasicInfo::GoDown()
{
    const int row = MainGrid->Row();
    if (!RowFilled(row))
        return;
    if (!TreeMode) {
        tbEditClick();
        return;
    }
    if (!RowIsClass(row)) {
        selectTreeNode(Link(4, row));
        tbEditClick();
        return;
    }
    selectTreeNode(Link(3, row));
    SearchMode = false;
    // Read before Reload, which rewrites the link grid and with it the id of the class being
    // entered.
    CurrentClassID = Link(3, row);
    // where the class was entered from: going up comes back to it
    PushGridPosition(MainGrid);
    if (Reload()) {
        UpdateButtons(1);
        MainGrid->SetRow(1);
    } else {
        // The load failed, so the position just pushed is taken off again; otherwise the next GoUp
        // would restore the wrong one.
        PopGridPosition(MainGrid);
    }
}

void TfrmBasicInfo::GoUp()
{
    if (!TreeMode)
        return;
    QString target;
    if (RowFilled(1)) {
        // With rows on show, the target is worked out from the first row's level, id and parent.
        // An empty result means the list is already at the root.
        target = ClassAbove(RootID, Link(2, 1).toInt(), Link(3, 1), Link(4, 1));
        if (target.isEmpty())
            return;
    } else {
        // A class without rows: its parent.
        if (CurrentClassID == RootID || CurrentClassID.isEmpty())
            return;
        target = ParentClassOf(CurrentClassID, RootID);
    }
    SearchMode = false;
    CurrentClassID = target;
    if (!Reload()) {
        close();
        return;
    }
    // Done after the load, because the saved position refers to rows of the class above, which are
    // only now in the grid.
    PopGridPosition(MainGrid);
    UpdateButtons(MainGrid->Row());
    selectTreeNode(target);
}

void TfrmBasicInfo::ShowRowPath(int Row)
{
    UpdateButtons(Row);
    // In the tree view the tree already shows where a row belongs. Only the flat list and search
    // results, whose rows can come from different classes, ask the server for the path.
    if ((TreeMode && !SearchMode) || !RowFilled(Row))
        return;
    QString path;
    int result = -1;
    if (DataModule1)
        DataModule1->TryCall(disp::GetClassPath, ::GetOperatorID(), ::GetCompanyID(), kindText(Kind), Link(3, Row), Var(path),
                             Var(result));
    // The starting value -1 also covers a missing data module, so the path falls back to the root
    // in that case as well.
    if (result != 0) {
        lblStatus->setText(QStringLiteral("分类路径：\\"));
        SavedClassID = RootID;
    } else {
        lblStatus->setText(QStringLiteral("分类路径：") + path);
        // Remembered so that tbListClick can return to this record's class.
        SavedClassID = Link(4, Row);
    }
}

// Sets what the row allows through the enabled state, while kind and rights work through
// visibility. The two are kept apart, and a command is usable only when both agree.
void TfrmBasicInfo::UpdateButtons(int Row)
{
    const auto enable = [](std::initializer_list<QAction*> items, bool on) {
        for (QAction* a : items)
            a->setEnabled(on);
    };
    // Returns before the row is looked at, so no row can enable anything again; the popup still
    // has to be brought in line.
    if (storeRole()) {
        enable({tbAdd, tbCopyAdd, tbEdit, tbDel, tbClass, tbBalance, tbCommit, tbBusiness}, false);
        mirrorPopup();
        return;
    }
    if (!RowFilled(Row)) {
        // An empty row offers only adding, since there is no record for the other commands.
        enable({tbEdit, tbDel, tbClass, tbBalance, tbCommit, tbBusiness}, false);
        tbAdd->setEnabled(true);
        tbCopyAdd->setEnabled(true);
    } else if (!RowIsClass(Row)) {
        enable({tbAdd, tbCopyAdd, tbEdit, tbDel, tbClass, tbCommit, tbBusiness}, true);
        // Stays off between arming a merge and choosing its target, so it cannot be armed twice.
        tbBalance->setEnabled(!MergeArmed);
        // The caption names what a click will do, not the present state: an empty status cell
        // offers 停用, a filled one 启用.
        tbCommit->setText(MainGrid->Cells(StatusColumn, Row).isEmpty() ? QStringLiteral("停用") : QStringLiteral("启用"));
    } else {
        enable({tbAdd, tbCopyAdd, tbEdit}, true);
        enable({tbDel, tbClass, tbBalance, tbCommit, tbBusiness}, false);
    }
    // From the fifth level down a record cannot be split further, and the flat list has no class
    // to put the result in.
    if (treeNodeLevel() >= 5 || !TreeMode)
        tbClass->setEnabled(false);
    ApplyRights();
    mirrorPopup();
}

void TfrmBasicInfo::mirrorPopup()
{
    // The menu entries are separate actions and do not follow the toolbar by themselves. Code that
    // enables or hides one of these items has to call this afterwards, as cut and paste do.
    const std::pair<QAction*, QAction*> pairs[] = {{nRightAdd, tbAdd},     {nRightCopyAdd, tbCopyAdd}, {nRightEdit, tbEdit},
                                                   {nRightDel, tbDel},     {nRightClass, tbClass},     {nRightCut, tbCut},
                                                   {nRightPaste, tbPaste}};
    for (const auto& [menu, item] : pairs) {
        menu->setEnabled(item->isEnabled());
        menu->setVisible(item->isVisible());
    }
}

void TfrmBasicInfo::keyDown(int& Key)
{
    // Setting Key to 0 tells the grid that the key was used. Keys not listed keep their value and
    // their usual effect.
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Key = 0;
        GoDown();
        break;
    case Qt::Key_Escape:
        Key = 0;
        GoUp();
        break;
    case Qt::Key_Insert:
        Key = 0;
        // Both states are tested because rights hide an item while the row only disables it.
        if (tbAdd->isVisible() && tbAdd->isEnabled())
            tbAdd->trigger();
        break;
    case Qt::Key_Delete:
        Key = 0;
        if (tbDel->isVisible() && tbDel->isEnabled())
            tbDel->trigger();
        break;
    default: break;
    }
}

void TfrmBasicInfo::tbQueryClick()
{
    if (!ShowBasicInfoSearchProc) {
        notAvailable(QStringLiteral("基本信息搜索"));
        return;
    }
    // The dialog works on a copy, so cancelling leaves the previous search intact.
    std::array<QString, 8> texts = SearchTexts;
    if (!ShowBasicInfoSearchProc(Kind, texts))
        return;
    SearchTexts = texts;
    SearchMode = true;
    Reload();
    // Results can lie in different classes, so the path of the current row is fetched as well as
    // its buttons being updated.
    ShowRowPath(MainGrid->Row());
}

// ---------------------------------------------------------------- record operations

bool TfrmBasicInfo::CheckRecordRight(const QString& Table, const QString& SelfID, int Operation, const QString& Refusal)
{
    // The operations used in this window are 1 for adding and classifying, 2 for editing and as
    // merge source, and 3 for deleting. The code starts at -1, which stands for an undecided right
    // if the server is not reached.
    int result = -1;
    if (DataModule1)
        DataModule1->TryCall(disp::CheckBasicRight, ::GetOperatorID(), ::GetCompanyID(), Table, SelfID, Operation, Var(result));
    if (!RecordRightRefused(result))
        return true;
    // A right the server did not decide is refused as well, and the message says which.
    ShowMsg(QStringLiteral("提示信息"),
            result == 0 ? Refusal : Refusal + QStringLiteral("\r\n（服务器未能检查该信息的权限。）"), QStringLiteral("myok"));
    return false;
}

// The modes are F for a first record below the root, A add, M edit, R view, S split into a class
// and D delete. Returns true when something was saved, viewed with success or deleted, and false
// for a refusal or a cancelled editor.
bool TfrmBasicInfo::OpenEditor(QChar Mode, int CopyFlag)
{
    int current = MainGrid->Row();
    int listPos = RowFilled(current) ? Link(0, current).toInt() : 1;
    // The store client may only look: creating, splitting and deleting are refused, and an edit is
    // turned into a view before the editor sees the mode.
    if (RunMode == QLatin1Char('m')) {
        if (QStringLiteral("ASDF").contains(Mode)) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("门店客户端不能增加或修改基本信息！"), QStringLiteral("myok"), QStringLiteral("info"));
            return false;
        }
        if (Mode == QLatin1Char('M'))
            Mode = QLatin1Char('R');
    }
    TBasicEditorCall call;
    call.Kind = Kind;
    call.ClientType = ClientType;
    // The editor can run an event loop in which this window is closed and deleted, and it may hold
    // the refresh function longer than this call lasts. The guarded pointer turns null in that
    // case.
    QPointer<TfrmBasicInfo> self(this);
    // Whether the editor handed its row back; an editor that does not (the small kinds' one)
    // leaves the list to be read again, or a record added to an empty list would not show.
    auto handedBack = std::make_shared<bool>(false);
    call.Refresh = [self, handedBack](QChar m, const TRowValueProc& v) {
        *handedBack = true;
        if (self)
            self->RefreshRow(m, v);
    };
    // The list is read again only if the editor did not deliver its row. The current row is noted
    // before Reload and clamped after it, as the new list may be shorter.
    auto readAgainUnlessHandedBack = [&] {
        if (*handedBack || !self)
            return;
        const int row = MainGrid->Row();
        if (Reload()) {
            MainGrid->SetRow(std::clamp(row, 1, MainGrid->RowCount() - 1));
            UpdateButtons(MainGrid->Row());
        }
    };
    // Finished before the row checks below, because an empty list has no row to refer to.
    if (Mode == QLatin1Char('F')) {
        call.RecordID = RootID;
        call.Mode = Mode;
        const bool saved = OpenBasicEditor(call);
        if (saved)
            readAgainUnlessHandedBack();
        return saved;
    }
    bool prepared = true;
    if (!RowFilled(current)) {
        // Adding from a blank row uses the first record as its reference, and copying is switched
        // off because no source record was chosen.
        if (Mode == QLatin1Char('A')) {
            current = 1;
            CopyFlag = 0;
            listPos = 1;
        } else
            prepared = false;
    }
    if (prepared && !RowFilled(1))
        prepared = false;
    if (!prepared) {
        // With no records at all, adding becomes mode F. That mode returned further up, so this
        // goes only one level deep.
        if (Mode == QLatin1Char('A'))
            OpenEditor(QLatin1Char('F'), 1);
        return false;
    }
    // Level, child count and ids are copied now because the editor's refresh or a reload can
    // change the link grid under this call.
    const int level = Link(2, current).toInt();
    const int children = Link(1, current).toInt();
    const QString self0 = Link(3, current), parent = Link(4, current);
    const QString table = Table();
    bool ok = false;
    switch (Mode.unicode()) {
    case 'A': {
        // The right is asked for the parent, since the new record will belong to that class rather
        // than to the selected row.
        if (!CheckRecordRight(table, parent, 1, QStringLiteral("系统使用了基本信息权限管理，你没有增加该信息的权限！")))
            return false;
        QString ref = self0;
        int pos = listPos;
        call.CopyFlag = CopyFlag;
        call.Mode = Mode;
        // The editor opens again after each save with the record just saved as its reference, and
        // the loop ends when it answers false. One save is enough for ok to stay true.
        while (true) {
            call.RecordID = ref;
            call.ListPos = pos;
            call.NewID.clear();
            if (!OpenBasicEditor(call))
                break;
            ok = true;
            ref = call.NewID;
            // The position advances with each record, for instance 3, 4, 5; a 0 is left at 0.
            if (pos != 0)
                ++pos;
        }
        break;
    }
    case 'M':
    case 'R':
        if (!CheckRecordRight(table, self0, 2, QStringLiteral("系统使用了基本信息权限管理，你没有修改该信息的权限！")))
            return false;
        call.RecordID = self0;
        call.CopyFlag = 1;
        call.Mode = Mode;
        ok = OpenBasicEditor(call);
        break;
    case 'S': {
        // Only a plain record above the depth limit can become a class; one that has children
        // already is one.
        if (level > 4 || children > 0)
            return false;
        if (!CheckRecordRight(table, self0, 1, QStringLiteral("系统使用了基本信息权限管理，你没有分类该信息的权限！")))
            return false;
        // The server turns the record into a class first, and the editor is opened on it only
        // after that has succeeded.
        const int r = resultOf(disp::ClassifyBasicRecord, ::GetOperatorID(), ::GetCompanyID(), kindText(Kind), self0);
        if (!CheckResultCode(r))
            return false;
        call.RecordID = self0;
        call.CopyFlag = 1;
        call.Mode = Mode;
        if (!OpenBasicEditor(call))
            return false;
        // The list moves into the new class. Returning here skips the code below, which would put
        // the cursor back on a row of the former list.
        CurrentClassID = self0;
        if (!Reload())
            close();
        return true;
    }
    case 'D': {
        // A list opened on its own branch of kind A has to keep one record, so deleting the only
        // one loaded is refused before the question is asked.
        if (Kind == QLatin1Char('A') && RootID != QLatin1String("00000") && LoadedCount == 1) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("该基础信息必须保留至少一行，请先增加一行再作删除！"), QStringLiteral("myok"),
                    QStringLiteral("info"));
            return false;
        }
        if (ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据删除后不能恢复，请确认删除！"), QStringLiteral("myokcancel"))
            != QLatin1String("myok"))
            return false;
        if (!CheckRecordRight(table, self0, 3, QStringLiteral("系统使用了基本信息权限管理，你没有删除该信息的权限！")))
            return false;
        TStringExGridCore* link = MainGrid->LinkGrid();
        // The choice is fixed in the link grid before the first deletion, as deleting rows can
        // alter the marks on screen. The current row is included even when it is not marked.
        for (int r = MainGrid->RowCount() - 1; r >= 1; --r)
            link->SetCells(6, r, (MainGrid->GetRowSelected(r) || r == current) ? QStringLiteral("True") : QStringLiteral("False"));
        // Runs from the bottom up so that removing a row does not renumber those still to come.
        for (int r = MainGrid->RowCount() - 1; r >= 1; --r) {
            // Classes are passed over, so a marked class keeps its records.
            if (link->Cells(6, r) != QLatin1String("True") || !RowFilled(r) || RowIsClass(r))
                continue;
            // The name is read before the deletion, because the log entry further down still needs
            // it.
            const QString id = Link(3, r), name = fieldText(id, QStringLiteral("LongName"));
            const int res = resultOf(disp::DeleteBasicRecord, ::GetOperatorID(), ::GetCompanyID(), id, table);
            // The first refusal ends the run. Rows already deleted stay deleted and are gone from
            // the grid.
            if (res < 0) {
                QString text = DeleteResultText(Kind, res);
                if (text.isEmpty())
                    text = QStringLiteral("删除失败（代码 %1）！").arg(res);
                ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
                return false;
            }
            WriteWorkLog(windowTitle(), tbDel->text(),
                         (DataModule1 ? DataModule1->OperatorName : QString()) + tbDel->text() + QStringLiteral("[") + name + QStringLiteral("]"));
            MainGrid->DeleteRow(r);
            // A deleted row above the current one shifts it up: with current 5 and row 3 removed,
            // the same record is now at 4.
            if (current > r)
                --current;
        }
        ok = true;
        break;
    }
    default: return false;
    }
    if (!ok)
        return false;
    if (Mode == QLatin1Char('A') || Mode == QLatin1Char('M'))
        readAgainUnlessHandedBack();
    // After a deletion that leaves the class empty, or always when UpAfterDelete is set, the list
    // goes to the class above. At the root, UpAfterDelete has no effect.
    if (!RowFilled(1) || (Mode == QLatin1Char('D') && UpAfterDelete && CurrentClassID != RootID)) {
        if (Mode == QLatin1Char('D')) {
            CurrentClassID = ParentClassOf(CurrentClassID, RootID);
            SearchMode = false;
            if (!Reload()) {
                close();
                return true;
            }
            UpdateButtons(1);
        } else {
            close();
            return true;
        }
    }
    if (Mode == QLatin1Char('A') || Mode == QLatin1Char('M') || Mode == QLatin1Char('D')) {
        // The remembered row may lie past the end after deletions, so it is kept between 1 and the
        // last grid row.
        MainGrid->SetRow(std::clamp(current, 1, MainGrid->RowCount() - 1));
        UpdateButtons(MainGrid->Row());
    }
    return true;
}

QString TfrmBasicInfo::fieldText(const QString& SelfID, const QString& Field)
{
    // Locate moves the dataset's current record, so code that walks the dataset cannot call this
    // midway. A closed set, an unknown id and a missing field each give an empty text.
    if (BasicDataSet->Active() && BasicDataSet->Locate(QStringLiteral("SelfID"), SelfID))
        if (TField* f = BasicDataSet->FindField(Field))
            return f->AsString();
    return QString();
}

// Writes the editor's values straight into the grids. The first argument of RowValue selects the
// target, 1 for the link grid and 0 for the visible one, and a false answer leaves that cell as it
// was.
void TfrmBasicInfo::RefreshRow(QChar Mode, const TRowValueProc& RowValue)
{
    if (!QStringLiteral("AFM").contains(Mode) || !RowValue)
        return;
    TStringExGridCore* link = MainGrid->LinkGrid();
    int row = MainGrid->Row();
    if (Mode != QLatin1Char('M')) {
        // A new record goes into the first unfilled row, whatever row was current.
        row = 1;
        while (row < MainGrid->RowCount() && RowFilled(row))
            ++row;
        // Keeps a blank row below the new one. With 5 grid rows and 3 records, the new record
        // takes row 4 and the count grows to 6.
        if (row >= MainGrid->RowCount() - 1) {
            MainGrid->SetRowCount(row + 2);
            link->SetRowCount(MainGrid->RowCount());
        }
        MainGrid->SetCells(0, row, QString::number(row));
        link->SetCells(0, row, QString::number(row));
        // The ids go in along with the visible cells, since edit, delete and the tree commands
        // find the record through them.
        for (int c = 1; c < link->ColCount(); ++c) {
            QString t;
            if (RowValue(1, c, t))
                link->SetCells(c, row, t);
        }
    }
    for (int c = 1; c < MainGrid->ColCount(); ++c) {
        QString t;
        if (RowValue(0, c, t))
            MainGrid->SetCells(c, row, t);
    }
    // The saved record's row is filled now: its buttons (修改, 删除, 分类) follow it at once.
    UpdateButtons(MainGrid->Row());
}

void TfrmBasicInfo::tbAddClick()
{
    TfrmBaseQueryForm::tbAddClick();
    OpenEditor(QLatin1Char('A'), 0);
}

void TfrmBasicInfo::tbCopyAddClick()
{
    // The flag 1 hands the current record to the editor as a source to copy; plain adding passes
    // 0.
    OpenEditor(QLatin1Char('A'), 1);
}

void TfrmBasicInfo::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    // Without right 3 the same record opens for viewing, so Enter and double-click still work for
    // an operator who may not edit.
    OpenEditor(RunMode != QLatin1Char('m') && CheckRight(Module, 3, false) ? QLatin1Char('M') : QLatin1Char('R'), 1);
}

void TfrmBasicInfo::tbDelClick()
{
    OpenEditor(QLatin1Char('D'), 1);
    // Done whatever the outcome, because some of the marked records may have been deleted before
    // one was refused.
    LoadClassTree(RootID, Kind, CurrentClassID);
}

void TfrmBasicInfo::tbClassClick()
{
    TfrmBaseQueryForm::tbClassClick();
    if (OpenEditor(QLatin1Char('S'), 1)) {
        UpdateButtons(1);
        UpdateButtons(MainGrid->Row());
    }
    LoadClassTree(RootID, Kind, CurrentClassID);
}

void TfrmBasicInfo::tbCommitClick()
{
    if (!CheckRight(Module, 3, true))
        return;
    const int row = MainGrid->Row();
    if (!RowFilled(row) || RowIsClass(row))
        return;
    // The direction comes from the cell on screen: only the exact text 停用 counts as stopped, and
    // anything else leads to stopping the record.
    const bool stop = MainGrid->Cells(StatusColumn, row) != QStringLiteral("停用");
    const int r = execSQL(StopStatement(Table(), stop, Link(3, row)));
    if (r != 0) {
        ShowMsg(QStringLiteral("提示信息"), stop ? QStringLiteral("停用失败！") : QStringLiteral("启用失败！"), QStringLiteral("myok"));
        return;
    }
    // The cell is changed only after the server agreed, without a new load, and UpdateButtons then
    // turns the button's caption round.
    MainGrid->SetCells(StatusColumn, row, stop ? QStringLiteral("停用") : QString());
    UpdateButtons(row);
}

// ---------------------------------------------------------------- move, merge, order

void TfrmBasicInfo::tbCutClick()
{
    TfrmBaseQueryForm::tbCutClick();
    GetMarkedRowCount(MainGrid);
    // Cutting is all or nothing: a class, a head-office record or a refusal by the server empties
    // the list and ends the loop, so no partial selection can be pasted.
    CutList.clear();
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (!MainGrid->GetRowSelected(r) || !RowFilled(r))
            continue;
        if (RowIsClass(r)) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("商品") + fieldText(Link(3, r), QStringLiteral("LongName"))
                                                + QStringLiteral("已分类的基础资料不能移动！"), QStringLiteral("myok"));
            CutList.clear();
            break;
        }
        if (Link(5, r) == QLatin1String("1")) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("此记录为总部基本信息，不能进行此操作！"), QStringLiteral("myok"));
            CutList.clear();
            break;
        }
        // Records of kind A have to pass this server call before they can be moved. DropOnTree
        // makes the same call for a dragged record.
        if (Kind == QLatin1Char('A')
            && !CheckResultCode(resultOf(disp::ClassifyBasicRecord, ::GetOperatorID(), ::GetCompanyID(), kindText(Kind), Link(3, r)))) {
            CutList.clear();
            break;
        }
        CutList.append(Link(3, r));
    }
    tbPaste->setEnabled(!CutList.isEmpty());
    // Paste sends this as the source class and also uses it to recognise a paste into the same
    // place.
    CutClassID = CurrentClassID;
    mirrorPopup();
}

void TfrmBasicInfo::tbPasteClick()
{
    TfrmBaseQueryForm::tbPasteClick();
    if (!CheckRight(Module, 3, true) || CutList.isEmpty())
        return;
    QString target;
    int level = 0;
    // With the tree in view, its current node is the target. Without it the target is the listed
    // class, whose level is one less than that of its first row: rows of level 3 lie in a class of
    // level 2.
    if (!TreeView->isHidden()) {
        QTreeWidgetItem* n = TreeView->currentItem();
        if (!n)
            return;
        target = NodeRec(n).SelfID;
        level = NodeRec(n).NodeIndex;
    } else {
        if (!RowFilled(1))
            return;
        target = CurrentClassID;
        level = Link(2, 1).toInt() - 1;
    }
    // The records are already here. They stay cut, so another target can still be chosen.
    if (target == CutClassID)
        return;
    QStringList failed;
    for (const QString& id : std::as_const(CutList)) {
        if (id.trimmed().isEmpty())
            continue;
        // Records are moved one call at a time. The first failure ends the loop, and the records
        // moved before it stay in their new class.
        const int r = resultOf(disp::MoveBasicRecord, ::GetOperatorID(), ::GetCompanyID(), Table(), target, CutClassID, id, level);
        if (r < 0) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("移动失败：%1").arg(ResultCodeMessage(r).isEmpty() ? QString::number(r) : ResultCodeMessage(r)),
                    QStringLiteral("myok"));
            return;
        }
    }
    CutList.clear();
    tbPaste->setEnabled(false);
    // If the class cannot be listed after the move, the parent is tried instead, with the tree
    // rebuilt around it.
    if (!Reload()) {
        if (!TreeView->isHidden()) {
            if (QTreeWidgetItem* n = TreeView->currentItem())
                CurrentClassID = NodeRec(n).ParentID;
        } else
            CurrentClassID = ParentClassOf(CurrentClassID, QStringLiteral("00000"));
        LoadClassTree(RootID, Kind, CurrentClassID);
        Reload();
    }
    mirrorPopup();
}

// Does the work of cut and paste for a single record, the current row, with the listed class as
// the source. The cut list is not involved.
void TfrmBasicInfo::DropOnTree(QTreeWidgetItem* Target)
{
    if (RunMode == QLatin1Char('m') || !Target)
        return;
    const int row = MainGrid->Row();
    // At most 25 characters of the id are used. An empty result, as from a blank row, ends the
    // drop.
    const QString id = Link(3, row).left(25);
    if (id.isEmpty())
        return;
    if (RowIsClass(row)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("已分类的基础资料不能移动！"), QStringLiteral("myok"));
        return;
    }
    const TTreeIDRec t = NodeRec(Target);
    if (Kind == QLatin1Char('A')
        && !CheckResultCode(resultOf(disp::ClassifyBasicRecord, ::GetOperatorID(), ::GetCompanyID(), kindText(Kind), id)))
        return;
    if (resultOf(disp::MoveBasicRecord, ::GetOperatorID(), ::GetCompanyID(), Table(), t.SelfID, CurrentClassID, id, t.NodeIndex) < 0)
        return;
    if (!Reload()) {
        if (QTreeWidgetItem* n = TreeView->currentItem())
            CurrentClassID = NodeRec(n).ParentID;
        LoadClassTree(RootID, Kind, CurrentClassID);
        Reload();
    }
}

// Merging takes several steps: MainGridSelectCell notes the last plain record as source, this
// handler arms the merge, the next selection of another record posts MergeEvent, and MergeMessage
// asks again and calls the server.
void TfrmBasicInfo::tbBalanceClick()
{
    if (!CheckRight(Module, 3, true) || MergeSourceID.isEmpty())
        return;
    if (!AskYes(QStringLiteral("提示"),
                QStringLiteral("您确定要将【") + MergeSourceName + QStringLiteral("】合并到其他资料中吗？"), QStringLiteral("Question")))
        return;
    MergeArmed = true;
    tbBalance->setEnabled(false);
}

void TfrmBasicInfo::MainGridSelectCell(int Row)
{
    ShowRowPath(Row);
    if (!RowFilled(Row) || RowIsClass(Row))
        return;
    const QString id = Link(3, Row);
    // Until a merge is armed, each selected record simply becomes the possible source. Once armed,
    // the source stays fixed and a selection means the target.
    if (!MergeArmed) {
        MergeSourceID = id;
        MergeSourceName = fieldText(id, QStringLiteral("LongName"));
        if (MergeSourceName.isEmpty())
            MergeSourceName = MainGrid->Cells(2, Row);
    } else if (!id.trimmed().isEmpty() && id != MergeSourceID) {
        // Posted rather than called, so that the question appears after the handling of this
        // selection has ended.
        QCoreApplication::postEvent(this, new QEvent(MergeEvent));
    }
}

bool TfrmBasicInfo::event(QEvent* e)
{
    if (e->type() == MergeEvent) {
        MergeMessage();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void TfrmBasicInfo::MergeMessage()
{
    // The event arrives later than the selection that caused it, so state and row are tested
    // again. Of several waiting events, those that find the merge already disarmed do nothing.
    if (!MergeArmed)
        return;
    const int row = MainGrid->Row();
    if (!RowFilled(row) || RowIsClass(row) || Link(3, row) == MergeSourceID)
        return;
    const QString targetId = Link(3, row);
    QString targetName = fieldText(targetId, QStringLiteral("LongName"));
    if (targetName.isEmpty())
        targetName = MainGrid->Cells(2, row);
    if (!AskYes(QStringLiteral("提示"),
                QStringLiteral("您确定要将【") + MergeSourceName + QStringLiteral("】合并到【") + targetName + QStringLiteral("】？"), QStringLiteral("Question"))) {
        MergeArmed = false;
        tbBalance->setEnabled(true);
        // Declining makes the record just chosen the new source, the same as if it had been
        // selected with no merge armed.
        MergeSourceID = targetId;
        MergeSourceName = targetName;
        return;
    }
    if (!CheckRecordRight(Table(), MergeSourceID, 2, QStringLiteral("系统使用了基本信息权限管理，你没有修改该信息的权限！")))
        return;
    const int r = resultOf(disp::MergeBasicRecord, ::GetOperatorID(), ::GetCompanyID(), MergeSourceID, targetId, Table());
    // Disarmed before messages and reload, so row changes that these bring about cannot be taken
    // for another target.
    MergeArmed = false;
    tbBalance->setEnabled(true);
    MergeSourceID.clear();
    if (r == 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("合并基本信息成功！"), QStringLiteral("myok"));
        Reload();
        return;
    }
    // Codes other than 0 get their own text if there is one. Without a text, a negative code is
    // reported by number, and a positive one counts as done and only reloads the list.
    const QString text = MergeResultText(r, SerialNoWord);
    if (!text.isEmpty())
        ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
    else if (r < 0)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("合并失败（代码 %1）！").arg(r), QStringLiteral("myok"));
    else
        Reload();
}

void TfrmBasicInfo::MainGridRowMoved()
{
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (RowFilled(r)) {
            // Read before column 0 is rewritten, because that column is where the class marking
            // lies. The 1 passed on stands in for the child count and keeps the row marked as a
            // class.
            const bool cls = RowIsClass(r);
            MainGrid->SetCells(0, r, RowNumberText(r, cls ? 1 : 0));
            // The hidden list number has to follow, since OpenEditor takes the list position from
            // it. The new order reaches the server only through tbSaveClick.
            MainGrid->LinkGrid()->SetCells(0, r, QString::number(r));
        }
}

bool TfrmBasicInfo::SaveOrder()
{
    // Numbers run from 1 over the rows that have an id. A row that fails still uses up its number,
    // so with the second of three failing, the others are stored as 1 and 3.
    int n = 1;
    QStringList failed;
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        const QString id = Link(3, r);
        if (id.isEmpty())
            continue;
        if (execSQL(OrderStatement(Table(), n, id)) < 0)
            failed.append(MainGrid->Cells(2, r));
        ++n;
    }
    // Failures are gathered and shown together by the text in column 2, so one bad row does not
    // keep the rest from being saved.
    if (!failed.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("以下记录的顺序未能保存：\r\n") + failed.join(QStringLiteral("\r\n")),
                QStringLiteral("myok"));
        return false;
    }
    return true;
}

void TfrmBasicInfo::tbSaveClick()
{
    SaveOrder();
}

// ---------------------------------------------------------------- further commands

void TfrmBasicInfo::tbConversionClick()
{
    if (!CheckRight(569, 1, true))
        return;
    if (!AskYes(QStringLiteral("提示"),
                QStringLiteral("该操作会从Excel文件中导入新的数据到当前基本信息中，\r\n提示选择的Excel文件列头必须和当前表格中的列名相同。\r\n是否确定要执行该操作？"), QStringLiteral("Question")))
        return;
    const QString file = askOpenFile(QStringLiteral("Microsof Excel 文件(*.xls *.xlsx)|*.xls;*.xlsx"));
    if (file.isEmpty())
        return;
    TSheet sheet;
    QString error;
    // Only the sheet named Sheet1 is read; the reason for a failure comes back in error and is
    // shown unchanged.
    if (!ReadSheet(file, QStringLiteral("Sheet1"), sheet, error)) {
        ShowMsg(QStringLiteral("提示信息"), error, QStringLiteral("myok"));
        return;
    }
    ImportSheet(sheet);
}

// Takes a sheet already in memory, so it works without the file dialog. Problems with the whole
// sheet are reported before a single row is sent.
void TfrmBasicInfo::ImportSheet(const TSheet& Sheet)
{
    if (const QString why = CheckImportSheet(Kind, Sheet, PosName); !why.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), why, QStringLiteral("myok"));
        return;
    }
    TImportOutcome out;
    {
        // The inner block ends before the report, so the message does not appear under a waiting
        // cursor.
        WaitCursor wait;
        // New records go into the class on show. In the flat list that id is empty and the root is
        // used instead.
        out = ImportSheetRows(Kind, CurrentClassID.isEmpty() ? RootID : CurrentClassID, Sheet);
    }
    ShowMsg(QStringLiteral("提示信息"), out.Report(), QStringLiteral("myok"));
    // Done even if rows were refused, because others may have been stored.
    Reload();
}

// Answers an empty text for each way out: question declined, no picker installed, dialog cancelled
// or nothing picked. Callers therefore test only for emptiness, and only the first picked record
// counts.
QString TfrmBasicInfo::askAndPick(const QString& Question, QChar PickKind, int Options)
{
    if (!AskYes(QStringLiteral("提示"), Question, QStringLiteral("Question")))
        return QString();
    if (!SelectBasicProc) {
        notAvailable(QStringLiteral("基本信息选择"));
        return QString();
    }
    TPickRequest req;
    req.Kind = PickKind;
    req.Mode = QLatin1Char('0');
    req.Options = Options;
    QList<TPickedRecord> picked;
    if (!SelectBasicProc(req, picked) || picked.isEmpty())
        return QString();
    return picked.first().SelfID;
}

void TfrmBasicInfo::tbCopyClick()
{
    TfrmBaseQueryForm::tbCopyClick();
    const QString target = askAndPick(QStringLiteral("你确定要复制所有选中的客户到基础信息中的往来单位里吗？"), QLatin1Char('B'), 9);
    if (target.isEmpty())
        return;
    int copied = 0, last = 0;
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (!MainGrid->GetRowSelected(r) || !RowFilled(r))
            continue;
        // Moves the dataset to the marked record, from which the two helpers below read. They must
        // not be used before this has succeeded.
        if (!BasicDataSet->Locate(QStringLiteral("SelfID"), Link(3, r)))
            continue;
        const auto s = [this](const char* f) {
            TField* x = BasicDataSet->FindField(QString::fromLatin1(f));
            return x ? x->AsString() : QString();
        };
        const auto d = [this](const char* f) {
            TField* x = BasicDataSet->FindField(QString::fromLatin1(f));
            return x ? x->AsFloat() : 0.0;
        };
        // The values are read by position on the server, so order and count are part of the call:
        // 30 here, 8 zeros and 6 more make 44, with the chosen class fifth. CallImportSave adds
        // the id and result slots itself.
        QVariantList a{GetOperatorID(), ::GetCompanyID(), EditionCode, 0, target, QStringLiteral("AAAAABY"), s("LongName"),
                       s("ShortName"), s("CodeName"), s("Telephone"), s("MovePhone"), s("Address"), s("PostalCode"),
                       s("Linkman"), s("TAXNUMBER"), s("BankAcount"), s("QQNumber"), s("EMail"), s("HTTP"),
                       d("ReceiveSumTo"), d("PayableSumTo"), 0, 0, s("Memo"), s("Bopomofo"), 1, QString(), s("AreaID"),
                       QString(), s("Faxes")};
        a += QVariantList(8, 0);
        a += QVariantList{QString(), QString(), 0, QString(), QString(), QString()};
        QString newId;
        last = CallImportSave({disp::SaveClient, a}, newId);
        // A record that fails gets its own message and the loop goes on with the next one.
        if (last < 0) {
            if (const QString t = [&] {
                    switch (last) {
                    case -8: return QStringLiteral("此记录已经过账，不能再分类！");
                    case -5: return QStringLiteral("已经完成开账，不能修改应收应付！");
                    case -4: return QStringLiteral("数据库中已经有相同的记录！");
                    case -3: return QStringLiteral("父亲ID号不存在！");
                    case -2: return QStringLiteral("此记录还有应付款或草稿中有数据,不能再分类！");
                    case -1: return QStringLiteral("数据库操作失败！");
                    }
                    return QString();
                }();
                !t.isEmpty())
                ShowMsg(QStringLiteral("提示信息"), t, QStringLiteral("myok"));
        } else
            ++copied;
    }
    if (copied > 0 && last >= 0)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("当前客户复制到基础信息中的往来单位中成功！"), QStringLiteral("myok"));
}

void TfrmBasicInfo::tbDevolveClick()
{
    const QString owner = askAndPick(QStringLiteral("你确定要转出选中的所有客户吗？转出后你将不能再管理这些客户！"), QLatin1Char('E'), 1);
    if (owner.isEmpty())
        return;
    // Each marked customer is handed over with its own statement, so those that fail can be listed
    // together at the end while the rest keep their new owner.
    QStringList failed;
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (MainGrid->GetRowSelected(r) && !Link(3, r).isEmpty())
            if (execSQL(HandOverStatement(owner, Link(3, r))) < 0)
                failed.append(MainGrid->Cells(2, r));
    if (!failed.isEmpty())
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("以下客户未能转出：\r\n") + failed.join(QStringLiteral("\r\n")),
                QStringLiteral("myok"));
}

void TfrmBasicInfo::tbBarCodeClick()
{
    if (!PrintBarcodeLabelsProc) {
        notAvailable(QStringLiteral("条码打印"));
        return;
    }
    QString answer = QStringLiteral("1");
    // 1 is the answer for a confirmed input; other answers end the printing without a label set
    // being made.
    if (InputFloatBox(2, QStringLiteral("提示"), QStringLiteral("请输入当前选中的商品需要打印条码的次数！"), answer) != 1)
        return;
    const int copies = LabelCopies(answer);
    auto* labels = new TClientDataSet(this, QStringLiteral("LabelDataSet"));
    QList<int> cols;
    // Labels get the columns the operator can see: a width of 0 or a blank caption leaves a column
    // out. The captions serve as field names, and cols keeps the matching grid positions.
    for (int c = 1; c < MainGrid->ColCount(); ++c)
        if (!MainGrid->Cells(c, 0).trimmed().isEmpty() && MainGrid->ColWidths(c) > 0) {
            labels->AddFieldDef(MainGrid->Cells(c, 0), TFieldType::String, 255);
            cols.append(c);
        }
    labels->CreateDataSet();
    GetMarkedRowCount(MainGrid);
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        if (!MainGrid->GetRowSelected(r))
            continue;
        // Blank in the first three data columns means there is nothing to label, even if the row
        // is marked.
        if (MainGrid->Cells(1, r).isEmpty() && MainGrid->Cells(2, r).isEmpty() && MainGrid->Cells(3, r).isEmpty())
            continue;
        QVariantList values;
        for (int c : cols)
            values.append(MainGrid->Cells(c, r));
        // Copies are made as repeated records: two marked rows at three copies give six.
        for (int i = 0; i < copies; ++i)
            labels->AppendRecord(values);
    }
    PrintBarcodeLabelsProc(this, labels);
    // Deleted once control is back in the event loop. The window is its parent and would otherwise
    // keep each label set until it closes.
    labels->deleteLater();
}

void TfrmBasicInfo::tbBatchDiscountClick()
{
    if (EditBatchDiscountProc)
        EditBatchDiscountProc(Link(3, MainGrid->Row()));
    else
        notAvailable(QStringLiteral("批量编辑折扣"));
}

void TfrmBasicInfo::tbBusinessClick()
{
    if (ShowBusinessLicenseProc)
        ShowBusinessLicenseProc(Link(3, MainGrid->Row()));
    else
        notAvailable(QStringLiteral("营业执照信息"));
}

void TfrmBasicInfo::btnBatchCreateClick()
{
    if (!ShowBatchPositionProc) {
        notAvailable(QStringLiteral("批量生成") + PosName);
        return;
    }
    // New positions go next to the current record, into its parent class; a blank row falls back
    // to the top class.
    QString cls = Link(4, MainGrid->Row());
    if (cls.isEmpty())
        cls = QStringLiteral("00000");
    if (ShowBatchPositionProc(cls))
        BeginView();
}

// ================================================================== entries

basicinfo::TImportOutcome ImportSheetRows(QChar Kind, const QString& ParentID, const TSheet& Sheet)
{
    // Ties the import, which knows neither window nor connection, to the real lookups, save call
    // and group calls. It uses no window, so it can be called without an open list.
    TImportEnv env;
    env.OperatorID = ::GetOperatorID();
    env.CompanyID = ::GetCompanyID();
    env.EditionCode = EditionCode;
    env.ParentID = ParentID;
    env.PosName = PosName;
    env.IdByLongName = [](const QString& t, const QString& n) {
        // Stays empty when the lookup finds nothing, which is how the import recognises an unknown
        // name.
        QString id;
        GetSelfIDByLongName(t, n, id);
        return id;
    };
    env.IdByCodeName = [](const QString& t, const QString& c) {
        QString id;
        GetSelfIDByCodeName(t, c, id);
        return id;
    };
    // The whole sheet is checked and turned into calls before the first one is sent, so these
    // lookups run before records from the same sheet are stored.
    const std::vector<TImportRow> rows = BuildImportRows(Kind, Sheet, env);
    TImportServer server;
    server.Call = [](const TImportCall& c, QString& newId) { return CallImportSave(c, newId); };
    // Codes from 0 up count as success. Without a connection the answer is -1, so the group is
    // reported as not opened.
    server.BeginGroup = [] { return resultOf(disp::BeginSaveGroup, ::GetOperatorID(), ::GetCompanyID()) >= 0; };
    server.EndGroup = [](bool commit) { return resultOf(disp::EndSaveGroup, ::GetOperatorID(), ::GetCompanyID(), commit ? 1 : 0) >= 0; };
    return RunImport(rows, server);
}

// Answers null for a kind without a list and for a window that was deleted while opening.
TfrmBasicInfo* ShowBasicInfoList(int Module, QChar Kind, const QString& RootID, int ClientType)
{
    if (!IsListKind(Kind))
        return nullptr;
    auto* f = new TfrmBasicInfo();
    // With the hook, the window is on show before Open loads it; without it, show() follows after
    // the load.
    if (ShowMdiChildProc)
        ShowMdiChildProc(f);
    // Open handles events and can bring up dialogs, during which the window may be closed and
    // delete itself. The raw pointer must not be used until this check has passed.
    QPointer<TfrmBasicInfo> alive(f);
    const bool ok = f->Open(Module, Kind, RootID, ClientType);
    if (!alive)
        return nullptr;
    if (!ShowMdiChildProc)
        f->show();
    return ok ? f : f;
}

// Fetches the data of one record into a dataset owned by the caller, who also has to have set its
// provider name, since it is not set here.
bool LoadBasicInfoData(QChar Kind, const QString& SelfID, TClientDataSet* DataSet, const QString& Extra)
{
    if (!DataSet || !DataModule1)
        return false;
    // Closed and stripped of parameters first, so a set used before brings nothing over and stays
    // closed if the call is refused.
    DataSet->Close();
    DataSet->Params.Clear();
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenBasicData, ::GetOperatorID(), ::GetCompanyID(), QString(Kind), SelfID, Extra, QString(),
                              Var(result)))
        return false;
    if (!CheckResultCode(result))
        return false;
    // As in loadRows, the rows are opened over the connection that made the call, and only after
    // its code was accepted.
    DataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(DataSet);
}
