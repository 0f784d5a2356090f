/*
 * Holds a record's picture as plain bytes of JPEG or BMP data and does everything the editors need
 * with it: decoding, taking in files, shrinking, viewing, exporting and capturing from a document
 * camera. `picture::Read` is the common gate: viewer and box pass new bytes through it and keep
 * nothing it cannot decode. The viewer and the camera dialog collect their result in their own
 * `Picture` member, and the functions that run them copy it to the caller only when `Saved` or
 * `Captured` was set. The picture box joins these parts, letting its owner alter new bytes through
 * `OnChanged` before they are shown.
 */
#include "uBasicPicture.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uDocCamera.h"
#include "uFileDialogs.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

// Read at the moment a camera dialog opens its camera, so a new value counts from the next dialog
// on.
QString DocCameraFolder;

namespace picture {

// Written as description|patterns; Qt's own open dialog needs it converted by `QtFileFilter`
// first, while `AskSaveFileName` is given it as it stands.
QString FileFilter() { return QStringLiteral("All Image File (*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg"); }

QImage Read(const QByteArray& Bytes)
{
    QImage img;
    // `at(0)` below needs at least one byte, so an empty array leaves here with the null image.
    if (Bytes.isEmpty())
        return img;
    // The cast matters: where `char` is signed the byte 0xFF reads as -1 and would never equal
    // 0xFF.
    const bool jpeg = static_cast<unsigned char>(Bytes.at(0)) == 0xFF;
    if (!img.loadFromData(Bytes, jpeg ? "JPG" : "BMP"))
        return QImage();
    return img;
}

// Tries the stored-picture rule first and a general decode second. `Bytes` is assigned only right
// before a true return, so a caller's picture survives a failed load.
bool FromFile(const QString& FileName, QByteArray& Bytes)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // Accepted bytes are kept unchanged instead of being encoded again, so a JPEG loses no quality
    // on its way in.
    if (!Read(data).isNull()) {
        Bytes = data;   // a JPEG or a bitmap as it stands
        return true;
    }
    QImage img;
    // Without a format name Qt goes by the content alone.
    if (data.isEmpty() || !img.loadFromData(data))
        return false;
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    // BMP data starts with "BM", not 0xFF, so `Read` will later take its bitmap branch for these
    // bytes.
    if (!img.save(&buf, "BMP"))
        return false;
    Bytes = buf.data();
    return true;
}

// The new sizes are written only when the result is true, so callers must not use them otherwise.
// 1000 x 500 within 400 x 400 gives the factors 0.4 by height 0.8 and by width 0.4; the width is
// tighter, so the result is 400 x 200.
bool FitPictureSize(int Width, int Height, int MaxWidth, int MaxHeight, int& NewWidth, int& NewHeight)
{
    // Refusing sizes of zero or less also keeps the divisions below from dividing by zero.
    if (Width <= 0 || Height <= 0 || (Height <= MaxHeight && Width <= MaxWidth))
        return false;
    // One factor for both sides, the tighter bound's, so the picture keeps its proportions and
    // stays within both bounds.
    const double byHeight = double(MaxHeight) / Height, byWidth = double(MaxWidth) / Width;
    if (byHeight <= byWidth) {
        NewHeight = MaxHeight;
        NewWidth = int(std::nearbyint(byHeight * Width));
    } else {
        NewWidth = MaxWidth;
        NewHeight = int(std::nearbyint(double(Height) * MaxWidth / Width));
    }
    // A very flat picture can round to nothing: 10000 x 10 within 400 x 400 gives a height of 0.4,
    // rounded to 0 and raised here to 1, since an image without height cannot be scaled or saved.
    NewWidth = std::max(1, NewWidth);
    NewHeight = std::max(1, NewHeight);
    return true;
}

// JPEG has no transparency, hence the conversion to RGB32 before saving. Quality is clamped, so 0
// becomes 1 and 120 becomes 100; -1, which Qt would take as its default quality, becomes 1 too.
QByteArray ToJpeg(const QImage& Image, int Quality)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    Image.convertToFormat(QImage::Format_RGB32).save(&buf, "JPG", std::clamp(Quality, 1, 100));
    return buf.data();
}

} // namespace picture

