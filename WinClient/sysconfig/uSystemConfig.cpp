/*
 * Shows the user configuration form, filling its controls from settings and item switches held on
 * the server and writing them back on OK. Execute prepares the grids, LoadSettings puts the
 * setting rows into the bound controls and fields, and FillItemGrids then fetches the item list
 * whose query LoadSettings opened last, so these two must run in that order. The item grids are
 * only the visible side of the switches: SetupIDGrid holds each item's order number, page, row and
 * state, a toggle updates both, and SaveSettings reads SetupIDGrid alone. Saving checks the
 * entries, then writes the settings, the costing mode and the item states in blocks of 30. Server
 * calls go through DataModule1, and picker edits keep an ID and a remembered text beside the name
 * they show.
 */
#include "uSystemConfig.h"
#include "uEntryProcs.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysConfigServices.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uSeams.h"
#include "uGridCol.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>
#include <utility>

namespace {

// The backup combos convert their text after the change event, as a posted message does.
constexpr QEvent::Type kBackupEvent = QEvent::Type(QEvent::User + 100);
// Carries the number of the combo to convert: 0 is cbxAutoBackup, other values are
// cbxAutoDelBackup, as BackupChoiceToDays reads it.
struct BackupEvent : QEvent
{
    explicit BackupEvent(int w) : QEvent(kBackupEvent), which(w) {}
    int which;
};

// A null or invalid answer becomes an empty string, so the caller cannot tell a missing setting
// from one that is stored empty. Where that difference matters, as with the WeiXin key,
// GetServerConfig is called directly and the QVariant tested.
void settingTextFromServer(const QString& name, QString& text)
{
    QVariant v = QString();
    GetServerConfig(name, QString(), v);
    text = v.isNull() ? QString() : v.toString();
}

// SaveSysConfigItems with the block's 30 states spread as arguments.
template<size_t... I>
bool saveBlock(const TItemBlock& b, int& result, std::index_sequence<I...>)
{
    // The pack expands to States[0] up to States[29], each a separate argument in block order. The
    // return value says only whether the call went through; the server's own answer arrives in
    // result and has to be tested by the caller.
    return DataModule1->TryCall(disp::SaveSysConfigItems, GetOperatorID(), GetCompanyID(), QString(), b.Name, b.States[I]...,
                                Var(result));
}

} // namespace

// ---- TRadioGroup --------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent, int Columns) : QGroupBox(Caption, Parent)
{
    auto* g = new QGridLayout(this);
    for (int i = 0; i < Items.size(); ++i) {
        auto* b = new QRadioButton(Items[i], this);
        Buttons << b;
        // Fills row by row: with Columns = 2, item 3 lands in row 1, column 1. Columns must be at
        // least 1, since it is the divisor.
        g->addWidget(b, i / Columns, i % Columns);
        // clicked comes from the user's action and not from setChecked, so SetItemIndex can load a
        // value without running OnClick. OnClick is looked up at the click, so it may be assigned
        // after construction.
        connect(b, &QRadioButton::clicked, this, [this] {
            if (OnClick)
                OnClick();
        });
    }
}

// Gives -1 when no button is checked, which is also the state SetItemIndex leaves for an index
// without a button.
int TRadioGroup::ItemIndex() const
{
    for (int i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->isChecked())
            return i;
    return -1;
}

