/*
 * Animates a progress bar from a worker loop that posts each step to the GUI thread. The pause and
 * stop flags share one mutex, and a wait condition wakes the loop when either changes.
 */
#include "uProgressThread.h"
#include <QMetaObject>
#include <QProgressBar>
#include <QWidget>

TProgressThread::TProgressThread(QProgressBar* Bar, QWidget* RepaintForm) : m_bar(Bar), m_form(RepaintForm) {}

TProgressThread::~TProgressThread()
{
    Terminate();
}

void TProgressThread::Resume()
{
    {
        QMutexLocker l(&m_lock);
        m_paused = false;
        m_wake.wakeAll();
    }
    // A loop that has ended is not started again, since m_stop is never reset; a new run needs a
    // new object.
    if (!isRunning() && !isFinished())
        start(QThread::NormalPriority);
}

void TProgressThread::Suspend()
{
    QMutexLocker l(&m_lock);
    m_paused = true;
}

bool TProgressThread::Paused() const
{
    QMutexLocker l(&m_lock);
    return m_paused;
}

void TProgressThread::Terminate()
{
    {
        QMutexLocker l(&m_lock);
        m_stop = true;
        m_wake.wakeAll();
    }
    wait();
}

void TProgressThread::run()
{
    QProgressBar* bar = m_bar.data();
    if (!bar)
        return;
    QMetaObject::invokeMethod(bar, [bar] {
        bar->setValue(bar->minimum());
        bar->setVisible(true);
    }, Qt::QueuedConnection);
    for (;;) {
        {
            QMutexLocker l(&m_lock);
            // Testing m_stop as well lets Terminate end a paused thread, which would otherwise
            // sleep on while wait blocks.
            while (m_paused && !m_stop)
                m_wake.wait(&m_lock);
            if (m_stop)
                return;
        }
        // The bar lives on the GUI thread: the step is applied there, and only while it exists.
        QPointer<QWidget> form = m_form;
        QMetaObject::invokeMethod(bar, [bar, form] {
            if (form)
                form->repaint();
            if (bar->value() < bar->maximum() - 10)
                bar->setValue(bar->value() + 1);
        }, Qt::QueuedConnection);
        msleep(30);
    }
}
