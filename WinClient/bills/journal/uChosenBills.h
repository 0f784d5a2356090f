#pragma once
// The two views over bills the lists mark: the sales statistics of the chosen bills
// (`TfrmQueryAppointBillStat`, one line per ware and store) and the bill detail comparison
// (`TfrmEditBillWareContrast`, the quantities of two bills side by side per ware, colour and size).
#include "uBaseForm.h"
#include "uBaseQueryForm.h"

class QComboBox;
class QPushButton;

class TfrmQueryAppointBillStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryAppointBillStat();
    QString Kind, BillIDs;
    TStringExGrid* NumberListGrid;
    QComboBox* cbx_NumberList;
    bool LoadData() override;
    // The chosen bills' numbers into the number list (none for a blank id list).
    void LoadNumbers();
};

// Opens the statistics over the chosen bills (kind "D" drafts, "C" posted bills; ids joined by ",").
TfrmQueryAppointBillStat* ShowChosenBillStat(int Module, const QString& Text, const QString& Kind, const QString& BillIDs);

class TfrmEditBillWareContrast : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmEditBillWareContrast();
    TStringExGrid* MainGrid;
    QPushButton* bbExit;
    // Asks the server for the lines and fills the grid; lines with a difference are red.
    bool Load(QChar Kind1, QChar Kind2, int BillID1, int BillType1, int BillID2, int BillType2);
};

// Shows the comparison of two bills modally (a missing second bill: id 0, type 0).
void ShowBillWareContrast(QChar Kind1, QChar Kind2, int BillID1, int BillType1, int BillID2, int BillType2);
