// The stock-change form against a real TarvoServer: every type's head, rows posted as the grid
// shows them (base units, discount, tax), drafts re-saved and posted with the draft gone once,
// a refused post that stores nothing, the header store reaching the rows, the cost read on
// quantity entry, the cost asked for a ware without one, and wares spread over free rows.
#include "../../base/tests/helper_session.h"
#include "Dispatch.h"
#include "TcpProxy.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_StockChange.h"
#include "uBillDispatch.h"
#include "uBillsInstall.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uStockBillsInstall.h"
#include "uGridCol.h"
#include "uStockBlockRecord.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Fixture for the stock-change form on a logged-in session. SetUp seeds the master data and posts
// one purchase, so that each test starts with 120 pieces of W1 at 8 in K1. The helpers fill the
// form's fields and cells directly, and the checks read the result back from the server's tables,
// not from the form alone.
class StockChangeForm : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        // Clearing comes before the two installs, because the other way round it would drop what
        // they register.
        ClearEntryProcs();
        InstallBills();
        InstallBillsStock();
        // W1 is counted in 个 and has 箱 of 12 as its second unit; W2 and W3 have no stock and no
        // second unit. The code and name of W2 are V and 商品V, which the cost question is checked
        // against.
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S'), ('C1', '00000', '客户C');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K'), ('K2', '00000', '仓库二');"
            "INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U2', '00000', '箱');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES "
            "('W1', '00000', 'W', '商品W', 0, '个'), ('W2', '00000', 'V', '商品V', 0, '个'), ('W3', '00000', 'X', '商品X', 0, '个');"
            "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES ('W1', 1, 'U2', '箱', 12)"));
        // 120 pieces of W at 8 in K1, bought before.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The purchase goes in as a draft (120 x 8 = 960) and is posted by the call below, so the
        // stock table is filled by the server's own posting and not by hand.
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, "
                                  "AuditingMan, OldAbolish, Abolish) VALUES (90, 112, 1, '%1', 'START', 'S1', 'K1', '%2', '00000', 'F', 'F');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                                  "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (91, 90, 'W1', 120, 8, 8, "
                                  "8, 960, 960, 960, 1, 1001, 'K1', 1)")
                       .arg(today, GetCompanyID()));
        // The result starts at a value that is not 0, so a call that leaves it untouched fails the
        // check below.
        QVariant result = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, 90, 112, 0, 0,
                                         Var(result), Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0);
        // Another stock-change bill stays open beside the one under test.
        other = OpenStockChangeBill(132, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(other);
        // Reading the asked texts also empties the list. Tests use a bare call like this one to
        // drop earlier messages before the step they check.
        askedTexts();
    }
    void TearDown() override
    {
        // topLevelWidgets() returns its own list, so closing forms does not disturb the loop. It
        // also catches the forms a failed test left open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmBillStockChange*>(w)) {
                // Set before close(), so that the form does not stop to ask about an unsaved bill.
                f->LeaveDecided = true;
                f->close();
            }
        // Events queued by the closing run while the session is still up; the base class takes
        // that down next.
        QApplication::processEvents();
        BillSessionTest::TearDown();
    }
    // The record a ware pick would hand over. Its code and name are built from the id ("W1",
    // "商品W1") and so differ from the stored ones, which shows where a text was read from. With
    // boxes it names unit row 1, the 箱 of 12 seeded in SetUp.
    static TBaseRecord ware(const char* id = "W1", bool boxes = false)
    {
        TBaseRecord w;
        w.SelfID = QString::fromLatin1(id);
        w.CodeName = w.SelfID;
        w.LongName = QStringLiteral("商品") + w.SelfID;
        if (boxes) {
            w.UnitRowNumber = 1;
            w.UnitID = QStringLiteral("U2");
            w.UnitName = QStringLiteral("箱");
            w.UnitRate = 12;
        }
        return w;
    }
    // Id 0 opens a new bill, another id a stored one. Without a callback the bill has no opener,
    // and then a post deletes the draft it came from.
    static TfrmBillStockChange* open(int type, int id = 0, QChar sub = QLatin1Char('B'), const TBillCallback& cb = {})
    {
        return OpenStockChangeBill(type, id, QLatin1Char('E'), sub, cb);
    }
    // Typed as a user types: the cell, then the row worked out again.
    static void type(TfrmBillStockChange* f, int row, int col, double v)
    {
        f->CurRow = row;
        f->CurCol = col;
        // Taken before the new value overwrites the cell.
        f->OldCellText = f->MainGrid->GetCellByColID(col, row);
        f->MainGrid->SetCellByColID(col, row, QString::number(v));
        f->CalcRow(f->MainGrid, f->Rows, col);
        // No cell counts as being edited once the entry is done.
        f->CurCol = -1;
    }
    // Sets id and text together, with the id standing in for the name. Nothing that ApplyPick
    // would do takes place, such as a shop bringing its own store.
    static void head(TfrmBillStockChange* f, const char* client = "C1", const char* store = "K1", const char* store2 = "")
    {
        f->ClientID = QString::fromLatin1(client);
        f->object_edit->setText(f->ClientID);
        f->StockID = QString::fromLatin1(store);
        f->stock_edit->setText(f->StockID);
        f->StockID2 = QString::fromLatin1(store2);
        f->begin_stock_edit->setText(f->StockID2);
    }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    // Base units over all stock rows of the ware in the store; a ware that was never there gives
    // 0, not null.
    double stock(const char* store = "K1", const char* w = "W1")
    {
        return num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = '%1' AND StockID = '%2'")
                       .arg(QLatin1String(w), QLatin1String(store)));
    }
    // A select over the stored goods rows of a bill, in whichever table its type keeps them.
    static QString rows(const QString& Columns, qint64 id)
    {
        QStringList parts;
        for (const char* t : {"AAAAAAR", "AAAAABB", "AAAAAAP", "AAAAAAT"})
            parts << QStringLiteral("SELECT %1 FROM %2 WHERE BillID = %3 AND WareID = 'W1'").arg(Columns, QLatin1String(t)).arg(id);
        return parts.join(QStringLiteral(" UNION ALL "));
    }
    // The condition "1" counts the bills of every kind, the start bill included.
    int count(const QString& where) { return int(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE ") + where)); }
    // A text of the whole bill to compare before and after a failed save. The detail ids are part
    // of it, so rows deleted and written again would show even with equal contents. It reads only
    // the table that holds the rows of the types tested with it.
    QString dump(qint64 id)
    {
        return server.scalar(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT BillDetailID || ',' || WareID || ',' || Quantity "
                                            "|| ',' || Price || ',' || StockID AS x FROM AAAAAAR WHERE BillID = %1 ORDER BY BillDetailID)")
                                 .arg(id))
                   .toString()
               + QLatin1Char('|')
               + server.scalar(QStringLiteral("SELECT Number || Summary || ClientID || StockID FROM AAAAABG WHERE BillID = %1").arg(id))
                     .toString();
    }
    // Goes null by itself if the form is deleted, so it never points at a dead form.
    QPointer<TfrmBillStockChange> other;
};

} // namespace

