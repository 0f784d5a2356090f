// The save contract on a small bill form against a real TarvoServer: a draft stored with its rows
// and extras (print count, row memos, attachment folder renamed under the stored id), the same
// draft stored again under its id, a row the server refuses (the half-saved bill removed, the
// reason shown, the old draft back), a post whose post step fails, the supplier question
// cancelled (nothing stored), the prompt's choices, and the extras refused for a failed id.
#include "helper_session.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "helper_testbill.h"
#include "uAppServer.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QDir>
#include <QLineEdit>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Empty values of the save calls' positions (1-based): texts, reals and flags; the rest integers.
QVariantList emptyArgs(int count, const QSet<int>& texts, const QSet<int>& reals, const QSet<int>& flags = {})
{
    QVariantList a;
    for (int pos = 1; pos <= count; ++pos)
        a << (texts.contains(pos) ? QVariant(QString()) : reals.contains(pos) ? QVariant(0.0)
                                                       : flags.contains(pos) ? QVariant(false) : QVariant(0));
    return a;
}

// The master and row saves of a purchase, as a bill subsystem sends them.
struct PurchaseSteps
{
    explicit PurchaseSteps(TfrmTestBill* form) : f(form) {}
    TfrmTestBill* f;
    QStringList calls;
    int lastId = 0;
    // The rows sent one behind the other (RowArgs) instead of one call each (StoreRow).
    bool behind = false;
    QList<int> storedIds;   // the row ids RowStored was given, in order

    int call(int disp, QVariantList args)
    {
        std::optional<QVariant> ret;
        const QVariantList out = DataModule1->ComConnect->Call(disp, QString(), args, &ret);
        return out.isEmpty() ? -2 : out.last().toInt();
    }
    TBillSaveSteps steps()
    {
        TBillSaveSteps s;
        s.StoreMaster = [this](bool draft, int& id) {
            calls << QStringLiteral("master %1").arg(draft ? QStringLiteral("draft") : QStringLiteral("post"));
            QVariantList a = emptyArgs(54, {1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 20, 23, 25, 31, 32, 33, 36, 38, 48, 49, 51, 52, 53},
                                       {30, 34, 35, 37, 46, 47}, {27, 28});
            a[0] = GetOperatorID();
            a[1] = GetCompanyID();
            a[2] = f->BillID;   // a stored draft is replaced under its id
            a[3] = QStringLiteral("2024-03-10");
            a[4] = QStringLiteral("N-1");
            a[6] = f->BillType;
            a[9] = QStringLiteral("C1");
            a[10] = QStringLiteral("E1");
            a[11] = QStringLiteral("K1");
            a[18] = 1;
            a[19] = QStringLiteral("D");
            a[53] = -9;
            const int r = call(disp::SaveBillMaster, a);
            id = r;
            lastId = r;
            return r;
        };
        auto rowArgs = [this](int id, int row) {
            calls << QStringLiteral("row %1").arg(row);
            QVariantList a = emptyArgs(68, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 19, 23, 24, 25, 26, 29, 30, 36, 56, 57, 58, 59},
                                       {12, 13, 14, 15, 16, 17, 18, 21, 22, 27, 28, 33, 34, 35, 42, 49, 50, 51, 52, 53,
                                        54, 55, 60});
            a[0] = GetOperatorID();
            a[1] = GetCompanyID();
            a[2] = id;
            a[8] = f->Rows[size_t(row)].WareID;
            a[11] = f->MainGrid->GetCellByColID(BillColQuantity, row).toDouble();
            a[20] = f->MainGrid->GetCellByColID(BillColPrice, row).toDouble();
            a[6] = QStringLiteral("K1");
            a[21] = a[11].toDouble() * a[20].toDouble();
            a[30] = 1001;
            a[32] = a[21];
            a[37] = f->BillType;
            a[66] = 0;
            a[67] = -9;
            return a;
        };
        if (behind) {
            s.RowArgs = [rowArgs](int id, int row, QVariantList& a) {
                a = rowArgs(id, row);
                return true;
            };
            s.RowStored = [this](int, int detail) { storedIds << detail; };
        } else {
            s.StoreRow = [rowArgs](int id, int row, int& detail) {
                std::optional<QVariant> ret;
                const QVariantList out = DataModule1->ComConnect->Call(disp::SaveBillDetail, QString(), rowArgs(id, row), &ret);
                detail = out.value(66).toInt();
                return out.isEmpty() ? -2 : out.last().toInt();
            };
        }
        // The real post, whose four out-values are the details of a refusal.
        s.PostStored = [this](int id, QString (&details)[5]) {
            calls << QStringLiteral("post");
            QVariant out[4];
            int result = -9;
            if (!DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, id, f->BillType,
                                      true, 0, Var(result), Var(out[0]), Var(out[1]), Var(out[2]), Var(out[3])))
                return -2;
            for (int i = 0; i < 4; ++i)
                details[i] = out[i].toString();
            return result;
        };
        // The form reads the stored bill back, as a bill form does after a save.
        s.PrepareNext = [this] {
            calls << QStringLiteral("next");
            int result = -1;
            DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), lastId, Var(result));
        };
        return s;
    }
};

