#pragma once
// `TfrmQuerySingleWareAnaly` ("单品分析"): one ware's sales over a fiscal year, month by month:
// quantity, amount, profit and margin, its shares of its class and of every ware, and each
// month's share of the year. The server gives the quantity, amount and cost of the ware, its
// class and every ware per period; the form works out every share.
#include "uBaseQueryForm.h"
#include "uSingleWareAnalyRules.h"

class QComboBox;
class QLabel;

class TfrmQuerySingleWareAnaly : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQuerySingleWareAnaly();

    QString WareID, CompanyID;
    QLabel *lblFiscalYear, *lab_sp;
    QComboBox* cbxFiscalYear;

    void InitGrid() override;
    // False when the picker was cancelled or the ware's name could not be looked up.
    bool ChooseWare();
    bool ShowWareName();
    void Compute();

protected:
    bool event(QEvent* e) override;

private:
    singleware::Year load(const QString& id);
};

void ShowQuerySingleWareAnaly(int Module, const QString& WareID, const QString& CompanyID);