// The expected head comes from HeadLayoutOf, where an empty label means that the field is not
// shown. The test compares the widgets with that table and then checks the placing rules the table
// does not spell out.
TEST_F(StockChangeForm, EachTypeOpensWithItsHead)
{
    using namespace stockchange;
    for (int t : Types()) {
        TfrmBillStockChange* f = open(t);
        ASSERT_TRUE(f) << t;
        const THeadLayout l = HeadLayoutOf(t);
        EXPECT_EQ(f->Caption(), l.Caption) << t;
        EXPECT_EQ(f->lblCaption->text(), l.Caption) << t;
        EXPECT_EQ(f->HeadLayout, l.HeadLayout) << t;
        const bool client = !l.ClientLabel.isEmpty(), second = !l.SecondStoreLabel.isEmpty();
        EXPECT_EQ(f->object_edit->isVisibleTo(f), client) << t;
        EXPECT_EQ(f->begin_stock_edit->isVisibleTo(f), second) << t;
        // One label panel serves both the counterpart and the second store, so it shows if either
        // does.
        EXPECT_EQ(f->Panel4->isVisibleTo(f), client || second) << t;
        // 222 has both a shop and a second store. The shop has a label of its own there and Panel4
        // names the store, so the general rule in the next branch does not hold for it.
        if (t == 222) {
            EXPECT_EQ(f->LabelClient->text(), QStringLiteral("配送门店"));
            EXPECT_EQ(f->Panel4->text(), QStringLiteral("发货仓库"));
            // Rule 2: the second store follows the shop on the same line, the handler after it.
            EXPECT_EQ(f->begin_stock_edit->y(), f->object_edit->y());
            EXPECT_GT(f->begin_stock_edit->x(), f->object_edit->x() + f->object_edit->width());
            EXPECT_GT(f->person_edit->x(), f->begin_stock_edit->x());
        } else if (client || second) {
            // With only one of the two present, Panel4 carries the label of that one.
            EXPECT_EQ(f->Panel4->text(), client ? l.ClientLabel : l.SecondStoreLabel) << t;
        }
        EXPECT_EQ(f->stock_edit->isVisibleTo(f), !l.StoreLabel.isEmpty()) << t;
        if (!l.StoreLabel.isEmpty()) {
            EXPECT_EQ(f->Panel6->text(), l.StoreLabel) << t;
        }
        EXPECT_EQ(f->Panel5->text(), l.HandlerLabel) << t;
        EXPECT_EQ(f->project_edit->isVisibleTo(f), !l.DepartmentHidden) << t;
        EXPECT_FALSE(f->subject_edit->isVisibleTo(f)) << t;
        // Rule 3: without a counterpart the handler takes its place.
        if (!client && !second) {
            EXPECT_EQ(f->person_edit->x(), f->object_edit->x()) << t;
            EXPECT_EQ(f->Panel5->x(), f->Panel4->x()) << t;
        }
        // Rule 1: the summary takes the counterpart line's left on the repricing bills.
        if (t == 154 || t == 158) {
            EXPECT_EQ(f->base_edit->x(), f->object_edit->x()) << t;
            // The summary stretches to 20 pixels before Panel2.
            EXPECT_EQ(f->base_edit->width(), f->Panel2->x() - f->base_edit->x() - 20) << t;
        }
        if (t == 164) {
            const int pos = f->MainGrid->IndexOfColID(BillColPrice);
            // A negative index means that the column is missing, and it must not reach Items().
            ASSERT_GE(pos, 0);
            EXPECT_EQ(f->MainGrid->GridCols()->Items(pos)->Caption(), QStringLiteral("成本单价"));
        }
        f->LeaveDecided = true;
        f->close();
    }
    QApplication::processEvents();
    // Neither opening nor closing a form of any type may raise a question.
    EXPECT_TRUE(askedTexts().isEmpty());
}

