#pragma once
// One chosen master-data record as the picker and the ware look-up hand it over, and the array of
// them. Texts read from the server are cut to the width of their field (SetText).
#include <QChar>
#include <QList>
#include <QString>
#include <functional>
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

// One record chosen in the car-repair picker: the fields each kind fills (the rest stay empty or
// 0). Texts have no width limit.
struct TBaseRecord_RZ
{
    int IndexID = 0;
    QString CodeName;
    QString LongName;
    QString ExtraCode;      // 5: the car's id; V: the payer letter; X: the plus code
    QString LinkID;         // Y: the owner's id; W: the ware's SelfID
    QString Barcode, Standard, WareType, UnitID, UnitName, ProducingArea;
    int CostingMode = 0;
    double IntoPrice = 0, PrepPrice1 = 0, PrepPrice2 = 0, PrepPrice3 = 0, PriceRetail = 0, ShopPrice = 0, AllotPrice = 0;
    double BuyDiscount = 0, SaleDiscount = 0;
    int StrictSerial = 0;
    QString ColorID;
    int SizeOrder = 0;
    int FreeType = 0;       // F: 0 有限次, 1 无限次, 2 每月次
    int RepairID = 0;
    double AlreadyQuantity = 0, CardQuantity = 0;
    QString LastDate;
    QString Work1ID, Work2ID, Work3ID, Work4ID;
    QString Work1Name, Work2Name, Work3Name, Work4Name;
    double Work1Rate = 0, Work2Rate = 0, Work3Rate = 0, Work4Rate = 0;
    QString ServiceType;    // 5: the work order's service type
};
using TBaseArray_RZ = QList<TBaseRecord_RZ>;

class QComboBox;
class QLineEdit;

// A quick-search filter of the car-repair picker: which search modes its mode box offers, the
// text it opens with, and the condition clause a mode and a text give. The base offers none.
class TBasicFilter
{
public:
    explicit TBasicFilter(const QString& QuickPreset = QString()) : Preset(QuickPreset) {}
    virtual ~TBasicFilter() = default;
    // Empties the mode box and the search box.
    virtual void FillFilterModes(QComboBox* Modes, QLineEdit* Search);
    // The clause of a mode for a search text: empty in the base.
    virtual void GetFilterSQL(int ModeIndex, const QString& Text, QString& Clause) const;
    QString Preset;
};

class TClientDataSet;

// The car-repair picker (kind, filter or none, options, the records chosen, an extra AND clause);
// true when the user chose. Set by the car-repair core's installer.
extern std::function<bool(QChar Kind, TBasicFilter* Filter, int Options, TBaseArray_RZ& Selected, const QString& ExtraSQL)>
    SelectBasic_RZ;
// A car-repair look-up list ("RegisterInfo", "CarClassInfo" … or "AAAAACC", mode 'C' the captions,
// 'E' the raw columns) in the shared dataset; null when there is none. Set by the same installer.
extern std::function<TClientDataSet*(const QString& Name, QChar Mode)> OpenRepairLookup;
