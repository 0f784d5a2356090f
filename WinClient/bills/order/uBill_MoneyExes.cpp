/*
 * Runs one entry form for a family of money bills: a header, a grid of account rows and, for the
 * types that settle, a panel of open items. The type row found by MoneyBillTypeOf decides which
 * captions, fields and checks apply, and LoadBill fills header, rows and settlement in that order.
 * Account ids live in Rows, but amounts stay as text in MainGrid until PrepareRows copies them, so
 * a save first commits the open cell and prepares the rows. SaveBill then hands the callbacks of
 * SaveSteps to SaveBillByContract. Header edits keep an id beside their text, and both must change
 * together.
 */
#include "uBill_MoneyExes.h"
#include "uBasicInfoMemo.h"
#include "uBillPrintSteps.h"
#include "uBillSaveArgs.h"
#include "BillTypes.h"
#include "ClientDataSet.h"
#include "DateFormat.h"
#include "Dispatch.h"
#include "uBillMessageBox.h"
#include "uBillRows.h"
#include "uBillSummary.h"
#include "uDateLunar.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uMoneySettleRules.h"
#include "uMoneyPayRules.h"
#include "uPickerServices.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <cmath>

using namespace moneybill;

namespace {

// The grid's column ids: row number, account code, account name, amount, row memo.
enum { ColNo = 0, ColCode = 1, ColName = 2, ColAmount = 3, ColMemo = 4, ColCount = 5 };
constexpr double kTiny = 0.00001;
// Header lines of 24 pixels with edits of 22, as every bill header.
constexpr int kHeadRow = 24, kHeadEdit = 22;

// A value of the rules into an argument slot of the type the slot has.
QVariant typedAs(const QVariant& slot, const QVariant& v)
{
    // The slot's present type decides the conversion, so the argument list must arrive with its
    // slots already holding values of the right types. A slot that is neither text, double nor
    // bool gets an int.
    switch (slot.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Double: return v.toDouble();
    case QMetaType::Bool: return v.toBool();
    default: return v.toInt();
    }
}

void put(QVariantList& args, const QList<TSaveValue>& values)
{
    // Positions count from 1 while the list counts from 0: a value with Position 3 lands in
    // args[2]. A position outside the list is passed over without an error.
    for (const TSaveValue& v : values)
        if (v.Position >= 1 && v.Position <= args.size())
            args[v.Position - 1] = typedAs(args[v.Position - 1], v.Value);
}

// CalcTotals relies on an empty edit reading as 0: that is how it knows that no paid amount has
// been entered yet.
double num(const QLineEdit* e) { return StrToFloatDef0(e->text().trimmed()); }

// Hands the header's events to the form (the base keeps its own filter for its own widgets).
class THeadFilter : public QObject
{
public:
    // Being a child of the form, the filter is destroyed with it, so the raw pointer to the form
    // does not have to be cleared.
    explicit THeadFilter(TfrmBillMoneyExes* Form) : QObject(Form), m_form(Form) {}
    // The result goes back to Qt: true stops the event here, false lets the widget handle it as
    // usual.
    bool eventFilter(QObject* o, QEvent* e) override { return m_form->headEvent(o, e); }

private:
    TfrmBillMoneyExes* m_form;
};

} // namespace