// A draft is entered in boxes, reopened with a callback in the place of an opener, posted, and
// opened once more as a posted bill. The row must read the same in the grid each time, while the
// table holds it in base units.
TEST_F(StockChangeForm, PostStoresRowsAsTheGridShowsThemAndTheCallbackGetsTheOpenedBill)
{
    SysConfigCache[11] = SysConfigCache[12] = true;   // the discount and tax columns
    TfrmBillStockChange* f = open(131);
    ASSERT_TRUE(f);
    head(f);
    f->SetRowWare(ware("W1", true), 1);
    type(f, 1, BillColQuantity, 2);
    type(f, 1, BillColPrice, 240);
    type(f, 1, BillColDiscount, 0.9);
    type(f, 1, BillColTax, 13);
    // SaveBill(1) keeps a draft and returns 2, SaveBill(0) posts and returns 1, and 0 means that
    // nothing was saved. The text after << is evaluated only when the check fails, so the messages
    // stay in the list otherwise.
    ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    // The start bill was posted in SetUp and no longer counts as a draft, so this finds the one
    // just saved.
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
    ASSERT_GT(draft, 0);
    int calledWith = -1, choice = -1;
    // The callback only notes what it is given. It does not delete the draft, so the draft must
    // still be there after the post.
    TfrmBillStockChange* g = open(131, int(draft), QLatin1Char('B'), [&](QObject*, int, int c, int id) {
        choice = c;
        calledWith = id;
    });
    ASSERT_TRUE(g);
    // The reopened draft shows 2 boxes at 240 again, not 24 pieces at 20.
    EXPECT_EQ(g->MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(g->MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 2);
    EXPECT_DOUBLE_EQ(g->MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 240);
    ASSERT_EQ(g->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(calledWith, draft) << "the opener decides about the draft it opened";
    // The type is part of the condition because the start bill is posted too.
    const qint64 posted = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 2 AND BillType = 131")).toLongLong();
    ASSERT_GT(posted, 0);
    EXPECT_NE(posted, draft) << "a post stores a new bill";
    // Worked from 2 boxes at 240, discount 0.9, tax 13: 2 x 12 = 24 pieces, 240 / 12 = 20 each, 24
    // x 20 = 480. Discounted 20 x 0.9 = 18 and 24 x 18 = 432. Tax is stored as 0.13: 18 x 1.13 =
    // 20.34, 432 x 0.13 = 56.16, and 432 + 56.16 = 488.16. ABS leaves the sign of the movement out
    // of the comparison.
    EXPECT_EQ(server.scalar(rows(QStringLiteral("ABS(Quantity) || '|' || Price || '|' || ABS(SumTo) || '|' || Discount || '|' || "
                                                "DiscountPrice || '|' || ABS(DiscountSumTo) || '|' || Tax || '|' || TaxPrice || '|' || "
                                                "ABS(TaxAtion) || '|' || ABS(TaxSumTo) || '|' || UnitNo"),
                                 posted))
                  .toString(),
              QStringLiteral("24.0|20.0|480.0|0.9|18.0|432.0|0.13|20.34|56.16|488.16|1"));
    EXPECT_DOUBLE_EQ(stock(), 120 + 24) << "a box row of 2 x 12 moves 24";
    EXPECT_EQ(count(QStringLiteral("Draft = 1")), 1) << "the draft is the opener's to delete";
    // Reopened posted: stamped, nothing to save.
    TfrmBillStockChange* v = OpenStockChangeBill(131, int(posted), QLatin1Char('I'), QLatin1Char('D'), {});
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->shpAuditingPic->isVisibleTo(v));
    EXPECT_FALSE(v->tbSave->isEnabled());
    EXPECT_DOUBLE_EQ(v->MainGrid->GetCellByColID(BillColTaxSumTo, 1).toDouble(), 488.16);
    EXPECT_EQ(v->SaveBill(0), 0);
}

// Follows one draft through three forms: saved new, saved again under its id, then posted without
// a callback.
TEST_F(StockChangeForm, DraftResavedThenPostedWithoutAnOpenerLeavesOnePostedBillAndNoDraft)
{
    TfrmBillStockChange* f = open(133);
    ASSERT_TRUE(f);
    head(f, "");
    f->SetRowWare(ware(), 1);
    // No price is typed; the amount checked at the end has to come from the stock's cost.
    type(f, 1, BillColQuantity, 3);
    ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
    ASSERT_GT(draft, 0);
    // Re-saved under its id with one more row.
    TfrmBillStockChange* g = open(133, int(draft));
    ASSERT_TRUE(g);
    // The same ware again on purpose: the two rows must stay two.
    g->SetRowWare(ware(), 2);
    type(g, 2, BillColQuantity, 1);
    ASSERT_EQ(g->SaveBill(1), 2);
    EXPECT_EQ(count(QStringLiteral("Draft = 1")), 1);
    // Two rows, not three: saving again replaces the stored rows and does not add to them.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(draft)), 2);
    // Opened from the menu (no opener): the post deletes the draft in its own save group.
    TfrmBillStockChange* h = open(133, int(draft));
    ASSERT_TRUE(h);
    ASSERT_EQ(h->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("Draft = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("Draft = 2 AND BillType = 133")), 1);
    EXPECT_DOUBLE_EQ(stock(), 120 - 4);
    // The cost came from the stock: 4 pieces at 8.
    const qint64 posted = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 2 AND BillType = 133")).toLongLong();
    // 3 x 8 + 1 x 8 = 32, with ABS since the rows of an issue may be stored negative.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(ABS(SumTo)) FROM (") + rows(QStringLiteral("SumTo"), posted) + QLatin1Char(')')),
                     32);
}

// The print count a saved bill keeps is the one its head showed, whatever the form shows next: a
// draft printed twice and saved again still counts two prints; a count the head shows changed
// is stored; a post takes the count to the new bill.
TEST_F(StockChangeForm, ADraftSavedAgainKeepsItsPrintCount)
{
    TfrmBillStockChange* f = open(133);
    ASSERT_TRUE(f);
    head(f, "");
    f->SetRowWare(ware(), 1);
    type(f, 1, BillColQuantity, 3);
    ASSERT_EQ(f->SaveBill(1), 2);
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
    // Stands for two prints made while no form has the draft open.
    server.sql(QStringLiteral("UPDATE AAAAABG SET PrintCount = 2 WHERE BillID = %1").arg(draft));
    const auto printCount = [this](qint64 id) { return int(num(QStringLiteral("SELECT PrintCount FROM AAAAABG WHERE BillID = %1").arg(id))); };
    // The saves build on each other, each starting from the count the one before left. A null
    // shown value leaves the edit as loaded; "3" is typed over it.
    const struct
    {
        const char* shown;
        int stored;
    } saves[] = {{nullptr, 2}, {nullptr, 2}, {"3", 3}};
    for (const auto& c : saves) {
        TfrmBillStockChange* g = open(133, int(draft));
        ASSERT_TRUE(g);
        // The head must show the stored count first, since that is the value the save sends back.
        ASSERT_EQ(g->edtPrintCount->text(), QString::number(printCount(draft)));
        if (c.shown)
            g->edtPrintCount->setText(QString::fromLatin1(c.shown));
        ASSERT_EQ(g->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
        // The edit is back at 0 after a save, so a count read from it too late would be stored as
        // 0.
        EXPECT_EQ(g->edtPrintCount->text(), QStringLiteral("0")) << "the form went on to a new bill";
        EXPECT_EQ(printCount(draft), c.stored) << (c.shown ? c.shown : "as loaded");
        g->LeaveDecided = true;
        g->close();
    }
    // An empty callback still counts as an opener, so this post leaves the draft in place.
    TfrmBillStockChange* h = open(133, int(draft), QLatin1Char('B'), [](QObject*, int, int, int) {});
    ASSERT_TRUE(h);
    ASSERT_EQ(h->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    const qint64 posted = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 2 AND BillType = 133")).toLongLong();
    // The posted bill has a new id, so the 3 was carried over from the draft's head.
    EXPECT_EQ(printCount(posted), 3);
}

// A file attached to a new bill is in the bill's own folder once the bill is kept as a draft,
// not in the temporary folder the form empties when it goes on to the next bill.
TEST_F(StockChangeForm, ANewDraftKeepsItsAttachedFiles)
{
    TfrmBillStockChange* f = open(133);
    ASSERT_TRUE(f);
    head(f, "");
    f->SetRowWare(ware(), 1);
    type(f, 1, BillColQuantity, 3);
    const QString root = server.dataDir() + QStringLiteral("/Attach/") + server.accountSet();
    QString key;
    GetClientKey(key);
    // A new bill has no id to name a folder by, so its files wait in a folder that starts with #
    // and the client key.
    f->AttachFolder = QLatin1Char('#') + key + QStringLiteral("_20261220");
    // Folder and file are written straight into the server's data directory, in place of an upload
    // through the form.
    ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + f->AttachFolder));
    QFile note(root + QLatin1Char('/') + f->AttachFolder + QStringLiteral("/note.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("delivery note");
    // Closed before the save, so the text is on disk when the folder's files are taken over.
    note.close();
    ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
    // The bill's own folder is named by type and id, @133_ and the draft's id.
    QFile kept(root + QStringLiteral("/@133_%1/note.txt").arg(draft));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << qPrintable(kept.fileName());
    EXPECT_EQ(kept.readAll(), QByteArray("delivery note"));
    // Id 0 marks a bill not stored yet.
    EXPECT_EQ(f->BillID, 0) << "the form went on to a new bill";
}

TEST_F(StockChangeForm, RefusedPostStoresNothingAndKeepsTheDraftAsItWas)
{
    TfrmBillStockChange* f = open(132);
    ASSERT_TRUE(f);
    head(f);
    f->SetRowWare(ware(), 1);
    // More than the 120 in stock. A draft takes it all the same, as quantities are checked against
    // the stock only by the post.
    type(f, 1, BillColQuantity, 500);
    ASSERT_EQ(f->SaveBill(1), 2);
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
    const QString before = dump(draft);
    const int bills = count(QStringLiteral("1"));
    TfrmBillStockChange* g = open(132, int(draft));
    ASSERT_TRUE(g);
    // Empties the list, so that what is found after the post was raised by the post.
    askedTexts();
    EXPECT_EQ(g->SaveBill(0), 0);
    EXPECT_FALSE(askedTexts().isEmpty()) << "the reason is shown";
    EXPECT_EQ(count(QStringLiteral("1")), bills);
    // Rows, ids and head are all compared, so a draft deleted or rewritten by the failed post
    // would be noticed.
    EXPECT_EQ(dump(draft), before);
    EXPECT_DOUBLE_EQ(stock(), 120);
    EXPECT_EQ(g->BillID, draft) << "the form stays on its draft";
}

TEST_F(StockChangeForm, HeadChecksRefuseBeforeAnyCall)
{
    // One head with one thing wrong. Kind is the argument for SaveBill, 0 to post and 1 to keep a
    // draft; message is the full text expected.
    struct Case
    {
        int type;
        const char *client, *store, *store2;
        bool withRow;
        int kind;
        const char16_t* message;
    };
    // A bill without rows is refused for a post and a draft alike, but with different words. The
    // others lack a counterpart, lack a store, or name the same store twice. Type 139 answers an
    // empty StockID with a message of its own.
    const Case cases[] = {
        {131, "C1", "K1", "", false, 0, u"没有有效数据!"},
        {131, "C1", "K1", "", false, 1, u"表格无有效数据!"},
        {131, "", "K1", "", true, 0, u"必须输入往来单位!"},
        {133, "", "", "", true, 0, u"必须输入仓库!"},
        {136, "", "K1", "K1", true, 0, u"出入的仓库相同，请重新选择!"},
        {139, "C1", "", "", true, 0, u"必须输入代收代付类型!"},
    };
    for (const Case& c : cases) {
        TfrmBillStockChange* f = open(c.type);
        ASSERT_TRUE(f);
        head(f, c.client, c.store, c.store2);
        if (c.withRow) {
            f->SetRowWare(ware(), 1);
            // A ware without a quantity might be refused for that reason, so the row is made
            // complete and only the head is at fault.
            f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("1"));
        }
        const int bills = count(QStringLiteral("1"));
        askedTexts();
        EXPECT_EQ(f->SaveBill(c.kind), 0) << c.type;
        // Exactly one message: the checks stop at the first failure.
        EXPECT_EQ(askedTexts(), QStringList{QString::fromUtf16(c.message)}) << c.type;
        EXPECT_EQ(count(QStringLiteral("1")), bills) << c.type;
        f->LeaveDecided = true;
        f->close();
    }
    // The same stores on a transfer may still be kept as a draft.
    TfrmBillStockChange* f = open(136);
    head(f, "", "K1", "K1");
    f->SetRowWare(ware(), 1);
    f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("1"));
    EXPECT_EQ(f->SaveBill(1), 2);
}

// The header store reaches the rows in two ways: picking another store rewrites the rows that are
// filled, and RowValuesOf supplies it for a row that has none.
TEST_F(StockChangeForm, HeaderStoreChangeMovesTheRows)
{
    TfrmBillStockChange* f = open(145);
    ASSERT_TRUE(f);
    head(f);
    f->SetRowWare(ware(), 1);
    f->SetRowWare(ware("W1"), 2);
    type(f, 1, BillColQuantity, 1);
    type(f, 2, BillColQuantity, 2);
    TBaseRecord k2;
    k2.SelfID = QStringLiteral("K2");
    k2.LongName = QStringLiteral("仓库二");
    // The answer has to be waiting before the pick, because ApplyPick asks its question before it
    // returns.
    seam::queueAnswer(QStringLiteral("myok"));   // where the rows show their store, the change is asked
    f->ApplyPick(f->stock_edit, k2);
    EXPECT_EQ(f->StockID, QStringLiteral("K2"));
    EXPECT_EQ(f->Rows[1].StockID, QStringLiteral("K2"));
    EXPECT_EQ(f->Rows[2].StockID, QStringLiteral("K2"));
    // A row without a store takes the header's when it is sent.
    f->Rows[2].StockID.clear();
    EXPECT_EQ(f->RowValuesOf(2, false).StockID, QStringLiteral("K2"));
}

TEST_F(StockChangeForm, QuantityEntryReadsTheCostAndZeroEmptiesTheAmount)
{
    TfrmBillStockChange* f = open(164);
    ASSERT_TRUE(f);
    head(f);
    // Entered in boxes, so the cost per piece has to be turned into a cost per box.
    f->SetRowWare(ware("W1", true), 1);
    type(f, 1, BillColQuantity, 2);
    EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 96) << "8 a piece, 12 a box";
    // 2 boxes x 96 = 192.
    EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColSumTo, 1).toDouble(), 192);
    // Quantity 0 must leave the amount cell blank, not showing 0.
    type(f, 1, BillColQuantity, 0);
    EXPECT_TRUE(f->MainGrid->GetCellByColID(BillColSumTo, 1).isEmpty());
}

