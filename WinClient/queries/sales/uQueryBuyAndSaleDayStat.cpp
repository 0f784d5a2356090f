/*
 * Shows one day's figures per ware in a flat grid without a class tree. The day is asked before
 * the first load, kept in Day and sent to the server together with the operator's company and the
 * chosen filter position. The server's rows are opened in QueryDataSet, which is also the set the
 * base form shows. A new day or filter only posts a refresh, so the rows are prepared again on the
 * server and are not filtered here.
 */
#include "uQueryBuyAndSaleDayStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uQueryAreaSaleStat.h"
#include "uResultCode.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>

TfrmQueryBuyAndSaleDayStat::TfrmQueryBuyAndSaleDayStat()
{
    setObjectName(QStringLiteral("frmQueryBuyAndSaleDayStat"));
    FormTitle = QStringLiteral("进销存日统计表");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    ShowDataSet = QueryDataSet;
    TreeMode = false;
    TreeView->setVisible(false);
    tbDate->ShowAs(QStringLiteral("日期"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    lblFilter = new QLabel(QStringLiteral("过滤选项："), this);
    cbFilter = new QComboBox(this);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    // LoadData sends the position of the chosen item (0 to 4) and not its text, so the order here
    // is part of the server call; a new item inserted in the middle would shift the meaning of
    // those after it.
    cbFilter->addItems({QStringLiteral("显示全部商品"), QStringLiteral("不显示全为空的商品"), QStringLiteral("显示进货不为空的商品"),
                        QStringLiteral("显示销售不为空的商品"), QStringLiteral("显示库存不为空的商品")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : std::initializer_list<QWidget*>{lblFilter, cbFilter})
            tl->addWidget(w);
    // The operator's own company: there is no company choice.
    lblCompany->setVisible(false);
    cbxCompany->setVisible(false);
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    // Connected after addItems, because filling an empty combo box already moves its index from -1
    // to 0. Opened also holds back a refresh until the form has been opened.
    connect(cbFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1200, 620);
}

void TfrmQueryBuyAndSaleDayStat::AddIndustryColumns()
{
    QueryOptions = qoLoadOnShow;
    struct Col
    {
        const char* caption;
        const char* field;
        TDataTypePro type;
        bool masked;
    };
    // The cost is typed as a price and the gross profit as a quantity, as the list has always shown them.
    static const Col cols[] = {{"商品编号", "CodeName", dpString, false},       {"商品名称", "LongName", dpString, false},
                               {"商品规格", "Standard", dpString, false},       {"商品型号", "WareType", dpString, false},
                               {"商品产地", "ProducingArea", dpString, false},  {"进货|进货数量", "iQuantity", dpQuantity, false},
                               {"进货|进货金额", "iSumTo", dpCurrency, true},   {"进货|进货均价", "iPrice", dpPrice, true},
                               {"销售|销售数量", "oQuantity", dpQuantity, false}, {"销售|销售金额", "oSumTo", dpCurrency, false},
                               {"销售|销售成本", "oCost", dpPrice, true},       {"销售|销售毛利", "oGrossProfit", dpQuantity, true},
                               {"销售|销售均价", "oPrice", dpPrice, false},     {"库存|库存总量", "sQuantity", dpQuantity, false},
                               {"库存|库存金额", "sSumTo", dpCurrency, true},   {"库存|库存均价", "sPrice", dpPrice, true}};
    const bool seesCost = CheckRight(529, 1, false);
    // The row number in column 0 plus the 16 entries of the table; entry i goes to column i + 1.
    ColumnCount = 17;
    ColCaptions[0] = QStringLiteral("行号");
    for (size_t i = 0; i < std::size(cols); ++i) {
        ColCaptions[i + 1] = QString::fromUtf8(cols[i].caption);
        ColFieldNames[i + 1] = QLatin1String(cols[i].field);
        ColDataTypes[i + 1] = cols[i].type;
        // The control follows the data type: the sales cost is typed as a price and therefore gets
        // the default control, not the currency one.
        ColControlTypes[i + 1] = cols[i].type == dpCurrency ? ctCurrency : ctDefault;
        // Without the cost right, the purchase and stock amounts and prices, the sales cost and
        // the gross profit are masked. Gross profit belongs to them because sales amount less
        // gross profit would give the cost away.
        ColMasked[i + 1] = cols[i].masked && !seesCost;
    }
    LinkColumnCount = 17;
    LinkFieldNames[1] = QStringLiteral("SelfID");
    // The rows are wares: the auto-parts ware columns follow.
    WareColumn = 5;
    TfrmBaseQueryForm::AddIndustryColumns();
}

bool TfrmQueryBuyAndSaleDayStat::CanShow()
{
    // The dialog works on a copy, so a cancelled choice leaves Day as it was.
    QString day = Day;
    if (!SelectOneDate(day)) {
        close();
        return false;
    }
    // Keeps ten characters, the length of a date such as 2024-05-31, so that a time part would not
    // reach the caption or the server.
    Day = day.left(10);
    setWindowTitle(FormTitle + QStringLiteral("【") + Day + QStringLiteral("】"));
    return true;
}

// Unlike in CanShow, cancelling here keeps the form open with its present day and rows.
void TfrmQueryBuyAndSaleDayStat::tbDateClick()
{
    QString day = Day;
    if (!SelectOneDate(day))
        return;
    Day = day.left(10);
    setWindowTitle(FormTitle + QStringLiteral("【") + Day + QStringLiteral("】"));
    PostRefresh();
}

bool TfrmQueryBuyAndSaleDayStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    return LoadWaiting([this] {
        QueryDataSet->Close();
        QueryDataSet->Params.Clear();
        int result = -1;
        if (!DataModule1->TryCall(disp::QueryBuySaleStockDay, GetOperatorID(), ::GetCompanyID(), Day, cbFilter->currentIndex(), Var(result)))
            return false;
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        // The rows are opened before the result code is judged; if either step fails the set is
        // closed again, so a refused query leaves no rows behind.
        if (!DataModule1->TryOpen(QueryDataSet) || !CheckResultCode(result)) {
            QueryDataSet->Close();
            return false;
        }
        return true;
    });
}

void ShowQueryBuyAndSaleDayStat(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryBuyAndSaleDayStat;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing touches the form after this call: a cancelled day closes it, and with
    // WA_DeleteOnClose it may then be gone.
    f->ShowQuery(Module, FilterValue, QStringLiteral("SelfID"), QStringLiteral("00000"));
}
