/*
 * Edits one production template: the product, the store the materials leave, the store the product
 * enters, a quantity and a grid of materials, and turns it into a draft assembly bill on request.
 * ShowProdTemplet sets the mode and template ID before OpenEditor, which loads a stored template
 * in mode 'W' and otherwise starts empty. A grid row lives in two places under the same row index:
 * visible cells in MainGrid, keys such as the ware ID in its link grid. Saving and drafting first
 * commit the open cell, collect the numbered rows through FilledRows, then send head and rows
 * inside one TGroup. The Modified flag ties the edits to the save buttons and to the question
 * asked on leaving.
 */
#include "uBill_ProdTemplet.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "DateFormat.h"
#include "uAsk.h"
#include "uBillSave.h"
#include "uBillSummary.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSeams.h"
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
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace prodtemplet;

namespace {

// Option bits handed to SelectBasic for wares and for a store picked with Enter; a store picked by
// its button passes 1 instead, see PickHeadEdit.
constexpr quint16 kPickOptions = 0x27;

// One template save or one draft as a save group: one transaction on the server, kept by Keep
// and undone otherwise, so a refusal or a lost connection leaves what was stored before.
class TGroup
{
public:
    // Opening happens in the constructor and can fail, so a caller must test Open() before sending
    // anything. The answer starts at -1, so the group counts as open only when the call succeeded
    // and the server replied with zero or more.
    TGroup()
    {
        int r = -1;
        m_open = DataModule1 && DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), GetCompanyID(), Var(r)) && r >= 0;
    }
    // A group still open when it leaves scope is undone, so an early return cannot keep half of a
    // save. After Keep or Undo this does nothing.
    ~TGroup() { end(false); }
    bool Open() const { return m_open; }
    bool Keep() { return end(true); }
    void Undo() { end(false); }

private:
    bool end(bool keep)
    {
        if (!m_open)
            return false;
        // The flag drops before the call, so the end is sent once at most: if Keep fails, the
        // destructor does not send an undo after it. Keep then returns false and the callers
        // report the save as failed.
        m_open = false;
        int r = -1;
        return DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), GetCompanyID(), keep ? 1 : 0, Var(r)) && r >= 0;
    }
    bool m_open = false;
};

// Funnels the template requests through one server method; Call tells which is meant and Row stays
// empty for requests about the head or the whole row set. Callers treat a negative result as a
// refusal. After the two read requests the result is fetched by opening QueryDataSet.
int templateCall(TCall Call, const QString& Company, const THead& Head, const TRow& Row = {})
{
    return CallBillSaveMethod(disp::QueryProduceTemplates, CallArgs(Call, GetOperatorID(), Company, Head, Row));
}

