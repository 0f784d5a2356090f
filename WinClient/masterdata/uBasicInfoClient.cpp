/*
 * Edits one trading partner in a modal dialog with contact data, opening balances, credit terms
 * and links to other records. ShowBasicInfoClient runs Prepare, which takes over the call and lets
 * load() fill the widgets; SaveRecord checks and sends them, then the OnSaved callback collects
 * the new list row through RowValue. Mode decides between adding (A), entering without a loaded
 * record (F), changing (M) and viewing (R). Linked fields keep an id in a TLinkEdit beside the
 * visible name, and it is the id that is saved. Partner types have stored codes that differ from
 * their list positions, and the clientedit functions convert them.
 */
#include "uBasicInfoClient.h"
#include "uFieldText.h"
#include "uExEdit.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicBusinessLicense.h"
#include "uBasicInfoRules.h"
#include "uBasicInfoSimpleEdit.h"
#include "uCodeString.h"
#include "uDataModule.h"
#include "uEditorLinks.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPinyin.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <QVBoxLayout>

namespace clientedit {

// The list has no entry for stored type 3, so codes from 3 up move down by one: 2 and 3 both give
// item 2, 4 gives 3 and 5 gives 4. Negative codes give 0. There is no upper limit here; load()
// clamps the result to 4.
int TypeItemOfStored(int Stored) { return Stored >= 3 ? Stored - 1 : std::max(0, Stored); }
// Items 3 and 4 become 4 and 5, so a stored 3 can never come out of this. SaveRecord keeps such a
// type by holding on to LoadedType.
int StoredOfTypeItem(int Item) { return Item >= 3 ? Item + 1 : Item; }
// Differs from TypeItemOfStored at 3, which stays 3 here. 4 also gives 3, 5 gives 4, and values
// outside the list stop at 0 or 4.
int TypeItemOfEntry(int ClientType) { return std::clamp(ClientType > 3 ? ClientType - 1 : ClientType, 0, 4); }

// Returns the first broken rule as text, or an empty string when the balances are acceptable.
// Receivable is weighed against payable and prepayment against prepayment, so 100 receivable with
// 50 prepaid to the partner passes, while 100 receivable with 50 payable does not.
QString OpeningBalanceError(double Receive, double Payable, double PreReceive, double PrePayable)
{
    if (Receive < 0 || Payable < 0)
        return QStringLiteral("[应收款]和[应付款]不能为负数！");
    // The small threshold lets a rounding remainder count as zero.
    if (Receive > 0.00001 && Payable > 0.00001)
        return QStringLiteral("[应收款]和[应付款]不能同时为非零值！");
    if (PreReceive < 0 || PrePayable < 0)
        return QStringLiteral("[预收款]和[预付款]不能为负数！");
    if (PreReceive > 0.00001 && PrePayable > 0.00001)
        return QStringLiteral("[预收款]和[预付款]不能同时为非零值！");
    return {};
}

// Handed to SaveWasStored as a function. Code -10 uses the text shared by the basic-information
// editors; a code not known here gives an empty string.
QString SaveResultText(int Code)
{
    switch (Code) {
    case -1: return QStringLiteral("数据库操作失败！");
    case -2: return QStringLiteral("此记录还有应付款或草稿中有数据,不能再分类！");
    case -3: return QStringLiteral("父亲ID号不存在！");
    case -4: return QStringLiteral("数据库中已经有相同的记录！");
    case -5: return QStringLiteral("已经完成开账，不能修改应收应付！");
    case -8: return QStringLiteral("此记录已经过账，不能再分类！");
    }
    return Code == -10 ? basicinfo::SaveResultText(Code) : QString();
}

} // namespace clientedit

namespace {

// Goes through a number, so each loaded amount is shown in the same rounded form.
QString amountText(TClientDataSet* ds, const char* name)
{
    return RoundToKindStr(3, StrToFloatDef0(FieldText(ds, name)));
}

// Five characters make one level: "0000100002" belongs to "00001", and an id of one level or less
// belongs to the root "00000".
QString parentOf(const QString& id) { return id.size() <= 5 ? QStringLiteral("00000") : id.left(id.size() - 5); }

} // namespace

