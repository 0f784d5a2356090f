/*
 * Drives the entry window of the order-type bills, stock counts and shop requests included, from
 * opening to saving. OpenOrderBill calls ShowBill, which loads through LoadBill and then fixes the
 * edit state; the first load also builds header and grid for the type. Grid row n and Rows[n]
 * describe the same line: picks write both, and StoreGridToRows, run by CheckBill, brings typed
 * cells into Rows. SaveBill hands the callbacks of SaveSteps to SaveBillByContract. EnterText
 * holds a header edit's text on entry and tells a picked name from a typed one, so code that sets
 * the focused edit's text must update it.
 */
#include "uBill_OrderForm.h"
#include "uBillSave.h"
#include "uBillSaveArgs.h"
#include "uBillPrintSteps.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAppServer.h"
#include "uAsk.h"
#include "uBaseQueryForm.h"
#include "uBaseRecord.h"
#include "uBillCalc.h"
#include "uBillCellPickers.h"
#include "uBillGrid.h"
#include "uBillMessageBox.h"
#include "uBillResult.h"
#include "uBillRows.h"
#include "uBillSerials.h"
#include "uBillSummary.h"
#include "uDataModule.h"
#include "uDateLunar.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStockBlockRecord.h"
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
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <optional>

using namespace orderbill;

namespace {

// A header line is 24 high: an edit of 22 and a gap of 2. The first line starts at 47, which
// leaves 47 - 24 = 23 for the caption, next to the 24 of pnlTopBottom.
constexpr int kHeadRow = 24, kHeadEdit = 22, kHeadFirstTop = 47;
// Figures no larger than this count as none, so that rounding remains do not pass for a price, a
// discount or a delivered quantity.
constexpr double kTiny = 0.00001;

bool isAdministrator() { return GetOperatorID() == QLatin1String("00000"); }

// Lets a function object serve as a Qt event filter. True from it stops the event, false passes it
// on. The hook belongs to its parent and is deleted with it.
class TEventHook : public QObject
{
public:
    TEventHook(QObject* Parent, std::function<bool(QObject*, QEvent*)> Fn) : QObject(Parent), m_fn(std::move(Fn)) {}
    bool eventFilter(QObject* o, QEvent* e) override { return m_fn(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> m_fn;
};

} // namespace

// Builds the widgets for the whole family of types. The type is not known yet, so ApplyLayout
// later decides what is shown and where. The grid's key and edit handlers found here are kept and
// called by the new ones.
TfrmBillOrderForm::TfrmBillOrderForm(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillOrderForm"));
    SetCaption(QStringLiteral("计划订货类单据"));
    // Made before the edits, since the pair helper below installs it on them.
    m_headFilter = new TEventHook(this, [this](QObject* o, QEvent* e) { return HeadEvent(o, e); });
    pnlHead = new QFrame(pnlTop);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    m_grid = new QGridLayout(pnlHead);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setVerticalSpacing(kHeadRow - kHeadEdit);
    // Makes a label and its edit under fixed object names, by which editByName and the focus table
    // find them. The tag names the id behind the edit: idOfTag maps 2 to ClientID, for example,
    // and 0 means plain text.
    auto pair = [this](QLabel*& l, const char* ln, const QString& caption, QLineEdit*& e, const char* en, int tag) {
        l = new QLabel(caption, pnlHead);
        l->setObjectName(QString::fromLatin1(ln));
        e = new QLineEdit(pnlHead);
        e->setObjectName(QString::fromLatin1(en));
        e->setProperty("Tag", tag);
        l->setFixedHeight(kHeadEdit);
        e->setFixedHeight(kHeadEdit);
        l->setBuddy(e);
        e->installEventFilter(m_headFilter);
    };
    pair(Panel9, "Panel9", QStringLiteral("往来单位"), object_edit, "object_edit", 2);
    pair(lblBeginStock, "lblBeginStock", QStringLiteral("仓库"), begin_stock_edit, "begin_stock_edit", 1);
    pair(Panel10, "Panel10", QStringLiteral("经手人"), person_edit, "person_edit", 4);
    pair(Label13, "Label13", QStringLiteral("部门"), project_edit, "project_edit", 7);
    pair(Label7, "Label7", QStringLiteral("交货日期"), Edit_ToDate, "Edit_ToDate", 0);
    pair(Panel14, "Panel14", QStringLiteral("仓库"), stock_edit, "stock_edit", 3);
    pair(lblFreight, "lblFreight", QStringLiteral("运输单位"), Freight_Edit, "Freight_Edit", 8);
    pair(lbl_DefDiscount, "lbl_DefDiscount", QStringLiteral("整单折扣"), edt_DefDiscount, "edt_DefDiscount", 0);
    pair(lbl_DefTaxRate, "lbl_DefTaxRate", QStringLiteral("默认税率"), edt_DefTaxRate, "edt_DefTaxRate", 0);
    pair(Panel15, "Panel15", QStringLiteral("摘　　要"), base_edit, "base_edit", 0);
    pair(Panel6, "Panel6", QStringLiteral("说　明"), comment_edit, "comment_edit", 0);
    pair(lbl_MemoOne, "lbl_MemoOne", QStringLiteral("备　　注"), edt_MemoOne, "edt_MemoOne", 0);
    pair(lblAuditorMan, "lblAuditorMan", QStringLiteral("审核人"), edtAuditorMan, "edtAuditorMan", 11);
    lblAuditorMan->hide();
    edtAuditorMan->hide();
    Edit_ToDate->setMaxLength(10);
    // The list of rates lies outside the header's grid and is laid over the tax edit when asked
    // for. A choice is written without its percent sign, so 13% becomes 13, because the edit is
    // read as a number.
    cbx_DefTaxRate = new QComboBox(pnlHead);
    cbx_DefTaxRate->setObjectName(QStringLiteral("cbx_DefTaxRate"));
    cbx_DefTaxRate->addItems({QString(), QStringLiteral("3%"), QStringLiteral("4%"), QStringLiteral("6%"), QStringLiteral("13%"),
                              QStringLiteral("17%")});
    cbx_DefTaxRate->hide();
    connect(cbx_DefTaxRate, &QComboBox::activated, this, [this](int i) {
        edt_DefTaxRate->setText(cbx_DefTaxRate->itemText(i).remove(QLatin1Char('%')));
        edt_DefTaxRate->setFocus();
        cbx_DefTaxRate->hide();
    });
    QAction* taxPick = edt_DefTaxRate->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(taxPick, &QAction::triggered, this, [this] {
        if (!edt_DefTaxRate->isEnabled() || edt_DefTaxRate->isReadOnly())
            return;
        // Both widgets are children of pnlHead, so the edit's geometry fits the list without
        // conversion.
        cbx_DefTaxRate->setGeometry(edt_DefTaxRate->geometry());
        cbx_DefTaxRate->show();
        cbx_DefTaxRate->showPopup();
    });
    sbShowMemo = new QToolButton(pnlHead);
    sbShowMemo->setObjectName(QStringLiteral("sbShowMemo"));
    sbShowMemo->setText(QStringLiteral("备注"));
    sbShowMemo->setProperty("Tag", 1);
    sbShowMemo->setFixedHeight(kHeadEdit);
    connect(sbShowMemo, &QToolButton::clicked, this, [this] { sbShowMemoClick(true); });
    // The pickers behind the edits that stand for a master record.
    for (QLineEdit* e : {object_edit, begin_stock_edit, stock_edit, person_edit, project_edit, Freight_Edit, base_edit, edtAuditorMan}) {
        // A second way into PickHeadEdit besides Enter and the double click; SetEditState switches
        // these actions off in a read-only bill.
        QAction* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(pick, &QAction::triggered, this, [this, e] { PickHeadEdit(e); });
    }
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout())) {
        top->setContentsMargins(6, 0, 6, 0);
        top->setSpacing(0);
        top->addWidget(pnlHead);
        top->addStretch(1);
    }
    lblCaption->setFixedHeight(kHeadFirstTop - kHeadRow);
    shpAuditingPic->setMaximumHeight(kHeadFirstTop - kHeadRow);
    pnlTopBottom->setFixedHeight(kHeadRow);
    pnlPlusInfo->setFixedHeight(kHeadRow);

