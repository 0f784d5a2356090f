/*
 * Takes a repair edit dialog from opening to its saved-or-not answer and finds the dialog that
 * belongs to a kind. OpenRepairBasicEditor looks the kind up in a static table and calls the
 * opener stored there; RunRepairEditor stores the opening values in a dialog and calls Execute,
 * which runs Prepare before showing it. OK and cancel both set Saved, the flag RunRepairEditor
 * returns. Keys come in through an application-wide event filter and, for those that reach the
 * dialog itself, through keyPressEvent; both end in DialogKey.
 */
#include "uBaseEditForm_RZ.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridHelper.h"
#include "uLocalSettings.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysPublic_RZ.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBaseEditForm_RZ::TfrmBaseEditForm_RZ(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBaseEditForm_RZ"));
    setWindowTitle(QStringLiteral("汽修基本信息"));
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto* row = new QHBoxLayout(BottomPanel);
    row->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("确定(&S)"), BottomPanel);
    btnOk->setObjectName(QStringLiteral("OkAction"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), BottomPanel);
    btnCancel->setObjectName(QStringLiteral("CloseAction"));
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &TfrmBaseEditForm_RZ::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBaseEditForm_RZ::CancelClick);
    MainHelper = new TGridHelper(this);
    // Keys reach the dialog before the focused control.
    qApp->installEventFilter(this);
}

bool TfrmBaseEditForm_RZ::Prepare()
{
    // InitForm runs before the search for grids, so grids a dialog creates there get the same
    // settings.
    InitForm();
    for (TStringExGrid* g : findChildren<TStringExGrid*>()) {
        g->AutoNext = true;
        g->SetCreateLinkGrid(true);
        g->SortOptions.CanSort = false;
        g->AutoFitColWidths();
        g->SetOptions(TGridOptions::fromInt(18079));
    }
    const QChar m = Mode.toUpper();
    // An empty list has no record to move to or read, so IndexID keeps its initial 0 and
    // LoadRecord is not called.
    if (m == QLatin1Char('F'))
        return true;
    if (m == QLatin1Char('A') || m == QLatin1Char('M') || m == QLatin1Char('R')) {
        // The cursor moves first because IndexID is read from the current record just below.
        if (RecNo != 0 && DataSet && DataSet->Active())
            DataSet->SetRecNo(RecNo);
        if (m == QLatin1Char('A'))
            IndexID = 0;
        else if (DataSet && DataSet->Active() && !DataSet->IsEmpty())
            IndexID = FieldText(DataSet, "IndexID").toInt();
        // A plain add skips loading. A copy ('A' with CopyFlag not 0) does call LoadRecord, though
        // its IndexID is already 0.
        if (!(m == QLatin1Char('A') && CopyFlag == 0)) {
            if (!LoadRecord())
                return false;
            if (m == QLatin1Char('R'))
                SetViewOnly();
        }
    }
    return true;
}

void TfrmBaseEditForm_RZ::Execute()
{
    if (!Prepare())
        return;
    // The result of the modal call is not used; the outcome is read from Saved.
    seam::ModalRequest req;
    req.kind = QStringLiteral("RepairEditor");
    req.title = windowTitle();
    req.extra.insert(QStringLiteral("form"), QVariant::fromValue(static_cast<QObject*>(this)));
    seam::askModal(req, [this] { return QVariant(exec()); });
}

// View-only mode never reaches SaveRecord. When SaveRecord returns false the dialog stays open
// with its input.
void TfrmBaseEditForm_RZ::OkClick()
{
    if (Mode.toUpper() == QLatin1Char('R')) {
        CancelClick();
        return;
    }
    if (!SaveRecord())
        return;
    Saved = true;
    accept();
}

void TfrmBaseEditForm_RZ::CancelClick()
{
    Saved = false;
    reject();
}

