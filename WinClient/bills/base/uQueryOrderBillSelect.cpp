/*
 * Builds a modal picker that lists orders of one type and hands the chosen one's id and type back
 * to the caller. SelectOrderBill creates the form, loads it once with Reload and then runs it. A
 * new date range or filter runs Reload again, which sends QueryText to the server and rewrites
 * both the visible grid and its link grid. The two grids share row numbers: the visible one holds
 * display text, the link grid the bill id and type that tbSelectClick reads, so they must be
 * filled and cleared together.
 */
#include "uQueryOrderBillSelect.h"
#include "ClientDataSet.h"
#include "uDataModule.h"
#include "uInputDialogs.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The reload a filter change posts to the form itself.
constexpr QEvent::Type kReloadEvent = QEvent::Type(QEvent::User + 0x464);

// Cuts a date-time text to its date part: "2024-03-05 00:00:00" becomes "2024-03-05".
QString dateText(const QString& v)
{
    return v.trimmed().left(10);
}

} // namespace

QString TfrmQueryOrderBillSelect::CaptionOf(int OrderBillType)
{
    switch (OrderBillType) {
    case 105: return QStringLiteral("进货询价单选择");
    case 106: return QStringLiteral("进货计划单选择");
    case 107: return QStringLiteral("销售报价单选择");
    case 111: return QStringLiteral("进货订单选择");
    case 114: return QStringLiteral("销售订单选择");
    case 220: return QStringLiteral("配送计划单选择");
    case 221: return QStringLiteral("门店请货单选择");
    default: return QStringLiteral("订单查询");
    }
}

