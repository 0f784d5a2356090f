/*
 * Connects a till to member cards: it reads numbers and purses from a card reader, moves stored
 * value, and asks the server for member prices, points and promotions. Card rows come in two
 * steps, a server call that selects the card and then an open of the caller's dataset. Stored
 * value lives twice, in the server's books and on the chip, so a change runs reader check, owed
 * amounts, chip against books, server, chip. The reader is shared through g_reader and its user
 * count, and ReaderUse borrows it or opens it for one operation.
 */
#include "uMemberCards.h"
#include "ClientDataSet.h"
#include "uBillGrid.h"
#include "uCardReader.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "Dispatch.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <csignal>
#include <cmath>
#include <memory>

// Folder the reader library is loaded from; while it is empty the program's own folder is used.
QString MemberCardReaderFolder;

namespace {

const QString kSection = QStringLiteral("MemberCard");
std::unique_ptr<cardreader::TCardReader> g_reader;
// Counts the successful opens of g_reader that have not been closed yet; the reader is released
// when it falls to zero.
int g_readerUsers = 0;

QString card(const QString& CardNo) { return CardNo.trimmed(); }

// Amounts are compared and written to the chip as whole hundredths. Rounding matters: 0.29 * 100
// is 28.999999999999996 in a double, which a plain cast would turn into 28 instead of 29.
qint64 toFen(double v) { return qint64(std::llround(v * 100)); }
double fromFen(qint64 v) { return double(v) / 100; }

// The card key: a sealed server setting, opened for the logged-in session.
QString cardKey() { return services::ServerConfig(QStringLiteral("MemberCardKey"), QString()).toString(); }

// A call that did not get through answers -2 whatever the result variable holds, so its starting
// value cannot pass for a server answer.
int callResult(bool ok, int result) { return ok ? result : -2; }

} // namespace

// ---- reader and set-up ----------------------------------------------------------------------

TCardReaderSetup ReadCardReaderSetup()
{
    TCardReaderSetup s;
    // Text that is not a number gives kind 0, which IsIcCardInUse treats as no chip card.
    s.CardKind = ReadClientIni(QStringLiteral("CardKind"), QStringLiteral("0"), kSection).toInt();
    s.Library = ReadClientIni(QStringLiteral("ReaderLibrary"), QString(), kSection);
    s.Port = ReadClientIni(QStringLiteral("ReaderPort"), QStringLiteral("1"), kSection).toInt();
    return s;
}

// The keys and the section must stay the same as in ReadCardReaderSetup. A reader that is already
// open keeps its old library and port; the new ones count from the next real open.
void WriteCardReaderSetup(const TCardReaderSetup& Setup)
{
    WriteClientIni(QStringLiteral("CardKind"), QString::number(Setup.CardKind), kSection);
    WriteClientIni(QStringLiteral("ReaderLibrary"), Setup.Library, kSection);
    WriteClientIni(QStringLiteral("ReaderPort"), QString::number(Setup.Port), kSection);
}

// Cards need the online server and at least one card type. A failed type query counts as no types,
// and with ShowMessages false the answer comes without a message.
bool IsMemberCardUsable(bool ShowMessages)
{
    if (!DataModule1 || !OnlineMode()) {
        if (ShowMessages)
            ShowMsg(QStringLiteral("提示"), QStringLiteral("离线状态下不能使用会员卡！"), QStringLiteral("myok"));
        return false;
    }
    // QueryDataSet2 belongs to the data module and is borrowed here: whatever it held is replaced,
    // and it is closed again before the answer.
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    const bool types = services::ExecSQLInto(ds, QStringLiteral("SELECT COUNT(*) AS N FROM AAAAACZ")) >= 0 && !ds->IsEmpty()
                       && ds->Fields(0)->AsInteger() > 0;
    ds->Close();
    if (!types && ShowMessages)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("还没有设置会员卡类型，不能使用会员卡！"), QStringLiteral("myok"));
    return types;
}

bool IsIcCardInUse(bool ShowMessages)
{
    const TCardReaderSetup s = ReadCardReaderSetup();
    // The kind is tested first, so a till without a chip reader neither queries the server nor
    // shows a message here.
    return (s.CardKind == 2 || s.CardKind == 3) && IsMemberCardUsable(ShowMessages);
}

