/*
 * Lets the user choose a report's style and edit its settings. A registry maps style classes to
 * editor factories and holds one scratch style per class while the dialog runs. The manager shows
 * the panel of one editor at a time; on a change of class the editor first saves into its scratch,
 * so the edits are there again on return. The report's own style is written in ApplyOk. In an
 * editor, SetStyle must come before ApplyStyle, and band start rows pass through a private copy
 * that the band table points into.
 */
#include "LxStyleManager.h"
#include "LxDesignDialogs.h"
#include "LxDesignWidgets.h"
#include "LxEdits.h"
#include "LxExprForm.h"
#include "LxModal.h"
#include "LxReport.h"
#include "LxStyles.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// PanelSet carries what a derived editor adds, so the manager can lift it out and show it without
// the surrounding dialog. OKBtn and CancelBtn stay behind and matter when the editor runs as a
// dialog of its own.
TDlgLxStyleEditorBase::TDlgLxStyleEditorBase(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("报表样式设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    PanelSet = new QWidget(this);
    PanelSet->setObjectName(QStringLiteral("PanelSet"));
    v->addWidget(PanelSet, 1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("确定"), this);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    h->addWidget(OKBtn);
    h->addWidget(CancelBtn);
    v->addLayout(h);
    // If CanApply or ApplyStyle refuses, the dialog stays open with the input intact.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (CanApply() && ApplyStyle())
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Typing or picking a start row switches its band on: "7" ticks the box beside the edit. Text that
// is no number, zero or a negative number leaves the box alone, so clearing the edit does not
// switch the band off. An edit that belongs to no band finds no match here.
void TDlgLxStyleEditorBase::ListEditChanged(TLxListEdit* edit)
{
    bool ok = false;
    const int n = edit->text().trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return;
    for (const BandRow& b : m_bands)
        if (b.Edit == edit)
            b.Check->setChecked(true);
}

// Derived editors call this first and select their values afterwards, because the data-list boxes
// are emptied and refilled here. m_style is stored without taking ownership and must outlive the
// editor's use of it.
void TDlgLxStyleEditorBase::SetStyle(const QString& styleClass, TLxStyle* style)
{
    m_class = styleClass;
    m_style = style;
    const QStringList names = style && style->Report() ? LxDataListNames(*style->Report()) : QStringList();
    // Boxes are found by the object name prefix "DataList", at any depth inside PanelSet. A new
    // data-list box needs that prefix to be filled; the key and field boxes lack it and are filled
    // by their own handlers.
    for (QComboBox* box : PanelSet->findChildren<QComboBox*>())
        if (box->objectName().startsWith(QStringLiteral("DataList"))) {
            // Filling an empty box would select its first entry and run the handlers that refill
            // the dependent boxes. Signals are held back and the index is reset to -1, so a later
            // selection counts as a change.
            const QSignalBlocker block(box);
            box->clear();
            box->addItems(names);
            box->setCurrentIndex(-1);
        }
    for (auto& [edit, tag] : ListEdits) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain
        // pointer. ShowStyle builds a new editor for each SetStyle call, so an edit is connected
        // once.
        TLxListEdit* e = edit;
        connect(e, &QLineEdit::textChanged, this, [this, e] { ListEditChanged(e); });
    }
}

// Adds one line of check box, label and start-row edit. The parent must already have a
// QGridLayout, and start must stay valid as long as the editor, since showBands and applyBands
// read and write through it.
TDlgLxStyleEditorBase::BandRow& TDlgLxStyleEditorBase::addBand(QWidget* parent, const QString& caption,
                                                               const char* name, qint32* start, bool reportHead)
{
    auto* grid = qobject_cast<QGridLayout*>(parent->layout());
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QLatin1String(name) + QStringLiteral("CBX"));
    auto* edit = new TLxListEdit(parent);
    edit->setObjectName(QLatin1String(name) + QStringLiteral("Ed"));
    // Blanks that pad the caption are removed, so "报 表 头" gives "报表头开始行". PickCell hands this tool
    // tip on to the cell selection form.
    edit->setToolTip(QString(caption).remove(QLatin1Char(' ')) + QStringLiteral("开始行"));
    edit->setMaximumWidth(90);
    // Taken once before the widgets go in, as adding the first one can raise the row count and
    // split the line.
    const int row = grid->rowCount();
    grid->addWidget(check, row, 0);
    grid->addWidget(new QLabel(QStringLiteral("开始行:"), parent), row, 1);
    grid->addWidget(edit, row, 2);
    // The tag tells PickCell what to keep of a picked range; 1 keeps the part before the colon.
    ListEdits.emplace_back(edit, 1);
    m_bands.push_back({check, edit, start, reportHead});
    return m_bands.back();
}

