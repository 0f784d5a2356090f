/*
 * Analyses the business done with each partner over a period: opening balances, sales, purchases,
 * payments, closing balances and limits. ShowQueryComeAndGoAnaly resets the conditions, builds the
 * grid, asks for text conditions and then calls Reload. Reload works in two stages: LoadData
 * fetches the figures for a company and period, and TryApplyFilter writes the partners that pass
 * into the grid. New dates, another company or changed limits need both stages, while a range or
 * sales filter only repeats the second. The toolbar actions get the partner's id from the linked
 * grid through RowPartner.
 */
#include "uQueryComeAndGoAnaly.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEditPayReceiveUpperSetup.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryComeAndGoClientCollate.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Field i is searched for Texts[i] of the conditions, which comes from Edits[i] of the dialog.
// This order and the dialog's captions therefore have to change together.
const char* const kConditionFields[8] = {"LongName", "ShortName", "CodeName", "BankAcount", "Telephone", "Linkman", "Address", "Memo"};

// Grid columns 3 … 22 by field; 23 and 24 the marks.
const char* const kMoneyFields[20] = {"InitReceiveSumToD", "InitPayableSumToD", "SellSumTo", "OtherIncomeSumTo", "SellReceiveSumTo",
                                      "SellPreferentialSumTo", "ReceiveAddSumTo", "SellPreReceiveSumTo", "BuySumTo", "ExpenseSumTo",
                                      "BuyPayoutSumTo", "BuyPreferentialSumTo", "PayoutAddSumTo", "BuyPrePayableSumTo", "ReceiveSumTo",
                                      "PayableSumTo", "PreReceiveSumTo", "PrePayableSumTo", "ReceiveLimit", "PayableLimit"};

// A limit of 0 means there is none, and a balance that just reaches the limit is not over it: with
// a limit of 1000, a balance of 1000 gets no mark and 1000.01 gets one.
QString overLimit(double limit, double balance) { return limit != 0 && limit < balance ? QStringLiteral("√") : QString(); }

} // namespace