// Each call that returns true needs one CloseMemberCardReaderGlobal. When the reader is already
// open only the count goes up and the setup is not read again.
bool OpenMemberCardReaderGlobal()
{
    if (g_reader && g_reader->IsOpen()) {
        ++g_readerUsers;
        return true;
    }
    const TCardReaderSetup s = ReadCardReaderSetup();
    // Opened in a local first, so a failed open leaves g_reader and the count as they were.
    auto r = std::make_unique<cardreader::TCardReader>();
    const QString folder = MemberCardReaderFolder.isEmpty() ? GetExeDir() : MemberCardReaderFolder;
    if (!r->Open(folder, s.Library, s.Port)) {
        ShowMsg(QStringLiteral("提示"), r->LastError(), QStringLiteral("myok"));
        return false;
    }
    g_reader = std::move(r);
    g_readerUsers = 1;
    return true;
}

// With two users the first close brings the count to 1 and leaves the reader open; the second
// brings it to 0 and releases it. A close with the count already at zero releases the reader too.
void CloseMemberCardReaderGlobal()
{
    if (g_readerUsers > 0 && --g_readerUsers > 0)
        return;
    g_reader.reset();
}

namespace {
// The reader for one operation: the shared one when open, else opened for the operation.
struct ReaderUse
{
    // Set when this object opened the reader, and so has to close it.
    bool own = false;
    bool ok = false;
    ReaderUse()
    {
        // The shared reader is borrowed without raising the count, so it must not be closed by its
        // holder while this object lives.
        if (g_reader && g_reader->IsOpen()) {
            ok = true;
            return;
        }
        // A failed open leaves both flags false, and OpenMemberCardReaderGlobal has already told
        // the user why; callers just return.
        ok = own = OpenMemberCardReaderGlobal();
    }
    ~ReaderUse()
    {
        if (own)
            CloseMemberCardReaderGlobal();
    }
};
} // namespace

// The number is trimmed like typed ones, so the two can be compared directly. CardNo is to be used
// only after true.
bool ReadCardNoFromReader(QString& CardNo)
{
    ReaderUse use;
    if (!use.ok)
        return false;
    if (!g_reader->ReadCardNo(CardNo)) {
        ShowMsg(QStringLiteral("提示"), g_reader->LastError(), QStringLiteral("myok"));
        return false;
    }
    CardNo = card(CardNo);
    return true;
}

// Reads the purse with the server's card key and turns its hundredths into money. Both outputs are
// set only on success, and a missing key is reported before the purse is touched.
bool ReadIcCardBalance(double& Balance, double& OverdrawLimit)
{
    ReaderUse use;
    if (!use.ok)
        return false;
    const QString key = cardKey();
    if (key.isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("还没有初始化储值卡参数，请管理员先设置储值卡密钥！"), QStringLiteral("myok"));
        return false;
    }
    cardreader::TPurse p;
    if (!g_reader->ReadPurse(key, p)) {
        ShowMsg(QStringLiteral("提示"), g_reader->LastError(), QStringLiteral("myok"));
        return false;
    }
    Balance = fromFen(p.Balance);
    OverdrawLimit = fromFen(p.Overdraft);
    return true;
}

// ---- input and card rows --------------------------------------------------------------------