TfrmQueryOrderBillSelect::TfrmQueryOrderBillSelect(int Type, const QString& Client, int Class)
    : OrderBillType(Type), ClientID(Client.trimmed()), ClientClass(Class)
{
    setObjectName(QStringLiteral("frmQueryOrderBillSelect"));
    setWindowTitle(CaptionOf(Type));
    auto* root = new QVBoxLayout(this);
    auto* bar = new TTBToolbar(this, QStringLiteral("TBToolbar1"));
    tbSelect = bar->AddItem(new TTBItem(this, QStringLiteral("tbSelect"), QStringLiteral("选择")));
    tbDate = bar->AddItem(new TTBItem(this, QStringLiteral("tbDate"), QStringLiteral("日期")));
    tbExit = bar->AddItem(new TTBItem(this, QStringLiteral("tbExit"), QStringLiteral("退出")));
    root->addWidget(bar);
    auto* top = new QHBoxLayout;
    lblCaption = new QLabel(windowTitle(), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblFiltrate = new QLabel(QStringLiteral("过滤条件："), this);
    lblFiltrate->setObjectName(QStringLiteral("lblFiltrate"));
    cbxFiltrate = new QComboBox(this);
    cbxFiltrate->setObjectName(QStringLiteral("cbxFiltrate"));
    cbxFiltrate->addItems({QStringLiteral("未完订单"), QStringLiteral("全部订单")});
    top->addWidget(lblCaption, 1);
    top->addWidget(lblFiltrate);
    top->addWidget(cbxFiltrate);
    root->addLayout(top);
    // Inquiries and plans are never finished: all of them are listed.
    const bool filtered = Type != 105 && Type != 106;
    lblFiltrate->setVisible(filtered);
    cbxFiltrate->setVisible(filtered);
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->InitColumns(8, {}, {QStringLiteral("行号"), QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("单位名称"),
                                  QStringLiteral("经手人"), QStringLiteral("交货日期"), QStringLiteral("是否完成"), QStringLiteral("备注")});
    // Link column 0 holds the bill id and column 1 the bill type of the same row.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    MainGrid->SetRowCount(28);
    MainGrid->LoadColLayout();
    root->addWidget(MainGrid, 1);
    DataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    DataSet->ProviderName = QStringLiteral("QueryProvider");
    if (DataModule1)
        DataSet->RemoteServer = DataModule1->ComConnect;
    connect(tbSelect, &QAction::triggered, this, [this] { tbSelectClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
    // Connected after addItems, so filling the box starts no query. The reload is posted rather
    // than called, so it runs once the box has finished handling its change.
    connect(cbxFiltrate, &QComboBox::currentIndexChanged, this,
            [this] { QCoreApplication::postEvent(this, new QEvent(kReloadEvent)); });
    MainGrid->OnDblClick = [this] {
        tbSelectClick();
    };
    resize(680, 420);
}

QString TfrmQueryOrderBillSelect::QueryText() const
{
    using services::Lit;
    const QString op = GetOperatorID();
    QString company = GetCompanyID().trimmed();
    // The company filter is a prefix match: company "00012" also finds orders of companies whose
    // ids begin with 00012. With no company the pattern matches any id.
    if (company.isEmpty() || company == QLatin1String("00000"))
        company += QLatin1Char('%');
    // The inner join drops orders whose client is not among the rows returned for this operator.
    // The left join keeps an order without a matching person and shows an empty name.
    QString sql = QStringLiteral(" SELECT O.*,ISNULL(E.LongName, '') AS EName,ISNULL(B.LongName, '')AS BName FROM AAAAABJ O LEFT JOIN AAAAAND(")
        + Lit(op) + QStringLiteral(") E ON O.PersonID = e.SelfID ") + QStringLiteral("   INNER JOIN AAAAAMR(") + Lit(op)
        + QStringLiteral(") B ON O.ClientID = b.SelfID ") + QStringLiteral(" WHERE O.CompanyID LIKE ") + Lit(company + QLatin1Char('%'))
        + QLatin1Char(' ');
    // The range applies to the delivery date, not the bill date, and only when both ends are set.
    if (!FromDate.isEmpty() && !ToDate.isEmpty())
        sql += QStringLiteral(" and O.ToDate BETWEEN ") + Lit(FromDate) + QStringLiteral(" AND ") + Lit(ToDate) + QLatin1Char(' ');
    // Without right 544, an operator other than 00000 sees only orders where he is the AuditingMan
    // or the person in charge.
    if (op != QLatin1String("00000") && !CheckRight(544, 1, false))
        sql += QStringLiteral(" and (O.AuditingMan = ") + Lit(op) + QStringLiteral(" or O.PersonID = ") + Lit(op) + QStringLiteral(")");
    sql += QStringLiteral(" and O.BillType=") + QString::number(OrderBillType);
    // Only saved orders: templates share the table.
    sql += QStringLiteral(" and O.Draft=0");
    // The types are tested again here because the hidden filter box still stands at index 0 for
    // 105 and 106, which would otherwise limit them to open orders.
    if (OrderBillType != 105 && OrderBillType != 106 && cbxFiltrate->currentIndex() == 0)
        sql += QStringLiteral(" and OrderOver=0 and UserOver=0 ");
    if (!ClientID.isEmpty())
        sql += QStringLiteral(" and (O.ClientID=") + Lit(ClientID) + QStringLiteral(")");
    // Class 3 stands for two client classes and gives IN (4,5); another class is used as it is, so
    // 2 gives IN (2).
    if (OrderBillType == 220 || OrderBillType == 221)
        sql += QStringLiteral(" and (B.IsClient IN (") + (ClientClass == 3 ? QStringLiteral("4,5") : QString::number(ClientClass))
            + QStringLiteral("))");
    return sql + QStringLiteral(" ORDER BY O.BillID");
}

// Both grids are cleared before the query runs, so a refused query leaves no rows of the previous
// filter behind.
bool TfrmQueryOrderBillSelect::Reload()
{
    MainGrid->ClearData();
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->ClearData();
    const int result = services::ExecSQLInto(DataSet, QueryText());
    int r = 0;
    if (result >= 0) {
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            // A missing or null field reads as empty text, so a row is still listed when a column
            // is absent.
            auto f = [this](const char* n) {
                TField* fld = DataSet->FindField(QString::fromLatin1(n));
                return (!fld || fld->IsNull()) ? QString() : fld->AsString();
            };
            ++r;
            // Row 0 is the heading and the grid keeps at least 28 rows: bills 1 to 27 fit, and the
            // 28th raises the count to 29.
            MainGrid->SetRowCount(std::max(28, r + 1));
            // Either flag finishes an order, and any value but empty or 0 counts as set. Column 6
            // gets the result as text, which tbSelectClick compares again.
            const bool over = f("OrderOver").trimmed() != QLatin1String("0") && !f("OrderOver").trimmed().isEmpty();
            const bool userOver = f("UserOver").trimmed() != QLatin1String("0") && !f("UserOver").trimmed().isEmpty();
            const QStringList cells{QString::number(r), dateText(f("date")), f("Number").trimmed(), f("BName"), f("EName"),
                                    dateText(f("ToDate")), over || userOver ? QStringLiteral("是") : QStringLiteral("否"),
                                    f("Memo").trimmed()};
            for (int c = 0; c < cells.size(); ++c)
                MainGrid->SetCells(c, r, cells[c]);
            if (TStringExGridCore* link = MainGrid->LinkGrid()) {
                link->SetCells(0, r, f("BillID"));
                link->SetCells(1, r, f("BillType"));
            }
        }
    }
    MainGrid->SetRowCount(std::max(28, r + 1));
    MainGrid->SetRow(1);
    tbSelect->setEnabled(!MainGrid->Cells(0, 1).isEmpty());
    return result >= 0;
}

int TfrmQueryOrderBillSelect::RowOfBill(int BillID) const
{
    // Blank rows have an empty link cell that converts to 0, hence the test that keeps id 0 from
    // matching one of them.
    if (!MainGrid->LinkGrid())
        return -1;
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (MainGrid->LinkGrid()->Cells(0, r).toInt() == BillID && BillID != 0)
            return r;
    return -1;
}

void TfrmQueryOrderBillSelect::tbSelectClick()
{
    const int r = MainGrid->Row();
    // Double click and Enter come here without passing the button, so the row is tested again
    // instead of relying on the button's earlier state.
    tbSelect->setEnabled(r >= 1 && !MainGrid->Cells(0, r).isEmpty());
    if (!tbSelect->isEnabled())
        return;
    const int id = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->Cells(0, r).toInt() : 0;
    if (id == 0) {
        ChosenID = ChosenType = 0;
        return;
    }
    // This compares with the text Reload wrote to column 6; changing the wording there without
    // changing it here would let finished orders through.
    if (MainGrid->Cells(6, r) == QStringLiteral("是")) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("这张订单已完成不能选择！"), QStringLiteral("myok"));
        return;
    }
    ChosenID = id;
    ChosenType = MainGrid->LinkGrid()->Cells(1, r).toInt();
    accept();
}