TfrmBasicInfoClient::TfrmBasicInfoClient(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoClient"));
    setWindowTitle(QStringLiteral("基本信息--往来单位录入框"));
    auto* root = new QHBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    // The page is taller than a small screen: it scrolls inside the tab instead of pushing the
    // dialog's lower rows off the screen.
    auto* scroll = new QScrollArea(tabs);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    tabs->addTab(scroll, QStringLiteral("单位信息"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* g1 = new QGroupBox(page);
    auto* grid1 = new QGridLayout(g1);
    pageLayout->addWidget(g1);
    auto* g2 = new QGroupBox(page);
    auto* grid2 = new QGridLayout(g2);
    pageLayout->addWidget(g2);
    root->addWidget(tabs, 1);

    // r1 and c1 are the next free cell of the upper grid. A cell is a label and a field, two cells
    // make a row, and the second one uses grid columns 2 and 3.
    int r1 = 0, c1 = 0;
    auto place1 = [&](QLabel* label, QWidget* w, bool wide = false) {
        // A wide field needs a row of its own, so a half-filled row is left as it is. The field
        // then spans columns 1 to 3.
        if (wide && c1 != 0) {
            ++r1;
            c1 = 0;
        }
        grid1->addWidget(label, r1, c1 * 2);
        grid1->addWidget(w, r1, c1 * 2 + 1, 1, wide ? 3 : 1);
        // For a wide field the || stops before ++c1, so c1 stays 0 and the next field starts a new
        // row. For a normal one the row ends after its second cell.
        if (wide || ++c1 == 2) {
            ++r1;
            c1 = 0;
        }
    };
    auto edit1 = [&](const char* name, const QString& label, int limit, bool wide = false) {
        auto* e = new QLineEdit(g1);
        e->setObjectName(QString::fromLatin1(name));
        // A limit of 0 keeps Qt's default length. It is used for the linked fields, whose text is
        // the name of another record.
        if (limit > 0)
            e->setMaxLength(limit);
        place1(new QLabel(label, g1), e, wide);
        return e;
    };
    CodeNameEdit = edit1("CodeNameEdit", QStringLiteral("单位编号"), 26);
    EditBopomofo = edit1("EditBopomofo", QStringLiteral("拼音编码"), 30);
    LongNameEdit = edit1("LongNameEdit", QStringLiteral("单位全名"), 66, true);
    NameEdit = edit1("NameEdit", QStringLiteral("单位简名"), 38);
    cbxUnitType = new QComboBox(g1);
    cbxUnitType->setObjectName(QStringLiteral("cbxUnitType"));
    cbxUnitType->addItems({QStringLiteral("一般单位"), QStringLiteral("客　户"), QStringLiteral("供应商"), QStringLiteral("自营店"),
                           QStringLiteral("加盟店")});
    place1(new QLabel(QStringLiteral("单位类型"), g1), cbxUnitType);
    AddressEdit = edit1("AddressEdit", QStringLiteral("单位地址"), 50, true);
    TelEdit = edit1("TelEdit", QStringLiteral("单位电话"), 50);
    MovePhoneEdit = edit1("MovePhoneEdit", QStringLiteral("移动电话"), 50);
    FaxEdit = edit1("FaxEdit", QStringLiteral("传 真 号"), 50);
    PostCodeEdit = edit1("PostCodeEdit", QStringLiteral("单位邮编"), 50);
    PersonEdit = edit1("PersonEdit", QStringLiteral("联 系 人"), 50);
    edtQQNumber = edit1("edtQQNumber", QStringLiteral("联系人QQ"), 50);
    TaxEdit = edit1("TaxEdit", QStringLiteral("税　　号"), 50);
    edtIdentityNumber = edit1("edtIdentityNumber", QStringLiteral("身份证号"), 50);
    BankEdit = edit1("BankEdit", QStringLiteral("开户行及账号"), 100, true);
    edtEMail = edit1("edtEMail", QStringLiteral("电子邮件"), 50);
    edtHttp = edit1("edtHttp", QStringLiteral("主　　页"), 50);
    AreaEdit = edit1("AreaEdit", QStringLiteral("地　　区"), 0);
    edtServerArea = edit1("edtServerArea", QStringLiteral("服务区域"), 0);
    // Built by hand and not through edit1, because load() and Prepare show and hide the label
    // along with the field and need a pointer to it.
    StockEdit = new QLineEdit(g1);
    StockEdit->setObjectName(QStringLiteral("StockEdit"));
    StockLabel = new QLabel(QStringLiteral("对应仓库"), g1);
    place1(StockLabel, StockEdit);
    PositionEdit = new QLineEdit(g1);
    PositionEdit->setObjectName(QStringLiteral("PositionEdit"));
    PositionLabel = new QLabel(QStringLiteral("货    位"), g1);
    place1(PositionLabel, PositionEdit);
    EmployeeEdit = edit1("EmployeeEdit", QStringLiteral("业 务 员"), 0);
    // Carried through the save, not shown in this edition.
    edtFromCorpID = new QLineEdit(this);
    edtFromCorpID->setObjectName(QStringLiteral("edtFromCorpID"));
    edtFromCorpID->setVisible(false);
    edtSaleScope = new QLineEdit(this);
    edtSaleScope->setObjectName(QStringLiteral("edtSaleScope"));
    edtSaleScope->setVisible(false);
    // Hidden but still read by SaveRecord, which sends 1 for the checked state set here.
    cbxFirstCheck = new QCheckBox(QStringLiteral("首营企业"), this);
    cbxFirstCheck->setObjectName(QStringLiteral("cbxFirstCheck"));
    cbxFirstCheck->setChecked(true);
    cbxFirstCheck->setVisible(false);
    // EmployeeEdit leaves its row half filled, so the memo has to move to the next one or it would
    // overlap.
    if (c1 != 0)
        ++r1;
    CommentMemo = new QPlainTextEdit(g1);
    CommentMemo->setObjectName(QStringLiteral("CommentMemo"));
    CommentMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CommentMemo->setFixedHeight(48);
    grid1->addWidget(new QLabel(QStringLiteral("备　　注"), g1), r1, 0);
    grid1->addWidget(CommentMemo, r1, 1, 1, 3);

    // The lower grid has its own counters. Each cell takes three columns, for label, field and
    // unit, so the second cell starts at column 3.
    int r2 = 0, c2 = 0;
    // Every widget of the receivable and the payable side is collected here, so that a missing
    // right can hide label, field and unit together.
    QList<QWidget*> receivable, payable;
    auto amount = [&](const char* name, const QString& label, const QString& unit, bool shownOnly, QList<QWidget*>* side) {
        // Amounts and rates take decimals, the day counts whole numbers.
        const bool days = unit == QStringLiteral("天");
        QLineEdit* e = NewNumberEdit(g2, QString::fromLatin1(name), days ? 0 : vkSum, QStringLiteral("0"));
        e->setAlignment(Qt::AlignRight);
        e->setMaxLength(14);
        // The current balances are shown for information; SaveRecord does not send them.
        if (shownOnly) {
            e->setReadOnly(true);
            e->setEnabled(false);
            e->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFDD; }"));
        }
        auto* l = new QLabel(label, g2);
        auto* u = new QLabel(unit, g2);
        grid2->addWidget(l, r2, c2 * 3);
        grid2->addWidget(e, r2, c2 * 3 + 1);
        grid2->addWidget(u, r2, c2 * 3 + 2);
        if (side)
            *side << l << e << u;
        if (++c2 == 2) {
            ++r2;
            c2 = 0;
        }
        return e;
    };
    ArSumToEdit = amount("ArSumToEdit", QStringLiteral("期初应收账款"), QStringLiteral("元"), false, &receivable);
    ApSumToEdit = amount("ApSumToEdit", QStringLiteral("期初应付账款"), QStringLiteral("元"), false, &payable);
    PreArSumToEdit = amount("PreArSumToEdit", QStringLiteral("期初预收账款"), QStringLiteral("元"), false, &receivable);
    PreApSumToEdit = amount("PreApSumToEdit", QStringLiteral("期初预付账款"), QStringLiteral("元"), false, &payable);
    edtReceive = amount("edtReceive", QStringLiteral("应收账款"), QStringLiteral("元"), true, &receivable);
    edtPayable = amount("edtPayable", QStringLiteral("应付账款"), QStringLiteral("元"), true, &payable);
    edtPreReceive = amount("edtPreReceive", QStringLiteral("预收账款"), QStringLiteral("元"), true, &receivable);
    edtPrePayable = amount("edtPrePayable", QStringLiteral("预付账款"), QStringLiteral("元"), true, &payable);
    edt_skqx = amount("edt_skqx", QStringLiteral("收款期限"), QStringLiteral("天"), false, nullptr);
    // Replaces the limit of 14 that amount has just set; the same goes for the three fields after
    // it.
    edt_skqx->setMaxLength(5);
    Editcredit = amount("Editcredit", QStringLiteral("应收款上限"), QStringLiteral("元"), false, nullptr);
    Editcredit->setMaxLength(10);
    edtChangeDay = amount("edtChangeDay", QStringLiteral("换货期限"), QStringLiteral("天"), false, nullptr);
    edtChangeDay->setMaxLength(5);
    edtChangeRate = amount("edtChangeRate", QStringLiteral("换货比率"), QStringLiteral("％"), false, nullptr);
    edtChangeRate->setMaxLength(10);
    auto combo = [&](const char* name, const QString& label, const QStringList& items) {
        auto* c = new QComboBox(g2);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        c->setCurrentIndex(0);
        grid2->addWidget(new QLabel(label, g2), r2, c2 * 3);
        grid2->addWidget(c, r2, c2 * 3 + 1);
        if (++c2 == 2) {
            ++r2;
            c2 = 0;
        }
        return c;
    };
    // The position in the list is what gets stored: 0 is blank, 1 the retail price, 2 to 7 the
    // preset prices 1 to 6. Reordering or inserting entries would change the meaning of saved
    // records.
    QStringList prices{QString(), QStringLiteral("零 售 价")};
    for (int i = 1; i <= 6; ++i)
        prices << QStringLiteral("预设售价%1").arg(i);
    cbxUsePrice = combo("cbxUsePrice", QStringLiteral("适用价格"), prices);
    // Stored by position like the prices: 0 is blank, 1 to 4 are the preset rates.
    QStringList levies{QString()};
    for (int i = 1; i <= 4; ++i)
        levies << QStringLiteral("预设抽成率%1").arg(i);
    cbxLevyDeduct = combo("cbxLevyDeduct", QStringLiteral("商场抽成率"), levies);
    cbxBalanceMode = combo("cbxBalanceMode", QStringLiteral("结算方式"),
                           {QStringLiteral("单据上选择"), QStringLiteral("按单据结算"), QStringLiteral("按商品结算")});

    auto* side = new QVBoxLayout;
    Ok_Button = new QPushButton(QStringLiteral("保存(&S)"), this);
    Ok_Button->setObjectName(QStringLiteral("Ok_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("取消"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    bbBusiness = new QPushButton(QStringLiteral("营业执照"), this);
    bbBusiness->setObjectName(QStringLiteral("bbBusiness"));
    side->addWidget(Ok_Button);
    side->addWidget(Cancel_Button);
    side->addSpacing(16);
    side->addWidget(bbBusiness);
    side->addStretch(1);
    root->addLayout(side);

    BasicDataSetOne = new TClientDataSet(this, QStringLiteral("BasicDataSetOne"));
    BasicDataSetOne->ProviderName = QStringLiteral("BasicProvider");

    // The links are attached once their edits exist. SaveRecord reads the ids from them, so a
    // program that fills such a field has to set the link and not just the text.
    AreaLink = new TLinkEdit(AreaEdit, QLatin1Char('Z'), 1);
    ServiceLink = new TLinkEdit(edtServerArea, QLatin1Char('R'), 1);
    StockLink = new TLinkEdit(StockEdit, QLatin1Char('K'), 9, 1);
    PositionLink = new TLinkEdit(PositionEdit, QLatin1Char('O'), 272, 0, QLatin1Char('0'), false);
    EmployeeLink = new TLinkEdit(EmployeeEdit, QLatin1Char('E'), 272, 0, QLatin1Char('0'), false);
    // The two store kinds, items 3 and 4, look up another group of stocks than the other partner
    // types. Prepare and load() trigger this as well when they change the selection.
    connect(cbxUnitType, &QComboBox::currentIndexChanged, this, [this](int i) { StockLink->SubMode = i >= 3 ? 2 : 1; });

    // The position word is the account set's; two characters get "名称".
    QString pos = PosName.isEmpty() ? QStringLiteral("货位") : PosName;
    // Two Chinese characters take 4 bytes in a double-byte code page but 6 in UTF-8, so the second
    // test counts characters. "货位" becomes "货位名称" under both.
    if (pos.toLocal8Bit().size() == 4 || (pos.size() == 2 && pos.at(0).unicode() > 0x7F && pos.at(1).unicode() > 0x7F))
        pos += QStringLiteral("名称");
    PositionLabel->setText(pos);
    // The configured credit limit is the starting value. It stays for mode F and for a plain add,
    // while load() replaces it with the record's own limit in the other cases.
    QVariant credit;
    GetServerConfig(QStringLiteral("ClientReceivableUp"), QString(), credit);
    Editcredit->setText(credit.toString());
    // Hiding does not empty the fields: the opening balances are still loaded and sent back, so a
    // user without the right saves them unchanged.
    if (!CheckRight(470, 1, false))
        for (QWidget* w : receivable)
            w->setVisible(false);
    if (!CheckRight(471, 1, false))
        for (QWidget* w : payable)
            w->setVisible(false);
    // Disabled fields are sent as well, so the stored term and limit survive a save by a user who
    // may not change them.
    if (!CheckRight(595, 1, false)) {
        edt_skqx->setEnabled(false);
        Editcredit->setEnabled(false);
    }

    // setText does not emit textEdited, so loading a record leaves m_nameChanged false. The pinyin
    // code and the short name are rebuilt only after real typing in the full name.
    connect(LongNameEdit, &QLineEdit::textEdited, this, [this] { m_nameChanged = true; });
    connect(LongNameEdit, &QLineEdit::editingFinished, this, [this] {
        if (!m_nameChanged)
            return;
        EditBopomofo->setText(GetPinYinCode(LongNameEdit->text()));
        NameEdit->setText(LongNameEdit->text().left(4));
        m_nameChanged = false;
    });
    // A save that fails keeps the dialog open with the input intact. Saved is what
    // ShowBasicInfoClient reports to its caller.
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
    connect(bbBusiness, &QPushButton::clicked, this, [this] { bbBusinessClick(); });
    // All of the page where the screen has room for it; scrolling only where it has not.
    const int whole = page->sizeHint().height() + 2 * tabs->tabBar()->sizeHint().height() + 24;
    resize(720, std::min(whole, screen()->availableGeometry().height() - 40));
    FormCreate();
}

// Takes over the caller's request and must run before the dialog is shown. False means that the
// record could not be read and there is nothing to edit.
bool TfrmBasicInfoClient::Prepare(TBasicEditorCall& Call)
{
    Mode = Call.Mode;
    CopyFlag = Call.CopyFlag;
    IndexID = Call.ListPos;
    ID = Call.RecordID;
    ParentID = parentOf(ID);
    OnSaved = Call.Refresh;
    ClientType = Call.ClientType;
    // The type follows the list the user came from. A copy replaces it later, when load() selects
    // the type of the copied record.
    if (Mode == QLatin1Char('A') || Mode == QLatin1Char('F'))
        cbxUnitType->setCurrentIndex(clientedit::TypeItemOfEntry(ClientType));
    // The position field is shown only while PosMode is 0; its id is loaded and saved in either
    // case.
    const bool posShown = PosMode == 0;
    PositionLabel->setVisible(posShown);
    PositionEdit->setVisible(posShown);
    ModifyFlag = 0;
    // Mode F has no record to start from, so it ends before load().
    if (Mode == QLatin1Char('F'))
        return true;
    if (!IsBeforeOpening())
        for (QLineEdit* e : {ArSumToEdit, ApSumToEdit, PreArSumToEdit, PreApSumToEdit})
            e->setEnabled(false);
    if (!load())
        return false;
    // Locking comes after load(), when the fields already hold the record.
    if (Mode == QLatin1Char('R'))
        lock();
    // ModifyFlag 1 makes SaveRecord change the record; in the other modes it stays 0.
    if (Mode == QLatin1Char('M'))
        ModifyFlag = 1;
    return true;
}

// Reads the record named by ID into the widgets. For an add this is the selected partner, which
// serves as the model for the code and, for a copy, for most other fields.
bool TfrmBasicInfoClient::load()
{
    if (!LoadBasicInfoData(QLatin1Char('B'), ID, BasicDataSetOne, QString()) || BasicDataSetOne->IsEmpty())
        return false;
    BasicDataSetOne->First();
    TClientDataSet* d = BasicDataSetOne;
    const bool adding = Mode == QLatin1Char('A');
    QString code = FieldText(d, "CodeName");
    if (adding) {
        QString next;
        IncTrailingNumber(code, next);
        code = next;
    }
    // This matters for a plain add, which returns just below: it gets a proposed code only when
    // setting 166 is on. The paths that go on set the code again after the return.
    if (GetSysConfig(166) || (adding && CopyFlag == 1))
        CodeNameEdit->setText(code);
    // A plain add stops here, so LoadedType is not taken from the model record.
    if (adding && CopyFlag == 0)
        return true;
    CodeNameEdit->setText(code);
    LongNameEdit->setText(FieldText(d, "LongName"));
    // A copy gets no pinyin code, since its name is expected to change; typing a new name fills it
    // in.
    if (!adding)
        EditBopomofo->setText(FieldText(d, "Bopomofo"));
    AddressEdit->setText(FieldText(d, "Address"));
    TelEdit->setText(FieldText(d, "Telephone"));
    MovePhoneEdit->setText(FieldText(d, "MovePhone"));
    FaxEdit->setText(FieldText(d, "Faxes"));
    PostCodeEdit->setText(FieldText(d, "PostalCode"));
    PersonEdit->setText(FieldText(d, "Linkman"));
    TaxEdit->setText(FieldText(d, "TAXNUMBER"));
    BankEdit->setText(FieldText(d, "BankAcount"));
    edtQQNumber->setText(FieldText(d, "QQNumber"));
    edtEMail->setText(FieldText(d, "EMail"));
    edtHttp->setText(FieldText(d, "HTTP"));
    AreaLink->Set(FieldText(d, "AreaID"), FieldText(d, "AreaName"));
    StockLink->Set(FieldText(d, "StockID"), FieldText(d, "StockName"));
    CommentMemo->setPlainText(FieldText(d, "Memo"));
    edt_skqx->setText(QString::number(FieldText(d, "ReceiveTimeLimit").toInt()));
    Editcredit->setText(amountText(d, "ReceiveLimit"));
    // Both the stored code and its list position are kept, so that SaveRecord can tell whether the
    // user picked another type. A stored 3 gives item 2, a stored 5 gives item 4.
    LoadedType = FieldText(d, "isClient").toInt();
    LoadedTypeItem = std::clamp(clientedit::TypeItemOfStored(LoadedType), 0, 4);
    cbxUnitType->setCurrentIndex(LoadedTypeItem);
    // A stock belongs to the general type (item 0) and to the two store kinds (items 3 and 4); for
    // customers and suppliers the field is hidden.
    const bool store = LoadedTypeItem == 0 || LoadedTypeItem >= 3;
    StockLabel->setVisible(store);
    StockEdit->setVisible(store);
    edtChangeDay->setText(QString::number(FieldText(d, "ChangeDay").toInt()));
    edtChangeRate->setText(amountText(d, "ChangeRate"));
    // The upper bounds are the last positions of the lists built in the constructor: 7, 4 and 2. A
    // list that grows needs its bound raised here, or the new entries would load as the old last
    // one.
    cbxUsePrice->setCurrentIndex(std::clamp(FieldText(d, "ApplyPriceMode").toInt(), 0, 7));
    cbxLevyDeduct->setCurrentIndex(std::clamp(FieldText(d, "LevyDeductMode").toInt(), 0, 4));
    cbxBalanceMode->setCurrentIndex(std::clamp(FieldText(d, "SelBalanceMode").toInt(), 0, 2));
    edtReceive->setText(amountText(d, "ReceiveSumTo"));
    edtPayable->setText(amountText(d, "PayableSumTo"));
    edtPreReceive->setText(amountText(d, "PreReceiveSumTo"));
    edtPrePayable->setText(amountText(d, "PrePayableSumTo"));
    PositionLink->Set(FieldText(d, "PositionID"), FieldText(d, "PositionName"));
    EmployeeLink->Set(FieldText(d, "EmployeeID"), FieldText(d, "EmployeeName"));
    edtIdentityNumber->setText(FieldText(d, "IdentityNumber"));
    // A copy does not inherit the short name or the opening balances. SaveRecord later makes the
    // short name from the full one.
    if (adding) {
        for (QLineEdit* e : {NameEdit, ArSumToEdit, ApSumToEdit, PreArSumToEdit, PreApSumToEdit})
            e->clear();
    } else {
        NameEdit->setText(FieldText(d, "ShortName"));
        ArSumToEdit->setText(amountText(d, "InitReceiveSumTo"));
        ApSumToEdit->setText(amountText(d, "InitPayableSumTo"));
        PreArSumToEdit->setText(amountText(d, "InitPreReceiveSumTo"));
        PreApSumToEdit->setText(amountText(d, "InitPrePayableSumTo"));
    }
    // Here the id comes from the record and the name from a lookup. Without an id the lookup is
    // skipped and the field is emptied.
    QString service;
    ServiceLink->ID = FieldText(d, "ServiceID");
    if (!ServiceLink->ID.isEmpty())
        GetLongName(QStringLiteral("AAAAADR"), ServiceLink->ID, service);
    edtServerArea->setText(service);
    edtFromCorpID->setText(FieldText(d, "DrugAdminID"));
    // A second lock on the opening balances, besides the IsBeforeOpening test in Prepare: the
    // server setting closes them too when it is 1. The values stay visible and are still sent.
    QVariant iniover;
    GetServerConfig(QStringLiteral("Iniover"), QString(), iniover);
    if (iniover.toString().trimmed().toInt() == 1)
        for (QLineEdit* e : {ArSumToEdit, ApSumToEdit, PreArSumToEdit, PreApSumToEdit}) {
            e->setEnabled(false);
            e->setReadOnly(true);
        }
    return true;
}

// Used for viewing. Text fields become read-only and not disabled, so their content can still be
// selected and copied.
void TfrmBasicInfoClient::lock()
{
    for (QLineEdit* e : {LongNameEdit, NameEdit, CodeNameEdit, AddressEdit, TelEdit, MovePhoneEdit, FaxEdit, PostCodeEdit, PersonEdit,
                         TaxEdit, BankEdit, AreaEdit, StockEdit, edtServerArea, ArSumToEdit, ApSumToEdit, PreArSumToEdit,
                         PreApSumToEdit, edt_skqx, Editcredit, edtChangeDay, edtChangeRate, PositionEdit, EmployeeEdit, edtQQNumber,
                         edtEMail, edtHttp, edtIdentityNumber, EditBopomofo})
        e->setReadOnly(true);
    CommentMemo->setReadOnly(true);
    // Combo boxes have no read-only state and are disabled. bbBusiness is left out on purpose of
    // viewing: bbBusinessClick opens the licence read-only in mode R.
    for (QWidget* w : std::initializer_list<QWidget*>{Ok_Button, cbxUsePrice, cbxLevyDeduct, cbxBalanceMode, cbxUnitType})
        w->setEnabled(false);
}

void TfrmBasicInfoClient::bbBusinessClick()
{
    // Only in these two modes is ID the partner on the form. During an add it is the selected
    // model record, whose licence would be opened instead.
    if (Mode == QLatin1Char('M') || Mode == QLatin1Char('R')) {
        ShowBusinessLicense(ID, LicenseNo, LicenseValidDate, Mode == QLatin1Char('R'));
        return;
    }
    ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请先保存往来单位信息再录入营业执照！"), QStringLiteral("myok"));
}

// Checks, sends and reports one partner. Each check that fails returns false before the server is
// called, so the dialog stays open.
bool TfrmBasicInfoClient::SaveRecord()
{
    if (LongNameEdit->text().trimmed() == QStringLiteral("往来单位")) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("全名不能为往来单位!"), QStringLiteral("myok"));
        LongNameEdit->setFocus();
        return false;
    }
    // A blank short name becomes the first four characters of the full name. This runs before the
    // blank check, which is about the full name.
    if (RemoveSpaces(NameEdit->text()).isEmpty())
        NameEdit->setText(LongNameEdit->text().left(4));
    if (IsBlank(LongNameEdit->text())) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("全名不能为空！"), QStringLiteral("myok"));
        LongNameEdit->setFocus();
        return false;
    }
    // Read from the fields even when they are hidden or disabled, so the balance rules apply to
    // loaded values as well.
    const double ar = StrToFloatDef0(ArSumToEdit->text()), ap = StrToFloatDef0(ApSumToEdit->text()),
                 par = StrToFloatDef0(PreArSumToEdit->text()), pap = StrToFloatDef0(PreApSumToEdit->text());
    const QString balanceError = clientedit::OpeningBalanceError(ar, ap, par, pap);
    if (!balanceError.isEmpty()) {
        ShowMsg(QStringLiteral("错误"), balanceError, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    // A stored type the list cannot show exactly (3 reads as "供应商") is kept unless the user
    // picked another type.
    const int item = cbxUnitType->currentIndex();
    // With a stored 3 the list shows item 2. Left alone, 3 is sent again; after choosing item 3,
    // StoredOfTypeItem gives 4.
    const int type = LoadedType >= 0 && item == LoadedTypeItem ? LoadedType : clientedit::StoredOfTypeItem(item);
    int result = -1;
    QVariant newId;
    // The arguments are positional and have to match the server method. An add passes ParentID, so
    // the new partner lands beside the selected one; the other modes pass ID. Without DataModule1
    // the && stops, and called is false.
    const bool called = DataModule1
        && DataModule1->TryCall(disp::SaveClient, GetOperatorID(), GetCompanyID(), EditionCode, ModifyFlag,
                                Mode == QLatin1Char('A') ? ParentID : ID, QStringLiteral("AAAAABY"), LongNameEdit->text(), NameEdit->text(),
                                CodeNameEdit->text(), TelEdit->text(), MovePhoneEdit->text(), AddressEdit->text(), PostCodeEdit->text(),
                                PersonEdit->text(), TaxEdit->text(), BankEdit->text(), edtQQNumber->text(), edtEMail->text(),
                                edtHttp->text(), ar, ap, par, pap, CommentMemo->toPlainText(), EditBopomofo->text(), type, StockLink->ID,
                                AreaLink->ID, ServiceLink->ID, FaxEdit->text(), StrToFloatDef0(Editcredit->text()), IndexID,
                                StrToIntDef0(edt_skqx->text()), StrToIntDef0(edtChangeDay->text()), StrToFloatDef0(edtChangeRate->text()),
                                cbxUsePrice->currentIndex(), cbxLevyDeduct->currentIndex(), cbxBalanceMode->currentIndex(),
                                PositionLink->ID, EmployeeLink->ID, cbxFirstCheck->isChecked() ? 1 : 0, edtIdentityNumber->text(),
                                edtFromCorpID->text(), edtSaleScope->text(), Var(newId), Var(result));
    NewID = newId.toString();
    // Judges the call and the result code together. On failure NewID is emptied again, so no id of
    // a record that was not stored remains.
    if (!SaveWasStored(called, result, clientedit::SaveResultText)) {
        NewID.clear();
        return false;
    }
    // The callback pulls the row values from the widgets through RowValue, so it runs here, before
    // the form closes.
    if (OnSaved)
        OnSaved(Mode, [this](int Part, int Col, QString& Text) { return RowValue(Part, Col, Text); });
    return true;
}

// Answers the list's request for one cell of the saved row. The column numbers belong to the list;
// numbers without a case, such as 3 and 21, return false.
bool TfrmBasicInfoClient::RowValue(int Part, int Col, QString& Text) const
{
    if (Part == 1)
        return basicinfo::LinkRowValue(Col, NewID, ParentID, Text);
    switch (Col) {
    case 1: Text = CodeNameEdit->text(); return true;
    case 2: Text = LongNameEdit->text(); return true;
    case 4: Text = NameEdit->text(); return true;
    case 5: Text = cbxUnitType->currentText(); return true;
    case 6: Text = StockEdit->text(); return true;
    case 7: Text = AddressEdit->text(); return true;
    case 8: Text = TelEdit->text(); return true;
    case 9: Text = MovePhoneEdit->text(); return true;
    case 10: Text = FaxEdit->text(); return true;
    case 11: Text = PersonEdit->text(); return true;
    case 12: Text = PostCodeEdit->text(); return true;
    case 13: Text = TaxEdit->text(); return true;
    case 14: Text = BankEdit->text(); return true;
    case 15: Text = CommentMemo->toPlainText(); return true;
    case 16: Text = ArSumToEdit->text(); return true;
    case 17: Text = ApSumToEdit->text(); return true;
    case 18: Text = PreArSumToEdit->text(); return true;
    case 19: Text = PreApSumToEdit->text(); return true;
    case 20: Text = AreaEdit->text(); return true;
    case 22: Text = edtEMail->text(); return true;
    case 23: Text = edtQQNumber->text(); return true;
    case 24: Text = edtHttp->text(); return true;
    case 25: Text = Editcredit->text(); return true;
    case 26: Text = EmployeeEdit->text(); return true;
    }
    return false;
}

void TfrmBasicInfoClient::keyPressEvent(QKeyEvent* e)
{
    QWidget* w = focusWidget();
    // True for the combo boxes and for the edits in the same group box as LongNameEdit, apart from
    // the four named ones. The amount fields lie in the other group box and the memo is no
    // QLineEdit, so both keep the base handling.
    const bool shared = w && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) && w != EditBopomofo && w != PositionEdit
        && w != EmployeeEdit && w != edtIdentityNumber
        && !(qobject_cast<QLineEdit*>(w) && w->parentWidget() != LongNameEdit->parentWidget());
    if (e->key() == Qt::Key_Escape && shared) {
        // Accepted and not passed on, so the base class does not handle the same Escape a second
        // time.
        e->accept();
        EscapeInEditor(this, Mode, Ok_Button);
        return;
    }
    TfrmBaseEditForm::keyPressEvent(e);
}

bool ShowBasicInfoClient(TBasicEditorCall& Call)
{
    TfrmBasicInfoClient f;
    if (!f.Prepare(Call))
        return false;
    // Modal before it is shown: shown first without it, the editor opened over a picker would be
    // blocked by the picker and take no input.
    f.setModal(true);
    f.show();
    if (f.LongNameEdit->isEnabled())
        f.LongNameEdit->setFocus();
    f.exec();
    // An abandoned entry hands back an empty id, so the caller cannot pick up an old one.
    Call.NewID = f.Saved ? f.NewID : QString();
    return f.Saved;
}
