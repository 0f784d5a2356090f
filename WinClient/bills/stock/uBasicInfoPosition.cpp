/*
 * Edits one storage position, lets the user pick its cell on a store's shelf grid, and lists the
 * wares lying at a cell. The editor holds the store id and the cell, with X as column and Y as
 * row, and 0,0 meaning no cell; both travel to the server in its save call. Its cell field opens
 * the picker through ShowPositionCapacitySet, which writes the coordinates back only after an
 * accepted choice. The picker must load a store's grid before it can take a selection. The ware
 * list stands apart: it is filled from its own query and needs its store and cell set before
 * loading.
 */
#include "uBasicInfoPosition.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBasicInfoRules.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uSelectDialogs.h"
#include "uMathPublic.h"
#include "uPositionData.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShelfCellGrid.h"
#include "uShelfCellRules.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown in place of a looked-up name wherever the store id is "00000".
const QString kAllStores = QStringLiteral("全部仓库");

using positiondata::Connected;
const auto fieldText = positiondata::Text;
const auto fieldInt = positiondata::Number;

} // namespace

// ================================================================== the editor

TfrmBasicInfoPosition::TfrmBasicInfoPosition(QWidget* Parent) : TfrmBasicInfoFieldsEdit(QLatin1Char('O'), Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoPosition"));
    setWindowTitle(QStringLiteral("基本信息--") + PosName + QStringLiteral("录入框"));
    AddField("edtLongName", PosName + QStringLiteral("全名"), "LongName", 66);
    AddField("edtCodeName", PosName + QStringLiteral("编号"), "CodeName", 26);
    AddField("edtShortName", PosName + QStringLiteral("简称"), "ShortName", 30);
    // The cast is unchecked, so FieldsBox must carry a QFormLayout. Rows appear in the order they
    // are added, which is why the store and cell rows are built between the AddField calls.
    auto* form = static_cast<QFormLayout*>(FieldsBox->layout());
    edtStock = new TPickEdit(FieldsBox);
    edtStock->setObjectName(QStringLiteral("edtStock"));
    edtStock->OnPick = [this] { ChooseStore(QString()); };
    edtStock->setMaxLength(30);
    form->addRow(QStringLiteral("所属仓库"), edtStock);
    // Enter uses the typed text as the filter for the store selection. Qt emits returnPressed
    // before editingFinished, so a store picked here has already set StockName when the handler
    // below rewrites the text.
    connect(edtStock, &QLineEdit::returnPressed, this, [this] { ChooseStore(edtStock->text().trimmed()); });
    // Free text is not a store. Emptying the field drops the store, while anything else typed is
    // put back to the name of the last pick, so the text shown keeps in step with StockID.
    connect(edtStock, &QLineEdit::editingFinished, this, [this] {
        if (edtStock->text().trimmed().isEmpty()) {
            StockID.clear();
            StockName.clear();
        } else {
            edtStock->setText(StockName);
        }
    });
    AddField("EditBopomofo", QStringLiteral("拼音编码"), "Bopomofo", 30);
    edtCapacity = new TPickEdit(FieldsBox);
    edtCapacity->setObjectName(QStringLiteral("edtCapacity"));
    edtCapacity->OnPick = [this] { ChooseCell(); };
    // The cell can only come from the picker, because the shown caption is built from CapacityX
    // and CapacityY and is not parsed back.
    edtCapacity->setReadOnly(true);
    form->addRow(PosName + QStringLiteral("位置"), edtCapacity);
    EditMemo = AddField("EditMemo", QStringLiteral("备　注"), "Memo", 256);
    resize(380, 330);
    FormCreate();
}

// Returns false when the window should not be run. A fresh record is set up here by hand; changes,
// views and copies go through the base's Prepare, which gets the whole call.
bool TfrmBasicInfoPosition::PreparePosition(TBasicEditorCall& Call)
{
    // A copy takes the short name along, except in copy mode 1.
    CopyShortName = Call.CopyFlag != 1;
    if (Call.Mode == QLatin1Char('A') && Call.CopyFlag == 0) {
        // A fresh record under the given one's class: nothing to load.
        Mode = Call.Mode;
        CopyFlag = 0;
        IndexID = Call.ListPos;
        ID = Call.RecordID;
        // Ids grow by five characters per level, so cutting the last five gives the parent:
        // "0000100002" becomes "00001". An id of five characters or fewer sits at the top and gets
        // the root "00000".
        ParentID = ID.size() <= 5 ? QStringLiteral("00000") : ID.left(ID.size() - 5);
        Refresh = Call.Refresh;
        // CallSave passes SaveMode on to the server; the batch generator also sends 0 there for
        // its new positions.
        SaveMode = 0;
        return true;
    }
    return Prepare(Call);
}

