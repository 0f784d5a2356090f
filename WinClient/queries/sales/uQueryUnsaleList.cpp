/*
 * Lists one store's wares whose sales over a period are small or large against a base quantity,
 * and lets the user change that base and its limits. ShowQueryUnsaleList reads the saved settings,
 * asks for dates and store, then runs InitGrid, LoadData and FillGrid, the sequence that later
 * changes repeat. InitGrid comes first because it builds Columns from Base, and FillGrid walks
 * Columns. The two limits act in different places: Discount goes to the server with the query,
 * while Percent is applied here, ware by ware. FillGrid closes the data set when done, so another
 * fill needs another load.
 */
#include "uQueryUnsaleList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseRecord.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQueryAreaSaleStat.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryDrawBarCompare.h"
#include "uResultCode.h"
#include "uSalesLookupRules.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The widgets are public because EditUnSaleConfig sets them before the dialog runs and reads them
// afterwards. The spin boxes hold whole percents, not the fractions the form keeps. Kind changes
// only the texts: 'F' asks for a share greater than the limit, another letter for a smaller one.
class TfrmEditUnSaleConfig : public QDialog
{
public:
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    QSpinBox *SpinEdit1, *SpinEdit2;
    QLabel *Percent_Label, *Discount_Label;

    explicit TfrmEditUnSaleConfig(QChar Kind)
    {
        setObjectName(QStringLiteral("frmEditUnSaleConfig"));
        const bool full = Kind == QLatin1Char('F');
        setWindowTitle(full ? QStringLiteral("畅销商品配置窗口") : QStringLiteral("滞销商品配置窗口"));
        auto* root = new QVBoxLayout(this);
        auto* box = new QGroupBox(QStringLiteral("请选择做为计算销售百分比的基数"), this);
        auto* bl = new QVBoxLayout(box);
        // The four buttons share one parent, so Qt makes them exclude each other without a button
        // group.
        RadioButton1 = new QRadioButton(QStringLiteral("本期进货为基数"), box);
        RadioButton2 = new QRadioButton(QStringLiteral("本期库存为基数"), box);
        RadioButton3 = new QRadioButton(QStringLiteral("上期库存+本期进货"), box);
        RadioButton4 = new QRadioButton(QStringLiteral("本期入库"), box);
        for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
            bl->addWidget(r);
        root->addWidget(box);
        auto spin = [this] {
            // The arrows move by 10, but a typed value in between, such as 35, is accepted too.
            auto* s = new QSpinBox(this);
            s->setRange(0, 100);
            s->setSingleStep(10);
            return s;
        };
        Percent_Label = new QLabel(full ? QStringLiteral("销售比例大于（0…100）%") : QStringLiteral("销售比例小于（0…100）%"), this);
        SpinEdit1 = spin();
        Discount_Label = new QLabel(QStringLiteral("销售折扣大于（0…100）%"), this);
        SpinEdit2 = spin();
        for (QWidget* w : QList<QWidget*>{Percent_Label, SpinEdit1, Discount_Label, SpinEdit2})
            root->addWidget(w);
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        auto* exit = new QPushButton(QStringLiteral("退出"), this);
        buttons->addWidget(ok);
        buttons->addWidget(exit);
        root->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    }
    // Turns the checked button into the letter that is saved and sent to the server. 'E' stands
    // for the third button and is also the result if none is checked.
    QChar base() const
    {
        return RadioButton1->isChecked() ? QLatin1Char('B') : RadioButton2->isChecked() ? QLatin1Char('N') : RadioButton4->isChecked() ? QLatin1Char('O') : QLatin1Char('E');
    }
};

} // namespace

