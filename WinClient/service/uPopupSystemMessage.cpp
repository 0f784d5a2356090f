/*
 * Pops up one unread message for a person and marks it read when the window closes.
 * HasPopupMessage asks the server whether there is one, ShowPopupSystemMessage then builds the
 * window, and LoadMessage repeats the call and copies the row into the fields. Showing the window
 * starts the closing timer. m_indexId ties loading to closing: it is set once a row has been read,
 * and closeEvent writes the read mark for that number.
 */
#include "uPopupSystemMessage.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uServiceCalls.h"
#include "uSysIdentity.h"
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// Labels decide what appears: labels "A", "", "B" with texts "1", "2", "3" give the lines "A: 1"
// and "B: 3". A label without a matching text gets an empty one.
QString PopupMessageText(const QStringList& Labels, const QStringList& Texts)
{
    QString out;
    for (int n = 0; n < Labels.size(); ++n)
        if (!Labels[n].isEmpty())
            out += Labels[n] + QStringLiteral(": ") + Texts.value(n) + QStringLiteral("\r\n");
    return out;
}

TfrmPopupSystemMessage::TfrmPopupSystemMessage(const QString& PersonID, QWidget* Parent)
    : TfrmBaseForm(Parent), m_personId(PersonID)
{
    setWindowTitle(QStringLiteral("弹出系统消息"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    // The window frees itself on closing, by timer or by button, so a kept pointer goes stale
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    edtSoPersonName = new QLineEdit(this);
    edtSoPersonName->setReadOnly(true);
    edtSendDateTime = new QLineEdit(this);
    edtSendDateTime->setReadOnly(true);
    mMsgContent = new QPlainTextEdit(this);
    mMsgContent->setReadOnly(true);
    bbShowBill = new QPushButton(QStringLiteral("查看单据"), this);
    bbExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    bbShowBill->hide();
    grid->addWidget(new QLabel(QStringLiteral("发送人"), this), 0, 0);
    grid->addWidget(edtSoPersonName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("发送时间"), this), 1, 0);
    grid->addWidget(edtSendDateTime, 1, 1);
    grid->addWidget(mMsgContent, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbShowBill);
    buttons->addWidget(bbExit);
    grid->addLayout(buttons, 3, 0, 1, 2);
    resize(300, 220);
    TimerClose = new QTimer(this);
    TimerClose->setInterval(10000);
    TimerClose->setSingleShot(true);
    QueryDataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    QueryDataSet->ProviderName = QStringLiteral("QueryProvider");
    // The timer and the exit button both go through close, which leaves closeEvent as the one
    // place that writes the read mark.
    connect(TimerClose, &QTimer::timeout, this, &QWidget::close);
    connect(bbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(bbShowBill, &QPushButton::clicked, this, [this] { bbShowBillClick(); });
    // The work area's bottom-right corner, 5 pixels in.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is one less than left plus width, hence the + 1. On a work area 1920 wide
        // starting at 0, a 300 wide window lands at 1919 + 1 - 300 - 5 = 1615. The size must be
        // set before this.
        move(area.right() + 1 - width() - 5, area.bottom() + 1 - height() - 5);
    }
}

bool TfrmPopupSystemMessage::LoadMessage()
{
    if (!DataModule1)
        return false;
    QVariant result = -1;
    // A negative result means there is no message to show, the same reading as in HasPopupMessage.
    if (!DataModule1->TryCall(disp::QueryPopupMessage, GetOperatorID(), GetCompanyID(), m_personId, Var(result))
        || result.toInt() < 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet) || QueryDataSet->RecordCount() == 0)
        return false;
    // From here on closing marks the message read; after a load that failed earlier the number is
    // still 0 and closing writes nothing.
    m_indexId = QueryDataSet->FieldByName(QStringLiteral("IndexID"))->AsInteger();
    m_billId = QueryDataSet->FieldByName(QStringLiteral("BillID"))->AsInteger();
    m_billType = QueryDataSet->FieldByName(QStringLiteral("BillType"))->AsInteger();
    edtSoPersonName->setText(QueryDataSet->FieldByName(QStringLiteral("SoPersonName"))->AsString());
    edtSendDateTime->setText(QueryDataSet->FieldByName(QStringLiteral("SendDate"))->AsString());
    QStringList labels, texts;
    // The fields count from 1 and the lists from 0, so Label_2 is labels.value(1) in the test
    // below.
    for (int n = 1; n <= 5; ++n) {
        labels << QueryDataSet->FieldByName(QStringLiteral("Label_%1").arg(n))->AsString();
        texts << QueryDataSet->FieldByName(QStringLiteral("TEXT_%1").arg(n))->AsString();
    }
    mMsgContent->setPlainText(PopupMessageText(labels, texts));
    bbShowBill->setVisible(m_billId > 0);
    if (labels.value(1) == QStringLiteral("门店"))
        bbShowBill->setText(QStringLiteral("审核"));
    // The dataset can be closed because the members and edits hold all that later steps need.
    QueryDataSet->Close();
    return true;
}

void TfrmPopupSystemMessage::bbShowBillClick()
{
    // The button's current text goes along, so the entry receives 审核 or 查看单据 as LoadMessage left
    // it.
    RunEntryProc(QStringLiteral("OpenBillView"), {m_billType, m_billId}, bbShowBill->text());
}

void TfrmPopupSystemMessage::showEvent(QShowEvent* e)
{
    TfrmBaseForm::showEvent(e);
    // The ten seconds run from the moment of showing, and showing the window again starts them
    // anew.
    TimerClose->start();
}

void TfrmPopupSystemMessage::closeEvent(QCloseEvent* e)
{
    TimerClose->stop();
    // The read mark; a failure leaves the message for the next tick.
    if (m_indexId > 0 && DataModule1)
        services::ExecSQLOnly(QStringLiteral("UPDATE AAAACGE Set IsRead=1 Where ToPersonID=") + services::Lit(m_personId)
                              + QStringLiteral(" And IndexID=") + QString::number(m_indexId));
    // Cleared so that a second close event does not write the mark again; IndexID() returns 0 from
    // then on.
    m_indexId = 0;
    TfrmBaseForm::closeEvent(e);
}

bool HasPopupMessage(const QString& PersonID)
{
    // Without a live connection the answer is False at once, and no call is made that could try to
    // connect.
    if (!DataModule1 || !DataModule1->ComConnect || !DataModule1->ComConnect->Connected())
        return false;
    QVariant result = -1;
    return DataModule1->TryCall(disp::QueryPopupMessage, GetOperatorID(), GetCompanyID(), PersonID, Var(result))
        && result.toInt() >= 0;
}

TfrmPopupSystemMessage* ShowPopupSystemMessage(const QString& PersonID)
{
    if (!HasPopupMessage(PersonID))
        return nullptr;
    auto* f = new TfrmPopupSystemMessage(PersonID);
    // Loaded before showing, so the text and the bill button are settled when the window appears.
    f->LoadMessage();
    f->show();
    return f;
}
