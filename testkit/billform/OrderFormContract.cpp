/*
 * Runs one order type through its life against a test server with the main window open: entered
 * and saved, reopened and saved again, stored as a template, then deleted by way of the journal. A
 * single goods row is typed in boxes and compared with figures worked out by hand per piece, both
 * in the database and in the grid. Between the steps it checks that stock and partner balances
 * stay at zero and that the books' invariants hold. A second, empty bill form stays open
 * throughout and must end as it began. The steps build on each other, so a failed ASSERT ends the
 * run there.
 */
#include "OrderFormContract.h"
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "Invariants.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseBillForm.h"
#include "uBaseRecord.h"
#include "uBillDispatch.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uJournalRules.h"
#include "uLocalSettings.h"
#include "uQueryFareCourse.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uStringExGrid.h"
#include "uSubsystems.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace testkit {

namespace {

// The row every case enters: 2 boxes of 12 at 240 a box, discount 0.9, tax 13 %; stored per
// piece: 24 pieces at 20, discounted 18, tax-inclusive 20.34 (the types without prices keep the
// quantity only).
const char* const kStoredRow = "24|20|480|0.9|18|432|0.13|20.34|56.16|488.16";

// Rounds to four decimals and drops trailing zeros, so a stored 20.3400001 reads "20.34" and a
// whole 20 reads "20". The test for zero keeps a negative zero from printing as "-0".
QString fig(double v)
{
    const double r = std::round(v * 10000) / 10000;
    return QString::number(r == 0 ? 0.0 : r, 'g', 12);
}

class OrderContract
{
public:
    explicit OrderContract(const TOrderFormCase& c) : m_case(c) {}
    void run();

private:
    bool priced() const { return m_case.BillType != 221 && m_case.BillType != 300; }
    // A query without a value converts to 0, so a missing row shows up as a wrong figure rather
    // than as an error.
    double num(const QString& sql) const { return m_server.scalar(sql).toDouble(); }
    // Reads one column per query from the bill's rows that carry a ware. Each query yields a
    // single value, so this relies on the bill having one goods row.
    QString storedRow(qint64 id) const
    {
        QStringList parts;
        // The order of the columns must match the order of the figures in kStoredRow, as the two
        // are compared as joined text.
        const QList<const char*> cols = priced() ? QList<const char*>{"Quantity", "Price", "SumTo", "Discount", "DiscountPrice",
                                                                      "DiscountSumTo", "Tax", "TaxPrice", "TaxAtion", "TaxSumTo"}
                                                 : QList<const char*>{"Quantity"};
        for (const char* col : cols)
            parts << fig(num(QStringLiteral("SELECT %1 FROM AAAAAAX WHERE BillID = %2 AND WareID <> ''").arg(QLatin1String(col)).arg(id)));
        return parts.join(QLatin1Char('|'));
    }
    QString expectedRow() const { return priced() ? QString::fromLatin1(kStoredRow) : QStringLiteral("24"); }
    // Joins the texts of the dialogs recorded by the seam for failure messages. gtest evaluates
    // the streamed part only when the check fails, so a passing step does not call this.
    QStringList asked() const
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    void fill(TfrmBaseBillForm* f);
    // Saves a picture of the main window only when MERX_SHOT_DIR is set. The result of saving is
    // ignored, so a picture that cannot be written does not fail the run.
    void shot(QWidget* Main, const QString& Step) const
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        Main->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("order_%1_%2.png").arg(m_case.BillType).arg(Step)));
    }
    static TfrmBaseBillForm* formOf(qint64 id) { return VisibleBillForm(id); }

    // Held by reference: the case must outlive this object.
    const TOrderFormCase& m_case;
    TempHome m_home;
    TestServer m_server;
};