void errorBox(const QString& Text)
{
    ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

// Uses the same rounding kind as the quantities read in LoadProdTemplate, so a typed figure and a
// loaded one look alike in the grid.
QString qtyText(double v) { return RoundToKindStr(1, v); }

// Hands the events of the objects it watches to a function.
class TEventHook : public QObject
{
public:
    // A true result from the function stops the event before the watched object sees it, as Qt
    // defines for event filters; false lets it through. The hook belongs to its parent and is
    // destroyed with it.
    TEventHook(QObject* Parent, std::function<bool(QObject*, QEvent*)> Fn) : QObject(Parent), m_fn(std::move(Fn)) {}
    bool eventFilter(QObject* o, QEvent* e) override { return m_fn(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> m_fn;
};

} // namespace

// The hook has to exist before buildHead runs, because each head edit installs it as its event
// filter there. The grid is set up last, after the commands are rewired.
TfrmBillProdTemplet::TfrmBillProdTemplet(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillProdTemplet"));
    m_hook = new TEventHook(this, [this](QObject* o, QEvent* e) { return headEditEvent(o, e); });
    BillType = 0;
    BillID = 0;
    SetCaption(QStringLiteral("生产模板--配料单"));
    setWindowTitle(QStringLiteral("生产模板--配料单"));
    lblCaption->setText(QStringLiteral("生产模板--配料单"));
    edtBillDateTime->hide();
    // A template has no date, number, maker or audit of its own.
    for (QWidget* w : {static_cast<QWidget*>(edtBillDate), static_cast<QWidget*>(lblBillDate),
                       static_cast<QWidget*>(edtBillNumber), static_cast<QWidget*>(lblBillNumber),
                       static_cast<QWidget*>(lblOperatorName), static_cast<QWidget*>(edtOperatorName),
                       static_cast<QWidget*>(lblSaveTimes), static_cast<QWidget*>(edtSaveTimes)})
        w->hide();
    buildHead();
    wireTemplateCommands();
    InitTemplateGrid();
}

// Builds the head edits with one local helper that stores each new edit in the member passed by
// reference, so the members are null until their call. Edits marked as pickers also get a button
// that opens the unfiltered picker.
void TfrmBillProdTemplet::buildHead()
{
    auto* head = new QFrame(pnlTop);
    head->setObjectName(QStringLiteral("pnlHead"));
    auto* grid = new QGridLayout(head);
    grid->setContentsMargins(0, 0, 0, 0);
    auto edit = [&](QLineEdit*& e, const char* name, const QString& caption, int row, int col, bool picker) {
        auto* l = new QLabel(caption, head);
        e = new QLineEdit(head);
        e->setObjectName(QString::fromLatin1(name));
        l->setBuddy(e);
        grid->addWidget(l, row, col);
        grid->addWidget(e, row, col + 1);
        e->installEventFilter(m_hook);
        if (picker) {
            QAction* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
            pick->setObjectName(e->objectName() + QStringLiteral("Button"));
            // The lambda copies the pointer after the edit was created; capturing the reference
            // parameter itself would leave it dangling once the helper returns.
            connect(pick, &QAction::triggered, this, [this, e] { PickHeadEdit(e, false); });
        }
    };
    edit(edtBillName, "edtBillName", QStringLiteral("模板名称"), 0, 0, false);
    edtBillName->setMaxLength(100);
    edit(edtWareName, "edtWareName", QStringLiteral("生产商品"), 0, 2, true);
    edit(edtinputStock, "edtinputStock", QStringLiteral("入库仓库"), 1, 0, true);
    edit(edtOutputStock, "edtOutputStock", QStringLiteral("出库仓库"), 1, 2, true);
    edit(edtQuantity, "edtQuantity", QStringLiteral("此次生产数量"), 2, 0, false);
    edtQuantity->setText(QStringLiteral("0"));
    edtQuantity->setAlignment(Qt::AlignRight);
    bbMaxQuantity = new QPushButton(QStringLiteral("最大生产数量"), head);
    bbMaxQuantity->setObjectName(QStringLiteral("bbMaxQuantity"));
    bbMaxQuantity->setAutoDefault(false);
    grid->addWidget(bbMaxQuantity, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout()))
        top->addWidget(head);
    setTabOrder(edtBillName, edtWareName);
    setTabOrder(edtWareName, edtinputStock);
    setTabOrder(edtinputStock, edtOutputStock);
    setTabOrder(edtOutputStock, edtQuantity);
    setTabOrder(edtQuantity, bbMaxQuantity);
}

// Reuses the base form's actions for the template. The old connections must be cut before the new
// ones are made: without the cut a click would run the bill's handler as well, and cutting
// afterwards would remove the template's handlers too.
void TfrmBillProdTemplet::wireTemplateCommands()
{
    // The base's bill commands give way to the template's.
    for (QObject* o : {static_cast<QObject*>(tbSave), static_cast<QObject*>(tbDraft), static_cast<QObject*>(tbExit),
                       static_cast<QObject*>(tbDel), static_cast<QObject*>(nMenuDeleteRow), static_cast<QObject*>(nExcelToInput)})
        disconnect(o, nullptr, this, nullptr);
    // Only the template's own commands stay on the toolbar.
    TBItem1 = new TTBItem(this, QStringLiteral("TBItem1"), QStringLiteral("另存为"));
    TBToolbar1->insertAction(tbDraft, TBItem1);
    const QSet<QAction*> keep{tbSave, TBItem1, tbDraft, tbDel, tbExport, tbExit};
    for (QAction* a : TBToolbar1->actions())
        if (!a->isSeparator())
            a->setVisible(keep.contains(a));
    tbSave->setText(QStringLiteral("保存"));
    tbDraft->setText(QStringLiteral("生成草稿"));
    tbDel->setText(QStringLiteral("删除"));
    nMenuInsertRow->setVisible(false);
    for (QAction* a : GridPopupMenu->actions())
        if (a != nMenuDeleteRow)
            a->setVisible(false);
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    connect(TBItem1, &QAction::triggered, this, [this] { SaveAsClick(); });
    connect(tbDraft, &QAction::triggered, this, [this] { tbDraftClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { ClearCurrentRow(); });
    connect(tbExit, &QAction::triggered, this, [this] { ExitClick(); });
    connect(nMenuDeleteRow, &QAction::triggered, this, [this] { DeleteTemplateRow(); });
    connect(nExcelToInput, &QAction::triggered, this, [this] {
        if (CheckRight(570, 1, true))
            ImportExcelRows();
    });
    connect(bbMaxQuantity, &QPushButton::clicked, this, [this] { MaxQuantityClick(); });
}

// Defines the columns and the grid's event handlers. Columns are addressed by ID and translated
// with IndexOfColID, because a column's position need not equal its ID; new code should do the
// same rather than use positions.
void TfrmBillProdTemplet::InitTemplateGrid()
{
    MainGrid->BeginUpdate();
    MainGrid->SetColCount(ColCount);
    QStringList names, captions;
    for (int i = 0; i < ColCount; ++i)
        names << QStringLiteral("Col%1").arg(i);
    captions << QStringLiteral("行号") << QStringLiteral("商品编号") << QStringLiteral("商品名称") << QStringLiteral("条码")
             << QStringLiteral("规格") << QStringLiteral("型号") << QStringLiteral("单位") << QStringLiteral("配套数量")
             << QStringLiteral("库存数量") << QStringLiteral("长度") << QStringLiteral("宽度") << QStringLiteral("高度")
             << QStringLiteral("颜色　") << QStringLiteral("自定义1") << QStringLiteral("自定义2") << QStringLiteral("备注");
    std::vector<int> readOnly(ColCount, 0);
    for (int c : {int(ColNo), int(ColBarcode), int(ColStandard), int(ColType), int(ColUnit), int(ColStock)})
        readOnly[size_t(c)] = 1;
    MainGrid->InitColumns(ColCount, names, captions, {}, {}, {}, readOnly);
    auto col = [this](int id) { return MainGrid->GridCols()->Items(MainGrid->IndexOfColID(id)); };
    for (int c : {int(ColCode), int(ColName)})
        col(c)->SetControlType(ctButton);
    for (int c : {int(ColQuantity), int(ColStock)})
        col(c)->SetDataTypePro(dpQuantity);
    for (int c : {int(ColLength), int(ColWidth), int(ColHeight)})
        col(c)->SetDataTypePro(dpPrice);
    for (int c : {int(ColNo), int(ColBarcode), int(ColStandard), int(ColType), int(ColUnit), int(ColStock)})
        col(c)->SetReadOnly(true);
    // The link grid holds the keys of each row beside the visible cells. Link and SetLink quietly
    // do nothing without it, so it is created here before any row is filled.
    if (!MainGrid->LinkGrid())
        MainGrid->SetCreateLinkGrid(true);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(LinkCount);
    MainGrid->EndUpdate();
    // A cell button or a double click: nothing in a read-only column; a row that holds a ware
    // opens the picker unfiltered.
    MainGrid->OnButtonClick = [this](QObject*) {
        const int c = MainGrid->GetCurColID();
        const int r = MainGrid->Row();
        const int pos = MainGrid->IndexOfColID(c);
        // The position test comes first, since Items needs a valid index. A quantity or memo cell
        // also passes this point; PickCellWare then checks the quantity instead of opening a
        // picker.
        if (pos < 0 || MainGrid->GridCols()->Items(pos)->ReadOnly())
            return;
        PickCellWare(Link(LinkWare, r).isEmpty() ? MainGrid->GetCellByColID(c, r) : QString());
    };
    MainGrid->OnDblClick = [this] { MainGrid->OnButtonClick(nullptr); };
    // The grid reports a column position while SelectCell works with column IDs, hence the
    // translation through ColIndex. Selection itself is not refused.
    MainGrid->OnSelectCell = [this](int ACol, int ARow, bool& CanSelect) {
        CanSelect = true;
        if (ACol >= 0 && ACol < MainGrid->GridCols()->Count())
            SelectCell(MainGrid->GridCols()->Items(ACol)->ColIndex, ARow);
    };
    // The text is remembered when editing starts and compared when it ends, so opening a cell and
    // leaving it unchanged does not mark the template modified.
    MainGrid->OnEditing = [this] { OldCellText = MainGrid->GetCellByColID(MainGrid->GetCurColID(), MainGrid->Row()); };
    MainGrid->OnEdited = [this] {
        if (MainGrid->GetCellByColID(MainGrid->GetCurColID(), MainGrid->Row()) != OldCellText)
            SetModified(true);
    };
    // Enter in the stock column goes to the code cell of the next row, or stays put on the last
    // row. In other columns it hands the cell text to PickCellWare. Setting Key to 0 marks the key
    // as used, so the grid does not act on it again.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        const int c = MainGrid->GetCurColID();
        const int r = MainGrid->Row();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            if (c == ColStock) {
                if (r + 1 < MainGrid->RowCount()) {
                    MainGrid->SetRow(r + 1);
                    MainGrid->SetColByID(ColCode);
                }
            } else {
                PickCellWare(MainGrid->GetCellByColID(c, r));
            }
            Key = 0;
        } else if (Key == Qt::Key_Escape) {
            ExitClick();
            Key = 0;
        } else if (Key == Qt::Key_Delete) {
            ClearCurrentRow();
            Key = 0;
        }
    };
}