bool InputMemberCardNo(int Kind, int Value, const QString& Caption, const QString& Prompt, QString& CardNo)
{
    // The request carries the same caption, prompt and starting text as the dialog, so whatever
    // handles it can answer without the dialog being built.
    seam::ModalRequest req{QStringLiteral("InputMemberCardNo"), Caption, Prompt, QString(), QString(),
                           {{QStringLiteral("kind"), Kind}, {QStringLiteral("value"), Value}, {QStringLiteral("text"), CardNo}}};
    const QVariant a = seam::askModal(req, [&] {
        QDialog d(QApplication::activeWindow());
        d.setWindowTitle(Caption);
        auto* lay = new QVBoxLayout(&d);
        lay->addWidget(new QLabel(Prompt, &d));
        auto* edit = new QLineEdit(CardNo, &d);
        edit->setObjectName(QStringLiteral("edtCardNo"));
        if (Kind == 3)
            edit->setEchoMode(QLineEdit::Password);
        lay->addWidget(edit);
        auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        bb->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
        bb->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
        QObject::connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        lay->addWidget(bb);
        // Cancel gives an invalid QVariant, which keeps it apart from an accepted empty text.
        return d.exec() == QDialog::Accepted ? QVariant(edit->text()) : QVariant();
    });
    if (!a.isValid() || a.isNull())
        return false;
    // A password is taken as typed; a card number without its spaces.
    CardNo = Kind == 3 ? a.toString() : card(a.toString());
    // An empty password is a valid entry, since the server decides on it; an empty card number is
    // refused. On cancel CardNo keeps its old value.
    return Kind == 3 || !CardNo.isEmpty();
}

bool OpenQueryToDataSet(TClientDataSet* DataSet, const QString& SQL)
{
    return services::ExecSQLInto(DataSet, SQL) >= 0;
}

// The server call picks the card and the TryOpen then fetches it, so DataSet must already be tied
// to the connection and provider, as callers here do with QueryProvider2. False covers an empty
// number, a failed call, a negative result and a card with no row.
bool OpenMemberCardRow(TClientDataSet* DataSet, const QString& CardNo)
{
    if (!DataModule1 || card(CardNo).isEmpty())
        return false;
    services::ResetDataSet(DataSet);
    int result = -1;
    // The false says that the text is a card number; QueryMemberPrintData passes true with a
    // CardID instead.
    if (!DataModule1->TryCall(disp::OpenMemberCard, services::OperatorID(), services::CompanyID(), card(CardNo), false,
                              Var(result))
        || result < 0)
        return false;
    return DataModule1->TryOpen(DataSet) && !DataSet->IsEmpty();
}

// State 0 is the usable one. SetMemberCardLost moves a card to state 1, after which this check
// fails. On success the row stays open for the caller to read.
bool CheckMemberCardActive(TClientDataSet* DataSet, const QString& CardNo)
{
    return OpenMemberCardRow(DataSet, CardNo) && DataSet->FieldByName(QStringLiteral("CardState"))->AsInteger() == 0;
}

// DataSet is left on the card's row, which ApplyCardStoredValue reads afterwards. A card without a
// password is not prompted for, but the server is still asked, with an empty one. Cancelling the
// prompt fails the check.
bool VerifyMemberCardPassword(TClientDataSet* DataSet, const QString& CardNo)
{
    if (!CheckMemberCardActive(DataSet, CardNo))
        return false;
    const int id = DataSet->FieldByName(QStringLiteral("CardID"))->AsInteger();
    QString password;
    if (DataSet->FieldByName(QStringLiteral("HasPassword"))->AsInteger() != 0
        && !InputMemberCardNo(3, 0, QStringLiteral("会员卡密码"), QStringLiteral("请输入会员卡密码："), password))
        return false;
    int result = -1;
    return DataModule1->TryCall(disp::VerifyCardPassword, services::OperatorID(), services::CompanyID(), id, password,
                                Var(result))
           && result == 0;
}

bool SetMemberCardLost(const QString& CardNo)
{
    TClientDataSet ds;
    ds.RemoteServer = DataModule1->ComConnect;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    // The row is opened without the active check, so the state the card is in does not stop it
    // from being set to 1.
    if (!OpenMemberCardRow(&ds, CardNo))
        return false;
    int result = -1;
    const int id = ds.FieldByName(QStringLiteral("CardID"))->AsInteger();
    const bool ok = DataModule1->TryCall(disp::SetCardState, services::OperatorID(), services::CompanyID(), id, 1, Var(result));
    return callResult(ok, result) == 0;
}

