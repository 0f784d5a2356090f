/*
 * Asks for a store, fetches its stock batches from the server and lists them in a grid where the
 * row colour shows the expiry status. ShowQueryWareGoodMassDate sets the form up, then
 * AskConditions fills StoreID, StoreName, AlarmDays and DateText, LoadData sends them to the
 * server and opens QueryDataSet, and TryApplyFilter copies its records into MainGrid. LoadData has
 * to succeed before TryApplyFilter, which gives up on a closed data set. The filter box, the
 * condition button and the refresh event run the same load and fill again.
 */
#include "uQueryWareGoodMassDate.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include "uWarningRules.h"
#include <QApplication>
#include <QTreeWidget>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog works on copies of the store and passes its answer back as a map, so the reference
// parameters are written only after a confirmed answer. On a cancel they keep their values and the
// result is false.
bool EditWarnDate(int Mode, QString& StoreID, QString& StoreName, int& Days)
{
    seam::ModalRequest req{QStringLiteral("EditWarnDate"), QStringLiteral("报警天数"), StoreName, QString(), QString(), {}};
    const QString id0 = StoreID, name0 = StoreName;
    const QVariant v = seam::askModal(req, [Mode, id0, name0] {
        QDialog d(QApplication::activeWindow());
        d.setObjectName(QStringLiteral("frmEditWarnDate"));
        d.setWindowTitle(QStringLiteral("报警天数"));
        auto* root = new QVBoxLayout(&d);
        auto* form = new QFormLayout;
        auto* store = new TPickEdit(&d);
        store->setObjectName(QStringLiteral("edtStore"));
        store->setText(name0);
        // The field is hidden below and keeps this text, so confirming the dialog gives 10 days in
        // mode 3 and 30 in the other modes. The incoming Days is not used as a starting value.
        auto* days = new QLineEdit(Mode == 3 ? QStringLiteral("10") : QStringLiteral("30"), &d);
        days->setObjectName(QStringLiteral("edtDays"));
        days->setEnabled(Mode != 3);
        form->addRow(QStringLiteral("仓　　库"), store);
        root->addLayout(form);
        days->setVisible(false); // this edition asks no days
        QPushButton* ok = AddOkCancelRow(&d, root);
        QString id = id0, name = name0;
        // A cancelled pick returns early and keeps the store chosen before. The id "00000" stands
        // for all stores and gets a fixed label instead of the record's own name.
        store->OnPick = [&] {
            TPickedRecord r;
            if (!PickOneRecord(QLatin1Char('K'), 0, QString(), r))
                return;
            id = r.SelfID.trimmed();
            name = id == QLatin1String("00000") ? QStringLiteral("全部仓库") : r.LongName;
            store->setText(name);
        };
        QVariant answer;
        QObject::connect(ok, &QPushButton::clicked, &d, [&] {
            const int n = days->text().trimmed().toInt();
            if (n <= 0) {
                ShowMsg(QStringLiteral("错误！"), QStringLiteral("请输入大于零的整数！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
                return;
            }
            // Emptying the box drops the store even if one was picked earlier, because id and name
            // live apart from the text.
            if (store->text().trimmed().isEmpty())
                id.clear(), name.clear();
            answer = QVariantMap{{QStringLiteral("store"), id}, {QStringLiteral("name"), name}, {QStringLiteral("days"), n}};
            d.accept();
        });
        // The handlers capture locals by reference, which holds because exec() blocks until the
        // dialog ends. If OK was not accepted, answer stays an invalid QVariant, which toMap()
        // below turns into an empty map.
        d.exec();
        return answer;
    });
    const QVariantMap m = v.toMap();
    if (m.isEmpty())
        return false;
    StoreID = m.value(QStringLiteral("store")).toString().trimmed();
    StoreName = m.value(QStringLiteral("name")).toString();
    // An answer that carries only the id for all stores still gets a readable name for the header.
    if (StoreID == QLatin1String("00000") && StoreName.isEmpty())
        StoreName = QStringLiteral("全部仓库");
    // A missing days entry falls back to the mode's default, and the result is at least 1: an
    // answer of 0 becomes 1.
    Days = std::max(1, m.value(QStringLiteral("days"), Mode == 3 ? 10 : 30).toInt());
    return true;
}

TfrmQueryWareGoodMassDate::TfrmQueryWareGoodMassDate()
{
    setObjectName(QStringLiteral("frmQueryWareGoodMassDate"));
    FormTitle = QStringLiteral("商品保质期查询");
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    tbSelect->ShowAs(QStringLiteral("查询条件"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setVisible(false);
    cbxShowMode = new QComboBox(this);
    cbxShowMode->setObjectName(QStringLiteral("cbxShowMode"));
    cbxShowMode->addItems({QStringLiteral("显示所有"), QStringLiteral("显示近效期"), QStringLiteral("显示已过期")});
    // The index is sent to the server as the filter: 0 all, 1 near expiry, 2 expired. It is set
    // before the signal is connected below, so the preset starts no load.
    cbxShowMode->setCurrentIndex(1);
    // The squares take their colour from the same ExpiryColor function as the grid rows, so legend
    // and rows agree as long as both use it.
    auto legend = [this](const QString& text, int status) {
        auto* l = new QLabel(QStringLiteral("■") + text, this);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, warnrules::ExpiryColor(status));
        l->setPalette(p);
        return l;
    };
    // Each widget goes in just before the layout's last item. That item stays last and the widgets
    // keep the order of the list.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        for (QWidget* w : QList<QWidget*>{new QLabel(QStringLiteral("仓库全名："), this), Label3, legend(QStringLiteral("已过期"), 2),
                                          legend(QStringLiteral("近效期"), 1), legend(QStringLiteral("安全"), 0),
                                          new QLabel(QStringLiteral("过滤："), this), cbxShowMode})
            tl->insertWidget(tl->count() - 1, w);
    }
    connect(tbSelect, &QAction::triggered, this, [this] { tbSelectClick(); });
    // Opened is false until the conditions are confirmed, so a change before that loads nothing. A
    // load that fails also skips the refill.
    connect(cbxShowMode, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && LoadData())
            TryApplyFilter();
    });
    resize(1100, 600);
}

