/*
 * Edits one client record in a modal dialog and stores it through a single server call.
 * ShowBasicInfoCRMClient creates the form, has Prepare fill it, and runs it modally; Save then
 * checks the input, sends it, keeps the returned id and hands a snapshot of the row to the caller.
 * Prepare has to run before Save, because the mode letter, the record and parent ids and the
 * change flag it sets decide what is sent. The area is held twice, as shown text and as AreaID,
 * and the handlers keep the two together.
 */
#include "uBasicInfoCRMClient.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uCodeString.h"
#include "uMathPublic.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldGrid.h"
#include "uPinyin.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include "uEnterMovesFocus.h"
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sr = servicerecords;

// The edits come first, then the layout, then the signals, since the later parts use the pointers
// set by the earlier ones. FormCreate and SetEnterMovesFocus close the constructor so that they
// find the widgets in place.
TfrmBasicInfoCRMClient::TfrmBasicInfoCRMClient(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoCRMClient"));
    setWindowTitle(QStringLiteral("分类客户编辑"));
    // The maximum length also cuts text set by code, so a loaded value longer than the limit is
    // shown, and later saved, at the limit: a long name of 70 characters becomes 66.
    auto edit = [this](const char* name, int max) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        return e;
    };
    CodeNameEdit = edit("CodeNameEdit", 26);
    LongNameEdit = edit("LongNameEdit", 66);
    NameEdit = edit("NameEdit", 38);
    EditBopomofo = edit("EditBopomofo", 30);
    AddressEdit = edit("AddressEdit", 50);
    TelEdit = edit("TelEdit", 50);
    MovePhoneEdit = edit("MovePhoneEdit", 50);
    FaxEdit = edit("FaxEdit", 50);
    PostCodeEdit = edit("PostCodeEdit", 50);
    PersonEdit = edit("PersonEdit", 50);
    edtQQNumber = edit("edtQQNumber", 50);
    TaxEdit = edit("TaxEdit", 50);
    BankEdit = edit("BankEdit", 100);
    edtEMail = edit("edtEMail", 50);
    edtHttp = edit("edtHttp", 50);
    ArSumToEdit = edit("ArSumToEdit", 14);
    ApSumToEdit = edit("ApSumToEdit", 14);
    ArSumToEdit->setText(QStringLiteral("0"));
    ApSumToEdit->setText(QStringLiteral("0"));
    AreaEdit = new TPickEdit(this);
    AreaEdit->setObjectName(QStringLiteral("AreaEdit"));
    CommentMemo = new QPlainTextEdit(this);
    CommentMemo->setObjectName(QStringLiteral("CommentMemo"));
    CommentMemo->setFixedHeight(60);
    // QPlainTextEdit has no length limit of its own, so the text is cut after each change. Setting
    // the text raises the signal again, but the nested call finds 256 characters, not more, and
    // stops there.
    connect(CommentMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (CommentMemo->toPlainText().size() > 256)
            CommentMemo->setPlainText(CommentMemo->toPlainText().left(256));
    });
    Ok_Button = new QPushButton(QStringLiteral("保存(&S)"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("取消"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    BasicDataSetOne = new TClientDataSet(this, QStringLiteral("BasicDataSetOne"));
    BasicDataSetOne->ProviderName = QStringLiteral("BasicProvider");
    QueryDataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    QueryDataSet->ProviderName = QStringLiteral("QueryProvider");

    TFieldGrid g(this);
    g.row(QStringLiteral("单位编号"), CodeNameEdit, QStringLiteral("拼音编码"), EditBopomofo);
    g.row(QStringLiteral("单位全名"), LongNameEdit, QStringLiteral("单位简名"), NameEdit);
    g.row(QStringLiteral("单位地址"), AddressEdit, QStringLiteral("地　　区"), AreaEdit);
    g.row(QStringLiteral("单位电话"), TelEdit, QStringLiteral("移动电话"), MovePhoneEdit);
    g.row(QStringLiteral("传 真 号"), FaxEdit, QStringLiteral("单位邮编"), PostCodeEdit);
    g.row(QStringLiteral("联 系 人"), PersonEdit, QStringLiteral("联系人QQ"), edtQQNumber);
    g.row(QStringLiteral("税　　号"), TaxEdit, QStringLiteral("开户行及账号"), BankEdit);
    g.row(QStringLiteral("电子邮件"), edtEMail, QStringLiteral("主　　页"), edtHttp);
    g.row(QStringLiteral("账外应收款(元)"), ArSumToEdit, QStringLiteral("账外应付款(元)"), ApSumToEdit);
    g.grid->addWidget(new QLabel(QStringLiteral("备　　注"), this), g.r, 0);
    g.grid->addWidget(CommentMemo, g.r, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g.grid);
    v->addLayout(buttons);

    // The two ways into the picker differ in the letter handed on as the request's mode: '0' from
    // the button, '2' from Enter.
    AreaEdit->OnPick = [this] { PickArea(QLatin1Char('0')); };
    connect(AreaEdit, &QLineEdit::returnPressed, this, [this] { PickArea(QLatin1Char('2')); });
    // Emptying the text drops the id too; otherwise the save would still send the area chosen
    // before.
    connect(AreaEdit, &QLineEdit::editingFinished, this, [this] {
        if (AreaEdit->text().trimmed().isEmpty())
            AreaID.clear();
    });
    // A long name the user changed refills the pinyin code, and the short name when it is empty.
    connect(LongNameEdit, &QLineEdit::textEdited, this, [this] { m_longNameChanged = true; });
    // editingFinished also fires when focus leaves an untouched edit. The flag is set by
    // textEdited, which setText does not raise, so a name loaded by Prepare leaves the stored
    // pinyin code alone.
    connect(LongNameEdit, &QLineEdit::editingFinished, this, [this] {
        if (!m_longNameChanged)
            return;
        // Cleared before the refill, so an Enter followed by the loss of focus refills once, and a
        // code corrected by hand afterwards stays.
        m_longNameChanged = false;
        EditBopomofo->setText(GetPinYinCode(LongNameEdit->text().trimmed()).left(30));
        if (NameEdit->text().trimmed().isEmpty())
            NameEdit->setText(sr::ShortNameOf(LongNameEdit->text().trimmed()));
    });
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { reject(); });
    // Esc is caught in these edits to offer a save first. Focus elsewhere leaves the key to the
    // base class.
    for (QLineEdit* e : {BankEdit, TelEdit, CodeNameEdit, LongNameEdit, NameEdit, AddressEdit, PersonEdit, TaxEdit, MovePhoneEdit,
                         edtQQNumber})
        e->installEventFilter(this);
    FormCreate();
    SetEnterMovesFocus(this);
}

bool TfrmBasicInfoCRMClient::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        // Returning true consumes the key, so the dialog's own Esc handling does not close the
        // form behind the question.
        EscapePressed();
        return true;
    }
    return TfrmBaseEditForm::eventFilter(Watched, Event);
}