// Takes over the fields that AddField does not cover: the store with its name, and the cell.
void TfrmBasicInfoPosition::FillExtra(TClientDataSet* Record)
{
    StockID = fieldText(Record, "StockID");
    StockName = StockID == QLatin1String("00000") ? kAllStores : fieldText(Record, "StockName");
    edtStock->setText(StockName);
    // A copy is saved as a new record under 'A', and two positions may not share a cell, so it
    // starts at 0,0 with an empty cell field. Other modes take the stored cell.
    if (Mode != QLatin1Char('A')) {
        CapacityX = fieldInt(Record, "CapacityX");
        CapacityY = fieldInt(Record, "CapacityY");
    }
    showCell();
}

// Disables the pick actions of both fields as well as typing in the store field. Enter in the
// store field is still wired to ChooseStore, which is why ChooseStore and ChooseCell test for mode
// 'R' themselves.
void TfrmBasicInfoPosition::LockExtra()
{
    edtStock->setReadOnly(true);
    for (QAction* a : edtStock->actions() + edtCapacity->actions())
        a->setEnabled(false);
}

// Call this after each change of CapacityX or CapacityY, as the field does not follow them by
// itself. Unless both are above 0 there is no cell and the text is empty.
void TfrmBasicInfoPosition::showCell()
{
    edtCapacity->setText(CapacityX > 0 && CapacityY > 0 ? shelf::SetupLabelCaption(CapacityX, CapacityY) : QString());
}

// Filter narrows the selection list; the pick button passes an empty one, Enter passes the typed
// text. A cancelled or empty selection leaves the store and the cell as they were.
void TfrmBasicInfoPosition::ChooseStore(const QString& Filter)
{
    if (Mode == QLatin1Char('R'))
        return;
    TBaseArray picked;
    if (!SelectBasic(QLatin1Char('K'), QLatin1Char('2'), Filter, QStringLiteral("00000"), QString(), 0, 0x11, picked) || picked.empty())
        return;
    const QString id = picked.front().SelfID;
    // Picking the same store again keeps the cell. Compare before StockID is overwritten below, or
    // the change would go unnoticed.
    if (id != StockID) {
        // The cell belonged to the other store's grid.
        CapacityX = CapacityY = 0;
        showCell();
    }
    StockID = id;
    StockName = id == QLatin1String("00000") ? kAllStores : picked.front().LongName;
    edtStock->setText(StockName);
}

// Opens the cell picker for the chosen store. "00000" stands for all stores and has no single grid
// to show, so it is turned away like an empty id.
void TfrmBasicInfoPosition::ChooseCell()
{
    if (Mode == QLatin1Char('R'))
        return;
    if (StockID.isEmpty() || StockID == QLatin1String("00000")) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请先选择所属仓库！"), QStringLiteral("myok"));
        edtStock->setFocus();
        return;
    }
    // The picker works on copies, so a cancelled choice leaves the editor's own coordinates alone.
    int x = CapacityX, y = CapacityY;
    // A changed record passes its own id so that its present cell is not marked as taken by
    // itself. A new one or a copy passes an empty id, because the cell of the record copied from
    // must stay taken.
    if (ShowPositionCapacitySet(StockID, Mode == QLatin1Char('M') || Mode == QLatin1Char('R') ? ID : QString(), x, y)) {
        CapacityX = x;
        CapacityY = y;
        showCell();
    }
}