// Start rows are stored from 0 and shown from 1, with a negative value for a band that is off: 4
// is shown as a ticked box with 5, -1 as an empty box with 0. The edit's signals are blocked, so
// the tick comes from the stored value alone.
void TDlgLxStyleEditorBase::showBands()
{
    for (const BandRow& b : m_bands) {
        const QSignalBlocker block(b.Edit);
        b.Check->setChecked(*b.Start >= 0);
        b.Edit->SetIntValue(*b.Start >= 0 ? *b.Start + 1 : 0);
    }
}

void TDlgLxStyleEditorBase::applyBands()
{
    // Reverses showBands: a ticked band with 5 is stored as 4, an unticked one as -1. A ticked
    // report head is stored as 0 whatever its edit says. For the other bands a ticked box with 0
    // also gives -1, the value for off.
    for (const BandRow& b : m_bands)
        *b.Start = !b.Check->isChecked() ? -1 : b.ReportHead ? 0 : b.Edit->IntValue() - 1;
}

QComboBox* TDlgLxStyleEditorBase::addDataListLine(QVBoxLayout* v)
{
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("数据表:"), PanelSet));
    QComboBox* box = dataListCombo(PanelSet, "DataListDt");
    top->addWidget(box, 1);
    v->addLayout(top);
    return box;
}

// Builds one band line per definition, in the order given. The first definition is treated as the
// report head, which applyBands pins to row 0, so it has to stay in front.
QWidget* TDlgLxStyleEditorBase::addBandGroup(QWidget* parent, const std::vector<TBandDef>& rows, bool framed)
{
    QWidget* box = framed ? static_cast<QWidget*>(new QGroupBox(QStringLiteral("Band设置"), parent)) : new QWidget(parent);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(4, 4, 4, 4);
    for (size_t i = 0; i < rows.size(); ++i)
        addBand(box, QString::fromUtf8(rows[i].Caption), rows[i].Name, rows[i].Start, i == 0);
    // The row after the last band takes the spare height and keeps the lines together at the top.
    g->setRowStretch(g->rowCount(), 1);
    return box;
}

QComboBox* TDlgLxStyleEditorBase::dataListCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(160);
    return c;
}

void TDlgLxStyleEditorBase::selectText(QComboBox* box, const QString& text)
{
    // A text that is not in the box gives index -1, which clears the selection instead of leaving
    // an unrelated entry selected.
    box->setCurrentIndex(box->findText(text));
}

