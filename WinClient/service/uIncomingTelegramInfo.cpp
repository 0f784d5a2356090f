#include "uIncomingTelegramInfo.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uVoiceBox.h"
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TfrmClueOnMsg::TfrmClueOnMsg(const QString& Number, const QString& LinkMan, int AChannel, const QString& KindText,
                             const QString& ClientName)
    : Channel(AChannel)
{
    setWindowTitle(QStringLiteral("来电提示") + QStringLiteral("【线路：%1】").arg(AChannel + 1));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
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

TfrmIncomingTelegramInfoForm::TfrmIncomingTelegramInfoForm(bool VoiceBox) : VoiceBoxEnabled(VoiceBox)
{
    FormTitle = QStringLiteral("来电管理");
    QueryOptions = 0;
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
    LinkColumnCount = 9;
    LinkFieldNames[0] = QStringLiteral("IndexID");
    LinkFieldNames[1] = QStringLiteral("ClientType");
    LinkFieldNames[6] = QStringLiteral("ClientID");
    LinkFieldNames[8] = QStringLiteral("PersonID");
    // The list starts with the calls from now on.
    PeriodStart = seam::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    PeriodEnd = seam::now().date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    GetEventTimer = new QTimer(this);
    GetEventTimer->setInterval(200);
    connect(GetEventTimer, &QTimer::timeout, this, [this] { PollStep(); });

    Monitor.Options = LoadIncomingOptions();
    Monitor.SoundFolder = GetExeDir() + QStringLiteral("Sound");
    ReadDeviceTable(voicebox::SerialText(GetSystemDriveSerial()), Monitor.Serials, Monitor.Telephones);
    Monitor.ShowPopup = [this](int ch, const QString& number, const QString& linkMan, const QString& kind, const QString& name) {
        auto* p = new TfrmClueOnMsg(number, linkMan, ch, kind, name);
        p->Answered = [this](int channel, bool answer) {
            if (VoiceBoxEnabled)
                Monitor.PopupAnswer(channel, answer);
        };
        Popups[ch] = p;
        p->show();
    };
    Monitor.ClosePopup = [this](int ch) {
        if (QPointer<TfrmClueOnMsg> p = Popups.take(ch))
            p->close();
    };
    Monitor.CallStored = [this](const TStoredCall& call) {
        if (call.RecordID < 0) {
            ShowMsg(QStringLiteral("警告！"), QStringLiteral("写入数据信息失败！！"), QStringLiteral("myok"));
            return;
        }
        if (LoadData())
            FillGrid();
    };
    if (VoiceBoxEnabled)
        Monitor.Start();
    buildEditPanel();
}

void TfrmIncomingTelegramInfoForm::buildEditPanel()
{
    auto* panel = new QWidget(SplitterTree);
    auto* g = new QGridLayout(panel);
    edtTelephone = new QLineEdit(panel);
    edtLinkMan = new QLineEdit(panel);
    edtDateTimes = new QLineEdit(panel);
    edtDateTimes->setInputMask(QStringLiteral("0000-00-00 00:00:00"));
    edtIntend = new QComboBox(panel);
    edtIntend->setEditable(true);
    edtIntend->addItems({QStringLiteral("客户询价"), QStringLiteral("客户定货"), QStringLiteral("供商报价"), QStringLiteral("其他")});
    edtIntend->setCurrentIndex(-1);
    edtRemark = new QLineEdit(panel);
    edtClientName = new TPickEdit(panel);
    edtClientName->setReadOnly(true);
    edtPerson = new TPickEdit(panel);
    edtPerson->setReadOnly(true);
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
    g->setRowStretch(row, 1);
    SplitterTree->addWidget(panel);
    edtDateTimes->setText(seam::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    connect(UpdateBt, &QPushButton::clicked, this, [this] { UpdateBtClick(); });
    connect(DeleteBt, &QPushButton::clicked, this, [this] { DeleteBtClick(); });
    connect(SimulateBt, &QPushButton::clicked, this, [this] { SimulateCall(); });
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
    MainGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(miCallBack, &QAction::triggered, this, [this] { CallBackClick(); });
    connect(miStopDial, &QAction::triggered, this, [this] { StopDialClick(); });
    connect(miHangUp, &QAction::triggered, this, [this] { HangUpClick(); });
    edtClientName->OnPick = [this] { pickClient(); };
    edtPerson->OnPick = [this] { pickPerson(); };
}

void TfrmIncomingTelegramInfoForm::SelectRow(int Row)
{
    const auto* link = MainGrid->LinkGrid();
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
    (link->Cells(1, Row).trimmed() == QLatin1String("2") ? rbContact : rbClient)->setChecked(true);
}

void TfrmIncomingTelegramInfoForm::pickClient()
{
    TPickedRecord picked;
    if (!PickRecordOfKind(rbContact->isChecked() ? QLatin1Char('C') : QLatin1Char('B'), picked))
        return;
    m_clientId = picked.SelfID;
    edtClientName->setText(picked.LongName);
}

void TfrmIncomingTelegramInfoForm::pickPerson()
{
    TPickedRecord picked;
    if (!PickRecordOfKind(QLatin1Char('E'), picked))
        return;
    m_personId = picked.SelfID;
    edtPerson->setText(picked.LongName);
}

void TfrmIncomingTelegramInfoForm::UpdateBtClick()
{
    if (RecordID <= 0)
        return;
    if (edtClientName->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示！"), QStringLiteral("请选择单位名称！"), QStringLiteral("myok"));
        edtClientName->setFocus();
        return;
    }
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
    if (LoadData())
        FillGrid();
    ShowMsg(QStringLiteral("提示！"), QStringLiteral("修改数据信息成功！"), QStringLiteral("myok"));
}

void TfrmIncomingTelegramInfoForm::DeleteBtClick()
{
    if (RecordID <= 0)
        return;
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::SaveIncomingCall, GetOperatorID(), ::GetCompanyID(), QStringLiteral("D"), RecordID, QString(), QString(),
                              QString(), QString(), QString(), QString(), QString(), QString(), 0, Var(result))
        || result.toInt() < 0)
        return;
    RecordID = 0;
    ShowMsg(QStringLiteral("提示！"), QStringLiteral("删除数据信息成功！"), QStringLiteral("myok"));
    if (LoadData())
        FillGrid();
}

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
    m_dialledChannel[link ? link->Cells(0, row).trimmed().toInt() : 0] = ch;
}

