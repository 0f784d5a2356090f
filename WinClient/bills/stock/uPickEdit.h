#pragma once
// An edit with a picker button that a double click opens as well (the store and cell boxes of
// the position dialogs).
#include "uExEdit.h"
#include <QMouseEvent>
#include <functional>

class TPickEdit : public TExEdit
{
public:
    TPickEdit(QWidget* Parent, const char* Name, const std::function<void()>& Pick) : TExEdit(Parent), m_pick(Pick)
    {
        setObjectName(QString::fromLatin1(Name));
        Button()->SetVisible(true);
        OnButtonClick = [this](QObject*) { m_pick(); };
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        e->accept();
        m_pick();
    }

private:
    std::function<void()> m_pick;
};
