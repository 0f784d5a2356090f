#pragma once
// `TfrmQueryBillMultiNumberManage` ("单商品多编号管理" / "单商品多编号列表"): the wares with one
// client's own codes, browsed by ware class (mode "S", levels 1 to 6) or as one flat list ("SL");
// a ware's code for the client set, and all of a client's codes copied to another client.
#include "uBaseQueryForm.h"
#include "uWarePriceRules.h"

class TPickEdit;

class TfrmQueryBillMultiNumberManage : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryBillMultiNumberManage(const QString& Mode);
    enum { cCode = 1, cName, cStandard, cType, cUnit, cArea, cColumns };
    int Module = 409;
    QString Mode;   // "S" or "SL"
    QString ClientID;
    QString WareID;
    prices::LevelHistory Levels;
    TPickEdit* edtClient;

    void Load(const QString& Node);
    bool ListMode() const { return Mode != QLatin1String("S"); }
    QString Link(int Col, int Row) const;
    void ApplyButtonRights();
    void ChooseClient();
    void GridEnter();
    void LevelUp();
    // "修改": true when the code was stored.
    bool EditClick();
    void CopyClick();
    void ListClick();
};

TfrmQueryBillMultiNumberManage* ShowWareMultiNumber(int Module, const QString& WareID);
TfrmQueryBillMultiNumberManage* ShowWareMultiNumberList(int Module, const QString& ClientName, const QString& ClientID,
                                                        const QString& WareID);
