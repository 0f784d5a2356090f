#include "uBill_SellBuy.h"
#include "BillTypeKinds.h"
#include "BillTypes.h"
#include "ClientDataSet.h"
#include "DateFormat.h"
#include "Dispatch.h"
#include "uBaseRecord.h"
#include "uBillResult.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_BillTypes.h"
#include <QFrame>
#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString fieldText(TClientDataSet* ds, const char* name)
{
    auto* f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// The save calls take every position typed; these list the text and real positions (1-based),
// the rest being integers.
QVariantList emptyArgs(int count, std::initializer_list<int> texts, std::initializer_list<int> reals,
                       std::initializer_list<int> flags = {})
{
    QVariantList a;
    for (int pos = 1; pos <= count; ++pos) {
        auto in = [pos](std::initializer_list<int> l) { return std::find(l.begin(), l.end(), pos) != l.end(); };
        a << (in(texts) ? QVariant(QString()) : in(reals) ? QVariant(0.0) : in(flags) ? QVariant(false) : QVariant(0));
    }
    return a;
}

// A row save's values, all empty.
QVariantList rowArgs()
{
    return emptyArgs(68, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 19, 23, 24, 25, 26, 29, 30, 36, 56, 57, 58, 59},
                     {12, 13, 14, 15, 16, 17, 18, 21, 22, 27, 28, 33, 34, 35, 42, 49, 50, 51, 52, 53, 54, 55, 60});
}

int callOut(int Disp, const QVariantList& Args, QVariantList* Out = nullptr)
{
    if (!DataModule1 || !DataModule1->ComConnect)
        return -2;
    std::optional<QVariant> ret;
    const QVariantList out = DataModule1->ComConnect->Call(Disp, QString(), Args, &ret);
    if (Out)
        *Out = out;
    return out.isEmpty() ? -2 : out.last().toInt();
}

} // namespace

TfrmBillSellBuy::TfrmBillSellBuy(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillSellBuy"));
    pnlHead = new QFrame(pnlTop);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    auto* grid = new QGridLayout(pnlHead);
    grid->setContentsMargins(4, 2, 4, 2);
    auto pair = [&](QLabel*& l, const char* ln, const QString& caption, QLineEdit*& e, const char* en, int row, int col) {
        l = new QLabel(caption, pnlHead);
        l->setObjectName(QString::fromLatin1(ln));
        e = new QLineEdit(pnlHead);
        e->setObjectName(QString::fromLatin1(en));
        grid->addWidget(l, row, col * 2);
        grid->addWidget(e, row, col * 2 + 1);
        // The label names its edit for the header readers (printing, the SMS window).
        l->setBuddy(e);
    };
    pair(Client_Label, "Client_Label", QStringLiteral("往来单位"), Client_Edit, "Client_Edit", 0, 0);
    pair(Stock_Label, "Stock_Label", QStringLiteral("仓库"), Stock_Edit, "Stock_Edit", 0, 1);
    pair(Person_Label, "Person_Label", QStringLiteral("经手人"), person_edit, "person_edit", 0, 2);
    pair(Memo_Label, "Memo_Label", QStringLiteral("摘要"), Memo_Edit, "Memo_Edit", 1, 0);
    pair(account_Label, "account_Label", QStringLiteral("账户"), account_edit, "account_edit", 1, 1);
    pair(money_Label, "money_Label", QStringLiteral("付款金额"), money_edit, "money_edit", 1, 2);
    auto* preferential = new QLabel(QStringLiteral("优惠"), pnlHead);
    grid->addWidget(preferential, 1, 6);
    Preferential_Edit = new QLineEdit(pnlHead);
    preferential->setBuddy(Preferential_Edit);
    Preferential_Edit->setObjectName(QStringLiteral("Preferential_Edit"));
    grid->addWidget(Preferential_Edit, 1, 7);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout()))
        top->addWidget(pnlHead);
    // The edits hold names; the ids behind them are the form's (ClientID, StockID, ...), set by the
    // pickers. Typing over a name drops its id.
    connect(Client_Edit, &QLineEdit::textEdited, this, [this] { ClientID.clear(); });
    connect(Stock_Edit, &QLineEdit::textEdited, this, [this] { StockID.clear(); });
    connect(person_edit, &QLineEdit::textEdited, this, [this] { PersonID.clear(); });
    connect(account_edit, &QLineEdit::textEdited, this, [this] { AccountID.clear(); });
    for (QLineEdit* e : {Client_Edit, Stock_Edit, person_edit, account_edit}) {
        QAction* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(pick, &QAction::triggered, this, [this, e] { PickHeader(e); });
        connect(e, &QLineEdit::returnPressed, this, [this, e] {
            if (!e->text().trimmed().isEmpty() && kindOf(e) != QChar() && idOf(e).isEmpty())
                PickHeader(e);
        });
    }
    QAction* pickWare = GridPopupMenu->addAction(QStringLiteral("选择商品"));
    pickWare->setObjectName(QStringLiteral("nPickWare"));
    pickWare->setShortcut(QKeySequence(Qt::Key_F5));
    connect(pickWare, &QAction::triggered, this, [this] { PickRowWare(MainGrid->Row()); });
    addAction(pickWare);
    MainGrid->OnButtonClick = [this](QObject*) { PickRowWare(MainGrid->Row()); };
    // The column totals show under the grid.
    MainGrid->SetDrawFooter(true);
    connect(tbSave, &QAction::triggered, this, [this] { PostBill(); });
    connect(tbDraft, &QAction::triggered, this, [this] { SaveDraft(); });
}

