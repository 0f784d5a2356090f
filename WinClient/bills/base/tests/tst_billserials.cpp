// Serial numbers of bill rows: counting, ranges (with their cap), the stocktaking merge, the
// entry dialog's rules (duplicates in any letter case, the row's 10,000-character room, a sheet
// without the number column), the dialogs offscreen (read-only mode, the stocktaking states), and
// on a real TarvoServer the batch found by serial or batch number, the stock list of the select
// dialog and a bill row's serial numbers entered from its serial cell.
#include "helper_rowtools.h"
#include "helper_session.h"
#include "uBillSerials.h"
#include "uSheetReader.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QString CR = QStringLiteral("\r");

QString pairs(const QStringList& Serials)
{
    QString t;
    for (const QString& s : Serials)
        t += s + CR + CR;
    return t;
}

void shoot(QWidget* w, const QString& name)
{
    w->show();
    QDir().mkpath(QStringLiteral("/tmp/h25a"));
    w->grab().save(QStringLiteral("/tmp/h25a/") + name);
}

class SerialServer : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        StoreRowToolData(server);
    }
};

} // namespace

TEST(BillSerials, CountAndFind)
{
    // Two pairs and a number without its memo line.
    EXPECT_EQ(CountSerialNos(QStringLiteral("A\rm\rB\r\rC\r")), 2);
    EXPECT_EQ(CountSerialNos(QString()), 0);
    const QString text = QStringLiteral("A1\rB1\rC1\r\r");
    EXPECT_TRUE(IsSerialInText(text, QStringLiteral("A1")));
    EXPECT_TRUE(IsSerialInText(text, QStringLiteral("C1")));
    EXPECT_FALSE(IsSerialInText(text, QStringLiteral("B1")));   // a memo line
    EXPECT_FALSE(IsSerialInText(text, QStringLiteral("a1")));
}

TEST(BillSerials, ExpandRange)
{
    struct Case { const char* from; const char* to; QStringList numbers; const char16_t* error; };
    const Case cases[] = {
        {"SN0001", "SN0010", {"SN0001", "SN0002", "SN0003", "SN0004", "SN0005", "SN0006", "SN0007", "SN0008", "SN0009", "SN0010"}, nullptr},
        {"A9", "A12", {"A09", "A10", "A11", "A12"}, nullptr},
        {"X", "X", {"X"}, nullptr},
        {"B5", "B3", {"B3", "B4", "B5"}, nullptr},
        {"", "7", {"1", "2", "3", "4", "5", "6", "7"}, nullptr},
        {"AB", "A1", {}, u"输入的起始号后部分不是数字或不匹配！"},
        {"A1", "AX", {}, u"输入的结束号后部分不是数字或不匹配！"},
        // A range past the cap is refused whole.
        {"N00001", "N20000", {}, u"序列号范围过大，一次最多生成10000个，请缩小范围后重新录入！"},
    };
    for (const Case& c : cases) {
        QStringList numbers;
        QString error;
        const bool ok = ExpandSerialRange(QString::fromUtf8(c.from), QString::fromUtf8(c.to), numbers, error);
        SCOPED_TRACE(c.from);
        EXPECT_EQ(ok, c.error == nullptr);
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(error, c.error ? QString::fromUtf16(c.error) : QString());
    }
    QStringList numbers;
    QString error;
    EXPECT_TRUE(ExpandSerialRange(QStringLiteral("N00001"), QStringLiteral("N10000"), numbers, error));
    EXPECT_EQ(numbers.size(), MaxSerialRangeCount);
}

TEST(BillSerials, StocktakingMerge)
{
    // Stock: S1 and S2 normal, S3 an earlier surplus; entered: S1 and the new S9.
    const QString stock = QStringLiteral("S1\ra\r0\rS2\rb\r0\rS3\rc\r2\r");
    const QString entered = QStringLiteral("S1\ra\r0\rS9\rz\r2\r");
    EXPECT_EQ(MergeCheckSerials(entered, stock), QStringLiteral("S1\ra\r0\rS2\rb\r1\rS9\rz\r2\r"));
    // A surplus entered again stays a surplus.
    EXPECT_EQ(MergeCheckSerials(QStringLiteral("S3\rc\r2\r"), stock), QStringLiteral("S1\ra\r1\rS2\rb\r1\rS3\rc\r2\r"));
}

