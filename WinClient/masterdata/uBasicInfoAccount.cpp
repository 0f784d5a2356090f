/*
 * Edits one account subject in a modal dialog, with its rules kept in the account namespace as
 * functions that need no widgets. EditBasicAccount passes the call to Prepare, which stores the
 * mode and ids, loads the record where the mode needs one and opens or closes fields. Save checks
 * the input, sends it, and then lets the caller's Refresh callback fetch the new list row through
 * RowValue. Mode steers the whole path: it decides what is loaded, under which id the account is
 * saved, and whether SaveMode asks for a change or a new record.
 */
#include "uBasicInfoAccount.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoRules.h"
#include "uCodeString.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPinyin.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace account {

// Each level of a record id takes five characters, so the parent is the id without its last five:
// "0000100002" gives "00001". An id of five characters or fewer, the empty one included, gives the
// root "00000".
QString ParentOf(const QString& RecordID)
{
    return RecordID.size() <= 5 ? QStringLiteral("00000") : RecordID.left(RecordID.size() - 5);
}

// The first five characters name the top-level account, so the income and outlay roots and
// everything below them are refused even before opening.
bool BalanceEditable(const QString& ID, bool BeforeOpening)
{
    const QString head = ID.left(5);
    return head != ACCOUNT_ROOT_INCOME_ID && head != ACCOUNT_ROOT_OUTLAY_ID && BeforeOpening;
}

bool RetailOffered(const QString& ID)
{
    // Compares by prefix, so accounts below one of the three roots qualify too. The isEmpty test
    // matters: an empty root would equal left(0) of each id and offer the flag everywhere.
    for (const QString* root : {&ACCOUNT_CASH_MONEY_ID, &ACCOUNT_CASH_BANK_ID, &ACCOUNT_PREPARE_RECEIVE_ID})
        if (!root->isEmpty() && ID.left(root->size()) == *root)
            return true;
    return false;
}

QString ProposedCode(const QString& Code)
{
    // next starts as Code, so a code that IncTrailingNumber leaves alone is proposed unchanged.
    QString next = Code;
    IncTrailingNumber(Code, next);
    return next;
}

// Save passes -1 itself when the call did not go through; other negative codes come from the
// server. A code without a text of its own is shown by number.
QString SaveResultText(int Code)
{
    switch (Code) {
    case -1: return QStringLiteral("数据库操作失败！");
    case -2: return QStringLiteral("此记录还有金额或草稿中有数据,不能再分类！");
    case -3: return QStringLiteral("父亲ID号不存在！");
    case -4: return QStringLiteral("数据库中已经有相同的记录！");
    case -5: return QStringLiteral("不能添加系统的会计科目！");
    case -6: return QStringLiteral("请输入正确的会计科目编号！\r编号必须继承父类，并且比父类编号长两位！");
    case -7: return QStringLiteral("系统的会计科目，不能分类！");
    case -8: return QStringLiteral("此记录已经过账，不能再分类！");
    }
    return QStringLiteral("保存失败（代码 %1）！").arg(Code);
}

bool BalanceValue(const QString& Text, double& Value)
{
    const QString t = Text.trimmed();
    if (t.isEmpty()) {
        Value = 0;
        return true;
    }
    bool ok = false;
    Value = t.toDouble(&ok);
    return ok;
}

} // namespace account