// Percent and Discount enter and leave as fractions, while the dialog and a script work in whole
// numbers. If the answer is not ok, the function returns false before it touches any of the three
// references.
bool EditUnSaleConfig(QChar Kind, QChar& Base, double& Percent, double& Discount)
{
    // A script answers {"ok", "base" (letter), "percent", "discount" (0 to 100)}.
    seam::ModalRequest req{QStringLiteral("EditUnSaleConfig"), Kind == QLatin1Char('F') ? QStringLiteral("畅销商品配置窗口") : QStringLiteral("滞销商品配置窗口"),
                           QString(), QString(), QString(),
                           {{QStringLiteral("base"), QString(Base)}, {QStringLiteral("percent"), saleslookup::SpinValue(Percent)},
                            {QStringLiteral("discount"), saleslookup::SpinValue(Discount)}}};
    const QVariantMap a = seam::askModal(req, [&] {
                              // A Base other than B, N or O selects the third button, so the
                              // dialog opens with one choice made.
                              TfrmEditUnSaleConfig d(Kind);
                              (Base == QLatin1Char('B')   ? d.RadioButton1
                               : Base == QLatin1Char('N') ? d.RadioButton2
                               : Base == QLatin1Char('O') ? d.RadioButton4
                                                          : d.RadioButton3)
                                  ->setChecked(true);
                              d.SpinEdit1->setValue(saleslookup::SpinValue(Percent));
                              d.SpinEdit2->setValue(saleslookup::SpinValue(Discount));
                              const bool ok = d.exec() == QDialog::Accepted;
                              return QVariant(QVariantMap{{QStringLiteral("ok"), ok},
                                                          {QStringLiteral("base"), QString(d.base())},
                                                          {QStringLiteral("percent"), d.SpinEdit1->value()},
                                                          {QStringLiteral("discount"), d.SpinEdit2->value()}});
                          }).toMap();
    if (!a.value(QStringLiteral("ok")).toBool())
        return false;
    const QString b = a.value(QStringLiteral("base"), QString(Base)).toString();
    // Only the first character counts, and it must be one of the four capital letters. An empty or
    // unknown answer keeps the old Base.
    if (!b.isEmpty() && QStringLiteral("BNEO").contains(b.at(0)))
        Base = b.at(0);
    // The clamp matters for scripted answers, which do not pass through the spin boxes: 35 becomes
    // 0.35, 140 is cut to 100 and gives 1.0, and an absent entry gives 0.
    Percent = std::clamp(a.value(QStringLiteral("percent"), 0).toInt(), 0, 100) / 100.0;
    Discount = std::clamp(a.value(QStringLiteral("discount"), 0).toInt(), 0, 100) / 100.0;
    return true;
}