// Enters head and row 1 with the ids that run() has put into the database; those records must
// exist first. A form without one of the head edits still gets the id.
void OrderContract::fill(TfrmBaseBillForm* f)
{
    f->ClientID = QStringLiteral("C1");
    if (QLineEdit* e = f->HeadEdit(QStringLiteral("object_edit")))
        e->setText(QStringLiteral("客户C"));
    f->StockID = QStringLiteral("K1");
    if (QLineEdit* e = f->HeadEdit(QStringLiteral("stock_edit")))
        e->setText(QStringLiteral("仓库K"));
    TBaseRecord w;
    w.SelfID = QStringLiteral("W1");
    w.CodeName = QStringLiteral("W");
    w.LongName = QStringLiteral("商品W");
    // Unit row, id and rate repeat the unit record inserted for W1 in run(); the stored unit is
    // checked against them later.
    w.UnitRowNumber = 1;
    w.UnitID = QStringLiteral("U2");
    w.UnitName = QStringLiteral("箱");
    w.UnitRate = 12;
    f->SetRowWare(w, 1);
    // Each figure goes through the cell's own entry, so the form works the row out again after
    // every one.
    auto type = [f](int col, double v) { TypeRowFigure(f, 1, col, v); };
    type(BillColQuantity, 2);
    if (priced()) {
        type(BillColPrice, 240);
        type(BillColDiscount, 0.9);
        // Tax is typed as a percentage and stored as a fraction, 0.13. The total is 2 x 240 = 480,
        // times 0.9 = 432, times 1.13 = 488.16.
        type(BillColTax, 13);
        EXPECT_EQ(f->MainGrid->GetCellByColID(BillColTaxSumTo, 1).toDouble(), 488.16);
    }
    f->CurCol = -1;
}

