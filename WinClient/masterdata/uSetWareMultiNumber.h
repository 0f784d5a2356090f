#pragma once
// `TfrmSetWareMultiNumber` ("请设置商品编码"): the extra codes and barcodes under which a ware can
// also be found, edited for the ware editor's hidden code grid.
#include "uBaseEditForm.h"

class QPushButton;
class TStringExGrid;
class TStringExGridCore;

class TfrmSetWareMultiNumber : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmSetWareMultiNumber(QWidget* Parent = nullptr);
    // Copies the hidden grid's codes (columns 1 and 2 from row 1) in, and back when confirmed.
    void LoadFrom(const TStringExGridCore& Hidden);
    void StoreTo(TStringExGridCore& Hidden) const;
    // A barcode typed into column Col that another ware (or another code of a ware) already has;
    // only while configuration item 80 is on. Codes (column 1) are not tested.
    bool IsBarcodeUsed(int Col, const QString& Text) const;
    // The end of a cell's editing: apostrophes go, a used barcode is refused, the last row grows.
    void CellEdited(int Col, int Row);
    void DeleteRow(int Row);
    void ClearAll();

    TStringExGrid* MainGrid;
    QPushButton *btnOk, *btnCancel, *btnDeleteRow, *btnClear;
    QString EditStartText;
};

// The dialog over the ware editor's hidden grid; true when confirmed (the grid then holds the
// edited codes), false with the grid unchanged.
bool EditWareExtraCodes(TStringExGridCore& Hidden);
