/*
 * Lists stock by ware, colour and size, one grid row per dataset row, with a column for each store
 * the server returns. Open stores the ware filter, or asks for search texts when there is none,
 * and then loads; a later search or change of company goes through PostRefresh. LoadData lays the
 * columns anew on each run, because the stores are known only from the dataset's fields, then
 * fills the rows, adds up the stores and masks the purchase price.
 */
#include "uQueryStockColorSizeDistribute.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoSearch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridRights.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QLabel>
#include <QTreeWidget>
#include <QComboBox>
#include <QPointer>

namespace {
const QString kRoot = QStringLiteral("00000");
}

TfrmQueryStockColorSizeDistribute::TfrmQueryStockColorSizeDistribute(QChar AMode) : Mode(AMode.toUpper())
{
    setObjectName(QStringLiteral("frmQueryStockColorSizeDistribute"));
    FormTitle = QStringLiteral("商品库存分布表II");
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbMemo->ShowAs(QStringLiteral("备忘录"));
    tbSerialNo->ShowAs(QStringLiteral("序列号"));
    tbQuery->ShowAs(QStringLiteral("搜索"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    cbDisplayZero->setVisible(false);
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    // Filled before the combo's signal is connected below, so loading the list starts no refresh.
    LoadCompanyList(QString());
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbSerialNo, &QAction::triggered, this, [this] { ShowWareSerialNumbers(CurrentID(), CompanyID); });
    connect(tbMemo, &QAction::triggered, this, [this] { ShowWareMemo(CurrentID()); });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        // Opened is set only once the search has been answered, so a company change before that
        // loads nothing.
        if (Opened && isVisible())
            PostRefresh();
    });
}

bool TfrmQueryStockColorSizeDistribute::Open(int Module, const QString& WareID)
{
    ModuleID = Module;
    WareFilter = WareID.trimmed();
    FilterValue = WareFilter;
    FilterField = WareFilter.isEmpty() ? QString() : QStringLiteral("SelfID");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    // A given ware skips the search and leaves all eight texts empty; a cancelled search returns
    // false before anything is loaded.
    if (WareFilter.isEmpty() && !ShowBasicInfoSearch(QLatin1Char('P'), SearchTexts, false))
        return false;
    Opened = true;
    return LoadData();
}

bool TfrmQueryStockColorSizeDistribute::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each one set must be restored once. The destructor does it on
    // every return path below, failures included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    GetCompanyID(CompanyID);
    const auto& t = SearchTexts;
    // With setting 176 on, every operator queries under the root id; otherwise under the
    // operator's own. The same id goes into the text argument, giving AAAAANR('00000',2) for the
    // root.
    const QString queryId = GetSysConfig(176) ? kRoot : GetOperatorID();
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryStockColorSize, queryId, CompanyID, QStringLiteral("AAAAANR('") + queryId + QStringLiteral("',2)"),
                              QString(), t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], WareFilter, Var(result)))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // Every field from index 19 on is a store, named by its field name: a dataset of 22 fields has
    // three stores. A new fixed field on the server needs kColorSizeFixedFields changed with it.
    StoreNames.clear();
    for (int i = kColorSizeFixedFields; i < QueryDataSet->FieldCount(); ++i)
        StoreNames << QueryDataSet->Fields(i)->FieldName();
    Columns.Captions = {QStringLiteral("行号"),       QStringLiteral("商品编号"),      QStringLiteral("商品名称"),
                        QStringLiteral("规格"),       QStringLiteral("型号"),          QStringLiteral("产地"),
                        QStringLiteral("条码"),       QStringLiteral("零售价"),        QStringLiteral("最近进价"),
                        QStringLiteral("颜色尺码|颜色"), QStringLiteral("颜色尺码|尺码"), QStringLiteral("仓库合计")};
    // Kinds must run parallel to Captions: 11 zeros for columns 0 to 10, a 1 for the total, then a
    // 1 for each store.
    Columns.Kinds.assign(size_t(ccTotal), 0);
    Columns.Kinds.push_back(1);
    for (const QString& s : StoreNames) {
        Columns.Captions << QStringLiteral("各仓库数量|") + s;
        Columns.Kinds.push_back(1);
    }
    SetupColumns();
    // A row per dataset row; the total of the stores is worked out here.
    const char* fields[] = {"CodeName", "LongName", "standard", "WareType", "ProducingArea", "BarCode", "PriceRetail", "IntoPrice",
                            "颜色名称", "尺码名称"};
    int row = 0;
    MainGrid->BeginUpdate();
    // One row more than the records, for the heading, and at least 12 so that a short result still
    // shows a full grid.
    MainGrid->SetRowCount(std::max(12, QueryDataSet->RecordCount() + 1));
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++row;
        // Grows the grid if the loop meets more rows than RecordCount announced.
        if (MainGrid->RowCount() <= row)
            MainGrid->SetRowCount(row + 1);
        MainGrid->SetCellByColID(0, row, QString::number(row));
        // The order of fields is the order of columns 1 to 10, so fields[8] lands in ccColor (9)
        // and fields[9] in ccSize (10). A field the dataset lacks leaves its cell blank.
        for (int c = 0; c < 10; ++c) {
            TField* f = QueryDataSet->FindField(QString::fromUtf8(fields[c]));
            MainGrid->SetCellByColID(c + 1, row, f ? f->AsString().trimmed() : QString());
        }
        double total = 0;
        for (int s = 0; s < StoreNames.size(); ++s) {
            const double q = QueryDataSet->Fields(kColorSizeFixedFields + s)->AsFloat();
            // Adds the unrounded quantities and rounds only the sum, so the total can differ from
            // the sum of the shown cells: rounded to whole numbers, 0.4 and 0.4 would show as 0
            // and 0 with a total of 1.
            total += q;
            MainGrid->SetCellByColID(ccFirstStore + s, row, RoundToKindStr(1, q));
        }
        MainGrid->SetCellByColID(ccTotal, row, RoundToKindStr(1, total));
        if (MainGrid->LinkGrid())
            MainGrid->LinkGrid()->SetCellByColID(1, row, QueryDataSet->FieldByName(QStringLiteral("SelfID"))->AsString().trimmed());
    }
    QueryDataSet->Close();
    // Masked before EndUpdate, while the grid's updates are still held back.
    if (!CheckRight(529, 1, false))
        MaskGridColumn(*MainGrid, dcIntoPrice, 1);
    MainGrid->EndUpdate();
    MainGrid->SetRow(1);
    UpdateButtons();
    return true;
}

void TfrmQueryStockColorSizeDistribute::tbQueryClick()
{
    // The search works on a copy, so cancelling it keeps the texts of the list on screen for the
    // next refresh.
    std::array<QString, 8> texts = SearchTexts;
    if (!ShowBasicInfoSearch(QLatin1Char('P'), texts, false))
        return;
    SearchTexts = texts;
    PostRefresh();
}

void ShowQueryStockColorSizeDistribute(int Module, QChar Mode, const QString& WareID)
{
    // A null mode becomes 'P'. Open runs inside ShowOpenedQueryForm, which gets its result and so
    // learns whether the form opened.
    auto* f = new TfrmQueryStockColorSizeDistribute(Mode.isNull() ? QLatin1Char('P') : Mode);
    ShowOpenedQueryForm(f, [f, Module, WareID] { return f->Open(Module, WareID); });
}
