#pragma once
// The progress thread of the upgrade and automatic backup windows: it moves a progress bar
// towards ten steps below its maximum, one step every 30 ms, while a long server call blocks the
// window. It never touches the form itself: each step is posted to the form and applied by the
// GUI thread when it is free. Pausing is a flag checked before each step; the owner ends the
// thread and waits for it before the form goes.
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

class QProgressBar;
class QWidget;

class TProgressThread : public QThread
{
public:
    // Bar: the bar it moves; Form, when set, is repainted with each step.
    TProgressThread(QProgressBar* Bar, QWidget* RepaintForm = nullptr);
    ~TProgressThread() override;
    // Starts the animation, or continues it after Suspend.
    void Resume();
    void Suspend();
    // Ends the loop and waits for it.
    void Terminate();
    bool Paused() const;

protected:
    void run() override;

private:
    QPointer<QProgressBar> m_bar;
    QPointer<QWidget> m_form;
    mutable QMutex m_lock;
    QWaitCondition m_wake;
    bool m_paused = true;
    bool m_stop = false;
};