bool TfrmBillSellBuy::IsPostableType(int Type)
{
    switch (Type) {
    case 112: case 113: case 115: case 116: case 121: case 122: case 224: case 225: case 226: case 227:
        return true;
    default:
        return false;
    }
}

bool TfrmBillSellBuy::GoodsComeIn(int Type)
{
    return !billtypes::IsStockOutBill(Type, 1);
}

QString TfrmBillSellBuy::TypeCaption(int Type)
{
    return DispatchBillTypeName(Type);
}

void TfrmBillSellBuy::ShowBill(int Type, int ID, QChar Mode, QChar Sub)
{
    BillType = Type;
    if (Caption().isEmpty())
        SetCaption(TypeCaption(Type));
    lblCaption->setText(Caption());
    money_Label->setText(billtypes::IsBuyBillType(Type) ? QStringLiteral("付款金额") : QStringLiteral("收款金额"));
    ShowBillByMode(Type, ID, Mode, Sub);
}

void TfrmBillSellBuy::LoadBill(int Type, int ID, QChar Sub)
{
    TfrmBaseBillForm::LoadBill(Type, ID, Sub);
    ClearBillRows(Rows, MainGrid);
    for (QLineEdit* e : {Memo_Edit, money_edit, Preferential_Edit})
        e->clear();
    if (ID > 0 && DataModule1) {
        int result = -1;
        if (DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), ID, Var(result)) && result >= 0
            && DataModule1->TryOpen(VchDataSet) && !VchDataSet->IsEmpty()) {
            edtBillNumber->setText(fieldText(VchDataSet, "NUMBER"));
            edtBillDate->setText(fieldText(VchDataSet, "Date").left(10));
            ClientID = fieldText(VchDataSet, "ClientID");
            Client_Edit->setText(fieldText(VchDataSet, "ClientName"));
            StockID = fieldText(VchDataSet, "StockID");
            Stock_Edit->setText(fieldText(VchDataSet, "KTYPE"));
            PersonID = fieldText(VchDataSet, "PersonID");
            person_edit->setText(fieldText(VchDataSet, "ETYPE"));
            Memo_Edit->setText(fieldText(VchDataSet, "Summary"));
            LoadHeadExtras(ID);
        }
        VchDataSet->Close();
        QString tag;
        GetBillTableTag(Sub == QLatin1Char('D') ? QLatin1Char('D') : QLatin1Char('B'), Type, tag);
        result = -1;
        if (DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, ID, Var(result)) && result >= 0
            && DataModule1->TryOpen(VchDataSet)) {
            int row = 1;
            double paid = 0, discount = 0;
            for (VchDataSet->First(); !VchDataSet->Eof(); VchDataSet->Next()) {
                auto field = [this](const char* name) { return VchDataSet->FieldByName(QString::fromLatin1(name)); };
                const int orientation = VchDataSet->FindField(QStringLiteral("Orientation"))
                                            ? field("Orientation")->AsInteger() : 1001;
                if (orientation == 1010 || orientation == 1011) {
                    // Posted money rows carry the sign of their effect; the form shows amounts.
                    (orientation == 1010 ? paid : discount) += std::abs(field("SumTo")->AsFloat());
                    if (orientation == 1010) {
                        AccountID = fieldText(VchDataSet, "AccountID");
                        account_edit->setText(fieldText(VchDataSet, "AccountName").isEmpty() ? AccountID
                                                                                              : fieldText(VchDataSet, "AccountName"));
                    }
                    continue;
                }
                if (row >= RowCapacity)
                    continue;
                TBillDetailRecord& r = Rows[size_t(row)];
                r.WareID = field("WareId")->AsString();
                r.BillDetailID = field("BillDetailID")->AsInteger();
                r.StockID = field("StockID")->AsString();
                r.Quantity = std::abs(field("Quantity")->AsFloat());
                r.Price = field("PRICE")->AsFloat();
                MainGrid->SetCellByColID(BillColCode, row, field("PCodeName")->AsString());
                MainGrid->SetCellByColID(BillColName, row, field("PLongName")->AsString());
                MainGrid->SetCellByColID(BillColQuantity, row, QString::number(r.Quantity));
                MainGrid->SetCellByColID(BillColPrice, row, QString::number(r.Price));
                MainGrid->SetCellByColID(BillColSumTo, row, QString::number(std::abs(field("SumTo")->AsFloat())));
                LoadRowExtras(VchDataSet, row);
                ++row;
            }
            if (paid != 0)
                money_edit->setText(QString::number(paid));
            if (discount != 0)
                Preferential_Edit->setText(QString::number(discount));
        }
        VchDataSet->Close();
        LoadBillSerialNos(MainGrid, Rows, ID, Sub);
    }
    CalcTotals(MainGrid, Rows);
    // A posted bill carries the posted stamp.
    shpAuditingPic->setVisible(ID > 0 && Sub == QLatin1Char('D'));
    AuditMark = LoadAuditLevels();
    AfterLoadBill(Type);
}

