// Storage positions against a real server, the client logged in as a new user would be: the
// editor adds, copies (the next code, the short name left empty in copy mode 1), changes, views
// and places positions on cells through the cell picker; its refusals (no store, the reserved
// name, a taken cell, codes without text of their own) say why and change nothing. The cell
// picker draws the store's grid with the other positions' cells taken and refuses them; the
// batch dialog creates positions in name order, passes existing names over, shows the count
// first, refuses more than 10,000 and stops when cancelled with what it saved kept; the wares
// at a cell are listed for one cell or for all, for one company or all. Reached through the
// installer as the master-data list and the pickers reach them.
#include "ClientDataSet.h"
#include "PositionSuite.h"
#include "TempHome.h"
#include "uBasicInfoList.h"
#include "uBasicInfoPosition.h"
#include "uBatchPosition.h"
#include "uEntryProcs.h"
#include "uSelectDialogs.h"
#include "uPickerServices.h"
#include "uSeams.h"
#include "uShelfCellGrid.h"
#include "uMasterDataInstall.h"
#include "uStockBillsInstall.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Store 00001 with 3 rows x 4 columns, 00002 without a grid; a class of positions with
// two positions, one of them on cell (2, 3); stock of two companies on that cell.
struct PositionEditorRows
{
    static QString sql()
    {
        return QStringLiteral(R"(
INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName, PositionHeight, PositionWidth) VALUES
  ('00001', '00000', 'K1', '一号库', 3, 4), ('00002', '00000', 'K2', '二号库', 0, 0);
INSERT INTO AAAAADI (SelfID, ParentID, NodeSum, CodeName, LongName, StockID) VALUES ('00001', '00000', 2, 'Q', '甲区', '');
INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, ShortName, Bopomofo, StockID, CapacityX, CapacityY, Memo) VALUES
  ('0000100001', '00001', 'A-009', '甲区九号', '九号', 'JQJH', '00001', 2, 3, '靠窗'),
  ('0000100002', '00001', 'A-020', '甲区二十', '', '', '00001', 0, 0, '');
INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, CodeName, LongName) VALUES ('00002', '00000', 'F2', '二分公司');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'W1', '可乐'), ('00002', '00000', 'W2', '雪碧');
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, Quantity, SumTo) VALUES
  ('00000', '00001', '00001', '0000100001', 5, 15), ('00002', '00002', '00001', '0000100001', 2, 8),
  ('00000', '00002', '00001', '0000100002', 1, 4);
)");
    }
};

class PositionEditorTest : public PositionSuite<PositionEditorRows>
{
protected:
    static QString positions() { return q(QStringLiteral("SELECT group_concat(SelfID || ':' || CodeName || ':' || CapacityX || ',' || CapacityY, ';') FROM (SELECT * FROM AAAAADI ORDER BY SelfID)")); }
    static TBasicEditorCall call(QChar mode, const QString& id, int copy = 0)
    {
        TBasicEditorCall c;
        c.Kind = QLatin1Char('O');
        c.Mode = mode;
        c.RecordID = id;
        c.CopyFlag = copy;
        return c;
    }
};

