// The list's writes against a real server: the client and ware sheets (.xls and .xlsx) import
// with their mapped values, refused rows listed and nothing of a refused ware kept; a sheet
// without its name column stores nothing; of three marked wares whose middle one still has
// stock, only the lowest is deleted and the refusal is shown; cut and paste moves a ware to
// another class; a merge asked for and confirmed leaves only the target.
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "MasterDataFixture.h"
#include "TempHome.h"
#include "uBasicInfoImport.h"
#include "uBasicInfoList.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uSheetReader.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include <QCoreApplication>
#include <QPointer>
#include <QTreeWidget>
#include "ServerSuite.h"
#include <gtest/gtest.h>

namespace {
// The path starts at the directory named by MERX_SOURCE_DIR. With the variable unset it would
// begin at "/testkit", so the ReadSheet asserts would fail before anything is imported.
QString fixture(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("MERX_SOURCE_DIR")) + QStringLiteral("/testkit/fixtures/sheets/") + name;
}
} // namespace

// The tests share these helpers to open a list on a class, find a record's row and read one value
// back from the server. Checking both the grid and the tables shows that a change was stored, not
// merely drawn.
class BasicInfoOpsTest : public ServerSuite<1500>
{
protected:
    // Opens the list at the root, then moves it to cls. A list that doesn't open comes back as
    // null, which callers must assert on before using the window.
    static TfrmBasicInfo* openClass(int module, char kind, const QString& cls)
    {
        TfrmBasicInfo* w = ShowBasicInfoList(module, QLatin1Char(kind), QStringLiteral("00000"), 0);
        if (!w)
            return nullptr;
        // The class id is set before Reload, so that the rows loaded are those of cls and not of
        // the root.
        w->CurrentClassID = cls;
        w->Reload();
        return w;
    }
    // Finds a row by the record id kept in link column 3, from row 1 to the first unfilled row.
    // Row numbers go stale after a reload, a move or a delete, so look them up again; -1 means the
    // record isn't listed.
    static int rowOf(TfrmBasicInfo* w, const QString& id)
    {
        for (int r = 1; w->RowFilled(r); ++r)
            if (w->Link(3, r) == id)
                return r;
        return -1;
    }
    // Values in binds fill the ? marks of the statement in order.
    QVariant one(const QString& sql, const QVariantList& binds = {}) { return server->scalar(sql, binds); }

};

TEST_F(BasicInfoOpsTest, ClientAndWareSheetsImport)
{
    for (const char* ext : {"xls", "xlsx"}) {
        // The sheets' own records from the round before.
        server->sql(QStringLiteral("DELETE FROM AAAAABY WHERE LongName IN ('华东机电', '华南贸易', '西北商行')"));
        // Barcodes have a table of their own, which the delete of the wares below doesn't name.
        server->sql(QStringLiteral("DELETE FROM AAAAAFV WHERE BarCode IN ('6971234500011', '6971234500028')"));
        // The ware expected to be refused is named too, so that the zero count checked for it
        // below can't be upset by an older record.
        server->sql(QStringLiteral("DELETE FROM AAAAAFT WHERE LongName IN ('钢笔黑色', '铅笔', '橡皮')"));
        TSheet s;
        QString err;
        ASSERT_TRUE(ReadSheet(fixture(QStringLiteral("clients.") + QLatin1String(ext)), QStringLiteral("Sheet1"), s, err));
        basicinfo::TImportOutcome out = ImportSheetRows(QLatin1Char('B'), QStringLiteral("00000"), s);
        EXPECT_EQ(out.Stored, 2) << ext;
        // An ASSERT, because the next line reads element 0 and would run past the end of an empty
        // list.
        ASSERT_EQ(out.Refused.size(), 1);
        EXPECT_TRUE(out.Refused[0].contains(QStringLiteral("华南贸易")));
        EXPECT_EQ(one(QStringLiteral("SELECT isClient FROM AAAAABY WHERE LongName = '华东机电'")).toInt(), 1);
        // The eleven digits must come back one for one; a number cell turned to text in exponent
        // form would fail here.
        EXPECT_EQ(one(QStringLiteral("SELECT Telephone FROM AAAAABY WHERE LongName = '华东机电'")).toString(), QStringLiteral("13800138000"));
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM AAAAABY WHERE LongName = '华南贸易'")).toInt(), 0);

        ASSERT_TRUE(ReadSheet(fixture(QStringLiteral("wares.") + QLatin1String(ext)), QStringLiteral("Sheet1"), s, err));
        out = ImportSheetRows(QLatin1Char('P'), fx.someClass, s);
        EXPECT_EQ(out.Stored, 2) << ext;
        ASSERT_EQ(out.Refused.size(), 1) << (out.Refused.isEmpty() ? std::string() : out.Refused.join(QLatin1Char('|')).toStdString());
        EXPECT_TRUE(out.Refused[0].contains(QStringLiteral("橡皮"))) << out.Refused[0].toStdString();
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE LongName = '橡皮'")).toInt(), 0);
        EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT PriceRetail FROM AAAAAFT WHERE LongName = '钢笔黑色'")).toDouble(), 12.5);
        // Mode 1 is the value the list shows as 先进先出法.
        EXPECT_EQ(one(QStringLiteral("SELECT CostingMode FROM AAAAAFT WHERE LongName = '钢笔黑色'")).toInt(), 1);
        EXPECT_EQ(one(QStringLiteral("SELECT NearUsefulLifee FROM AAAAAFT WHERE LongName = '钢笔黑色'")).toInt(), 30);
    }
    // No name column: the list says so and stores nothing.
    QPointer<TfrmBasicInfo> w = openClass(304, 'B', QStringLiteral("00000"));
    ASSERT_TRUE(w);
    // The fixture has clients of its own, so the test compares counts before and after instead of
    // expecting zero.
    const int before = one(QStringLiteral("SELECT COUNT(*) FROM AAAAABY")).toInt();
    TSheet bad;
    // The sheet has a caption and a filled row, so it is refused for the missing 单位全名 column and
    // not for being empty.
    bad.Captions = {QStringLiteral("名称")};
    bad.Rows = {{QStringLiteral("甲")}};
    // Answers are queued before the call, since the message is raised and answered inside it.
    seam::queueAnswer(QStringLiteral("myok"));
    w->ImportSheet(bad);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("单位全名")));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM AAAAABY")).toInt(), before);
    w->close();
}

