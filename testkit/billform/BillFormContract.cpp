/*
 * Drives a bill form through the life of a bill as a user would and compares the database with
 * figures worked by hand after the steps. Contract::run() holds the order: fixture, draft or
 * direct entry, reopening, posting, reversal in the journal and its undoing, a batch post and the
 * print preview. A TBillFormCase supplies functions that replace or extend single steps.
 * TContractSession sets up the client's globals and main window and must be started first, because
 * the fixture already posts through DataModule1. Messages are collected by the seam, and answers
 * are queued before the click that asks for them.
 */
#include "BillFormContract.h"
#include "BillTypeKinds.h"
#include "BillTypes.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "uBaseBillForm.h"
#include "uBaseRecord.h"
#include "uBillDispatch.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uJournalRules.h"
#include "uQueryDraftBill.h"
#include "uQueryFareCourse.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace testkit {

namespace {

// The row every case enters: 2 boxes of 12 at 240 a box, discount 0.9, tax 13 %. Worked by hand:
// amount 480, discounted price 216 and amount 432, tax-inclusive price 244.08 and amount 488.16,
// tax 56.16; stored per piece: 24 pieces at 20, discounted 18, tax-inclusive 20.34.
constexpr double kBoxes = 2, kBoxPrice = 240, kDiscount = 0.9, kTaxPercent = 13, kRate = 12;
// The fields stand in the order of the columns read by storedRow(). A box price of 240 / 12 gives
// 20 a piece, 20 * 0.9 = 18, 18 * 1.13 = 20.34, and the tax is 432 * 0.13 = 56.16.
const char* const kStoredRow = "24|20|480|0.9|18|432|0.13|20.34|56.16|488.16";
constexpr double kPieces = 24, kTaxSumTo = 488.16;
// The stock the fixture buys first: 120 pieces at 8.
constexpr double kStartPieces = 120, kStartPrice = 8;
// fixture() writes this 90 as a plain number in its SQL and in its post call, so the three have to
// change together.
constexpr int kStartBill = 90;
// The goods row of this bill takes the next id, 93, as the row of the start bill takes 91, so the
// ids of the two do not meet.
constexpr int kHeldBill = 92;

// Gives figures one spelling, so that they can be compared as text: four decimals at most,
// 20.340000001 as 20.34. A small negative such as -0.00001 rounds to minus zero, which the test
// against 0 turns into a plain 0.
QString fig(double v)
{
    const double r = std::round(v * 10000) / 10000;
    return QString::number(r == 0 ? 0.0 : r, 'g', 12);
}

// The answer a Yes of the message form gives.
QString yes() { return QStringLiteral("myok"); }

// One run of one case, with a server and a folder of its own, so that nothing is carried from case
// to case in the database. A failed ASSERT leaves just the method it stands in, so run() asks for
// fatal failures after the methods that contain one.
class Contract
{
public:
    explicit Contract(const TBillFormCase& c) : m_case(c) {}
    void run();

private:
    // A NULL reads as 0 here, which is why counts and sums can be compared without a test for it.
    double num(const QString& sql) const { return m_server.scalar(sql).toDouble(); }
    // Summed over the stores, so a transfer between K1 and K2 leaves the figure as it was.
    double stock() const { return num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'W1'")); }
    double stockValue() const { return num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'W1'")); }
    double partner() const
    {
        // A money bill's partner is the client or the supplier: one of the two moves.
        if (!goods())
            return num(QStringLiteral("SELECT COALESCE(SUM(ReceiveSumTo - PayableSumTo), 0) FROM AAAAABY WHERE SelfID IN ('C1', 'S1')"));
        // What the partner owes counts up and what is owed to the partner counts down, so a sale
        // and a purchase move this figure in opposite directions.
        return num(QStringLiteral("SELECT COALESCE(ReceiveSumTo, 0) - COALESCE(PayableSumTo, 0) FROM AAAAABY WHERE SelfID = '%1'")
                       .arg(partnerID()));
    }
    QString partnerID() const { return billtypes::IsBuyBillType(m_case.BillType) ? QStringLiteral("S1") : QStringLiteral("C1"); }
    // How the type moves stock (+1 in, -1 out, 0 none: a settlement of what a partner holds) and
    // whether it moves the partner's balance (consignment and lending move only the goods).
    int stockSign() const
    {
        const QString stock = billtypes::BillTypeClassOf(m_case.BillType).stock;
        return stock == QLatin1String("IN") ? 1 : stock == QLatin1String("OUT") ? -1 : 0;
    }
    double partnerMove() const
    {
        // A case that fills or enters the bill itself has to state its move. For the common row it
        // is the tax-inclusive amount of 488.16, or 0 for a type without a side.
        if (m_case.Fill || m_case.Enter)
            return m_case.PartnerMove;
        return billtypes::BillTypeClassOf(m_case.BillType).side.isEmpty() ? 0 : kTaxSumTo;
    }
    // A case counts as one with goods unless it brings its own Fill, so one that uses just Enter
    // is held to the common row too.
    bool goods() const { return !m_case.Fill; }
    // The bill that puts goods with or from the partner before a type that settles or takes them back.
    int holdingType() const
    {
        switch (m_case.BillType) {
        case 152: case 153: return 151;
        case 156: case 157: return 155;
        case 163: return 161;
        case 166: return 164;
        // Tells fixture() that the type needs no bill before it.
        default: return 0;
        }
    }
    // The goods row of a bill as "quantity|price|amount|discount|discounted price|discounted
    // amount|tax rate|tax-inclusive price|tax|tax-inclusive amount", signs dropped.
    QString storedRow(qint64 id) const
    {
        if (m_case.Stored)
            return m_case.Stored(m_server, id);
        QStringList parts;
        // These ten columns match kStoredRow one by one; a column added here needs its figure
        // there.
        for (const char* col : {"Quantity", "Price", "SumTo", "Discount", "DiscountPrice", "DiscountSumTo", "Tax", "TaxPrice",
                                "TaxAtion", "TaxSumTo"})
            parts << fig(std::abs(num(goodsRows(QLatin1String(col), id))));
        return parts.join(QLatin1Char('|'));
    }
    // A select of Columns over the goods rows of a bill, drafts and posted ones alike.
    static QString goodsRows(const QString& Columns, qint64 id, const QString& Where = QString())
    {
        QStringList parts;
        // The id is looked up in four detail tables, so a caller need not know which of them a
        // type uses. Rows without a ware are left out.
        for (const char* t : {"AAAAAAR", "AAAAABB", "AAAAAAP", "AAAAAAT"})
            parts << QStringLiteral("SELECT %1 FROM %2 WHERE BillID = %3 AND WareID <> ''%4")
                         .arg(Columns, QLatin1String(t))
                         .arg(id)
                         .arg(Where.isEmpty() ? QString() : QStringLiteral(" AND ") + Where);
        // UNION ALL keeps equal rows apart; a plain UNION would merge them and falsify a count.
        return parts.join(QStringLiteral(" UNION ALL "));
    }
    void invariants(const char* step) const
    {
        // An EXPECT, so a broken rule is reported with its step and the run goes on to the next
        // one.
        EXPECT_EQ(BrokenInvariants(m_server), QStringList()) << m_case.Form << " " << m_case.BillType << " after " << step;
    }
    // Takes the messages away from the seam, so the next call sees just what was asked since.
    // Tests of a message by its position rely on that.
    QStringList asked() const
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    void fixture();
    void fill(TfrmBaseBillForm* f);
    // With MERX_SHOT_DIR set, the main window as the user sees it at this step.
    void shot(QWidget* Main, const QString& Step) const
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        // Lets pending paint events run first, so that the picture shows the state after the step.
        QApplication::processEvents();
        Main->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("contract_%1_%2.png").arg(m_case.BillType).arg(Step)));
    }
    static TfrmBaseBillForm* formOf(qint64 id);