    // The bottom strip: the order-finished box and the prepayment read-outs.
    pnlStrip = new QFrame(pnlBottom);
    pnlStrip->setObjectName(QStringLiteral("pnlStrip"));
    auto* strip = new QHBoxLayout(pnlStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    cbxCheckOver = new QCheckBox(QStringLiteral("订单完成"), pnlStrip);
    cbxCheckOver->setObjectName(QStringLiteral("cbxCheckOver"));
    Panel16 = new QLabel(QStringLiteral("预收账户"), pnlStrip);
    Panel16->setObjectName(QStringLiteral("Panel16"));
    Panel16->installEventFilter(m_headFilter);
    account_edit = new QLineEdit(pnlStrip);
    account_edit->setObjectName(QStringLiteral("account_edit"));
    account_edit->setProperty("Tag", 5);
    panel17 = new QLabel(QStringLiteral("预收金额"), pnlStrip);
    panel17->setObjectName(QStringLiteral("panel17"));
    money_edit = new QLineEdit(pnlStrip);
    money_edit->setObjectName(QStringLiteral("money_edit"));
    lblMoneyHint = new QLabel(QStringLiteral("提示:请到收款单中做预收工作"), pnlStrip);
    lblMoneyHint->setObjectName(QStringLiteral("lblMoneyHint"));
    // The prepayment is shown here and not entered: both edits are locked, and SetEditState keeps
    // them disabled in an editable bill too.
    for (QLineEdit* e : {account_edit, money_edit}) {
        e->setReadOnly(true);
        e->setEnabled(false);
        e->installEventFilter(m_headFilter);
    }
    strip->addWidget(cbxCheckOver);
    strip->addWidget(Panel16);
    strip->addWidget(account_edit);
    strip->addWidget(panel17);
    strip->addWidget(money_edit);
    strip->addWidget(lblMoneyHint);
    // A line of its own above the bottom buttons, so that neither covers the other.
    if (auto* root = qobject_cast<QBoxLayout*>(pnlBottom->parentWidget()->layout())) {
        pnlStrip->setParent(pnlBottom->parentWidget());
        strip->setContentsMargins(6, 2, 6, 2);
        strip->addStretch(1);
        root->insertWidget(root->indexOf(pnlBottom), pnlStrip);
    }

    // The type's hidden columns; the store column comes back with item 10.
    OnSetupColumns = [this](TStringExGridCore*, int Count, TBillGridArrays& a) {
        // Runs when InitBillGrid builds the columns, by which time ShowBill has set BillType; the
        // constructor itself knows no type.
        for (int id : OrderHiddenColumns(BillType)) {
            if (id == BillColStock && GetSysConfig(10))
                continue;
            // The ids come from a table shared with nothing in this grid's arrays, so one outside
            // their bounds is passed over.
            if (id >= 0 && id < Count && id < int(a.Visibles.size())) {
                a.Visibles[size_t(id)] = 0;
                if (id < int(a.FixedVisibles.size()))
                    a.FixedVisibles[size_t(id)] = 0;
            }
        }
    };
    mnOrderNo = GridPopupMenu->addAction(QStringLiteral("商品序列号"));
    mnOrderNo->setObjectName(QStringLiteral("mnOrderNo"));
    mnOrderNo->setShortcut(QKeySequence(Qt::Key_F5));
    connect(mnOrderNo, &QAction::triggered, this, [this] { EditRowSerials(MainGrid->Row()); });
    // The grid's cell button and Enter on a typed code or name pick wares.
    MainGrid->OnButtonClick = [this](QObject*) {
        // The cell button opens the picker that belongs to the column under the cursor; in a
        // column not named here it does nothing.
        const int col = MainGrid->GetCurColID();
        if (col == BillColCode || col == BillColName)
            PickWaresIntoRows(QLatin1Char('S'), QLatin1Char('0'), 0);
        else if (col == BillColBlockNumber || col == BillColProduceDate)
            ChooseRowBatch();
        else if (col == BillColUnit)
            nSelectWareUnitClick();
        else if (col == BillColPrice)
            nSelectPresetPriceClick();
        else if (col == BillColStock || col == BillColPositOut)
            PickRowPlaceAt(col, QLatin1Char('0'));
    };
    // Enter in a ware, store or position cell becomes a look-up, unless the bill is locked; the
    // other keys go to the handler that was there before. Key is set to 0 to mark it as used.
    MainGrid->OnKeyDown = [this, keys = MainGrid->OnKeyDown](int& Key, Qt::KeyboardModifiers Shift) {
        if (EditMode != QLatin1Char('I') && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) {
            const int col = MainGrid->GetCurColID();
            if (col == BillColCode || col == BillColName) {
                if (MainGrid->EditorMode())
                    MainGrid->SetEditorMode(false);
                // The look-up takes over the typed text. With the flag down, an OnEdited that
                // comes later leaves the cell alone.
                OpenEdit.open = false;
                // A blank cell opens the list without a filter, in mode 0. A typed text is looked
                // up with mode 1 for a code and 2 for a name, and its column id tells
                // PickWaresIntoRows where to read it.
                const bool blank = MainGrid->GetCellByColID(col, MainGrid->Row()).trimmed().isEmpty();
                PickWaresIntoRows(QLatin1Char('S'), blank ? QLatin1Char('0') : (col == BillColCode ? QLatin1Char('1') : QLatin1Char('2')),
                                  blank ? 0 : col);
                Key = 0;
                return;
            }
            if (col == BillColStock || col == BillColPositOut) {
                if (MainGrid->EditorMode())
                    MainGrid->SetEditorMode(false);
                OpenEdit.open = false;
                const bool blank = MainGrid->GetCellByColID(col, MainGrid->Row()).trimmed().isEmpty();
                PickRowPlaceAt(col, blank ? QLatin1Char('0') : QLatin1Char('2'));
                Key = 0;
                return;
            }
        }
        if (keys)
            keys(Key, Shift);
    };
    // Leaving an edited cell: a production date is completed, or refused and emptied with a word,
    // before the row is calculated; a row remark keeps its first 250 characters.
    MainGrid->OnEdited = [this, edited = MainGrid->OnEdited] {
        if (OpenEdit.open && OpenEdit.row > 0) {
            if (OpenEdit.col == BillColProduceDate) {
                CheckGridDateCell(MainGrid, OpenEdit.row, BillColProduceDate);
            } else if (OpenEdit.col == BillColMemo) {
                const QString remark = MainGrid->GetCellByColID(BillColMemo, OpenEdit.row);
                if (remark.size() > 250)
                    MainGrid->SetCellByColID(BillColMemo, OpenEdit.row, remark.left(250));
            }
        }
        if (edited)
            edited();
    };
    MainGrid->SetDrawFooter(true);
    Timer1->setInterval(100);
    // Sub mode D blocks the save and the draft button, here and again in SaveBill. Kind 0 stores
    // the order, kind 1 a template.
    connect(tbSave, &QAction::triggered, this, [this] {
        if (SubMode != QLatin1Char('D'))
            SaveBill(0);
    });
    connect(tbDraft, &QAction::triggered, this, [this] {
        if (SubMode != QLatin1Char('D'))
            SaveBill(1);
    });
    connect(tbMemo, &QAction::triggered, this, [this] { tbMemoClick(); });
    // A print saves first under items 46 and 48, with the shop's and the carrier's records; after it
    // the window holds the same fresh bill as after a save.
    WireBillPrinting(
        this, [this](int Kind) { return SaveBill(Kind) == (Kind == 0 ? 1 : 2); }, [this] { SaveSteps(false).PrepareNext(); },
        &SavingForPrint, [this] { return FreightID; });
}

void TfrmBillOrderForm::tbMemoClick()
{
    // The memo book answers (client id, client name, ware id, ware name, content); nothing when none was chosen.
    const int current = std::clamp(MainGrid->Row(), 1, int(Rows.size()) - 1);
    const QStringList memo =
        RunEntryProc(QStringLiteral("SelectMemo"), {ClientID, Rows[size_t(current)].WareID, QString()}, tbMemo->text()).toStringList();
    if (memo.size() < 5)
        return;
    // A client already chosen is kept. When the edit has the focus, EnterText must follow, or
    // LeaveHeadEdit would put the old text back over the new name.
    if (ClientID.isEmpty()) {
        ClientID = memo.value(0);
        object_edit->setText(memo.value(1));
        if (object_edit->hasFocus())
            EnterText = memo.value(1);
    }
    // Finds the first row without a ware. When the rows are full, the memo's ware is left out,
    // while its client and its text can still be taken.
    int free = 0;
    for (int r = 1; r < int(Rows.size()) && free == 0; ++r)
        if (Rows[size_t(r)].WareID.isEmpty())
            free = r;
    if (free > 0) {
        // PickWaresIntoRows works on the grid's current row and reads the filter from its cell, so
        // row and text are set before the call.
        MainGrid->SetRow(free);
        MainGrid->SetCellByColID(BillColName, free, memo.value(3));
        CurRow = free;
        CurCol = BillColName;
        // As Enter in the name column: the text looked up by name, a blank one opens the picker.
        const bool blank = memo.value(3).trimmed().isEmpty();
        PickWaresIntoRows(QLatin1Char('S'), blank ? QLatin1Char('0') : QLatin1Char('2'), blank ? 0 : BillColName);
    }
    // A summary the user has typed is not overwritten.
    if (base_edit->text().trimmed().isEmpty())
        base_edit->setText(memo.value(4));
}

// The order's own edits come first; a name not found among them goes to the base class.
QLineEdit* TfrmBillOrderForm::HeadEdit(const QString& Name) const
{
    if (QLineEdit* e = editByName(Name))
        return e;
    return TfrmBaseBillForm::HeadEdit(Name);
}

// Names are compared without regard to case, and an unknown one gives nullptr, which the callers
// must expect.
QLineEdit* TfrmBillOrderForm::editByName(const QString& Name) const
{
    for (QLineEdit* e : {object_edit, begin_stock_edit, stock_edit, person_edit, project_edit, Freight_Edit, Edit_ToDate, base_edit,
                         comment_edit, edt_MemoOne, edt_DefDiscount, edt_DefTaxRate, edtAuditorMan, account_edit, money_edit})
        if (e->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Answers a reference, so PickHeadEdit and LeaveHeadEdit write the id through it. An unknown tag
// gets a shared string emptied on each call: reading it gives an empty id, and what is written to
// it is gone at the next such call.
QString& TfrmBillOrderForm::idOfTag(int Tag)
{
    switch (Tag) {
    case 1: return StockID2;
    case 2: return ClientID;
    case 3: return StockID;
    case 4: return PersonID;
    case 5: return AccountID;
    case 7: return ProjectID;
    case 8: return FreightID;
    case 11: return AuditingMan1;
    default: {
        static QString none;
        none.clear();
        return none;
    }
    }
}

double TfrmBillOrderForm::moneyValue() const { return StrToFloatDef0(money_edit->text()); }

// Ids from 99 up stand for columns that are not there, as the tests against 99 in CheckBill also
// assume. A column of width 0 counts as hidden, so checks and cursor moves pass it by.
bool TfrmBillOrderForm::ColumnShown(int ColID) const
{
    if (ColID < 0 || ColID >= 99)
        return false;
    const int pos = MainGrid->IndexOfColID(ColID);
    return pos >= 0 && MainGrid->GridCols()->Items(pos)->Width > 0;
}

// ---- layout -------------------------------------------------------------------------------------------

void TfrmBillOrderForm::ApplyLayout()
{
    // An unknown type changes nothing. HeaderLayout is set here and steers the places below, the
    // height of the panel, the focus order and the header checks, so this must run before them.
    const TOrderType* t = OrderTypeOf(BillType);
    if (!t)
        return;
    HeaderLayout = t->Layout;
    const bool count = HeaderLayout == LayoutStockCount, shop = HeaderLayout == LayoutShopRequest;
    SetCaption(t->Caption);
    lblCaption->setText(t->Caption);
    // An empty text in the type's table leaves the label as it is.
    if (!t->ClientLabel.isEmpty())
        Panel9->setText(t->ClientLabel);
    if (!t->StoreLabel.isEmpty())
        Panel14->setText(t->StoreLabel);
    Label13->setText(t->DeptLabel);
    if (!t->AccountLabel.isEmpty()) {
        Panel16->setText(t->AccountLabel);
        panel17->setText(t->AmountLabel);
    }
    if (!t->ReceiveLabel.isEmpty()) {
        lblReceive->setText(t->ReceiveLabel);
        lblPreReceive->setText(t->PreReceiveLabel);
    }
    Label7->setText(count ? QStringLiteral("盘点日期") : QStringLiteral("交货日期"));
    ClientPickerKind = QLatin1Char('B');
    // The import items of the type.
    for (TTBItem* i : tbInputBill->Items())
        i->setVisible(t->ImportItems.contains(i->objectName()));
    tbInputBill->setVisible(t->ImportItems.contains(QStringLiteral("tbInputBill")));
    // The bottom strip.
    for (QWidget* w : {static_cast<QWidget*>(cbxCheckOver), static_cast<QWidget*>(Panel16), static_cast<QWidget*>(account_edit),
                       static_cast<QWidget*>(panel17), static_cast<QWidget*>(money_edit)})
        w->setVisible(t->Strip);
    lblMoneyHint->setVisible(!t->Hint.isEmpty());
    if (!t->Hint.isEmpty())
        lblMoneyHint->setText(t->Hint);

    // The places: each line is (label, edit) pairs; a hidden pair takes no place.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    struct Place
    {
        QLabel* l;
        QWidget* e;
    };
    QList<QList<Place>> lines;
    // A stock count has no client, carrier, discount or tax edit, and a shop request has no store
    // edit. The pair around begin_stock_edit stays hidden in the three layouts.
    const bool client = !count;
    object_edit->setVisible(client);
    Panel9->setVisible(client);
    begin_stock_edit->setVisible(false);
    lblBeginStock->setVisible(false);
    Panel14->setVisible(!shop);
    stock_edit->setVisible(!shop);
    lblFreight->setVisible(!count);
    Freight_Edit->setVisible(!count);
    for (QWidget* w : {static_cast<QWidget*>(lbl_DefDiscount), static_cast<QWidget*>(edt_DefDiscount),
                       static_cast<QWidget*>(lbl_DefTaxRate), static_cast<QWidget*>(edt_DefTaxRate)})
        w->setVisible(!count);
    if (count) {
        lines << QList<Place>{{Panel14, stock_edit}, {Panel10, person_edit}, {Label13, project_edit}, {Label7, Edit_ToDate}};
        lines << QList<Place>{{Panel15, base_edit}, {Panel6, comment_edit}};
    } else if (shop) {
        lines << QList<Place>{{Panel9, object_edit}, {Panel10, person_edit}, {Label13, project_edit}, {Label7, Edit_ToDate}};
        lines << QList<Place>{{lblFreight, Freight_Edit}, {lbl_DefDiscount, edt_DefDiscount}, {lbl_DefTaxRate, edt_DefTaxRate}};
        lines << QList<Place>{{Panel15, base_edit}, {Panel6, comment_edit}};
    } else {
        lines << QList<Place>{{Panel9, object_edit}, {Panel10, person_edit}, {Label13, project_edit}, {Label7, Edit_ToDate}};
        lines << QList<Place>{{Panel14, stock_edit}, {lblFreight, Freight_Edit}, {lbl_DefDiscount, edt_DefDiscount},
                              {lbl_DefTaxRate, edt_DefTaxRate}};
        lines << QList<Place>{{Panel15, base_edit}, {Panel6, comment_edit}};
    }
    for (int r = 0; r < lines.size(); ++r)
        for (int c = 0; c < lines[r].size(); ++c) {
            // Pair c takes two grid columns, its label at 2c and its edit at 2c + 1, so four pairs
            // fill columns 0 to 7.
            m_grid->addWidget(lines[r][c].l, r, c * 2);
            // The last pair of a line reaches the right edge.
            const int span = c == lines[r].size() - 1 ? (4 - c) * 2 - 1 : 1;
            // In a line of two pairs the second edit starts at column 3 and spans (4 - 1) * 2 - 1
            // = 5 columns, up to column 7. In a line of four the last edit spans one.
            m_grid->addWidget(lines[r][c].e, r, c * 2 + 1, 1, span);
        }
    const int memoLine = int(lines.size());
    // The memo button stands in column 8 at the end of the last fixed line, and the memo line
    // follows below it. With three lines the button is in row 2 and the memo in row 3.
    m_grid->addWidget(sbShowMemo, memoLine - 1, 8);
    m_grid->addWidget(lbl_MemoOne, memoLine, 0);
    m_grid->addWidget(edt_MemoOne, memoLine, 1, 1, 7);
    // The odd columns hold the edits and share the spare width; the labels in the even ones get no
    // stretch.
    for (int c = 1; c < 8; c += 2)
        m_grid->setColumnStretch(c, 1);
    // Called without a toggle, this applies the present memo state and sets the height of the
    // panel for the new layout.
    sbShowMemoClick(false);
}

// The button's Tag holds the state: 2 shown, 1 hidden. With Toggle false the state is applied
// again unchanged, as after a load that has set the Tag itself.
void TfrmBillOrderForm::sbShowMemoClick(bool Toggle)
{
    if (Toggle)
        sbShowMemo->setProperty("Tag", sbShowMemo->property("Tag").toInt() == 2 ? 1 : 2);
    const bool shown = sbShowMemo->property("Tag").toInt() == 2;
    lbl_MemoOne->setVisible(shown);
    edt_MemoOne->setVisible(shown);
    const int lines = HeaderLayout == LayoutStandard ? 3 : 2;
    // isVisibleTo also answers for a window that is not on screen yet, where isVisible would be
    // false.
    const int plus = pnlPlusInfo->isVisibleTo(pnlTop) ? kHeadRow : 0;
    // For the standard layout without the extra panel and the memo this is 47 + 24 + 3 * 24 + 10 =
    // 153; the memo line makes it 177.
    pnlTop->setFixedHeight(kHeadFirstTop + kHeadRow + lines * kHeadRow + plus + (shown ? kHeadRow : 0) + 10);
}

// ---- show and load -------------------------------------------------------------------------------------

void TfrmBillOrderForm::ShowBill(int Type, int ID, QChar Mode, QChar Sub)
{
    // BillType and SetupPending are set before the load, because LoadBill builds header and
    // columns from them, once per opening. The LoadBill that prepares the next bill after a save
    // finds SetupPending false and keeps the columns.
    BillType = Type;
    SetupPending = true;
    OpenMode = Mode;
    KeepOpen = true;
    // EditMode is set before LoadBill, which reads it to decide whether prices may be shown.
    auto load = [&](QChar editMode) {
        EditMode = editMode;
        LoadBill(Type, ID, Sub);
    };
    switch (Mode.unicode()) {
    case 'I': load(QLatin1Char('I')); SetEditState(true); break;
    case 'D': load(QLatin1Char('E')); SetEditState(true); EditMode = QLatin1Char('I'); break;
    case 'T': load(QLatin1Char('E')); SetEditState(false); EditMode = QLatin1Char('T'); break;
    // Prints at once and then closes. KeepOpen is tested before the print, as a bill that could
    // not be loaded has cleared it.
    case 'P': load(QLatin1Char('P')); if (KeepOpen) tbPrintClick(); KeepOpen = false; break;
    case 'G': load(QLatin1Char('G')); KeepOpen = false; break;
    case 'C':
        // A copy: the stored bill is loaded as it is and then loses its id and its audit picture,
        // so that the window no longer stands for the stored one.
        load(QLatin1Char('E'));
        SetEditState(false);
        BillID = 0;
        shpAuditingPic->hide();
        lblAuditingPic->hide();
        break;
    default: load(Mode); SetEditState(false); break;
    }
    if (Mode == QLatin1Char('T') && KeepOpen)
        Timer1->start();
    MainGrid->SetReadOnly(EditMode == QLatin1Char('I'));
    if (pnlTopBottom->isEnabled() && pnlTop->isEnabled()) {
        // The focus goes to the first header edit that the layout shows. In a stock count, which
        // has no client, that is the store.
        QWidget* first = object_edit->isVisibleTo(this) ? object_edit
                         : begin_stock_edit->isVisibleTo(this) ? begin_stock_edit
                         : stock_edit->isVisibleTo(this) ? static_cast<QWidget*>(stock_edit)
                                                         : person_edit;
        first->setFocus();
    }
    SetupLabelMenus();
    // The close is queued, so this call returns first and OpenOrderBill can still read KeepOpen.
    if (!KeepOpen)
        QTimer::singleShot(0, this, [this] { close(); });
}

// Empties the header and the rows and then fills them, from the server for an ID or with defaults
// for 0. A bill that cannot be opened ends in a message and KeepOpen false, on which ShowBill
// closes the window. The edit state is not decided here: SetEditState does that afterwards and
// reads the AuditState found at the end of the load.
void TfrmBillOrderForm::LoadBill(int Type, int ID, QChar Sub)
{
    TfrmBaseBillForm::LoadBill(Type, ID, Sub);
    SubMode = Sub;
    SaveKind = CheckRight(Type, 1, true) ? 0 : 3;
    tbSave->setEnabled(Sub != QLatin1Char('D'));
    bbSave->setEnabled(Sub != QLatin1Char('D'));
    tbMemberCard->setVisible(Sub != QLatin1Char('D') && tbMemberCard->isVisible());
    ClearBillRows(Rows, MainGrid);
    if (SetupPending) {
        SetupPending = false;
        ApplyLayout();
        InitBillGrid(MainGrid, Rows, Type, GridKind, OnSetupColumns, OnColumnsReady, nullptr, false);
    }
    // The header starts empty.
    AccountID.clear();
    ClientID.clear();
    FreightID.clear();
    PersonID.clear();
    StockID.clear();
    StockID2.clear();
    ProjectID.clear();
    IfCheck.clear();
    AuditingMan.clear();
    AuditingMan1.clear();
    SourceBillIDs.clear();
    NetPayNumber.clear();
    ClientPriceMode = 0;
    for (QLineEdit* e : {object_edit, begin_stock_edit, stock_edit, person_edit, project_edit, Freight_Edit, Edit_ToDate, base_edit,
                         comment_edit, edt_MemoOne, edt_DefTaxRate, edtAuditorMan, account_edit, money_edit})
        e->clear();
    // The discount is a factor, so 1 means none.
    edt_DefDiscount->setText(QStringLiteral("1"));
    edtReceive->setText(QStringLiteral("0"));
    edtPreReceive->setText(QStringLiteral("0"));
    cbxCheckOver->setChecked(false);
    lblAuditingPic->clear();
    shpAuditingPic->hide();
    person_edit->setEnabled(true);
    sbShowMemo->setProperty("Tag", 1);
    LoadedRows = 0;
    // Under item 41 an operator who is not the administrator cannot choose the handler: a stored
    // bill keeps the one it has, and a new one gets the operator.
    const bool item41 = GetSysConfig(41) && !isAdministrator();
    if (ID != 0 && DataModule1) {
        if (item41)
            person_edit->setEnabled(false);
        int result = -1;
        VchDataSet->Close();
        // Each call's rows come right behind its answer; a refused call leaves them untaken.
        TSocketConnection* link = services::FetchRowsBehind(VchDataSet, disp::OpenBillMaster);
        if (!DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), -std::abs(ID), Var(result)) || result < 0
            || !DataModule1->TryOpen(VchDataSet) || VchDataSet->IsEmpty()) {
            // The fetch registered above is called off, as its rows will not be taken.
            if (link)
                link->ForgetFetchBehind();
            VchDataSet->Close();
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据不存在,可能已经被其他用户删除！"), QStringLiteral("myok"));
            KeepOpen = false;
            return;
        }
        auto text = [this](const char* name) { return FieldText(VchDataSet, name); };
        AuditingMan = text("AuditingMan");
        edtBillNumber->setText(text("NUMBER"));
        comment_edit->setText(text("Memo"));
        edt_MemoOne->setText(text("MemoOne"));
        // A stored memo opens the memo line by itself; a blank one keeps it folded.
        sbShowMemo->setProperty("Tag", edt_MemoOne->text().trimmed().isEmpty() ? 1 : 2);
        sbShowMemoClick(false);
        edtBillDate->setText(text("DATE").left(10));
        Edit_ToDate->setText(text("TODATE").left(10));
        base_edit->setText(text("SUMMARY"));
        ClientID = text("ClientID");
        FreightID = text("FreightID");
        PersonID = text("PersonID");
        StockID = text("StockID");
        StockID2 = text("StockID2");
        AuditingMan1 = text("AuditingMan1");
        IsMobileBill = text("IsMobileBill").toInt() != 0;
        ShopID = text("ShopID");
        // A blank field allows the edit, a 0 forbids it.
        auto flag = [&text](const char* name) { return text(name).trimmed().isEmpty() || text(name).toInt() != 0; };
        CanEditHead = flag("CanEditHead");
        CanEditGrid = flag("CanEditGrid");
        CanEditBatch = flag("CanEditQty");
        CanEditPrice = flag("CanEditPrice");
        CanEditPosition = flag("CanEditPosition");
        edtLinkBillTotal->setText(text("LinkBillTotal"));
        edtPrintCount->setText(text("PrintCount"));
        NetPayNumber = text("NetPayNumber");
        object_edit->setText(text("ClientName"));
        ClientPriceMode = text("ClientPriceMode").toInt();
        Freight_Edit->setText(text("FreightName"));
        person_edit->setText(text("ETYPE"));
        stock_edit->setText(text("KTYPE"));
        begin_stock_edit->setText(text("KTYPE2"));
        IfCheck = text("ifcheck");
        ProjectID = text("projectid");
        edtAuditorMan->setText(text("AuditingMan1Name"));
        // Either flag marks the order as finished, and SaveBill refuses to store the order while
        // the box is checked.
        cbxCheckOver->setChecked(text("userover").toInt() == 1 || text("orderover").toInt() == 1);
        if (text("Draft").toInt() == 8) {
            lblAuditingPic->setText(QStringLiteral("模版"));
            shpAuditingPic->show();
        }
        // The edit keeps the 1 set above when the layout hides it or the field is blank.
        if (edt_DefDiscount->isVisibleTo(this) && !text("DefDiscount").isEmpty())
            edt_DefDiscount->setText(RoundToKindStr(4, StrToFloatDef0(text("DefDiscount"))));
        if (edt_DefTaxRate->isVisibleTo(this))
            edt_DefTaxRate->setText(text("DefTaxRate").isEmpty() ? QString() : QString::number(StrToFloatDef0(text("DefTaxRate"))));
        if (!ProjectID.trimmed().isEmpty()) {
            QString name;
            GetBasicFullName(QLatin1Char('D'), ProjectID, name);
            project_edit->setText(name);
        }
        LoadHeadExtras(std::abs(ID));
        VchDataSet->Close();
        QString tag;
        GetBillTableTag(QLatin1Char('D'), Type, tag);
        result = -1;
        link = services::FetchRowsBehind(VchDataSet, disp::OpenBillDetail);
        // The two look-ups the load makes after the rows (the rows' serials, the client's balance)
        // are read-only and known now: sent behind the rows' call, they cost no round trip.
        services::ExecSQLAheadOf(disp::OpenBillDetail, DataModule1->QueryDataSet, BillSerialSQL(std::abs(ID), QLatin1Char('O')));
        if (!ClientID.isEmpty())
            services::ExecSQLAheadOf(disp::OpenBillDetail, DataModule1->QueryDataSet2, ClientBalanceSQL(ClientID));
        if (!DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, std::abs(ID), Var(result)) || result < 0) {
            if (link)
                link->ForgetFetchBehind();
        } else if (DataModule1->TryOpen(VchDataSet)) {
            int row = 1;
            double total = 0;
            TFieldReader fields(VchDataSet);
            for (VchDataSet->First(); !VchDataSet->Eof(); VchDataSet->Next()) {
                auto field = [&fields](const char* name) { return fields.Text(name); };
                auto real = [&fields](const char* name) { return fields.Real(name); };
                const int orientation = fields.Int("Orientation");
                // Orientation 1010 is the money row written by storeMoneyRow. It fills the account
                // and the amount of the strip and takes no grid row, so the row counter stays. The
                // ware rows of storeRow carry 1001; other kinds are passed over.
                if (orientation == 1010) {
                    const QString account = field("AccountID");
                    if (IsMoneyAccount(account)) {
                        money_edit->setText(RoundToKindStr(3, real("SumTo")));
                        AccountID = account;
                        account_edit->setText(field("ALongName"));
                    }
                    continue;
                }
                if (orientation != 1001)
                    continue;
                // Every stored row is shown: the grid and its row block grow for rows beyond them,
                // so that a re-save never drops a row it did not show.
                if (row >= RowCapacity) {
                    // Records and grid grow together by two at a time: with a capacity of 50, row
                    // 50 makes it 52, and the next growth comes at row 52.
                    Rows.resize(size_t(row + 2));
                    MainGrid->SetRowCount(row + 2);
                    RowCapacity = row + 2;
                }
                // Taken after the growth above: a resize may move the vector's records and leave
                // an older reference pointing nowhere.
                TBillDetailRecord& r = Rows[size_t(row)];
                MainGrid->SetCells(0, row, QString::number(row));
                MainGrid->SetCellByColID(BillColCode, row, field("PCodeName"));
                MainGrid->SetCellByColID(BillColName, row, field("PLongName"));
                MainGrid->SetCellByColID(BillColStock, row, field("KLongName"));
                MainGrid->SetCellByColID(BillColPositOut, row, field("PositName"));
                MainGrid->SetCellByColID(BillColBarcode, row, field("PBARCODE"));
                MainGrid->SetCellByColID(BillColStandard, row, field("STANDARD"));
                MainGrid->SetCellByColID(BillColWareType, row, field("WareType"));
                MainGrid->SetCellByColID(BillColBrand, row, field("BrandName"));
                MainGrid->SetCellByColID(BillColArea, row, field("ProducingArea"));
                MainGrid->SetCellByColID(BillColUnit, row, field("uLongName"));
                MainGrid->SetCellByColID(BillColMemo, row, field("Memo"));
                // The batch fields go to the grid and the row record alike: each read once.
                const QString produceDate = field("ProduceDate");
                const QString blockNumber = field("BlockNumber");
                const QString overdueDate = field("OverdueDate");
                const QString germNumber = field("GermNumber");
                const QString inspectNO = field("InspectNO");
                MainGrid->SetCellByColID(BillColProduceDate, row, produceDate);
                MainGrid->SetCellByColID(BillColBlockNumber, row, blockNumber);
                MainGrid->SetCellByColID(BillColOverdueDate, row, overdueDate);
                MainGrid->SetCellByColID(BillColGermNumber, row, germNumber);
                MainGrid->SetCellByColID(BillColInspectNO, row, inspectNO);
                r.WareID = field("WareID");
                r.BillDetailID = fields.Int("BillDetailID");
                r.StockID = field("StockID");
                r.PositionID = field("PositionID");
                r.UnitNo = fields.Int("UnitNo");
                r.UnitID = field("UnitID");
                // A rate of 0 or less is read as 1, so quantities converted with it stay as they
                // are.
                r.UnitRate = real("UnitRate") > 0 ? real("UnitRate") : 1.0;
                r.WareNumber = fields.Int("WareNumber");
                r.CostingMode = fields.Int("CostingMode");
                r.CostPrice = real("COSTPRICE");
                r.StrictSerial = fields.Int("StrictSerial");
                r.StrictReferQty = fields.Int("StrictReferQty");
                r.BlockNumber = blockNumber;
                r.ProduceDate = produceDate;
                r.OverdueDate = overdueDate;
                r.GermNumber = germNumber;
                r.InspectNO = inspectNO;
                ReadRowLinks(fields, r);
                TStoredRowFigures stored;
                stored.Quantity = real("Quantity");
                stored.Price = real("PRICE");
                stored.SumTo = real("SumTo");
                // A stored 0 is taken as no discount, since as a factor it would make the row
                // free.
                stored.Discount = real("DISCOUNT") == 0 ? 1.0 : real("DISCOUNT");
                stored.DiscountPrice = real("DISCOUNTPRICE");
                stored.DiscountSumTo = real("DiscountSumTo");
                stored.Tax = real("TAX");
                stored.TaxPrice = real("TAXPRICE");
                stored.TaxAtion = real("TaxAtion");
                stored.TaxSumTo = real("TaxSumTo");
                ShowStoredRowFigures(MainGrid, Rows, row, stored);
                // What was delivered, in the row's own unit.
                const double delivered = real("ToQuantity");
                // CheckBeforePost reads this cell: a value above kTiny holds the order as it is.
                // Zero is shown as blank.
                MainGrid->SetCellByColID(BillColArriveQty, row, delivered != 0 ? RoundToKindStr(1, ShownQuantity(r, delivered)) : QString());
                // A row without a quantity shows no price.
                if (stored.Quantity == 0)
                    MainGrid->SetCellByColID(BillColPrice, row, QString());
                LoadRowExtras(VchDataSet, row, fields);
                total += std::abs(stored.TaxSumTo);
                ++row;
            }
            LoadedRows = row - 1;
            TaxSumToTotal = total;
        }
        VchDataSet->Close();
        LoadGridExtras(MainGrid);
        // Comes after the row loop because the serials belong to rows that must already be there.
        // The kind O is the one the query sent ahead was built with.
        LoadBillSerialNos(MainGrid, Rows, std::abs(ID), QLatin1Char('O'));
    } else {
        // A new bill: the delivery date some days ahead, the side's default tax rate.
        const int days = services::SessionConfig(QStringLiteral("OrderAddDate"), QStringLiteral("0")).toInt();
        // The days are added to the bill date, so its edit must already be filled. A date that
        // does not parse gives a blank delivery date.
        Edit_ToDate->setText(QDate::fromString(edtBillDate->text().left(10), Qt::ISODate).addDays(days).toString(Qt::ISODate));
        // Sales types take the sales default, buying types the buying one; a type on neither side
        // starts with 0.
        QString tax = QStringLiteral("0");
        if (IsOrderSaleSide(Type))
            tax = services::SessionConfig(QStringLiteral("SaleDefaultTaxRate"), QStringLiteral("0")).toString().trimmed();
        else if (IsOrderBuySide(Type))
            tax = services::SessionConfig(QStringLiteral("BuyDefaultTaxRate"), QStringLiteral("0")).toString().trimmed();
        edt_DefTaxRate->setText(tax);
        if (item41) {
            person_edit->setEnabled(false);
            PersonID = GetOperatorID();
            QString name;
            GetLongName(QStringLiteral("AAAAADG"), PersonID, name);
            person_edit->setText(name);
            // Item 89 ties the department to the handler, so it is looked up once PersonID is set.
            if (GetSysConfig(89))
                TakeStaffDepartment();
        }
    }
    // Without right 455 a viewer sees no prices.
    if (EditMode == QLatin1Char('I') && !CheckRight(455, 1, false)) {
        // The cells are emptied and the columns stay. This comes before CalcTotals, which then
        // starts from the emptied cells.
        for (int col : {BillColPrice, BillColTaxPrice, BillColDiscountPrice, BillColSumTo, BillColDiscountSumTo, BillColTaxAtion,
                        BillColTaxSumTo})
            for (int r = 1; r < MainGrid->RowCount(); ++r)
                MainGrid->SetCellByColID(col, r, QString());
        TaxSumToTotal = 0;
    }
    CalcTotals(MainGrid, Rows);
    // SetEditState locks an audited bill by this state, so it has to be read within the load.
    AuditState = LoadAuditLevels();
    AuditMark = AuditState;
    MainGrid->SetRow(1);
    InputControl = edtBillDate;
    KeepOpen = true;
    AfterLoadBill(Type);
}

