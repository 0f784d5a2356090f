#pragma once
// The cashier receipt statistics: `TfrmQueryPersonnelReceiveCashStat` shows what each cashier took
// in over a period, one column per receiving account the server reports and the count
// ("零售收款统计表" retail records 'R' with their settlement filter, "销售收款统计表" sale bills 'S',
// "汽修收款统计表" car repair 'X'); `TfrmQueryDetailGathering` lists the bills behind one cashier's
// receipts. An operator without right 456 sees only their own receipts (the server holds to it).
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryPersonnelReceiveCashStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryPersonnelReceiveCashStat();
    QChar Mode = QLatin1Char('S');
    QString StartDate, EndDate, CashierFilter;
    int Settlement = 0;
    QStringList ValueFields;
    QLabel *lblBillType, *Date_Label, *lblDate;
    QComboBox* cbxBillType;

    bool LoadData() override;
    bool FillGrid() override;
    void Reload();
    void tbDetailClick();
    void tbDateClick();

protected:
    bool event(QEvent* e) override;
};

class TfrmQueryDetailGathering : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryDetailGathering();
    enum { cNo = 0, cType, cDate, cNumber, cTotal, cSum, cCash, cDeposit, cPrefer, cCard, cCardNo, cClient, cShroff, cAuditing, cStock,
           cSummary, cColumns };
    QChar Mode = QLatin1Char('S');
    QString CashierID, StartDate, EndDate;
    int Settlement = 0;
    QLabel *EName_Label;

    bool LoadData() override;
    bool FillGrid() override;
    void OpenBillOfRow();

protected:
    bool event(QEvent* e) override;
};

void ShowQueryPersonnelReceiveCashStat(int Module, QChar Mode, const QString& FilterValue);
void ShowQueryDetailGathering(int Module, QChar Mode, int Settlement, const QString& CashierID, const QString& StartDate,
                              const QString& EndDate);