TEST(BillSerials, EntryRules)
{
    TSerialEntry e;
    e.BillID = 5;
    e.Load(QStringLiteral("SN1\rfirst\r"));
    QString msg;
    EXPECT_FALSE(e.AddNumber(QStringLiteral("sn1"), msg));
    EXPECT_EQ(msg, QStringLiteral("你录入了重复的序列号，请检查后重新录入！"));
    EXPECT_TRUE(e.AddNumber(QStringLiteral(" SN2 "), msg));
    EXPECT_TRUE(e.AppendRange(QStringLiteral("SN1"), QStringLiteral("SN4"), msg));
    EXPECT_EQ(e.Text(), QStringLiteral("SN1\rfirst\rSN2\r\rSN3\r\rSN4\r\r"));
    EXPECT_EQ(e.FilledCount(), 4);

    // An append that would pass the row's room is refused whole, with the serial message.
    QStringList lots;
    for (int i = 0; i < 1000; ++i)
        lots << QStringLiteral("LONGSERIAL%1").arg(i, 4, 10, QLatin1Char('0'));
    EXPECT_FALSE(e.AppendTextLines(lots, msg));
    EXPECT_EQ(msg, QStringLiteral("你录入的序号过多，不能保存，请分多个商品录入!"));
    EXPECT_EQ(e.FilledCount(), 4);
    // Outside bills there is no such room.
    TSerialEntry free;
    free.BillID = -1;
    EXPECT_TRUE(free.AppendTextLines(lots, msg));
    QString text;
    EXPECT_TRUE(free.BuildResult(text, msg));
    EXPECT_GT(text.size(), MaxSerialTextLength);

    // A sheet without the number column fills only the memos.
    TSheet sheet;
    sheet.Captions = {QStringLiteral("序列号说明")};
    sheet.Rows = {{QStringLiteral("m1")}, {QStringLiteral("m2")}};
    e.ImportSheet(sheet);
    EXPECT_EQ(e.Lines[0].Serial, QStringLiteral("SN1"));
    EXPECT_EQ(e.Lines[1].Memo, QStringLiteral("m2"));

    // A number typed twice in the grid keeps the dialog open.
    e.Lines[2].Serial = QStringLiteral("sn2");
    EXPECT_FALSE(e.BuildResult(text, msg));
    EXPECT_EQ(msg, QStringLiteral("你录入了重复的序列号，请检查后重新录入！"));
}

