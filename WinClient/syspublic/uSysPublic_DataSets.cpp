/*
 * Builds datasets from field definitions or grid columns, moves pictures between images and blobs,
 * and shows a timed hint. The grid is reached only through gridpart, which returns plain field
 * descriptions.
 */
#include "uSysPublic_DataSets.h"
#include "ClientDataSet.h"
#include "uSysPublic_Grid.h"
#include <QBuffer>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QThread>
#include <QToolTip>

std::unique_ptr<TClientDataSet> CloneDataSetStruct(const TFieldDefs* fieldDefs)
{
    if (!fieldDefs || fieldDefs->isEmpty())
        return nullptr;
    auto ds = std::make_unique<TClientDataSet>();
    for (const wire::FieldDef& d : *fieldDefs)
        ds->AddFieldDef(d.name, d.type, d.size);
    ds->CreateDataSet();   // an exception frees ds on its way out
    return ds;
}

std::unique_ptr<TClientDataSet> CreateDataSetFromGrid(TStringExGridCore* grid)
{
    auto ds = std::make_unique<TClientDataSet>();
    for (const gridpart::GridField& f : gridpart::DataSetFieldsOfGrid(grid))
        ds->AddFieldDef(f.name, f.currency ? wire::FieldType::Float : wire::FieldType::String, f.currency ? 0 : 100);
    // CreateDataSet has not been called yet, so the caller can still add fields.
    return ds;
}

void PictureToVariant(const QImage& picture, QVariant& v)
{
    v = QVariant();
    if (picture.isNull())
        return;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // A failed save leaves v null, the same result as for an empty picture.
    if (picture.save(&buf, "BMP"))
        v = bytes;
}

void BlobToImage(QLabel* image, const QByteArray& blob)
{
    if (!image || blob.isEmpty())
        return;
    QImage img;
    // The cast matters where char is signed: the byte would read as -1 and never equal 0xFF.
    const bool jpeg = quint8(blob.at(0)) == 0xFF;
    const bool ok = jpeg ? img.loadFromData(blob, "JPEG") : img.loadFromData(blob);
    if (ok)
        image->setPixmap(QPixmap::fromImage(img));
    else
        image->clear();
}

void BlobToImage(QLabel* image, TField* field)
{
    if (!field || field->IsNull())
        return;
    BlobToImage(image, field->Value().toByteArray());
}

void ShowHintAtCursor(const QString& text, int milliseconds)
{
    if (text.trimmed().isEmpty())
        return;
    QToolTip::showText(QCursor::pos() + QPoint(0, 22), text);
    // Lets the hint be painted before the thread sleeps; user input stays queued until later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A negative time converted to ulong would become an enormous wait, hence the floor of 0.
    QThread::msleep(ulong(std::max(0, milliseconds)));
    QToolTip::hideText();
}
