/*
 * Runs the on-site service bill: a header, a grid of money lines by account, a grid of the
 * client's sale bills with ticks, and a grid of materials. Opening goes through ShowBill and
 * LoadBill to either LoadServiceCall or NewServiceCall, which fill the widgets, the material Rows
 * and the hidden ids. Pickers write ids beside the shown names, and it is the ids that are saved.
 * SaveServiceCall hands the callbacks of SaveSteps to the shared save routine, after open cell
 * edits are committed. EditMode 'I' marks a bill that is only viewed, and the pickers and
 * calculations test it.
 */
#include "uBill_ServiceCall.h"
#include "BillTypeKinds.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoMemo.h"
#include "uBillCalc.h"
#include "uBillCellPickers.h"
#include "uBillDispatch.h"
#include "uBillGrid.h"
#include "uBillMessageBox.h"
#include "uBillResult.h"
#include "uBillRows.h"
#include "uBillSerials.h"
#include "uBillSummary.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridRights.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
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
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <cmath>

using namespace servicecall;

namespace {

// One instance watches the header's line edits. The form is its QObject parent and deletes it, so
// the raw back pointer stays valid as long as the filter lives.
class THeadFilter : public QObject
{
public:
    explicit THeadFilter(TfrmBillServiceCall* Form) : QObject(Form), m_form(Form) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* edit = qobject_cast<QLineEdit*>(o);
        if (!edit)
            return false;
        if (e->type() == QEvent::FocusIn) {
            // Remembers the text as focus arrives. HeadEditExit puts it back when the user typed
            // over a chosen name without picking again.
            m_form->EditTextAtEntry = edit->text();
            return false;
        }
        return m_form->HeadEditPickEvent(edit, e);
    }

private:
    TfrmBillServiceCall* m_form;
};

// Pixel measures of the header. A pair is a 60 wide label, a gap of 2 and a 150 wide edit, 212 in
// all, so a step of 220 leaves 8 between pairs; the third pair starts at 440.
constexpr int kLine = 24, kHigh = 22, kLabel = 60, kEdit = 150, kPair = 220;

QString filterOfCompany() { return CompanyFilter(GetCompanyID()); }

// A client query into the dataset: true when rows are ready.
bool query(TClientDataSet* ds, const QString& sql)
{
    // Closing first means a failed query leaves no rows of the previous one behind. Empty SQL
    // counts as a failure. A query that finds nothing still returns true, so callers that need a
    // row test IsEmpty as well.
    ds->Close();
    const int r = sql.isEmpty() ? -1 : services::ExecSQLInto(ds, sql);
    return !sql.isEmpty() && r == 0 && ds->Active();
}

} // namespace

TfrmBillServiceCall::TfrmBillServiceCall(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillServiceCall"));
    SetCaption(QStringLiteral("上门服务单"));
    lblCaption->setText(QStringLiteral("上门服务单"));
    // The form serves this one bill type. ShowBill, LoadBill and OpenServiceCallBill take a type
    // argument for the shared interface and ignore it.
    BillType = kBillType;
    layHead();
    layGrids();
    mnOrderNo = GridPopupMenu->addAction(QStringLiteral("商品序列号"));
    mnOrderNo->setObjectName(QStringLiteral("mnOrderNo"));
    connect(mnOrderNo, &QAction::triggered, this, [this] { mnOrderNoClick(); });
    for (TTBItem* i : tbInputBill->Items())
        i->setVisible(false);
    tbInputBill->setVisible(false);
    // The argument tells SaveServiceCall what to do: 0 posts the bill, 1 keeps it as a draft.
    connect(tbSave, &QAction::triggered, this, [this] {
        if (State.Editable())
            SaveServiceCall(0);
    });
    connect(tbDraft, &QAction::triggered, this, [this] {
        if (State.Editable())
            SaveServiceCall(1);
    });
    // Browsing posted service bills and opening one by its number.
    for (TTBItem* i : {tbLast, tbLastDraft, tbNextDraft}) {
        // The toolbar items come from the base form. Their existing connections to this object are
        // removed first, or one click would run the base's action and this one.
        disconnect(i, &QAction::triggered, this, nullptr);
        connect(i, &QAction::triggered, this, [this] { MoveToServiceCall(-1); });
    }
    // "Next" is the one browsing item that moves forward; the three items above share the backward
    // step.
    disconnect(tbNext, &QAction::triggered, this, nullptr);
    connect(tbNext, &QAction::triggered, this, [this] { MoveToServiceCall(1); });
    for (TTBItem* i : {tbOpen, tbCopyBill}) {
        disconnect(i, &QAction::triggered, this, nullptr);
        connect(i, &QAction::triggered, this, [this] { tbOpenClick(); });
    }
    disconnect(tbOpenBill, &QAction::triggered, this, nullptr);
    connect(tbOpenBill, &QAction::triggered, this, [this] { tbOpenClick(); });
    disconnect(tbMemo, &QAction::triggered, this, nullptr);
    connect(tbMemo, &QAction::triggered, this, [this] { tbMemoClick(); });
    // 配置: the account grid's columns, then the materials grid's.
    disconnect(tbSetup, &QAction::triggered, this, nullptr);
    connect(tbSetup, &QAction::triggered, this, [this] {
        // Without right 7 on this bill type neither column dialog opens.
        if (!CheckRight(BillType, 7, true))
            return;
        AccountGrid->ShowColCustomDialog();
        tbSetupClick();
    });
    disconnect(tbQuantityCol, &QAction::triggered, this, nullptr);
    connect(tbQuantityCol, &QAction::triggered, this, [this] {
        if (MainGrid->IndexOfColID(BillColStockQty) < 0) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("表格二中没有配置显示库存数量列，请先点配置按扭显示此列!"), QStringLiteral("myok"),
                    QString(), QStringLiteral("stop"));
            return;
        }
        // Data rows start at 1. The smaller of the two counts is the bound, because a row needs
        // both a record in Rows and a line in the grid.
        for (int r = 1; r < std::min(int(Rows.size()), MainGrid->RowCount()); ++r)
            RefreshMaterialStock(r);
    });
}

// ---- layout ------------------------------------------------------------------------------------

void TfrmBillServiceCall::layHead()
{
    pnlHead = new QWidget(pnlTop);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    // The one filter is shared by the edits made below and by the bill date, which the base form
    // owns.
    auto* filter = new THeadFilter(this);
    auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, pnlHead);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, kLabel, kHigh);
        m_headWidgets << l;
        return l;
    };
    // Takes the member pointer by reference, so one call creates the edit, stores it in its
    // member, places it and attaches the filter.
    auto edit = [this, filter](QLineEdit*& e, const char* name, int x, int y, int w = kEdit) {
        e = new QLineEdit(pnlHead);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, kHigh);
        e->installEventFilter(filter);
        m_headWidgets << e;
    };
    label("lblClient", QStringLiteral("客　　户"), 0, 0);
    edit(tx_Client, "tx_Client", kLabel + 2, 0);
    label("lblPerson", QStringLiteral("经手人"), kPair, 0);
    edit(tx_Person, "tx_Person", kPair + kLabel + 2, 0);
    label("lblBranch", QStringLiteral("部门"), 2 * kPair, 0);
    edit(tx_Branch, "tx_Branch", 2 * kPair + kLabel + 2, 0);
    label("lblStock", QStringLiteral("领料仓库"), 0, kLine);
    edit(stock_edit, "stock_edit", kLabel + 2, kLine);
    label("lblBrief", QStringLiteral("摘　要"), kPair, kLine);
    // Spans two pairs, 220 + 150 = 370 wide, so it ends where an edit of the next pair would.
    edit(tx_Brief, "tx_Brief", kPair + kLabel + 2, kLine, kPair + kEdit);
    label("lblIdea", QStringLiteral("客户意见"), 0, 2 * kLine);
    edit(tx_CustomerIdea, "tx_CustomerIdea", kLabel + 2, 2 * kLine, kPair + kEdit);
    label("lblMemo", QStringLiteral("备注"), 2 * kPair, 2 * kLine);
    edit(tx_Memo, "tx_Memo", 2 * kPair + kLabel + 2, 2 * kLine);
    Ck_AllBill = new QCheckBox(QStringLiteral("所有业务单据"), pnlHead);
    Ck_AllBill->setObjectName(QStringLiteral("Ck_AllBill"));
    Ck_AllBill->setGeometry(3 * kPair, 0, 110, kHigh);
    lblPayStandard = label("lblPayStandard", QStringLiteral("单次应收"), 3 * kPair, kLine);
    edit(tx_PayStandard, "tx_PayStandard", 3 * kPair + kLabel + 2, kLine, 90);
    tx_PayStandard->setReadOnly(true);
    // The charge is display only, so it gives up the filter that would otherwise offer picking
    // keys on it.
    tx_PayStandard->removeEventFilter(filter);
    auto memo = [this, &label](QPlainTextEdit*& m, const char* name, const QString& caption, int x) {
        // The label's object name is the memo's name with "Label" added, for example
        // tx_requirLabel.
        label((QByteArray(name) + "Label").constData(), caption, x, 3 * kLine);
        m = new QPlainTextEdit(pnlHead);
        m->setObjectName(QString::fromLatin1(name));
        m->setGeometry(x + kLabel + 2, 3 * kLine, kPair + kEdit, 2 * kLine);
        m_headWidgets << m;
    };
    memo(tx_requir, "tx_requir", QStringLiteral("客户问题"), 0);
    memo(tx_Method, "tx_Method", QStringLiteral("解决方法"), 2 * kPair);
    // Ck_AllBill shows the per-visit charge while it is ticked.
    connect(Ck_AllBill, &QCheckBox::toggled, this, [this](bool on) {
        // The charge follows the tick, and the sale bills are listed again because the query
        // depends on it. Without a client there is nothing to list.
        lblPayStandard->setVisible(on);
        tx_PayStandard->setVisible(on);
        if (!ClientID.isEmpty())
            ListClientSaleBills();
    });
    // Matches the box, which starts unticked; toggled fires on a change, so it would not hide them
    // at the start.
    lblPayStandard->hide();
    tx_PayStandard->hide();
    edtBillDate->installEventFilter(filter);
    // The children are placed by coordinates, so no layout reports their size. 4 * 220 + 40 = 920
    // by 5 * 24 + 4 = 124 keeps the surrounding layout from squeezing the panel.
    pnlHead->setMinimumSize(4 * kPair + 40, 5 * kLine + 4);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout())) {
        top->addWidget(pnlHead);
        top->addStretch(1);
    }
}

