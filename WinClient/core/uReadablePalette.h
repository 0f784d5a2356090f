#pragma once
// One rule for the colours of text: whatever a window's look, the text on a disabled or
// read-only control, in a message box and on the till keeps the contrast the platform's own
// palette has, at least the 4.5 : 1 of WCAG AA against its background.
#include <QColor>

class QPalette;
class QWidget;

// The contrast ratio of two colours by WCAG 2 (1 to 21).
double ContrastRatio(const QColor& A, const QColor& B);
// The least contrast text must keep against its background.
inline constexpr double kReadableContrast = 4.5;
// `Text` when it keeps kReadableContrast against `Back`, otherwise the same hue darkened (or,
// on a dark background, lightened) until it does.
QColor ReadableOn(const QColor& Text, const QColor& Back);
// The disabled and inactive text roles of the palette made readable against their backgrounds.
void MakeTextReadable(QPalette& Palette);
// The application's palette through MakeTextReadable; called once at start.
void ApplyReadablePalette();
// A widget with a palette of its own (a background set for its state) keeps readable text.
void KeepTextReadable(QWidget* W);
// A dialog shown over a window with a look of its own (the till's dark panels) draws its texts in
// the platform's colours, not in the colours that window's style sheet gives its own labels.
void UsePlatformTextColours(QWidget* Dialog);