void TfrmBaseEditForm_RZ::GrowGrid(int Row, TStringExGrid* Grid)
{
    // With a RowCount of 5 the last row is 4: Row 4 inserts a row, Row 3 does nothing.
    if (Grid && Row >= Grid->RowCount() - 1)
        Grid->InsertRow(Row);
}

QString SaveErrorText_RZ(int Code)
{
    // Zero and positive codes give an empty text, which ShowSaveError takes as nothing to show; -6
    // has no text of its own and gives the general one ending in -6.
    switch (Code) {
    case -8: return QStringLiteral("此记录已经过账，不能再分类！");
    case -5: return QStringLiteral("商品条码相同！");
    case -4: return QStringLiteral("数据库中已经有相同的记录！");
    case -3: return QStringLiteral("父亲ID号不存在！");
    case -2: return QStringLiteral("此记录还有库存数量或草稿中有数据，不能再分类！");
    case -1: return QStringLiteral("数据库操作失败！");
    default:
        // A refusal the table does not name still says why the dialog stays open.
        return Code < 0 ? QStringLiteral("数据库操作失败，错误代码:") + QString::number(Code) : QString();
    }
}

void TfrmBaseEditForm_RZ::ShowSaveError(int Code)
{
    const QString text = SaveErrorText_RZ(Code);
    if (!text.isEmpty())
        ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
}

namespace {

// The grid a widget is or lies in (its cell editor), else null.
TStringExGrid* gridOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* g = qobject_cast<TStringExGrid*>(w))
            return g;
    return nullptr;
}

} // namespace

// Returning true stops the key from reaching the focused control, so a case returns false only
// where that control should still act on it.
bool TfrmBaseEditForm_RZ::DialogKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    QWidget* focus = QApplication::focusWidget();
    if (Key == Qt::Key_Escape) {
        if (Mode.toUpper() == QLatin1Char('R')) {
            CancelClick();
            return true;
        }
        const QString answer = ShowMsg(QStringLiteral("是否保存才编辑的基本信息？"),
                                       QStringLiteral("是：保存基本信息，继续录入。") + QLatin1Char('\r') + QStringLiteral("否：不保存基本信息，并退出。"),
                                       QStringLiteral("myyesno"), QString(), QStringLiteral("Question"));
        // Only the answer "myok" saves; any other reply discards the input. If the save is
        // refused, the dialog stays open.
        if (answer == QLatin1String("myok"))
            OkClick();
        else
            CancelClick();
        return true;
    }
    if (Key == Qt::Key_S && (Modifiers & Qt::ControlModifier)) {
        OkClick();
        return true;
    }
    // The key is used up even when no row is deleted: focus outside a grid, or in the grid named
    // MainGrid, leaves the rows alone.
    if (Key == Qt::Key_Delete && (Modifiers & Qt::ControlModifier)) {
        TStringExGrid* g = gridOf(focus);
        if (g && g->objectName() != QLatin1String("MainGrid"))
            g->DeleteRow(g->Row());
        return true;
    }
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Modifiers & Qt::ControlModifier)) {
        TStringExGrid* g = gridOf(focus);
        if (!g) {
            focusNextChild();
            return true;
        }
        // Enter leaves the grid only from its last cell: with 4 columns and 3 rows that is Col 3,
        // Row 2.
        if (g->Col() == g->ColCount() - 1 && g->Row() == g->RowCount() - 1) {
            focusNextChild();
            return true;
        }
        return false;   // the grid moves on by itself
    }
    return false;
}

bool TfrmBaseEditForm_RZ::eventFilter(QObject* o, QEvent* e)
{
    // The filter sits on the application and sees the events of every window, hence the tests for
    // this dialog being active and the target lying in it. The focus test keeps a key that Qt
    // passes up to parent widgets from being handled again here.
    if (e->type() == QEvent::KeyPress && isVisible() && isActiveWindow()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && (w == this || isAncestorOf(w)) && w == QApplication::focusWidget()) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (DialogKey(k->key(), k->modifiers()))
                return true;
        }
    }
    return TfrmBaseEditForm::eventFilter(o, e);
}