TEST(BillSerials, EntryDialogOffscreen)
{
    TfrmQuerySerialNoInput f(false);
    f.Setup(QStringLiteral("StockWare"), 112, 9, QStringLiteral("A1\rfirst\rA2\r\r"), QStringLiteral("W3"), QString(),
            QString(), 0, 0, false, 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("商品序列号录入"));
    EXPECT_EQ(f.MainGrid->item(0, 1)->text(), QStringLiteral("A1"));
    EXPECT_FALSE(f.tbOpen->isVisibleTo(&f));
    f.edtStartNo->setText(QStringLiteral("A3"));
    f.edtEndNo->setText(QStringLiteral("A5"));
    f.edtEndNoEnter();
    EXPECT_EQ(f.Entry.Text(), QStringLiteral("A1\rfirst\rA2\r\rA3\r\rA4\r\rA5\r\r"));
    f.tbSelectClick();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(f.ResultText, f.Entry.Text());
    shoot(&f, QStringLiteral("serial_input.png"));
    // Down on the last row adds a row; Enter moves on.
    const int rows = f.MainGrid->rowCount();
    f.MainGrid->setCurrentCell(rows - 1, 1);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(f.MainGrid, &down);
    EXPECT_EQ(f.MainGrid->rowCount(), rows + 1);
    EXPECT_EQ(f.MainGrid->currentRow(), rows);
    f.MainGrid->setCurrentCell(0, 1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.MainGrid, &enter);
    EXPECT_EQ(f.MainGrid->currentRow(), 1);

    // Read-only: the numbers are shown, nothing can change them, and confirming returns false.
    TfrmQuerySerialNoInput v(false);
    v.Setup(QStringLiteral("StockWare"), 112, 9, QStringLiteral("A1\r\r"), QString(), QString(), QString(), 0, 0, true, 3);
    EXPECT_FALSE(v.tbAdd->isEnabled());
    EXPECT_FALSE(v.edtStartNo->isEnabled());
    EXPECT_EQ(v.MainGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(v.tbOpen->isVisibleTo(&v));
    v.tbSelectClick();
    EXPECT_EQ(v.result(), int(QDialog::Rejected));

    // Stocktaking: a loss row turns normal in the grid and in the stock list.
    TfrmQuerySerialNoInput s(true);
    s.StockList = QStringLiteral("S1\r\r1\rS2\r\r0\r");
    s.Setup(QStringLiteral("StockWare"), -1, -1, s.StockList, QString(), QString(), QString(), 0, 0, false, 0);
    EXPECT_EQ(s.MainGrid->item(0, 3)->text(), QStringLiteral("报损"));
    s.ToggleLossRow(0);
    EXPECT_EQ(s.MainGrid->item(0, 3)->text(), QStringLiteral("正常"));
    EXPECT_EQ(s.StockList, QStringLiteral("S1\r\r0\rS2\r\r0\r"));
    shoot(&s, QStringLiteral("serial_check.png"));
}

TEST(BillSerials, StocktakingEntry)
{
    // The user removed S2 and typed S9: S2 comes back as a loss, S9 as a surplus.
    const QString stock = QStringLiteral("S1\r\r0\rS2\r\r0\r");
    TfrmQuerySerialNoInput f(true);
    f.StockList = stock;
    f.Setup(QStringLiteral("StockWare"), -1, -1, stock, QString(), QString(), QString(), 0, 0, false, 0);
    f.Entry.Lines.removeAt(1);
    f.Entry.Lines << TSerialLine{QStringLiteral("S9"), QString(), QStringLiteral("2")};
    f.ShowLines();
    f.tbSelectClick();
    EXPECT_EQ(f.ResultText, QStringLiteral("S1\r\r0\rS2\r\r1\rS9\r\r2\r"));
    // Through the entry point: the confirmed text and the count of what was found.
    seam::scriptModal(true);
    seam::queueAnswer(f.ResultText);
    QString text = stock;
    int counted = 0;
    EXPECT_TRUE(InputCheckSerialNos(text, counted));
    EXPECT_EQ(text, f.ResultText);
    EXPECT_EQ(counted, 2);
    seam::queueAnswer(QVariant());
    EXPECT_FALSE(InputCheckSerialNos(text, counted));
    EXPECT_EQ(text, f.ResultText);
    seam::takeAsked();
    seam::scriptModal(false);
}

TEST_F(SerialServer, BatchFoundBySerialOrBatchNumber)
{
    TfrmRowToolBill f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.StockID = QStringLiteral("00001");
    TBillDetailRecord& r = f.Rows[1];
    r.WareID = QStringLiteral("W3");
    r.CostingMode = 3;
    double qty = 0;
    EXPECT_TRUE(FindSerialNoStock(QLatin1Char('S'), f.StockID, QStringLiteral("W3"), QStringLiteral("SN0002"), f.MainGrid,
                                  f.Rows, 1, qty));
    EXPECT_EQ(r.WareNumber, 7);
    EXPECT_EQ(r.BlockNumber, QStringLiteral("B7"));
    EXPECT_DOUBLE_EQ(r.CostPrice, 4);
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColProduceDate, 1), QStringLiteral("2024-01-02"));
    EXPECT_DOUBLE_EQ(qty, 0);
    // By batch number with item 164 the batch quantity comes along.
    SysConfigCache[164] = true;
    EXPECT_TRUE(FindSerialNoStock(QLatin1Char('B'), f.StockID, QStringLiteral("W3"), QStringLiteral("B7"), f.MainGrid,
                                  f.Rows, 1, qty));
    EXPECT_DOUBLE_EQ(qty, 3);
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 1), QStringLiteral("3"));
    // Unknown numbers, a quote in the value, and wares not costed by batch find nothing.
    EXPECT_FALSE(FindSerialNoStock(QLatin1Char('S'), f.StockID, QStringLiteral("W3"), QStringLiteral("X' OR '1'='1"),
                                   f.MainGrid, f.Rows, 1, qty));
    r.CostingMode = 0;
    EXPECT_FALSE(FindSerialNoStock(QLatin1Char('S'), f.StockID, QStringLiteral("W3"), QStringLiteral("SN0002"), f.MainGrid,
                                   f.Rows, 1, qty));
}