// Returns an empty string when there is no link grid, which callers read as a row without a ware.
QString TfrmBillProdTemplet::Link(int Col, int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->Cells(Col, Row) : QString();
}

void TfrmBillProdTemplet::SetLink(int Col, int Row, const QString& Text)
{
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetCells(Col, Row, Text);
}

// Row 0 is the heading, so loops over materials run from 1 to this value: a RowCount of 21 gives
// rows 1 to 20.
int TfrmBillProdTemplet::LastGridRow() const { return MainGrid->RowCount() - 1; }

// Keep changes to the flag going through here; setting Modified directly would leave the save
// buttons out of step with it. bbSave may be null, so it is tested.
void TfrmBillProdTemplet::SetModified(bool On)
{
    Modified = On;
    tbSave->setEnabled(On);
    if (bbSave)
        bbSave->setEnabled(On);
}

// Needs Mode and TemplateIDText set beforehand. The name and product edits are connected after
// loading, and to textEdited, which Qt emits for typing but not for setText, so filling them from
// code raises no change. False means the rows could not be read and the form should not be shown.
bool TfrmBillProdTemplet::OpenEditor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MainGrid->LoadColLayout();
    QApplication::processEvents();
    SetModified(false);
    DeleteFlag = false;
    tbDel->setEnabled(false);
    TrackedRow = -1;
    Tracking = true;
    const bool ok = LoadProdTemplate();
    QApplication::restoreOverrideCursor();
    if (!ok)
        return false;
    // Loading itself never marks the template modified.
    for (QLineEdit* e : {edtBillName, edtWareName})
        connect(e, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    // closeEvent asks about unsaved changes only once this is set, so a form that failed to load
    // is not held open by the question.
    m_loaded = true;
    Loaded = true;
    return true;
}

bool TfrmBillProdTemplet::LoadProdTemplate()
{
    // Outside mode 'W' nothing is read. The empty editor counts as modified from the start, which
    // enables saving and makes leaving ask first.
    if (Mode != QLatin1Char('W')) {
        SetModified(true);
        return true;
    }
    SetModified(false);
    THead h;
    h.TemplateIDText = TemplateIDText;
    templateCall(TCall::ReadHead, GetCompanyID(), h);
    QueryDataSet->Close();
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (DataModule1->TryOpen(QueryDataSet)) {
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            // IDs are compared as numbers, so the text "12" matches a numeric field of 12 however
            // that field would be written as text. Other templates in the result are passed over
            // and the loop ends at the match.
            if (QueryDataSet->FieldByName(QStringLiteral("ID"))->AsFloat() != StrToFloatDef0(TemplateIDText))
                continue;
            auto f = [this](const char* n) { return QueryDataSet->FieldByName(QString::fromLatin1(n))->AsString(); };
            TemplateID = QueryDataSet->FieldByName(QStringLiteral("ID"))->AsInteger();
            edtBillName->setText(f("PLongName"));
            edtWareName->setText(f("LongName"));
            WareID = f("WareID");
            // StockId is the store the materials leave and StockId2 the one the product enters.
            // Swapping them would turn the stock movement of the draft around.
            OutStockID = f("StockId");
            edtOutputStock->setText(f("SLongName"));
            InStockID = f("StockId2");
            edtinputStock->setText(f("S2LongName"));
            edtQuantity->setText(RoundToKindStr(1, QueryDataSet->FieldByName(QStringLiteral("MakeQuantity"))->AsFloat()));
            break;
        }
        QueryDataSet->Close();
    }
    // The same data set serves head and rows, so the head result is closed before the rows are
    // requested. A negative code is shown to the user and ends the load.
    const int r = templateCall(TCall::ReadRows, GetCompanyID(), h);
    if (r < 0) {
        CheckResultCode(r);
        return false;
    }
    QueryDataSet->Close();
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    int n = 1;
    // n is both the grid row and the printed number, starting at 1 below the heading. Reading
    // stops at the end of the data or at the last grid row, whichever comes first.
    for (QueryDataSet->First(); !QueryDataSet->Eof() && n <= LastGridRow(); QueryDataSet->Next(), ++n) {
        auto f = [this](const char* name) { return QueryDataSet->FieldByName(QString::fromLatin1(name))->AsString(); };
        auto q = [this](const char* name) { return RoundToKindStr(1, QueryDataSet->FieldByName(QString::fromLatin1(name))->AsFloat()); };
        MainGrid->SetCellByColID(ColNo, n, QString::number(n));
        MainGrid->SetCellByColID(ColCode, n, f("CodeName"));
        MainGrid->SetCellByColID(ColName, n, f("LongName"));
        MainGrid->SetCellByColID(ColBarcode, n, f("BarCode"));
        MainGrid->SetCellByColID(ColStandard, n, f("Standard"));
        MainGrid->SetCellByColID(ColType, n, f("WareType"));
        MainGrid->SetCellByColID(ColUnit, n, f("UnitName"));
        MainGrid->SetCellByColID(ColQuantity, n, q("Quantity"));
        MainGrid->SetCellByColID(ColStock, n, q("StockQty"));
        MainGrid->SetCellByColID(ColLength, n, f("FigureLength"));
        MainGrid->SetCellByColID(ColWidth, n, f("FigureWidth"));
        MainGrid->SetCellByColID(ColHeight, n, f("FigureHeight"));
        MainGrid->SetCellByColID(ColColor, n, f("FigureColor"));
        MainGrid->SetCellByColID(ColCustom1, n, f("FigureCustom1"));
        MainGrid->SetCellByColID(ColCustom2, n, f("FigureCustom2"));
        MainGrid->SetCellByColID(ColMemo, n, f("Memo"));
        SetLink(LinkWare, n, f("WareId"));
        // The stored row's ID travels with the row so that FilledRows can send it back. A row that
        // never had one is sent with 0.
        SetLink(LinkRowID, n, f("ID"));
        SetLink(LinkCosting, n, f("CostingMode"));
        SetLink(LinkUnit, n, f("UnitID"));
    }
    QueryDataSet->Close();
    return true;
}