void TfrmBillServiceCall::layGrids()
{
    // A second name for the same grid object, not a second grid.
    MainGrid2 = MainGrid;
    MainGrid->setToolTip(QStringLiteral("领料数据"));
    auto* lay = qobject_cast<QVBoxLayout*>(pnlClient->layout());
    Splitter1 = new QSplitter(Qt::Vertical, pnlClient);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    auto* upper = new QSplitter(Qt::Horizontal, Splitter1);
    AccountGrid = new TStringExGrid(upper);
    AccountGrid->setObjectName(QStringLiteral("AccountGrid"));
    AccountGrid->Name = QStringLiteral("AccountGrid");
    AccountGrid->setToolTip(QStringLiteral("明细数据"));
    SaleBillGrid = new TStringExGrid(upper);
    SaleBillGrid->setObjectName(QStringLiteral("SaleBillGrid"));
    SaleBillGrid->Name = QStringLiteral("SaleBillGrid");
    SaleBillGrid->setToolTip(QStringLiteral("单据明细"));
    upper->addWidget(AccountGrid);
    upper->addWidget(SaleBillGrid);
    // The money lines whole beside the sale bills, which scroll.
    upper->setStretchFactor(0, 2);
    upper->setStretchFactor(1, 3);
    // The grid is taken out of the panel's layout before the splitter adopts it, and the splitter
    // then takes the first place in that layout.
    if (lay)
        lay->removeWidget(MainGrid);
    Splitter1->addWidget(upper);
    Splitter1->addWidget(MainGrid);
    if (lay)
        lay->insertWidget(0, Splitter1, 1);

    // The account grid: code and name by the picker only, the amount, a memo; the account id in
    // the link grid.
    AccountGrid->SetCreateLinkGrid(true);
    AccountGrid->InitColumns(AccountCols, {QStringLiteral("RowNo"), QStringLiteral("ACodeName"), QStringLiteral("ALongName"),
                                           QStringLiteral("SumTo"), QStringLiteral("Memo")},
                             {QStringLiteral("行号"), QStringLiteral("账户编号"), QStringLiteral("账户名称"), QStringLiteral("金额"),
                              QStringLiteral("备注")},
                             {30, 70, 110, 80, 100}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 1, 1, 0});
    AccountGrid->AutoColWidth = false;
    AccountGrid->LoadColLayout();
    // Column positions can differ from column ids once a saved layout is loaded, so each column is
    // looked up by id, and one that is not found is skipped.
    for (int id : {ColCode, ColName})
        if (const int pos = AccountGrid->IndexOfColID(id); pos >= 0)
            AccountGrid->GridCols()->Items(pos)->SetControlType(ctButton);
    if (const int pos = AccountGrid->IndexOfColID(ColAmount); pos >= 0) {
        AccountGrid->GridCols()->Items(pos)->SetDataTypePro(dpCurrency);
        AccountGrid->GridCols()->Items(pos)->Alignment = taRightJustify;
    }
    if (const int pos = AccountGrid->IndexOfColID(ColNo); pos >= 0)
        AccountGrid->GridCols()->Items(pos)->SetDataTypePro(dpOrderNo);
    AccountGrid->SetRowCount(28);
    AccountGrid->SetOptions(AccountGrid->Options() | goEditing);
    AccountGrid->OnButtonClick = [this](QObject*) { PickAccount(QLatin1Char('0'), QString()); };
    AccountGrid->OnDblClick = [this] {
        const int col = AccountGrid->GetCurColID();
        if (col == ColCode || col == ColName)
            PickAccount(QLatin1Char('0'), QString());
    };
    // The cell being left is calculated first, while AccountCol, AccountRow and AccountCellText
    // still describe it. Then the three take over the new cell, whose text is the one to restore
    // if it is typed over.
    AccountGrid->OnSelectCell = [this](int ACol, int ARow, bool&) {
        if (AccountRow > 0)
            CalcAccountCell(AccountCol, AccountRow);
        // ACol is a position on screen; ColIndex turns it into the column id that the rest of the
        // code works with.
        AccountCol = AccountGrid->GridCols()->Count() > ACol && ACol >= 0 ? AccountGrid->GridCols()->Items(ACol)->ColIndex : ACol;
        AccountRow = ARow;
        AccountCellText = AccountGrid->GetCellByColID(AccountCol, ARow);
    };
    // Enter in the code or name cell opens the account picker and is consumed by setting Key to 0.
    // In the amount and memo cells the key is left to the grid.
    AccountGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if ((Key != Qt::Key_Return && Key != Qt::Key_Enter) || EditMode == QLatin1Char('I'))
            return;
        const int col = AccountGrid->GetCurColID(), row = AccountGrid->Row();
        const QString typed = AccountGrid->GetCellByColID(col, row).trimmed();
        if (col == ColCode) {
            Key = 0;
            PickAccount(typed.isEmpty() ? QLatin1Char('0') : QLatin1Char('1'), typed);
        } else if (col == ColName) {
            Key = 0;
            // Only new text becomes a filter. If the cell held "Bank" and now reads "Cash", the
            // picker gets '2' with "Cash"; if it still reads "Bank", it gets '0' with no filter.
            const bool changed = !typed.isEmpty() && typed != AccountCellText.trimmed();
            PickAccount(changed ? QLatin1Char('2') : QLatin1Char('0'), changed ? typed : QString());
        }
    };

    // The sale-bill grid: fifteen columns, read-only but the tick.
    SaleBillGrid->SetCreateLinkGrid(true);
    const QStringList captions{QString(), QStringLiteral("销售单号"), QStringLiteral("编号"), QStringLiteral("全名"), QStringLiteral("条码"),
                               QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("数量"), QStringLiteral("金额"),
                               QStringLiteral("允许免费数"), QStringLiteral("已免费次数"), QStringLiteral("剩余免费次数"),
                               QStringLiteral("收费服务数"), QStringLiteral("总服务次数"), QStringLiteral("选择")};
    QStringList names;
    std::vector<int> readOnly, widths;
    // The loop builds the parallel lists for InitColumns. The tick column alone gets 0 in the
    // read-only list, and the row number and the full name get widths of their own.
    for (int i = 0; i < SaleCols; ++i) {
        names << QStringLiteral("C%1").arg(i);
        readOnly.push_back(i == SaleChosen ? 0 : 1);
        widths.push_back(i == 0 ? 30 : i == 3 ? 140 : 80);
    }
    SaleBillGrid->InitColumns(SaleCols, names, captions, widths, std::vector<int>(SaleCols, 1), std::vector<int>(SaleCols, 0), readOnly,
                              std::vector<int>(SaleCols, 0));
    SaleBillGrid->AutoColWidth = false;
    SaleBillGrid->LoadColLayout();
    // A loaded layout may have left a column narrower than 10 pixels; such a column gets its
    // default width back.
    for (int i = 0; i < SaleCols; ++i)
        if (const int pos = SaleBillGrid->IndexOfColID(i); pos >= 0 && SaleBillGrid->ColWidths(pos) < 10)
            SaleBillGrid->SetColWidths(pos, widths[size_t(i)]);
    for (int id = SaleAllowed; id <= SaleTotal; ++id)
        if (const int pos = SaleBillGrid->IndexOfColID(id); pos >= 0)
            SaleBillGrid->GridCols()->Items(pos)->Alignment = taRightJustify;
    // "1" is the text of a ticked cell, and the save compares with that same text to find the
    // chosen bills.
    if (const int pos = SaleBillGrid->IndexOfColID(SaleChosen); pos >= 0) {
        SaleBillGrid->GridCols()->Items(pos)->CheckValue = QStringLiteral("1");
        SaleBillGrid->GridCols()->Items(pos)->SetControlType(ctCheck);
    }
    SaleBillGrid->SetRowCount(28);
    SaleBillGrid->SetOptions(SaleBillGrid->Options() | goEditing);
    // The tick is the current column; the grid still shows from its first column.
    SaleBillGrid->SetColByID(SaleChosen);
    SaleBillGrid->SetLeftCol(1);
    // The event reports a position, so it is compared with where the tick column stands at the
    // moment, not with its id.
    SaleBillGrid->OnSetEditText = [this](int ACol, int ARow, const QString& Value) {
        const int pos = SaleBillGrid->IndexOfColID(SaleChosen);
        if (ACol == pos)
            SaleBillGridSetEditText(ARow, Value);
    };
    // Opens the sale bill behind the row for viewing. The link grid keeps the bill id in column 0
    // and the bill type in column 1; rows without an id do nothing.
    SaleBillGrid->OnDblClick = [this] {
        const int row = SaleBillGrid->Row();
        TStringExGridCore* link = SaleBillGrid->LinkGrid();
        if (!link || row < 1)
            return;
        const int id = link->GetCellByColID(0, row).toInt();
        if (id > 0)
            OpenBill(nullptr, link->GetCellByColID(1, row).toInt(), id, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
    };

    // The materials grid: the ware, batch, store and serial pickers of its cells.
    MainGrid->OnButtonClick = [this](QObject*) {
        if (EditMode == QLatin1Char('I') || MainGrid->ReadOnly())
            return;
        const int col = MainGrid->GetCurColID(), row = MainGrid->Row();
        if (col == BillColCode || col == BillColName)
            PickMaterialWares(0, QLatin1Char('0'), 39);
        else if (col == BillColBlockNumber || col == BillColProduceDate)
            PickMaterialBatch();
        else if (col == BillColUnit)
            nSelectWareUnitClick();
        else if (col == BillColSerial)
            mnOrderNoClick();
        else if (col == BillColStock && row > 0 && row < int(Rows.size())) {
            if (PickRowPlace(MainGrid, Rows, row, QLatin1Char('K'), QLatin1Char('0'), QString(), quint16(PickerOptions | 7)))
                MoveToNextMaterialCell();
        } else if (col == BillColPositOut && row > 0 && row < int(Rows.size())) {
            if (PickRowPlace(MainGrid, Rows, row, QLatin1Char('O'), QLatin1Char('0'), QString(), quint16(PickerOptions | 5)))
                MoveToNextMaterialCell();
        }
    };
    // The handler installed before is kept in the capture and runs first. If it set Key to 0 it
    // has dealt with the key, and nothing more happens here.
    MainGrid->OnKeyDown = [this, keys = MainGrid->OnKeyDown](int& Key, Qt::KeyboardModifiers Shift) {
        if (keys)
            keys(Key, Shift);
        if (Key == 0 || EditMode == QLatin1Char('I') || MainGrid->ReadOnly())
            return;
        if (Key == Qt::Key_Insert && (Shift & Qt::ControlModifier)) {
            Key = 0;
            PickMaterialWares(0, QLatin1Char('0'), 2087);
            return;
        }
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
            return;
        const int col = MainGrid->GetCurColID(), row = MainGrid->Row();
        if (row < 1 || row >= int(Rows.size()))
            return;
        if (col == BillColCode || col == BillColName) {
            // Committed first, so the cell read on the next line holds what was just typed.
            CommitGridEdit();
            const QString typed = MainGrid->GetCellByColID(col, row).trimmed();
            // Unchanged text does not open the picker; Enter then passes on as an ordinary key.
            if (!typed.isEmpty() && typed != OldCellText.trimmed()) {
                Key = 0;
                PickMaterialWares(col, col == BillColCode ? QLatin1Char('1') : QLatin1Char('2'), 39);
            }
        } else if (col == BillColQuantity && !Rows[size_t(row)].WareID.isEmpty() && Rows[size_t(row)].StrictSerial == 1) {
            // On a strict-serial row Enter in the quantity opens the serial number dialog, since
            // the quantity comes from the count of numbers entered there.
            Key = 0;
            mnOrderNoClick();
            MoveToNextMaterialCell();
        }
    };
    // A strict-serial row's quantity is the count of its serial numbers: not typed.
    MainGrid->OnSelectCell = [this, chained = MainGrid->OnSelectCell](int ACol, int ARow, bool& CanSelect) {
        if (chained)
            chained(ACol, ARow, CanSelect);
        const int pos = MainGrid->IndexOfColID(BillColQuantity);
        if (pos < 0 || ARow < 1 || ARow >= int(Rows.size()))
            return;
        const TBillDetailRecord& r = Rows[size_t(ARow)];
        MainGrid->GridCols()->Items(pos)->SetReadOnly(!r.WareID.isEmpty() && r.StrictSerial == 1);
    };
    // Leaving an edited production date: completed, or emptied with the date message, before the
    // row is calculated.
    MainGrid->OnEdited = [this, edited = MainGrid->OnEdited] {
        if (OpenEdit.open && OpenEdit.row > 0 && OpenEdit.col == BillColProduceDate)
            CheckGridDateCell(MainGrid, OpenEdit.row, BillColProduceDate);
        if (edited)
            edited();
    };
    MainGrid->SetDrawFooter(true);
}

