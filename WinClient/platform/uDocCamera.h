#pragma once
// The document camera, reached through our own bridge library "DocCamera.dll" (libDocCamera.so
// beside the program), loaded through the one vendor-library loader and bound by entry name. The
// bridge offers the camera's operations one entry each: devices, resolutions, scan sizes, rotation,
// colour mode, the two image clean-ups, live video, zoom, the properties dialog and the capture of
// the current frame to a JPEG file. Without the library, or with an entry missing, Open fails with
// a message that says so and every call does nothing.
#include <QString>
#include <QStringList>
#include <memory>

namespace doccamera {

// The bridge's Windows file name.
QString LibraryName();

struct TResolution
{
    int Width = 0;
    int Height = 0;
};

class TDocCamera
{
public:
    TDocCamera();
    ~TDocCamera();
    TDocCamera(const TDocCamera&) = delete;
    TDocCamera& operator=(const TDocCamera&) = delete;

    // Loads the bridge from the folder; false with LastError set.
    bool Open(const QString& Folder);
    bool IsOpen() const;
    QString LastError() const { return m_error; }

    QStringList DeviceNames() const;
    void SelectDevice(int Index);
    QList<TResolution> Resolutions() const;
    void SelectResolution(int Index);
    // The device's scan-size capability: above 1 it offers the paper sizes, 8 adds A3.
    int ScanSizeCapability() const;
    void SelectScanSize(int Index);
    void SelectRotation(int Index);
    void SelectColorMode(int Index);
    void SetAutoCrop(bool On);
    void SetRemoveBackground(bool On);
    void StartVideo();
    void StopVideo();
    void ShowProperties();
    void ZoomIn();
    void ZoomOut();
    // Writes the current frame as a JPEG file; false when the bridge is not open or no file came.
    bool Capture(const QString& FileName);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_error;
};

// The items of the scan-size list for a capability.
QStringList ScanSizeItems(int Capability);

} // namespace doccamera
