#pragma once
// Writes a workbook model as HTML 4.0 pages: a frameset file under the chosen name and, beside it,
// a folder "<name>_files" with a tab bar page, one page per sheet (one table whose cells carry
// classes of a style block) and one bitmap per picture. Pages are written in GBK.
#include "uWorkbook.h"

#include <QStringList>

class TkevHTMLWriter : public TkevCustomWriter {
 public:
  // Raises TkevWriteError when a file or the folder cannot be written; files written before stay.
  void Save(TkevXLSWorkbook& workbook, const QString& fileName) override;

  // Pieces, public for the writer's tests.
  static QString Escape(const QString& text);
  static QString ColorText(qint32 color);
  static QString FontStyle(const TkevXLSFont& font);
  static QString CellStyle(const TkevXLSRange& range);
  static QString ImageStyle(const TkevImage& image);
  // The lines of a sheet page (without line ends); pictures are saved beside sheetFile.
  static QStringList SheetPage(const TkevXLSWorksheet& sheet, const QString& sheetFile, bool savePictures);
};
