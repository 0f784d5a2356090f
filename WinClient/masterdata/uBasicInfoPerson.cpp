/*
 * Runs the dialog that adds, copies, changes or shows one staff record. Prepare takes over the
 * caller's request, loads the record into the form and sets the save flag; SaveRecord checks the
 * input, sends the form in one server call and reports the new row to the list. Department,
 * company and store show a name in an edit while a link object holds the id, and the id is what
 * gets saved. The two dates exist twice, as pickers and as texts, and the texts are what gets
 * saved. Prepare must run before the dialog is shown.
 */
#include "uBasicInfoPerson.h"
#include "uFieldText.h"
#include "uExEdit.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoRules.h"
#include "uBasicInfoSimpleEdit.h"
#include "uBasicPicture.h"
#include "uCodeString.h"
#include "uDataModule.h"
#include "uEditorLinks.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPinyin.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace personedit {

// Judges the text by its shape and year only: dashes at positions 4 and 7 and a year from 1901 to
// 2099. "2024-05-01 00:00:00" comes back unchanged, time included, while "", "2024/05/01" and a
// year of 1900 all give "1900-01-01", the text for "no date". Month and day are not looked at.
QString NormalizeDateText(const QString& Text)
{
    // The length is tested first because at() needs a position inside the text.
    if (Text.size() >= 10 && Text.at(4) == QLatin1Char('-') && Text.at(7) == QLatin1Char('-')) {
        bool ok = false;
        const int year = Text.left(4).toInt(&ok);
        if (ok && year >= 1901 && year <= 2099)
            return Text;
    }
    return QStringLiteral("1900-01-01");
}

// 100 itself is allowed; 100.5 is too large.
bool BountyTooLarge(const QString& Text) { return StrToFloatDef0(Text) > 100; }

// Code -10 takes its text from the rules shared by the master-data editors. A code that is not
// listed gives an empty string.
QString SaveResultText(int Code)
{
    switch (Code) {
    case -1: return QStringLiteral("数据库操作失败！");
    case -2: return QStringLiteral("此记录还有应收应付或草稿中有数据,不能再分类！");
    case -3: return QStringLiteral("父亲ID号不存在！");
    case -4: return QStringLiteral("数据库中已经有相同的记录！");
    case -8: return QStringLiteral("此记录已经过账，不能再分类！");
    case -10: return basicinfo::SaveResultText(Code);
    }
    return {};
}

} // namespace personedit

