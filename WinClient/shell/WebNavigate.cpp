/*
 * Shows the navigation page, either as HTML unpacked from the graphics archive into a private
 * temporary folder or as a background picture. The constructor unpacks the archive, loads its
 * index page and lets LoadBackground choose the view; the destructor deletes the folder. The event
 * filter catches "open:" links on mouse release and passes them through LinkClicked to the
 * RunMenuByCaption callback, which the owner must set for links to have an effect. It also sends
 * Ctrl with a letter or digit on to the top-level window.
 */
#include "WebNavigate.h"
#include "uLocalSettings.h"
#include "uSysHelpers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <zip.h>

TfrmWebNavigate* frmWebNavigate = nullptr;

QString GraphicsArchiveFile()
{
    // The program folder, else the folder of the program file (where the build puts it).
    const QString inHome = GetExeDir() + GraphicsName + QStringLiteral(".Dll");
    if (QFileInfo::exists(inHome))
        return inHome;
    // This path is returned without a test, so callers check that the file exists.
    return QFileInfo(GetExeFileName()).absolutePath() + QLatin1Char('/') + GraphicsName + QStringLiteral(".Dll");
}

QString GraphicsArchivePassword()
{
    return ReadClientIni(QStringLiteral("GraphicsPassword"), QStringLiteral("TarvoGraphics"), QStringLiteral("ClientConfig"));
}

// Stops at the first entry that fails and returns false; files written before that stay in the
// folder, and existing files of the same name are overwritten.
bool UnzipArchive(const QString& ZipFile, const QString& DestDir, const QString& Password)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(ZipFile).constData(), ZIP_RDONLY, &err);
    if (!z)
        return false;
    // libzip uses the default password for every encrypted entry opened from this handle, so it is
    // set before the loop.
    if (!Password.isEmpty())
        zip_set_default_password(z, Password.toUtf8().constData());
    const QDir root(DestDir);
    const QString rootPath = QDir::cleanPath(root.absolutePath());
    bool ok = true;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
        const QString target = QDir::cleanPath(root.absoluteFilePath(name));
        // The slash in the prefix matters: with root "/tmp/a", the entry "../ab/x" becomes
        // "/tmp/ab/x", which starts with "/tmp/a" but not with "/tmp/a/". An absolute entry name
        // fails the same test, because absoluteFilePath returns it unchanged.
        if (!target.startsWith(rootPath + QLatin1Char('/')))
            continue;   // an entry that would leave the folder
        // A trailing slash marks a folder entry, which has no data to read.
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        // An archive may list a file without an entry for its folder, so the parent is created
        // here too.
        QDir().mkpath(QFileInfo(target).absolutePath());
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            ok = false;
            break;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            zip_fclose(f);
            ok = false;
            break;
        }
        char buf[65536];
        zip_int64_t got;
        while ((got = zip_fread(f, buf, sizeof buf)) > 0)
            out.write(buf, got);
        // zip_fread returns 0 at the end of the entry and a negative value on a read error; only
        // the latter fails the unpacking.
        if (got < 0)
            ok = false;
        zip_fclose(f);
    }
    // Failures inside the loop break instead of returning, so the handle is closed on those paths
    // too.
    zip_close(z);
    return ok;
}

QString NavigateLinkCaption(const QString& Url)
{
    QString s = Url.toUpper();
    s.remove(QStringLiteral("OPEN://"));
    s.remove(QLatin1Char('/'));
    return s;
}

namespace {
// The built-in background: a quiet gradient with the product title.
QPixmap builtInBackground()
{
    QPixmap pm(800, 500);
    QPainter p(&pm);
    // The gradient runs over the full pixmap height; change both 500s together.
    QLinearGradient g(0, 0, 0, 500);
    g.setColorAt(0, QColor(0xEA, 0xF2, 0xFB));
    g.setColorAt(1, QColor(0xFF, 0xFF, 0xFF));
    p.fillRect(pm.rect(), g);
    return pm;
}
QString clientDesktopFolder()
{
    // The static name is chosen once per process, so each page made in it uses the same folder.
    // bounded(900000) gives 0 to 899999, hence a number from 100000 to 999999, always six digits.
    static const QString f = QStringLiteral("VornClientDesktop") + QString::number(100000 + QRandomGenerator::global()->bounded(900000));
    return f;
}
} // namespace

