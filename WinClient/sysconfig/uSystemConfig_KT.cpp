/*
 * Extends the base configuration dialog with a car-repair page and keeps that page's values in
 * step with the server settings. The constructor renames the base's tabs and builds the page.
 * applyLoaded then takes stored settings one at a time by name, settingsLoaded turns the stored
 * ids into readable names, and SaveSettings writes everything back after the base has saved. The
 * pick edits show names while the ids live in separate members, so both must change together.
 * ShowSystemConfig creates the form and hands it out only if Execute succeeds.
 */
#include "uSystemConfig_KT.h"
#include "uEntryProcs.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uExComboBox.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uSysConfigServices.h"
#include "uSysIdentity.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

// The base constructor has to run first: both helpers work on PageControl and the tab pages, which
// the base owns.
TfrmSystemConfig_KT::TfrmSystemConfig_KT(QWidget* Parent) : TfrmSystemConfig(Parent)
{
    setObjectName(QStringLiteral("frmSystemConfig_KT"));
    renamePages();
    buildRepairPage();
}

void TfrmSystemConfig_KT::renamePages()
{
    const QList<std::pair<QWidget*, QString>> captions = {
        {tsCompany, QStringLiteral("公司信息")}, {tsSystem, QStringLiteral("系统")}, {tsDecimal, QStringLiteral("小数")},
        {tsInput, QStringLiteral("录单")},      {tsQuery, QStringLiteral("查账")},  {tsOther, QStringLiteral("其它")},
        {tsVocation, QStringLiteral("行业")},
    };
    for (const auto& [page, caption] : captions)
        PageControl->setTabText(PageControl->indexOf(page), caption);
}