// ---- opening, loading, browsing ---------------------------------------------------------------

void TfrmBillServiceCall::ShowBill(int Type, int ID, QChar Mode, QChar Sub)
{
    Q_UNUSED(Type);
    BillType = kBillType;
    // The grid must be built before its captions are changed and before LoadBill writes into it.
    InitBillGrid(MainGrid, Rows, kMaterialsLayoutType, GridKind, OnSetupColumns, OnColumnsReady, nullptr, false);
    if (const int pos = MainGrid->IndexOfColID(BillColCode); pos >= 0)
        MainGrid->GridCols()->Items(pos)->SetCaption(QStringLiteral("领料编号"));
    if (const int pos = MainGrid->IndexOfColID(BillColName); pos >= 0)
        MainGrid->GridCols()->Items(pos)->SetCaption(QStringLiteral("领料名称"));
    MainGrid->LoadColLayout(QStringLiteral("1"));
    OpenMode = Mode;
    // A first value from the requested mode. LoadBill then sets EditMode again from the state of
    // the bill it finds.
    EditMode = Mode == QLatin1Char('I') ? QLatin1Char('I') : QLatin1Char('E');
    LoadBill(kBillType, ID, Sub);
    SetupLabelMenus();
    if (tx_Client->isEnabled() && State.Editable())
        tx_Client->setFocus();
}

void TfrmBillServiceCall::clearHead()
{
    // The store is not cleared here, neither StockID nor its edit, so it carries over from one
    // bill to the next.
    ClientID.clear();
    PersonID.clear();
    DepartmentID.clear();
    BranchID.clear();
    for (QLineEdit* e : {tx_Client, tx_Person, tx_Branch, tx_Brief, tx_CustomerIdea, tx_Memo, tx_PayStandard})
        e->clear();
    tx_requir->clear();
    tx_Method->clear();
    AccountGrid->ClearData();
    if (AccountGrid->LinkGrid())
        AccountGrid->LinkGrid()->ClearData();
    AccountGrid->SetRowCount(28);
    SaleBillGrid->ClearData();
    if (SaleBillGrid->LinkGrid())
        SaleBillGrid->LinkGrid()->ClearData();
    SaleBillGrid->SetRowCount(28);
    // With row 0 the next selection in the account grid skips its calculation, which would
    // otherwise treat a cell of the emptied bill as just edited.
    AccountRow = AccountCol = 0;
}

void TfrmBillServiceCall::LoadBill(int Type, int ID, QChar Sub)
{
    Q_UNUSED(Type);
    TfrmBaseBillForm::LoadBill(kBillType, ID, Sub);
    // SaveChoice and LeaveDecided belong to the bill shown before. Left standing, LeaveDecided
    // would let the newly loaded bill close without the question.
    SaveChoice = 0;
    LeaveDecided = false;
    clearHead();
    ClearBillRows(Rows, MainGrid);
    // An id whose header can't be read falls through to the new bill, so the form ends up with a
    // usable state either way.
    if (ID > 0 && LoadServiceCall(ID))
        return;
    // A new bill (the materials store stays as it was).
    NewServiceCall();
}

void TfrmBillServiceCall::NewServiceCall()
{
    // State and BillID are set before the widgets, so nothing below refers to the bill shown
    // earlier. BillID 0 means that a save has no stored bill to replace.
    State = NewState();
    BillID = 0;
    SubMode = QLatin1Char('B');
    EditMode = QLatin1Char('E');
    QString day;
    GetLoginDateText(day);
    edtBillDate->setText(day);
    clearHead();
    ClearBillRows(Rows, MainGrid);
    lblAuditingPic->setText(QStringLiteral("未过账"));
    shpAuditingPic->setVisible(false);
    // Unlocks the fields a viewed bill had locked; the same form object moves between posted bills
    // and new ones.
    SetEditState(false);
    AuditMark = LoadAuditLevels();
    CalcTotals(MainGrid, Rows);
    // Set last. closeEvent asks about saving only when this is true, so a form closed before its
    // bill is complete goes without a question.
    Loaded = true;
}

bool TfrmBillServiceCall::LoadServiceCall(int ID)
{
    const QString filter = filterOfCompany();
    // The header decides whether the bill exists. On failure the method returns before it changes
    // a field, and LoadBill starts a new bill instead.
    if (!query(SQLDataSet, HeaderSql(ID)) || SQLDataSet->IsEmpty()) {
        SQLDataSet->Close();
        return false;
    }
    BillID = ID;
    ClientID = FieldText(SQLDataSet, "ClientID");
    PersonID = FieldText(SQLDataSet, "PersonID");
    // Department and branch take the same stored value, as they do when a department is picked.
    DepartmentID = BranchID = FieldText(SQLDataSet, "BranchID");
    StockID = FieldText(SQLDataSet, "StockID");
    edtBillNumber->setText(FieldText(SQLDataSet, "Number"));
    // The first ten characters are the date part; a time behind it is cut off.
    edtBillDate->setText(FieldText(SQLDataSet, "Date").left(10));
    tx_Client->setText(FieldText(SQLDataSet, "ClientName"));
    tx_Person->setText(FieldText(SQLDataSet, "PersonName"));
    tx_Branch->setText(FieldText(SQLDataSet, "BranchName"));
    stock_edit->setText(FieldText(SQLDataSet, "StockName"));
    tx_requir->setPlainText(FieldText(SQLDataSet, "ServeRequire"));
    tx_Method->setPlainText(FieldText(SQLDataSet, "ServeMethod"));
    tx_CustomerIdea->setText(FieldText(SQLDataSet, "CustomerIdea"));
    tx_Brief->setText(FieldText(SQLDataSet, "Summary"));
    tx_Memo->setText(FieldText(SQLDataSet, "ServeMemo"));
    SQLDataSet->Close();
    // No separate flag is read from the header: a result of 0 or more from the test query means
    // that the bill is a draft. The outcome sets the state, the source of the money lines, the
    // status label and the lock on the fields.
    const bool draft = services::ExecSQLOnly(DraftTestSql(ID)) >= 0;
    State = StoredState(draft);
    SubMode = QChar::fromLatin1(State.SubMode);
    EditMode = QChar::fromLatin1(State.Mode);
    const bool posted = !draft;

    // The money lines.
    if (query(SQLDataSet, AccountLinesSql(ID, posted, ACCOUNT_SERVER_INCOME_ID))) {
        int row = 1;
        // The reader is made after the query has opened the dataset and lives for this one result;
        // the sale bills below get their own.
        TFieldReader f(SQLDataSet);
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next(), ++row) {
            // The grid starts with 28 rows and grows by one for each further line, so a long bill
            // is shown whole.
            if (row >= AccountGrid->RowCount())
                AccountGrid->SetRowCount(row + 1);
            // The account id goes into column 1 of the link grid, where CalcAccountCell and
            // AccountLines look for it. The visible cells hold just the code and the name.
            AccountGrid->LinkGrid()->SetCellByColID(1, row, f.Text("AccountID"));
            AccountGrid->SetCellByColID(ColNo, row, QString::number(row));
            AccountGrid->SetCellByColID(ColCode, row, f.Text("ACodeName"));
            AccountGrid->SetCellByColID(ColName, row, f.Text("ALongName"));
            // The sign of the stored amount is dropped: -150 shows as 150.
            AccountGrid->SetCellByColID(ColAmount, row, RoundToKindStr(3, std::abs(f.Real("SumTo"))));
            AccountGrid->SetCellByColID(ColMemo, row, f.Text("Memo"));
        }
    }
    SQLDataSet->Close();
    // The linked sale bills, every row ticked.
    std::vector<TSaleGridRow> sales;
    if (query(SQLDataSet, LinkedSaleBillsSql(ID, filter))) {
        TFieldReader f(SQLDataSet);
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
            // The remaining and the charged visits are derived. With 5 allowed, 2 used and 3 in
            // total, 3 free visits remain and 1 was charged. With more used than allowed the
            // remainder shows 0, not a negative number.
            const double allowed = f.Real("ServiceCount"), used = f.Real("ServiceDone"), total = f.Real("SumServeCount");
            sales.push_back({{QString::number(sales.size() + 1), f.Text("Number"), f.Text("CodeName"), f.Text("LongName"),
                              f.Text("BarCode"), f.Text("Standard"), f.Text("WareType"), RoundToKindStr(1, f.Real("Quantity")),
                              RoundToKindStr(3, f.Real("DiscountSumTo")), CountText(allowed), CountText(used),
                              CountText(std::max(0.0, allowed - used)), CountText(total - used), CountText(total),
                              QStringLiteral("1")},
                             f.Text("SellID"), f.Text("BillType")});
        }
    }
    showSaleRows(sales);
    SQLDataSet->Close();
    // Materials need StockID and the cleared Rows, both settled by now. The totals come after them
    // because they are summed from the filled grid.
    loadMaterials(ID, SubMode);
    lblAuditingPic->setText(posted ? QStringLiteral("已过账") : QStringLiteral("未过账"));
    shpAuditingPic->setVisible(posted);
    SetEditState(posted);
    AuditMark = LoadAuditLevels();
    CalcTotals(MainGrid, Rows);
    Loaded = true;
    return true;
}