TfrmWebNavigate::TfrmWebNavigate(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("frmWebNavigate"));
    setWindowTitle(QStringLiteral("导航图"));
    setProperty("Tag", 999);
    setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_back = new QLabel(this);
    m_back->setObjectName(QStringLiteral("imgBack"));
    m_back->setScaledContents(true);
    m_back->setPixmap(builtInBackground());
    m_back->hide();
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlWebBrowser"));
    auto* pl = new QVBoxLayout(m_panel);
    pl->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(m_panel);
    m_browser->setObjectName(QStringLiteral("WebBrowser"));
    m_browser->setFrameShape(QFrame::NoFrame);   // the document's border style "none"
    // With automatic opening off, the anchorClicked handler below decides which links the browser
    // follows.
    m_browser->setOpenLinks(false);
    pl->addWidget(m_browser);
    lay->addWidget(m_back);
    lay->addWidget(m_panel);
    // Links are taken as written in the page (the captions are not host names), before the
    // browser turns them into addresses.
    m_browser->viewport()->installEventFilter(this);
    m_browser->installEventFilter(this);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& u) {
        // An "open:" link names a menu caption and not a document, so it is not loaded here;
        // eventFilter runs it.
        if (u.scheme().compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
            m_browser->setSource(u);
    });

    m_folder = QDir(GetTempDirectory()).filePath(clientDesktopFolder());
    // Clears whatever an earlier page left, so that only freshly unpacked files are shown.
    QDir(m_folder).removeRecursively();
    if (QFileInfo::exists(GraphicsArchiveFile()))
        UnzipArchive(GraphicsArchiveFile(), m_folder, GraphicsArchivePassword());
    // The archive has to hold a folder named by GraphicsName with Index.htm in it; otherwise the
    // browser stays empty and no error is raised.
    const QString index = m_folder + QLatin1Char('/') + GraphicsName + QStringLiteral("/Index.htm");
    if (QFileInfo::exists(index))
        m_browser->setSource(QUrl::fromLocalFile(index));
    LoadBackground();
    frmWebNavigate = this;
}

TfrmWebNavigate::~TfrmWebNavigate()
{
    // An empty path would make QDir mean the current directory, which must not be deleted.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    // A page created later may have taken over the pointer, so only its current holder clears it.
    if (frmWebNavigate == this)
        frmWebNavigate = nullptr;
}

void TfrmWebNavigate::LoadBackground()
{
    const QString pic = ReadClientIni(QStringLiteral("BackPicture"), QString(), QStringLiteral("ClientConfig"));
    QPixmap pm;
    // An unset picture and one that cannot be loaded both fall back to the built-in background.
    if (pic.isEmpty() || !pm.load(pic))
        pm = builtInBackground();
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(pm));
    setPalette(pal);
    m_back->setPixmap(pm);
    // The comparison is exact: "true" or "1" in the setting selects the picture, as run mode 'p'
    // does whatever the setting.
    const bool web = RunMode != QLatin1Char('p')
                     && ReadClientIni(QStringLiteral("UseWebNavigate"), QStringLiteral("True"), QStringLiteral("ClientConfig")) == QLatin1String("True");
    m_panel->setVisible(web);
    m_back->setVisible(!web);
}

// isHidden reports the choice made in LoadBackground even before the window is on screen, when
// isVisible would still be false.
bool TfrmWebNavigate::BrowserShown() const { return !m_panel->isHidden(); }

bool TfrmWebNavigate::LinkClicked(const QString& Href)
{
    try {
        // False when no callback is set or no item matched. An exception from the command counts
        // as handled, which keeps it from passing through Qt's event delivery.
        return RunMenuByCaption && RunMenuByCaption(Href);
    } catch (...) {
        return true;
    }
}

bool IsForwardedCtrlKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    // Other modifiers may be held as well: Ctrl+Shift+A is forwarded, Ctrl+F1 is not.
    return (Modifiers & Qt::ControlModifier)
           && ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9));
}

bool TfrmWebNavigate::eventFilter(QObject* Watched, QEvent* Event)
{
    // While Ctrl is held, a letter or digit is the main window's shortcut, not the page's: the
    // page lets the shortcut through and hands the key to the main window.
    if (Watched == m_browser && (Event->type() == QEvent::ShortcutOverride || Event->type() == QEvent::KeyPress)) {
        auto* k = static_cast<QKeyEvent*>(Event);
        if (IsForwardedCtrlKey(k->key(), k->modifiers())) {
            if (Event->type() == QEvent::ShortcutOverride) {
                // An override left unaccepted lets Qt look for a matching shortcut; if none takes
                // the key, it comes back as a KeyPress and is forwarded below.
                Event->ignore();
                return true;
            }
            // A page without a parent is its own window, and the key is then dropped and not sent
            // back to itself.
            if (QWidget* main = window(); main && main != this) {
                // sendEvent delivers at once and takes no ownership, so the copy can live on the
                // stack.
                QKeyEvent copy(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
                QCoreApplication::sendEvent(main, &copy);
                ++m_forwardedKeys;
            }
            return true;
        }
    }
    if (Watched == m_browser->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        const QString href = m_browser->anchorAt(static_cast<QMouseEvent*>(Event)->position().toPoint());
        if (href.startsWith(QLatin1String("open:"), Qt::CaseInsensitive)) {
            LinkClicked(href);
            // The release is consumed whatever LinkClicked returned, so the browser does not
            // handle the link a second time.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