// A readable picture is encoded again even when it already fits the bounds, so each further call
// on the same bytes costs some quality. The result is true on every path and does not tell whether
// the bytes changed.
bool ShrinkPictureToJpeg(QByteArray& Picture, int MaxWidth, int MaxHeight, int Quality)
{
    // Stored pictures go by the rule; a picture straight from a file (PNG, GIF ...) by its content.
    QImage img = picture::Read(Picture);
    if (img.isNull() && !Picture.isEmpty())
        img.loadFromData(Picture);
    if (img.isNull())
        return true;
    int w = 0, h = 0;
    // `w` and `h` already keep the proportions, so Qt is told to use them exactly; its own ratio
    // handling could take off another pixel.
    if (picture::FitPictureSize(img.width(), img.height(), MaxWidth, MaxHeight, w, h))
        img = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Picture = picture::ToJpeg(img, Quality);
    return true;
}

// ---- viewer

namespace {

// `seam::askModal` gets both a description of the question and the lambda that opens the Qt
// dialog. An empty answer means no file was chosen, and both callers then leave the current
// picture alone.
QString askOpenPicture(QWidget* Parent)
{
    const QString filter = picture::FileFilter();
    seam::ModalRequest req{QStringLiteral("OpenFile"), QString(), QString(), QString(), QString(), {{QStringLiteral("filter"), filter}}};
    return seam::askModal(req, [&] {
               return QVariant(QFileDialog::getOpenFileName(Parent, QStringLiteral("打开"), QString(), QtFileFilter(filter)));
           })
        .toString();
}

void unsupportedPicture()
{
    ShowMsg(QStringLiteral("错误"), QStringLiteral("不支持这种格式的图片！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

} // namespace

TfrmBasicPicture::TfrmBasicPicture(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicPicture"));
    setWindowTitle(QStringLiteral("图片显示"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TTBToolbar(this, QStringLiteral("功能按钮窗口"));
    bar->setWindowTitle(QStringLiteral("功能按钮窗口"));
    auto add = [&](const char* name, const QString& caption) { return bar->AddItem(new TTBItem(this, QString::fromLatin1(name), caption)); };
    tbOpen = add("tbOpen", QStringLiteral("打开"));
    tbScanCtrl = add("tbScanCtrl", QStringLiteral("高拍仪"));
    tbExport = add("tbExport", QStringLiteral("导出"));
    tbClear = add("tbClear", QStringLiteral("清空"));
    bar->addSeparator();
    tbMax = add("tbMax", QStringLiteral("放大"));
    tbMin = add("tbMin", QStringLiteral("缩小"));
    bar->addSeparator();
    tbSave = add("tbSave", QStringLiteral("保存"));
    tbExit = add("tbExit", QStringLiteral("退出"));
    root->addWidget(bar);
    ImageArea = new QScrollArea(this);
    ImageArea->setAlignment(Qt::AlignCenter);
    Image1 = new QLabel(ImageArea);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    ImageArea->setWidget(Image1);
    // The label fills the visible area, which lets its centre alignment work for pictures smaller
    // than the window.
    ImageArea->setWidgetResizable(true);
    root->addWidget(ImageArea, 1);
    connect(tbOpen, &QAction::triggered, this, [this] { tbOpenClick(); });
    connect(tbScanCtrl, &QAction::triggered, this, [this] { tbScanCtrlClick(); });
    connect(tbExport, &QAction::triggered, this, [this] { tbExportClick(); });
    connect(tbClear, &QAction::triggered, this, [this] { tbClearClick(); });
    connect(tbMax, &QAction::triggered, this, [this] { Zoom(40); });
    connect(tbMin, &QAction::triggered, this, [this] { Zoom(-40); });
    // The only place that sets `Saved`. Leaving in another way keeps it false, and `ShowPicture`
    // then drops whatever was opened, captured or cleared.
    connect(tbSave, &QAction::triggered, this, [this] {
        Saved = true;
        accept();
    });
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
    resize(626, 512);
    FormCreate();
}

// Keeps `Picture` either empty or decodable, which export and save build on. Zooming is switched
// off so that a new picture starts at its own size.
void TfrmBasicPicture::SetPicture(const QByteArray& Bytes)
{
    Picture = picture::Read(Bytes).isNull() ? QByteArray() : Bytes;
    m_stretched = false;
    showImage();
}

// Opening, export and zoom stay available; a picture opened in this mode is only looked at,
// because `ShowPicture` hands nothing back when read-only.
void TfrmBasicPicture::SetReadOnly(bool ReadOnly)
{
    tbSave->setVisible(!ReadOnly);
    tbScanCtrl->setVisible(!ReadOnly);
    tbClear->setVisible(!ReadOnly);
}

// Decodes from `Picture` on each call rather than from the shown pixmap, so repeated zooming
// always scales the original and does not add up blur.
void TfrmBasicPicture::showImage()
{
    const QImage img = picture::Read(Picture);
    if (img.isNull()) {
        Image1->clear();
        return;
    }
    if (m_stretched) {
        Image1->setPixmap(QPixmap::fromImage(img.scaled(ImageArea->viewport()->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    // At its own size, a 1000 x 700 picture gives a window of 1024 x 764, a 100 x 100 one the
    // minimum of 520 x 320, and a 3000 x 3000 one the maximum of 1600 x 1000.
    Image1->setPixmap(QPixmap::fromImage(img));
    // The window fits the picture, within the screen.
    resize(std::max(520, std::min(img.width() + 24, 1600)), std::max(320, std::min(img.height() + 64, 1000)));
}

void TfrmBasicPicture::tbOpenClick()
{
    const QString file = askOpenPicture(this);
    if (file.isEmpty())
        return;
    QByteArray bytes;
    if (!picture::FromFile(file, bytes)) {
        unsupportedPicture();
        return;
    }
    SetPicture(bytes);
}

void TfrmBasicPicture::tbScanCtrlClick()
{
    QByteArray bytes;
    if (CaptureScanPicture(bytes))
        SetPicture(bytes);
}

void TfrmBasicPicture::tbExportClick()
{
    if (Picture.isEmpty())
        return;
    const QString file = AskSaveFileName(this, QStringLiteral("*.jpg"), picture::FileFilter());
    if (file.isEmpty())
        return;
    // Written in its own format, whatever the name's extension says.
    QFile f(file);
    // A write of fewer bytes than the picture holds counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(Picture) != Picture.size())
        ShowMsg(QStringLiteral("错误"), QStringLiteral("图片不能写入：") + file, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

// Only empties the viewer's copy; the caller's picture becomes empty once the user saves.
void TfrmBasicPicture::tbClearClick()
{
    Picture.clear();
    showImage();
}

// Changes the window by `Step` pixels each way, not the picture by a factor: 626 x 512 becomes 666
// x 552 for 40. The resize must come before `showImage`, which fits the picture to the viewport it
// finds. The fitted display lasts until `SetPicture`.
void TfrmBasicPicture::Zoom(int Step)
{
    m_stretched = true;
    resize(std::max(200, width() + Step), std::max(160, height() + Step));
    showImage();
}

bool ShowPicture(QByteArray& Picture, bool ReadOnly)
{
    TfrmBasicPicture f;
    f.SetPicture(Picture);
    f.SetReadOnly(ReadOnly);
    f.Saved = false;
    f.exec();
    if (ReadOnly || !f.Saved)
        return false;
    Picture = f.Picture;
    return true;
}

// Works in two steps: the server call names the record, then the dataset fetches it through its
// provider. `Kind` and `ID` travel only with the call, so it must come before the open.
bool ShowBasicInfoPicture(QChar Kind, const QString& ID)
{
    if (ID.trimmed().isEmpty() || !DataModule1)
        return false;
    TClientDataSet ds(nullptr, QStringLiteral("BasicDataSet"));
    ds.ProviderName = QStringLiteral("BasicProvider");
    // Starts at the value that means no record, so a call that leaves it unset is treated as
    // nothing found.
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenRecordPicture, GetOperatorID(), GetCompanyID(), QString(Kind), ID, Var(result)))
        return false;
    if (result == -1) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("数据库中没有符合条件的记录！"), QStringLiteral("myok"));
        return false;
    }
    ds.RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(&ds) || ds.IsEmpty())
        return false;
    // A missing field ends like an empty or unreadable one, with the message that there is no
    // picture.
    TField* f = ds.FindField(QStringLiteral("UserImage"));
    QByteArray bytes = f ? f->Value().toByteArray() : QByteArray();
    if (picture::Read(bytes).isNull()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("该基本信息没有图片！"), QStringLiteral("myok"));
        return false;
    }
    return ShowPicture(bytes, true);
}

// ---- document camera

struct TfrmScanCtrl::Impl
{
    // Kept behind `Impl` so that the header does not depend on the camera's own header.
    doccamera::TDocCamera camera;
};

// Builds the controls and wires them to the camera, but opens nothing: the lists stay empty until
// `OpenCamera` runs.
TfrmScanCtrl::TfrmScanCtrl(QWidget* Parent) : TfrmBaseEditForm(Parent), d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("frmScanCtrl"));
    setWindowTitle(QStringLiteral("高拍仪"));
    auto* root = new QHBoxLayout(this);
    auto* view = new QLabel(QStringLiteral("视频画面由高拍仪的驱动程序显示"), this);
    view->setObjectName(QStringLiteral("ScanCtrl1"));
    view->setAlignment(Qt::AlignCenter);
    view->setFrameShape(QFrame::StyledPanel);
    view->setMinimumSize(560, 420);
    root->addWidget(view, 1);
    auto* side = new QVBoxLayout;
    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    auto combo = [&](const char* name, const QString& label, int row) {
        auto* c = new QComboBox(group);
        c->setObjectName(QString::fromLatin1(name));
        grid->addWidget(new QLabel(label, group), row, 0);
        grid->addWidget(c, row, 1);
        return c;
    };
    cbxDevice = combo("cbxDevice", QStringLiteral("设备列表"), 0);
    cbxResolution = combo("cbxResolution", QStringLiteral("分辨率"), 1);
    cbxScanSize = combo("cbxScanSize", QStringLiteral("扫描尺寸"), 2);
    cbxRotate = combo("cbxRotate", QStringLiteral("旋转角度"), 3);
    cbxColor = combo("cbxColor", QStringLiteral("色彩"), 4);
    cbxAutoCrop = new QCheckBox(QStringLiteral("纠偏裁边"), group);
    cbxRemoveBack = new QCheckBox(QStringLiteral("去底色"), group);
    grid->addWidget(cbxAutoCrop, 5, 1);
    grid->addWidget(cbxRemoveBack, 6, 1);
    side->addWidget(group);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        side->addWidget(b);
        return b;
    };
    btnOpenVideo = button("btnOpenVideo", QStringLiteral("打开视频(&O)"));
    btnCloseVideo = button("btnCloseVideo", QStringLiteral("关闭视频(&C)"));
    btnProperty = button("btnProperty", QStringLiteral("属性"));
    btnZoomIn = button("btnZoomIn", QStringLiteral("放大"));
    btnZoomOut = button("btnZoomOut", QStringLiteral("缩小"));
    side->addStretch(1);
    btnCapture = button("btnCapture", QStringLiteral("拍照确定(&Y)"));
    root->addLayout(side);

    doccamera::TDocCamera& cam = d->camera;
    // `activated` fires only for a choice by the user, so filling the lists or setting an index in
    // code sends nothing to the camera. Another device can have other resolutions and scan sizes,
    // so both lists are filled again.
    connect(cbxDevice, &QComboBox::activated, this, [this](int i) {
        d->camera.SelectDevice(i);
        fillResolutions();
    });
    connect(cbxResolution, &QComboBox::activated, this, [&cam](int i) { cam.SelectResolution(i); });
    connect(cbxScanSize, &QComboBox::activated, this, [&cam](int i) { cam.SelectScanSize(i); });
    connect(cbxRotate, &QComboBox::activated, this, [&cam](int i) { cam.SelectRotation(i); });
    connect(cbxColor, &QComboBox::activated, this, [&cam](int i) { cam.SelectColorMode(i); });
    connect(cbxAutoCrop, &QCheckBox::toggled, this, [&cam](bool on) { cam.SetAutoCrop(on); });
    connect(cbxRemoveBack, &QCheckBox::toggled, this, [&cam](bool on) { cam.SetRemoveBackground(on); });
    connect(btnOpenVideo, &QPushButton::clicked, this, [&cam] { cam.StartVideo(); });
    connect(btnCloseVideo, &QPushButton::clicked, this, [&cam] { cam.StopVideo(); });
    connect(btnProperty, &QPushButton::clicked, this, [&cam] { cam.ShowProperties(); });
    connect(btnZoomIn, &QPushButton::clicked, this, [&cam] { cam.ZoomIn(); });
    connect(btnZoomOut, &QPushButton::clicked, this, [&cam] { cam.ZoomOut(); });
    connect(btnCapture, &QPushButton::clicked, this, [this] { TakePicture(); });
    resize(823, 577);
    FormCreate();
}

// Defined here because `unique_ptr` needs the complete `Impl` to delete it.
TfrmScanCtrl::~TfrmScanCtrl() = default;

// Must run before the dialog is shown, and once per dialog, since the device, rotation and colour
// entries are appended without clearing.
bool TfrmScanCtrl::OpenCamera()
{
    doccamera::TDocCamera& cam = d->camera;
    if (!cam.Open(DocCameraFolder.isEmpty() ? GetExeDir() : DocCameraFolder)) {
        ShowMsg(QStringLiteral("提示"), cam.LastError(), QStringLiteral("myok"));
        return false;
    }
    const QStringList devices = cam.DeviceNames();
    if (devices.isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("没有连接高拍仪，请检查设备的连接。"), QStringLiteral("myok"));
        return false;
    }
    cbxDevice->addItems(devices);
    cbxDevice->setCurrentIndex(0);
    fillResolutions();
    // The position of an entry is what `SelectRotation` receives (index 1 for 90 degrees), and
    // likewise for the colours below, so the order of these texts must not change on its own.
    cbxRotate->addItems({QStringLiteral("0度"), QStringLiteral("90度"), QStringLiteral("180度"), QStringLiteral("270度")});
    cbxColor->addItems({QStringLiteral("彩色"), QStringLiteral("灰度"), QStringLiteral("黑白")});
    cbxRotate->setCurrentIndex(0);
    cbxColor->setCurrentIndex(0);
    return true;
}

// Entries keep the order of `Resolutions()`, because `SelectResolution` gets the list index and
// not the size. With an empty list, setting index 0 simply leaves nothing selected.
void TfrmScanCtrl::fillResolutions()
{
    cbxResolution->clear();
    for (const doccamera::TResolution& r : d->camera.Resolutions())
        cbxResolution->addItem(QStringLiteral("%1 * %2").arg(r.Width).arg(r.Height));
    cbxResolution->setCurrentIndex(0);
    cbxScanSize->clear();
    cbxScanSize->addItems(doccamera::ScanSizeItems(d->camera.ScanSizeCapability()));
    cbxScanSize->setCurrentIndex(0);
}

bool TfrmScanCtrl::TakePicture()
{
    // `bounded(9999)` gives 0 to 9998, so adding 10000 below always makes five digits: 42 becomes
    // Scan10042.jpg.
    const int n = int(QRandomGenerator::global()->bounded(9999));
    const QString file = QDir(GetWinTempPath()).filePath(QStringLiteral("Scan%1.jpg").arg(n + 10000));
    QByteArray bytes;
    // The frame travels through a temporary file, read only after `Capture` reported success. On
    // failure the dialog stays open for another try.
    if (!d->camera.Capture(file) || !picture::FromFile(file, bytes)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("高拍仪没有拍到图片，请重试。"), QStringLiteral("myok"));
        return false;
    }
    // Result and flag are set before `accept` ends the dialog, as `CaptureScanPicture` reads them
    // right after.
    Picture = bytes;
    Captured = true;
    accept();
    return true;
}