// Creates the widgets and connections once for all bill types; what differs by type is set later
// by layoutForType. The object names are more than labels: HeadEdit finds edits by them, and
// CheckBill uses them to focus the field a refusal names.
TfrmBillMoneyExes::TfrmBillMoneyExes(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillMoneyExes"));
    SetCaption(QStringLiteral("收款付款类单据"));
    pnlHead = new QFrame(pnlTop);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    auto* grid = new QGridLayout(pnlHead);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(kHeadRow - kHeadEdit);
    // The pointer is taken by reference, so the helper fills the form's own member while it
    // creates the label.
    auto label = [this](QLabel*& l, const char* name, const QString& caption) {
        l = new QLabel(caption, pnlHead);
        l->setObjectName(QString::fromLatin1(name));
        l->setFixedHeight(kHeadEdit);
    };
    auto edit = [this](QLineEdit*& e, const char* name) {
        e = new QLineEdit(pnlHead);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedHeight(kHeadEdit);
    };
    label(Panel3, "Panel3", QStringLiteral("收费单位"));
    edit(object_edit, "object_edit");
    label(Panel4, "Panel4", QStringLiteral("经手人"));
    edit(person_edit, "person_edit");
    label(Label8, "Label8", QStringLiteral("部门"));
    edit(project_edit, "project_edit");
    label(lblFreight, "lblFreight", QStringLiteral("运输单位"));
    edit(Freight_Edit, "Freight_Edit");
    label(Panel6, "Panel6", QStringLiteral("摘　　要"));
    edit(base_edit, "base_edit");
    label(Panel5, "Panel5", QStringLiteral("附加说明"));
    edit(comment_edit, "comment_edit");
    label(lbl_MemoOne, "lbl_MemoOne", QStringLiteral("备　　注"));
    edit(edt_MemoOne, "edt_MemoOne");
    label(Panel7, "Panel7", QStringLiteral("付款账户"));
    edit(account_edit, "account_edit");
    label(panel8, "panel8", QStringLiteral("实付金额"));
    edit(money_edit, "money_edit");
    label(Label9, "Label9", QStringLiteral("优惠"));
    edit(Preferential_Edit, "Preferential_Edit");
    label(lblWageYear, "lblWageYear", QStringLiteral("年度"));
    label(lblWageMonth, "lblWageMonth", QStringLiteral("月份"));
    SpinEditYear = new QSpinBox(pnlHead);
    SpinEditYear->setObjectName(QStringLiteral("SpinEditYear"));
    // QSpinBox clamps what it is given: a stored year of 0 would show as 1888.
    SpinEditYear->setRange(1888, 3000);
    SpinEditMonth = new QSpinBox(pnlHead);
    SpinEditMonth->setObjectName(QStringLiteral("SpinEditMonth"));
    SpinEditMonth->setRange(1, 12);
    label(lblPersonLend, "lblPersonLend", QStringLiteral("这里职员是单位模拟的"));
    lblPersonLend->setStyleSheet(QStringLiteral("color: red"));
    cbxIsPrepare = new QCheckBox(QStringLiteral("预收预付"), pnlHead);
    cbxIsPrepare->setObjectName(QStringLiteral("cbxIsPrepare"));
    sbShowMemo = new QToolButton(pnlHead);
    sbShowMemo->setObjectName(QStringLiteral("sbShowMemo"));
    sbShowMemo->setText(QStringLiteral("备注"));
    sbShowMemo->setCheckable(true);
    // Line 1: party, handler, department, carrier; line 2: summary, memo; line 3: the memo line;
    // line 4: paying account and amount, discount, wage month, the prepay box.
    int col = 0;
    auto at = [grid](QWidget* w, int row, int c, int span = 1) { grid->addWidget(w, row, c, 1, span); };
    for (auto [l, e] : {std::pair<QLabel*, QLineEdit*>{Panel3, object_edit}, {Panel4, person_edit}, {Label8, project_edit},
                        {lblFreight, Freight_Edit}}) {
        // Label and edit take turns, so the four pairs fill columns 0 to 7 with labels in the even
        // ones.
        at(l, 0, col++);
        at(e, 0, col++);
    }
    at(Panel6, 1, 0);
    at(base_edit, 1, 1, 3);
    at(Panel5, 1, 4);
    at(comment_edit, 1, 5, 2);
    at(sbShowMemo, 1, 7);
    at(lbl_MemoOne, 2, 0);
    at(edt_MemoOne, 2, 1, 7);
    at(Panel7, 3, 0);
    at(account_edit, 3, 1);
    at(panel8, 3, 2);
    at(money_edit, 3, 3);
    at(Label9, 3, 4);
    at(Preferential_Edit, 3, 5);
    // The four wage widgets share one cell through a container of their own, which keeps the
    // header grid at eight columns.
    auto* wage = new QWidget(pnlHead);
    auto* wl = new QHBoxLayout(wage);
    wl->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(lblWageYear), static_cast<QWidget*>(SpinEditYear),
                       static_cast<QWidget*>(lblWageMonth), static_cast<QWidget*>(SpinEditMonth)})
        wl->addWidget(w);
    at(wage, 3, 6);
    at(cbxIsPrepare, 3, 7);
    // This hint lies over the cells of the wage month and the prepay box. The three can share them
    // because layoutForType shows or hides each according to the type.
    at(lblPersonLend, 3, 6, 2);
    // Extra width goes to the odd columns, where the edits of the first line stand; the label
    // columns keep their natural width.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout())) {
        top->setContentsMargins(6, 0, 6, 0);
        top->setSpacing(0);
        top->addWidget(pnlHead);
        top->addStretch(1);
    }
    // The settlement panel with its balance mode; hidden while the settlement is not built.
    JiePanel = new QFrame(pnlClientBottom);
    JiePanel->setObjectName(QStringLiteral("JiePanel"));
    lblArAp = new QLabel(JiePanel);
    lblArAp->setObjectName(QStringLiteral("lblArAp"));
    ArAPSumTo = new QLineEdit(JiePanel);
    ArAPSumTo->setObjectName(QStringLiteral("ArAPSumTo"));
    ArAPSumTo->setReadOnly(true);
    gbBalanceMode = new QGroupBox(JiePanel);
    gbBalanceMode->setObjectName(QStringLiteral("gbBalanceMode"));
    rbBalanceBillMode = new QRadioButton(QStringLiteral("按单结算"), gbBalanceMode);
    rbBalanceBillMode->setObjectName(QStringLiteral("rbBalanceBillMode"));
    rbBalanceWareMode = new QRadioButton(QStringLiteral("按商品结算"), gbBalanceMode);
    rbBalanceWareMode->setObjectName(QStringLiteral("rbBalanceWareMode"));
    // Settlement by bill is the starting mode; clearHeader returns to it before each load, and a
    // stored bill or the party's own mode may then change it.
    rbBalanceBillMode->setChecked(true);
    {
        auto* modes = new QHBoxLayout(gbBalanceMode);
        modes->setContentsMargins(4, 0, 4, 0);
        modes->addWidget(rbBalanceBillMode);
        modes->addWidget(rbBalanceWareMode);
        Labelno = new QLabel(QStringLiteral("可分配金额:0.00"), JiePanel);
        Labelno->setObjectName(QStringLiteral("Labelno"));
        JieSuanGrid = new TStringExGrid(JiePanel);
        JieSuanGrid->setObjectName(QStringLiteral("JieSuanGrid"));
        JieSuanGrid->Name = QStringLiteral("JieSuanGrid");
        JieSuanGrid->setToolTip(QStringLiteral("单据明细"));
        auto* jie = new QVBoxLayout(JiePanel);
        jie->setContentsMargins(0, 2, 0, 0);
        auto* line = new QHBoxLayout;
        line->addWidget(lblArAp);
        line->addWidget(ArAPSumTo);
        line->addWidget(gbBalanceMode);
        line->addWidget(Labelno);
        line->addStretch(1);
        jie->addLayout(line);
        jie->addWidget(JieSuanGrid, 1);
        if (auto* bottom = qobject_cast<QBoxLayout*>(pnlClientBottom->layout()))
            bottom->addWidget(JiePanel, 1);
        JieSuanGrid->OnDblClick = [this] { JieSuanGridDblClick(); };
        JieSuanGrid->OnEdited = [this] {
            // Example: a settled quantity of 3 in column 13 at a price of 2.5 in column 9 puts 7.5
            // into column 14.
            const int row = JieSuanGrid->Row();
            // A settled quantity brings its amount at the line's price.
            if (SettleMode == 1 && JieSuanGrid->GetCurColID() == 13)
                JieSuanGrid->SetCellByColID(14, row,
                                            RoundToKindStr(3, StrToFloatDef0(JieSuanGrid->GetCellByColID(13, row))
                                                                  * StrToFloatDef0(JieSuanGrid->GetCellByColID(9, row))));
            // The check comes after the amount has been filled in, so that it sees the new figure
            // and not the one before the edit.
            CheckAllotment();
        };
        connect(tbAutoAssign, &QAction::triggered, this, [this] { tbAutoAssignClick(); });
        connect(tbALiBaPay, &QAction::triggered, this, [this] { tbALiBaPayClick(); });
        connect(tbWeiXinPay, &QAction::triggered, this, [this] { tbWeiXinPayClick(); });
        connect(tbZvqPay, &QAction::triggered, this, [this] { tbZvqPayClick(); });
        connect(tbZvqRefund, &QAction::triggered, this, [this] { tbZvqRefundClick(); });
        tbALiBaPay->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Z")));
        tbWeiXinPay->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+W")));
        tbZvqPay->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L")));
        tbZvqRefund->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+T")));
        connect(tbRecast, &QAction::triggered, this, [this] { tbRecastClick(); });
        connect(tbBalance, &QAction::triggered, this, [this] { tbBalanceClick(); });
        // The signal is clicked and not toggled: when takeParty, clearHeader or loadStored sets a
        // mode from code, the click handler must not run.
        for (QRadioButton* b : {rbBalanceBillMode, rbBalanceWareMode})
            connect(b, &QRadioButton::clicked, this, [this] { rbBalanceBillModeClick(); });
    }
    // Stays hidden until layoutForType knows whether the bill type settles open bills.
    JiePanel->hide();

    auto* headFilter = new THeadFilter(this);
    for (QLineEdit* e : {object_edit, person_edit, project_edit, Freight_Edit, account_edit, base_edit}) {
        // The picker button is an action of the edit itself, which lets SetEditState switch it off
        // together with the edit through e->actions().
        QAction* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(pick, &QAction::triggered, this, [this, e] { PickHeader(e, false); });
    }
    // The date and number edits belong to the base form, but they get this filter too, so that the
    // arrow keys, Enter and the date clean-up in leaveHeadEdit work for them.
    for (QLineEdit* e : {object_edit, person_edit, project_edit, Freight_Edit, base_edit, comment_edit, edt_MemoOne, account_edit,
                         money_edit, Preferential_Edit, edtBillDate, edtBillNumber})
        e->installEventFilter(headFilter);
    // Here toggled is wanted: loadStored and clearHeader set the button from code, and the header
    // height has to follow.
    connect(sbShowMemo, &QToolButton::toggled, this, [this] { layoutHeadLines(); });
    // With clicked, code may set the box while loading without running into the refusal that
    // cbxIsPrepareClick gives the user.
    connect(cbxIsPrepare, &QCheckBox::clicked, this, [this] { cbxIsPrepareClick(); });
    auto wageChanged = [this] {
        // Loaded is false during LoadBill, so a year or month set by a load does not overwrite the
        // stored rows with the month's wages.
        if (WageBill && EditMode != QLatin1Char('I') && Loaded)
            LoadMonthWage(SpinEditYear->value(), SpinEditMonth->value());
    };
    connect(SpinEditYear, &QSpinBox::valueChanged, this, wageChanged);
    connect(SpinEditMonth, &QSpinBox::valueChanged, this, wageChanged);
    // Serves the double click on the caption, which headEvent turns into choosing the cash
    // account.
    Panel7->installEventFilter(headFilter);
    // A click on a header label opens the record its edit holds.
    for (QLabel* l : {Panel3, Panel4, Label8, lblFreight})
        l->installEventFilter(headFilter);

    // The grid: a cell's button picks the row's account.
    MainGrid->OnButtonClick = [this](QObject*) {
        // A grid button opens the picker with mode 0 and no filter, whatever the cell holds.
        const int col = MainGrid->GetCurColID();
        if (col == ColCode || col == ColName)
            PickRowAccount(MainGrid->Row(), QLatin1Char('0'), QString());
    };
    // The handler already installed is captured before it is replaced and gets the keys that are
    // not dealt with here. Dropping it would take away the key handling the grid had before.
    MainGrid->OnKeyDown = [this, keys = MainGrid->OnKeyDown](int& Key, Qt::KeyboardModifiers Shift) {
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && EditMode != QLatin1Char('I') && CanEditGrid) {
            // Row and column are read before the editor closes and the picker opens, so the rest
            // of the handler works on the cell where Enter was pressed.
            const int row = MainGrid->Row(), col = MainGrid->GetCurColID();
            if (col == ColCode || col == ColName) {
                // Codes and names change only through the picker: the typed text filters it.
                const QString typed = MainGrid->GetCellByColID(col, row).trimmed();
                // The text from before the edit comes from OpenEdit when that describes this very
                // cell, otherwise from OldCellText.
                const QString before = OpenEdit.open && OpenEdit.row == row && OpenEdit.col == col ? OpenEdit.text : OldCellText;
                OpenEdit.open = false;
                // The editor closes first and the former text is put back after it. If the user
                // then cancels the picker, the cell still agrees with the account id in Rows.
                MainGrid->SetEditorMode(false);
                MainGrid->SetCellByColID(col, row, before);
                // A typed name searches with mode 2 and a typed code with mode 1. An unchanged
                // name opens the picker unfiltered, as an empty cell does, while an unchanged code
                // is still used as a filter.
                const bool byName = col == ColName;
                if (typed.isEmpty() || (byName && typed == before.trimmed()))
                    PickRowAccount(row, QLatin1Char('0'), QString());
                else
                    PickRowAccount(row, byName ? QLatin1Char('2') : QLatin1Char('1'), typed);
                // A zero key together with the early return keeps Enter from also reaching the
                // earlier handler.
                Key = 0;
                return;
            }
        }
        if (keys)
            keys(Key, Shift);
    };
    MainGrid->SetDrawFooter(true);

    tbAccount->setText(QStringLiteral("科目详情"));
    connect(tbAccount, &QAction::triggered, this, [this] { tbAccountClick(); });
    // A posted bill (D) is not saved again. Moving the focus makes the edit being typed in lose
    // it, so leaveHeadEdit works out its text before SaveBill reads the header.
    auto save = [this](int Kind) {
        if (SubMode == QLatin1Char('D'))
            return;
        if (object_edit->isVisible() && object_edit->isEnabled())
            object_edit->setFocus();
        else if (person_edit->isEnabled())
            person_edit->setFocus();
        else
            base_edit->setFocus();
        SaveBill(Kind);
    };
    connect(tbSave, &QAction::triggered, this, [save] { save(0); });
    connect(tbDraft, &QAction::triggered, this, [save] { save(1); });
    connect(tbMemo, &QAction::triggered, this, [this] { tbMemoClick(); });
    // Printing may have to save first. SaveBill answers 1 for a post and 2 for a draft, so the
    // callback turns the result into whether the requested kind succeeded.
    WireBillPrinting(
        this, [this](int Kind) { return SaveBill(Kind) == (Kind == 0 ? 1 : 2); },
        [this] {
            // Once the print is over a blank bill is loaded. PrepareNext skips that step while
            // SavingForPrint is set, since the saved bill is still needed.
            LoadBill(BillType, 0, QLatin1Char('B'));
            FocusFirstHeadEdit();
        },
        &SavingForPrint);
}

void TfrmBillMoneyExes::tbMemoClick()
{
    // A memo of the party; one chosen with no party yet brings its party (on types that have one),
    // and its text an empty summary. A bill that cannot be edited is left alone.
    if (EditMode == QLatin1Char('I') || !TypeRow)
        return;
    TMemoReturn chosen;
    if (!SelectMemo(ClientID, QString(), QString(), chosen))
        return;
    if (ClientID.isEmpty() && !chosen.ClientID.isEmpty() && TypeRow->ShowsParty()) {
        ClientID = chosen.ClientID;
        object_edit->setText(chosen.ClientName);
        // The remembered text has to follow the new name; otherwise leaveHeadEdit would put the
        // earlier text back when the edit loses the focus.
        m_remembered[object_edit] = chosen.ClientName;
        HeadChanged = true;
    }
    if (base_edit->text().trimmed().isEmpty() && !chosen.Content.isEmpty()) {
        base_edit->setText(chosen.Content);
        HeadChanged = true;
    }
}

// ---- layout ---------------------------------------------------------------------------------------

void TfrmBillMoneyExes::setupGrid()
{
    // TypeRow must be set by now: the three middle captions come from it, while ids, names and
    // widths are the same for all types.
    const TMoneyBillType& t = *TypeRow;
    const QStringList names{QStringLiteral("RowNo"), QStringLiteral("ACodeName"), QStringLiteral("ALongName"), QStringLiteral("SumTo"),
                            QStringLiteral("Memo")};
    const QStringList captions{QStringLiteral("行号"), QString::fromUtf16(t.Col1), QString::fromUtf16(t.Col2),
                               QString::fromUtf16(t.Col3), QStringLiteral("备注")};
    // The lists run in parallel, one entry per column id from ColNo to ColMemo, so a new column
    // needs an entry in each of them and a higher ColCount.
    MainGrid->InitColumns(ColCount, names, captions, {40, 120, 200, 110, 200}, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}, {1, 0, 0, 0, 0},
                          {0, 1, 1, 1, 0});
    // The saved layout is laid over the defaults just set, so the corrections below have to come
    // after this call.
    MainGrid->LoadColLayout();
    // The code, name and amount columns stay visible whatever the saved layout says, and a
    // column no layout has sized yet takes its own width.
    const int widths[ColCount] = {40, 120, 220, 120, 240};
    for (int id = ColCode; id < ColCount; ++id) {
        // The user's layout can place columns in another order, so an id has to be turned into a
        // position before a width or column item is touched.
        const int pos = MainGrid->IndexOfColID(id);
        // Anything narrower than half the standard width is reset: the amount column at 50 is
        // below 60 and becomes 120, while 70 stays. A memo column of width 0 counts as hidden and
        // is left so.
        if (pos >= 0 && MainGrid->ColWidths(pos) < widths[id] / 2 && (id != ColMemo || MainGrid->ColWidths(pos) > 0))
            MainGrid->SetColWidths(pos, widths[id]);
    }
    // The button on these two columns is what raises OnButtonClick and with it the account picker.
    for (int id : {ColCode, ColName})
        if (const int pos = MainGrid->IndexOfColID(id); pos >= 0)
            MainGrid->GridCols()->Items(pos)->SetControlType(ctButton);
    if (const int pos = MainGrid->IndexOfColID(ColAmount); pos >= 0) {
        MainGrid->GridCols()->Items(pos)->SetDataTypePro(dpCurrency);
        MainGrid->GridCols()->Items(pos)->Alignment = taRightJustify;
    }
    if (const int pos = MainGrid->IndexOfColID(ColNo); pos >= 0)
        MainGrid->GridCols()->Items(pos)->SetDataTypePro(dpOrderNo);
}