void TRadioGroup::SetItemIndex(int Index)
{
    if (Index >= 0 && Index < Buttons.size()) {
        Buttons[Index]->setChecked(true);
        return;
    }
    // An exclusive button that is checked cannot be unchecked by setChecked(false) as long as it
    // is exclusive. Exclusivity is therefore lifted for the moment of clearing and put back
    // afterwards, so that later clicks again leave one choice.
    for (QRadioButton* b : Buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

// ---- construction -------------------------------------------------------------------------------

TfrmSystemConfig::TfrmSystemConfig(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmSystemConfig"));
    SetCaption(QStringLiteral("用户配置"));
    // Closing the form also deletes it, so closeForm has to be the last thing a handler does.
    setAttribute(Qt::WA_DeleteOnClose);
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    SQLDataSet = new TClientDataSet(this, QStringLiteral("SQLDataSet"));
    SQLDataSet->ProviderName = QStringLiteral("QueryProvider2");
    // Without a data module the form can still be built; ReadSettingRows and OpenSQL test the
    // pointer again before they call the server.
    if (DataModule1) {
        BasicDataSet->RemoteServer = DataModule1->ComConnect;
        SQLDataSet->RemoteServer = DataModule1->ComConnect;
    }
    buildPages();
    resize(820, 560);
    FormCreate();
}

TfrmSystemConfig::~TfrmSystemConfig() = default;

// Each logical column takes three grid cells: label, control, suffix. Col = 1 therefore uses cells
// 3, 4 and 5. With an empty label no QLabel is made, nothing is recorded and null is returned.
QLabel* TfrmSystemConfig::addRow(QGridLayout* Grid, int Row, int Col, const QString& Label, QWidget* Control, const QString& Suffix)
{
    QLabel* l = nullptr;
    if (!Label.isEmpty()) {
        l = new QLabel(Label, Control->parentWidget());
        l->setBuddy(Control);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->addWidget(l, Row, Col * 3);
        // LoadSettings goes through this map to hide the label of a hidden control.
        m_labels.insert(Control, l);
    }
    Grid->addWidget(Control, Row, Col * 3 + 1);
    if (!Suffix.isEmpty())
        Grid->addWidget(new QLabel(Suffix, Control->parentWidget()), Row, Col * 3 + 2);
    return l;
}

// Names are kept in lower case, so a lookup works whatever the case of the stored name. Binding a
// second control to the same name replaces the first.
void TfrmSystemConfig::bindSetting(const QString& Setting, QWidget* Control)
{
    m_settings.insert(Setting.toLower(), Control);
}

// Null for a name without a control, such as settings kept in a field; callers have to allow for
// it.
QWidget* TfrmSystemConfig::ControlOf(const QString& Setting) const
{
    return m_settings.value(Setting.toLower());
}

QLabel* TfrmSystemConfig::LabelOf(QWidget* Control) const
{
    return m_labels.value(Control);
}

// Ties an edit to the ID behind its text and to the text last accepted. Both pointers are kept and
// written through later by eventFilter, so they must live as long as the form. A pick handler that
// changes the edit must change the remembered text too, or leaving the edit would bring the
// earlier name back.
void TfrmSystemConfig::bindPicker(TPickEdit* Edit, QString* ID, QString* Remembered, std::function<void()> Pick)
{
    Edit->OnPick = std::move(Pick);
    Edit->installEventFilter(this);
    m_pickers << PickBinding{Edit, ID, Remembered};
}

namespace {
// The result code a query that did not reach the server is reported with.
constexpr int kFailedQuery = -2;
} // namespace

// ---- opening ------------------------------------------------------------------------------------

bool TfrmSystemConfig::Execute()
{
    TSysConfigState state;
    state.RunMode = RunMode;
    state.Online = OnlineMode();
    const TSysConfigEnabling enabling = SysConfigEnabling(state);
    MenKtypeEdit->setEnabled(enabling.ShopStore);
    OK_Button->setEnabled(enabling.Save);
    PageControl->setTabVisible(PageControl->indexOf(tsVocation), false);
    // InitGrids sets the default column widths, so it has to run before the layouts are loaded;
    // the other way round it would overwrite them.
    InitGrids();
    Input_Grid->LoadColLayout(QStringLiteral("1"));
    Query_Grid->LoadColLayout(QStringLiteral("2"));
    Other_Grid->LoadColLayout(QStringLiteral("3"));
    QCoreApplication::processEvents();
    // LoadSettings has already reported its own failure through CheckResultCode. FillItemGrids
    // only returns false, which is why its failure is reported here.
    if (!LoadSettings())
        return false;
    if (!FillItemGrids()) {
        CheckResultCode(kFailedQuery);
        return false;
    }
    PageControl->setCurrentWidget(tsSystem);
    return true;
}

void TfrmSystemConfig::InitGrids()
{
    // No fixed column: the first column ("行号") is a data column with its own caption.
    for (TStringExGrid* g : {Input_Grid, Query_Grid, Other_Grid, SetupIDGrid})
        g->SetFixedCols(0);
    for (TStringExGrid* g : {Input_Grid, Query_Grid, Other_Grid}) {
        g->InitColumns(3, {QStringLiteral("RowNo"), QStringLiteral("ShortName"), QStringLiteral("STATS")},
                       {QStringLiteral("行号"), QStringLiteral("配置类名"), QStringLiteral("允许")}, {37, 298, 48});
        // Cells and columns are addressed by column ID, and ID 2 is the state. Its box counts as
        // ticked when the cell text is exactly "True"; Input_GridDblClick writes either that text
        // or an empty one.
        if (const int at = g->IndexOfColID(2); at >= 0) {
            TGridCol* c = g->GridCols()->Items(at);
            c->CheckValue = QStringLiteral("True");
            c->SetControlType(ctCheck);
        }
        // Cell editing is off because a state must change through Input_GridDblClick, which also
        // updates SetupIDGrid. A tick made directly in the cell would not reach the save.
        g->SetOptions((g->Options() | goRowSelect) & ~TGridOptions(goEditing));
        g->AutoColWidth = false;
        const int widths[3] = {37, 298, 48};
        for (int i = 0; i < 3; ++i)
            g->SetColWidths(i, widths[i]);
    }
    // The link between a grid row and its item number: column 0 is the order number, 1 the page, 2
    // the row on that page and 3 the state.
    SetupIDGrid->InitColumns(5, {QStringLiteral("Order"), QStringLiteral("Page"), QStringLiteral("Row"), QStringLiteral("State"), QStringLiteral("Spare")},
                             {QStringLiteral("对应ORDER号"), QStringLiteral("对应的页号"), QStringLiteral("对应的行号"), QStringLiteral("对应状态"), QString()});
}

// Runs the statement on the server first and opens DataSet for the rows only if Fetch is set. True
// needs a call that went through and a result of 0; the preset -1 keeps an unanswered call from
// looking like success.
bool TfrmSystemConfig::OpenSQL(const QString& SQL, TClientDataSet* DataSet, bool Fetch)
{
    DataSet->Close();
    DataSet->Params.Clear();
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, SQL, Var(result)) || result != 0)
        return false;
    return !Fetch || DataModule1->TryOpen(DataSet);
}