void TfrmBillServiceCall::loadMaterials(int ID, QChar Sub)
{
    QString tag;
    // Sub 'D' picks one table tag; another value is treated as 'B'.
    GetBillTableTag(Sub == QLatin1Char('D') ? QLatin1Char('D') : QLatin1Char('B'), kBillType, tag);
    int result = -1;
    // The call must succeed, the server must answer 0 or more, and the dataset must open. If one
    // of these fails the materials stay empty while the rest of the bill is still shown.
    if (!DataModule1
        || !(DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, ID, Var(result)) && result >= 0
             && DataModule1->TryOpen(VchDataSet))) {
        VchDataSet->Close();
        return;
    }
    int row = 1;
    TFieldReader fields(VchDataSet);
    for (VchDataSet->First(); !VchDataSet->Eof(); VchDataSet->Next()) {
        auto text = [&fields](const char* name) { return fields.Text(name); };
        auto real = [&fields](const char* name) { return fields.Real(name); };
        // The detail rows also include other kinds of lines. 1002 is the orientation that RowArgs
        // writes for materials, so those rows are taken and the others passed over.
        if (fields.Int("Orientation") != 1002 || text("WareId").isEmpty())
            continue;
        // A stored bill keeps all its rows: the block grows with the grid.
        if (row >= int(Rows.size()))
            Rows.resize(size_t(row) + 1);
        // The capacity is raised with the block, so a bill longer than the usual limit does not
        // end up with more rows than the capacity admits.
        if (row >= RowCapacity)
            RowCapacity = row + 1;
        if (row >= MainGrid->RowCount())
            MainGrid->SetRowCount(row + 1);
        TBillDetailRecord& r = Rows[size_t(row)];
        r.WareID = text("WareId");
        r.BillDetailID = fields.Int("BillDetailID");
        r.StockID = text("StockID");
        // In simple position mode the row carries no position id; the name shown further down is
        // then the ware's default position in that store.
        r.PositionID = PosSimpleMode ? QString() : text("PositionID");
        r.UnitNo = fields.Int("UnitNo");
        r.UnitID = text("UnitID");
        // A rate of zero or below would spoil the conversion between base unit and row unit, so it
        // counts as 1.
        r.UnitRate = real("UnitRate") > 0 ? real("UnitRate") : 1.0;
        // -9999 is the same value SetRowWare gives a freshly picked ware, so an empty number means
        // the same on loaded and new rows.
        r.WareNumber = text("WareNumber").isEmpty() ? -9999 : fields.Int("WareNumber");
        r.CostingMode = fields.Int("CostingMode");
        r.StrictSerial = fields.Int("StrictSerial");
        r.StrictReferQty = fields.Int("StrictReferQty");
        r.ColorGroupID = text("ColorGroupID");
        r.SizeGroupID = text("SizeGroupID");
        r.CostPrice = real("CostPrice");
        r.ProduceDate = text("ProduceDate");
        r.BlockNumber = text("BlockNumber");
        r.OverdueDate = text("OverdueDate");
        r.GermNumber = text("GermNumber");
        r.InspectNO = text("InspectNO");
        r.PBarcode = text("PBARCODE");
        auto cell = [this, row](int col, const QString& v) { MainGrid->SetCellByColID(col, row, v); };
        cell(0, QString::number(row));
        cell(BillColCode, text("PCodeName"));
        cell(BillColName, text("PLongName"));
        cell(BillColStock, text("KLongName"));
        if (PosSimpleMode) {
            QString id, name;
            GetWareDefaultPosition(r.StockID, r.WareID, id, name);
            cell(BillColPositOut, name);
        } else {
            cell(BillColPositOut, text("PositName"));
        }
        cell(BillColUnit, text("uLongName"));
        cell(BillColUnitRate, RoundToKindStr(6, std::abs(real("ReferUnitRate"))));
        cell(BillColReferQuantity, RoundToKindStr(1, std::abs(real("ReferQuantity"))));
        // Stored in base units at prices per base unit; shown in the row's unit.
        TStoredRowFigures stored;
        stored.Quantity = real("Quantity");
        stored.Price = real("PRICE");
        stored.SumTo = real("SumTo");
        // A discount of practically zero is read as none, that is factor 1; taken literally it
        // would bring the discounted figures to nothing.
        stored.Discount = real("DISCOUNT") < 0.00001 ? 1 : real("DISCOUNT");
        stored.DiscountPrice = real("DISCOUNTPRICE");
        stored.DiscountSumTo = real("DiscountSumTo");
        stored.Tax = real("TAX");
        stored.TaxPrice = real("TAXPRICE");
        stored.TaxAtion = real("TaxAtion");
        stored.TaxSumTo = real("TaxSumTo");
        // The record's unit rate has to be set before this call, since the figures are turned from
        // base units into the row's unit.
        ShowStoredRowFigures(MainGrid, Rows, row, stored);
        // The cost uses the quantity without its sign: a cost price of 2.5 and a quantity of -4
        // give 10.
        r.CostSumTo = RoundToKind(3, r.CostPrice * std::abs(stored.Quantity));
        cell(BillColMemo, text("Memo"));
        cell(BillColProduceDate, r.ProduceDate);
        cell(BillColBlockNumber, r.BlockNumber);
        cell(BillColBarcode, r.PBarcode);
        cell(BillColStandard, text("STANDARD"));
        cell(BillColWareType, text("WareType"));
        cell(BillColBrand, text("BrandName"));
        cell(BillColArea, text("ProducingArea"));
        cell(BillColLifeDays, text("UsefulLifeDay"));
        cell(BillColOverdueDate, r.OverdueDate);
        cell(BillColGermNumber, r.GermNumber);
        cell(BillColInspectNO, r.InspectNO);
        cell(BillColBaseQty, RoundToKindStr(1, std::abs(real("MinQuantity"))));
        cell(BillColFigure1, text("FigureLength"));
        cell(BillColFigure2, text("FigureWidth"));
        cell(BillColFigure3, text("FigureHeight"));
        cell(BillColFigure4, text("FigureColor"));
        cell(BillColCustom1, text("FigureCustom1"));
        cell(BillColCustom2, text("FigureCustom2"));
        // A row at price 0 is a gift.
        const bool gift = std::abs(real("PRICE")) < 1e-12;
        r.IsGift = gift ? 1 : 0;
        cell(BillColState, gift ? QStringLiteral("赠品") : QString());
        LoadRowExtras(VchDataSet, row);
        // Advances only for rows that were kept, so skipped lines leave no gaps in the grid.
        ++row;
    }
    VchDataSet->Close();
    // Runs after the loop because the serial numbers are loaded into rows that must already be
    // there.
    LoadBillSerialNos(MainGrid, Rows, ID, Sub);
}

void TfrmBillServiceCall::SetEditState(bool ReadOnly)
{
    // The base form sets its own controls first; this method then settles EditMode and the widgets
    // of this form, including the save buttons.
    TfrmBaseBillForm::SetEditState(ReadOnly);
    EditMode = ReadOnly ? QLatin1Char('I') : QLatin1Char('E');
    for (QLineEdit* e : {tx_Client, tx_Person, tx_Branch, tx_Brief, stock_edit, tx_CustomerIdea, tx_Memo})
        e->setReadOnly(ReadOnly);
    for (QPlainTextEdit* m : {tx_requir, tx_Method})
        m->setReadOnly(ReadOnly);
    edtBillDate->setReadOnly(ReadOnly);
    edtBillNumber->setReadOnly(ReadOnly);
    // The box is disabled rather than made read-only, so viewing a posted bill can't replace its
    // linked sale bills with a new list.
    Ck_AllBill->setEnabled(!ReadOnly);
    AccountGrid->SetReadOnly(ReadOnly);
    SaleBillGrid->SetReadOnly(ReadOnly);
    MainGrid->SetReadOnly(ReadOnly);
    tbDraft->setEnabled(!ReadOnly);
    tbSave->setEnabled(!ReadOnly);
    bbSave->setEnabled(!ReadOnly);
}

void TfrmBillServiceCall::MoveToServiceCall(int Direction)
{
    // A new bill has no place in the sequence, so 0 stands for its position.
    const QString sql = MoveSql(Direction, State.State == 1 ? 0 : BillID, filterOfCompany());
    if (sql.isEmpty())
        return;   // "next" on a new bill
    int found = 0;
    if (query(SQLDataSet, sql) && !SQLDataSet->IsEmpty())
        found = FieldText(SQLDataSet, "BillID").toInt();
    SQLDataSet->Close();
    // When no neighbour is found the id is 0, and LoadBill answers that with a new bill.
    LoadBill(kBillType, found, found > 0 ? QLatin1Char('D') : QLatin1Char('B'));
}

void TfrmBillServiceCall::tbOpenClick()
{
    // Moving focus away ends an edit in progress, so its exit handling runs before another bill is
    // loaded.
    bbExit->setFocus();
    // The dialog starts with the present number. A result other than 1 means the user left it, and
    // the present bill stays.
    QString number = edtBillNumber->text();
    if (InputStringBox(2, QStringLiteral("输入"), QStringLiteral("请输入要调入的单据的编号："), number) != 1)
        return;
    int found = 0;
    if (query(SQLDataSet, OpenByNumberSql(number.trimmed(), filterOfCompany())) && !SQLDataSet->IsEmpty())
        found = FieldText(SQLDataSet, "BillID").toInt();
    SQLDataSet->Close();
    // Nothing is loaded for an unknown number, so what was entered in the form survives the
    // attempt.
    if (found <= 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张服务单不存在！"), QStringLiteral("myok"));
        return;
    }
    LoadBill(kBillType, found, QLatin1Char('D'));
}

void TfrmBillServiceCall::tbMemoClick()
{
    if (EditMode == QLatin1Char('I'))
        return;
    TMemoReturn chosen;
    if (!SelectMemo(ClientID, QString(), QString(), chosen))
        return;
    // The chosen memo fills gaps and does not overwrite: a client already on the bill stays, and
    // so does a summary that holds text.
    if (ClientID.isEmpty() && !chosen.ClientID.isEmpty()) {
        ClientID = chosen.ClientID;
        tx_Client->setText(chosen.ClientName);
    }
    if (tx_Brief->text().trimmed().isEmpty())
        tx_Brief->setText(chosen.Content);
}

void TfrmBillServiceCall::ListClientSaleBills()
{
    std::vector<TSaleGridRow> rows;
    QString day;
    GetLoginDateText(day);
    // Without a client, or when the query fails, the list stays empty and is still shown, which
    // clears the bills of the client before. The rows arrive unticked; those of a loaded bill
    // arrive ticked.
    if (!ClientID.isEmpty() && query(SQLDataSet, SaleBillListSql(ClientID, filterOfCompany(), Ck_AllBill->isChecked(), day))) {
        rows.reserve(size_t(SQLDataSet->RecordCount()));
        TFieldReader f(SQLDataSet);
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
            rows.push_back({{WholeText(qint64(rows.size()) + 1), f.Text("Number"), f.Text("CodeName"), f.Text("LongName"), f.Text("BarCode"),
                             f.Text("Standard"), f.Text("WareType"), RoundToKindStr(1, f.Real("Quantity")),
                             RoundToKindStr(3, f.Real("DiscountSumTo")), CountText(f.Real("ServeCount")),
                             CountText(f.Real("ServeDone")), CountText(f.Real("ResidualCount")), CountText(f.Real("ServeCharge")),
                             CountText(f.Real("SumServeCount")), QString()},
                            f.Text("BillID"), QStringLiteral("115")});
    }
    SQLDataSet->Close();
    showSaleRows(rows);
}

