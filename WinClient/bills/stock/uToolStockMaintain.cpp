/*
 * Shows a company's tool stock as a list and changes it by adding, deleting, scrapping or losing
 * tools. A load goes from the server into QueryDataSet and from there into GridTemp; RowMap leads
 * from a shown number to its row, and the grid is filled from these copies. Each change first asks
 * its dialog or question, then goes through changeWithJournal, which sends the change and its
 * journal entry in one save group. Afterwards the list is loaded again, except after a deletion,
 * which takes the row out locally.
 */
#include "uToolStockMaintain.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uStockDialogParts.h"
#include "uToolStockRules.h"
#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The stock type sent with the list query, the changes and the journal, so that all of them speak
// of the same stock.
const QString kTools = QString::fromLatin1(toolstock::kStockType);

QString today() { return seam::now().date().toString(QStringLiteral("yyyy-MM-dd")); }

void showError(const QString& Text) { ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop")); }
void showNote(const QString& Text) { ShowMsg(QStringLiteral("提示信息"), Text, QStringLiteral("myok")); }
void showNetError() { showError(QString::fromUtf8(toolstock::kNetError)); }

} // namespace

// ---------------------------------------------------------------- the add dialog

TfrmInsertToolStockMaintain::TfrmInsertToolStockMaintain(const QString& ANegativeFlag, QWidget* Parent)
    : TfrmBaseForm(Parent), NegativeFlag(ANegativeFlag)
{
    // The edits are created in the order they stand from top to bottom, Edit9 before Edit4,
    // because Qt's focus chain follows the order of creation and EnterKey walks that chain. Tags 1
    // to 3 are the picker edits, 4 and up are typed in.
    setObjectName(QStringLiteral("frmInsertToolStockMaintain"));
    SetCaption(QStringLiteral("新添加工具"));
    const bool refer = GetSysConfig(24);
    Edit1 = stockdlg::PlacedEdit(this, "Edit1", QStringLiteral("往来单位："), 16, nullptr, 1);
    Edit2 = stockdlg::PlacedEdit(this, "Edit2", QStringLiteral("商品全名："), 44, nullptr, 2);
    Edit3 = stockdlg::PlacedEdit(this, "Edit3", QStringLiteral("经 办 人："), 72, nullptr, 3);
    Edit9 = stockdlg::PlacedEdit(this, "Edit9", QStringLiteral("购入日期："), 100, nullptr, 4);
    Edit4 = stockdlg::PlacedEdit(this, "Edit4", QStringLiteral("生产日期："), 128, nullptr, 5);
    Edit5 = stockdlg::PlacedEdit(this, "Edit5", QStringLiteral("批    号："), 156, nullptr, 6);
    Edit6 = stockdlg::PlacedEdit(this, "Edit6", QStringLiteral("数    量："), 184, nullptr, 7);
    Edit7 = stockdlg::PlacedEdit(this, "Edit7", QStringLiteral("参考数量："), 212, &Label7, 8);
    Edit8 = stockdlg::PlacedEdit(this, "Edit8", QStringLiteral("备注信息："), 240, &Label8, 9);
    // PickButton reads the edit's place, so the edits come first. It also makes these three
    // read-only, which EnterKey needs to open their pickers.
    object_button = stockdlg::PickButton(this, Edit1, "object_button");
    goods_button = stockdlg::PickButton(this, Edit2, "goods_button");
    Edit3Button = stockdlg::PickButton(this, Edit3, "Edit3Button");
    stockdlg::OkCancelButtons(this, 276, &btnOK, &btnCancel);
    int height = 318;
    // Edit7 is hidden, not left out, so other code can use it without a null test. What stands
    // below moves up by 25: Edit8 from 240 to 215, the buttons from 276 to 251, the height from
    // 318 to 293.
    if (!refer) {
        Edit7->setVisible(false);
        Label7->setVisible(false);
        for (QWidget* w : std::initializer_list<QWidget*>{btnOK, btnCancel, Label8, Edit8})
            w->move(w->x(), w->y() - 25);
        height -= 25;
    }
    setFixedSize(398, height);
    Edit9->setText(today());
    Edit4->setText(today());
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit9, Edit4, Edit5, Edit6, Edit7, Edit8})
        e->installEventFilter(this);
    connect(object_button, &QToolButton::clicked, this, [this] { PickClient(); });
    connect(goods_button, &QToolButton::clicked, this, [this] { PickWare(); });
    connect(Edit3Button, &QToolButton::clicked, this, [this] { PickStaff(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Choosing a client goes straight on to the ware and then to the staff member, each picker opening
// the next. A cancelled picker ends the chain there and leaves the earlier choices in Tool.
void TfrmInsertToolStockMaintain::PickClient()
{
    if (stockdlg::Pick(QLatin1Char('B'), Tool.ClientID, Edit1))
        PickWare();
}

void TfrmInsertToolStockMaintain::PickWare()
{
    if (stockdlg::Pick(QLatin1Char('P'), Tool.WareID, Edit2))
        PickStaff();
}

void TfrmInsertToolStockMaintain::PickStaff()
{
    if (stockdlg::Pick(QLatin1Char('E'), Tool.StaffID, Edit3))
        Edit4->setFocus();
}

// EnterKey decides when a picker is due; the lambda just finds which one. A used event stops here,
// so neither the edit nor the dialog acts on the same Enter again.
bool TfrmInsertToolStockMaintain::eventFilter(QObject* o, QEvent* e)
{
    if (stockdlg::EnterKey(o, e, [this](QObject* edit) {
            if (edit == Edit1)
                PickClient();
            else if (edit == Edit2)
                PickWare();
            else if (edit == Edit3)
                PickStaff();
        }))
        return true;
    return TfrmBaseForm::eventFilter(o, e);
}

// Reads the boxes into Tool and closes the dialog when the quantity passes. A refusal leaves it
// open with the entries in place, and the next click overwrites the quantities already stored in
// Tool.
void TfrmInsertToolStockMaintain::btnOKClick()
{
    // isHidden() tells the edit's own state even while the dialog is not on the screen, when
    // isVisible() would be false for every box. A hidden reference quantity counts as 0.
    const double q = StrToFloatDef0(Edit6->text()), ref = Edit7->isHidden() ? 0.0 : StrToFloatDef0(Edit7->text());
    if (IsInputTooLarge(q, ref))
        return;
    Tool.Quantity = RoundToKind(1, q);
    Tool.ReferQuantity = RoundToKind(1, ref);
    const toolstock::Check c = toolstock::CheckNewToolQuantity(Tool.Quantity, NegativeFlag);
    if (!c.ok()) {
        showError(c.Message);
        Edit6->setFocus();
        return;
    }
    Tool.BuyDate = Edit9->text().trimmed();
    Tool.ProduceDate = Edit4->text().trimmed();
    Tool.BlockNumber = Edit5->text().trimmed();
    Tool.Memo = Edit8->text();
    accept();
}

// Runs the add dialog and copies its answer into Tool; on false Tool is left as it was.
bool ShowNewToolDialog(const QString& NegativeFlag, TNewTool& Tool)
{
    seam::ModalRequest req{QStringLiteral("NewToolDialog"), QStringLiteral("新添加工具"), QString(), QString(), QString(), {}};
    // The dialog lives inside the lambda, so its values are copied into a map before it goes. A
    // cancelled dialog returns an empty QVariant, whose map is empty, and the test below takes
    // that as the cancel.
    const QVariantMap m = seam::askModal(req, [&]() -> QVariant {
                              TfrmInsertToolStockMaintain f(NegativeFlag, QApplication::activeWindow());
                              if (f.exec() != QDialog::Accepted)
                                  return QVariant();
                              const TNewTool& t = f.Tool;
                              return QVariantMap{{QStringLiteral("WareID"), t.WareID},     {QStringLiteral("ClientID"), t.ClientID},
                                                 {QStringLiteral("StaffID"), t.StaffID},   {QStringLiteral("BuyDate"), t.BuyDate},
                                                 {QStringLiteral("ProduceDate"), t.ProduceDate},
                                                 {QStringLiteral("BlockNumber"), t.BlockNumber},
                                                 {QStringLiteral("Memo"), t.Memo},         {QStringLiteral("Quantity"), t.Quantity},
                                                 {QStringLiteral("ReferQuantity"), t.ReferQuantity}};
                          }).toMap();
    if (m.isEmpty())
        return false;
    Tool.WareID = m.value(QStringLiteral("WareID")).toString();
    Tool.ClientID = m.value(QStringLiteral("ClientID")).toString();
    Tool.StaffID = m.value(QStringLiteral("StaffID")).toString();
    // today() stands in when the map has no such key. A date box the user emptied arrives as an
    // empty text and stays empty.
    Tool.BuyDate = m.value(QStringLiteral("BuyDate"), today()).toString();
    Tool.ProduceDate = m.value(QStringLiteral("ProduceDate"), today()).toString();
    Tool.BlockNumber = m.value(QStringLiteral("BlockNumber")).toString();
    Tool.Memo = m.value(QStringLiteral("Memo")).toString();
    Tool.Quantity = RoundToKind(1, m.value(QStringLiteral("Quantity")).toDouble());
    Tool.ReferQuantity = RoundToKind(1, m.value(QStringLiteral("ReferQuantity")).toDouble());
    return true;
}

// ---------------------------------------------------------------- the scrap/lose dialog

TfrmToolStockUselessAndLose::TfrmToolStockUselessAndLose(const QString& ClientName, const QString& WareName, int AOperation,
                                                         double ARowQuantity, QWidget* Parent)
    : TfrmBaseForm(Parent), Operation(AOperation), RowQuantity(ARowQuantity)
{
    // Operation gives the word for the title, the date and the quantity, so one dialog serves both
    // scrapping and losing. Client and ware are there to be read: they are disabled and get no
    // event filter.
    setObjectName(QStringLiteral("frmToolStockUselessAndLose"));
    const QString word = toolstock::OperationWord(Operation);
    SetCaption(QStringLiteral("工具") + word);
    Edit1 = stockdlg::PlacedEdit(this, "Edit1", QStringLiteral("往来单位："), 16, nullptr, 1);
    Edit2 = stockdlg::PlacedEdit(this, "Edit2", QStringLiteral("商品全名："), 44, nullptr, 2);
    Edit3 = stockdlg::PlacedEdit(this, "Edit3", QStringLiteral("责 任 人："), 72, nullptr, 3);
    Edit9 = stockdlg::PlacedEdit(this, "Edit9", word + QStringLiteral("日期："), 100, &Label8, 4);
    Edit6 = stockdlg::PlacedEdit(this, "Edit6", word + QStringLiteral("数量："), 128, &Label6, 5);
    Edit8 = stockdlg::PlacedEdit(this, "Edit8", QStringLiteral("备注信息："), 156, nullptr, 6);
    Edit1->setText(ClientName);
    Edit2->setText(WareName);
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    Edit3Button = stockdlg::PickButton(this, Edit3, "Edit3Button");
    stockdlg::OkCancelButtons(this, 196, &btnOK, &btnCancel);
    setFixedSize(386, 235);
    Edit9->setText(today());
    for (QLineEdit* e : {Edit3, Edit9, Edit6, Edit8})
        e->installEventFilter(this);
    connect(Edit3Button, &QToolButton::clicked, this, [this] { PickStaff(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmToolStockUselessAndLose::PickStaff()
{
    if (stockdlg::Pick(QLatin1Char('E'), Taken.StaffID, Edit3))
        Edit9->setFocus();
}

bool TfrmToolStockUselessAndLose::eventFilter(QObject* o, QEvent* e)
{
    if (stockdlg::EnterKey(o, e, [this](QObject* edit) {
            if (edit == Edit3)
                PickStaff();
        }))
        return true;
    return TfrmBaseForm::eventFilter(o, e);
}

void TfrmToolStockUselessAndLose::btnOKClick()
{
    Taken.Quantity = RoundToKind(1, StrToFloatDef0(Edit6->text()));
    // RowQuantity comes in already rounded by ScrapOrLoseTool, and the entry is rounded the same
    // way, so taking the whole row compares equal figures.
    const toolstock::Check c = toolstock::CheckScrapLose(Operation, Taken.StaffID, Taken.Quantity, RowQuantity);
    if (!c.ok()) {
        showError(c.Message);
        (c.Where == toolstock::Focus::Staff ? Edit3 : Edit6)->setFocus();
        return;
    }
    Taken.Date = Edit9->text().trimmed();
    Taken.Memo = Edit8->text();
    accept();
}

// Works as ShowNewToolDialog does: the answer travels as a map, an empty map is a cancel, and
// Taken is written on success alone.
bool ShowToolScrapLoseDialog(const QString& ClientName, const QString& WareName, int Operation, double RowQuantity, TToolTaken& Taken)
{
    seam::ModalRequest req{QStringLiteral("ToolScrapLoseDialog"), QStringLiteral("工具") + toolstock::OperationWord(Operation),
                           ClientName + QLatin1Char('|') + WareName, QString(), QString(), {}};
    const QVariantMap m = seam::askModal(req, [&]() -> QVariant {
                              TfrmToolStockUselessAndLose f(ClientName, WareName, Operation, RowQuantity, QApplication::activeWindow());
                              if (f.exec() != QDialog::Accepted)
                                  return QVariant();
                              return QVariantMap{{QStringLiteral("StaffID"), f.Taken.StaffID}, {QStringLiteral("Date"), f.Taken.Date},
                                                 {QStringLiteral("Memo"), f.Taken.Memo}, {QStringLiteral("Quantity"), f.Taken.Quantity}};
                          }).toMap();
    if (m.isEmpty())
        return false;
    Taken.StaffID = m.value(QStringLiteral("StaffID")).toString();
    Taken.Date = m.value(QStringLiteral("Date"), today()).toString();
    Taken.Memo = m.value(QStringLiteral("Memo")).toString();
    Taken.Quantity = RoundToKind(1, m.value(QStringLiteral("Quantity")).toDouble());
    return true;
}

// ---------------------------------------------------------------- the form

TfrmQueryToolStockMaintain::TfrmQueryToolStockMaintain()
{
    setObjectName(QStringLiteral("frmQueryToolStockMaintain"));
    FormTitle = QStringLiteral("工具库维护");
    QueryOptions = qoLoadOnShow;
    TreeMode = false;
    ColumnCount = cColumns;
    const char* caps[cColumns] = {"序号", "单位名称", "商品名称", "商品编号", "生产日期", "批号", "库存类型", "参考数量", "数量"};
    // Caption and field name are the same text, because the list's fields carry Chinese names.
    // Column 0 has no field: its number is counted when the rows are copied.
    for (int i = 0; i < cColumns; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(caps[i]);
        ColFieldNames[size_t(i)] = i == 0 ? QString() : QString::fromUtf8(caps[i]);
        ColDataTypes[size_t(i)] = i == cRefer || i == cQuantity ? dpQuantity : dpString;
    }
    // Without reference quantities in use the column is a system one, hidden.
    ColHidden[cRefer] = !GetSysConfig(24);
    tbUseless = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbUseless"), QStringLiteral("报废")));
    tbLose = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbLose"), QStringLiteral("丢失")));
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbDel->ShowAs(QStringLiteral("删除"));
    tbRefresh->setVisible(true);
    tbDetail->setVisible(false);
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddToolClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelToolClick(); });
    // 3 is scrapping and 4 is losing. The number chooses the word and the button and goes into the
    // journal as the operation, where adding is 1 and deleting is 2.
    connect(tbUseless, &QAction::triggered, this, [this] { ScrapOrLoseTool(3); });
    connect(tbLose, &QAction::triggered, this, [this] { ScrapOrLoseTool(4); });
    // Editing opens once the books are opened.
    const bool editable = !IsBeforeOpening();
    for (TTBItem* it : {tbAdd, tbDel, tbUseless, tbLose})
        it->setEnabled(editable);
    // Called before the connection below is made, so setting up the company box posts no refresh
    // through it.
    LoadCompanyList(::GetCompanyID());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] { PostRefresh(); });
}

// The GetCompanyID that fills its argument gives the form's company. The global ::GetCompanyID()
// gives the operator's own one; the guards compare the two, so they must not be swapped.
QString TfrmQueryToolStockMaintain::CompanyFilter() const
{
    QString id;
    GetCompanyID(id);
    return id;
}

void TfrmQueryToolStockMaintain::ResetGrid()
{
    TfrmBaseQueryForm::ResetGrid();
    // The number column is the list's 序号, which the delete and scrap steps read.
    ColCaptions[cNo] = QStringLiteral("序号");
    MainGrid->GridCols()->Items(0)->SetCaption(ColCaptions[cNo]);
    MainGrid->SetCells(0, 0, ColCaptions[cNo]);
    // Names and dates shown whole.
    const QFontMetrics fm(MainGrid->font());
    // Columns are widened, not narrowed: the sample's width plus 12 counts when it exceeds the
    // present width. A column the grid does not show has a negative position and is passed over.
    for (auto [col, sample] : {std::pair<int, const char*>{cClient, "某某五金有限公司"}, {cWare, "某某五金工具名称"},
                               {cProduceDate, "2026-12-31"}, {cBlock, "B0000001"}, {cCode, "BS000001"}}) {
        const int pos = MainGrid->IndexOfColID(col);
        if (pos >= 0)
            MainGrid->SetColWidths(pos, std::max(MainGrid->ColWidths(pos), fm.horizontalAdvance(QString::fromUtf8(sample)) + 12));
    }
}

// Asks the server for the company's tools and, on success, leaves QueryDataSet open for
// CopyToolRows. A failed call and the code -100 are reported here.
bool TfrmQueryToolStockMaintain::LoadToolList()
{
    // Puts the normal cursor back on every way out, the early returns included.
    struct Hourglass
    {
        Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Hourglass() { QApplication::restoreOverrideCursor(); }
    } hourglass;
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Close();
    int result = -9;
    if (!DataModule1->TryCall(disp::QueryToolStock, GetOperatorID(), CompanyFilter(), kTools, Var(result))) {
        showNetError();
        return false;
    }
    if (result == -100) {
        showError(QStringLiteral("参数类型不正确。"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Copies the open data set into GridTemp and closes it; from then on the form works on the copies.
// Without an open data set it returns false and the earlier rows stay.
bool TfrmQueryToolStockMaintain::CopyToolRows()
{
    if (!QueryDataSet->Active())
        return false;
    // The position in this table is the index in a TToolRow. Places 1 to 8 are the shown columns;
    // from BID on come values kept beside them, of which B_ID and P_ID go into the server calls.
    static const char* const fields[tColumns] = {"",     "单位名称", "商品名称", "商品编号", "生产日期", "批号", "库存类型", "参考数量",
                                                 "数量", "BID",      "PID",      "RID",      "B_ID",     "P_ID", "R_ID",     "negative"};
    const int n = QueryDataSet->RecordCount();
    // Row 0 holds the headings, so the tools start at 1. The size comes from RecordCount(), and
    // the walk below must not meet more records than that.
    GridTemp.assign(size_t(n) + 1, TToolRow{});
    for (int c = 1; c <= cQuantity; ++c)
        GridTemp[0][size_t(c)] = QString::fromUtf8(fields[c]);
    RowMap.assign(size_t(n) + 1, 0);
    // Each field looked up once; a data set's fields stay while it is open.
    std::array<TField*, tColumns> field{};
    // A field that is not in the data set gives a null pointer, and its cells stay empty.
    for (int c = 1; c < tColumns; ++c)
        field[size_t(c)] = QueryDataSet->FindField(QString::fromUtf8(fields[c]));
    int i = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        TToolRow& r = GridTemp[size_t(++i)];
        // For the first tool this is the heading row, which is why sharing begins with the second.
        // PID can share the code's text because cCode comes earlier in the loop.
        const TToolRow& above = GridTemp[size_t(i - 1)];
        r[0] = WholeText(i);
        for (int c = 1; c < tColumns; ++c)
            // A null cell reads as empty: each cell is decoded once, and a value repeating from
            // the row above (the stock type, a client's name, a date) is that row's text shared.
            // PID is the ware's code again: the code's text, shared.
            if (const TField* f = field[size_t(c)])
                r[size_t(c)] = c == tPID ? f->AsStringLike(r[cCode]) : i > 1 ? f->AsStringLike(above[size_t(c)]) : f->AsString();
        RowMap[size_t(i)] = i;
    }
    ToolRowCount = i;
    QueryDataSet->Close();
    return true;
}

// Draws the copied rows without asking the server. No step between BeginUpdate and EndUpdate may
// return early, or the two calls would no longer pair.
void TfrmQueryToolStockMaintain::FillToolGrid()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    MainGrid->SetCellByColID(cNo, 0, QStringLiteral("序号"));
    for (int c = 1; c <= cQuantity; ++c)
        MainGrid->SetCellByColID(c, 0, GridTemp.empty() ? ColCaptions[size_t(c)] : GridTemp[0][size_t(c)]);
    // At least 28, otherwise three more than there are tools: 10 tools give 28, 40 give 43. The
    // rows after the list stay blank, and CurrentToolRow refuses them.
    MainGrid->SetRowCount(std::max(28, ToolRowCount + 3));
    // A column's id is not its place in the grid. The places are looked up once for all rows, and
    // a column that is not shown has a negative one.
    std::array<int, cColumns> pos{};
    for (int c = 0; c < cColumns; ++c)
        pos[size_t(c)] = MainGrid->IndexOfColID(c);
    // One past the furthest place: columns at 0 to 8 give 9.
    const int width = *std::max_element(pos.begin(), pos.end()) + 1;
    // A quantity as one of the last few shown is shown as that one was: a list's quantities
    // repeat a handful of values.
    constexpr int kKept = 8;
    struct Shown
    {
        QString figure, text;
    };
    // One ring for each column: shown[0] for the reference quantity, shown[1] for the quantity.
    // kept counts the filled slots and next is the slot to write. Eight different figures fill
    // slots 0 to 7 and bring next back to 0, so a ninth replaces the oldest.
    std::array<Shown, kKept> shown[2];
    int kept[2] = {0, 0}, next[2] = {0, 0};
    for (int k = 1; k <= ToolRowCount; ++k) {
        // When the second of three tools was deleted, the former third still carries 3 and becomes
        // 2 here. The number must match k, because CurrentToolRow finds the row by it.
        TToolRow& r = GridTemp[size_t(RowMap[size_t(k)])];
        // A refill after the load keeps the numbers the load gave.
        if (!IsWholeText(r[0], k))
            r[0] = WholeText(k);
        // The emptied rows take their texts whole, in column order.
        std::vector<QString> texts(size_t(std::max(width, 0)));
        for (int c = 0; c < cColumns; ++c) {
            if (pos[size_t(c)] < 0)
                continue;
            QString& to = texts[size_t(pos[size_t(c)])];
            if (c == cRefer || c == cQuantity) {
                const int f = c == cRefer ? 0 : 1;
                const QString& figure = r[size_t(c)];
                int at = 0;
                while (at < kept[f] && shown[f][size_t(at)].figure != figure)
                    ++at;
                if (at == kept[f]) {
                    at = next[f];
                    next[f] = (next[f] + 1) % kKept;
                    kept[f] = std::min(kept[f] + 1, kKept);
                    shown[f][size_t(at)] = {figure, RoundToKindStr(1, StrToFloatDef0(figure))};
                }
                to = shown[f][size_t(at)].text;
            } else {
                to = r[size_t(c)];
            }
        }
        MainGrid->SetRowTexts(k, std::move(texts));
    }
    MainGrid->EndUpdate();
}

// The order matters: the load opens the data set that the copy reads and closes, and a failed load
// skips the copy.
bool TfrmQueryToolStockMaintain::LoadData() { return LoadToolList() && CopyToolRows(); }

bool TfrmQueryToolStockMaintain::FillGrid()
{
    FillToolGrid();
    return true;
}

// A failed load leaves both the grid and GridTemp as they were, so the shown numbers still lead to
// the right rows.
void TfrmQueryToolStockMaintain::ReloadToolList()
{
    if (!LoadData())
        return;
    FillToolGrid();
    MainGrid->setFocus();
}

QString TfrmQueryToolStockMaintain::ReadToolNegativeFlag() { return stockdlg::StockTypeNegativeFlag(CompanyFilter(), kTools); }

// Asked before a dialog or question opens, so that no one answers it for nothing.
// changeWithJournal tests the company again before it sends.
bool TfrmQueryToolStockMaintain::CompanyGuard()
{
    if (toolstock::MayChangeCompany(GetOperatorID(), CompanyFilter(), ::GetCompanyID()))
        return true;
    showNote(QString::fromUtf8(toolstock::kOtherCompany));
    return false;
}

// Gives the GridTemp index of the selected tool, or -1. The number in the first column decides,
// not the place in the grid. A blank row, a text that is no whole number and a number outside the
// list all give -1.
int TfrmQueryToolStockMaintain::CurrentToolRow() const
{
    const int r = MainGrid->Row();
    if (r < 1 || r > ToolRowCount)
        return -1;
    bool ok = false;
    const int n = MainGrid->GetCellByColID(cNo, r).trimmed().toInt(&ok);
    if (!ok || n < 1 || n > ToolRowCount)
        return -1;
    return RowMap[size_t(n)];
}

// Runs Change, then writes its journal entry, and returns an empty text on success or else the
// reason to show. A negative code from Change is a refusal: Refusal turns it into text and the
// journal is not sent. Quantity and Refer carry the sign of the movement, as entered for an
// addition and negated for what leaves the stock.
QString TfrmQueryToolStockMaintain::changeWithJournal(const std::function<int()>& Change, const std::function<QString(int)>& Refusal,
                                                      int Operation, const QString& Date, const QString& Ware, const QString& Staff,
                                                      double Quantity, double Refer, const QString& Block, const QString& Produce,
                                                      const QString& Memo, const QString& Company)
{
    // The one server-call guard for every operator: changes act on the own company only.
    if (!toolstock::MaySendForCompany(CompanyFilter(), ::GetCompanyID()))
        return QString::fromUtf8(toolstock::kOtherCompany);
    QString refusal;
    // Both calls belong to one group, and a false from inside gives it up, so a change whose
    // journal entry fails is not to be kept.
    const bool kept = RunInSaveGroup([&] {
        const int r = Change();
        if (r < 0) {
            refusal = Refusal(r);
            return false;
        }
        int journal = -9;
        const QString e;
        if (!DataModule1->TryCall(disp::SaveToolStock, GetOperatorID(), Company, Operation, Date, Ware, Staff, Quantity, Refer, Block,
                                  Produce, e, e, e, Memo, kTools, Var(journal))) {
            refusal = QString::fromUtf8(toolstock::kNetError);
            return false;
        }
        if (journal < 0) {
            refusal = journal == -101 ? QStringLiteral("尚在期初，开账前不能删除。") : QStringLiteral("保存数据失败，请检查网络是否正确连接。");
            return false;
        }
        return true;
    });
    // The group can fail without either step having given a reason. An empty return would then
    // read as success.
    if (!kept && refusal.isEmpty())
        refusal = QString::fromUtf8(toolstock::kNetError);
    return kept ? QString() : refusal;
}

namespace {
// A refusal's message with its title: the opening-phase and other-company notes are notes, the
// rest errors.
void showRefusal(const QString& Text)
{
    // The title is chosen by the text itself, so a message about the opening phase must keep its
    // first words to be shown as a note.
    if (Text.startsWith(QStringLiteral("尚在期初")) || Text == QString::fromUtf8(toolstock::kOtherCompany))
        showNote(Text);
    else
        showError(Text);
}
} // namespace

void TfrmQueryToolStockMaintain::tbAddToolClick()
{
    tbAddClick();
    // Tested after tbAddClick(), so the button counts as that call left it.
    if (!tbAdd->isEnabled() || !CompanyGuard())
        return;
    const QString flag = ReadToolNegativeFlag();
    TNewTool t;
    if (!ShowNewToolDialog(flag, t))
        return;
    // Taken once, so that the tool and its journal entry name the same company.
    const QString company = CompanyFilter();
    const QString e;
    const QString refused = changeWithJournal(
        [&] {
            // The -10000 below is this form's own code for a call that failed. Being negative it
            // counts as a refusal, and the second lambda uses it to tell a network error from the
            // server's codes.
            int result = -9;
            if (!DataModule1->TryCall(disp::AddToolStock, GetOperatorID(), company, t.WareID, t.ClientID, t.Quantity, t.ReferQuantity,
                                      t.BlockNumber, t.ProduceDate, e, e, e, kTools, Var(result)))
                return -10000;
            return result;
        },
        [](int r) { return r == -10000 ? QString::fromUtf8(toolstock::kNetError) : toolstock::AddRefusal(r); }, 1, t.BuyDate, t.WareID,
        t.StaffID, t.Quantity, t.ReferQuantity, t.BlockNumber, t.ProduceDate, t.Memo, company);
    if (!refused.isEmpty()) {
        showRefusal(refused);
        return;
    }
    ReloadToolList();
}

// Deletes the selected tool after a question. The journal gets the whole row as a movement out,
// under the operator because no dialog asks for a staff member: a row of 5 is entered as -5.
void TfrmQueryToolStockMaintain::tbDelToolClick()
{
    tbDelClick();
    if (!tbDel->isEnabled() || !CompanyGuard())
        return;
    const int row = CurrentToolRow();
    if (row < 0)
        return;
    // A reference into GridTemp, good only until the erase below.
    const TToolRow& r = GridTemp[size_t(row)];
    if (ShowMsg(QStringLiteral("删除商品"), QStringLiteral("确定要删除该商品吗？(") + r[cClient] + QLatin1Char(')'),
                QStringLiteral("myokcancel"), QString(), QStringLiteral("warning"))
        != QLatin1String("myok"))
        return;
    const double q = RoundToKind(1, StrToFloatDef0(r[cQuantity])), ref = RoundToKind(1, StrToFloatDef0(r[cRefer]));
    const QString company = CompanyFilter();
    const QString e;
    const QString refused = changeWithJournal(
        [&] {
            int result = -9;
            // Client, ware, stock type, production date and batch together name the row to the
            // server, so they are sent as they were loaded.
            if (!DataModule1->TryCall(disp::DeleteToolStock, GetOperatorID(), company, r[tB_ID], r[tP_ID], kTools, r[cProduceDate], e, e, e,
                                      r[cBlock], Var(result)))
                return -10000;
            return result;
        },
        [](int code) {
            return code == -10000 ? QString::fromUtf8(toolstock::kNetError)
                   : code == -101 ? QStringLiteral("尚在期初，开账前不能删除。")
                                  : QStringLiteral("保存数据失败，请检查网络是否正确连接。");
        },
        2, today(), r[tP_ID], GetOperatorID(), -q, -ref, r[cBlock], r[cProduceDate], QString(), ::GetCompanyID());
    if (!refused.isEmpty()) {
        showRefusal(refused);
        return;
    }
    // The row leaves the list here; the server is not asked again.
    GridTemp.erase(GridTemp.begin() + row);
    // Row 0 is the heading: 3 tools make 4 rows, and after the erase 3 rows make 2 tools. The rows
    // behind the deleted one moved up, so RowMap is built anew.
    ToolRowCount = int(GridTemp.size()) - 1;
    RowMap.assign(size_t(ToolRowCount) + 1, 0);
    for (int k = 1; k <= ToolRowCount; ++k)
        RowMap[size_t(k)] = k;
    FillToolGrid();
    MainGrid->setFocus();
}

// Takes a quantity out of the selected row as scrapped or lost. The server is sent what is left
// and the journal what was taken: 3 out of 10 sends 7 and enters -3.
void TfrmQueryToolStockMaintain::ScrapOrLoseTool(int Operation)
{
    if (!(Operation == 3 ? tbUseless : tbLose)->isEnabled() || !CompanyGuard())
        return;
    const QString word = toolstock::OperationWord(Operation);
    const int viewRow = MainGrid->Row();
    // A blank row gets a message here; CurrentToolRow alone would end the click without a word.
    if (viewRow < 1 || MainGrid->GetCellByColID(cNo, viewRow).trimmed().isEmpty()) {
        showError(QStringLiteral("请选择要") + word + QStringLiteral("的商品数据!"));
        return;
    }
    const int row = CurrentToolRow();
    if (row < 0)
        return;
    // A copy, so a reload of the list while the dialog is open cannot change the row being worked
    // on.
    const TToolRow r = GridTemp[size_t(row)];
    const double q = RoundToKind(1, StrToFloatDef0(r[cQuantity])), ref = RoundToKind(1, StrToFloatDef0(r[cRefer]));
    TToolTaken taken;
    if (!ShowToolScrapLoseDialog(r[cClient], r[cWare], Operation, q, taken))
        return;
    // The journal takes the part of the reference quantity that goes with the part taken.
    const double refTaken = RoundToKind(1, toolstock::TakenReference(ref, q, taken.Quantity));
    const QString company = CompanyFilter();
    const QString e;
    const QString refused = changeWithJournal(
        [&] {
            int result = -9;
            if (!DataModule1->TryCall(disp::UpdateToolStockQuantity, GetOperatorID(), company, r[tB_ID], r[tP_ID], kTools, r[cProduceDate],
                                      e, e, e, r[cBlock], RoundToKind(1, q - taken.Quantity), Var(result)))
                return -10000;
            return result;
        },
        [](int code) {
            return code == -10000 ? QString::fromUtf8(toolstock::kNetError)
                   : code == -101 ? QStringLiteral("尚在期初，开账前不能操作。")
                                  : QStringLiteral("保存数据失败，请检查网络是否正确连接。");
        },
        Operation, taken.Date, r[tP_ID], taken.StaffID, -taken.Quantity, -refTaken, r[cBlock], r[cProduceDate], taken.Memo,
        ::GetCompanyID());
    if (!refused.isEmpty()) {
        showRefusal(refused);
        return;
    }
    // Read again from the server, so the grid shows the quantity stored there.
    ReloadToolList();
}

void ShowToolStockMaintain(int RightModule)
{
    // The form deletes itself on closing, so it must be made with new and the pointer must not be
    // kept.
    auto* f = new TfrmQueryToolStockMaintain;
    f->RightModule = RightModule;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightModule, QString(), QString(), QString());
}
