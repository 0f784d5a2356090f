#include "uSheetWriter.h"
#include "uSheetReader.h"
#include "uWorkbook.h"

namespace {

// A cell of the grid export: apostrophe-marked texts stay texts, numbers become numbers.
QVariant exportCellValue(const QString& Text)
{
    if (Text.startsWith(u'\''))
        return Text.mid(1);
    bool ok = false;
    const double v = Text.trimmed().toDouble(&ok);
    if (ok && !Text.trimmed().isEmpty())
        return v;
    return Text;
}

// A cell read back from a workbook arrives as text; it was a number only when the text is the
// number's own form, so "0012" or "1e3" stay texts.
QVariant storedCellValue(const QString& Text)
{
    bool ok = false;
    const double v = Text.toDouble(&ok);
    if (ok && SheetNumberText(v) == Text)
        return v;
    return Text;
}

void fillSheet(TkevXLSWorksheet& Sheet, const std::vector<QStringList>& Rows, QVariant (*Value)(const QString&))
{
    for (size_t r = 0; r < Rows.size(); ++r)
        for (int c = 0; c < Rows[r].size(); ++c) {
            const QVariant v = Value(Rows[r][c]);
            if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                continue;
            Sheet.AddRange(c, int(r), c, int(r))->SetValue(v);
        }
}

} // namespace

bool WriteSheetIntoWorkbook(const QString& FileName, const QString& SheetName, const std::vector<QStringList>& Rows,
                            QString& Error)
{
    std::vector<TWorkbookSheet> sheets;
    if (!ReadWorkbook(FileName, sheets, Error))
        return false;
    // A sheet name holds at most 31 characters; the sheet is found by the name it is stored under.
    const QString wanted = SheetName.left(31).trimmed();
    TkevXLSWorkbook book;
    bool placed = false;
    for (const TWorkbookSheet& s : sheets) {
        TkevXLSWorksheet* ws = book.AddSheet();
        ws->SetName(s.Name);
        if (!placed && s.Name == wanted) {
            fillSheet(*ws, Rows, exportCellValue);
            placed = true;
        } else
            fillSheet(*ws, s.Rows, storedCellValue);
    }
    if (!placed) {
        TkevXLSWorksheet* ws = book.AddSheet();
        ws->SetName(wanted);
        fillSheet(*ws, Rows, exportCellValue);
    }
    return SaveWorkbookToXLS(book, FileName, Error);
}
