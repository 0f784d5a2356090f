#pragma once
// `TfrmQuerySelBillOverDateReceive`: the sale bills whose receivable is past its due date
// ("销售单超期应收款", mode 'S') or the purchase bills whose payable is ("采购单超期应付款", mode
// 'B'), as of the business date; the user cancels or postpones a bill's warning, restores
// silenced ones through the silenced list, or opens the bill.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;
class TPickEdit;

class TfrmQuerySelBillOverDateReceive : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQuerySelBillOverDateReceive();

    enum { cNo = 0, cNumber, cName, cTotal, cPaid, cDue, cOpen, cColumns };
    enum { lBillID = 1, lBillType = 2 };
    int Module = 451;
    QString Mode = QStringLiteral("S");
    QString ClientID;
    QLabel *Label2, *lblBalanceMode;
    TPickEdit* edtClientInfo;
    QComboBox* cbxBalanceMode;

    // The warning kind of the mode: 5 receivables, 6 payables.
    int WarningKind() const { return Mode == QLatin1String("B") ? 6 : 5; }
    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    void Reload();
    bool CompanyGuard();
    void tbAddClick();    // 恢复报警
    void tbEditClick();   // 查看凭证
    void tbDelClick();    // 取消报警
    void tbCommitClick(); // 延期报警
    void PickClient();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int billOf(int Row) const;
    void silence(int Mode, const QString& Until);
};

void ShowQuerySelBillOverDateReceive(int Module, const QString& Mode, const QString& FilterValue);
