/*
 * Edits a size group or colour group: its name, code, memo and pinyin code, and which items belong
 * to it and in what order. A dialog is built for one kind, and `Prepare` must then fill it before
 * it is shown. Two grids hold the chosen and the available items; `MoveRow` passes an item from
 * one to the other, and an item's id travels in its row's first cell. Saving reads the chosen grid
 * in the order shown, stores the group record, then rewrites the member rows under the id the
 * server returned. Both steps run between the begin and end calls of a save group.
 */
#include "uBasicInfoSimpleGroup.h"
#include "uFieldText.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseBillForm.h"
#include "uBasicInfoSimpleEdit.h"
#include "uCodeString.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uPinyin.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace groupedit {

// Kind '2' gives the size set; a kind other than '2' falls through to the colour set, so there is
// no refusal of an unknown kind here. The values are positional and must follow the field order of
// `TKindSetup`.
TKindSetup SetupOf(QChar Kind)
{
    if (Kind == QLatin1Char('2'))
        return {QStringLiteral("基本信息-尺码组录入框"), QStringLiteral("尺码组编号"), QStringLiteral("尺码组全名"), QStringLiteral("已选尺码"),
                QStringLiteral("可选尺码"), QStringLiteral("尺码"), QStringLiteral("AAAAAEC"), QStringLiteral("AAAAAEA"),
                QStringLiteral("SizeID"), QStringLiteral("SizeGroupID"), disp::UpdateGroupRecord};
    return {QStringLiteral("基本信息-颜色组录入框"), QStringLiteral("颜色组编号"), QStringLiteral("颜色组全名"), QStringLiteral("已选颜色"),
            QStringLiteral("可选颜色"), QStringLiteral("颜色"), QStringLiteral("AAAAACC"), QStringLiteral("AAAAACA"),
            QStringLiteral("ColorID"), QStringLiteral("ColorGroupID"), disp::SaveGroupRecord};
}

namespace {
// Makes an SQL string literal by doubling each quote inside, so a'b becomes 'a''b'. The ids go
// into the statement text itself, so one holding a quote would otherwise end the literal early.
QString quoted(const QString& s)
{
    QString t = s;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
} // namespace

// Replaces the whole membership instead of comparing old and new: one DELETE for the group, then
// one INSERT per member. The list must be run in this order and completely, since stopping after
// the DELETE leaves the group without members.
QStringList MemberStatements(QChar Kind, const QString& GroupID, const QStringList& MemberIDs)
{
    const TKindSetup s = SetupOf(Kind);
    QStringList out{QStringLiteral("DELETE FROM %1 WHERE GroupID = %2").arg(s.MemberTable, quoted(GroupID))};
    // Blank ids use up no number, so ColOrder runs from 1 without gaps: the ids "00002", " ",
    // "00005" are stored with 1 and 2.
    int order = 0;
    for (const QString& id : MemberIDs)
        if (!id.trimmed().isEmpty())
            out << QStringLiteral("INSERT INTO %1 (GroupID, %2, ColOrder) VALUES (%3, %4, %5)")
                       .arg(s.MemberTable, s.MemberKey, quoted(GroupID), quoted(id.trimmed()))
                       .arg(++order);
    return out;
}

} // namespace groupedit