// Runs the checks that need no server: the first that fails shows its message, puts the focus on
// the field and returns false. A store is demanded only when PosMode is 0.
bool TfrmBasicInfoPosition::CheckBeforeSave()
{
    if (PosMode == 0 && StockID.isEmpty()) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("所属仓库不能为空!"), QStringLiteral("myok"));
        edtStock->setFocus();
        return false;
    }
    // This name reads as "all positions", so a single position may not carry it. The text is
    // trimmed first, so spaces around it do not get it through.
    if (FullEdit->text().trimmed() == QStringLiteral("全部货位")) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("全名不能为全部货位!"), QStringLiteral("myok"));
        FullEdit->setFocus();
        return false;
    }
    return true;
}

// Turns a negative save result into the message for the user. Code -4 covers both a repeated
// record and an occupied cell, so with a cell set the text names both causes; without one the
// usual text for the record kind applies, then the general text for the code.
QString TfrmBasicInfoPosition::RefusalText(int Code) const
{
    if (Code == -4 && (CapacityX > 0 || CapacityY > 0))
        return QStringLiteral("数据库中已经有相同的记录，或") + PosName + QStringLiteral("位置已被其他") + PosName + QStringLiteral("占用！");
    const QString text = recordedit::SaveResultText(Kind, Code);
    return text.isEmpty() ? ResultCodeMessage(Code) : text;
}

// The return value is that of TryCall itself; the server's verdict comes back separately in
// Result, and the id of a new record in NewId. Argument order must match the procedure: the batch
// generator sends the same sixteen arguments by position, with NewId at index 14 and Result at 15.
bool TfrmBasicInfoPosition::CallSave(int& Result, QString& NewId)
{
    auto t = [this](const char* f) { return Edit(QLatin1String(f))->text(); };
    return DataModule1->TryCall(disp::SavePosition, GetOperatorID(), GetCompanyID(), SaveMode, recordedit::SaveTarget(Mode, ID, ParentID),
                                QStringLiteral("AAAAADI"), t("LongName"), t("ShortName"), t("CodeName"), t("Memo"), t("Bopomofo"),
                                IndexID, StockID, CapacityX, CapacityY, Var(NewId), Var(Result));
}

// Gives the values the list's row needs after a save. Part 0 holds texts and part 1 numbers; only
// the store and the memo are answered here, the rest by the base.
bool TfrmBasicInfoPosition::RowValue(int Part, int Col, QString& Text) const
{
    if (Part == 0 && Col == 5) {
        Text = edtStock->text();
        return true;
    }
    if (Part == 0 && Col == 6) {
        Text = EditMemo->text();
        return true;
    }
    return TfrmBasicInfoFieldsEdit::RowValue(Part, Col, Text);
}

// GetField(false, 5, ...) becomes RowValue(0, 5, ...) and yields the store's name; a numeric
// request goes to part 1.
bool TfrmBasicInfoPosition::GetField(bool Numeric, int Index, QString& Value) const
{
    return RowValue(Numeric ? 1 : 0, Index, Value);
}

// Escape in the full-name field offers to save before leaving; in any other field it takes the
// base's way. A read-only window closes without the question.
void TfrmBasicInfoPosition::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && focusWidget() == FullEdit) {
        e->accept();
        if (Mode == QLatin1Char('R')) {
            reject();
            return;
        }
        if (AskYes(QStringLiteral("是否保存才编辑的基本信息？"), QStringLiteral("是：保存基本信息，继续录入。\n否：不保存基本信息，并退出。"),
                   QString(), QStringLiteral("Question"))) {
            // Saved has to be set before the window closes, since EditBasicPosition reports
            // success from it. If the save is refused the window stays open with the input kept.
            if (SaveRecord()) {
                Saved = true;
                accept();
            }
        } else {
            reject();
        }
        return;
    }
    TfrmBasicInfoFieldsEdit::keyPressEvent(e);
}

// Packs the single arguments into an editor call of kind 'O' and hands back the new id, for
// callers that do not build the call themselves.
bool ShowBasicInfoPosition(const QString& ID, int CopyMode, QChar Mode, const TRefreshRowProc& OnSaved, int ListIndex, QString& NewID)
{
    TBasicEditorCall call;
    call.RecordID = ID;
    call.CopyFlag = CopyMode;
    call.Kind = QLatin1Char('O');
    call.Mode = Mode;
    call.ListPos = ListIndex;
    call.Refresh = OnSaved;
    const bool ok = EditBasicPosition(call);
    NewID = call.NewID;
    return ok;
}