void TfrmBillOrderForm::SetEditState(bool ReadOnly)
{
    if (AuditState > 0 && !GetSysConfig(62)) {
        ReadOnly = true;
        tbDraft->setEnabled(false);
    }
    TfrmBaseBillForm::SetEditState(ReadOnly);
    // A stored purchase or sales order may be changed only with item 94.
    if (!GetSysConfig(94) && (BillType == 111 || BillType == 114) && BillID > 0)
        ReadOnly = true;
    EditMode = ReadOnly ? QLatin1Char('I') : QLatin1Char('E');
    for (QLineEdit* e : pnlHead->findChildren<QLineEdit*>()) {
        // The buttons inside the edits do not follow the read-only state by themselves and are
        // switched along with it.
        e->setReadOnly(ReadOnly);
        for (QAction* a : e->actions())
            a->setEnabled(!ReadOnly);
    }
    // Right 552 is needed to change the date and the number of an editable bill; the administrator
    // is not asked for it.
    if (!ReadOnly && !isAdministrator() && !CheckRight(552, 1, false)) {
        edtBillDate->setReadOnly(true);
        edtBillNumber->setReadOnly(true);
    } else {
        edtBillDate->setReadOnly(ReadOnly);
        edtBillNumber->setReadOnly(ReadOnly);
    }
    MainGrid->SetReadOnly(ReadOnly);
    // The finished box stays usable in a locked bill, while the account and the amount remain
    // read-outs in an editable one.
    cbxCheckOver->setEnabled(true);
    account_edit->setEnabled(false);
    money_edit->setEnabled(false);
}

