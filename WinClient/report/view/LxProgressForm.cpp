/*
 * Shows a small window while a report is being prepared and lets the user ask for a stop. Start
 * disables the owner window and runs the dot timer, Step counts pages, and the close event stops
 * the timer and enables the owner again. An adapter at the end puts the form behind TLxProgress,
 * so the window lasts no longer than that object.
 */
#include "LxProgressForm.h"
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TLxProgrForm::TLxProgrForm(QWidget* owner) : QDialog(owner), m_owner(owner)
{
    setWindowTitle(QStringLiteral("Lx Report 报表"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* lay = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("正在准备报表"), this);
    Label2 = new QLabel(QStringLiteral("正在统计"), this);
    Label3 = new QLabel(QStringLiteral("....."), this);
    BitBtn1 = new QPushButton(QStringLiteral("取消"), this);
    lay->addWidget(Label1);
    lay->addWidget(Label2);
    lay->addWidget(Label3);
    lay->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    // Takes the layout's height and a width of at least 260.
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
    m_timer = new QTimer(this);
    m_timer->setInterval(300);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Runs from 1 to 5 and round again: after 5, 5 % 5 + 1 gives 1.
        m_dots = m_dots % 5 + 1;
        Label3->setText(QString(m_dots, '.'));
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TLxProgrForm::cancel);
}

bool TLxProgrForm::Start(TLxReport* report)
{
    // Without a report nothing is shown and the owner stays enabled.
    if (!report)
        return false;
    m_report = report;
    if (m_owner)
        m_owner->setEnabled(false);
    m_timer->start();
    show();
    return false;
}

void TLxProgrForm::Step()
{
    ++m_pages;
    Label2->setText(QStringLiteral("已处理%1页").arg(m_pages));
    // Paints at once; update() would wait for the event loop, which may not run during
    // preparation.
    Label2->repaint();
}

void TLxProgrForm::cancel()
{
    // Only raises a flag, so preparation ends when the report's own code acts on it.
    if (m_report)
        m_report->CancelPrepare = true;
    close();
}

void TLxProgrForm::enableOwner()
{
    if (m_owner)
        m_owner->setEnabled(true);
}

void TLxProgrForm::closeEvent(QCloseEvent* e)
{
    m_timer->stop();
    enableOwner();
    QDialog::closeEvent(e);
}

namespace {
class TLxProgressWindow : public TLxProgress
{
public:
    TLxProgressWindow() : m_form(QApplication::activeWindow()) {}
    // Closed explicitly because the owner is enabled in closeEvent, which the form's destruction
    // alone would not reach.
    ~TLxProgressWindow() override { m_form.close(); }
    void Start(TLxReport* report) override { m_form.Start(report); }
    void Step() override { m_form.Step(); }

private:
    TLxProgrForm m_form;
};
}

std::unique_ptr<TLxProgress> LxNewProgressWindow()
{
    return std::make_unique<TLxProgressWindow>();
}
