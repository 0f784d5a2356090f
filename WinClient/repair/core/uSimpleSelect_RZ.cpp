/*
 * Keeps a list of query conditions and lets the user fill in their values in a two-column grid.
 * Each condition's kind is sorted into a group, and the group decides which editor the row gets,
 * how a value is picked and whether typed text counts. The dialog shows texts in the main grid and
 * keeps the kind (column 0) and the value (column 1) in the link grid under the same row number;
 * date rows are read from the main grid instead. LastRow and LastText tie selection, picking and
 * typing together by holding the current row and its accepted text. ShowSimpleSelect loads the
 * rows, runs the dialog and writes the values back by position when it was accepted.
 */
#include "uSimpleSelect_RZ.h"
#include "CodePageCut.h"
#include "uGridHelper.h"
#include "uRepairFilters.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysPublic_RZ.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Counted in GBK bytes, not characters: 100 bytes hold 100 ASCII letters or 50 Chinese characters.
constexpr int kConditionBytes = 100;

// A look-up kind with its default caption and the list column shown in the cell. The kind is ASCII
// and compared as Latin-1; the two Chinese texts are UTF-16.
struct LookupRow
{
    const char* kind;
    const char16_t* caption;
    const char16_t* display;
};
// Being in this table is what makes a kind a look-up: grouping, default caption and display column
// all come from here. The kind string is also passed unchanged to OpenRepairLookup, so its
// spelling matters.
const LookupRow kLookups[] = {
    {"RepairStepInfo", u"维修进程", u"进程名称"},       {"BrandInfo", u"品牌", u"品牌名称"},
    {"ServiceTypeInfo", u"业务类别", u"业务类别名称"},  {"RepairTypeInfo", u"维修类别", u"维修类别名称"},
    {"ChangeRateInfo", u"汇率", u"外币名称"},           {"ManageChargeInfo", u"管理费", u"管理费名称"},
    {"GroupInfo", u"维修班组", u"班组名称"},            {"WorkTypeInfo", u"维修工种", u"工种名称"},
    {"CarClassInfo", u"车系", u"车系名称"},             {"CarTypeInfo", u"车型", u"车型名称"},
    {"AdjunctInfo", u"随车附件", u"附件名称"},          {"CheckInInfo", u"进厂检测", u"检测名称"},
    {"CheckOverInfo", u"完工检测", u"检测名称"},        {"FactoryInfo", u"厂牌", u"厂牌"},
    {"RegisterInfo", u"车牌前缀", u"车牌前缀名称"},     {"AAAAACC", u"颜色资料", u"颜色名称"},
    {"ParentClassInfo", u"第一类", u"大类名称"},        {"SonClassInfo", u"第二类", u"小类名称"},
    {"InsureTypeInfo", u"保险类型", u"保险类型"},       {"InsureBillStateInfo", u"保险理赔单状态", u"保险理赔单状态"},
};

// The result points into the static table, so it stays valid and must not be freed; an unknown
// kind gives nullptr. The comparison is exact, including case.
const LookupRow* lookupOf(const QString& Kind)
{
    for (const LookupRow& l : kLookups)
        if (Kind == QLatin1String(l.kind))
            return &l;
    return nullptr;
}

// The list carries no length, so it must end with nullptr or the loop runs past its end.
bool isOneOf(const QString& Kind, const char* const* list)
{
    for (const char* const* p = list; *p; ++p)
        if (Kind == QLatin1String(*p))
            return true;
    return false;
}

// The kinds in both picker lists are one character long, and PickRow relies on that when it passes
// only the first character on. A kind belongs in one list only, since ConditionGroupOf tests this
// one first.
const char* const kRepairKinds[] = {"J", "N", "Q", "V", "W", "X", "Y", "3", "4", "5", "A", nullptr};
// Z: the areas, shown among the standard pickers for the car-repair reports.
const char* const kStandardKinds[] = {"P", "B", "F", "E", "K", "M", "C", "O", "Z", nullptr};

} // namespace