void TfrmBillServiceCall::showSaleRows(std::vector<TSaleGridRow>& SaleRows)
{
    // The grid is emptied and each row written whole, with one repaint at the end.
    SaleBillGrid->HoldRepaints();
    SaleBillGrid->ClearData();
    // One more than the count, because row 0 is the heading: 40 bills need 41 rows, while 5 bills
    // still get the usual 28.
    SaleBillGrid->SetRowCount(std::max(28, int(SaleRows.size()) + 1));
    TStringExGridCore* link = SaleBillGrid->LinkGrid();
    // The positions are looked up once for the whole list instead of once for each cell.
    std::array<int, SaleCols> at{};
    for (int id = 0; id < SaleCols; ++id)
        at[size_t(id)] = SaleBillGrid->IndexOfColID(id);
    const int cols = std::max(SaleBillGrid->ColCount(), 0);
    const int linkSell = link ? link->IndexOfColID(0) : -1, linkType = link ? link->IndexOfColID(1) : -1;
    for (size_t i = 0; i < SaleRows.size(); ++i) {
        TSaleGridRow& r = SaleRows[i];
        // Built in screen order, sized by the grid's present columns; a column id without a
        // position is left out.
        std::vector<QString> cells(static_cast<size_t>(cols));
        // The texts are moved, not copied, so the caller's rows are used up after this call. Both
        // callers pass a local list they do not read again.
        for (int id = 0; id < SaleCols; ++id)
            if (const int pos = at[size_t(id)]; pos >= 0 && pos < cols)
                cells[size_t(pos)] = std::move(r.Cells[size_t(id)]);
        SaleBillGrid->SetRowTexts(int(i) + 1, std::move(cells));
        if (linkSell >= 0 && linkType >= 0) {
            // Sized to reach the higher of the two link columns. The ids must sit in the same row
            // as the texts, since double click, tick and save find the bill through them.
            std::vector<QString> ids(size_t(std::max(linkSell, linkType) + 1));
            ids[size_t(linkSell)] = std::move(r.SellID);
            ids[size_t(linkType)] = std::move(r.BillType);
            link->SetRowTexts(int(i) + 1, std::move(ids));
        }
    }
    SaleBillGrid->ReleaseRepaints();
}

void TfrmBillServiceCall::SaleBillGridSetEditText(int Row, const QString& Value)
{
    TStringExGridCore* link = SaleBillGrid->LinkGrid();
    if (!link || Row < 1)
        return;
    // A sale bill takes one row for each ware, and the tick applies to the whole bill. Ticking row
    // 4 also ticks rows 3 and 5 when they carry the same bill id.
    const QString id = link->GetCellByColID(0, Row);
    // Rows without an id are the empty ones; matching on an empty id would tick each of them.
    if (id.isEmpty())
        return;
    // Rows that already have the value are left alone, which includes the row the user just
    // changed once it holds it.
    for (int r = 1; r < SaleBillGrid->RowCount(); ++r)
        if (link->GetCellByColID(0, r) == id && SaleBillGrid->GetCellByColID(SaleChosen, r) != Value)
            SaleBillGrid->SetCellByColID(SaleChosen, r, Value);
}

// ---- header --------------------------------------------------------------------------------------

QChar TfrmBillServiceCall::PickerKindOf(QLineEdit* Edit) const
{
    // The kind letter tells SelectBasic which list to open. The null character stands for an edit
    // without a picker, and PickHeadEdit returns false on it.
    if (Edit == tx_Client)
        return QLatin1Char('B');
    if (Edit == tx_Person)
        return QLatin1Char('E');
    if (Edit == tx_Branch)
        return QLatin1Char('D');
    if (Edit == tx_Brief)
        return QLatin1Char('U');
    if (Edit == stock_edit)
        return QLatin1Char('K');
    // The date has no picker: Enter moves on.
    return QChar();
}

QString& TfrmBillServiceCall::IdOf(QLineEdit* Edit)
{
    // Returns a reference, so callers can write the id through it. An edit not named here yields
    // StockID, which is why callers sort out other edits before they call.
    if (Edit == tx_Client)
        return ClientID;
    if (Edit == tx_Person)
        return PersonID;
    if (Edit == tx_Branch)
        return DepartmentID;
    return StockID;
}

bool TfrmBillServiceCall::HeadEnterPicks(QLineEdit* Edit, const QString& Typed)
{
    // The store and the summary open their picker on Enter with an empty filter when they hold text.
    return Edit == stock_edit || Edit == tx_Brief || TfrmBaseBillForm::HeadEnterPicks(Edit, Typed);
}

bool TfrmBillServiceCall::PickHeadEdit(QLineEdit* Edit, const QString& Filter)
{
    const QChar kind = PickerKindOf(Edit);
    // A false return means that nothing was chosen or that picking does not apply; the bill is
    // unchanged in both cases.
    if (kind.isNull() || EditMode == QLatin1Char('I') || Edit->isReadOnly())
        return false;
    // The text in these two is usually an earlier choice. Used as a filter it would narrow the
    // list to that choice, so the whole list is offered.
    const QString filter = (Edit == stock_edit || Edit == tx_Brief) && !Edit->text().trimmed().isEmpty() ? QString() : Filter;
    TBaseArray chosen;
    if (!SelectBasic(kind, QLatin1Char('2'), filter, QStringLiteral("00000"), QString(), kBillType, quint16(PickerOptions | 5), chosen,
                     GetBasicClassForBill(kind, 171, 0))
        || chosen.empty())
        return false;
    const TBaseRecord& r = chosen.front();
    // A summary is plain text without an id, so it returns before IdOf, which would hand out
    // StockID for it.
    if (kind == QLatin1Char('U')) {
        tx_Brief->setText(r.LongName);
        EditTextAtEntry = r.LongName;
        return true;
    }
    IdOf(Edit) = r.SelfID;
    // BranchID is kept equal to DepartmentID here and when the edit is emptied.
    if (Edit == tx_Branch)
        BranchID = r.SelfID;
    // A new store in the header goes into the material rows too, as id and as name, so rows and
    // header agree.
    if (Edit == stock_edit)
        ChangeAllRowsStock(MainGrid, Rows, BillColStock, r.SelfID, r.LongName);
    Edit->setText(r.LongName);
    // Without this HeadEditExit would see text that differs from the text at entry and would put
    // the old name back over the new choice.
    EditTextAtEntry = r.LongName;
    // Comes last, because the charge and the sale bills are looked up by the ClientID stored
    // above.
    if (Edit == tx_Client)
        ClientChosen();
    return true;
}

void TfrmBillServiceCall::ClientChosen()
{
    // The per-visit charge of the client's service class (kept when it has none), then its sale bills.
    if (query(SQLDataSet, ClientChargeSql(ClientID)) && !SQLDataSet->IsEmpty())
        tx_PayStandard->setText(RoundToKindStr(3, StrToFloatDef0(FieldText(SQLDataSet, "SvrCharge"))));
    SQLDataSet->Close();
    ListClientSaleBills();
}

void TfrmBillServiceCall::HeadEditExit(QLineEdit* Edit)
{
    // Summary, customer's opinion and memo are free text, so leaving them changes nothing.
    if (Edit != tx_Client && Edit != tx_Person && Edit != tx_Branch && Edit != stock_edit)
        return;
    QString& id = IdOf(Edit);
    // Emptying the edit is how the user removes a choice; the id goes with the text, or the save
    // would still send it.
    if (Edit->text().trimmed().isEmpty()) {
        id.clear();
        if (Edit == tx_Branch)
            BranchID.clear();
        return;
    }
    // Typed text never replaces a choice: the chosen name comes back.
    if (!id.isEmpty() && Edit->text() != EditTextAtEntry)
        Edit->setText(EditTextAtEntry);
    else if (id.isEmpty())
        Edit->clear();
}

void TfrmBillServiceCall::GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& Kind, QWidget*& Next)
{
    TfrmBaseBillForm::GetFocusChain(Control, Previous, Kind, Next);
    const QList<QWidget*> chain{edtBillDate, tx_Client, tx_Person, tx_Branch, stock_edit, tx_Brief};
    // A control outside this chain keeps the answer the base form gave.
    const qsizetype i = chain.indexOf(Control);
    if (i < 0)
        return;
    // The first edit has itself as its predecessor, and the last one leads into the account grid.
    Previous = chain.value(std::max<qsizetype>(0, i - 1));
    Next = i + 1 < chain.size() ? chain[i + 1] : static_cast<QWidget*>(AccountGrid);
    Kind = PickerKindOf(qobject_cast<QLineEdit*>(Control));
}

QLineEdit* TfrmBillServiceCall::HeadEdit(const QString& Name) const
{
    // Lets a check name the edit to focus as text. Case is ignored, and names not found here are
    // looked up in the base form.
    for (QLineEdit* e : {tx_Client, tx_Person, tx_Branch, tx_Brief, stock_edit, tx_CustomerIdea, tx_Memo})
        if (e->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return e;
    return TfrmBaseBillForm::HeadEdit(Name);
}

// ---- account grid ----------------------------------------------------------------------------------

bool TfrmBillServiceCall::PickAccount(QChar Mode, const QString& Filter)
{
    // The pick applies to the current cell, and only in the code and name columns of a data row.
    const int row = AccountGrid->Row(), col = AccountGrid->GetCurColID();
    if (EditMode == QLatin1Char('I') || row < 1 || (col != ColCode && col != ColName))
        return false;
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('A'), Mode, Filter, ACCOUNT_CASH_BANK_ID, QString(), kBillType, quint16(PickerOptions | 1), chosen)
        || chosen.empty()) {
        // After a cancelled pick the calculation puts the previous code or name back in place of
        // what was typed as a filter.
        CalcAccountCell(col, row);
        return false;
    }
    SetAccountRow(chosen.front(), row);
    return true;
}