// Fits the form to its type, once for each ShowBill, when LoadBill finds FirstLayoutPending set.
// It runs before the header is cleared and filled, because loading reads WageBill and depends on
// the visible fields.
void TfrmBillMoneyExes::layoutForType()
{
    const TMoneyBillType& t = *TypeRow;
    SetCaption(QString::fromUtf16(t.Caption));
    Panel3->setText(QString::fromUtf16(t.PartyCaption));
    // The test looks at the first character, so an empty caption in the type row leaves the
    // present one standing. The pointer itself must not be null.
    if (*t.PayAccountCaption)
        Panel7->setText(QString::fromUtf16(t.PayAccountCaption));
    if (*t.PayAmountCaption)
        panel8->setText(QString::fromUtf16(t.PayAmountCaption));
    if (*t.ReceiveCaption)
        lblReceive->setText(QString::fromUtf16(t.ReceiveCaption));
    if (*t.PreReceiveCaption)
        lblPreReceive->setText(QString::fromUtf16(t.PreReceiveCaption));
    lblArAp->setText(QString::fromUtf16(t.ArApCaption));
    // The discount, the prepay box and the settlement panel come with the receipt and payment
    // types; type 180 always settles by bill.
    Label9->setVisible(t.Settle);
    Preferential_Edit->setVisible(t.Settle);
    cbxIsPrepare->setVisible(t.Settle);
    if (t.Settle)
        cbxIsPrepare->setText(QString::fromUtf16(t.PrepareCaption));
    // The rule set decides by bill type whether there is a settlement; t.Settle governs the
    // discount and the prepay box separately.
    const bool settles = moneysettle::SettlesOpenBills(t.BillType);
    JiePanel->setVisible(settles);
    gbBalanceMode->setVisible(settles && t.BillType != 180);
    tbAutoAssign->setVisible(settles);
    // Both actions start hidden; loadSettlementOf shows tbRecast again for a posted bill of a
    // settling type.
    tbRecast->setVisible(false);
    tbBalance->setVisible(false);
    lblPersonLend->setVisible(t.StaffHint);
    lblFreight->setVisible(t.Freight);
    Freight_Edit->setVisible(t.Freight);
    // From here on WageBill steers the spin boxes' handler, LoadBill, loadStored and the wage
    // month in CurrentBill.
    WageBill = t.Wage;
    for (QWidget* w : {static_cast<QWidget*>(lblWageYear), static_cast<QWidget*>(SpinEditYear),
                       static_cast<QWidget*>(lblWageMonth), static_cast<QWidget*>(SpinEditMonth)})
        w->setVisible(t.Wage);
    if (t.Wage) {
        const QDate day = GetLoginDate().date();
        // With the signals blocked, setting the login month does not start a wage query of its
        // own; LoadBill asks for the wages when the rows are ready.
        const QSignalBlocker by(SpinEditYear), bm(SpinEditMonth);
        SpinEditYear->setValue(day.year());
        SpinEditMonth->setValue(day.month());
    }
    // With a fixed wage account the field is locked, and LoadBill fills in the account for a new
    // bill.
    account_edit->setEnabled(!t.FixedWageAccount);
    Panel3->setVisible(t.ShowsParty());
    object_edit->setVisible(t.ShowsParty());
    // Without the party the handler and the department move left into its place.
    if (auto* g = qobject_cast<QGridLayout*>(pnlHead->layout()); g && !t.ShowsParty()) {
        // Adding a widget to the layout again takes it out of its former cell: Panel4 moves from
        // column 2 to 0, person_edit from 3 to 1, and so on to the carrier.
        int c = 0;
        for (QWidget* w : {static_cast<QWidget*>(Panel4), static_cast<QWidget*>(person_edit), static_cast<QWidget*>(Label8),
                           static_cast<QWidget*>(project_edit), static_cast<QWidget*>(lblFreight), static_cast<QWidget*>(Freight_Edit)})
            g->addWidget(w, 0, c++);
    }
    for (QWidget* w : {static_cast<QWidget*>(Panel7), static_cast<QWidget*>(account_edit), static_cast<QWidget*>(panel8),
                       static_cast<QWidget*>(money_edit)})
        w->setVisible(t.ShowsPayingAccount());
    // The grid needs the captions of the type, and the header height needs the visibility settled
    // above, so these two calls stand at the end.
    setupGrid();
    layoutHeadLines();
}

void TfrmBillMoneyExes::layoutHeadLines()
{
    // The button alone decides about the memo line, even if the line holds text; loadStored
    // therefore presses it when a stored memo is not blank.
    const bool memo = sbShowMemo->isChecked();
    lbl_MemoOne->setVisible(memo);
    edt_MemoOne->setVisible(memo);
    // The button can be toggled before a type is known, hence the test of TypeRow. One of the four
    // features is enough to need the last line.
    const bool fourth = TypeRow && (TypeRow->ShowsPayingAccount() || TypeRow->Settle || TypeRow->Wage || TypeRow->StaffHint);
    const int lines = 2 + (memo ? 1 : 0) + (fourth ? 1 : 0);
    // With the paying line but no memo line there are 3 lines and the height is 47 + 3 * 24 + 10 =
    // 129; showing the memo line makes it 153.
    pnlTop->setFixedHeight(47 + lines * kHeadRow + 10);
}

// Ids and texts are emptied together, so no id of the previous bill can remain behind a blank
// edit. LoadBill calls this before it reads the new bill.
void TfrmBillMoneyExes::clearHeader()
{
    ClientID.clear();
    PersonID.clear();
    AccountID.clear();
    DepartmentID.clear();
    FreightID.clear();
    for (QLineEdit* e : {object_edit, person_edit, project_edit, Freight_Edit, base_edit, comment_edit, edt_MemoOne, account_edit,
                         money_edit, Preferential_Edit, ArAPSumTo, edtReceive, edtPreReceive})
        e->clear();
    // Remembered texts belong to the bill being left; LoadBill stores new ones once the header is
    // filled.
    m_remembered.clear();
    AllocatableTotal = 0;
    // Cleared here and set again near the end of LoadBill, so a load that breaks off leaves it
    // false and ShowBill closes the form.
    KeepOpen = false;
    Prepay = false;
    rbBalanceBillMode->setChecked(true);
    cbxIsPrepare->setChecked(false);
    sbShowMemo->setChecked(false);
    // Collected again by loadStored for a posted bill; old lines would otherwise show up in the
    // account details of the next one.
    AccountLines.clear();
}

// ---- opening and loading ---------------------------------------------------------------------------

