/*
 * Looks up one ware (mode 'P') or one partner (mode 'B') and lists its price or bill history.
 * Choose turns the typed name into ID through the picker, LoadData asks the server and opens
 * QueryDataSet, and TryApplyFilter writes the rows and closes the set again, so each fill needs a
 * fresh load. A refresh event repeats the last two steps. The toolbar handlers work from ID, and
 * for a partner's bill from the link grid that the fill has written.
 */
#include "uQuerySingleWareClient.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseRecord.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uQueryAreaSaleStat.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uPickerServices.h"
#include "uSalesLookupRules.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

TfrmQuerySingleWareClient::TfrmQuerySingleWareClient(QChar AMode) : Mode(AMode)
{
    setObjectName(QStringLiteral("frmQuerySingleWareClient"));
    QueryOptions = 0;
    TreeMode = false;
    TreeView->setVisible(false);
    const bool ware = Mode == QLatin1Char('P');
    FormTitle = ware ? QStringLiteral("单个商品查找") : QStringLiteral("单个单位查找");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbEdit->ShowAs(ware ? QStringLiteral("商品资料") : QStringLiteral("单位资料"));
    // These items are added to the base toolbar; the edit, distribution and refresh items already
    // exist there and get new texts or states.
    tbEditBill = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbEditBill"), QStringLiteral("查看单据")));
    tbDetail1 = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbDetail1"), QStringLiteral("进货明细")));
    tbDetail2 = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbDetail2"), QStringLiteral("销售明细")));
    tbDetail3 = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbDetail3"), ware ? QStringLiteral("库存明细") : QStringLiteral("查看明细")));
    // Opening a bill is offered for partners, because the link cells with bill type and id are
    // written in that mode alone.
    tbEditBill->setVisible(!ware);
    if (ware)
        tbDistribution->ShowAs(QStringLiteral("库存分布"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    // Nothing is chosen yet; Choose enables the buttons that belong to the mode.
    for (QAction* a : {tbDistribution, tbEditBill, tbDetail1, tbDetail2, tbDetail3})
        a->setEnabled(false);
    lblWare = new QLabel(ware ? QStringLiteral("商品名称：") : QStringLiteral("单位名称："), this);
    edtWare = new QLineEdit(this);
    edtWare->setObjectName(QStringLiteral("edtWare"));
    lblStockCount = new QLabel(QStringLiteral("__________________"), this);
    lblStockCount->setObjectName(QStringLiteral("lblStockCount"));
    // Each insert at position 2 pushes the earlier ones to the right, so the reversed list ends up
    // as name label, edit box, stock or balance text.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{lblStockCount, edtWare, lblWare})
            tl->insertWidget(2, w);
    connect(edtWare, &QLineEdit::returnPressed, this, [this] { Choose(); });
    // Enter also fires editingFinished, so both handlers run on that key; LeaveEdit does nothing
    // unless the box is empty.
    connect(edtWare, &QLineEdit::editingFinished, this, [this] { LeaveEdit(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDistribution, &QAction::triggered, this, [this] { tbDistributionClick(); });
    connect(tbEditBill, &QAction::triggered, this, [this] { tbEditBillClick(); });
    connect(tbDetail1, &QAction::triggered, this, [this] { tbDetailClick(1); });
    connect(tbDetail2, &QAction::triggered, this, [this] { tbDetailClick(2); });
    connect(tbDetail3, &QAction::triggered, this, [this] { tbDetailClick(3); });
    // Opened is still false while LoadCompanyList fills the combo below, so that posts no refresh.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1000, 560);
    FormCreate();
    LoadCompanyList(QString());
}

void TfrmQuerySingleWareClient::InitGrid()
{
    MainGrid->ClearData();
    // Eight columns for a ware, seven for a partner. TryApplyFilter writes by position, so a
    // change here needs the same change there.
    QStringList caps;
    if (Mode == QLatin1Char('P'))
        caps = {QStringLiteral("序号"), QStringLiteral("价格类型"), QStringLiteral("价格"), QStringLiteral("日期"), QStringLiteral("单据编号"),
                QStringLiteral("摘要"), QStringLiteral("经手人"), QStringLiteral("金额")};
    else
        caps = {QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("单据类型"), QStringLiteral("摘要"),
                QStringLiteral("经手人"), QStringLiteral("金额")};
    MainGrid->InitColumns(int(caps.size()), {}, caps);
    MainGrid->GridCols()->Items(0)->SetDataTypePro(dpOrderNo);
    // The amount is the last column in both modes, so its index is taken from the caption count.
    MainGrid->GridCols()->Items(int(caps.size()) - 1)->SetControlType(ctCurrency);
    // One caption row and 22 blank ones, the smallest size the form shows.
    MainGrid->SetRowCount(23);
}

// Returns true when the data set is open and ready for TryApplyFilter. The grid is emptied first,
// so a failure or an empty ID leaves no rows of the previous choice on screen.
bool TfrmQuerySingleWareClient::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    MainGrid->ClearData();
    if (ID.isEmpty())
        return false;
    QString company;
    GetCompanyID(company);
    // Keeps an answer of "not found" apart from a failed call: a nonzero result sets it, and the
    // message below is shown for that case alone.
    bool refused = false;
    const bool ok = LoadWaiting([&] {
        QueryDataSet->Close();
        QueryDataSet->SetFilter(QString());
        QueryDataSet->Params.Clear();
        int result = -1;
        if (Mode == QLatin1Char('P')) {
            // Out parameters start with the type they are read back as, a floating number for the
            // stock.
            QVariant stock = 0.0;
            if (!DataModule1->TryCall(disp::QueryWarePriceHistory, GetOperatorID(), company, GridMode, ID, Var(stock), Var(result)))
                return false;
            if (result != 0)
                return !(refused = true);
            lblStockCount->setText(QStringLiteral("库存数量：") + stock.toString());
        } else {
            // The server gives the kind of balance and its size separately; BalanceText joins them
            // into the label.
            QVariant payable = 0, balance = 0.0;
            if (!DataModule1->TryCall(disp::QueryClientBillHistory, GetOperatorID(), company, ID, 0, Var(payable), Var(balance), Var(result)))
                return false;
            if (result != 0)
                return !(refused = true);
            lblStockCount->setText(saleslookup::BalanceText(qRound(payable.toDouble()), RoundToKindStr(3, balance.toDouble())));
        }
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        return DataModule1->TryOpen(QueryDataSet);
    });
    // Shown after LoadWaiting has returned, so the message box does not open inside the waiting
    // load.
    if (refused) {
        ShowMsg(QStringLiteral("提示"), Mode == QLatin1Char('P') ? QStringLiteral("未找你要查询的商品！") : QStringLiteral("未找你要查询的单位！"),
                QStringLiteral("myok"), QString(), QStringLiteral("warning"));
        return false;
    }
    return ok;
}

// Writes the open data set to the grid in the layout of the mode. No open set or no records is not
// an error: the result is a blank grid and true.
bool TfrmQuerySingleWareClient::TryApplyFilter()
{
    MainGrid->ClearData();
    if (!QueryDataSet->Active() || QueryDataSet->RecordCount() == 0) {
        MainGrid->SetRowCount(23);
        return true;
    }
    const bool seesCost = CheckRight(529, 1, false);
    // Shows amounts without their sign, so "-120.5" is listed as 120.5 in the amount format.
    auto amount = [](const QString& t) { return RoundToKindStr(3, std::abs(StrToFloatDef0(t))); };
    int n = 0;
    if (Mode == QLatin1Char('P')) {
        // The records are copied out first because PriceRows arranges the list as a whole and adds
        // separator rows, which cannot be done while stepping through the set.
        QList<saleslookup::PriceRow> records;
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
            records << saleslookup::PriceRow{FieldText(QueryDataSet, "jglx").trimmed() == QStringLiteral("售价"),
                                             RoundToKindStr(2, StrToFloatDef0(FieldText(QueryDataSet, "Discountprice"))),
                                             FieldText(QueryDataSet, "date").left(10), FieldText(QueryDataSet, "number").trimmed(),
                                             FieldText(QueryDataSet, "summary").trimmed(), FieldText(QueryDataSet, "AuditingName1").trimmed(),
                                             amount(FieldText(QueryDataSet, "SumTo"))};
        const auto rows = saleslookup::PriceRows(records);
        // The extra row is for the captions: 30 rows need 31, while 5 still get 23.
        MainGrid->SetRowCount(std::max(23, int(rows.size()) + 1));
        for (const auto& [separator, r] : rows) {
            ++n;
            // Separators are numbered too, so the number always equals the grid row; their other
            // cells stay blank.
            MainGrid->SetCellByColID(0, n, QString::number(n));
            if (separator)
                continue;
            // Without right 529 a purchase row keeps its date, number and handler but loses price
            // and amount. Sale rows are shown in full.
            const bool hide = !r.sale && !seesCost;
            const QString cells[] = {r.sale ? QStringLiteral("售价") : QStringLiteral("进价"), hide ? QString() : r.price, r.date, r.number, r.summary,
                                     r.handler, hide ? QString() : r.amount};
            // Column 0 already has the number, so the seven cells go to columns 1 to 7.
            for (int c = 0; c < 7; ++c)
                MainGrid->SetCellByColID(c + 1, n, cells[c]);
        }
    } else {
        const int count = QueryDataSet->RecordCount();
        MainGrid->SetRowCount(count < 23 ? 23 : count + 1);
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++n;
            const int type = FieldText(QueryDataSet, "BillType").toInt();
            // For these four bill types the amount is withheld from an operator without right 529;
            // the rest of the row remains.
            const bool hide = !seesCost && (type == 112 || type == 113 || type == 119 || type == 122);
            const QString cells[] = {QString::number(n), FieldText(QueryDataSet, "date").left(10), FieldText(QueryDataSet, "number").trimmed(),
                                     FieldText(QueryDataSet, "BillName").trimmed(), FieldText(QueryDataSet, "summary").trimmed(),
                                     FieldText(QueryDataSet, "AuditingName1").trimmed(), hide ? QString() : amount(FieldText(QueryDataSet, "SumTo"))};
            for (int c = 0; c < 7; ++c)
                MainGrid->SetCellByColID(c, n, cells[c]);
            // Type in link column 1, bill id in column 2, read back by tbEditBillClick. The
            // journals use other column ids.
            if (TStringExGridCore* link = MainGrid->LinkGrid()) {
                link->SetCellByColID(1, n, QString::number(type));
                link->SetCellByColID(2, n, FieldText(QueryDataSet, "BillID").trimmed());
            }
        }
    }
    QueryDataSet->Close();
    WidenColumnsToText(MainGrid);
    return true;
}

// Text that differs from the last chosen name is used as a search; unchanged text opens the picker
// without one. After choosing "ABC", pressing Enter again therefore does not search for "ABC".
void TfrmQuerySingleWareClient::Choose()
{
    const QString typed = edtWare->text().trimmed();
    const bool search = typed != RememberedName;
    TBaseArray chosen;
    if (!SelectBasic(Mode, search ? QLatin1Char('2') : QLatin1Char('0'), search ? typed : QString(), QStringLiteral("00000"), QString(), 0, 0, chosen)
        || chosen.empty())
        return;
    ID = chosen.front().SelfID.trimmed();
    edtWare->setText(chosen.front().LongName.trimmed());
    // Taken from the edit box after the name is set, so the next comparison is made against
    // exactly what the box holds.
    RememberedName = edtWare->text().trimmed();
    if (LoadData())
        TryApplyFilter();
    // Enabled even if loading brought no rows, since the details need ID and not the grid.
    for (QAction* a : {Mode == QLatin1Char('P') ? tbDistribution : tbEditBill, tbDetail1, tbDetail2, tbDetail3})
        a->setEnabled(true);
}

// Emptying the box drops the choice. With no ID, LoadData just clears the grid and returns false.
void TfrmQuerySingleWareClient::LeaveEdit()
{
    if (!edtWare->text().trimmed().isEmpty())
        return;
    ID.clear();
    LoadData();
}

void TfrmQuerySingleWareClient::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    if (!ID.isEmpty() && EditBasicInfoWithRight)
        EditBasicInfoWithRight(Mode, ID, 0);
}

// Looks up the ware's name and parent class for the distribution window. If the lookup fails both
// stay empty and the window is still opened by ID.
void TfrmQuerySingleWareClient::tbDistributionClick()
{
    if (ID.isEmpty() || !ShowWareStockDistributionProc)
        return;
    QString company;
    GetCompanyID(company);
    // The ware's name and class as the operator may see them.
    int r = -1;
    QString name, parent;
    // Quotes are removed from both ids because one inside the text would end the SQL literal
    // early.
    const QString sql = QStringLiteral("SELECT LongName, ParentID FROM AAAAANV('%1') WHERE SelfID = '%2'")
                            .arg(QString(GetOperatorID()).remove(QLatin1Char('\'')), QString(ID).remove(QLatin1Char('\'')));
    if (DataModule1 && DataModule1->TryCall(disp::ExecSQL, sql, Var(r)) && r >= 0) {
        SQLDataSet->Close();
        SQLDataSet->RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(SQLDataSet)) {
            SQLDataSet->First();
            name = FieldText(SQLDataSet, "LongName").trimmed();
            parent = FieldText(SQLDataSet, "ParentID").trimmed();
        }
        SQLDataSet->Close();
    }
    ShowWareStockDistributionProc(ID, name, QString(), parent, company);
}