TEST_F(BasicInfoOpsTest, DeleteStopsAtTheRefusedMiddleRow)
{
    // Indexes 1 to 3 are used below, so four wares are needed.
    ASSERT_GE(fx.waresOfClass.size(), 4);
    // The second of three marked wares still has stock, the others none.
    const QString a = fx.waresOfClass[1], b = fx.waresOfClass[2], c = fx.waresOfClass[3];
    server->sql(QStringLiteral("DELETE FROM AAAAAEY WHERE WareID IN ('%1', '%2')").arg(a, c));
    // One stock row for b: 5 pieces at price 1, sum 5. Its store and position are taken from the
    // fixture.
    server->sql(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, Price, Quantity, SumTo) "
                               "VALUES ('00000', '%1', '%2', '%3', 1, 5, 5)")
                    .arg(b, fx.stores[0], fx.positions[0]));
    QPointer<TfrmBasicInfo> w = openClass(308, 'P', fx.someClass);
    ASSERT_TRUE(w);
    const int ra = rowOf(w, a), rb = rowOf(w, b), rc = rowOf(w, c);
    ASSERT_TRUE(ra > 0 && rb > 0 && rc > 0);
    // As a user marks them: the first one clicked (a plain click marks the current row alone),
    // the others added.
    w->MainGrid->SetRow(ra);
    for (int r : {ra, rb, rc})
        w->MainGrid->SetRowSelected(r, true);
    seam::queueAnswer(QStringLiteral("myok"));   // confirm the delete
    seam::queueAnswer(QStringLiteral("myok"));   // the refusal
    w->tbDelClick();
    const auto asked = seam::takeAsked();
    // One confirmation and one refusal. A third box would mean the run went on after b was
    // refused.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("此记录还有库存数量，不能删除！"));

    // Counts rows still having Deleted = 0, so a ware flagged as deleted and one removed from the
    // table both pass.
    const auto deleted = [&](const QString& id) {
        return one(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID = ? AND Deleted = 0"), {id}).toInt() == 0;
    };
    // These three results show the order: c goes first, b is refused and ends the run, and a stays
    // although it has no stock. Working from the top down would have deleted a instead.
    EXPECT_TRUE(deleted(c));
    EXPECT_FALSE(deleted(b));
    EXPECT_FALSE(deleted(a));
    EXPECT_EQ(rowOf(w, c), -1);
    EXPECT_GT(rowOf(w, a), 0);
    w->close();
}