void TfrmQueryOrderBillSelect::tbDateClick()
{
    // The dialog edits copies, so cancelling it or leaving an end empty keeps the current range
    // and list.
    QString from = FromDate, to = ToDate;
    if (!SelectDateRange(QStringLiteral("请输入交货日期段。"), from, to, false))
        return;
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return;
    FromDate = from.trimmed().left(10);
    ToDate = to.trimmed().left(10);
    Reload();
}

bool TfrmQueryOrderBillSelect::event(QEvent* e)
{
    if (e->type() == kReloadEvent) {
        Reload();
        return true;
    }
    return TfrmBaseForm::event(e);
}

void TfrmQueryOrderBillSelect::keyPressEvent(QKeyEvent* e)
{
    // Enter chooses the current row and Escape cancels; both are handled before the base form sees
    // them.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        tbSelectClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

bool SelectOrderBill(QChar, int OrderBillType, int, const QString& ClientID, int, int ClientClass, int& BillID, int& BillType)
{
    // Cleared first, so a cancelled picker leaves 0 in both rather than the caller's old values.
    BillID = BillType = 0;
    TfrmQueryOrderBillSelect f(OrderBillType, ClientID, ClientClass);
    f.Reload();
    seam::ModalRequest req{QStringLiteral("SelectOrderBill"), f.windowTitle(), QString(), QString(), QString(), {}};
    QVariantList listed;
    // Rows are filled without gaps, so the first empty row number ends the list.
    for (int r = 1; r < f.MainGrid->RowCount() && !f.MainGrid->Cells(0, r).isEmpty(); ++r)
        listed << f.MainGrid->LinkGrid()->Cells(0, r).toInt();
    req.extra.insert(QStringLiteral("bills"), listed);
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (seam::modalScripted()) {
        // A script answers the bill id to choose (0: cancelled); the picker's own rules decide.
        const int row = f.RowOfBill(answer.toInt());
        if (row < 0)
            return false;
        // The scripted choice goes through tbSelectClick like a user's. A finished order is
        // refused there, ChosenID stays 0 and the function returns false.
        f.MainGrid->SetRow(row);
        f.tbSelectClick();
    } else if (!answer.toBool()) {
        return false;
    }
    BillID = f.ChosenID;
    BillType = f.ChosenType;
    return BillID != 0;
}