TEST_F(StockChangeForm, AWareWithoutCostIsAskedForItsCostAndPosted)
{
    // Negative stock allowed: W2 has none, so the issue has no cost of its own.
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 83"));
    // 0 is a valid cost and has to be accepted like 7, not taken for a missing answer.
    for (const char* cost : {"7", "0"}) {
        TfrmBillStockChange* f = open(145);
        ASSERT_TRUE(f);
        head(f);
        f->SetRowWare(ware("W2"), 1);
        // Two rows of one ware, to show that the cost is asked once per ware and not once per row.
        f->SetRowWare(ware("W2"), 2);
        // Set without a recalculation, so no cost is looked up on entry and the post is what finds
        // it missing.
        f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("1"));
        f->MainGrid->SetCellByColID(BillColQuantity, 2, QStringLiteral("2"));
        askedTexts();
        // Taken in each pass, because the first one leaves its value behind: 3 x 7 = 21 went out,
        // so the second pass does not start from 0.
        const double valueBefore = num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'W2'"));
        // Queued before the post, which opens the question itself and reads this as the typed
        // cost.
        seam::queueAnswer(QString::fromLatin1(cost));
        ASSERT_EQ(f->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
        // The full requests are taken here, not only their texts, as the kind and the title of the
        // question are checked too.
        const QList<seam::ModalRequest> asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].kind, QStringLiteral("InputFloatBox"));
        EXPECT_EQ(asked[0].title, QStringLiteral("请输入成本价"));
        // Code and name are those of the stored ware. The row was filled with W2 and 商品W2, so the
        // text was not copied from the row.
        EXPECT_EQ(asked[0].text, QStringLiteral("编号：V；商品：商品V"));
        // The three pieces went out at the cost given, on both rows of the ware.
        EXPECT_NEAR(num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'W2'")) - valueBefore,
                    -3 * QString::fromLatin1(cost).toDouble(), 1e-9)
            << cost;
        EXPECT_EQ(f->Rows[1].WareID, QString()) << "a new bill follows the post";
        f->LeaveDecided = true;
        f->close();
    }
}

