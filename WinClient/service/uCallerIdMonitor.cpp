/*
 * Turns the voice box's events into stored calls, popups, hook control and recordings. Start fixes
 * how many channel slots exist; PollOnce then takes at most one event per polled channel and hands
 * an incoming number to RecordCall, which looks up the caller, stores the call and chooses the
 * reaction. The latest call of a channel stays in m_callers, and StartRecording names its folder
 * from there, so a number must be known before a recording can begin. The free functions supply
 * the options, the device lists and the folder names.
 */
#include "uCallerIdMonitor.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uSysIdentity.h"
#include "uVoiceBox.h"
#include <QDir>
#include <QRegularExpression>
#include <QThread>

TIncomingOptions LoadIncomingOptions()
{
    TIncomingOptions o;
    // Starting at -1 makes a call that leaves the result unset count as refused, so the default
    // options are returned.
    QVariant result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::QueryIncomingConfig, GetOperatorID(), GetCompanyID(), Var(result))
        || result.toInt() < 0)
        return o;
    TClientDataSet* ds = DataModule1->QueryDataSet;
    if (!DataModule1->TryOpen(ds) || ds->RecordCount() == 0)
        return o;
    // Any nonzero value becomes 1: a stored 3 gives 1, so RecordCall has just 0 and 1 to tell
    // apart.
    o.IncomingConfigID = ds->FieldByName(QStringLiteral("IncomingConfigID"))->AsInteger() != 0 ? 1 : 0;
    o.AutoRecord = ds->FieldByName(QStringLiteral("AutoRecord"))->AsInteger() != 0;
    o.BlackList = ds->FieldByName(QStringLiteral("AAAAABR"))->AsInteger() != 0;
    ds->Close();
    return o;
}

quint32 GetSystemDriveSerial()
{
    bool ok = false;
    // The text is parsed as a decimal number; letters, an empty text or a value above 4294967295
    // give 0.
    const quint32 v = seam::machine(false).volumeSerial.trimmed().toUInt(&ok);
    return ok ? v : 0;
}

void ReadDeviceTable(const QString& Key, QStringList& Serials, QStringList& Telephones)
{
    const QString section = QStringLiteral("EquipmentConfig");
    Serials.clear();
    Telephones.clear();
    const int count = ReadClientIni(QStringLiteral("POST_COUNT_") + Key, QStringLiteral("0"), section).trimmed().toInt();
    for (int i = 0; i < count; ++i) {
        // Both lists grow in the same pass, so index i means the same device in each, which
        // LineName depends on. Key 7 with i = 0 reads SerialNo_0_7 and Tel_0_7.
        Serials << ReadClientIni(QStringLiteral("SerialNo_%1_%2").arg(i).arg(Key), QString(), section);
        Telephones << ReadClientIni(QStringLiteral("Tel_%1_%2").arg(i).arg(Key), QString(), section);
    }
}

QString SafeFolderName(const QString& Name)
{
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
    QString s = Name;
    s.replace(bad, QStringLiteral("_"));
    // Runs on text whose separators are already replaced: "a/../b" is "a_.._b" here and leaves as
    // "a___b".
    s.replace(QStringLiteral(".."), QStringLiteral("_"));
    return s;
}

void TCallerIdMonitor::pause(int ms)
{
    if (Wait)
        Wait(ms);
    else
        QThread::msleep(ulong(ms));
}

void TCallerIdMonitor::Start()
{
    // A negative count becomes 0, and slotExists then refuses every channel.
    m_channels = qMax(0, voicebox::TV_GetChannels());
    m_popups.clear();
}

QString TCallerIdMonitor::LineName(int Channel) const
{
    // Channel 0 with a serial that is not in the list is named "1"; a listed serial without a
    // telephone at its index gives an empty name.
    const int at = Serials.indexOf(voicebox::SerialText(voicebox::TV_GetSerial(Channel)));
    return at >= 0 ? Telephones.value(at).trimmed() : QString::number(Channel + 1);
}

void TCallerIdMonitor::closePopup(int Channel)
{
    if (!slotExists(Channel) || !m_popups.value(Channel, false))
        return;
    // Cleared before the callback, so HasPopup already answers false inside it and a nested
    // closePopup does nothing.
    m_popups[Channel] = false;
    if (ClosePopup)
        ClosePopup(Channel);
}

void TCallerIdMonitor::PollOnce()
{
    const int n = voicebox::TV_GetChannels();
    if (n < 0)
        return;
    // One poll per channel that exists; an event names its own channel, and a channel outside
    // those that exist touches nothing kept per channel.
    for (int i = 0; i < n; ++i) {
        voicebox::TVoiceEvent e;
        if (!voicebox::TV_GetEvent(i, e))
            continue;
        const int ch = e.Channel;
        // Codes 30 and 32 pass with any channel and are tested again at their own case, so they
        // too act only on an existing slot.
        if (!slotExists(ch) && e.Code != 30 && e.Code != 32)
            continue;
        switch (e.Code) {
        case 0:
            if (voicebox::TV_IsTalkState(ch)) {
                voicebox::TV_OffHookCtrl(ch);
                closePopup(ch);
                StopRecording(ch);
            }
            break;
        case 1:
            // Param 0 starts a recording only in talk state, Param 1 stops it in any state, and
            // other values do nothing.
            if (e.Param == 0 && voicebox::TV_IsTalkState(ch))
                StartRecording(ch);
            else if (e.Param == 1)
                StopRecording(ch);
            break;
        case 5: voicebox::TV_HangUpCtrl(ch); break;
        case 11: StartRecording(ch); break;
        case 12:
        case 14:
        case 19:
            voicebox::TV_HangUpCtrl(ch);
            StopRecording(ch);
            break;
        case 30:
        case 32:
            if (slotExists(ch))
                RecordCall(ch, e.Number);
            break;
        case 31: closePopup(ch); break;
        default: break;
        }
    }
}