TEST_F(PositionEditorTest, CopyAddAndParentIds)
{
    // Copy mode 1 of 甲区九号: the next code, the short name and the pinyin code left empty,
    // the store kept, the cell not (it belongs to the copied position).
    TfrmBasicInfoPosition f;
    TBasicEditorCall c = call(QLatin1Char('A'), QStringLiteral("0000100001"), 1);
    QString refreshedId, refreshedStore, refreshedLevel;
    c.Refresh = [&](QChar, const TRowValueProc& v) {
        v(1, 3, refreshedId);
        v(1, 2, refreshedLevel);
        v(0, 5, refreshedStore);
    };
    ASSERT_TRUE(f.PreparePosition(c));
    EXPECT_EQ(f.CodeEdit->text(), QStringLiteral("A-010"));
    EXPECT_EQ(f.ShortEdit->text(), QString());
    EXPECT_EQ(f.PinyinEdit->text(), QString());
    EXPECT_EQ(f.edtStock->text(), QStringLiteral("一号库"));
    EXPECT_EQ(f.edtCapacity->text(), QString());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("基本信息--") + PosName + QStringLiteral("录入框"));
    f.show();
    f.grab().save(QStringLiteral("shots/position_editor_copy.png"));
    // Seven characters of full name give a short name of the first four.
    f.FullEdit->setText(QStringLiteral("甲区一排十号位"));
    emit f.FullEdit->editingFinished();
    EXPECT_EQ(f.ShortEdit->text(), QStringLiteral("甲区一排"));
    EXPECT_FALSE(f.PinyinEdit->text().isEmpty());
    ASSERT_TRUE(f.SaveRecord()) << seam::takeAsked().value(0).text.toStdString();
    EXPECT_EQ(refreshedId, f.NewID);
    EXPECT_EQ(refreshedLevel, QStringLiteral("2"));
    EXPECT_EQ(refreshedStore, QStringLiteral("一号库"));
    EXPECT_EQ(q(QStringLiteral("SELECT ParentID || '/' || CodeName || '/' || StockID FROM AAAAADI WHERE SelfID = '%1'").arg(f.NewID)),
              QStringLiteral("00001/A-010/00001"));

    // Adding beside a row files the new position under the row's parent: a ten-character id
    // under its first five, a five-character id under the root.
    struct Case
    {
        const char* row;
        const char* parent;
        const char* code;
    };
    for (const Case k : {Case{"0000100002", "00001", "B-1"}, Case{"00001", "00000", "B-2"}}) {
        TfrmBasicInfoPosition a;
        TBasicEditorCall ac = call(QLatin1Char('A'), QString::fromLatin1(k.row));
        ASSERT_TRUE(a.PreparePosition(ac));
        EXPECT_TRUE(a.FullEdit->text().isEmpty());
        a.FullEdit->setText(QStringLiteral("新位") + QString::fromLatin1(k.code));
        a.CodeEdit->setText(QString::fromLatin1(k.code));
        a.StockID = QStringLiteral("00001");
        ASSERT_TRUE(a.SaveRecord()) << k.row;
        EXPECT_EQ(q(QStringLiteral("SELECT ParentID FROM AAAAADI WHERE SelfID = '%1'").arg(a.NewID)), QString::fromLatin1(k.parent)) << k.row;
    }
}

// The pickers' and the list's editor dispatcher opens this editor for kind 'O', modally: a new
// position typed into it and saved with its button is stored and its id handed back.
TEST_F(PositionEditorTest, TheDispatcherOpensTheEditor)
{
    ASSERT_TRUE(HasBasicEditor(QLatin1Char('O')));
    ASSERT_TRUE(OpenBasicInfoEditor);
    bool seen = false;
    std::function<void()> drive = [&] {
        auto* f = qobject_cast<TfrmBasicInfoPosition*>(QApplication::activeModalWidget());
        if (!f) {
            QTimer::singleShot(20, drive);
            return;
        }
        seen = true;
        f->FullEdit->setText(QStringLiteral("乙区一号"));
        f->CodeEdit->setText(QStringLiteral("B-001"));
        f->StockID = QStringLiteral("00001");
        f->Ok_Button->click();
    };
    QTimer::singleShot(20, drive);
    QString newId;
    EXPECT_TRUE(OpenBasicInfoEditor(QStringLiteral("00001"), 0, QLatin1Char('O'), QLatin1Char('F'), 0, newId, 0));
    EXPECT_TRUE(seen);
    EXPECT_EQ(q(QStringLiteral("SELECT LongName || ParentID || StockID FROM AAAAADI WHERE SelfID = '%1'").arg(newId)),
              QStringLiteral("乙区一号0000100001"));
}

// The list's "批量生成" runs the batch dialog modally through its procedure variable; a
// creation that went through closes it as successful and the list reloads.
TEST_F(PositionEditorTest, TheListsBatchButtonRunsTheDialog)
{
    ASSERT_TRUE(ShowBatchPositionProc);
    std::function<void()> drive = [&] {
        auto* b = qobject_cast<TfrmBatchPosition*>(QApplication::activeModalWidget());
        if (!b) {
            QTimer::singleShot(20, drive);
            return;
        }
        EXPECT_EQ(b->ParentID, QStringLiteral("00001"));
        b->StockID = QStringLiteral("00002");
        b->cboAreaStartNo->setCurrentText(QStringLiteral("D"));
        b->cboAreaEndNo->setCurrentText(QStringLiteral("D"));
        b->btnCreate->click();
    };
    QTimer::singleShot(20, drive);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_TRUE(ShowBatchPositionProc(QStringLiteral("00001")));
    EXPECT_EQ(q(QStringLiteral("SELECT ParentID || StockID FROM AAAAADI WHERE CodeName = 'D-A-1-1'")), QStringLiteral("0000100002"));
}