TEST_F(StockChangeForm, SeveralWaresFillTheFreeRowsFromTheCurrentOne)
{
    TfrmBillStockChange* f = open(131);
    ASSERT_TRUE(f);
    head(f);
    // Row 6 is taken beforehand, in the middle of the range the wares will need.
    f->SetRowWare(ware("W3"), 6);
    // From row 5 on, the three wares go to 5, 7 and 8 and pass over the filled row 6. W1 is listed
    // twice and gets two rows.
    const int placed = f->PlaceWares({ware("W1"), ware("W2"), ware("W1")}, 5);
    EXPECT_EQ(placed, 3);
    EXPECT_EQ(f->Rows[5].WareID, QStringLiteral("W1"));
    EXPECT_EQ(f->Rows[6].WareID, QStringLiteral("W3"));
    EXPECT_EQ(f->Rows[7].WareID, QStringLiteral("W2"));
    EXPECT_EQ(f->Rows[8].WareID, QStringLiteral("W1"));
    // Rows before the starting one are not used, even when they are free.
    EXPECT_TRUE(f->Rows[4].WareID.isEmpty());
}

TEST_F(StockChangeForm, TheDispatcherOpensTheFormForEveryType)
{
    // Set by InstallBillsStock in SetUp; the dispatcher reaches the form through it.
    ASSERT_TRUE(OpenStockChangeBillProc);
    for (int t : {133, 222, 232}) {
        // OpenNewBill does not hand back the form here, so a new window is recognised by the
        // number of top-level widgets growing.
        const int before = int(QApplication::topLevelWidgets().size());
        ASSERT_TRUE(OpenNewBill(nullptr, t, 0)) << t;
        QApplication::processEvents();
        EXPECT_GT(int(QApplication::topLevelWidgets().size()), before) << t;
    }
}

// Saving a draft again sends the master and the rows one after another inside one save group. The
// test cuts the line in the middle and expects the stored draft to be the old one, whole.
TEST_F(StockChangeForm, AConnectionDroppedDuringAReSaveLeavesTheOldDraftAsItWas)
{
    // The id is a text that nothing sent earlier contains, so the proxy can recognise the fourth
    // row by it.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('W4CUT', '00000', 'C', "
                              "'商品C', 0)"));
    TfrmBillStockChange* f = open(133);
    ASSERT_TRUE(f);
    head(f, "");
    for (int r = 1; r <= 3; ++r) {
        f->SetRowWare(ware(), r);
        f->MainGrid->SetCellByColID(BillColQuantity, r, QString::number(r));
    }
    ASSERT_EQ(f->SaveBill(1), 2);
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
    const QString before = dump(draft);
    testkit::TcpProxy proxy(server.port());
    // Moves the module's connection onto the proxy. It is done after the first save, which went to
    // the server directly.
    ASSERT_TRUE(testkit::logInThrough(*DataModule1, proxy.port()));
    TfrmBillStockChange* g = open(133, int(draft));
    ASSERT_TRUE(g);
    // Changes the head as well, so that a master row stored without its details would show in the
    // dump.
    g->base_edit->setText(QStringLiteral("changed"));
    g->SetRowWare(ware("W4CUT"), 4);
    g->MainGrid->SetCellByColID(BillColQuantity, 4, QStringLiteral("1"));
    // The connection drops as the fourth row goes out, the master and the three rows before it
    // already sent inside the save group.
    askedTexts();
    // Armed only now, with the draft loaded, so the cut falls into the save and nowhere earlier.
    proxy.cutWhenSent("W4CUT");
    EXPECT_EQ(g->SaveBill(1), 0);
    // Without this check a save refused before anything was sent would pass for a cut connection.
    EXPECT_TRUE(proxy.hasCut()) << "the fourth row was on its way";
    EXPECT_FALSE(askedTexts().isEmpty()) << "the failure is shown";
    EXPECT_EQ(dump(draft), before);
    EXPECT_EQ(count(QStringLiteral("1")), 2) << "the start bill and the draft, nothing more";
    // The proxied connection is dropped, the port set back and the resume token cleared, so that
    // the next login goes straight to the server as a new session.
    DataModule1->ComConnect->Close();
    ServerPort = server.port();
    SessionResumeToken.clear();
}

