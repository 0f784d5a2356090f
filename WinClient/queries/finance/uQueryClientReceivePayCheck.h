#pragma once
// `TfrmQueryClientReceivePayCheck` ("应收应付查询列表"): the partners of a balance list's rows, flat,
// every partner under a class (or all of them) with its four balances, narrowed to those owing
// something either way or to those owing nothing. It reads the calling list's dataset; a row opens
// the partner's account books.
#include "uBaseQueryForm.h"
#include "ClientDataSet.h"
#include <QPointer>

class QComboBox;
class QLabel;

class TfrmQueryClientReceivePayCheck : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryClientReceivePayCheck();
    int Module = 438;
    QString IDPrefix = QStringLiteral("00000"), CompanyID;
    QPointer<TClientDataSet> Source; // the calling list's dataset, gone when that list closes
    QLabel* Label1;
    QComboBox* cbOption;
    // Writes the partners the option keeps; whether there was one.
    bool Fill();
    void tbDetailClick();
};

void ShowQueryClientReceivePayCheck(int Module, const QString& IDPrefix, TClientDataSet* DataSet, const QString& CompanyID);

// The partner's four account books offered by name (receivable, payable, advance received, advance
// paid); the one chosen opens for the partner in the company. Nothing for an empty id.
void ShowPartnerBookChoice(int Module, const QString& Name, const QString& ClientID, const QString& CompanyID, const QString& Caption);