TEST_F(SerialServer, SelectDialogListsStock)
{
    TfrmQuerySerialNoSelect f;
    ASSERT_TRUE(f.LoadList(SerialSelectSQL(QStringLiteral("StockWare"), 0, QStringLiteral("W3"), QStringLiteral("00001"),
                                           QString(), 0, 0, QString())));
    EXPECT_EQ(f.RecordCount, 2);
    EXPECT_EQ(f.MainGrid->rowCount(), 20);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("序列号选择"));
    f.MainGrid->setCurrentCell(1, 1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(f.MainGrid, &space);
    EXPECT_EQ(f.PickedText(), QStringLiteral("SN0002\r\r"));
    f.SelectAll();
    EXPECT_EQ(f.PickedText(), QStringLiteral("SN0001\r一号\rSN0002\r\r"));
    shoot(&f, QStringLiteral("serial_select.png"));
    // Batch 7 as the source; another store; a quote cannot widen the filter.
    ASSERT_TRUE(f.LoadList(SerialSelectSQL(QStringLiteral("StockWare"), 0, QStringLiteral("W3"), QString(), QString(), 7,
                                           0, QStringLiteral("00000"))));
    EXPECT_EQ(f.RecordCount, 2);
    ASSERT_TRUE(f.LoadList(SerialSelectSQL(QStringLiteral("StockWare"), 0, QStringLiteral("W3"), QStringLiteral("00002"),
                                           QString(), 0, 0, QString())));
    EXPECT_EQ(f.RecordCount, 0);
    ASSERT_TRUE(f.LoadList(SerialSelectSQL(QStringLiteral("StockWare"), 0, QStringLiteral("W3') OR ('1'='1"), QString(),
                                           QString(), 0, 0, QString())));
    EXPECT_EQ(f.RecordCount, 0);
    // A failed query says so and lists nothing.
    seam::takeAsked();
    EXPECT_FALSE(f.LoadList(QStringLiteral("Select SerialNo From NoSuchTable")));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("数据库打开失败！")});
    EXPECT_EQ(f.RecordCount, 0);
}

TEST_F(SerialServer, RowSerialsFromTheSerialCell)
{
    TfrmRowToolBill f;
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.Rows[1].WareID = QStringLiteral("W3");
    f.Rows[1].StrictSerial = 1;
    seam::takeAsked();
    seam::queueAnswer(pairs({QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_TRUE(f.EditRowSerials(1));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("InputSerialNos"));
    EXPECT_EQ(f.Rows[1].SerialNumbers, pairs({QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColSerial, 1), QStringLiteral("A1|A2|"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 1), QStringLiteral("2"));
    // Cancelled: nothing changes; a row without a ware opens nothing.
    seam::queueAnswer(QVariant());
    EXPECT_FALSE(f.EditRowSerials(1));
    EXPECT_EQ(f.Rows[1].SerialNumbers, pairs({QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_FALSE(f.EditRowSerials(2));
    EXPECT_TRUE(seam::takeAsked().size() == 1);
}