// Esc in the full name asks whether to save: Yes saves and closes, No closes without saving.
TEST_F(PositionEditorTest, EscInTheFullNameAsks)
{
    struct Case
    {
        const char* answer;
        const char* name;
        bool saved;
    };
    for (const Case k : {Case{"myok", "Esc存", true}, Case{"mycancel", "Esc弃", false}}) {
        TfrmBasicInfoPosition f;
        TBasicEditorCall c = call(QLatin1Char('F'), QStringLiteral("00001"));
        ASSERT_TRUE(f.PreparePosition(c));
        f.show();
        f.FullEdit->setFocus();
        f.FullEdit->setText(QString::fromUtf8(k.name));
        f.StockID = QStringLiteral("00001");
        seam::queueAnswer(QString::fromLatin1(k.answer));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&f, &esc);
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1) << k.answer;
        EXPECT_EQ(asked.at(0).title, QStringLiteral("是否保存才编辑的基本信息？"));
        EXPECT_FALSE(f.isVisible()) << k.answer;
        EXPECT_EQ(f.Saved, k.saved) << k.answer;
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAADI WHERE LongName = '%1'").arg(QString::fromUtf8(k.name))),
                  k.saved ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST_F(PositionEditorTest, RefusalsSayWhyAndChangeNothing)
{
    const QString before = positions();
    struct Case
    {
        const char* what;
        int posMode;
        const char* name;
        const char* store;
        QString message;
    };
    const Case cases[] = {
        {"no store", 0, "无库位", "", QStringLiteral("所属仓库不能为空!")},
        {"the reserved name", 0, "全部货位", "00001", QStringLiteral("全名不能为全部货位!")},
        {"a blank name", 1, "  ", "", QStringLiteral("全名不能为空!")},
        {"the same code", 0, "重号", "00001", QStringLiteral("数据库中已经有相同的记录！")},
    };
    for (const Case& k : cases) {
        PosMode = k.posMode;
        TfrmBasicInfoPosition f;
        TBasicEditorCall c = call(QLatin1Char('F'), QStringLiteral("00001"));
        ASSERT_TRUE(f.PreparePosition(c));
        f.FullEdit->setText(QString::fromUtf8(k.name));
        f.CodeEdit->setText(QStringLiteral("A-009"));
        f.StockID = QString::fromLatin1(k.store);
        EXPECT_FALSE(f.SaveRecord()) << k.what;
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1) << k.what;
        EXPECT_EQ(asked.at(0).text, k.message) << k.what;
        EXPECT_EQ(positions(), before) << k.what;
    }
    // Without PosMode's store rule a position without a store is saved.
    PosMode = 1;
    TfrmBasicInfoPosition f;
    TBasicEditorCall c = call(QLatin1Char('F'), QStringLiteral("00001"));
    ASSERT_TRUE(f.PreparePosition(c));
    f.FullEdit->setText(QStringLiteral("无库位"));
    EXPECT_TRUE(f.SaveRecord());
    EXPECT_EQ(q(QStringLiteral("SELECT StockID FROM AAAAADI WHERE SelfID = '%1'").arg(f.NewID)), QString());
    // Codes the server sends without a text of the editor's own still say something.
    EXPECT_FALSE(f.RefusalTextOf(-6).isEmpty());
    EXPECT_FALSE(f.RefusalTextOf(-7).isEmpty());
    EXPECT_FALSE(f.RefusalTextOf(-5).isEmpty());
}

