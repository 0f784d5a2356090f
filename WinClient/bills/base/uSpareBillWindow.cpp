#include "uSpareBillWindow.h"
#include "uBaseBillForm.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSessionEpoch.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uStringExGrid.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace sparebill {

namespace {

// Long enough for the window just opened to be painted first; short beside any user's next
// double-click.
constexpr int kIdleMs = 50;

struct TKept
{
    QPointer<TfrmBaseBillForm> Form;
    QPointer<QWidget> Host;   // the main window it was built for
    QString Stamp;
    QRect GridPlace;          // the grid as built, before any layout
};

QHash<QString, TKept>& kept()
{
    static QHash<QString, TKept> k;
    return k;
}

// The spares to be built, by the main window they are for.
QHash<QString, QPointer<QWidget>>& onTheirWay()
{
    static QHash<QString, QPointer<QWidget>> s;
    return s;
}

double g_lastBuildMs = 0;
int g_taken = 0;

QString keyOf(const QMetaObject& Form, int BillType)
{
    return QString::fromLatin1(Form.className()) + QLatin1Char('/') + QString::number(BillType);
}

// What a new window reads when it is built: the session (every login, reconnect and written
// setting moves its epoch), who works in it, the system options and the local look. A spare
// built under other values would not show what a new window shows.
QString stamp()
{
    QString shop;
    GetShopID(shop);
    return QString::number(SessionCacheEpoch()) + QChar(1) + GetOperatorID() + QChar(1) + GetCompanyID() + QChar(1) + shop
           + QChar(1) + LoginDBName + QChar(1) + SerialNoWord + QChar(1) + QString::number(BrandMode) + QChar(1)
           + ReadClientIni(QStringLiteral("ToolShowMode"), QStringLiteral("0"), QStringLiteral("ClientConfig")) + QChar(1)
           + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(SysConfigCache), int(sizeof SysConfigCache)).toHex());
}

// A new window asks the server for its date and time with option 98, and opens the scale with
// the local option: neither may happen for a window nobody opened.
bool buildable()
{
    return DataModule1 && !GetSysConfig(98)
           && ReadClientIni(QStringLiteral("OpenElectronicScale"), QStringLiteral("False"), QStringLiteral("ClientConfig"))
                  != QLatin1String("True");
}

void drop(const QString& Key)
{
    const TKept k = kept().take(Key);
    if (k.Form) {
        k.Form->setAttribute(Qt::WA_DeleteOnClose, false);
        delete k.Form.data();
    }
}

void dropFor(const QWidget* Host)
{
    const QStringList keys = kept().keys();
    for (const QString& k : keys)
        if (kept().value(k).Host == Host || !kept().value(k).Host)
            drop(k);
}

// Frees the spares of a main window once it is closed (hidden for good, not minimised), and
// when it goes.
class THostWatch : public QObject
{
public:
    explicit THostWatch(QWidget* Host) : QObject(Host), m_host(Host)
    {
        setObjectName(QStringLiteral("spareBillWindowWatch"));
        Host->installEventFilter(this);
    }
    ~THostWatch() override { dropFor(m_host); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_host && e->type() == QEvent::Close)
            QTimer::singleShot(0, this, [this] {
                if (!m_host->isVisible())
                    dropFor(m_host);
            });
        return false;
    }

private:
    QWidget* m_host;
};

void watch(QWidget* Host)
{
    if (!Host->findChild<QObject*>(QStringLiteral("spareBillWindowWatch"), Qt::FindDirectChildrenOnly))
        new THostWatch(Host);
}

// The window is built, every widget polished by the style and laid out at the size of the
// window it follows (the size hints worked out and kept), so the first show and paint have that
// much less to do. The grid alone is put back as it was built: a new window's grid fits its
// columns to the size the grid has when the bill is loaded, before any layout, and the load
// must find the same here. The spare stays a window of its own that was never shown, as a new
// window is until the open puts it into the MDI area: it is in no window list or tab, and
// nothing of the main window (its focus, its layout) reaches it.
TfrmBaseBillForm* build(const QSize& Size, const TBuild& Build, QRect& GridPlace)
{
    TfrmBaseBillForm* f = Build();
    if (!f)
        return nullptr;
    const QRect place = f->geometry();
    GridPlace = f->MainGrid->geometry();
    f->resize(Size.isValid() ? Size : place.size());
    f->ensurePolished();
    for (QLayout* l : QList<QLayout*>{f->layout()} + f->findChildren<QLayout*>())
        if (l)
            l->activate();
    f->MainGrid->setGeometry(GridPlace);
    f->setGeometry(place);
    return f;
}

} // namespace

TfrmBaseBillForm* Take(const QMetaObject& Form, int BillType)
{
    const QString key = keyOf(Form, BillType);
    const auto it = kept().constFind(key);
    if (it == kept().constEnd())
        return nullptr;
    // A new window's grid fits its columns to the size the grid has when the bill is loaded,
    // before any layout: a spare whose grid was laid out meanwhile would show other widths.
    if (!it->Form || !it->Host || !it->Host->isVisible() || it->Stamp != stamp() || it->Form->isVisible()
        || it->Form->MainGrid->geometry() != it->GridPlace) {
        drop(key);
        return nullptr;
    }
    TfrmBaseBillForm* f = it->Form;
    kept().remove(key);
    ++g_taken;
    return f;
}

void PrepareNext(TfrmBaseBillForm* Opened, int BillType, TBuild Build)
{
    if (!Opened || !qobject_cast<QMdiSubWindow*>(Opened->parentWidget()) || !buildable())
        return;
    QWidget* host = Opened->window();
    const QString key = keyOf(*Opened->metaObject(), BillType);
    if (kept().contains(key) || onTheirWay().value(key))
        return;
    onTheirWay().insert(key, host);
    watch(host);
    const QPointer<TfrmBaseBillForm> opened(Opened);
    QTimer::singleShot(kIdleMs, host, [host, key, opened, Build = std::move(Build)] {
        if (onTheirWay().take(key) != host || kept().contains(key) || !host->isVisible() || !buildable())
            return;
        QElapsedTimer t;
        t.start();
        QRect gridPlace;
        TfrmBaseBillForm* f = build(opened ? opened->size() : QSize(), Build, gridPlace);
        g_lastBuildMs = double(t.nsecsElapsed()) / 1e6;
        if (f)
            kept().insert(key, {f, host, stamp(), gridPlace});
    });
}

bool HasSpare(const QMetaObject& Form, int BillType) { return PeekSpare(Form, BillType) != nullptr; }

TfrmBaseBillForm* PeekSpare(const QMetaObject& Form, int BillType)
{
    const auto it = kept().constFind(keyOf(Form, BillType));
    return it == kept().constEnd() ? nullptr : it->Form.data();
}

double LastBuildMs() { return g_lastBuildMs; }
int TakenCount() { return g_taken; }

void DropAll()
{
    onTheirWay().clear();
    const QStringList keys = kept().keys();
    for (const QString& k : keys)
        drop(k);
}

} // namespace sparebill
