#pragma once
// Record pictures: the picture rule (a picture is kept as the bytes its graphic writes, JPEG data
// or BMP data; bytes starting with $FF read as JPEG, anything else as a bitmap), the viewer
// `ShowPicture` (`TfrmBasicPicture`), the read-only display of a record's stored picture
// `ShowBasicInfoPicture`, `ShrinkPictureToJpeg` for pictures bound in size, the document-camera
// dialog `CaptureScanPicture` (`TfrmScanCtrl`), and the picture box the editors show a record's
// picture in. The rules without widgets are in namespace picture.
#include "uBaseEditForm.h"
#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <functional>

class QComboBox;
class QCheckBox;
class QPushButton;
class QScrollArea;
class TTBItem;

namespace picture {
// The filter of the open and save dialogs.
QString FileFilter();
// Reads stored bytes by the rule; a null image for no picture or unreadable bytes.
QImage Read(const QByteArray& Bytes);
// The bytes of a picture file as the rule keeps them: a JPEG or a bitmap file as it stands, any
// other picture written as a bitmap; false (Bytes untouched) for a file that is no picture.
bool FromFile(const QString& FileName, QByteArray& Bytes);
// The scaled size of a picture that exceeds the bounds, keeping its proportions and both bounds;
// false when it already fits. Rounded to the nearest integer, ties to even.
bool FitPictureSize(int Width, int Height, int MaxWidth, int MaxHeight, int& NewWidth, int& NewHeight);
// A JPEG of the image at Quality (1-100).
QByteArray ToJpeg(const QImage& Image, int Quality);
} // namespace picture

// Replaces the picture (stored bytes by the rule, or any picture file's bytes Qt reads) by a JPEG
// within the bounds at Quality; empty or unreadable bytes stay as they are. True.
bool ShrinkPictureToJpeg(QByteArray& Picture, int MaxWidth, int MaxHeight, int Quality);

class TfrmBasicPicture : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicPicture(QWidget* Parent = nullptr);
    void SetPicture(const QByteArray& Bytes);
    void SetReadOnly(bool ReadOnly);

    QByteArray Picture;   // the picture shown, empty when cleared
    bool Saved = false;
    QLabel* Image1;
    QScrollArea* ImageArea;
    TTBItem *tbOpen, *tbScanCtrl, *tbExport, *tbClear, *tbMax, *tbMin, *tbSave, *tbExit;

    void tbOpenClick();
    void tbScanCtrlClick();
    void tbExportClick();
    void tbClearClick();
    void Zoom(int Step);

private:
    void showImage();
    bool m_stretched = false;
};

// The viewer on a copy of the picture; true when the user pressed "保存" (never when ReadOnly),
// and then Picture holds the result (empty when cleared).
bool ShowPicture(QByteArray& Picture, bool ReadOnly);
// The stored picture of the record `ID` of `Kind`, shown read-only; false in practice.
bool ShowBasicInfoPicture(QChar Kind, const QString& ID);

// Where the document camera's bridge is looked for; empty: the program folder.
extern QString DocCameraFolder;

class TfrmScanCtrl : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmScanCtrl(QWidget* Parent = nullptr);
    ~TfrmScanCtrl() override;
    // Opens the camera and fills the lists; false (with the reason shown) without a camera.
    bool OpenCamera();
    // Captures a frame into Picture and closes; false when no picture came.
    bool TakePicture();

    QByteArray Picture;
    bool Captured = false;
    QComboBox *cbxDevice, *cbxResolution, *cbxScanSize, *cbxRotate, *cbxColor;
    QCheckBox *cbxAutoCrop, *cbxRemoveBack;
    QPushButton *btnOpenVideo, *btnCloseVideo, *btnProperty, *btnZoomIn, *btnZoomOut, *btnCapture;

private:
    void fillResolutions();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The camera dialog; true when a frame was captured, and then Picture holds it (JPEG).
bool CaptureScanPicture(QByteArray& Picture);

// The picture of a record in an editor: stretched, a click opens the viewer (read-only when the
// box is), the right mouse button loads a file (not when read-only).
class TPictureBox : public QLabel
{
    Q_OBJECT
public:
    explicit TPictureBox(QWidget* Parent = nullptr);
    // Shows the bytes; unreadable bytes show nothing and keep no picture.
    void SetPicture(const QByteArray& Bytes);
    QByteArray Picture() const { return m_bytes; }
    bool ReadOnly = false;
    // Asks for a picture file and loads it; false when none was loaded.
    bool OpenFile();
    // Replaces the picture from a file; false (with the message) for a file that is no picture.
    bool LoadFile(const QString& FileName);
    // Runs after the picture was replaced from a file or the viewer (the ware editor shrinks it).
    std::function<void(QByteArray&)> OnChanged;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    QByteArray m_bytes;
};
