#pragma once
// `TfrmQueryStockReplace` ("账外库存业务库存状况"): the off-book stock of one collect-and-pay type
// (kind 9, "REPLACE") or of the low-value consumables (kind 10, "EASY_USE"), ware and class level
// by level, for one partner or all. Every level of the answer is kept in `GridTemp`; the grid
// shows one level at a time.
#include "uBaseQueryForm.h"

class QComboBox;
class TExEdit;

struct TReplaceStockRow
{
    QString SelfID, CodeName, LongName, NodeSum, ParentID, Quantity, Standard, WareType, ProducingArea, UnitName, ReferQuantity;
};

class TfrmQueryStockReplace : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryStockReplace();

    enum { cNo = 0, cCode, cName, cStandard, cType, cArea, cUnit, cQuantity, cReferQuantity, cColumns };
    enum { lSelfID = 1, lNodeSum = 2, lParentID = 3, lColumns = 4 };

    QString KindCode = QStringLiteral("REPLACE");
    int Kind = 9;
    QString TypeID, ClientID;
    QString Level = QStringLiteral("00000");
    QStringList TypeNames, TypeIDs;
    QList<TReplaceStockRow> GridTemp;
    QComboBox* cmbType;
    TExEdit* edtClient;

    void AddIndustryColumns() override;
    bool LoadData() override;
    bool FillGrid() override;
    void TreeDown() override { GoDown(); }
    void TreeUp() override { GoUp(); }
    bool CanDrillDown() override { return false; }
    void AfterFillRow(int, const QString&, double) override {}

    bool LoadStock();
    void ShowLevel(const QString& Parent);
    void GoDown();
    void GoUp();
    void PickClient();
    void OpenLedger();
    void OpenCountSheet();
    QString Link(int Col) const;
    QString FormCompany() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QList<QPair<int, int>> m_positions; // the grid's top and current rows of each level above
    bool m_typesLoaded = false;
};

bool ShowQueryStockReplace(int Module, const QString& KindCode);
