#pragma once
// `TfrmQueryWareCustomerPrice` ("商品价格折扣跟踪"): per trading partner, ware and unit the last
// purchase and sale quantity, price, discount and date; entries added from the posted bills,
// edited through the opening-stock input dialog in mode 'C', marked, deleted by rows, ware or
// client, and imported from a workbook (every row tried, the refused ones listed).
#include "uBaseQueryForm.h"
#include <functional>

class QMenu;

// `InputIniStockWare` of the production and opening-balance bills (mode, var unit id, var values
// 1-4); set by that subsystem. Empty: editing an entry says it is not available.
extern std::function<bool(QChar Mode, QString& UnitID, double& Value1, double& Value2, double& Value3, double& Value4)>
    InputIniStockWareProc;

class TfrmQueryWareCustomerPrice : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareCustomerPrice();
    enum {
        cClientCode = 1, cClientName, cWareCode, cWareName, cUnit, cStandard, cType, cBuyQty, cSellQty, cBuyPrice, cSellPrice,
        cBuyDiscount, cSellDiscount, cBuyDate, cSellDate, cMark, cColumns
    };
    int Module = 522;
    QString WareID, ClientID, UnitID;
    QMenu* DeleteMenu;

    bool LoadData() override;
    bool FillGrid() override;
    int FillFrom(int FirstRow);   // fills from QueryDataSet; the next free row
    void ApplyButtonRights();
    QString Link(int Col, int Row) const;
    bool HasNumber(int Row) const;

    // "修改": true when the entry was stored.
    bool EditRow();
    void ToggleMark();
    void ClearMarks();
    void AddEntries();
    // One deletion through the server; false stops a loop.
    bool DeleteRow(int Row);
    void DeleteSelected();
    void DeleteBy(QChar Kind);
    void Renumber();
    // The import; the refused rows' texts.
    QStringList ImportTracking(const QString& FileName, QString& Error, int& Stored);
    void ImportClick();

protected:
    int numberedRows() const;
};

TfrmQueryWareCustomerPrice* ShowWareCustomerPrice(int Module, const QString& WareID, const QString& ClientID);