TfrmQueryUnsaleList::TfrmQueryUnsaleList(QChar AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQueryUnsaleList"));
    QueryOptions = 0;
    TreeMode = false;
    TreeView->setVisible(false);
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbStock->ShowAs(QStringLiteral("仓库"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Ktype_Label = new QLabel(this);
    Ktype_Label->setObjectName(QStringLiteral("Ktype_Label"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->insertWidget(2, Ktype_Label);
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbStock, &QAction::triggered, this, [this] { tbStockClick(); });
    // Opened is set at the end of ShowQueryUnsaleList, so a change of index while the list is
    // being filled starts no query before dates and store are known.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1200, 600);
    FormCreate();
    LoadCompanyList(QString());
}

// The setting names depend on Kind. This has to run before InitGrid, whose last columns depend on
// Base.
void TfrmQueryUnsaleList::ReadSettings()
{
    const saleslookup::SellThroughKeys k = saleslookup::SettingKeys(Kind);
    QVariant base, percent, discount;
    GetServerConfig(k.base, QString(), base);
    GetServerConfig(k.percent, QString(), percent);
    GetServerConfig(k.discount, QString(), discount);
    const saleslookup::SellThroughSettings s = saleslookup::ReadSettings(base.toString(), percent.toString(), discount.toString());
    Base = s.base;
    Percent = s.percent;
    Discount = s.discount;
}

// Rebuilds title, columns and an empty grid from Kind, the dates and Base. It must run again
// whenever Base changes, or the grid would keep the columns of the old base.
void TfrmQueryUnsaleList::InitGrid()
{
    MainGrid->ClearData();
    FormTitle = Kind == QLatin1Char('F') ? QStringLiteral("畅销商品统计表") : QStringLiteral("滞销商品统计表");
    lblCaption->setText(FormTitle);
    setWindowTitle(DateFrom.isEmpty() ? FormTitle : FormTitle + QStringLiteral("【") + DateFrom + QLatin1Char('-') + DateTo + QStringLiteral("】"));
    // Each column with what fills it: a field, or "sold", "base", "percent" worked out here.
    Columns = {{QStringLiteral("行号"), QString()},
               {QStringLiteral("商品编号"), QStringLiteral("CodeName")},
               {QStringLiteral("商品名称"), QStringLiteral("LongName")},
               {QStringLiteral("规格"), QStringLiteral("Standard")},
               {QStringLiteral("型号"), QStringLiteral("WareType")},
               {QStringLiteral("产地"), QStringLiteral("ProducingArea")},
               {QStringLiteral("销售数据|销售数量"), QStringLiteral("sold")},
               {QStringLiteral("销售数据|销售参考数量"), QStringLiteral("soldRefer")},
               {QStringLiteral("销售数据|销售基数"), QStringLiteral("BASESELLQUANTITY")},
               {QStringLiteral("销售数据|销售参考基数"), QStringLiteral("BASESELLREFERQUANTITY")},
               {QStringLiteral("销售数据|销售（％）"), QStringLiteral("percent")}};
    // These columns carry plain field names, which FillGrid prints as rounded quantities without
    // further handling.
    for (const saleslookup::SellThroughColumn& c : saleslookup::BaseColumns(Base))
        Columns << qMakePair(c.caption, c.field);
    // Without reference quantities their columns are left out.
    if (!GetSysConfig(24))
        Columns.erase(std::remove_if(Columns.begin(), Columns.end(), [](const auto& c) { return c.first.contains(QStringLiteral("参考")); }),
                      Columns.end());
    QStringList caps;
    for (const auto& c : Columns)
        caps << c.first;
    MainGrid->InitColumns(int(caps.size()), {}, caps);
    FitTwoLineHeader(MainGrid);
    MainGrid->GridCols()->Items(0)->SetDataTypePro(dpOrderNo);
    // Columns 0 to 5 are the row number and texts, and none of them is removed above, so the
    // figures start at 6 with or without the reference columns.
    for (int c = 6; c < caps.size(); ++c)
        MainGrid->GridCols()->Items(c)->SetDataTypePro(Columns[c].second == QLatin1String("percent") ? dpPrice : dpQuantity);
    MainGrid->SetRowCount(28);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Lets the server work out the figures for the chosen company, store, base, discount and period,
// then opens the data set on the same connection. Returns false if the call, its result code or
// the opening fails.
bool TfrmQueryUnsaleList::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QString company;
    GetCompanyID(company);
    return LoadWaiting([&] {
        QueryDataSet->Close();
        QueryDataSet->Params.Clear();
        int result = -1;
        // The result code is looked at only when the call itself went through, since it is the
        // call that fills it.
        if (!DataModule1->TryCall(disp::QuerySellThrough, GetOperatorID(), company, GridMode, StoreID, QString(Base), Discount, DateFrom, DateTo,
                                  QString(Kind), Var(result))
            || !CheckResultCode(result))
            return false;
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        return DataModule1->TryOpen(QueryDataSet);
    });
}

// Copies the wares that pass the limit from the data set into the grid. Expects Columns from
// InitGrid and an open data set from LoadData.
bool TfrmQueryUnsaleList::FillGrid()
{
    TryApplyFilter();
    MainGrid->ClearData();
    auto q = [this](const QString& name) { return StrToFloatDef0(FieldText(QueryDataSet, name)); };
    int n = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        // A filter value limits the list to the ware with exactly that SelfID, blanks at the ends
        // aside.
        if (!FilterValue.trimmed().isEmpty() && FieldText(QueryDataSet, "SelfID").trimmed() != FilterValue.trimmed())
            continue;
        // The outgoing quantity is negated: a stored -30 is shown and compared as 30 sold.
        const double sold = -q(QStringLiteral("OUTSTOCKQUANTITY")), basis = q(QStringLiteral("BASESELLQUANTITY"));
        const double ratio = saleslookup::SellRatio(sold, basis);
        // The test uses the unrounded ratio, and Percent is a fraction as well; the factor 100 is
        // applied only to the displayed text.
        if (!saleslookup::ListsWare(Kind, ratio, Percent))
            continue;
        // Only listed wares are counted, so the row numbers have no gaps where wares were skipped.
        const int row = ++n;
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        MainGrid->SetCellByColID(0, row, QString::number(row));
        for (int c = 1; c < Columns.size(); ++c) {
            const QString& key = Columns[c].second;
            QString text;
            if (c <= 5)
                text = FieldText(QueryDataSet, key).trimmed();
            else if (key == QLatin1String("sold"))
                text = RoundToKindStr(1, sold);
            else if (key == QLatin1String("soldRefer"))
                text = RoundToKindStr(1, -q(QStringLiteral("OUTSTOCKREFERQUANTITY")));
            else if (key == QLatin1String("percent"))
                // At a base of 0 there is no percentage to show.
                text = basis != 0 ? RoundToKindStr(1, ratio * 100) : QString();
            else
                text = RoundToKindStr(1, q(key));
            MainGrid->SetCellByColID(c, row, text);
        }
        // The ware's SelfID goes to the linked grid at the same row, which keeps the record's
        // identity beside the visible code.
        if (TStringExGridCore* link = MainGrid->LinkGrid())
            link->SetCellByColID(1, row, FieldText(QueryDataSet, "SelfID"));
    }
    QueryDataSet->Close();
    // One row is added for the header, with 28 as the minimum: 40 wares give 41 rows, 3 wares give
    // 28.
    MainGrid->SetRowCount(std::max(28, n + 1));
    WidenColumnsToText(MainGrid);
    return true;
}

// Changes StoreID and its label only after a choice was made. If several stores come back, the
// first is used.
bool TfrmQueryUnsaleList::ChooseStore()
{
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('K'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 0, chosen) || chosen.empty())
        return false;
    StoreID = chosen.front().SelfID.trimmed();
    Ktype_Label->setText(QStringLiteral("当前仓库：") + chosen.front().LongName.trimmed());
    return true;
}

void TfrmQueryUnsaleList::tbQueryClick()
{
    // The dialog works on copies, so cancelling leaves the form's settings as they were.
    QChar base = Base;
    double percent = Percent, discount = Discount;
    if (!EditUnSaleConfig(Kind, base, percent, discount))
        return;
    const saleslookup::SellThroughKeys k = saleslookup::SettingKeys(Kind);
    Base = base, Percent = percent, Discount = discount;
    // The values are saved one after another, and the first one not accepted ends the method
    // before the grid is rebuilt.
    for (const auto& [name, value] : {std::pair{k.discount, QVariant(discount)}, std::pair{k.base, QVariant(QString(base))},
                                      std::pair{k.percent, QVariant(percent)}})
        if (!CheckResultCode(SetServerConfig(name, value, QString())))
            return;
    InitGrid();
    if (LoadData())
        FillGrid();
}

void TfrmQueryUnsaleList::tbStockClick()
{
    if (!ChooseStore())
        return;
    InitGrid();
    if (LoadData())
        FillGrid();
}

// Handles the refresh event with a full rebuild and reports it as done, so the base class does not
// see it.
bool TfrmQueryUnsaleList::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        InitGrid();
        if (LoadData())
            FillGrid();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Returns nullptr for a Kind other than 'U' or 'F', after a cancelled question and after a failed
// load. Closing the form also deletes it, because of WA_DeleteOnClose.
TfrmQueryUnsaleList* ShowQueryUnsaleList(int Module, QChar Kind, const QString& FilterValue)
{
    if (Kind != QLatin1Char('U') && Kind != QLatin1Char('F'))
        return nullptr;
    auto* f = new TfrmQueryUnsaleList(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQueryUnsaleList> alive(f);
    f->ModuleID = Module;
    f->FilterField = QStringLiteral("SelfID");
    f->FilterValue = FilterValue;
    f->ReadSettings();
    f->InitGrid();
    QString from = f->DateFrom, to = f->DateTo;
    // The store is asked for only after the dates were accepted.
    if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, false) || !f->ChooseStore()) {
        f->close();
        return nullptr;
    }
    // Ten characters are the length of a yyyy-mm-dd date, so a time after it is dropped.
    f->DateFrom = from.left(10);
    f->DateTo = to.left(10);
    f->PrintStartDate = f->DateFrom;
    f->PrintEndDate = f->DateTo;
    // Repeated because the window title shows the period, which was still empty at the first call.
    f->InitGrid();
    if (!f->LoadData()) {
        f->close();
        return nullptr;
    }
    f->FillGrid();
    f->Opened = true;
    if (!alive)
        return nullptr;
    ShowMdiChild(f);
    return f;
}