// True until the server's INIOVER setting reads 1. LoadSettings uses the opposite to decide which
// controls are locked.
bool TfrmSystemConfig::isBeforeOpened() const
{
    QString v;
    settingTextFromServer(QStringLiteral("INIOVER"), v);
    return StrToIntDef0(v) != 1;
}

// The length of an edit limits typing only: a longer stored value is shown and written back
// whole (the edit's limit grows to hold it).
void TfrmSystemConfig::showStored(QLineEdit* Edit, const QString& Value)
{
    // The limit has to grow before setText, which cuts the text to maxLength. With a limit of 10
    // and 14 stored characters, the last 4 would vanish from the edit and then from the server at
    // the next save.
    if (Edit->maxLength() < Value.size())
        Edit->setMaxLength(Value.size());
    Edit->setText(Value);
}

void TfrmSystemConfig::setText(const QString& Setting, const QString& Value)
{
    // A name without a control, or with one that is not a line edit, is passed over silently.
    if (auto* e = qobject_cast<QLineEdit*>(ControlOf(Setting)))
        showStored(e, Value);
}

// Takes one stored row to its control or field. The two special names are handled first, then the
// kind in the setting's definition chooses the conversion.
void TfrmSystemConfig::applyLoaded(const QString& Name, const QString& Value)
{
    // Values are taken exactly as stored: keys, tax numbers and ids are case-sensitive.
    if (Name.compare(QLatin1String("SameCostingMode"), Qt::CaseInsensitive) == 0) {
        // A stored value that has no matching entry gives a negative index and leaves the combo as
        // it stands.
        const int index = CostingIndexOfStored(Value);
        if (index >= 0)
            CostMode_Box->setCurrentIndex(index);
        return;
    }
    if (Name.compare(WeiXinKeySetting(), Qt::CaseInsensitive) == 0)
        return;   // read through the server, which opens it
    // Rows without a definition are ignored. SaveSettings walks the definitions too, so such rows
    // are not written back either.
    const TSettingDef* d = FindSettingDef(Name);
    if (!d)
        return;
    // From here the spelling of the definition is used rather than that of the row, which lets the
    // field names below be compared exactly.
    const QString name = QString::fromLatin1(d->Name);
    QWidget* w = ControlOf(name);
    switch (d->Kind) {
    case TSettingKind::Text:
    case TSettingKind::IntEdit:
    case TSettingKind::FloatEdit:
        setText(name, LoadedEditText(d->Kind, Value));
        break;
    case TSettingKind::ComboIndex:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            const int i = StrToIntDef0(Value);
            // An index outside the list shows as no choice, while the number itself is remembered.
            // With 3 entries and a stored 7 the combo goes to -1, and SaveSettings later passes
            // both -1 and 7 to SavedIndex.
            c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
            m_storedIndex.insert(c, i);
        }
        break;
    case TSettingKind::RadioIndex:
        if (auto* r = qobject_cast<TRadioGroup*>(w)) {
            // The Tag keeps the value as loaded: an index without a button is written back as it was.
            r->SetItemIndex(StrToIntDef0(Value));
            r->Tag = StrToIntDef0(Value);
        }
        break;
    case TSettingKind::CheckExact:
    case TSettingKind::CheckTrue:
        if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setChecked(LoadedChecked(d->Kind, Value));
        break;
    case TSettingKind::ComboText:
    case TSettingKind::ComboTextInt:
    case TSettingKind::Backup:
        // setEditText has an effect only on an editable combo, so the controls bound to these
        // kinds must be editable.
        if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(Value);
        break;
    case TSettingKind::Field:
        // These settings have no control of their own: the IDs go to fields, and LoadSettings
        // looks up the names to show once all rows are in.
        if (name == QLatin1String("MenStockID"))
            FMenStockID = Value;
        else if (name == QLatin1String("CenterID"))
            FCenterID = Value;
        else if (name == QLatin1String("PAY_AliBaAccountID"))
            FAliBaAccountID = Value;
        else if (name == QLatin1String("PAY_WeiXinAccountID"))
            FWeiXinAccountID = Value;
        break;
    }
}

// The server opens the query under its code, then BasicDataSet fetches the rows. Each is called
// while that dataset is still open and being stepped through, so it must not use BasicDataSet
// itself. Failures are reported here, and callers just return.
bool TfrmSystemConfig::ReadSettingRows(const std::function<void(const QString&, const QString&)>& Each)
{
    BasicDataSet->Close();
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::OpenBasicQuery, GetOperatorID(), GetCompanyID(), QStringLiteral("AAAAAFH"), Var(result)))
        return CheckResultCode(kFailedQuery);
    if (!CheckResultCode(result))
        return false;
    if (!DataModule1->TryOpen(BasicDataSet))
        return CheckResultCode(kFailedQuery);
    // The rows may carry their columns under either of two pairs of names; each column is looked
    // up separately.
    TField* nameField = BasicDataSet->FindField(QStringLiteral("Name"));
    TField* valueField = BasicDataSet->FindField(QStringLiteral("Value"));
    if (!nameField)
        nameField = BasicDataSet->FindField(QStringLiteral("SUBNAME"));
    if (!valueField)
        valueField = BasicDataSet->FindField(QStringLiteral("SUBVALUE"));
    // Values are passed exactly as stored: keys, tax numbers and ids are case-sensitive.
    for (BasicDataSet->First(); nameField && valueField && !BasicDataSet->Eof(); BasicDataSet->Next())
        Each(nameField->AsString(), valueField->AsString());
    BasicDataSet->Close();
    return true;
}

