#pragma once
// `TfrmEditPayReceiveUpperSetup` ("应收应付上限设置"): one partner's receivable and payable limits
// in a company (0 = no limit), loaded from the server, with the choice to give every partner of
// the caller's list the same limits.
#include "uBaseForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TExEdit;

class TfrmEditPayReceiveUpperSetup : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditPayReceiveUpperSetup(QWidget* Parent = nullptr);
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    TExEdit *Edit1, *Edit2;
    QPushButton *BitBtn1, *BitBtn2;
    QCheckBox* CheckBox1;
    QString CompanyID, ClientID;
    bool Confirmed = false;
    // The partner's name and its limits of the company (a partner without limits keeps its name).
    void LoadPartnerLimits(const QString& Client);
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// True when confirmed with "确定": the two limits read leniently and the apply-to-all choice.
bool ShowPayReceiveUpperSetup(const QString& ClientID, double& ReceiveLimit, double& PayableLimit, bool& ApplyToAll,
                              const QString& CompanyID);