int TfrmBillSellBuy::lastRow() const
{
    int last = 0;
    for (int r = 1; r < RowCapacity; ++r)
        if (!Rows[size_t(r)].WareID.isEmpty())
            last = r;
    return last;
}

double TfrmBillSellBuy::moneyValue(QLineEdit* Edit) const
{
    return Edit->text().trimmed().toDouble();
}

int TfrmBillSellBuy::CheckBill(QChar Mode)
{
    if (const int r = TfrmBaseBillForm::CheckBill(Mode); r != 0)
        return r;
    auto refuse = [](const QString& Text) {
        ShowMsg(QStringLiteral("提示"), Text, QStringLiteral("myok"));
        return 1;
    };
    if (ClientID.trimmed().isEmpty())
        return refuse(QStringLiteral("必须输入往来单位!"));
    const int last = lastRow();
    if (last == 0)
        return refuse(QStringLiteral("第 1 行录入错误!"));
    for (int r = 1; r <= last; ++r) {
        const TBillDetailRecord& row = Rows[size_t(r)];
        if (row.WareID.isEmpty())
            continue;
        if (MainGrid->GetCellByColID(BillColQuantity, r).toDouble() <= 0)
            return refuse(QStringLiteral("第 %1 行录入错误!").arg(r));
        if (row.StockID.isEmpty() && StockID.isEmpty())
            return refuse(GoodsComeIn(BillType) ? QStringLiteral("必须输入入货仓库!") : QStringLiteral("必须输入出货仓库!"));
    }
    if (moneyValue(money_edit) != 0 && AccountID.isEmpty() && !account_edit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("录入了收付款金额，必须选择收付款账户！"));
    return 0;
}

void TfrmBillSellBuy::SetRowWare(const TBaseRecord& Ware, int Row)
{
    if (Row < 1 || Row >= RowCapacity)
        return;
    TBillDetailRecord& r = Rows[size_t(Row)];
    r.WareID = Ware.SelfID;
    if (r.StockID.isEmpty())
        r.StockID = StockID;
    CalcRow(MainGrid, Rows, BillColQuantity);
    MainGrid->SetCellByColID(BillColCode, Row, Ware.CodeName);
    MainGrid->SetCellByColID(BillColName, Row, Ware.LongName);
}

QChar TfrmBillSellBuy::kindOf(QLineEdit* Edit) const
{
    if (Edit == Client_Edit)
        return QLatin1Char('B');
    if (Edit == Stock_Edit)
        return QLatin1Char('K');
    if (Edit == person_edit)
        return QLatin1Char('E');
    if (Edit == account_edit)
        return QLatin1Char('A');
    return QChar();
}