// Value is used by code -4 alone, as the day's spending limit with two decimals: 500 shows as
// 500.00. A code without its own text is shown as a number.
void ShowMemberCardCheckError(int ResultCode, double Value)
{
    QString text;
    switch (ResultCode) {
    case -1: text = QStringLiteral("无此会员卡,请核实！"); break;
    case -2: text = QStringLiteral("此会员卡已挂失或停用,不能使用！"); break;
    case -3: text = QStringLiteral("此会员卡不在有效期内,不能使用！"); break;
    case -4: text = QStringLiteral("超过此会员卡当日的消费限额(%1元),不能使用！").arg(Value, 0, 'f', 2); break;
    case -5: text = QStringLiteral("此会员卡的使用次数已用完,不能使用！"); break;
    case -6: text = QStringLiteral("此会员卡不在允许使用的时段内,不能使用！"); break;
    default: text = QStringLiteral("会员卡检查失败(%1),请稍后再试！").arg(ResultCode); break;
    }
    ShowMsg(QStringLiteral("提示"), text, QStringLiteral("myok"));
}

// Two rows are required: with one of the accounts deleted or not enabled for retail the count is 1
// and the answer is false.
bool HasMemberMoneyAccounts(TClientDataSet* DataSet)
{
    // Both leaves, in use and enabled for retail ("零售可用").
    return OpenQueryToDataSet(DataSet, QStringLiteral("SELECT SelfID FROM AAAAAAC WHERE SelfID IN ('0000100003', '0000200007') "
                                                      "AND ForRetail <> 0 AND NodeSum = 0 AND Deleted = 0"))
           && DataSet->RecordCount() == 2;
}

// ---- stored value ---------------------------------------------------------------------------

