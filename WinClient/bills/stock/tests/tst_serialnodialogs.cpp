// The condition dialogs of the serial-number queries as a user fills them, with a stand-in
// picker: the start date by mode, the four check items cleared giving four 0s, a picked ware kept
// while the serial field is typed and left, a picker edit emptied or mistyped, the serial
// trimmed in the tracking list only, and the ware query's dialog starting empty and answering
// what it held, also after a cancel. Screenshots of each dialog with MERX_SHOTS.
#include "uQuerySerialNo.h"
#include "uQueryWareOrderNumber.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

// The picker answers the record named for the kind asked, and records the requests.
struct StandInPicker
{
    // Requests in the order the dialogs made them. Tests check the size with ASSERT before reading
    // asked[0], so that a pick that never happened ends the test instead of indexing an empty
    // list.
    QList<TPickRequest> asked;
    StandInPicker()
    {
        // The lambda holds this, so the picker has to outlive every dialog that may pick. The
        // tests declare it before the dialog, which is therefore destroyed first.
        SelectBasicProc = [this](const TPickRequest& r, QList<TPickedRecord>& out) {
            asked << r;
            static const QHash<QChar, TPickedRecord> records{{QLatin1Char('K'), {QStringLiteral("K1"), QStringLiteral("一号仓")}},
                                                             {QLatin1Char('P'), {QStringLiteral("W1"), QStringLiteral("监管药")}},
                                                             {QLatin1Char('B'), {QStringLiteral("C1"), QStringLiteral("甲药店")}},
                                                             {QLatin1Char('E'), {QStringLiteral("E1"), QStringLiteral("张三")}}};
            // The list is replaced by exactly one record. A kind outside the table yields a
            // default-constructed record and still reports success.
            out = {records.value(r.Kind)};
            return true;
        };
    }
    // Cleared rather than put back to an earlier value, so two pickers cannot be nested: the inner
    // one's end would leave the outer without a procedure.
    ~StandInPicker() { SelectBasicProc = nullptr; }
};

// Without MERX_SHOTS the widget is not even shown, so no check may depend on this call having made
// it visible.
void shot(QWidget* w, const char* name)
{
    if (const char* dir = std::getenv("MERX_SHOTS")) {
        w->show();
        QApplication::processEvents();
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }
}

// Raises the signal directly, so the result does not depend on the window system moving focus. The
// dialog's handlers act on this signal, not on the text change alone.
void leave(QLineEdit* e)
{
    QMetaObject::invokeMethod(e, "editingFinished");
}

} // namespace