TEST_F(PositionEditorTest, ChangeViewAndPlaceOnACell)
{
    // 甲区二十 moves onto the free cell (4, 3); the cell (2, 3) of 甲区九号 is refused by the server
    // when sent raw past the picker, with nothing changed.
    {
        TfrmBasicInfoPosition f;
        TBasicEditorCall c = call(QLatin1Char('M'), QStringLiteral("0000100002"));
        ASSERT_TRUE(f.PreparePosition(c));
        EXPECT_EQ(f.edtCapacity->text(), QString());
        seam::queueAnswer(QVariantList{4, 3});
        f.ChooseCell();
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.at(0).kind, QStringLiteral("PositionCapacitySet"));
        EXPECT_EQ(asked.at(0).text, QStringLiteral("00001"));
        EXPECT_EQ(asked.at(0).extra.value(QStringLiteral("position")).toString(), QStringLiteral("0000100002"));
        EXPECT_EQ(f.edtCapacity->text(), QStringLiteral("X4,Y3"));
        f.FullEdit->setText(QStringLiteral("甲区二十号"));
        ASSERT_TRUE(f.SaveRecord());
    }
    EXPECT_EQ(q(QStringLiteral("SELECT LongName || ' ' || CapacityX || ',' || CapacityY FROM AAAAADI WHERE SelfID = '0000100002'")),
              QStringLiteral("甲区二十号 4,3"));
    const QString before = positions();
    {
        TfrmBasicInfoPosition f;
        TBasicEditorCall c = call(QLatin1Char('M'), QStringLiteral("0000100002"));
        ASSERT_TRUE(f.PreparePosition(c));
        EXPECT_EQ(f.edtCapacity->text(), QStringLiteral("X4,Y3"));
        f.CapacityX = 2;
        f.CapacityY = 3;
        EXPECT_FALSE(f.SaveRecord());
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.at(0).text.contains(QStringLiteral("占用"))) << asked.at(0).text.toStdString();
    }
    EXPECT_EQ(positions(), before);
    // A cell needs a store first.
    {
        TfrmBasicInfoPosition f;
        TBasicEditorCall c = call(QLatin1Char('F'), QStringLiteral("00001"));
        ASSERT_TRUE(f.PreparePosition(c));
        f.ChooseCell();
        EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("请先选择所属仓库！"));
    }
    // Viewing: everything read-only, nothing to save, no picker.
    TfrmBasicInfoPosition v;
    TBasicEditorCall c = call(QLatin1Char('R'), QStringLiteral("0000100001"));
    ASSERT_TRUE(v.PreparePosition(c));
    EXPECT_EQ(v.FullEdit->text(), QStringLiteral("甲区九号"));
    EXPECT_EQ(v.ShortEdit->text(), QStringLiteral("九号"));
    EXPECT_EQ(v.EditMemo->text(), QStringLiteral("靠窗"));
    EXPECT_EQ(v.edtCapacity->text(), QStringLiteral("X2,Y3"));
    EXPECT_TRUE(v.FullEdit->isReadOnly());
    EXPECT_FALSE(v.Ok_Button->isEnabled());
    v.ChooseCell();
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    v.show();
    v.grab().save(QStringLiteral("shots/position_editor_view.png"));
}

