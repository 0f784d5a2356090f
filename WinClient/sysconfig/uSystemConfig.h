#pragma once
// `TfrmSystemConfig` ("用户配置"): the account set's shared options. It loads the named settings
// and the numbered configuration items from the server, checks the entries, writes every setting
// back with its description, stores the items in their blocks, reloads the session's cached
// configuration and tells the main window to rebuild its menus.
#include "uBaseForm.h"
#include "uSysConfigRules.h"
#include <QGroupBox>
#include <QHash>
#include <QString>
#include <functional>

class QTabWidget;
class QPushButton;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TPickEdit;
class TStringExGrid;
class TClientDataSet;

// A group of radio buttons answering an item index (-1 when none is checked).
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent, int Columns = 1);
    int ItemIndex() const;
    void SetItemIndex(int Index);
    QList<QRadioButton*> Buttons;
    int Tag = 0;
    std::function<void()> OnClick;
};

class TfrmSystemConfig : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmSystemConfig(QWidget* Parent = nullptr);
    ~TfrmSystemConfig() override;

    virtual void InitGrids();
    // False when the items could not be fetched (the grids stay empty).
    virtual bool FillItemGrids();
    // False after the message of the failed call's result code (a call that did not reach the
    // server counts as a failed query).
    virtual bool LoadSettings();
    virtual bool SaveSettings();
    // Loads everything; false when anything the save writes back could not be loaded.
    virtual bool Execute();

    // Closes DataSet, runs SQL through ExecSQL; true only for result 0, with Fetch the rows are
    // loaded into DataSet. No message.
    bool OpenSQL(const QString& SQL, TClientDataSet* DataSet, bool Fetch);

    // Handlers.
    // Item 100 turns items 9 and 26 off in FItemStates.
    void ApplyItemDependencies();
    void OK_ButtonClick();
    void Close_ButtonClick();
    void closeForm();
    void CostMode_BoxChange();
    void MenKtypeEditButtonClick();
    void edtCenterButtonClick();
    void edtAliBaAccountDblClick();
    void edtWeiXinAccountDblClick();
    void cbxAutoBackupChange(int Which);
    void BackupChoiceToDays(int Which);
    bool edtBackupTimeExit();
    void PosMode_BoxChange();
    void cbUsePosClick();
    void UpDownClick(int Kind);
    void Input_GridDblClick();
    void rgpVocationClick();
    void Button1Click();
    void Button2Click();
    void bbZvqPaySetupClick();

    // Fields.
    QString FMenStockID, FCenterID, FCenterText, FStoreText, FAliBaAccountID, FWeiXinAccountID;
    QString FAliBaAccountText, FWeiXinAccountText;
    TItemStates FItemStates{};

    // Components.
    QTabWidget* PageControl;
    QWidget *tsCompany, *tsSystem, *tsDecimal, *tsInput, *tsQuery, *tsOther, *tsVocation, *tsPay, *tsWarn;
    QPushButton *OK_Button, *Close_Button;
    TStringExGrid *Input_Grid, *Query_Grid, *Other_Grid, *SetupIDGrid;
    TClientDataSet *BasicDataSet, *SQLDataSet;
    TPickEdit *MenKtypeEdit, *edtCenter, *edtAliBaAccount, *edtWeiXinAccount;
    QLineEdit* edtSaleScope;
    QComboBox* cbxCorpType;
    QLineEdit *edtBillRowCount, *edtNetworkID, *edtBarCutRight, *edtBackupTime, *edtPosName;
    QComboBox *CostMode_Box, *cbxAutoBackup, *cbxAutoDelBackup, *PosMode_Box, *cbxDeliveryManMode, *cbxBillFigureMode,
        *cbxBillMasterInvoice, *cbxPictureQuality;
    QLineEdit *edtServeRate, *edtServeTerm, *edtBuyTaxRate, *edtSaleTaxRate, *edtOrderAddDate, *edtReceivableUp,
        *edtPictureWidth, *edtPictureHeight;
    QCheckBox *cbUsePos, *cbPosSimpleMode;
    QLineEdit* edtDecimal[5];
    QSpinBox* UpDown[5];
    QCheckBox *cbFixQty, *cbFixPrice, *cbFixSum;
    TRadioGroup* rgpRasureMode;
    QLineEdit* edtPrintSumField;
    TRadioGroup* rgpVocation;
    QStackedWidget* pnlMemos;
    QLineEdit *edtWeiXinAppID, *edtWeiXinKey, *edtWeiXinMchID, *edtAliBaAppID, *edtAliBaKeyFile;
    QPushButton *Button1, *Button2, *bbZvqPaySetup;
    QLineEdit *edtBusinessLicenseWarn, *edtApprobateLicenseWarn, *edtBuyOrderWarnDay, *edtSaleOrderWarnDay;

    // The control a named setting is shown in (nullptr when the dialog has none).
    QWidget* ControlOf(const QString& Setting) const;
    // The label in front of a control.
    QLabel* LabelOf(QWidget* Control) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    // FormResize: an MDI-child dialog comes to the front.
    void resizeEvent(QResizeEvent* Event) override;
    void customEvent(QEvent* Event) override;

    // Builds a label-control row of a page grid.
    QLabel* addRow(class QGridLayout* Grid, int Row, int Col, const QString& Label, QWidget* Control,
                   const QString& Suffix = QString());
    void bindSetting(const QString& Setting, QWidget* Control);
    // Shows a stored value whole, also when it is longer than the edit's typing limit.
    static void showStored(QLineEdit* Edit, const QString& Value);
    // A picker edit: entering remembers its text, leaving with text puts the remembered name
    // back, leaving it empty clears its id.
    void bindPicker(TPickEdit* Edit, QString* ID, QString* Remembered, std::function<void()> Pick);
    // Picks one record through the picker service; false when nothing was chosen or the
    // service is missing (which it then says).
    bool pickOne(QChar Kind, QChar Mode, const QString& Root, QString& SelfID, QString& LongName);
    void pickAccount(TPickEdit* Edit, QString& ID, QString& Text);
    // Reads the named settings (rows of "AAAAAFH") and hands each name and value over as stored;
    // false (after the result code's message) when the server refused.
    bool ReadSettingRows(const std::function<void(const QString& Name, const QString& Value)>& Each);
    bool isBeforeOpened() const;   // setting "INIOVER" is not 1
    // One stored setting as LoadSettings reads it; a derived dialog takes its own names here
    // and hands every row on, so the settings are read once.
    virtual void applyLoaded(const QString& Name, const QString& Value);
    // After LoadSettings applied every row; Opened: the account set is opened ("INIOVER" is 1).
    virtual void settingsLoaded(bool Opened) { Q_UNUSED(Opened); }
    TStringExGrid* activeItemGrid() const;

