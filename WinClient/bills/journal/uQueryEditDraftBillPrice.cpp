/*
 * Lets an operator set unit prices of wares across draft bills that match a date range, client,
 * ware and bill type. A modal dialog fills a TDraftPriceFilter, and the query form passes it to
 * the EditDraftPrices server call with "R" to fetch rows. The operator edits the price column, and
 * saving sends one "U" call per ware row with the same filter. Hidden link columns carry the ware
 * and unit IDs from the fetched rows to the save, so their positions must agree in the constructor
 * and in SaveLines.
 */
#include "uQueryEditDraftBillPrice.h"
#include "uListHelpers.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The filter holds its dates as text in this format; Load parses with it and InputDraftPriceFilter
// writes with it, so both directions must share it.
const QString kDay = QStringLiteral("yyyy-MM-dd");
// Column IDs start at 1 because column 0 holds the row number; cColumns therefore comes to 9 and
// counts that column too.
enum { cCode = 1, cName, cStandard, cType, cUnit, cQty, cPrice, cSumTo, cColumns };
} // namespace

TfrmFilterEditDraftBillPrice::TfrmFilterEditDraftBillPrice()
{
    setObjectName(QStringLiteral("frmFilterEditDraftBillPrice"));
    setWindowTitle(QStringLiteral("草稿单据过滤条件"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    StartDate = new QDateEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setDisplayFormat(kDay);
        d->setCalendarPopup(true);
    }
    form->addRow(QStringLiteral("开始日期："), StartDate);
    form->addRow(QStringLiteral("结束日期："), EndDate);
    // Builds one line edit with a pick button. The member is taken by reference so that it can be
    // assigned here, while the signal handlers keep a copy of the pointer.
    auto edit = [this, form](QLineEdit*& e, const char* name, const QString& caption, QChar kind) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, e);
        auto* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        QLineEdit* self = e;
        connect(pick, &QAction::triggered, this, [this, self, kind] { Pick(self, kind); });
        // Emptying the text drops the stored condition. Typing other text changes nothing in
        // Value, since IDs come from Pick.
        connect(e, &QLineEdit::editingFinished, this, [this, self] {
            if (!self->text().trimmed().isEmpty())
                return;
            if (self == EditClientName)
                Value.ClientID.clear();
            else if (self == EditWareName)
                Value.WareID.clear();
            else
                Value.BillType = 0;
        });
    };
    edit(EditClientName, "EditClientName", QStringLiteral("往来单位："), QLatin1Char('B'));
    edit(EditWareName, "EditWareName", QStringLiteral("商品："), QLatin1Char('P'));
    edit(EditBillType, "EditBillType", QStringLiteral("单据类型："), QLatin1Char('I'));
    root->addLayout(form);
    const auto buttons = AddButtonRow(this, root, {{QStringLiteral("cmdEnsure"), QStringLiteral("确认")}, {QStringLiteral("cmdCancel"), QStringLiteral("取消")}});
    cmdEnsure = buttons[0];
    cmdCancel = buttons[1];
    connect(cmdEnsure, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(sizeHint().expandedTo(QSize(340, 220)));
}

// Value is the dialog's working copy; the caller's filter stays untouched until
// InputDraftPriceFilter copies it back.
void TfrmFilterEditDraftBillPrice::Load(const TDraftPriceFilter& F)
{
    Value = F;
    const QDate today = seam::now().date();
    // If either date is missing, both are replaced, so a lone date is not kept. Opened on 10
    // March, the range becomes 9 to 10 March.
    if (Value.BeginDate.trimmed().isEmpty() || Value.EndDate.trimmed().isEmpty()) {
        Value.BeginDate = today.addDays(-1).toString(kDay);
        Value.EndDate = today.toString(kDay);
    }
    // 0 means no type is chosen, so a filter whose type was cleared opens with 115 again the next
    // time.
    if (Value.BillType == 0) {
        Value.BillType = 115;
        Value.BillTypeName = QStringLiteral("销售出库单");
    }
    StartDate->setDate(QDate::fromString(Value.BeginDate, kDay));
    EndDate->setDate(QDate::fromString(Value.EndDate, kDay));
    EditClientName->setText(Value.ClientName);
    EditWareName->setText(Value.WareName);
    EditBillType->setText(Value.BillTypeName);
}

// Stores the ID behind the chosen name. A cancelled or empty selection returns before anything is
// changed.
void TfrmFilterEditDraftBillPrice::Pick(QLineEdit* Edit, QChar Kind)
{
    TBaseArray chosen;
    const bool bill = Kind == QLatin1Char('I');
    if (!SelectBasic(Kind, bill ? QLatin1Char('0') : QLatin1Char('2'), QString(), bill ? QStringLiteral("Cour") : QStringLiteral("00000"), QString(),
                     0, bill ? 0 : 1, chosen) ||
        chosen.empty())
        return;
    Edit->setText(chosen.front().LongName);
    if (Edit == EditClientName) {
        Value.ClientID = chosen.front().SelfID;
        Value.ClientName = chosen.front().LongName;
    } else if (Edit == EditWareName) {
        Value.WareID = chosen.front().SelfID;
        Value.WareName = chosen.front().LongName;
    } else {
        // The selection yields the SelfID of a bill type, but the filter needs its number, hence
        // the extra lookup.
        QString type;
        GetFieldBySelfID(QStringLiteral("AAAAABQ"), chosen.front().SelfID, QStringLiteral("BillType"), type);
        Value.BillType = type.toInt();
        Value.BillTypeName = chosen.front().LongName;
    }
}

