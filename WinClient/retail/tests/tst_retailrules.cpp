// The till's rules without a window, as tables: the open modes and the close rules, the weighing
// label, the rounding-off of a due amount, the client's price column and the member discount, the
// row and entry-line figures, the key map (modifiers, options, focus) and the shortcut list.
#include "CodePage.h"
#include "uBaseRecord.h"
#include "uBill_RetailRules.h"
#include <QKeySequence>
#include <QString>
#include <gtest/gtest.h>
#include <cmath>

using namespace retail;

TEST(RetailRules, ModesAndCloseSteps)
{
    // Letters outside I, D, T and E fall back to E, as X and the space do. Lower case is folded
    // first, so d comes out as D and not as E.
    for (auto [in, out] : std::initializer_list<std::pair<char, char>>{{'I', 'I'}, {'D', 'D'}, {'T', 'T'}, {'E', 'E'}, {'X', 'E'}, {'d', 'D'}, {' ', 'E'}})
        EXPECT_EQ(NormalizeRetailMode(QLatin1Char(in)), QLatin1Char(out)) << in;
    struct Case
    {
        char mode;
        int type;
        // Two spaces count as no payment: with type 117 and no rows they lead to OfferHungUp, not
        // to RefuseMobilePaid.
        const char* pay;
        bool rows;
        TCloseStep step;
    } cases[] = {
        {'I', 117, "P1", true, TCloseStep::Close},            // a viewed bill closes at once
        {'E', 117, "P1", false, TCloseStep::RefuseMobilePaid}, // a mobile-paid sale refuses
        {'E', 118, "P1", true, TCloseStep::AskSave},           // a return closes (after the question)
        {'E', 117, "", true, TCloseStep::AskSave},
        {'E', 117, "  ", false, TCloseStep::OfferHungUp},
        {'T', 117, "", false, TCloseStep::OfferHungUp},
    };
    // The casts to int make a failure print the number of the step.
    for (const Case& c : cases)
        EXPECT_EQ(int(RetailCloseStep(QLatin1Char(c.mode), c.type, QString::fromLatin1(c.pay), c.rows)), int(c.step))
            << c.mode << c.type << c.pay << c.rows;
}

TEST(RetailRules, ScaleLabels)
{
    // Both layouts read 13 characters: a two-digit head, five digits of code, five of value and
    // one last digit. 27 00001 02500 7 gives code 00001 and 2500 / 100 = 25.0, while 28 00002
    // 01234 9 gives code 00002 and 1234 / 1000 = 1.234.
    TScaleLabelConfig amount{QStringLiteral("27"), 1, 5, 0, 5, 2, 0};
    TScaleLabelConfig weight{QStringLiteral("28"), 1, 5, 5, 0, 3, 1};
    // Differs from amount in BarType alone, so the text that splits correctly under amount
    // isolates the effect of that one field: Incomplete.
    TScaleLabelConfig open = amount;
    open.BarType = 5;
    struct Case
    {
        const TScaleLabelConfig* cfg;
        // The literals are written in two pieces that the compiler joins, which keeps the 13th
        // digit visible apart from the rest. The same closing 7 is accepted after amounts 02500
        // and 00000, so the result does not depend on it.
        const char* text;
        TLabelResult result;
        const char* code;
        double number;
    } cases[] = {
        {&amount, "270000102500" "7", TLabelResult::Ok, "00001", 25.0},
        {&amount, "270000102500", TLabelResult::WrongLength, "", 0},        // one short
        {&amount, "270000102500" "77", TLabelResult::WrongLength, "", 0},   // one long
        {&amount, "2700001025A0" "7", TLabelResult::BadNumber, "", 0},       // letters in the amount
        {&amount, "270000100000" "7", TLabelResult::Ok, "00001", 0},
        {&weight, "280000201234" "9", TLabelResult::Ok, "00002", 1.234},
        {&open, "270000102500" "7", TLabelResult::Incomplete, "", 0},
    };
    for (const Case& c : cases) {
        QString code;
        // Starts at -1 so that the row with amount 00000 proves something: a split that returned
        // Ok without writing the number would leave -1 and fail against 0.
        double n = -1;
        EXPECT_EQ(int(SplitScaleBarcode(*c.cfg, QString::fromLatin1(c.text), code, n)), int(c.result)) << c.text;
        // Code and number are compared on Ok alone. In the failing rows the empty code and the 0
        // are fillers, and nothing is promised here about the outputs after a failure.
        if (c.result == TLabelResult::Ok) {
            EXPECT_EQ(code, QLatin1String(c.code)) << c.text;
            EXPECT_DOUBLE_EQ(n, c.number) << c.text;
        }
    }
    // Decimals 0 to 4 give the matching power of ten. Values outside that range, such as 5 and -1,
    // fall back to 100, that is to two decimals.
    for (auto [d, div] : std::initializer_list<std::pair<int, int>>{{0, 1}, {1, 10}, {2, 100}, {3, 1000}, {4, 10000}, {5, 100}, {-1, 100}})
        EXPECT_EQ(ScaleDivisor(d), div) << d;
    // Five characters are enough to be recognised, because the head alone decides here; the length
    // is judged later by SplitScaleBarcode.
    EXPECT_TRUE(IsScaleLabel(amount, QStringLiteral("27123")));
    EXPECT_FALSE(IsScaleLabel(amount, QStringLiteral("69012345")));
    EXPECT_FALSE(IsScaleLabel(TScaleLabelConfig{}, QStringLiteral("27123")));   // no head set: no label
}

