/*
 * Spreads a bill's payment over several accounts by means of a dialog that edits a copy of the
 * bill's pay grid. Load queries the accounts of one kind and picks up the amounts the pay grid
 * already holds, and WriteBack replaces the pay grid with the edited list. The grid's row count
 * then carries the outcome, which EditPaySplit decodes into a TPaySplit. Account ids travel in
 * column 1 of the dialog's link grid, parallel to the visible rows, so the two grids must be
 * filled row for row.
 */
#include "uBillMultiPayMode.h"
#include "ClientDataSet.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

// Builds one prefix test per root account, so a root and everything whose SelfID starts with it
// match. Kind 4, for example, gives three tests joined by "or": cash, bank and advance payments.
// The kind must be 0 to 4, since no other value adds a root.
void BuildPayAccountFilter(int AccountKind, QString& Condition)
{
    QStringList roots;
    if (AccountKind == 0 || AccountKind == 3 || AccountKind == 4)
        roots << ACCOUNT_CASH_MONEY_ID << ACCOUNT_CASH_BANK_ID;
    if (AccountKind == 1 || AccountKind == 3)
        roots << ACCOUNT_PREPARE_RECEIVE_ID;
    if (AccountKind == 2 || AccountKind == 4)
        roots << ACCOUNT_PREPARE_PAYOUT_ID;
    QStringList terms;
    for (const QString& r : roots) {
        const QString lit = services::Lit(r);
        terms << QStringLiteral("left(SelfID,len(") + lit + QStringLiteral("))=") + lit;
    }
    // The parentheses keep the "or" terms together when Load appends further conditions with
    // "And".
    Condition = QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

int PayAccountKindOf(int BillType)
{
    switch (BillType) {
    case 105: case 106: case 111:
        return 2;
    case 107: case 114:
        return 1;
    case 115: case 116: case 117: case 121: case 152: case 166: case 171: case 175: case 180: case 183: case 225: case 226:
    case 229:
        return 3;
    case 112: case 113: case 118: case 122: case 156: case 163: case 172: case 174: case 182: case 224: case 227: case 228:
        return 4;
    // Bill types not listed above pay through cash or bank accounts alone.
    default:
        return 0;
    }
}

TfrmBillMultiPayMode::TfrmBillMultiPayMode(int Kind, bool CanEdit) : AccountKind(Kind), Editable(CanEdit)
{
    setObjectName(QStringLiteral("frmBillMultiPayMode"));
    setWindowTitle(QStringLiteral("多账户支付方式"));
    auto* root = new QVBoxLayout(this);
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->SetCreateLinkGrid(true);
    // Of the column flags only the one for the amount depends on Editable; the other columns are
    // the same in both modes.
    MainGrid->InitColumns(4, {}, {QStringLiteral("行号"), QStringLiteral("账户编号"), QStringLiteral("账户名称"), QStringLiteral("支付金额")},
                          {}, {}, {}, {0, 1, 1, Editable ? 0 : 1});
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(3))->SetDataTypePro(dpCurrency);
    MainGrid->SetDrawFooter(true);
    // Column 1 of the link grid holds the account id of the row, hence two columns counting column
    // 0.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    MainGrid->SetRowCount(10);
    root->addWidget(MainGrid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setVisible(Editable);
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    root->addLayout(row);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    DataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    DataSet->ProviderName = QStringLiteral("QueryProvider2");
    if (DataModule1)
        DataSet->RemoteServer = DataModule1->ComConnect;
    resize(460, 340);
    FormCreate();
}

// Fills the list from the database first and then looks each account up in the pay grid. An
// account the pay grid does not mention gets a row with no amount; a pay row whose account is not
// in the query result gets no row here and is lost at the next WriteBack. PayGrid may be null,
// which lists the accounts without amounts.
void TfrmBillMultiPayMode::Load(TStringExGrid* PayGrid)
{
    QString condition;
    BuildPayAccountFilter(AccountKind, condition);
    const QString sql = QStringLiteral("Select SelfID, CodeName, LongName FROM AAAACEW(") + services::Lit(GetOperatorID())
        + QStringLiteral(") ") + QStringLiteral("WHERE ") + condition
        + QStringLiteral(" And NodeSum = 0 and Deleted = 0 Order By SelfID");
    MainGrid->ClearData();
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->ClearData();
    AccountCount = 0;
    // A negative result means the query failed; the list then stays empty with AccountCount 0.
    if (services::ExecSQLInto(DataSet, sql) >= 0) {
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            const QString id = DataSet->FieldByName(QStringLiteral("SelfID"))->AsString().trimmed();
            const int r = ++AccountCount;
            // Row 0 is the caption, so account r needs r + 1 rows, and one more stays blank below
            // it. Account 8 still fits the minimum of 10; account 9 raises the count to 11.
            MainGrid->SetRowCount(std::max(10, r + 2));
            MainGrid->SetCells(0, r, QString::number(r));
            MainGrid->SetCells(1, r, DataSet->FieldByName(QStringLiteral("CodeName"))->AsString());
            MainGrid->SetCells(2, r, DataSet->FieldByName(QStringLiteral("LongName"))->AsString());
            if (MainGrid->LinkGrid())
                MainGrid->LinkGrid()->SetCells(1, r, id);
            // The first pay row of the account gives its amount.
            for (int p = 1; PayGrid && p < PayGrid->RowCount(); ++p)
                if (PayGrid->Cells(1, p).trimmed() == id) {
                    MainGrid->SetCells(3, r, PayGrid->Cells(2, p));
                    break;
                }
        }
    }
    MainGrid->SetRowCount(std::max(10, AccountCount + 2));
}