bool TfrmSystemConfig::LoadSettings()
{
    // The starting choice, set before the rows are read so that a stored value can replace it.
    rgpVocation->SetItemIndex(0);
    if (!ReadSettingRows([this](const QString& Name, const QString& Value) { applyLoaded(Name, Value); }))
        return false;
    BasicDataSet->Close();
    const bool opened = !isBeforeOpened();
    settingsLoaded(opened);
    // A read that failed leaves the value invalid; the save then keeps the stored key unless a
    // new one is typed, so an unreadable moment never erases it.
    QVariant key;
    GetServerConfig(WeiXinKeySetting(), QString(), key);
    m_keyRead = key.isValid();
    edtWeiXinKey->setText(key.toString());

    QString name;
    // The IDs came with the setting rows, so names can be looked up only now. name is emptied
    // before each further lookup, so that one which leaves it untouched cannot show the previous
    // name.
    GetLongName(QStringLiteral("AAAAAEO"), FMenStockID, name);
    MenKtypeEdit->setText(name);
    name.clear();
    GetLongName(QStringLiteral("AAAAABY"), FCenterID, name);
    edtCenter->setText(name);
    // The default account is settled before its name is looked up, so the name shown belongs to
    // the ID that will be saved.
    FAliBaAccountID = PaymentAccountOrDefault(FAliBaAccountID, true);
    FWeiXinAccountID = PaymentAccountOrDefault(FWeiXinAccountID, false);
    name.clear();
    GetLongName(QStringLiteral("AAAAAAC"), FAliBaAccountID, name);
    edtAliBaAccount->setText(name);
    name.clear();
    GetLongName(QStringLiteral("AAAAAAC"), FWeiXinAccountID, name);
    edtWeiXinAccount->setText(name);

    TSysConfigState state;
    state.RunMode = RunMode;
    state.Opened = opened;
    // Reads the check box after the rows were applied, so the till details follow the stored
    // setting.
    state.UsePos = cbUsePos->isChecked();
    const TSysConfigEnabling enabling = SysConfigEnabling(state);
    // Only ever switched off here: what the run mode or the car-repair page switched off stays off.
    const std::pair<QWidget*, bool> locks[] = {
        {CostMode_Box, enabling.Costing}, {rgpVocation, enabling.Costing},    {edtCenter, enabling.Costing},
        {cbUsePos, enabling.UsePos},      {cbPosSimpleMode, enabling.PosDetails}, {PosMode_Box, enabling.PosDetails},
        {edtPosName, enabling.PosDetails}};
    for (const auto& [w, on] : locks)
        if (!on)
            w->setEnabled(false);
    edtCenter->setVisible(enabling.HeadOfficeShown);
    // isHidden tells whether the control itself was hidden. isVisible would also be false for
    // controls on a page not in front, or before the form is shown, and would hide their labels
    // too.
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
        if (it.key() != cbxCorpType)
            it.value()->setVisible(!it.key()->isHidden());

    // The last step opens the item query on the server and leaves it waiting; FillItemGrids
    // fetches its rows. Another query through BasicDataSet's provider must not be put between the
    // two.
    BasicDataSet->Close();
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenBasicQuery, GetOperatorID(), GetCompanyID(), QStringLiteral("AAAAAFQ Order By [Order]"), Var(result)))
        return CheckResultCode(kFailedQuery);
    return CheckResultCode(result);
}

bool TfrmSystemConfig::FillItemGrids()
{
    TStringExGrid* grids[3] = {Input_Grid, Query_Grid, Other_Grid};
    for (TStringExGrid* g : grids)
        g->ClearData();
    SetupIDGrid->ClearData();
    // Fetches the query left open at the end of LoadSettings. The grids are already cleared, so
    // after a failure they are empty rather than showing old items.
    if (!DataModule1->TryOpen(BasicDataSet))
        return false;
    QList<TItemRow> rows;
    // FieldByName throws when a column is missing. That is turned into a plain false, with the
    // dataset closed, so the caller treats it like a failed query.
    try {
        for (BasicDataSet->First(); !BasicDataSet->Eof(); BasicDataSet->Next())
            rows << TItemRow{BasicDataSet->FieldByName(QStringLiteral("STATS"))->AsInteger(),
                             BasicDataSet->FieldByName(QStringLiteral("NUMBER"))->AsInteger(),
                             BasicDataSet->FieldByName(QStringLiteral("Order"))->AsInteger(),
                             BasicDataSet->FieldByName(QStringLiteral("ShortName"))->AsString()};
    } catch (const EDatabaseError&) {
        BasicDataSet->Close();
        return false;
    }
    BasicDataSet->Close();
    const TItemLayout layout = LayOutItems(rows);
    for (int i = 0; i < 3; ++i) {
        TStringExGrid* g = grids[i];
        const QList<TItemCell>& page = layout.Pages[size_t(i)];
        // Row 0 is the caption row, so row 1 shows page[0]. The grid grows ahead of the writing:
        // for row 5 a count of 6 or less becomes 7, which keeps a blank row below the last item.
        for (int row = 1; row <= page.size(); ++row) {
            if (g->RowCount() <= row + 1)
                g->SetRowCount(row + 2);
            g->SetCellByColID(0, row, QString::number(row));
            g->SetCellByColID(1, row, page[row - 1].Caption);
            g->SetCellByColID(2, row, page[row - 1].State);
        }
        // At least 17 rows, otherwise two more than the items: 10 items give 17 rows, 20 give 22.
        g->SetRowCount(std::max(17, int(page.size()) + 2));
    }
    // Index rows have the same offset, grid row 1 holding layout.Index[0]. Page and Row are
    // written as text because Input_GridDblClick compares them as text.
    for (int index = 1; index <= layout.Index.size(); ++index) {
        const TItemIndexRow& r = layout.Index[index - 1];
        if (SetupIDGrid->RowCount() <= index + 1)
            SetupIDGrid->SetRowCount(index + 2);
        SetupIDGrid->SetCellByColID(0, index, QString::number(r.Order));
        SetupIDGrid->SetCellByColID(1, index, QString::number(r.Page));
        SetupIDGrid->SetCellByColID(2, index, QString::number(r.Row));
        SetupIDGrid->SetCellByColID(3, index, r.State);
    }
    SetupIDGrid->SetRowCount(std::max(17, int(layout.Index.size()) + 2));
    return true;
}

