#pragma once
// TMDITabs: one tab per MDI child of the owner's MDI area, in the order the children were
// created; the active child's tab is selected; a click brings a window to the front and a
// double-click closes it. Dialog-style and frameless children get no tab; tool-window children
// (the navigation page) keep theirs for good.
#include <QPointer>
#include <QTabBar>

class QMdiArea;
class QMdiSubWindow;

class TMDITabs : public QTabBar
{
    Q_OBJECT
public:
    // Fails (std::invalid_argument "FormStyle 必须为 fsMDIForm") without an MDI area.
    TMDITabs(QWidget* Parent, QMdiArea* Area);

    // Re-reads the captions (the MDI client's menu refresh).
    void RefreshCaptions();
    QMdiSubWindow* SubWindowAt(int Index) const;
    int IndexOf(QMdiSubWindow* Window) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void addChild(QMdiSubWindow* w);
    void removeChild(QMdiSubWindow* w);
    void selectActive();
    void onCurrentChanged(int Index);
    QMdiArea* m_area;
    bool m_updating = false;
    bool m_tracking = true;
};