TEST_F(BasicInfoOpsTest, CutPasteMovesAndMergeJoins)
{
    // Index 4 is moved, 5 is merged away and 6 receives the merge, so the steps don't disturb one
    // another.
    ASSERT_GE(fx.waresOfClass.size(), 7);
    const QString moving = fx.waresOfClass[4];
    // Picks another class whose id is as long as that of someClass, which puts it at the same
    // depth. MIN gives null when there is none, and the assert below then stops the test.
    const QString target = one(QStringLiteral("SELECT MIN(SelfID) FROM AAAAAFT WHERE NodeSum > 0 AND SelfID <> ? "
                                              "AND LENGTH(SelfID) = ? AND Deleted = 0"),
                               {fx.someClass, int(fx.someClass.size())})
                               .toString();
    ASSERT_FALSE(target.isEmpty());
    QPointer<TfrmBasicInfo> w = openClass(308, 'P', fx.someClass);
    ASSERT_TRUE(w);
    const int r = rowOf(w, moving);
    ASSERT_GT(r, 0);
    w->MainGrid->SetRow(r);
    w->tbCutClick();
    // Cutting only notes the id and enables the paste button; the record moves when it is pasted.
    EXPECT_EQ(w->CutList, QStringList{moving});
    EXPECT_TRUE(w->tbPaste->isEnabled());
    // The tree has to be loaded before the node can be found, and the node made current before the
    // paste, which takes its destination from there.
    w->LoadClassTree(w->RootID, w->Kind, target);
    QTreeWidgetItem* node = w->FindTreeNode(target, QStringLiteral("SelfID"));
    ASSERT_NE(node, nullptr);
    w->TreeView->setCurrentItem(node);
    w->tbPasteClick();
    EXPECT_TRUE(w->CutList.isEmpty());
    // The moved ware is sought by parent and name because its old id no longer holds a live
    // record, as the next check shows. Index 4 is the fifth ware, hence fixtureWareName(5).
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE ParentID = ? AND LongName = ? AND Deleted = 0"),
                  {target, testkit::fixtureWareName(5)})
                  .toInt(),
              1);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID = ? AND Deleted = 0"), {moving}).toInt(), 0);

    // Merge the next ware into the one after it.
    w->CurrentClassID = fx.someClass;
    w->Reload();
    const QString source = fx.waresOfClass[5], into = fx.waresOfClass[6];
    // Rows are looked up afresh, because the move took one ware out of this class.
    const int rs = rowOf(w, source), rt = rowOf(w, into);
    ASSERT_TRUE(rs > 0 && rt > 0);
    w->MainGrid->SetRow(rs);
    // Selecting a row while no merge is armed notes its record as the merge source.
    w->MainGridSelectCell(rs);
    EXPECT_EQ(w->MergeSourceID, source);
    seam::queueAnswer(QStringLiteral("myok"));
    // The button only arms the merge once confirmed; the next row selected becomes the target.
    w->tbBalanceClick();
    EXPECT_TRUE(w->MergeArmed);
    w->MainGrid->SetRow(rt);
    seam::queueAnswer(QStringLiteral("myok"));   // merge into the target?
    seam::queueAnswer(QStringLiteral("myok"));   // merged
    w->MainGridSelectCell(rt);
    QCoreApplication::processEvents();
    const auto asked = seam::takeAsked();
    // One box from arming and two from the merge; more are tolerated as long as the success text
    // comes last.
    ASSERT_GE(asked.size(), 3);
    EXPECT_EQ(asked.last().text, QStringLiteral("合并基本信息成功！"));
    EXPECT_FALSE(w->MergeArmed);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID = ? AND Deleted = 0"), {source}).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID = ? AND Deleted = 0"), {into}).toInt(), 1);
    w->close();
}

TEST_F(BasicInfoOpsTest, CrmClientsCopiedToClientsAndHandedOver)
{
    server->sql(QStringLiteral("INSERT INTO AAAAACG (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, Telephone) VALUES "
                               "('00001', '00000', 0, 2, 'K1', '客户甲', '021-1'), ('00002', '00000', 0, 2, 'K2', '客户乙', '021-2')"));
    // The clients were inserted by plain SQL, so the root's child count is set by hand to match
    // the two of them.
    server->sql(QStringLiteral("UPDATE AAAAACG SET NodeSum = 2 WHERE SelfID = '00000'"));
    QPointer<TfrmBasicInfo> w = openClass(464, 'C', QStringLiteral("00000"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->RowFilled(2));
    w->MainGrid->SetRowSelected(1, true);
    w->MainGrid->SetRowSelected(2, true);
    // Stands in for the pick dialog: a request for kind B gets the root class, any other gets
    // record 00001, the staff member checked below.
    SelectBasicProc = [](const TPickRequest& req, QList<TPickedRecord>& out) {
        out = {{req.Kind == QLatin1Char('B') ? QStringLiteral("00000") : QStringLiteral("00001"), QString()}};
        return true;
    };
    seam::queueAnswer(QStringLiteral("myok"));   // copy them?
    seam::queueAnswer(QStringLiteral("myok"));   // copied
    w->tbCopyClick();
    auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("当前客户复制到基础信息中的往来单位中成功！"));
    // Reading the second client's telephone shows that the copy covers both marked rows and
    // carries fields besides the name.
    EXPECT_EQ(one(QStringLiteral("SELECT Telephone FROM AAAAABY WHERE LongName = '客户乙' AND Deleted = 0")).toString(),
              QStringLiteral("021-2"));
    // Handed over to the staff member picked.
    seam::queueAnswer(QStringLiteral("myok"));
    w->tbDevolveClick();
    // Both rows are still marked from the copy, so one hand-over changes two records.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM AAAAACG WHERE UserID = '00001'")).toInt(), 2);
    // The hook outlives the test, so it is cleared to keep later tests from getting these picks.
    SelectBasicProc = nullptr;
    w->close();
}