void TfrmSystemConfig_KT::buildRepairPage()
{
    tsRepair = new QWidget(PageControl);
    tsRepair->setObjectName(QStringLiteral("tsRepair"));
    // The position is looked up rather than fixed, so the page follows the system tab wherever
    // that stands. Were tsSystem not in the control, indexOf would give -1 and the page would
    // become the first tab.
    PageControl->insertTab(PageControl->indexOf(tsSystem) + 1, tsRepair, QStringLiteral("汽修"));
    auto* v = new QVBoxLayout(tsRepair);
    auto* group = new QGroupBox(QStringLiteral("汽修配置"), tsRepair);
    group->setObjectName(QStringLiteral("gbRepair"));
    v->addWidget(group);
    v->addStretch();
    auto* g = new QGridLayout(group);
    // Makes a number edit that starts at "0". The validator restricts what the user types but not
    // what setText puts in, so code that fills these edits has to supply a number itself. The
    // validator is a child of its edit and is destroyed with it.
    auto intEdit = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        e->setValidator(new QIntValidator(-999999, 999999, e));
        e->setText(QStringLiteral("0"));
        e->setMaximumWidth(80);
        return e;
    };
    edtPlanMaintain = intEdit("edtPlanMaintain");
    edtPlanRepair = intEdit("edtPlanRepair");
    edtPlanFirst = intEdit("edtPlanFirst");
    edtPlanYear = intEdit("edtPlanYear");
    edtPlanOther = intEdit("edtPlanOther");
    Edit_RowCount_RZ = intEdit("Edit_RowCount_RZ");
    addRow(g, 0, 0, QStringLiteral("保养计划提前"), edtPlanMaintain, QStringLiteral("天提醒"));
    addRow(g, 1, 0, QStringLiteral("保修计划提前"), edtPlanRepair, QStringLiteral("天提醒"));
    addRow(g, 2, 0, QStringLiteral("首保计划提前"), edtPlanFirst, QStringLiteral("天提醒"));
    addRow(g, 3, 0, QStringLiteral("年审计划提前"), edtPlanYear, QStringLiteral("天提醒"));
    addRow(g, 4, 0, QStringLiteral("其他计划提前"), edtPlanOther, QStringLiteral("天提醒"));
    addRow(g, 5, 0, QStringLiteral("汽修基本信息每页行数"), Edit_RowCount_RZ);
    // The position in this array is the link to RepairCountSettings: entry i there names the
    // setting shown in counts[i]. applyLoaded and SaveSettings repeat the same array, so a
    // reordering or a new entry must be made in all three places and in the table, or values end
    // up under the wrong setting.
    QLineEdit* counts[6] = {edtPlanMaintain, edtPlanRepair, edtPlanFirst, edtPlanYear, edtPlanOther, Edit_RowCount_RZ};
    for (int i = 0; i < 6; ++i)
        bindSetting(QString::fromLatin1(RepairCountSettings()[size_t(i)].Name), counts[i]);

    auto pickEdit = [group](const char* name) {
        auto* e = new TPickEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        e->setProperty("PickOnEnter", true);   // Enter opens the picker here
        return e;
    };
    edtRepairWash = pickEdit("edtRepairWash");
    edtPlanYearMaintain = pickEdit("edtPlanYearMaintain");
    edtRepairDefault = pickEdit("edtRepairDefault");
    edtDefaultCarMaster = pickEdit("edtDefaultCarMaster");
    addRow(g, 0, 1, QStringLiteral("洗车服务"), edtRepairWash);
    addRow(g, 1, 1, QStringLiteral("年审保养"), edtPlanYearMaintain);
    addRow(g, 2, 1, QStringLiteral("默认维修项目"), edtRepairDefault);
    cbxRepairAllotMode = new QComboBox(group);
    cbxRepairAllotMode->setObjectName(QStringLiteral("cbxRepairAllotMode"));
    // The item's index is what gets stored, 0 for the first and 1 for the second, so reordering
    // these items would change the meaning of modes already saved.
    cbxRepairAllotMode->addItems({QStringLiteral("计提工时金额"), QStringLiteral("计提考核工时")});
    addRow(g, 3, 1, QStringLiteral("提成模式"), cbxRepairAllotMode);
    addRow(g, 4, 1, QStringLiteral("默认车主"), edtDefaultCarMaster);
    cbxDefaultRegister = new TExComboBox(group);
    cbxDefaultRegister->setObjectName(QStringLiteral("cbxDefaultRegister"));
    cbxDefaultRegister->SetExStyle(ecsGrid);
    cbxDefaultRegister->SetColCount(2);
    cbxDefaultRegister->SetColText(QStringLiteral("车牌前缀名称"));
    cbxDefaultRegister->SetColValue(QStringLiteral("车牌前缀代码"));
    cbxDefaultRegister->SetDropWidth(300);
    cbxDefaultRegister->SetDropHeight(173);
    cbxDefaultRegister->SetCreateLinkGrid(true);
    // The list of prefixes is not fetched while the page is built; the combo asks for it through
    // this callback when it is about to load its data.
    cbxDefaultRegister->OnBeforLoadData = [this](QObject*) { AllBeforLoadData(); };
    addRow(g, 5, 1, QStringLiteral("默认车牌前缀"), cbxDefaultRegister);
    g->setColumnStretch(4, 1);

    // Each picker gets the addresses of its id and text members, and its action passes the edit
    // itself as Sender, which is how RZ_AllButtonClick tells the four apart.
    bindPicker(edtRepairDefault, &FRepairDefaultID, &FRepairDefaultText, [this] { RZ_AllButtonClick(edtRepairDefault); });
    bindPicker(edtRepairWash, &FRepairWashID, &FRepairWashText, [this] { RZ_AllButtonClick(edtRepairWash); });
    bindPicker(edtPlanYearMaintain, &FPlanYearMaintainID, &FPlanYearMaintainText, [this] { RZ_AllButtonClick(edtPlanYearMaintain); });
    bindPicker(edtDefaultCarMaster, &FDefaultCarMasterID, &FDefaultCarMasterText, [this] { RZ_AllButtonClick(edtDefaultCarMaster); });
}

void TfrmSystemConfig_KT::InitGrids()
{
    TfrmSystemConfig::InitGrids();
}