TEST(RetailRules, RoundingOffOf12345)
{
    // r is the part taken off, so due - r is what remains to pay. Mode 0 cuts down and mode 1 goes
    // to the nearest step; dec 2, 1 and 0 mean steps of 0.1, 1 and 10. For 123.45 with dec 2, mode
    // 0 takes 0.05 and leaves 123.4, while mode 1 takes -0.05 and leaves 123.5. A half goes up:
    // 125 in tens becomes 130, hence r = -5. A zero due still applies, but an unknown mode or dec
    // gives 0 and applies false.
    struct Case
    {
        int mode, dec;
        double due, r;
        bool applies;
    } cases[] = {
        {0, 2, 123.45, 0.05, true}, {0, 1, 123.45, 0.45, true}, {0, 0, 123.45, 3.45, true},
        {1, 2, 123.45, -0.05, true}, {1, 1, 123.45, 0.45, true}, {1, 0, 123.45, 3.45, true},
        {1, 0, 125.00, -5.00, true}, {0, 2, 0, 0, true}, {2, 2, 123.45, 0, false}, {0, 3, 123.45, 0, false},
    };
    for (const Case& c : cases) {
        // Preset to the opposite of the expected value, so the check passes only if RasureOff
        // really writes the flag.
        bool applies = !c.applies;
        EXPECT_NEAR(RasureOff(c.mode, c.dec, c.due, &applies), c.r, 1e-9) << c.mode << "/" << c.dec << " " << c.due;
        EXPECT_EQ(applies, c.applies);
    }
}

TEST(RetailRules, ClientPriceColumnAndMemberDiscount)
{
    // Each price field holds a different number, so the returned price tells which column was
    // read. Mode 1 reads PriceRetail, and modes 3 to 7 read the PrepPrice field numbered one
    // lower: mode 3 gives PrepPrice2 = 12, mode 7 gives PrepPrice6 = 16.
    TBaseRecord w;
    w.PriceRetail = 10;
    w.PrepPrice1 = 11;
    w.PrepPrice2 = 12;
    w.PrepPrice3 = 13;
    w.PrepPrice4 = 14;
    w.PrepPrice5 = 15;
    w.PrepPrice6 = 16;
    // With item2 on, modes 0, 2 and 8 return the 9.5 passed in by the caller. With it off, mode 2
    // still reports a written price, of 0, whereas modes 0 and -1 report nothing written; the
    // flag, not the price, tells these apart.
    struct Case
    {
        int mode;
        bool item2;
        double price;
        bool written;
    } cases[] = {{1, false, 10, true}, {3, false, 12, true}, {4, false, 13, true}, {5, false, 14, true}, {6, false, 15, true},
                 {7, false, 16, true}, {2, true, 9.5, true}, {0, true, 9.5, true}, {8, true, 9.5, true}, {0, false, 0, false},
                 {2, false, 0, true}, {-1, false, 0, false}};
    for (const Case& c : cases) {
        bool written = !c.written;
        EXPECT_DOUBLE_EQ(ClientModePrice(c.mode, w, c.item2, 9.5, written), c.price) << c.mode << c.item2;
        EXPECT_EQ(written, c.written) << c.mode << c.item2;
    }
    // row, promo and member are factors, while vip is a percent: 95 stands for 0.95. With item39
    // on, the member factor multiplies the row's own. With it off the row's 0.8 is not used, and a
    // promo of 0 means none; taken as a number it would win as the smaller one.
    struct D
    {
        double row, promo, member, vip;
        bool item39, special;
        double out;
    } ds[] = {
        {0.8, 0, 0.9, 0, true, false, 0.72},    // item 39: 0.8 x 0.9
        {0.8, 0, 0.9, 0, false, false, 0.9},    // off: the smaller non-zero of promotion and member
        {0.8, 0.85, 0.9, 0, false, false, 0.85},
        {0.8, 0, 1, 0, true, false, 0.8},       // member discount 1: the row's stands
        {0.8, 0, 0.9, 0, true, true, 0.8},      // special price: no member discount
        {1, 0, 1, 95, true, false, 0.95},       // the card's own percent
        {1, 0, 0.9, 95, false, false, 0.9},
    };
    for (const D& d : ds)
        EXPECT_NEAR(MemberRowDiscount(d.row, d.promo, d.member, d.vip, d.item39, d.special), d.out, 1e-9)
            << d.row << " " << d.promo << " " << d.member << " " << d.vip;
}

