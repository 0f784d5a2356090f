#pragma once
// The per-client look, title and navigation settings without widgets: colour texts, the skin
// list, and the navigation flags of section "NavigateConfig".
#include <QColor>
#include <QString>
#include <QStringList>

// "（Windows默认界面）" is stored for no skin (older clients read it so); the list shows
// "（默认界面）".
extern const QString kNoSkinStored;
extern const QString kNoSkinShown;

// A colour as the settings file keeps it: a colour's name when it has one, else "$" and eight
// hexadecimal digits (blue, green, red in the last six).
QString ColorToText(const QColor& Colour);
// The skin list: the default row, then the entries of the folder (not "." / ".." and not
// folders), sorted.
QStringList SkinListRows(const QString& SkinDir);

// Navigation flags: the defaults of "Top" (section 0) and "Top1" … "Top5".
QString NavigateDefault(int Section);
// The stored flags of a section with its default.
QString ReadNavigateFlags(int Section);
void GetNavigateTop(QString& Flags);
void GetNavigateSection(int Section, QString& Flags);
// A section's string with position k (1-based) set.
QString SetFlag(const QString& Flags, int k, bool On);

// The text shown when a link leads to a function the user cannot use; kept for the running
// program.
extern QString NotAvailableText;
extern const QString kNotAvailableDefault;
