/*
 * Runs the dialogs that enter, copy, change or show a store, a carrier or a branch company. Each
 * entry function builds its form, lets Prepare fill it from the given record, shows it and hands
 * the new id back in the call. The forms differ in the fields they register through AddField, in a
 * few extra controls and in CallSave, which sends the values through the data module. Loading,
 * locking and saving find the edit boxes by record field name in the registered table, so a
 * constructor has to register every field that its CallSave reads.
 */
#include "uBasicInfoRecordEditors.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoRules.h"
#include "uBasicInfoSimpleEdit.h"
#include "uCodeString.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPinyin.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace recordedit {

// Kinds without a reserved name give an empty text, which switches the comparison in SaveRecord
// off.
QString ReservedName(QChar Kind)
{
    switch (Kind.unicode()) {
    case 'K': return QStringLiteral("全部仓库");
    case 'F': return QStringLiteral("运输单位");
    case 'G': return QStringLiteral("总公司");
    }
    return {};
}

// Codes -2 and -5 are answered here because the shared texts speak of stock quantities and ware
// barcodes. For example, 'F' with -2 speaks of payables, 'K' with -2 of wares in stock, and 'K'
// with -5 gives an empty text, so SaveRecord shows no message.
QString SaveResultText(QChar Kind, int Code)
{
    const bool carrier = Kind == QLatin1Char('F');
    if (Code == -2)
        return carrier ? QStringLiteral("此记录还有应付款或草稿中有数据,不能再分类！")
                       : QStringLiteral("此记录还有库存商品或草稿中有数据,不能再分类！");
    if (Code == -5)
        return carrier ? QStringLiteral("已经完成开账，不能修改应收应付！") : QString();
    return basicinfo::SaveResultText(Code);
}

// With ID "0000100002" and ParentID "00001", mode 'A' sends "00001", so the new record lands
// beside the given one. The other modes send "0000100002" itself.
QString SaveTarget(QChar Mode, const QString& ID, const QString& ParentID)
{
    return Mode == QLatin1Char('A') ? ParentID : ID;
}

} // namespace recordedit

namespace {

// An id is a chain of five-character groups, one for each level, so dropping the last group gives
// the parent: "0000100002" becomes "00001". A first-level id has nothing left to drop and belongs
// to the root "00000".
QString parentOf(const QString& id)
{
    return id.size() <= 5 ? QStringLiteral("00000") : id.left(id.size() - 5);
}

// A missing data set or field reads as empty text, so a form can ask for a field that the loaded
// record lacks; converted to a number it then counts as 0.
QString fieldText(TClientDataSet* ds, const QString& name)
{
    TField* f = ds ? ds->FindField(name) : nullptr;
    return f ? f->AsString() : QString();
}

} // namespace

// Builds the frame only: the empty field box, the buttons and the data set. The derived
// constructors add their fields afterwards, which is why the form layout must already be installed
// on FieldsBox here.
TfrmBasicInfoFieldsEdit::TfrmBasicInfoFieldsEdit(QChar AKind, QWidget* Parent) : TfrmBaseEditForm(Parent), Kind(AKind)
{
    auto* root = new QVBoxLayout(this);
    FieldsBox = new QGroupBox(this);
    new QFormLayout(FieldsBox);
    root->addWidget(FieldsBox, 1);
    AddEditorButtons(this, root, QStringLiteral("保存(&S)"), Ok_Button, Cancel_Button);
    BasicDataSetOne = new TClientDataSet(this, QStringLiteral("BasicDataSetOne"));
    BasicDataSetOne->ProviderName = QStringLiteral("BasicProvider");
    // A refused save leaves the dialog open with the typed values. Saved is set before accept so
    // that runEditor can tell a stored record from a cancelled dialog.
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (SaveRecord()) {
            Saved = true;
            accept();
        }
    });
}