void TfrmBasicInfoCRMClient::EscapePressed()
{
    if (Mode == QLatin1Char('R')) {
        reject();
        return;
    }
    // Yes closes the form only when Save succeeds; a refused save leaves it open with the input
    // intact. Another answer falls through to reject, which drops the changes.
    if (AskYes(QStringLiteral("是否保存才编辑的基本信息？"),
               QStringLiteral("是：保存基本信息，继续录入。\r否：不保存基本信息，并退出。"), QString(), QStringLiteral("Question"))) {
        if (Save())
            accept();
        return;
    }
    reject();
}

// Returns true when the form may be shown. Mode 'F' and a plain add leave early with the fields as
// the constructor made them; the other cases load the record, and a failed or empty load returns
// false.
bool TfrmBasicInfoCRMClient::Prepare(const QString& ARecordID, int ACopyFlag, QChar AMode, const TRefreshRowProc& AOnRefresh,
                                     int AOrderValue)
{
    RecordID = ARecordID.trimmed();
    CopyFlag = ACopyFlag;
    Mode = AMode;
    OnRefresh = AOnRefresh;
    OrderValue = AOrderValue;
    ParentID = sr::ParentOf(RecordID);
    ChangeFlag = 0;
    if (Mode == QLatin1Char('F'))
        return true;
    if (!IsBeforeOpening()) {
        ArSumToEdit->setEnabled(false);
        ApSumToEdit->setEnabled(false);
    }
    // An add with a nonzero CopyFlag goes on to load RecordID as the pattern for the new client.
    if (Mode == QLatin1Char('A') && CopyFlag == 0)
        return true;
    if (!LoadBasicInfoData(QLatin1Char('C'), RecordID, BasicDataSetOne, QString()) || BasicDataSetOne->IsEmpty())
        return false;
    // A field that is absent or null reads as an empty string, so the assignments below need no
    // tests of their own.
    const auto s = [this](const char* f) {
        TField* x = BasicDataSetOne->FindField(QString::fromLatin1(f));
        return x && !x->IsNull() ? x->AsString() : QString();
    };
    QString code = s("CodeName");
    // A copy gets the next code from IncTrailingNumber instead of repeating the pattern's code.
    if (Mode == QLatin1Char('A')) {
        QString next;
        IncTrailingNumber(code, next);
        code = next;
    }
    CodeNameEdit->setText(code);
    LongNameEdit->setText(s("LongName"));
    NameEdit->setText(s("ShortName"));
    // The pinyin code is not copied. It stays empty until the user edits the long name, whose
    // handler then builds a new one.
    if (Mode != QLatin1Char('A'))
        EditBopomofo->setText(s("Bopomofo"));
    AddressEdit->setText(s("Address"));
    TelEdit->setText(s("Telephone"));
    MovePhoneEdit->setText(s("MovePhone"));
    FaxEdit->setText(s("Faxes"));
    PostCodeEdit->setText(s("PostalCode"));
    PersonEdit->setText(s("Linkman"));
    edtQQNumber->setText(s("QQNumber"));
    TaxEdit->setText(s("TAXNUMBER"));
    BankEdit->setText(s("BankAcount"));
    edtEMail->setText(s("EMail"));
    edtHttp->setText(s("HTTP"));
    AreaID = s("AreaID");
    AreaEdit->setText(s("AreaName"));
    CommentMemo->setPlainText(s("Memo"));
    // An empty amount shows as "0", the same start value the constructor gives a new client.
    ArSumToEdit->setText(s("ReceiveSumTo").isEmpty() ? QStringLiteral("0") : s("ReceiveSumTo"));
    ApSumToEdit->setText(s("PayableSumTo").isEmpty() ? QStringLiteral("0") : s("PayableSumTo"));
    QVariant iniover;
    GetServerConfig(QStringLiteral("Iniover"), QStringLiteral("0"), iniover);
    // The configuration value "1" locks both amounts. The default "0" leaves them as the opening
    // test above set them.
    if (iniover.toString().trimmed() == QLatin1String("1"))
        for (QLineEdit* e : {ArSumToEdit, ApSumToEdit}) {
            e->setReadOnly(true);
            e->setEnabled(false);
        }
    // The cast gives the braced list one element type, which the range-for needs to deduce it.
    // With the save button disabled and Esc leaving at once in mode 'R', viewing has no path to
    // Save.
    if (Mode == QLatin1Char('R')) {
        for (QLineEdit* e : {CodeNameEdit, LongNameEdit, NameEdit, AddressEdit, TelEdit, MovePhoneEdit, FaxEdit, PostCodeEdit, PersonEdit,
                             TaxEdit, BankEdit, static_cast<QLineEdit*>(AreaEdit), ArSumToEdit, ApSumToEdit})
            e->setReadOnly(true);
        CommentMemo->setReadOnly(true);
        Ok_Button->setEnabled(false);
    }
    // The flag goes to the server with the save: 1 for a change, 0 in the other modes.
    if (Mode == QLatin1Char('M'))
        ChangeFlag = 1;
    return true;
}