TEST(RetailRules, RowAndEntryFigures)
{
    // The figures build on each other: 2 x 10 = 20, times 0.01 gives 0.2, 13 percent of that is
    // 0.026 of tax, and 0.226 is the sum with tax. RetailSumTo stands apart from price and
    // discount: 2 x 12 = 24.
    TRetailRowIn in;
    in.Qty = 2;
    in.Price = -10;   // the sign goes
    in.Discount = 0;  // read as 0.01
    in.TaxPercent = 13;
    in.RetailPrice = 12;
    TRetailRowOut o = CalcRetailRowFigures(in);
    EXPECT_FALSE(o.Clear);
    EXPECT_DOUBLE_EQ(o.Price, 10);
    EXPECT_DOUBLE_EQ(o.SumTo, 20);
    EXPECT_DOUBLE_EQ(o.Discount, 0.01);
    EXPECT_NEAR(o.DiscountSumTo, 0.2, 1e-12);
    EXPECT_NEAR(o.TaxSumTo, 0.226, 1e-12);
    EXPECT_NEAR(o.TaxAtion, 0.026, 1e-12);
    EXPECT_DOUBLE_EQ(o.RetailSumTo, 24);
    // The two ways of reckoning must differ for this to prove anything: 2 x 8.5 = 17 from the
    // discounted price, against 20 x 0.9 = 18 from the discount.
    in.Discount = 0.9;
    in.FromDiscountPrice = true;
    in.DiscountPrice = 8.5;
    o = CalcRetailRowFigures(in);
    EXPECT_DOUBLE_EQ(o.DiscountSumTo, 17);   // from the discounted price, not the discount
    in.Qty = 0;
    EXPECT_TRUE(CalcRetailRowFigures(in).Clear);
    // A quantity of a millionth is treated like zero, so the row is cleared on a tolerance and not
    // on an exact comparison.
    in.Qty = 0.000001;
    EXPECT_TRUE(CalcRetailRowFigures(in).Clear);

    double d = 0;
    // The discount is a percent here, unlike the row's factor: 12 x 85 / 100 = 10.2. The third
    // argument is the price now standing in the entry, and the new one comes back through d.
    EXPECT_TRUE(EntryDisPriceChanges(12, 85, 0, d));
    EXPECT_DOUBLE_EQ(d, 10.2);
    EXPECT_FALSE(EntryDisPriceChanges(12, 85, 10.205, d));   // within 0.01: left alone
    EXPECT_NEAR(EntryLineSum(3, 12, 85), 30.6, 1e-12);
    EXPECT_EQ(EntryNameText(QStringLiteral("A01"), QStringLiteral("可乐")), QStringLiteral("A01 | 可乐"));
    // Of the 40 code characters 30 are kept: 30 + 3 for the separator + 1 for the name = 34. In
    // the next check a one-character code and the separator leave room for 129 of the 200 name
    // characters.
    EXPECT_EQ(EntryNameText(QString(40, QLatin1Char('C')), QStringLiteral("N")).size(), 34);
    EXPECT_EQ(EntryNameText(QStringLiteral("C"), QString(200, QLatin1Char('N'))).size(), 133);
    // The limits themselves are accepted on both sides. NAN needs its own row because it compares
    // false with both bounds, so a test that merely rejected values beyond them would let it
    // through.
    for (auto [v, ok] : std::initializer_list<std::pair<double, bool>>{
             {99999999.9999, true}, {-99999999.9999, true}, {100000000, false}, {-100000000.5, false}, {NAN, false}})
        EXPECT_EQ(NumberInRange(v), ok) << v;
}