// ---------------------------------------------------------------------------------------------
namespace {
// Editor for TLxStylerList. The band lines work on m_copy, and the style itself is written in
// ApplyStyle.
class TDlgLxStyleListEd : public TDlgLxStyleEditorBase
{
public:
    explicit TDlgLxStyleListEd(QWidget* parent) : TDlgLxStyleEditorBase(parent)
    {
        setWindowTitle(QStringLiteral("清单式报表"));
        auto* v = new QVBoxLayout(PanelSet);
        DataListDt = addDataListLine(v);
        // The pointers lead into m_copy, a member already constructed when the constructor body
        // runs. SetStyle assigns into that same object, so they stay valid.
        v->addWidget(addBandGroup(PanelSet, {{"RptHead", "表头", &m_copy.RptHead},
                                             {"PageHead", "页头", &m_copy.PageHead},
                                             {"RptDt", "明细", &m_copy.RptDt},
                                             {"PageFoot", "页尾", &m_copy.PageFoot},
                                             {"RptFoot", "表尾", &m_copy.RptFoot}}));
        AutoFillEmptyCbx = new QCheckBox(QStringLiteral("自动填充空白行"), PanelSet);
        AutoFillEmptyCbx->setObjectName(QStringLiteral("AutoFillEmptyCbx"));
        DisableFootAtLastCBX = new QCheckBox(QStringLiteral("最后一页不打印页尾"), PanelSet);
        DisableFootAtLastCBX->setObjectName(QStringLiteral("DisableFootAtLastCBX"));
        v->addWidget(AutoFillEmptyCbx);
        v->addWidget(DisableFootAtLastCBX);
        auto* count = new QHBoxLayout;
        count->addWidget(new QLabel(QStringLiteral("每页最大明细行数(0表示自动)"), PanelSet));
        DtCountEd = new QLineEdit(PanelSet);
        DtCountEd->setObjectName(QStringLiteral("DtCountEd"));
        DtCountEd->setMaximumWidth(70);
        DtCountUD = new TLxUpDown(DtCountEd, 0, 10000, 0, PanelSet);
        count->addWidget(DtCountEd);
        count->addWidget(DtCountUD);
        count->addStretch(1);
        v->addLayout(count);
        v->addStretch(1);
    }
    void SetStyle(const QString& c, TLxStyle* s) override
    {
        TDlgLxStyleEditorBase::SetStyle(c, s);
        // A null style or one of another class leaves the controls at their defaults; ApplyStyle
        // makes the same check and then reports success without writing.
        auto* st = dynamic_cast<TLxStylerList*>(s);
        if (!st)
            return;
        m_copy.Assign(*st);
        showBands();
        selectText(DataListDt, st->DataListDt);
        AutoFillEmptyCbx->setChecked(st->AutoFillEmpty);
        DisableFootAtLastCBX->setChecked(st->DisableFootAtLast != 0);
        DtCountUD->SetPosition(st->DtCount);
    }
    bool ApplyStyle() override
    {
        auto* st = dynamic_cast<TLxStylerList*>(m_style);
        if (!st)
            return true;
        applyBands();
        // Just the start rows come back from m_copy. Its other fields still hold what SetStyle
        // loaded, so those settings are read from the controls.
        st->RptHead = m_copy.RptHead; st->PageHead = m_copy.PageHead; st->RptDt = m_copy.RptDt;
        st->PageFoot = m_copy.PageFoot; st->RptFoot = m_copy.RptFoot;
        // A stored data list that the report lacks leaves the box unselected. The style then keeps
        // its old name instead of having it erased by an OK.
        if (!DataListDt->currentText().isEmpty())
            st->DataListDt = DataListDt->currentText();
        st->AutoFillEmpty = AutoFillEmptyCbx->isChecked();
        st->DisableFootAtLast = DisableFootAtLastCBX->isChecked() ? 1 : 0;
        st->DtCount = DtCountUD->Position();
        return true;
    }
    QComboBox* DataListDt;
    QCheckBox *AutoFillEmptyCbx, *DisableFootAtLastCBX;
    QLineEdit* DtCountEd;
    TLxUpDown* DtCountUD;

private:
    TLxStylerList m_copy{nullptr};
};

// Shows a fixed text and overrides neither SetStyle nor ApplyStyle, as this style has no settings
// here.
class TDlgLxStyleLabelEd : public TDlgLxStyleEditorBase
{
public:
    explicit TDlgLxStyleLabelEd(QWidget* parent) : TDlgLxStyleEditorBase(parent)
    {
        auto* v = new QVBoxLayout(PanelSet);
        auto* l = new QLabel(QStringLiteral("本样式可以打印一个固定格式") + QStringLiteral("的表格。"), PanelSet);
        l->setWordWrap(true);
        v->addWidget(l);
        v->addStretch(1);
    }
};

// Editor for TLxStylerMD, with the bands on one tab and the two data lists and their key columns
// on the other. Each key box depends on the data list beside it and is refilled when that list
// changes.
class TDlgLxStyleMdEd : public TDlgLxStyleEditorBase
{
public:
    explicit TDlgLxStyleMdEd(QWidget* parent) : TDlgLxStyleEditorBase(parent)
    {
        setWindowTitle(QStringLiteral("主细表报表样式设置"));
        auto* v = new QVBoxLayout(PanelSet);
        auto* tabs = new QTabWidget(PanelSet);
        tabs->addTab(addBandGroup(tabs,
                                  {{"RptHead", "报 表 头", &m_copy.RptHead},
                                   {"PageHead", "页    头", &m_copy.PageHead},
                                   {"RptMaster", "主项数据", &m_copy.RptMaster},
                                   {"RptDetail", "细项数据", &m_copy.RptDetail},
                                   {"DetailFoot", "细项合计", &m_copy.DetailFoot},
                                   {"PageFoot", "页    尾", &m_copy.PageFoot},
                                   {"RptFoot", "表    尾", &m_copy.RptFoot}},
                                  false),
                     QStringLiteral("Band设置"));
        auto* data = new QWidget(tabs);
        auto* g = new QGridLayout(data);
        DataListMaster = dataListCombo(data, "DataListMaster");
        DataListDt = dataListCombo(data, "DataListDt");
        MasterKeyComb = new QComboBox(data);
        MasterKeyComb->setObjectName(QStringLiteral("MasterKeyComb"));
        DetailKeyComb = new QComboBox(data);
        DetailKeyComb->setObjectName(QStringLiteral("DetailKeyComb"));
        g->addWidget(new QLabel(QStringLiteral("主表:"), data), 0, 0);
        g->addWidget(DataListMaster, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("关联列:"), data), 0, 2);
        g->addWidget(MasterKeyComb, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("细表:"), data), 1, 0);
        g->addWidget(DataListDt, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("关联列:"), data), 1, 2);
        g->addWidget(DetailKeyComb, 1, 3);
        auto* note = new QLabel(QStringLiteral("如果主细表已经设定主从关系，则无需设定") + QStringLiteral("关联列。"), data);
        note->setWordWrap(true);
        g->addWidget(note, 2, 0, 1, 4);
        g->setRowStretch(3, 1);
        tabs->addTab(data, QStringLiteral("数据设置"));
        v->addWidget(tabs);
        // Connected to the text rather than the index, since the fields are looked up by the
        // list's name.
        connect(DataListMaster, &QComboBox::currentTextChanged, this, [this] { refill(DataListMaster, MasterKeyComb); });
        connect(DataListDt, &QComboBox::currentTextChanged, this, [this] { refill(DataListDt, DetailKeyComb); });
    }
    // Clears the old keys even when there is no style or report, so columns of the previous data
    // list cannot remain selectable.
    void refill(QComboBox* list, QComboBox* keys)
    {
        keys->clear();
        if (m_style && m_style->Report())
            keys->addItems(LxDataListFields(*m_style->Report(), list->currentText()));
    }
    void SetStyle(const QString& c, TLxStyle* s) override
    {
        TDlgLxStyleEditorBase::SetStyle(c, s);
        auto* st = dynamic_cast<TLxStylerMD*>(s);
        if (!st)
            return;
        m_copy.Assign(*st);
        showBands();
        selectText(DataListMaster, st->DataListMaster);
        // selectText signals a change just when the index really moves, so a data list that is not
        // found would not refill the keys. Calling refill here covers both cases, and it must come
        // before the key is selected, because it clears the key box.
        refill(DataListMaster, MasterKeyComb);
        selectText(MasterKeyComb, st->MasterKey);
        selectText(DataListDt, st->DataListDt);
        refill(DataListDt, DetailKeyComb);
        selectText(DetailKeyComb, st->DetailKey);
    }
    bool ApplyStyle() override
    {
        auto* st = dynamic_cast<TLxStylerMD*>(m_style);
        if (!st)
            return true;
        applyBands();
        st->RptHead = m_copy.RptHead; st->PageHead = m_copy.PageHead; st->RptMaster = m_copy.RptMaster;
        st->RptDetail = m_copy.RptDetail; st->DetailFoot = m_copy.DetailFoot; st->PageFoot = m_copy.PageFoot;
        st->RptFoot = m_copy.RptFoot;
        st->DataListMaster = DataListMaster->currentText();
        st->DataListDt = DataListDt->currentText();
        st->MasterKey = MasterKeyComb->currentText();
        st->DetailKey = DetailKeyComb->currentText();
        return true;
    }
    QComboBox *DataListMaster, *DataListDt, *MasterKeyComb, *DetailKeyComb;

