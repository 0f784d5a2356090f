// The configuration dialog's rules without a window: how each kind of setting is loaded into its
// control and sent back, what is enabled in which run mode and account-set state, how the item
// rows spread over the three item pages and their index, and how the index rows override the
// item states a save sends.
#include "uSysConfigRules.h"
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(SysConfigRules, EverySettingLoadsAndSavesByItsKind)
{
    struct Case
    {
        TSettingKind kind;
        const char* stored;
        const char* shown;   // the edit's text after the load
        QVariant sent;       // what the save sends for that text
    };
    const Case cases[] = {
        {TSettingKind::Text, "AbC 12", "AbC 12", QStringLiteral("AbC 12")},
        {TSettingKind::Text, "", "", QString()},
        {TSettingKind::IntEdit, "15", "15", 15},
        {TSettingKind::IntEdit, "x", "0", 0},
        {TSettingKind::FloatEdit, "12.50", "12.5", 12.5},
        {TSettingKind::FloatEdit, "", "0", 0.0},
    };
    for (const Case& c : cases) {
        const QString shown = LoadedEditText(c.kind, QString::fromUtf8(c.stored));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.stored;
        const QVariant sent = SavedTextValue(c.kind, shown);
        EXPECT_EQ(sent, c.sent) << c.stored;
        EXPECT_EQ(sent.typeId(), c.sent.typeId()) << c.stored;
    }
    // Combo texts: as typed, as an integer, or a backup choice as its day count (blank stays blank).
    EXPECT_EQ(SavedTextValue(TSettingKind::ComboText, QStringLiteral("备　注")), QVariant(QStringLiteral("备　注")));
    EXPECT_EQ(SavedTextValue(TSettingKind::ComboTextInt, QStringLiteral("150")), QVariant(150));
    EXPECT_EQ(SavedTextValue(TSettingKind::Backup, QStringLiteral("一周自动备份一次"), 0), QVariant(QStringLiteral("7")));
    EXPECT_EQ(SavedTextValue(TSettingKind::Backup, QStringLiteral("自动删除一月前的备份"), 1), QVariant(QStringLiteral("30")));
    EXPECT_EQ(SavedTextValue(TSettingKind::Backup, QStringLiteral("  "), 0), QVariant(QString()));

    // Check boxes: exactly "True", or "true" in any case; always sent as "True"/"False".
    EXPECT_TRUE(LoadedChecked(TSettingKind::CheckExact, QStringLiteral("True")));
    EXPECT_FALSE(LoadedChecked(TSettingKind::CheckExact, QStringLiteral("TRUE")));
    EXPECT_TRUE(LoadedChecked(TSettingKind::CheckTrue, QStringLiteral("TRUE")));
    EXPECT_FALSE(LoadedChecked(TSettingKind::CheckTrue, QStringLiteral("1")));
    EXPECT_EQ(SavedChecked(true), QStringLiteral("True"));
    EXPECT_EQ(SavedChecked(false), QStringLiteral("False"));

    // An index control without a choice writes back what was stored.
    EXPECT_EQ(SavedIndex(2, 7), 2);
    EXPECT_EQ(SavedIndex(-1, 7), 7);

    // The costing method: blank or text is no common method; a number without an item leaves the combo.
    const std::pair<const char*, int> costing[] = {{"", 0}, {"abc", 0}, {"-1", 0}, {" 2 ", 3}, {"3", 4}, {"4", -1}, {"-2", -1}};
    for (const auto& [stored, index] : costing)
        EXPECT_EQ(CostingIndexOfStored(QString::fromLatin1(stored)), index) << stored;
}

TEST(SysConfigRules, SettingsTableAndDefaults)
{
    // Every setting is written once, the key among them; names are found in any case.
    QStringList names;
    for (const TSettingDef& d : SettingDefs())
        names << QString::fromLatin1(d.Name).toLower();
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    ASSERT_TRUE(FindSettingDef(QStringLiteral("pay_weixinkeyid")));
    EXPECT_EQ(QString::fromLatin1(FindSettingDef(QStringLiteral("pay_weixinkeyid"))->Name), WeiXinKeySetting());
    EXPECT_EQ(FindSettingDef(QStringLiteral("AUTOBACKUPDAY"))->Kind, TSettingKind::Backup);
    EXPECT_EQ(FindSettingDef(QStringLiteral("SameCostingMode")), nullptr);

    EXPECT_EQ(PaymentAccountOrDefault(QStringLiteral(" "), true), QStringLiteral("000010000400501"));
    EXPECT_EQ(PaymentAccountOrDefault(QString(), false), QStringLiteral("000010000400502"));
    EXPECT_EQ(PaymentAccountOrDefault(QStringLiteral("0000100001"), true), QStringLiteral("0000100001"));

    for (const char* t : {"", "17:00", "7:05:30", "7:5"})
        EXPECT_TRUE(IsBackupTimeText(QString::fromLatin1(t))) << t;
    for (const char* t : {"25:00", "17", "abc"})
        EXPECT_FALSE(IsBackupTimeText(QString::fromLatin1(t))) << t;
}