// ---- saving -------------------------------------------------------------------------------------

bool TfrmSystemConfig::SaveSettings()
{
    // Runs in a fixed order: check the entries, write the settings, set the costing mode, send the
    // item blocks. A failed check stops before anything is written; a later failure returns false
    // with the earlier steps already sent to the server.
    TSettingEntries entries;
    entries.BillRowCount = edtBillRowCount->text();
    for (int i = 0; i < 5; ++i)
        entries.Decimals[i] = edtDecimal[i]->text();
    entries.NetworkID = edtNetworkID->text();
    entries.BarCutRight = edtBarCutRight->text();
    const TSettingCheck check = CheckSettingEntries(entries);
    if (!check.Field.isEmpty()) {
        ShowMsg(QStringLiteral("警告"), check.Message, QStringLiteral("myok"));
        // A disabled or invisible control cannot usefully take the focus, so the message alone has
        // to do then.
        if (QWidget* w = ControlOf(check.Field); w && w->isEnabled() && w->isVisible())
            w->setFocus();
        QGuiApplication::restoreOverrideCursor();
        return false;
    }
    // A blank network id is stored empty; a valid one as plain digits.
    edtNetworkID->setText(entries.NetworkID.trimmed().isEmpty() ? QString() : entries.NetworkID);
    // Done before the loop, which reads the values from the edits and not from entries.
    edtBarCutRight->setText(entries.BarCutRight);

    const bool shop = IsShopRunMode(RunMode);
    // A definition of a control kind must be bound to a control of the matching class: line edit,
    // combo, radio group or check box. The casts below rely on it, so a new definition needs its
    // bindSetting as well.
    for (const TSettingDef& d : SettingDefs()) {
        const QString name = QString::fromLatin1(d.Name);
        const QString description = QString::fromUtf16(d.Description);
        QWidget* w = ControlOf(name);
        // Both tests matter. After a successful read an empty edit means the key is to be cleared
        // and is saved; after a failed read only a typed key is.
        if (w == edtWeiXinKey && !m_keyRead && edtWeiXinKey->text().isEmpty())
            continue;
        QVariant value;
        switch (d.Kind) {
        case TSettingKind::Text:
        case TSettingKind::IntEdit:
        case TSettingKind::FloatEdit:
            value = SavedTextValue(d.Kind, qobject_cast<QLineEdit*>(w)->text());
            break;
        case TSettingKind::ComboIndex: {
            // A stored index the combo has no item for is written back as it was.
            const int i = qobject_cast<QComboBox*>(w)->currentIndex();
            // A setting that had no stored row has no remembered index; the current one then
            // stands in for it.
            value = SavedIndex(i, m_storedIndex.value(w, i));
            break;
        }
        case TSettingKind::RadioIndex: {
            const auto* r = qobject_cast<TRadioGroup*>(w);
            value = QString::number(SavedIndex(r->ItemIndex(), r->Tag));
            break;
        }
        case TSettingKind::CheckExact:
        case TSettingKind::CheckTrue:
            value = SavedChecked(qobject_cast<QCheckBox*>(w)->isChecked());
            break;
        case TSettingKind::ComboText:
        case TSettingKind::ComboTextInt:
        case TSettingKind::Backup:
            value = SavedTextValue(d.Kind, qobject_cast<QComboBox*>(w)->currentText(), w == cbxAutoBackup ? 0 : 1);
            break;
        case TSettingKind::Field:
            // Each Field setting needs a branch of its own here, since one without it would be
            // sent with an invalid value.
            if (name == QLatin1String("MenStockID"))
                value = FMenStockID;
            else if (name == QLatin1String("CenterID") || name == QLatin1String("ShopID")) {
                // A shop writes neither CenterID nor ShopID; continue skips the SetServerConfig
                // below. In other run modes both take the same ID.
                if (shop)
                    continue;
                value = FCenterID;
            } else if (name == QLatin1String("PAY_AliBaAccountID"))
                value = FAliBaAccountID;
            else if (name == QLatin1String("PAY_WeiXinAccountID"))
                value = FWeiXinAccountID;
            else if (name == QLatin1String("LastBakupDate")) {
                // Written only while the server has no date yet; the login date then serves as the
                // first one.
                QString last;
                settingTextFromServer(name, last);
                if (!last.isEmpty())
                    continue;
                value = GetLoginDate().toString(QStringLiteral("yyyy-MM-dd"));
            }
            break;
        }
        SetServerConfig(name, value, description);
    }

    int result = -1;
    const int mode = CostingModeOfIndex(CostMode_Box->currentIndex());
    if (!DataModule1->TryCall(disp::SetSameCostingMode, GetOperatorID(), GetCompanyID(), mode, Var(result)) || !CheckResultCode(result))
        return false;

    // Starts from the states currently in force for items 1 to 300, then lays the index rows over
    // them. An item that the server's list did not contain thus keeps its state instead of being
    // switched off.
    for (int n = 1; n <= 300; ++n)
        FItemStates[size_t(n)] = GetSysConfig(n) ? 1 : 0;
    // The grid has blank rows after its last item, and these are handed to ApplyIndexRow as empty
    // texts.
    for (int r = 1; r < SetupIDGrid->RowCount(); ++r)
        ApplyIndexRow(FItemStates, SetupIDGrid->GetCellByColID(0, r), SetupIDGrid->GetCellByColID(3, r));
    // Must come after the user's states are in and before the blocks are formed, or the adjusted
    // states would not be sent.
    ApplyItemDependencies();
    for (const TItemBlock& b : ItemBlocks(FItemStates)) {
        // Reset for every block, so the answer tested below cannot be left over from the one
        // before.
        result = 0;
        if (!saveBlock(b, result, std::make_index_sequence<30>{}))
            return false;
        if (result == -1) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库中无记录！"), QStringLiteral("myok"));
            return false;
        }
    }
    return true;
}