void TfrmBasicInfoCRMClient::PickArea(QChar Letter)
{
    if (!SelectBasicProc) {
        ShowNotAvailable(QStringLiteral("地区选择"));
        return;
    }
    TPickRequest r;
    r.Kind = QLatin1Char('Z');
    r.Mode = Letter;
    r.Filter = AreaEdit->text();
    r.RootID = QStringLiteral("00000");
    r.Options = 1;
    QList<TPickedRecord> picked;
    // A cancelled pick leaves both the id and the text as they were; a successful one replaces the
    // two together.
    if (!SelectBasicProc(r, picked) || picked.isEmpty())
        return;
    AreaID = picked.first().SelfID;
    AreaEdit->setText(picked.first().LongName);
}

// Collects the values for the list's row from the edits. The new id and its parent come from
// NewID, so Save assigns that before calling here.
sr::TCRMRow TfrmBasicInfoCRMClient::Row() const
{
    sr::TCRMRow row;
    row.NewID = NewID;
    row.ParentID = sr::ParentOf(NewID);
    row.CodeName = CodeNameEdit->text();
    row.LongName = LongNameEdit->text();
    row.ShortName = NameEdit->text();
    row.Telephone = TelEdit->text();
    row.MovePhone = MovePhoneEdit->text();
    row.Faxes = FaxEdit->text();
    row.Linkman = PersonEdit->text();
    row.PostalCode = PostCodeEdit->text();
    row.TaxNumber = TaxEdit->text();
    row.BankAcount = BankEdit->text();
    row.Address = AddressEdit->text();
    row.AreaName = AreaEdit->text();
    row.ReceiveSumTo = ArSumToEdit->text();
    row.PayableSumTo = ApSumToEdit->text();
    row.Memo = CommentMemo->toPlainText();
    return row;
}