void TfrmBillMoneyExes::ShowBill(int Type, int ID, QChar Mode, QChar Sub)
{
    // An unknown type ends here, before anything is loaded; the later methods dereference TypeRow
    // without asking.
    TypeRow = MoneyBillTypeOf(Type);
    if (!TypeRow)
        return;
    // The next LoadBill runs layoutForType once and clears the flag, so the following blank bills
    // of the same type skip the layout.
    FirstLayoutPending = true;
    WageBill = false;
    ShowBillByMode(Type, ID, Mode, Sub);
    CalcTotals(MainGrid, Rows);
    FocusFirstHeadEdit();
    // Closing waits for the event loop. OpenMoneyBill is still using the form at this moment, and
    // with WA_DeleteOnClose a direct close would end it too early.
    if (!KeepOpen)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TfrmBillMoneyExes::LoadBill(int Type, int ID, QChar Sub)
{
    // While this is false, changes of the wage month are ignored. It becomes true only after the
    // rows and the header are complete.
    Loaded = false;
    TfrmBaseBillForm::LoadBill(Type, ID, Sub);
    TypeRow = MoneyBillTypeOf(Type);
    SaveChoice = CheckRight(Type, 1, true) ? 0 : 3;
    WageTotal = 0;
    // D stands for a posted bill: saving and payment charges are switched off for it, and the
    // account details are offered.
    const bool posted = Sub == QLatin1Char('D');
    tbDraft->setEnabled(!posted);
    tbSave->setEnabled(!posted);
    bbSave->setEnabled(!posted);
    shpAuditingPic->setVisible(ID > 0 && posted);
    tbAccount->setVisible(posted);
    lblVoucher->hide();
    lblVoucherNo->hide();
    // 移动支付 on receipts and payments: charges on a new bill or a draft, the refund also on a
    // reversed pair.
    tbWebPay->setVisible(TypeRow && TypeRow->WebPay);
    for (QAction* a : {static_cast<QAction*>(tbALiBaPay), static_cast<QAction*>(tbWeiXinPay), static_cast<QAction*>(tbZvqPay)})
        a->setEnabled(!posted);
    // The charged amounts start from zero because loadStored adds to them row by row.
    std::fill(std::begin(ChannelCharged), std::end(ChannelCharged), 0.0);
    ChargeUnsaved = false;
    ReversedPair = false;
    PairBillID = 0;
    // Rows and grid are emptied together before the layout, so a column set-up never meets the
    // previous bill's rows.
    ClearBillRows(Rows, MainGrid);
    if (FirstLayoutPending) {
        FirstLayoutPending = false;
        layoutForType();
    }
    // The form is used again for the next bill, so the red of a reversed one has to be taken off
    // before new content arrives.
    MarkAbolished(false);
    clearHeader();
    lblCaption->setText(Caption());
    if (ID > 0) {
        // Leaving here skips KeepOpen and Loaded, and the form then closes because nothing could
        // be shown.
        if (!loadStored(Type, ID, Sub))
            return;
    } else {
        // With item 41 an operator other than 00000 enters bills in his own name: the handler is
        // filled in and locked. FocusFirstHeadEdit and GetFocusChain step over the field under the
        // same condition.
        if (GetSysConfig(41) && GetOperatorID() != QLatin1String("00000")) {
            person_edit->setEnabled(false);
            PersonID = GetOperatorID();
            QString name;
            GetOperatorName(name);
            person_edit->setText(name);
        }
        MainGrid->SetRow(1);
        // A new wage bill starts with a row for the month's wages. This needs the cleared rows and
        // the month that layoutForType has set.
        if (WageBill)
            WageTotal = LoadMonthWage(SpinEditYear->value(), SpinEditMonth->value());
        // Id and name are set as a pair, since the field is locked and the user could not complete
        // a half-filled one.
        if (TypeRow->FixedWageAccount) {
            AccountID = ACCOUNT_SHOULD_WAGE_ID;
            account_edit->setText(QStringLiteral("应付工资"));
        }
    }
    // Without this, leaving an untouched edit would replace the loaded name with an empty text, as
    // leaveHeadEdit restores what is remembered.
    for (QLineEdit* e : {object_edit, person_edit, project_edit, Freight_Edit, account_edit})
        m_remembered[e] = e->text();
    layoutHeadLines();
    // The settlement is loaded by party and mode, so it has to wait until the header has been
    // filled.
    loadSettlementOf(ID, Sub);
    AuditMark = LoadAuditLevels();
    CurRow = 1;
    CurCol = ColCode;
    KeepOpen = true;
    Loaded = true;
    // Replaces the total taken from the stored rows by one that also counts the discount.
    CalcTotals(MainGrid, Rows);
    AfterLoadBill(Type);
}

// Reads the master into the header and then the details into the rows, both through the one
// VchDataSet, which must be closed in between. A missing or unreadable master gives a message and
// false.
bool TfrmBillMoneyExes::loadStored(int Type, int ID, QChar Sub)
{
    if (GetSysConfig(41) && GetOperatorID() != QLatin1String("00000"))
        person_edit->setEnabled(false);
    // Preset to a negative value, so an answer that was never filled in counts as a failure as
    // well.
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), ID, Var(result)) || result < 0
        || !DataModule1->TryOpen(VchDataSet) || VchDataSet->IsEmpty()) {
        VchDataSet->Close();
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据不存在,可能已经被其他用户删除！"), QStringLiteral("myok"));
        return false;
    }
    auto text = [this](const char* name) { return FieldText(VchDataSet, name); };
    // A field the result does not have reads as 0, so an absent flag behaves like one that is not
    // set.
    auto integer = [this](const char* name) {
        const TField* f = VchDataSet->FindField(QString::fromLatin1(name));
        return f ? f->AsInteger() : 0;
    };
    edtBillNumber->setText(text("NUMBER"));
    // Ten characters are the length of a yyyy-mm-dd date; a time after it is cut off.
    edtBillDate->setText(text("Date").left(10));
    comment_edit->setText(text("Memo"));
    edt_MemoOne->setText(text("MemoOne"));
    // Pressing the button fires toggled, which makes layoutHeadLines show the line and enlarge the
    // header.
    sbShowMemo->setChecked(!edt_MemoOne->text().trimmed().isEmpty());
    base_edit->setText(text("Summary"));
    ClientID = text("ClientID");
    object_edit->setText(text("ClientName"));
    PersonID = text("PersonID");
    person_edit->setText(text("ETYPE"));
    FreightID = text("FreightID");
    Freight_Edit->setText(text("FreightName"));
    DepartmentID = text("projectid");
    // For the department this method reads just an id from the master, so the name is looked up;
    // the party, handler and carrier have their names in the result.
    if (!DepartmentID.trimmed().isEmpty()) {
        QString name;
        GetBasicFullName(QLatin1Char('D'), DepartmentID, name);
        project_edit->setText(name);
    }
    IsMobileBill = integer("IsMobileBill") != 0;
    // A bill stored without a shop keeps the ShopID the form already has.
    if (!text("ShopID").isEmpty())
        ShopID = text("ShopID");
    // These fields work in reverse: 0 means that editing is allowed and any other value forbids
    // it. A missing field reads as 0 and therefore also allows it.
    CanEditHead = integer("CanEditHead") == 0;
    CanEditGrid = integer("CanEditGrid") == 0;
    CanEditBatch = integer("CanEditQty") == 0;
    CanEditPrice = integer("CanEditPrice") == 0;
    CanEditPosition = integer("CanEditPosition") == 0;
    // isVisible is false as long as the form itself is not on screen, which is the case on the
    // first load, so the type's Settle flag is asked too.
    if (cbxIsPrepare->isVisible() || TypeRow->Settle) {
        Prepay = integer("IsPrepareBill") == 1;
        cbxIsPrepare->setChecked(Prepay);
        // Type 180 settles by bill whatever was stored; the other types return to goods mode when
        // it was saved with them.
        if (Type != 180 && integer("BalanceGridMode") == 1)
            rbBalanceWareMode->setChecked(true);
    }
    edtPrintCount->setText(QString::number(integer("PrintCount")));
    NetPayNumber = text("NetPayNumber");
    if (WageBill) {
        // Year and month of the wages are kept in the fields VIPCardID and VIPDisCount. Blocked
        // signals keep the spin boxes from triggering a wage load between the two settings.
        const QSignalBlocker by(SpinEditYear), bm(SpinEditMonth);
        SpinEditYear->setValue(integer("VIPCardID"));
        SpinEditMonth->setValue(integer("VIPDisCount"));
        // The month's wages bound the stored bill's checks; its rows stay as they were saved.
        WageTotal = MonthWageTotal(SpinEditYear->value(), SpinEditMonth->value());
    }
    RedReversed = text("Abolish") == QLatin1String("T");
    // Either mark makes the bill half of a reversed pair: Abolish for the one shown in red,
    // OldAbolish for the other.
    ReversedPair = RedReversed || text("OldAbolish") == QLatin1String("T");
    // The partner's id comes from RedOfBillID when Abolish is T, from RedBillID when just
    // OldAbolish is T, and is 0 for a bill outside a pair.
    PairBillID = RedReversed ? integer("RedOfBillID") : (ReversedPair ? integer("RedBillID") : 0);
    LoadHeadExtras(ID);
    VchDataSet->Close();

    // The rows. Drafts keep amounts as entered; a posted bill's lines carry the side of their
    // orientation and the direction of their account, which the amount shown undoes.
    QString tag;
    // The tag tells the detail query whether to read posted lines (D) or draft lines (B) of this
    // bill type.
    GetBillTableTag(Sub == QLatin1Char('D') ? QLatin1Char('D') : QLatin1Char('B'), Type, tag);
    result = -1;
    double total = 0;
    if (DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, ID, Var(result)) && result >= 0
        && DataModule1->TryOpen(VchDataSet)) {
        const bool posted = Sub == QLatin1Char('D');
        int row = 1;
        for (VchDataSet->First(); !VchDataSet->Eof(); VchDataSet->Next()) {
            const int orientation = integer("Orientation");
            const QString account = text("AccountID").trimmed();
            const double stored = VchDataSet->FieldByName(QStringLiteral("SumTo"))->AsFloat();
            // A posted amount goes through PostedRowAmount, which takes orientation and account
            // into account; a draft amount is merely rounded.
            const double amount = posted ? PostedRowAmount(Type, orientation, account, stored) : RoundToKind(3, stored);
            // Lines for the account details keep the stored amount with its sign, unlike the grid.
            // A line without a name shows its account id instead.
            if (posted && !account.isEmpty() && text("WareId").isEmpty())
                AccountLines << QStringLiteral("%1：%2").arg(text("ALongName").isEmpty() ? account : text("ALongName"),
                                                            RoundToKindStr(3, stored));
            // Orientation tells what a stored line is: 1001 is a grid row, 1010 the paying account
            // and 1011 the discount. The last two go to header edits and take no row in the grid.
            if (orientation == 1001) {
                // Every stored row is shown: the row block grows past its configured size so a
                // re-save keeps them all.
                if (row + 1 >= RowCapacity) {
                    // With a capacity of 50, reaching row 49 enlarges it to 51, so row 50 remains
                    // free below. Rows, grid and RowCapacity must grow together, as loops over one
                    // index the other.
                    Rows.resize(size_t(row + 2));
                    MainGrid->SetRowCount(row + 2);
                    RowCapacity = row + 2;
                }
                TBillDetailRecord& r = Rows[size_t(row)];
                r.AccountID = account;
                r.BillDetailID = integer("BillDetailID");
                // Rows gets the amount here, but after an edit in the grid it is out of date until
                // PrepareRows runs.
                r.SumTo = r.DiscountSumTo = amount;
                MainGrid->SetCellByColID(ColNo, row, QString::number(row));
                MainGrid->SetCellByColID(ColCode, row, text("ACodeName"));
                MainGrid->SetCellByColID(ColName, row, text("ALongName"));
                MainGrid->SetCellByColID(ColAmount, row, RoundToKindStr(3, amount));
                MainGrid->SetCellByColID(ColMemo, row, text("Memo"));
                // A stored channel row holds what was charged through the channel.
                for (int c = moneypay::AliPay; c <= moneypay::CodePay; ++c)
                    if (!posted && account == moneypay::ChannelAccount(static_cast<moneypay::TChannel>(c)))
                        ChannelCharged[c] += amount;
                total += amount;
                ++row;
            } else if (orientation == 1010) {
                // A 1010 line on some other account is not shown as the paying account. The wage
                // account is accepted just for types that fix it.
                if (IsMoneyAccount(account) || (TypeRow->FixedWageAccount && account == ACCOUNT_SHOULD_WAGE_ID)) {
                    AccountID = account;
                    // A draft line may be stored with a negative amount, yet the edit shows what
                    // was paid as a positive figure.
                    money_edit->setText(RoundToKindStr(3, posted ? amount : std::fabs(stored)));
                    account_edit->setText(text("ALongName"));
                }
            } else if (orientation == 1011) {
                if (account.isEmpty() || account == ACCOUNT_PREFERENTIAL_ID)
                    Preferential_Edit->setText(RoundToKindStr(3, amount));
            }
        }
    }
    // Also closes the dataset when the detail query failed, leaving it free for the next use.
    VchDataSet->Close();
    LoadGridExtras(MainGrid);
    // Counts the grid rows alone, so that a figure exists while the settlement loads; CalcTotals
    // then adds the discount.
    AllocatableTotal = SumToTotal = total;
    if (RedReversed)
        MarkAbolished(true);
    return true;
}

// findChildren reaches the base form's edits as well as those made here. An empty style sheet
// gives them back their normal colour.
void TfrmBillMoneyExes::MarkAbolished(bool On)
{
    RedReversed = On;
    const QString sheet = On ? QStringLiteral("color: red") : QString();
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setStyleSheet(sheet);
    for (QSpinBox* s : findChildren<QSpinBox*>())
        s->setStyleSheet(sheet);
    MainGrid->SetGridFont(MainGrid->Font());
    if (On)
        for (int r = 1; r < MainGrid->RowCount(); ++r)
            MainGrid->SetRowFont(r, TGridFont(MainGrid->Font(), Qt::red));
    MainGrid->update();
}