QString& TfrmBillSellBuy::idOf(QLineEdit* Edit)
{
    if (Edit == Client_Edit)
        return ClientID;
    if (Edit == Stock_Edit)
        return StockID;
    if (Edit == person_edit)
        return PersonID;
    return AccountID;
}

bool TfrmBillSellBuy::PickHeader(QLineEdit* Edit)
{
    const QChar kind = kindOf(Edit);
    if (kind.isNull() || !CanEditHead)
        return false;
    TBaseArray chosen;
    if (!SelectBasic(kind, QLatin1Char(' '), Edit->text().trimmed(), QStringLiteral("00000"), QString(), BillType, 0, chosen)
        || chosen.empty())
        return false;
    idOf(Edit) = chosen.front().SelfID;
    Edit->setText(chosen.front().LongName);
    return true;
}

bool TfrmBillSellBuy::PickRowWare(int Row)
{
    if (!CanEditGrid || Row < 1 || Row >= RowCapacity)
        return false;
    TBaseArray chosen;
    const QString filter = MainGrid->GetCellByColID(BillColCode, Row).trimmed();
    if (!SelectBasic(QLatin1Char('P'), QLatin1Char(' '), filter, QStringLiteral("00000"), StockID, BillType, 0, chosen)
        || chosen.empty())
        return false;
    SetRowWare(chosen.front(), Row);
    return true;
}

bool TfrmBillSellBuy::CheckPostDate()
{
    if (!DataModule1)
        return true;
    auto numberCall = [this](int Mode, int Type, const QString& Number) {
        QVariant answer;
        if (!DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), BillNumberPrefix, Mode, Type,
                                  QString(), Number, Var(answer)))
            return QString();
        return answer.toString().trimmed();
    };
    if (GetSysConfig(32)) {
        const QDate last = QDate::fromString(numberCall(3, 0, QString()).left(10), Qt::ISODate);
        const QDate day = QDate::fromString(edtBillDate->text().trimmed().left(10), Qt::ISODate);
        if (last.isValid() && day.isValid() && last.daysTo(day) > 6
            && ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据的日期比上次的过账日期超过7天，是否还要继续过账？"),
                       QStringLiteral("myokcancel"), QStringLiteral("initiatcancel"))
                   != QLatin1String("myok"))
            return false;
    }
    const QString number = edtBillNumber->text().trimmed();
    if (number.isEmpty() || numberCall(1, BillType, number).toLower() != QLatin1String("yes"))
        return true;
    const QString answer = ShowMsg(QStringLiteral("系统提示"), QStringLiteral("在已过账的单据中已经有此单据编号，是否重新产生新编号？"),
                                   QStringLiteral("myyesnocancel"));
    if (answer == QLatin1String("myno"))
        return true;
    if (answer == QLatin1String("myyes")) {
        auto next = [&] {
            QString text;
            FormatBillNo(numberCall(2, BillType, QString()).toInt(), BillNumberFormat, text, GetLoginDate());
            return text;
        };
        QString fresh = next();
        if (numberCall(1, BillType, fresh).toLower() == QLatin1String("yes")) {
            numberCall(4, BillType, QString());
            fresh = next();
        }
        edtBillNumber->setText(fresh);
    }
    return false;
}

int TfrmBillSellBuy::storeMaster(bool Draft, int& NewID)
{
    QVariantList a = emptyArgs(54, {1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 20, 23, 25, 31, 32, 33, 36, 38, 48, 49, 51, 52, 53},
                               {30, 34, 35, 37, 46, 47}, {27, 28});
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = BillID;   // a stored draft is replaced under its id
    a[3] = edtBillDate->text().trimmed();
    a[4] = edtBillNumber->text().trimmed();
    a[6] = BillType;
    a[7] = Memo_Edit->text();
    a[9] = ClientID;
    a[10] = PersonID;
    a[11] = StockID;
    a[18] = Draft ? 1 : 3;   // 3: stored for the post that follows
    a[19] = QStringLiteral("D");
    a[34] = SumToTotal;
    a[50] = ShopID;
    a[51] = BillNumberPrefix;
    a[52] = NetPayNumber;
    a[53] = -9;
    const int r = callOut(disp::SaveBillMaster, a);
    NewID = r;
    return r;
}