// The :: in the body is needed: without it the name would find this member again and not the free
// function that works on the states.
void TfrmSystemConfig::ApplyItemDependencies()
{
    ::ApplyItemDependencies(FItemStates);
}

void TfrmSystemConfig::OK_ButtonClick()
{
    // After a failed save the form stays open with the entries as they are. After a good one the
    // configuration is reloaded before SystemConfigSavedProc runs, so whoever is told sees the new
    // values, and closing comes last.
    if (!SaveSettings())
        return;
    LoadSystemConfig();
    if (SystemConfigSavedProc)
        SystemConfigSavedProc();
    closeForm();
}

void TfrmSystemConfig::Close_ButtonClick()
{
    closeForm();
}

void TfrmSystemConfig::closeForm()
{
    // As an MDI child the sub-window closes, taking the form with it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---- pickers ------------------------------------------------------------------------------------

bool TfrmSystemConfig::pickOne(QChar Kind, QChar Mode, const QString& Root, QString& SelfID, QString& LongName)
{
    // SelfID and LongName are written only when true is returned. A cancelled or empty choice
    // leaves them untouched, so callers can simply return.
    if (!SelectBasicProc) {
        ShowNotAvailable(QStringLiteral("基本信息选择"));
        return false;
    }
    TPickRequest r;
    r.Kind = Kind;
    r.Mode = Mode;
    r.RootID = Root;
    r.Options = 1;
    QList<TPickedRecord> picked;
    if (!SelectBasicProc(r, picked) || picked.isEmpty())
        return false;
    SelfID = picked.first().SelfID;
    LongName = picked.first().LongName;
    return true;
}

void TfrmSystemConfig::MenKtypeEditButtonClick()
{
    QString id, name;
    if (!pickOne(QLatin1Char('K'), QLatin1Char('0'), QString(), id, name))
        return;
    FMenStockID = id;
    MenKtypeEdit->setText(name);
    // Takes the text as the edit holds it, which may be shorter than name if the edit limits its
    // length.
    FStoreText = MenKtypeEdit->text();
}

void TfrmSystemConfig::edtCenterButtonClick()
{
    QString id, name;
    if (!pickOne(QLatin1Char('B'), QLatin1Char('0'), QString(), id, name))
        return;
    // The head office must be a partner with a warehouse, tested by the query on StockID. Only a
    // result of 0 accepts it; otherwise, also when the call itself fails, the message appears and
    // the former choice stays.
    int result = -1;
    const QString sql = QStringLiteral("SELECT 1 FROM AAAAABY WHERE StockID <> '' AND SelfID = ") + services::Lit(id);
    if (!DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) || result != 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("往来单位[") + name + QStringLiteral("]没有选择对应仓库，不能设置为总部仓库！"),
                QStringLiteral("myok"));
        return;
    }
    FCenterID = id;
    edtCenter->setText(name);
    FCenterText = edtCenter->text();
}

// Both payment accounts are chosen under the bank-deposit account.
void TfrmSystemConfig::pickAccount(TPickEdit* Edit, QString& ID, QString& Text)
{
    QString id, name;
    if (!pickOne(QLatin1Char('A'), QLatin1Char('0'), QStringLiteral("0000100004"), id, name))
        return;
    // ID, shown name and remembered text change together, and none of them changes when the choice
    // is cancelled.
    ID = id;
    Edit->setText(name);
    Text = name;
}

