#pragma once
// Writes a workbook model as an Excel 97-2003 workbook: a BIFF8 record stream "Workbook" inside
// an OLE2 compound file. Texts go out as UTF-16. The file is complete or not written at all: it
// is made in memory and put in place through a temporary file and a rename.
#include "uWorkbook.h"

#include <QByteArray>
#include <array>

class TkevExcelWriter : public TkevCustomWriter {
 public:
  // Raises TkevWriteError when the file cannot be written, TkevFormulaError for a bad formula.
  void Save(TkevXLSWorkbook& workbook, const QString& fileName) override;
  // The "Workbook" stream of a workbook, without the compound file around it.
  static QByteArray WorkbookStream(TkevXLSWorkbook& workbook);
  // The compound file holding one stream "Workbook".
  static QByteArray CompoundFile(const QByteArray& workbookStream);
};

// The BIFF8 default palette (colour indexes 8 to 63) as BGR values.
const std::array<qint32, 56>& Biff8DefaultPalette();

// A picture as a placeable Windows metafile of one StretchDIB record (the picture at its own size).
QByteArray PictureToWmf(const QImage& picture);

// Writes bytes to a file through a temporary file beside it and a rename; TkevWriteError on failure.
void WriteFileAtomically(const QString& fileName, const QByteArray& bytes);