// Sets the title with the login date and builds the columns. The column setup has to run before
// the saved layout is applied and before TryApplyFilter addresses cells by column id.
void TfrmQueryWareGoodMassDate::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    setWindowTitle(QStringLiteral("库存商品保质期查询【当前日期：") + GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd")) +
                   QStringLiteral("】"));
    lblCaption->setText(FormTitle);
    MainGrid->ClearData();
    const QStringList captions{QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                               QStringLiteral("型号"), QStringLiteral("产地"), QStringLiteral("仓库名称"), QStringLiteral("库存数量"),
                               QStringLiteral("成本单价"), QStringLiteral("保质天数"), QStringLiteral("批号"), QStringLiteral("生产日期"),
                               QStringLiteral("到期日期")};
    // The captions stand in the order of the column enum, one for each id from cNo to cOverdue. A
    // new column needs its place in the enum, here and in the cells array of TryApplyFilter.
    MainGrid->InitColumns(cColumns, {}, captions);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cQuantity))->SetDataTypePro(dpQuantity);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cPrice))->SetDataTypePro(dpPrice);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// The server call comes first and reports through result; the data set is opened only when that is
// above zero. StoreID, AlarmDays and DateText must be set by then, which AskConditions does.
bool TfrmQueryWareGoodMassDate::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    QString company;
    GetCompanyID(company);
    int result = 0;
    const bool called = DataModule1
                        && DataModule1->TryCall(disp::QueryExpiryWarning, GetOperatorID(), company, cbxShowMode->currentIndex(), StoreID,
                                                QString(), AlarmDays, DateText, Var(result));
    // A missing data module, a failed call and a result of zero or less all end in the same
    // "nothing found" message.
    if (!called || result <= 0) {
        QApplication::beep();
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("没有找到符合条件的商品！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Rebuilds the whole grid from the open QueryDataSet and returns whether at least one record was
// written.
bool TfrmQueryWareGoodMassDate::TryApplyFilter()
{
    if (!QueryDataSet->Active())
        return false;
    TfrmBaseQueryForm::TryApplyFilter();
    auto text = [this](const char* name) { return FieldText(QueryDataSet, name); };
    auto number = [this](const char* name) { return FieldFloat(QueryDataSet, name); };
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // Keeps at least 28 rows so that a short list still fills the page: 10 records give 28 rows,
    // 40 records give 42.
    MainGrid->SetRowCount(std::max(28, QueryDataSet->RecordCount() + 2));
    int row = 0;
    const bool all = StoreID == QLatin1String("00000");
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++row;
        // Guards against a RecordCount lower than the number of records walked; the grid then
        // grows to keep a row free below the current one.
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        // The array is indexed by column id, so its entries must follow the enum. With all stores
        // chosen the store name comes from each record; with one store the chosen name is
        // repeated.
        const QString cells[cColumns] = {QString::number(row),
                                         text("CodeName"),
                                         text("LongName"),
                                         text("Standard"),
                                         text("WareType"),
                                         text("ProducingArea"),
                                         all ? text("kLongName") : StoreName,
                                         RoundToKindStr(1, number("Quantity")),
                                         RoundToKindStr(2, number("Price")),
                                         text("UsefulLifeDay"),
                                         text("BlockNumber"),
                                         text("ProduceDate"),
                                         text("OverdueDate")};
        for (int c = 0; c < cColumns; ++c)
            MainGrid->SetCellByColID(c, row, cells[c]);
        MainGrid->SetRowColor(row, warnrules::ExpiryColor(text("Status").toInt()));
    }
    // Users without this right get the cost price column masked. The check is repeated on each
    // fill, since the cells have just been rewritten.
    if (!CheckRight(529, 1, false))
        MaskGridColumn(*MainGrid, cPrice, 1);
    MainGrid->EndUpdate();
    // The first page's names, dates and codes are shown whole.
    MainGrid->WidenColumnsToCells(MainGrid->FixedRows(), MainGrid->FixedRows() + 40);
    return row > 0;
}

bool TfrmQueryWareGoodMassDate::AskConditions()
{
    if (!EditWarnDate(WarnMode, StoreID, StoreName, AlarmDays))
        return false;
    // The date is taken from the login date once and then kept, so later loads of the same form
    // use the same day.
    if (DateText.isEmpty())
        DateText = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

void TfrmQueryWareGoodMassDate::tbSelectClick()
{
    if (!AskConditions())
        return;
    if (!LoadData())
        return;
    // The header labels change only after a successful load.
    Label3->setText(StoreName);
    Label4->setText(QString::number(AlarmDays));
    TryApplyFilter();
}

// Reloads with the conditions already chosen, without showing the dialog.
void TfrmQueryWareGoodMassDate::RefreshMessage()
{
    if (!LoadData())
        return;
    Label4->setText(QString::number(AlarmDays));
    TryApplyFilter();
}

// Turns the posted refresh event into a reload and marks it handled; other events go on to the
// base class.
bool TfrmQueryWareGoodMassDate::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        RefreshMessage();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowQueryWareGoodMassDate(int Module, const QString& FilterValue, int Mode)
{
    auto* f = new TfrmQueryWareGoodMassDate;
    // The order matters: the mode must be set before the dialog reads it, the columns must exist
    // before the fill, and Opened is raised only after the conditions are confirmed. A cancelled
    // dialog or a failed load returns false.
    ShowOpenedQueryForm(f, [f, Module, FilterValue, Mode] {
        f->ModuleID = Module;
        f->FilterValue = FilterValue;
        f->FilterField = QStringLiteral("WareID");
        f->WarnMode = Mode;
        f->InitGrid();
        if (!f->AskConditions())
            return false;
        f->Opened = true;
        f->Label3->setText(f->StoreName);
        f->Label4->setText(QString::number(f->AlarmDays));
        if (!f->LoadData())
            return false;
        f->TryApplyFilter();
        return true;
    });
}