void TfrmBillMoneyExes::SetEditState(bool ReadOnly)
{
    // Once auditing has begun the bill is locked for editing and for saving as a draft, unless
    // item 62 is on.
    if (AuditMark > 0 && !GetSysConfig(62)) {
        tbDraft->setEnabled(false);
        ReadOnly = true;
    }
    TfrmBaseBillForm::SetEditState(ReadOnly);
    EditMode = ReadOnly ? QLatin1Char('I') : QLatin1Char('E');
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // These edits show computed or recorded values and keep their own state; the loop would
        // otherwise open them for typing.
        if (e == ArAPSumTo || e == edtReceive || e == edtPreReceive || e == edtOperatorName || e == edtSaveTimes)
            continue;
        e->setReadOnly(ReadOnly);
        // Switches the picker buttons, since setReadOnly by itself leaves the actions of an edit
        // clickable.
        for (QAction* a : e->actions())
            a->setEnabled(!ReadOnly);
    }
    for (QSpinBox* s : findChildren<QSpinBox*>())
        s->setReadOnly(ReadOnly);
    // Must follow the loop, which has just opened all edits: date and number are closed again for
    // an operator without right 552. Operator 00000 is exempt.
    if (!ReadOnly && GetOperatorID() != QLatin1String("00000")) {
        const bool date = CheckRight(552, 1, false);
        edtBillDate->setReadOnly(!date);
        edtBillNumber->setReadOnly(!date);
    }
    cbxIsPrepare->setEnabled(!ReadOnly);
    rbBalanceBillMode->setEnabled(!ReadOnly);
    rbBalanceWareMode->setEnabled(!ReadOnly);
    MainGrid->SetReadOnly(ReadOnly);
    // The settlement of a posted bill stays closed here even if the rest of the form may be
    // edited.
    if (JieSuanGrid)
        JieSuanGrid->SetReadOnly(ReadOnly || SubMode == QLatin1Char('D'));
    tbAutoAssign->setEnabled(!ReadOnly && SubMode != QLatin1Char('D'));
}

void TfrmBillMoneyExes::FocusFirstHeadEdit()
{
    if (!pnlTopBottom->isEnabled() && !pnlTop->isEnabled())
        return;
    // isVisibleTo asks whether the edit would show along with the form, so it also gives the right
    // answer before the form is on screen.
    if (object_edit->isVisibleTo(this) && object_edit->isEnabled())
        object_edit->setFocus();
    else if (GetSysConfig(41) && GetOperatorID() != QLatin1String("00000"))
        base_edit->setFocus();
    else if (person_edit->isEnabled())
        person_edit->setFocus();
}

QLineEdit* TfrmBillMoneyExes::HeadEdit(const QString& Name) const
{
    // Names compare without regard to case, and a name not in this list is passed on to the base
    // form for its own edits.
    for (QLineEdit* e : {object_edit, person_edit, project_edit, Freight_Edit, base_edit, comment_edit, edt_MemoOne, account_edit,
                         money_edit, Preferential_Edit})
        if (e->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return e;
    return TfrmBaseBillForm::HeadEdit(Name);
}

// ---- rows and totals -----------------------------------------------------------------------------

bool TfrmBillMoneyExes::PickRowAccount(int Row, QChar Mode, const QString& Filter)
{
    // Row 0 is the heading and Rows has RowCapacity entries, so valid rows run from 1 to
    // RowCapacity - 1.
    if (EditMode == QLatin1Char('I') || !CanEditGrid || Row < 1 || Row >= RowCapacity)
        return false;
    const bool prepay = cbxIsPrepare->isVisible() && cbxIsPrepare->isChecked();
    // A search by name passes class 0; the other modes narrow the accounts by bill type and by
    // whether the bill is an advance.
    const int cls = Mode == QLatin1Char('2') ? 0 : GetBasicClassForBill(QLatin1Char('A'), BillType, prepay ? 1 : 0);
    TBaseArray chosen;
    // The choice starts at the root account of the type row. A cancelled or empty choice returns
    // false and leaves the row as it was.
    if (!SelectBasic(QLatin1Char('A'), Mode, Filter, *TypeRow->RootAccount, QString(), BillType, sbAlways, chosen, cls)
        || chosen.empty())
        return false;
    SetRowWare(chosen.front(), Row);
    // The cursor goes on to the amount, the next thing to enter after an account.
    MainGrid->SetRow(Row);
    MainGrid->SetColByID(ColAmount);
    return true;
}

void TfrmBillMoneyExes::SetRowWare(const TBaseRecord& Account, int Row)
{
    if (Row < 1 || Row >= RowCapacity)
        return;
    // The id goes into Rows and the texts into the grid; both must change together, because the
    // save goes by the id and the user sees the texts. An amount already in the row stays.
    Rows[size_t(Row)].AccountID = Account.SelfID;
    MainGrid->SetCellByColID(ColNo, Row, QString::number(Row));
    MainGrid->SetCellByColID(ColCode, Row, Account.CodeName);
    MainGrid->SetCellByColID(ColName, Row, Account.LongName);
    HeadChanged = true;
    CurRow = Row;
    // Renews the text CalcRow puts back after a rejected edit; the old value would undo the pick
    // on screen while Rows kept the new account.
    OldCellText = MainGrid->GetCellByColID(MainGrid->GetCurColID(), Row);
    CalcTotals(MainGrid, Rows);
}

void TfrmBillMoneyExes::CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID)
{
    if (EditMode == QLatin1Char('I'))
        return;
    // The row comes from CurRow and not from the grid's cursor, which may already stand on another
    // cell.
    const int row = CurRow;
    if (row < 1 || row >= RowCapacity)
        return;
    const QString cell = Grid->GetCellByColID(ColID, row);
    const bool holds = !BillRows[size_t(row)].AccountID.isEmpty();
    // A cleared name removes its row; the rows below move up.
    if (ColID == ColName && cell.trimmed().isEmpty()) {
        if (holds) {
            DeleteBillRow(BillRows, Grid, row);
            // Numbering starts at 1 again and ends at the first row without an account, so free
            // rows keep no number from here.
            for (int r = 1; r < Grid->RowCount() && !BillRows[size_t(r)].AccountID.isEmpty(); ++r)
                Grid->SetCellByColID(ColNo, r, QString::number(r));
            // The deleted row's amount has to leave the total.
            CalcTotals(Grid, BillRows);
        } else {
            ClearBillRow(BillRows, Grid, row);
        }
        return;
    }
    // Codes and names change only through the picker; a row without an account takes nothing.
    if (ColID == ColCode || ColID == ColName || !holds) {
        // Restores the text from before the edit, so typed text cannot stand for an account that
        // was never picked.
        Grid->SetCellByColID(ColID, row, OldCellText);
        return;
    }
    if (ColID == ColAmount) {
        // An entry that gives no value empties the cell; a valid one is written back rounded, so
        // the grid shows the figure that will be summed.
        const std::optional<double> v = AmountOfCell(BillType, cell);
        // An amount over the limit is dropped and the focus returns to the grid for a new entry.
        if (v && IsInputTooLarge(*v, 0)) {
            Grid->SetCellByColID(ColAmount, row, QString());
            Grid->setFocus();
        } else {
            Grid->SetCellByColID(ColAmount, row, v ? RoundToKindStr(3, *v) : QString());
        }
        CalcTotals(Grid, BillRows);
    }
}

void TfrmBillMoneyExes::CalcTotals(TStringExGrid* Grid, TBillRows&)
{
    // The sum is taken from the grid's text, because Rows does not hold new amounts until
    // PrepareRows. Example: rows of 100 and 50 with a discount of 5 give 155.
    double sum = 0;
    for (int r = 1; r < Grid->RowCount(); ++r)
        sum += StrToFloatDef0(Grid->GetCellByColID(ColAmount, r));
    if (Preferential_Edit->isVisibleTo(this) || (TypeRow && TypeRow->Settle))
        sum += num(Preferential_Edit);
    AllocatableTotal = SumToTotal = RoundToKind(3, sum);
    // The allocatable amount has just changed, so the settlement is compared with it again.
    CheckAllotment();
    // With item 71 the paid amount of a new bill is filled from the total while it is still 0.
    // Once 155 stands there, a further row does not change it, so an amount the user typed is kept
    // as well.
    if (GetSysConfig(71) && account_edit->isVisibleTo(this) && !AccountID.isEmpty() && BillID == 0 && num(money_edit) == 0)
        money_edit->setText(RoundToKindStr(3, SumToTotal));
}

// Must run after the last grid edit and before CurrentBill or the checks, which take the amounts
// from Rows. Values are read back from the rounded text of the cells.
void TfrmBillMoneyExes::PrepareRows()
{
    double sum = 0;
    for (int r = 1; r < RowCapacity && r < MainGrid->RowCount(); ++r) {
        TBillDetailRecord& rec = Rows[size_t(r)];
        rec.Discount = rec.BaseDiscount = 1.0;
        rec.TaxRate = 0;
        rec.SumTo = rec.DiscountSumTo = RoundToKind(3, StrToFloatDef0(MainGrid->GetCellByColID(ColAmount, r)));
        sum += rec.SumTo;
    }
    // Type 173 is paid in cash for the sum of its rows, so account and amount are set here instead
    // of being asked for. CurrentBill passes this account on even when its edit is hidden.
    if (BillType == 173) {
        money_edit->setText(RoundToKindStr(3, sum));
        AccountID = ACCOUNT_CASH_MONEY_ID;
        account_edit->setText(QStringLiteral("现金"));
    }
}

// A failed query counts as wages of 0. The method changes nothing in the form, so loadStored can
// use it to get the limit without touching the stored rows.
double TfrmBillMoneyExes::MonthWageTotal(int Year, int Month) const
{
    QVariant total = 0.0;
    if (!DataModule1 || !DataModule1->TryCall(disp::GetMonthWage, GetOperatorID(), GetCompanyID(), Year, Month, Var(total)))
        total = 0.0;
    return RoundToKind(3, total.toDouble());
}

// Puts the month's wages into the row of the wage account and returns them. An existing row is
// reused, so changing the month several times does not add rows.
double TfrmBillMoneyExes::LoadMonthWage(int Year, int Month)
{
    const double wages = MonthWageTotal(Year, Month);
    int row = -1;
    for (int r = 1; r < RowCapacity; ++r)
        if (Rows[size_t(r)].AccountID == ACCOUNT_SHOULD_WAGE_ID) {
            row = r;
            break;
        }
    // Without such a row, row 1 becomes the wage row. If the account cannot be looked up, the grid
    // stays as it is, but WageTotal still takes the new figure.
    if (row < 0) {
        QString code, name;
        if (GetAccountCodeName(ACCOUNT_SHOULD_WAGE_ID, code, name)) {
            row = 1;
            Rows[1].AccountID = ACCOUNT_SHOULD_WAGE_ID;
            MainGrid->SetCellByColID(ColNo, 1, QStringLiteral("1"));
            MainGrid->SetCellByColID(ColCode, 1, code);
            MainGrid->SetCellByColID(ColName, 1, name);
        }
    }
    if (row > 0)
        MainGrid->SetCellByColID(ColAmount, row, RoundToKindStr(3, wages));
    HeadChanged = true;
    // Set before the totals are worked out; CurrentBill passes it on for the checks.
    WageTotal = wages;
    CalcTotals(MainGrid, Rows);
    return wages;
}

// ---- header entry --------------------------------------------------------------------------------

QString& TfrmBillMoneyExes::idOf(QLineEdit* e)
{
    // Returns a reference, so callers can assign or clear the id through it. Anything but the
    // first four edits ends at AccountID, so it must be called just for the five edits that have
    // an id; PickHeader deals with base_edit before it gets here.
    if (e == object_edit)
        return ClientID;
    if (e == person_edit)
        return PersonID;
    if (e == project_edit)
        return DepartmentID;
    if (e == Freight_Edit)
        return FreightID;
    return AccountID;
}

