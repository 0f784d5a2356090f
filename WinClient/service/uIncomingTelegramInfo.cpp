/*
 * Lists stored telephone calls in a grid, edits the selected one in a side panel and reacts to
 * calls reported by the voice box. ShowIncomingTelegramInfo prepares the driver before it creates
 * the form; the constructor sets up Monitor and builds the panel, and the timer that drives
 * Monitor starts when the form is shown. Monitor reports back through three callbacks that open a
 * popup, close it, or reload the list after a call was stored. SelectRow copies a grid row and its
 * hidden link cells into RecordID, m_clientId and m_personId, the state that saving, deleting and
 * the client buttons work on. Saving and deleting go to the server first, and the grid is then
 * filled again through LoadData and FillGrid.
 */
#include "uIncomingTelegramInfo.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uVoiceBox.h"
#include "uEntryProcs.h"
#include "uServiceCalls.h"
#include "uSysPublic_Lookups.h"
#include <QAction>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// Builds one call's popup. Both buttons report through Answered and then close the window, which
// deletes it. The channel counts from 0 and the title from 1, so channel 0 appears as 线路：1.
TfrmClueOnMsg::TfrmClueOnMsg(const QString& Number, const QString& LinkMan, int AChannel, const QString& KindText,
                             const QString& ClientName)
    : Channel(AChannel)
{
    setWindowTitle(QStringLiteral("来电提示") + QStringLiteral("【线路：%1】").arg(AChannel + 1));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    // The popup frees itself when closed, so whoever keeps a pointer to it must notice its end;
    // Popups does so with QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* g = new QGridLayout(this);
    lbTelephone = new QLabel(Number, this);
    lbLinkName = new QLabel(LinkMan, this);
    lbClientName = new QLabel(ClientName, this);
    lbClientType = new QLabel(KindText, this);
    int row = 0;
    for (auto [caption, label] : {std::pair{QStringLiteral("来电号码："), lbTelephone}, std::pair{QStringLiteral("联系人："), lbLinkName},
                                  std::pair{QStringLiteral("单位名称："), lbClientName}, std::pair{QStringLiteral("单位类型："), lbClientType}}) {
        g->addWidget(new QLabel(caption, this), row, 0);
        g->addWidget(label, row++, 1);
    }
    auto* b = new QHBoxLayout;
    AgreeBt = new QPushButton(QStringLiteral("接听"), this);
    RefuseBt = new QPushButton(QStringLiteral("拒绝"), this);
    b->addStretch();
    b->addWidget(AgreeBt);
    b->addWidget(RefuseBt);
    g->addLayout(b, row, 0, 1, 2);
    g->setColumnStretch(1, 1);
    resize(280, 170);
    // Answered may be unset, as for the popup of SimulateCall; the button then merely closes the
    // window. Channel is read before close(), while the popup surely still exists.
    connect(AgreeBt, &QPushButton::clicked, this, [this] {
        if (Answered)
            Answered(Channel, true);
        close();
    });
    connect(RefuseBt, &QPushButton::clicked, this, [this] {
        if (Answered)
            Answered(Channel, false);
        close();
    });
}

