#pragma once
// `TfrmQueryWareNumberWarnSetup` ("商品数量报警设置"): the upper and lower stock limits of every
// ware for all stores or one store, walked level by level through the ware class tree (class rows
// carry the sums of their wares' limits); a limit is set for one ware, every ware of a class, or
// uniformly for every ware in every store. `TfrmEditUpperAndLower` asks for the two limits.
#include "uBaseQueryForm.h"
#include <array>
#include <memory>

class QLabel;
class TClientDataSet;
class TStringExGridCore;

// The limit dialog; Upper and Lower are overwritten only when it answers true.
bool EditUpperAndLower(const QString& Title, double& Upper, double& Lower);

class TfrmQueryWareNumberWarnSetup : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareNumberWarnSetup();
    ~TfrmQueryWareNumberWarnSetup() override;

    enum { cNo = 0, cCode, cName, cUpper, cLower, cStandard, cType, cArea, cMaker, cColumns };
    enum { lSelfID = 1 };
    QString StoreID;
    QString CurrentParentID;
    bool NeedReload = false;
    std::array<QString, 8> SearchTexts;
    TClientDataSet* BasicDataSet;
    std::unique_ptr<TStringExGridCore> GridTemp;
    QLabel* lblStock;

    void InitGrid() override;
    bool LoadWareLimits(const QString& Store);
    void FillLevel(const QString& ParentID, const QString& CodeFilter = QString(), const QString& NameFilter = QString());
    void LevelUp();
    void ReloadLimits();
    void EnterRow();
    void tbEditClick(bool FromToolItem); // 修改设置
    void tbAddClick();                   // 统一设置
    void tbStockClick();
    void tbQueryClick();
    bool IsClassRow(int Row) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool reloadIfNeeded();
    QString storeArg() const;
};

void ShowQueryWareNumberWarnSetup(int Module, const QString& FilterValue);