class BillSave : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CodeName) VALUES "
                                  "('0000100001', '00000', '螺丝', 'L1'), ('0000100002', '00000', '螺母', 'L2');"
                                  "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                                  "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner');"
                                  "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');"
                                  "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk')"));
    }
    void fill(TfrmTestBill& f)
    {
        f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
        f.BillType = 112;
        f.CurRow = 1;
        f.CurCol = -1;
        const char* wares[] = {"0000100001", "0000100002"};
        for (int r = 1; r <= 2; ++r) {
            f.Rows[size_t(r)].WareID = QString::fromLatin1(wares[r - 1]);
            f.MainGrid->SetCellByColID(BillColName, r, r == 1 ? QStringLiteral("螺丝") : QStringLiteral("螺母"));
            f.MainGrid->SetCellByColID(BillColQuantity, r, QString::number(r));
            f.MainGrid->SetCellByColID(BillColPrice, r, QStringLiteral("10"));
        }
        f.Rows[1].MemoField[0] = QStringLiteral("memo 'one'");
        f.edtPrintCount->setText(QStringLiteral("2"));
    }
    int scalar(const QString& sql) { return server.scalar(sql).toInt(); }
};

} // namespace

TEST_F(BillSave, DraftStoredAgainAndRowRefused)
{
    TfrmTestBill f;
    fill(f);
    PurchaseSteps p{&f};
    EXPECT_EQ(SaveBillByContract(&f, 1, p.steps()), 2);
    EXPECT_EQ(p.calls, (QStringList{"master draft", "row 1", "row 2", "next"}));
    const int id = f.SavedBillID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(f.SaveChoice, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(id)), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PrintCount FROM AAAAABG WHERE BillID = %1").arg(id)), 2);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT MemoField1 FROM AAAAAAS WHERE BillID = %1").arg(id))
                  .toString(),
              QStringLiteral("memo 'one'"));

    // Stored again under its id, with a third row.
    f.BillID = id;
    f.Rows[3].WareID = QStringLiteral("0000100001");
    f.MainGrid->SetCellByColID(BillColQuantity, 3, QStringLiteral("5"));
    p.calls.clear();
    EXPECT_EQ(SaveBillByContract(&f, 1, p.steps()), 2);
    EXPECT_EQ(f.SavedBillID, id);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(id)), 3);

    // A row the server refuses: the reason is shown and the old draft is back.
    f.Rows[2].WareID = QStringLiteral("9999999999");
    p.calls.clear();
    seam::takeAsked();
    EXPECT_EQ(SaveBillByContract(&f, 1, p.steps()), 0);
    EXPECT_EQ(p.calls, (QStringList{"master draft", "row 1", "row 2"}));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("保存错误"));
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("在保存单据时发生下列错误，不能保存。\r错误类型："))) << asked[0].text.toStdString();
    EXPECT_EQ(f.EditMode, QLatin1Char('E'));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(id)), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(id)), 1);
}