// Describes the grid, connects Monitor to the window and builds the panel. Nothing is polled yet:
// the timer is only created here and showEvent starts it, when the controls that the callbacks use
// exist.
TfrmIncomingTelegramInfoForm::TfrmIncomingTelegramInfoForm(bool VoiceBox) : VoiceBoxEnabled(VoiceBox)
{
    FormTitle = QStringLiteral("来电管理");
    QueryOptions = 0;
    // The column ids start at cTime = 1 and end at cPerson = 8, so cCount is 9 and serves as the
    // column count including column 0. A new column needs its id before cCount and an entry in
    // cols.
    ColumnCount = cCount;
    const std::pair<int, std::pair<const char*, const char*>> cols[] = {
        {cTime, {"时间", "DateTimes"}},   {cNumber, {"来电号码", "TelePhone"}}, {cLinkMan, {"姓名", "LinkMan"}},
        {cLine, {"线路", "Line"}},        {cIntend, {"目的", "Intend"}},       {cClient, {"单位", "ClientName"}},
        {cRemark, {"备注", "Remark"}},    {cPerson, {"接听人", "PersonName"}},
    };
    for (const auto& [i, c] : cols) {
        ColCaptions[size_t(i)] = QString::fromUtf8(c.first);
        ColFieldNames[size_t(i)] = QString::fromLatin1(c.second);
        ColDataTypes[size_t(i)] = dpString;
    }
    // The link grid holds values that belong to a row without being shown in the main grid.
    // SelectRow reads them by these positions: 0 the record id, 1 the client type, 6 the client
    // id, 8 the person id. Moving a name here means changing the reads there, and position 0 also
    // in CallBackClick and selectedChannel.
    LinkColumnCount = 9;
    LinkFieldNames[0] = QStringLiteral("IndexID");
    LinkFieldNames[1] = QStringLiteral("ClientType");
    LinkFieldNames[6] = QStringLiteral("ClientID");
    LinkFieldNames[8] = QStringLiteral("PersonID");
    // The list starts with the calls from now on.
    PeriodStart = seam::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The end is exclusive, so tomorrow's date is what keeps the rest of today in the list.
    PeriodEnd = seam::now().date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    GetEventTimer = new QTimer(this);
    GetEventTimer->setInterval(200);
    connect(GetEventTimer, &QTimer::timeout, this, [this] { PollStep(); });

    // Options, sound folder, device table and the three callbacks are all in place before
    // Monitor.Start(), so that it never runs half configured.
    Monitor.Options = LoadIncomingOptions();
    Monitor.SoundFolder = GetExeDir() + QStringLiteral("Sound");
    // The device table is looked up under the serial of the system drive, which ties it to this
    // computer; the call fills Serials and Telephones of Monitor directly.
    ReadDeviceTable(voicebox::SerialText(GetSystemDriveSerial()), Monitor.Serials, Monitor.Telephones);
    // Opens the popup without a parent and files it under its channel. The answer goes back to
    // Monitor with the channel the popup was made for.
    Monitor.ShowPopup = [this](int ch, const QString& number, const QString& linkMan, const QString& kind, const QString& name) {
        auto* p = new TfrmClueOnMsg(number, linkMan, ch, kind, name);
        p->Answered = [this](int channel, bool answer) {
            if (VoiceBoxEnabled)
                Monitor.PopupAnswer(channel, answer);
        };
        Popups[ch] = p;
        p->show();
    };
    // take() removes the entry as well. If the user's click has already closed and deleted the
    // popup, the QPointer is null and nothing is left to do.
    Monitor.ClosePopup = [this](int ch) {
        if (QPointer<TfrmClueOnMsg> p = Popups.take(ch))
            p->close();
    };
    // A negative RecordID means the call could not be stored; the user is warned and the list
    // stays as it is. Otherwise the list is read again, and the row is selected only when both
    // loading and filling succeeded.
    Monitor.CallStored = [this](const TStoredCall& call) {
        if (call.RecordID < 0) {
            ShowMsg(QStringLiteral("警告！"), QStringLiteral("写入数据信息失败！！"), QStringLiteral("myok"));
            return;
        }
        // The new call is on top and in the edit panel.
        if (LoadData() && FillGrid())
            SelectRow(1);
    };
    if (VoiceBoxEnabled)
        Monitor.Start();
    buildEditPanel();
    tbQuery->setVisible(true);
    connect(tbQuery, &QAction::triggered, this, [this] { QueryClick(); });
}