// Registers the box under its record field, which Prepare uses to load it and Edit to find it.
// Four field names also give the box a role in the shared logic; they are compared with exact case
// here, while Edit ignores case.
QLineEdit* TfrmBasicInfoFieldsEdit::AddField(const char* Name, const QString& Label, const char* Field, int Limit)
{
    auto* e = new QLineEdit(FieldsBox);
    e->setObjectName(QString::fromLatin1(Name));
    // A limit of 0 keeps the default maximum length of QLineEdit.
    if (Limit > 0)
        e->setMaxLength(Limit);
    static_cast<QFormLayout*>(FieldsBox->layout())->addRow(Label, e);
    const QString field = QString::fromLatin1(Field);
    m_fields.push_back({field, e});
    if (field == QLatin1String("LongName")) {
        FullEdit = e;
        // textEdited fires for typing but not for setText, so filling the form in Prepare does not
        // count as a change.
        connect(e, &QLineEdit::textEdited, this, [this] { m_changed = true; });
        // The flag governs the pinyin code as well as the short name. The lambda reads PinyinEdit
        // and ShortEdit when it runs, so those fields may be registered after the full name or be
        // absent.
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!AlwaysDeriveShortName && !m_changed)
                return;
            if (PinyinEdit)
                PinyinEdit->setText(GetPinYinCode(FullEdit->text()));
            // The short name is the first four characters of the full name; a shorter name is
            // taken whole.
            if (ShortEdit)
                ShortEdit->setText(FullEdit->text().left(4));
            m_changed = false;
        });
    } else if (field == QLatin1String("CodeName")) {
        CodeEdit = e;
    } else if (field == QLatin1String("ShortName")) {
        ShortEdit = e;
    } else if (field == QLatin1String("Bopomofo")) {
        PinyinEdit = e;
    }
    return e;
}

// Gives null for a name that was not registered. The CallSave methods use the result directly, so
// their names must match the AddField calls.
QLineEdit* TfrmBasicInfoFieldsEdit::Edit(const QString& Field) const
{
    for (const TField_& f : m_fields)
        if (f.Field.compare(Field, Qt::CaseInsensitive) == 0)
            return f.Edit;
    return nullptr;
}

// Sets the state that SaveRecord later relies on, then fills the boxes as the mode asks. On false
// the form must not be shown, and runEditor drops it.
bool TfrmBasicInfoFieldsEdit::Prepare(TBasicEditorCall& Call)
{
    Mode = Call.Mode;
    CopyFlag = Call.CopyFlag;
    IndexID = Call.ListPos;
    ID = Call.RecordID;
    ParentID = parentOf(ID);
    Refresh = Call.Refresh;
    // Only mode 'M' changes an existing record; the other modes send 0.
    SaveMode = Mode == QLatin1Char('M') ? 1 : 0;
    // Mode 'F' opens an empty form and must leave before the load, since it needs no existing
    // record.
    if (Mode == QLatin1Char('F'))
        return true;
    // The given record must load even for a blank new one, so an id that finds nothing keeps the
    // dialog from opening in mode 'A' too.
    if (!LoadBasicInfoData(Kind, ID, BasicDataSetOne, QString()) || BasicDataSetOne->IsEmpty())
        return false;
    if (Mode == QLatin1Char('A') && CopyFlag == 0)
        return true;   // a fresh record beside the given one
    for (const TField_& f : m_fields) {
        QString v = fieldText(BasicDataSetOne, f.Field);
        // A copy may not keep the code of its source, so its trailing number is raised. next
        // starts as the old code and therefore holds a usable text if the helper leaves it alone.
        if (f.Edit == CodeEdit && Mode == QLatin1Char('A')) {
            QString next = v;
            IncTrailingNumber(v, next);
            v = next;
        }
        // In a copy these texts are dropped because they follow from a full name that will
        // probably change. SaveRecord refills a blank short name; a form with CopyShortName set
        // keeps the copied one.
        if ((f.Edit == PinyinEdit && Mode == QLatin1Char('A')) || (f.Edit == ShortEdit && Mode == QLatin1Char('A') && !CopyShortName))
            v.clear();
        f.Edit->setText(v);
    }
    FillExtra(BasicDataSetOne);
    // Read-only boxes still let the text be selected and copied. Controls outside the field table
    // are left to LockExtra, and the disabled button closes the way to SaveRecord.
    if (Mode == QLatin1Char('R')) {
        for (const TField_& f : m_fields)
            f.Edit->setReadOnly(true);
        LockExtra();
        Ok_Button->setEnabled(false);
    }
    return true;
}

QString TfrmBasicInfoFieldsEdit::RefusalText(int Code) const
{
    return recordedit::SaveResultText(Kind, Code);
}

