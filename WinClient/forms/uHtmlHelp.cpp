/*
 * Finds and opens HTML help pages and runs one shared progress window for long jobs. A help topic
 * is resolved to a file and handed to the shell, with failures raised as EHelpError and turned
 * into a message by ShowHelpTarget. The progress functions share the global ProgressWindow:
 * ShowProgress creates or reuses it, StepProgress advances it, and HideProgress deletes it.
 */
#include "uHtmlHelp.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

QString HelpPageFile(const QString& Topic)
{
    // For "Prog.chm::/page.htm" the help file is "Prog.chm" and the page "page.htm". The folder
    // "Prog" is searched first, then "Help".
    const int sep = Topic.indexOf(QStringLiteral("::/"));
    const QString helpFile = sep >= 0 ? Topic.left(sep) : Topic;
    QString page = sep >= 0 ? Topic.mid(sep + 3) : QString();
    if (page.isEmpty())
        page = QStringLiteral("index.htm");
    // A page name never leaves its help folder.
    page = QDir::cleanPath(QDir::fromNativeSeparators(page));
    // This must follow cleanPath: "a/../../b.htm" shows its leading "../" only once it is reduced
    // to "../b.htm".
    if (page.startsWith(QLatin1Char('/')) || page == QLatin1String("..") || page.startsWith(QLatin1String("../")))
        return QString();
    const QString base = QFileInfo(helpFile).completeBaseName();
    QStringList dirs;
    if (!base.isEmpty())
        dirs << GetExeDir() + base;
    dirs << GetExeDir() + QStringLiteral("Help");
    for (const QString& d : dirs) {
        const QString f = d + QLatin1Char('/') + page;
        if (QFileInfo(f).isFile())
            return QFileInfo(f).absoluteFilePath();
    }
    return QString();
}

int ShowHtmlHelp(const QString& Topic)
{
    const QString file = HelpPageFile(Topic);
    if (file.isEmpty())
        throw EHelpError(QStringLiteral("帮助页面没有安装!\r不能使用HTML帮助!"));
    if (!ShellOpen(QUrl::fromLocalFile(file).toString()))
        throw EHelpError(QStringLiteral("不能打开帮助页面：") + file);
    return 1;
}

void ShowHelpTarget(const QString& Topic)
{
    try {
        ShowHtmlHelp(Topic);
    } catch (const EHelpError& e) {
        ShowMsg(QStringLiteral("提示"), e.Text, QStringLiteral("myok"), QString(), QStringLiteral("info"));
    }
}

// ---- progress window ----------------------------------------------------------------

TProgressForm* ProgressWindow = nullptr;

TProgressForm::TProgressForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(388, 67);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    lay->addWidget(Panel1);
    auto* pl = new QVBoxLayout(Panel1);
    pl->setContentsMargins(9, 6, 9, 6);
    lblTitle = new QLabel(QStringLiteral("正的执行,请等待..."), Panel1);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    ProgressBar = new QProgressBar(Panel1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setMinimumSize(369, 25);
    ProgressBar->setTextVisible(false);
    pl->addWidget(lblTitle);
    pl->addWidget(ProgressBar);
}

// StepProgress goes on counting in the hidden window, and a further ShowProgress brings it back.
void TProgressForm::mousePressEvent(QMouseEvent* e)
{
    // A click on the panel hides the window; it stays until HideProgress.
    hide();
    e->accept();
}

void ShowProgress(const QString& Title, int Max)
{
    // A second call while the window exists only changes title and range; it is not centred again.
    if (!ProgressWindow) {
        ProgressWindow = new TProgressForm(QApplication::activeWindow());
        QWidget* main = QApplication::activeWindow();
        const QRect area = main ? main->frameGeometry()
                                : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect());
        ProgressWindow->move(area.center() - QPoint(ProgressWindow->width() / 2, ProgressWindow->height() / 2));
    }
    ProgressWindow->lblTitle->setText(Title);
    ProgressWindow->ProgressBar->setRange(0, Max);
    ProgressWindow->show();
    ProgressWindow->raise();
    ProgressWindow->repaint();
}

void StepProgress(int Delta, int Limit)
{
    if (!ProgressWindow)
        return;
    QProgressBar* bar = ProgressWindow->ProgressBar;
    // A fresh QProgressBar has the value -1, so without the lower bound a first step of 5 would
    // end at 4.
    const int pos = std::max(bar->value(), bar->minimum());
    // Stops at Limit, so a job may overshoot its estimate: 95 plus 10 with a limit of 100 shows
    // 100.
    bar->setValue(pos + Delta > Limit ? Limit : pos + Delta);
    ProgressWindow->repaint();
    // The long job runs on the GUI thread: let the event loop run between its steps.
    QCoreApplication::processEvents();
}

void HideProgress()
{
    if (!ProgressWindow)
        return;
    ProgressWindow->hide();
    QCoreApplication::processEvents();
    delete ProgressWindow;
    // With the pointer null, StepProgress and HideProgress do nothing, and the next ShowProgress
    // builds a new window.
    ProgressWindow = nullptr;
}
