#include "uIncomingTelegramInfo.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uVoiceBox.h"
#include <QGridLayout>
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
    LinkFieldNames[1] = QString();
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
