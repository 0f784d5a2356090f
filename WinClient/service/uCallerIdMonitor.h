#pragma once
// The caller-ID call handling without its window: the poll step over the voice box's channels,
// storing each call when its number arrives, turning away blacklisted callers, answering
// automatically or offering the call in a popup, recording answered calls per channel, and
// calling back on a free channel.
#include "uCallerLookup.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class TClientDataSet;

struct TIncomingOptions
{
    int IncomingConfigID = 1; // 1 popup, 0 automatic answer
    bool AutoRecord = false;
    bool BlackList = false;
};

// The company's options from the server; popup, no recording, no blacklist when none is stored.
TIncomingOptions LoadIncomingOptions();
// This computer's device key: the volume serial of the machine as 10 hexadecimal digits.
quint32 GetSystemDriveSerial();
// The device table of this computer ("EquipmentConfig"): serials and telephones in one order.
void ReadDeviceTable(const QString& Key, QStringList& Serials, QStringList& Telephones);
// A name made safe as one folder name: path separators, ".." and characters no file name takes
// replaced by "_".
QString SafeFolderName(const QString& Name);

struct TStoredCall
{
    int RecordID = -1;   // < 0: the store failed
    int Channel = -1;
    QString Time, Number, Line;
    TCallerClient Client;
};

class TCallerIdMonitor
{
public:
    TIncomingOptions Options;
    QString SoundFolder;            // recordings: SoundFolder/<client>-<number>/<time>.wav
    QStringList Serials, Telephones;
    TClientDataSet* DataSet = nullptr;
    // The popup of a call on a channel, and its closing; the call log window sets them.
    std::function<void(int Channel, const QString& Number, const QString& LinkMan, const QString& KindText,
                       const QString& ClientName)> ShowPopup;
    std::function<void(int Channel)> ClosePopup;
    std::function<void(const TStoredCall&)> CallStored;
    std::function<void(int Ms)> Wait;   // the pauses of refusing and dialling

    // One popup slot per channel the box reports.
    void Start();
    int Channels() const { return m_channels; }
    // Polls channels 0 … count − 1 once and reacts to their events.
    void PollOnce();
    // Stores a call (mode "A") and turns it away, answers it or offers it. Numbers shorter than
    // two characters are ignored.
    TStoredCall RecordCall(int Channel, const QString& Number);
    // A popup's answer: take the line, then record (answer) or hang up a second later (refuse).
    void PopupAnswer(int Channel, bool Answer);
    void StartRecording(int Channel);
    void StopRecording(int Channel);
    // Dials the number on the first free channel; the channel, or -1.
    int CallBack(const QString& Number);
    // The caller of a channel's latest call (recordings of that channel go under it).
    TStoredCall CallerOf(int Channel) const { return m_callers.value(Channel); }
    bool HasPopup(int Channel) const { return m_popups.value(Channel, false); }
    // The line name of a channel: the telephone of its device serial, else channel + 1.
    QString LineName(int Channel) const;

private:
    void pause(int ms);
    bool slotExists(int Channel) const { return Channel >= 0 && Channel < m_channels; }
    void closePopup(int Channel);
    int m_channels = 0;
    QHash<int, bool> m_popups;
    QHash<int, TStoredCall> m_callers;
};
