#pragma once
// `TfrmQuerySaleInquiryAnalyse` ("销售调拨分析"): per ware and class of the tree, the sales of the
// week and the month around a chosen day and of the year, the last purchase and sale prices, the
// stock, and what one transfer type moved out of the store in the week and the month; one class
// level at a time or every ware in a list. `TfrmFilterWeekSaleSelect` ("请进行选择") asks for the
// day, the store and the transfer type.
#include "uBaseQueryForm.h"
#include "uSalesBreakdownRules.h"
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmFilterWeekSaleSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterWeekSaleSelect(QWidget* Parent = nullptr);
    QDateEdit* DateEdit;
    QLineEdit* KtypeEdit;
    QComboBox* ComboBox1;
    QPushButton *btnOk, *btnExit;
    QString StoreID;   // the store last picked

    void PickStore();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Shows the dialog; on "确定" the day ("YYYY-MM-DD"), the store ("00000" when left blank) and
// the transfer type (136 or 137). False after "退出".
bool SelectWeekSaleCondition(QString& Date, QString& StoreID, int& BillType);

class TfrmQuerySaleInquiryAnalyse : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQuerySaleInquiryAnalyse();

    QString Date, StoreID = QStringLiteral("00000");
    int BillType = 136;
    breakdown::Days Week, Month;
    bool ListMode = false;
    QLabel *lab_vt, *lab_ck;

    void InitGrid() override;
    bool LoadData() override;
    void ApplyFilter() override;
    bool FillGrid() override;
    void TreeDown() override;
    void TreeUp() override;
    // Shows the level of the node: the filter, the rows, the masks.
    void ShowLevel(const QString& Node);
    // The header and the week and month of the chosen day; false when the store has no name.
    bool ApplyCondition();
    void tbQueryClick();
    void tbListClick();

protected:
    bool event(QEvent* e) override;

private:
    void reload();
};

void ShowQuerySaleInquiryAnalyse(int Module, const QString& FilterValue);