private:
    TLxStylerMD m_copy{nullptr};
};

// Editor for TLxStyleCross: separate data lists for columns and rows, the cross area, and five
// bands kept in an array.
class TDlgLxStyleCrossEd : public TDlgLxStyleEditorBase
{
public:
    explicit TDlgLxStyleCrossEd(QWidget* parent) : TDlgLxStyleEditorBase(parent)
    {
        setWindowTitle(QStringLiteral("交叉表报表"));
        auto* v = new QVBoxLayout(PanelSet);
        auto* g = new QGridLayout;
        DataListCol = dataListCombo(PanelSet, "DataListCol");
        DataListRow = dataListCombo(PanelSet, "DataListRow");
        CrossAreaEd = new TLxListEdit(PanelSet);
        CrossAreaEd->setObjectName(QStringLiteral("CrossAreaEd"));
        CrossAreaEd->setToolTip(QStringLiteral("单击按扭选取交叉表体区域"));
        CrossAreaEd->setPlaceholderText(QStringLiteral("3:5,5:8"));
        // Tag 3 makes PickCell keep a picked range whole, where tag 1 would cut it at the colon.
        // This edit is in no band line, so typing in it ticks no box.
        ListEdits.emplace_back(CrossAreaEd, 3);
        g->addWidget(new QLabel(QStringLiteral("列数据表："), PanelSet), 0, 0);
        g->addWidget(DataListCol, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("行数据表："), PanelSet), 1, 0);
        g->addWidget(DataListRow, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("交叉区域："), PanelSet), 2, 0);
        g->addWidget(CrossAreaEd, 2, 1);
        v->addLayout(g);
        static const char* names[5] = {"RptHead", "PageHead", "RptDt", "PageFoot", "RptFoot"};
        static const char* captions[5] = {"表头", "页头", "明细", "页尾", "表尾"};
        std::vector<TBandDef> rows;
        // Position i links the name, the caption and Starts[i]. Reordering one of the arrays alone
        // would write a band's row to another band.
        for (int i = 0; i < 5; ++i)
            rows.push_back({names[i], captions[i], &m_copy.Starts[i]});
        v->addWidget(addBandGroup(PanelSet, rows));
        v->addStretch(1);
    }
    void SetStyle(const QString& c, TLxStyle* s) override
    {
        TDlgLxStyleEditorBase::SetStyle(c, s);
        auto* st = dynamic_cast<TLxStyleCross*>(s);
        if (!st)
            return;
        m_copy.Assign(*st);
        showBands();
        selectText(DataListCol, st->DataListCol);
        selectText(DataListRow, st->DataListRow);
        CrossAreaEd->setText(st->CrossArea);
    }
    bool ApplyStyle() override
    {
        auto* st = dynamic_cast<TLxStyleCross*>(m_style);
        if (!st)
            return true;
        applyBands();
        // Copies all start rows, including -1 for the bands switched off; the array length comes
        // from the source.
        std::copy(std::begin(m_copy.Starts), std::end(m_copy.Starts), st->Starts);
        if (!DataListCol->currentText().isEmpty())
            st->DataListCol = DataListCol->currentText();
        if (!DataListRow->currentText().isEmpty())
            st->DataListRow = DataListRow->currentText();
        st->CrossArea = CrossAreaEd->text();
        return true;
    }
    QComboBox *DataListCol, *DataListRow;
    TLxListEdit* CrossAreaEd;

