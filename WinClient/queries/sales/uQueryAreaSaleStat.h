#pragma once
// `TfrmQueryAreaSaleStat` ("地区销售统计"): a period's sales, cost and profit per sales area, with
// a row "其它地区" for the clients without an area and each row's share of the total profit; the
// server prepares every client's sales (with its area), the form sums them per area.
// `TfrmQueryAreaSaleClientStat` ("地区单位销售统计"): the clients of one area, or of none, from
// the area form's rows as they were when it was opened.
#include "uAreaSaleStatRules.h"
#include "uBaseQueryForm.h"
#include <functional>

class QComboBox;
class QLabel;

// The eleven columns the three forms share (the department form's captions are its own).
enum AreaSaleColumn { asNo = 0, asCode, asName, asQuantity, asRefer, asSumTo, asTax, asTaxSumTo, asCost, asProfit, asShare, asColumns };

// Lays out the eleven columns with the captions; the reference quantity hidden while item 24 is
// off. TaxText: the tax column as plain text (the area-client form's).
void InitAreaSaleColumns(TfrmBaseQueryForm* Form, const QStringList& Captions, bool TaxText, bool CostAsPrice);
// Writes a row's figures into columns 3 to 9.
void WriteAreaSaleFigures(TStringExGrid* Grid, int Row, const areasale::Figures& F);
// The profit shares into column 10 of the rows 1..LastRow whose key cell (KeyColumn of the main
// grid, or of the link grid when InLink) is not blank; then, without the cost right, the cost,
// profit and share columns masked.
void WriteProfitShares(TStringExGrid* Grid, int LastRow, int KeyColumn, bool InLink);
void MaskAreaSaleCosts(TStringExGrid* Grid);
// Asks the period (Prompt, with times when asked); on OK it is the form's print range too.
bool AskSalePeriod(TfrmBaseQueryForm* Form, const QString& Prompt, bool WithTime, QString& From, QString& To);
// Picks one record of the kind ("00000" the root) into a condition dialog's edit: its name shown,
// its id kept in ID; false (nothing changed) when the picker was cancelled.
bool PickBasicRecord(QChar Kind, class QLineEdit* Edit, QString& ID);
// Runs a load under the wait cursor; false without a server connection or when the load fails.
bool LoadWaiting(const std::function<bool()>& Load);

class TfrmQueryAreaSaleStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryAreaSaleStat();

    QString DateFrom, DateTo;
    QList<areasale::ClientSale> Sales;   // the per-client statistics of the last load

    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    void TreeDown() override { tbListClick(); }
    void tbListClick();
    // Asks the period and loads; false when the period was cancelled or the load failed.
    bool Open();
    void Reload();

protected:
    bool event(QEvent* e) override;

private:
    bool loadAreas();
    bool loadSales();
    void setCaption();
};

class TfrmQueryAreaSaleClientStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryAreaSaleClientStat(QChar Kind, const QString& AreaID, const QList<areasale::ClientSale>& Sales);

    QChar Kind;
    QString AreaID;
    QList<areasale::ClientSale> Sales;
    QLabel* lblFiltrate;
    QComboBox* cbxFiltrate;

    void InitGrid() override;
    bool LoadData() override { return true; }
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    void TreeDown() override {}

protected:
    bool event(QEvent* e) override;
};

void ShowQueryAreaSaleStat(int Module, const QString& FilterValue);
void ShowQueryAreaSaleClientStat(QChar Kind, const QString& AreaID, const QList<areasale::ClientSale>& Sales);