// The letter selects the list the picker shows. A null character means the edit has none, which
// PickHeader and the double click in headEvent both test.
QChar TfrmBillMoneyExes::kindOf(QLineEdit* e) const
{
    if (e == object_edit)
        return QLatin1Char('B');
    if (e == person_edit)
        return QLatin1Char('E');
    if (e == project_edit)
        return QLatin1Char('D');
    if (e == Freight_Edit)
        return QLatin1Char('F');
    if (e == account_edit)
        return QLatin1Char('A');
    if (e == base_edit)
        return QLatin1Char('U');
    return QChar();
}

// Takes over the party's id, balances and settlement mode. PickHeader writes the name and the
// remembered text afterwards.
void TfrmBillMoneyExes::takeParty(const TBaseRecord& r)
{
    ClientID = r.SelfID;
    // Under a payable caption the signs turn round, so a balance of -300 is shown as 300 owed.
    const bool payable = lblReceive->text().contains(QStringLiteral("应付"));
    edtReceive->setText(RoundToKindStr(3, payable ? -r.ReceivableBalance : r.ReceivableBalance));
    edtPreReceive->setText(RoundToKindStr(3, payable ? -r.AdvanceBalance : r.AdvanceBalance));
    // Mode 0 leaves the choice to the user; 1 fixes settlement by bill and 2 by goods, and the
    // group box is then disabled.
    const bool free = r.SelBalanceMode == 0;
    gbBalanceMode->setEnabled(free);
    if (r.SelBalanceMode == 1)
        rbBalanceBillMode->setChecked(true);
    else if (r.SelBalanceMode == 2)
        rbBalanceWareMode->setChecked(true);
    if (moneysettle::SettlesOpenBills(BillType)) {
        // The grid's columns depend on the mode, so it is set up after the buttons are right and
        // before the open items are read into it.
        SetupSettleGrid(rbBalanceWareMode->isChecked() && BillType != 180 ? 1 : 0, BillType, JieSuanGrid);
        RefreshClientBalance();
    }
}

bool TfrmBillMoneyExes::PickHeader(QLineEdit* Edit, bool FromEnter)
{
    // Covers view mode as well as single fields that are locked, such as the handler under item
    // 41.
    if (EditMode == QLatin1Char('I') || Edit->isReadOnly() || !Edit->isEnabled())
        return false;
    Edit->setFocus();
    const QChar kind = kindOf(Edit);
    if (kind.isNull())
        return false;
    // Enter filters by what stands in the edit. The button and the double click do so only when
    // the text differs from the remembered one, so on an unchanged name they open the whole list.
    const QString filter = FromEnter ? Edit->text().trimmed()
                                     : (Edit->text() != m_remembered.value(Edit) ? Edit->text().trimmed() : QString());
    TBaseArray chosen;
    bool picked;
    if (Edit == project_edit) {
        picked = SelectBasic(QLatin1Char('D'), QLatin1Char('2'), filter, QStringLiteral("00000"), QString(), BillType, 5, chosen);
    } else {
        // The prepay state matters for accounts only; the other lists are asked for without it.
        const bool prepay = kind == QLatin1Char('A') && cbxIsPrepare->isVisible() && cbxIsPrepare->isChecked();
        // The paying account is chosen from below the cash and bank account, the other lists from
        // their top.
        const QString root = Edit == account_edit ? ACCOUNT_CASH_BANK_ID : QStringLiteral("00000");
        picked = filter.isEmpty() ? SelectBasic(kind, QLatin1Char(' '), filter, root, QString(), BillType, FromEnter ? 1 : 5, chosen,
                                                GetBasicClassForBill(kind, BillType, prepay ? 1 : 0))
                                  : SelectTyped(kind, filter, root, QString(), BillType, FromEnter ? 1 : 5, chosen,
                                                GetBasicClassForBill(kind, BillType, prepay ? 1 : 0));
    }
    if (!picked || chosen.empty())
        return false;
    const TBaseRecord& r = chosen.front();
    // A summary is plain text without an id, so it leaves before idOf, which would hand out
    // AccountID for this edit.
    if (Edit == base_edit) {
        base_edit->setText(r.LongName);
        HeadChanged = true;
        return true;
    }
    // The refusal comes before any change, so text and id of the field still belong together.
    if (Edit == account_edit && TypeRow->FixedWageAccount && r.SelfID != ACCOUNT_SHOULD_WAGE_ID) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请选择正确的工资科目，默认请选择应付工资！"), QStringLiteral("myok"));
        return false;
    }
    HeadChanged = true;
    if (Edit == object_edit)
        takeParty(r);
    else
        idOf(Edit) = r.SelfID;
    Edit->setText(r.LongName);
    // Has to be stored before the focus moves on below: losing it runs leaveHeadEdit, which writes
    // the remembered text back into the edit.
    m_remembered[Edit] = r.LongName;
    if (Edit == object_edit && (BillType == 171 || BillType == 178 || BillType == 180)) {
        // The party's salesman becomes the handler.
        QString name;
        // The call receives PersonID itself to fill, so just the name and its remembered text
        // remain to be set.
        if (ReadPartySalesman(ClientID, PersonID, name)) {
            person_edit->setText(name);
            m_remembered[person_edit] = name;
        }
    }
    // A paying account may be what was lacking for the paid amount to be filled from the total
    // under item 71.
    if (Edit == account_edit)
        CalcTotals(MainGrid, Rows);
    QWidget *prev = nullptr, *next = nullptr;
    QChar k;
    GetFocusChain(Edit, prev, k, next);
    if (next)
        next->setFocus();
    return true;
}

// Runs from FocusOut for the watched edits and tidies up what was typed: a date is normalized, a
// picked field falls back to its picked name, and an amount is worked out.
void TfrmBillMoneyExes::leaveHeadEdit(QLineEdit* e)
{
    if (e == edtBillDate) {
        bool ok = false;
        const QString day = NormalizeDateText(edtBillDate->text().trimmed(), false, &ok);
        // A date that cannot be read stays as typed, so the user can see it; CheckBill tests the
        // date again before a save.
        if (ok)
            edtBillDate->setText(day);
        return;
    }
    if (e == object_edit || e == person_edit || e == account_edit || e == project_edit || e == Freight_Edit) {
        // One empty half clears the other: deleting the name drops the id, and text typed without
        // a pick disappears because there is no id behind it.
        if (e->text().trimmed().isEmpty() || idOf(e).isEmpty()) {
            // The fixed wage account is spared, as the user could not choose it again in the
            // locked field.
            if (!(e == account_edit && TypeRow && TypeRow->FixedWageAccount)) {
                if (!idOf(e).isEmpty() || !e->text().isEmpty())
                    HeadChanged = true;
                e->clear();
                idOf(e).clear();
                m_remembered[e].clear();
            }
        } else {
            // Typed text that was not picked never stays.
            e->setText(m_remembered.value(e));
        }
        if (e == account_edit && !AccountID.isEmpty())
            CalcTotals(MainGrid, Rows);
        return;
    }
    if (e == money_edit) {
        // A paid amount without a paying account has no meaning and is removed.
        if (AccountID.isEmpty()) {
            money_edit->clear();
            return;
        }
        // The field accepts a calculation: 100+20 becomes 120.
        const double v = RoundToKind(3, CalcExpression(money_edit->text()));
        HeadChanged = true;
        if (IsInputTooLarge(v, 0)) {
            money_edit->clear();
            money_edit->setFocus();
            return;
        }
        // An emptied field stays empty instead of turning into a zero.
        money_edit->setText(money_edit->text().trimmed().isEmpty() ? QString() : RoundToKindStr(3, v));
        return;
    }
    if (e == Preferential_Edit) {
        if (!Preferential_Edit->text().trimmed().isEmpty())
            Preferential_Edit->setText(RoundToKindStr(3, CalcExpression(Preferential_Edit->text())));
        // The discount is part of the allocatable total, so leaving this field renews the total
        // and the settlement check.
        CalcTotals(MainGrid, Rows);
    }
}

void TfrmBillMoneyExes::GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next)
{
    // The base answers first and fills the defaults; the branches below replace them for the
    // controls this form arranges itself.
    TfrmBaseBillForm::GetFocusChain(Control, Previous, PickerKind, Next);
    const bool party = TypeRow && TypeRow->ShowsParty();
    // The same condition as in LoadBill: the handler is locked, so the chain goes from the party
    // straight to the summary.
    const bool item41 = GetSysConfig(41) && GetOperatorID() != QLatin1String("00000");
    // The department is a stop after the handler just when item 89 makes it required; otherwise
    // the chain goes to a visible carrier or on to the summary.
    QWidget* afterPerson = project_edit->isVisibleTo(this) && GetSysConfig(89) ? static_cast<QWidget*>(project_edit)
                           : Freight_Edit->isVisibleTo(this)                  ? static_cast<QWidget*>(Freight_Edit)
                                                                               : static_cast<QWidget*>(base_edit);
    if (Control == edtBillDate) {
        Previous = edtBillDate;
        Next = edtBillNumber;
    } else if (Control == edtBillNumber) {
        Previous = edtBillDate;
        Next = party ? static_cast<QWidget*>(object_edit) : person_edit;
    } else if (Control == object_edit) {
        Previous = edtBillNumber;
        Next = item41 ? static_cast<QWidget*>(base_edit) : person_edit;
        PickerKind = QLatin1Char('B');
    } else if (Control == person_edit) {
        Previous = party ? static_cast<QWidget*>(object_edit) : edtBillNumber;
        Next = afterPerson;
        PickerKind = QLatin1Char('E');
    } else if (Control == project_edit) {
        Previous = person_edit;
        Next = Freight_Edit->isVisibleTo(this) ? static_cast<QWidget*>(Freight_Edit) : base_edit;
        PickerKind = QLatin1Char('D');
    } else if (Control == Freight_Edit) {
        Previous = project_edit;
        Next = base_edit;
        PickerKind = QLatin1Char('F');
    } else if (Control == base_edit) {
        // Going back leads to the nearest visible field: carrier, then department, then handler.
        Previous = Freight_Edit->isVisibleTo(this) ? static_cast<QWidget*>(Freight_Edit)
                   : project_edit->isVisibleTo(this) ? static_cast<QWidget*>(project_edit)
                                                     : static_cast<QWidget*>(person_edit);
        Next = comment_edit;
        PickerKind = QLatin1Char('U');
    } else if (Control == comment_edit) {
        Previous = base_edit;
        Next = edt_MemoOne->isVisibleTo(this) ? static_cast<QWidget*>(edt_MemoOne) : MainGrid;
    } else if (Control == edt_MemoOne) {
        Previous = comment_edit;
        Next = MainGrid;
    } else if (Control == account_edit) {
        Previous = account_edit;
        Next = money_edit;
        PickerKind = QLatin1Char('A');
    } else if (Control == money_edit || Control == Preferential_Edit) {
        Previous = Control == money_edit ? static_cast<QWidget*>(account_edit) : money_edit;
        // Amount and discount end the chain at the bbExit button.
        Next = bbExit;
    }
}