void OrderContract::run()
{
    TContractSession session(m_server, m_home.path());
    if (!session.Start())
        return;
    QWidget& main = *session.Main();
    // Everything is switched off first, so the run depends on the three items set below and on no
    // other; this comes before a form is opened.
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    // The discount and tax columns; stored orders may be changed (item 94).
    SysConfigCache[11] = SysConfigCache[12] = SysConfigCache[94] = true;
    // Drops what was asked during the start, so that later failure messages show the questions of
    // the steps themselves.
    seam::takeAsked();
    m_server.sql(QStringLiteral(
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '客户C');"
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
        "INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U2', '00000', '箱');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES ('W1', '00000', 'W', '商品W', 0, '个');"
        "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES ('W1', 1, 'U2', '箱', 12)"));
    // Adds up four counts, none of which can be negative, so a sum of 0 means that each of them is
    // 0.
    auto untouched = [this] {
        return num(QStringLiteral("SELECT (SELECT COUNT(*) FROM AAAAAEY) + (SELECT COUNT(*) FROM AAAAABG) + "
                                  "(SELECT COUNT(*) FROM AAAAAAN) + (SELECT COUNT(*) FROM AAAAABY WHERE ReceiveSumTo <> 0 OR PayableSumTo <> 0)"))
               == 0;
    };
    // The second form is of type 114, or 111 when the case itself is 114, so its type differs from
    // the case's. QPointer turns null if the form is destroyed, which the check at the end would
    // notice.
    QPointer<TfrmBaseBillForm> other = m_case.OpenNew(m_case.BillType == 114 ? 111 : 114);
    ASSERT_TRUE(other);

    // New, filled, saved.
    qint64 id = 0;
    {
        TfrmBaseBillForm* f = m_case.OpenNew(m_case.BillType);
        ASSERT_TRUE(f);
        fill(f);
        shot(&main, QStringLiteral("1_filled"));
        ASSERT_EQ(m_case.Save(f, 0), 1) << asked().join(QLatin1Char('|')).toStdString();
        // Without a stored order MAX yields no value, which becomes 0 and fails the next check.
        id = m_server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABJ WHERE Draft = 0 AND BillType = %1").arg(m_case.BillType)).toLongLong();
        ASSERT_GT(id, 0);
        EXPECT_EQ(storedRow(id), expectedRow()) << "the order stores what the grid shows";
        // Packs two columns into one figure: unit row 1 x 100 + rate 12 = 112.
        EXPECT_EQ(num(QStringLiteral("SELECT UnitNo * 100 + UnitRate FROM AAAAAAX WHERE BillID = %1").arg(id)), 112);
        EXPECT_EQ(f->BillID, 0) << "the window went on with an empty bill";
        f->close();
    }
    EXPECT_TRUE(untouched()) << "an order moves no stock and no balance";
    EXPECT_EQ(BrokenInvariants(m_server), QStringList());

    // Reopened through the dispatcher, shown as entered, saved again under its id.
    ASSERT_TRUE(OpenBillProc);
    ASSERT_TRUE(OpenBillProc(nullptr, m_case.BillType, int(id), QLatin1Char('B'), QLatin1Char('E'), 0, {}));
    QApplication::processEvents();
    TfrmBaseBillForm* reopened = formOf(id);
    ASSERT_TRUE(reopened) << "the order opened in its form";
    // The grid must show the row as typed, 2 boxes at 240, although 24 pieces at 20 are stored.
    EXPECT_EQ(reopened->MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 2);
    if (priced()) {
        EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 240);
        EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColDiscount, 1).toDouble(), 0.9);
        EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColTax, 1).toDouble(), 13);
        EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColTaxSumTo, 1).toDouble(), 488.16);
    }
    shot(&main, QStringLiteral("2_reopened"));
    ASSERT_EQ(m_case.Save(reopened, 0), 1) << asked().join(QLatin1Char('|')).toStdString();
    // Counts every bill of the type whatever its Draft value, so it has to run before the template
    // is stored.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABJ WHERE BillType = %1").arg(m_case.BillType)), 1) << "saved again under its id";
    EXPECT_EQ(storedRow(id), expectedRow());
    reopened->close();
    QApplication::processEvents();

    // A template: stored as one, reopened with its stamp.
    {
        TfrmBaseBillForm* f = m_case.OpenNew(m_case.BillType);
        ASSERT_TRUE(f);
        fill(f);
        // Kind 1 answers 2 here, and the bill is then found under Draft = 8.
        ASSERT_EQ(m_case.Save(f, 1), 2) << asked().join(QLatin1Char('|')).toStdString();
        f->close();
    }
    const qint64 tpl = m_server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABJ WHERE Draft = 8")).toLongLong();
    ASSERT_GT(tpl, id);
    EXPECT_EQ(storedRow(tpl), expectedRow());
    ASSERT_TRUE(OpenBillProc(nullptr, m_case.BillType, int(tpl), QLatin1Char('B'), QLatin1Char('E'), 0, {}));
    QApplication::processEvents();
    TfrmBaseBillForm* shown = formOf(tpl);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->lblAuditingPic->text(), QStringLiteral("模版"));
    shot(&main, QStringLiteral("3_template"));
    shown->close();
    QApplication::processEvents();

    // Deleted from the journal.
    TFilterRecord period;
    // A day on either side of today keeps the order inside the period even if the run passes
    // midnight.
    period.BeginDate = QDate::currentDate().addDays(-1);
    period.EndDate = QDate::currentDate().addDays(1);
    TfrmQueryFareCourse* journal = ShowBillJournal(405, QLatin1Char('O'), period, QString(), true);
    ASSERT_TRUE(journal);
    if (SelectJournalBill(journal, id) > 0) {
        // The answer has to be queued before the click, since the deletion asks while the click is
        // still running.
        seam::queueAnswer(QStringLiteral("myok"));
        journal->tbDelClick();
    } else {
        // The journal lists posted bills only: the order goes by the journal's own delete call.
        QVariant result = -1;
        ASSERT_TRUE(DataModule1->TryCall(disp::DeleteOrderBill, GetOperatorID(), GetCompanyID(), int(id), Var(result)));
        EXPECT_EQ(result.toInt(), 0);
    }
    // Head and rows are counted separately, so rows left behind by the deletion are noticed too.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABJ WHERE BillID = %1").arg(id)), 0) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAX WHERE BillID = %1").arg(id)), 0);
    journal->close();
    EXPECT_TRUE(untouched());
    EXPECT_EQ(BrokenInvariants(m_server), QStringList());

    // The other form was left as it was.
    ASSERT_TRUE(other);
    // Still no bill id and no ware in row 1: nothing from the saving, reopening or deleting beside
    // it reached this form.
    EXPECT_EQ(other->BillID, 0);
    EXPECT_TRUE(other->Rows[1].WareID.isEmpty());
    shot(&main, QStringLiteral("4_end"));
    other->close();
}

} // namespace

// Each call builds its own home directory and server, so cases share no stored data.
void RunOrderFormContract(const TOrderFormCase& Case)
{
    OrderContract c(Case);
    c.run();
}

} // namespace testkit