// Checks run from the form's own to the common ones, and nothing is sent until all pass. False
// means that nothing was stored and the dialog should stay open.
bool TfrmBasicInfoFieldsEdit::SaveRecord()
{
    if (!CheckBeforeSave())
        return false;
    const QString reserved = recordedit::ReservedName(Kind);
    // The name is trimmed before comparing, so blanks around the reserved name do not get it
    // through.
    if (!reserved.isEmpty() && FullEdit->text().trimmed() == reserved) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("全名不能为") + reserved + QLatin1Char('!'), QStringLiteral("myok"));
        FullEdit->setFocus();
        return false;
    }
    // A short name made of spaces counts as missing and is taken from the full name, so "城东配送中心"
    // gives "城东配送".
    if (ShortEdit && RemoveSpaces(ShortEdit->text()).isEmpty())
        ShortEdit->setText(FullEdit->text().left(4));
    if (FullEdit->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("警告！"), Kind == QLatin1Char('F') ? QStringLiteral("全名不能为空！") : QStringLiteral("全名不能为空!"),
                QStringLiteral("myok"));
        FullEdit->setFocus();
        return false;
    }
    // Starting at -1, and returning to it when the call fails, makes an unsent save look like a
    // database failure, so one branch below handles both.
    int result = -1;
    QString newId;
    if (!DataModule1 || !CallSave(result, newId))
        result = -1;
    // Negative codes are refusals; zero and above count as stored.
    if (result < 0) {
        const QString text = RefusalText(result);
        if (!text.isEmpty())
            ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
        return false;
    }
    // NewID must be set before Refresh, because the row callback hands it out through
    // LinkRowValue. The callback also reads the live edit boxes, so it is valid only while this
    // form exists.
    NewID = newId;
    if (Refresh)
        Refresh(Mode, [this](int Part, int Col, QString& Text) { return RowValue(Part, Col, Text); });
    return true;
}

// Part 1 asks for the id and level values of the row, other parts for its visible cells. Columns
// 1, 2 and 4 are code, full name and short name as columnsOf orders them; column 3 is the status,
// for which the form has no value, so it answers false.
bool TfrmBasicInfoFieldsEdit::RowValue(int Part, int Col, QString& Text) const
{
    if (Part == 1)
        return basicinfo::LinkRowValue(Col, NewID, ParentID, Text);
    switch (Col) {
    case 1: Text = CodeEdit ? CodeEdit->text() : QString(); return true;
    case 2: Text = FullEdit->text(); return true;
    case 4:
        if (!ShortEdit)
            return false;
        Text = ShortEdit->text();
        return true;
    }
    return false;
}

// ---- stores

TfrmBasicInfoStock::TfrmBasicInfoStock(QWidget* Parent) : TfrmBasicInfoFieldsEdit(QLatin1Char('K'), Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoStock"));
    setWindowTitle(QStringLiteral("基本信息--仓库录入框"));
    AddField("EditFull", QStringLiteral("仓库全名"), "LongName", 66);
    AddField("EditCode", QStringLiteral("仓库编号"), "CodeName", 26);
    AddField("EditName", QStringLiteral("仓库简称"), "ShortName", 30);
    AddField("EditBopomofo", QStringLiteral("拼音编码"), "Bopomofo", 30);
    auto* form = static_cast<QFormLayout*>(FieldsBox->layout());
    cbxUnitType = new QComboBox(FieldsBox);
    cbxUnitType->setObjectName(QStringLiteral("cbxUnitType"));
    // The item order carries meaning: index 0 is stored as StockType 1 and index 1 as 2.
    cbxUnitType->addItems({QStringLiteral("总部仓库"), QStringLiteral("门店仓库")});
    form->addRow(QStringLiteral("仓库类型"), cbxUnitType);
    cbxForRetail = new QCheckBox(QStringLiteral("零售可用"), FieldsBox);
    cbxForRetail->setObjectName(QStringLiteral("cbxForRetail"));
    form->addRow(QString(), cbxForRetail);
    AddField("edtLicenceNumber", QStringLiteral("许可证号"), "LicenceNumber", 30);
    AddField("edtLocationArea", QStringLiteral("仓库位置"), "LocationArea", 30);
    AddField("EditMemo", QStringLiteral("备　　注"), "Memo", 256);
    resize(380, 380);
    FormCreate();
}

void TfrmBasicInfoStock::FillExtra(TClientDataSet* Record)
{
    // Turns StockType into an index and keeps it in range: 1 gives 0, 2 gives 1, and a missing
    // value gives -1, which is raised to 0.
    cbxUnitType->setCurrentIndex(std::clamp(fieldText(Record, QStringLiteral("StockType")).toInt() - 1, 0, 1));
    cbxForRetail->setChecked(fieldText(Record, QStringLiteral("ForRetail")).toInt() == 1);
}