// Rows are sent without waiting for the answer to each one, so a refusal in the middle arrives
// when later rows are already out. The save must still name the right row, report once and store
// nothing.
TEST_F(StockChangeForm, ARowRefusedInAReSaveIsNamedAndTheOldDraftStaysWhole)
{
    TfrmBillStockChange* f = open(133);
    ASSERT_TRUE(f);
    head(f, "");
    for (int r = 1; r <= 5; ++r) {
        // The last row holds another ware than the rest, so the refused row is followed by rows of
        // both kinds.
        f->SetRowWare(ware(r == 5 ? "W2" : "W1"), r);
        f->MainGrid->SetCellByColID(BillColQuantity, r, QString::number(r));
    }
    ASSERT_EQ(f->SaveBill(1), 2);
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
    const QString before = dump(draft);
    TfrmBillStockChange* g = open(133, int(draft));
    ASSERT_TRUE(g);
    g->base_edit->setText(QStringLiteral("changed"));
    // The third of five rows names a ware the server does not have; the rows after it were sent
    // behind it all the same.
    g->Rows[3].WareID = QStringLiteral("GONE");
    // The name cell gets a text of its own, by which the message can be tied to this row.
    g->MainGrid->SetCellByColID(BillColName, 3, QStringLiteral("已删商品"));
    askedTexts();
    EXPECT_EQ(g->SaveBill(1), 0);
    const QStringList shown = askedTexts();
    // One message only, although the rows behind the refused one were sent as well.
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("已删商品"))) << shown[0].toStdString();
    EXPECT_EQ(dump(draft), before);
    EXPECT_EQ(count(QStringLiteral("1")), 2) << "the start bill and the draft, nothing more";
    // The form must still be editing the stored draft, so that another save goes to the same bill.
    EXPECT_EQ(g->EditMode, QLatin1Char('E'));
    EXPECT_EQ(g->BillID, int(draft)) << "the form stays on the draft";
}

TEST_F(StockChangeForm, AnOperatorWithoutRight590Posts)
{
    // The same post is made without the right and with it. Both must succeed, so right 590 has no
    // say in posting this type.
    for (bool with590 : {false, true}) {
        // Built anew in each pass, so the second one starts from the same three rights and adds
        // 590.
        testkit::OperatorRights rights({{131, 1}, {131, 3}, {404, 1}});
        if (with590)
            rights.allow(590, 1);
        TfrmBillStockChange* f = open(131);
        ASSERT_TRUE(f);
        head(f);
        f->SetRowWare(ware(), 1);
        type(f, 1, BillColQuantity, 2);
        type(f, 1, BillColPrice, 5);
        EXPECT_EQ(f->SaveBill(0), 1) << with590 << askedTexts().join(QLatin1Char('|')).toStdString();
        f->LeaveDecided = true;
        f->close();
    }
    // One posted bill from each pass.
    EXPECT_EQ(count(QStringLiteral("Draft = 2 AND BillType = 131")), 2);
}

// A stored bill keeps every row when it has more than a new bill may take: a re-post loses none.
TEST_F(StockChangeForm, AStoredBillLoadsEveryRowPastTheRowLimit)
{
    // Set before the form is opened, since the form takes its row capacity from it.
    setSetting(QStringLiteral("BillRowCount"), QStringLiteral("3"));
    TfrmBillStockChange* f = open(133);
    ASSERT_TRUE(f);
    // Bill rows are counted from 1, so a limit of 3 gives a capacity of 4 with index 0 not used
    // for a ware.
    ASSERT_EQ(f->RowCapacity, 4);
    head(f, "");
    for (int r = 1; r <= 3; ++r) {
        f->SetRowWare(ware(), r);
        f->MainGrid->SetCellByColID(BillColQuantity, r, QString::number(r));
    }
    ASSERT_EQ(f->SaveBill(1), 2);
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
    // Two more rows, as a larger limit elsewhere left them.
    server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                              "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES "
                              "(901, %1, 'W1', 4, 0, 0, 0, 0, 0, 0, 1, 1001, 'K1', 1), (902, %1, 'W1', 5, 0, 0, 0, 0, 0, 0, 1, 1001, 'K1', 1)")
                   .arg(draft));
    TfrmBillStockChange* g = open(133, int(draft));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->LastWareRow(), 5);
    // The last row shows its own quantity, so the rows past the limit were filled and not only
    // counted.
    EXPECT_DOUBLE_EQ(g->MainGrid->GetCellByColID(BillColQuantity, 5).toDouble(), 5);
    ASSERT_EQ(g->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    // 1 + 2 + 3 + 4 + 5 = 15 pieces leave the store; with the limit applied it would be 6.
    EXPECT_DOUBLE_EQ(stock(), 120 - 15) << "all five rows went out";
}

