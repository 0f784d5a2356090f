// The one rule for readable text: contrast by WCAG 2, a colour that lacks it moved until it has
// it (keeping its hue), a colour that has it left alone, and the program's palette keeping it in
// every state, the disabled one included.
#include "uReadablePalette.h"
#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

TEST(ReadablePalette, ContrastAndTheColourThatKeepsIt)
{
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    EXPECT_NEAR(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.02);
    struct Case
    {
        const char* what;
        QColor text, back;
        bool unchanged;
    };
    const Case cases[] = {
        {"the formula editor's greyed text", QColor(0xBE, 0xBE, 0xBE), QColor(0xC0, 0xC0, 0xC0), false},
        {"light grey on the message box's grey", QColor(0xE8, 0xE8, 0xE8), QColor(0xF0, 0xF0, 0xF0), false},
        {"dark red on dark", QColor(0x60, 0x00, 0x00), QColor(0x2B, 0x2F, 0x3A), false},
        {"black on white", Qt::black, Qt::white, true},
        {"the till's light text on its dark", QColor(0xE8, 0xE8, 0xE8), QColor(0x2B, 0x2F, 0x3A), true},
    };
    for (const Case& c : cases) {
        const QColor r = ReadableOn(c.text, c.back);
        EXPECT_GE(ContrastRatio(r, c.back), kReadableContrast) << c.what;
        EXPECT_EQ(r == c.text, c.unchanged) << c.what;
    }
    // A coloured text keeps its hue while it darkens.
    const QColor red = ReadableOn(QColor(0xFF, 0x80, 0x80), Qt::white);
    EXPECT_NEAR(red.hslHue(), QColor(0xFF, 0x80, 0x80).hslHue(), 2);
}

TEST(ReadablePalette, TheProgramsPaletteKeepsDisabledTextReadable)
{
    QPalette p;
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xBE, 0xBE, 0xBE));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xEF, 0xEF, 0xEF));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xBE, 0xBE, 0xBE));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xBE, 0xBE, 0xBE));
    QApplication::setPalette(p);
    ApplyReadablePalette();
    const QPalette a = QApplication::palette();
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Text, QPalette::Base}, {QPalette::WindowText, QPalette::Window}, {QPalette::ButtonText, QPalette::Button}};
    for (QPalette::ColorGroup g : {QPalette::Disabled, QPalette::Active, QPalette::Inactive})
        for (const auto& [text, back] : pairs)
            EXPECT_GE(ContrastRatio(a.color(g, text), a.color(g, back)), kReadableContrast) << g << ' ' << text;
}