// An empty or unknown kind ends as Other, which LoadConditions gives the same drop-down editor as
// a look-up.
TConditionGroup ConditionGroupOf(const QString& Kind)
{
    if (isOneOf(Kind, kRepairKinds))
        return TConditionGroup::RepairPicker;
    if (isOneOf(Kind, kStandardKinds))
        return TConditionGroup::StandardPicker;
    if (lookupOf(Kind))
        return TConditionGroup::Lookup;
    if (Kind == QLatin1String("BDT") || Kind == QLatin1String("EDT"))
        return TConditionGroup::Date;
    if (Kind == QLatin1String("TT"))
        return TConditionGroup::Text;
    if (Kind == QLatin1String("CK"))
        return TConditionGroup::Check;
    return TConditionGroup::Other;
}

// Searches the fixed captions first, then the warehouse-position kind O, then the look-up table.
QString DefaultConditionCaption(const QString& Kind)
{
    static const std::pair<const char*, const char16_t*> captions[] = {
        {"J", u"维修项目"}, {"N", u"保养项目计划及跟踪提醒信息"}, {"Q", u"故障信息"}, {"V", u"账类信息"}, {"W", u"零件信息"},
        {"X", u"附加项目信息"}, {"Y", u"汽修客户信息"}, {"3", u"保养标准信息"}, {"A", u"派工比例信息"}, {"4", u"维修套餐信息"},
        {"5", u"汽修单据信息"}, {"P", u"库存商品"}, {"B", u"往来单位"}, {"F", u"运货单位"}, {"E", u"公司职员"}, {"K", u"仓    库"},
        {"M", u"备 忘 录"}, {"C", u"分类客户"}, {"Z", u"地区"}, {"BDT", u"开始日期"}, {"EDT", u"结束日期"},
    };
    for (const auto& [k, c] : captions)
        if (Kind == QLatin1String(k))
            return QString::fromUtf16(c);
    // O stays out of the static table because that is filled once, on the first call; here PosName
    // is read afresh each time.
    if (Kind == QLatin1String("O"))
        return QStringLiteral("仓库") + PosName;
    if (const LookupRow* l = lookupOf(Kind))
        return QString::fromUtf16(l->caption);
    return QString();
}

// An empty result tells the drop-down loader that there is no list to open for this kind.
QString ConditionDisplayColumn(const QString& Kind)
{
    const LookupRow* l = lookupOf(Kind);
    return l ? QString::fromUtf16(l->display) : QString();
}

QString CutConditionText(const QString& Text)
{
    const QByteArray gbk = EncodeGbk(Text);
    // A text that fits is returned as it came, without the trip through GBK and back.
    if (gbk.size() <= kConditionBytes)
        return Text;
    // 60 Chinese characters make 120 bytes and come back as the first 50. With one ASCII letter in
    // front, the cut falls at 99 bytes (1 + 49 × 2), because byte 100 would be half a character.
    return DecodeGbk(CutCodePageBytes(gbk, kConditionBytes));
}

// All four texts are cut, the kind and caption too. Duplicates are accepted; the searches by kind
// or caption then reach only the first one.
void TSimpleSelectClass::AddCondition(const QString& Kind, const QString& Caption, const QString& Extra, const QString& Value)
{
    m_items.append({CutConditionText(Kind), CutConditionText(Caption), CutConditionText(Extra), CutConditionText(Value)});
}

void TSimpleSelectClass::GetItem(int Index, TSimpleSelectItem& Item) const
{
    // Checked before the assignment, so Item is unchanged when this throws.
    if (Index < 0 || Index >= m_items.size())
        throw std::out_of_range("condition index out of bounds");
    Item = m_items[Index];
}

void TSimpleSelectClass::SetValueAt(int Index, const QString& Value)
{
    if (Index < 0 || Index >= m_items.size())
        throw std::out_of_range("condition index out of bounds");
    m_items[Index].Value = CutConditionText(Value);
}

void TSimpleSelectClass::GetValueByKind(const QString& Kind, QString& Value) const
{
    // Cleared first, so a missing kind gives an empty text. The caller cannot tell that from a
    // condition whose value is empty.
    Value.clear();
    for (const TSimpleSelectItem& i : m_items)
        if (i.Kind == Kind) {
            Value = i.Value;
            return;
        }
}