void TfrmBillServiceCall::SetAccountRow(const TBaseRecord& Account, int Row)
{
    if (Row >= AccountGrid->RowCount())
        AccountGrid->SetRowCount(Row + 1);
    AccountGrid->SetCellByColID(ColNo, Row, QString::number(Row));
    AccountGrid->SetCellByColID(ColCode, Row, Account.CodeName);
    AccountGrid->SetCellByColID(ColName, Row, Account.LongName);
    // The id is the part that counts for the save, and a row without it is treated as having no
    // account.
    AccountGrid->LinkGrid()->SetCellByColID(1, Row, Account.SelfID);
    // The remembered cell is moved to the amount before the cursor is. If it still named the code
    // cell with its old text, the selection handler would take the new code for something typed
    // and restore the old one.
    AccountRow = Row;
    AccountCol = ColAmount;
    AccountCellText = AccountGrid->GetCellByColID(ColAmount, Row);
    AccountGrid->SetColByID(ColAmount);
}

// Works on a cell after editing: a blanked name deletes the line, other changes to code or name
// are undone, and an amount is evaluated and formatted. Memo text on a line with an account is
// left as it is.
void TfrmBillServiceCall::CalcAccountCell(int Col, int Row)
{
    if (EditMode == QLatin1Char('I') || Row < 1 || Row >= AccountGrid->RowCount())
        return;
    TStringExGridCore* link = AccountGrid->LinkGrid();
    const QString account = link ? link->GetCellByColID(1, Row) : QString();
    const QString text = AccountGrid->GetCellByColID(Col, Row);
    // A name blanked out takes the row away.
    if (Col == ColName && text.trimmed().isEmpty() && !account.isEmpty()) {
        AccountGrid->DeleteRow(Row);
        // Once DeleteRow has taken a line out, one is added at the end, with 28 as the least. The
        // numbers are then written again so that they follow the new order.
        AccountGrid->SetRowCount(std::max(28, AccountGrid->RowCount() + 1));
        for (int r = 1; r < AccountGrid->RowCount(); ++r)
            if (!AccountGrid->GetCellByColID(ColCode, r).isEmpty())
                AccountGrid->SetCellByColID(ColNo, r, QString::number(r));
        return;
    }
    // A line without an account takes no amount or memo either, so the text goes back in these
    // columns as well.
    if (Col == ColCode || Col == ColName || account.isEmpty()) {
        // The remembered text belongs to AccountRow. On another row it would be foreign text, so
        // nothing is restored there.
        if (text != AccountCellText && Row == AccountRow)
            AccountGrid->SetCellByColID(Col, Row, AccountCellText);
        return;
    }
    if (Col != ColAmount)
        return;
    bool ok = false;
    // The amount may be typed as an expression. A valid result that is too large empties the cell
    // and brings focus back to the grid.
    const double v = CalcExpression(text.trimmed(), &ok);
    if (ok && IsInputTooLarge(v, 0)) {
        AccountGrid->SetCellByColID(Col, Row, QString());
        AccountGrid->setFocus();
        return;
    }
    AccountGrid->SetCellByColID(Col, Row, AmountCellText(text));
}

void TfrmBillServiceCall::CommitAccountEdit()
{
    // Finishes the cell that still has the cursor, which no selection change has calculated yet.
    // The text is then read again, so a second commit compares with the finished value.
    if (AccountRow > 0)
        CalcAccountCell(AccountCol, AccountRow);
    AccountCellText = AccountGrid->GetCellByColID(AccountCol, AccountRow);
}

QList<TAccountLine> TfrmBillServiceCall::AccountLines() const
{
    QList<TAccountLine> out;
    TStringExGridCore* link = AccountGrid->LinkGrid();
    for (int r = 1; r < AccountGrid->RowCount(); ++r) {
        TAccountLine l{link ? link->GetCellByColID(1, r).trimmed() : QString(), AccountGrid->GetCellByColID(ColAmount, r).trimmed(),
                       AccountGrid->GetCellByColID(ColMemo, r)};
        // A row with just one of account and amount is kept, so that the check before saving can
        // see it. Rows with neither are dropped, even if they hold a memo.
        if (!l.AccountID.isEmpty() || !l.Amount.isEmpty())
            out << l;
    }
    return out;
}

// ---- materials grid --------------------------------------------------------------------------------

bool TfrmBillServiceCall::PickMaterialWares(int FilterColID, QChar Mode, quint16 Options)
{
    if (EditMode == QLatin1Char('I'))
        return false;
    // With the cursor in the heading row the pick goes to row 1.
    const int row = std::max(1, MainGrid->Row());
    if (row >= int(Rows.size()))
        return false;
    const QString filter = FilterColID > 0 ? MainGrid->GetCellByColID(FilterColID, row).trimmed() : QString();
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('P'), Mode, filter, QString(), StockID, kBillType, quint16(Options | PickerOptions), chosen, 0, ClientID)
        || chosen.empty()) {
        // After a cancelled pick the typed filter is removed from a row without a ware, so a bare
        // name does not look like a chosen one.
        if (FilterColID > 0 && Rows[size_t(row)].WareID.isEmpty())
            MainGrid->SetCellByColID(FilterColID, row, QString());
        return false;
    }
    PlaceMaterialWares(chosen, row);
    MoveToNextMaterialCell();
    return true;
}

int TfrmBillServiceCall::PlaceMaterialWares(const TBaseArray& Wares, int Row)
{
    // A single ware goes into the given row even if that row already holds one, which is how a
    // ware is exchanged. Several wares fill free rows only.
    if (Wares.size() == 1) {
        MainGrid->SetRow(Row);
        SetRowWare(Wares.front(), Row);
        PickMaterialBatch();
        return 1;
    }
    // From the row down, rows holding a ware are skipped; what finds no row is dropped.
    size_t next = 0;
    const int rows = std::min(int(Rows.size()), MainGrid->RowCount());
    // Starting at row 2 with row 3 taken, two wares land in rows 2 and 4. The loop ends when the
    // wares or the rows run out.
    for (int r = std::max(1, Row); r < rows && next < Wares.size(); ++r) {
        if (!Rows[size_t(r)].WareID.isEmpty())
            continue;
        // PickMaterialBatch works on the grid's current row, so the cursor has to be on the row
        // before it is called.
        MainGrid->SetRow(r);
        SetRowWare(Wares[next++], r);
        PickMaterialBatch();
    }
    // The number of wares that found a row, which can be less than the number chosen.
    return int(next);
}

void TfrmBillServiceCall::SetRowWare(const TBaseRecord& Ware, int Row)
{
    if (Row < 1 || Row >= int(Rows.size()))
        return;
    TBillDetailRecord& r = Rows[size_t(Row)];
    auto cell = [this, Row](int Col, const QString& Text) { MainGrid->SetCellByColID(Col, Row, Text); };
    cell(0, QString::number(Row));
    ShowPickedWareCells(MainGrid, Row, Ware, true);
    cell(BillColDiscount, RoundToKindStr(4, 1));
    // A row that already has a store keeps it; an empty one takes the header's store. This comes
    // before the default position, which depends on the store.
    if (r.StockID.isEmpty()) {
        r.StockID = StockID;
        cell(BillColStock, stock_edit->text());
    }
    QString posId, posName;
    if (GetWareDefaultPosition(r.StockID, Ware.SelfID, posId, posName)) {
        cell(BillColPositOut, posName);
        r.PositionID = PosSimpleMode ? QString() : posId;
    }
    // Without right 529 no price shows.
    if (CheckRight(529, 1, false))
        cell(BillColPrice, RoundToKindStr(2, Ware.IntoPrice));
    else
        ClearGridColumn(*MainGrid, BillColPrice, 1);
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        link->SetCellByColID(1, Row, Ware.SelfID);
    r.WareID = Ware.SelfID;
    r.PBarcode = Ware.Barcode;
    // The cost belongs to the ware that was in the row before. PickMaterialBatch may set the cost
    // price again afterwards.
    r.CostSumTo = r.CostPrice = 0;
    r.CostingMode = Ware.CostingMode;
    r.UnitNo = Ware.UnitRowNumber;
    r.UnitID = Ware.UnitID;
    r.UnitRate = Ware.UnitRate > 0 ? Ware.UnitRate : 1.0;
    r.StrictSerial = Ware.StrictSerial;
    r.SpecialPrice = Ware.SpecialPrice;
    r.IsServiceWare = Ware.IsServiceWare;
    r.ChosenWithQty = Ware.ChosenWithQty;
    r.WareNumber = -9999;
    r.Discount = 1;
    cell(BillColUnit, Ware.UnitName);
    // Figures entered in the picker go in after the general price, so they replace it.
    if (Ware.ChosenWithQty == 1) {
        cell(BillColQuantity, RoundToKindStr(2, Ware.Quantity));
        cell(BillColPrice, RoundToKindStr(2, Ware.Price));
        cell(BillColSumTo, RoundToKindStr(2, Ware.SumTo));
    }
    // Placed behind the figures from the picker, so it empties a quantity they brought; for such a
    // ware mnOrderNoClick fills it from the serial numbers.
    if (Ware.StrictSerial == 1)
        cell(BillColQuantity, QString());
    CurRow = Row;
    // A control character as the old text differs from what a cell normally holds, so the price
    // counts as changed. CurRow must name the row before CalcRow runs.
    OldCellText = QStringLiteral("\x01");
    CalcRow(MainGrid, Rows, BillColPrice);
    RefreshMaterialStock(Row);
}

void TfrmBillServiceCall::CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID)
{
    // The base form calls this for whichever grid is being edited. The account grid has its own
    // rules and no material rows, so it branches off before the general calculation.
    if (Grid == AccountGrid) {
        CalcAccountCell(ColID, CurRow);
        return;
    }
    if (EditMode == QLatin1Char('I'))
        return;
    TfrmBaseBillForm::CalcRow(Grid, BillRows, ColID);
}

void TfrmBillServiceCall::PickMaterialBatch()
{
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    TBillDetailRecord& r = Rows[size_t(row)];
    // Batches are chosen only for wares with costing mode 3 and a layout type that takes goods out
    // of stock; other rows pass without a dialog.
    if (!billtypes::IsStockOutBill(kMaterialsLayoutType, 1) || r.CostingMode != 3)
        return;
    if (!SelectWareStockBlockProc) {
        notAvailable(QStringLiteral("选择批次"));
        return;
    }
    TStockBlockRecord batch;
    // The row's own store goes first and the header's fills in when it is empty, the same rule as
    // in the stock lookup and in the save.
    SelectWareStockBlockProc(r.WareID, r.StockID.isEmpty() ? StockID : r.StockID, r.PositionID, QString(), 3, QLatin1Char('S'),
                             QLatin1Char('G'), GetCompanyID(), batch);
    // -1 means that no batch came back; the row is left as it was.
    if (batch.WareOrder == -1)
        return;
    ApplyStockBatch(MainGrid, Rows, row, batch, false);
    r.CostPrice = batch.Price;
    // The stock figures depend on the batch number, so they are read again once the batch is in
    // the row.
    RefreshMaterialStock(row);
}