// Success is read from Saved and not from the result of exec, and the new id is emptied when
// nothing was saved.
bool EditBasicPosition(TBasicEditorCall& Call)
{
    TfrmBasicInfoPosition f;   // no parent: a window closed under the modal run must not free it
    if (!f.PreparePosition(Call))
        return false;
    f.exec();
    Call.NewID = f.Saved ? f.NewID : QString();
    return f.Saved;
}

// ================================================================== the cell picker

TfrmQueryPositionCapacitySet::TfrmQueryPositionCapacitySet(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmQueryPositionCapacitySet"));
    setWindowTitle(PosName + QStringLiteral("位置设置"));
    auto* root = new QVBoxLayout(this);
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    root->addWidget(lblHint);
    Grid = new TShelfCellGrid(this);
    root->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* none = new QPushButton(QStringLiteral("不放置"), this);
    none->setObjectName(QStringLiteral("btnNone"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(none);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    // OK and a double click on a cell share TakeSelected, so a taken cell is refused either way
    // and the window stays open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (TakeSelected())
            accept();
    });
    // "No cell" is an accepted answer of 0,0, unlike cancel, which leaves the caller's cell
    // unchanged.
    connect(none, &QPushButton::clicked, this, [this] {
        ChosenX = ChosenY = 0;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &TShelfCellGrid::cellDoubleClicked, this, [this](TShelfCell*, QWidget*) {
        if (TakeSelected())
            accept();
    });
    resize(560, 460);
    FormCreate();
}

// Reads the grid's size first, then the cells held by other positions, and selects the present
// cell last. X and Y are the position's current cell, or 0,0 for none.
bool TfrmQueryPositionCapacitySet::Load(const QString& StoreID, const QString& PositionID, int X, int Y)
{
    TClientDataSet ds(this, QStringLiteral("SQLDataSet"));
    ds.ProviderName = QStringLiteral("QueryProvider2");
    Connected(&ds);
    if (services::ExecSQLInto(&ds, QStringLiteral("select PositionHeight,PositionWidth,LongName from AAAAAEO where SelfID=")
                                       + services::Lit(StoreID))
            < 0
        || ds.IsEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("读取仓库的货架位置失败！"), QStringLiteral("myok"));
        return false;
    }
    // The three values are copied out now because the same dataset is reused for the second query.
    const int rows = fieldInt(&ds, "PositionHeight");
    const int columns = fieldInt(&ds, "PositionWidth");
    const QString store = fieldText(&ds, "LongName");
    if (rows <= 0 || columns <= 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("仓库") + store + QStringLiteral("还没有设置货架位置，请先在货位容量中设置！"),
                QStringLiteral("myok"));
        return false;
    }
    // Cells and the index map of an earlier load go together, as TakenBy is keyed by the place of
    // a cell in the grid.
    Grid->FreeCells();
    TakenBy.clear();
    Grid->AddCells(rows, columns, StoreID, TShelfCellGrid::TNaming::Setup);
    if (services::ExecSQLInto(&ds, QStringLiteral("select SelfID,LongName,CapacityX,CapacityY from AAAAADI where StockID=")
                                       + services::Lit(StoreID) + QStringLiteral(" and Deleted=0 and CapacityX>0 and CapacityY>0 and SelfID<>")
                                       + services::Lit(PositionID))
        >= 0) {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const int x = fieldInt(&ds, "CapacityX"), y = fieldInt(&ds, "CapacityY");
            // A position may hold a cell beyond the grid's present size. Without this skip the
            // index would hit a wrong cell: column 5 of row 1 in a grid of 4 columns gives 4,
            // which is the first cell of row 2.
            if (x > columns || y > rows)
                continue;
            // Cells count row by row from 0, while X and Y count from 1. With 4 columns, X=2 and
            // Y=3 give 2*4+1 = 9.
            const int index = (y - 1) * columns + (x - 1);
            TShelfCell* cell = Grid->Cells.at(index);
            cell->Taken = true;
            cell->setToolTip(cell->toolTip() + QLatin1Char(' ') + fieldText(&ds, "LongName"));
            TakenBy.insert(index, fieldText(&ds, "LongName"));
            Grid->Repaint(cell);
        }
    }
    // The present cell is selected only when it lies inside the grid; 0,0 or a cell outside leaves
    // the selection alone.
    if (X >= 1 && Y >= 1 && X <= columns && Y <= rows)
        Grid->Select((Y - 1) * columns + (X - 1));
    lblHint->setText(store + QStringLiteral("：") + QString::number(rows) + QStringLiteral("行 × ") + QString::number(columns)
                     + QStringLiteral("列；灰色的位置已被其他") + PosName + QStringLiteral("占用"));
    return true;
}