// Lays out the panel beside the grid and connects its buttons, the grid's click and the grid's
// menu. It needs MainGrid and SplitterTree from the base form. The radio buttons must be created
// before buildClientPages, which connects to rbClient.
void TfrmIncomingTelegramInfoForm::buildEditPanel()
{
    auto* panel = new QWidget(SplitterTree);
    auto* g = new QGridLayout(panel);
    edtTelephone = new QLineEdit(panel);
    edtLinkMan = new QLineEdit(panel);
    edtDateTimes = new QLineEdit(panel);
    // The mask fixes the layout yyyy-MM-dd hh:mm:ss, the same form in which the current time is
    // put in below and in which UpdateBtClick sends the text.
    edtDateTimes->setInputMask(QStringLiteral("0000-00-00 00:00:00"));
    edtIntend = new QComboBox(panel);
    edtIntend->setEditable(true);
    edtIntend->addItems({QStringLiteral("客户询价"), QStringLiteral("客户定货"), QStringLiteral("供商报价"), QStringLiteral("其他")});
    // Filling a combo box selects its first item; -1 leaves the field empty, so no purpose is
    // suggested that nobody chose.
    edtIntend->setCurrentIndex(-1);
    edtRemark = new QLineEdit(panel);
    edtClientName = new TPickEdit(panel);
    edtClientName->setReadOnly(true);
    edtPerson = new TPickEdit(panel);
    edtPerson->setReadOnly(true);
    // The two radio buttons share a parent of their own, which makes them exclude each other:
    // checking one unchecks the other.
    auto* kinds = new QWidget(panel);
    auto* kl = new QHBoxLayout(kinds);
    kl->setContentsMargins(0, 0, 0, 0);
    rbClient = new QRadioButton(QStringLiteral("正式单位"), kinds);
    rbContact = new QRadioButton(QStringLiteral("潜在单位"), kinds);
    rbClient->setChecked(true);
    kl->addWidget(rbClient);
    kl->addWidget(rbContact);
    int row = 0;
    for (auto [caption, w] : {std::pair<QString, QWidget*>{QStringLiteral("来电号码"), edtTelephone}, {QStringLiteral("姓　　名"), edtLinkMan},
                              {QStringLiteral("客户分类"), kinds}, {QStringLiteral("单位名称"), edtClientName},
                              {QStringLiteral("日　　期"), edtDateTimes}, {QStringLiteral("目　　的"), edtIntend},
                              {QStringLiteral("备　　注"), edtRemark}, {QStringLiteral("接 听 人"), edtPerson}}) {
        g->addWidget(new QLabel(caption, panel), row, 0);
        g->addWidget(w, row++, 1);
    }
    auto* b = new QHBoxLayout;
    UpdateBt = new QPushButton(QStringLiteral("保存"), panel);
    DeleteBt = new QPushButton(QStringLiteral("删除"), panel);
    SimulateBt = new QPushButton(QStringLiteral("模拟来电"), panel);
    b->addWidget(SimulateBt);
    b->addStretch();
    b->addWidget(UpdateBt);
    b->addWidget(DeleteBt);
    g->addLayout(b, row++, 0, 1, 2);
    // The eight fields take rows 0 to 7, the buttons row 8 and the pages row 9. After row++ the
    // counter is 10, so row - 1 gives the pages the spare height.
    g->addWidget(buildClientPages(panel), row++, 0, 1, 2);
    g->setRowStretch(row - 1, 1);
    SplitterTree->addWidget(panel);
    edtDateTimes->setText(seam::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    connect(UpdateBt, &QPushButton::clicked, this, [this] { UpdateBtClick(); });
    connect(DeleteBt, &QPushButton::clicked, this, [this] { DeleteBtClick(); });
    connect(SimulateBt, &QPushButton::clicked, this, [this] { SimulateCall(); });
    // The base form's handler is copied before OnClick is replaced and is called first, so its
    // behaviour is kept. Calling MainGrid->OnClick inside the new handler instead would recurse
    // without end.
    const auto baseClick = MainGrid->OnClick;
    MainGrid->OnClick = [this, baseClick] {
        if (baseClick)
            baseClick();
        SelectRow(MainGrid->Row());
    };
    miCallBack = new QAction(QStringLiteral("回拨来电"), MainGrid);
    miStopDial = new QAction(QStringLiteral("停止拨号"), MainGrid);
    miHangUp = new QAction(QStringLiteral("挂断电话"), MainGrid);
    for (QAction* a : {miCallBack, miStopDial, miHangUp}) {
        a->setEnabled(VoiceBoxEnabled);
        MainGrid->addAction(a);
    }
    // With this policy Qt builds the context menu from the actions added to the grid, in the order
    // they were added.
    MainGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(miCallBack, &QAction::triggered, this, [this] { CallBackClick(); });
    connect(miStopDial, &QAction::triggered, this, [this] { StopDialClick(); });
    connect(miHangUp, &QAction::triggered, this, [this] { HangUpClick(); });
    edtClientName->OnPick = [this] { pickClient(); };
    edtPerson->OnPick = [this] { pickPerson(); };
}

// Makes a row the current call: its ids go into the members, its cells into the panel, and its
// client into the pages. The later save, delete and client buttons use these copies and not the
// grid, so they keep working on this call until another row is loaded.
void TfrmIncomingTelegramInfoForm::SelectRow(int Row)
{
    const auto* link = MainGrid->LinkGrid();
    // A row without a record id, such as the empty row of a list without calls, leaves the panel
    // and RecordID untouched.
    if (!link || link->Cells(0, Row).trimmed().isEmpty())
        return;
    RecordID = link->Cells(0, Row).trimmed().toInt();
    m_clientId = link->Cells(6, Row);
    m_personId = link->Cells(8, Row);
    edtTelephone->setText(MainGrid->GetCellByColID(cNumber, Row));
    edtLinkMan->setText(MainGrid->GetCellByColID(cLinkMan, Row));
    edtDateTimes->setText(MainGrid->GetCellByColID(cTime, Row));
    edtIntend->setEditText(MainGrid->GetCellByColID(cIntend, Row));
    edtRemark->setText(MainGrid->GetCellByColID(cRemark, Row));
    edtClientName->setText(MainGrid->GetCellByColID(cClient, Row));
    edtPerson->setText(MainGrid->GetCellByColID(cPerson, Row));
    // Type 1 is a formal client and 2 a potential one. Checking the radio button also switches the
    // business buttons through the toggled signal. With another value the radio buttons stay as
    // they are and the pages are emptied.
    const int type = link->Cells(1, Row).trimmed().toInt();
    if (type == 1 || type == 2) {
        (type == 2 ? rbContact : rbClient)->setChecked(true);
        LoadClientData(type, m_clientId);
    } else {
        ClearClientData();
    }
}

namespace {

// The buttons of OtherOperate: caption, view-right module (0: none) and the entry that opens it
// with its arguments for a client id.
struct TOtherOperate
{
    const char* Caption;
    int Module;
    const char* Entry;
    // Built at the click, because the client id is known only then. In the rows that name a
    // module, the same number is also the first argument, so both must be changed together.
    std::function<QVariantList(const QString&)> Args;
};

// The position in this list is the button's index: buildClientPages creates the buttons in this
// order and OtherOperateClick looks the entry up by the same number. The list is built once, at
// first use, so references to its entries stay valid.
const std::vector<TOtherOperate>& otherOperates()
{
    static const std::vector<TOtherOperate> items = {
        {"应收应付", 438, "ShowQueryClientReceivePay", [](const QString& id) { return QVariantList{438, QStringLiteral("B"), id}; }},
        {"销售明细", 478, "OpenSellBuyAnalysis", [](const QString& id) { return QVariantList{478, QStringLiteral("N"), id}; }},
        {"进货明细", 477, "OpenSellBuyAnalysis", [](const QString& id) { return QVariantList{477, QStringLiteral("4"), id}; }},
        {"往来历程", 405, "ShowBillJournal",
         [](const QString& id) { return QVariantList{405, QStringLiteral("O"), QVariantMap{{QStringLiteral("ClientID"), id}}, QVariant(), 1}; }},
        {"往来草稿", 401, "ShowDraftBills",
         [](const QString& id) { return QVariantList{401, 1, QVariantMap{{QStringLiteral("ClientID"), id}}, QVariant(), 1}; }},
        {"往来对账", 437, "ShowQueryComeAndGoClientCollate", [](const QString& id) { return QVariantList{437, id, QString(), 0}; }},
        {"投诉记录", 465, "ShowQueryCallService", [](const QString& id) { return QVariantList{465, QStringLiteral("C"), id}; }},
        {"售后查询", 467, "ShowQueryCallService", [](const QString& id) { return QVariantList{467, QStringLiteral("S"), id}; }},
        {"上门次数", 0, "ShowQueryServiceComplexion", [](const QString& id) { return QVariantList{1, QString(), id, QString()}; }},
        {"备忘查询", 0, "SelectMemo", [](const QString& id) { return QVariantList{id, QString(), QString()}; }},
        {"销售出库", 0, "OpenSellBuyBill", [](const QString& id) { return QVariantList{115, 0, QStringLiteral("B"), QStringLiteral("E"), id}; }},
        {"进货入库", 0, "OpenSellBuyBill", [](const QString& id) { return QVariantList{112, 0, QStringLiteral("B"), QStringLiteral("E"), id}; }},
    };
    return items;
}

} // namespace

// Creates both read-only pages and returns the tab widget for the caller to place. Each loop takes
// the address of a member, creates the edit and stores it there, so a new field needs a pair here,
// a line in LoadClientData and a place in ClearClientData.
QWidget* TfrmIncomingTelegramInfoForm::buildClientPages(QWidget* Parent)
{
    ClientPages = new QTabWidget(Parent);
    auto readOnly = [](QWidget* page) {
        auto* e = new QLineEdit(page);
        e->setReadOnly(true);
        return e;
    };
    auto* basic = new QWidget(ClientPages);
    auto* bg = new QGridLayout(basic);
    int row = 0;
    // Two fields share a grid row: field 3 (单位电话) goes to row 3 / 2 = 1, its caption to column (3
    // % 2) * 2 = 2 and its edit to column 3.
    for (auto [caption, edit] : {std::pair{"单位全名", &LongNameEdit}, {"单位简名", &ShortNameEdit}, {"单位类型", &ClientTypeEdit},
                                 {"单位电话", &TelephoneEdit}, {"移动电话", &MovePhone}, {"传 真 号", &FaxEdit},
                                 {"联 系 人", &LinkManEdit}, {"单位邮编", &PostalcodeEdit}, {"地　　区", &AreaEdit},
                                 {"单位地址", &AddressEdit}}) {
        *edit = readOnly(basic);
        bg->addWidget(new QLabel(QString::fromUtf8(caption), basic), row / 2, (row % 2) * 2);
        bg->addWidget(*edit, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    OtherOperate = new QGroupBox(basic);
    auto* og = new QGridLayout(OtherOperate);
    // Four buttons to a row: button 5 lands in row 1, column 1. The click handler captures i by
    // value, so each button keeps its own index while the loop counts on.
    int i = 0;
    for (const TOtherOperate& o : otherOperates()) {
        auto* btn = new QPushButton(QString::fromUtf8(o.Caption), OtherOperate);
        og->addWidget(btn, i / 4, i % 4);
        OtherButtons << btn;
        connect(btn, &QPushButton::clicked, this, [this, i] { OtherOperateClick(i); });
        ++i;
    }
    // Ten fields fill rows 0 to 4, so the group goes to row (10 + 1) / 2 = 5 across all four
    // columns. Rounding up keeps it clear of the last row if the number of fields becomes odd. Row
    // 6 stays empty and takes the spare height.
    bg->addWidget(OtherOperate, (row + 1) / 2, 0, 1, 4);
    bg->setRowStretch((row + 1) / 2 + 1, 1);
    bg->setColumnStretch(1, 1);
    bg->setColumnStretch(3, 1);
    ClientPages->addTab(basic, QStringLiteral("基本信息"));

    auto* other = new QWidget(ClientPages);
    auto* og2 = new QGridLayout(other);
    row = 0;
    for (auto [caption, edit] : {std::pair{"开户账号", &BankEdit}, {"税　　号", &TaxEdit}, {"主　　页", &HttpEdit},
                                 {"电子邮件", &EmailEdit}, {"服务区域", &ServerAreaEdit}}) {
        *edit = readOnly(other);
        og2->addWidget(new QLabel(QString::fromUtf8(caption), other), row, 0);
        og2->addWidget(*edit, row++, 1);
    }
    RemarkMemo = new QPlainTextEdit(other);
    RemarkMemo->setReadOnly(true);
    og2->addWidget(new QLabel(QStringLiteral("备　　注"), other), row, 0, Qt::AlignTop);
    og2->addWidget(RemarkMemo, row, 1);
    ClientPages->addTab(other, QStringLiteral("其他信息"));
    // The business buttons serve formal clients only.
    connect(rbClient, &QRadioButton::toggled, OtherOperate, &QWidget::setEnabled);
    // toggled fires only on a change, so the state at the start has to be set by hand.
    OtherOperate->setEnabled(rbClient->isChecked());
    return ClientPages;
}

// Empties the fields of both pages. m_clientId is not touched, so this changes what is displayed,
// not which client is current.
void TfrmIncomingTelegramInfoForm::ClearClientData()
{
    for (QLineEdit* e : {LongNameEdit, ShortNameEdit, ClientTypeEdit, TelephoneEdit, MovePhone, FaxEdit, LinkManEdit, PostalcodeEdit,
                         AreaEdit, AddressEdit, BankEdit, TaxEdit, HttpEdit, EmailEdit, ServerAreaEdit})
        e->clear();
    RemarkMemo->clear();
}

// Fetches the client with a query chosen by type and spreads the record over both pages. All
// checks come before the first setText, so a false return has changed no field.
bool TfrmIncomingTelegramInfoForm::LoadClientData(int ClientType, const QString& ClientID)
{
    const QString sql = CallerClientDataSql(ClientType, ClientID);
    if (sql.isEmpty() || ClientID.trimmed().isEmpty())
        return false;
    TClientDataSet* ds = SQLDataSet;
    if (services::ExecSQLInto(ds, sql) != 0 || !ds->Active() || ds->RecordCount() == 0)
        return false;
    // A field the result does not have gives an empty text, so the same code can show results with
    // different columns.
    auto text = [ds](const char* name) {
        const TField* f = ds->FindField(QString::fromLatin1(name));
        return f ? f->AsString() : QString();
    };
    LongNameEdit->setText(text("LongName"));
    // The record carries the kind as a number, and ClientKindName turns it into the text shown.
    const TField* kind = ds->FindField(QStringLiteral("isClient"));
    ClientTypeEdit->setText(kind ? ClientKindName(kind->AsInteger()) : QString());
    TelephoneEdit->setText(text("Telephone"));
    ShortNameEdit->setText(text("ShortName"));
    MovePhone->setText(text("MovePhone"));
    FaxEdit->setText(text("Faxes"));
    LinkManEdit->setText(text("LinkMan"));
    PostalcodeEdit->setText(text("Postalcode"));
    AreaEdit->setText(text("AreaName"));
    AddressEdit->setText(text("Address"));
    BankEdit->setText(text("BankACount"));
    TaxEdit->setText(text("TAXNUMBER"));
    HttpEdit->setText(text("HTTP"));
    EmailEdit->setText(text("EMail"));
    RemarkMemo->setPlainText(text("Memo"));
    // The id is read before the data set is closed, because text() needs the open record.
    // SQLDataSet is a member and not a local one, so it is closed before the lookup that follows.
    const QString service = text("ServiceID");
    ds->Close();
    QString area;
    // Without an area id there is nothing to look up; area stays empty and clears what the
    // previous client left in the field.
    if (!service.trimmed().isEmpty())
        GetLongName(QStringLiteral("AAAAADR"), service, area);
    ServerAreaEdit->setText(area);
    return true;
}

// Turns a button index into its entry and runs it for the current client. A click does nothing
// while no client id is set or when the index is outside the list.
void TfrmIncomingTelegramInfoForm::OtherOperateClick(int Index)
{
    const auto& items = otherOperates();
    if (Index < 0 || Index >= int(items.size()) || m_clientId.trimmed().isEmpty())
        return;
    const TOtherOperate& o = items[size_t(Index)];
    // CheckRight is asked only for a module number above 0; a refusal ends the click before the
    // entry runs.
    if (o.Module > 0 && !CheckRight(o.Module, 1, true))
        return;
    RunEntryProc(QString::fromLatin1(o.Entry), o.Args(m_clientId), QString::fromUtf8(o.Caption));
}

// Lets the user choose a client of the kind the radio buttons show: B with type 1 for formal, C
// with type 2 for potential. A cancelled choice changes nothing. The choice stays in the panel
// until UpdateBtClick sends it.
void TfrmIncomingTelegramInfoForm::pickClient()
{
    TPickedRecord picked;
    if (!PickRecordOfKind(rbContact->isChecked() ? QLatin1Char('C') : QLatin1Char('B'), picked))
        return;
    m_clientId = picked.SelfID;
    edtClientName->setText(picked.LongName);
    LoadClientData(rbContact->isChecked() ? 2 : 1, m_clientId);
}

// Like pickClient, with kind E: id and name are replaced together, and only after a completed
// choice.
void TfrmIncomingTelegramInfoForm::pickPerson()
{
    TPickedRecord picked;
    if (!PickRecordOfKind(QLatin1Char('E'), picked))
        return;
    m_personId = picked.SelfID;
    edtPerson->setText(picked.LongName);
}

// Sends the whole panel as operation M for RecordID. Without a loaded call it does nothing, and
// without a client name it asks for one and puts the focus there.
void TfrmIncomingTelegramInfoForm::UpdateBtClick()
{
    if (RecordID <= 0)
        return;
    if (edtClientName->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("请选择单位名称！"), QStringLiteral("myok"));
        edtClientName->setFocus();
        return;
    }
    // Starting from -1, the result counts as a failure until the server puts another value there.
    // A save succeeds only if the call went through and the result is not negative.
    QVariant result = -1;
    // The list changes only once the server stored the change.
    if (!DataModule1->TryCall(disp::SaveIncomingCall, GetOperatorID(), ::GetCompanyID(), QStringLiteral("M"), RecordID,
                              edtDateTimes->text(), edtTelephone->text().trimmed(), QString(), m_clientId, edtLinkMan->text().trimmed(),
                              edtIntend->currentText().trimmed(), edtRemark->text().trimmed(), m_personId,
                              rbContact->isChecked() ? 2 : 1, Var(result))
        || result.toInt() < 0) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("写入数据信息失败！！"), QStringLiteral("myok"));
        return;
    }
    // RecordID is kept, so a further save changes the same call. The success message concerns the
    // stored change and appears even if the list could not be read again.
    if (LoadData())
        FillGrid();
    ShowMsg(QStringLiteral("提示！"), QStringLiteral("修改数据信息成功！"), QStringLiteral("myok"));
}

