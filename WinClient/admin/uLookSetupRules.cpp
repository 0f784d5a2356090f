/*
 * Turns look and navigation settings into the texts kept in the client file, and lists the skin
 * files. Navigation flags are strings of 0 and 1, one character to a position; they are read with
 * a default for each section and changed through SetFlag, which returns a new string and stores
 * nothing.
 */
#include "uLookSetupRules.h"
#include "uLocalSettings.h"
#include <QDir>
#include <QFileInfo>

const QString kNoSkinStored = QStringLiteral("（Windows默认界面）");
const QString kNoSkinShown = QStringLiteral("（默认界面）");
const QString kNotAvailableDefault = QStringLiteral("您没有使用该功能的权限，或当前版本没有该功能，详情请咨询系统管理员！");
QString NotAvailableText = kNotAvailableDefault;

QString ColorToText(const QColor& Colour)
{
    static const QList<QPair<QColor, QString>> names{
        {QColor(Qt::white), QStringLiteral("clWhite")}, {QColor(Qt::black), QStringLiteral("clBlack")},
        {QColor(0xF0, 0xF0, 0xF0), QStringLiteral("clBtnFace")}, {QColor(0xC0, 0xC0, 0xC0), QStringLiteral("clSilver")},
        {QColor(0x80, 0x80, 0x80), QStringLiteral("clGray")}, {QColor(0xFF, 0xFB, 0xF0), QStringLiteral("clCream")},
        {QColor(0xC0, 0xDC, 0xC0), QStringLiteral("clMoneyGreen")}, {QColor(0xA6, 0xCA, 0xF0), QStringLiteral("clSkyBlue")},
        {QColor(0xFF, 0xFF, 0xE1), QStringLiteral("clInfoBk")}, {QColor(Qt::yellow), QStringLiteral("clYellow")},
        {QColor(Qt::red), QStringLiteral("clRed")}, {QColor(Qt::blue), QStringLiteral("clBlue")}, {QColor(Qt::green), QStringLiteral("clLime")},
    };
    // Compared through rgb(), which leaves transparency out, so a colour picked in a dialog still
    // finds its name.
    for (const auto& n : names)
        if (n.first.rgb() == Colour.rgb())
            return n.second;
    // Red goes into the lowest byte: red D9, green EE, blue EE gives EEEED9, padded to
    // "$00EEEED9".
    const uint bgr = uint(Colour.blue()) << 16 | uint(Colour.green()) << 8 | uint(Colour.red());
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

QStringList SkinListRows(const QString& SkinDir)
{
    QStringList rows{kNoSkinShown};
    QDir d(SkinDir);
    // A missing folder still gives the default row, so row 1 of the grid can always be selected.
    if (!d.exists())
        return rows;
    QStringList files = d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // This sort is case-sensitive and decides the final order: B comes before a.
    files.sort();
    return rows + files;
}

QString NavigateDefault(int Section)
{
    static const char* const d[6] = {"11111", "111111111", "111", "111", "111", "1"};
    // A section outside 0 to 5 has no default and gives an empty string.
    return Section >= 0 && Section <= 5 ? QString::fromLatin1(d[Section]) : QString();
}

QString ReadNavigateFlags(int Section)
{
    // Section 0 has no number in its key: 0 reads "Top", 3 reads "Top3".
    const QString key = Section == 0 ? QStringLiteral("Top") : QStringLiteral("Top%1").arg(Section);
    return ReadClientIni(key, NavigateDefault(Section), QStringLiteral("NavigateConfig"));
}

void GetNavigateTop(QString& Flags) { Flags = ReadNavigateFlags(0); }
void GetNavigateSection(int Section, QString& Flags) { Flags = ReadNavigateFlags(Section); }

QString SetFlag(const QString& Flags, int k, bool On)
{
    QString s = Flags;
    // Positions start at 1; a lower one returns the flags unchanged.
    if (k < 1)
        return s;
    // Short strings are filled with zeros up to k, so the write below stays inside: "11" with k =
    // 5 switched on becomes "11000", then "11001".
    if (s.size() < k)
        s += QString(k - s.size(), QLatin1Char('0'));
    s[k - 1] = On ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}