// Returns false on cancel and leaves F as it was; F is written only after the conditions are
// accepted.
bool InputDraftPriceFilter(TDraftPriceFilter& F)
{
    TfrmFilterEditDraftBillPrice f;
    f.Load(F);
    seam::ModalRequest req{QStringLiteral("InputDraftPriceFilter"), f.windowTitle(), QString(), QString(), QString(), {}};
    req.extra.insert(QStringLiteral("BillType"), f.Value.BillType);
    req.extra.insert(QStringLiteral("BeginDate"), f.Value.BeginDate);
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (seam::modalScripted()) {
        // A script answers false or the changed conditions as a map.
        if (answer.typeId() != QMetaType::QVariantMap)
            return false;
        const QVariantMap m = answer.toMap();
        // Keys absent from the map keep the values Load prepared, so a script need name just the
        // conditions it changes.
        f.Value.BeginDate = m.value(QStringLiteral("BeginDate"), f.Value.BeginDate).toString();
        f.Value.EndDate = m.value(QStringLiteral("EndDate"), f.Value.EndDate).toString();
        f.Value.ClientID = m.value(QStringLiteral("ClientID"), f.Value.ClientID).toString();
        f.Value.WareID = m.value(QStringLiteral("WareID"), f.Value.WareID).toString();
        f.Value.BillType = m.value(QStringLiteral("BillType"), f.Value.BillType).toInt();
    } else if (!answer.toBool()) {
        return false;
    } else {
        // Only the dates are read from the widgets here, because client, ware and type were
        // already put into Value as they were picked.
        f.Value.BeginDate = f.StartDate->date().toString(kDay);
        f.Value.EndDate = f.EndDate->date().toString(kDay);
    }
    F = f.Value;
    return true;
}