// ---- header entry ---------------------------------------------------------------------------------------

void TfrmBillOrderForm::GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next)
{
    // The base class answers first; the order's own table then replaces that answer for the
    // controls it knows.
    TfrmBaseBillForm::GetFocusChain(Control, Previous, PickerKind, Next);
    if (!Control)
        return;
    TFocusView v;
    v.Type = BillType;
    v.Layout = HeaderLayout;
    v.Item41NonAdmin = GetSysConfig(41) && !isAdministrator();
    v.Item89 = GetSysConfig(89);
    // The table works with names and asks through this function whether an edit is shown, so that
    // the chain can pass over hidden ones.
    v.Visible = [this](const QString& n) {
        QWidget* w = n == QLatin1String("edtBillNumber") ? edtBillNumber : n == QLatin1String("edtBillDate") ? edtBillDate : editByName(n);
        return w && w->isVisibleTo(this);
    };
    const TFocusLink link = OrderFocusLink(Control->objectName(), v);
    if (!link.Known())
        return;
    // Turns a name from the table into its widget. An unknown name gives nullptr, which HeadEvent
    // takes as no neighbour.
    auto widget = [this](const QString& n) -> QWidget* {
        if (n == QLatin1String("MainGrid"))
            return MainGrid;
        if (n == QLatin1String("bbSave"))
            return bbSave;
        if (n == QLatin1String("bbExit"))
            return bbExit;
        if (n == QLatin1String("edtBillDate"))
            return edtBillDate;
        if (n == QLatin1String("edtBillNumber"))
            return edtBillNumber;
        return editByName(n);
    };
    Previous = widget(link.Prev);
    Next = widget(link.Next);
    PickerKind = link.Picker;
}

// Opens the picker of a header edit, takes the first record chosen and returns true when there was
// one. With a blank mode and a text unchanged since entry the list opens unfiltered; otherwise the
// edit's text is the filter. So a second visit to a client already picked offers the whole list
// again and not just that client.
bool TfrmBillOrderForm::PickHeadEdit(QLineEdit* Edit, QChar Mode)
{
    if (EditMode == QLatin1Char('I') || !Edit)
        return false;
    // Focus first: the focus-in handler sets EnterText and InputControl, and the text is compared
    // with EnterText below.
    Edit->setFocus();
    QWidget *prev = nullptr, *next = nullptr;
    QChar kind;
    GetFocusChain(Edit, prev, kind, next);
    if (Edit == account_edit)
        kind = QLatin1Char('A');
    if (kind.isNull())
        return false;
    const QString filter = Mode == QLatin1Char(' ') && Edit->text() == EnterText ? QString() : Edit->text().trimmed();
    const QString root = Edit == account_edit ? ACCOUNT_CASH_BANK_ID : QStringLiteral("00000");
    TBaseArray chosen;
    // A text typed since entry is looked up directly. The department does not take that way; it
    // goes through the list with mode 2.
    const bool typed = !filter.isEmpty() && Edit != project_edit && Edit->text() != EnterText;
    if (!(typed ? SelectTyped(kind, filter, root, StockID, BillType, 7, chosen)
                : SelectBasic(kind, Edit == project_edit ? QLatin1Char('2') : Mode, filter, root, StockID, BillType, 7, chosen))
        || chosen.empty())
        return false;
    const TBaseRecord& rec = chosen.front();
    Modified = true;
    const int tag = Edit->property("Tag").toInt();
    // Id and text must change together, or LeaveHeadEdit would find a name without its id and
    // clear it.
    if (tag > 0)
        idOfTag(tag) = rec.SelfID;
    Edit->setText(rec.LongName);
    // Marks the name as picked: LeaveHeadEdit puts EnterText back over a text that differs from
    // it.
    EnterText = rec.LongName;
    if (tag == 2) {
        ClientPriceMode = rec.ApplyPriceMode;
        // Where the label speaks of payables, the party's balances are turned round: -200 appears
        // as 200.
        const bool payable = lblReceive->text().contains(QStringLiteral("应付"));
        const double receive = rec.ReceivableBalance, pre = rec.AdvanceBalance;
        edtReceive->setText(RoundToKindStr(3, payable ? -receive : receive));
        edtPreReceive->setText(RoundToKindStr(3, payable ? -pre : pre));
        if (BillType == 107 || BillType == 114)
            TakeClientSalesman();
    } else if (tag == 3) {
        // A new store in the header is carried into the rows as well.
        ChangeAllRowsStock(MainGrid, Rows, BillColStock, StockID, stock_edit->text());
    }
    if (tag == 4 && GetSysConfig(89))
        TakeStaffDepartment();
    if (next && next->isVisible())
        next->setFocus();
    return true;
}

