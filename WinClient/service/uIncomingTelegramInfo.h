#pragma once
// The call log ("来电管理"): the calls of a period, newest first, and, while the window is open
// and the voice box is usable, the calls coming in (polled every 200 ms), offered in a popup per
// channel (TfrmClueOnMsg) or answered automatically. Without the driver it is a plain call log.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"
#include "uCallerIdMonitor.h"
#include <QMap>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;

class TfrmClueOnMsg : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmClueOnMsg(const QString& Number, const QString& LinkMan, int Channel, const QString& KindText, const QString& ClientName);
    QLabel* lbTelephone;
    QLabel* lbLinkName;
    QLabel* lbClientName;
    QLabel* lbClientType;
    QPushButton* AgreeBt;
    QPushButton* RefuseBt;
    int Channel;
    // The answer: true 接听, false 拒绝.
    std::function<void(int Channel, bool Answer)> Answered;
};

class TfrmIncomingTelegramInfoForm : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { cTime = 1, cNumber, cLinkMan, cLine, cIntend, cClient, cRemark, cPerson, cCount };
    TfrmIncomingTelegramInfoForm(bool VoiceBox);
    ~TfrmIncomingTelegramInfoForm() override;

    bool VoiceBoxEnabled;
    TCallerIdMonitor Monitor;
    QTimer* GetEventTimer;
    QString PeriodStart, PeriodEnd;   // [start, end) of the list
    QMap<int, QPointer<TfrmClueOnMsg>> Popups;

    bool LoadData() override;
    // One tick of the event timer.
    void PollStep();
    // The list for a period given as dates (the end date included).
    bool QueryPeriod(const QDate& Start, const QDate& End);

protected:
    void showEvent(QShowEvent* e) override;
};

// Opens the call log; false when the driver is there but cannot be loaded or started.
TfrmIncomingTelegramInfoForm* ShowIncomingTelegramInfo(int RightModule);
