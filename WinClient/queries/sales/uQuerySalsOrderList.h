#pragma once
// `TfrmQuerySalsOrderList` ("销售排行榜"): the sales of a period ranked by ware, client, staff
// member, store, member card or supplier, one class level at a time (or every leaf), with the
// profit and the shares of each row; the joint-sale and entrusted suppliers' settlement. The
// server ranks the rows; a row opens the detailed account book, a class its level.
// `TfrmQueryProvideClientSell` ("供应商商品销售统计表"): the wares of one supplier sold in a period.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQuerySalsOrderList : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQuerySalsOrderList(QChar Kind);

    QChar Kind;
    QString WareID, ClientID, StaffID, DeptID, StoreID;
    QString DateFrom, DateTo;
    QComboBox *cbx_hs, *cbx_gl, *cbxTcPrice;
    QLabel *Label_TC;
    QLabel *Label_Ware, *WareInfo_Label, *Label_Client, *ClientInfo_Label, *Label_Etype, *Etype_Label, *Label_Dtype, *Dtype_Label,
        *Label_Ktype, *Ktype_Label;
    TTBItem *tbSellDetail, *tbPayDetail;
    int LoadCount = 0;   // server calls made, for the refilters that make none
    double TotalAmount = 0, TotalProfit = 0;

    void InitGrid() override;
    void ApplyFilter() override;
    bool LoadData() override;
    bool FillGrid() override;
    void TreeDown() override;
    void TreeUp() override;
    // Steps 3 to 7 of the opening: the filters, the period, the names; false when cancelled.
    bool QueryStep();
    void tbDetailClick();
    void tbSellDetailClick();
    void tbPayDetailClick();
    // The filter of the kind's own dimension (the level shown).
    QString& DimensionID();

private:
    void showNames();
    void moveTo(const QString& Node);
    QString rowID() const;
    int m_rows = 0;
};

void ShowQuerySalsOrderList(int Module, QChar Kind, const QString& FilterValue);

class TfrmQueryProvideClientSell : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryProvideClientSell(const QString& SupplierID);

    QString SupplierID, DateFrom, DateTo;
    QComboBox* cbxFilter;

    void InitGrid() override;
    bool LoadData() override;
    bool FillGrid() override;
    void TreeDown() override;
    void TreeUp() override {}
};

void ShowQueryProvideClientSell(int Module, const QString& SupplierID, const QString& FilterValue);