void TfrmSystemConfig::edtAliBaAccountDblClick()
{
    pickAccount(edtAliBaAccount, FAliBaAccountID, FAliBaAccountText);
}

void TfrmSystemConfig::edtWeiXinAccountDblClick()
{
    pickAccount(edtWeiXinAccount, FWeiXinAccountID, FWeiXinAccountText);
}

// ---- other handlers -----------------------------------------------------------------------------

void TfrmSystemConfig::CostMode_BoxChange()
{
    // Entry 1 is the weighted average. This only warns that stock will be merged on saving; the
    // choice itself is not altered.
    if (CostMode_Box->currentIndex() == 1)
        ShowMsg(QStringLiteral("提示信息"),
                QStringLiteral("如果您选择了加权平均算法，我们将在保存数据时为您自动的合并\n库存商品，如果您不想合并，请不要统一的使用加权平均算法！"),
                QStringLiteral("myok"));
}

void TfrmSystemConfig::cbxAutoBackupChange(int Which)
{
    QCoreApplication::postEvent(this, new BackupEvent(Which));
}

// Converts the text found when the event arrives, not the one at posting, so several quick changes
// end with the last text. Events still waiting when the form is deleted are dropped by Qt.
void TfrmSystemConfig::BackupChoiceToDays(int Which)
{
    QComboBox* c = Which == 0 ? cbxAutoBackup : cbxAutoDelBackup;
    c->setEditText(::BackupChoiceToDays(Which, c->currentText()));
}

void TfrmSystemConfig::customEvent(QEvent* Event)
{
    // The type test makes the cast valid, as only BackupEvent is built with this type.
    if (Event->type() == kBackupEvent)
        BackupChoiceToDays(static_cast<BackupEvent*>(Event)->which);
}

// True when the text is a valid time. Otherwise it explains the format and puts the focus back;
// eventFilter ignores the result and lets the focus event go on.
bool TfrmSystemConfig::edtBackupTimeExit()
{
    if (IsBackupTimeText(edtBackupTime->text()))
        return true;
    ShowMsg(QString(), QStringLiteral("你所输入的时间格式不正确，请重新输入，正确的格式如[17:00]！"), QStringLiteral("myok"));
    edtBackupTime->setFocus();
    return false;
}

void TfrmSystemConfig::PosMode_BoxChange()
{
    edtPosName->setText(PosMode_Box->currentText());
}

// Covers the same three controls that LoadSettings locks when the till is not in use, but this one
// can also switch them on again.
void TfrmSystemConfig::cbUsePosClick()
{
    const bool on = cbUsePos->isChecked();
    edtPosName->setEnabled(on);
    PosMode_Box->setEnabled(on);
    cbPosSimpleMode->setEnabled(on);
}

// Kind is the index shared by edtDecimal and UpDown, 0 to 4. SaveSettings reads the edits, so the
// spin box value has to be copied there to count.
void TfrmSystemConfig::UpDownClick(int Kind)
{
    edtDecimal[Kind]->setText(QString::number(UpDown[Kind]->value()));
}

// The page's Tag, 1 to 3, names its grid. A page without that property gives 0 and so null, which
// callers take as nothing to toggle.
TStringExGrid* TfrmSystemConfig::activeItemGrid() const
{
    switch (PageControl->currentWidget()->property("Tag").toInt()) {
    case 1:
        return Input_Grid;
    case 2:
        return Query_Grid;
    case 3:
        return Other_Grid;
    default:
        return nullptr;
    }
}

void TfrmSystemConfig::Input_GridDblClick()
{
    TStringExGrid* g = activeItemGrid();
    if (!g)
        return;
    const int row = g->Row();
    // Blank rows below the last item have no row number and cannot be toggled.
    if (g->GetCellByColID(0, row).trimmed().isEmpty())
        return;
    const QString state = g->GetCellByColID(2, row).isEmpty() ? QStringLiteral("True") : QString();
    g->SetCellByColID(2, row, state);
    // Finds the item behind the row by page and row number. Toggling row 4 of the grid with Tag 2
    // sets the state of the index row that holds "2" and "4", and that row's order number tells
    // the save which item changed.
    const QString tag = QString::number(g->Tag), rowText = QString::number(row);
    for (int r = 1; r < SetupIDGrid->RowCount(); ++r)
        if (SetupIDGrid->GetCellByColID(1, r) == tag && SetupIDGrid->GetCellByColID(2, r) == rowText) {
            SetupIDGrid->SetCellByColID(3, r, state);
            break;
        }
}

void TfrmSystemConfig::rgpVocationClick()
{
    const int i = rgpVocation->ItemIndex();
    // Without a choice, or with one that has no page, the page shown stays as it is.
    if (i >= 0 && i < pnlMemos->count())
        pnlMemos->setCurrentIndex(i);
}