// Sets the department to the one the handler belongs to. A handler without one, or a failed query,
// leaves the present department as it is.
void TfrmBillOrderForm::TakeStaffDepartment()
{
    if (services::ExecSQLInto(SQLDataSet, QStringLiteral("select d.SelfID,d.LongName from AAAAABS d,AAAAADG e where d.SelfID = "
                                                         "e.BranchID and e.SelfID =")
                                              + services::Lit(PersonID))
            >= 0
        && !SQLDataSet->IsEmpty()) {
        ProjectID = FieldText(SQLDataSet, "SelfID");
        project_edit->setText(FieldText(SQLDataSet, "LongName"));
    }
    SQLDataSet->Close();
}

void TfrmBillOrderForm::TakeClientSalesman()
{
    QString name;
    if (ReadPartySalesman(ClientID, PersonID, name))
        person_edit->setText(name);
}

// Runs when the focus leaves a header edit of an unlocked bill and brings its text and its id into
// agreement again, judging by EnterText what the user has changed.
void TfrmBillOrderForm::LeaveHeadEdit(QLineEdit* Edit)
{
    // A delivery date that does not parse, a blank one included, becomes today.
    if (Edit == Edit_ToDate) {
        const QDate d = QDate::fromString(Edit->text().trimmed(), Qt::ISODate);
        Edit->setText((d.isValid() ? d : QDate::currentDate()).toString(Qt::ISODate));
    }
    const int tag = Edit->property("Tag").toInt();
    // Account, carrier and auditor are left out of this check. For the others text and id stand or
    // fall together: an empty one clears the other, so wiping the client's name also drops
    // ClientID and sets the balances shown to 0.
    if (tag > 0 && tag != 5 && tag != 8 && tag != 11) {
        if (Edit->text().trimmed().isEmpty() || idOfTag(tag).isEmpty()) {
            if (!Edit->text().isEmpty() || !idOfTag(tag).isEmpty())
                Modified = true;
            Edit->clear();
            idOfTag(tag).clear();
            if (tag == 2) {
                ClientPriceMode = 0;
                edtReceive->setText(QStringLiteral("0"));
                edtPreReceive->setText(QStringLiteral("0"));
            }
        } else {
            // Typed text that was not picked goes.
            Edit->setText(EnterText);
        }
    }
    // Entered at 1 and left at 0.9, the discount is applied to the rows and the totals follow; an
    // unchanged text leaves the rows alone.
    if (Edit == edt_DefDiscount && Edit->text() != EnterText) {
        Edit->setText(RoundToKindStr(4, StrToFloatDef0(Edit->text())));
        ApplyDiscountToRows(MainGrid, Rows, StrToFloatDef0(Edit->text()), 0);
        CalcTotals(MainGrid, Rows);
    }
    // Unlike the discount, a new tax rate does not touch the rows here; SetRowWare uses it for
    // wares picked later.
    if (Edit == edt_DefTaxRate && Edit->text() != EnterText && !Edit->text().trimmed().isEmpty())
        Edit->setText(RoundToKindStr(5, StrToFloatDef0(Edit->text())));
    if (Edit->text() != EnterText)
        Modified = true;
}

// Puts the cash account behind the prepayment. If the account edit is the present input control,
// EnterText follows, so that leaving it does not count the new text as typed.
void TfrmBillOrderForm::Panel16DblClick()
{
    if (SubMode == QLatin1Char('D'))
        return;
    AccountID = ACCOUNT_CASH_MONEY_ID;
    account_edit->setText(QStringLiteral("现金"));
    if (InputControl == account_edit)
        EnterText = account_edit->text();
    CalcTotals(MainGrid, Rows);
}

