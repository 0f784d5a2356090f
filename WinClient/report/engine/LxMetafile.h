#pragma once
// Windows metafiles (placeable or plain WMF, EMF) drawn through SVG: libwmf and libemf2svg turn
// them into SVG, which QtSvg renders into the target rectangle.
#include <QByteArray>
#include <QImage>
#include <QRectF>

class QPainter;

enum class TLxMetafileKind { None, Wmf, Emf };
TLxMetafileKind LxMetafileKind(const QByteArray& data);
// The metafile as an SVG document; empty when it cannot be read.
QByteArray LxMetafileToSvg(const QByteArray& data);
// Draws the metafile stretched into `target`; false when it cannot be read.
bool LxDrawMetafile(const QByteArray& data, QPainter& p, const QRectF& target);
// A placeable Windows metafile of one StretchDIB record holding the image (how chart pictures
// are stored in templates).
QByteArray LxImageToPlaceableWmf(const QImage& image);
