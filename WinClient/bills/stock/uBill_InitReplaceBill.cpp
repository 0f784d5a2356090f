#include "uBill_InitReplaceBill.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBaseRecord.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uSelectBasic.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStockDialogParts.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolStockRules.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

using namespace stockreplace;

namespace {

void showError(const QString& Text) { ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop")); }

// GridTemp's column of each grid column.
constexpr int kTempOf[TfrmBillInitReplaceBill::gColumns] = {tNo, tWare, tCode, tProduceDate, tBlock, tStockType, tRefer, tQuantity};

// Enter on the grid itself (no cell editor open) acts as Enter in an open editor does.
class TReturnKeyFilter : public QObject
{
public:
    TReturnKeyFilter(QObject* Parent, std::function<void()> OnReturn) : QObject(Parent), m_onReturn(std::move(OnReturn)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(Event);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                m_onReturn();
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> m_onReturn;
};

} // namespace

TfrmBillInitReplaceBill::TfrmBillInitReplaceBill(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillInitReplaceBill"));
    m_baseRowCount = RowCapacity;
    // The header: the client only, no number, date or operator.
    pnlTopBottom->hide();
    pnlPlusInfo->hide();
    auto* head = new QWidget(pnlTop);
    head->setObjectName(QStringLiteral("pnlClientName"));
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    lblClient = new QLabel(QStringLiteral("客户名字："), head);
    lblClient->setObjectName(QStringLiteral("lblClient"));
    edtClient = new QLineEdit(head);
    edtClient->setObjectName(QStringLiteral("edtClient"));
    edtClient->setReadOnly(true);
    edtClient->setFixedWidth(260);
    row->addWidget(lblClient);
    row->addWidget(edtClient);
    row->addStretch(1);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout()))
        top->addWidget(head);
    // The toolbar: add, delete, save and exit.
    for (QAction* a : TBToolbar1->actions())
        a->setVisible(false);
    for (TTBItem* i : tbOpenBill->Items())
        i->setVisible(false);
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbDel->ShowAs(QStringLiteral("删除"));
    tbSave->ShowAs(QStringLiteral("保存"));
    for (TTBItem* i : {tbAdd, tbDel, tbSave, tbExit})
        i->setVisible(true);
    for (TTBItem* i : {tbDraft, tbMemo, tbLast, tbNext})
        i->setVisible(false);
    bbVoucher->hide();
    connect(tbAdd, &QAction::triggered, this, [this] { PickForColumn(CurrentCol()); });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteCurrentRow(); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    // The row menu: delete; the serial-number item has nothing to do here.
    mnOrderNo = new QAction(QStringLiteral("商品序列号"), this);
    mnOrderNo->setObjectName(QStringLiteral("mnOrderNo"));
    mnOrderNo->setVisible(false);
    GridPopupMenu->insertAction(GridPopupMenu->actions().value(0), mnOrderNo);
    for (QAction* a : GridPopupMenu->actions())
        a->setVisible(a == nMenuDeleteRow);
    disconnect(nMenuDeleteRow, nullptr, this, nullptr);
    connect(nMenuDeleteRow, &QAction::triggered, this, [this] { DeleteCurrentRow(); });
    MainGrid->OnEditing = nullptr;
    MainGrid->OnEdited = nullptr;
    MainGrid->AutoNext = false;
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            GridEnter();
        }
    };
    MainGrid->OnSelectCell = [this](int ACol, int ARow, bool&) {
        // The cell left is still the current one here.
        Q_UNUSED(ACol);
        Q_UNUSED(ARow);
        if (m_updating || MainGrid->ReadOnly() || MainGrid->Col() < 0 || MainGrid->Col() >= MainGrid->GridCols()->Count())
            return;
        CellLeft(MainGrid->GridCols()->Items(MainGrid->Col())->ColIndex, MainGrid->Row());
    };
    MainGrid->installEventFilter(new TReturnKeyFilter(this, [this] { GridEnter(); }));
    MainGrid->OnDblClick = [this] { GridDblClick(); };
    MainGrid->OnButtonClick = [this](QObject*) { GridDblClick(); };
    SetupColumns();
}

