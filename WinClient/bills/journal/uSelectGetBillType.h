#pragma once
// `TfrmSelectGetBillType` ("选择单据类型"): the bill type and company of a new draft copied from a
// draft, by category of bill types.
#include "uBaseForm.h"
#include <QStringList>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TClientDataSet;

// Whether a category letter admits a bill type ('A' all, 'G' logistics, 'O', 'M', 'V' none).
bool IsBillTypeOfClass(QChar Category, int BillType);

class TfrmSelectGetBillType : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmSelectGetBillType();
    QComboBox* cbVchCategory;
    QListWidget* lbBillType;
    QLabel* lblCompany;
    QComboBox* cbxCompany;
    QPushButton *btnOk, *btnCancel;
    QStringList CompanyIDs;
    TClientDataSet* dstGetBillType;
    QChar Category = QLatin1Char('A');
    // Fills the companies (preselecting CompanyID) and the types; false when no type is listed.
    bool Load(QChar Category, const QString& CompanyID);
    void FillTypes();
    int ChosenType() const;
    QString ChosenCompany() const;

private:
    QList<QPair<int, QString>> m_types;
};

bool SelectCopyBillType(QChar Category, int& BillType, QString& CompanyID);