// The quantity of a strict-serial ware is not typed: it is the count of the serial numbers.
TEST_F(StockChangeForm, AStrictSerialWaresQuantityIsNotTyped)
{
    TfrmBillStockChange* f = open(132);
    ASSERT_TRUE(f);
    head(f);
    TBaseRecord serial = ware("W2");
    // The mark is on the picked record only, which is enough for the form to lock the cell.
    serial.StrictSerial = 1;
    f->SetRowWare(serial, 1);
    f->SetRowWare(ware("W1"), 2);
    EXPECT_TRUE(f->MainGrid->GetCellByColID(BillColQuantity, 1).isEmpty());
    const int pos = f->MainGrid->IndexOfColID(BillColQuantity);
    ASSERT_GE(pos, 0);
    bool can = true;
    // Read-only belongs to the column and not to a cell, so it is set again on each selection: row
    // 1 locks the column, and row 2 has to unlock it.
    f->MainGrid->OnSelectCell(pos, 1, can);
    EXPECT_TRUE(f->MainGrid->GridCols()->Items(pos)->ReadOnly());
    f->MainGrid->OnSelectCell(pos, 2, can);
    EXPECT_FALSE(f->MainGrid->GridCols()->Items(pos)->ReadOnly());
}

// A ware the master marks strict-serial, on a row that does not say so (typed in, imported): a
// post counts its serial numbers, a draft and the types that keep no serials do not.
TEST_F(StockChangeForm, APostChecksTheSerialsOfWaresTheMasterMarksStrict)
{
    server.sql(QStringLiteral("UPDATE AAAAAFT SET StrictSerial = 1 WHERE SelfID = 'W3'"));
    // One row check. Mode is what CheckBill is given, A for the post and P for the draft; refused
    // is the expected outcome.
    struct Case
    {
        int type;
        const char* client;
        QChar mode;
        const char* serials;   // a serial number and its memo, each ended by CR
        bool refused;
    } const cases[] = {
        {133, "", QLatin1Char('A'), "", true},
        {133, "", QLatin1Char('A'), "SN1\r\r", false},
        {133, "", QLatin1Char('P'), "", false},
        {139, "C1", QLatin1Char('A'), "", false},
    };
    for (const Case& c : cases) {
        const QString what = QStringLiteral("%1 %2 '%3'").arg(c.type).arg(c.mode).arg(QLatin1String(c.serials));
        TfrmBillStockChange* f = open(c.type);
        ASSERT_TRUE(f) << what.toStdString();
        // Both stores are given and differ, so no head check can be the reason for a refusal.
        head(f, c.client, "K1", "K2");
        // An ordinary ware comes first, so the strict one is in row 2 and the message has to name
        // the right row.
        f->SetRowWare(ware("W1"), 1);
        f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("2"));
        f->SetRowWare(ware("W3"), 2);
        // Cleared after SetRowWare, so that only the ware's stored mark can tell that serial
        // numbers are needed.
        f->Rows[2].StrictSerial = 0;
        // "SN1\r\r" is one number with an empty memo, which matches the quantity 1; an empty text
        // is no number at all.
        f->Rows[2].SerialNumbers = QString::fromLatin1(c.serials);
        f->MainGrid->SetCellByColID(BillColQuantity, 2, QStringLiteral("1"));
        askedTexts();
        // Called directly, so the check is tested without storing a bill. A result other than 0
        // means refused.
        const int r = f->CheckBill(c.mode);
        const QStringList shown = askedTexts();
        EXPECT_EQ(r != 0, c.refused) << what.toStdString() << " " << shown.join(QLatin1Char('|')).toStdString();
        if (c.refused) {
            ASSERT_EQ(shown.size(), 1) << what.toStdString();
            EXPECT_TRUE(shown[0].contains(QStringLiteral("强制"))) << shown[0].toStdString();
            EXPECT_TRUE(shown[0].contains(QLatin1Char('2'))) << "the row is named: " << shown[0].toStdString();
        }
        f->LeaveDecided = true;
        f->close();
        QApplication::processEvents();
    }
}

// The head: Enter's chain by layout, the shop's store on 222, typing over a chosen name.
TEST_F(StockChangeForm, HeadChainShopStoreAndTypedText)
{
    // One step of the Enter chain: from the edit being left to the one that follows in this type's
    // layout.
    struct Chain
    {
        int type;
        const char* from;
        const char* next;
        char kind;
    };
    // The letter belongs to the edit being left: B for the counterpart, E for the handler, K for a
    // store, T for the stock edit of 139, and a blank for the bill number. Where a type lacks a
    // field the chain passes over it, as 133 goes from the number straight to the handler.
    const Chain chains[] = {
        {131, "edtBillNumber", "object_edit", ' '}, {131, "object_edit", "person_edit", 'B'},
        {133, "edtBillNumber", "person_edit", ' '}, {133, "person_edit", "stock_edit", 'E'},
        {136, "edtBillNumber", "begin_stock_edit", ' '}, {136, "begin_stock_edit", "person_edit", 'K'},
        {222, "object_edit", "begin_stock_edit", 'B'}, {139, "stock_edit", "MainGrid", 'T'},
        {131, "stock_edit", "MainGrid", 'K'}, {154, "person_edit", "base_edit", 'E'},
    };
    for (const Chain& c : chains) {
        TfrmBillStockChange* f = open(c.type);
        ASSERT_TRUE(f);
        // Edits are looked up by object name, so renaming one in the form breaks this table.
        QWidget* from = f->findChild<QWidget*>(QString::fromLatin1(c.from));
        ASSERT_TRUE(from) << c.from;
        QWidget *prev = nullptr, *next = nullptr;
        QChar kind;
        f->GetFocusChain(from, prev, kind, next);
        ASSERT_TRUE(next) << c.type << " " << c.from;
        EXPECT_EQ(next->objectName(), QString::fromLatin1(c.next)) << c.type << " " << c.from;
        EXPECT_EQ(kind, QLatin1Char(c.kind)) << c.type << " " << c.from;
        f->LeaveDecided = true;
        f->close();
    }
    // The shop's own store receives a distribution.
    server.sql(QStringLiteral("UPDATE AAAAABY SET StockID = 'K2' WHERE SelfID = 'C1'"));
    TfrmBillStockChange* f = open(222);
    TBaseRecord shop;
    shop.SelfID = QStringLiteral("C1");
    shop.LongName = QStringLiteral("客户C");
    // The picked record carries no store; the form has to find the shop's store, and its name, by
    // the shop's id.
    f->ApplyPick(f->object_edit, shop);
    EXPECT_EQ(f->ClientID, QStringLiteral("C1"));
    EXPECT_EQ(f->StockID, QStringLiteral("K2"));
    EXPECT_EQ(f->stock_edit->text(), QStringLiteral("仓库二"));
    // Typing over the chosen name is undone on leaving; a cleared edit clears its id.
    f->EditTextAtEntry = f->object_edit->text();
    f->object_edit->setText(QStringLiteral("typed"));
    f->HeadEditExit(f->object_edit);
    // Typed text that was not picked must not stay beside the old id, or the head would show one
    // name and save another.
    EXPECT_EQ(f->object_edit->text(), QStringLiteral("客户C"));
    EXPECT_EQ(f->ClientID, QStringLiteral("C1"));
    f->object_edit->clear();
    f->HeadEditExit(f->object_edit);
    // An emptied edit is different: it is the way to take a choice back, so the id goes with the
    // text.
    EXPECT_TRUE(f->ClientID.isEmpty());
}