int TfrmIncomingTelegramInfoForm::selectedChannel() const
{
    const auto* link = MainGrid->LinkGrid();
    return m_dialledChannel.value(link ? link->Cells(0, MainGrid->Row()).trimmed().toInt() : 0, 0);
}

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

TfrmIncomingTelegramInfoForm::~TfrmIncomingTelegramInfoForm()
{
    for (const QPointer<TfrmClueOnMsg>& p : std::as_const(Popups))
        if (p)
            p->close();
    if (VoiceBoxEnabled && voicebox::TV_Initialize() > 0)
        voicebox::TV_Disable();
}

void TfrmIncomingTelegramInfoForm::showEvent(QShowEvent* e)
{
    TfrmBaseQueryForm::showEvent(e);
    if (VoiceBoxEnabled)
        GetEventTimer->start();
}

void TfrmIncomingTelegramInfoForm::PollStep()
{
    if (VoiceBoxEnabled)
        Monitor.PollOnce();
}

bool TfrmIncomingTelegramInfoForm::LoadData()
{
    QString company;
    GetCompanyID(company);
    if (company.trimmed().isEmpty())
        company = ::GetCompanyID();
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::QueryIncomingCalls, GetOperatorID(), company, PeriodStart, PeriodEnd, Var(result)) || result.toInt() < 0)
        return false;
    QueryDataSet->Close();
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

bool TfrmIncomingTelegramInfoForm::QueryPeriod(const QDate& Start, const QDate& End)
{
    PeriodStart = Start.toString(QStringLiteral("yyyy-MM-dd"));
    PeriodEnd = End.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    setWindowTitle(QStringLiteral("来电管理") + QStringLiteral("【日期:") + PeriodStart + QStringLiteral("至") + PeriodEnd + QStringLiteral("】"));
    if (!LoadData())
        return false;
    return FillGrid();
}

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
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightModule, QString(), QString(), QString());
    return f;
}
