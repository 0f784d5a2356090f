#pragma once
// The telephone voice box's driver "TmA4DrvM.dll", loaded from the program folder through the
// one vendor-library loader and bound by entry name. Every call checks its entry: before a load,
// or for an entry the library lacks, a call does nothing and answers failure; InitVoiceBox fails
// when any entry the program calls is missing.
#include <QByteArray>
#include <QString>

namespace voicebox {

// One event as TV_GetEvent delivers it (a 64-byte record).
struct TVoiceEvent
{
    int Channel = -1;   // the record's signed channel byte
    int Code = -1;
    int Param = 0;
    QString Number;     // the 46 number bytes, trimmed of spaces and control characters
};

// The 46 number bytes of an event record (no terminator needed) as text.
QString DecodeEventNumber(const QByteArray& Bytes46);
// A 64-byte event record decoded.
TVoiceEvent DecodeEventRecord(const QByteArray& Record64);

bool IsVoiceBoxDriverPresent(const QString& Folder);
bool LoadVoiceBoxDriver(const QString& Folder);
// The version call, TV_Initialize (a count below 1 fails) and the ring-back setting per channel.
bool InitVoiceBox(const QByteArray& VersionText = QByteArrayLiteral("merxdesk"));

int TV_Initialize();
void TV_Disable();
int TV_GetChannels();                 // -1 without a device
bool TV_GetEvent(int Channel, TVoiceEvent& Event);
bool TV_IsTalkState(int Channel);
void TV_OffHookCtrl(int Channel);
void TV_HangUpCtrl(int Channel);
int TV_IsDeviceBusy(int Channel);     // 0 free
int TV_StartDial(int Channel, const QString& Number);
void TV_OpenLinePlay(int Channel);
void TV_StopDial(int Channel);
void TV_StartRecordFile(int Channel, const QString& Path);
void TV_StopRecordFile(int Channel);
bool TV_GetInitState(int Channel);
bool TV_ReInit(int Channel);
quint32 TV_GetSerial(int Channel);

// A serial or device key as 10 upper-case hexadecimal digits.
QString SerialText(quint32 Serial);

} // namespace voicebox