TEST(RetailRules, KeyMap)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier,
                                pad = Qt::KeypadModifier;
    // Each context other than plain switches on a single flag, so a differing command for the same
    // key can be traced to that flag.
    TTillKeyContext plain, paygrid, inNumber, opt;
    paygrid.FocusInPayGrid = true;
    inNumber.FocusInEntryNumber = true;
    opt.Option112 = true;
    // Ctrl shortcuts want Ctrl without Shift; with both held, F1, F2 and F3 act as the bare key.
    // Alt+C likewise yields nothing once Ctrl joins it. The keypad flag separates the two plus
    // keys: Ctrl+Plus changes the quantity from the keypad alone.
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        TTillKeyContext ctx;
        TTillCmd cmd;
    } cases[] = {
        {Qt::Key_Up, none, plain, TTillCmd::RowUp},
        {Qt::Key_Up, none, paygrid, TTillCmd::PayRowUp},
        {Qt::Key_Down, shift, plain, TTillCmd::RowDown},
        {Qt::Key_Down, none, paygrid, TTillCmd::PayRowDown},
        {Qt::Key_E, alt, plain, TTillCmd::FocusHandler},
        {Qt::Key_C, alt, plain, TTillCmd::FocusClient},
        {Qt::Key_K, alt, plain, TTillCmd::FocusStore},
        {Qt::Key_C, ctrl | alt, plain, TTillCmd::None},
        {Qt::Key_F1, ctrl, plain, TTillCmd::ReturnBill},
        {Qt::Key_F1, none, plain, TTillCmd::MultiPay},
        {Qt::Key_F1, ctrl | shift, plain, TTillCmd::MultiPay},
        {Qt::Key_Z, alt, plain, TTillCmd::AliPay},
        {Qt::Key_W, alt, plain, TTillCmd::WeiXinPay},
        {Qt::Key_Q, alt, plain, TTillCmd::LibraryPay},
        {Qt::Key_F2, ctrl, plain, TTillCmd::UnlockPrice},
        {Qt::Key_F2, ctrl | shift, plain, TTillCmd::FocusName},    // Ctrl+Shift+F2 is not Ctrl+F2
        {Qt::Key_Right, none, plain, TTillCmd::None},              // option 112 off: the caret moves
        {Qt::Key_Right, none, opt, TTillCmd::UnlockPrice},
        {Qt::Key_Left, none, plain, TTillCmd::None},
        {Qt::Key_Left, none, opt, TTillCmd::FocusQty},
        {Qt::Key_F3, ctrl, plain, TTillCmd::UnlockDiscount},
        {Qt::Key_F3, ctrl | shift, plain, TTillCmd::FocusQty},     // Ctrl+Shift+F3 does not unlock
        {Qt::Key_F3, none, plain, TTillCmd::FocusQty},
        {Qt::Key_F11, ctrl, plain, TTillCmd::MemberCardPassword},
        {Qt::Key_F10, ctrl, plain, TTillCmd::LockPrices},
        {Qt::Key_F10, none, plain, TTillCmd::Save},
        {Qt::Key_F7, ctrl, plain, TTillCmd::FocusRasure},
        {Qt::Key_F7, none, plain, TTillCmd::RecallBill},
        {Qt::Key_F8, none, plain, TTillCmd::HangUp},
        {Qt::Key_F6, ctrl, plain, TTillCmd::ChangeUnit},
        {Qt::Key_F6, none, plain, TTillCmd::Promotion},
        {Qt::Key_Delete, ctrl, plain, TTillCmd::NewBill},
        {Qt::Key_Delete, none, plain, TTillCmd::DeleteRow},
        {Qt::Key_Delete, none, inNumber, TTillCmd::None},          // a character goes, not the row
        {Qt::Key_PageDown, ctrl, plain, TTillCmd::PowerOff},
        {Qt::Key_PageDown, none, plain, TTillCmd::None},
        {Qt::Key_Plus, ctrl | pad, plain, TTillCmd::QtyPlus},
        {Qt::Key_Minus, ctrl | pad, plain, TTillCmd::QtyMinus},
        {Qt::Key_Plus, ctrl, plain, TTillCmd::None},               // the main keyboard's plus
        {Qt::Key_Plus, pad, plain, TTillCmd::None},
        {Qt::Key_Plus, pad, opt, TTillCmd::FocusMoney},
        {Qt::Key_F4, none, plain, TTillCmd::MemberCard},
        {Qt::Key_F4, shift, plain, TTillCmd::MemberCard},          // Shift+F4 as F4
        {Qt::Key_F4, ctrl, plain, TTillCmd::MemberPoints},
        {Qt::Key_F4, alt, plain, TTillCmd::Exit},
        {Qt::Key_F5, none, plain, TTillCmd::StoredValueCard},
        {Qt::Key_F11, none, plain, TTillCmd::CashBox},
        {Qt::Key_P, ctrl, plain, TTillCmd::TogglePrint},
        {Qt::Key_F12, ctrl, plain, TTillCmd::Print},
        {Qt::Key_F12, none, plain, TTillCmd::PortPrint},
        {Qt::Key_F2, none, plain, TTillCmd::FocusName},
        {Qt::Key_F9, ctrl, plain, TTillCmd::FocusBillDiscount},
        {Qt::Key_F9, shift, plain, TTillCmd::FocusMoney},
        {Qt::Key_D, alt, plain, TTillCmd::ReadScale},
        {Qt::Key_A, none, plain, TTillCmd::None},
    };
    // Key and modifiers are merged into one code so that a failure names the combination in
    // readable form instead of as numbers.
    for (const Case& c : cases)
        EXPECT_EQ(int(MatchTillKey(c.key, c.mods, c.ctx)), int(c.cmd)) << QKeySequence(c.key | c.mods.toInt()).toString().toStdString();
}