// The dialog only collects text. ShowComeAndGoClientFilter reads Edits after it was accepted, and
// a field left blank sets no condition.
TfrmEditComeAndGoClient::TfrmEditComeAndGoClient(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditComeAndGoClient"));
    setWindowTitle(QStringLiteral("往来单位查询"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const char* captions[8] = {"全名", "简名", "编号", "开户行", "电话", "联系人", "地址", "备注"};
    // The most characters each field takes, in the same order as the captions.
    const int widths[8] = {38, 8, 26, 32, 20, 20, 66, 66};
    for (int i = 0; i < 8; ++i) {
        Edits[i] = new QLineEdit(this);
        Edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        Edits[i]->setMaxLength(widths[i]);
        form->addRow(QString::fromUtf8(captions[i]), Edits[i]);
        // Enter moves on to the next condition, the last to "确定".
        connect(Edits[i], &QLineEdit::returnPressed, this, [this, i] {
            if (i < 7)
                Edits[i + 1]->setFocus();
            else
                BitBtn1->setFocus();
        });
    }
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // An auto-default button would be pressed by QDialog when Enter is typed in a field. Switched
    // off on both buttons, Enter is free to move through the fields.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    root->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    Edits[0]->setFocus();
}

// C is written only after the dialog was confirmed; on cancel it keeps its old texts and the
// result is false.
bool ShowComeAndGoClientFilter(TPartnerConditions& C)
{
    const seam::ModalRequest req{QStringLiteral("ShowComeAndGoClientFilter"), QStringLiteral("往来单位查询"), QString(), QString(), QString(), {}};
    const QVariant v = seam::askModal(req, [] {
        TfrmEditComeAndGoClient f(QApplication::activeWindow());
        // Cancel is told by an invalid QVariant. Eight blank texts are a valid answer, meaning no
        // condition, so the two cannot be confused.
        if (f.exec() != QDialog::Accepted)
            return QVariant();
        QStringList texts;
        for (QLineEdit* e : f.Edits)
            texts << e->text();
        return QVariant(texts);
    });
    if (!v.isValid())
        return false;
    const QStringList texts = v.toStringList();
    // value(i) gives a blank text where the list is too short, so a missing entry sets no
    // condition.
    for (int i = 0; i < 8; ++i)
        C.Texts[i] = texts.value(i);
    return true;
}

// Edit2 and Edit1 are the lower and upper bound of the receivable, Edit4 and Edit3 those of the
// payable. They start with the same wide bounds as ResetConditions uses, so a side left alone
// hardly narrows anything.
TfrmEditPayAndReceiveRange::TfrmEditPayAndReceiveRange(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditPayAndReceiveRange"));
    setWindowTitle(QStringLiteral("应收应付款范围"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("请输入应收应付款范围："), this));
    auto edit = [this](const char* name, const char* text) {
        auto* e = new QLineEdit(QString::fromLatin1(text), this);
        e->setObjectName(QString::fromLatin1(name));
        // A sign and the nine digits of the defaults take 10 characters, which leaves two more.
        e->setMaxLength(12);
        e->installEventFilter(this);
        return e;
    };
    Edit2 = edit("Edit2", "-999999999");
    Edit1 = edit("Edit1", "999999999");
    Edit4 = edit("Edit4", "-999999999");
    Edit3 = edit("Edit3", "999999999");
    auto row = [&](const QString& caption, QLineEdit* from, QLineEdit* to) {
        auto* l = new QHBoxLayout;
        l->addWidget(new QLabel(caption, this));
        l->addWidget(from);
        l->addWidget(new QLabel(QStringLiteral("至"), this));
        l->addWidget(to);
        root->addLayout(l);
    };
    row(QStringLiteral("应收款："), Edit2, Edit1);
    row(QStringLiteral("应付款："), Edit4, Edit3);
    // Both radio buttons have the dialog as parent, so Qt keeps just one of them on.
    RadioButton1 = new QRadioButton(QStringLiteral("从当前单位中筛选"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("从所有单位中筛选"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    CheckBox2 = new QCheckBox(QStringLiteral("显示应收应付款均为零的单位"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    root->addWidget(RadioButton1);
    root->addWidget(RadioButton2);
    root->addWidget(CheckBox2);
    auto* buttons = new QHBoxLayout;
    bbYes = new QPushButton(QStringLiteral("确 定"), this);
    bbYes->setObjectName(QStringLiteral("bbYes"));
    bbYes->setAutoDefault(false);
    bbNo = new QPushButton(QStringLiteral("取 消"), this);
    bbNo->setObjectName(QStringLiteral("bbNo"));
    bbNo->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(bbYes);
    buttons->addWidget(bbNo);
    root->addLayout(buttons);
    connect(bbYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbNo, &QPushButton::clicked, this, &QDialog::reject);
    Edit2->setFocus();
}

// Sees the keys before the edits do; returning true swallows a key, the rest go on to the base
// form. It judges single characters, not the number as a whole, which is converted later in
// ShowPayAndReceiveRange.
bool TfrmEditPayAndReceiveRange::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* e = qobject_cast<QLineEdit*>(Watched);
    if (e && Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter walks from-receivable, to-receivable, from-payable, to-payable, then 确 定.
            QWidget* next = e == Edit2 ? static_cast<QWidget*>(Edit1) : e == Edit1 ? static_cast<QWidget*>(Edit4)
                          : e == Edit4 ? static_cast<QWidget*>(Edit3) : static_cast<QWidget*>(bbYes);
            next->setFocus();
            return true;
        }
        // Swallowed here, so Escape empties the field; otherwise QDialog would take it as a
        // cancel.
        if (k->key() == Qt::Key_Escape) {
            e->clear();
            return true;
        }
        // Keys without printable text, such as the arrows, have to pass or the field could not be
        // edited. Of the printable ones only digits, minus and point are let through.
        const QString t = k->text();
        if (!t.isEmpty() && k->key() != Qt::Key_Backspace && t.at(0).isPrint()
            && !(t.at(0).isDigit() || t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('.'))) {
            QApplication::beep();
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

// R is written only after a confirmed dialog; on cancel it stays as it was and the result is
// false.
bool ShowPayAndReceiveRange(TPartnerRange& R)
{
    const seam::ModalRequest req{QStringLiteral("ShowPayAndReceiveRange"), QStringLiteral("应收应付款范围"), QString(), QString(), QString(), {}};
    const QVariant v = seam::askModal(req, [] {
        TfrmEditPayAndReceiveRange f(QApplication::activeWindow());
        if (f.exec() != QDialog::Accepted)
            return QVariant();
        // The keys have to match the ones read below: a misspelt key would raise no error but read
        // as an empty text or false.
        return QVariant(QVariantMap{{QStringLiteral("receiveMin"), f.Edit2->text()}, {QStringLiteral("receiveMax"), f.Edit1->text()},
                                    {QStringLiteral("payableMin"), f.Edit4->text()}, {QStringLiteral("payableMax"), f.Edit3->text()},
                                    {QStringLiteral("showZero"), f.CheckBox2->isChecked()},
                                    {QStringLiteral("all"), f.RadioButton2->isChecked()}});
    });
    // A cancelled dialog gives an invalid QVariant, which is not a map.
    if (v.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap m = v.toMap();
    R.ReceiveMin = StrToFloatDef0(m.value(QStringLiteral("receiveMin")).toString());
    R.ReceiveMax = StrToFloatDef0(m.value(QStringLiteral("receiveMax")).toString());
    R.PayableMin = StrToFloatDef0(m.value(QStringLiteral("payableMin")).toString());
    R.PayableMax = StrToFloatDef0(m.value(QStringLiteral("payableMax")).toString());
    R.ShowZero = m.value(QStringLiteral("showZero")).toBool();
    R.FromAllUnits = m.value(QStringLiteral("all")).toBool();
    return true;
}

TfrmQueryComeAndGoAnaly::TfrmQueryComeAndGoAnaly()
{
    setObjectName(QStringLiteral("frmQueryComeAndGoAnaly"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    tbEdit->ShowAs(QStringLiteral("修改"));
    tbBalance->ShowAs(QStringLiteral("往来对账"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbCompare->ShowAs(QStringLiteral("应收应付"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    Label1 = new QLabel(QStringLiteral("过滤选项："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbxFiltrate = new QComboBox(this);
    cbxFiltrate->setObjectName(QStringLiteral("cbxFiltrate"));
    cbxFiltrate->addItems({QStringLiteral("显示全部的单位"), QStringLiteral("显示有销售的单位"), QStringLiteral("显示没销售的单位")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{Label1, cbxFiltrate})
            tl->insertWidget(tl->count() - 1, w);
    // Filled before the box's signal is connected below, so loading the companies does not ask for
    // a refresh. The test of Opened in the handlers does the same for changes made while the form
    // is being set up.
    LoadCompanyList(QString());
    DateTo = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
    MainGrid->OnDblClick = [this] { tbDetailClick(); };
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbBalance, &QAction::triggered, this, [this] { tbBalanceClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbCompare, &QAction::triggered, this, [this] { tbCompareClick(); });
    connect(cbxFiltrate, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A sales filter takes the range's place until the range is built again.
        SalesFilter = i;
        RangeActive = false;
        if (Opened)
            TryApplyFilter();
    });
    // Another company has other figures on the server, so this asks for a refresh; the sales
    // filter above works on the rows already fetched.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1300, 600);
}

// Gives the state before the user has chosen anything: no text conditions, the widest bounds and
// partners without a balance included.
void TfrmQueryComeAndGoAnaly::ResetConditions()
{
    Conditions = TPartnerConditions();
    ReceiveMin = PayableMin = -999999999;
    ReceiveMax = PayableMax = 999999999;
    ShowZero = true;
    // The period starts at 1990 and ends on the business date: no later business is hidden.
    DateFrom = QStringLiteral("1990-01-01");
    DateTo = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
}

void TfrmQueryComeAndGoAnaly::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    setWindowTitle(QStringLiteral("往来分析"));
    lblCaption->setText(QStringLiteral("往来分析"));
    MainGrid->ClearData();
    // A caption's position is its column id. Ids 3 to 22 have to follow kMoneyFields, and 23 and
    // 24 are the marks from overLimit; a caption moved alone would stand over another field's
    // figures.
    const QStringList captions{QStringLiteral("行号"),          QStringLiteral("单位编号"),        QStringLiteral("单位全名"),
                               QStringLiteral("期初应收"),      QStringLiteral("期初应付"),        QStringLiteral("销售|销售金额"),
                               QStringLiteral("销售|其它收入"), QStringLiteral("销售|收款金额"),   QStringLiteral("销售|收款优惠"),
                               QStringLiteral("销售|收款调帐"), QStringLiteral("销售|预收款　"),   QStringLiteral("采购|采购金额"),
                               QStringLiteral("采购|费用支出"), QStringLiteral("采购|付款金额"),   QStringLiteral("采购|付款优惠"),
                               QStringLiteral("采购|付款调帐"), QStringLiteral("采购|预付款　"),   QStringLiteral("应收应付|应收款"),
                               QStringLiteral("应收应付|应付款"), QStringLiteral("应收应付|预收款"), QStringLiteral("应收应付|预付款"),
                               QStringLiteral("应收应付|应收上限"), QStringLiteral("应收应付|应付上限"), QStringLiteral("应收应付|应收越限"),
                               QStringLiteral("应收应付|应付越限")};
    MainGrid->InitColumns(cColumns, {}, captions);
    // The two-line captions (group|column) need two lines of header.
    const QFontMetrics fm(MainGrid->font());
    MainGrid->SetHeaderHeight(std::max(MainGrid->HeaderHeight(), 2 * fm.height() + 6));
    for (int c = 3; c <= 24; ++c)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetControlType(ctCurrency);
    // The linked grid carries the partner's id beside each visible row, and TryApplyFilter writes
    // it there, so its columns have to exist first.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    // Runs after InitColumns, since a layout can only be applied to columns that exist. Without
    // the service the default layout stays.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Only company and period go to the server; all other conditions are applied to the fetched rows
// in TryApplyFilter. The old rows are closed first, so after a failure there is no open dataset to
// filter.
bool TfrmQueryComeAndGoAnaly::LoadData()
{
    QueryDataSet->Close();
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QString company;
    GetCompanyID(company);
    int result = 0;
    if (!DataModule1->TryCall(disp::QueryPartnerAnalysis, GetOperatorID(), company, DateFrom, DateTo, Var(result)))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Walks the whole dataset and writes the partners that pass each test: the caller's partner, the
// texts, the range or sales filter, and the zero test. Left-out records make grid rows and records
// run apart, which is why each row gets its partner's id. The result is false only if the dataset
// is not open.
bool TfrmQueryComeAndGoAnaly::TryApplyFilter()
{
    if (!QueryDataSet->Active())
        return false;
    auto text = [this](const char* name) { return FieldText(QueryDataSet, name); };
    auto number = [this](const char* name) { return FieldFloat(QueryDataSet, name); };
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    int row = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        // A partner given by the caller is compared by its whole id, not by a prefix; a blank
        // value lets everyone through.
        if (!FilterValue.trimmed().isEmpty() && text("SelfID") != FilterValue.trimmed())
            continue;
        bool keep = true;
        // Every condition filled in has to hold, each as a case-sensitive part of its field. With
        // a name and "55" for the telephone, a partner that matches the name alone is left out.
        for (int i = 0; i < 8 && keep; ++i)
            keep = Conditions.Texts[i].isEmpty() || text(kConditionFields[i]).contains(Conditions.Texts[i], Qt::CaseSensitive);
        const double receive = number("ReceiveSumTo"), payable = number("PayableSumTo");
        // Both ends belong to the range: with 0 to 500, a balance of 500 stays and 501 goes.
        // Balance and bound are rounded alike, so stray digits at the end of a double do not shut
        // out a balance equal to the bound.
        if (keep && RangeActive)
            keep = RoundToKind(3, receive) >= RoundToKind(3, ReceiveMin) && RoundToKind(3, receive) <= RoundToKind(3, ReceiveMax)
                   && RoundToKind(3, payable) >= RoundToKind(3, PayableMin) && RoundToKind(3, payable) <= RoundToKind(3, PayableMax);
        // Used only while no range is in force. A partner counts as sold to if Sell or SumTo is
        // not 0; filter 1 keeps those, the other one the rest.
        if (keep && !RangeActive && SalesFilter != 0) {
            const bool sold = number("Sell") != 0 || number("SumTo") != 0;
            keep = SalesFilter == 1 ? sold : !sold;
        }
        // Both amounts have to be 0 for a partner to go: a receivable of 0 with a payable of 20
        // stays. Advances play no part. The test applies with and without a range.
        if (keep && !ShowZero)
            keep = !(receive == 0 && payable == 0);
        if (!keep)
            continue;
        ++row;
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        MainGrid->SetCellByColID(0, row, QString::number(row));
        MainGrid->SetCellByColID(1, row, text("CodeName"));
        MainGrid->SetCellByColID(2, row, text("LongName"));
        // Column 3 + i takes field i; RowPartner's callers read partner names and limits back from
        // these cells, not from the dataset.
        for (int i = 0; i < 20; ++i)
            MainGrid->SetCellByColID(3 + i, row, RoundToKindStr(3, number(kMoneyFields[i])));
        MainGrid->SetCellByColID(23, row, overLimit(number("ReceiveLimit"), receive));
        MainGrid->SetCellByColID(24, row, overLimit(number("PayableLimit"), payable));
        if (TStringExGridCore* l = MainGrid->LinkGrid())
            l->SetCells(lSelfID, row, text("SelfID"));
    }
    // At least 20 rows, with the header and one blank row counted in: 18 partners give 20 rows, 19
    // give 21.
    MainGrid->SetRowCount(std::max(20, row + 2));
    MainGrid->EndUpdate();
    // The current row may now show another partner or none, so the buttons are set again.
    UpdateRowButtons();
    return true;
}

// If the fetch fails, the filter is not run and the grid keeps the rows it had.
void TfrmQueryComeAndGoAnaly::Reload()
{
    if (LoadData())
        TryApplyFilter();
}

// The id is blank on a row without a partner or without a linked grid. The toolbar actions take a
// blank id to mean that there is nothing to do.
QString TfrmQueryComeAndGoAnaly::RowPartner() const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lSelfID, MainGrid->Row()).trimmed() : QString();
}

void TfrmQueryComeAndGoAnaly::UpdateRowButtons()
{
    const bool has = !RowPartner().isEmpty();
    for (TTBItem* b : {tbEdit, tbDetail, tbBalance})
        b->setEnabled(has);
}

// Sets the two limits for the current partner or, if the dialog says so, for each partner in the
// grid. Once the dialog is confirmed, every outcome ends in Reload, so the limits and their marks
// are worked out from the server's figures again.
void TfrmQueryComeAndGoAnaly::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    QString company;
    GetCompanyID(company);
    // Here company is the one chosen in this form and ::GetCompanyID() the operator's own. Only
    // operator 00000 may change limits in another company.
    if (GetOperatorID() != QLatin1String("00000") && company != ::GetCompanyID()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return;
    }
    const QString partner = RowPartner();
    if (partner.isEmpty())
        return;
    const int row = MainGrid->Row();
    double receive = StrToFloatDef0(MainGrid->GetCellByColID(cReceiveLimit, row));
    double payable = StrToFloatDef0(MainGrid->GetCellByColID(cPayableLimit, row));
    bool all = false;
    // The dialog gives its answers back in receive, payable and all, which the save below then
    // uses.
    if (!ShowPayReceiveUpperSetup(partner, receive, payable, all, company))
        return;
    // Takes a failed call and an answer below 0 alike as not saved; result starts at -1 so that an
    // answer never filled in counts as a failure too.
    auto save = [&](const QString& id) {
        int result = -1;
        return DataModule1 && DataModule1->TryCall(disp::SavePartnerLimits, GetOperatorID(), company, id, receive, payable, Var(result))
               && result >= 0;
    };
    if (all) {
        // Every partner of the list in one save group; the ones refused (a partner deleted
        // meanwhile) are named once the group has ended.
        QStringList refused;
        int began = -1;
        const bool group = DataModule1 && DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), company, Var(began)) && began >= 0;
        // Goes by the rows of the grid, so partners hidden by the present filters are not changed.
        // It starts at 1 to leave out the header, and the blank rows at the bottom have no id and
        // are passed over.
        for (int r = 1; r < MainGrid->RowCount(); ++r) {
            const QString id = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(lSelfID, r).trimmed() : QString();
            if (!id.isEmpty() && !save(id))
                refused << MainGrid->GetCellByColID(2, r);
        }
        int ended = -1;
        // Closed with 1 even if some partners were refused, so one refusal does not give up the
        // limits of the others.
        if (group)
            DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), company, 1, Var(ended));
        // A group that did not begin or did not close is told as one failure; the refused names
        // are shown only if the group ended well.
        if (!group || ended < 0)
            ShowMsg(QStringLiteral("错误!"), QStringLiteral("修改应付款上限出错，请重试！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        else if (!refused.isEmpty())
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("以下单位的上限未能保存：") + refused.join(QStringLiteral("、")), QStringLiteral("myok"));
    } else if (!save(partner)) {
        ShowMsg(QStringLiteral("错误!"), QStringLiteral("修改应付款上限出错，请重试！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    } else {
        MainGrid->SetCellByColID(cReceiveLimit, row, RoundToKindStr(3, receive));
        MainGrid->SetCellByColID(cPayableLimit, row, RoundToKindStr(3, payable));
    }
    Reload();
}

void TfrmQueryComeAndGoAnaly::tbBalanceClick()
{
    const QString partner = RowPartner();
    if (partner.isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    ShowQueryComeAndGoClientCollate(437, partner, company, QString());
}

// The id is tested before the choice is offered, so a blank row opens no dialog. Choice 0 ends the
// action without opening a book.
void TfrmQueryComeAndGoAnaly::tbDetailClick()
{
    const QString partner = RowPartner();
    if (partner.isEmpty())
        return;
    const int choice = SelectListOption(1, MainGrid->GetCellByColID(2, MainGrid->Row()));
    if (choice == 0)
        return;
    if (!ShowQueryDetailAccountBookProc) {
        ShowNotAvailable(tbDetail->text());
        return;
    }
    QString company;
    GetCompanyID(company);
    ShowQueryDetailAccountBookProc(Module, QLatin1Char('B'), choice, choice == 1 ? QStringLiteral("0000100005") : QStringLiteral("0000200001"),
                                   QString(), partner, QString(), QString(), QString(), QString(), QString(), QString(), company);
}

void TfrmQueryComeAndGoAnaly::tbDateClick()
{
    // The dialog works on copies, so the period in force stays if it is cancelled. The figures
    // depend on the period, so a new one needs Reload, not just the filter.
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, false))
        return;
    DateFrom = from;
    DateTo = to;
    Reload();
}

// Narrows the rows already fetched: the bounds are copied into the form and the grid is filled
// again without a call to the server.
void TfrmQueryComeAndGoAnaly::tbCompareClick()
{
    TPartnerRange r;
    if (!ShowPayAndReceiveRange(r))
        return;
    ReceiveMin = r.ReceiveMin;
    ReceiveMax = r.ReceiveMax;
    PayableMin = r.PayableMin;
    PayableMax = r.PayableMax;
    ShowZero = r.ShowZero;
    // From all partners: the opening dialog's text conditions no longer apply.
    if (r.FromAllUnits)
        Conditions = TPartnerConditions();
    // From here on TryApplyFilter tests the range and passes over the sales filter, until another
    // entry in that box clears the flag.
    RangeActive = true;
    TryApplyFilter();
}

// A refresh event runs the same fetch and fill as a change of dates; other events go to the base
// form.
bool TfrmQueryComeAndGoAnaly::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// ResetConditions has to come before the dialog, or it would wipe out the conditions just typed.
// If the dialog is cancelled, the opening step returns false and nothing is fetched. Opened is set
// only then, so the boxes cannot start a fetch or a fill earlier.
void ShowQueryComeAndGoAnaly(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryComeAndGoAnaly;
    ShowOpenedQueryForm(f, [f, Module, FilterValue] {
        f->Module = Module;
        f->ModuleID = Module;
        f->FilterField = QStringLiteral("SelfID");
        f->FilterValue = FilterValue;
        f->ResetConditions();
        f->InitGrid();
        if (!ShowComeAndGoClientFilter(f->Conditions))
            return false;
        f->Opened = true;
        f->Reload();
        return true;
    });
}
