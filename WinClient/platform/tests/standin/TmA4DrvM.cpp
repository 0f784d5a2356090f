// A stand-in for the voice box's driver, for tests: channels, serials, line states and dial
// answers from the file named by MERX_VOICEBOX_STATE ("channels 2", "serial 0 1A2B", "talk 0 1",
// "busy 1 0", "dial 0 1"), events taken one per TV_GetEvent from the file named by
// MERX_VOICEBOX_EVENTS ("CHANNEL CODE PARAM NUMBER", NUMBER "-" for none or "x:HEX" for raw
// bytes), every call logged as a line to MERX_VOICEBOX_LOG, recordings written as small WAV files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An unset variable becomes an empty path, as building a string from a null pointer is not
// allowed.
std::string envPath(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Opened and closed on each call, so a line is in the file as soon as the call returns.
void logLine(const std::string& line)
{
    const std::string p = envPath("MERX_VOICEBOX_LOG");
    if (p.empty())
        return;
    std::ofstream out(p, std::ios::app);
    out << line << "\n";
}

// The value of "key ch" in the state file, or def.
long stateValue(const std::string& key, long ch, long def)
{
    // Read afresh on each call, so a test can change line states while the program runs. If the
    // file can't be opened, the loop ends at once and def is returned.
    std::ifstream in(envPath("MERX_VOICEBOX_STATE"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string k;
        s >> k;
        if (k != key)
            continue;
        // This key has no channel number: its value follows directly, and the ch argument is
        // ignored.
        if (key == "channels") {
            long v = def;
            s >> v;
            return v;
        }
        long c = -1;
        std::string v;
        s >> c >> v;
        // The first line for the channel wins. Serials are read as hexadecimal, so "serial 0 1A2B"
        // gives 6699; other values are decimal.
        if (c == ch)
            return std::strtol(v.c_str(), nullptr, key == "serial" ? 16 : 10);
    }
    return def;
}

std::string ch(int c) { return std::to_string(c); }

} // namespace

extern "C" {

int Tma4drv_DLL_Version(const char* text)
{
    logLine(std::string("Tma4drv_DLL_Version ") + text);
    return 1;
}
int TV_Initialize()
{
    logLine("TV_Initialize");
    return int(stateValue("channels", 0, 0));
}
void TV_Disable() { logLine("TV_Disable"); }
void TV_SetCheckRingBackCodeNum(int c, int n) { logLine("TV_SetCheckRingBackCodeNum " + ch(c) + " " + ch(n)); }
// Without a "channels" line this gives -1, while TV_Initialize gives 0.
short TV_GetChannels() { return short(stateValue("channels", 0, -1)); }
// Takes the first non-blank line as the event and writes the rest back. The argument c is only
// logged; the event's channel comes from the line. The record must have room for 64 bytes.
int TV_GetEvent(int c, void* record)
{
    const std::string p = envPath("MERX_VOICEBOX_EVENTS");
    std::ifstream in(p);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    in.close();
    // An empty queue returns before logging, so idle polling leaves no lines in the log.
    if (lines.empty())
        return 0;
    std::istringstream s(lines.front());
    long channel = 0, code = 0, param = 0;
    std::string number;
    s >> channel >> code >> param >> number;
    unsigned char* r = static_cast<unsigned char*>(record);
    std::memset(r, 0, 64);
    r[0] = static_cast<unsigned char>(channel & 0xFF);
    // Code and parameter are stored low byte first: code 258 becomes 2, 1, 0, 0 in bytes 4 to 7.
    for (int i = 0; i < 4; ++i) {
        r[4 + i] = static_cast<unsigned char>((code >> (8 * i)) & 0xFF);
        r[8 + i] = static_cast<unsigned char>((param >> (8 * i)) & 0xFF);
    }
    if (number.rfind("x:", 0) == 0) {
        // Two hex digits make one byte, so "x:4142" stores 0x41 and 0x42. An odd last digit is
        // dropped, and at most 46 bytes are written.
        for (size_t i = 2, k = 0; i + 1 < number.size() && k < 46; i += 2, ++k)
            r[12 + k] = static_cast<unsigned char>(std::strtol(number.substr(i, 2).c_str(), nullptr, 16));
    } else if (number != "-") {
        // The field is bytes 12 to 57. A shorter number is followed by the zeros set above; one of
        // 46 characters or more fills the field with no closing zero.
        std::memcpy(r + 12, number.data(), number.size() < 46 ? number.size() : 46);
    }
    // Bytes after the number field: not the program's business.
    std::memset(r + 58, 0x7F, 6);
    // Truncating is possible here because the lines are already in memory and the reader was
    // closed.
    std::ofstream out(p, std::ios::trunc);
    for (size_t i = 1; i < lines.size(); ++i)
        out << lines[i] << "\n";
    logLine("TV_GetEvent " + ch(c));
    return 1;
}
// Answered from the state file without a log line, as are the other state queries below.
int TV_IsTalkState(int c) { return int(stateValue("talk", c, 0)); }
void TV_OffHookCtrl(int c) { logLine("TV_OffHookCtrl " + ch(c)); }
void TV_HangUpCtrl(int c) { logLine("TV_HangUpCtrl " + ch(c)); }
int TV_IsDeviceBusy(int c) { return int(stateValue("busy", c, 0)); }
int TV_StartDial(int c, const char* number, int mode)
{
    logLine("TV_StartDial " + ch(c) + " " + number + " " + ch(mode));
    // A channel without a "dial" line answers 1, so a test needs one only for another result.
    return int(stateValue("dial", c, 1));
}
void TV_OpenLinePlay(int c) { logLine("TV_OpenLinePlay " + ch(c)); }
void TV_StopDial(int c) { logLine("TV_StopDial " + ch(c)); }
void TV_StartRecordFile(int c, const char* path, int, int)
{
    logLine("TV_StartRecordFile " + ch(c) + " " + path);
    std::ofstream wav(path, std::ios::binary | std::ios::trunc);
    // A 44-byte header for PCM, mono, 8000 Hz, 16 bits. Its sizes must fit the data written: 4
    // data bytes, and 36 + 4 = 40 in the RIFF field.
    const unsigned char header[44] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                      0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0};
    wav.write(reinterpret_cast<const char*>(header), 44);
    // The length is given because the data is all zero bytes: two silent samples.
    wav.write("\0\0\0\0", 4);
}
void TV_StopRecordFile(int c, int a, int b) { logLine("TV_StopRecordFile " + ch(c) + " " + ch(a) + " " + ch(b)); }
// Defaults to 1 where TV_ReInit defaults to 0; "ready" and "reinit" lines override them per
// channel.
int TV_GetInitState(int c) { return int(stateValue("ready", c, 1)); }
int TV_ReInit(int c) { return int(stateValue("reinit", c, 0)); }
#ifndef MERX_VOICEBOX_NO_SERIAL
// Defining MERX_VOICEBOX_NO_SERIAL builds a library without this export.
unsigned int TV_GetSerial(int c) { return static_cast<unsigned int>(stateValue("serial", c, 0)); }
#endif
}