// The shared event filter of the header and the strip. True means that the event is used up and
// the widget does not see it; focus events are passed on, as the edit needs them itself.
bool TfrmBillOrderForm::HeadEvent(QObject* o, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (o == Panel16 && e->type() == QEvent::MouseButtonDblClick) {
        Panel16DblClick();
        return true;
    }
    if (edit && (edit->parent() == pnlHead || edit == account_edit || edit == money_edit)) {
        switch (e->type()) {
        case QEvent::FocusIn:
            EnterText = edit->text();
            InputControl = edit;
            break;
        case QEvent::FocusOut:
            // A locked bill is not tidied on leaving, so its texts stay as loaded.
            if (EditMode != QLatin1Char('I'))
                LeaveHeadEdit(edit);
            break;
        case QEvent::MouseButtonDblClick:
            PickHeadEdit(edit);
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            QWidget *prev = nullptr, *next = nullptr;
            QChar kind;
            GetFocusChain(edit, prev, kind, next);
            if (key == Qt::Key_Up && prev) {
                prev->setFocus();
                return true;
            }
            // Down moves on without a look-up. Enter on an edit with a picker opens it for an
            // empty text and looks up a changed one; a name unchanged since entry goes straight to
            // the next control.
            if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
                const bool enter = key != Qt::Key_Down;
                if (enter && !kind.isNull() && EditMode != QLatin1Char('I')) {
                    // Enter on an empty edit opens the picker; on a typed text looks it up.
                    if (edit->text().trimmed().isEmpty() || edit->text() != EnterText) {
                        if (!PickHeadEdit(edit, edit->text().trimmed().isEmpty() ? QLatin1Char(' ') : QLatin1Char('1')))
                            return true;
                        return true;
                    }
                }
                if (next)
                    next->setFocus();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

// ---- rows ------------------------------------------------------------------------------------------------

void TfrmBillOrderForm::SetRowWare(const TBaseRecord& Picked, int Row)
{
    // The base class runs first. From here on the order of the steps matters, because later
    // sources overwrite earlier ones for the quantity, the unit, the price and the discount.
    TfrmBaseBillForm::SetRowWare(Picked, Row);
    if (Row < 1 || Row >= RowCapacity)
        return;
    if (BillType == 300 && Picked.StrictSerial == 1) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("新盘点单不能录入.带") + SerialNoWord + QStringLiteral("的商品!"), QStringLiteral("myok"),
                QString(), QStringLiteral("stop"));
        return;
    }
    // A copy, because the prices of the unit may replace the ware's own further down, before the
    // default price is chosen.
    TBaseRecord Ware = Picked;
    Modified = true;
    const bool sale = IsOrderSaleSide(BillType);
    TBillDetailRecord& r = Rows[size_t(Row)];
    auto cell = [this, Row](int Col, const QString& Text) { MainGrid->SetCellByColID(Col, Row, Text); };
    auto num = [this, Row](int Col) { return StrToFloatDef0(MainGrid->GetCellByColID(Col, Row)); };
    ShowPickedWareCells(MainGrid, Row, Ware, true);
    cell(BillColVirtualStock, RoundToKindStr(1, Ware.VirtualQty));
    // A store the row already has is kept. It is settled before the position, which is looked up
    // for that store.
    if (r.StockID.isEmpty()) {
        cell(BillColStock, stock_edit->text());
        r.StockID = StockID;
    }
    QString positionId, positionName;
    if (GetWareDefaultPosition(r.StockID, Ware.SelfID, positionId, positionName)) {
        cell(BillColPositOut, positionName);
        r.PositionID = positionId;
    }
    const double ownDiscount = sale ? Ware.SaleDiscount : Ware.BuyDiscount;
    if (ownDiscount > kTiny)
        cell(BillColDiscount, RoundToKindStr(4, ownDiscount));
    r.WareID = Ware.SelfID;
    r.PBarcode = Ware.Barcode;
    r.CostSumTo = 0;
    // A count (300) takes its cost from the pick; the other types start at 0.
    r.CostPrice = BillType == 300 ? Ware.IntoPrice : 0;
    if (BillType == 300)
        r.WareNumber = 0;
    // The row now holds a newly picked ware, so links to an order line or a source line no longer
    // apply.
    r.OrderBillType = r.OrderMasterID = r.OrderDetailID = 0;
    r.SourceBillType = r.SourceMasterID = r.SourceDetailID = 0;
    r.CostingMode = Ware.CostingMode;
    r.UnitNo = Ware.UnitRowNumber;
    r.UnitID = Ware.UnitID;
    r.UnitRate = Ware.UnitRate > 0 ? Ware.UnitRate : 1.0;
    cell(BillColUnit, Ware.UnitName);
    r.StrictSerial = Ware.StrictSerial;
    r.SpecialPrice = Ware.SpecialPrice;
    r.IsServiceWare = Ware.IsServiceWare;
    r.ChosenWithQty = Ware.ChosenWithQty;
    r.StrictReferQty = Ware.StrictReferQty;
    // The quantity has several sources in turn: the picker's own figure, then 1 under item 51 or
    // for a service, then blank for a ware with strict serials, and 1 again when the ware was
    // found by a serial number. The last that applies stands.
    if (Ware.ChosenWithQty == 1) {
        const TPickedFigures f = PickedFigures(Ware.Quantity, Ware.Price, Ware.SumTo);
        cell(BillColQuantity, f.Quantity);
        cell(BillColPrice, f.Price);
        cell(BillColSumTo, f.SumTo);
    }
    if (GetSysConfig(51) || Ware.IsServiceWare == 1) {
        cell(BillColQuantity, QStringLiteral("1"));
        r.Quantity = 1;
    }
    if (Ware.StrictSerial == 1)
        cell(BillColQuantity, QString());
    // A ware found by one of its serial numbers comes with that number: one piece.
    r.SerialNumbers.clear();
    cell(BillColSerial, QString());
    if (!Ware.MatchedSerialNo.trimmed().isEmpty()) {
        r.SerialNumbers = Ware.MatchedSerialNo.trimmed() + QStringLiteral("\r\r");
        cell(BillColSerial, MemoToGridText(r.SerialNumbers));
        cell(BillColQuantity, QStringLiteral("1"));
        r.Quantity = 1;
    }
    // This column holds ReferQtyRate and not the record's UnitRate; storeRow sends the two
    // separately.
    cell(BillColUnitRate, RoundToKindStr(6, Ware.ReferQtyRate));
    QString chain;
    GetWareUnitChain(Ware.SelfID, chain);
    cell(BillColAuxUnit, chain);
    // The unit of the bill's side with its prices (item 52).
    if (GetSysConfig(52) && DataModule1) {
        // The unit found for this type of bill replaces the one set above. A refused call or an
        // empty answer leaves the ware's own unit in place.
        int result = -1;
        if (DataModule1->TryCall(disp::GetWareUnits, GetOperatorID(), GetCompanyID(), BillType, Ware.SelfID, PersonID, StockID,
                                 ClientID, Var(result))
            && result >= 0) {
            TClientDataSet* ds = DataModule1->QueryDataSet2;
            ds->Close();
            if (DataModule1->TryOpen(ds) && !ds->IsEmpty()) {
                auto real = [ds](const char* name) { return StrToFloatDef0(FieldText(ds, name)); };
                r.UnitNo = FieldText(ds, "UnitNo").toInt();
                r.UnitID = FieldText(ds, "UnitID");
                r.UnitRate = real("UnitRate") > 0 ? real("UnitRate") : 1.0;
                cell(BillColUnit, FieldText(ds, "UnitName"));
                cell(BillColBarcode, FieldText(ds, "BarCode"));
                // With a positive UnitRowNumber the unit's prices go into the copy of the ware,
                // and DefaultOrderPrice below then works from them. This is why the unit is
                // settled before the price.
                if (FieldText(ds, "UnitRowNumber").toInt() > 0) {
                    Ware.PriceRetail = real("PriceRetail");
                    Ware.PrepPrice1 = real("PrepPrice1");
                    Ware.PrepPrice2 = real("PrepPrice2");
                    Ware.PrepPrice3 = real("PrepPrice3");
                    Ware.PrepPrice4 = real("PrepPrice4");
                    Ware.PrepPrice5 = real("PrepPrice5");
                    Ware.PrepPrice6 = real("PrepPrice6");
                    Ware.IntoPrice = real("IntoPrice");
                    Ware.AllotPrice = real("AllotPrice");
                    Ware.StandardPrice = real("StandardPrice");
                }
            }
            ds->Close();
        }
    }
    // The default price while the cell holds none.
    if (num(BillColPrice) == 0) {
        // Reached when the price cell still reads 0, so a price brought by the picker wins. A
        // default within kTiny of 0 is not written.
        const double price = DefaultOrderPrice(BillType, GetSysConfig(1), GetSysConfig(2), ClientPriceMode, Ware, GetSalePrice(Ware));
        if (std::abs(price) > kTiny)
            cell(BillColPrice, RoundToKindStr(2, price));
    }
    // The client's own price and discount (items 8, 47).
    if ((GetSysConfig(8) || GetSysConfig(47)) && !ClientID.isEmpty() && DataModule1) {
        // The client's terms come after the default price and overwrite it; a 0 from
        // ClientPricesFor leaves the cell as it is.
        QVariant p[4] = {0.0, 0.0, 0.0, 0.0};
        if (DataModule1->TryCall(disp::GetWarePrices, GetOperatorID(), GetCompanyID(), Ware.SelfID, ClientID, r.UnitID, Var(p[0]),
                                 Var(p[1]), Var(p[2]), Var(p[3]))) {
            const TClientPrices c = ClientPricesFor(BillType, GetSysConfig(8), GetSysConfig(47), BillColDiscount < 99, p[0].toDouble(),
                                                    p[1].toDouble(), p[2].toDouble(), p[3].toDouble());
            if (c.Price != 0)
                cell(BillColPrice, RoundToKindStr(2, c.Price));
            if (c.Discount != 0)
                cell(BillColDiscount, RoundToKindStr(4, c.Discount));
        }
    }
    // The header's defaults.
    const double defDiscount = StrToFloatDef0(edt_DefDiscount->text());
    // The header's discount outranks the ware's and the client's unless it is 0 or 1. With 0.95
    // from the ware, 0.9 from the client's terms and 0.8 in the header the row gets 0.8; with 1 in
    // the header it gets 0.9.
    if (defDiscount != 0 && defDiscount != 1)
        cell(BillColDiscount, edt_DefDiscount->text().trimmed());
    // No source gave a discount: the factor becomes 1, as a 0 would take the whole price away.
    if (num(BillColDiscount) == 0)
        cell(BillColDiscount, QStringLiteral("1"));
    // For the tax it is the other way round: the ware's rate wins, and the header's fills in where
    // the ware has 0. A ware at 13 under a header of 6 keeps 13.
    cell(BillColTax, RoundToKindStr(5, sale ? Ware.OutTaxRate : Ware.ComeTaxRate));
    if (StrToFloatDef0(edt_DefTaxRate->text()) != 0 && num(BillColTax) == 0)
        cell(BillColTax, edt_DefTaxRate->text().trimmed());
    r.Discount = num(BillColDiscount);
    // The notes on the current cell are moved to the filled row before the calculation, so they do
    // not go on describing the cell edited before the pick.
    CurRow = Row;
    CurCol = MainGrid->GetCurColID();
    OldCellText = MainGrid->GetCellByColID(CurCol, Row);
    CalcRow(MainGrid, Rows, BillColPrice);
    // The ware's name, specification and unit are shown whole.
    MainGrid->WidenColumnsToCells(Row, Row);
}

// Answers true when the user turns the ware down, not when there is a warning. Without a store,
// without limits stored for store and ware, or for type 300 there is no question and the answer is
// false.
bool TfrmBillOrderForm::CheckStockWarning(const QString& WareID, const QString& WareName)
{
    if (StockID.isEmpty() || WareID.isEmpty() || BillType == 300)
        return false;
    if (services::ExecSQLInto(SQLDataSet, QStringLiteral("Select WarningUp,WarningDown from AAAAAFE where StockID=") + services::Lit(StockID)
                                              + QStringLiteral(" and WareId=") + services::Lit(WareID))
            < 0
        || SQLDataSet->IsEmpty()) {
        SQLDataSet->Close();
        return false;
    }
    const double up = StrToFloatDef0(FieldText(SQLDataSet, "WarningUp")), down = StrToFloatDef0(FieldText(SQLDataSet, "WarningDown"));
    SQLDataSet->Close();
    // The stock is summed over the store's rows for the ware; the outer isnull makes a ware
    // without such rows count as 0.
    if (services::ExecSQLInto(SQLDataSet, QStringLiteral("Select isnull(sum(isnull(Quantity,0)),0) as Quantity from AAAAAEY where StockID=")
                                              + services::Lit(StockID) + QStringLiteral(" and WareId=") + services::Lit(WareID))
            < 0
        || SQLDataSet->IsEmpty()) {
        SQLDataSet->Close();
        return false;
    }
    const double stock = StrToFloatDef0(FieldText(SQLDataSet, "Quantity"));
    SQLDataSet->Close();
    const TStockWarning w = StockWarningFor(BillType, up, down, stock);
    if (!w.Warn)
        return false;
    return ShowMsg(QStringLiteral("库存报警"), StockWarningText(WareName, w.Limit, stock), QStringLiteral("myyesno"), QString(),
                   QStringLiteral("warning"))
           != QLatin1String("myok");
}

// Picks wares for the current row and, when several are chosen, for the free rows from there on.
// FilterColID names the cell whose text is looked up; 0 opens the list without a filter.
void TfrmBillOrderForm::PickWaresIntoRows(QChar Kind, QChar PickMode, int FilterColID)
{
    if (EditMode == QLatin1Char('I') || !CanEditGrid)
        return;
    const int row = std::max(1, MainGrid->Row());
    const QString filter = FilterColID >= 1 ? MainGrid->GetCellByColID(FilterColID, row).trimmed() : QString();
    // The row's own store goes to the picker; the header's stands in when the row has none.
    const QString store = Rows[size_t(row)].StockID.isEmpty() ? StockID : Rows[size_t(row)].StockID;
    TBaseArray chosen;
    const quint16 options = Kind == QLatin1Char('A') ? 0x827 : 0x27;
    const bool picked = filter.isEmpty()
                            ? SelectBasic(QLatin1Char('P'), PickMode, filter, QStringLiteral("00000"), store, BillType, options, chosen, 0, ClientID)
                            : SelectTyped(QLatin1Char('P'), filter, QStringLiteral("00000"), store, BillType, options, chosen, 0, ClientID);
    if (!picked || chosen.empty())
        return;
    if (chosen.size() == 1) {
        const TBaseRecord& w = chosen.front();
        bool declined = GetSysConfig(34) && CheckStockWarning(w.SelfID, w.LongName);
        if (!declined && GetSysConfig(161)) {
            // Item 161 asks when the ware is already on the bill: yes moves to the quantity of
            // that row, ignore drops the pick, and another answer enters the ware a second time.
            const int found = FindBillRowByWare(MainGrid, Rows, w.SelfID);
            if (found > 0) {
                const QString a = ShowMsg(QStringLiteral("提示"), QStringLiteral("录入的商品已经存在，是否转到该商品行！"),
                                          QStringLiteral("myyesnoignore"));
                if (a == QLatin1String("myok")) {
                    MainGrid->FocusCell(MainGrid->IndexOfColID(BillColQuantity), found, true);
                    return;
                }
                if (a == QLatin1String("myignore"))
                    return;
            }
        }
        if (!declined) {
            SetRowWare(w, row);
            chooseRowBatchFor(w);
        }
    } else {
        size_t next = 0;
        // Rows with a ware are stepped over: three wares picked on an empty row 2 with row 3
        // filled go to rows 2, 4 and 5. The fill ends at RowCapacity, and wares left over are not
        // entered.
        for (int r = row; r < RowCapacity && next < chosen.size(); ++r) {
            if (!Rows[size_t(r)].WareID.isEmpty())
                continue;
            // Wares turned down at the stock warning are skipped without using up the row.
            while (next < chosen.size() && GetSysConfig(34) && CheckStockWarning(chosen[next].SelfID, chosen[next].LongName))
                ++next;
            if (next >= chosen.size())
                break;
            // chooseRowBatchFor takes its row from the grid, so the cursor moves there first.
            MainGrid->SetRow(r);
            SetRowWare(chosen[next], r);
            chooseRowBatchFor(chosen[next++]);
        }
    }
    GotoNextEntryColumn();
}

void TfrmBillOrderForm::chooseRowBatchFor(const TBaseRecord& Picked)
{
    // A ware found through a serial or batch number takes the batch that holds it.
    const int row = MainGrid->Row();
    const QString serial = Picked.MatchedSerialNo.trimmed(), batch = Picked.MatchedBlockNumber.trimmed();
    if (row >= 1 && row < RowCapacity && !Rows[size_t(row)].WareID.isEmpty() && (!serial.isEmpty() || !batch.isEmpty())) {
        double quantity = 0;
        // A serial number goes before a batch number when the pick carries both.
        const bool byBatch = serial.isEmpty();
        if (FindSerialNoStock(byBatch ? QLatin1Char('B') : QLatin1Char('S'), StockID, Rows[size_t(row)].WareID,
                              byBatch ? batch : serial, MainGrid, Rows, row, quantity)
            && byBatch && GetSysConfig(164)) {
            // A batch brings its quantity along under item 164; for a serial number SetRowWare has
            // already entered one piece.
            MainGrid->SetCellByColID(BillColQuantity, row, RoundToKindStr(1, quantity));
            CurRow = row;
            CalcRow(MainGrid, Rows, BillColPrice);
        }
        showRowStock(row);
        return;
    }
    // A pick without such a number leaves the choice of the batch to the user.
    ChooseRowBatch();
}

void TfrmBillOrderForm::showRowStock(int Row)
{
    // The stock and virtual stock of the row's store, position and batch.
    const TBillDetailRecord& r = Rows[size_t(Row)];
    double stock = 0, virt = 0;
    // A row without a store falls back to the header's. A failed look-up leaves the two cells as
    // they were.
    if (GetWareStockQty(r.WareID, r.StockID.isEmpty() ? StockID : r.StockID, r.PositionID, r.WareNumber, RowUnitRate(r), stock, virt)) {
        MainGrid->SetCellByColID(BillColStockQty, Row, RoundToKindStr(1, stock));
        MainGrid->SetCellByColID(BillColVirtualStock, Row, RoundToKindStr(1, virt));
    }
}

void TfrmBillOrderForm::ChooseRowBatch()
{
    const int row = MainGrid->Row();
    if (row < 1 || row >= RowCapacity || Rows[size_t(row)].WareID.isEmpty())
        return;
    TBillDetailRecord& r = Rows[size_t(row)];
    const bool stockOut = BillType == 107 || BillType == 114 || BillType == 220 || BillType == 221;
    // Batches are chosen for types 107, 114, 220 and 221 with costing mode 3, and for a count
    // (300) with modes 1 to 3. Otherwise the call returns without a question, so callers need not
    // test the type themselves.
    if (!((stockOut && r.CostingMode == 3) || (BillType == 300 && r.CostingMode >= 1 && r.CostingMode <= 3)))
        return;
    if (!SelectWareStockBlockProc) {
        notAvailable(QStringLiteral("选择批次"));
        return;
    }
    const QString store = r.StockID.isEmpty() ? StockID : r.StockID;
    TStockBlockRecord b;
    SelectWareStockBlockProc(r.WareID, store, r.PositionID, ClientID, r.CostingMode, QLatin1Char('G'), QLatin1Char('S'), GetCompanyID(), b);
    // The batch goes into the record and into the cells, since StoreGridToRows later reads its
    // dates and numbers back from the cells. The ware number and the cost price have no such way
    // back and live in the record.
    r.WareNumber = b.WareOrder;
    r.ProduceDate = b.ProduceDate;
    r.OverdueDate = b.OverdueDate;
    r.GermNumber = b.GermNumber;
    r.InspectNO = b.InspectNO;
    r.BlockNumber = b.BlockNumber;
    r.CostPrice = b.Price;
    MainGrid->SetCellByColID(BillColProduceDate, row, b.ProduceDate);
    MainGrid->SetCellByColID(BillColBlockNumber, row, b.BlockNumber);
    MainGrid->SetCellByColID(BillColOverdueDate, row, b.OverdueDate);
    MainGrid->SetCellByColID(BillColGermNumber, row, b.GermNumber);
    MainGrid->SetCellByColID(BillColInspectNO, row, b.InspectNO);
    // Under item 10 the batch's store fills a row that has none of its own; a store already set is
    // kept.
    if (GetSysConfig(10) && r.StockID.isEmpty() && !b.StockID.isEmpty()) {
        r.StockID = b.StockID;
        QString name;
        GetLongName(QStringLiteral("AAAAAEO"), b.StockID, name);
        MainGrid->SetCellByColID(BillColStock, row, name);
    }
    if (GetSysConfig(164)) {
        MainGrid->SetCellByColID(BillColQuantity, row, RoundToKindStr(1, b.Quantity));
        CurRow = row;
        CalcRow(MainGrid, Rows, BillColPrice);
    }
    showRowStock(row);
    Modified = true;
}

// Sets the store or the position of the current row. Mode 0 ignores the cell's text; the other
// modes use it as the filter. A locked bill, grid or column ends the call without a message.
void TfrmBillOrderForm::PickRowPlaceAt(int ColID, QChar Mode)
{
    const int row = MainGrid->Row();
    const int pos = MainGrid->IndexOfColID(ColID);
    if (EditMode == QLatin1Char('I') || MainGrid->ReadOnly() || !CanEditGrid || row < 1 || row >= RowCapacity || pos < 0
        || MainGrid->GridCols()->Items(pos)->ReadOnly())
        return;
    const bool store = ColID == BillColStock;
    const QString filter = Mode == QLatin1Char('0') ? QString() : MainGrid->GetCellByColID(ColID, row).trimmed();
    // The list from the cell's button offers the stores with all their options; a typed name and
    // the positions take the narrower set.
    const quint16 options = store && Mode == QLatin1Char('0') ? 7 : 5;
    if (!PickRowPlace(MainGrid, Rows, row, store ? QLatin1Char('K') : QLatin1Char('O'), Mode, filter, options))
        return;
    Modified = true;
    GotoNextEntryColumn();
}

void TfrmBillOrderForm::GotoNextEntryColumn()
{
    // After a pick the cursor goes to the position if that is shown, writable, still blank and not
    // left of the cursor; otherwise to the quantity if that lies to the right. If neither fits, it
    // stays where it is.
    const int row = MainGrid->Row();
    const int cur = MainGrid->Col();
    const int out = MainGrid->IndexOfColID(BillColPositOut);
    if (ColumnShown(BillColPositOut) && row >= 1 && row < RowCapacity && Rows[size_t(row)].PositionID.isEmpty() && cur <= out
        && !MainGrid->GridCols()->Items(out)->ReadOnly()) {
        MainGrid->FocusCell(out, row, true);
        return;
    }
    const int qty = MainGrid->IndexOfColID(BillColQuantity);
    if (ColumnShown(BillColQuantity) && qty > cur)
        MainGrid->FocusCell(qty, row, true);
}

// ---- checks and saving ------------------------------------------------------------------------------------

void TfrmBillOrderForm::StoreGridToRows()
{
    // Copies the cells into the records, so that the checks work on what the grid holds. Item 169
    // keeps the discount cells in use even while their column is hidden.
    const bool discount = ColumnShown(BillColDiscount) || GetSysConfig(169);
    const bool tax = ColumnShown(BillColTax);
    for (int row = 1; row < std::min(MainGrid->RowCount(), int(Rows.size())); ++row) {
        TBillDetailRecord& r = Rows[size_t(row)];
        auto num = [this, row](int Col) { return StrToFloatDef0(MainGrid->GetCellByColID(Col, row)); };
        r.Quantity = num(BillColQuantity);
        r.ReferQuantity = num(BillColReferQuantity);
        r.Price = num(BillColPrice);
        r.SumTo = num(BillColSumTo);
        if (discount) {
            r.Discount = num(BillColDiscount);
            r.DiscountPrice = num(BillColDiscountPrice);
            r.DiscountSumTo = num(BillColDiscountSumTo);
        } else {
            // Without the column the price passes through unchanged: 5 pieces at 10 give a
            // discount price of 10 and a discounted amount of 50.
            r.Discount = 1;
            r.DiscountPrice = r.Price;
            r.DiscountSumTo = r.SumTo;
        }
        if (tax) {
            // The cell holds a percentage, the record a fraction: 13 becomes 0.13.
            r.TaxRate = num(BillColTax) / 100;
            r.TaxPrice = num(BillColTaxPrice);
            r.TaxAtion = num(BillColTaxAtion);
            r.TaxSumTo = num(BillColTaxSumTo);
        } else {
            // The figures with tax repeat the discounted ones, so the record is complete whether
            // or not the tax column is shown.
            r.TaxRate = 0;
            r.TaxPrice = r.DiscountPrice;
            r.TaxAtion = 0;
            r.TaxSumTo = r.DiscountSumTo;
        }
        // The texts are cut to fixed lengths on their way into the record; the cells keep the full
        // text.
        r.ProduceDate = MainGrid->GetCellByColID(BillColProduceDate, row).left(12);
        r.OverdueDate = MainGrid->GetCellByColID(BillColOverdueDate, row).left(12);
        r.GermNumber = MainGrid->GetCellByColID(BillColGermNumber, row).left(20);
        r.InspectNO = MainGrid->GetCellByColID(BillColInspectNO, row).left(50);
        r.BlockNumber = MainGrid->GetCellByColID(BillColBlockNumber, row).left(40);
        // Built on the cost price in the record, which has no part in the grid figures above: 4
        // pieces at 2.5 give 10.
        r.CostSumTo = StrToFloatDef0(RoundToKindStr(3, r.Quantity * r.CostPrice));
    }
}

// Returns 0 when the bill passes and another number when it does not. The base class checks first;
// then the records are refreshed from the grid, because the row checks read quantities, tax and
// discount from them. Mode A checks the rows too, while the other modes stop after the header.
int TfrmBillOrderForm::CheckBill(QChar Mode)
{
    if (const int r = TfrmBaseBillForm::CheckBill(Mode); r != 0)
        return r;
    StoreGridToRows();
    // Shows the reason, puts the focus back on the last input control and gives the 1 that the
    // caller returns.
    auto refuse = [this](const TCheckFailure& f) {
        if (f.Beep)
            QApplication::beep();
        ShowMsg(QStringLiteral("错误"), f.Text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        if (InputControl)
            InputControl->setFocus();
        return 1;
    };
    THeadCheck h;
    h.Mode = Mode;
    h.Type = BillType;
    h.Layout = HeaderLayout;
    h.BillDate = edtBillDate->text();
    h.ToDate = Edit_ToDate->text();
    h.HasClient = !ClientID.trimmed().isEmpty();
    h.HasStore = !StockID.trimmed().isEmpty();
    h.HasDept = !ProjectID.trimmed().isEmpty();
    h.Money = moneyValue();
    h.Item89 = GetSysConfig(89);
    h.AnyWareRow = lastWareRow() > 0;
    if (const TCheckFailure f = CheckOrderHead(h); f.Failed())
        return refuse(f);
    if (Mode != QLatin1Char('A'))
        return 0;
    TRowCheckEnv env;
    env.Type = BillType;
    env.Item156 = GetSysConfig(156);
    env.Item160 = GetSysConfig(160);
    env.Item175 = GetSysConfig(175);
    env.ProduceDateColumn = BillColProduceDate < 99;
    env.ExpiryVisible = ColumnShown(BillColOverdueDate);
    env.DiscountColumn = BillColDiscount < 99;
    env.TaxColumn = BillColTax < 99;
    env.CanEditGrid = CanEditGrid;
    env.Now = QDateTime::currentDateTime();
    env.SerialWord = SerialNoWord;
    int valid = 0;
    const int rows = std::min(MainGrid->RowCount(), int(Rows.size()));
    for (int n = 1; n < rows; ++n) {
        const TBillDetailRecord& r = Rows[size_t(n)];
        TRowCheck c;
        c.HasWare = !r.WareID.isEmpty();
        // Dates, discount and tax are passed as the cells' own text beside the numbers in the
        // record, because a blank cell and a 0 look alike once converted.
        c.ProduceDate = MainGrid->GetCellByColID(BillColProduceDate, n);
        c.OverdueDate = MainGrid->GetCellByColID(BillColOverdueDate, n);
        c.DiscountCell = MainGrid->GetCellByColID(BillColDiscount, n);
        c.TaxCell = MainGrid->GetCellByColID(BillColTax, n);
        c.Quantity = r.Quantity;
        c.ReferQuantity = r.ReferQuantity;
        c.VirtualStock = StrToFloatDef0(MainGrid->GetCellByColID(BillColVirtualStock, n));
        c.Tax = r.TaxRate;
        c.Discount = r.Discount;
        c.StrictReferQty = r.StrictReferQty;
        c.StrictSerial = r.StrictSerial;
        c.WareNumber = r.WareNumber;
        c.CostingMode = r.CostingMode;
        bool counted = false;
        if (const TCheckFailure f = CheckOrderRow(env, c, n, counted); f.Failed())
            return refuse(f);
        // CheckOrderRow reports whether the row counts as an entry. A bill on which no row counts
        // is refused below, except for type 300.
        valid += counted ? 1 : 0;
    }
    if (valid == 0 && BillType != 300)
        return refuse({QStringLiteral("没有有效数据!"), 0, true});
    return 0;
}

// The highest row with a ware, 0 when there is none; blank rows may lie in between. SaveSteps
// compares with it to send the money row once, after the last ware.
int TfrmBillOrderForm::lastWareRow() const
{
    int last = 0;
    for (int r = 1; r < std::min(MainGrid->RowCount(), int(Rows.size())); ++r)
        if (!Rows[size_t(r)].WareID.isEmpty())
            last = r;
    return last;
}

// Writes the order's header. The new id, or a negative code on failure, comes back both as the
// result and in NewID.
int TfrmBillOrderForm::storeMaster(bool Template, int& NewID)
{
    const TOrderSaveValues v = OrderSaveValues(Template, BillID, SubMode, IfCheck, AuditingMan1);
    // The rows of the order the save replaces go first, in the same save group: a refusal here
    // ends the save with the stored order as it was.
    if (v.ReplaceID > 0) {
        // -2 stands for a call that did not get through; a negative answer of the server is passed
        // on as it is.
        int result = -1;
        if (!DataModule1->TryCall(disp::DeleteBillRows, GetOperatorID(), GetCompanyID(), QStringLiteral("AAAAAAX"), v.ReplaceID,
                                  Var(result)))
            result = -2;
        if (result < 0) {
            NewID = result;
            return result;
        }
    }
    QString summary = base_edit->text();
    // Under item 33 a blank summary is composed from the bill's data, though not for a template.
    // It goes to the server and is not written into the edit.
    if (summary.trimmed().isEmpty() && GetSysConfig(33) && !Template) {
        const QString firstWare = lastWareRow() > 0 ? Rows[1].WareID : QString();
        BuildBillSummary(AccountID, firstWare, ClientID, PersonID, StockID, BillType, 0, summary);
    }
    // BillMasterArgs supplies the whole list, and the index is the place of a parameter of
    // SaveBillMaster. Places not set below go out as they were supplied, so an index must not be
    // shifted.
    QVariantList a = BillMasterArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = v.ReplaceID;
    a[3] = edtBillDate->text().trimmed();
    a[4] = edtBillNumber->text().trimmed();
    a[6] = BillType;
    a[7] = summary;
    a[8] = comment_edit->text();
    a[9] = ClientID;
    a[10] = PersonID;
    a[11] = StockID;
    a[12] = StockID2;
    a[13] = v.IfCheck;
    a[17] = GetOperatorID();
    a[18] = v.State;
    a[19] = v.Kind;
    a[22] = Edit_ToDate->text().trimmed();
    a[24] = ProjectID;
    a[26] = VipDiscFlag;
    a[27] = VipSaveFlag;
    a[29] = VipCardSumTo;
    a[30] = v.Auditor;
    a[34] = StrToFloatDef0(RoundToKindStr(3, TaxSumToTotal));
    a[35] = FreightID;
    a[45] = StrToFloatDef0(edt_DefDiscount->text());
    a[46] = StrToFloatDef0(edt_DefTaxRate->text());
    a[47] = edt_MemoOne->text();
    a[50] = ShopID;
    a[51] = BillNumberPrefix;
    a[52] = NetPayNumber;
    a[53] = -9;
    const int r = CallBillSaveMethod(disp::SaveBillMaster, a);
    NewID = r;
    return r;
}

// Sends one ware line and returns a negative number on failure. Dates, batch, cost and reference
// quantity come from the record, so StoreGridToRows must have run before; CheckBill takes care of
// that.
int TfrmBillOrderForm::storeRow(bool Template, int ID, int Row, int& DetailID)
{
    DetailID = 0;
    TBillDetailRecord& row = Rows[size_t(Row)];
    const TStoredRowFigures f = StoredRowFigures(MainGrid, Rows, Row);
    const TOrderSaveValues v = OrderSaveValues(Template, BillID, SubMode, IfCheck, AuditingMan1);
    auto num = [this, Row](int Col) { return StrToFloatDef0(MainGrid->GetCellByColID(Col, Row)); };
    QVariantList a = BillRowArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    a[3] = ACCOUNT_STOCK_GOODS_ID;
    a[4] = ClientID;
    a[5] = PersonID;
    a[6] = row.StockID.isEmpty() ? StockID : row.StockID;
    a[7] = StockID2;
    a[8] = row.WareID;
    QString position;
    // The position is chosen between the client's, which CheckBeforePost read ahead of the save
    // group, and the row's own.
    ChooseByPosMode(BillType, m_clientPosition, row.PositionID, position);
    a[9] = position;
    a[11] = f.Quantity;
    // This is the reference rate from the cell; the rate of the row's unit goes out as a[41].
    a[12] = num(BillColUnitRate);
    a[13] = row.ReferQuantity;
    a[14] = f.Discount;
    a[15] = f.DiscountPrice;
    a[16] = row.CostSumTo;
    a[17] = row.CostPrice;
    a[18] = row.BlockNumber;
    a[19] = row.WareNumber;
    a[20] = f.Price;
    a[21] = f.SumTo;
    a[22] = row.ProduceDate;
    a[23] = row.OverdueDate;
    a[24] = row.GermNumber;
    a[25] = row.InspectNO;
    a[26] = f.TaxPrice;
    a[27] = f.TaxAtion;
    a[28] = MainGrid->GetCellByColID(BillColMemo, Row);
    a[29] = edtBillDate->text().trimmed();
    // LoadBill tells the ware rows by this 1001 from the money row's 1010.
    a[30] = 1001;
    a[31] = v.RowFlag;
    a[32] = f.TaxSumTo;
    a[33] = f.Tax;
    a[34] = f.DiscountSumTo;
    a[35] = row.SerialNumbers;
    a[36] = 7;
    a[37] = BillType;
    a[38] = row.CostingMode;
    a[39] = row.UnitNo;
    a[40] = row.UnitID;
    a[41] = RowUnitRate(row);
    a[42] = row.OrderBillType;
    a[43] = row.OrderMasterID;
    a[44] = row.OrderDetailID;
    a[45] = row.SourceBillType;
    a[46] = row.SourceMasterID;
    a[47] = row.SourceDetailID;
    a[49] = num(BillColTicketQuantity);
    a[50] = num(BillColTicketPrice);
    a[51] = num(BillColTicketAmount);
    a[52] = num(BillColFigure1);
    a[53] = num(BillColFigure2);
    a[54] = num(BillColFigure3);
    a[55] = MainGrid->GetCellByColID(BillColFigure4, Row);
    a[56] = MainGrid->GetCellByColID(BillColCustom1, Row);
    a[57] = MainGrid->GetCellByColID(BillColCustom2, Row);
    a[58] = ProjectID;
    // A row of the order being saved again keeps its id: the drafts taking goods from the order
    // name its rows by id.
    a[66] = v.ReplaceID > 0 ? row.BillDetailID : 0;
    a[67] = -9;
    const int r = SaveBillDetailRow(a, DetailID);
    // The id given by the server is kept in the record, so that a save that replaces this order
    // can name the row again.
    if (r >= 0)
        row.BillDetailID = DetailID;
    return r;
}

// Sends the prepayment as a detail row of its own. When SendsMoneyRow finds nothing to send it
// returns 0 without a call, which the caller reads as success.
int TfrmBillOrderForm::storeMoneyRow(bool Template, int ID)
{
    if (!SendsMoneyRow(Template, !AccountID.isEmpty(), moneyValue()))
        return 0;
    QVariantList a = BillRowArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    a[3] = AccountID;
    a[4] = ClientID;
    a[5] = PersonID;
    a[6] = StockID;
    a[7] = StockID2;
    a[21] = StrToFloatDef0(RoundToKindStr(3, moneyValue()));
    a[29] = edtBillDate->text().trimmed();
    a[30] = 1010;
    a[31] = Template ? 0 : 1;
    // In a ware row this place holds the discounted amount; a money row has no discount, so the
    // amount is repeated.
    a[34] = a[21];
    a[35] = QVariant();
    a[36] = 7;
    a[37] = BillType;
    a[41] = 1.0;
    a[58] = ProjectID;
    a[67] = -9;
    return CallBillSaveMethod(disp::SaveBillDetail, a);
}

int TfrmBillOrderForm::afterOrderStored(int)
{
    // The day's running number moves on, and the imported source bills are finished: inside the
    // save group, so they stand or fall with the order.
    if (GetSysConfig(13) && BillNumberNewBill == 0 && (BillNumberEffect == 1 || (BillNumberEffect == 2 && BillID == 0))) {
        // With BillNumberEffect 1 a number is taken at each save, with 2 when the order had no id
        // before. The number answered is not used here; the call is made for its effect on the
        // server's counter.
        QVariant number;
        if (!DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), BillNumberPrefix, 4, BillType, QString(),
                                  QString(), Var(number)))
            return -2;
    }
    if (MarksSourceBills(BillType)) {
        // The ids come as one text with commas, and blank pieces are skipped: "12, ,15" marks 12
        // and 15. A call that does not get through ends the loop with -2.
        for (const QString& piece : SourceBillIDs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int source = piece.trimmed().toInt();
            if (piece.trimmed().isEmpty())
                continue;
            int result = -1;
            if (!DataModule1->TryCall(disp::SetBillOverState, GetOperatorID(), GetCompanyID(), source, -1, 1, Var(result)))
                return -2;
        }
    }
    return 0;
}