TfrmBillInitReplaceBill::~TfrmBillInitReplaceBill()
{
    // The grid and the row block go back to the size the base made them (the bill row count and
    // one), which it frees.
    if (m_baseRowCount > 0) {
        MainGrid->SetRowCount(m_baseRowCount);
        Rows.resize(size_t(m_baseRowCount));
        RowCapacity = m_baseRowCount;
    }
}

void TfrmBillInitReplaceBill::setGridRows(int Count)
{
    MainGrid->SetRowCount(Count);
    if (int(Rows.size()) < Count)
        Rows.resize(size_t(Count));
    RowCapacity = std::max(RowCapacity, Count);
}

void TfrmBillInitReplaceBill::SetupColumns()
{
    const bool refer = GetSysConfig(24);
    MainGrid->InitColumns(gColumns,
                          {QStringLiteral("RowNo"), QStringLiteral("LongName"), QStringLiteral("CodeName"), QStringLiteral("ProduceDate"),
                           QStringLiteral("BlockNumber"), QStringLiteral("StockType"), QStringLiteral("ReferQuantity"), QStringLiteral("Quantity")},
                          {QStringLiteral("序号"), QStringLiteral("商品名称"), QStringLiteral("商品编号"), QStringLiteral("生产日期"),
                           QStringLiteral("批号"), QStringLiteral("库存类型"), QStringLiteral("参考数量"), QStringLiteral("数量")},
                          {40, 160, 100, 90, 90, 110, 80, 80}, {1, 1, 1, 1, 1, 1, refer ? 1 : 0, 1}, {}, {1, 0, 0, 0, 0, 0, 0, 0});
    TGridCols* cols = MainGrid->GridCols();
    // The number column is the row number the delete step reads.
    cols->Items(MainGrid->IndexOfColID(gNo))->SetCaption(QStringLiteral("序号"));
    for (int c : {gWare, gCode, gStockType})
        cols->Items(MainGrid->IndexOfColID(c))->SetControlType(ctButton);
    cols->Items(MainGrid->IndexOfColID(gProduceDate))->SetDataTypePro(dpDate);
    cols->Items(MainGrid->IndexOfColID(gRefer))->SetDataTypePro(dpQuantity);
    cols->Items(MainGrid->IndexOfColID(gQuantity))->SetDataTypePro(dpQuantity);
    MainGrid->SortOptions.CanSort = false;
    MainGrid->AutoColWidth = false;
    setGridRows(28);
}

void TfrmBillInitReplaceBill::LoadRows(TClientDataSet* DataSet)
{
    static const char* const fields[tCount] = {"",     "单位名称", "商品名称", "商品编号", "生产日期", "批号",    "库存类型",
                                               "参考数量", "数量",   "B_ID",     "P_ID",     "R_ID",     "negative"};
    std::array<TField*, tCount> field{};
    for (int c = 1; c < tCount; ++c)
        field[size_t(c)] = DataSet->FindField(QString::fromUtf8(fields[c]));
    GridTemp.clear();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        TReplaceRow r;
        r[tNo] = QString::number(GridTemp.size());
        for (int c = 1; c < tCount; ++c)
            // A null cell reads as empty: each cell is decoded once.
            if (const TField* f = field[size_t(c)])
                r[size_t(c)] = f->AsString();
        r[tRefer] = RoundToKindStr(1, StrToFloatDef0(r[tRefer]));
        r[tQuantity] = RoundToKindStr(1, StrToFloatDef0(r[tQuantity]));
        GridTemp.push_back(std::move(r));
    }
}

bool TfrmBillInitReplaceBill::FillMainGrid()
{
    m_updating = true;
    if (MainGrid->EditorMode())
        MainGrid->SetEditorMode(false);
    MainGrid->ClearData();
    const int n = int(GridTemp.size());
    setGridRows(std::max(28, n + 2));
    for (int c = 0; c < gColumns; ++c)
        MainGrid->SetCellByColID(c, 0, MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->Caption());
    for (int i = 0; i < n; ++i) {
        GridTemp[size_t(i)][tNo] = QString::number(i);
        MainGrid->SetCellByColID(gNo, i + 1, QString::number(i + 1));
        for (int c = gWare; c < gColumns; ++c)
            MainGrid->SetCellByColID(c, i + 1, GridTemp[size_t(i)][size_t(kTempOf[c])]);
    }
    // From the first column on: the current cell scrolls the grid only when it is out of view.
    MainGrid->SetLeftCol(MainGrid->FixedCols());
    GotoCell(gWare, std::max(1, n));
    m_updating = false;
    return true;
}

