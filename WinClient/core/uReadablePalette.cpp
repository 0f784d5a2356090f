/*
 * Measures the contrast of two colours from their relative luminance and shifts a text colour's
 * lightness until it stands out enough from its background. MakeTextReadable applies ReadableOn to
 * the text roles of a palette, and the application-wide and per-widget functions read a palette,
 * pass it through there and set it again.
 */
#include "uReadablePalette.h"
#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <cmath>

namespace {

double linear(double c)
{
    // Undoes the sRGB curve of a 0 to 255 channel, since luminance is a weighted sum of linear
    // light.
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

} // namespace

double ContrastRatio(const QColor& A, const QColor& B)
{
    const double a = luminance(A), b = luminance(B);
    // Lighter over darker makes the argument order irrelevant; black and white give 1.05 / 0.05 =
    // 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor& Text, const QColor& Back)
{
    if (ContrastRatio(Text, Back) >= kReadableContrast)
        return Text;
    // Towards black on a light background, towards white on a dark one, keeping the hue.
    const bool darken = luminance(Back) > 0.18;
    QColor c = Text.toHsl();
    // Steps of 4 cross the 0 to 255 lightness range in 64 rounds, so the limit of 100 only
    // guarantees an end.
    for (int step = 0; step < 100 && ContrastRatio(c, Back) < kReadableContrast; ++step) {
        const int l = c.lightness() + (darken ? -4 : 4);
        c.setHsl(c.hslHue(), c.hslSaturation(), std::clamp(l, 0, 255));
    }
    // The 0.18 split lets the last resort reach 4.5: black on luminance 0.18 gives 0.23 / 0.05 =
    // 4.6, white on it 1.05 / 0.23, about 4.57.
    if (ContrastRatio(c, Back) < kReadableContrast)
        c = darken ? QColor(Qt::black) : QColor(Qt::white);
    return c.toRgb();
}

void MakeTextReadable(QPalette& Palette)
{
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Text, QPalette::Base}, {QPalette::WindowText, QPalette::Window}, {QPalette::ButtonText, QPalette::Button},
        {QPalette::PlaceholderText, QPalette::Base}};
    // Each group's text is measured against the background of the same group, the active one
    // included.
    for (QPalette::ColorGroup g : {QPalette::Disabled, QPalette::Inactive, QPalette::Active})
        for (const auto& [text, back] : pairs)
            Palette.setColor(g, text, ReadableOn(Palette.color(g, text), Palette.color(g, back)));
}

void ApplyReadablePalette()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QPalette p = QApplication::palette();
    MakeTextReadable(p);
    QApplication::setPalette(p);
}

void KeepTextReadable(QWidget* W)
{
    QPalette p = W->palette();
    MakeTextReadable(p);
    W->setPalette(p);
}

void UsePlatformTextColours(QWidget* Dialog)
{
    // A widget's own style sheet comes before those of the windows above it.
    Dialog->setStyleSheet(Dialog->styleSheet()
                          + QStringLiteral("QLabel, QCheckBox, QRadioButton, QGroupBox { color: palette(window-text); }"));
}