// Compares with the caption as stored, after cutting. A condition added with a blank caption is
// not found under the default caption the dialog shows for it.
void TSimpleSelectClass::GetValue(const QString& Caption, QString& Value) const
{
    Value.clear();
    for (const TSimpleSelectItem& i : m_items)
        if (i.Caption == Caption) {
            Value = i.Value;
            return;
        }
}

// An unknown caption changes nothing and is not reported.
void TSimpleSelectClass::SetValue(const QString& Caption, const QString& Value)
{
    for (TSimpleSelectItem& i : m_items)
        if (i.Caption == Caption) {
            i.Value = CutConditionText(Value);
            return;
        }
}

bool TSimpleSelectClass::ShowSimpleSelect()
{
    TfrmSimpleSelect_RZ f;
    f.LoadConditions(*this);
    seam::ModalRequest req;
    req.kind = QStringLiteral("SimpleSelect");
    req.title = f.windowTitle();
    // The lambda holds the dialog by reference, so it may run only while f exists, that is, during
    // this call.
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    // Without acceptance the list keeps its earlier values, since the dialog worked on copies in
    // its grids.
    if (!answer.toBool())
        return false;
    const QStringList values = f.Values();
    // Value i belongs to condition i because the dialog fills grid row i + 1 from item i. The
    // values are cut again, as the user may have typed longer ones.
    for (int i = 0; i < m_items.size() && i < values.size(); ++i)
        m_items[i].Value = CutConditionText(values[i]);
    return true;
}

// Value must come in holding the row's present value, because a refused text leaves it untouched.
// A picker row showing "ABC" with value "17", edited to "ABD", shows "ABC" again and keeps "17";
// edited to blanks, it loses both.
void ConditionTextEdited(const QString& Kind, const QString& Text, const QString& Remembered, QString& Shown, QString& Value)
{
    const TConditionGroup g = ConditionGroupOf(Kind);
    // In these groups the typed text is itself the value, so an empty text is taken over as well.
    if (g == TConditionGroup::Date || g == TConditionGroup::Text || g == TConditionGroup::Check) {
        Shown = Text;
        Value = Text;
        return;
    }
    // Emptying the cell is the one edit accepted for picked and chosen values; it removes the
    // condition's value.
    if (Text.trimmed().isEmpty()) {
        Shown.clear();
        Value.clear();
        return;
    }
    // Picked and chosen values cannot be typed: the row keeps what it had.
    Shown = Remembered;
}

// ---- the dialog ---------------------------------------------------------------------------