namespace {

// Amount is signed and Kind names the sort of entry: in this code 1 is a top-up, 3 spending and 5
// a correction. Balance receives the card's new amount and LogID the entry written; both are meant
// for use only after true.
bool changeValue(int CardID, double Amount, int Kind, int BillID, double& Balance, int& LogID, const QString& SaleKey = QString())
{
    // Starts as a failure, so a result the server never filled in is not taken for success.
    int result = -2;
    QVariant balance = 0.0, log = 0;
    const bool ok = DataModule1->TryCall(disp::ChangeStoredValue, services::OperatorID(), services::CompanyID(), CardID, Amount,
                                         Kind, BillID, SaleKey, Var(balance), Var(log), Var(result));
    Balance = balance.toDouble();
    LogID = log.toInt();
    // Result -3 means the change exceeds balance and overdraft, and is explained to the user here.
    return ok && result == 0 ? true : (result == -3 ? (ShowMsg(QStringLiteral("提示"), QStringLiteral("超过储值卡的余额和透支额度！"),
                                                                QStringLiteral("myok")),
                                                        false)
                                                     : false);
}

// The reader's side of every change of a card's stored value: the card on the reader must be
// the one named (Number answers the card read), and its chip must agree with the books before
// anything changes. False, said why, when not.
bool readerHolds(const QString& CardNo, QString& Number)
{
    Number = card(CardNo);
    if (!ReadCardNoFromReader(Number))
        return false;
    // An empty CardNo accepts whichever card lies on the reader, and Number then tells the caller
    // which one it is.
    if (!card(CardNo).isEmpty() && Number != card(CardNo)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("读卡器上的卡不是此会员卡,请核实！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

// Only the balance is compared, in hundredths, so binary fractions cannot make equal amounts
// differ. A purse that cannot be read gives false without locking the card.
bool chipAgreesWithBooks(const QString& Number, double Books)
{
    double chip = 0, overdraft = 0;
    if (!ReadIcCardBalance(chip, overdraft))
        return false;
    if (toFen(chip) == toFen(Books))
        return true;
    // With "MemberBalanceErrLockCard" the card is locked until the manager has looked at it.
    if (services::ServerConfig(QStringLiteral("MemberBalanceErrLockCard"), QStringLiteral("0")).toString() == QLatin1String("1")) {
        ShowMsg(QStringLiteral("系统提示"), QStringLiteral("此会员的储值卡金额和数据库中不符,将被锁卡！"), QStringLiteral("myok"));
        // Locking sets the card's state to 1, so CheckMemberCardActive refuses it from then on.
        SetMemberCardLost(Number);
    } else
        ShowMsg(QStringLiteral("系统提示"), QStringLiteral("此会员的储值卡金额和数据库中不符,不能使用！"), QStringLiteral("myok"));
    return false;
}

// Takes the complete new balance, not the difference, so writing the same amount twice leaves the
// chip unchanged.
bool writeChip(double Balance)
{
    ReaderUse use;
    return use.ok && g_reader->WritePurse(cardKey(), toFen(Balance));
}

// Uses a dataset of its own, so a row the caller has open is not disturbed.
double booksOf(const QString& CardNo)
{
    TClientDataSet ds;
    ds.RemoteServer = DataModule1->ComConnect;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    return OpenMemberCardRow(&ds, CardNo) ? ds.FieldByName(QStringLiteral("BalanceMoney"))->AsFloat() : 0.0;
}

} // namespace

namespace {

// Settled: nothing is left owed, or no row was found for the card. Owed: the marks could not be
// read or do not explain the difference. Failed: the chip could not be read or written.
enum class TChip { Settled, Owed, Failed };

// What the server marked as owed to the card's chip is written when the chip and it make the
// books, and the marks are cleared; a chip that already agrees only has its marks cleared (a till
// that wrote it died before it could say so). Settled when nothing is owed at the end; a chip
// that disagrees otherwise is for the balance check.
TChip settleOwedChip(const QString& CardNo)
{
    TClientDataSet ds;
    ds.RemoteServer = DataModule1->ComConnect;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    if (!OpenMemberCardRow(&ds, card(CardNo)) || ds.IsEmpty())
        return TChip::Settled;
    const int id = ds.FieldByName(QStringLiteral("CardID"))->AsInteger();
    const double books = ds.FieldByName(QStringLiteral("BalanceMoney"))->AsFloat();
    TClientDataSet log;
    log.RemoteServer = DataModule1->ComConnect;
    log.ProviderName = QStringLiteral("QueryProvider2");
    if (services::ExecSQLInto(&log, QStringLiteral("SELECT LogID, SumTo FROM AAAAACR WHERE CardID = %1 AND ChipOwed = 1 ORDER BY LogID").arg(id)) < 0)
        return TChip::Owed;
    if (log.IsEmpty())
        return TChip::Settled;
    // The entries summed are remembered one by one, so an entry marked after this query keeps its
    // mark.
    QList<int> entries;
    double owed = 0;
    for (log.First(); !log.Eof(); log.Next()) {
        entries.append(log.Fields(0)->AsInteger());
        owed += log.Fields(1)->AsFloat();
    }
    double chip = 0, overdraft = 0;
    if (!ReadIcCardBalance(chip, overdraft))
        return TChip::Failed;
    // Only what makes chip and books agree is written; anything else is for the balance check.
    if (toFen(chip) != toFen(books)) {
        // With books at 80, chip at 100 and entries of -20, 100 - 20 makes 80 and the chip is
        // written. With the chip at 95 the sum is 75, so nothing is written and the marks stay.
        if (toFen(chip + owed) != toFen(books))
            return TChip::Owed;
        if (!writeChip(books))
            return TChip::Failed;
    }
    // Marks are cleared only once the chip holds the books' amount; a till that stops before this
    // leaves the entries for the next run.
    for (int entry : entries) {
        QVariant result = -9;
        DataModule1->TryCall(disp::MarkCardChipWritten, services::OperatorID(), services::CompanyID(), id, entry, Var(result));
    }
    return TChip::Settled;
}

// The kill tests' crash point between the server's change and the chip's (MERX_FAULT=<point>).
void cardFault(const char* Point)
{
    static const QByteArray want = qgetenv("MERX_FAULT");
    if (!want.isEmpty() && want == QByteArray(Point))
        ::raise(SIGKILL);
}

} // namespace

// True also when there is nothing to do: no card number, no data module or no chip reader in use.
// An unexplained difference passes as true as well, so callers follow this with
// chipAgreesWithBooks.
bool WriteOwedChipValue(const QString& CardNo)
{
    if (!DataModule1 || card(CardNo).isEmpty() || !IsIcCardInUse(false))
        return true;
    return settleOwedChip(CardNo) != TChip::Failed;
}

// For changes the server makes itself, through Change. The answer is that of Change: once the
// books have moved it is true, even if the chip could not follow. Without a chip reader in use
// Change simply runs.
bool ChangeCardThroughServer(const QString& CardNo, const std::function<bool()>& Change)
{
    if (!DataModule1 || card(CardNo).isEmpty() || !IsIcCardInUse(false))
        return Change();
    // The card on the reader, with whatever it still owes written first, must agree with the
    // books for the chip to follow the change.
    QString number;
    // The order counts: the reader names the card, owed amounts reach the chip, and only then are
    // chip and books compared. Comparing first would take an owed amount for a mismatch and might
    // lock the card. A false here does not stop Change; it only keeps the chip from being written
    // afterwards.
    const bool agreed = readerHolds(CardNo, number) && WriteOwedChipValue(number) && chipAgreesWithBooks(number, booksOf(number));
    if (!Change())
        return false;
    cardFault("card-server-changed");
    // The server marked its change as owed to the chip: written now, or at the card's next read
    // at any till (before its balance check), so the card is neither short nor locked.
    if (agreed && settleOwedChip(number) == TChip::Settled)
        return true;
    ShowMsg(QStringLiteral("系统提示"), QStringLiteral("储值卡金额没有写入卡内,将在此卡下次读卡时写入！"), QStringLiteral("myok"));
    return true;
}

// Checks the card, then changes books and chip together or reports failure. HolderID is filled
// once the card has passed, and LogID is non-zero only when an entry stands.
bool ApplyCardStoredValue(const QString& CardNo, int Operation, double Amount, int BillID, QString& HolderID, int& LogID,
                          bool Password, const QString& SaleKey)
{
    LogID = 0;
    TClientDataSet ds;
    ds.RemoteServer = DataModule1->ComConnect;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    const bool ic = IsIcCardInUse(false);
    QString number = card(CardNo);
    // From here on the number read from the chip is used, which also supplies it when the caller
    // gave none.
    if (ic && !readerHolds(CardNo, number))
        return false;
    const bool verified = Password ? VerifyMemberCardPassword(&ds, number) : CheckMemberCardActive(&ds, number);
    if (!verified) {
        ShowMsg(QStringLiteral("提示信息"), Password ? QStringLiteral("储值卡刷卡失败,请输入正确的密码！") : QStringLiteral("无此会员卡,请核实！"),
                QStringLiteral("myok"));
        return false;
    }
    if (ds.FieldByName(QStringLiteral("isSaveCard"))->AsInteger() != 1) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("此会员卡不是储值卡！"), QStringLiteral("myok"));
        return false;
    }
    HolderID = ds.FieldByName(QStringLiteral("ClientID"))->AsString();
    const int id = ds.FieldByName(QStringLiteral("CardID"))->AsInteger();
    const double books = ds.FieldByName(QStringLiteral("BalanceMoney"))->AsFloat();
    // Operation 0, or an amount under half a hundredth, only checks the card and fetches its
    // holder: true, with LogID 0 and no change made.
    if (Operation == 0 || std::fabs(Amount) < 0.005)
        return true;
    // The chip must agree with the books before anything changes; what the server gave back by
    // itself reaches the chip first.
    if (ic && !WriteOwedChipValue(number))
        return false;
    if (ic && !chipAgreesWithBooks(number, books))
        return false;
    double balance = 0;
    if (!changeValue(id, Amount, Operation, BillID, balance, LogID, SaleKey))
        return false;
    // The chip gets the balance the server answered. For books of 100 and a top-up of 200 that is
    // 300.
    if (!ic || writeChip(balance))
        return true;
    // The chip kept its old amount: the books take the change back under a correction entry.
    double back = 0;
    int undo = 0;
    // The opposite amount is booked as kind 5, with the failed entry's LogID in the bill's place
    // to tie the two together. The answers go into separate variables so that LogID is still
    // intact for the call.
    const bool undone = changeValue(id, -Amount, 5, LogID, back, undo);
    ShowMsg(QStringLiteral("系统提示"),
            undone ? QStringLiteral("写卡失败,卡内金额没有改变,本次储值卡操作已撤销！")
                   : QStringLiteral("写卡失败,且撤销数据库中的金额也失败,请立即与管理员联系核对此卡！"),
            QStringLiteral("myok"));
    // The caller must not keep an entry for an operation that is reported as failed.
    LogID = 0;
    return false;
}

bool UpdateIcCardBalance(const QString& CardNo, double Amount)
{
    QString holder;
    int log = 0;
    // Spending takes off; money added by hand is a top-up with its receipt.
    return ApplyCardStoredValue(CardNo, Amount < 0 ? 3 : 1, Amount, 0, holder, log, false);
}

// ---- prices, points, promotions ----------------------------------------------------------------

double GetMemberWarePrice(int CardID, const QString& WareID, const QString& UnitID, double Default, int Mode)
{
    // Two different fallbacks: 0 when there is no card, ware or data module to ask with, and
    // Default when the server call fails or answers a negative result.
    if (CardID <= 0 || WareID.trimmed().isEmpty() || !DataModule1)
        return 0;
    QVariant value = Default;
    int result = -2;
    if (!DataModule1->TryCall(disp::GetMemberWarePrice, services::OperatorID(), services::CompanyID(), CardID, WareID.trimmed(),
                              UnitID.trimmed(), Default, Mode, Var(value), Var(result))
        || result < 0)
        return Default;
    return value.toDouble();
}

// Points the bill would earn, including the amount the card carries over from earlier bills. The
// base is tested against this bill alone, not against the carried amount.
double CalcBillIntegral(int CardID, TStringExGrid* Grid, int Rows)
{
    if (CardID <= 0 || !Grid)
        return 0;
    TClientDataSet ds;
    ds.RemoteServer = DataModule1->ComConnect;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    if (!OpenQueryToDataSet(&ds, QStringLiteral("SELECT C.IntegralLastSumTo, T.SetPerMoney, T.SetIntegral, T.SetBaseMoney FROM AAAAACW C "
                                                "JOIN AAAAACZ T ON T.MemberTypeID = C.MemberTypeID WHERE C.CardID = %1")
                                     .arg(CardID))
        || ds.IsEmpty())
        return 0;
    // Rows count from 1, up to and including Rows; a cell that is empty or not a number adds 0.
    double amount = 0;
    for (int r = 1; r <= Rows; ++r)
        amount += Grid->GetCellByColID(BillColSumTo, r).trimmed().toDouble();
    const double per = ds.Fields(1)->AsFloat(), points = ds.Fields(2)->AsFloat(), base = ds.Fields(3)->AsFloat();
    if (per <= 0 || points <= 0 || amount <= 0 || amount < base)
        return 0;
    // Only full steps earn points: 30 carried and a bill of 180 with 5 points per 100 give
    // floor(2.1) = 2 steps, so 10 points. The small addend keeps a sum that falls a hair below a
    // full step from losing it.
    return std::floor((ds.Fields(0)->AsFloat() + amount + 1e-6) / per) * points;
}

namespace {
// One server query serves three kinds: P fills three values, while G and S are read for the first
// only. v and Line are written only on true, and callers pass v uninitialised, so they must not
// read it after false.
bool promotion(const QString& Kind, const QString& Store, const QString& Ware, const QString& Client, double Quantity, double (&v)[3],
               QString& Line)
{
    if (!DataModule1)
        return false;
    QVariant a = 0.0, b = 0.0, c = 0.0, line = QString();
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryPromotion, services::OperatorID(), services::CompanyID(), Kind, Store, Ware, Client,
                              Quantity, Var(a), Var(b), Var(c), Var(line), Var(result))
        || result != 0)
        return false;
    v[0] = a.toDouble();
    v[1] = b.toDouble();
    v[2] = c.toDouble();
    Line = line.toString();
    return true;
}
} // namespace