// The call is remembered and reported through CallStored even when storing failed, but only a
// stored call goes on to the blacklist, the automatic answer or the popup.
TStoredCall TCallerIdMonitor::RecordCall(int Channel, const QString& Number)
{
    TStoredCall call;
    call.Channel = Channel;
    call.Number = Number.trimmed();
    // Leaves with RecordID -1 and m_callers untouched, so the channel keeps its earlier caller.
    if (call.Number.size() < 2)
        return call;
    call.Client = FindCallerClient(call.Number, DataSet ? DataSet : DataModule1->QueryDataSet2);
    if (!call.Client.Found)
        call.Client = TCallerClient();
    call.Time = seam::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    call.Line = LineName(Channel);
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::SaveIncomingCall, GetOperatorID(), GetCompanyID(), QStringLiteral("A"), 0, call.Time, call.Number,
                              call.Line, call.Client.ClientID, call.Client.LinkMan, QString(), QString(), GetOperatorID(),
                              call.Client.ClientType, Var(result)))
        result = -1;
    call.RecordID = result.toInt();
    m_callers[Channel] = call;
    if (CallStored)
        CallStored(call);
    if (call.RecordID < 0)
        return call;
    if (Options.BlackList && (call.Client.ClientType == 1 || call.Client.ClientType == 2)) {
        const int found = services::ExecSQLInto(DataSet ? DataSet : DataModule1->QueryDataSet2,
                                                QStringLiteral("SELECT * FROM AAAAABR WHERE ClientType = %1 AND ClientID = ")
                                                        .arg(call.Client.ClientType)
                                                    + services::Lit(call.Client.ClientID));
        TClientDataSet* ds = DataSet ? DataSet : DataModule1->QueryDataSet2;
        // A failed query counts as not listed, so the call is still answered or offered.
        const bool listed = found == 0 && ds->Active() && ds->RecordCount() > 0;
        ds->Close();
        if (listed) {
            voicebox::TV_OffHookCtrl(Channel);
            // When PollOnce made this call, the channels after this one wait out the second too.
            pause(1000);
            voicebox::TV_HangUpCtrl(Channel);
            return call;
        }
    }
    // With IncomingConfigID 0 and one channel the line is taken at once; with two channels the
    // same option still leads to the popup.
    if (Options.IncomingConfigID != 1 && voicebox::TV_GetChannels() <= 1) {
        voicebox::TV_OffHookCtrl(Channel);
        StartRecording(Channel);
        return call;
    }
    const QString kind = call.Client.ClientType == 1 ? QStringLiteral("正式单位")
        : call.Client.ClientType == 2                ? QStringLiteral("潜在单位")
                                                     : QStringLiteral("未知单位");
    // Set before ShowPopup: a handler that calls PopupAnswer straight away clears the slot, and
    // setting it afterwards would mark a popup that is already answered.
    m_popups[Channel] = true;
    if (ShowPopup)
        ShowPopup(Channel, call.Number, call.Client.LinkMan, kind, call.Client.ClientName);
    return call;
}

void TCallerIdMonitor::PopupAnswer(int Channel, bool Answer)
{
    m_popups[Channel] = false;
    voicebox::TV_OffHookCtrl(Channel);
    if (Answer) {
        StartRecording(Channel);
    } else {
        pause(1000);
        voicebox::TV_HangUpCtrl(Channel);
    }
}

void TCallerIdMonitor::StopRecording(int Channel)
{
    if (Options.AutoRecord && voicebox::TV_Initialize() > 0)
        voicebox::TV_StopRecordFile(Channel);
}

void TCallerIdMonitor::StartRecording(int Channel)
{
    if (!Options.AutoRecord)
        return;
    // Ends a recording still running on the channel first; this happens even when no caller is
    // known and nothing new starts.
    StopRecording(Channel);
    // The caller of this channel, not the latest caller of any line.
    const TStoredCall caller = m_callers.value(Channel);
    if (caller.Number.isEmpty())
        return;
    // Client and number are cleaned as one name: "Shop" and "123" give "Shop-123", an unknown
    // client gives "-123".
    const QString folder = SoundFolder + QLatin1Char('/') + SafeFolderName(caller.Client.ClientName + QLatin1Char('-') + caller.Number);
    if (!QDir().mkpath(folder))
        return;
    voicebox::TV_StartRecordFile(Channel, folder + QLatin1Char('/') + seam::now().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".wav"));
}

int TCallerIdMonitor::CallBack(const QString& Number)
{
    const QString number = Number.trimmed();
    if (number.isEmpty())
        return -1;
    const int n = voicebox::TV_GetChannels();
    for (int i = 0; i < n; ++i) {
        if (voicebox::TV_IsDeviceBusy(i) != 0)
            continue;
        voicebox::TV_OffHookCtrl(i);
        pause(1000);
        if (voicebox::TV_StartDial(i, number) == 1) {
            // The number has to be in m_callers before StartRecording runs, since that returns
            // without recording for a channel with no number.
            TStoredCall c = m_callers.value(i);
            c.Channel = i;
            c.Number = number;
            m_callers[i] = c;
            voicebox::TV_OpenLinePlay(i);
            StartRecording(i);
            return i;
        }
        // A failed dial releases the line after a second before the next channel is tried; -1
        // comes back only when no free channel could dial.
        pause(1000);
        voicebox::TV_HangUpCtrl(i);
    }
    return -1;
}