TEST(SerialNoDialogs, StartDateByModeAndKeptDates)
{
    // A pinned clock makes the defaults exact: 10 March less 10 days is 28 February 2026, and 21
    // more gives 7 February.
    seam::setNow([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
    TfrmEditConditionInput track(2, {});
    EXPECT_EQ(track.DT_Start->date(), QDate(2026, 2, 7)) << "today less 31 days";
    EXPECT_EQ(track.DT_End->date(), QDate(2026, 3, 10));
    EXPECT_EQ(track.CLB_BillType->count(), 4);
    shot(&track, "condition-track.png");
    TfrmEditConditionInput supervise(5, {});
    EXPECT_EQ(supervise.DT_Start->date(), QDate(2026, 3, 10)) << "today";
    EXPECT_EQ(supervise.lblSerialNo->text(), QStringLiteral("监管码"));
    EXPECT_EQ(supervise.CLB_BillType->count(), 2);
    shot(&supervise, "condition-supervise.png");
    TConditionInfo kept;
    kept.StartDate = QStringLiteral("2025-01-02");
    kept.EndDate = QStringLiteral("2025-02-03");
    // The clock still says 2026, so the 2025 dates can come only from the kept condition.
    TfrmEditConditionInput again(2, kept);
    EXPECT_EQ(again.DT_Start->date(), QDate(2025, 1, 2));
    EXPECT_EQ(again.DT_End->date(), QDate(2025, 2, 3));
    TfrmEditConditionInput stock(1, {});
    EXPECT_EQ(stock.size(), QSize(228, 166));
    shot(&stock, "condition-stock.png");
    // The clock is shared by the whole program. Only EXPECT checks precede this line, so a failed
    // one still gets here.
    seam::setNow({});
}

TEST(SerialNoDialogs, TheFourItemsClearedSendFourZeros)
{
    TConditionInfo c;
    // All four start as 1, so the zeros at the end prove that unchecking was carried over and are
    // not just defaults.
    c.WithIn = c.WithOut = c.WithOpening = c.WithRed = 1;
    TfrmEditConditionInput d(2, c);
    for (int i = 0; i < d.CLB_BillType->count(); ++i) {
        EXPECT_EQ(d.CLB_BillType->item(i)->checkState(), Qt::Checked);
        d.CLB_BillType->item(i)->setCheckState(Qt::Unchecked);
    }
    d.btnOK->click();
    EXPECT_TRUE(d.Condition.Confirmed);
    const QVariantList a = serialno::ListQueryArgs(2, d.Condition, QStringLiteral("00000"), QString(), 0);
    // The flags are taken by position, indexes 11 to 14. An argument inserted before them shifts
    // this slice.
    EXPECT_EQ(a.mid(11, 4), QVariantList({0, 0, 0, 0}));
}

TEST(SerialNoDialogs, APickedWareStaysThroughTheSerialField)
{
    StandInPicker picker;
    TfrmEditConditionInput d(2, {});
    d.show();
    d.tx_WareT->setText(QStringLiteral(" 监 "));
    d.tx_WareT->setFocus();
    QTest::keyClick(d.tx_WareT, Qt::Key_Return);
    ASSERT_EQ(picker.asked.size(), 1);
    EXPECT_EQ(picker.asked[0].Kind, QLatin1Char('P'));
    EXPECT_EQ(picker.asked[0].Filter, QStringLiteral("监")) << "the edit's text, trimmed, as the filter";
    EXPECT_EQ(picker.asked[0].Mode, QLatin1Char(' '));
    EXPECT_EQ(d.Condition.WareID, QStringLiteral("W1"));
    // Through the serial field and out again: the ware stays.
    d.tx_SerialNoT->setFocus();
    QTest::keyClicks(d.tx_SerialNoT, QStringLiteral("  SN-1 "));
    leave(d.tx_SerialNoT);
    QTest::keyClick(d.tx_SerialNoT, Qt::Key_Return);
    EXPECT_EQ(d.Condition.WareID, QStringLiteral("W1"));
    EXPECT_EQ(d.tx_WareT->text(), QStringLiteral("监管药"));
    // A mistyped name goes back to the kept one; an emptied edit clears the condition.
    d.tx_WareT->setText(QStringLiteral("监管"));
    // The text is now only the beginning of the picked name. Leaving restores the full name and
    // must not touch the id.
    leave(d.tx_WareT);
    EXPECT_EQ(d.tx_WareT->text(), QStringLiteral("监管药"));
    EXPECT_EQ(d.Condition.WareID, QStringLiteral("W1"));
    d.tx_ClientT->OnPick();
    EXPECT_EQ(d.Condition.ClientID, QStringLiteral("C1"));
    // Clearing the text alone is not enough. It is leaving the emptied edit that drops both the id
    // and the name.
    d.tx_ClientT->clear();
    leave(d.tx_ClientT);
    EXPECT_TRUE(d.Condition.ClientID.isEmpty());
    EXPECT_TRUE(d.Condition.ClientName.isEmpty());
    d.btnOK->click();
    EXPECT_EQ(d.Condition.SerialNo, QStringLiteral("SN-1")) << "trimmed in the tracking list";
    EXPECT_EQ(d.Condition.WareID, QStringLiteral("W1"));
    shot(&d, "condition-filled.png");
}

TEST(SerialNoDialogs, EnterMovesOnAndCtrlEnterConfirms)
{
    TfrmEditConditionInput d(5, {});
    d.show();
    d.tx_SerialNoT->setFocus();
    QTest::keyClicks(d.tx_SerialNoT, QStringLiteral(" 8123 "));
    QTest::keyClick(d.tx_SerialNoT, Qt::Key_Return);
    EXPECT_FALSE(d.Condition.Confirmed) << "Enter moves to the next field";
    // The key goes to the named edit wherever the focus went after the plain Enter, so only the
    // modifier makes the difference.
    QTest::keyClick(d.tx_SerialNoT, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(d.Condition.Confirmed);
    EXPECT_EQ(d.Condition.SerialNo, QStringLiteral(" 8123 ")) << "the supervision code as typed";
}

TEST(SerialNoDialogs, TheWareQueryDialogAnswersWhatItHeld)
{
    StandInPicker picker;
    {
        TfrmFilterQueryCondition d;
        EXPECT_TRUE(d.RBAll->isChecked());
        EXPECT_TRUE(d.Edt_Sno->text().isEmpty());
        d.PEdt_CK->setText(QStringLiteral("一"));
        d.PEdt_CK->OnPick();
        ASSERT_EQ(picker.asked.size(), 1);
        EXPECT_EQ(picker.asked[0].Mode, QLatin1Char('2'));
        EXPECT_EQ(picker.asked[0].Filter, QStringLiteral("一"));
        // Picked first and then emptied, so the empty StaffID below shows a value being removed,
        // not one that was never set.
        d.PEdt_ZY->OnPick();
        d.PEdt_ZY->clear();
        leave(d.PEdt_ZY);
        // A quote and the two LIKE wildcards of SQL: Current has to hand them back exactly as
        // typed.
        d.Edt_Sno->setText(QStringLiteral("%'_"));
        d.RBSale->setChecked(true);
        const TWareSerialCondition c = d.Current();
        EXPECT_EQ(c.StockID, QStringLiteral("K1"));
        EXPECT_TRUE(c.StaffID.isEmpty());
        EXPECT_EQ(c.SerialNo, QStringLiteral("%'_"));
        EXPECT_EQ(c.FlowKind, 2);
        shot(&d, "ware-condition.png");
    }
    // Through the seam: a cancel still hands back what the dialog held.
    seam::scriptModal(true);
    // Client and kind start with values the answer below does not mention. They come back empty
    // and 0 because the dialog starts empty instead of taking over the caller's values.
    QString serial = QStringLiteral("old"), client = QStringLiteral("C9"), store, staff;
    int kind = 1;
    seam::queueAnswer(QVariantMap{{QStringLiteral("Confirmed"), false}, {QStringLiteral("SerialNo"), QStringLiteral("x")}});
    // The arguments are overwritten even when this returns false, so a caller needing its old
    // values after a cancel must keep copies.
    EXPECT_FALSE(ShowSerialQueryCondition(serial, client, store, staff, kind));
    EXPECT_EQ(serial, QStringLiteral("x"));
    EXPECT_TRUE(client.isEmpty());
    EXPECT_EQ(kind, 0);
    // Empties the record of questions and ends the scripted mode, both shared state that would
    // otherwise carry into the next test.
    seam::takeAsked();
    seam::scriptModal(false);
}