// Sends operation D with only the record id filled in. If the call fails or returns a negative
// result, RecordID and the list stay, so the deletion can be tried again.
void TfrmIncomingTelegramInfoForm::DeleteBtClick()
{
    if (RecordID <= 0)
        return;
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::SaveIncomingCall, GetOperatorID(), ::GetCompanyID(), QStringLiteral("D"), RecordID, QString(), QString(),
                              QString(), QString(), QString(), QString(), QString(), QString(), 0, Var(result))
        || result.toInt() < 0)
        return;
    // The record is gone; with 0 both saving and deleting do nothing until SelectRow loads another
    // call.
    RecordID = 0;
    ShowMsg(QStringLiteral("提示！"), QStringLiteral("删除数据信息成功！"), QStringLiteral("myok"));
    if (LoadData())
        FillGrid();
}

// Dials the number in the grid's current row, not the one in the panel, so an edited number counts
// only after it was saved.
void TfrmIncomingTelegramInfoForm::CallBackClick()
{
    if (!VoiceBoxEnabled)
        return;
    const int row = MainGrid->Row();
    const QString number = MainGrid->GetCellByColID(cNumber, row).trimmed();
    if (number.isEmpty()) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("拨号失败,电话号码不能为空！"), QStringLiteral("myok"));
        return;
    }
    const int ch = Monitor.CallBack(number);
    if (ch < 0) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("拨号失败,请检查电话号码是否正确或线路是否畅通！"), QStringLiteral("myok"));
        return;
    }
    const auto* link = MainGrid->LinkGrid();
    // The channel is remembered under the record id and not the row number, because a reload can
    // move the call to another row. Dialling the same call again replaces the entry.
    m_dialledChannel[link ? link->Cells(0, row).trimmed().toInt() : 0] = ch;
}