int TfrmBillInitReplaceBill::CurrentCol() const { return MainGrid->GetCurColID(); }

void TfrmBillInitReplaceBill::GotoCell(int Col, int Row)
{
    const int index = MainGrid->IndexOfColID(Col);
    if (index < 0 || Row < 1 || Row >= MainGrid->RowCount())
        return;
    const bool was = m_updating;
    m_updating = true;
    MainGrid->FocusCell(index, Row, true);
    m_updating = was;
}

void TfrmBillInitReplaceBill::CellLeft(int Col, int Row)
{
    if (Row < 1 || Row >= MainGrid->RowCount())
        return;
    if (Col == gRefer || Col == gQuantity)
        MainGrid->SetCellByColID(Col, Row, LeftFigureText(MainGrid->GetCellByColID(Col, Row)));
    const int i = Row - 1;
    const bool numbered = !MainGrid->GetCellByColID(gNo, Row).trimmed().isEmpty() && i < int(GridTemp.size());
    if (Col == gWare && numbered && MainGrid->GetCellByColID(gWare, Row) != GridTemp[size_t(i)][tWare]) {
        // Typing over a name only filters the picker: the listed name comes back.
        QMetaObject::invokeMethod(this, [this] { FillMainGrid(); }, Qt::QueuedConnection);
        return;
    }
    if (!numbered)
        return;
    TReplaceRow& r = GridTemp[size_t(i)];
    for (int c : {gProduceDate, gBlock, gRefer, gQuantity}) {
        const QString text = MainGrid->GetCellByColID(c, Row);
        if (text != r[size_t(kTempOf[c])]) {
            r[size_t(kTempOf[c])] = text;
            Saved = false;
        }
    }
}

QString TfrmBillInitReplaceBill::GetStockTypeNegative(const QString& StockTypeID)
{
    return stockdlg::StockTypeNegativeFlag(CompanyID, StockTypeID);
}

int TfrmBillInitReplaceBill::FindRowByWareName(const QString& Name, bool Remove)
{
    return stockreplace::FindRowByWareName(GridTemp, Name, Remove);
}

