/*
 * Builds two journal windows, one for trade rows and one for money rows, on the shared base query
 * form. A show function checks the kind, creates the form and calls ShowQuery, then brings the
 * window up if it still exists and has opened. CanShow asks for the period and the filters and
 * keeps them in the form's members; LoadData sends them to the server with the current combo
 * choices. Changing a combo posts a refresh that reuses the stored conditions. The link grid
 * carries each row's bill id and type, which the detail button reads back.
 */
#include "uQuerySellWasteBook.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uSalesReportParts.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uSalesJournalRules.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QTreeWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

// Column ids in the link grid, also used as indexes into LinkFieldNames. kLinkRed gets no field
// name because MarkJournalRow writes that cell itself.
constexpr int kLinkSelfID = 1, kLinkRed = 2, kLinkBillID = 3, kLinkBillType = 4;

// A value kind without a case of its own is shown as plain text.
TDataTypePro typeOf(journal::Value v)
{
    switch (v) {
    case journal::Value::Quantity: return dpQuantity;
    case journal::Value::Price: return dpPrice;
    case journal::Value::Amount: return dpCurrency;
    case journal::Value::Discount: return dpDiscount;
    case journal::Value::Rate: return dpTaxRate;
    default: return dpString;
    }
}

// Grid column 0 is the row number and has no field, so journal column i lands at index i + 1. With
// 20 journal columns ColumnCount is 21 and cols[0] fills slot 1.
void layColumns(TfrmBaseQueryForm* f, const QList<journal::Column>& cols)
{
    f->ColumnCount = int(cols.size()) + 1;
    f->ColCaptions[0] = QStringLiteral("行号");
    for (int i = 0; i < cols.size(); ++i) {
        const size_t n = size_t(i + 1);
        f->ColCaptions[n] = cols[i].caption;
        f->ColFieldNames[n] = cols[i].field;
        f->ColDataTypes[n] = typeOf(cols[i].value);
        f->ColControlTypes[n] = cols[i].value == journal::Value::Amount ? ctCurrency : ctDefault;
    }
    // Ids 0 to 4. Slot 2 is left without a field on purpose, see kLinkRed.
    f->LinkColumnCount = 5;
    f->LinkFieldNames[kLinkSelfID] = QStringLiteral("SelfID");
    f->LinkFieldNames[kLinkBillID] = QStringLiteral("BillID");
    f->LinkFieldNames[kLinkBillType] = QStringLiteral("BillType");
}


// Asks the period and the filters; false when either is cancelled.
bool askConditions(TfrmBaseQueryForm* f, bool withTime, QString& from, QString& to, QString& client, QString& staff, QString& store,
                   QString& dept)
{
    // The dialogs work on local copies, and the caller's values are written after both have been
    // accepted. Cancelling the second dialog therefore leaves the earlier period in place as well.
    QString a = from, b = to;
    if (!SelectDateRange(QStringLiteral("请选择要查询的日期段"), a, b, withTime))
        return false;
    // The dialog hands back the department (d) before the store (k), while this function's own
    // parameters have the store first. The ware and k2 are received but not passed on.
    QString ware, c, s, d, k, k2;
    if (!SelectFilterType(QLatin1Char('P'), QLatin1Char('B'), ware, c, s, d, k, k2, 1))
        return false;
    from = a;
    to = b;
    client = c;
    staff = s;
    store = k;
    dept = d;
    // The printed period shows the date alone: "2024-03-01 08:30" is cut to "2024-03-01".
    f->PrintStartDate = from.left(10);
    f->PrintEndDate = to.left(10);
    return true;
}


} // namespace

// The flag comes from the current record of ShowDataSet, not from Row, so call this while the
// record that filled Row is still current. A missing data set or field counts as not reversed.
void MarkJournalRow(TfrmBaseQueryForm* Form, int Row)
{
    TField* f = Form->ShowDataSet ? Form->ShowDataSet->FindField(QStringLiteral("OldAbolish")) : nullptr;
    const bool red = f && f->AsString().trimmed() == QLatin1String("T");
    // The font is set in both cases, so a grid row that was red before a refresh turns black again
    // when an ordinary bill takes its place.
    Form->MainGrid->SetRowFont(Row, TGridFont(Form->MainGrid->Font(), red ? QColor(Qt::red) : QColor(Qt::black)));
    if (TStringExGridCore* l = Form->MainGrid->LinkGrid())
        l->SetCellByColID(kLinkRed, Row, red ? QStringLiteral("是") : QStringLiteral("不是"));
}