void TfrmBaseEditForm_RZ::keyPressEvent(QKeyEvent* e)
{
    if (DialogKey(e->key(), e->modifiers()))
        return;
    TfrmBaseEditForm::keyPressEvent(e);
}

// ---- the kind table ------------------------------------------------------------------------

namespace {

// The module is the number CheckRight is asked about. The opener starts empty and is set through
// RepairEditorSlot.
struct KindRow
{
    char kind;
    int module;
    const char16_t* caption;   // the dialog's name in the "not available" message
    TRepairEditorOpener opener;
};

QList<KindRow>& kindTable()
{
    static QList<KindRow> table{
        {'3', 811, u"保养标准", {}}, {'4', 807, u"维修套餐", {}},     {'A', 823, u"派工比例", {}}, {'B', 821, u"回访规则", {}},
        {'I', 817, u"代办保险", {}}, {'J', 803, u"维修项目", {}},     {'N', 812, u"保养计划", {}}, {'Q', 804, u"故障代码", {}},
        {'V', 806, u"账类代码", {}}, {'X', 805, u"附加项目", {}},     {'Y', 809, u"车辆资料", {}},
    };
    return table;
}

KindRow* rowOf(QChar Kind)
{
    // The loop takes references, so the pointer returned leads into the table itself and an opener
    // stored through it stays there.
    for (KindRow& r : kindTable())
        if (QChar(QLatin1Char(r.kind)) == Kind)
            return &r;
    return nullptr;
}

} // namespace

TRepairEditorOpener* RepairEditorSlot(QChar Kind)
{
    KindRow* r = rowOf(Kind);
    return r ? &r->opener : nullptr;
}

int GetRepairKindModule(QChar Kind)
{
    const KindRow* r = rowOf(Kind);
    return r ? r->module : 0;
}

bool OpenRepairBasicEditor(int RecNo, int CopyFlag, QChar Kind, QChar Mode, TClientDataSet* DataSet)
{
    KindRow* r = rowOf(Kind);
    if (!r)
        return false;
    if (!r->opener) {
        ShowNotAvailable(QString::fromUtf16(r->caption));
        return false;
    }
    return r->opener(RecNo, CopyFlag, Mode, DataSet);
}

QChar EditModeByRole(QChar Run, bool Item140, bool Right3)
{
    // The roles 'c' and 'm' decide first: with 'c' the result is 'R' even if both flags are true.
    // Otherwise one false flag is enough for 'R'.
    if (Run == QLatin1Char('c') || Run == QLatin1Char('m'))
        return QLatin1Char('R');
    return Item140 && Right3 ? QLatin1Char('M') : QLatin1Char('R');
}

bool EditBasicRecord_RZ(QChar Kind, int IndexID)
{
    TClientDataSet* ds = DataModule1 ? DataModule1->BasicDataSet : nullptr;
    int result = -1;
    if (!OpenRepairBasicRows(ds, Kind, IndexID, 3, QString(), result) || !CheckResultCode(result))
        return false;
    const int module = GetRepairKindModule(Kind);
    // A kind outside the table has module 0; the right is then not asked for and counts as
    // missing.
    const QChar mode = EditModeByRole(RunMode, GetSysConfig(140), module > 0 && CheckRight(module, 3, false));
    // The 1 opens the dialog on the first row of the data set just loaded.
    return OpenRepairBasicEditor(1, 0, Kind, mode, ds);
}

bool RunRepairEditor(TfrmBaseEditForm_RZ& Dialog, int RecNo, int CopyFlag, QChar Mode, TClientDataSet* DataSet)
{
    // These values must be in place before Execute, because Prepare reads them. The dialog still
    // belongs to the caller afterwards.
    Dialog.Mode = Mode;
    Dialog.RecNo = RecNo;
    Dialog.CopyFlag = CopyFlag;
    Dialog.DataSet = DataSet;
    Dialog.Execute();
    return Dialog.Saved;
}