int TfrmBillSellBuy::storeRow(int ID, int Row, int& DetailID)
{
    DetailID = 0;
    const TBillDetailRecord& row = Rows[size_t(Row)];
    QVariantList a = rowArgs();
    const double qty = MainGrid->GetCellByColID(BillColQuantity, Row).toDouble();
    const double price = MainGrid->GetCellByColID(BillColPrice, Row).toDouble();
    QString sumText = MainGrid->GetCellByColID(BillColSumTo, Row);
    const double sum = sumText.trimmed().isEmpty() ? qty * price : sumText.toDouble();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    a[4] = ClientID;
    a[5] = PersonID;
    a[6] = row.StockID.isEmpty() ? StockID : row.StockID;
    a[8] = row.WareID;
    a[9] = row.PositionID;
    a[11] = qty;
    a[14] = 1.0;
    a[15] = price;
    a[20] = price;
    a[21] = sum;
    a[26] = price;
    a[29] = edtBillDate->text().trimmed();
    a[30] = 1001;
    a[32] = sum;
    a[34] = sum;
    a[37] = BillType;
    a[66] = 0;
    a[67] = -9;
    QVariantList out;
    const int r = callOut(disp::SaveBillDetail, a, &out);
    DetailID = out.value(66).toInt();
    return r;
}

int TfrmBillSellBuy::storeMoneyRow(int ID, int Orientation, double Amount, const QString& Account)
{
    QVariantList a = rowArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    a[3] = Account;
    a[4] = ClientID;
    a[5] = PersonID;
    a[21] = Amount;
    a[29] = edtBillDate->text().trimmed();
    a[30] = Orientation;
    a[37] = BillType;
    a[67] = -9;
    return callOut(disp::SaveBillDetail, a);
}

int TfrmBillSellBuy::postStored(int ID, QString (&Details)[5])
{
    QVariant out[4];
    int result = -9;
    if (!DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, ID, BillType, true, 0,
                              Var(result), Var(out[0]), Var(out[1]), Var(out[2]), Var(out[3])))
        return -2;
    for (int i = 0; i < 4; ++i)
        Details[i] = out[i].toString();
    return result;
}

TBillSaveSteps TfrmBillSellBuy::SaveSteps()
{
    TBillSaveSteps s;
    s.CheckBeforePost = [this] {
        if (!IsPostableType(BillType)) {
            ShowMsg(QStringLiteral("提示"), TypeCaption(BillType) + QStringLiteral("的过账功能还不可用，请先存为草稿。"),
                    QStringLiteral("myok"));
            return false;
        }
        // Posting needs the type's posting right (the check says so itself).
        return CheckRight(BillType, 3, true) && CheckPostDate();
    };
    s.StoreMaster = [this](bool Draft, int& NewID) { return storeMaster(Draft, NewID); };
    // The goods rows, then after the last one the money rows: paid or received now (1010) and the
    // discount on the whole bill (1011).
    s.StoreRow = [this](int ID, int Row, int& DetailID) {
        int r = storeRow(ID, Row, DetailID);
        if (r >= 0 && Row == lastRow()) {
            if (const double paid = moneyValue(money_edit); paid != 0)
                r = storeMoneyRow(ID, 1010, paid, AccountID);
            if (const double disc = moneyValue(Preferential_Edit); r >= 0 && disc != 0)
                r = storeMoneyRow(ID, 1011, disc, QString());
        }
        return r;
    };
    s.PostStored = [this](int ID, QString (&Details)[5]) { return postStored(ID, Details); };
    s.ClearOldDraft = nullptr;
    s.PrepareNext = [this] {
        // A posted draft is gone from the drafts; the form starts the next bill.
        BillID = 0;
        SubMode = QLatin1Char('B');
        ClientID.clear();
        Client_Edit->clear();
        LoadBill(BillType, 0, QLatin1Char('B'));
    };
    return s;
}

int TfrmBillSellBuy::SaveBill(int Kind)
{
    return SaveBillByContract(this, Kind, SaveSteps());
}

TfrmBillSellBuy* OpenSellBuyBill(int BillType, int BillID, QChar SubMode, QChar Mode, const QString& Caption,
                                 const TBillCallback& Callback, const QString& PresetClientID)
{
    if (BillOpenerOf(BillType) != TBillOpenerKind::SellBuy)
        return nullptr;
    auto* f = new TfrmBillSellBuy(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Callback = Callback;
    if (!Caption.isEmpty())
        f->SetCaption(Caption);
    if (BillID == 0 && !PresetClientID.isEmpty())
        f->ClientID = PresetClientID;
    f->ShowBill(BillType, BillID, Mode, SubMode);
    ShowMdiChild(f);
    return f;
}
