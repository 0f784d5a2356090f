/*
 * Lists the wares of one store, or of all stores, that have passed a stock limit, and turns the
 * list into a draft bill. ShowQueryStockWarning sets alarm kind and store, LoadAlarms runs the
 * server query, and FillAlarmGrid writes the rows with a proposed adjustment each. From then on
 * the grid holds the working data: an edit changes only the adjustment cell, and tbDraftClick
 * reads ware ids and quantities back from the grid. AlarmKind (0 upper, 1 lower) drives the title,
 * the adjustment, the draft types offered and the side of the bill on which the store stands.
 */
#include "uQueryStockWarning.h"
#include "ClientDataSet.h"
#include "DateFormat.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryWarePriceManage.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QTreeWidget>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Indexed by AlarmKind, so the order is fixed: 0 gives "UP", 1 gives "Down". SelectDraftBillType
// compares with "UP" exactly, case included.
const QStringList kStockWarnKindCodes{QStringLiteral("UP"), QStringLiteral("Down")};

} // namespace

// The dialog hands back the raw text, and the number is parsed and checked again out here, so
// Quantity changes only for a value CheckAdjustQuantity accepts, whatever askModal returned.
// Cancelling gives an invalid QVariant, and Quantity keeps its old value.
bool EditModiQuantity(double& Quantity)
{
    seam::ModalRequest req{QStringLiteral("EditModiQuantity"), QStringLiteral("修改调整数量"), RoundToKindStr(1, Quantity), QString(),
                           QString(), {}};
    const QVariant v = seam::askModal(req, [Quantity] {
        QDialog d(QApplication::activeWindow());
        d.setObjectName(QStringLiteral("frmEditModiQuantity"));
        d.setWindowTitle(QStringLiteral("修改调整数量"));
        auto* root = new QVBoxLayout(&d);
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("修改调整数量："), &d));
        auto* edt = new QLineEdit(RoundToKindStr(1, Quantity), &d);
        edt->setObjectName(QStringLiteral("edtQuantity"));
        line->addWidget(edt);
        root->addLayout(line);
        QPushButton* ok = AddOkCancelRow(&d, root);
        QVariant answer;
        QObject::connect(ok, &QPushButton::clicked, &d, [&] {
            const QString problem = warnrules::CheckAdjustQuantity(StrToFloatDef0(edt->text()));
            if (!problem.isEmpty()) {
                ShowMsg(QStringLiteral("提示信息"), problem, QStringLiteral("myok"));
                edt->setFocus();
                return;
            }
            answer = edt->text();
            d.accept();
        });
        d.exec();
        return answer;
    });
    if (!v.isValid())
        return false;
    const double q = StrToFloatDef0(v.toString());
    const QString problem = warnrules::CheckAdjustQuantity(q);
    if (!problem.isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), problem, QStringLiteral("myok"));
        return false;
    }
    Quantity = q;
    return true;
}

// Choice is written only on confirmation. For "UP" the 调拨单 button is preset and both buttons are
// locked, so the dialog merely confirms that type.
bool SelectDraftBillType(const QString& KindCode, int& Choice)
{
    const bool upOnly = KindCode == QLatin1String("UP");
    seam::ModalRequest req{QStringLiteral("SelectDraftBillType"), QStringLiteral("  选择草稿单据类型"), KindCode, QString(), QString(), {}};
    const QVariant v = seam::askModal(req, [upOnly] {
        QDialog d(QApplication::activeWindow());
        d.setObjectName(QStringLiteral("frmFilterBillType"));
        d.setWindowTitle(QStringLiteral("  选择草稿单据类型"));
        auto* root = new QVBoxLayout(&d);
        for (const char* line : {"系统可根据报警的结果产生一些单据，并放在草稿中，", "您可以在草稿中略作修改后即可以过账。这样极大地提高了",
                                 "工作效率，请选择草稿单据类型："})
            root->addWidget(new QLabel(QString::fromUtf8(line), &d));
        auto* buy = new QRadioButton(QStringLiteral("进货单"), &d);
        buy->setObjectName(QStringLiteral("rbBuy"));
        auto* allot = new QRadioButton(QStringLiteral("调拨单"), &d);
        allot->setObjectName(QStringLiteral("rbAllot"));
        root->addWidget(buy);
        root->addWidget(allot);
        (upOnly ? allot : buy)->setChecked(true);
        buy->setEnabled(!upOnly);
        allot->setEnabled(!upOnly);
        QPushButton* ok = AddOkCancelRow(&d, root);
        QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
        if (d.exec() != QDialog::Accepted)
            return QVariant();
        return QVariant(buy->isChecked() ? 1 : 2);
    });
    if (!v.isValid())
        return false;
    // For "UP" the value of the answer is ignored: even a 1 becomes 2. Otherwise 1 stays 1 and
    // anything else becomes 2.
    Choice = upOnly ? 2 : (v.toInt() == 1 ? 1 : 2);
    return true;
}