// Finds the channel through the record id of the current row, the key under which CallBackClick
// stored it.
int TfrmIncomingTelegramInfoForm::selectedChannel() const
{
    const auto* link = MainGrid->LinkGrid();
    return m_dialledChannel.value(link ? link->Cells(0, MainGrid->Row()).trimmed().toInt() : 0, 0);
}

// Ends the dialling first and then hangs up the same channel.
void TfrmIncomingTelegramInfoForm::StopDialClick()
{
    if (!VoiceBoxEnabled)
        return;
    voicebox::TV_StopDial(selectedChannel());
    voicebox::TV_HangUpCtrl(selectedChannel());
}

void TfrmIncomingTelegramInfoForm::HangUpClick()
{
    if (VoiceBoxEnabled)
        voicebox::TV_HangUpCtrl(selectedChannel());
}

// Looks up the number typed in the panel. If no client is found, the client id, client name and
// contact are emptied and the number stays. The popup appears only when IncomingConfigID is 1; it
// has no Answered and is not filed in Popups, so its buttons never reach Monitor. Channel 1 is
// shown as 线路：2.
void TfrmIncomingTelegramInfoForm::SimulateCall()
{
    const TCallerClient c = FindCallerClient(edtTelephone->text(), DataModule1->QueryDataSet2);
    if (!c.Found) {
        m_clientId.clear();
        edtClientName->clear();
        edtLinkMan->clear();
        return;
    }
    if (Monitor.Options.IncomingConfigID == 1) {
        auto* p = new TfrmClueOnMsg(edtTelephone->text().trimmed(), c.LinkMan, 1,
                                    c.ClientType == 1 ? QStringLiteral("正式单位") : QStringLiteral("潜在单位"), c.ClientName);
        p->show();
    }
}