bool TfrmBillMoneyExes::headEvent(QObject* o, QEvent* e)
{
    // Returning true marks the double click as used up.
    if (o == Panel7 && e->type() == QEvent::MouseButtonDblClick) {
        Panel7DblClick();
        return true;
    }
    // Label and id are paired by the same order in both lines below: party, handler, department,
    // carrier.
    if (e->type() == QEvent::MouseButtonRelease && (o == Panel3 || o == Panel4 || o == Label8 || o == lblFreight)) {
        const QChar kind = o == Panel3 ? QLatin1Char('B') : o == Panel4 ? QLatin1Char('E') : o == Label8 ? QLatin1Char('D') : QLatin1Char('F');
        const QString id = o == Panel3 ? ClientID : o == Panel4 ? PersonID : o == Label8 ? DepartmentID : FreightID;
        // EditBasicInfoWithRight may be unset, so it is tested before the call.
        if (EditBasicInfoWithRight)
            EditBasicInfoWithRight(kind, id, 0);
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
        if (e->type() == QEvent::FocusIn) {
            // Notes the text at entry. A difference later tells Enter and the picker that
            // something was typed, and leaveHeadEdit returns to this text.
            m_remembered[edit] = edit->text();
        } else if (e->type() == QEvent::FocusOut) {
            // The method still returns false afterwards, because the edit needs its own FocusOut
            // handling too.
            leaveHeadEdit(edit);
        } else if (e->type() == QEvent::MouseButtonDblClick && !kindOf(edit).isNull()) {
            PickHeader(edit, false);
            return true;
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            QWidget *prev = nullptr, *next = nullptr;
            QChar kind;
            GetFocusChain(edit, prev, kind, next);
            // The summary is left out although it has a picker: its text may be typed freely, so
            // Enter just moves on.
            const bool picker = edit == object_edit || edit == person_edit || edit == Freight_Edit || edit == account_edit
                                || edit == project_edit;
            if (key == Qt::Key_Up && prev) {
                prev->setFocus();
                return true;
            }
            if (key == Qt::Key_Down && next) {
                next->setFocus();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (picker && EditMode == QLatin1Char('E')) {
                    // Empty or changed text opens the picker, filtered only if there is text; an
                    // unchanged name lets Enter go to the next field.
                    if (edit->text().trimmed().isEmpty() || edit->text() != m_remembered.value(edit))
                        PickHeader(edit, !edit->text().trimmed().isEmpty());
                    else if (next)
                        next->setFocus();
                    return true;
                }
                if (next) {
                    next->setFocus();
                    return true;
                }
            }
        }
    }
    return false;
}

void TfrmBillMoneyExes::Panel7DblClick()
{
    // The caption can still be double-clicked when the edit beside it is locked, so the conditions
    // for editing are tested here.
    if (SubMode == QLatin1Char('D') || !account_edit->isEnabled() || EditMode == QLatin1Char('I'))
        return;
    AccountID = ACCOUNT_CASH_MONEY_ID;
    account_edit->setText(QStringLiteral("现金"));
    // Keeps leaveHeadEdit from bringing back the account shown before.
    m_remembered[account_edit] = account_edit->text();
    CalcTotals(MainGrid, Rows);
}

void TfrmBillMoneyExes::cbxIsPrepareClick()
{
    // The box has already flipped when clicked arrives, while Prepay still holds the earlier state
    // and serves to turn it back. setChecked does not fire clicked, so this does not call itself.
    if (!ClientID.isEmpty() || HasBillRows(MainGrid, Rows)) {
        cbxIsPrepare->setChecked(Prepay);
        ShowMsg(QStringLiteral("提示"), QStringLiteral("录入往来单位或录入表格内容后，不能改变") + cbxIsPrepare->text() + QStringLiteral("状态！"),
                QStringLiteral("myok"));
        return;
    }
    Prepay = cbxIsPrepare->isChecked();
    // The caption is changed by exchanging words, not by a new text, so the rest of it stays.
    // Receivable becomes received in advance and payable becomes paid in advance, and back again.
    QString t = lblArAp->text();
    if (Prepay) {
        t.replace(QStringLiteral("应收金额"), QStringLiteral("预收金额"));
        t.replace(QStringLiteral("应付金额"), QStringLiteral("预付金额"));
    } else {
        t.replace(QStringLiteral("预收金额"), QStringLiteral("应收金额"));
        t.replace(QStringLiteral("预付金额"), QStringLiteral("应付金额"));
    }
    lblArAp->setText(t);
    // What the grid listed was open for the other kind of bill: an advance settles nothing.
    if (SettlesOpenBills() && JieSuanGrid) {
        SetupSettleGrid(rbBalanceWareMode->isChecked() && BillType != 180 ? 1 : 0, BillType, JieSuanGrid);
        RefreshClientBalance();
    }
}

void TfrmBillMoneyExes::tbAccountClick()
{
    // The lines come from the posted bill and are collected by loadStored, so a draft has none to
    // show.
    if (SubMode != QLatin1Char('D')) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("只有先保存数据后才能查看科目详情。"), QStringLiteral("myok"));
        return;
    }
    if (!CheckRight(529, 1, true))
        return;
    if (AccountLines.isEmpty())
        ShowMsg(QStringLiteral("提示"), QStringLiteral("该单据没有可显示的科目详情。"), QStringLiteral("myok"));
    else
        ShowMsg(QStringLiteral("科目"), AccountLines.join(QLatin1Char('\r')), QStringLiteral("myok"));
}

// ---- checks and saving ---------------------------------------------------------------------------

TMoneyBill TfrmBillMoneyExes::CurrentBill() const
{
    // Takes a snapshot of the form for the checks and the save. Row amounts come from Rows, so
    // PrepareRows has to run first.
    TMoneyBill b;
    b.BillType = BillType;
    b.Date = edtBillDate->text().trimmed();
    b.Number = edtBillNumber->text().trimmed();
    b.PartyID = ClientID;
    b.PersonID = PersonID;
    b.DepartmentID = DepartmentID;
    b.FreightID = FreightID;
    // A hidden paying account is not passed on, with type 173 as the exception, since PrepareRows
    // sets its cash account itself.
    b.PayingAccount = account_edit->isVisibleTo(this) || BillType == 173 ? AccountID : QString();
    b.Paid = RoundToKind(3, num(money_edit));
    b.Discount = TypeRow && TypeRow->Settle ? num(Preferential_Edit) : 0;
    b.WageTotal = WageTotal;
    // Free rows between filled ones are kept, so an entry's place in the list still matches its
    // row in the grid: row 3 is the third entry.
    for (int r = 1; r < RowCapacity && r < MainGrid->RowCount(); ++r)
        b.Rows << TMoneyRow{Rows[size_t(r)].AccountID, Rows[size_t(r)].SumTo, MainGrid->GetCellByColID(ColMemo, r)};
    // Trailing free rows are no rows of the bill (a row number counts from the first).
    while (!b.Rows.isEmpty() && b.Rows.last().AccountID.isEmpty())
        b.Rows.removeLast();
    b.Summary = base_edit->text();
    b.Memo = comment_edit->text();
    b.MemoOne = edt_MemoOne->text();
    b.WageYear = WageBill ? SpinEditYear->value() : 0;
    b.WageMonth = WageBill ? SpinEditMonth->value() : 0;
    // A type without settlement fields never counts as an advance, whatever Prepay holds.
    b.Prepay = TypeRow && TypeRow->Settle && Prepay;
    b.SettleByWare = gbBalanceMode->isVisibleTo(this) && rbBalanceWareMode->isChecked();
    b.ShopID = ShopID;
    b.NumberPrefix = BillNumberPrefix;
    b.NetPayNumber = NetPayNumber;
    return b;
}

// Returns 0 when the bill may be saved and another value when it was refused. The base's checks
// come first, and the first refusal ends the checking.
int TfrmBillMoneyExes::CheckBill(QChar Mode)
{
    if (const int r = TfrmBaseBillForm::CheckBill(Mode); r != 0)
        return r;
    // Shows the message, moves the focus to the field at fault and returns 1, so each check can
    // end with a single return.
    auto refuse = [this](const QString& Text, QWidget* Focus, bool Beep = true) {
        if (Beep)
            QApplication::beep();
        ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        if (Focus)
            Focus->setFocus();
        return 1;
    };
    if (IsInvalidDateStr(edtBillDate->text().trimmed()))
        return refuse(QStringLiteral("输入日期错误！"), edtBillDate);
    TMoneyCheckConfig config;
    config.HandlerRequired = GetSysConfig(7);
    config.DepartmentRequired = GetSysConfig(89);
    if (const std::optional<TMoneyRefusal> no = CheckMoneyBill(CurrentBill(), Mode, config)) {
        // The rules name the field by its object name, which is how the widget is found; renaming
        // a widget in the constructor would lose the focus jump.
        QWidget* focus = no->Focus.isEmpty() ? nullptr : findChild<QWidget*>(no->Focus);
        if (no->Focus == QLatin1String("MainGrid"))
            focus = MainGrid;
        // On a wage bill, a refusal about wages appears without the beep.
        return refuse(no->Message, focus, !WageBill || !no->Message.contains(QStringLiteral("工资")));
    }
    // The settlement may not spread more than the bill holds.
    if (Mode == QLatin1Char('A') && SettlesOpenBills() && !CheckAllotment())
        return refuse(QStringLiteral("结算金额超过了可分配的总金额!"), JieSuanGrid);
    // A draft needs the rights to keep this type as a draft.
    if (Mode == QLatin1Char('P') && !(CheckRight(BillType, 4, true) && CheckRight(401, 1, true)))
        return 1;
    return 0;
}

int TfrmBillMoneyExes::SaveBill(int Kind)
{
    // Returns 0 here, apart from 1 for a post and 2 for a draft; the print and close callbacks
    // take anything but the value they expect as not saved.
    if (BillHasNothingToSave(this))
        return 0;
    // The open cell is written back before PrepareRows reads the grid; the other way round the
    // last amount typed would be missing.
    CommitGridEdit();
    PrepareRows();
    // Both values are noted before the save, because PrepareNext resets BillID and SubMode when it
    // succeeds.
    const int loadedID = BillID;
    const bool fromDraft = BillID > 0 && SubMode == QLatin1Char('B');
    const int r = SaveBillByContract(this, Kind, SaveSteps());
    // The day's running number moves on after a post, and after the first draft of a new bill
    // where the number counts from the draft.
    const bool advance = r == 1 ? BillNumberEffect == 1 || (BillNumberEffect == 2 && !fromDraft)
                                : r == 2 && BillNumberEffect == 2 && loadedID == 0;
    // With effect 2, saving a new bill as a draft moves the number on and posting that draft later
    // does not do it again. With effect 1 just the post counts.
    if (advance && GetSysConfig(13) && BillNumberNewBill == 0 && DataModule1) {
        QVariant number;
        DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), BillNumberPrefix, 4, BillType, QString(),
                             QString(), Var(number));
    }
    // The callback hears of posts, not drafts, and gets the id the bill had before the save, 0 for
    // a new one.
    if (r == 1 && MoneyCallback)
        MoneyCallback(this, BillType, 1, loadedID);
    return r;
}