TfrmQueryStockWarning::TfrmQueryStockWarning()
{
    setObjectName(QStringLiteral("frmQueryStockWarning"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    tbEdit->ShowAs(QStringLiteral("修改数量"));
    tbStock->ShowAs(QStringLiteral("仓库"));
    tbDraft->ShowAs(QStringLiteral("生成草稿"));
    tbAnalyse->ShowAs(QStringLiteral("单品分析"));
    auto* caption = new QLabel(QStringLiteral("当前仓库："), this);
    lblStock = new QLabel(this);
    lblStock->setObjectName(QStringLiteral("lblStock"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        // Both labels go in front of the layout's last item. With 4 items the caption lands at
        // index 3; the count is then 5, so the store name lands at 4, right behind it.
        tl->insertWidget(tl->count() - 1, caption);
        tl->insertWidget(tl->count() - 1, lblStock);
    }
    ShowDataSet = QueryDataSet;
    MainGrid->OnDblClick = [this] { tbEditClick(); };
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbStock, &QAction::triggered, this, [this] { tbStockClick(); });
    connect(tbDraft, &QAction::triggered, this, [this] { tbDraftClick(); });
    connect(tbAnalyse, &QAction::triggered, this, [this] { tbAnalyseClick(); });
    resize(1000, 560);
}

// AlarmKind must be set before this runs, because the window title and the caption are chosen from
// it.
void TfrmQueryStockWarning::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    MainGrid->ClearData();
    const QStringList captions{QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量|库存数量"),
                               QStringLiteral("数量|库存上限"), QStringLiteral("数量|库存下限"), QStringLiteral("数量|调整数量"),
                               QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("产地")};
    MainGrid->InitColumns(cColumns, {}, captions);
    // Two title lines: the group "数量" above its four columns.
    MainGrid->SetRowHeights(0, 36);
    for (int c : {int(cQuantity), int(cUpper), int(cLower), int(cAdjust)})
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetDataTypePro(dpQuantity);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    const QString title = AlarmKind == 0 ? QStringLiteral("库存商品上限报警") : QStringLiteral("库存商品下限报警");
    setWindowTitle(title);
    lblCaption->setText(title);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Runs the query and opens its rows but leaves the grid alone: after true the caller has to call
// FillAlarmGrid, after false the old lines are still there. The server must report a result above
// 0 for the rows to be read. The label is set here only for all stores (blank or "%"); the name of
// a single store is known to the caller.
bool TfrmQueryStockWarning::LoadAlarms(const QString& Store, int Kind)
{
    TfrmBaseQueryForm::LoadData();
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    QString company;
    GetCompanyID(company);
    int result = 0;
    const bool called = DataModule1 && DataModule1->TryCall(disp::QueryStockLimitWarning, GetOperatorID(), company, Store, Kind, Var(result));
    if (!called || result <= 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("对不起，没有商品到达上下限！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    if (Store.trimmed().isEmpty() || Store.trimmed() == QLatin1String("%"))
        lblStock->setText(QStringLiteral("全部仓库"));
    return true;
}

void TfrmQueryStockWarning::ClearAlarmRows()
{
    MainGrid->ClearData();
    MainGrid->SetRowCount(25);
}

// Starts from a cleared grid, so adjustments the user edited are replaced by the proposed ones.
// The numbers in column 0 equal the grid lines, and the error message of tbDraftClick names a ware
// by that line.
void TfrmQueryStockWarning::FillAlarmGrid(int Kind)
{
    TryApplyFilter();
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    auto text = [this](const char* name) { return FieldText(QueryDataSet, name); };
    auto number = [this](const char* name) { return FieldFloat(QueryDataSet, name); };
    int row = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++row;
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        const double q = number("Quantity"), up = number("WarningUp"), down = number("WarningDown");
        // The order of the values is the order of the column enum from cNo to cArea; a new column
        // needs a place in the enum, in the captions of InitGrid and here.
        const QString cells[cColumns] = {QString::number(row), text("CodeName"), text("LongName"), RoundToKindStr(1, q),
                                         RoundToKindStr(1, up), RoundToKindStr(1, down),
                                         RoundToKindStr(1, warnrules::AlarmAdjustment(Kind, q, up, down)), text("Standard"),
                                         text("WareType"), text("ProducingArea")};
        for (int c = 0; c < cColumns; ++c)
            MainGrid->SetCellByColID(c, row, cells[c]);
        if (TStringExGridCore* l = MainGrid->LinkGrid())
            l->SetCells(lWareID, row, text("SelfID"));
    }
    // One title line plus the alarms, but at least 25 lines: 10 alarms give 25, 40 give 41.
    MainGrid->SetRowCount(std::max(25, row + 1));
    MainGrid->EndUpdate();
}

void TfrmQueryStockWarning::UpdateAnalyse() { tbAnalyse->setEnabled(!MainGrid->IsRowEmpty(MainGrid->Row())); }

void TfrmQueryStockWarning::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    const int row = MainGrid->Row();
    if (!MainGrid->LinkGrid() || MainGrid->LinkGrid()->GetCells(lWareID, row).trimmed().isEmpty())
        return;
    double q = StrToFloatDef0(MainGrid->GetCellByColID(cAdjust, row));
    if (EditModiQuantity(q))
        MainGrid->SetCellByColID(cAdjust, row, RoundToKindStr(1, q));
}

void TfrmQueryStockWarning::tbStockClick()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('K'), 0, QString(), r))
        return;
    if (!LoadAlarms(r.SelfID.trimmed(), AlarmKind)) {
        ClearAlarmRows();
        return;
    }
    FillAlarmGrid(AlarmKind);
    lblStock->setText(r.LongName);
    StoreID = r.SelfID.trimmed();
}