// The popups have no parent and would outlive the window, while their Answered still refers to it.
// They are therefore closed here, before the members go.
TfrmIncomingTelegramInfoForm::~TfrmIncomingTelegramInfoForm()
{
    for (const QPointer<TfrmClueOnMsg>& p : std::as_const(Popups))
        if (p)
            p->close();
    // The device is disabled only when this window used the voice box and TV_Initialize returns a
    // positive value.
    if (VoiceBoxEnabled && voicebox::TV_Initialize() > 0)
        voicebox::TV_Disable();
}

// Starts the polling once the window appears. Showing it again merely restarts the interval of the
// same timer.
void TfrmIncomingTelegramInfoForm::showEvent(QShowEvent* e)
{
    TfrmBaseQueryForm::showEvent(e);
    if (VoiceBoxEnabled)
        GetEventTimer->start();
}

// Runs on the window's own thread, since the timer belongs to the form; a poll that takes long
// holds up the interface.
void TfrmIncomingTelegramInfoForm::PollStep()
{
    if (VoiceBoxEnabled)
        Monitor.PollOnce();
}

// Works in two steps: the server call selects the calls of the company and period, then
// QueryDataSet is opened to fetch them. If the first step fails, the data set keeps its previous
// rows. Filling the grid is left to the caller.
bool TfrmIncomingTelegramInfoForm::LoadData()
{
    const QString company = ChosenCompany(*this);
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::QueryIncomingCalls, GetOperatorID(), company, PeriodStart, PeriodEnd, Var(result)) || result.toInt() < 0)
        return false;
    // Closed first, so that opening fetches the new result instead of keeping the rows of the
    // previous query.
    QueryDataSet->Close();
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Sets the period and loads it. The end moves on by one day because it is exclusive: the 1st to
// the 3rd is asked as from the 1st up to, but not including, the 4th. The period stays in force
// for the reloads after saving, deleting or a stored call.
bool TfrmIncomingTelegramInfoForm::QueryPeriod(const QDate& Start, const QDate& End)
{
    PeriodStart = Start.toString(QStringLiteral("yyyy-MM-dd"));
    PeriodEnd = End.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    setWindowTitle(QStringLiteral("来电管理") + QStringLiteral("【日期:") + PeriodStart + QStringLiteral("至") + PeriodEnd + QStringLiteral("】"));
    if (!LoadData())
        return false;
    return FillGrid();
}

