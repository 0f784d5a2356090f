/*
 * Shows a small stay-on-top notice whose text can be changed while the caller is busy and no event
 * loop is running.
 */
#include "frmWaitUnit.h"
#include "TbSeam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

TfrmWait::TfrmWait(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("提示"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* lay = new QHBoxLayout(this);
    auto* busy = new QProgressBar(this); // the animation: an endless busy bar
    busy->setObjectName(QStringLiteral("Animate1"));
    busy->setRange(0, 0);
    busy->setMaximumWidth(80);
    busy->setTextVisible(false);
    m_label = new QLabel(QStringLiteral("请等待....."), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(busy);
    lay->addWidget(m_label, 1);
    resize(334, 49);
}

void TfrmWait::Show(const QString& text)
{
    m_label->setText(text);
    show();
    // show() merely schedules painting, so this draws the text before the caller starts blocking
    // work.
    repaint();
}

void TfrmWait::UpdateMsg(const QString& text)
{
    m_label->setText(text);
    if (isVisible())
        repaint();
    // Runs for a hidden window too, so a waiting loop can rely on UpdateMsg to let messages
    // through.
    tb::letMessagesThrough();
}

QString TfrmWait::text() const { return m_label->text(); }