    // What a form without goods rows showed when filled, and what it stored first.
    QString m_shown, m_stored;
    // A case with Stored has no figures worked by hand; its first saved draft becomes the measure
    // for the posts that follow.
    QString expectedRow() const { return m_case.Stored ? m_stored : QString::fromLatin1(kStoredRow); }
    // Held by reference, so the case has to outlive this object.
    const TBillFormCase& m_case;
    TempHome m_home;
    TestServer m_server;
};

// The session must have been started, as DataModule1 and GetCompanyID() are used here. Base
// records are written by SQL, but the bills are posted by the server, so that stock and cost come
// from its own posting.
void Contract::fixture()
{
    // W1 is counted in pieces and has a second unit, the box of 12, on unit row 1; fill() enters
    // its row in that unit.
    m_server.sql(QStringLiteral(
        "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S'), ('C1', '00000', '客户C');"
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K'), ('K2', '00000', '仓库K2');"
        "INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U2', '00000', '箱');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES ('W1', '00000', 'W', '商品W', 0, '个');"
        "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES ('W1', 1, 'U2', '箱', 12)"));
    // The stock a bill going out takes from: bought before, as a draft posted on the server.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // 120 pieces at 8 make an amount of 960, the value later steps take goods out of.
    m_server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, "
                                "OldAbolish, Abolish) VALUES (90, 112, 1, '%1', 'START', 'S1', 'K1', '%5', '00000', 'F', 'F');"
                                "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                                "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (91, 90, 'W1', %2, %3, %3, "
                                "%3, %4, %4, %4, 1, 1001, 'K1', 1)")
                     .arg(today)
                     .arg(kStartPieces)
                     .arg(kStartPrice)
                     .arg(kStartPieces * kStartPrice)
                     .arg(GetCompanyID()));
    // Starts at -9 so that a call which leaves it untouched is not taken for the 0 of a successful
    // post.
    QVariant result = -9, o1, o2, o3, o4;
    ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, 90, 112, 0, 0,
                                     Var(result), Var(o1), Var(o2), Var(o3), Var(o4)));
    ASSERT_EQ(result.toInt(), 0);
    // What the partner holds for the two posts of the run: 48 pieces at the start price.
    if (const int held = holdingType()) {
        // arg() replaces the lowest number still left in the text, so the calls below must stay in
        // the order of %1 to %9, although %6 comes first in the text. The figures are 2 * 24 = 48
        // pieces and 48 * 8 = 384.
        m_server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, "
                                    "AuditingMan, OldAbolish, Abolish) VALUES (%6, %7, 1, '%1', 'HELD', '%8', 'K1', '%5', '00000', 'F', "
                                    "'F');"
                                    "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                                    "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (%9, %6, 'W1', %2, %3, "
                                    "%3, %3, %4, %4, %4, 1, 1001, 'K1', 1)")
                         .arg(today)
                         .arg(2 * kPieces)
                         .arg(kStartPrice)
                         .arg(2 * kPieces * kStartPrice)
                         .arg(GetCompanyID())
                         .arg(kHeldBill)
                         .arg(held)
                         .arg(partnerID())
                         .arg(kHeldBill + 1));
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, kHeldBill, held, 0, 0,
                                         Var(result), Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0) << held;
    }
}

