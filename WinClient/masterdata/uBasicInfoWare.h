#pragma once
// The ware editor `TfrmBasicInfoWare` ("基本信息--商品录入框") and its auto-parts descendant
// `TfrmBasicInfoWare_RZ`: one ware of AAAAAFT with its units and unit prices, price formulas,
// levies, stock figures, custom fields, set-meal lines, extra codes, picture and (auto parts) car
// facts. Everything of one save goes to the server in one save group, so a refused call leaves
// every table as it was and the dialog keeps what was typed. A ware whose parts could not all be
// read does not open: saving it would replace what it failed to show.
#include "uBaseEditForm.h"
#include "uBasicInfoList.h"
#include <QStringList>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QAction;
class QLabel;
class QMenu;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TClientDataSet;
class TExComboBox;
class TStringExGrid;

namespace wareedit {
// Columns of the unit grid.
enum : int { cUnit = 1, cRate = 2, cRetail = 3, cPrep1 = 4, cInto = 10, cInto1 = 11, cLastSale = 14, cBarCode = 15,
             cInLimit = 16, cMin = 17, cStandard = 18, cMember1 = 19, cShop = 24, cAllot = 25, cColCount = 26 };
// The record field of a unit-grid column (empty for the row caption and the shown-only column).
QString UnitColumnField(int Col);
// Whether a column holds a price that an auxiliary row takes as its rate times the basic row's.
bool IsScaledPriceColumn(int Col);
// The product written into an auxiliary row's price cell: the plain product, no rounding.
QString ScaledPrice(const QString& Rate, const QString& BasicPrice);
// The text of a refused SaveWare (empty for the codes that show none).
QString SaveWareResultText(int Code);
// A whole number of days typed into a day edit; false for anything else (decimals included).
bool WholeDays(const QString& Text, int& Days);
// The colour and size rule (0 both managed, 1 colour only, 2 size only, 3 neither): which group
// is fixed to the general group "00001".
struct TCostumeRule
{
    bool FixColor = false, FixSize = false;
};
TCostumeRule CostumeRule(int InputQtyMode);
} // namespace wareedit

class TfrmBasicInfoWare : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoWare(QWidget* Parent = nullptr);
    ~TfrmBasicInfoWare() override;

    // The entry's values; Prepare loads the record for the mode (false: the dialog may not open).
    bool Prepare(const TBasicEditorCall& Call);
    virtual bool SaveRecord();
    virtual bool GetSaveField(bool IsKey, int FieldNo, QString& Value) const;
    bool ValidateRecord();
    virtual void SetReadOnly();

    // ---- unit grid steps (headless: each acts on the grid's cells)
    // Leaving a unit cell: looks the name up or adds it; false keeps the cursor in the cell.
    bool LeaveUnitCell(int Row);
    // Leaving a rate cell: the basic row keeps 1, an auxiliary row's prices follow its rate.
    void LeaveRateCell(int Row);
    // 0 refused, 1 blank or newly added, 2 known; LastUnitID receives the unit's id.
    int FindOrAddUnit(const QString& Name);
    bool IsUnitRepeated(int Row, const QString& UnitID);
    bool AddUnitRow();
    bool DeleteUnitRow(int Row);
    void ApplyPriceRights();
    // The next shown column of the unit grid, column 1 of the next row after the last; nothing
    // after the last cell.
    void MoveToNextPriceCell();
    // A cell of the unit grid by its column's identity (the user's layout may move columns).
    QString PriceCell(int ColID, int Row) const;
    void SetPriceCell(int ColID, int Row, const QString& Text);
    // A set line's component (its ware id beside the shown code and name).
    void SetComboPart(int Row, const QString& Code, const QString& Name, const QString& WareID);
    QString ComboPart(int Row) const;
    // A page's first showing: it is enabled and, for the stock and set-meal pages, readied.
    void AllTabSheetShow(QWidget* Sheet);
    // The colour and size rule of `cbxInputQtyMode`: a group the rule does not manage is the
    // general group "00001" and cannot be changed. Acts only while the box is enabled.
    void cbxInputQtyModeChange();
    // Puts a picture file into the dialog (a JPEG within the configured bounds); false when it
    // is no picture.
    bool LoadPictureFile(const QString& FileName);

    // ---- state
    QChar Mode = QLatin1Char('F');
    int CopyFlag = 0, IndexID = 0, ModifyFlag = 0;
    QString ID, ParentID, NewID;
    bool Saved = false;
    TRefreshRowProc OnSaved;
    QString ClientID, ClientCode, PositionID, DefaultStockID, ColorGroupID, SizeGroupID, LastUnitID;
    QStringList UnitNames, UnitIDs;
    QByteArray Picture;   // the picture to send; empty: the stored one stays
    bool WareInUse = false;

    // ---- controls
    QTabWidget* pgcWareInfo;
    QWidget *TabSheetBasic, *TabSheetPrice, *TabSheetStock, *TabSheetCustom, *TabSheetCombo;
    QLineEdit *CodeNameEdit, *LongNameEdit, *NameEdit, *EditBopomofo, *StandardEdit, *TypeEdit, *AreaEdit, *BarCodeEdit,
        *EnglishEdit, *TrueCodeEdit, *CarTypeEdit, *EditOCodeName, *EditBrandName, *EditLevels, *EditComeTaxRate,
        *EditOutTaxRate, *DayEdit, *EditRepairDate, *ClientExEdit, *PositionExEdit, *edtManufacture, *edtReferQtyRate,
        *EditPriceGradeCode, *DeductEdit, *edtBuyDiscount, *edtSaleDiscount, *edtWareIntegralValue, *edtSaleBounty,
        *EditStandStockQty, *EditMaxstockQty, *EditMinstockQty, *edtDefaultStock, *edtBeforeDate, *edtNearUsefulLifee,
        *Color_Edit, *Size_Edit;
    QLineEdit* EditVipMemberDis[5];
    QLineEdit* edtCustomField[10];
    QLineEdit *EditStockQty, *EditCanSaleQty, *EditInWayQty, *EditDynamic, *EditNeed, *EditBorrow, *EditLend, *EditWanting;
    QPlainTextEdit* CommenTExEdit;
    QComboBox *CmbFareType, *CmbWareSource, *CostModeBox, *cbPercentAgeType, *cbxProduceObject, *cbxInputQtyMode, *cbxBarCodeMode;
    QComboBox *cbBase[12], *cbOperator[12];
    QLineEdit* edtValue[12];
    QCheckBox *cbxStrictSerial, *cbxStrictReferQty, *chbIsNoneSale, *cbxCyWare, *cbxSpecialPrice, *cbxIsWareIntegral,
        *cbxIsServiceWare, *cbxIsComboWare;
    QLabel *Image1, *Position_Label, *lblSaleBounty;
    QGroupBox *gbPriceManager, *pnlCostume;
    QPushButton *Calculate_Button, *Ok_Button, *Cancel_Button;
    QMenu* pmUnits;
    QAction *miAddUnit, *miDeleteUnit;
    TStringExGrid *WarePriceGrid = nullptr, *LevyDeductGrid = nullptr, *StockGrid = nullptr, *ComboGrid = nullptr, *WareNumberGrid = nullptr;
    TClientDataSet *BasicDataSetOne, *SQLDataSet, *QueryDataSet;