// ---- head ------------------------------------------------------------------------------------------

bool TfrmBillProdTemplet::PickHeadEdit(QLineEdit* Edit, bool ByKey)
{
    // With Enter the typed text filters the picker; with the button or a double click the picker
    // opens unfiltered. A cancelled or empty choice returns false and leaves text and ID
    // untouched. The first chosen record is used even if several come back.
    const bool ware = Edit == edtWareName;
    if (!ware && Edit != edtinputStock && Edit != edtOutputStock)
        return false;
    TBaseArray chosen;
    const quint16 options = ware || ByKey ? kPickOptions : 1;
    if (!SelectBasic(ware ? QLatin1Char('P') : QLatin1Char('K'), ByKey ? QLatin1Char(' ') : QLatin1Char('0'),
                     ByKey ? Edit->text().trimmed() : QString(), QString(), QString(), 0, options, chosen)
        || chosen.empty())
        return false;
    const TBaseRecord& r = chosen.front();
    (ware ? WareID : Edit == edtinputStock ? InStockID : OutStockID) = r.SelfID;
    Edit->setText(r.LongName);
    // The remembered text must follow the choice at once; otherwise HeadEditLeft would put the
    // former name back beside the new ID.
    m_entryText[Edit] = r.LongName;
    if (ware)
        SetModified(true);
    return true;
}

// Keeps the visible name and the hidden ID in agreement when the focus leaves. Blank text drops
// the ID as well. Other text returns to what was remembered: with "Oak table" chosen and "Oak tab"
// left in the edit, "Oak table" comes back and the ID stays.
void TfrmBillProdTemplet::HeadEditLeft(QLineEdit* Edit)
{
    if (Edit != edtWareName && Edit != edtinputStock && Edit != edtOutputStock)
        return;
    if (Edit->text().trimmed().isEmpty()) {
        (Edit == edtWareName ? WareID : Edit == edtinputStock ? InStockID : OutStockID).clear();
        m_entryText.remove(Edit);
        return;
    }
    // Typing without choosing changes nothing.
    Edit->setText(m_entryText.value(Edit, Edit->text()));
}

// Event filter of the head edits. Focus changes are observed and passed on, since the edit needs
// them itself, while a double click on a picker and Enter are consumed.
bool TfrmBillProdTemplet::headEditEvent(QObject* o, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (!edit)
        return false;
    const bool picker = edit == edtWareName || edit == edtinputStock || edit == edtOutputStock;
    switch (e->type()) {
    case QEvent::FocusIn:
        if (picker)
            m_entryText[edit] = edit->text();
        break;
    case QEvent::FocusOut:
        HeadEditLeft(edit);
        break;
    case QEvent::MouseButtonDblClick:
        if (picker) {
            PickHeadEdit(edit, false);
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            break;
        // A plain edit moves straight to the next field. A picker moves on only after a successful
        // choice, so a cancelled pick keeps the focus where it was.
        if (!picker || PickHeadEdit(edit, true))
            focusNextChild();
        return true;
    }
    default: break;
    }
    return false;
}

// ---- grid ------------------------------------------------------------------------------------------

double TfrmBillProdTemplet::materialStock(const QString& Ware) const
{
    // Without a store for the materials there is nothing to count, so the stock shows as 0 and no
    // query is sent.
    if (OutStockID.trimmed().isEmpty() || !DataModule1)
        return 0;
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    ds->Close();
    // LIKE with a trailing % also takes in companies whose ID begins with the current one: "00001"
    // matches "0000100002". isnull gives 0 when no stock row fits, and q stays 0 if the query
    // fails.
    double q = 0;
    if (services::ExecSQLInto(ds, QStringLiteral("SELECT isnull(SUM(Quantity), 0) AS Quantity FROM AAAAAEY WHERE WareID = %1 AND StockID = %2 "
                                                 "AND StockType = 0 AND CompanyID LIKE %3")
                                      .arg(services::Lit(Ware), services::Lit(OutStockID), services::Lit(GetCompanyID() + QLatin1Char('%'))))
            >= 0
        && ds->Active() && !ds->IsEmpty())
        q = ds->Fields(0)->AsFloat();
    ds->Close();
    return q;
}

// Writing the number in ColNo is what makes the row count as filled for FilledRows, clearing and
// saving. The quantity, measures and memo are not touched, so they survive when the ware of a row
// is replaced.
void TfrmBillProdTemplet::FillTemplateRow(int Row, const TBaseRecord& W)
{
    MainGrid->SetCellByColID(ColNo, Row, QString::number(Row));
    MainGrid->SetCellByColID(ColCode, Row, W.CodeName);
    MainGrid->SetCellByColID(ColName, Row, W.LongName);
    MainGrid->SetCellByColID(ColBarcode, Row, W.Barcode);
    MainGrid->SetCellByColID(ColStandard, Row, W.Standard);
    MainGrid->SetCellByColID(ColType, Row, W.WareType);
    MainGrid->SetCellByColID(ColUnit, Row, W.UnitName);
    // The stock of the materials' store, read as a saved template reads it (not the picker's
    // figure of whatever store the picker counted).
    MainGrid->SetCellByColID(ColStock, Row, qtyText(materialStock(W.SelfID)));
    SetLink(LinkWare, Row, W.SelfID);
    SetLink(LinkCosting, Row, QString::number(W.CostingMode));
}

