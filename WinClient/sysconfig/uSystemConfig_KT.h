#pragma once
// `TfrmSystemConfig_KT`: the configuration dialog as this system creates it, with the car-repair
// page "汽修" (maintenance reminders, default repair items, commission mode, default car owner
// and number-plate prefix).
#include "uSystemConfig.h"

class TExComboBox;

class TfrmSystemConfig_KT : public TfrmSystemConfig
{
    Q_OBJECT
public:
    explicit TfrmSystemConfig_KT(QWidget* Parent = nullptr);

    void InitGrids() override;
    bool SaveSettings() override;

    void RZ_AllButtonClick(QObject* Sender);
    void AllBeforLoadData();

    QString FRepairDefaultID, FRepairWashID, FPlanYearMaintainID, FDefaultCarMasterID;
    QString FRepairDefaultText, FRepairWashText, FPlanYearMaintainText, FDefaultCarMasterText;

    QWidget* tsRepair;
    QLineEdit *edtPlanMaintain, *edtPlanRepair, *edtPlanFirst, *edtPlanYear, *edtPlanOther, *Edit_RowCount_RZ;
    TPickEdit *edtRepairWash, *edtPlanYearMaintain, *edtRepairDefault, *edtDefaultCarMaster;
    QComboBox* cbxRepairAllotMode;
    TExComboBox* cbxDefaultRegister;

protected:
    void applyLoaded(const QString& Name, const QString& Value) override;
    void settingsLoaded(bool Opened) override;

private:
    // Shorter captions for the pages the base built.
    void renamePages();
    // The page "汽修" after the system page.
    void buildRepairPage();
    bool pickRepairItem(QString& ID, QString& Name);
    int m_loadedAllotMode = 0;   // a stored mode the combo has no item for is written back as it was
};