TfrmQueryEditDraftBillPrice::TfrmQueryEditDraftBillPrice()
{
    setObjectName(QStringLiteral("frmQueryEditDraftBillPrice"));
    FormTitle = QStringLiteral("批量草稿单价编辑");
    // Stays 0 until ShowDraftPriceEdit has set the filter and switches on loading.
    QueryOptions = 0;
    ColumnCount = cColumns;
    const QStringList caps = {QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                              QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
    const QStringList fields = {QString(), QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("Standard"),
                                QStringLiteral("WareType"), QStringLiteral("UnitName"), QStringLiteral("Quantity"), QStringLiteral("Price"),
                                QStringLiteral("SumTo")};
    for (int i = 1; i < cColumns; ++i) {
        ColCaptions[size_t(i)] = caps[i];
        ColFieldNames[size_t(i)] = fields[i];
        ColDataTypes[size_t(i)] = dpString;
    }
    ColDataTypes[cQty] = dpQuantity;
    ColDataTypes[cPrice] = dpPrice;
    ColDataTypes[cSumTo] = dpCurrency;
    // Link column 1 is the ware ID and 2 the unit ID. LineLeft and SaveLines treat a blank column
    // 1 as a row without a ware.
    LinkColumnCount = 3;
    LinkFieldNames[1] = QStringLiteral("SelfID");
    LinkFieldNames[2] = QStringLiteral("UnitID");
    TreeView->setVisible(false);
    tbFiltrate->setVisible(false);
    edtSpeedFind->setVisible(false);
    lblSpeedFind->setVisible(false);
    tbQuery->ShowAs(QStringLiteral("查询"));
    tbSave->ShowAs(QStringLiteral("保存"));
    edt_ClientName = new QLabel(this);
    edt_ClientName->setObjectName(QStringLiteral("edt_ClientName"));
    edt_BillType = new QLabel(this);
    edt_BillType->setObjectName(QStringLiteral("edt_BillType"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->addWidget(edt_ClientName);
        tl->addWidget(edt_BillType);
    }
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    // Selections made while the form is not yet Opened, such as during the filling of the company
    // list, must not start a refresh.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    MainGrid->SetOptions(MainGrid->Options() | goEditing);
    int last = 1;
    // The lambda is mutable because it remembers the previous row between calls. Moving from row 3
    // to row 5 recalculates row 3; moving within a row does nothing.
    MainGrid->OnSelectCell = [this, last](int, int Row, bool&) mutable {
        if (Row != last)
            LineLeft(last);
        last = Row;
    };
    resize(900, 560);
    FormCreate();
}

bool TfrmQueryEditDraftBillPrice::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return false;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    QString company;
    GetCompanyID(company);
    // Starts at -1 so that a call which sets no result is not taken for a success.
    QVariant result = -1;
    // "R" reads, so unit and price are passed as an empty string and 0.0; SaveLines fills those
    // same positions with real values.
    const bool called = DataModule1->TryCall(disp::EditDraftPrices, GetOperatorID(), company, QStringLiteral("R"), Filter.BeginDate, Filter.EndDate,
                                             Filter.ClientID, Filter.WareID, QString(), Filter.BillType, 0.0, Var(result));
    const bool ok = OpenPreparedRows(QueryDataSet, called, result.toInt());
    // Must be reached after each override, as Qt stacks override cursors; an early return above
    // would leave the busy cursor on.
    QGuiApplication::restoreOverrideCursor();
    return ok;
}

void TfrmQueryEditDraftBillPrice::AfterFillGrid()
{
    for (int i = 0; i < cColumns; ++i) {
        // Columns are looked up by ID since their position can differ from it; a negative position
        // means the column is not in the grid.
        const int pos = MainGrid->IndexOfColID(i);
        if (pos >= 0)
            MainGrid->GridCols()->Items(pos)->SetReadOnly(i != cPrice);
    }
}

// Refreshes the amount of a row after its price may have changed. Row 0, rows past the end and
// rows without a ware are skipped, which also covers a remembered row that a reload has removed.
void TfrmQueryEditDraftBillPrice::LineLeft(int Row)
{
    if (Row < 1 || Row >= MainGrid->RowCount() || !MainGrid->LinkGrid() || MainGrid->LinkGrid()->GetCellByColID(1, Row).trimmed().isEmpty())
        return;
    // A price of 12.5 and a quantity of 4 give 50 before rounding. The amount is for display;
    // SaveLines sends the price alone.
    const double amount = StrToFloatDef0(MainGrid->GetCellByColID(cPrice, Row)) * StrToFloatDef0(MainGrid->GetCellByColID(cQty, Row));
    MainGrid->SetCellByColID(cSumTo, Row, RoundToKindStr(3, amount));
}

void TfrmQueryEditDraftBillPrice::tbQueryClick()
{
    // On cancel the old filter, labels and rows all stay.
    if (!InputDraftPriceFilter(Filter))
        return;
    edt_ClientName->setText(Filter.ClientName);
    edt_BillType->setText(Filter.BillTypeName);
    if (LoadData())
        FillGrid();
}

// Sends each ware row, changed or not, as its own call and returns the codes of those that failed.
// A failure does not stop the loop, and rows already saved are not undone.
QStringList TfrmQueryEditDraftBillPrice::SaveLines()
{
    MainGrid->HideEditor();
    QString company;
    GetCompanyID(company);
    QStringList failed;
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        const QString ware = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(1, r).trimmed() : QString();
        if (ware.isEmpty())
            continue;
        // Reset for each row, so that an earlier row's result cannot pass for this one's.
        QVariant result = -1;
        // The row's own ware replaces Filter.WareID, while dates, client and bill type still come
        // from the filter that limits which drafts are meant.
        if (!DataModule1->TryCall(disp::EditDraftPrices, GetOperatorID(), company, QStringLiteral("U"), Filter.BeginDate, Filter.EndDate,
                                  Filter.ClientID, ware, MainGrid->LinkGrid()->GetCellByColID(2, r), Filter.BillType,
                                  StrToFloatDef0(MainGrid->GetCellByColID(cPrice, r)), Var(result)) ||
            result.toInt() < 0)
            failed << MainGrid->GetCellByColID(cCode, r);
    }
    return failed;
}

void TfrmQueryEditDraftBillPrice::tbSaveClick()
{
    const QStringList failed = SaveLines();
    if (failed.isEmpty())
        ShowMsg(QStringLiteral("提示"), QStringLiteral("更新所有显示商品草稿单价成功！"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
    else
        ShowMsg(QStringLiteral("提示"), QStringLiteral("以下商品的草稿单价没有更新成功：") + failed.join(QStringLiteral("，")), QStringLiteral("myok"),
                QString(), QStringLiteral("warning"));
}

// Asks for the conditions before creating the form, so a cancel returns nullptr and opens no
// window. The form deletes itself on close, so callers must not delete the returned pointer or
// keep it beyond that.
TfrmQueryEditDraftBillPrice* ShowDraftPriceEdit(int Module, const QString& Text)
{
    TDraftPriceFilter filter;
    if (!InputDraftPriceFilter(filter))
        return nullptr;
    auto* f = new TfrmQueryEditDraftBillPrice;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Filter = filter;
    f->edt_ClientName->setText(filter.ClientName);
    f->edt_BillType->setText(filter.BillTypeName);
    f->LoadCompanyList(GetCompanyID());
    // Set after Filter and the company list, because the load on showing reads both.
    f->QueryOptions = qoLoadOnShow;
    ShowMdiChild(f);
    f->ShowQuery(Module, Text, QString(), QStringLiteral("00000"));
    return f;
}
