#pragma once
// `TfrmSelectPrePrice`: the price list of one unit of a ware (mode 1), from which a price is
// picked or the price kinds are renamed, and the list of the ware's units with all their prices
// (mode 2), from which a unit is picked. Purchase prices show "..." without right 529.
#include "uBaseForm.h"

class QPushButton;
class QTableWidget;
class TStringExGrid;

class TfrmSelectPrePrice : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmSelectPrePrice(int Mode, QWidget* Parent = nullptr);
    void LoadPriceList(const QString& WareID, const QString& StoreID, const QString& UnitID, int InitialRow);
    void LoadUnitList(const QString& WareID, int UnitNo);
    // Renaming the price kinds: the caption cells become editable; SaveNames keeps them.
    void AllowRename();
    void SaveNames();
    // The popup items of the price list: rename the kinds, or back to the standard names.
    void EditNamesClick();
    void RestoreNamesClick();
    // The price list rows in the order shown (their numbers 1 .. 23).
    QList<int> ShownRows;
    // Selects grid row Row (0-based) when it exists; false otherwise.
    bool SelectRow(int Row);
    double ChosenPrice() const;          // mode 1: the current row's price; mode 2: see SelectWareUnit
    int Mode = 1;
    QString WareID, StoreID, UnitID;
    bool Calc = false;                   // closed by 计算单价
    // The grid of each layout: the price list's (mode 1) or the unit list's (mode 2), the other
    // null. The unit list keeps its column layout under the suffix "Unit" like every grid, and its
    // 编辑售价名称 is that grid's column dialog.
    QTableWidget* MainGrid = nullptr;
    TStringExGrid* UnitGrid = nullptr;
    QPushButton *bbOK, *bbCancel, *bbCalcPrice = nullptr;
    int RowCount() const;
    int CurrentRow() const;     // 0-based, as SelectRow
    QString CellText(int Row, int Column) const;
    // The unit list row's hidden values: 1 UnitRowNumber, 2 UnitID, 3 BarCode.
    QString LinkText(int Row, int Column) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // A key of the list: 1 .. 9 choose that row, Enter confirms; false when not used.
    bool listKey(int Key);
};

bool SelectPresetPrice(const QString& WareID, const QString& StoreID, const QString& UnitID, int InitialRow, double& Price);
bool EditPresetPriceNames(const QString& WareID, const QString& StoreID, const QString& UnitID, int InitialRow, double& Price);
bool SelectWareUnit(int BillType, const QString& WareID, const QString& ClientID, int& UnitNo, QString& UnitID,
                    QString& UnitName, double& UnitRate, double& Price, double& RetailPrice, QString& Barcode);