TEST(RetailRules, ShortcutListByteForByte)
{
    // The padding is counted in GBK bytes, where a Chinese character takes two. The first line has
    // five of them and seven spaces, 10 + 7 = 17, so its key starts at byte 17 although it is only
    // the 13th character of the string. A changed name needs its spaces recounted this way.
    const char* const expected[] = {
        "多账户收款       F1",        "扫描条码         F2",        "修改数量         F3或←",     "会员卡折扣       F4",
        "储值卡消费       F5",        "促销             F6",        "提取挂单         F7",        "挂单             F8",
        "收款金额         F9或+号",   "结账             F10",       "钱箱             F11",       "端口打印         F12",
        "删除行           DELETE",    "购买单位         ALT+C",     "经手人           ALT+E",     "支付宝支付       ALT+Z",
        "微信支付         ALT+W",     "退出零售单       ALT+F4",    "切换自动打印     CTRL+P",    "读取直连电子称   ALT+D",
        "商品单价         CTRL+F2或→", "商品折扣         CTRL+F3",   "会员积分处理     CTRL+F4",   "商品单位         CTRL+F6",
        "抹零优惠         CTRL+F7",   "整单折扣         CTRL+F9",   "取消密码卡权限   CTRL+F10",  "修改会员卡密码   CTRL+F11",
        "零售单打印       CTRL+F12",  "关机             CTRL+PgDn", "新开单           CTRL+DELETE",
    };
    const QStringList lines = RetailShortcutLines();
    // ASSERT and not EXPECT: the loop below indexes 31 lines, and a shorter list has to stop the
    // test before it reads past the end.
    ASSERT_EQ(lines.size(), 31);
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(EncodeGbk(lines[i]), EncodeGbk(QString::fromUtf8(expected[i]))) << i;
        // The key starts at byte 17 of every line.
        EXPECT_NE(EncodeGbk(lines[i]).at(17), ' ') << i;
        // Together with the check on byte 17 this pins the column from both sides; a key that
        // began one byte early would fail here.
        EXPECT_EQ(EncodeGbk(lines[i]).at(16), ' ') << i;
    }
}

TEST(RetailRules, RowCommandsUnderThePayLock)
{
    // The two card commands count as changing rows, along with the direct edits of a row or its
    // quantity. Moving the focus, saving and leaving do not, so a new command has to be placed on
    // one side or the other.
    for (TTillCmd c : {TTillCmd::Promotion, TTillCmd::ReadScale, TTillCmd::ChangeUnit, TTillCmd::NewBill, TTillCmd::DeleteRow,
                       TTillCmd::QtyPlus, TTillCmd::QtyMinus, TTillCmd::MemberCard, TTillCmd::StoredValueCard})
        EXPECT_TRUE(ChangesRows(c)) << int(c);
    for (TTillCmd c : {TTillCmd::FocusName, TTillCmd::FocusMoney, TTillCmd::Save, TTillCmd::Exit, TTillCmd::PowerOff})
        EXPECT_FALSE(ChangesRows(c)) << int(c);
}