namespace {

// Each level of an id has five characters: "000010000200003" lies under "0000100002". An id of
// five characters or fewer belongs to the root "00000".
QString parentOf(const QString& id) { return id.size() <= 5 ? QStringLiteral("00000") : id.left(id.size() - 5); }

// The date that stands for "not filled in". It has to agree with the text "1900-01-01" in
// NormalizeDateText, Prepare and SaveRecord; if one of them changes alone, an empty date is taken
// for a real one.
const QDate kNoDate(1900, 1, 1);

// Cuts off a time before parsing. A text of the right shape that is no calendar day, such as
// "2023-02-30", fails in fromString and gives kNoDate.
QDate pickerDate(const QString& Text)
{
    const QDate d = QDate::fromString(personedit::NormalizeDateText(Text).left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : kNoDate;
}

QString pickerText(const QDateEdit* e) { return e->date().toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

TfrmBasicInfoPerson::TfrmBasicInfoPerson(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoPerson"));
    setWindowTitle(QStringLiteral("基本信息--公司职员录入框"));
    auto* root = new QHBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("职员信息"));
    root->addWidget(tabs, 1);
    auto* pageLayout = new QHBoxLayout(page);
    auto* grid = new QGridLayout;
    pageLayout->addLayout(grid, 1);
    int r = 0, c = 0;
    // Lays out two pairs of label and field per row. With c = 1 the label goes to column 2 and the
    // field to column 3. A wide field leaves a half-filled row first, then spans three columns and
    // closes its own row.
    auto place = [&](QLabel* label, QWidget* w, bool wide = false) {
        if (wide && c) {
            ++r;
            c = 0;
        }
        grid->addWidget(label, r, c * 2);
        grid->addWidget(w, r, c * 2 + 1, 1, wide ? 3 : 1);
        if (wide || ++c == 2) {
            ++r;
            c = 0;
        }
    };
    // A limit of 0 sets no maximum length, and a numberKind below 0 makes a plain edit instead of
    // a number edit.
    auto edit = [&](const char* name, const QString& label, int limit, bool wide = false, int numberKind = -1) {
        QLineEdit* e = numberKind < 0 ? new QLineEdit(page) : NewNumberEdit(page, QString::fromLatin1(name), numberKind);
        e->setObjectName(QString::fromLatin1(name));
        if (limit > 0)
            e->setMaxLength(limit);
        place(new QLabel(label, page), e, wide);
        return e;
    };
    // An editable combo starts empty and takes up to ten typed characters. A fixed one starts on
    // its first entry, which is the blank one in both price lists.
    auto combo = [&](const char* name, const QString& label, const QStringList& items, bool editable) {
        auto* cb = new QComboBox(page);
        cb->setObjectName(QString::fromLatin1(name));
        cb->addItems(items);
        cb->setEditable(editable);
        if (editable) {
            cb->setCurrentIndex(-1);
            // lineEdit() exists only once the combo is editable, so setEditable has to come before
            // this.
            cb->lineEdit()->setMaxLength(10);
        } else {
            cb->setCurrentIndex(0);
        }
        place(new QLabel(label, page), cb);
        return cb;
    };
    auto date = [&](const char* name, const QString& label) {
        auto* d = new QDateEdit(page);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setMinimumDate(kNoDate);
        d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        // The picker's lowest date means "no date": it reads as blank, not as 1900.
        d->setSpecialValueText(QStringLiteral("未填写"));
        d->setDate(kNoDate);
        place(new QLabel(label, page), d);
        return d;
    };
    // The order of these calls decides the place of each field on the page, since place() fills
    // the grid from left to right.
    EditFull = edit("EditFull", QStringLiteral("职员全名"), 66);
    EditCode = edit("EditCode", QStringLiteral("职员编号"), 26);
    EditBopomofo = edit("EditBopomofo", QStringLiteral("拼音编码"), 30);
    EditDarp = edit("EditDarp", QStringLiteral("所属部门"), 0);
    // Built without the edit helper, which does not hand out its label; here the label is needed
    // later to hide it together with the edit.
    EditCompany = new QLineEdit(page);
    EditCompany->setObjectName(QStringLiteral("EditCompany"));
    CompanyLabel = new QLabel(QStringLiteral("所属公司"), page);
    place(CompanyLabel, EditCompany);
    EditClient = edit("EditClient", QStringLiteral("所属门店"), 0);
    cbxSex = combo("cbxSex", QStringLiteral("性　　别"), {QStringLiteral("男"), QStringLiteral("女")}, true);
    cbxLearning = combo("cbxLearning", QStringLiteral("学　　历"),
                        {QStringLiteral("博士"), QStringLiteral("硕士"), QStringLiteral("研究生"), QStringLiteral("本科"), QStringLiteral("专科"),
                         QStringLiteral("中专"), QStringLiteral("高中"), QStringLiteral("中学"), QStringLiteral("小学"), QStringLiteral("其它")},
                        true);
    EditBDay = date("EditBDay", QStringLiteral("出生日期"));
    dateWork = date("dateWork", QStringLiteral("入职日期"));
    EditTelephone = edit("EditTelephone", QStringLiteral("联系电话"), 20);
    editMovePhone = edit("editMovePhone", QStringLiteral("移动电话"), 50);
    edtQQNumber = edit("edtQQNumber", QStringLiteral("联系QQ号"), 50);
    editEMail = edit("editEMail", QStringLiteral("电子邮件"), 50);
    EditAddr = edit("EditAddr", QStringLiteral("联系地址"), 50, true);
    edtBasicWage = edit("edtBasicWage", QStringLiteral("基本工资"), 50, false, vkSum);
    edtBasicWage->setText(QStringLiteral("0"));
    edtBasicWage->setAlignment(Qt::AlignRight);
    edtWageAccount = edit("edtWageAccount", QStringLiteral("工资账号"), 50);
    edtSaleBounty = edit("edtSaleBounty", QStringLiteral("提成比率(%)"), 50, false, vkTax);
    edtSaleBounty->setText(QStringLiteral("0"));
    edtSaleBounty->setAlignment(Qt::AlignRight);
    edtIdentityNumber = edit("edtIdentityNumber", QStringLiteral("身份证号"), 50);
    // The position of an entry is the number that is stored, and the two lists differ: 1 is the
    // retail price in the first list but preset price 1 in the second, where the retail price is
    // 7. Both have eight entries, 0 to 7, which is the range load() allows. Moving an entry
    // changes the meaning of stored records.
    QStringList retail{QString(), QStringLiteral("零 售 价")}, sale{QString()};
    for (int i = 1; i <= 6; ++i) {
        retail << QStringLiteral("预设售价%1").arg(i);
        sale << QStringLiteral("预设售价%1").arg(i);
    }
    sale << QStringLiteral("零 售 价");
    cbxRetailPriceMode = combo("cbxRetailPriceMode", QStringLiteral("零售价格"), retail, false);
    cbxSalePriceMode = combo("cbxSalePriceMode", QStringLiteral("销售价格"), sale, false);
    edtPQualifyType = edit("edtPQualifyType", QStringLiteral("证书类型"), 50);
    edtPQualifyNum = edit("edtPQualifyNum", QStringLiteral("证书编号"), 50);
    edtPQualifyDate = edit("edtPQualifyDate", QStringLiteral("证书效期"), 50);
    edtPQualifyIssue = edit("edtPQualifyIssue", QStringLiteral("注册时间"), 50);
    edtPQualifyAttach = edit("edtPQualifyAttach", QStringLiteral("证书附件"), 100);
    edtPAppraisalCorp = edit("edtPAppraisalCorp", QStringLiteral("鉴定单位"), 50);
    edtFingerMark = edit("edtFingerMark", QStringLiteral("指纹数据"), 50);
    // If the last row is half filled, the memo moves to the next one; otherwise it would lie over
    // the field already placed there.
    if (c)
        ++r;
    EditMemo = new QPlainTextEdit(page);
    EditMemo->setObjectName(QStringLiteral("EditMemo"));
    EditMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditMemo->setFixedHeight(48);
    grid->addWidget(new QLabel(QStringLiteral("备　　注"), page), r, 0);
    grid->addWidget(EditMemo, r, 1, 1, 3);
    auto* photoBox = new QGroupBox(QStringLiteral("职员照片"), page);
    auto* pl = new QVBoxLayout(photoBox);
    Image1 = new TPictureBox(photoBox);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(150, 180);
    Image1->setToolTip(QStringLiteral("单击放大，右键选择照片文件"));
    pl->addWidget(Image1);
    pl->addStretch(1);
    pageLayout->addWidget(photoBox);

    auto* side = new QVBoxLayout;
    Ok_Button = new QPushButton(QStringLiteral("保存(&S)"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("取消"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    side->addWidget(Ok_Button);
    side->addWidget(Cancel_Button);
    side->addSpacing(12);
    auto check = [&](const char* name, const QString& caption) {
        auto* cb = new QCheckBox(caption, this);
        cb->setObjectName(QString::fromLatin1(name));
        side->addWidget(cb);
        return cb;
    };
    cbxAbdicate = check("cbxAbdicate", QStringLiteral("是否离职"));
    cbxIsManagerMan = check("cbxIsManagerMan", QStringLiteral("部门经理"));
    cbxIsJobPermit = check("cbxIsJobPermit", QStringLiteral("就业准入"));
    cbxIsImpleDoctor = check("cbxIsImpleDoctor", QStringLiteral("执业药师"));
    // These two boxes are hidden but still take part: load() fills them and SaveRecord sends them,
    // so changing a record keeps their stored values.
    cbxIsJobPermit->setVisible(false);
    cbxIsImpleDoctor->setVisible(false);
    side->addStretch(1);
    auto* mobile = new QLabel(QStringLiteral("手机版可使用@号来使用多账套"), this);
    mobile->setWordWrap(true);
    mobile->setMaximumWidth(110);
    mobile->setToolTip(QStringLiteral("例如：13800138000@001"));
    side->addWidget(mobile);
    root->addLayout(side);

    BasicDataSetOne = new TClientDataSet(this, QStringLiteral("BasicDataSetOne"));
    BasicDataSetOne->ProviderName = QStringLiteral("BasicProvider");
    // Each link ties an edit to the id behind its name. SaveRecord reads the ID of the link and
    // not the text, so load() fills a link through Set and never writes the edit alone.
    DarpLink = new TLinkEdit(EditDarp, QLatin1Char('D'), 1, 0);
    ClientLink = new TLinkEdit(EditClient, QLatin1Char('B'), 1, 3);
    CompanyLink = new TLinkEdit(EditCompany, QLatin1Char('G'), 1, 0);
    // Without option 23 the company is only out of sight. Its link is still loaded and its id
    // still sent.
    if (!GetSysConfig(23)) {
        CompanyLabel->setVisible(false);
        EditCompany->setVisible(false);
    }

    // The pinyin code is worked out anew each time the name edit is finished and replaces what
    // stood there.
    connect(EditFull, &QLineEdit::editingFinished, this, [this] { EditBopomofo->setText(GetPinYinCode(EditFull->text())); });
    connect(edtSaleBounty, &QLineEdit::editingFinished, this, [this] {
        if (!personedit::BountyTooLarge(edtSaleBounty->text()))
            return;
        ShowMsg(QStringLiteral("提示"), QStringLiteral("销售提成比率不能大于100，请重新录入！"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        edtSaleBounty->setFocus();
    });
    // A wage that is too large is cleared at once, whereas a rate that is too large stays in its
    // edit after the message.
    connect(edtBasicWage, &QLineEdit::editingFinished, this, [this] {
        if (IsInputTooLarge(StrToFloatDef0(edtBasicWage->text()), 0)) {
            edtBasicWage->clear();
            edtBasicWage->setFocus();
        }
    });
    // The slot keeps a reference to the text it updates. That works because BirthdayText and
    // WorkDateText are members and live as long as the form.
    auto dateChanged = [this](QDateEdit* e, QString& text) {
        connect(e, &QDateEdit::dateChanged, this, [this, e, &text](const QDate& d) {
            // While load() sets the pickers the texts must stay as they were stored. Without the
            // flag "2020-01-02 00:00:00" would shrink to "2020-01-02" although the user changed
            // nothing. Later a date picked by the user replaces the text, and the lowest date
            // empties it.
            if (!m_loadingDates)
                text = d == kNoDate ? QString() : pickerText(e);
        });
    };
    dateChanged(EditBDay, BirthdayText);
    dateChanged(dateWork, WorkDateText);
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (SaveRecord()) {
            Saved = true;
            accept();
        }
    });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        Saved = false;
        reject();
    });
    resize(860, 560);
    FormCreate();
}

// Copies the request into the form and loads what the mode needs. Mode 'F' returns at once with a
// blank form and reads no record. The other modes, a plain add included, need the record at ID,
// and when it cannot be loaded the result is false and the dialog should not open.
bool TfrmBasicInfoPerson::Prepare(TBasicEditorCall& Call)
{
    Mode = Call.Mode;
    CopyFlag = Call.CopyFlag;
    IndexID = Call.ListPos;
    ID = Call.RecordID;
    ParentID = parentOf(ID);
    OnSaved = Call.Refresh;
    ModifyFlag = 0;
    if (Mode == QLatin1Char('F'))
        return true;
    // Needed for an add without copying, where load() takes no dates from the record: the pickers
    // then show "not filled in", and SaveRecord turns this text into an empty one.
    BirthdayText = WorkDateText = QStringLiteral("1900-01-01");
    if (!load())
        return false;
    if (Mode == QLatin1Char('R'))
        lock();
    // Only mode 'M' sends 1 to the server; the others keep the 0 set above.
    if (Mode == QLatin1Char('M'))
        ModifyFlag = 1;
    return true;
}

// Reads the record at ID and fills the form as far as the mode asks: all of it for a change, a
// view or a copy, and at most a proposed code for a plain add. It returns false before touching
// the form when there is no record.
bool TfrmBasicInfoPerson::load()
{
    if (!LoadBasicInfoData(QLatin1Char('E'), ID, BasicDataSetOne, QString()) || BasicDataSetOne->IsEmpty())
        return false;
    BasicDataSetOne->First();
    TClientDataSet* d = BasicDataSetOne;
    const bool adding = Mode == QLatin1Char('A');
    QString code = FieldText(d, "CodeName");
    // An add does not reuse the code of the record it starts from; the form proposes what
    // IncTrailingNumber puts into next.
    if (adding) {
        QString next;
        IncTrailingNumber(code, next);
        code = next;
    }
    // With option 166 even a plain add gets the proposed code; without it the code of a plain add
    // stays empty. The other cases set the code again below.
    if (GetSysConfig(166) || (adding && CopyFlag == 1))
        EditCode->setText(code);
    // Skipped only for an add with CopyFlag 0, which keeps the blank form.
    if (!adding || CopyFlag != 0) {
        EditCode->setText(code);
        EditFull->setText(FieldText(d, "LongName"));
        // A copy starts without a pinyin code and gets one when its name edit is finished.
        if (!adding)
            EditBopomofo->setText(FieldText(d, "Bopomofo"));
        DarpLink->Set(FieldText(d, "BranchID"), FieldText(d, "BranchNAME"));
        CompanyLink->Set(FieldText(d, "CompanyID"), FieldText(d, "CompanyNAME"));
        ClientLink->Set(FieldText(d, "ClientID"), FieldText(d, "ClientNAME"));
        EditTelephone->setText(FieldText(d, "Telephone"));
        editMovePhone->setText(FieldText(d, "MovePhone"));
        edtQQNumber->setText(FieldText(d, "QQNumber"));
        editEMail->setText(FieldText(d, "EMail"));
        EditAddr->setText(FieldText(d, "ADDRESS"));
        EditMemo->setPlainText(FieldText(d, "Memo"));
        cbxSex->setCurrentText(FieldText(d, "Sex"));
        cbxLearning->setCurrentText(FieldText(d, "Learning"));
        edtBasicWage->setText(FieldText(d, "BasicWage"));
        edtWageAccount->setText(FieldText(d, "WageAccount"));
        edtSaleBounty->setText(FieldText(d, "SaleBounty"));
        // Keeps the index inside the eight entries: 9 becomes 7 and -1 becomes 0. Text that is no
        // number reads as 0, the blank entry.
        cbxRetailPriceMode->setCurrentIndex(std::clamp(FieldText(d, "RetailPriceMode").toInt(), 0, 7));
        cbxSalePriceMode->setCurrentIndex(std::clamp(FieldText(d, "SalePriceMode").toInt(), 0, 7));
        edtIdentityNumber->setText(FieldText(d, "IdentityNumber"));
        edtPQualifyType->setText(FieldText(d, "PQualifyType"));
        edtPQualifyNum->setText(FieldText(d, "PQualifyNum"));
        edtPQualifyDate->setText(FieldText(d, "PQualifyDate"));
        edtPQualifyIssue->setText(FieldText(d, "PQualifyIssue"));
        edtPQualifyAttach->setText(FieldText(d, "PQualifyAttach"));
        edtPAppraisalCorp->setText(FieldText(d, "PAppraisalCorp"));
        edtFingerMark->setText(FieldText(d, "FingerMark"));
        cbxAbdicate->setChecked(FieldText(d, "Abdicate").toInt() != 0);
        cbxIsManagerMan->setChecked(FieldText(d, "IsManagerMan").toInt() != 0);
        cbxIsJobPermit->setChecked(FieldText(d, "IsJobPermit").toInt() != 0);
        cbxIsImpleDoctor->setChecked(FieldText(d, "IsImpleDoctor").toInt() != 0);
        TField* img = d->FindField(QStringLiteral("UserImage"));
        // A missing image field counts as no photo.
        Image1->SetPicture(img ? img->Value().toByteArray() : QByteArray());
        BirthdayText = FieldText(d, "BIRTHDAY");
        WorkDateText = FieldText(d, "WorkDate");
    }
    // The pickers follow the texts here and not the other way round; the flag stops their slots
    // from writing back during these two calls.
    m_loadingDates = true;
    EditBDay->setDate(pickerDate(BirthdayText));
    dateWork->setDate(pickerDate(WorkDateText));
    m_loadingDates = false;
    return true;
}

// Turns the form into a view. The edits become read-only and are not disabled, so their text can
// still be selected and copied. The save button is among the disabled widgets.
void TfrmBasicInfoPerson::lock()
{
    for (QLineEdit* e : {EditFull, EditCode, EditCompany, EditClient, EditDarp, EditTelephone, EditAddr, edtIdentityNumber, edtPQualifyType,
                         edtPQualifyNum, edtPQualifyDate, edtPQualifyIssue, edtPQualifyAttach, edtPAppraisalCorp, editMovePhone, editEMail,
                         edtQQNumber, EditBopomofo, edtBasicWage, edtWageAccount, edtSaleBounty, edtFingerMark})
        e->setReadOnly(true);
    EditMemo->setReadOnly(true);
    // The element type is written out because the list mixes widget classes, and the compiler
    // could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{EditBDay, dateWork, cbxSex, cbxLearning, Ok_Button, cbxRetailPriceMode,
                                                      cbxSalePriceMode, cbxAbdicate, cbxIsManagerMan})
        w->setEnabled(false);
    Image1->ReadOnly = true;
}

// The checks stop at the first failure, put the focus on the field at fault and send nothing.
// After a successful call NewID is set and the list is informed; the caller closes the dialog only
// on true.
bool TfrmBasicInfoPerson::SaveRecord()
{
    // Compared without surrounding spaces, so " 管理员 " is refused as well.
    if (EditFull->text().trimmed() == QStringLiteral("管理员")) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("全名不能为管理员!"), QStringLiteral("myok"));
        EditFull->setFocus();
        return false;
    }
    if (IsBlank(EditFull->text())) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("全名不能为空!"), QStringLiteral("myok"));
        EditFull->setFocus();
        return false;
    }
    // A rate over 100 is refused here too, not only on leaving its edit.
    if (personedit::BountyTooLarge(edtSaleBounty->text())) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("销售提成比率不能大于100，请重新录入！"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        edtSaleBounty->setFocus();
        return false;
    }
    // The text for "no date" is sent as an empty string. It can still be here when Prepare set it
    // and nobody picked a date.
    if (BirthdayText == QLatin1String("1900-01-01"))
        BirthdayText.clear();
    if (WorkDateText == QLatin1String("1900-01-01"))
        WorkDateText.clear();
    const QByteArray photo = Image1->Picture();
    // Starts as a failure, so a result that is never written does not count as stored.
    int result = -1;
    QVariant newId;
    // Without a data module nothing is called and called is false. The arguments go by position,
    // so their order must match what SavePerson expects. Mode 'A' sends the id of the parent,
    // every other mode ID itself. An empty photo is sent as a null value and not as an empty byte
    // array.
    const bool called = DataModule1
        && DataModule1->TryCall(disp::SavePerson, GetOperatorID(), GetCompanyID(), EditionCode, ModifyFlag,
                                Mode == QLatin1Char('A') ? ParentID : ID, QStringLiteral("AAAAADG"), EditFull->text(), EditCode->text(),
                                cbxSex->currentText(), cbxLearning->currentText(), CompanyLink->ID, ClientLink->ID, DarpLink->ID,
                                BirthdayText, WorkDateText, EditTelephone->text(), editMovePhone->text(), edtQQNumber->text(),
                                editEMail->text(), EditAddr->text(), EditMemo->toPlainText(), EditBopomofo->text(),
                                photo.isEmpty() ? QVariant() : QVariant(photo), edtBasicWage->text(), edtWageAccount->text(),
                                cbxAbdicate->isChecked(), edtSaleBounty->text(), cbxRetailPriceMode->currentIndex(),
                                cbxSalePriceMode->currentIndex(), edtIdentityNumber->text(), edtPQualifyType->text(), edtPQualifyNum->text(),
                                edtPQualifyDate->text(), edtPQualifyIssue->text(), edtPQualifyAttach->text(), edtPAppraisalCorp->text(),
                                edtFingerMark->text(), cbxIsManagerMan->isChecked(), cbxIsJobPermit->isChecked(),
                                cbxIsImpleDoctor->isChecked(), IndexID, Var(newId), Var(result));
    NewID = newId.toString();
    // Judges the call and the result code together and gets the text function for the codes of
    // this form. When nothing was stored, NewID is emptied again so that no id is left over.
    if (!SaveWasStored(called, result, personedit::SaveResultText)) {
        NewID.clear();
        return false;
    }
    // Runs after NewID is set, because RowValue hands it on for the link cells. The function reads
    // the widgets of this form and may not be kept beyond its life.
    if (OnSaved)
        OnSaved(Mode, [this](int Part, int Col, QString& Text) { return RowValue(Part, Col, Text); });
    return true;
}