// Gathers what SaveBillByContract calls in the course of a save; printing uses the PrepareNext of
// the same set. The callbacks keep a pointer to this window, so they must not be run after it is
// gone. Template is held by value and decides for the header, the rows and the money row alike.
TBillSaveSteps TfrmBillOrderForm::SaveSteps(bool Template)
{
    TBillSaveSteps s;
    s.AuditGate = false;
    // The server keeps an order saved again only with every row a draft takes goods from.
    s.ExplainNotKept = [](int Code) {
        ShowMsg(QStringLiteral("保存错误"),
                Code == -104 ? QStringLiteral("订单中已被草稿调用的商品行不能删除或替换，请先处理调用该订单的草稿单据！")
                             : SaveErrorText(Code, QString(), true),
                QStringLiteral("myok"));
    };
    s.CheckBeforePost = [this] {
        // Goods delivered against the order hold it as it is.
        for (int r = 1; r < std::min(MainGrid->RowCount(), int(Rows.size())); ++r)
            if (!Rows[size_t(r)].WareID.isEmpty() && StrToFloatDef0(MainGrid->GetCellByColID(BillColArriveQty, r)) > kTiny) {
                ShowMsg(QStringLiteral("提示"), QStringLiteral("已经被引用过，有到货数量，不能修改!"), QStringLiteral("myok"));
                return false;
            }
        if (!CheckPostDate())
            return false;
        // Read before the save group opens: a query inside it would end the group's snapshot.
        m_clientPosition.clear();
        // Without a client the cleared text stands, so storeRow does not use the position of a
        // former client.
        if (!ClientID.isEmpty())
            GetFieldBySelfID(QStringLiteral("AAAAABY"), ClientID, QStringLiteral("PositionID"), m_clientPosition);
        return true;
    };
    s.StoreMaster = [this, Template](bool, int& NewID) {
        const int r = storeMaster(Template, NewID);
        SaveHeadExtras(NewID);
        return r;
    };
    s.StoreRow = [this, Template](int ID, int Row, int& DetailID) {
        // The money row goes out with the last ware row, and its failure is returned as that
        // row's, so it is handled like a failed ware row.
        int r = storeRow(Template, ID, Row, DetailID);
        if (r >= 0 && Row == lastWareRow())
            r = storeMoneyRow(Template, ID);
        return r;
    };
    s.PostStored = [this](int ID, QString (&)[5]) { return afterOrderStored(ID); };
    s.PrepareNext = [this] {
        // Saved for a print: the window keeps the order until the print is over.
        if (SavingForPrint)
            return;
        // The window stays on a fresh empty bill of the same type.
        LoadBill(BillType, 0, QLatin1Char('B'));
        MainGrid->ClearData();
        ClearBillRows(Rows, MainGrid);
        (object_edit->isVisible() ? object_edit : stock_edit)->setFocus();
    };
    return s;
}

