#pragma once
// `TfrmQueryServiceComplexion`: the client service status query in three modes of one form:
// free service left per client (1), a client's sale bills with what they promised and used (2),
// and the service calls made for a client or a sale bill (3). Each mode drills down by opening a
// new form; mode 3 opens the service-call bill.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryServiceComplexion : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryServiceComplexion(int Mode, const QString& Condition, const QString& ClientID, const QString& SaleBillID,
                               QWidget* Parent = nullptr);

    int Mode;
    QString Condition, ClientID, SaleBillID;
    QLabel* lblCondition;
    QComboBox* CB_Condition;

    // The condition text of this form: mode 1 the filter item's (and the client's), else the one handed down.
    QString ConditionText() const;
    QString QueryText() const;
    bool LoadData() override;
    bool FillGrid() override;
    // The hidden key of the current row, trimmed.
    QString CurrentKey() const;
    TfrmQueryServiceComplexion* tbDetailClick();
    TfrmQueryServiceComplexion* tbListClick();
    void tbLogClick();
    void GridOpen();
};

TfrmQueryServiceComplexion* ShowQueryServiceComplexion(int Mode, const QString& Condition, const QString& ClientID,
                                                       const QString& SaleBillID);
// Opens a service-call bill (type 179) by id; says so when the bill form is not available.
void OpenServiceCallBill(int BillID);
