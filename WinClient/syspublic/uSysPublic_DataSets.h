#pragma once
// Dataset and picture helpers: an empty copy of a dataset's structure, a dataset whose fields
// mirror a grid's columns, pictures to and from blobs, and a passing hint under the mouse.
#include "Packet.h"
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class QLabel;
class TClientDataSet;
class TField;
class TStringExGridCore;

using TFieldDefs = QList<wire::FieldDef>;

// A new dataset (the caller owns it) created with a copy of the field definitions; none for
// none. An error while creating frees it and passes on.
std::unique_ptr<TClientDataSet> CloneDataSetStruct(const TFieldDefs* fieldDefs);
// Field definitions only, one per eligible grid column; the caller creates and fills it.
std::unique_ptr<TClientDataSet> CreateDataSetFromGrid(TStringExGridCore* grid);
// Null for an empty picture, else the picture's bytes (BMP).
void PictureToVariant(const QImage& picture, QVariant& v);
// A picture stored in a blob field into an image: JPEG when the first byte is $FF, else read as
// a bitmap (any format Qt recognises). An empty field changes nothing; a bad one empties it.
void BlobToImage(QLabel* image, TField* field);
void BlobToImage(QLabel* image, const QByteArray& blob);
// Text in a hint under the mouse for the given time (the program waits meanwhile).
void ShowHintAtCursor(const QString& text, int milliseconds);