// Answers 1 for a stored order, 2 for a stored template, 3 when the user leaves without saving,
// and 0 when the save was not allowed to start. Kind 0 asks for the order, 1 for the template, and
// 2 puts the question to the user.
int TfrmBillOrderForm::SaveBill(int Kind)
{
    if (SubMode == QLatin1Char('D') || SubMode == QLatin1Char('G') || SubMode == QLatin1Char('P') || EditMode == QLatin1Char('P'))
        return 0;
    // A cell still being edited is closed first, so that its text is in the grid when the checks
    // read it.
    CommitGridEdit();
    // Mode T stores the order whatever Kind says: closing such a window calls with Kind 2 and
    // still gets action 1.
    int action = EditMode == QLatin1Char('T') || Kind == 0 ? 1 : Kind == 1 ? 2 : 0;
    if (Kind == 2 && EditMode != QLatin1Char('T'))
        action = ShowBillMessageBox(QLatin1Char('O'));
    SaveKind = action;
    auto back = [this] {
        if (InputControl)
            InputControl->setFocus();
        return 0;
    };
    if (action == 1) {
        // The finished box blocks storing the order, but not the template below.
        if (cbxCheckOver->isChecked()) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张订单已经完成，不能修改！"), QStringLiteral("myok"));
            return back();
        }
        const int r = SaveBillByContract(this, 0, SaveSteps(false));
        // After a failed save T becomes E, so the next close asks the user instead of trying the
        // same save again.
        if (r != 1)
            EditMode = QLatin1Char('E');
        else
            Modified = false;
        return r;
    }
    if (action == 2) {
        // The template's rights are asked before anything is stored.
        if (!CheckRight(BillType, 4, true) || !CheckRight(401, 1, true)) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("草稿保存失败，请重试！"), QStringLiteral("myok"));
            return back();
        }
        const int r = SaveBillByContract(this, 1, SaveSteps(true));
        if (r != 2)
            return back();
        Modified = false;
        return r;
    }
    if (action == 3)
        return 3;
    return back();
}

void TfrmBillOrderForm::closeEvent(QCloseEvent* e)
{
    // Mode 'T' saves without asking; a window with rows asks what to do with them.
    if (!m_leaveDecided && tbSave->isVisible() && HasBillRows(MainGrid, Rows) && !BillHasNothingToSave(this)) {
        // An answer of 1 or 3 lets the window go; after another it stays open. m_leaveDecided then
        // remembers the decision, so that a further close event does not save or ask again.
        const int r = SaveBill(2);
        if (r != 1 && r != 3) {
            e->ignore();
            return;
        }
        m_leaveDecided = true;
    }
    TfrmBaseBillForm::closeEvent(e);
}

// Opens an order window and hands it back, or nullptr for a type that is no order and for a bill
// that does not stay open, as after a failed load or a direct print. The window deletes itself on
// closing, so a caller must neither delete it nor use the pointer after that.
TfrmBillOrderForm* OpenOrderBill(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback)
{
    if (!IsOrderBillType(BillType))
        return nullptr;
    auto* f = new TfrmBillOrderForm(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Callback = Callback;
    f->ShowBill(BillType, BillID, Mode, SubMode);
    // No clean-up is needed here: ShowBill has already queued the close, and the window is deleted
    // with it.
    if (!f->KeepOpen)
        return nullptr;
    ShowMdiChild(f);
    return f;
}