private:
    TLxStyleCross m_copy{nullptr};
};

// Editor for TLxStyleGroup: a data list, seven bands, and grouping either by one of the list's
// fields or by an expression.
class TDlgLxStyleGroupEd : public TDlgLxStyleEditorBase
{
public:
    explicit TDlgLxStyleGroupEd(QWidget* parent) : TDlgLxStyleEditorBase(parent)
    {
        setWindowTitle(QStringLiteral("分组报表"));
        auto* v = new QVBoxLayout(PanelSet);
        DataListDt = addDataListLine(v);
        static const char* names[7] = {"RptHead", "PageHead", "GroupHead", "RptDt", "GroupFoot", "PageFoot", "RptFoot"};
        static const char* captions[7] = {"表头", "页头", "组头", "明细", "组尾", "页尾", "表尾"};
        std::vector<TBandDef> rows;
        for (int i = 0; i < 7; ++i)
            rows.push_back({names[i], captions[i], &m_copy.Starts[i]});
        v->addWidget(addBandGroup(PanelSet, rows));
        auto* how = new QGroupBox(QStringLiteral("分组方式"), PanelSet);
        auto* g = new QGridLayout(how);
        RB1 = new QRadioButton(QStringLiteral("使用字段分组"), how);
        RB2 = new QRadioButton(QStringLiteral("使用条件表达式"), how);
        GroupFieldComb = new QComboBox(how);
        GroupFieldComb->setObjectName(QStringLiteral("GroupFieldComb"));
        GroupExprMemo = new QPlainTextEdit(how);
        GroupExprMemo->setObjectName(QStringLiteral("GroupExprMemo"));
        GroupExprMemo->setMaximumHeight(50);
        BGetExpr = new QToolButton(how);
        BGetExpr->setText(QStringLiteral("..."));
        g->addWidget(RB1, 0, 0);
        g->addWidget(GroupFieldComb, 0, 1, 1, 2);
        g->addWidget(RB2, 1, 0);
        g->addWidget(GroupExprMemo, 1, 1);
        g->addWidget(BGetExpr, 1, 2);
        v->addWidget(how);
        GroupHeadOnNewPageCbx = new QCheckBox(QStringLiteral("分页时新页加组头"), PanelSet);
        GroupHeadOnNewPageCbx->setObjectName(QStringLiteral("GroupHeadOnNewPageCbx"));
        EachGroupNewPageCbx = new QCheckBox(QStringLiteral("每一组都从新页开始"), PanelSet);
        v->addWidget(GroupHeadOnNewPageCbx);
        v->addWidget(EachGroupNewPageCbx);
        // The group fields belong to the chosen data list. SetStyle of the base class stores
        // m_style before a list is selected, so the report is reachable when this first runs.
        connect(DataListDt, &QComboBox::currentTextChanged, this, [this] {
            GroupFieldComb->clear();
            if (m_style && m_style->Report())
                GroupFieldComb->addItems(LxDataListFields(*m_style->Report(), DataListDt->currentText()));
        });
        // RB1 and RB2 exclude each other, so watching RB1 is enough: on enables the field box, off
        // the memo and its button.
        connect(RB1, &QRadioButton::toggled, this, [this](bool byField) {
            GroupFieldComb->setEnabled(byField);
            GroupExprMemo->setEnabled(!byField);
            BGetExpr->setEnabled(!byField);
        });
        connect(BGetExpr, &QToolButton::clicked, this, [this] {
            // The manager steps down while the builder is open and stays on top again afterwards.
            QWidget* manager = window();
            const bool shown = manager->isVisible();
            manager->setWindowFlag(Qt::WindowStaysOnTopHint, false);
            if (shown)
                manager->show();
            const QString e = LxEditExpression(GroupExprMemo->toPlainText().trimmed(),
                                               m_style ? m_style->Report() : nullptr, this);
            manager->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            if (shown)
                manager->show();
            // An empty result means a cancel or an emptied memo; in both cases the old expression
            // stays.
            if (!e.isEmpty())
                GroupExprMemo->setPlainText(e);
        });
        // Checked after the connection is made, so the handler also sets the initial enabled
        // state.
        RB1->setChecked(true);
    }
    void SetStyle(const QString& c, TLxStyle* s) override
    {
        TDlgLxStyleEditorBase::SetStyle(c, s);
        auto* st = dynamic_cast<TLxStyleGroup*>(s);
        if (!st)
            return;
        m_copy.Assign(*st);
        showBands();
        // Selecting the data list fills GroupFieldComb through its handler. The group field must
        // follow, as the box is empty before.
        selectText(DataListDt, st->DataListDt);
        selectText(GroupFieldComb, st->GroupField);
        GroupExprMemo->setPlainText(st->GroupExpr);
        (st->GroupByExpr ? RB2 : RB1)->setChecked(true);
        GroupHeadOnNewPageCbx->setChecked(st->GroupHeadOnNewPage != 0);
        EachGroupNewPageCbx->setChecked(st->EachGroupNewPage != 0);
    }
    bool ApplyStyle() override
    {
        auto* st = dynamic_cast<TLxStyleGroup*>(m_style);
        if (!st)
            return true;
        applyBands();
        std::copy(std::begin(m_copy.Starts), std::end(m_copy.Starts), st->Starts);
        if (!DataListDt->currentText().isEmpty())
            st->DataListDt = DataListDt->currentText();
        st->GroupByExpr = RB1->isChecked() ? 0 : 1;
        st->GroupHeadOnNewPage = GroupHeadOnNewPageCbx->isChecked() ? 1 : 0;
        st->EachGroupNewPage = EachGroupNewPageCbx->isChecked() ? 1 : 0;
        // Field and expression are both saved whichever way is selected, so the unused one is
        // still there when the user switches back.
        st->GroupField = GroupFieldComb->currentText();
        st->GroupExpr = GroupExprMemo->toPlainText();
        return true;
    }
    QComboBox *DataListDt, *GroupFieldComb;
    QRadioButton *RB1, *RB2;
    QPlainTextEdit* GroupExprMemo;
    QToolButton* BGetExpr;
    QCheckBox *GroupHeadOnNewPageCbx, *EachGroupNewPageCbx;

private:
    TLxStyleGroup m_copy{nullptr};
};
}