// A batch change shows the chosen batch as the old one and sends it with the row.
TEST_F(StockChangeForm, ABatchChangeTakesTheOldBatchFromThePicker)
{
    server.sql(QStringLiteral("UPDATE AAAAAFT SET CostingMode = 3 WHERE SelfID = 'W3'"));
    QStringList asked;
    // Stands in for the batch picker: it notes the arguments it was called with and fills in a
    // fixed batch.
    SelectWareStockBlockProc = [&](const QString& Ware, const QString& Store, const QString&, const QString&, int Mode, QChar M,
                                   QChar Kind, const QString&, TStockBlockRecord& B) {
        asked << QStringLiteral("%1 %2 %3 %4 %5").arg(Ware, Store).arg(Mode).arg(M).arg(Kind);
        B.WareOrder = 7;
        B.ProduceDate = QStringLiteral("2024-01-02");
        B.BlockNumber = QStringLiteral("B7");
        B.OverdueDate = QStringLiteral("2026-01-02");
        B.Price = 3;
        B.Quantity = 9;
        B.SupplierID = QStringLiteral("S1");
    };
    TfrmBillStockChange* f = open(195);
    ASSERT_TRUE(f);
    head(f, "");
    TBaseRecord w = ware("W3");
    // The record needs the costing mode as well as the stored ware, since it is the record that
    // fills the row.
    w.CostingMode = 3;
    f->SetRowWare(w, 1);
    // PickRowBatch takes no row and works on the grid's current one.
    f->MainGrid->SetRow(1);
    f->PickRowBatch();
    // Taken out before the checks, because the procedure outlives the test while the list it
    // refers to does not.
    SelectWareStockBlockProc = nullptr;
    // One call only, with the row's ware, the header store and costing mode 3.
    EXPECT_EQ(asked, QStringList{QStringLiteral("W3 K1 3 G S")});
    EXPECT_EQ(f->Rows[1].OldWareNumber, 7);
    // On this type the brand, area and unit columns are used to show the old batch's production
    // date, number and expiry date.
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColBrand, 1), QStringLiteral("2024-01-02"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColArea, 1), QStringLiteral("B7"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("2026-01-02"));
    const stockchange::TRowValues v = f->RowValuesOf(1, false);
    EXPECT_EQ(v.WareNumber, -9999) << "the new batch is the server's to make";
    EXPECT_EQ(v.OldWareNumber, 7);
    // The old batch's details travel in general fields: production date in Figure4, number in
    // Custom1 and expiry date in Custom2.
    EXPECT_EQ(v.Figure4, QStringLiteral("2024-01-02"));
    EXPECT_EQ(v.Custom1, QStringLiteral("B7"));
    EXPECT_EQ(v.Custom2, QStringLiteral("2026-01-02"));
}

// With positions in use a row takes its ware's default position in the row's store. In simple
// position mode the row names it and keeps no position id, so none is stored; a reopened bill
// shows the default position again. Otherwise the row keeps and stores the id.
TEST_F(StockChangeForm, ARowTakesTheDefaultPositionAndKeepsNoIdInSimpleMode)
{
    // The position lies in K1, the store the head names, and is the default of W1.
    server.sql(QStringLiteral("INSERT INTO AAAAADI (SelfID, ParentID, LongName, StockID) VALUES ('P1', '00000', '货架A', 'K1');"
                              "UPDATE AAAAAFT SET PositionID = 'P1' WHERE SelfID = 'W1'"));
    // Positions have to be in use before the form opens and the row is filled.
    setSetting(QStringLiteral("UsePos"), QStringLiteral("True"));
    const bool wasSimple = PosSimpleMode;
    struct Case
    {
        bool simple;
        const char* rowId;
        const char* stored;
    };
    // rowId is what the row keeps, stored what the table gets. The name shown is the same in both
    // modes.
    for (const Case c : {Case{true, "", ""}, Case{false, "P1", "P1"}}) {
        // Set before the form is opened, so that the whole pass from entry to reopening runs in
        // one mode.
        PosSimpleMode = c.simple;
        TfrmBillStockChange* f = open(133);
        ASSERT_TRUE(f);
        head(f, "");
        f->SetRowWare(ware(), 1);
        f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("2"));
        EXPECT_EQ(f->MainGrid->GetCellByColID(BillColPositOut, 1), QStringLiteral("货架A")) << c.simple;
        EXPECT_EQ(f->Rows[1].PositionID, QString::fromLatin1(c.rowId)) << c.simple;
        ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
        const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
        // A missing id may be null or an empty text; both read as empty here. The bill has a
        // single row, so one value is enough.
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COALESCE(PositionID, '') FROM AAAAAAR WHERE BillID = %1").arg(draft)).toString(),
                  QString::fromLatin1(c.stored))
            << c.simple;
        TfrmBillStockChange* g = open(133, int(draft));
        ASSERT_TRUE(g);
        // In simple mode nothing was stored to look the name up by, so it has to come from the
        // ware's default again.
        EXPECT_EQ(g->MainGrid->GetCellByColID(BillColPositOut, 1), QStringLiteral("货架A")) << c.simple;
        EXPECT_EQ(g->Rows[1].PositionID, QString::fromLatin1(c.rowId)) << c.simple;
    }
    // The mode is shared by the whole program and would otherwise carry over into the tests that
    // follow.
    PosSimpleMode = wasSimple;
}