bool TfrmBasicInfoCRMClient::Save()
{
    // Filled before the check, so an empty short name is judged by the value derived from the long
    // name.
    if (NameEdit->text().trimmed().isEmpty())
        NameEdit->setText(sr::ShortNameOf(LongNameEdit->text().trimmed()));
    const sr::TCheck check = sr::CheckCRMClient(LongNameEdit->text(), NameEdit->text(), ArSumToEdit->text(), ApSumToEdit->text());
    if (!check.Passed()) {
        ShowMsg(check.Title, check.Text, QStringLiteral("myok"), QString(), check.Icon);
        if (check.Focus == QLatin1String("LongNameEdit"))
            LongNameEdit->setFocus();
        return false;
    }
    // An add sends the parent under which the client goes; the other modes send the record itself,
    // or the root "00000" when no record was given. In mode 'A' RecordID therefore serves only to
    // find the parent.
    const QString id = Mode == QLatin1Char('A') ? ParentID : RecordID.isEmpty() ? QStringLiteral("00000") : RecordID;
    QVariant selfId;
    // Starts as a failure, so a call that brings no result back is not taken for a stored record.
    QVariant result = -1;
    // The arguments are positional and must keep this order. The two Var arguments at the end
    // receive the stored id and the result code.
    const bool called = DataModule1->TryCall(
        disp::SaveCRMClient, GetOperatorID(), GetCompanyID(), ChangeFlag, id, QStringLiteral("AAAAACG"), LongNameEdit->text().trimmed(),
        NameEdit->text().trimmed(), CodeNameEdit->text().trimmed(), TelEdit->text(), MovePhoneEdit->text(), AddressEdit->text(),
        PostCodeEdit->text(), PersonEdit->text(), TaxEdit->text(), BankEdit->text(), edtQQNumber->text(), edtEMail->text(),
        edtHttp->text(), StrToFloatDef0(ArSumToEdit->text().trimmed()), StrToFloatDef0(ApSumToEdit->text().trimmed()),
        CommentMemo->toPlainText(), EditBopomofo->text(), AreaID, FaxEdit->text(), OrderValue, GetOperatorID(), Var(selfId), Var(result));
    const int code = called ? result.toInt() : -1;
    if (code < 0) {
        const QString text = sr::CRMResultText(code);
        if (!text.isEmpty())
            ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
        return false;
    }
    NewID = selfId.toString();
    if (OnRefresh) {
        // The lambda holds its own copy of the row, so the list can ask for cell texts later
        // without reaching into this form.
        const sr::TCRMRow row = Row();
        OnRefresh(Mode, [row](int Part, int Col, QString& Text) { return sr::CRMRowValue(row, Part, Col, Text); });
    }
    Saved = true;
    return true;
}

bool ShowBasicInfoCRMClient(const QString& RecordID, int CopyFlag, QChar Mode, const TRefreshRowProc& OnRefresh, int OrderValue,
                            QString& NewID)
{
    TfrmBasicInfoCRMClient f;
    // When Prepare fails no dialog opens and the caller's NewID is left untouched.
    if (!f.Prepare(RecordID, CopyFlag, Mode, OnRefresh, OrderValue))
        return false;
    seam::ModalRequest req{QStringLiteral("BasicInfoCRMClient"), f.windowTitle(), RecordID, QString(Mode), QString(), {}};
    const bool saved = seam::askModal(req, [&f] {
                           f.LongNameEdit->setFocus();
                           f.exec();
                           return QVariant(f.Saved);
                       })
                           .toBool();
    // Copied whether or not the user saved; after a cancelled dialog it is the empty string.
    NewID = f.NewID;
    return saved;
}