// Copies every row that has an account id, including those with no amount, and packs them from row
// 1 of the pay grid. Columns change places on the way: the amount goes from 3 to 2 and the name
// from 2 to 3. A null pay grid is left alone.
void TfrmBillMultiPayMode::WriteBack(TStringExGrid* PayGrid, bool Dialog) const
{
    if (!PayGrid)
        return;
    PayGrid->ClearData();
    if (PayGrid->LinkGrid())
        PayGrid->LinkGrid()->ClearData();
    int written = 0;
    double later = 0, first = 0;
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        // The id is the sole sign of a used row, so the blank rows that pad the list are passed
        // over.
        const QString id = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->Cells(1, r).trimmed() : QString();
        if (id.isEmpty())
            continue;
        ++written;
        // Grown before the cells are written, because row number "written" exists only once the
        // count is one higher.
        if (PayGrid->RowCount() < written + 1)
            PayGrid->SetRowCount(written + 1);
        PayGrid->SetCells(1, written, id);
        PayGrid->SetCells(2, written, MainGrid->Cells(3, r));
        PayGrid->SetCells(3, written, MainGrid->Cells(2, r));
        if (PayGrid->LinkGrid())
            PayGrid->LinkGrid()->SetCells(1, written, id);
        // The first listed account is summed apart from the rest, as the row count below depends
        // on whether anything goes through the others.
        const double v = StrToFloatDef0(MainGrid->Cells(3, r));
        (written == 1 ? first : later) += v;
    }
    // Callers read the row count: 2 one account (the first listed), more a split, 1 none.
    int rows = written + 2;
    // Three accounts give 5 rows when a later one has an amount. With 100 on the first and nothing
    // on the others the count becomes 2, which cuts the empty rows off; with nothing anywhere it
    // becomes 1, the caption alone. An amount on the second account only still counts as a split.
    if (Dialog && later <= 0)
        rows = first > 0 ? 2 : 1;
    PayGrid->SetRowCount(rows);
}

bool ShowMultiPayMode(int AccountKind, bool Editable, bool ShowDialog, TStringExGrid* PayGrid)
{
    TfrmBillMultiPayMode f(AccountKind, Editable);
    f.Load(PayGrid);
    if (!ShowDialog) {
        // Without the dialog the amounts are not weighed, so the row count is the number of
        // accounts plus 2.
        f.WriteBack(PayGrid, false);
        return true;
    }
    seam::ModalRequest req{QStringLiteral("ShowMultiPayMode"), f.windowTitle(), QString(), QString(), QString(), {}};
    QVariantList accounts;
    // The ids are handed along with the request so that a scripted answer can name the accounts.
    for (int r = 1; r <= f.AccountCount; ++r)
        accounts << f.MainGrid->LinkGrid()->Cells(1, r);
    req.extra.insert(QStringLiteral("accounts"), accounts);
    const QVariant answer = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (seam::modalScripted()) {
        // A script answers the amounts by account id (a map), or nothing for 取消.
        const QVariantMap amounts = answer.toMap();
        // A read-only list accepts no scripted amounts, so it counts as cancelled too.
        if (amounts.isEmpty() || !Editable)
            return false;
        for (int r = 1; r <= f.AccountCount; ++r) {
            const QString id = f.MainGrid->LinkGrid()->Cells(1, r);
            // Accounts the answer does not name keep the amount Load gave them.
            if (amounts.contains(id))
                f.MainGrid->SetCells(3, r, amounts.value(id).toString());
        }
    } else if (!answer.toBool()) {
        return false;
    }
    f.WriteBack(PayGrid, true);
    return true;
}

// The id goes into column 1, where Load looks for it, so the link grid need not be filled here.
void StartPaySplit(TStringExGrid* PayGrid, const QString& AccountID, const QString& Amount, const QString& AccountName)
{
    PayGrid->ClearData();
    PayGrid->SetRowCount(2);
    PayGrid->SetCells(1, 1, AccountID);
    PayGrid->SetCells(2, 1, Amount);
    PayGrid->SetCells(3, 1, AccountName);
}

bool EditPaySplit(int AccountKind, bool Editable, TStringExGrid* PayGrid, TPaySplit& Split)
{
    if (!ShowMultiPayMode(AccountKind, Editable, true, PayGrid))
        return false;
    // The dialog's row count: 2 one account (the first listed), more a split, 1 none.
    const int rows = PayGrid->RowCount();
    // Reset only after the dialog was confirmed, so a cancelled one leaves the caller's earlier
    // result as it was.
    Split = TPaySplit{};
    // Amounts of 100 and 50 on the only two accounts arrive as 4 rows: the total is 150 and Split
    // is set. Row 0 is the caption and is skipped.
    for (int r = 1; r < rows; ++r)
        Split.Total += StrToFloatDef0(PayGrid->Cells(2, r));
    Split.Split = rows > 2;
    Split.Single = rows == 2;
    if (Split.Single) {
        Split.AccountID = PayGrid->Cells(1, 1).trimmed();
        Split.AccountName = PayGrid->Cells(3, 1);
        Split.Amount = PayGrid->Cells(2, 1).trimmed();
    }
    return true;
}

QList<QPair<QString, double>> PaySplitShares(const TStringExGrid* PayGrid)
{
    QList<QPair<QString, double>> out;
    for (int r = 1; r < PayGrid->RowCount(); ++r) {
        const QString account = PayGrid->Cells(1, r).trimmed();
        const double amount = StrToFloatDef0(PayGrid->Cells(2, r));
        // Only an amount of exactly 0 is dropped; negative amounts stay in the result.
        if (!account.isEmpty() && amount != 0)
            out.append({account, amount});
    }
    return out;
}