void Contract::fill(TfrmBaseBillForm* f)
{
    if (!goods()) {
        m_case.Fill(f, m_server);
        // Kept for the comparison with the reopened draft and the posted bill; a second fill
        // replaces it.
        if (m_case.Shown)
            m_shown = m_case.Shown(f);
        return;
    }
    f->ClientID = partnerID();
    // A form may lack this head edit, in which case just the id is set.
    if (QLineEdit* e = f->HeadEdit(QStringLiteral("object_edit")))
        e->setText(partnerID());
    f->StockID = QStringLiteral("K1");
    if (QLineEdit* e = f->HeadEdit(QStringLiteral("stock_edit")))
        e->setText(QStringLiteral("仓库K"));
    // A transfer takes the goods out of its second store, K1, into K2.
    if (QLineEdit* e = f->HeadEdit(QStringLiteral("begin_stock_edit")); e && e->isVisibleTo(f)) {
        // The edit can exist and be hidden, hence the test for its visibility. K1 holds the bought
        // stock, so it moves from the first store to the second, and K2 becomes the one that
        // receives.
        f->StockID2 = QStringLiteral("K1");
        e->setText(QStringLiteral("仓库K"));
        f->StockID = QStringLiteral("K2");
        f->HeadEdit(QStringLiteral("stock_edit"))->setText(QStringLiteral("仓库K2"));
    }
    TBaseRecord w;
    w.SelfID = QStringLiteral("W1");
    w.CodeName = QStringLiteral("W");
    w.LongName = QStringLiteral("商品W");
    // Unit row 1 with its rate of 12 makes the typed 2 stand for 24 pieces at 20, not for 2 pieces
    // at 240.
    w.UnitRowNumber = 1;
    w.UnitID = QStringLiteral("U2");
    w.UnitName = QStringLiteral("箱");
    w.UnitRate = kRate;
    f->SetRowWare(w, 1);
    ASSERT_EQ(f->Rows[1].UnitNo, 1) << "the row is in boxes";
    // Typed as a user types: each cell, then the row is worked out again.
    auto type = [f](int col, double v) { TypeRowFigure(f, 1, col, v); };
    // The row is worked out after each figure, and the amounts build on one another: 2 * 240 =
    // 480, times 0.9 = 432, times 1.13 = 488.16.
    type(BillColQuantity, kBoxes);
    type(BillColPrice, kBoxPrice);
    type(BillColDiscount, kDiscount);
    type(BillColTax, kTaxPercent);
    f->CurCol = -1;
    // Compared exactly, without a tolerance: the text of the cell has to read back as 488.16.
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColTaxSumTo, 1).toDouble(), kTaxSumTo) << "the grid shows the figures worked by hand";
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColTaxAtion, 1).toDouble(), 56.16);
    if (m_case.Prepare)
        m_case.Prepare(f);
}