// ---------------------------------------------------------------------------------------------
TLxStylerManager& TLxStylerManager::Instance()
{
    // Created at the first call and shared by all manager dialogs, including the scratch styles in
    // its items.
    static TLxStylerManager m;
    return m;
}

// The order here is the order of rows in ClassListBox, whose row number is used directly as the
// registry index.
TLxStylerManager::TLxStylerManager()
{
    Register(QStringLiteral("TLxStylerList"), QStringLiteral("清单报表"), [](QWidget* p) { return new TDlgLxStyleListEd(p); });
    Register(QStringLiteral("TLxStyleLabel"), QStringLiteral("标签报表"), [](QWidget* p) { return new TDlgLxStyleLabelEd(p); });
    Register(QStringLiteral("TLxStyleGroup"), QStringLiteral("分组报表"), [](QWidget* p) { return new TDlgLxStyleGroupEd(p); });
    Register(QStringLiteral("TLxStyleCross"), QStringLiteral("交叉报表"), [](QWidget* p) { return new TDlgLxStyleCrossEd(p); });
    Register(QStringLiteral("TLxStylerMD"), QStringLiteral("主细报表"), [](QWidget* p) { return new TDlgLxStyleMdEd(p); });
}

// Appends without looking for duplicates; with a class registered twice, IndexOfClass finds the
// first entry. The scratch starts null and is created in TDglStylerManager::Prepare.
void TLxStylerManager::Register(const QString& styleClass, const QString& name,
                                std::function<TDlgLxStyleEditorBase*(QWidget*)> editor)
{
    m_items.push_back(TLxStylerItem{styleClass, name, std::move(editor), nullptr});
}

