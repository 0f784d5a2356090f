// The views over marked bills and the batch price edit against a real TarvoServer: statistics of
// two drafts per ware with their numbers listed; a comparison of two drafts whose differing line is
// red; the draft prices listed per ware, a new price written back into every draft and reported.
#include "helper_journal.h"
#include "uChosenBills.h"
#include "uMathPublic.h"
#include "uQueryEditDraftBillPrice.h"
#include "uStringExGrid.h"
#include <QComboBox>

class ChosenBills : public JournalSessionTest
{
};

TEST_F(ChosenBills, StatisticsAndComparisonOfTwoDrafts)
{
    const qint64 a = draft(115, "W0", 2, 60);
    const qint64 b = draft(115, "W0", 3, 90);
    TfrmQueryAppointBillStat* s = ShowChosenBillStat(431, QString(), QStringLiteral("D"), QStringLiteral("%1,%2").arg(a).arg(b));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cbx_NumberList->count(), 2);
    EXPECT_EQ(s->MainGrid->GetCellByColID(2, 1), QStringLiteral("A0"));
    EXPECT_EQ(StrToFloatDef0(s->MainGrid->GetCellByColID(10, 1)), 5);
    s->close();

    // An id list that is not whole numbers goes nowhere near the SQL.
    TfrmQueryAppointBillStat* bad = ShowChosenBillStat(431, QString(), QStringLiteral("D"), QStringLiteral("1) OR (1=1"));
    EXPECT_EQ(bad->cbx_NumberList->count(), 0);
    bad->close();

    TfrmEditBillWareContrast c;
    ASSERT_TRUE(c.Load(QLatin1Char('B'), QLatin1Char('B'), int(a), 115, int(b), 115));
    EXPECT_EQ(c.MainGrid->GetCellByColID(5, 1).toDouble(), 2);
    EXPECT_EQ(c.MainGrid->GetCellByColID(7, 1).toDouble(), 1);
    EXPECT_EQ(c.MainGrid->GetRowFont(1)->Color, QColor(Qt::red));
    EXPECT_EQ(c.MainGrid->RowCount(), 20);
}

TEST_F(ChosenBills, DraftPricesListedAndWrittenBack)
{
    draft(115, "W0", 2, 60);
    draft(115, "W0", 3, 90);
    draft(115, "W1", 1, 10);
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("InputDraftPriceFilter"))
            EXPECT_EQ(r.extra.value(QStringLiteral("BillType")).toInt(), 115) << "no type chosen proposes the sale";
    });
    seam::queueAnswer(QVariantMap{{QStringLiteral("BeginDate"), QStringLiteral("2024-03-01")}, {QStringLiteral("EndDate"), QStringLiteral("2024-03-31")}});
    TfrmQueryEditDraftBillPrice* f = ShowDraftPriceEdit(416, QString());
    seam::onAsk({});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->MainGrid->GetCellByColID(1, 1), QStringLiteral("A0"));
    EXPECT_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(6, 1)), 5);
    f->MainGrid->SetCellByColID(7, 1, QStringLiteral("35"));
    f->LineLeft(1);
    EXPECT_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(8, 1)), 175);
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbSaveClick();
    EXPECT_EQ(askedTexts().last(), QStringLiteral("更新所有显示商品草稿单价成功！"));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAR WHERE WareID = 'W0'")), 175);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAR WHERE WareID = 'W1'")), 10) << "an unchanged price is written as shown";
    f->close();

    // Cancelling the dialog shows no form.
    seam::queueAnswer(false);
    EXPECT_EQ(ShowDraftPriceEdit(416, QString()), nullptr);
}

// A ware in two colours: one comparison line per colour and size, with their names.
TEST_F(ChosenBills, ComparisonPerColourAndSize)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACC (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '红'), ('0000100002', '00000', '蓝');"
                              "INSERT INTO AAAAAEC (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', 'XL');"));
    const qint64 a = posted(112, "W0", 2, 20);
    const qint64 b = draft(112, "W0", 2, 20);
    server.sql(QStringLiteral("UPDATE AAAAAAP SET ColorID = '0000100001', SizeID = '0000100001' WHERE BillID = %1;"
                              "UPDATE AAAAAAR SET ColorID = '0000100002' WHERE BillID = %2")
                   .arg(a)
                   .arg(b));
    TfrmEditBillWareContrast c;
    ASSERT_TRUE(c.Load(QLatin1Char('D'), QLatin1Char('B'), int(a), 112, int(b), 112));
    QStringList lines;
    for (int r = 1; r <= 2; ++r)
        lines << QStringList{c.MainGrid->GetCellByColID(3, r), c.MainGrid->GetCellByColID(4, r),
                             QString::number(StrToFloatDef0(c.MainGrid->GetCellByColID(7, r)))}
                     .join(QLatin1Char(':'));
    EXPECT_EQ(lines.join(QLatin1Char(' ')), QStringLiteral("红:XL:-2 蓝::2"));
    EXPECT_EQ(c.MainGrid->GetCellByColID(3, 3), QString());
}