namespace {

// Both grids are padded to at least this many rows. A padding row has no id, which is how the code
// tells a free row from an item.
constexpr int kMinRows = 12;

// A query through ExecSQL; the server answers -1 for a query without rows, which leaves the
// dataset closed and empty. False only when the call itself failed.
bool openSql(TClientDataSet* ds, const QString& sql)
{
    if (!DataModule1)
        return false;
    ds->Close();
    int result = -1;
    if (!DataModule1->TryCall(disp::ExecSQL, sql, Var(result)))
        return false;
    // True with a closed dataset means "no rows", so callers have to test `Active` or `IsEmpty`
    // before they read fields.
    if (result < 0)
        return true;
    ds->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(ds);
}

// The id sits in the user data of column 0, apart from the visible row number, so renumbering
// cannot disturb it. Row is a logical index, not the position shown; a padding row yields an empty
// string.
QString rowId(QTableWidget* g, int row)
{
    QTableWidgetItem* it = g->item(row, 0);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

// Looks through all widgets of the application, not just top-level ones, so a bill form embedded
// in another window counts too. A hidden bill form does not.
bool billWindowOpen()
{
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<TfrmBaseBillForm*>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

TfrmBasicInfoSimpleGroup::TfrmBasicInfoSimpleGroup(QChar AKind, QWidget* Parent)
    : TfrmBaseEditForm(Parent), Kind(AKind), Setup(groupedit::SetupOf(AKind))
{
    setObjectName(QStringLiteral("frmBasicInfoSimpleGroup"));
    setWindowTitle(Setup.Window);
    auto* root = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    auto edit = [&](QLineEdit*& e, const char* name, int limit) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (limit > 0)
            e->setMaxLength(limit);
    };
    edit(EditName, "EditName", 66);
    edit(EditCode, "EditCode", 26);
    edit(EditMemo, "EditMemo", 256);
    edit(EditBopomofo, "EditBopomofo", 30);
    Label_Name = new QLabel(Setup.NameLabel, this);
    Label_Code = new QLabel(Setup.CodeLabel, this);
    head->addWidget(Label_Name, 0, 0);
    head->addWidget(EditName, 0, 1);
    head->addWidget(Label_Code, 0, 2);
    head->addWidget(EditCode, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("拼音编码"), this), 1, 0);
    head->addWidget(EditBopomofo, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("备注"), this), 1, 2);
    head->addWidget(EditMemo, 1, 3);
    root->addLayout(head);
    auto* lists = new QHBoxLayout;
    // Builds one bordered grid, hands its box back through `box` and returns the table. Cells
    // cannot be edited, and just one row can be selected, because the move buttons act on the
    // current row.
    auto grid = [&](QGroupBox*& box, const QString& caption, const char* name) {
        box = new QGroupBox(caption, this);
        auto* l = new QVBoxLayout(box);
        auto* g = new QTableWidget(kMinRows, 3, box);
        g->setObjectName(QString::fromLatin1(name));
        g->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("条码"), Setup.Word});
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->verticalHeader()->setVisible(false);
        g->horizontalHeader()->setStretchLastSection(true);
        g->setColumnWidth(0, 44);
        g->setColumnWidth(1, 90);
        l->addWidget(g);
        return g;
    };
    SelectGrid = grid(GroupBox1, Setup.Selected, "SelectGrid");
    // Rows are reordered by dragging: the order shown is the order stored.
    SelectGrid->verticalHeader()->setVisible(true);
    SelectGrid->verticalHeader()->setSectionsMovable(true);
    // Dragging changes only the visual order; the cells keep their logical rows. The numbers in
    // column 0 show the position, so they have to be rewritten after each drag.
    connect(SelectGrid->verticalHeader(), &QHeaderView::sectionMoved, this, [this] { renumber(SelectGrid); });
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    auto button = [&](QPushButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setFixedWidth(44);
        buttons->addWidget(b);
    };
    button(bt_SelectAll, "bt_SelectAll", QStringLiteral("<<"), QStringLiteral("全部选择"));
    button(bt_SelectOne, "bt_SelectOne", QStringLiteral("<"), QStringLiteral("选择一个"));
    button(bt_CancelOne, "bt_CancelOne", QStringLiteral(">"), QStringLiteral("取消一个"));
    button(bt_CancelAll, "bt_CancelAll", QStringLiteral(">>"), QStringLiteral("全部取消"));
    buttons->addStretch(1);
    AllGrid = grid(GroupBox2, Setup.Available, "AllGrid");
    lists->addWidget(GroupBox1, 1);
    lists->addLayout(buttons);
    lists->addWidget(GroupBox2, 1);
    root->addLayout(lists, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("提示:直接拖拉表格的行号可改变排列顺序。"), this));
    bottom->addStretch(1);
    Ok_Button = new QPushButton(QStringLiteral("确定(F2)"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Ok_Button->setShortcut(QKeySequence(Qt::Key_F2));
    Cancel_Button = new QPushButton(QStringLiteral("取消(ESC)"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    bottom->addWidget(Ok_Button);
    bottom->addWidget(Cancel_Button);
    root->addLayout(bottom);

    // Counts the items before moving them: `MoveRow` removes rows from the source and pads it
    // again to `kMinRows`, so its row count would not tell when to stop.
    auto moveAll = [this](QTableWidget* from, QTableWidget* to) {
        int n = 0;
        for (int r = 0; r < from->rowCount(); ++r)
            if (!rowId(from, r).isEmpty())
                ++n;
        for (int i = 0; i < n; ++i)
            MoveRow(from, to, from->verticalHeader()->logicalIndex(0));
    };
    connect(bt_SelectOne, &QPushButton::clicked, this, [this] { MoveRow(AllGrid, SelectGrid, AllGrid->currentRow()); });
    connect(bt_CancelOne, &QPushButton::clicked, this, [this] { MoveRow(SelectGrid, AllGrid, SelectGrid->currentRow()); });
    connect(bt_SelectAll, &QPushButton::clicked, this, [this, moveAll] { moveAll(AllGrid, SelectGrid); });
    connect(bt_CancelAll, &QPushButton::clicked, this, [this, moveAll] { moveAll(SelectGrid, AllGrid); });
    // A double click does not pass through the button, so it checks the button's state itself.
    // Disabling a move button in `Prepare` thereby blocks both ways of moving.
    connect(AllGrid, &QTableWidget::cellDoubleClicked, this, [this](int r) {
        if (bt_SelectOne->isEnabled())
            MoveRow(AllGrid, SelectGrid, r);
    });
    connect(SelectGrid, &QTableWidget::cellDoubleClicked, this, [this](int r) {
        if (bt_CancelOne->isEnabled())
            MoveRow(SelectGrid, AllGrid, r);
    });
    // Once editing of the name ends, the pinyin code is worked out anew and replaces what the
    // field held, including a code typed by hand.
    connect(EditName, &QLineEdit::editingFinished, this, [this] { EditBopomofo->setText(GetPinYinCode(EditName->text())); });
    // The dialog closes only after a successful save; a refused one leaves it open with the input
    // intact. `Saved` is what the opener reads afterwards.
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (SaveRecord()) {
            Saved = true;
            accept();
        }
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 520);
    FormCreate();
}

// Walks the rows as shown and writes each item's position into its first cell. If logical row 4
// was dragged to the top, v = 0 maps to r = 4 and that row shows 1. Padding rows get no number but
// do count as positions.
void TfrmBasicInfoSimpleGroup::renumber(QTableWidget* Grid)
{
    QHeaderView* h = Grid->verticalHeader();
    for (int v = 0; v < Grid->rowCount(); ++v) {
        // Cells are addressed by logical row, so the position shown has to be translated first.
        const int r = h->logicalIndex(v);
        // The row header is only the handle rows are dragged by.
        if (!Grid->verticalHeaderItem(r))
            Grid->setVerticalHeaderItem(r, new QTableWidgetItem(QStringLiteral("≡")));
        if (!rowId(Grid, r).isEmpty())
            Grid->item(r, 0)->setText(QString::number(v + 1));
    }
}

// Fills both grids so that an item of the group is not offered again as available. An empty
// GroupID means a new group: nothing chosen, all items available. Returns false when a query call
// fails, possibly with one grid already filled.
bool TfrmBasicInfoSimpleGroup::fillLists(const QString& GroupID)
{
    auto fill = [this](QTableWidget* g, TClientDataSet* ds) {
        g->clearContents();
        // A closed dataset stands for a query without rows and gives a grid of 12 padding rows; 20
        // records give 20 rows.
        g->setRowCount(std::max(kMinRows, ds->Active() ? ds->RecordCount() : 0));
        int r = 0;
        for (ds->First(); ds->Active() && !ds->Eof(); ds->Next(), ++r) {
            auto* n = new QTableWidgetItem(QString::number(r + 1));
            n->setData(Qt::UserRole, FieldText(ds, "SelfID"));
            g->setItem(r, 0, n);
            g->setItem(r, 1, new QTableWidgetItem(FieldText(ds, "CodeName")));
            g->setItem(r, 2, new QTableWidgetItem(FieldText(ds, "LongName")));
        }
        renumber(g);
    };
    TClientDataSet all(nullptr, QStringLiteral("SQLDataSet"));
    all.ProviderName = QStringLiteral("QueryProvider");
    QString sql = QStringLiteral("SELECT SelfID, CodeName, LongName FROM %1 WHERE SelfID <> '00000' AND Deleted = 0").arg(Setup.ItemTable);
    if (!GroupID.isEmpty()) {
        TClientDataSet sel(nullptr, QStringLiteral("SQLDataSet"));
        sel.ProviderName = QStringLiteral("QueryProvider");
        QString g = GroupID;
        g.replace(QLatin1Char('\''), QStringLiteral("''"));
        // Members are read by ColOrder, the order the last save gave them. There is no condition
        // on Deleted here, unlike in the query for the available items.
        if (!openSql(&sel, QStringLiteral("SELECT I.SelfID, I.LongName, I.CodeName FROM %1 M JOIN %2 I ON I.SelfID = M.%3 "
                                          "WHERE M.GroupID = '%4' ORDER BY M.ColOrder")
                               .arg(Setup.MemberTable, Setup.ItemTable, Setup.MemberKey, g)))
            return false;
        fill(SelectGrid, &sel);
        sql += QStringLiteral(" AND SelfID NOT IN (SELECT %1 FROM %2 WHERE GroupID = '%3')").arg(Setup.MemberKey, Setup.MemberTable, g);
    } else {
        SelectGrid->clearContents();
        SelectGrid->setRowCount(kMinRows);
        renumber(SelectGrid);
    }
    if (!openSql(&all, sql + QStringLiteral(" ORDER BY OrderNo, SelfID")))
        return false;
    fill(AllGrid, &all);
    return true;
}

// Sets the dialog up for mode 'F' (first group), 'A' (add), 'M' (modify) or 'R' (view). It relies
// on the fresh state of the widgets: it disables controls but does not enable them again, so use a
// new dialog for each record.
bool TfrmBasicInfoSimpleGroup::Prepare(bool Loaded, int CopyFlag, QChar AMode, TClientDataSet* Record, int AIndexID)
{
    Mode = AMode;
    IndexID = AIndexID;
    SaveMode = 0;
    Saved = false;
    if (Mode == QLatin1Char('F')) {
        ID = QStringLiteral("00000");
        return fillLists(QString());
    }
    // Without the record only a first group may be added.
    if (!Loaded || !Record || Record->IsEmpty())
        return false;
    const QString self = FieldText(Record, "SelfID"), parent = FieldText(Record, "ParentID");
    const bool adding = Mode == QLatin1Char('A');
    // Adding passes no group id even when copying, so a copy takes over the texts but starts with
    // no chosen items.
    if (!fillLists(adding ? QString() : self))
        return false;
    if (Mode == QLatin1Char('M')) {
        // The group "00001" can be looked at but not changed. With the OK button disabled, its F2
        // shortcut is off as well.
        if (self == QLatin1String("00001")) {
            for (QWidget* w : std::initializer_list<QWidget*>{GroupBox1, GroupBox2, bt_SelectAll, bt_SelectOne, bt_CancelOne, bt_CancelAll,
                                                              Ok_Button})
                w->setEnabled(false);
        } else {
            TClientDataSet used(nullptr, QStringLiteral("SQLDataSet"));
            used.ProviderName = QStringLiteral("QueryProvider");
            QString s = self;
            s.replace(QLatin1Char('\''), QStringLiteral("''"));
            if (openSql(&used, QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE %1 = '%2' AND Deleted = 0").arg(Setup.WareField, s))
                && !used.IsEmpty()) {
                // For a group that wares use, removal is blocked while adding stays possible. An
                // item added in this session cannot be taken back either, except by closing the
                // dialog unsaved.
                bt_CancelOne->setEnabled(false);
                bt_CancelAll->setEnabled(false);
                // With a bill window open, adding and saving are blocked too; the dialog still
                // opens after the message.
                if (billWindowOpen()) {
                    bt_SelectAll->setEnabled(false);
                    bt_SelectOne->setEnabled(false);
                    Ok_Button->setEnabled(false);
                    ShowMsg(QStringLiteral("提示"), QStringLiteral("请先关闭所有打开中的单据，才能编辑颜色或尺码组！"), QStringLiteral("myok"));
                } else {
                    ShowMsg(QStringLiteral("提示"),
                            QStringLiteral("注意：当前") + Setup.Word + QStringLiteral("组已被商品使用，所以只能新增已选") + Setup.Word
                                + QStringLiteral("，不能删除已选") + Setup.Word + QStringLiteral("！"),
                            QStringLiteral("myok"));
                }
            }
        }
    }
    // The id sent with the save is the parent when adding and the record itself otherwise. A blank
    // parent becomes "00000", the same id that mode 'F' uses.
    ID = adding ? (parent.isEmpty() ? QStringLiteral("00000") : parent) : self;
    if (adding && CopyFlag == 0)
        return true;
    EditName->setText(FieldText(Record, "LongName"));
    QString code = FieldText(Record, "CodeName");
    // A copy gets a new code derived from the source's, and its pinyin field stays blank until
    // editing of the name ends.
    if (adding) {
        QString next;
        IncTrailingNumber(code, next);
        code = next;
    } else {
        EditBopomofo->setText(FieldText(Record, "Bopomofo"));
    }
    EditCode->setText(code);
    EditMemo->setText(FieldText(Record, "Memo"));
    // The grids are disabled along with the buttons, which also stops double clicks and dragging
    // of rows.
    if (Mode == QLatin1Char('R')) {
        for (QLineEdit* e : {EditName, EditCode, EditMemo})
            e->setReadOnly(true);
        for (QWidget* w : std::initializer_list<QWidget*>{SelectGrid, AllGrid, bt_SelectAll, bt_SelectOne, bt_CancelOne, bt_CancelAll, Ok_Button})
            w->setEnabled(false);
    }
    // 1 tells the save method to change the record named by `ID`; adding keeps the 0 set at the
    // start.
    if (Mode == QLatin1Char('M'))
        SaveMode = 1;
    return true;
}

// Moves one item into the first free row of the target. Row is a logical index; -1 (no current
// row) and padding rows are ignored, so the buttons may call this without checking.
void TfrmBasicInfoSimpleGroup::MoveRow(QTableWidget* Source, QTableWidget* Target, int Row)
{
    if (Row < 0 || Row >= Source->rowCount())
        return;
    const QString id = rowId(Source, Row);
    if (id.isEmpty())
        return;
    // The first target row (in the order shown) without an id, or a new one after the last.
    int target = -1;
    QHeaderView* th = Target->verticalHeader();
    int visual = 0;
    for (; visual < Target->rowCount(); ++visual)
        if (rowId(Target, th->logicalIndex(visual)).isEmpty()) {
            target = th->logicalIndex(visual);
            break;
        }
    // A full target grows by one row, which is also last in the order shown. With 12 items, target
    // and visual become 12, the grid gets 13 rows and the item shows number 13.
    if (target < 0) {
        target = Target->rowCount();
        visual = target;
        Target->setRowCount(std::max(kMinRows, target + 1));
    }
    auto* n = new QTableWidgetItem(QString::number(visual + 1));
    n->setData(Qt::UserRole, id);
    Target->setItem(target, 0, n);
    Target->setItem(target, 1, new QTableWidgetItem(Source->item(Row, 1) ? Source->item(Row, 1)->text() : QString()));
    Target->setItem(target, 2, new QTableWidgetItem(Source->item(Row, 2) ? Source->item(Row, 2)->text() : QString()));
    // Removing the row deletes its items, so the id and texts must have been copied by now. The
    // table then gets its padding back at the end.
    Source->removeRow(Row);
    if (Source->rowCount() < kMinRows)
        Source->setRowCount(kMinRows);
    renumber(Source);
    renumber(Target);
}

// Goes by the order shown, not by logical rows, since this list decides the ColOrder values
// stored. Padding rows are left out wherever they were dragged.
QStringList TfrmBasicInfoSimpleGroup::SelectedIDs() const
{
    QStringList ids;
    QHeaderView* h = SelectGrid->verticalHeader();
    for (int v = 0; v < SelectGrid->rowCount(); ++v) {
        const QString id = rowId(SelectGrid, h->logicalIndex(v)).trimmed();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

// Checks the input before the first server call, then runs begin, save, member statements and end.
// `ok` carries the outcome through: once it is false the remaining store steps are skipped, but a
// group that was begun is still ended.
bool TfrmBasicInfoSimpleGroup::SaveRecord()
{
    if (IsBlank(EditName->text())) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("全名不能为空!"), QStringLiteral("myok"));
        EditName->setFocus();
        return false;
    }
    const QStringList members = SelectedIDs();
    if (members.isEmpty()) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("必须至少录入一条数据!"), QStringLiteral("myok"));
        return false;
    }
    if (!DataModule1)
        return false;
    // The group and its members in one save group: a failure at any call leaves both as they were.
    int begun = -1;
    bool ok = DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), GetCompanyID(), Var(begun)) && begun >= 0;
    int result = -1;
    QString newId;
    // The server returns the group's id in `newId`. The member statements use it in both save
    // modes, so the save method has to fill it for a changed group as well as for a new one.
    if (ok)
        ok = DataModule1->TryCall(Setup.SaveMethod, GetOperatorID(), GetCompanyID(), SaveMode, ID, EditName->text(), EditCode->text(),
                                  EditMemo->text(), EditBopomofo->text(), IndexID, Var(newId), Var(result))
            && result >= 0;
    if (ok) {
        for (const QString& sql : groupedit::MemberStatements(Kind, newId, members)) {
            // Starts at -1 for each statement, so an answer that was not filled in counts as a
            // failure.
            int r = -1;
            if (!DataModule1->TryCall(disp::ExecSQL, sql, Var(r)) || r < 0) {
                result = -1;
                ok = false;
                break;
            }
        }
    }
    int ended = -1;
    // The group must be closed after a failure too; the 1 or 0 tells the server whether the steps
    // succeeded. It is skipped only when no group was begun.
    if (begun >= 0)
        DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), GetCompanyID(), ok ? 1 : 0, Var(ended));
    // `ended` starts at -1, so a failed end call and a negative answer both turn the save into a
    // failure, even though the earlier steps went through.
    if (ok && ended < 0) {
        ok = false;
        result = -1;
    }
    if (!ok && result >= 0)
        result = -1;   // the members or the group's end failed after a stored group
    if (!SaveWasStored(ok, result, simpleedit::SaveResultText))
        return false;
    NewID = newId;
    return true;
}

// Escape asks whether to save only while the name or code field has the focus; elsewhere the base
// form handles the key. The cancel button closes without asking.
void TfrmBasicInfoSimpleGroup::keyPressEvent(QKeyEvent* e)
{
    QWidget* w = focusWidget();
    if (e->key() == Qt::Key_Escape && (w == EditName || w == EditCode)) {
        e->accept();
        EscapeInEditor(this, Mode, Ok_Button);
        return;
    }
    TfrmBaseEditForm::keyPressEvent(e);
}

// Runs the editor modally. False means either that it could not be opened or that it was closed
// unsaved; `NewID` is then left as the caller set it.
bool OpenGroupRecordEditor(QChar Kind, bool Loaded, int CopyFlag, QChar Mode, TClientDataSet* Record, int IndexID, QString& NewID)
{
    TfrmBasicInfoSimpleGroup f(Kind);
    if (!f.Prepare(Loaded, CopyFlag, Mode, Record, IndexID))
        return false;
    f.exec();
    if (f.Saved)
        NewID = f.NewID;
    return f.Saved;
}
