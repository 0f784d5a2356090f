#pragma once
// `TfrmEditCustomerPriceModify`: the opening figures of one record. Mode 'P' ("期初库存商品录入"):
// a ware's opening quantity, reference quantity, cost price and amount in one store, with its
// serial numbers and the quantity typed in other units; mode 'B' ("期初应收应付录入"): a partner's
// opening receivable, payable and both advances. `ShowCustomerPriceModify` shows it modally.
#include "uBaseForm.h"
#include "uOpeningStockRules.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TExEdit;

class TfrmEditCustomerPriceModify : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditCustomerPriceModify(QChar Mode);
    QChar Mode;
    QString WareID, StoreID, SerialList;
    bool StrictSerial = false;
    // Mode 'B' for a caller that nets each pair to one side after the box: both sides may be typed.
    bool BothSidesNetted = false;
    QFrame *WareInfo_Panel, *RPInfo_Panel;
    QGroupBox *GroupBox1, *GroupBox2;
    QLabel *Label3, *Label6, *Label4, *Label5, *Label7, *Label8, *Label9, *Label10;
    TExEdit *Edit3, *Edit6, *Edit4, *Edit5, *Edit7, *Edit8, *Edit9, *Edit10;
    QPushButton *Ok_Button, *Cancel_Button, *bbUnitGrid;

    // Mode 'P': V1 quantity, V2 reference quantity, V3 price, V4 amount; mode 'B': V1 receivable,
    // V2 payable, V4 advance received, V5 advance paid.
    void Load(double V1, double V2, double V3, double V4, double V5);
    // The recalculations on leaving an edit.
    void Edit3Exit();
    void Edit5Exit();
    // The serial-number entry: the quantity becomes the count of the numbers.
    void EditSerials();
    // The quantity typed in the ware's units, turned into base units and a base price.
    void bbUnitGridClick();
    // The confirmation's checks; false (told) keeps the box open.
    bool CheckInput();
    // The values as confirmed, in the order of Load.
    void Values(double& V1, double& V2, double& V3, double& V4, double& V5) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    openingstock::TStockBoxTexts texts() const;
    void show(const openingstock::TStockBoxTexts& t);
};

// `BothSidesNetted`: see the box's member of that name.
bool ShowCustomerPriceModify(QChar Mode, const QString& WareID, const QString& StoreID, double& V1, double& V2, double& V3,
                             double& V4, double& V5, bool StrictSerial, QString& SerialList, void*& SizeColor,
                             bool BothSidesNetted = false);