int TLxStylerManager::IndexOfClass(const QString& styleClass) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].StyleClass == styleClass)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
TDglStylerManager::TDglStylerManager(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("报表样式设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    ClassListBox = new QListWidget(this);
    ClassListBox->setObjectName(QStringLiteral("ClassListBox"));
    ClassListBox->setFixedWidth(130);
    TLxStylerManager& reg = TLxStylerManager::Instance();
    for (int i = 0; i < reg.Count(); ++i)
        new QListWidgetItem(LxListGlyph(true), reg.Items(i).StyleName, ClassListBox);
    PanelStyle = new QWidget(this);
    PanelStyle->setObjectName(QStringLiteral("PanelStyle"));
    PanelStyle->setMinimumSize(380, 360);
    m_panelLayout = new QVBoxLayout(PanelStyle);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    h->addWidget(ClassListBox);
    h->addWidget(PanelStyle, 1);
    v->addLayout(h, 1);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    OkCmd = new QPushButton(QStringLiteral("确定"), this);
    OkCmd->setObjectName(QStringLiteral("OkCmd"));
    CancelCmd = new QPushButton(QStringLiteral("取消"), this);
    CancelCmd->setObjectName(QStringLiteral("CancelCmd"));
    b->addWidget(OkCmd);
    b->addWidget(CancelCmd);
    v->addLayout(b);
    // m_applied records that the report was written here, so that Execute does not apply a second
    // time.
    connect(OkCmd, &QPushButton::clicked, this, [this] {
        if (ApplyOk()) {
            m_applied = true;
            accept();
        }
    });
    connect(CancelCmd, &QPushButton::clicked, this, &QDialog::reject);
    connect(ClassListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means no selection. The row already shown is skipped, as reopening it would
        // rebuild the editor for nothing.
        if (row < 0 || row == m_shown)
            return;
        // Saves the open editor into its scratch before ShowStyle deletes it; without this, the
        // edits would be lost on a change of class.
        if (m_editor)
            m_editor->ApplyStyle();
        TLxStylerItem& item = TLxStylerManager::Instance().Items(row);
        ShowStyle(item.StyleClass, item.Scratch.get());
    });
}

// The editor goes first because it holds a plain pointer to a scratch style. After Execute both
// calls find nothing left to do.
TDglStylerManager::~TDglStylerManager()
{
    closeEditor();
    freeScratch();
}

// The scratch styles live in the shared registry and were created for one report, so they are
// dropped when the dialog is done and do not outlast it there.
void TDglStylerManager::freeScratch()
{
    TLxStylerManager& reg = TLxStylerManager::Instance();
    for (int i = 0; i < reg.Count(); ++i)
        reg.Items(i).Scratch.reset();
}

void TDglStylerManager::closeEditor()
{
    if (!m_editor)
        return;
    // The layout made PanelSet a child of PanelStyle. It is handed back to the editor so that both
    // are deleted together; otherwise the old panel would stay behind in the dialog.
    m_panelLayout->removeWidget(m_editor->PanelSet);
    m_editor->PanelSet->setParent(m_editor);
    delete m_editor;
    m_editor = nullptr;
}

// Gives every registered class a new scratch style for this report, then opens the editor for the
// report's current style. The report must not be null; LxEditReportStyle checks that.
void TDglStylerManager::Prepare(TLxReport* report)
{
    m_report = report;
    TLxStylerManager& reg = TLxStylerManager::Instance();
    for (int i = 0; i < reg.Count(); ++i) {
        reg.Items(i).Scratch = LxCreateStyleByName(reg.Items(i).StyleClass, report);
        if (reg.Items(i).Scratch)
            reg.Items(i).Scratch->DefineBands();
    }
    TLxStyle* current = report->Style();
    // A report without a style starts on the label page, with that scratch as it was created.
    ShowStyle(current ? QString::fromLatin1(current->ClassName()) : QStringLiteral("TLxStyleLabel"), current);
}