// Copies the selected cell into ChosenX and ChosenY and returns true; with no selection or a taken
// cell it shows why and leaves them untouched.
bool TfrmQueryPositionCapacitySet::TakeSelected()
{
    if (Grid->Selected < 0 || Grid->Selected >= Grid->Cells.size()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请先选择一个位置！"), QStringLiteral("myok"));
        return false;
    }
    if (TakenBy.contains(Grid->Selected)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("该位置已被") + PosName + TakenBy.value(Grid->Selected) + QStringLiteral("占用，请选择其他位置！"),
                QStringLiteral("myok"));
        return false;
    }
    const TShelfCell* c = Grid->Cells.at(Grid->Selected);
    ChosenX = c->Column;
    ChosenY = c->Row;
    return true;
}

// Returns false and leaves X and Y alone when the grid cannot be loaded or the picker is
// cancelled. Both cases give an empty QVariant, whose list does not have two entries, while "no
// cell" gives the list 0,0 and so counts as a choice.
bool ShowPositionCapacitySet(const QString& StoreID, const QString& PositionID, int& X, int& Y)
{
    seam::ModalRequest req{QStringLiteral("PositionCapacitySet"), PosName + QStringLiteral("位置设置"), StoreID, QString(), QString(),
                           {{QStringLiteral("x"), X}, {QStringLiteral("y"), Y}, {QStringLiteral("position"), PositionID}}};
    const QVariant v = seam::askModal(req, [&]() -> QVariant {
        TfrmQueryPositionCapacitySet f;
        if (!f.Load(StoreID, PositionID, X, Y) || f.exec() != QDialog::Accepted)
            return QVariant();
        return QVariant(QVariantList{f.ChosenX, f.ChosenY});
    });
    const QVariantList cell = v.toList();
    if (cell.size() != 2)
        return false;
    X = cell.at(0).toInt();
    Y = cell.at(1).toInt();
    return true;
}

// ================================================================== wares at a cell

TfrmQueryPositionWareDetail::TfrmQueryPositionWareDetail()
{
    setObjectName(QStringLiteral("frmQueryPositionWareDetail"));
    // The window frees itself on closing, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    QueryOptions = 0;
    FormTitle = PosName + QStringLiteral("商品明细");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    TreeView->setVisible(false);
    tbAllDetail = tbAll;
    tbAllDetail->ShowAs(QStringLiteral("全部明细"));
    tbExit->setVisible(true);
    // AllDetail stays on from here, so later company changes and refreshes also list the wares of
    // every position.
    connect(tbAllDetail, &QAction::triggered, this, [this] {
        AllDetail = true;
        LoadWares();
    });
    // Filling the company list can change the index too. Opened holds those changes back until the
    // columns exist and the first load is due.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            LoadWares();
    });
    resize(900, 520);
}

// The place of a caption is its column id, and LoadWares writes its texts in this same order, so
// both lists must change together. Types are set through IndexOfColID because a column's place in
// the grid need not equal its id.
void TfrmQueryPositionWareDetail::SetupColumns()
{
    const QStringList captions{QStringLiteral("行号"),      PosName + QStringLiteral("编号"), PosName + QStringLiteral("全名"),
                               QStringLiteral("商品编号"),  QStringLiteral("商品名称"),       QStringLiteral("商品数量"),
                               QStringLiteral("商品金额"),  PosName + QStringLiteral("位置"), QStringLiteral("所属仓库")};
    MainGrid->ClearData();
    MainGrid->InitColumns(int(captions.size()), {}, captions);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(5))->SetDataTypePro(dpQuantity);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(6))->SetDataTypePro(dpCurrency);
    MainGrid->SetDrawFooter(true);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Rebuilds the list from the server for the chosen company and, unless AllDetail is set, for the