void TfrmBasicInfoStock::LockExtra()
{
    cbxForRetail->setEnabled(false);
}

bool TfrmBasicInfoStock::CallSave(int& Result, QString& NewId)
{
    auto t = [this](const char* f) { return Edit(QLatin1String(f))->text(); };
    // The arguments are matched by position, so their order may not change. The store type goes
    // back as index plus 1, and NewId and Result are filled by the call.
    return DataModule1->TryCall(disp::SaveStock, GetOperatorID(), GetCompanyID(), EditionCode, SaveMode,
                                recordedit::SaveTarget(Mode, ID, ParentID), QStringLiteral("AAAAAEO"), t("LongName"), t("ShortName"),
                                t("CodeName"), cbxUnitType->currentIndex() + 1, t("LicenceNumber"), t("LocationArea"), t("Memo"),
                                t("Bopomofo"), cbxForRetail->isChecked() ? 1 : 0, IndexID, Var(NewId), Var(Result));
}

bool TfrmBasicInfoStock::RowValue(int Part, int Col, QString& Text) const
{
    // Adds the two columns that only the store list has, type and memo; the rest is answered by
    // the base.
    if (Part == 0 && Col == 5) {
        Text = cbxUnitType->currentText();
        return true;
    }
    if (Part == 0 && Col == 6) {
        Text = Edit(QStringLiteral("Memo"))->text();
        return true;
    }
    return TfrmBasicInfoFieldsEdit::RowValue(Part, Col, Text);
}

// ---- carriers

TfrmBasicInfoFreight::TfrmBasicInfoFreight(QWidget* Parent) : TfrmBasicInfoFieldsEdit(QLatin1Char('F'), Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoFreight"));
    setWindowTitle(QStringLiteral("基本信息--运输单位录入框"));
    // Together these protect a carrier's own short name: it is rederived only after the full name
    // was typed in, and a copied record keeps it.
    AlwaysDeriveShortName = false;
    CopyShortName = true;
    AddField("LongNameEdit", QStringLiteral("单位全名"), "LongName", 66);
    AddField("NameEdit", QStringLiteral("单位简名"), "ShortName", 38);
    AddField("CodeNameEdit", QStringLiteral("单位编号"), "CodeName", 26);
    AddField("TelEdit", QStringLiteral("单位电话"), "Telephone", 50);
    AddField("MovePhoneEdit", QStringLiteral("移动电话"), "MovePhone", 50);
    AddField("AddressEdit", QStringLiteral("单位地址"), "Address", 50);
    AddField("PostCodeEdit", QStringLiteral("单位邮编"), "PostalCode", 50);
    AddField("PersonEdit", QStringLiteral("联 系 人"), "Linkman", 50);
    AddField("BankEdit", QStringLiteral("开户行及账号"), "BankAcount", 100);
    AddField("edtEMail", QStringLiteral("电子邮件"), "EMail", 50);
    AddField("edtHttp", QStringLiteral("主　　页"), "HTTP", 50);
    AddField("FaxEdit", QStringLiteral("传 真 号"), "Faxes", 50);
    QLineEdit* area = AddField("AreaEdit", QStringLiteral("地　　区"), "AreaName", 0);
    auto* pick = area->addAction(QIcon(), QLineEdit::TrailingPosition);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QAction::triggered, this, [this, area] {
        // Making the box read-only does not disable its action, so a shown record must be
        // protected here.
        if (Mode == QLatin1Char('R'))
            return;
        TBaseArray picked;
        if (SelectBasic(QLatin1Char('Z'), QLatin1Char('0'), area->text(), QStringLiteral("00000"), QString(), 0, 1, picked) && !picked.empty()) {
            // Id and name are set together, since the box shows the name while CallSave sends only
            // AreaID.
            AreaID = picked.front().SelfID;
            area->setText(picked.front().LongName);
        }
    });
    // Emptying the box must also drop the id, or the record would be saved with the area that was
    // just removed.
    connect(area, &QLineEdit::editingFinished, this, [this, area] {
        if (area->text().trimmed().isEmpty())
            AreaID.clear();
    });
    AddField("EditBopomofo", QStringLiteral("拼音编码"), "Bopomofo", 30);
    AddField("CommentMemo", QStringLiteral("备　　注"), "Memo", 256);
    resize(420, 520);
    FormCreate();
}