// Rows sent one behind the other without waiting for each answer keep what rows sent one at a
// time give: each row's own new id (its memo stored under it), the grid's order, and a refused
// row that undoes the whole save, its own ware named, the stored draft as it was.
TEST_F(BillSave, RowsSentWithoutWaitingKeepTheContract)
{
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "rows one behind the other" : "a call per row");
        server.sql(QStringLiteral("DELETE FROM AAAAABG; DELETE FROM AAAAAAR; DELETE FROM AAAAAAS"));
        TfrmTestBill f;
        fill(f);
        f.Rows[3].WareID = QStringLiteral("0000100001");
        f.MainGrid->SetCellByColID(BillColName, 3, QStringLiteral("螺丝"));
        f.MainGrid->SetCellByColID(BillColQuantity, 3, QStringLiteral("5"));
        f.Rows[3].MemoField[0] = QStringLiteral("memo three");
        PurchaseSteps p{&f};
        p.behind = behind;
        ASSERT_EQ(SaveBillByContract(&f, 1, p.steps()), 2);
        const int id = f.SavedBillID;
        ASSERT_GT(id, 0);
        EXPECT_EQ(p.calls, (QStringList{"master draft", "row 1", "row 2", "row 3", "next"}));
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(Quantity, ',') FROM (SELECT Quantity FROM AAAAAAR WHERE BillID = %1 "
                                               "ORDER BY BillDetailID)")
                                    .arg(id))
                      .toString(),
                  QStringLiteral("1.0,2.0,5.0"));
        // Each memo under its own row.
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(R.Quantity || '=' || S.MemoField1, ',') FROM AAAAAAR R JOIN AAAAAAS S "
                                               "ON S.BillDetailID = R.BillDetailID WHERE R.BillID = %1")
                                    .arg(id))
                      .toString(),
                  QStringLiteral("1.0=memo 'one',5.0=memo three"));
        if (behind) {
            QStringList ids;
            for (const int d : p.storedIds)
                ids << QString::number(d);
            EXPECT_EQ(ids.join(QLatin1Char(',')),
                      server.scalar(QStringLiteral("SELECT group_concat(BillDetailID, ',') FROM (SELECT BillDetailID FROM AAAAAAR "
                                                   "WHERE BillID = %1 ORDER BY BillDetailID)")
                                        .arg(id))
                          .toString());
        }

        // The middle row refused: the whole save undone, that row's ware named.
        f.BillID = id;
        f.Rows[2].WareID = QStringLiteral("9999999999");
        const QByteArray before = server.rowsDigest();
        p.calls.clear();
        seam::takeAsked();
        EXPECT_EQ(SaveBillByContract(&f, 1, p.steps()), 0);
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, QStringLiteral("保存错误"));
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral("商品[螺母]"))) << asked[0].text.toStdString();
        EXPECT_EQ(server.rowsDigest(), before);
    }
}

TEST_F(BillSave, PostFailureRemovesTheBill)
{
    // A sale of goods not in stock: the server refuses the post.
    TfrmTestBill f;
    fill(f);
    f.BillType = 115;
    PurchaseSteps p{&f};
    int called = 0;
    f.Callback = [&](QObject*, int, int, int) { ++called; };
    EXPECT_EQ(SaveBillByContract(&f, 0, p.steps()), 0);
    EXPECT_EQ(p.calls, (QStringList{"master post", "row 1", "row 2", "post"}));
    EXPECT_EQ(called, 0);
    // The half-stored bill is gone; only the posting error is shown, with the real reason.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR")), 0);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("过账错误"));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("库存数量不够\r商品编号：L1\r商品全名：螺丝"))) << asked[0].text.toStdString();

    // A purchase posts: the opener is called back and the next bill prepared.
    f.BillType = 112;
    p.calls.clear();
    EXPECT_EQ(SaveBillByContract(&f, 0, p.steps()), 1);
    EXPECT_EQ(p.calls, (QStringList{"master post", "row 1", "row 2", "post", "next"}));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(f.SavedBillID)), 2);
}

// A stored draft posted from its form and refused by the server: the master, rows and post went
// as one transaction, so the account set is as it was before the attempt, the draft included.
TEST_F(BillSave, ARefusedPostLeavesTheStoredDraftAsItWas)
{
    TfrmTestBill f;
    fill(f);
    f.BillType = 115;   // goods not in stock: the post is refused
    PurchaseSteps p{&f};
    ASSERT_EQ(SaveBillByContract(&f, 1, p.steps()), 2);
    const int id = f.SavedBillID;
    ASSERT_GT(id, 0);
    f.BillID = id;
    const QByteArray before = server.rowsDigest();
    p.calls.clear();
    seam::takeAsked();
    EXPECT_EQ(SaveBillByContract(&f, 0, p.steps()), 0);
    EXPECT_EQ(p.calls, (QStringList{"master post", "row 1", "row 2", "post"}));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("过账错误"));
    EXPECT_EQ(server.rowsDigest(), before) << "the refused post changed the account set";
    EXPECT_EQ(scalar(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(id)), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(id)), 2);
}

