#pragma once
// The checks a draft passes before the draft list posts it in batch, without widgets: the master
// record's checks and each goods row's, in their fixed order, each answering what to say. A row
// holds its figures as stored: the quantity in base units and the price per base unit, the same
// measure as the ware's purchase price; a message shows them in the row's own unit.
#include <QString>
#include <functional>

// Bill-type classes of the checks.
bool IsDraftGoodsBill(int BillType);
bool IsDraftStockBill(int BillType);
bool IsDraftMoneyBill(int BillType);

struct TDraftMaster
{
    QString Number, StockID, ClientID, PersonID, StockID2, IfCheck, ProjectID, Date;
    int BillType = 0;
};

struct TDraftRow
{
    int Orientation = 0;
    QString PCodeName, PLongName, StockID, StockID2, ProduceDate, WareID;
    double Quantity = 0, Price = 0, SumTo = 0, Discount = 0, Tax = 0, UnitRate = 1;
    int UnitNo = 0;
    int StrictSerial = 0;
    qint64 BillDetailID = 0;
};

struct TDraftPostSettings
{
    bool Item6 = false, Item7 = false, Item16 = false, Item61 = false, Item89 = false, Item156 = false;
    bool SeePurchasePrice = true;   // right 529
    QString SerialWord = QStringLiteral("序列号");
};

// What a check answers: pass, refuse with a message, or ask (yes goes on).
struct TDraftCheck
{
    enum TKind { Pass, Refuse, Ask } Kind = Pass;
    QString Title, Text, Icon;
    bool Beep = false;
    static TDraftCheck refuse(const QString& Title, const QString& Text, const QString& Icon = QStringLiteral("stop"), bool Beep = true)
    {
        return {Refuse, Title, Text, Icon, Beep};
    }
};

// The master's checks 4 to 11 (client, store, handler, second store, difference account,
// department, date, the two stores differing).
TDraftCheck CheckDraftMaster(const TDraftMaster& M, const TDraftPostSettings& S, const std::function<bool(const QString&)>& IsOrdinaryAccount);

// One goods row, number N among the tested goods rows. SerialCount and IntoPrice are asked only
// when a check needs them.
TDraftCheck CheckDraftRow(const TDraftMaster& M, const TDraftRow& R, int N, const TDraftPostSettings& S,
                          const std::function<int()>& SerialCount, const std::function<double()>& IntoPrice,
                          const std::function<int(double UnitPrice, int Mode)>& CompareIntoPrice = {});

// The row's price in its own unit, as its bill form shows it.
double ShownUnitPrice(const TDraftRow& R);

// What a PostSavedBill answer says; empty for success (every answer of 0 or more).
QString PostResultText(int Result);

// The report after a batch run.
QString BatchPostReport(int Posted, int Failed);