// Works from the link grid, so the visible columns can change without affecting it. A row that
// lacks an id or a type is passed over silently.
void OpenJournalBill(TfrmBaseQueryForm* Form)
{
    TStringExGridCore* l = Form->MainGrid->LinkGrid();
    if (!l)
        return;
    const int row = Form->MainGrid->Row();
    const QString id = l->GetCellByColID(kLinkBillID, row).trimmed(), type = l->GetCellByColID(kLinkBillType, row).trimmed();
    if (id.isEmpty() || type.isEmpty())
        return;
    // OpenBillProc is a hook that may not be set; the user then gets a message instead of a call
    // through an empty pointer.
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    // The type goes before the id. Text that is not a number would arrive as 0, since toInt is
    // used without a check.
    OpenBillProc(nullptr, type.toInt(), id.toInt(), QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

// ---------------------------------------------------------------- the trade journals

TfrmQuerySellWasteBook::TfrmQuerySellWasteBook(int Kind) : JournalKind(Kind)
{
    setObjectName(QStringLiteral("frmQuerySellWasteBook"));
    FormTitle = journal::TradeCaption(Kind);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    // The journal is a flat list, so the class tree of the base form is switched off and hidden.
    TreeMode = false;
    TreeView->setVisible(false);
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbDetail->ShowAs(QStringLiteral("查看单据"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Label_dw = salesparts::TitleLabel(this, "Label_dw", QStringLiteral("往来单位"));
    lab_dw = salesparts::TitleLabel(this, "lab_dw", QString());
    Label_ck = salesparts::TitleLabel(this, "Label_ck", QStringLiteral("仓库"));
    lab_ck = salesparts::TitleLabel(this, "lab_ck", QString());
    CB_BillType = new QComboBox(this);
    CB_BillType->setObjectName(QStringLiteral("CB_BillType"));
    // The bill type number travels as item data; LoadData reads it with currentData, so the order
    // of the items is free to change.
    for (const auto& [text, type] : journal::BillTypeItems(Kind))
        CB_BillType->addItem(text, type);
    cbRed = new QComboBox(this);
    cbRed->setObjectName(QStringLiteral("cbRed"));
    // Here the order does matter: LoadData turns the index itself into the server's argument
    // through RedArgument.
    cbRed->addItems({QStringLiteral("全部显示"), QStringLiteral("不显示红冲单据")});
    CmbFareType = new QComboBox(this);
    CmbFareType->setObjectName(QStringLiteral("CmbFareType"));
    CmbFareType->addItems({QStringLiteral(" "), QStringLiteral("经销"), QStringLiteral("代销"), QStringLiteral("联营"), QStringLiteral("租赁")});
    cbxShowMemoField = new QCheckBox(QStringLiteral("显示自定义列"), this);
    cbxShowMemoField->setObjectName(QStringLiteral("cbxShowMemoField"));
    // The partner and store labels take positions 2 to 5 of the title bar, in list order; the
    // filters are appended at the end.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        int at = 2;
        for (QWidget* w : std::initializer_list<QWidget*>{Label_dw, lab_dw, Label_ck, lab_ck})
            tl->insertWidget(at++, w);
        for (QWidget* w : std::initializer_list<QWidget*>{salesparts::TitleLabel(this, "lblBillType", QStringLiteral("单据类型")), CB_BillType,
                                                         salesparts::TitleLabel(this, "lblRed", QStringLiteral("红冲过滤")), cbRed,
                                                         salesparts::TitleLabel(this, "lblFareType", QStringLiteral("经营方式")), CmbFareType, cbxShowMemoField})
            tl->addWidget(w);
    }
    // The lists are filled before the combos are connected further down, so filling them posts no
    // refresh.
    LoadCompanyList(QString());
    LoadFareTypeItems(CmbFareType);
    // Nothing is chosen at first, and LoadData then sends -1 as the index.
    CmbFareType->setCurrentIndex(-1);
    // Restores the choice that closeEvent stored under the same caption key; "False" is the
    // default when nothing was stored.
    cbxShowMemoField->setChecked(ReadClientIni(GetCaptionKey(), QStringLiteral("False"), QStringLiteral("ShowMemoField")) == QLatin1String("True"));
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { OpenDetail(); });
    // The Opened and visibility tests keep combo changes made during set-up or while hidden from
    // starting a server query.
    const auto refresh = [this] {
        if (Opened && isVisible())
            PostRefresh();
    };
    for (QComboBox* b : {cbxCompany, CB_BillType, cbRed, CmbFareType})
        connect(b, &QComboBox::currentIndexChanged, this, refresh);
    // Connected to clicked, which setChecked does not emit, so restoring the saved state above
    // cannot rebuild the columns.
    connect(cbxShowMemoField, &QCheckBox::clicked, this, [this] { cbxShowMemoFieldClick(); });
    resize(1200, 640);
}

// Runs again from cbxShowMemoFieldClick, because the column set depends on the check box as well
// as on the journal kind and the server's BillFigureMode.
void TfrmQuerySellWasteBook::AddIndustryColumns()
{
    QueryOptions = qoLoadOnShow;
    QVariant mode;
    GetServerConfig(QStringLiteral("BillFigureMode"), QStringLiteral("0"), mode);
    layColumns(this, journal::TradeColumns(JournalKind, mode.toInt(), cbxShowMemoField->isChecked(),
                                           journal::Words{ExpiryDateWord, BatchIWord, BatchIIWord}));
    WareColumn = 14;
    // Goes back to the first bill type with signals blocked; otherwise the change would post a
    // refresh while the columns are still being laid. Toggling the memo columns resets the bill
    // type too.
    CB_BillType->blockSignals(true);
    CB_BillType->setCurrentIndex(0);
    CB_BillType->blockSignals(false);
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Cancelling either dialog closes the form, also when they were reopened from the toolbar of a
// window already in use.
bool TfrmQuerySellWasteBook::CanShow()
{
    if (!askConditions(this, true, FromDate, ToDate, ClientID, StaffID, StockID, DepartmentID)) {
        close();
        return false;
    }
    // Built from FormTitle each time, so repeated queries replace the period in the title instead
    // of adding another.
    setWindowTitle(FormTitle + QStringLiteral("【日期：") + FromDate + QStringLiteral(" 至 ") + ToDate + QStringLiteral("】"));
    QString client, store;
    GetLongName(QStringLiteral("AAAAABY"), ClientID, client);
    GetLongName(QStringLiteral("AAAAAEO"), StockID, store);
    lab_dw->setText(client);
    lab_ck->setText(store);
    return true;
}

void TfrmQuerySellWasteBook::tbQueryClick()
{
    if (CanShow())
        PostRefresh();
}

// Sends the stored conditions and the current combo choices in one call, then lets FetchPrepared
// bring the rows in. A failed PrepareQuery ends it before the server is asked.
bool TfrmQuerySellWasteBook::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!salesparts::PrepareQuery(this))
        return false;
    salesparts::BusyCursor busy;
    QString company;
    GetCompanyID(company);
    // Starts at -1 so that a call which never sets it is not taken for success.
    int result = -1;
    // Kind 2 is sent as "B", anything else as "S". The arguments are positional, and the dates
    // keep their time part here, unlike in the money journal. Right 558 is resolved into an
    // operator filter before the call.
    const bool called = DataModule1->TryCall(
        disp::QueryTradeJournal, GetOperatorID(), company, GridMode, JournalKind == 2 ? QStringLiteral("B") : QStringLiteral("S"), FromDate,
        ToDate, ClientID, StaffID, StockID, DepartmentID, CB_BillType->currentData().toInt(), CmbFareType->currentIndex(),
        journal::RedArgument(cbRed->currentIndex()), journal::OperatorFilter(CheckRight(558, 1, false), GetOperatorID()), Var(result));
    // Anything but 0 leaves the grid empty, without a message.
    return salesparts::FetchPrepared(this, called, result);
}

void TfrmQuerySellWasteBook::AfterFillRow(int Row, const QString&, double)
{
    MarkJournalRow(this, Row);
}

// Must come after the fill, since it blanks cells already written. Without right 529 the columns
// stay in the layout but lose their contents.
void TfrmQuerySellWasteBook::AfterFillGrid()
{
    if (CheckRight(529, 1, false))
        return;
    for (int c : journal::TradeClearedColumns(JournalKind))
        ClearGridColumn(*MainGrid, c, 1);
}

void TfrmQuerySellWasteBook::OpenDetail()
{
    OpenJournalBill(this);
}

void TfrmQuerySellWasteBook::cbxShowMemoFieldClick()
{
    if (JournalKind == 0)
        return;
    // Cleared while ColumnCount still has the old value. Once the memo columns are gone the count
    // is smaller, and a later loop would miss the leftover entries.
    for (int i = 1; i < ColumnCount; ++i)
        ClearColumn(i);
    AddIndustryColumns();
    // The grid has to take the new layout before rows are written into it. If loading fails, it
    // stays empty with the new columns.
    ResetGrid();
    if (LoadData())
        FillGrid();
}

void TfrmQuerySellWasteBook::closeEvent(QCloseEvent* e)
{
    // Stored before the base class handles the close; the next form with the same caption key
    // starts from it.
    WriteClientIni(GetCaptionKey(), cbxShowMemoField->isChecked() ? QStringLiteral("True") : QStringLiteral("False"),
                   QStringLiteral("ShowMemoField"));
    TfrmBaseQueryForm::closeEvent(e);
}

// ---------------------------------------------------------------- the money journals

TfrmQueryAccountWasteBook::TfrmQueryAccountWasteBook(QChar AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQueryAccountWasteBook"));
    FormTitle = journal::MoneyCaption(Kind);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    TreeMode = false;
    TreeView->setVisible(false);
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbDetail->ShowAs(QStringLiteral("查看单据"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    cbRed = new QComboBox(this);
    cbRed->setObjectName(QStringLiteral("cbRed"));
    cbRed->addItems({QStringLiteral("全部显示"), QStringLiteral("不显示红冲单据")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->addWidget(salesparts::TitleLabel(this, "lblRed", QStringLiteral("红冲过滤：")));
        tl->addWidget(cbRed);
    }
    // Filled before the connections below, for the same reason as in the trade journal.
    LoadCompanyList(QString());
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { OpenDetail(); });
    const auto refresh = [this] {
        if (Opened && isVisible())
            PostRefresh();
    };
    for (QComboBox* b : {cbxCompany, cbRed})
        connect(b, &QComboBox::currentIndexChanged, this, refresh);
    resize(1000, 600);
}

// The columns depend on the kind alone, so they are not rebuilt while the window is open.
void TfrmQueryAccountWasteBook::AddIndustryColumns()
{
    QueryOptions = qoLoadOnShow;
    layColumns(this, journal::MoneyColumns(Kind));
    TfrmBaseQueryForm::AddIndustryColumns();
}

bool TfrmQueryAccountWasteBook::CanShow()
{
    // Asks for days without a time; as in the trade journal, a cancel closes the form.
    if (!askConditions(this, false, FromDate, ToDate, ClientID, StaffID, StockID, DepartmentID)) {
        close();
        return false;
    }
    setWindowTitle(FormTitle + QStringLiteral("【日期：") + FromDate + QStringLiteral(" 至 ") + ToDate + QStringLiteral("】"));
    return true;
}

void TfrmQueryAccountWasteBook::tbQueryClick()
{
    if (CanShow())
        PostRefresh();
}

bool TfrmQueryAccountWasteBook::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!salesparts::PrepareQuery(this))
        return false;
    QString company;
    GetCompanyID(company);
    int result = -1;
    // The kind goes over as a one-letter string, 'S' or 'F', and the dates are cut to ten
    // characters so that the server gets whole days.
    const bool called = DataModule1->TryCall(disp::QueryMoneyJournal, GetOperatorID(), company, QString(Kind), FromDate.left(10),
                                             ToDate.left(10), ClientID, StaffID, StockID, DepartmentID,
                                             journal::RedArgument(cbRed->currentIndex()), Var(result));
    // Anything but 0 leaves the grid empty, without a message.
    return salesparts::FetchPrepared(this, called, result);
}

void TfrmQueryAccountWasteBook::AfterFillRow(int Row, const QString&, double)
{
    MarkJournalRow(this, Row);
}

void TfrmQueryAccountWasteBook::OpenDetail()
{
    OpenJournalBill(this);
}

void ShowQuerySellWasteBook(int Module, int Kind, const QString& FilterValue)
{
    // Other kinds are ignored before any form is created.
    if (Kind != 1 && Kind != 2)
        return;
    auto* f = new TfrmQuerySellWasteBook(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // ShowQuery can end in close(), and with WA_DeleteOnClose that destroys the form. The guarded
    // pointer is tested first, so Opened is not read from a deleted object.
    QPointer<TfrmQuerySellWasteBook> alive(f);
    f->ShowQuery(Module, FilterValue.trimmed(), QString(), QStringLiteral("00000"));
    if (alive && f->Opened)
        ShowMdiChild(f);
}

void ShowQueryAccountWasteBook(int Module, QChar Kind, const QString& FilterValue)
{
    // Accepts the two money journals and silently ignores any other letter.
    if (Kind != QLatin1Char('S') && Kind != QLatin1Char('F'))
        return;
    auto* f = new TfrmQueryAccountWasteBook(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Same guard as for the trade journal: the form may be gone when ShowQuery returns.
    QPointer<TfrmQueryAccountWasteBook> alive(f);
    f->ShowQuery(Module, FilterValue.trimmed(), QString(), QStringLiteral("00000"));
    if (alive && f->Opened)
        ShowMdiChild(f);
}