TEST_F(BillSave, NothingSavedWhenRefusedOrLeft)
{
    TfrmTestBill f;
    fill(f);
    PurchaseSteps p{&f};
    // The supplier question cancelled: nothing stored.
    setSetting(QStringLiteral("UsePos"), QStringLiteral("True"));
    server.sql(QStringLiteral("UPDATE AAAAAFT SET PositionID = 'P9'"));
    const int oldMode = PosMode;
    PosMode = 1;
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_EQ(SaveBillByContract(&f, 0, p.steps()), 0);
    EXPECT_TRUE(p.calls.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")), 0);
    PosMode = oldMode;
    // A posted bill and a view-only window save nothing; the prompt's "stay" saves nothing.
    f.SubMode = QLatin1Char('D');
    EXPECT_EQ(SaveBillByContract(&f, 1, p.steps()), 0);
    f.SubMode = QLatin1Char('B');
    f.OpenMode = QLatin1Char('I');
    EXPECT_EQ(SaveBillByContract(&f, 1, p.steps()), 0);
    f.OpenMode = QLatin1Char('E');
    seam::queueAnswer(0);
    EXPECT_EQ(SaveBillByContract(&f, 2, p.steps()), 0);
    EXPECT_TRUE(p.calls.isEmpty());
    // The prompt's draft choice stores a draft.
    seam::queueAnswer(2);
    EXPECT_EQ(SaveBillByContract(&f, 2, p.steps()), 2);
    EXPECT_EQ(f.SaveChoice, 2);
}

// Extras are stored only under an id a save returned.
TEST_F(BillSave, ExtrasOnlyUnderAValidId)
{
    TfrmTestBill f;
    fill(f);
    StoreTestBill(server, 61, 1);
    const QString root = server.dataDir() + QStringLiteral("/Attach/") + server.accountSet();
    QString key;
    GetClientKey(key);
    const QString fresh = QLatin1Char('#') + key + QStringLiteral("_12345678");
    ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + fresh));
    f.AttachFolder = fresh;
    f.SaveHeadExtras(-3);
    EXPECT_EQ(f.AttachFolder, fresh);
    EXPECT_EQ(f.SavedBillID, 0);
    f.SaveHeadExtras(61);
    EXPECT_EQ(f.SavedBillID, 61);
    EXPECT_EQ(f.AttachFolder, QStringLiteral("@%1_112_61").arg(key));
    // The server keeps a stored bill's folder by type and id.
    EXPECT_TRUE(QDir(root + QStringLiteral("/@112_61")).exists());
    EXPECT_FALSE(QDir(root + QLatin1Char('/') + fresh).exists());
    EXPECT_EQ(scalar(QStringLiteral("SELECT PrintCount FROM AAAAABG WHERE BillID = 61")), 2);
    // A row without a ware stores no memos.
    EXPECT_EQ(f.SaveRowExtras(61, 6101, f.Rows, 4), 0);
}

// A loaded row takes its memos from the dataset and its retail amount from price and quantity.
TEST_F(BillSave, LoadRowExtras)
{
    TfrmTestBill f;
    fill(f);
    TClientDataSet ds(nullptr, QStringLiteral("Rows"));
    ds.AddFieldDef(QStringLiteral("MemoField1"), TFieldType::String, 100);
    ds.AddFieldDef(QStringLiteral("MemoField10"), TFieldType::String, 100);
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("one"), QStringLiteral("ten")});
    f.MainGrid->SetCellByColID(BillColRetailPrice, 2, QStringLiteral("1.255"));
    f.LoadRowExtras(&ds, 2);
    EXPECT_EQ(f.Rows[2].MemoField[0], QStringLiteral("one"));
    EXPECT_EQ(f.Rows[2].MemoField[9], QStringLiteral("ten"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColRetailSumTo, 2), QStringLiteral("2.51"));
}

// A loaded bill shows when it was last saved and who made it.
TEST_F(BillSave, LoadHeadExtras)
{
    StoreTestBill(server, 71, 1);
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00077', '00000', '王''制单');"
                              "UPDATE AAAAABG SET SaveTimes = '2024-03-05 14:07:09', AuditingMan = '00077' WHERE BillID = 71"));
    TfrmTestBill f;
    f.ShowBill(112, 71, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(f.edtSaveTimes->text(), QStringLiteral("2024-03-05 14:07"));
    EXPECT_EQ(f.edtOperatorName->text(), QStringLiteral("王'制单"));
}
