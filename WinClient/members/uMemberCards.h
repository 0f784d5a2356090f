#pragma once
// Member cards on this client: the card reader of the session, card look-ups, passwords, the
// stored value on the card's chip and in the books, member prices, points and promotions. Each
// operation that talks to the user shows its own messages.
#include <QString>
#include <functional>

class QObject;
class TClientDataSet;
class TStringExGrid;

// ---- reader and set-up
// The reader set-up of this client (client settings, section "MemberCard").
struct TCardReaderSetup
{
    int CardKind = 0;      // 0 typed numbers, 1 magnetic, 2 IC, 3 RF
    QString Library;       // one of the reader library names
    int Port = 1;
};
TCardReaderSetup ReadCardReaderSetup();
void WriteCardReaderSetup(const TCardReaderSetup& Setup);
// The folder the reader library is loaded from; empty: the program's folder.
extern QString MemberCardReaderFolder;

bool IsMemberCardUsable(bool ShowMessages);
bool IsIcCardInUse(bool ShowMessages);
bool OpenMemberCardReaderGlobal();
void CloseMemberCardReaderGlobal();
bool ReadCardNoFromReader(QString& CardNo);
bool ReadIcCardBalance(double& Balance, double& OverdrawLimit);

// ---- input and card rows
// Kind 4 a card number, kind 3 a password (masked); false when cancelled.
bool InputMemberCardNo(int Kind, int Value, const QString& Caption, const QString& Prompt, QString& CardNo);
bool OpenQueryToDataSet(TClientDataSet* DataSet, const QString& SQL);
// The card's row with its type's fields (OpenMemberCard); false when there is no such card.
bool OpenMemberCardRow(TClientDataSet* DataSet, const QString& CardNo);
bool CheckMemberCardActive(TClientDataSet* DataSet, const QString& CardNo);
bool VerifyMemberCardPassword(TClientDataSet* DataSet, const QString& CardNo);
bool SetMemberCardLost(const QString& CardNo);
void ShowMemberCardCheckError(int ResultCode, double Value);
bool HasMemberMoneyAccounts(TClientDataSet* DataSet);

// ---- stored value
// Operation 0 verifies the card (and its password when Password is true) and returns its holder;
// otherwise the signed amount goes onto the card (kind as the server's log: 3 spending, 4 refund,
// 1 top-up, 2 withdrawal) in the books and, with an IC reader, on the chip. A chip write that fails
// after the books changed is undone by a correction entry and reported. LogID answers the entry.
// A till's charge carries the key of its sale, so the same charge sent again is answered from the
// first one.
bool ApplyCardStoredValue(const QString& CardNo, int Operation, double Amount, int BillID, QString& HolderID, int& LogID,
                          bool Password = true, const QString& SaleKey = QString());
inline bool CheckCardStoredValue(const QString& CardNo, int Operation, double Amount, int BillID, QString& HolderID, int& LogID)
{
    return ApplyCardStoredValue(CardNo, Operation, Amount, BillID, HolderID, LogID);
}
bool UpdateIcCardBalance(const QString& CardNo, double Amount);
// With an IC reader: the changes the server made to the card's books by itself and marked as owed
// to the chip (a till's bill that died after the card paid for it, a reversal made with the card
// off the reader) are written to the chip, when the chip and they make the books, and marked as
// written. False only when the chip could not be read or written.
bool WriteOwedChipValue(const QString& CardNo);
// A change the server makes to the card's books itself (a bill's reversal, or undoing it), marked
// owed to the chip: with an IC reader the card is read and checked against the books as for a
// sale, Change runs, and the chip is written once with the books' new balance. Change runs even
// when the chip cannot follow; the user is told that the card's next read writes it. Its answer is
// returned.
bool ChangeCardThroughServer(const QString& CardNo, const std::function<bool()>& Change);

// ---- prices, points, promotions
double GetMemberWarePrice(int CardID, const QString& WareID, const QString& UnitID, double Default, int Mode);
double CalcBillIntegral(int CardID, TStringExGrid* Grid, int Rows);
bool GetPromotionPrice(const QString& StockID, const QString& WareID, const QString& ClientID, double& SalePrice,
                       double& RetailPrice, double& Discount, QString& Line);
bool GetPromotionGift(const QString& StoreID, const QString& WareID, const QString& ClientID, double Quantity,
                      double& GiftQuantity);
bool GetSpendGift(const QString& StoreID, const QString& ClientID, double BillAmount, double& Amount);

// The member block of a printed bill ("会员信息"): one record with the card, its holder and type,
// and its points, stored value and uses before and after this bill. While the bill is being saved
// the card stands before the bill; otherwise the posted bill has been booked on it already. The
// data set belongs to Owner; none without a card.
TClientDataSet* QueryMemberPrintData(bool Saving, int BillID, int CardID, TStringExGrid* Grid, int Rows, double StoredValueAmount,
                                     QObject* Owner);