void TfrmBillServiceCall::MoveToNextMaterialCell()
{
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()))
        return;
    const int cur = MainGrid->Col();
    const int posOut = MainGrid->IndexOfColID(BillColPositOut);
    // Only columns the user sees take the cursor.
    auto shown = [this](int id) { return MaterialColumnShown(id) ? MainGrid->IndexOfColID(id) : -1; };
    const int posIn = shown(BillColPositIn);
    int target = cur + 1;
    // While the row lacks a position the cursor is led to the position columns. With the outgoing
    // one at 5 and the incoming one at 7, column 3 leads to 5, 5 leads to 7, and from 8 on this
    // branch no longer applies.
    if (shown(BillColPositOut) >= 0 && !MainGrid->GridCols()->Items(posOut)->ReadOnly() && Rows[size_t(row)].PositionID.isEmpty()
        && !(cur > posOut && cur > posIn)) {
        const int left = posIn >= 0 ? std::min(posOut, posIn) : posOut;
        const int right = std::max(posOut, posIn);
        target = cur < left ? left : cur == left ? right : cur + 1;
    } else if (const int q = shown(BillColQuantity); q >= 0) {
        target = q;
    } else {
        // Without a visible quantity column the production date is next, then the batch number.
        // The smaller of that column and the next one is taken, so the cursor never jumps ahead
        // over columns.
        const int produce = shown(BillColProduceDate), block = shown(BillColBlockNumber);
        const int pick = produce >= 0 && produce != cur ? produce : block >= 0 && block != cur ? block : -1;
        if (pick >= 0)
            target = std::min(pick, cur + 1);
    }
    // At the right edge the target can lie outside the grid; the cursor then stays where it is.
    if (target >= 0 && target < MainGrid->ColCount())
        MainGrid->FocusCell(target, row, true);
}

void TfrmBillServiceCall::mnOrderNoClick()
{
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    TBillDetailRecord& r = Rows[size_t(row)];
    // Mode 0 is for entering numbers. On a viewed bill the dialog opens with mode 3, and its
    // result is thrown away.
    const int mode = EditMode == QLatin1Char('E') ? 0 : 3;
    QString text = r.SerialNumbers;
    double count = 0;
    if (!InputSerialNos(QStringLiteral("StockWare"), kBillType, BillID, text, count, r.WareID, r.StockID.isEmpty() ? StockID : r.StockID,
                        ClientID, r.WareNumber, 1, true, mode)
        || mode != 0)
        return;
    r.SerialNumbers = text;
    MainGrid->SetCellByColID(BillColSerial, row, MemoToGridText(text));
    if (r.StrictSerial == 1) {
        // For a strict-serial ware the quantity is the count of its numbers: three numbers make a
        // quantity of 3. The row is then recalculated from the quantity.
        MainGrid->SetCellByColID(BillColQuantity, row, RoundToKindStr(1, count));
        CurRow = row;
        OldCellText = QStringLiteral("\x01");
        CalcRow(MainGrid, Rows, BillColQuantity);
    }
}

void TfrmBillServiceCall::RefreshMaterialStock(int Row)
{
    if (Row < 1 || Row >= int(Rows.size()) || Rows[size_t(Row)].WareID.isEmpty() || !DataModule1)
        return;
    const TBillDetailRecord& r = Rows[size_t(Row)];
    double stock = 0, virt = 0;
    // Both figures are in the row's unit, as the unit rate is handed over. If the lookup fails the
    // cells keep what they showed.
    if (GetWareStockQty(r.WareID, r.StockID.isEmpty() ? StockID : r.StockID, r.PositionID, r.WareNumber, RowUnitRate(r), stock, virt)) {
        MainGrid->SetCellByColID(BillColStockQty, Row, RoundToKindStr(1, stock));
        MainGrid->SetCellByColID(BillColVirtualStock, Row, RoundToKindStr(1, virt));
    }
}

bool TfrmBillServiceCall::MaterialColumnShown(int ColID) const
{
    // Hidden: a system column (its configuration item is off) or one the user's layout hides.
    const int pos = MainGrid->IndexOfColID(ColID);
    // A column of width 0 counts as hidden, though the grid still finds its position.
    return pos >= 0 && !MainGrid->GridCols()->Items(pos)->IsSystemID && MainGrid->ColWidths(pos) > 0;
}

TStoredRowFigures TfrmBillServiceCall::MaterialRowFigures(int Row) const
{
    // Base quantity and prices per base unit; a hidden discount counts as none and a hidden tax
    // as none, whatever their cells hold.
    TStoredRowFigures f = StoredRowFigures(MainGrid, Rows, Row);
    // The discount is neutralised before the tax, because the tax part builds on the discounted
    // figures.
    if (!MaterialColumnShown(BillColDiscount)) {
        f.Discount = 1;
        f.DiscountPrice = f.Price;
        f.DiscountSumTo = f.SumTo;
    }
    // With both columns hidden, a price of 10 and a sum of 20 run through unchanged: the
    // discounted price is 10, the taxed price is 10, and both sums are 20.
    if (!MaterialColumnShown(BillColTax)) {
        f.Tax = 0;
        f.TaxPrice = f.DiscountPrice;
        f.TaxAtion = 0;
        f.TaxSumTo = f.DiscountSumTo;
    }
    return f;
}

void TfrmBillServiceCall::CopyMaterialGridToRows()
{
    const bool discountShown = MaterialColumnShown(BillColDiscount);
    const bool taxShown = MaterialColumnShown(BillColTax);
    // With the store column hidden every row takes the header's store.
    const bool storeShown = MaterialColumnShown(BillColStock);
    // The last index present in both the rows and the grid, so neither is read past its end.
    const int last = std::min(int(Rows.size()), MainGrid->RowCount()) - 1;
    for (int row = 1; row <= last; ++row) {
        TBillDetailRecord& r = Rows[size_t(row)];
        if (r.WareID.isEmpty())
            continue;
        ReadGridRowFigures(MainGrid, row, r, true, discountShown, taxShown, false);
        // A row that has a store of its own keeps it only while the store column is visible, where
        // the user can see it.
        if (!storeShown || r.StockID.isEmpty())
            r.StockID = StockID;
    }
}

// ---- saving ------------------------------------------------------------------------------------------

int TfrmBillServiceCall::CheckBill(QChar Mode)
{
    // 0 means that the bill may be saved; another value means a refusal and stops the save.
    if (const int r = TfrmBaseBillForm::CheckBill(Mode); r != 0)
        return r;
    // Both steps come before the checks, so the account lines and rows are judged with the values
    // still being typed.
    CommitAccountEdit();
    CopyMaterialGridToRows();
    auto focus = [this](const QString& Name) {
        // The name "MainGrid" in a refusal leads to the account grid of this form; other names are
        // looked up among the header edits.
        QWidget* w = Name == QLatin1String("MainGrid") ? static_cast<QWidget*>(AccountGrid) : HeadEdit(Name);
        if (w && w->isEnabled())
            w->setFocus();
    };
    // The posting date is checked only while the form is in state 1.
    if (State.State == 1 && !CheckPostDate())
        return 1;
    const TRefusal f = CheckServiceCall({ClientID, PersonID, StockID, DepartmentID}, AccountLines());
    if (f.refused()) {
        ShowMsg(QStringLiteral("系统消息"), f.Message, QStringLiteral("myok"), QString(), QStringLiteral("info"));
        focus(f.Focus);
        return 1;
    }
    return 0;
}

QString TfrmBillServiceCall::Summary() const
{
    QString s = tx_Brief->text();
    // A summary typed by the user is kept as it is. An empty one is built only when setting 33 is
    // on; otherwise it is saved empty.
    if (s.trimmed().isEmpty() && GetSysConfig(33)) {
        const QList<TAccountLine> lines = AccountLines();
        const QString first = !lines.isEmpty() && !lines.front().AccountID.isEmpty() ? lines.front().AccountID : ACCOUNT_CASH_MONEY_ID;
        QString built;
        // The summary of an income bill (175) from the first account line (the cash account without one).
        BuildBillSummary(first, QStringLiteral("00000"), ClientID, PersonID, StockID, 175, MoneyTotal(lines).Total, built);
        s = QStringLiteral("上门服务") + built;
    }
    return s;
}

namespace {

// The one value read back from each of these calls: its result, the last argument.
QList<int> lastArgument(const QList<QVariantList>& Calls)
{
    // The index counts from 0, so a call with six arguments gives 5. The first call speaks for the
    // whole list, which means the calls in one list must have equally many arguments. An empty
    // list gives no index.
    return Calls.isEmpty() ? QList<int>() : QList<int>{int(Calls.front().size()) - 1};
}

} // namespace

// Returns 0 when all was sent and accepted, -2 when a group could not be sent, or the server's own
// negative code. The bill id must already exist, since the lines refer to it.
int TfrmBillServiceCall::storeMoneyAndLinks(int ID, bool Post)
{
    QList<QVariantList> money;
    // Adds what the money lines have in common, so the code below states just orientation,
    // account, amount and memo.
    auto add = [&](TRow r) {
        r.OperatorID = GetOperatorID();
        r.CompanyID = GetCompanyID();
        r.BillID = ID;
        r.ClientID = ClientID;
        r.PersonID = PersonID;
        r.Date = edtBillDate->text().trimmed();
        r.Post = Post;
        r.BranchID = DepartmentID;
        money << RowArgs(r);
    };
    const QList<TAccountLine> lines = AccountLines();
    const TMoneyTotal total = MoneyTotal(lines);
    // With money received, one line per account row; without (no row with both an account and an
    // amount), the single zero cash line.
    if (total.HasLines) {
        // Rows without an account are passed over; rows with one are sent even if their amount is
        // empty, which then counts as 0.
        for (const TAccountLine& l : lines)
            if (!l.AccountID.isEmpty())
                add(MoneyRow(1001, l.AccountID, StrToFloatDef0(l.Amount), l.Memo));
    } else {
        add(MoneyRow(1010, ACCOUNT_CASH_MONEY_ID, 0, QString()));
    }
    // The counterpart to the lines above: two accounts with 100 and 50 give two lines of 1001 and
    // a single one of 1013 with the total.
    add(MoneyRow(1013, ACCOUNT_SERVER_INCOME_ID, total.Total, QString()));
    // The lines go out one behind the other in the save's group, each answer read in turn; the
    // first refusal fails the save, whose group then undoes the lines stored after it too.
    std::vector<int> results, details;
    if (!SaveBillDetailRows(money, results, details))
        return -2;
    for (const int r : results)
        if (r < 0)
            return r;
    // The sale bills: the bill's links cleared, one per chosen sale bill, the clearing and the
    // links one behind the other; then each link's visit count the same way. A refused link fails
    // the save, whose group undoes what was sent behind it.
    QList<TSaleRow> rows;
    TStringExGridCore* link = SaleBillGrid->LinkGrid();
    // Rows are passed on whether ticked or not, and SaleLinks makes the list of links from them.
    // The tick travels as a bool, true for the text "1".
    for (int r = 1; r < SaleBillGrid->RowCount(); ++r)
        rows << TSaleRow{SaleBillGrid->GetCellByColID(SaleNumber, r), link ? link->GetCellByColID(0, r) : QString(),
                         SaleBillGrid->GetCellByColID(SaleAllowed, r), SaleBillGrid->GetCellByColID(SaleUsed, r),
                         SaleBillGrid->GetCellByColID(SaleTotal, r), SaleBillGrid->GetCellByColID(SaleChosen, r) == QLatin1String("1")};
    const QList<TSaleLink> links = SaleLinks(rows);
    // The clearing is the first element, so the answers to the links start at index 1, which is
    // where the test below starts.
    QList<QVariantList> linkCalls{{QStringLiteral("D"), ID, 0, 0, 0, -9}};
    QList<QVariantList> countCalls;
    for (const TSaleLink& s : links) {
        linkCalls.append(QVariantList{QStringLiteral("I"), ID, s.SellID, s.Allowed, s.Used, -9});
        // Each link also gets an update of its visit count. It goes out after the links, because
        // the row it updates is made by them.
        countCalls.append(QVariantList{QStringLiteral("Update AAAAADT Set SumServeCount=%1 where ServiceID=%2 and SellID=%3")
                                           .arg(s.Total)
                                           .arg(ID)
                                           .arg(s.SellID),
                                       -9});
    }
    std::vector<int> linked;
    if (!CallEachInSave(disp::OpenServiceRows, linkCalls, lastArgument(linkCalls), linked))
        return -2;
    // The clearing's answer is no refusal: a bill without links has nothing to clear.
    for (size_t k = 1; k < linked.size(); ++k)
        if (linked[k] < 0)
            return linked[k];
    std::vector<int> counted;
    if (!CallEachInSave(disp::ExecSQL, countCalls, lastArgument(countCalls), counted))
        return -2;
    return 0;
}

