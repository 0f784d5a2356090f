/*
 * Keeps a tab bar and the sub-windows of an MDI area in step, in both directions. The window
 * pointer stored as tab data is the link between a tab and its window. New windows arrive through
 * the event filter, which queues a scan that calls addChild, and they leave through their
 * destroyed signal. Activation in the area selects a tab, and a tab change by the user activates a
 * window. m_updating and m_tracking keep one direction from setting off the other.
 */
#include "MdiTabs.h"
#include <QChildEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <stdexcept>

Q_DECLARE_METATYPE(QMdiSubWindow*)

TMDITabs::TMDITabs(QWidget* Parent, QMdiArea* Area) : QTabBar(Parent), m_area(Area)
{
    if (!Area)
        throw std::invalid_argument("FormStyle 必须为 fsMDIForm");
    setObjectName(QStringLiteral("tabModule"));
    setExpanding(false);
    setDocumentMode(true);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setFixedHeight(22);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { selectActive(); });
    connect(this, &QTabBar::currentChanged, this, &TMDITabs::onCurrentChanged);
    // QMdiArea parents its sub-windows to the viewport, so the child events that announce a new
    // window arrive there.
    m_area->viewport()->installEventFilter(this);
    m_area->installEventFilter(this);
    // Windows that were in the area before the bar existed send no further child event, so they
    // are picked up here.
    for (QMdiSubWindow* w : m_area->subWindowList(QMdiArea::CreationOrder))
        addChild(w);
}

QMdiSubWindow* TMDITabs::SubWindowAt(int Index) const
{
    // An index out of range, such as -1, gives an invalid variant and so a null pointer;
    // mouseDoubleClickEvent relies on this.
    return tabData(Index).value<QMdiSubWindow*>();
}

int TMDITabs::IndexOf(QMdiSubWindow* Window) const
{
    for (int i = 0; i < count(); ++i)
        if (SubWindowAt(i) == Window)
            return i;
    return -1;
}

static bool getsTab(QMdiSubWindow* w)
{
    const Qt::WindowFlags f = w->windowFlags();
    // A property that was never set reads as false, so a frameless window needs "ToolWindowTab"
    // set to get a tab.
    if (f & Qt::FramelessWindowHint)
        return w->property("ToolWindowTab").toBool();
    if (w->widget() && w->widget()->property("DialogStyle").toBool())
        return false;
    return true;
}

void TMDITabs::addChild(QMdiSubWindow* w)
{
    // Scans pass in windows that already have a tab; this test makes repeated calls harmless.
    if (IndexOf(w) >= 0 || !getsTab(w))
        return;
    // The first tab added becomes current and emits currentChanged before its window pointer is
    // stored; the flag makes onCurrentChanged ignore that.
    m_updating = true;
    m_tracking = false;
    const int i = addTab(w->windowTitle().isEmpty() ? QStringLiteral("...") : w->windowTitle());
    setTabData(i, QVariant::fromValue(w));
    // The tab comes after the window was activated (the area lists a new child only later):
    // an active window's tab is selected now.
    if (m_area->activeSubWindow() == w)
        setCurrentIndex(i);
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, [this, w]() { removeChild(w); });
    m_tracking = true;
    m_updating = false;
}

void TMDITabs::removeChild(QMdiSubWindow* w)
{
    // Called while the window is being destroyed: only its address is used.
    const int i = IndexOf(w);
    if (i < 0 || count() <= 1)
        return;
    // Removing the current tab makes Qt pick a neighbour; the flag keeps that choice from
    // activating a window, and selectActive then follows the area.
    m_updating = true;
    removeTab(i);
    m_updating = false;
    selectActive();
}

void TMDITabs::selectActive()
{
    if (!m_tracking)
        return;
    m_updating = true;
    // With no active window, or one without a tab, the index is -1 and the selection stays as it
    // is.
    const int i = IndexOf(m_area->activeSubWindow());
    if (i >= 0)
        setCurrentIndex(i);
    m_updating = false;
}

void TMDITabs::RefreshCaptions()
{
    for (int i = 0; i < count(); ++i)
        if (QMdiSubWindow* w = SubWindowAt(i))
            setTabText(i, w->windowTitle());
}

void TMDITabs::onCurrentChanged(int Index)
{
    if (m_updating)
        return;
    // setActiveSubWindow reports back through subWindowActivated; selectActive must not answer
    // while the switch is under way.
    m_tracking = false;
    if (QMdiSubWindow* w = SubWindowAt(Index)) {
        if (w->isMinimized())
            w->showNormal();
        m_area->setActiveSubWindow(w);
        w->raise();
    }
    m_tracking = true;
}

bool TMDITabs::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::ChildAdded || Event->type() == QEvent::ChildPolished) {
        // A new sub-window: it is created and then added; wait for the area to list it.
        QMetaObject::invokeMethod(this, [this]() {
            // The whole area is scanned, so one run covers several windows added together.
            for (QMdiSubWindow* w : m_area->subWindowList(QMdiArea::CreationOrder))
                addChild(w);
        }, Qt::QueuedConnection);
    } else if (Event->type() == QEvent::WindowTitleChange) {
        if (auto* w = qobject_cast<QMdiSubWindow*>(Watched)) {
            const int i = IndexOf(w);
            if (i >= 0)
                setTabText(i, w->windowTitle());
        }
    }
    return QTabBar::eventFilter(Watched, Event);
}

void TMDITabs::mouseDoubleClickEvent(QMouseEvent* Event)
{
    const int i = tabAt(Event->pos());
    // Closing only asks the window, which may refuse; the tab is left to the destroyed signal.
    if (QMdiSubWindow* w = SubWindowAt(i))
        if (!w->property("ToolWindowTab").toBool())
            w->close();
    QTabBar::mouseDoubleClickEvent(Event);
}