TBillSaveSteps TfrmBillMoneyExes::SaveSteps()
{
    // The callbacks capture this and work on the form's state while SaveBillByContract runs them.
    // They depend on each other: StoreMaster builds the list that StoreRow sends.
    TBillSaveSteps s;
    // A post stores a new bill and a draft replaces itself in place: only as one group does a cut
    // save leave the stored draft as it was.
    s.GroupOnly = true;
    // Every question comes before the save group opens.
    s.CheckBeforePost = [this] {
        if (!CheckRight(BillType, 3, true) || !CheckRight(404, 1, true))
            return false;
        // With item 37 a bill date other than the login date needs a confirmation. On a refusal
        // the login date is entered, but the post still stops, so the user can look at it and post
        // again.
        if (GetSysConfig(37)
            && DateStrToDays(edtBillDate->text().trimmed(), true) != DateStrToDays(GetLoginDate().date().toString(Qt::ISODate), true)) {
            if (ShowMsg(QStringLiteral("提示"), QStringLiteral("本张单据的日期与登录日期不同，是否还要继续过账？"), QStringLiteral("myokcancel"),
                        QString(), QStringLiteral("warning"))
                != QLatin1String("myok")) {
                QString today;
                GetLoginDateText(today);
                edtBillDate->setText(today);
                return false;
            }
        }
        // Besides stopping the post, an unfinished audit gives a message for drafts.
        if (!IsAuditComplete()) {
            if (SubMode == QLatin1Char('B'))
                ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据采用分级审核，现在还没有审核完，不能过账！"), QStringLiteral("myok"));
            return false;
        }
        if (!CheckPostDate())
            return false;
        // An empty summary is built from the bill with item 33.
        if (base_edit->text().trimmed().isEmpty() && GetSysConfig(33)) {
            // The text is built from the first account in the grid, the party, the handler and the
            // total, then placed in the edit, where CurrentBill picks it up for the save.
            QString summary;
            const QString first = [this] {
                for (int r = 1; r < RowCapacity; ++r)
                    if (!Rows[size_t(r)].AccountID.isEmpty())
                        return Rows[size_t(r)].AccountID;
                return QString();
            }();
            BuildBillSummary(first, QStringLiteral("00000"), ClientID, PersonID, QStringLiteral("00000"), BillType, AllocatableTotal,
                             summary);
            base_edit->setText(summary);
        }
        return true;
    };
    s.StoreMaster = [this](bool Draft, int& NewID) {
        const TMoneyBill b = CurrentBill();
        // P asks the rules for the values of a draft and A for those of a post.
        const QChar mode = Draft ? QLatin1Char('P') : QLatin1Char('A');
        // A post stores a new bill: the draft it came from stays until the post is kept.
        const int replace = SubMode == QLatin1Char('B') ? BillID : 0;
        // The argument list comes with typed slots, and put converts each value to the type found
        // there. Indices written here count from 0, the positions of the rules from 1.
        QVariantList a = BillMasterArgs();
        a[53] = -9;
        a[0] = GetOperatorID();
        a[1] = GetCompanyID();
        put(a, MasterSaveValues(b, mode, replace, GetOperatorID()));
        // Written after put, so these three values stand even if the rules filled the same slots.
        a[26] = VipDiscFlag;
        a[27] = VipSaveFlag;
        a[29] = VipCardSumTo;
        // Keeps the detail rows for StoreRow, together with the last grid row that has an account.
        // Both are worked out anew for each save, since the rows may have changed.
        m_saveRows = RowSaveValues(b, mode);
        m_lastAccountRow = 0;
        for (int r = 1; r < RowCapacity; ++r)
            if (!Rows[size_t(r)].AccountID.isEmpty())
                m_lastAccountRow = r;
        const int result = CallBillSaveMethod(disp::SaveBillMaster, a);
        // The method's result serves both as the new bill's id and as the answer to the caller.
        NewID = result;
        return result;
    };
    // The account rows in grid order; after the last one the paying-account and discount rows.
    s.StoreRow = [this](int ID, int Row, int& DetailID) {
        // Counts the account rows above this one to find its entry: with accounts in rows 1 and 3,
        // row 3 is entry 1, as free rows have none.
        int index = 0;
        for (int r = 1; r < Row; ++r)
            if (!Rows[size_t(r)].AccountID.isEmpty())
                ++index;
        auto send = [&](const TMoneySaveRow& row, int* detail) {
            QVariantList a = BillRowArgs();
            a[67] = -9;
            a[0] = GetOperatorID();
            a[1] = GetCompanyID();
            a[2] = ID;
            // The values of the rules come last, after the operator, the company and the bill id
            // have been set.
            put(a, row.Values);
            int id = 0;
            const int result = SaveBillDetailRow(a, id);
            if (detail)
                *detail = id;
            return result;
        };
        DetailID = 0;
        // A grid row without a prepared entry ends the save with an error instead of being left
        // out.
        if (index >= m_saveRows.size())
            return -1;
        int result = send(m_saveRows[index], &DetailID);
        if (result >= 0)
            Rows[size_t(Row)].BillDetailID = DetailID;
        // The remaining entries have no grid row of their own, so they go out along with the last
        // account row. The first negative result ends the loop and becomes the result of the step.
        if (result >= 0 && Row == m_lastAccountRow)
            for (qsizetype k = index + 1; k < m_saveRows.size() && result >= 0; ++k)
                result = send(m_saveRows[k], nullptr);
        return result;
    };
    s.PostStored = [this](int ID, QString (&Details)[5]) {
        QVariant out[4];
        // Two values tell failures apart from 0: -9 stands until the call fills in an answer, and
        // -2 means the call itself did not succeed.
        int result = -9;
        if (!DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, ID, BillType,
                                  CheckRight(590, 1, false) ? 1 : 0, IsMobileBill ? 1 : 0, Var(result), Var(out[0]), Var(out[1]),
                                  Var(out[2]), Var(out[3])))
            result = -2;
        // Fills the first four texts; the fifth is left as the caller passed it.
        for (int i = 0; i < 4; ++i)
            Details[i] = out[i].toString();
        // A draft opened without a list behind it goes with its post, in the same group; the
        // draft list removes the ones it opened itself once it hears of the post.
        if (result == 0 && BillID > 0 && SubMode == QLatin1Char('B') && !MoneyCallback) {
            QString key;
            GetClientKey(key);
            // Preset to -1, so a deletion that reports nothing counts as failed. The step then
            // returns -2 instead of leaving the draft beside its posted bill.
            QVariant removed = -1;
            if (!DataModule1->TryCall(disp::DeleteDraftBill, GetOperatorID(), GetCompanyID(), key, BillType, BillID, Var(removed))
                || removed.toInt() != 0)
                result = -2;
        }
        return result;
    };
    // The settlement belongs to the bill's save: refused, the whole save is undone.
    if (SettlesOpenBills()) {
        // Ends an edit still open in the settlement grid before the save reads it.
        JieSuanGrid->SetEditorMode(false);
        s.AfterPostInGroup = [this](int, int NewID) { return SaveSettlement(QStringLiteral("M"), NewID); };
        s.AfterDraftInGroup = [this](int NewID) { return SaveSettlement(QStringLiteral("M"), NewID); };
        s.ExplainRefusedGroup = [this] { ExplainSettlementFailure(); };
    }
    s.PrepareNext = [this] {
        // Saved for a print: the form keeps the saved bill until the print is over.
        if (SavingForPrint)
            return;
        // Id and mode go back to those of a new draft before the blank bill loads, so that the
        // next save does not replace the bill just stored.
        BillID = 0;
        SubMode = QLatin1Char('B');
        LoadBill(BillType, 0, QLatin1Char('B'));
        FocusFirstHeadEdit();
    };
    return s;
}

void TfrmBillMoneyExes::closeEvent(QCloseEvent* e)
{
    // The questions come one after another, and a single refusal keeps the form open; the base's
    // closeEvent is reached only when none objects.
    if (!ChargeMayClose()) {
        e->ignore();
        return;
    }
    if (!SettlementMayClose()) {
        e->ignore();
        return;
    }
    // Asks about saving only for a bill that has rows, has something to save and is not yet
    // audited. LeaveDecided keeps the question from coming twice.
    if (!LeaveDecided && !BillHasNothingToSave(this) && HasBillRows(MainGrid, Rows) && IsUnaudited()) {
        if (!SaveOnLeave([this](int Kind) { return SaveBill(Kind) == (Kind == 0 ? 1 : 2); }, EditMode != QLatin1Char('T'))) {
            e->ignore();
            return;
        }
        LeaveDecided = true;
    }
    TfrmBaseBillForm::closeEvent(e);
}

void TfrmBillMoneyExes::loadSettlementOf(int ID, QChar Sub)
{
    // Reset even for types without a settlement, so a mark from the previous bill does not remain.
    SettlementChanged = false;
    if (!SettlesOpenBills() || !JieSuanGrid)
        return;
    const bool posted = Sub == QLatin1Char('D');
    // The mode comes from the radio buttons, which loadStored has already set from the stored
    // bill.
    SetupSettleGrid(rbBalanceWareMode->isChecked() && BillType != 180 ? 1 : 0, BillType, JieSuanGrid);
    tbAutoAssign->setEnabled(!posted);
    tbRecast->setVisible(posted);
    // The bill shown as reversed keeps the button visible but disabled.
    tbRecast->setEnabled(posted && !RedReversed);
    tbBalance->setVisible(false);
    JieSuanGrid->SetReadOnly(posted);
    // A new bill has no party yet, so there are no items to list; takeParty fills the grid once
    // one is picked.
    if (ID <= 0)
        return;
    // A stored settlement reloads; a draft without one lists the party's open items.
    const bool stored = LoadSettlement(ClientID, QStringLiteral("LOAD_BILL"), ID);
    if (!stored && !posted)
        RefreshClientBalance();
    else
        RefreshClientBalance(false);
}

// Creates, loads and shows a money bill and returns its form, or null for an unknown type. The
// form deletes itself on closing, so the caller does not own it and must not rely on the pointer
// after that.
TfrmBillMoneyExes* OpenMoneyBill(int BillType, int BillID, QChar SubMode, QChar Mode, const TBillCallback& Callback)
{
    if (!MoneyBillTypeOf(BillType))
        return nullptr;
    auto* f = new TfrmBillMoneyExes(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Set before the bill opens. Its presence also decides in PostStored who removes a posted
    // draft: the list behind the callback or the save itself.
    f->MoneyCallback = Callback;
    f->ShowBill(BillType, BillID, Mode, SubMode.isNull() || SubMode == QLatin1Char(' ')
                                            ? (Mode == QLatin1Char('I') || Mode == QLatin1Char('D') ? QLatin1Char('D') : QLatin1Char('B'))
                                            : SubMode);
    // The window is shown after loading, which is why the layout code asks isVisibleTo in many
    // places instead of isVisible.
    ShowMdiChild(f);
    return f;
}
