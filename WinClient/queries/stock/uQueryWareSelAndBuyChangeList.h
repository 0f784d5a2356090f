#pragma once
// `TfrmQueryWareSelAndBuyChangeList`: "商品进销存变动表", every ware and class of one store with its
// opening stock, the period's movements by kind of business in and out, the totals and the
// closing stock, walked along the class tree or listed; the rows are assembled once per load in
// the hidden `GridData` (uWareChangeListRules.h), so views never ask the server.
#include "uBaseQueryForm.h"
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class TStringExGridCore;

class TfrmQueryWareSelAndBuyChangeList : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareSelAndBuyChangeList();
    ~TfrmQueryWareSelAndBuyChangeList() override;

    QString StoreID, StoreName, DateFrom, DateTo, WareFilter;
    std::array<QString, 8> SearchTexts;
    std::unique_ptr<TStringExGridCore> GridData;
    TClientDataSet* BasicDataSet;
    bool ListMode = false;
    QString CurrentNode = QStringLiteral("00000");
    // The levels entered below the top: each one's node and the row and top row it was entered
    // from, so going up finds its way even through a level that shows nothing.
    struct Level
    {
        QString Node;
        int Row = 1, TopRow = 1;
    };
    std::vector<Level> Levels;
    QComboBox* cbDisplayZero;
    QLabel *Label1, *Label2, *Label3;

    void InitGrid() override;
    // Loads GridData; false when a call failed (the table is then empty and the user told).
    bool LoadData() override;
    bool FillGrid() override;
    void ShowLevel(bool List, const QString& Node);
    void TreeDown() override;
    void TreeUp() override;

    // The opening steps; false when the form closed.
    bool Open(int Module, const QString& WareID);
    void tbListClick2();
    void tbDetailClick();
    void tbDateClick();
    void tbStockClick();
    void tbQueryClick();

private:
    bool pickStore();
    void reloadAndShow();
    void setCaption();
};

void ShowQueryWareSelAndBuyChangeList(int Module, const QString& WareID);
