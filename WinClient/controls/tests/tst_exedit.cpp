// The money-aware edit: the money mode's key machine driven by real key events (digits,
// the point, Backspace, Delete, the sign), the typed values and their display masks, the
// button glyphs, and the lenient date and time readers.
#include "PrintQt.h"
#include "uExEdit.h"
#include "uMathPublic.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct MoneyForm
{
    QWidget window;
    TExEdit* edit;
    QLineEdit* other;
    MoneyForm()
    {
        window.resize(300, 80);
        edit = new TExEdit(&window);
        edit->setObjectName("edtAmount");
        edit->setGeometry(10, 10, 240, 26);
        other = new QLineEdit(&window);
        other->setGeometry(10, 44, 100, 24);
        edit->SetDrawCurrency(true);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QApplication::processEvents();
    }
    void keys(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(edit, c.toLatin1());
    }
};

} // namespace

TEST(MoneyEdit, TypingBuildsTheAmountLikeACashRegister)
{
    MoneyForm f;
    ASSERT_TRUE(f.edit->hasFocus());
    EXPECT_EQ(f.edit->text(), "0.00");
    EXPECT_EQ(f.edit->CursorPos(), 3);
    f.keys("5");
    EXPECT_EQ(f.edit->text(), "5.00");
    f.keys("6");
    EXPECT_EQ(f.edit->text(), "56.00");
    f.edit->setText("0.00");
    f.keys("123");
    EXPECT_EQ(f.edit->text(), "123.00");
    f.keys(".");
    EXPECT_EQ(f.edit->CursorPos(), 2);
    f.keys("4");
    EXPECT_EQ(f.edit->text(), "123.40");
    EXPECT_EQ(f.edit->CursorPos(), 1);
    f.keys("5");
    EXPECT_EQ(f.edit->text(), "123.45");
    f.keys("."); // back to the first decimal; a second "." changes nothing
    f.keys(".");
    EXPECT_EQ(f.edit->text(), "123.45");
    EXPECT_EQ(f.edit->CursorPos(), 2);
}

TEST(MoneyEdit, BackspaceDeleteAndTheSign)
{
    MoneyForm f;
    struct Case { QString text; int cursor; Qt::Key key; QString after; int cursorAfter; };
    const Case cases[] = {
        {"123.45", 2, Qt::Key_Backspace, "123.45", 2}, // at the first decimal: nothing
        {"123.45", 5, Qt::Key_Backspace, "123.45", 5}, // on the leftmost digit: nothing
        {"123.45", 3, Qt::Key_Backspace, "13.45", 3},  // the digit left of the units goes
        {"123.45", 1, Qt::Key_Backspace, "123.50", 2}, // in the decimals: closes up, 0 on the right
        {"5.25", 3, Qt::Key_Backspace, "0.25", 3},     // the only integer digit becomes 0
        {"5.25", 3, Qt::Key_Delete, "0.25", 3},
        {"123.45", 4, Qt::Key_Delete, "13.45", 4},
        {"123.45", 2, Qt::Key_Delete, "123.50", 2},
        {"0.50", 1, Qt::Key_Backspace, "0.00", 3},     // a zero amount puts the cursor on the units
    };
    for (const auto& c : cases) {
        f.edit->setText(c.text);
        QTest::keyClick(f.edit, Qt::Key_End);
        for (int i = 1; i < c.cursor; ++i)
            QTest::keyClick(f.edit, Qt::Key_Left);
        ASSERT_EQ(f.edit->CursorPos(), c.cursor) << c.text.toStdString();
        QTest::keyClick(f.edit, c.key);
        EXPECT_EQ(f.edit->text(), c.after) << c.text.toStdString() << " " << c.cursor;
        EXPECT_EQ(f.edit->CursorPos(), c.cursorAfter) << c.text.toStdString() << " " << c.cursor;
    }
    // "-" toggles the sign and keeps the amount; typing keeps the sign.
    f.edit->setText("123.45");
    f.keys("-");
    EXPECT_EQ(f.edit->text(), "-123.45");
    f.keys("-");
    EXPECT_EQ(f.edit->text(), "123.45");
    f.keys("-");
    QTest::keyClick(f.edit, Qt::Key_End);
    f.keys("9");
    EXPECT_EQ(f.edit->text(), "-123.49");
    // Fourteen integer digits: no more.
    f.edit->setText("10000000000000.00");
    QTest::keyClick(f.edit, Qt::Key_Home);
    QTest::keyClick(f.edit, Qt::Key_End);
    for (int i = 1; i < 3; ++i)
        QTest::keyClick(f.edit, Qt::Key_Left);
    f.keys("7");
    EXPECT_EQ(f.edit->text(), "10000000000000.00");
    // Letters are left to the text as usual; the amount then reads 0.
    EXPECT_EQ(TextToFloatDef(f.edit->text(), -1), 10000000000000.0);
}