TfrmSimpleSelect_RZ::TfrmSimpleSelect_RZ(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmSimpleSelect_RZ"));
    setWindowTitle(QStringLiteral("查询条件选择框"));
    auto* root = new QVBoxLayout(this);
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->Name = QStringLiteral("SimpleSelectGrid_RZ");
    // The handlers below and LoadConditions go through LinkGrid(), so it has to exist before any
    // of them runs.
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->InitColumns(2, {}, {QStringLiteral("条件"), QStringLiteral("值")}, {100, 152});
    MainGrid->SetFixedCols(1);
    // Rows are matched to conditions by position, so sorting would hand values to the wrong
    // conditions.
    MainGrid->SortOptions.CanSort = false;
    root->addWidget(MainGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&S)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    MainHelper = new TGridHelper(this);
    MainHelper->SetGrid(MainGrid);
    MainGrid->OnButtonClick = [this](QObject*) { PickRow(MainGrid->Row()); };
    MainGrid->OnDblClick = [this] { PickRow(MainGrid->Row()); };
    // Entering a row records its text, which later edits are compared with and, when refused, put
    // back to. Picker rows left with a text but no value are then emptied.
    MainGrid->OnSelectCell = [this](int, int ARow, bool&) {
        LastRow = ARow;
        LastText = MainGrid->GetCells(1, ARow);
        DropUnpickedTexts();
    };
    MainGrid->OnSetEditText = [this](int ACol, int ARow, const QString& Text) {
        // Only a real change in the value column of the remembered row counts. Picks update
        // LastText as well, so the text they wrote is not treated as typing.
        if (ACol != 1 || ARow != LastRow || Text == LastText)
            return;
        TStringExGridCore* link = MainGrid->LinkGrid();
        // The value starts as the stored one, so a refused edit writes back what was there.
        QString shown, value = link->GetCells(1, ARow);
        ConditionTextEdited(link->GetCells(0, ARow), Text, LastText, shown, value);
        if (shown != Text)
            MainGrid->SetCells(1, ARow, shown);
        link->SetCells(1, ARow, value);
    };
    MainHelper->OnLoadData = [](TGridHelper*, TStringExGrid* Grid, TExComboBox* Box) {
        TStringExGridCore* link = Grid->LinkGrid();
        const QString kind = link ? link->GetCells(0, Grid->Row()) : QString();
        const QString display = ConditionDisplayColumn(kind);
        // Rows of kind Other also have a drop-down but no display column, so their box gets no
        // list. OpenRepairLookup may be unset.
        if (display.isEmpty() || !OpenRepairLookup)
            return;
        if (TClientDataSet* ds = OpenRepairLookup(kind, QLatin1Char('C'))) {
            Box->SetColText(display);
            Box->SetDataSet(ds);
        }
    };
    // For a drop-down the chosen text is both what is shown and what is handed back. LastRow and
    // LastText follow, so the same text arriving as an edit is ignored.
    MainHelper->OnSelectedData = [this](TGridHelper*, TStringExGrid*, TExComboBox* Box) {
        const int row = MainGrid->Row();
        MainGrid->SetCells(1, row, Box->text());
        MainGrid->LinkGrid()->SetCells(1, row, Box->text());
        LastRow = row;
        LastText = Box->text();
    };
    installEventFilter(this);
    MainGrid->installEventFilter(this);
    resize(309, 310);
    FormCreate();
}

// Fills both grids row by row and gives each row the editor of its group. Needs the link grid and
// the helper from the constructor.
void TfrmSimpleSelect_RZ::LoadConditions(const TSimpleSelectClass& List)
{
    const QList<TSimpleSelectItem>& items = List.Items();
    // One row more than there are conditions, for the heading. Both grids get the same count, so a
    // row number means the same condition in each.
    MainGrid->SetRowCount(int(items.size()) + 1);
    TStringExGridCore* link = MainGrid->LinkGrid();
    link->SetRowCount(int(items.size()) + 1);
    for (int i = 0; i < items.size(); ++i) {
        const TSimpleSelectItem& it = items[i];
        const int row = i + 1;
        MainGrid->SetCells(0, row, it.Caption.trimmed().isEmpty() ? DefaultConditionCaption(it.Kind) : it.Caption);
        const TConditionGroup g = ConditionGroupOf(it.Kind);
        // Extra is the text to show and Value the one to hand back. A date row takes neither, as
        // its visible cell alone holds its value.
        if (g != TConditionGroup::Date) {
            MainGrid->SetCells(1, row, it.Extra);
            link->SetCells(1, row, it.Value);
        }
        link->SetCells(0, row, it.Kind);
        // The numbers are the grid helper's editor kinds: 1 a button, 2 a check box, 4 a drop-down
        // grid, and 7 for the date rows. Typed-text rows need no helper column.
        switch (g) {
        case TConditionGroup::RepairPicker:
        case TConditionGroup::StandardPicker: MainHelper->AddGridHelperColumn(1, row, 1, false); break;
        case TConditionGroup::Date: MainHelper->AddGridHelperColumn(1, row, 7, false); break;
        case TConditionGroup::Check: MainHelper->AddGridHelperColumn(1, row, 2, false); break;
        case TConditionGroup::Text: break;
        default: MainHelper->AddGridHelperColumn(1, row, 4, false); break;
        }
    }
    if (!items.isEmpty()) {
        MainGrid->SetCol(1);
        MainGrid->SetRow(1);
        // LastRow starts at 0, which no edited row matches. Setting it here lets typing in row 1
        // count even if no selection event has come.
        LastRow = 1;
        LastText = MainGrid->GetCells(1, 1);
    }
}