// A single ware goes into the current row even if that row is filled. Several go into rows without
// a ware, from the current row downwards: starting at row 3 with row 4 taken, three wares are
// meant for rows 3, 5 and 6. Wares that find no free row before the grid ends are left out.
void TfrmBillProdTemplet::PlaceChosenWares(const TBaseArray& Wares)
{
    if (Wares.empty())
        return;
    SetModified(true);
    int row = MainGrid->Row();
    if (Wares.size() == 1) {
        FillTemplateRow(row, Wares.front());
    } else {
        size_t i = 0;
        for (; row <= LastGridRow() && i < Wares.size(); ++row) {
            if (!Link(LinkWare, row).isEmpty())
                continue;
            MainGrid->SetRow(row);
            FillTemplateRow(row, Wares[i++]);
        }
    }
    const bool tracking = Tracking;
    // Moving to the quantity cell fires SelectCell, which would treat the code just filled in as
    // unconfirmed and write the old text over it. Tracking is therefore off for the move and then
    // returned to its former state.
    Tracking = false;
    MainGrid->SetColByID(ColQuantity);
    Tracking = tracking;
    TrackedRow = -1;
}

void TfrmBillProdTemplet::PickCellWare(const QString& Text)
{
    const int c = MainGrid->GetCurColID();
    const int r = MainGrid->Row();
    // Code and name cells open the ware picker, searching by code with '1' and by name with '2',
    // with the materials' store passed along. From any other column the row's quantity is checked
    // instead.
    if (c == ColCode || c == ColName) {
        TBaseArray chosen;
        if (SelectBasic(QLatin1Char('P'), c == ColCode ? QLatin1Char('1') : QLatin1Char('2'), Text, QString(), OutStockID, 0,
                        kPickOptions, chosen))
            PlaceChosenWares(chosen);
        return;
    }
    if (MainGrid->GetCellByColID(ColNo, r).trimmed().isEmpty())
        return;
    const double q = StrToFloatDef0(MainGrid->GetCellByColID(ColQuantity, r));
    // Zero is allowed and the figure is rewritten in its rounded form. A negative one brings a
    // message and stays in the cell for the user to correct.
    if (q >= 0)
        MainGrid->SetCellByColID(ColQuantity, r, qtyText(q));
    else
        ShowMsg(QStringLiteral("错误"), QStringLiteral("数量不能为负!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

// Col and Row name the cell being entered, while the grid's own position is taken as the cell
// being left; both are read first because the code below needs both.
void TfrmBillProdTemplet::SelectCell(int Col, int Row)
{
    const int oldRow = MainGrid->Row();
    const int oldCol = MainGrid->GetCurColID();
    if (Tracking) {
        // Typing in a code cell only filters the picker, so an unconfirmed code must not stay. If
        // row 3 held "A01" and the user types "A0" and moves to row 4, row 3 gets "A01" back and
        // row 4 is tracked next. Selecting the same code cell again leaves the typed text alone.
        if (TrackedRow > 0 && !(Col == ColCode && Row == TrackedRow))
            MainGrid->SetCellByColID(ColCode, TrackedRow, TrackedText);   // an unconfirmed code goes back
        if (Col == ColCode) {
            TrackedRow = Row;
            TrackedText = MainGrid->GetCellByColID(ColCode, Row);
        } else {
            TrackedRow = -1;
        }
    } else {
        TrackedRow = -1;
    }
    // Leaving a quantity cell tidies the figure if the row has a ware name. A negative figure is
    // left as typed, without a message at this point.
    if (oldCol == ColQuantity && !MainGrid->GetCellByColID(ColName, oldRow).isEmpty()) {
        const double q = StrToFloatDef0(MainGrid->GetCellByColID(ColQuantity, oldRow));
        if (q >= 0)
            MainGrid->SetCellByColID(ColQuantity, oldRow, qtyText(q));
    }
    // Deleting is offered only on a numbered row, the same test ClearCurrentRow makes.
    DeleteFlag = !MainGrid->GetCellByColID(ColNo, Row).trimmed().isEmpty();
    tbDel->setEnabled(DeleteFlag);
}

// Empties the row and leaves the gap, so rows below keep their place and number; DeleteTemplateRow
// is the one that closes up. Tracking is reset, or the next cell change would write the old code
// into the emptied row.
void TfrmBillProdTemplet::ClearCurrentRow()
{
    const int r = MainGrid->Row();
    if (MainGrid->GetCellByColID(ColNo, r).trimmed().isEmpty())
        return;
    MainGrid->ClearRow(r);
    TrackedRow = -1;
    SetModified(true);
}

void TfrmBillProdTemplet::DeleteTemplateRow()
{
    const int r = MainGrid->Row();
    const bool hadWare = !Link(LinkWare, r).isEmpty();
    for (int c = 0; c < ColCount; ++c)
        MainGrid->SetCellByColID(c, r, QString());
    // A row without a ware is only blanked; the rows below are not moved.
    if (!hadWare)
        return;
    // Closes the gap from the top down, so each row is copied before it is blanked. Deleting row 2
    // of 4 moves row 3 to 2 and row 4 to 3, keys included. The copied numbers still read 3 and 4,
    // which is why they are rewritten afterwards.
    for (int row = r; row < LastGridRow(); ++row) {
        for (int c = 0; c < ColCount; ++c)
            MainGrid->SetCellByColID(c, row, MainGrid->GetCellByColID(c, row + 1));
        for (int c = 1; c < LinkCount; ++c)
            SetLink(c, row, Link(c, row + 1));
        for (int c = 0; c < ColCount; ++c)
            MainGrid->SetCellByColID(c, row + 1, QString());
    }
    // The moved rows keep their numbers in order.
    for (int row = r; row <= LastGridRow(); ++row)
        if (!MainGrid->GetCellByColID(ColNo, row).trimmed().isEmpty())
            MainGrid->SetCellByColID(ColNo, row, QString::number(row));
    TrackedRow = -1;
}

// Commits the open cell first so a figure still being typed counts. The pairs hold the quantity
// needed per set and the stock, taken from the cells, and unfilled rows are passed along as well.
void TfrmBillProdTemplet::MaxQuantityClick()
{
    CommitGridEdit();
    QList<QPair<double, double>> rows;
    for (int r = 1; r <= LastGridRow(); ++r)
        rows.append({StrToFloatDef0(MainGrid->GetCellByColID(ColQuantity, r)), StrToFloatDef0(MainGrid->GetCellByColID(ColStock, r))});
    edtQuantity->setText(qtyText(LargestQuantity(rows)));
}

// Collects the numbered rows in grid order, skipping gaps. It reads cells as they stand, so
// callers commit the open editor first.
QList<TRow> TfrmBillProdTemplet::FilledRows() const
{
    QList<TRow> out;
    for (int r = 1; r <= LastGridRow(); ++r) {
        if (MainGrid->GetCellByColID(ColNo, r).trimmed().isEmpty())
            continue;
        TRow x;
        x.RowID = StrToIntDef0(Link(LinkRowID, r));
        x.WareID = Link(LinkWare, r);
        x.Quantity = StrToFloatDef0(MainGrid->GetCellByColID(ColQuantity, r));
        x.Length = StrToFloatDef0(MainGrid->GetCellByColID(ColLength, r));
        x.Width = StrToFloatDef0(MainGrid->GetCellByColID(ColWidth, r));
        x.Height = StrToFloatDef0(MainGrid->GetCellByColID(ColHeight, r));
        x.Color = MainGrid->GetCellByColID(ColColor, r);
        x.Custom1 = MainGrid->GetCellByColID(ColCustom1, r);
        x.Custom2 = MainGrid->GetCellByColID(ColCustom2, r);
        x.Memo = MainGrid->GetCellByColID(ColMemo, r);
        x.CostingMode = StrToIntDef0(Link(LinkCosting, r));
        x.UnitID = Link(LinkUnit, r);
        out << x;
    }
    return out;
}

// The name is a parameter so that saving under another name does not have to change the edit. The
// other values come from the form as it stands.
THead TfrmBillProdTemplet::Head(const QString& Name) const
{
    THead h;
    h.Name = Name;
    h.WareID = WareID;
    h.OutStockID = OutStockID;
    h.InStockID = InStockID;
    h.MakeQuantity = StrToFloatDef0(edtQuantity->text());
    h.TemplateID = TemplateID;
    h.TemplateIDText = TemplateIDText;
    return h;
}

// ---- saving ----------------------------------------------------------------------------------------

bool TfrmBillProdTemplet::SaveProdTemplate(const QString& NewName)
{
    // An open cell editor would otherwise keep its last text out of the saved rows. An empty
    // NewName means the template's own name from the edit.
    CommitGridEdit();
    const QString name = NewName.isEmpty() ? edtBillName->text() : NewName;
    if (name.trimmed().isEmpty()) {
        errorBox(QStringLiteral("没有指定模板名称！"));
        return false;
    }
    if (edtWareName->text().trimmed().isEmpty()) {
        errorBox(QStringLiteral("没有指定生产商品！"));
        return false;
    }
    if (FilledRows().isEmpty()) {
        errorBox(QStringLiteral("没有指定配料信息！"));
        return false;
    }
    // Mode decides between rewriting the stored template ('W') and adding a new one. The owner is
    // called back only after the save succeeded.
    const bool stored = Mode == QLatin1Char('W') ? WriteProdTemplate(name) : AddProdTemplate(name);
    if (stored && SavedCallback)
        SavedCallback(this, 0, 0, 0);
    return stored;
}

// Every answer is shown after the group ended: no message waits inside a server transaction.
bool TfrmBillProdTemplet::AddProdTemplate(const QString& Name)
{
    QueryDataSet->Close();
    TGroup group;
    if (!group.Open()) {
        CheckResultCode(-2);
        return false;
    }
    // The head goes before the rows. Code -1001 means the name is already taken; the group is
    // undone first, then the focus returns to the name edit so the user can change it.
    const int r = templateCall(TCall::AddHead, GetCompanyID(), Head(Name));
    if (r < 0) {
        group.Undo();
        if (r == -1001) {
            errorBox(QStringLiteral("模板名称重复，请重新指定！"));
            if (edtBillName->isEnabled() && edtBillName->isVisible())
                edtBillName->setFocus();
        } else {
            CheckResultCode(r);
        }
        return false;
    }
    int n = 0;
    for (const TRow& row : FilledRows()) {
        ++n;
        if (const int rr = templateCall(TCall::AddRow, GetCompanyID(), Head(Name), row); rr < 0) {
            group.Undo();
            CheckResultCode(rr);
            errorBox(QStringLiteral("第 %1 行配料保存失败，模板没有保存。").arg(n));
            return false;
        }
    }
    // Nothing counts as stored until this succeeds; the returns above leave the group undone.
    if (!group.Keep()) {
        CheckResultCode(-2);
        return false;
    }
    return true;
}

// Rewrites the head, removes the stored rows and writes the grid's rows anew. This is acceptable
// only inside the group: if a row is refused after the removal, undoing brings the old rows back.
bool TfrmBillProdTemplet::WriteProdTemplate(const QString& Name)
{
    QueryDataSet->Close();
    TGroup group;
    if (!group.Open()) {
        CheckResultCode(-2);
        return false;
    }
    const THead h = Head(Name);
    const int r = templateCall(TCall::WriteHead, GetCompanyID(), h);
    if (r < 0) {
        group.Undo();
        if (r == -1001)
            errorBox(QStringLiteral("模板名称重复，请重新指定！"));
        else
            CheckResultCode(r);
        return false;
    }
    // Without an ID there are no stored rows to remove, so the call is skipped. A refused removal
    // ends the save, since writing on would mix old and new rows.
    if (!TemplateIDText.isEmpty() && templateCall(TCall::RemoveRows, GetCompanyID(), h) < 0) {
        group.Undo();
        CheckResultCode(-2);
        return false;
    }
    int n = 0;
    for (const TRow& row : FilledRows()) {
        ++n;
        if (const int rr = templateCall(TCall::WriteRow, GetCompanyID(), h, row); rr < 0) {
            group.Undo();
            CheckResultCode(rr);
            // The template keeps its old rows; the user learns which row failed.
            errorBox(QStringLiteral("第 %1 行配料保存失败，模板保持原样。").arg(n));
            return false;
        }
    }
    if (!group.Keep()) {
        CheckResultCode(-2);
        return false;
    }
    return true;
}

// Names and IDs are cleared together to keep them in agreement. The remembered texts and the
// tracked row go too, or a later focus or cell change could bring old text back into the empty
// form.
void TfrmBillProdTemplet::ClearTemplate()
{
    edtBillName->clear();
    edtWareName->clear();
    WareID.clear();
    edtinputStock->clear();
    InStockID.clear();
    edtOutputStock->clear();
    OutStockID.clear();
    m_entryText.clear();
    edtQuantity->setText(QStringLiteral("0"));
    MainGrid->ClearData();
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->ClearData();
    TrackedRow = -1;
}

void TfrmBillProdTemplet::tbSaveClick()
{
    const bool ok = SaveProdTemplate(QString());
    // A failed save keeps the template marked and its contents in place for another try; a
    // successful one unmarks it and empties the form.
    SetModified(!ok);
    if (ok)
        ClearTemplate();
}

void TfrmBillProdTemplet::SaveAsClick()
{
    QString name;
    if (InputStringBox(2, QStringLiteral("另存模板"), QStringLiteral("请输入另存为新模板的名称："), name) != 1)
        return;
    if (name.trimmed().isEmpty()) {
        errorBox(QStringLiteral("保存模板失败！\n必须指定模板名称，且不能与当前已有的模板名称重复！"));
        return;
    }
    // Any mode other than 'W' sends SaveProdTemplate down the adding path, so the template that
    // was opened is not overwritten.
    Mode = QLatin1Char('A');
    if (SaveProdTemplate(name))
        ExitClick();
}

// False means the form stays: the user cancelled, or chose to save and the save failed. Answering
// no closes without saving.
bool TfrmBillProdTemplet::ExitClick()
{
    if (Modified) {
        const TAnswer a = AskYesNoCancel(QStringLiteral("提示"), QStringLiteral("当前单据未保存！要保存吗？"), QString(),
                                         QStringLiteral("question"));
        if (a == TAnswer::Cancel)
            return false;
        if (a == TAnswer::Yes) {
            if (!SaveProdTemplate(QString()))
                return false;
            SetModified(false);
        }
    }
    // Must be set before close(), because closeEvent would otherwise ask the same question again.
    ExitDecided = true;
    close();
    return true;
}

void TfrmBillProdTemplet::closeEvent(QCloseEvent* e)
{
    // Closed from the window frame or the main window: the same question as 退出.
    if (!ExitDecided && m_loaded && Modified) {
        // The close is refused for now and the question is queued, so the dialog opens after this
        // event has finished. If the user agrees to leave, ExitClick closes the form again with
        // ExitDecided set and the event goes through.
        e->ignore();
        QMetaObject::invokeMethod(this, [this] { ExitClick(); }, Qt::QueuedConnection);
        return;
    }
    TfrmBaseBillForm::closeEvent(e);
}

void TfrmBillProdTemplet::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        ExitClick();
        e->accept();
        return;
    }
    TfrmBaseBillForm::keyPressEvent(e);
}

// ---- the draft assembly bill -------------------------------------------------------------------------

bool TfrmBillProdTemplet::GenerateDraft()
{
    CommitGridEdit();
    // DraftRefusal checks the input before anything is sent; an empty answer means the draft may
    // go ahead. The template need not be saved first, as the draft is built from the form's
    // current contents.
    TDraftInput in;
    in.OperatorID = GetOperatorID();
    in.FirstRowFilled = !MainGrid->GetCellByColID(ColNo, 1).trimmed().isEmpty();
    in.OutStockID = OutStockID;
    in.InStockID = InStockID;
    in.MakeQuantity = StrToFloatDef0(edtQuantity->text());
    QString title;
    if (const QString refusal = DraftRefusal(in, &title); !refusal.isEmpty()) {
        ShowMsg(title, refusal, QStringLiteral("myok"), QString(), title == QLatin1String("错误") ? QStringLiteral("stop") : QString());
        return false;
    }
    TDraft d;
    d.OperatorID = GetOperatorID();
    d.CompanyID = GetCompanyID();
    GetLoginDateText(d.BillDate);
    d.PersonID = DraftPerson(d.OperatorID);
    d.OutStockID = OutStockID;
    d.InStockID = InStockID;
    d.ProductID = WareID;
    d.MakeQuantity = in.MakeQuantity;
    d.ShopID = ShopID;
    d.StockGoodsAccount = ACCOUNT_STOCK_GOODS_ID;
    LookupFieldBySelfID(QStringLiteral("AAAAAFT"), WareID, QStringLiteral("UnitID"), d.ProductUnitID);
    const QList<TRow> rows = FilledRows();
    QString prefix;
    GetBillNumberPrefix(prefix);
    // With this setting on, a number is requested and formatted before the group opens. Moving the
    // counter on is a separate call at the end, governed by AdvanceNumberAfterDraft.
    const bool item13 = GetSysConfig(13);
    if (item13) {
        QVariant counter;
        if (DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), prefix, 2, 135, QString(), QString(),
                                 Var(counter))) {
            QString pattern;
            GetBillSNFormat(135, pattern);
            FormatBillNo(counter.toString().trimmed().toInt(), pattern, d.Number, GetLoginDate());
        }
    }
    // The summary is built from the first material, so an empty row list has to be excluded before
    // first() is called.
    if (GetSysConfig(33) && !rows.isEmpty())
        BuildBillSummary(QString(), rows.first().WareID, QStringLiteral("00000"), d.PersonID, InStockID, 135, 0, d.Summary);
    // Decided before the group opens, which keeps the configuration reads out of the server
    // transaction.
    const bool advance = AdvanceNumberAfterDraft(item13, services::ServerConfig(QStringLiteral("BillNumberNewBill"), 0).toInt(),
                                                 services::ServerConfig(QStringLiteral("BillNumberEffect"), 0).toInt());
    // The draft is one save group: any refusal undoes all of it before the user is told.
    TGroup group;
    if (!group.Open()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库操作失败！"), QStringLiteral("myok"));
        return false;
    }
    // Undoes the group before showing anything, so no message holds the transaction open. An empty
    // text shows the message for the code instead, and the false result lets callers return the
    // call directly.
    auto fail = [&](int Code, const QString& Text) {
        group.Undo();
        if (Text.isEmpty())
            CheckResultCode(Code);
        else
            ShowMsg(QStringLiteral("提示信息"), Text, QStringLiteral("myok"));
        return false;
    };
    // The master comes first because its ID is passed to the detail rows. Here 0 is a failure as
    // well, while a detail row fails only below 0.
    const int id = CallBillSaveMethod(disp::SaveBillMaster, DraftMasterArgs(d));
    if (id <= 0)
        return fail(id, QStringLiteral("数据库操作失败！"));
    int n = 0;
    for (const TRow& row : rows) {
        ++n;
        QVariantList out;
        CallBillSaveMethod(disp::GetWareStock, DraftCostArgs(d, row), &out);
        // The cost is read by position from a reply of exactly 15 values. With any other length
        // index 13 cannot be relied on, so the cost is taken as 0.
        const double cost = out.size() == 15 ? out[13].toDouble() : 0;
        if (const int r = CallBillSaveMethod(disp::SaveBillDetail, DraftMaterialArgs(d, id, row, cost)); r < 0)
            return fail(r, QStringLiteral("数据库操作失败！第 %1 行配料没有保存，草稿没有生成。").arg(n));
    }
    // The finished product follows the materials as the last detail row of the same bill.
    if (const int r = CallBillSaveMethod(disp::SaveBillDetail, DraftProductArgs(d, id)); r < 0)
        return fail(r, QString());
    // The counter moves inside the group, so a failure here undoes the draft along with it.
    if (advance) {
        QVariant number;
        if (!DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), prefix, 4, 135, QString(), QString(),
                                  Var(number)))
            return fail(-2, QString());
    }
    if (!group.Keep()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库操作失败！"), QStringLiteral("myok"));
        return false;
    }
    // Set only after the group was kept, so a failed attempt does not replace the ID of an earlier
    // draft.
    DraftID = id;
    return true;
}