void TfrmBasicInfoFreight::FillExtra(TClientDataSet* Record)
{
    AreaID = fieldText(Record, QStringLiteral("AreaID"));
}

bool TfrmBasicInfoFreight::CallSave(int& Result, QString& NewId)
{
    auto t = [this](const char* f) { return Edit(QLatin1String(f))->text(); };
    return DataModule1->TryCall(disp::SaveCarrier, GetOperatorID(), GetCompanyID(), SaveMode, recordedit::SaveTarget(Mode, ID, ParentID),
                                QStringLiteral("AAAAACL"), t("LongName"), t("ShortName"), t("CodeName"), t("Telephone"), t("MovePhone"),
                                t("Address"), t("PostalCode"), t("Linkman"), t("BankAcount"), t("EMail"), t("HTTP"), AreaID, t("Faxes"),
                                t("Bopomofo"), t("Memo"), IndexID, Var(NewId), Var(Result));
}

// ---- branch companies

TfrmBasicInfoCompany::TfrmBasicInfoCompany(QWidget* Parent) : TfrmBasicInfoFieldsEdit(QLatin1Char('G'), Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoCompany"));
    setWindowTitle(QStringLiteral("基本信息－分公司录入框"));
    AddField("EditLongName", QStringLiteral("分公司全名"), "LongName", 0);
    AddField("EditCodeName", QStringLiteral("分公司编号"), "CodeName", 0);
    AddField("EditName", QStringLiteral("分公司简名"), "ShortName", 38);
    AddField("EditLinkMan", QStringLiteral("联 系 人"), "Linkman", 0);
    AddField("EditPhone", QStringLiteral("联系电话 "), "Telephone", 0);
    AddField("EditMovePhone", QStringLiteral("移动电话"), "MovePhone", 0);
    AddField("EditPostCode", QStringLiteral("邮    编 "), "PostalCode", 0);
    AddField("EditEmail", QStringLiteral("邮    箱 "), "EMail", 0);
    AddField("EditHttp", QStringLiteral("主    页 "), "HTTP", 0);
    AddField("EditAddress", QStringLiteral("分公司地址 "), "Address", 0);
    AddField("EditFax", QStringLiteral("传    真 "), "Faxes", 0);
    AddField("EditTax", QStringLiteral("税　　号"), "TAXNUMBER", 50);
    AddField("BankEdit", QStringLiteral("开户行及账号"), "BankAcount", 50);
    AddField("EditBopomofo", QStringLiteral("拼音编码"), "Bopomofo", 30);
    AddField("EditMemo", QStringLiteral("备    注 "), "Memo", 256);
    resize(420, 540);
    FormCreate();
}

bool TfrmBasicInfoCompany::CallSave(int& Result, QString& NewId)
{
    auto t = [this](const char* f) { return Edit(QLatin1String(f))->text(); };
    return DataModule1->TryCall(disp::SaveBranchCompany, GetOperatorID(), GetCompanyID(), SaveMode,
                                Mode == QLatin1Char('F') ? QStringLiteral("00000") : recordedit::SaveTarget(Mode, ID, ParentID),
                                QStringLiteral("AAAAACD"), t("LongName"), t("ShortName"), t("CodeName"), t("Linkman"), t("Telephone"),
                                t("MovePhone"), t("PostalCode"), t("EMail"), t("Faxes"), t("TAXNUMBER"), QString(), t("BankAcount"),
                                t("HTTP"), t("Address"), t("Memo"), t("Bopomofo"), IndexID, Var(NewId), Var(Result));
}

namespace {

// The form lives on the stack, so the new id is copied into the call before it is destroyed. A
// cancelled dialog clears Call.NewID, while a failed Prepare leaves it untouched.
template<class Form>
bool runEditor(TBasicEditorCall& Call)
{
    Form f;
    if (!f.Prepare(Call))
        return false;
    f.exec();
    Call.NewID = f.Saved ? f.NewID : QString();
    return f.Saved;
}

} // namespace

bool EditBasicStock(TBasicEditorCall& Call) { return runEditor<TfrmBasicInfoStock>(Call); }
bool EditBasicCarrier(TBasicEditorCall& Call) { return runEditor<TfrmBasicInfoFreight>(Call); }
bool EditBranchCompany(TBasicEditorCall& Call) { return runEditor<TfrmBasicInfoCompany>(Call); }