void TfrmBillInitReplaceBill::PickForColumn(int Col)
{
    if (MainGrid->EditorMode())
        MainGrid->SetEditorMode(false);
    const int row = MainGrid->Row();
    const QString text = MainGrid->GetCellByColID(Col, row).trimmed();
    TBaseArray chosen;
    if (Col == gStockType) {
        if (!SelectBasic(QLatin1Char('T'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, chosen, 0, {}, {}, {},
                         CompanyID)
            || chosen.empty())
            return;
        // A stock type goes to a row that holds a ware; on an empty row it has nothing to classify.
        const int i = row - 1;
        if (i < 0 || i >= int(GridTemp.size()) || MainGrid->GetCellByColID(gNo, row).trimmed().isEmpty())
            return;
        TReplaceRow& r = GridTemp[size_t(i)];
        r[tStockType] = chosen.front().LongName;
        r[tR_ID] = chosen.front().SelfID.trimmed();
        r[tNegative] = GetStockTypeNegative(r[tR_ID]);
        Saved = false;
        FillMainGrid();
        GotoCell(gRefer, row);
        MainGrid->setFocus();
        return;
    }
    QChar mode = QLatin1Char('0');
    QString filter;
    if (!text.isEmpty()) {
        if (Col == gWare)
            mode = QLatin1Char('1');
        else if (Col == gCode)
            mode = QLatin1Char('2');
        else
            return;
        filter = text;
    }
    if (!SelectBasic(QLatin1Char('P'), mode, filter, QStringLiteral("00000"), QString(), 0, 1, chosen, 0, {}, {}, {}, CompanyID)
        || chosen.empty())
        return;
    const TBaseRecord& w = chosen.front();
    // A ware already listed is not listed twice; and only the ware columns add one.
    if (HoldsWare(GridTemp, w.SelfID.trimmed()) || (Col != gWare && Col != gCode)) {
        FillMainGrid();
        return;
    }
    TReplaceRow r;
    r[tClient] = ClientName;
    r[tB_ID] = ClientID;
    r[tWare] = w.LongName;
    r[tCode] = w.CodeName;
    r[tP_ID] = w.SelfID.trimmed();
    GridTemp.push_back(std::move(r));
    Saved = false;
    FillMainGrid();
    MainGrid->setFocus();
}

void TfrmBillInitReplaceBill::DeleteCurrentRow()
{
    const int row = MainGrid->Row();
    if (row < 1 || MainGrid->GetCellByColID(gNo, row).trimmed().isEmpty())
        return;
    if (!AskYes(QStringLiteral("警告"), QStringLiteral("删除后不能恢复, 是否删除？"), QString(), QStringLiteral("warning")))
        return;
    if (FindRowByWareName(MainGrid->GetCellByColID(gWare, row), true) >= 0)
        Saved = false;
    FillMainGrid();
}

bool TfrmBillInitReplaceBill::ValidateRows()
{
    const Check c = stockreplace::ValidateRows(GridTemp);
    if (!c.Passed && !c.Message.isEmpty())
        showError(c.Message);
    return c.Passed;
}

bool TfrmBillInitReplaceBill::SaveRows()
{
    if (MainGrid->EditorMode())
        MainGrid->SetEditorMode(false);
    CellLeft(CurrentCol(), MainGrid->Row());
    if (!ValidateRows())
        return false;
    // The server stores for the operator's own company only, the administrator's too.
    if (!toolstock::MaySendForCompany(CompanyID, ::GetCompanyID())) {
        ShowMsg(QStringLiteral("提示信息"), QString::fromUtf8(toolstock::kOtherCompany), QStringLiteral("myok"));
        return false;
    }
    const QString mark = BatchMark(), e;
    const bool refer = GetSysConfig(24);
    QString refusal;
    // Every row and the commit in one save group: a refusal leaves the client's rows as they were
    // and nothing staged.
    const bool kept = RunInSaveGroup([&] {
        // The rows go out one call each without waiting between them; a refused row's successors
        // are staged too, and the group's rollback takes them all back.
        QList<QVariantList> calls;
        std::vector<int> rowOf;
        for (size_t i = 0; i < GridTemp.size(); ++i) {
            const TReplaceRow& r = GridTemp[i];
            if (r[tP_ID].trimmed().isEmpty() || r[tQuantity].trimmed() == QLatin1String("0"))
                continue;
            calls.append(QVariantList{GetOperatorID(), CompanyID, r[tP_ID], mark, StrToFloatDef0(r[tQuantity]),
                                      refer ? StrToFloatDef0(r[tRefer]) : 0.0, r[tBlock], r[tProduceDate], e, e, e, r[tR_ID], -9});
            rowOf.push_back(int(i) + 1);
        }
        std::vector<TSocketConnection::Answer> answers;
        if (!DataModule1->TryCallEach(disp::SaveOpeningOffBookRow, calls, {12}, answers)) {
            refusal = QString::fromUtf8(toolstock::kNetError);
            return false;
        }
        for (size_t k = 0; k < answers.size(); ++k) {
            if (answers[k].fault) {
                refusal = QString::fromUtf8(toolstock::kNetError);
                return false;
            }
            if (const int result = answers[k].args.value(12, -9).toInt(); result < 0) {
                refusal = StoreRefusal(result, rowOf[k]);
                return false;
            }
        }
        int result = -9;
        if (!DataModule1->TryCall(disp::CommitOpeningOffBookRows, GetOperatorID(), CompanyID, ClientID, mark, Var(result))) {
            refusal = QString::fromUtf8(toolstock::kNetError);
            return false;
        }
        if (result < 0) {
            refusal = RemovalRefusal(result);
            if (refusal.isEmpty())
                refusal = QString::fromUtf8(kSaveFailed);
            return false;
        }
        return true;
    });
    if (!kept) {
        showError(refusal.isEmpty() ? QString::fromUtf8(kSaveFailed) : refusal);
        return false;
    }
    Saved = true;
    return true;
}

void TfrmBillInitReplaceBill::tbSaveClick()
{
    if (SaveRows())
        close();
}

void TfrmBillInitReplaceBill::GridEnter()
{
    if (MainGrid->EditorMode())
        MainGrid->SetEditorMode(false);
    const int col = CurrentCol(), row = MainGrid->Row();
    const bool numbered = !MainGrid->GetCellByColID(gNo, row).trimmed().isEmpty();
    switch (col) {
    case gWare:
    case gCode:
        if (!numbered)
            PickForColumn(col);
        GotoCell(gProduceDate, MainGrid->Row());
        break;
    case gProduceDate:
    case gBlock:
        GotoCell(col + 1, row);
        break;
    case gStockType:
        if (numbered)
            PickForColumn(col);
        GotoCell(MainGrid->GridCols()->Items(MainGrid->IndexOfColID(gRefer))->IsSystemID || !GetSysConfig(24) ? gQuantity : gRefer,
                 MainGrid->Row());
        break;
    case gRefer:
    case gQuantity:
        if (row + 1 >= MainGrid->RowCount() && numbered)
            setGridRows(MainGrid->RowCount() + 1);
        GotoCell(gWare, row + 1);
        break;
    default:
        GotoCell(col + 1, row);
        break;
    }
}

void TfrmBillInitReplaceBill::GridDblClick()
{
    const int col = CurrentCol();
    if (col == gWare || col == gCode || col == gStockType)
        PickForColumn(col);
}

void TfrmBillInitReplaceBill::closeEvent(QCloseEvent* e)
{
    if (!m_closeDecided && !Saved && !GridTemp.empty()) {
        if (MainGrid->EditorMode())
            MainGrid->SetEditorMode(false);
        const TAnswer a = AskYesNoCancel(QStringLiteral("期初"), QStringLiteral("保存 ") + Caption() + QStringLiteral(" 的数据吗？"), QString(),
                                         QStringLiteral("question"));
        if (a == TAnswer::Cancel || (a == TAnswer::Yes && !SaveRows())) {
            e->ignore();
            return;
        }
    }
    if (!m_closeDecided) {
        m_closeDecided = true;
        if (OnClosed)
            OnClosed();
    }
    TfrmBaseBillForm::closeEvent(e);
}

bool OpenInitReplaceBill(const QString& ClientName, const QString& ClientID, const QString& CompanyID, std::function<void()> OnClosed)
{
    auto* f = new TfrmBillInitReplaceBill(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->CompanyID = CompanyID;
    f->OnClosed = std::move(OnClosed);
    f->QueryDataSet->SetFilter(QString());
    f->QueryDataSet->Close();
    int result = -9;
    if (!DataModule1->TryCall(disp::QueryOpeningOffBookStock, GetOperatorID(), CompanyID, ClientID, Var(result))) {
        showError(QString::fromUtf8(toolstock::kNetError));
        f->Saved = true;
        delete f;
        return false;
    }
    if (result == -100) {
        showError(QStringLiteral("参数类型不正确。"));
        f->Saved = true;
        delete f;
        return false;
    }
    f->QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(f->QueryDataSet)) {
        f->Saved = true;
        delete f;
        return false;
    }
    f->ClientID = ClientID;
    f->ClientName = ClientName;
    f->SetCaption(QStringLiteral("期初建账【账外商品】"));
    f->lblCaption->setText(f->Caption());
    f->MainGrid->LoadColLayout(QStringLiteral("InitReplace"));
    f->LoadRows(f->QueryDataSet);
    f->QueryDataSet->Close();
    f->edtClient->setText(ClientName);
    f->Saved = false;
    f->FillMainGrid();
    f->Loaded = true;
    ShowMdiChild(f);
    // Laid out at its size now: from the first column on.
    f->MainGrid->SetLeftCol(f->MainGrid->FixedCols());
    f->GotoCell(TfrmBillInitReplaceBill::gWare, std::max(1, int(f->GridTemp.size())));
    return true;
}