void TfrmQuerySingleWareClient::tbEditBillClick()
{
    QString company;
    GetCompanyID(company);
    // Operators other than "00000" may open bills of their own company alone. The :: is needed
    // because the member GetCompanyID, which fills in the selected company, hides the global
    // function.
    if (GetOperatorID() != QLatin1String("00000") && company != ::GetCompanyID()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return;
    }
    const int row = MainGrid->Row();
    TStringExGridCore* link = MainGrid->LinkGrid();
    // Row 0 is the caption row, and the blank filler rows have no bill id; neither opens anything.
    if (!link || row < 1 || link->GetCellByColID(2, row).trimmed().isEmpty() || !OpenBillProc)
        return;
    OpenBillProc(parentWidget(), link->GetCellByColID(1, row).toInt(), link->GetCellByColID(2, row).toInt(), QLatin1Char(' '), QLatin1Char('D'), 0,
                 nullptr);
}

// Which 1 opens book 'I', 2 opens 'S', and 3 opens 'P' for a ware or 'B' for a partner. The stock
// or the payable account goes with the mode.
void TfrmQuerySingleWareClient::tbDetailClick(int Which)
{
    if (ID.isEmpty())
        return;
    const bool ware = Mode == QLatin1Char('P');
    const QChar book = Which == 1 ? QLatin1Char('I') : Which == 2 ? QLatin1Char('S') : (ware ? QLatin1Char('P') : QLatin1Char('B'));
    const QString account = ware ? ACCOUNT_STOCK_GOODS_ID : ACCOUNT_PAYOUT_ARREAR_ID;
    QString company;
    GetCompanyID(company);
    // The arguments are positional. ID fills the ware slot or the partner slot and the other stays
    // empty; "00000" is filled in for a ware's third detail alone.
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QString(book), 0, account, ware ? ID : QString(), ware ? QString() : ID, QString(),
                  ware && Which == 3 ? QStringLiteral("00000") : QString(), QString(), QString(), QString(), QString(), company},
                 QStringLiteral("明细账"));
}

bool TfrmQuerySingleWareClient::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // Filling depends on a successful load, since TryApplyFilter reads the set that LoadData
        // has opened.
        if (LoadData())
            TryApplyFilter();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Opens the window empty; data comes once the user picks something. Returns null for an unknown
// mode, and the form deletes itself on closing, so a caller must not hold on to the pointer.
TfrmQuerySingleWareClient* ShowQuerySingleWareClient(int Module, QChar Mode)
{
    if (Mode != QLatin1Char('P') && Mode != QLatin1Char('B'))
        return nullptr;
    auto* f = new TfrmQuerySingleWareClient(Mode);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ModuleID = Module;
    // The columns must exist before a saved layout can be applied to them.
    f->InitGrid();
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(f->MainGrid, QString());
    f->Opened = true;
    ShowMdiChild(f);
    return f;
}