private:
    // The widgets, one builder per page (uSystemConfigPages.cpp), called in tab order.
    void buildPages();
    void buildFrame();
    QWidget* newPage(const char* Name, const QString& Caption);
    void buildCompanyPage();
    void buildSystemPage();
    void buildPositionOptions(class QGridLayout* Grid);
    void buildPictureBox(class QGridLayout* Grid);
    void buildDecimalPage();
    QWidget* buildItemPage(const char* Page, const char* Grid, const QString& Caption, int Tag, TStringExGrid*& Out);
    void buildVocationPage();
    void buildPayPage();
    void buildWarnPage();
    void bindPickers();
    void setText(const QString& Setting, const QString& Value);
    struct PickBinding
    {
        TPickEdit* Edit;
        QString* ID;
        QString* Remembered;
    };
    QList<PickBinding> m_pickers;
    QHash<QString, QWidget*> m_settings;
    QHash<QWidget*, QLabel*> m_labels;
    QHash<QWidget*, int> m_storedIndex;   // item-index settings as loaded
    bool m_keyRead = false;
};

// Opens the configuration dialog (the car-repair class) non-modally; Show places it (the main
// window makes it an MDI child), empty shows it as a window of its own. A dialog whose load
// failed is not opened (it could only save blanks over what is stored): null, after the
// message.
TfrmSystemConfig* ShowSystemConfig(const std::function<void(QWidget*)>& Show = {});