TfrmBaseBillForm* Contract::formOf(qint64 id) { return VisibleBillForm(id); }

} // namespace

// Sets the current cell and its old text before the new value goes in, then lets CalcRow() work
// out the rest of the row from the changed column. Setting the cell alone would leave the amounts
// as they were.
void TypeRowFigure(TfrmBaseBillForm* Form, int Row, int ColID, double Value)
{
    Form->CurRow = Row;
    Form->CurCol = ColID;
    Form->OldCellText = Form->MainGrid->GetCellByColID(ColID, Row);
    // QString::number() writes six significant digits, so figures up to that length arrive as
    // given.
    Form->MainGrid->SetCellByColID(ColID, Row, QString::number(Value));
    Form->CalcRow(Form->MainGrid, Form->Rows, ColID);
}

namespace {

// The steps build on one another: each one starts from the bills and the figures the last one
// left, so they cannot be reordered. ASSERT guards what later steps need, such as an id or a form,
// while EXPECT reports a wrong figure and goes on.
void Contract::run()
{
    // Declared first, so that whichever return or ASSERT ends the run, its destructor closes the
    // windows and clears the globals.
    TContractSession session(m_server, m_home.path());
    if (!session.Start())
        return;
    QWidget& main = *session.Main();
    // Set after Start(), which clears these switches itself; the columns shown then do not depend
    // on what the login loaded.
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    SysConfigCache[11] = SysConfigCache[12] = true;   // the discount and tax columns
    seam::takeAsked();
    fixture();
    // An ASSERT that fails in fixture() returns from there alone, so the run has to be ended here.
    if (::testing::Test::HasFatalFailure())
        return;
    if (m_case.Setup)
        m_case.Setup(m_server);
    if (::testing::Test::HasFatalFailure())
        return;
    invariants("the fixture");
    // A second bill form of the same kind stays open beside the one under test.
    QPointer<TfrmBaseBillForm> other = m_case.OpenNew(m_case.OtherType ? m_case.OtherType : goods() ? 115 : m_case.BillType);
    // Without OtherType, a case with goods gets a form of type 115 beside it and another case a
    // second form of its own type. The QPointer turns null if that form is deleted, which the
    // later checks of it rely on.
    ASSERT_TRUE(other);
    // What a new bill starts with (a new wage bill holds the month's payable-wage row).
    const QString otherAccount = other->Rows[1].AccountID;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const int sign = stockSign();
    // Later checks are differences from these figures. A sale of 24 pieces from the 120 bought,
    // for example, has to end at 96.
    const double stock0 = stock(), value0 = stockValue(), partner0 = partner();

    // New, filled, saved as a draft (or entered in its own window).
    qint64 draft = 0, posted = 0;
    // Enter returns the id of a bill made in a window of its own. Where Posted is set, that bill
    // is posted already and the steps for a draft are skipped.
    if (m_case.Enter) {
        const qint64 entered = m_case.Enter(m_server, m_case.BillType);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_GT(entered, 0) << "the bill was entered";
        EXPECT_EQ(storedRow(entered), QString::fromLatin1(kStoredRow)) << "stored as the entry showed it";
        // Checks two columns in one number: unit row 1 and rate 12 give 1 * 100 + 12 = 112.
        EXPECT_EQ(num(goodsRows(QStringLiteral("UnitNo * 100 + UnitRate"), entered)), 112) << "in boxes of 12";
        (m_case.Posted ? posted : draft) = entered;
        shot(&main, QStringLiteral("1_entered"));
    } else {
        TfrmBaseBillForm* f = m_case.OpenNew(m_case.BillType);
        ASSERT_TRUE(f);
        fill(f);
        if (::testing::Test::HasFatalFailure())
            return;
        shot(&main, QStringLiteral("1_filled"));
        // With 1 the form saves a draft and has to answer 2; further down, 0 posts the bill and
        // has to answer 1. The messages are printed on failure, as they may tell the reason.
        ASSERT_EQ(m_case.Save(f, 1), 2) << asked().join(QLatin1Char('|')).toStdString();
        // The answer of Save() holds no id, so the newest draft of the type is taken.
        draft = m_server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1 AND BillType = %1").arg(m_case.BillType))
                    .toLongLong();
        ASSERT_GT(draft, 0);
        if (m_case.Stored) {
            m_stored = storedRow(draft);
            EXPECT_FALSE(m_stored.isEmpty()) << "the draft stores its rows";
        } else if (goods()) {
            EXPECT_EQ(storedRow(draft), QString::fromLatin1(kStoredRow)) << "the draft stores what the grid shows";
            EXPECT_EQ(num(QStringLiteral("SELECT UnitNo * 100 + UnitRate FROM AAAAAAR WHERE BillID = %1").arg(draft)), 112);
        }
        // Closed so that the visible form found for this id later is the one opened from the list.
        f->close();
    }
    TFilterRecord none;
    TfrmQueryDraftBill* drafts = nullptr;
    int row = -1;
    if (!m_case.Posted) {
        invariants("saving the draft");
        // Saving a draft must leave the stock alone.
        EXPECT_DOUBLE_EQ(stock(), stock0);

        // Reopened from the draft list, shown as entered, posted from its form.
        drafts = ShowDraftBills(401, 1, none, true, QString());
        ASSERT_TRUE(drafts);
        // Row 0 is not a bill, and the first row without data ends the list. If the draft is
        // missing, row stays -1 and the ASSERT below stops the run.
        for (int r = 1; r < drafts->MainGrid->RowCount() && drafts->IsDataRow(r); ++r)
            if (drafts->RowBillID(r) == draft)
                row = r;
        ASSERT_GT(row, 0);
        drafts->MainGrid->SetRow(row);
        drafts->tbEditClick();
        QApplication::processEvents();
        TfrmBaseBillForm* reopened = formOf(draft);
        ASSERT_TRUE(reopened) << "the draft opened in its form";
        if (!goods()) {
            if (m_case.Shown)
                EXPECT_EQ(m_case.Shown(reopened), m_shown) << "the draft reopens as it was typed";
        } else {
            // The database holds 24 pieces at 20; the form has to turn them back into 24 / 12 = 2
            // boxes at 20 * 12 = 240.
            EXPECT_EQ(reopened->MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
            EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), kBoxes);
            EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), kBoxPrice);
            EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColDiscount, 1).toDouble(), kDiscount);
            EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColTax, 1).toDouble(), kTaxPercent);
            EXPECT_DOUBLE_EQ(reopened->MainGrid->GetCellByColID(BillColTaxSumTo, 1).toDouble(), kTaxSumTo);
        }
        shot(&main, QStringLiteral("2_reopened"));
        // Drops older messages, so that those read after the post belong to the post.
        seam::takeAsked();
        ASSERT_EQ(m_case.Save(reopened, 0), 1) << asked().join(QLatin1Char('|')).toStdString();
        QApplication::processEvents();
        const QStringList afterPost = asked();
        // Posting a draft also has to remove it; the text looked for says that deleting the draft
        // failed.
        EXPECT_TRUE(afterPost.filter(QStringLiteral("草稿删除失败")).isEmpty()) << afterPost.join(QLatin1Char('|')).toStdString();
        // Looked up by type and state, without relying on the draft's id being kept.
        posted = m_server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 2 AND BillType = %1").arg(m_case.BillType))
                     .toLongLong();
    }
    ASSERT_GT(posted, 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 1")), 0) << "the draft left the drafts";
    // The start bill is itself of type 112 and would be counted when that type is under test. A
    // bill posted by holdingType() has another type than the case, so it needs no exception.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2 AND BillType = %1 AND BillID <> %2")
                      .arg(m_case.BillType)
                      .arg(kStartBill)),
              1)
        << "posted once";
    if (goods() || m_case.Stored)
        EXPECT_EQ(storedRow(posted), expectedRow()) << "posted as the grid showed it";
    // A comparison is 1 or 0 in SQLite, so the two sums count the negative and the positive
    // figures of a row, and a row with both is reported. A quantity of -24 with an amount of -480
    // and a tax of 0 passes; -24 with 480 does not.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM (") + goodsRows(QStringLiteral("1"), posted,
                                                                    QStringLiteral("(Quantity < 0) + (SumTo < 0) + (TaxSumTo < 0) + "
                                                                                   "(DiscountSumTo < 0) + (TaxAtion < 0) > 0 AND "
                                                                                   "(Quantity > 0) + (SumTo > 0) + (TaxSumTo > 0) + "
                                                                                   "(DiscountSumTo > 0) + (TaxAtion > 0) > 0"))
                  + QLatin1Char(')')),
              0)
        << "the posted row's figures carry one sign (a figure of 0 carries none)";
    EXPECT_DOUBLE_EQ(stock(), stock0 + sign * kPieces);
    // The absolute move is compared, because purchases and sales go in opposite directions.
    EXPECT_NEAR(std::abs(partner() - partner0), partnerMove(), 1e-6);
    invariants("posting the reopened draft");
    const double stockPosted = stock(), valuePosted = stockValue(), partnerPosted = partner();
    // Customers' goods in for repair carry no value: they go out at none.
    if (sign < 0) {
        const bool repair = billtypes::BillTypeClassOf(m_case.BillType).lots == QLatin1String("REPAIR");
        // Goods posted beforehand for a settlement have the same price, so the average stays 8 and
        // 24 pieces take out 192.
        EXPECT_NEAR(valuePosted, value0 - (repair ? 0 : kPieces * kStartPrice), 1e-6) << "out at the average cost of 8";
    }
    // A cost adjustment sets the value of its pieces to the amount; an expense adds the amount.
    if (m_case.BillType == 138 || m_case.BillType == 150) {
        // Type 138 replaces the 192 its 24 pieces were worth by 488.16, a gain of 296.16; type 150
        // adds the full 488.16.
        EXPECT_NEAR(valuePosted, value0 + kTaxSumTo - (m_case.BillType == 138 ? kPieces * kStartPrice : 0), 1e-6);
    }
    // A transfer at a new price moves its pieces from the second store at cost into the first at the amount.
    if (m_case.BillType == 137 || m_case.BillType == 223) {
        // The pieces leave K1 at 192 and enter K2 at 488.16, so the total value grows by 296.16
        // while the number of pieces stays.
        EXPECT_NEAR(valuePosted, value0 + kTaxSumTo - kPieces * kStartPrice, 1e-6);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'W1' AND StockID = 'K2'")),
                         kPieces);
    }
    // Stays null for a bill that was posted at once, as no draft list was opened.
    if (drafts)
        drafts->close();

    // The journal lists it once; reversed, everything goes back.
    TFilterRecord period;
    // A day on either side keeps the bill in the period even when midnight passes during the run.
    period.BeginDate = QDate::currentDate().addDays(-1);
    period.EndDate = QDate::currentDate().addDays(1);
    TfrmQueryFareCourse* journal = ShowBillJournal(405, QLatin1Char('O'), period, QString(), true);
    ASSERT_TRUE(journal);
    // Gives the row if the bill is listed exactly once, and otherwise the negative count: 0 when
    // it is missing, -2 when it is listed twice. Both fail the test for a row above 0.
    auto rowOf = [journal](qint64 id) {
        int found = -1, count = 0;
        for (int r = 1; r < journal->MainGrid->RowCount() && journal->IsDataRow(r); ++r)
            if (journal->RowBillID(r) == id) {
                found = r;
                ++count;
            }
        return count == 1 ? found : -count;
    };
    ASSERT_GT(rowOf(posted), 0) << "the journal shows the bill once";
    shot(&main, QStringLiteral("3_journal"));
    // Other rows are deselected, so that the reversal is for this bill alone; the message checked
    // below speaks of one bill.
    for (int r = 1; r < journal->MainGrid->RowCount(); ++r)
        journal->MainGrid->SetRowSelected(r, r == rowOf(posted));
    journal->MainGrid->SetRow(rowOf(posted));
    // Both answers must be waiting before the click: the first confirms the question, the second
    // closes the message that reports the result.
    seam::queueAnswer(yes());
    seam::queueAnswer(QStringLiteral("myok"));
    journal->tbRedClick();
    if (m_case.ReversalRefused) {
        // Refused by the server: no red copy, the books as posted.
        const QStringList told = asked();
        EXPECT_FALSE(told.contains(QStringLiteral("共有1张单据红字反冲完毕，按确认继续!"))) << told.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE RedOfBillID = %1").arg(posted)), 0);
        EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT OldAbolish || Abolish FROM AAAAABG WHERE BillID = %1").arg(posted)).toString(),
                  QStringLiteral("FF"));
        EXPECT_DOUBLE_EQ(stock(), stockPosted);
        invariants("the refused reversal");
        journal->close();
        ASSERT_TRUE(other);
        other->close();
        // Without a reversal there is nothing to undo, and such a case ends before the batch post
        // and the preview.
        return;
    }
    // Position 1 is the message after the question. value() gives an empty text if there are
    // fewer, so the check fails instead of reading past the end.
    EXPECT_EQ(asked().value(1), QStringLiteral("共有1张单据红字反冲完毕，按确认继续!"));
    const qint64 copy = m_server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE Abolish = 'T' AND RedOfBillID = %1").arg(posted))
                            .toLongLong();
    ASSERT_GT(copy, 0);
    EXPECT_DOUBLE_EQ(stock(), stock0);
    EXPECT_NEAR(partner(), partner0, 1e-6);
    // The two flags are read as a pair: FF for a bill in force, TF for one that was reversed, TT
    // for the red copy.
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT OldAbolish || Abolish FROM AAAAABG WHERE BillID = %1").arg(posted)).toString(),
              QStringLiteral("TF"));
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT OldAbolish || Abolish FROM AAAAABG WHERE BillID = %1").arg(copy)).toString(),
              QStringLiteral("TT"));
    invariants("the reversal");

    // Alt+U on the red copy undoes the reversal.
    ASSERT_GT(rowOf(copy), 0);
    journal->MainGrid->SetRow(rowOf(copy));
    seam::queueAnswer(yes());
    seam::queueAnswer(QStringLiteral("myok"));
    journal->tbUnRedClick();
    EXPECT_EQ(asked().value(1), QStringLiteral("红字反冲完毕，按确认继续!"));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(copy)), 0);
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT OldAbolish || Abolish FROM AAAAABG WHERE BillID = %1").arg(posted)).toString(),
              QStringLiteral("FF"));
    // Measured against the figures kept after posting, not those of the start: a sale has to come
    // back to 96 pieces, not to 120.
    EXPECT_DOUBLE_EQ(stock(), stockPosted);
    EXPECT_NEAR(stockValue(), valuePosted, 1e-6);
    EXPECT_NEAR(partner(), partnerPosted, 1e-6);
    invariants("undoing the reversal");
    journal->close();

    // Another draft posted in batch from the list (a bill posted at once has no draft: its own
    // bill is previewed).
    qint64 batchPosted = posted;
    if (!m_case.Posted) {
        if (m_case.Enter) {
            ASSERT_GT(m_case.Enter(m_server, m_case.BillType), 0) << "the second bill was entered";
        } else {
            TfrmBaseBillForm* f = m_case.OpenNew(m_case.BillType);
            ASSERT_TRUE(f);
            fill(f);
            ASSERT_EQ(m_case.Save(f, 1), 2) << asked().join(QLatin1Char('|')).toStdString();
            f->close();
        }
        // The first draft is gone by now, so the highest id among the drafts is the new one
        // whatever its type.
        const qint64 second = m_server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toLongLong();
        ASSERT_GT(second, 0);
        drafts = ShowDraftBills(401, 1, none, true, QString());
        // Reset, as the row found for the first draft would hide that the second one is missing.
        row = -1;
        for (int r = 1; r < drafts->MainGrid->RowCount() && drafts->IsDataRow(r); ++r)
            if (drafts->RowBillID(r) == second)
                row = r;
        ASSERT_GT(row, 0);
        for (int r = 1; r < drafts->MainGrid->RowCount(); ++r)
            drafts->MainGrid->SetRowSelected(r, r == row);
        drafts->MainGrid->SetRow(row);
        seam::queueAnswer(yes());
        seam::queueAnswer(QStringLiteral("myok"));
        drafts->tbJobClick();
        const QStringList batch = asked();
        EXPECT_EQ(drafts->LastPosted, 1) << batch.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 1")), 0);
        // BakBillID carries the id of the draft a posted bill came from, which tells this bill
        // from the one posted before.
        batchPosted = m_server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE Draft = 2 AND BakBillID = %1").arg(second)).toLongLong();
        ASSERT_GT(batchPosted, 0);
        if (goods() || m_case.Stored)
            EXPECT_EQ(storedRow(batchPosted), expectedRow());
        // The second bill comes on top of the first, so a sale goes from 96 pieces to 72.
        EXPECT_DOUBLE_EQ(stock(), stockPosted + sign * kPieces);
        EXPECT_NEAR(std::abs(partner() - partnerPosted), partnerMove(), 1e-6);
        invariants("the batch post");
        drafts->close();
    }

    // The posted bill's print preview opens and closes.
    ASSERT_TRUE(OpenBillProc);
    ASSERT_TRUE(OpenBillProc(nullptr, m_case.BillType, int(batchPosted), QLatin1Char('D'), QLatin1Char('I'), 0, {}));
    QApplication::processEvents();
    TfrmBaseBillForm* view = formOf(batchPosted);
    ASSERT_TRUE(view);
    if (goods())
        EXPECT_DOUBLE_EQ(view->MainGrid->GetCellByColID(BillColTaxSumTo, 1).toDouble(), kTaxSumTo);
    else if (m_case.Shown)
        EXPECT_EQ(m_case.Shown(view), m_shown) << "the posted bill shows what was typed";
    // The print menu's preview item (the form printer's menu when printing is installed).
    QAction* preview = view->findChild<QAction*>(QStringLiteral("MenuPreview"));
    if (!preview)
        preview = view->findChild<QAction*>(QStringLiteral("mPreview"));
    ASSERT_TRUE(preview);
    bool previewed = false;
    // A preview that waits for the user is closed as a user would.
    QTimer closer;
    // trigger() does not return while a modal window runs an event loop of its own. The timer
    // fires inside that loop and closes the window; without it the test would hang there.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            previewed = true;
            modal->close();
        }
    });
    closer.start(200);
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    preview->trigger();
    QApplication::processEvents();
    closer.stop();
    // Any of three signs will do: a modal window that was closed, one more top-level window than
    // before, or a message to the user.
    previewed = previewed || int(QApplication::topLevelWidgets().size()) > windowsBefore || !seam::takeAsked().isEmpty();
    EXPECT_TRUE(previewed) << "the preview showed";
    view->close();
    invariants("the preview");

    // The other form was left as it was.
    ASSERT_TRUE(other);
    EXPECT_EQ(other->BillID, 0);
    EXPECT_TRUE(other->Rows[1].WareID.isEmpty());
    EXPECT_EQ(other->Rows[1].AccountID, otherAccount);
    other->close();
    shot(&main, QStringLiteral("4_end"));
}

} // namespace

