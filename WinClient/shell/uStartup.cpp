/*
 * Prepares the program's start: it filters the command line, sets the global identity values and
 * shows the splash. ApplyProgramIdentity has to run before ShowSplash, because the drawn fallback
 * picture prints ProductTitle. The splash window is handed on through the application property
 * "Splash".
 */
#include "uStartup.h"
#include "uLocalSettings.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScreen>

QString RestartCode;
QString PreferredDatabase;

QStringList StripProgramOptions(const QStringList& Args)
{
    QStringList out;
    for (int i = 0; i < Args.size(); ++i) {
        const QString& a = Args[i];
        // The value is a separate argument here, so it is skipped too: "--home", "D", "-x" leaves
        // just "-x".
        if (a == QLatin1String("--home") || a == QLatin1String("--server") || a == QLatin1String("--database")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("--home=")) || a.startsWith(QLatin1String("--server=")) || a.startsWith(QLatin1String("--database=")))
            continue;
        out << a;
    }
    return out;
}

void ApplyProgramIdentity(const QStringList& Args)
{
    EditionCode = QStringLiteral("MV");
    ClientVersion = EditionCode + QStringLiteral("9.23");
    ProductTitle = (MakerInfo.BrandText + QStringLiteral("穆蓝策")).left(255);
    RunMode = QLatin1Char('w');
    // Args[0] is the program; the two arguments after it are read only together.
    if (Args.size() >= 3) {
        // Takes at most two characters after the dash, so "-ab12" gives "AB".
        if (Args[1].startsWith(QLatin1Char('-')))
            RestartCode = Args[1].mid(1, 2).toUpper();
        if (Args[2].startsWith(QLatin1Char('-'))) {
            const QString low = Args[2].toLower();
            // A lone "-" has no letter and gives a null QChar, replacing the 'w' set above.
            RunMode = low.size() >= 2 ? low.at(1) : QChar();
        }
    }
}

QString SplashVersionText() { return GetRunModeName() + QLatin1Char(' ') + GetBuildText(); }

void ShowSplash()
{
    auto* f = new QLabel;
    f->setObjectName(QStringLiteral("frmLoginFace"));
    f->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen);
    f->setFixedSize(487, 277);
    QPixmap pm;
    const QFileInfo exe(GetExeFileName());
    // A picture named after the program and lying beside it takes precedence; the gradient with
    // the title is drawn only when it cannot be loaded.
    if (!pm.load(exe.path() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".jpg"))) {
        pm = QPixmap(487, 277);
        QPainter p(&pm);
        QLinearGradient g(0, 0, 487, 277);
        g.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
        g.setColorAt(1, QColor(0x3C, 0x8D, 0xD0));
        p.fillRect(pm.rect(), g);
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(36);
        p.setFont(font);
        p.drawText(QRect(0, 80, 487, 60), Qt::AlignCenter, ProductTitle);
    }
    f->setPixmap(pm);
    auto* ver = new QLabel(SplashVersionText(), f);
    ver->setObjectName(QStringLiteral("lblVersion"));
    ver->setStyleSheet(QStringLiteral("color: white"));
    ver->move(16, 257);
    // Half of 487 by 277, rounded down, so the splash sits centred on the primary screen.
    if (QScreen* s = QGuiApplication::primaryScreen())
        f->move(s->geometry().center() - QPoint(243, 138));
    f->show();
    // Paints at once instead of waiting for the event loop, which start-up work could keep from
    // running.
    f->repaint();
    qApp->setProperty("Splash", QVariant::fromValue<QWidget*>(f));
}