protected:
    virtual bool LoadRecord(bool FromServer);
    virtual void BuildUnitPriceGrid();
    // Further calls of the save, inside its save group after the ware's own (false: undo all).
    virtual bool SaveFurther() { return true; }
    // A call of the save with its arguments; false (and a message naming it) when it failed.
    bool SaveCall(int Disp, const QVariantList& Args, int ResultPos, const QString& What, QVariantList* Out = nullptr);
    QWidget* EditField(const QString& Name) const;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;
    void reject() override;
    QString m_failedStep;
    QString m_failedText;   // why the ware's own record was refused, shown after the save group ended

private:
    bool m_editsClass = false;   // the record modified is a class of wares
    void buildBasicPage();
    void buildPricePage();
    void buildStockPage();
    void buildCustomPage();
    void buildComboPage();
    bool loadUnitList();
    bool loadAuxUnits(const QString& WareID);
    bool loadExtraCodes(const QString& WareID);
    bool loadLevies(const QString& WareID);
    bool loadComboLines(const QString& WareID);
    bool loadPicture(const QString& WareID);
    bool saveAll();
    void setPriceRowEnabled(int N);
    void applySameCostingMode(QChar M);
    void pick(QLineEdit* Edit, QChar Kind, QChar PickMode);
    void pickComboWares(QChar PickMode);
    void pickUnit(QChar PickMode);
    // Enter and Escape of the unit and set-line grids (their cell editors included): Escape asks
    // the dialog's question, Enter runs the grid's own step.
    void watchGridKeys(TStringExGrid* Grid);
    void unitGridEnter();
    void comboGridEnter();
    bool comboCellEditable() const;
    void appendComboRow();
    void refreshBountyCaption();
    void fillStockFigures();
    void showPicture();
    double basicIntoPrice(int Col) const;
    bool m_nameChanged = false;
    bool m_hideCosts = false;
};

class QComboBox;
class TfrmBasicInfoWare_RZ : public TfrmBasicInfoWare
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoWare_RZ(QWidget* Parent = nullptr);
    bool GetSaveField(bool IsKey, int FieldNo, QString& Value) const override;
    void SetReadOnly() override;

    QString FactoryCode, CarTypeCode;
    TExComboBox *cbFactoryName, *cbCarTypeName, *cbCurrencyCarType;
    QComboBox *cbPartTypeID, *cbRepairTypeID;
    QLineEdit* EditCurrencyCode;

protected:
    bool LoadRecord(bool FromServer) override;
    void BuildUnitPriceGrid() override;
    bool SaveFurther() override;

private:
    void loadLookup(TExComboBox* Box, const QString& Lookup, const QString& TextCol);
    void showPartsColumns();
    QString m_pickedFactoryName;   // the maker FactoryCode belongs to
};

// The dispatcher's entry of wares ('P'): the auto-parts editor when ClientType is 1.
bool EditBasicInfoWare(TBasicEditorCall& Call);
