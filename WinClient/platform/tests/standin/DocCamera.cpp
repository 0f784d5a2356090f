// A stand-in for the document camera's bridge, for tests: two devices, two resolutions (1024 x 768
// and 640 x 480), the scan-size capability from MERX_DOCCAMERA_SIZES (8 when unset), every call
// logged as a line to MERX_DOCCAMERA_LOG, and a capture that writes a JPEG of the chosen
// resolution, filled with the colour of the chosen device.
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

int g_device = 0, g_resolution = 0;
const int kWidths[] = {1024, 640};
const int kHeights[] = {768, 480};

void logLine(const std::string& line)
{
    const char* p = std::getenv("MERX_DOCCAMERA_LOG");
    if (!p || !*p)
        return;
    std::ofstream out(p, std::ios::app);
    out << line << "\n";
}

} // namespace

extern "C" {

int DC_DeviceCount() { return 2; }
int DC_DeviceName(int i, char* buf, int size)
{
    const std::string name = i == 0 ? "试用高拍仪 A" : "试用高拍仪 B";
    if (size <= 0)
        return 0;
    std::strncpy(buf, name.c_str(), size_t(size - 1));
    buf[size - 1] = '\0';
    return int(name.size());
}
void DC_SelectDevice(int i)
{
    g_device = i;
    logLine("device " + std::to_string(i));
}
int DC_ResolutionCount() { return 2; }
int DC_ResolutionWidth(int i) { return i >= 0 && i < 2 ? kWidths[i] : 0; }
int DC_ResolutionHeight(int i) { return i >= 0 && i < 2 ? kHeights[i] : 0; }
void DC_SelectResolution(int i)
{
    g_resolution = i >= 0 && i < 2 ? i : 0;
    logLine("resolution " + std::to_string(i));
}
int DC_ScanSizeCapability()
{
    const char* v = std::getenv("MERX_DOCCAMERA_SIZES");
    return v && *v ? std::atoi(v) : 8;
}
void DC_SelectScanSize(int i) { logLine("scansize " + std::to_string(i)); }
void DC_SelectRotation(int i) { logLine("rotation " + std::to_string(i)); }
void DC_SelectColorMode(int i) { logLine("color " + std::to_string(i)); }
void DC_SetAutoCrop(int on) { logLine("autocrop " + std::to_string(on)); }
void DC_SetRemoveBackground(int on) { logLine("background " + std::to_string(on)); }
void DC_StartVideo() { logLine("video on"); }
void DC_StopVideo() { logLine("video off"); }
void DC_ShowProperties() { logLine("properties"); }
void DC_ZoomIn() { logLine("zoom in"); }
void DC_ZoomOut() { logLine("zoom out"); }
int DC_Capture(const char* fileName)
{
    QImage img(kWidths[g_resolution], kHeights[g_resolution], QImage::Format_RGB32);
    img.fill(g_device == 0 ? QColor(40, 120, 200) : QColor(200, 80, 40));
    const bool ok = img.save(QString::fromUtf8(fileName), "JPG", 90);
    logLine(std::string("capture ") + fileName);
    return ok ? 0 : -1;
}

} // extern "C"
