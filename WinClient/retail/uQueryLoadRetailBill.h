#pragma once
// The picker of the till's stored retail bills ("零售提单"): the operator's hung-up bills (mode
// "G", which may delete them) or the stored retail bills of every operator over a date range
// (mode "D"), of a sale or return type; the chosen bill's id goes back to the till.
#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class TStringExGrid;

class TfrmQueryLoadRetailBill : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmQueryLoadRetailBill(QWidget* Parent = nullptr);

    void FillList();
    bool DeleteListedBill(int BillID);
    // The id in the linked column of the current row; 0 when it is blank.
    int CurrentBillID() const;

    TStringExGrid* MainGrid = nullptr;
    QComboBox* cbxBillType = nullptr;
    QLabel *lblBillType = nullptr, *lblCaption = nullptr;
    QAction *tbSelect = nullptr, *tbDel = nullptr, *tbExit = nullptr;
    QString ListMode = QStringLiteral("G");
    int ListBillType = 117;
    QString ListDateFrom, ListDateTo;
    bool Chosen = false;

private:
    void choose();
    void deleteCurrent();
    void updateDelete();
};

// Shows the picker (mode "G" or "D") for a bill type: the chosen id, 0 when none was chosen.
int LoadRetailDraft(const QString& Mode, int BillType);