bool GetPromotionPrice(const QString& StockID, const QString& WareID, const QString& ClientID, double& SalePrice,
                       double& RetailPrice, double& Discount, QString& Line)
{
    double v[3];
    // The price is asked for a quantity of 1.
    if (!promotion(QStringLiteral("P"), StockID, WareID, ClientID, 1, v, Line))
        return false;
    SalePrice = v[0];
    RetailPrice = v[1];
    Discount = v[2];
    return true;
}

bool GetPromotionGift(const QString& StoreID, const QString& WareID, const QString& ClientID, double Quantity, double& GiftQuantity)
{
    double v[3];
    QString line;
    if (!promotion(QStringLiteral("G"), StoreID, WareID, ClientID, Quantity, v, line))
        return false;
    GiftQuantity = v[0];
    return true;
}

bool GetSpendGift(const QString& StoreID, const QString& ClientID, double BillAmount, double& Amount)
{
    double v[3];
    QString line;
    // The bill's amount travels in the quantity's place, and the ware is left empty because the
    // gift depends on the whole bill.
    if (!promotion(QStringLiteral("S"), StoreID, QString(), ClientID, BillAmount, v, line))
        return false;
    Amount = v[0];
    return true;
}

// Builds a one-row dataset for printing the card's figures before, on and after the bill. The
// answer is nullptr without a card, or when its row cannot be opened, so callers must test it.
TClientDataSet* QueryMemberPrintData(bool Saving, int BillID, int CardID, TStringExGrid* Grid, int Rows, double StoredValueAmount,
                                     QObject* Owner)
{
    if (CardID <= 0 || !DataModule1)
        return nullptr;
    TClientDataSet row;
    row.RemoteServer = DataModule1->ComConnect;
    row.ProviderName = QStringLiteral("QueryProvider2");
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenMemberCard, services::OperatorID(), services::CompanyID(), QString::number(CardID), true,
                              Var(result))
        || result != 0 || !DataModule1->TryOpen(&row) || row.IsEmpty())
        return nullptr;
    auto text = [&row](const char* f) { return row.FieldByName(QLatin1String(f))->AsString().trimmed(); };
    auto number = [&row](const char* f) { return row.FieldByName(QLatin1String(f))->AsFloat(); };
    // This bill's points: what its post booked, or what it will earn.
    double points = 0;
    // Kept apart from the points, so a bill booked with 0 points prints 0 instead of being
    // calculated again.
    bool booked = false;
    if (!Saving && BillID > 0) {
        TClientDataSet log;
        log.RemoteServer = DataModule1->ComConnect;
        log.ProviderName = QStringLiteral("QueryProvider2");
        if (OpenQueryToDataSet(&log, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Points), 0) FROM AAAAACQ WHERE BillID = %1 AND CardID = %2")
                                         .arg(BillID)
                                         .arg(CardID))
            && !log.IsEmpty()) {
            booked = log.Fields(0)->AsInteger() > 0;
            points = log.Fields(1)->AsFloat();
        }
    }
    // A bill being saved has no booking to read, and a bill without one gets the calculated
    // points.
    if (Saving || !booked)
        points = CalcBillIntegral(CardID, Grid, Rows);
    const double spent = std::max(0.0, StoredValueAmount);
    const double pointsNow = number("IntegralSumValue"), balanceNow = number("BalanceMoney");
    // While saving, the card still holds the figures from before the bill. Afterwards they include
    // it and are worked back: 120 points now with 20 earned gives 100 before, and a balance of 80
    // with 30 spent gives 110 before.
    const double pointsBefore = Saving ? pointsNow : pointsNow - points;
    const double balanceBefore = Saving ? balanceNow : balanceNow + spent;
    auto* ds = new TClientDataSet(Owner, QStringLiteral("会员信息"));
    for (const char* f : {"卡号", "持卡人", "电话", "会员类型"})
        ds->AddFieldDef(QString::fromUtf8(f), TFieldType::String, 50);
    for (const char* f : {"上期积分", "本次积分", "本期积分", "上期余额", "本次储值消费", "本期余额", "剩余次数"})
        ds->AddFieldDef(QString::fromUtf8(f), TFieldType::Float);
    ds->CreateDataSet();
    // The values go in by position, so their order must match the field definitions above: four
    // texts, then seven numbers.
    ds->AppendRecord({text("CardNO"), text("HolderName"), text("HolderTel"), text("MemberTypeName"), pointsBefore, points,
                      pointsBefore + points, balanceBefore, spent, balanceBefore - spent, number("LastCount")});
    ds->First();
    return ds;
}