// one store and cell.
void TfrmQueryPositionWareDetail::LoadWares()
{
    QString company;
    GetCompanyID(company);
    // Without a single company the pattern becomes "%%", which matches any id. A company such as
    // "00001" becomes "00001%" and so takes in longer ids that begin with it.
    if (company.isEmpty() || company == QLatin1String("00000"))
        company = QStringLiteral("%");
    Connected(QueryDataSet);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString sql = QStringLiteral(
                      "select ISNULL(P.CodeName,'') PositionCodeName, ISNULL(P.LongName,'') PositionLongName, ISNULL(W.LongName,'') "
                      "WareLongName, ISNULL(S.LongName,'') StockLongName, ISNULL(W.CodeName,'') WareCodeName, ISNULL(SW.Quantity,0) "
                      "Quantity, ISNULL(SW.SumTo,0) SumTo, ISNULL(P.CapacityX,0) CapacityX, ISNULL(P.CapacityY,0) CapacityY "
                      "from AAAAAEY SW join AAAAADI P on SW.PositionID=P.SelfID join AAAAAFT W on SW.WareID=W.SelfID "
                      "join AAAAAEO S on SW.StockID=S.SelfID where SW.CompanyID LIKE ")
        + services::Lit(company + QLatin1Char('%'));
    if (!AllDetail)
        sql += QStringLiteral(" and SW.StockID=") + services::Lit(StockID) + QStringLiteral(" and P.CapacityX=") + QString::number(CapacityX)
            + QStringLiteral(" and P.CapacityY=") + QString::number(CapacityY);
    if (services::ExecSQLInto(QueryDataSet, sql) == 0 || (QueryDataSet->Active() && !QueryDataSet->IsEmpty())) {
        MainGrid->ClearData();
        // Leaves two rows more than there are records, and at least 28 so that a short list still
        // fills the grid: 3 records give 28 rows, 40 give 42.
        MainGrid->SetRowCount(std::max(QueryDataSet->RecordCount() + 2, 28));
        int n = 0;
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            // Counted up before use, so records start at grid row 1 and the line number shown
            // equals the row.
            ++n;
            const QStringList texts{QString::number(n),
                                    fieldText(QueryDataSet, "PositionCodeName"),
                                    fieldText(QueryDataSet, "PositionLongName"),
                                    fieldText(QueryDataSet, "WareCodeName"),
                                    fieldText(QueryDataSet, "WareLongName"),
                                    RoundToKindStr(1, QueryDataSet->FieldByName(QStringLiteral("Quantity"))->AsFloat()),
                                    RoundToKindStr(3, QueryDataSet->FieldByName(QStringLiteral("SumTo"))->AsFloat()),
                                    QStringLiteral("X") + fieldText(QueryDataSet, "CapacityX") + QStringLiteral(",Y")
                                        + fieldText(QueryDataSet, "CapacityY"),
                                    fieldText(QueryDataSet, "StockLongName")};
            for (int c = 0; c < texts.size(); ++c)
                MainGrid->SetCellByColID(c, n, texts.at(c));
        }
    }
    QApplication::restoreOverrideCursor();
}

// A refresh event reloads the list and is reported as handled, so the base does not see it.
bool TfrmQueryPositionWareDetail::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        LoadWares();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// The store and cell must be set before LoadWares, which builds them into its query, and the
// columns before any cell is written by column id.
TfrmQueryPositionWareDetail* ShowPositionWareDetail(int CapacityX, int CapacityY, const QString& StockID, const QString& CompanyID)
{
    auto* f = new TfrmQueryPositionWareDetail;
    f->CapacityX = CapacityX;
    f->CapacityY = CapacityY;
    f->StockID = StockID;
    try {
        // "00000" is every company, as an empty id is: the list's "全部公司".
        f->LoadCompanyList(CompanyID == QLatin1String("00000") ? QString() : CompanyID);
        f->SetupColumns();
        f->Opened = true;
        f->LoadWares();
    } catch (...) {
        // The window stays open with what it could show.
    }
    f->show();
    return f;
}
