#pragma once
// The forms of one kind open in the main window's workspace, oldest first: the form tests open
// a window from the menu beside another of its kind and then tell them apart.
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace salestest {

template <class F>
QList<F*> mdiForms(const QWidget* main)
{
    QList<F*> out;
    for (QMdiSubWindow* w : main->findChild<QMdiArea*>()->subWindowList())
        if (auto* f = qobject_cast<F*>(w->widget()))
            out << f;
    return out;
}

template <class F>
F* newestMdiForm(const QWidget* main)
{
    const QList<F*> all = mdiForms<F>(main);
    return all.isEmpty() ? nullptr : all.last();
}

} // namespace salestest