// Answers one cell of the list row from the current input, so the list can be updated without
// reading the record again. Part 1 is the link grid. For a column without a value, such as 3 or
// 17, it returns false and leaves Text alone.
bool TfrmBasicInfoPerson::RowValue(int Part, int Col, QString& Text) const
{
    if (Part == 1)
        return basicinfo::LinkRowValue(Col, NewID, ParentID, Text);
    switch (Col) {
    case 1: Text = EditCode->text(); return true;
    case 2: Text = EditFull->text(); return true;
    case 4: Text = EditCompany->text(); return true;
    case 5: Text = EditClient->text(); return true;
    case 6: Text = EditDarp->text(); return true;
    case 7: Text = cbxSex->currentText(); return true;
    case 8: Text = cbxLearning->currentText(); return true;
    case 9: Text = pickerText(EditBDay); return true;
    case 10: Text = pickerText(dateWork); return true;
    case 11: Text = EditTelephone->text(); return true;
    case 12: Text = editMovePhone->text(); return true;
    case 13: Text = editEMail->text(); return true;
    case 14: Text = EditAddr->text(); return true;
    case 15: Text = EditMemo->toPlainText(); return true;
    case 16: Text = cbxAbdicate->isChecked() ? QStringLiteral("离职") : QStringLiteral("在职"); return true;
    }
    return false;
}