// Opens the editor for one class on its scratch style. An unregistered class, or one whose scratch
// could not be created, changes nothing, and an editor already open stays.
void TDglStylerManager::ShowStyle(const QString& styleClass, TLxStyle* source)
{
    TLxStylerManager& reg = TLxStylerManager::Instance();
    const int index = reg.IndexOfClass(styleClass);
    if (index < 0 || !reg.Items(index).Scratch)
        return;
    TLxStylerItem& item = reg.Items(index);
    // Prepare passes the report's own style, which is copied so that editing does not touch it. A
    // change of row passes the scratch itself, which already holds the user's earlier edits.
    if (source && source != item.Scratch.get())
        item.Scratch->Assign(*source);
    closeEditor();
    m_editor = item.EditorClass(this);
    // The editor is a dialog, but just its PanelSet is shown inside the manager.
    m_editor->hide();
    m_editor->SetStyle(item.StyleClass, item.Scratch.get());
    m_panelLayout->addWidget(m_editor->PanelSet);
    // Changing a widget's parent hides it, so the panel has to be shown again.
    m_editor->PanelSet->show();
    m_shown = index;
    {
        // Lets the list follow the open editor without running the row handler, which would save
        // and open editors again.
        const QSignalBlocker block(ClassListBox);
        ClassListBox->setCurrentRow(index);
    }
    // An edit with tag 0 gets no cell picker.
    for (auto& [edit, tag] : m_editor->ListEdits)
        if (tag != 0) {
            const int t = tag;
            edit->OnBtnClick = [this, t](TLxListEdit* e) { PickCell(e, t); };
        }
}

void TDglStylerManager::PickCell(TLxListEdit* edit, int tag)
{
    if (!m_report)
        return;
    TLxEdSelectForm d(this);
    d.setWindowTitle(QStringLiteral("选择单元格"));
    // The form gets the tag less one, so tag 1 becomes 0 and tag 3 becomes 2. An empty answer
    // leaves the edit as it is.
    QString text = d.Execute(*m_report, tag - 1, edit->toolTip());
    if (text.isEmpty())
        return;
    // For a picked "3:5", tag 1 keeps "3", tag 2 keeps "5", cut to ten characters, and tag 3 keeps
    // "3:5". Text without a colon is taken whole.
    const int colon = int(text.indexOf(QLatin1Char(':')));
    if (colon >= 0) {
        if (tag == 1)
            text = text.left(colon);
        else if (tag == 2)
            text = text.mid(colon + 1).left(10);
    }
    // Fires textChanged, so a picked positive row number also ticks its band through
    // ListEditChanged.
    edit->setText(text);
}

// Writes the shown class to the report; scratch styles of the other classes are ignored. Without
// an open editor or a report there is nothing to write, which counts as success.
bool TDglStylerManager::ApplyOk()
{
    if (!m_editor || !m_report)
        return true;
    if (!m_editor->ApplyStyle())
        return false;
    TLxStylerItem& item = TLxStylerManager::Instance().Items(m_shown);
    // The bands are defined again from the start rows just saved, before the scratch is copied to
    // the report.
    item.Scratch->DefineBands();
    TLxStyle* current = m_report->Style();
    // The report keeps its style object when the class is unchanged and otherwise gets a new one.
    // It never receives the scratch itself, which the registry owns and frees.
    if (!current || QString::fromLatin1(current->ClassName()) != item.StyleClass)
        m_report->SetStyle(LxCreateStyleByName(item.StyleClass, m_report));
    m_report->Style()->Assign(*item.Scratch);
    // Comes after Assign, so that the update works with the new settings.
    m_report->Style()->UpdateBands();
    closeEditor();
    return true;
}

bool TDglStylerManager::Execute(TLxReport* report)
{
    Prepare(report);
    m_applied = false;
    bool ok = LxRunDialog(this, QStringLiteral("StyleManager"));
    // An accepted run in which OkCmd's handler did not apply is applied here. If it did, m_applied
    // is set and this is skipped.
    if (ok && !m_applied)
        ok = ApplyOk();
    // Also needed after a cancel, when the editor is still open on its scratch.
    closeEditor();
    freeScratch();
    return ok;
}

// Returns true when the dialog was accepted and the style applied, false for a cancel or a null
// report.
bool LxEditReportStyle(TLxReport* report, QWidget* parent)
{
    if (!report)
        return false;
    TDglStylerManager d(parent);
    return d.Execute(report);
}