QStringList TfrmSimpleSelect_RZ::Values() const
{
    QStringList out;
    TStringExGridCore* link = MainGrid->LinkGrid();
    for (int row = 1; row < MainGrid->RowCount(); ++row) {
        const QString kind = link->GetCells(0, row);
        // Other rows answer from the link grid, so a shown name never stands in for the picked id.
        out << (ConditionGroupOf(kind) == TConditionGroup::Date ? MainGrid->GetCells(1, row) : link->GetCells(1, row));
    }
    return out;
}

// Opens the picker for the row's kind and stores the first record chosen: its name in the main
// grid, its id in the link grid. Rows of other groups are left alone.
void TfrmSimpleSelect_RZ::PickRow(int Row)
{
    if (Row < 1 || Row >= MainGrid->RowCount())
        return;
    TStringExGridCore* link = MainGrid->LinkGrid();
    const QString kind = link->GetCells(0, Row);
    const QString text = MainGrid->GetCells(1, Row).trimmed();
    const TConditionGroup g = ConditionGroupOf(kind);
    if (g == TConditionGroup::RepairPicker) {
        if (!SelectBasic_RZ)
            return;
        std::unique_ptr<TBasicFilter> filter;
        // Y, J, Q and X pass the cell's text on in a filter; the other kinds pass a null one. The
        // filter is owned here and destroyed when this block ends, after the picker has returned.
        const QChar k = kind.at(0);
        if (k == QLatin1Char('Y'))
            filter = std::make_unique<TCarFilter>(QString(), QString(), text);
        else if (k == QLatin1Char('J'))
            filter = std::make_unique<TRepairFilter>(QString(), QString(), text);
        else if (k == QLatin1Char('Q'))
            filter = std::make_unique<TTroubleFilter>(QString(), QString(), text);
        else if (k == QLatin1Char('X'))
            filter = std::make_unique<TPlusFilter>(QString(), QString(), text);
        TBaseArray_RZ chosen;
        // A cancelled or empty choice leaves text and value as they were.
        if (!SelectBasic_RZ(k, filter.get(), 1, chosen, QString()) || chosen.isEmpty())
            return;
        MainGrid->SetCells(1, Row, chosen.first().LongName);
        // Kind W hands back the record's LinkID; the other repair kinds hand back the numeric
        // IndexID as decimal text.
        link->SetCells(1, Row, k == QLatin1Char('W') ? chosen.first().LinkID : QString::number(chosen.first().IndexID));
    } else if (g == TConditionGroup::StandardPicker) {
        TBaseArray chosen;
        if (!SelectBasic(kind.at(0), QLatin1Char('2'), text, QStringLiteral("00000"), QString(), 0, 7, chosen) || chosen.empty())
            return;
        MainGrid->SetCells(1, Row, chosen.front().LongName);
        link->SetCells(1, Row, chosen.front().SelfID);
    } else {
        return;
    }
    // The picked text becomes the one to compare with, so it is not taken for a typed change.
    LastRow = Row;
    LastText = MainGrid->GetCells(1, Row);
}

// A picker row's text means nothing without its id, so it is removed rather than left looking like
// a set condition. Look-up, date, text and check rows are not touched.
void TfrmSimpleSelect_RZ::DropUnpickedTexts()
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    for (int row = 1; row < MainGrid->RowCount(); ++row) {
        const TConditionGroup g = ConditionGroupOf(link->GetCells(0, row));
        if ((g == TConditionGroup::RepairPicker || g == TConditionGroup::StandardPicker) && link->GetCells(1, row).isEmpty())
            MainGrid->SetCells(1, row, QString());
    }
}

bool TfrmSimpleSelect_RZ::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && o == MainGrid) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const int row = MainGrid->Row();
            // Enter picks and then moves on, even when the pick was cancelled. From the last row
            // the focus leaves the grid, and the key is consumed in either case.
            PickRow(row);
            if (row + 1 < MainGrid->RowCount()) {
                MainGrid->SetRow(row + 1);
                MainGrid->SetCol(1);
            } else {
                focusNextChild();
            }
            return true;
        }
    }
    return TfrmBaseEditForm::eventFilter(o, e);
}

void TfrmSimpleSelect_RZ::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TfrmBaseEditForm::keyPressEvent(e);
}
