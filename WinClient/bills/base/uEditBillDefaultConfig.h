#pragma once
// `TfrmEditBillDefaultConfig`: the header a new bill of one type begins with on this workstation
// (partner, carrier, store, staff member, department, account), kept in the client settings per
// account set and bill type.
#include "uBaseForm.h"
#include <array>

class QPushButton;
class TPickEdit;

class TfrmEditBillDefaultConfig : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditBillDefaultConfig(QWidget* Parent = nullptr);
    void Load(int BillType);
    // Picks the record of default k (0 .. 5) with the master-data picker.
    void Pick(int k);
    // Leaving edit k: a blank text clears its default.
    void EditLeft(int k);
    // Writes all six keys.
    void Save();
    int BillType = 0;
    std::array<QString, 6> IDs;
    TPickEdit *edtClient, *edtFreight, *edtStock, *edtPerson, *edtBranch, *edtAccount;
    std::array<TPickEdit*, 6> Edits;
    QPushButton *bbSave, *bbCancel;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// True when saved.
bool EditBillDefaults(int BillType);
