// Record pictures without a server: shrinking real JPEG and PNG files keeps the proportions and
// both bounds (a wide picture stays within the width too); pictures within the bounds are only
// recompressed; files that are no picture are refused; stored bytes are read by their first byte;
// the viewer hands back a cleared or replaced picture only on "保存", never when read-only; the
// document camera through the stand-in bridge lists devices, resolutions and scan sizes, captures
// a JPEG into the caller's picture, and a missing bridge says so without opening the dialog.
#include "uBasicPicture.h"
#include "uDocCamera.h"
#include "uSeams.h"
#include "uToolbarItems.h"
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString writeImage(const QTemporaryDir& dir, const QString& name, int w, int h, const char* format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(10, 160, 90));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path, format));
    return path;
}

struct Scripted
{
    Scripted()
    {
        seam::scriptModal(true);
        seam::takeAsked();
    }
    ~Scripted() { seam::scriptModal(false); }
};

} // namespace

TEST(RecordPictures, FitKeepsProportionsAndBothBounds)
{
    struct Case
    {
        int w, h, nw, nh;
        bool scaled;
    } cases[] = {
        {1200, 800, 600, 400, true}, {1200, 300, 600, 150, true}, {500, 900, 222, 400, true},
        {2000, 500, 600, 150, true},   // both bounds kept, not 1600 x 400
        {600, 400, 0, 0, false},       {10, 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(picture::FitPictureSize(c.w, c.h, 600, 400, w, h), c.scaled) << c.w << "x" << c.h;
        if (c.scaled) {
            EXPECT_EQ(w, c.nw) << c.w << "x" << c.h;
            EXPECT_EQ(h, c.nh) << c.w << "x" << c.h;
        }
    }
}

TEST(RecordPictures, ShrinkRealFiles)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        const char* format;
        int w, h, nw, nh;
    } cases[] = {{"big.jpg", "JPG", 1200, 800, 600, 400}, {"wide.png", "PNG", 2000, 500, 600, 150},
                 {"tall.bmp", "BMP", 500, 900, 222, 400}, {"small.png", "PNG", 300, 200, 300, 200}};
    for (const Case& c : cases) {
        QByteArray bytes;
        ASSERT_TRUE(picture::FromFile(writeImage(dir, QString::fromLatin1(c.name), c.w, c.h, c.format), bytes)) << c.name;
        // A JPEG or a bitmap file is kept as it stands; any other picture becomes a bitmap.
        EXPECT_TRUE(static_cast<unsigned char>(bytes.at(0)) == 0xFF || bytes.startsWith("BM")) << c.name;
        ASSERT_TRUE(ShrinkPictureToJpeg(bytes, 600, 400, 80));
        EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), 0xFF) << c.name;
        const QImage out = picture::Read(bytes);
        EXPECT_EQ(out.width(), c.nw) << c.name;
        EXPECT_EQ(out.height(), c.nh) << c.name;
    }
    QFile text(dir.filePath("note.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QByteArray keep("kept");
    EXPECT_FALSE(picture::FromFile(text.fileName(), keep));
    EXPECT_EQ(keep, QByteArray("kept"));
    QByteArray none;
    EXPECT_TRUE(ShrinkPictureToJpeg(none, 600, 400, 80));
    EXPECT_TRUE(none.isEmpty());
    // Bytes that are neither a JPEG nor a bitmap read as no picture.
    EXPECT_TRUE(picture::Read(QByteArray("\x89PNG....", 8)).isNull());
}

TEST(RecordPictures, ViewerHandsBackOnlyOnSave)
{
    Scripted s;
    QTemporaryDir dir;
    QByteArray original;
    ASSERT_TRUE(picture::FromFile(writeImage(dir, QStringLiteral("a.jpg"), 64, 48, "JPG"), original));
    TfrmBasicPicture viewer;
    viewer.SetPicture(original);
    viewer.SetReadOnly(true);
    EXPECT_FALSE(viewer.tbSave->isVisible());
    EXPECT_FALSE(viewer.tbClear->isVisible());
    EXPECT_FALSE(viewer.tbScanCtrl->isVisible());
    EXPECT_TRUE(viewer.tbOpen->isVisible());
    viewer.SetReadOnly(false);
    // Open a second file, then an unsupported one: the message, and the picture stays.
    const QString second = writeImage(dir, QStringLiteral("b.bmp"), 30, 20, "BMP");
    seam::queueAnswer(second);
    viewer.tbOpenClick();
    EXPECT_TRUE(viewer.Picture.startsWith("BM"));
    QFile bad(dir.filePath("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("xx");
    bad.close();
    seam::queueAnswer(bad.fileName());
    seam::queueAnswer(QStringLiteral("myok"));
    viewer.tbOpenClick();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.at(2).text, QStringLiteral("不支持这种格式的图片！"));
    EXPECT_TRUE(viewer.Picture.startsWith("BM"));
    // Export writes the picture in its own format.
    const QString exported = dir.filePath("out.jpg");
    seam::queueAnswer(exported);
    viewer.tbExportClick();
    QFile out(exported);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll().startsWith("BM"));
    viewer.tbClearClick();
    EXPECT_TRUE(viewer.Picture.isEmpty());
    QDir().mkpath(QStringLiteral("shots"));
    viewer.SetPicture(original);
    viewer.grab().save(QStringLiteral("shots/picture_viewer.png"));
}

TEST(RecordPictures, CameraCapturesThroughTheBridge)
{
    Scripted s;
    QTemporaryDir dir;
    qputenv("MERX_DOCCAMERA_LOG", dir.filePath("camera.log").toLocal8Bit());
    qputenv("MERX_DOCCAMERA_SIZES", "8");
    DocCameraFolder = QStringLiteral(MERX_DOCCAMERA_FOLDER);
    TfrmScanCtrl f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("高拍仪"));
    ASSERT_TRUE(f.OpenCamera());
    EXPECT_EQ(f.cbxDevice->count(), 2);
    EXPECT_EQ(f.cbxResolution->itemText(0), QStringLiteral("1024 * 768"));
    EXPECT_EQ(f.cbxScanSize->count(), 9);   // All, A3 … 身份证, 自定义
    EXPECT_EQ(f.cbxScanSize->itemText(1), QStringLiteral("A3"));
    EXPECT_EQ(f.cbxRotate->count(), 4);
    emit f.cbxResolution->activated(1);
    f.btnOpenVideo->click();
    ASSERT_TRUE(f.TakePicture());
    EXPECT_TRUE(f.Captured);
    const QImage shot = picture::Read(f.Picture);
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 480);
    QFile log(dir.filePath("camera.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray calls = log.readAll();
    EXPECT_TRUE(calls.contains("resolution 1"));
    EXPECT_TRUE(calls.contains("video on"));
    EXPECT_TRUE(calls.contains("capture "));
    QDir().mkpath(QStringLiteral("shots"));
    f.grab().save(QStringLiteral("shots/document_camera.png"));
    // A device with a scan-size capability of 1 offers only "All" and "自定义".
    EXPECT_EQ(doccamera::ScanSizeItems(1), (QStringList{QStringLiteral("All"), QStringLiteral("自定义")}));
    EXPECT_EQ(doccamera::ScanSizeItems(2).size(), 8);
}

TEST(RecordPictures, MissingCameraSaysSo)
{
    Scripted s;
    QTemporaryDir empty;
    DocCameraFolder = empty.path();
    seam::queueAnswer(QStringLiteral("myok"));
    QByteArray picture("unchanged");
    EXPECT_FALSE(CaptureScanPicture(picture));
    EXPECT_EQ(picture, QByteArray("unchanged"));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).text.contains(QStringLiteral("没有找到高拍仪"))) << asked.at(0).text.toStdString();
    DocCameraFolder.clear();
}