// Escape in an ordinary edit, memo or combo goes to EscapeInEditor, and the base class does not
// see the key. Everything else takes the usual way.
void TfrmBasicInfoPerson::keyPressEvent(QKeyEvent* e)
{
    QWidget* w = focusWidget();
    // Leaves out the two price combos and the date pickers. The parent is tested too because a
    // date picker contains a line edit of its own, which would otherwise pass as an ordinary one.
    const bool shared = w && w != cbxRetailPriceMode && w != cbxSalePriceMode && !qobject_cast<QDateEdit*>(w)
        && !qobject_cast<QDateEdit*>(w->parentWidget())
        && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w));
    if (e->key() == Qt::Key_Escape && shared) {
        e->accept();
        EscapeInEditor(this, Mode, Ok_Button);
        return;
    }
    TfrmBaseEditForm::keyPressEvent(e);
}

// Opens the editor for one request and returns true only after a save. When Prepare fails no
// window appears and Call.NewID is not touched.
bool ShowBasicInfoPerson(TBasicEditorCall& Call)
{
    TfrmBasicInfoPerson f;
    if (!f.Prepare(Call))
        return false;
    // Modal before it is shown: shown first without it, the editor opened over a picker would be
    // blocked by the picker and take no input.
    f.setModal(true);
    f.show();
    f.EditFull->setFocus();
    f.exec();
    // Saved becomes true only after SaveRecord succeeded, so a cancelled dialog hands back an
    // empty id.
    Call.NewID = f.Saved ? f.NewID : QString();
    return f.Saved;
}