// A cancelled dialog keeps the list and its period. The first ten characters are the date part
// yyyy-MM-dd, so a time behind it is dropped.
void TfrmIncomingTelegramInfoForm::QueryClick()
{
    QString start, end;
    if (!SelectDateRange(QStringLiteral("请选择统计时间"), start, end, false))
        return;
    const QDate s = QDate::fromString(start.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate e = QDate::fromString(end.left(10), QStringLiteral("yyyy-MM-dd"));
    // A failed load leaves one empty row.
    if (!QueryPeriod(s, e)) {
        MainGrid->ClearData();
        // Two rows are the heading and the empty one.
        MainGrid->SetRowCount(2);
    }
}

// Three outcomes: without a driver the user is told and the window opens with the telephone
// functions off; with a driver that fails to load or initialise, the result is null and no window
// opens; otherwise it opens with polling. Loading has to come before initialising.
TfrmIncomingTelegramInfoForm* ShowIncomingTelegramInfo(int RightModule)
{
    const QString folder = GetExeDir();
    bool enabled = voicebox::IsVoiceBoxDriverPresent(folder);
    if (!enabled) {
        // Without the driver the window is a plain call log.
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("加载动态连接库失败！"), QStringLiteral("myok"));
    } else if (!voicebox::LoadVoiceBoxDriver(folder)) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("加载动态连接库失败！"), QStringLiteral("myok"));
        return nullptr;
    } else if (!voicebox::InitVoiceBox()) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("设备初始化失败！"), QStringLiteral("myok"));
        return nullptr;
    }
    auto* f = new TfrmIncomingTelegramInfoForm(enabled);
    // Closing the window deletes it, which runs the destructor and with it the shutdown of popups
    // and device. The returned pointer is therefore valid only while the window is open.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightModule, QString(), QString(), QString());
    return f;
}
