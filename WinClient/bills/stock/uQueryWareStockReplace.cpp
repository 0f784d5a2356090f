/*
 * Lists a company's opening off-book stock by client, ware and stock type, and lets rows be added,
 * changed and deleted until the books are opened. LoadData reads the server's answer into
 * StatusRows and FillGrid draws the grid from them; the number in the first column leads from a
 * grid row back to its entry, which also holds the ids the grid does not show. Adding opens a
 * separate bill, editing runs the input box and then SaveEditedRow, and deleting asks first and
 * then runs DeleteRow. The last two send the change to the server and post a refresh on success
 * instead of altering the grid themselves.
 */
#include "uQueryWareStockReplace.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBill_InitReplaceBill.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStockDialogParts.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolStockRules.h"
#include "uWareStockReplaceRules.h"
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

using namespace stockreplace;

namespace {

// The format fits the input mask of the production date, 9999-99-99.
QString today() { return seam::now().date().toString(QStringLiteral("yyyy-MM-dd")); }

// The plain boxes of the forms: an error, and the other-company note.
void showError(const QString& Text) { ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop")); }
void showOtherCompany() { ShowMsg(QStringLiteral("提示信息"), QString::fromUtf8(toolstock::kOtherCompany), QStringLiteral("myok")); }

// The wait cursor lasts as long as the object, so each early return of LoadData restores it. Qt
// stacks override cursors, hence one restore for each set.
struct Hourglass
{
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---------------------------------------------------------------- the input box

TfrmEditReplaceIniStock::TfrmEditReplaceIniStock(const TIniStockEdit& ARow, QWidget* Parent) : TfrmBaseForm(Parent), Row(ARow)
{
    setObjectName(QStringLiteral("frmEditReplaceIniStock"));
    SetCaption(QStringLiteral("修改期初账外库存"));
    Edit1 = stockdlg::PlacedEdit(this, "Edit1", QStringLiteral("往来单位："), 16, nullptr, 1);
    Edit2 = stockdlg::PlacedEdit(this, "Edit2", QStringLiteral("商品全名："), 44, nullptr, 2);
    Edit3 = stockdlg::PlacedEdit(this, "Edit3", QStringLiteral("库存类型："), 72, nullptr, 3);
    Edit4 = stockdlg::PlacedEdit(this, "Edit4", QStringLiteral("生产日期："), 100, nullptr, 4);
    Edit5 = stockdlg::PlacedEdit(this, "Edit5", QStringLiteral("批    号："), 128, nullptr, 5);
    Edit6 = stockdlg::PlacedEdit(this, "Edit6", QStringLiteral("期初数量："), 156, nullptr, 6);
    // The label is kept in Label7, because LoadData may have to hide it together with its edit.
    Edit7 = stockdlg::PlacedEdit(this, "Edit7", QStringLiteral("参考数量："), 184, &Label7, 7);
    Edit4->setInputMask(QStringLiteral("9999-99-99"));
    Edit1Button = stockdlg::PickButton(this, Edit1, "Edit1Button");
    Edit2Button = stockdlg::PickButton(this, Edit2, "Edit2Button");
    Edit3Button = stockdlg::PickButton(this, Edit3, "Edit3Button");
    stockdlg::OkCancelButtons(this, 220, &btnOK, &btnCancel);
    setFixedSize(398, 258);
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->installEventFilter(this);
    connect(Edit1Button, &QToolButton::clicked, this, [this] { PickClient(); });
    connect(Edit2Button, &QToolButton::clicked, this, [this] { PickWare(); });
    connect(Edit3Button, &QToolButton::clicked, this, [this] { PickStockType(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, because it may move the buttons and shrink the size fixed above.
    LoadData();
}

void TfrmEditReplaceIniStock::LoadData()
{
    // The ids start empty and are set by the pickers only; tbEditRowClick takes an empty id as
    // unchanged. The flag is copied at once, because btnOKClick needs it even when no stock type
    // is picked.
    Chosen = TIniStockEdit{};
    Chosen.Negative = Row.Negative;
    Edit1->setText(Row.ClientName);
    Edit2->setText(Row.WareName);
    Edit3->setText(Row.StockTypeName);
    // A row without a production date is offered today's date, and OK then returns that date.
    Edit4->setText(Row.ProduceDate.trimmed().isEmpty() ? today() : Row.ProduceDate.trimmed());
    Edit5->setText(Row.BlockNumber);
    Edit6->setText(RoundToKindStr(1, Row.Quantity));
    Edit7->setText(RoundToKindStr(1, Row.ReferQuantity));
    // Without reference quantities the last line of the dialog goes: the buttons move up by 25 and
    // the height drops from 258 to 233. The moves are relative to the present places, so this is
    // meant to run once per dialog.
    if (!GetSysConfig(24)) {
        Label7->setVisible(false);
        Edit7->setVisible(false);
        for (QPushButton* b : {btnOK, btnCancel})
            b->move(b->x(), b->y() - 25);
        setFixedSize(width(), height() - 25);
    }
}

// The pickers form a chain from client to ware to stock type and on to the date. A pick that
// returns false ends the chain, and what was picked before it stays.
void TfrmEditReplaceIniStock::PickClient()
{
    if (stockdlg::Pick(QLatin1Char('B'), Chosen.ClientID, Edit1))
        PickWare();
}

void TfrmEditReplaceIniStock::PickWare()
{
    if (stockdlg::Pick(QLatin1Char('P'), Chosen.WareID, Edit2))
        PickStockType();
}

void TfrmEditReplaceIniStock::PickStockType()
{
    if (!stockdlg::Pick(QLatin1Char('T'), Chosen.StockTypeID, Edit3))
        return;
    // The flag depends on the stock type, and the check in btnOKClick goes by it, so it is fetched
    // anew after each pick.
    Chosen.Negative = stockdlg::StockTypeNegativeFlag(::GetCompanyID(), Chosen.StockTypeID);
    Edit4->setFocus();
}

bool TfrmEditReplaceIniStock::eventFilter(QObject* o, QEvent* e)
{
    // Enter opens the picker of the first three edits; for the other four this function has
    // nothing to do.
    if (stockdlg::EnterKey(o, e, [this](QObject* edit) {
            if (edit == Edit1)
                PickClient();
            else if (edit == Edit2)
                PickWare();
            else if (edit == Edit3)
                PickStockType();
        }))
        return true;
    return TfrmBaseForm::eventFilter(o, e);
}

void TfrmEditReplaceIniStock::btnOKClick()
{
    // A hidden Edit7 counts as 0, whatever the row held. isHidden is true only after an explicit
    // hide, so the answer does not depend on the dialog itself being on screen.
    const double q = StrToFloatDef0(Edit6->text()), ref = Edit7->isHidden() ? 0.0 : StrToFloatDef0(Edit7->text());
    if (IsInputTooLarge(ref, q))
        return;
    // Rounded before the check, so that the quantity checked is the one handed on. A quantity that
    // fails leaves the dialog open for correction.
    Chosen.Quantity = RoundToKind(1, q);
    Chosen.ReferQuantity = RoundToKind(1, ref);
    const Check c = CheckEditedQuantity(Chosen.Quantity, Chosen.Negative);
    if (!c.Passed) {
        showError(c.Message);
        Edit6->setFocus();
        return;
    }
    Chosen.BlockNumber = Edit5->text().trimmed();
    Chosen.ProduceDate = Edit4->text().trimmed();
    accept();
}

bool EditReplaceIniStock(const TIniStockEdit& Row, TIniStockEdit& Chosen)
{
    seam::ModalRequest req{QStringLiteral("EditReplaceIniStock"), QStringLiteral("修改期初账外库存"),
                           Row.ClientName + QLatin1Char('|') + Row.WareName, QString(), QString(), {}};
    const QVariantMap m = seam::askModal(req, [&]() -> QVariant {
                              TfrmEditReplaceIniStock f(Row, QApplication::activeWindow());
                              // A cancel gives an empty value and so an empty map, on which the
                              // function returns false and leaves Chosen untouched.
                              if (f.exec() != QDialog::Accepted)
                                  return QVariant();
                              const TIniStockEdit& c = f.Chosen;
                              return QVariantMap{{QStringLiteral("WareID"), c.WareID},
                                                 {QStringLiteral("ClientID"), c.ClientID},
                                                 {QStringLiteral("StockTypeID"), c.StockTypeID},
                                                 {QStringLiteral("Negative"), c.Negative},
                                                 {QStringLiteral("Quantity"), c.Quantity},
                                                 {QStringLiteral("ReferQuantity"), c.ReferQuantity},
                                                 {QStringLiteral("BlockNumber"), c.BlockNumber},
                                                 {QStringLiteral("ProduceDate"), c.ProduceDate}};
                          }).toMap();
    if (m.isEmpty())
        return false;
    Chosen = TIniStockEdit{};
    // The three ids have no fallback: one that was not picked stays empty and the caller puts the
    // old id in. The other values fall back to those of Row when the answer lacks them.
    Chosen.WareID = m.value(QStringLiteral("WareID")).toString();
    Chosen.ClientID = m.value(QStringLiteral("ClientID")).toString();
    Chosen.StockTypeID = m.value(QStringLiteral("StockTypeID")).toString();
    Chosen.Negative = m.value(QStringLiteral("Negative"), Row.Negative).toString();
    // Rounded here as well, for an answer that did not pass through btnOKClick.
    Chosen.Quantity = RoundToKind(1, m.value(QStringLiteral("Quantity"), Row.Quantity).toDouble());
    Chosen.ReferQuantity = RoundToKind(1, m.value(QStringLiteral("ReferQuantity"), Row.ReferQuantity).toDouble());
    Chosen.BlockNumber = m.value(QStringLiteral("BlockNumber"), Row.BlockNumber).toString();
    Chosen.ProduceDate = m.value(QStringLiteral("ProduceDate"), Row.ProduceDate).toString();
    return true;
}

// ---------------------------------------------------------------- the status form

TfrmQueryWareStockReplace::TfrmQueryWareStockReplace()
{
    setObjectName(QStringLiteral("frmQueryWareStockReplace"));
    FormTitle = QStringLiteral("期初账外商品状况");
    QueryOptions = qoLoadOnShow;
    TreeMode = false;
    ColumnCount = cColumns;
    WareColumn = 4;
    const char* caps[cColumns] = {"序号", "单位名称", "商品名称", "商品规格", "商品型号", "商品编号",
                                  "生产日期", "批号", "库存类型", "数量", "参考数量"};
    for (int i = 0; i < cColumns; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(caps[i]);
        // The captions double as field names, so rewording one changes the field name too. The
        // number column has no field, since LoadData counts the rows itself.
        ColFieldNames[size_t(i)] = i == 0 ? QString() : QString::fromUtf8(caps[i]);
        ColDataTypes[size_t(i)] = i == cRefer || i == cQuantity ? dpQuantity : dpString;
    }
    // Without reference quantities in use the column is hidden and masked.
    ColHidden[cRefer] = !GetSysConfig(24);
    ColMasked[cRefer] = !GetSysConfig(24);
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbEdit->ShowAs(QStringLiteral("修改"));
    tbDel->ShowAs(QStringLiteral("删除"));
    tbDetail->setVisible(false);
    tbColorSize->setVisible(false);
    // Opening rows change only before the books are opened.
    const bool before = IsBeforeOpening();
    // Hidden and disabled both, because a double click on the grid reaches tbEditRowClick without
    // the button, and the handlers test isEnabled.
    for (TTBItem* it : {tbAdd, tbEdit, tbDel}) {
        it->setVisible(before);
        it->setEnabled(before);
    }
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddRowsClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditRowClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelRowClick(); });
    MainGrid->OnDblClick = [this] { tbEditRowClick(); };
    // Filled before the signal is connected, so the first choice of company posts no refresh.
    LoadCompanyList(::GetCompanyID());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] { PostRefresh(); });
}

QString TfrmQueryWareStockReplace::CompanyFilter() const
{
    QString id;
    GetCompanyID(id);
    return id;
}

void TfrmQueryWareStockReplace::ResetGrid()
{
    TfrmBaseQueryForm::ResetGrid();
    // The base class has just rebuilt the grid, so the caption of the number column is set again
    // in the array that FillGrid writes from, in the column and in the header cell.
    ColCaptions[cNo] = QStringLiteral("序号");
    MainGrid->GridCols()->Items(0)->SetCaption(ColCaptions[cNo]);
    MainGrid->SetCells(0, 0, ColCaptions[cNo]);
    // Widens four columns to fit a sample text plus 12 pixels and never narrows one: with a sample
    // 70 pixels wide a column of 60 becomes 82, while one of 100 stays.
    const QFontMetrics fm(MainGrid->font());
    for (auto [col, sample] : {std::pair<int, const char*>{cClient, "某某五金有限公司"}, {cWare, "某某五金商品名称"},
                               {cProduceDate, "2026-12-31"}, {cStockType, "库存类型名称"}}) {
        // A negative position means that the grid does not have this column, so there is no width
        // to set.
        const int pos = MainGrid->IndexOfColID(col);
        if (pos >= 0)
            MainGrid->SetColWidths(pos, std::max(MainGrid->ColWidths(pos), fm.horizontalAdvance(QString::fromUtf8(sample)) + 12));
    }
}

bool TfrmQueryWareStockReplace::LoadData()
{
    Hourglass hourglass;
    // A filter left on the data set would hide rows from the walk below, and StatusRows would lack
    // them.
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Close();
    int result = -9;
    if (!DataModule1->TryCall(disp::QueryOpeningOffBookStock, GetOperatorID(), CompanyFilter(), QString(), Var(result))) {
        showError(QString::fromUtf8(toolstock::kNetError));
        return false;
    }
    if (result == -100) {
        showError(QStringLiteral("参数类型不正确。"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // The order is that of the cells in a TStatusRow. Index 0, the row number, has no field; from
    // index 11 on come the ids of client, ware and stock type and the negative flag, which are not
    // drawn but are needed to edit or delete the row.
    static const char* const fields[tColumns] = {"",     "单位名称", "商品名称", "商品规格", "商品型号", "商品编号", "生产日期", "批号",
                                                 "库存类型", "数量", "参考数量", "B_ID",     "P_ID",     "R_ID",     "negative"};
    // Looked up once here and not again for each row. A field the answer lacks stays null, and its
    // cells stay empty.
    std::array<TField*, tColumns> field{};
    for (int c = 1; c < tColumns; ++c)
        field[size_t(c)] = QueryDataSet->FindField(QString::fromUtf8(fields[c]));
    StatusRows.clear();
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        TStatusRow r;
        // Taken before the row is added, so the first row gets 1 and the entry at index i carries
        // i + 1, which CurrentStatusRow relies on.
        r[cNo] = QString::number(StatusRows.size() + 1);
        for (int c = 1; c < tColumns; ++c)
            // A null cell reads as empty: each cell is decoded once.
            if (const TField* f = field[size_t(c)])
                r[size_t(c)] = f->AsString();
        StatusRows.push_back(std::move(r));
    }
    QueryDataSet->Close();
    return true;
}

bool TfrmQueryWareStockReplace::FillGrid()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    for (int c = 0; c < cColumns; ++c)
        MainGrid->SetCellByColID(c, 0, ColCaptions[size_t(c)]);
    const int n = int(StatusRows.size());
    // At least 28 rows, otherwise three more than the data: 10 entries give 28, 40 entries give
    // 43.
    MainGrid->SetRowCount(std::max(28, n + 3));
    // Maps a column id to its present position in the grid, which need not equal the id; a
    // negative one means the column is absent and is skipped below.
    std::array<int, cColumns> pos{};
    for (int c = 0; c < cColumns; ++c)
        pos[size_t(c)] = MainGrid->IndexOfColID(c);
    // Reaches to the rightmost column in use. If all positions were -1 the width would be 0 and
    // each row would get an empty list.
    const int width = *std::max_element(pos.begin(), pos.end()) + 1;
    for (int k = 1; k <= n; ++k) {
        const TStatusRow& r = StatusRows[size_t(k - 1)];
        std::vector<QString> texts(size_t(std::max(width, 0)));
        // Quantities are rounded for display only; StatusRows keeps the server's text, from which
        // tbEditRowClick takes its figures.
        for (int c = 0; c < cColumns; ++c)
            if (pos[size_t(c)] >= 0)
                texts[size_t(pos[size_t(c)])] =
                    c == cRefer || c == cQuantity ? RoundToKindStr(1, StrToFloatDef0(r[size_t(c)])) : r[size_t(c)];
        MainGrid->SetRowTexts(k, std::move(texts));
    }
    MainGrid->EndUpdate();
    return true;
}

// Asked before the user enters or confirms anything. SaveEditedRow and DeleteRow ask again through
// MaySendForCompany, which does not look at the operator.
bool TfrmQueryWareStockReplace::CompanyGuard()
{
    if (toolstock::MayChangeCompany(GetOperatorID(), CompanyFilter(), ::GetCompanyID()))
        return true;
    showOtherCompany();
    return false;
}

// Goes by the number shown in the row and not by its position, so number 3 gives index 2 wherever
// that row stands. The header, the blank rows at the end and a number outside StatusRows give -1.
int TfrmQueryWareStockReplace::CurrentStatusRow() const
{
    const int r = MainGrid->Row();
    bool ok = false;
    const int n = MainGrid->GetCellByColID(cNo, r).trimmed().toInt(&ok);
    if (r < 1 || !ok || n < 1 || n > int(StatusRows.size()))
        return -1;
    return n - 1;
}

void TfrmQueryWareStockReplace::RefreshAfterBill() { PostRefresh(); }

void TfrmQueryWareStockReplace::tbAddRowsClick()
{
    tbAddClick();
    if (!tbAdd->isEnabled() || !CompanyGuard())
        return;
    TBaseArray chosen;
    // Read once, so that the client selection and the bill opened after it work for the same
    // company.
    const QString company = CompanyFilter();
    if (!SelectBasic(QLatin1Char('B'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, chosen, 0, {}, {}, {}, company)
        || chosen.empty())
        return;
    // The bill may call back after this window has been closed and deleted; the pointer is then
    // null and the refresh is skipped.
    QPointer<TfrmQueryWareStockReplace> self(this);
    OpenInitReplaceBill(chosen.front().LongName, chosen.front().SelfID.trimmed(), company, [self] {
        if (self)
            self->RefreshAfterBill();
    });
}

void TfrmQueryWareStockReplace::tbEditRowClick()
{
    tbEditClick();
    if (!tbEdit->isEnabled() || !CompanyGuard())
        return;
    const int i = CurrentStatusRow();
    if (i < 0)
        return;
    // A copy and not a reference, because the modal dialog runs an event loop in which a posted
    // refresh can refill StatusRows.
    const TStatusRow old = StatusRows[size_t(i)];
    TIniStockEdit row;
    row.WareID = old[tP_ID];
    row.StockTypeID = old[tR_ID];
    row.ClientID = old[tB_ID];
    row.Negative = old[tNegative];
    row.Quantity = RoundToKind(1, StrToFloatDef0(old[cQuantity]));
    row.ReferQuantity = RoundToKind(1, StrToFloatDef0(old[cRefer]));
    row.BlockNumber = old[cBlock];
    row.ProduceDate = old[cProduceDate];
    row.StockTypeName = old[cStockType];
    row.WareName = old[cWare];
    row.ClientName = old[cClient];
    TIniStockEdit chosen;
    if (!EditReplaceIniStock(row, chosen))
        return;
    // An empty id means that nothing new was picked, so the row keeps its client, ware or stock
    // type.
    if (chosen.WareID.isEmpty())
        chosen.WareID = row.WareID;
    if (chosen.ClientID.isEmpty())
        chosen.ClientID = row.ClientID;
    if (chosen.StockTypeID.isEmpty())
        chosen.StockTypeID = row.StockTypeID;
    SaveEditedRow(old, chosen);
}

bool TfrmQueryWareStockReplace::SaveEditedRow(const TStatusRow& Old, const TIniStockEdit& Edited)
{
    // The server acts on the operator's own company only, the administrator's too.
    if (!toolstock::MaySendForCompany(CompanyFilter(), ::GetCompanyID())) {
        showOtherCompany();
        return false;
    }
    // One company for both calls below, so the row is removed and stored in the same place. The
    // empty text e fills the arguments this form has no value for.
    const QString company = CompanyFilter(), e;
    QString refusal;
    bool silent = false;
    // The old row goes and the new one comes in one save group: a refused store keeps the old.
    const bool kept = RunInSaveGroup([&] {
        // Starts negative, so a call that returns without setting it counts as a refusal and not
        // as a success.
        int removed = -9;
        // The row to remove is named by its old client, ware, stock type, production date and
        // batch, so these come from Old; the edited values may differ in each of them.
        if (!DataModule1->TryCall(disp::DeleteOpeningOffBookRow, GetOperatorID(), company, Old[tB_ID], Old[tP_ID], Old[tR_ID],
                                  Old[cProduceDate], e, e, e, Old[cBlock], Var(removed))) {
            refusal = QString::fromUtf8(toolstock::kNetError);
            return false;
        }
        if (removed < 0) {
            // Some refusals may come without a text. silent records that, so that the network
            // error below is not shown in its place.
            refusal = RemovalRefusal(removed);
            silent = refusal.isEmpty();
            return false;
        }
        int stored = -9;
        // The ware comes before the client here, the other way round than in the delete call. Both
        // are strings, so swapped arguments would still compile.
        if (!DataModule1->TryCall(disp::SaveOpeningOffBookRow, GetOperatorID(), company, Edited.WareID, Edited.ClientID, Edited.Quantity,
                                  Edited.ReferQuantity, Edited.BlockNumber, Edited.ProduceDate, e, e, e, Edited.StockTypeID, Var(stored))) {
            refusal = QString::fromUtf8(toolstock::kNetError);
            return false;
        }
        if (stored < 0) {
            refusal = StoreRefusal(stored, 0);
            return false;
        }
        return true;
    });
    // With neither a text nor silent set, the group failed for a reason its function did not
    // record, and the general network error is shown.
    if (!kept) {
        if (!refusal.isEmpty())
            showError(refusal);
        else if (!silent)
            showError(QString::fromUtf8(toolstock::kNetError));
        return false;
    }
    PostRefresh();
    return true;
}

void TfrmQueryWareStockReplace::tbDelRowClick()
{
    tbDelClick();
    if (!tbDel->isEnabled() || !CompanyGuard())
        return;
    const int i = CurrentStatusRow();
    if (i < 0)
        return;
    // Copied for the same reason as in tbEditRowClick: the list can change while the question is
    // open.
    const TStatusRow old = StatusRows[size_t(i)];
    // Only the OK answer goes on to delete; any other answer of the box ends here.
    if (ShowMsg(QStringLiteral("删除商品"), QStringLiteral("确定要删除该商品吗？(") + old[cClient] + QLatin1Char(')'),
                QStringLiteral("myokcancel"), QString(), QStringLiteral("warning"))
        != QLatin1String("myok"))
        return;
    DeleteRow(old);
}

bool TfrmQueryWareStockReplace::DeleteRow(const TStatusRow& Old)
{
    // Checked again at the point of sending, because CompanyGuard can let through a company that
    // the server call would not act on.
    if (!toolstock::MaySendForCompany(CompanyFilter(), ::GetCompanyID())) {
        showOtherCompany();
        return false;
    }
    const QString e;
    int result = -9;
    if (!DataModule1->TryCall(disp::DeleteOpeningOffBookRow, GetOperatorID(), CompanyFilter(), Old[tB_ID], Old[tP_ID], Old[tR_ID],
                              Old[cProduceDate], e, e, e, Old[cBlock], Var(result))) {
        showError(QString::fromUtf8(toolstock::kNetError));
        return false;
    }
    if (result < 0) {
        // A refusal without a text ends quietly: no box, no refresh, and false for the caller.
        if (const QString refusal = RemovalRefusal(result); !refusal.isEmpty())
            showError(refusal);
        return false;
    }
    PostRefresh();
    return true;
}

void ShowWareStockReplace(int RightModule)
{
    auto* f = new TfrmQueryWareStockReplace;
    f->RightModule = RightModule;
    // Nothing here keeps the pointer, so the window frees itself when it is closed.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightModule, QString(), QString(), QStringLiteral("00000"));
}