// Sorts one stored setting into the member or control that holds it, ignoring case in the name.
// Ids are only remembered here; their names are looked up in settingsLoaded. Every pair also goes
// on to the base, including those handled here.
void TfrmSystemConfig_KT::applyLoaded(const QString& name, const QString& value)
{
    auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    QLineEdit* counts[6] = {edtPlanMaintain, edtPlanRepair, edtPlanFirst, edtPlanYear, edtPlanOther, Edit_RowCount_RZ};
    if (is("REPAIR_DEFAULT_ID"))
        FRepairDefaultID = value;
    else if (is("REPAIR_WASH_ID"))
        FRepairWashID = value;
    else if (is("PlanYear_Maintain_ID"))
        FPlanYearMaintainID = value;
    else if (is("RZ_Default_CarMaster_ID"))
        FDefaultCarMasterID = value;
    else if (is("Repair_Sum_Allot_Mode")) {
        // The raw number is kept beside the selection because the combo can show only its own
        // items. With two items, a stored 1 selects the second, while a stored 5 leaves the combo
        // at -1 and survives only in m_loadedAllotMode.
        const int i = StrToIntDef0(value);
        m_loadedAllotMode = i;
        cbxRepairAllotMode->setCurrentIndex(i >= 0 && i < cbxRepairAllotMode->count() ? i : -1);
    } else if (is("RZ_Default_Register_ID"))
        cbxDefaultRegister->SetProgramText(value);
    else
        for (int i = 0; i < 6; ++i)
            if (is(RepairCountSettings()[size_t(i)].Name))
                counts[i]->setText(QString::number(StrToIntDef0(value)));
    TfrmSystemConfig::applyLoaded(name, value);
}

// Runs after the ids are in place, since it queries by them. It also locks the controls that may
// not be changed, the commission mode only when Opened is true.
void TfrmSystemConfig_KT::settingsLoaded(bool Opened)
{
    if (Opened)
        cbxRepairAllotMode->setEnabled(false);

    // Names of the chosen records; a record not found leaves its edit empty and keeps its id.
    const std::pair<QString*, TPickEdit*> items[] = {
        {&FRepairDefaultID, edtRepairDefault}, {&FRepairWashID, edtRepairWash}, {&FPlanYearMaintainID, edtPlanYearMaintain}};
    for (const auto& [id, edit] : items) {
        edit->clear();
        // An empty statement means there is nothing to look up, so the edit stays cleared.
        const QString sql = RepairItemNameSQL(*id);
        if (sql.isEmpty())
            continue;
        if (OpenSQL(sql, SQLDataSet, true) && !SQLDataSet->IsEmpty())
            edit->setText(SQLDataSet->FieldByName(QStringLiteral("LongName"))->AsString());
        // SQLDataSet is shared by all these look-ups, so it is closed before the next one, also
        // when the query failed or found no row.
        SQLDataSet->Close();
    }
    edtDefaultCarMaster->clear();
    // The car owner is looked up by SelfID in a table of its own, so it cannot join the loop
    // above.
    if (!FDefaultCarMasterID.isEmpty()) {
        if (OpenSQL(QStringLiteral("Select LongName from AAAAABY where SelfID =") + services::Lit(FDefaultCarMasterID), SQLDataSet, true)
            && !SQLDataSet->IsEmpty())
            edtDefaultCarMaster->setText(SQLDataSet->FieldByName(QStringLiteral("LongName"))->AsString());
        SQLDataSet->Close();
    }
    // In this system these are kept as stored.
    edtServeRate->setEnabled(false);
    edtServeTerm->setEnabled(false);
    MenKtypeEdit->setEnabled(false);
}