TContractSession::TContractSession(TestServer& Server, const QString& Home) : m_server(Server), m_home(Home) {}

TContractSession::TContractSession(TestServer& Server, const QString& Home, const ClientLogin& As)
    : m_server(Server), m_home(Home), m_as(As)
{
}

// Windows go first, while the data module they may use still exists, then the hooks, and the
// module last.
TContractSession::~TContractSession()
{
    // Whatever stopped the run, the session's globals are left clean for the next case.
    m_main.reset();
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QApplication::processEvents();
    seam::scriptModal(false);
    // The function holds a pointer to this session and must not outlive it.
    ShowLoginDialogProc = nullptr;
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    // Cleared before the module is destroyed, so that the global never points to a deleted object.
    DataModule1 = nullptr;
    m_dm.reset();
}

// The session keeps ownership; the result is null until Start() has made the window.
QWidget* TContractSession::Main() const { return m_main.get(); }

bool TContractSession::Start()
{
    SetExeDir(m_home);
    InitBranding();
    ApplyProgramIdentity({QStringLiteral("Merxdesk")});
    // Person 00000 works without a login. This restarts the server, so it has to come before the
    // client connects; for another person the server goes on asking for one.
    if (m_as.person == QLatin1String("00000"))
        EXPECT_TRUE(m_server.serveWithoutLogin());
    m_dm = std::make_unique<TDataModule1>();
    DataModule1 = m_dm.get();
    if (!logInClient(*m_dm, m_server, m_as)) {
        ADD_FAILURE() << "the data module logged in";
        return false;
    }
    ClearEntryProcs();
    InstallSubsystems();
    seam::scriptModal(true);
    // The main window logs in as it does at start, through its own login step.
    TDataModule1* session = m_dm.get();
    // The data module has logged in above; this hook lets the main window's own login step run
    // with the same account and without a dialog.
    ShowLoginDialogProc = [this, session] { return logInClient(*session, m_server, m_as); };
    m_main = std::make_unique<TfrmMainWindow_RZ>();
    m_main->resize(1280, 800);
    m_main->show();
    // Called directly, so that the start step runs now and not when the timer would fire.
    m_main->Timer1Timer();
    QApplication::processEvents();
    // A window that is no longer visible is taken as the sign that its login step failed.
    if (!m_main->isVisible()) {
        ADD_FAILURE() << "the main window logged in";
        return false;
    }
    // Cleared once more, because the login may have loaded switches of the account set; a case
    // turns on what it needs after Start().
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    seam::takeAsked();
    return true;
}

