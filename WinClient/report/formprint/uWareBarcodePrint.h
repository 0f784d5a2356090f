#pragma once
// Ware barcode labels: the query form that lists wares with their colours, sizes and barcodes,
// asks how many labels each marked row needs and prints them through its label menu.
#include "uBaseQueryForm.h"
#include <memory>

class TfrmBasicWareBarcodePrint : public TfrmBaseQueryForm
{
public:
    explicit TfrmBasicWareBarcodePrint(QWidget* Parent = nullptr);
    ~TfrmBasicWareBarcodePrint() override;
    enum { cCode = 1, cName, cStandard, cType, cArea, cCosting, cBarMode, cPrice1, cPrice2, cPrice3, cRetail, cColor, cSize,
           cBarcode, cCount };

    TPrintPopupMenu* pmBarCode = nullptr;
    TTBSubmenuItem* tbBarCode = nullptr;   // prints at once; its arrow drops the label menu
    QString WareFilter;   // the ware or class picked

    bool CanShow() override;
    bool LoadData() override;
    // The label menu's veto: the number of labels, then the label records of the marked rows.
    bool pmBarCodeBeforePrint(TPrintPopupMenu* Menu);
    // The label records for the marked rows, each `copies` times (the current row when none is marked).
    std::unique_ptr<TClientDataSet> LabelDataSet(int copies);

private:
    bool pickWare();
    std::unique_ptr<TClientDataSet> m_labels;   // lives until the next print
};

// The entry: the form for module 308 (right 308, operation 1 is the menu's), shown when a ware
// was picked.
void ShowWareBarcodePrint(int Module, const QString& FilterValue);