TEST_F(PositionEditorTest, CellPickerShowsTheGridAndRefusesTakenCells)
{
    TfrmQueryPositionCapacitySet p;
    ASSERT_TRUE(p.Load(QStringLiteral("00001"), QStringLiteral("0000100002"), 0, 0));
    ASSERT_EQ(p.Grid->Cells.size(), 12);
    TShelfCell* last = p.Grid->Content->findChild<TShelfCell*>(QStringLiteral("pl11"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->geometry(), QRect(180, 120, 60, 60));
    EXPECT_EQ(last->toolTip(), QStringLiteral("4,3"));
    auto* label = last->findChild<QLabel*>(QStringLiteral("lb11"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("X4,Y3"));
    EXPECT_EQ(label->font().pointSize(), 12);
    // (2, 3) is 甲区九号's.
    TShelfCell* taken = p.Grid->Cells.at(9);
    EXPECT_TRUE(taken->Taken);
    p.show();
    p.grab().save(QStringLiteral("shots/position_cell_picker.png"));
    p.Grid->Select(9);
    EXPECT_FALSE(p.TakeSelected());
    EXPECT_TRUE(seam::takeAsked().value(0).text.contains(QStringLiteral("甲区九号")));
    p.Grid->Select(6);
    ASSERT_TRUE(p.TakeSelected());
    EXPECT_EQ(QPoint(p.ChosenX, p.ChosenY), QPoint(3, 2));
    // 甲区九号 itself may keep its own cell; a store without a grid has nothing to pick.
    TfrmQueryPositionCapacitySet own;
    ASSERT_TRUE(own.Load(QStringLiteral("00001"), QStringLiteral("0000100001"), 2, 3));
    EXPECT_FALSE(own.Grid->Cells.at(9)->Taken);
    EXPECT_EQ(own.Grid->Selected, 9);
    TfrmQueryPositionCapacitySet none;
    EXPECT_FALSE(none.Load(QStringLiteral("00002"), QString(), 0, 0));
    EXPECT_TRUE(seam::takeAsked().value(0).text.contains(QStringLiteral("二号库")));
}

TEST_F(PositionEditorTest, BatchCreationInNameOrder)
{
    ASSERT_TRUE(ShowBatchPositionProc);
    server->sql(QStringLiteral("INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID) VALUES ('0000100099', '00001', 'A-A-01-010', "
                               "'A-A-01-010', '00001')"));
    TfrmBatchPosition b;
    b.ParentID = QStringLiteral("00001");
    seam::queueAnswer(QStringLiteral("myok"));
    b.btnCreateClick();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("仓库不能为空，请选择仓库！"));
    b.StockID = QStringLiteral("00001");
    b.edtFloorNoBit->setValue(2);
    b.edtCellNoBit->setValue(3);
    EXPECT_EQ(b.cboFloorEndNo->count(), 99);
    EXPECT_EQ(b.cboCellEndNo->count(), 999);
    b.cboFloorEndNo->setCurrentText(QStringLiteral("2"));
    b.cboCellStartNo->setCurrentText(QStringLiteral("9"));
    b.cboCellEndNo->setCurrentText(QStringLiteral("10"));
    b.show();
    b.grab().save(QStringLiteral("shots/batch_position.png"));
    seam::queueAnswer(QStringLiteral("myok"));
    ASSERT_TRUE(b.CreatePositions());
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).text.contains(QStringLiteral("4个"))) << asked.at(0).text.toStdString();
    EXPECT_EQ(b.Created, 3);
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(CodeName, ' ') FROM (SELECT CodeName FROM AAAAADI WHERE CodeName LIKE 'A-A-%' AND "
                               "SelfID <> '0000100099' ORDER BY SelfID)")),
              QStringLiteral("A-A-01-009 A-A-02-009 A-A-02-010"));
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(DISTINCT ParentID || StockID || CapacityX || CapacityY) FROM AAAAADI WHERE CodeName LIKE 'A-A-0%'")),
              QStringLiteral("000010000100"));

    // B to A creates nothing and closes as successful, asking nothing.
    TfrmBatchPosition none;
    none.StockID = QStringLiteral("00001");
    none.cboAreaStartNo->setCurrentText(QStringLiteral("B"));
    EXPECT_TRUE(none.CreatePositions());
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    // Beyond 10,000 at once: refused before anything is saved.
    const QString before = positions();
    TfrmBatchPosition big;
    big.StockID = QStringLiteral("00001");
    big.cboAreaEndNo->setCurrentText(QStringLiteral("Z"));
    big.edtCellNoBit->setValue(4);
    big.cboCellEndNo->setCurrentText(QStringLiteral("9999"));
    EXPECT_FALSE(big.CreatePositions());
    EXPECT_TRUE(seam::takeAsked().value(0).text.contains(QStringLiteral("259974")));
    // No to the count, then a cancel after two runs of saves (one position, then two): the three
    // made stay, and the count says so.
    TfrmBatchPosition cancelled;
    cancelled.StockID = QStringLiteral("00001");
    cancelled.cboShelfStartNo->setCurrentText(QStringLiteral("C"));
    cancelled.cboShelfEndNo->setCurrentText(QStringLiteral("C"));
    cancelled.cboCellEndNo->setCurrentText(QStringLiteral("5"));
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_FALSE(cancelled.CreatePositions());
    seam::takeAsked();
    EXPECT_EQ(positions(), before);
    int asks = 0;
    cancelled.CancelRequested = [&asks] { return ++asks > 2; };
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(cancelled.CreatePositions());
    EXPECT_EQ(cancelled.Created, 3);
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(CodeName, ' ') FROM (SELECT CodeName FROM AAAAADI WHERE CodeName LIKE 'A-C-%' ORDER BY SelfID)")),
              QStringLiteral("A-C-1-1 A-C-1-2 A-C-1-3"));
}

TEST_F(PositionEditorTest, WaresAtACell)
{
    struct Case
    {
        const char* what;
        const char* company;
        bool all;
        int rows;
    };
    const Case cases[] = {
        {"all companies (empty id)", "", false, 2},
        {"the head office as all", "00000", false, 2},
        {"one company", "00002", false, 1},
        {"every position", "", true, 3},
    };
    for (const Case& k : cases) {
        TfrmQueryPositionWareDetail* f = ShowPositionWareDetail(2, 3, QStringLiteral("00001"), QString::fromLatin1(k.company));
        if (k.all)
            f->tbAllDetail->trigger();
        int rows = 0;
        while (!f->MainGrid->Cells(0, rows + 1).isEmpty())
            ++rows;
        EXPECT_EQ(rows, k.rows) << k.what;
        EXPECT_EQ(f->windowTitle(), PosName + QStringLiteral("商品明细"));
        if (!k.all) {
            EXPECT_EQ(f->MainGrid->Cells(7, 1), QStringLiteral("X2,Y3")) << k.what;
            EXPECT_EQ(f->MainGrid->Cells(8, 1), QStringLiteral("一号库")) << k.what;
        }
        if (k.all)
            f->grab().save(QStringLiteral("shots/position_wares.png"));
        f->close();
    }
}

} // namespace