// A line is skipped only when both ware id and name are blank. The quantity comes from the cell
// text, so the draft takes what the user sees, edits and rounding included. The grid line travels
// along for the error message.
QList<warnrules::TDraftRow> TfrmQueryStockWarning::GridRows() const
{
    QList<warnrules::TDraftRow> out;
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        const QString ware = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lWareID, r).trimmed() : QString();
        if (ware.isEmpty() && MainGrid->GetCellByColID(cName, r).trimmed().isEmpty())
            continue;
        out << warnrules::TDraftRow{r, ware, StrToFloatDef0(MainGrid->GetCellByColID(cAdjust, r))};
    }
    return out;
}

// Builds one draft bill from the whole list: type choice, row selection by DraftRows, then number,
// master and details inside one save group. It returns without saving when the first line has no
// name, the choice is cancelled or DraftRows leaves nothing.
void TfrmQueryStockWarning::tbDraftClick()
{
    if (MainGrid->GetCellByColID(cName, 1).trimmed().isEmpty())
        return;
    int choice = 0;
    if (!SelectDraftBillType(kStockWarnKindCodes.value(AlarmKind), choice))
        return;
    const QList<warnrules::TDraftRow> rows = warnrules::DraftRows(GridRows());
    if (rows.isEmpty())
        return;
    const int billType = warnrules::DraftBillType(choice);
    QString date;
    GetLoginDateText(date);
    const QString store = StoreID.trimmed() == QLatin1String("00000") ? QString() : StoreID.trimmed();
    // A lower-limit alarm puts the store on the receiving side, an upper-limit alarm on the giving
    // side. With AlarmKind 0 and store 00003, storeIn is blank and storeOut is 00003. The id 00000
    // counts as no particular store and leaves both blank.
    const QString storeIn = AlarmKind == 1 ? store : QString();
    const QString storeOut = AlarmKind == 0 ? store : QString();
    const QString op = GetOperatorID();
    QString company;
    GetCompanyID(company);
    if (company.isEmpty())
        company = ::GetCompanyID();
    QString shop;
    GetShopID(shop);
    QString number;
    // A number is drawn only with option 13 on, and not when BillNumberNewBill is 1 while
    // BillNumberEffect is 2. In the other cases number stays empty and goes into the master that
    // way.
    const bool numbered = GetSysConfig(13)
                          && !(services::ServerConfig(QStringLiteral("BillNumberNewBill"), 0).toInt() == 1
                               && services::ServerConfig(QStringLiteral("BillNumberEffect"), 0).toInt() == 2);
    // Filled inside the save group and shown after it, so these steps never wait for the user to
    // close a message while the group is open.
    QString failure;
    // The master and every row in one save group: a refusal anywhere stores nothing.
    const bool kept = RunInSaveGroup([&] {
        if (numbered) {
            QString prefix;
            GetBillNumberPrefix(prefix);
            QVariant counter;
            if (!DataModule1->TryCall(disp::GetNewBillNumber, op, company, prefix, 2, billType, QString(), QString(), Var(counter))) {
                failure = QStringLiteral("系统操作数据失败，可能是服务器连接上的问题！");
                return false;
            }
            QString pattern;
            GetBillSNFormat(billType, pattern);
            FormatBillNo(counter.toString().trimmed().toInt(), pattern, number, GetLoginDate());
        }
        QVariantList m(args::SaveBillMaster::Count, QVariant(QString()));
        // The list counts parameters from 1 while the vector counts from 0: 16 here is m[15]. The
        // zeros replace the empty text every element starts with.
        for (int p : {16, 21, 22, 24, 26, 29, 30, 34, 35, 37, 39, 40, 41, 42, 43, 44, 45, 46, 47, 50})
            m[p - 1] = 0;
        m[0] = op;
        m[1] = company;
        m[2] = 0;
        m[3] = date;
        m[4] = number;
        m[5] = 0;
        m[6] = billType;
        m[8] = QStringLiteral("0");
        m[11] = storeIn;
        m[12] = storeOut;
        m[13] = QStringLiteral("F");
        m[19] = QStringLiteral("F");
        m[17] = op;
        m[18] = 1;
        m[26] = false;
        m[27] = false;
        m[50] = shop;
        m[args::SaveBillMaster::Result] = -1;
        QVariantList out;
        // A negative value means failure; otherwise it is the id of the saved master, which ties
        // each detail row to it through d[2].
        const int id = CallBillSaveMethod(disp::SaveBillMaster, m, &out);
        if (id < 0) {
            failure = QStringLiteral("系统操作数据失败，可能是服务器连接上的问题！");
            return false;
        }
        for (const warnrules::TDraftRow& r : rows) {
            QVariantList d(args::SaveBillDetail::Count, QVariant(0));
            // Here the default is 0 and the listed parameters are text, again counted from 1. Mind
            // the neighbours: 41 in the list is d[40], while d[41] is set to 1 below.
            for (int p : {4, 5, 6, 10, 11, 19, 23, 24, 25, 26, 29, 41, 56, 57, 58, 59})
                d[p - 1] = QString();
            d[0] = op;
            d[1] = company;
            d[2] = id;
            d[6] = storeIn;
            d[7] = QStringLiteral("0");
            d[8] = r.WareID;
            d[11] = r.Quantity;
            d[29] = date;
            d[30] = 1001;
            d[35] = QString();
            d[36] = 1;
            d[41] = 1;
            d[37] = billType;
            int detail = 0;
            if (SaveBillDetailRow(d, detail) < 0) {
                failure = QStringLiteral("系统添加商品信息时，在第") + QString::number(r.Row) + QStringLiteral("行出错！");
                return false;
            }
        }
        return true;
    });
    if (!kept) {
        ShowMsg(QStringLiteral("错误"), failure.isEmpty() ? QStringLiteral("系统操作数据失败，可能是服务器连接上的问题！") : failure,
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    ShowMsg(QStringLiteral("提示信息"), QStringLiteral("草稿单据已生成完毕，您可以到草稿\r中略作修改即可过账!"), QStringLiteral("myok"));
}

// A line without a ware returns before the right is even asked. The analysis window is reached
// through a procedure pointer, and when that is not set the user is told the function is not
// available.
void TfrmQueryStockWarning::tbAnalyseClick()
{
    const QString ware = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lWareID, MainGrid->Row()).trimmed() : QString();
    if (ware.isEmpty() || !CheckRight(439, 1, true))
        return;
    if (!ShowQuerySingleWareAnalyProc) {
        ShowNotAvailable(QStringLiteral("单品分析"));
        return;
    }
    ShowQuerySingleWareAnalyProc(439, ware, ::GetCompanyID());
}

void TfrmQueryStockWarning::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

// Any Kind other than 1 counts as the upper-limit alarm. Mode C, in upper or lower case, asks for
// a store first; other modes cover all stores. AlarmKind comes before InitGrid, which reads it for
// the title.
void ShowQueryStockWarning(int Module, QChar Mode, int Kind, const QString& FilterValue)
{
    auto* f = new TfrmQueryStockWarning;
    ShowOpenedQueryForm(f, [f, Module, Mode, Kind, FilterValue] {
        f->ModuleID = Module;
        f->FilterValue = FilterValue;
        f->FilterField = QStringLiteral("SelfID");
        f->AlarmKind = Kind == 1 ? 1 : 0;
        f->Opened = true;
        f->InitGrid();
        if (Mode.toUpper() == QLatin1Char('C')) {
            TPickedRecord r;
            if (!PickOneRecord(QLatin1Char('K'), 0, QString(), r))
                return true; // stays open and empty
            f->StoreID = r.SelfID.trimmed();
            f->lblStock->setText(r.LongName);
        } else {
            f->StoreID.clear();
            f->lblStock->setText(QStringLiteral("全部仓库"));
        }
        if (!f->LoadAlarms(f->StoreID, f->AlarmKind))
            return false;
        f->FillAlarmGrid(f->AlarmKind);
        f->UpdateAnalyse();
        return true;
    });
}
