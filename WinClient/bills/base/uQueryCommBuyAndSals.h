#pragma once
// `TfrmQueryCommBuyAndSals`: the source-bill picker. Stage "SELECT_BILL" lists the bills of one
// source kind (orders, posted purchases and sales, distribution, consignment, lend, repair and
// service bills) filtered by the bill's header; stage "SELECT_WARE" lists the rows of the chosen
// bills, and the ticked rows go into the caller's result grid (36 columns addressed by id).
#include "uBaseForm.h"
#include <QString>
#include <QVariantMap>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class TClientDataSet;
class TStringExGrid;
class TTBItem;

class TfrmQueryCommBuyAndSals : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmQueryCommBuyAndSals(const QString& Stage, const QString& Code);
    ~TfrmQueryCommBuyAndSals() override;

    QString Stage;           // "SELECT_BILL" or "SELECT_WARE"
    int ModuleID = 405;
    QString Code;            // upper case
    QString CompanyID;
    // Presets (the bill's header) and, after 选择, the last chosen bill's values.
    QString ClientID, ClientName, PersonID, PersonName, StockID, StockName, BranchID, BranchName, FreightID, FreightName;
    QString Memo, Summary, Remark;
    QString FromDate, ToDate;
    QString BillIDs, BillNumbers;   // comma-separated
    int SourceBillType = 0;
    TStringExGrid* ResultGrid = nullptr;
    bool Succeeded = false;

    QLabel* lblCaption;
    QLabel* lblFiltrate;
    QComboBox* cbxFiltrate;      // 0 "未完成单据", 1 "所有的单据"
    QLineEdit* edtWareName;      // 包含商品
    TStringExGrid* MainGrid;
    TTBItem *tbSelect, *tbDate, *tbRefresh, *tbAll, *tbDel, *tbOpen, *tbExit;
    TClientDataSet* DataSet;
    // The rows behind the ware stage's grid rows (index = grid row).
    std::vector<QVariantMap> WareRows;

    static bool IsOrderCode(const QString& Code);
    // The bill types a code lists; empty for a code this picker lists nothing for.
    static QList<int> BillTypesOf(const QString& Code);
    bool HasBillFilter() const;
    // The stage's query for the current filters; empty when the code lists nothing.
    QString BillQueryText() const;
    QString WareQueryText() const;
    // Fills the grid of the stage; false when the server refused the query (the grid stays empty).
    bool Reload();
    // The grid row of a bill id (bill stage) or source row id (ware stage); -1 when not listed.
    int RowOfID(int ID) const;

    // Bill stage: 选择 on the marked rows (or the current one).
    void tbSelectClick();
    void tbDateClick();
    // Ware stage: the tick of a row, all, none; 确定.
    void ToggleTick(int Row);
    void tbAllClick();
    void tbDelClick();
    void tbOpenClick();
    bool IsTicked(int Row) const;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildBillGrid();
    void buildWareGrid();
    void savePlacement();
};

// The bill stage with the header's ids as presets (right module, then the arguments of the bill
// form's picking step); true when rows were chosen, with the chosen values written back.
bool SelectSourceBills(int RightModule, QString& BillNumbers, QString& ClientID, QString& ClientName, QString& FreightID,
                       QString& FreightName, QString& PersonID, QString& PersonName, QString& StockID, QString& StockName,
                       QString& BranchID, QString& BranchName, QString& Memo, QString& Summary, QString& Remark,
                       const QString& Code, TStringExGrid* Result, const QString& CompanyID, QString& BillIDs,
                       int& SourceBillType);
// The ware stage for the bills of BillIDs; true when rows were ticked and taken.
bool SelectSourceWares(const QString& BillIDs, const QString& Code, TStringExGrid* Result, int FilterIndex,
                       const QString& CompanyID);