TEST(MoneyEdit, PaintsOneDigitPerCell)
{
    MoneyForm f;
    f.edit->setText("-1234.56");
    f.edit->SetCurrencySymbol("¥");
    QTest::keyClick(f.edit, Qt::Key_Left); // the caret shows on the tens after a key
    const QImage img = f.edit->grab().toImage();
    if (const QByteArray dir = qgetenv("MERX_RENDER_DIR"); !dir.isEmpty())
        img.save(QString::fromUtf8(dir) + "/exedit_money.png");
    // Red digits (a negative amount) and a red decimal separator somewhere in the cells.
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++red;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(f.edit->DigitCount(), 6);
}

TEST(ExEdit, TypedValuesAndTheirMasks)
{
    MoneyForm f;
    f.edit->SetDrawCurrency(false);
    f.edit->SetAsFloat(1.5);
    f.edit->SetFormat("0.000");
    EXPECT_EQ(f.edit->text(), "1.5"); // focused: the default mask
    f.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.edit->text(), "1.500");
    EXPECT_DOUBLE_EQ(f.edit->AsFloat(), 1.5);

    TExEdit d;
    d.SetAsDate(0);
    EXPECT_EQ(d.text(), FormatDateTime("ddddd", QDateTime(QDate::currentDate(), QTime(0, 0))));

    f.edit->setFocus();
    f.edit->SetAsInteger(0);
    f.edit->clear();
    QTest::keyClicks(f.edit, "12a3");
    EXPECT_EQ(f.edit->text(), "123");
    f.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.edit->AsInteger(), 123);
}

TEST(ExEdit, ButtonGlyphs)
{
    TExEdit e;
    EXPECT_EQ(e.Button()->GlyphMode(), bmDETAIL);
    EXPECT_EQ(e.Button()->GlyphName(), "EDIT_SEARCH");
    e.Button()->SetGlyphMode(bmDETAIL);
    EXPECT_EQ(e.Button()->GlyphName(), "EDIT_SEARCH");
    e.Button()->SetGlyphMode(bmDOWN);
    EXPECT_EQ(e.Button()->GlyphName(), "EDIT_DOWN");
    int clicks = 0;
    e.OnButtonClick = [&](QObject* s) { clicks += s == &e; };
    e.Button()->ShortCutKey = QKeySequence(Qt::Key_F2);
    QTest::keyClick(&e, Qt::Key_F2);
    EXPECT_EQ(clicks, 1);
}

TEST(ExEdit, LenientDateAndTimeReaders)
{
    struct Case { QString text; QDate date; };
    const Case cases[] = {
        {"2020-5-6", {2020, 5, 6}},
        {"2020年5月6日", {2020, 5, 6}},
        {"2020-13-5", {2020, 5, 13}},
        {"2020/05/06", {2020, 5, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDateText(c.text).date(), c.date) << c.text.toStdString();
    EXPECT_FALSE(ParseDateText("  ").isValid());
    EXPECT_FALSE(ParseDateText("2020-2-30").isValid());
    EXPECT_EQ(ParseTimeText("2:30 PM").time(), QTime(14, 30));
    EXPECT_EQ(ParseTimeText("13:05:07").time(), QTime(13, 5, 7));
    EXPECT_EQ(ParseTimeText("25:61").time(), QTime(1, 0));
    EXPECT_FALSE(ParseTimeText("").isValid());
}

// A cell's number as the grid sums read it: plain numbers, signs, blanks and points, and what
// is no number (the default).
TEST(ExEdit, CellTextsReadAsNumbers)
{
    struct Case
    {
        const char* text;
        double value;
    } cases[] = {{"12", 12},       {" -12.5 ", -12.5}, {"+3", 3},      {".5", 0.5},   {"-.25", -0.25}, {"5.", 5},
                 {"0012.50", 12.5}, {"1e3", 1000},     {"", -1},       {"-", -1},     {".", -1},       {"1.2.3", -1},
                 {"12a", -1},       {"1,000", -1},     {"inf", -1},    {"nan", -1},   {"--1", -1},     {"1-", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TextToFloatDef(QString::fromLatin1(c.text), -1), c.value) << c.text;
}