// Searches child widgets too, as a form may sit inside the main window and would not be among the
// top-level ones. A new bill has the id 0, so 0 would match an unsaved form. The result is null
// when no visible form shows the bill.
TfrmBaseBillForm* VisibleBillForm(qint64 id)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = dynamic_cast<TfrmBaseBillForm*>(w); f && f->BillID == id && f->isVisible())
            return f;
    return nullptr;
}

// Makes the bill both the current row and the one selected row, as a user's click would. If it is
// not listed, the result is -1 and the selection stays as it was.
int SelectJournalBill(TfrmQueryFareCourse* Journal, qint64 id)
{
    int row = -1;
    for (int r = 1; r < Journal->MainGrid->RowCount() && Journal->IsDataRow(r); ++r)
        if (Journal->RowBillID(r) == id)
            row = r;
    if (row < 0)
        return -1;
    for (int r = 1; r < Journal->MainGrid->RowCount(); ++r)
        Journal->MainGrid->SetRowSelected(r, r == row);
    Journal->MainGrid->SetRow(row);
    return row;
}

// Builds a new Contract, and with it a new server, for each call; Case is just referred to and has
// to live until the call returns.
void RunBillFormContract(const TBillFormCase& Case)
{
    Contract c(Case);
    c.run();
}

} // namespace testkit
