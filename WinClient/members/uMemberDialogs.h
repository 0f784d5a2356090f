#pragma once
// The member-card dialogs: the card editor (issue, modify, recover, view), top-up and withdrawal,
// points, the points rule, the card password, free uses, the reader set-up and the card key, and
// the card list in its modes C (cards), T (types) and R (discount bands). Each dialog keeps its
// edits public and saves through Save(), which says what went wrong.
#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TClientDataSet;

class TfrmEditBasicVIPCard : public QDialog
{
    Q_OBJECT
public:
    TfrmEditBasicVIPCard(QChar Mode, QWidget* Parent = nullptr);
    // Loads the card (M, F, R); false with a message when there is none.
    bool LoadCard(const QString& CardNo);
    bool Save();
    QChar Mode;
    int CardID = 0;
    QLineEdit *edtCardNo, *edtNewCardNo, *edtHolderName, *edtHolderTel, *edtHolderBirth, *edtHolderAdd, *edtBeginDate,
        *edtEndDate, *edtPassword, *edtDiscount, *edtOverdraft, *edtClientID, *edtMemo;
    QComboBox *cbxType, *cbxState;
    QPushButton *bbSave, *bbCancel;
};

class TfrmEditCardAddMoney : public QDialog
{
    Q_OBJECT
public:
    TfrmEditCardAddMoney(int Mode, QWidget* Parent = nullptr);
    bool Save();
    int Mode;
    QLineEdit *edtCardNo, *edtAmount, *edtBalance;
    QPushButton *bbRead, *bbSave, *bbCancel;
};

class TfrmEditIntegralDispose : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditIntegralDispose(QWidget* Parent = nullptr);
    bool Save();
    QLineEdit *edtCardNo, *edtPoints, *edtMemo, *edtTotal;
    QComboBox* cbxKind;   // 0 add, 1 redeem
    QPushButton *bbSave, *bbCancel;
};

class TfrmEditMemberType : public QDialog
{
    Q_OBJECT
public:
    // Type id 0: a new type. PointsOnly: the points-rule dialog ("积分设置").
    TfrmEditMemberType(int TypeID, bool PointsOnly, QWidget* Parent = nullptr);
    bool Save();
    int TypeID;
    QLineEdit *edtName, *edtDiscount, *edtLimitSumTo, *edtLimitCount, *edtHourBegin, *edtHourEnd, *edtPerMoney, *edtIntegral,
        *edtBaseMoney, *edtBands, *edtFreeWares;
    QComboBox *cbxType, *cbxAutoDiscount, *cbxSaveCard, *cbxPriceField, *cbxKeepBillPrice;
    QPushButton *bbSave, *bbCancel;
    void LoadType(int ID);
};

class TfrmAlterMemberCardPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAlterMemberCardPassword(QWidget* Parent = nullptr);
    bool Save();
    QLineEdit *edtCardNo, *edtOld, *edtNew, *edtAgain;
    QPushButton *bbSave, *bbCancel;
};

class TfrmEditMemberFreeWareItem : public QDialog
{
    Q_OBJECT
public:
    TfrmEditMemberFreeWareItem(QChar Mode, QWidget* Parent = nullptr);
    bool Save();
    QChar Mode;
    QLineEdit *edtCardNo, *edtWareID, *edtCount, *edtLeft;
    QPushButton *bbSave, *bbCancel;
};

class TfrmSetupCardHardware : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetupCardHardware(QWidget* Parent = nullptr);
    bool Save();
    bool TestReader();
    QComboBox *cbxCardKind, *cbxLibrary;
    QLineEdit* edtPort;
    QPushButton *bbTest, *bbSave, *bbCancel;
};

class TfrmSetupCardPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetupCardPassword(QWidget* Parent = nullptr);
    bool Save();
    QLineEdit *edtKey, *edtAgain;
    QPushButton *bbSave, *bbCancel;
};

class TfrmQueryVIPBaseInfo : public QWidget
{
    Q_OBJECT
public:
    TfrmQueryVIPBaseInfo(int RightID, QChar Mode, QWidget* Parent = nullptr);
    void Refresh();
    void EditCurrent(bool New);
    void DeleteCurrent();
    int RightID;
    QChar Mode;
    QTableWidget* Grid;
    QPushButton *bbAdd, *bbEdit, *bbDelete, *bbRefresh;
};

// A card top-up or withdrawal receipt (bill 171 of a card), read-only: its number, date, card,
// holder, amount and ledger lines.
class TfrmCardReceipt : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCardReceipt(QWidget* Parent = nullptr);
    // False (nothing shown) when the bill is no card receipt.
    bool LoadReceipt(int BillID);
    QLineEdit *edtNumber, *edtDate, *edtKind, *edtCardNo, *edtHolder, *edtClient, *edtAmount, *edtMemo;
    QTableWidget* Lines;
};
TfrmCardReceipt* ShowCardReceipt(int BillID);

// The entries of the menus.
bool ShowVIPCardEdit(const QString& CardNo, int Value, QChar Mode, TClientDataSet* DataSet);
void ShowCardAddMoney(int Mode);
void ShowIntegralDispose(int Value, const QString& CardNo);
int ShowIntegralSet();
void ShowAlterMemberCardPassword();
void ShowMemberFreeWareEdit(const QString& CardNo, QChar Mode);
void ShowCardHardwareSetup();
void ShowCardPasswordSetup();
TfrmQueryVIPBaseInfo* ShowVIPBaseInfo(int RightID, QChar Mode);