TEST(SysConfigRules, WhatIsEnabledInWhichState)
{
    struct Case
    {
        char runMode;
        bool online, opened, usePos;
        bool shopStore, save, costing, headOfficeShown, usePosSwitch, posDetails;
    };
    const Case cases[] = {
        {'a', true, false, true, false, true, true, true, true, true},
        {'a', false, false, true, false, false, true, true, true, true},
        {'a', true, true, true, false, true, false, true, false, false},
        {'a', true, false, false, false, true, true, true, true, false},
        {'m', true, false, true, true, true, true, false, true, true},
        {'j', true, true, false, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        TSysConfigState s;
        s.RunMode = QLatin1Char(c.runMode);
        s.Online = c.online;
        s.Opened = c.opened;
        s.UsePos = c.usePos;
        const TSysConfigEnabling e = SysConfigEnabling(s);
        const std::string at = std::string(1, c.runMode) + (c.online ? " online" : " offline") + (c.opened ? " opened" : "") +
                               (c.usePos ? " positions" : "");
        EXPECT_EQ(e.ShopStore, c.shopStore) << at;
        EXPECT_EQ(e.Save, c.save) << at;
        EXPECT_EQ(e.Costing, c.costing) << at;
        EXPECT_EQ(e.HeadOfficeShown, c.headOfficeShown) << at;
        EXPECT_EQ(e.UsePos, c.usePosSwitch) << at;
        EXPECT_EQ(e.PosDetails, c.posDetails) << at;
    }
}

TEST(SysConfigRules, ItemRowsSpreadOverThePagesAndTheIndexOverridesTheStates)
{
    // Items of no page keep the row last written on any page.
    const QList<TItemRow> rows = {
        {1, 1, 5, QStringLiteral("项目5")}, {0, 2, 105, QStringLiteral("项目105")}, {1, 1, 6, QStringLiteral("项目6")},
        {1, 9, 150, QStringLiteral("隐藏")}, {0, 3, 250, QStringLiteral("项目250")}};
    const TItemLayout l = LayOutItems(rows);
    ASSERT_EQ(l.Pages[0].size(), 2);
    EXPECT_EQ(l.Pages[0][1].Caption, QStringLiteral("项目6"));
    EXPECT_EQ(l.Pages[0][1].State, QStringLiteral("True"));
    ASSERT_EQ(l.Pages[1].size(), 1);
    EXPECT_EQ(l.Pages[1][0].State, QString());
    ASSERT_EQ(l.Pages[2].size(), 1);
    const int want[][4] = {{5, 1, 1, 1}, {105, 2, 1, 0}, {6, 1, 2, 1}, {150, 9, 2, 1}, {250, 3, 1, 0}};
    ASSERT_EQ(l.Index.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.Index[i].Order, want[i][0]) << i;
        EXPECT_EQ(l.Index[i].Page, want[i][1]) << i;
        EXPECT_EQ(l.Index[i].Row, want[i][2]) << i;
        EXPECT_EQ(l.Index[i].State.isEmpty(), want[i][3] == 0) << i;
    }

    TItemStates states{};
    states[5] = 1;
    ApplyIndexRow(states, QStringLiteral(" 5 "), QString());
    ApplyIndexRow(states, QStringLiteral("105"), QStringLiteral("True"));
    ApplyIndexRow(states, QStringLiteral("301"), QStringLiteral("True"));
    ApplyIndexRow(states, QString(), QStringLiteral("True"));
    EXPECT_EQ(states[5], 0);
    EXPECT_EQ(states[105], 1);
    EXPECT_EQ(states[0], 0);
    // Item 100 turns 9 and 26 off; the blocks hold items 1..300 in twelve parts.
    states[9] = states[26] = states[100] = 1;
    ApplyItemDependencies(states);
    EXPECT_EQ(states[9] + states[26], 0);
    const QList<TItemBlock> blocks = ItemBlocks(states);
    ASSERT_EQ(blocks.size(), 12);
    EXPECT_EQ(blocks[3].Name, QStringLiteral("USEROPTION4"));
    EXPECT_EQ(blocks[3].States[9], 1);   // item 100
    EXPECT_EQ(blocks[4].States[4], 1);   // item 105
}

} // namespace