void TfrmBillProdTemplet::tbDraftClick()
{
    if (GenerateDraft())
        ShowMsg(QStringLiteral("提示"), QStringLiteral("生成草稿成功！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

// ---- the sheet import ------------------------------------------------------------------------------

void TfrmBillProdTemplet::ImportExcelRows()
{
    const QString filter = QStringLiteral("Microsof Excel 文件(*.xls *.xlsx);;所有文件(*.*)");
    seam::ModalRequest req{QStringLiteral("OpenFile"), QString(), QString(), QString(), QString(), {{QStringLiteral("filter"), filter}}};
    const QString file =
        seam::askModal(req, [&] { return QVariant(QFileDialog::getOpenFileName(this, QString(), QString(), filter)); }).toString();
    // An empty name means the file dialog was cancelled, which ends the import without a message.
    if (file.isEmpty())
        return;
    TSheet sheet;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = ReadSheet(file, QStringLiteral("Sheet1"), sheet, error);
    // The normal cursor returns before a possible error box, so the user does not face a message
    // under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!read) {
        errorBox(error);
        return;
    }
    ImportSheetRows(sheet);
}

// Places the sheet's lines in the grid and returns how many were placed. Lines without a barcode,
// code or name, and lines whose ware is not found, are skipped without a message.
int TfrmBillProdTemplet::ImportSheetRows(const TSheet& Sheet)
{
    int row = 1;
    for (int r = 1; r <= LastGridRow(); ++r)
        if (Link(LinkWare, r).isEmpty()) {
            row = r;
            break;
        }
    int placed = 0;
    for (int i = 0; i < int(Sheet.Rows.size()) && row <= LastGridRow(); ++i) {
        const QString code = Sheet.Cell(i, QStringLiteral("商品编号")).trimmed();
        const QString name = Sheet.Cell(i, QStringLiteral("商品名称")).trimmed();
        const QString barcode = Sheet.Cell(i, QStringLiteral("条码")).trimmed();
        const double qty = StrToFloatDef0(Sheet.Cell(i, QStringLiteral("配套数量")));
        // The barcode wins over the code and the code over the name. A line with both barcode and
        // code is looked up by barcode alone, with no second try by code if that fails.
        const QString text = !barcode.isEmpty() ? barcode : !code.isEmpty() ? code : name;
        if (text.isEmpty())
            continue;
        TBaseArray found;
        // A barcode is looked up among the wares' barcodes (every unit's), a code or a name
        // through the picker.
        const QChar mode = barcode.isEmpty() && code.isEmpty() ? QLatin1Char('2') : QLatin1Char('1');
        const bool ok = !barcode.isEmpty() ? FindWareRecords(QString(), barcode, OutStockID, 1, found)
                                           : SelectBasic(QLatin1Char('P'), mode, text, QStringLiteral("00000"), QString(), 0, 0, found);
        if (!ok || found.empty())
            continue;
        const TBaseRecord& w = found.front();
        MainGrid->SetCellByColID(ColCode, row, w.CodeName);
        MainGrid->SetCellByColID(ColName, row, w.LongName);
        MainGrid->SetCellByColID(ColUnit, row, w.UnitName);
        SetLink(LinkWare, row, w.SelfID);
        SetLink(LinkCosting, row, QString::number(w.CostingMode));
        MainGrid->SetCellByColID(ColQuantity, row, qtyText(qty));
        // The number marks the row as filled, so FilledRows will include it.
        MainGrid->SetCellByColID(ColNo, row, QString::number(row));
        ++row;
        ++placed;
    }
    return placed;
}

// ---- opening -----------------------------------------------------------------------------------------

TfrmBillProdTemplet* ShowProdTemplet(QChar Mode, const QString& TemplateIDText, const TBillCallback& Callback, QObject* ListForm)
{
    // The fields below must be set before OpenEditor, which reads Mode and TemplateIDText to
    // decide what to load. The form is shown only after loading succeeded; otherwise the caller
    // gets null.
    auto* f = new TfrmBillProdTemplet(nullptr);
    f->Mode = Mode;
    f->TemplateIDText = TemplateIDText;
    f->SavedCallback = Callback;
    f->ListForm = ListForm;
    if (!f->OpenEditor()) {
        // Lets the unloaded form close without asking about unsaved changes.
        f->ExitDecided = true;
        f->close();
        return nullptr;
    }
    ShowMdiChild(f);
    return f;
}
