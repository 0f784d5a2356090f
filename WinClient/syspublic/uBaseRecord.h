#pragma once
// One chosen master-data record as the picker and the ware look-up hand it over, and the array of
// them. Texts read from the server are cut to the width of their field (SetText).
#include <QString>
#include <vector>

struct TBaseRecord
{
    QString Barcode;        // 30
    QString CodeName;       // 30
    QString LongName;       // 100
    QString SelfID;         // 25
    QString Standard;       // 120
    QString WareType;       // 120
    QString BrandName;      // 60
    QString ProducingArea;  // 80
    QString UnitID;         // 25
    QString UnitName;       // 50
    double UnitRate = 0;
    int UnitRowNumber = 0;
    int IndexID = 0;
    int BillType = 0;
    int CostingMode = 0;
    double IntoPrice = 0;
    double StandardPrice = 0;
    int ApplyPriceMode = 0;
    double PriceRetail = 0;
    double PrepPrice1 = 0, PrepPrice2 = 0, PrepPrice3 = 0, PrepPrice4 = 0, PrepPrice5 = 0, PrepPrice6 = 0;
    double ShopPrice = 0;
    double AllotPrice = 0;
    double BuyDiscount = 0;
    double SaleDiscount = 0;
    QString ColorID;        // 25
    QString SizeID;         // 25
    int SizeOrder = 0;
    int ColorOrder = 0;
    int StrictSerial = 0;
    int StrictReferQty = 0;
    int SpecialPrice = 0;
    int IsServiceWare = 0;
    double ReferQtyRate = 0;
    double StockQty = 0;
    double VirtualQty = 0;
    int UsefulLifeDay = 0;
    double ReceivableBalance = 0;
    double AdvanceBalance = 0;
    int SelBalanceMode = 0;
    double OutTaxRate = 0;
    double ComeTaxRate = 0;
    QString MatchedSerialNo;    // 50
    QString MatchedBlockNumber; // 50
    int ChosenWithQty = 0;
    double Quantity = 0;
    double Price = 0;
    double SumTo = 0;

    // A text cut to a field's width.
    static QString Fit(const QString& text, int width) { return text.left(width); }
};

using TBaseArray = std::vector<TBaseRecord>;