TfrmBasicInfoAccount::TfrmBasicInfoAccount(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoAccount"));
    setWindowTitle(QStringLiteral("基本信息--会计科目录入框"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* form = new QFormLayout(group);
    // Takes the member pointer by reference and assigns it, so each call both creates the edit and
    // sets the member that the other methods use.
    auto edit = [&](QLineEdit*& e, const char* name, const QString& label, int limit) {
        e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(limit);
        form->addRow(label, e);
    };
    edit(EditFull, "EditFull", QStringLiteral("科目全名"), 66);
    edit(EditCode, "EditCode", QStringLiteral("科目编号"), 26);
    edit(EditName, "EditName", QStringLiteral("科目简名"), 30);
    edit(EditBopomofo, "EditBopomofo", QStringLiteral("拼音编码"), 30);
    EditMemo = new QPlainTextEdit(group);
    EditMemo->setObjectName(QStringLiteral("EditMemo"));
    EditMemo->setFixedHeight(60);
    form->addRow(QStringLiteral("备　　注"), EditMemo);
    cbxForRetail = new QCheckBox(QStringLiteral("零售可用"), group);
    cbxForRetail->setObjectName(QStringLiteral("cbxForRetail"));
    form->addRow(QString(), cbxForRetail);
    root->addWidget(group);
    auto* balance = new QGroupBox(QStringLiteral("期初余额"), this);
    auto* bl = new QHBoxLayout(balance);
    edtInitValue = new QLineEdit(balance);
    edtInitValue->setObjectName(QStringLiteral("edtInitValue"));
    edtInitValue->setMaxLength(26);
    bl->addWidget(edtInitValue);
    root->addWidget(balance);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Ok_Button = new QPushButton(QStringLiteral("保存(&S)"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("取消"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    root->addLayout(buttons);
    BasicDataSetOne = new TClientDataSet(this, QStringLiteral("BasicDataSetOne"));
    BasicDataSetOne->ProviderName = QStringLiteral("BasicProvider");

    // textEdited fires for typing but not for setText, so filling the form in Prepare leaves
    // m_changed false. Leaving the name field untouched therefore keeps the loaded short name and
    // pinyin code.
    connect(EditFull, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(EditFull, &QLineEdit::editingFinished, this, [this] {
        if (!m_changed)
            return;
        // A typed name replaces both fields, including anything entered there by hand. Clearing
        // the flag afterwards keeps later edits to them until the full name is typed in again.
        EditBopomofo->setText(GetPinYinCode(EditFull->text()));
        EditName->setText(EditFull->text().left(4));
        m_changed = false;
    });
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        Result = false;
        reject();
    });
    resize(380, 360);
    FormCreate();
}

// Fills the form from the caller's request. It must run before the dialog is shown, because Save
// relies on Mode, SaveMode and the ids set here.
bool TfrmBasicInfoAccount::Prepare(TBasicEditorCall& Call)
{
    Mode = Call.Mode;
    RecordID = Call.RecordID;
    ParentID = account::ParentOf(RecordID);
    ListPos = Call.ListPos;
    Refresh = Call.Refresh;
    SaveMode = 0;
    // A plain add (CopyFlag 0) and mode F load nothing and start with empty fields.
    const bool load = (Mode == QLatin1Char('A') && Call.CopyFlag != 0) || Mode == QLatin1Char('M') || Mode == QLatin1Char('R')
                      || Mode == QLatin1Char('S');
    // Mode F enters an account directly under the root, whatever id the caller passed.
    if (Mode == QLatin1Char('F'))
        RecordID = ParentID = QStringLiteral("00000");
    if (load) {
        if (!LoadBasicInfoData(QLatin1Char('A'), RecordID, BasicDataSetOne, QString()) || BasicDataSetOne->IsEmpty())
            return false;
        const auto s = [this](const char* f) {
            TField* x = BasicDataSetOne->FindField(QString::fromLatin1(f));
            return x ? x->AsString() : QString();
        };
        const auto d = [this](const char* f) {
            TField* x = BasicDataSetOne->FindField(QString::fromLatin1(f));
            return x ? x->AsFloat() : 0.0;
        };
        // SaveMode 1 makes Save change the record; every other mode keeps 0 and gets a new id.
        if (Mode == QLatin1Char('M'))
            SaveMode = 1;
        // An account that is to get children must have neither an opening nor a current balance
        // and must not be a system row. Returning false here means the dialog is not shown.
        if (Mode == QLatin1Char('S') && (d("SumTo00") != 0 || d("SumTo") != 0 || s("SYSROW").toInt() != 0)) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("科目为系统会计科目或还有余额，不能分类！"), QStringLiteral("myok"));
            return false;
        }
        EditFull->setText(s("LongName"));
        // A copy gets the next code, no pinyin and a balance of 0. Its short name is left out for
        // CopyFlag 1 and taken over for other values.
        EditCode->setText(Mode == QLatin1Char('A') ? account::ProposedCode(s("CodeName")) : s("CodeName"));
        EditBopomofo->setText(Mode == QLatin1Char('A') ? QString() : s("Bopomofo"));
        EditName->setText(Mode == QLatin1Char('A') && Call.CopyFlag == 1 ? QString() : s("ShortName"));
        edtInitValue->setText(Mode == QLatin1Char('A') || Mode == QLatin1Char('S') ? QStringLiteral("0") : s("SumTo00"));
        // The flag may arrive as a number or as the word "True"; toInt gives 0 for the word, hence
        // the second test.
        cbxForRetail->setChecked(s("ForRetail").toInt() != 0 || s("ForRetail") == QLatin1String("True"));
        EditMemo->setPlainText(s("Memo"));
    }
    if (Mode == QLatin1Char('R')) {
        for (QLineEdit* e : {EditFull, EditCode, EditName, EditBopomofo, edtInitValue})
            e->setReadOnly(true);
        EditMemo->setReadOnly(true);
        cbxForRetail->setEnabled(false);
        Ok_Button->setEnabled(false);
    }
    // A new account is judged by the parent it will belong to, an existing one by its own id.
    const QString id = Mode == QLatin1Char('A') ? ParentID : RecordID;
    edtInitValue->setEnabled(account::BalanceEditable(id, IsBeforeOpening()));
    cbxForRetail->setVisible(account::RetailOffered(id));
    return true;
}

bool TfrmBasicInfoAccount::Save()
{
    // Runs before the checks, so a blank short name becomes the first four characters of the full
    // name.
    if (RemoveSpaces(EditName->text()).isEmpty())
        EditName->setText(EditFull->text().left(4));
    if (EditFull->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("会计科目全名不能为空！"), QStringLiteral("myok"));
        EditFull->setFocus();
        return false;
    }
    double balance = 0;
    if (!account::BalanceValue(edtInitValue->text(), balance)) {
        // A balance that is not a number would be stored as 0.
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("期初余额必须是数字！"), QStringLiteral("myok"));
        edtInitValue->setFocus();
        return false;
    }
    int result = -1;
    QString newId;
    // An add goes under ParentID, beside the selected account. In mode S the selected account
    // itself becomes the parent, and in mode M the same id names the record to change.
    const QString target = Mode == QLatin1Char('A') || Mode == QLatin1Char('F') ? ParentID
                           : Mode == QLatin1Char('S')                            ? RecordID
                                                                                 : RecordID;
    if (!DataModule1
        || !DataModule1->TryCall(disp::SaveAccount, GetOperatorID(), GetCompanyID(), EditionCode, SaveMode, target,
                                 QStringLiteral("AAAAAAC"), EditFull->text(), EditName->text(), EditCode->text(),
                                 EditMemo->toPlainText(), balance, EditBopomofo->text(), cbxForRetail->isChecked() ? 1 : 0,
                                 ListPos, 0, 0, Var(newId), Var(result))) {
        ShowMsg(QStringLiteral("提示信息"), account::SaveResultText(-1), QStringLiteral("myok"));
        return false;
    }
    if (result < 0) {
        ShowMsg(QStringLiteral("提示信息"), account::SaveResultText(result), QStringLiteral("myok"));
        return false;
    }
    // A change keeps its id; otherwise the server has assigned one. RowValue needs NewID, so this
    // comes before Refresh.
    NewID = SaveMode == 1 ? RecordID : newId;
    // The callback reads the row out of the widgets, so it runs while the form still exists.
    if (Refresh)
        Refresh(Mode, [this](int Part, int Col, QString& Text) { return RowValue(Part, Col, Text); });
    Result = true;
    return true;
}

// Part 1 asks for the id columns, the other parts for the visible ones. False tells the caller
// that the column has no value here.
bool TfrmBasicInfoAccount::RowValue(int Part, int Col, QString& Text) const
{
    if (Part == 1)
        return basicinfo::LinkRowValue(Col, NewID, account::ParentOf(NewID), Text);
    switch (Col) {
    case 1: Text = EditCode->text(); return true;
    case 2: Text = EditFull->text(); return true;
    case 3: Text = EditName->text(); return true;
    case 4: Text = EditMemo->toPlainText(); return true;
    }
    return false;
}

bool EditBasicAccount(TBasicEditorCall& Call)
{
    TfrmBasicInfoAccount f;
    if (!f.Prepare(Call))
        return false;
    f.exec();
    Call.NewID = f.NewID;
    // Result, not the return of exec, tells whether the account was stored; closing the dialog any
    // other way leaves it false.
    return f.Result;
}