bool CaptureScanPicture(QByteArray& Picture)
{
    TfrmScanCtrl f;
    // Without a camera the dialog never appears; `OpenCamera` has already shown the reason.
    if (!f.OpenCamera())
        return false;
    f.exec();
    if (!f.Captured)
        return false;
    Picture = f.Picture;
    return true;
}

// ---- picture box

TPictureBox::TPictureBox(QWidget* Parent) : QLabel(Parent)
{
    setAlignment(Qt::AlignCenter);
    // `SetPicture` scales with the proportions kept; the label's own scaling would distort the
    // picture to fill the box.
    setScaledContents(false);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(120, 120);
}

// Keeps the full bytes and scales only the pixmap, so the viewer opened from the box shows the
// picture in its original size.
void TPictureBox::SetPicture(const QByteArray& Bytes)
{
    const QImage img = picture::Read(Bytes);
    m_bytes = img.isNull() ? QByteArray() : Bytes;
    if (img.isNull()) {
        clear();
        return;
    }
    // Scales for the size the box has at this call, taking at least 120 each way in case it has no
    // layout yet, less 4 pixels. A box of 200 x 100 counts as 200 x 120 and leaves 196 x 116.
    const QSize room = size().expandedTo(QSize(120, 120)) - QSize(4, 4);
    setPixmap(QPixmap::fromImage(img.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TPictureBox::LoadFile(const QString& FileName)
{
    QByteArray bytes;
    if (!picture::FromFile(FileName, bytes)) {
        unsupportedPicture();
        return false;
    }
    // Called before `SetPicture` and by reference, so what the handler makes of the bytes, such as
    // a shrunk JPEG, is what the box shows and keeps.
    if (OnChanged)
        OnChanged(bytes);
    SetPicture(bytes);
    return true;
}

// The check of `ReadOnly` sits here and not in `LoadFile`, so code calling `LoadFile` directly can
// fill a read-only box.
bool TPictureBox::OpenFile()
{
    if (ReadOnly)
        return false;
    const QString file = askOpenPicture(this);
    return !file.isEmpty() && LoadFile(file);
}

void TPictureBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        OpenFile();
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // The viewer gets a copy, so `m_bytes` stays as it is unless the user saves.
    QByteArray bytes = m_bytes;
    if (ShowPicture(bytes, ReadOnly)) {
        // A picture cleared in the viewer comes back empty; the handler is not called for it, and
        // `SetPicture` then empties the box.
        if (!bytes.isEmpty() && OnChanged)
            OnChanged(bytes);
        SetPicture(bytes);
    }
}