// The base saves first, and if it refuses, none of the repair settings are written.
bool TfrmSystemConfig_KT::SaveSettings()
{
    if (!TfrmSystemConfig::SaveSettings())
        return false;
    SetServerConfig(QStringLiteral("REPAIR_DEFAULT_ID"), FRepairDefaultID, QStringLiteral("默认维修项目"));
    SetServerConfig(QStringLiteral("REPAIR_WASH_ID"), FRepairWashID, QStringLiteral("洗车服务"));
    SetServerConfig(QStringLiteral("PlanYear_Maintain_ID"), FPlanYearMaintainID, QStringLiteral("年审保养"));
    QLineEdit* counts[6] = {edtPlanMaintain, edtPlanRepair, edtPlanFirst, edtPlanYear, edtPlanOther, Edit_RowCount_RZ};
    // The edit's text is turned into a number and back, so what is stored is a plain integer
    // whatever form the text had.
    for (int i = 0; i < 6; ++i)
        SetServerConfig(QString::fromLatin1(RepairCountSettings()[size_t(i)].Name), QString::number(StrToIntDef0(counts[i]->text())),
                        QString::fromUtf16(RepairCountSettings()[size_t(i)].Description));
    const int allot = cbxRepairAllotMode->currentIndex();
    // The loaded mode goes along with the index for the case where nothing is selected: a stored 5
    // shows as -1, and the -1 itself must not replace it.
    SetServerConfig(QStringLiteral("Repair_Sum_Allot_Mode"), SavedIndex(allot, m_loadedAllotMode), QStringLiteral("汽修提成模式"));
    SetServerConfig(QStringLiteral("RZ_Default_CarMaster_ID"), FDefaultCarMasterID, QStringLiteral("默认车主"));
    SetServerConfig(QStringLiteral("RZ_Default_Register_ID"), cbxDefaultRegister->text(), QStringLiteral("默认车牌前缀"));
    return true;
}

// Lets the user choose one repair item. ID and Name are written only when it returns true, so a
// caller can keep its old values on false. The id is the record's IndexID as text.
bool TfrmSystemConfig_KT::pickRepairItem(QString& ID, QString& Name)
{
    // SelectBasic_RZ is a replaceable function that may be unset; calling it empty would throw, so
    // the user gets a message instead.
    if (!SelectBasic_RZ) {
        ShowNotAvailable(QStringLiteral("汽修项目选择"));
        return false;
    }
    TBaseArray_RZ chosen;
    if (!SelectBasic_RZ(QLatin1Char('J'), nullptr, 1, chosen, QString()) || chosen.isEmpty())
        return false;
    ID = QString::number(chosen.first().IndexID);
    Name = chosen.first().LongName;
    return true;
}

// Common click handler of the four pick edits. The car owner comes from the general picker, the
// other three from pickRepairItem. If the choice is cancelled, the id, the text and the edit all
// keep their values.
void TfrmSystemConfig_KT::RZ_AllButtonClick(QObject* Sender)
{
    QString id, name;
    if (Sender == edtDefaultCarMaster) {
        if (!pickOne(QLatin1Char('B'), QLatin1Char('0'), QStringLiteral("00000"), id, name))
            return;
        FDefaultCarMasterID = id;
        FDefaultCarMasterText = name;
        edtDefaultCarMaster->setText(name);
        return;
    }
    const std::tuple<TPickEdit*, QString*, QString*> targets[] = {
        {edtRepairDefault, &FRepairDefaultID, &FRepairDefaultText},
        {edtRepairWash, &FRepairWashID, &FRepairWashText},
        {edtPlanYearMaintain, &FPlanYearMaintainID, &FPlanYearMaintainText},
    };
    // Finds the row whose edit was clicked; a Sender that matches none falls through without
    // effect.
    for (const auto& [edit, field, text] : targets) {
        if (Sender != edit)
            continue;
        if (!pickRepairItem(id, name))
            return;
        edit->setText(name);
        *field = id;
        *text = name;
        return;
    }
}

// Supplies the prefix list to the combo. Without a look-up function, or when it returns null, the
// combo keeps the dataset it had.
void TfrmSystemConfig_KT::AllBeforLoadData()
{
    if (!OpenRepairLookup)
        return;
    if (TClientDataSet* list = OpenRepairLookup(QStringLiteral("RegisterInfo"), QLatin1Char('C')))
        cbxDefaultRegister->SetDataSet(list);
}

// Returns null when Execute fails, and the form is then already deleted. Otherwise the form is
// shown, by the caller's Show function if there is one, and the pointer is returned. The form has
// no parent that would delete it.
TfrmSystemConfig* ShowSystemConfig(const std::function<void(QWidget*)>& Show)
{
    auto* form = new TfrmSystemConfig_KT(nullptr);
    if (!form->Execute()) {
        delete form;
        return nullptr;
    }
    if (Show)
        Show(form);
    else
        form->show();
    return form;
}