void TfrmSystemConfig::Button1Click()
{
    // Stored at once, before the trial payment, and not undone if the form is later closed without
    // OK.
    SetServerConfig(QStringLiteral("PAY_WeiXinAppID"), edtWeiXinAppID->text(), QStringLiteral("微信支付企业ID(AppID)"));
    SetServerConfig(WeiXinKeySetting(), edtWeiXinKey->text(), QStringLiteral("微信支付企业密码(Key)"));
    SetServerConfig(QStringLiteral("PAY_WeiXinMchID"), edtWeiXinMchID->text(), QStringLiteral("微信支付商户号(MCHID)"));
    if (!ShowWeiXinPay) {
        ShowNotAvailable(QStringLiteral("微信支付"));
        return;
    }
    // The trial uses 0.01 as both amount and bill total. ShowWeiXinPay takes the amount by
    // reference, so it needs a variable; what comes back in it is not used. The order number is
    // "WX" followed by 14 digits of date and time.
    double amount = 0.01;
    ShowWeiXinPay(QStringLiteral("WX") + seam::now().toString(QStringLiteral("yyyyMMddhhmmss")), amount, 0.01);
}

void TfrmSystemConfig::Button2Click()
{
    // As with the WeiXin trial, these values are on the server from here on, whatever becomes of
    // the form.
    SetServerConfig(QStringLiteral("PAY_AliBaAppID"), edtAliBaAppID->text(), QStringLiteral("支付宝企业ID(AppID)"));
    SetServerConfig(QStringLiteral("PAY_AliBaKeyFile"), edtAliBaKeyFile->text(), QStringLiteral("支付宝企业密匙(Key)"));
    if (!ShowAliPay) {
        ShowNotAvailable(QStringLiteral("支付宝支付"));
        return;
    }
    double amount = 0.01;
    ShowAliPay(QStringLiteral("ALi") + seam::now().toString(QStringLiteral("yyyyMMddhhmmss")), amount);
}

void TfrmSystemConfig::bbZvqPaySetupClick()
{
    QString program;
    QStringList args;
    PaySetupCommand(QCoreApplication::applicationDirPath(), program, args);
    // An empty procedure means the function is not available; a false result means the start
    // itself failed, and the message then names the program that was tried.
    if (!PaySetupProc) {
        ShowNotAvailable(QStringLiteral("联盟支付参数配置"));
        return;
    }
    if (!PaySetupProc(program, args))
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("无法启动联盟支付参数配置：") + program, QStringLiteral("myok"));
}

// ---- keys and focus -----------------------------------------------------------------------------

// Entering and leaving an edit count only for moves inside the form: a message box or picker
// window taking the focus is no exit (and its own message would otherwise repeat itself).
static bool movesInsideForm(QEvent* Event)
{
    // Other events are turned away first, because the cast below is valid for focus events only.
    if (Event->type() != QEvent::FocusIn && Event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<QFocusEvent*>(Event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

// Serves three groups in turn: the picker edits, the backup time and the item grids. True swallows
// an event; false lets the watched control handle it as usual.
bool TfrmSystemConfig::eventFilter(QObject* Watched, QEvent* Event)
{
    for (PickBinding& p : m_pickers) {
        if (Watched != p.Edit)
            continue;
        // Only edits with the PickOnEnter property open their picker on Enter. Returning true
        // keeps the key from going on to keyPressEvent, which would move the focus.
        if (Event->type() == QEvent::KeyPress && p.Edit->property("PickOnEnter").toBool()) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && p.Edit->OnPick) {
                p.Edit->OnPick();
                return true;
            }
        }
        if (!movesInsideForm(Event))
            return false;
        if (Event->type() == QEvent::FocusIn)
            *p.Remembered = p.Edit->text();
        else {
            // An ID can only come from the picker, so typed text never becomes a choice. Emptying
            // the edit clears the ID; anything else is replaced by the remembered text. With
            // "Main" chosen and "Mai" typed, leaving brings "Main" back and the ID is unchanged.
            if (p.Edit->text().isEmpty()) {
                p.ID->clear();
                p.Remembered->clear();
            } else
                p.Edit->setText(*p.Remembered);
        }
        return false;
    }
    if (Watched == edtBackupTime && Event->type() == QEvent::FocusOut && movesInsideForm(Event)) {
        edtBackupTimeExit();
        return false;
    }
    for (TStringExGrid* g : {Input_Grid, Query_Grid, Other_Grid}) {
        if (Watched == g && Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Works on the grid of the current page and its current row, as a double click
                // does. Returning true keeps Enter from also moving the focus.
                Input_GridDblClick();
                return true;
            }
            if (key == Qt::Key_Escape) {
                closeForm();
                return true;
            }
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

void TfrmSystemConfig::keyPressEvent(QKeyEvent* Event)
{
    // Enter goes to the next control, as Tab does, and is not passed to the base class.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Only the item grids close on Escape; a dialog's own Escape would hide the form and leave
    // its MDI window empty.
    if (Event->key() == Qt::Key_Escape)
        return;
    TfrmBaseForm::keyPressEvent(Event);
}

void TfrmSystemConfig::closeEvent(QCloseEvent* Event)
{
    TfrmBaseForm::closeEvent(Event);
}

void TfrmSystemConfig::resizeEvent(QResizeEvent* Event)
{
    TfrmBaseForm::resizeEvent(Event);
    // raise() puts the window above its siblings without giving it the focus.
    if (IsMdiChild())
        FormWindow()->raise();
}