TBillSaveSteps TfrmBillServiceCall::SaveSteps()
{
    // Starts from the steps of an ordinary goods bill and replaces those that differ here. The
    // lambdas hold this form's pointer, so the steps must be used while the form lives.
    TBillSaveSteps s = GoodsBillSaveSteps(this, {}, nullptr);
    s.ClearOldDraft = [this](int OldID) {
        // Notes that the draft save has begun. SaveServiceCall reports a failed draft only when
        // this is set.
        m_draftSaveRan = true;
        return CallBillSaveMethod(disp::DeleteBillRows, {GetOperatorID(), GetCompanyID(), QStringLiteral("AAAAAAR"), OldID, -9});
    };
    // Stores the master record, then the service texts, then money and links, in that order
    // because the later ones need the new id. A negative return stops the save.
    s.StoreMaster = [this](bool Draft, int& NewID) {
        if (Draft) {
            m_draftSaveRan = true;
            // A draft needs both rights. The refusal is written to NewID as well as returned, so
            // no old id is left there.
            if (!CheckRight(kBillType, 4, true) || !CheckRight(401, 1, true))
                return NewID = -1;
        }
        TMaster m;
        m.OperatorID = GetOperatorID();
        m.CompanyID = GetCompanyID();
        // A post stores a new bill; a draft overwrites the draft it was opened as.
        m.ReplaceID = Draft && SubMode == QLatin1Char('B') ? BillID : 0;
        m.Date = edtBillDate->text().trimmed();
        m.Number = edtBillNumber->text().trimmed();
        m.Summary = Summary();
        m.ClientID = ClientID;
        m.PersonID = PersonID;
        m.StockID = StockID;
        m.Post = !Draft;
        m.BranchID = DepartmentID;
        m.CardBalance = StrToFloatDef0(lblCardBalance->text());
        m.Total = MoneyTotal(AccountLines()).Total;
        m.ShopID = ShopID;
        m.NumberPrefix = BillNumberPrefix;
        NewID = CallBillSaveMethod(disp::SaveBillMaster, MasterArgs(m));
        // An id of 0 or less is the server's refusal; nothing that depends on the bill is sent
        // after it.
        if (NewID <= 0)
            return NewID;
        if (const int r = CallBillSaveMethod(disp::SaveServiceCallInfo, {NewID, tx_requir->toPlainText(), tx_Method->toPlainText(),
                                                                         tx_CustomerIdea->text(), tx_Memo->text(), -9});
            r < 0)
            return r;
        if (const int r = storeMoneyAndLinks(NewID, !Draft); r < 0)
            return r;
        return NewID;
    };
    // The materials rows go out one behind the other without waiting for each answer; a refused
    // row still names its ware and undoes the whole group.
    s.RowArgs = [this](int ID, int Row, QVariantList& Args) {
        // Called for one material row at a time and only reads the form. Ids, batch and cost come
        // from the record, typed figures and texts from the grid.
        const TBillDetailRecord& rec = Rows[size_t(Row)];
        // Base quantity and prices per base unit, the row's own discount and tax.
        const TStoredRowFigures f = MaterialRowFigures(Row);
        auto num = [this, Row](int col) { return StrToFloatDef0(MainGrid->GetCellByColID(col, Row)); };
        auto text = [this, Row](int col) { return MainGrid->GetCellByColID(col, Row); };
        TRow r;
        r.OperatorID = GetOperatorID();
        r.CompanyID = GetCompanyID();
        r.BillID = ID;
        r.AccountID = ACCOUNT_STOCK_GOODS_ID;
        r.ClientID = ClientID;
        r.PersonID = PersonID;
        r.StockID = rec.StockID.isEmpty() ? StockID : rec.StockID;
        r.WareID = rec.WareID;
        r.PositionID = rec.PositionID;
        r.Quantity = f.Quantity;
        // The reference unit's rate and quantity are read from the grid because the record is not
        // their source here.
        r.ReferRate = num(BillColUnitRate);
        r.ReferQuantity = num(BillColReferQuantity);
        r.Discount = f.Discount;
        r.DiscountPrice = f.DiscountPrice;
        r.CostSumTo = rec.CostSumTo;
        r.CostPrice = rec.CostPrice;
        r.BlockNumber = rec.BlockNumber;
        r.WareNumber = rec.WareNumber;
        r.Price = f.Price;
        r.SumTo = f.SumTo;
        r.ProduceDate = rec.ProduceDate;
        r.OverdueDate = rec.OverdueDate;
        r.GermNumber = rec.GermNumber;
        r.InspectNO = rec.InspectNO;
        r.TaxPrice = f.TaxPrice;
        r.TaxAtion = f.TaxAtion;
        r.Memo = text(BillColMemo);
        r.Date = edtBillDate->text().trimmed();
        // The same value loadMaterials looks for when it picks the material rows out of a stored
        // bill.
        r.Orientation = 1002;
        r.TaxSumTo = f.TaxSumTo;
        r.Tax = f.Tax;
        r.DiscountSumTo = f.DiscountSumTo;
        r.SerialNumbers = rec.SerialNumbers;
        // This callback gets no draft argument, so the kind of save is read from SaveChoice, where
        // 1 stands for posting.
        r.Post = SaveChoice == 1;
        r.CostingMode = rec.CostingMode;
        r.UnitNo = rec.UnitNo;
        r.UnitID = rec.UnitID;
        r.UnitRate = RowUnitRate(rec);
        r.TicketQuantity = num(BillColTicketQuantity);
        r.TicketPrice = num(BillColTicketPrice);
        r.TicketAmount = num(BillColTicketAmount);
        r.Figure1 = num(BillColFigure1);
        r.Figure2 = num(BillColFigure2);
        r.Figure3 = num(BillColFigure3);
        r.Figure4 = text(BillColFigure4);
        r.Custom1 = text(BillColCustom1);
        r.Custom2 = text(BillColCustom2);
        r.BranchID = DepartmentID;
        r.IsGift = rec.IsGift;
        Args = RowArgs(r);
        return true;
    };
    // Keeps the id the server gave the stored line, so the row in memory matches its record.
    s.RowStored = [this](int Row, int DetailID) { Rows[size_t(Row)].BillDetailID = DetailID; };
    return s;
}

int TfrmBillServiceCall::SaveServiceCall(int Kind)
{
    // Tested again here because closeEvent and the toolbar both lead to this method. A bill that
    // can't be edited returns 0, which is neither of the success codes.
    if (!State.Editable())
        return 0;
    CommitGridEdit();
    // Cleared for each attempt, so an earlier failed draft does not cause a message now.
    m_draftSaveRan = false;
    // AskSaveServiceCall relies on the result: 1 for a posted bill, 2 for a stored draft.
    const int r = SaveBillByContract(this, Kind, SaveSteps());
    // A draft that failed once its save began says so; the form keeps what was entered.
    if (Kind == 1 && r != 2 && m_draftSaveRan)
        ShowMsg(QStringLiteral("系统消息"), QStringLiteral("保存到草稿失败！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    return r;
}

bool TfrmBillServiceCall::AskSaveServiceCall()
{
    // Returns whether the form may close. Posting and drafting permit it only when they succeed,
    // leaving without a save permits it at once, and another answer keeps the form open.
    switch (ShowBillMessageBox(QLatin1Char('A'))) {
    case 1: return SaveServiceCall(0) == 1;
    case 2: return SaveServiceCall(1) == 2;
    case 3: return true;
    default: return false;
    }
}

void TfrmBillServiceCall::closeEvent(QCloseEvent* e)
{
    // A bill with a client, not posted, asks whether to post, keep as a draft or leave.
    if (!LeaveDecided && Loaded && State.Editable() && !ClientID.isEmpty()) {
        if (!AskSaveServiceCall()) {
            // The close is refused both when the user cancels and when the chosen save fails, so
            // the input is not lost.
            e->ignore();
            return;
        }
        // Keeps the question from being asked again if the close is tried a second time.
        LeaveDecided = true;
    }
    TfrmBaseBillForm::closeEvent(e);
}

TfrmBillServiceCall* OpenServiceCallBill(int BillType, int BillID, const TBillCallback& Callback)
{
    Q_UNUSED(BillType);
    // The form has no parent and deletes itself when closed, so the returned pointer is good only
    // until then.
    auto* f = new TfrmBillServiceCall(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Callback = Callback;
    // The query runs just for a positive id. As in LoadServiceCall, a result of 0 or more marks
    // the bill as a draft.
    const bool draft = BillID > 0 && services::ExecSQLOnly(QStringLiteral("Select BillID From AAAAABG where Billtype=179 and Draft=1 and BillID=")
                                                           + QString::number(BillID))
                                         >= 0;
    // Id 0 opens a new bill; another id opens as a draft or as a posted bill, which decides the
    // mode letters handed to ShowBill.
    const TState s = BillID == 0 ? NewState() : StoredState(draft);
    // The bill is loaded before the window is shown, so it appears already filled.
    f->ShowBill(kBillType, BillID, QChar::fromLatin1(s.Mode), QChar::fromLatin1(s.SubMode));
    ShowMdiChild(f);
    return f;
}
