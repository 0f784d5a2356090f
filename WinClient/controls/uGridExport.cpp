/*
 * Exports a string grid to an Excel workbook, a Word table or an HTML page and has the system open
 * the result. For Excel and Word the grid is first read into rows of strings, then the XML parts
 * are built as text and packed into a zip, which is what xlsx and docx files are. ExcelCellText
 * and WriteXlsxFile share a convention: a leading apostrophe marks a cell as text. HTML is written
 * straight from the grid without that row list. The export functions return the file's path, or an
 * empty string after telling the user what failed.
 */
#include "uGridExport.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <zip.h>

namespace {

// Cells holding only white space count as blank, and so does a row in a grid without columns.
bool isBlankRow(const TStringExGridCore& Grid, int Row)
{
    for (int c = 0; c < Grid.ColCount(); ++c)
        if (!ExportCellText(Grid, c, Row).trimmed().isEmpty())
            return false;
    return true;
}

// Decides which columns may become number cells in Excel. The set is not that of IsNumberType:
// dpInteger and dpOrderNo belong to it, dpDecimal does not.
bool isNumericType(TDataTypePro t)
{
    switch (t) {
    case dpInteger: case dpQuantity: case dpPrice: case dpCurrency: case dpDiscount: case dpTaxRate: case dpOrderNo:
        return true;
    default:
        return false;
    }
}

// Quotes are escaped too, because the result also goes into an attribute, the sheet name in
// workbook.xml.
QString xmlEscape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default:
            // Characters XML 1.0 does not allow are left out.
            if (ch.unicode() >= 0x20 || ch == u'\t' || ch == u'\n' || ch == u'\r')
                out += ch;
        }
    }
    return out;
}

struct ZipPart
{
    // Path inside the archive, with forward slashes; it has to match the names used in the content
    // types and relationship parts.
    QString name;
    QByteArray data;
};

// Packs the parts into a new archive, replacing an existing file. libzip only records the
// additions and does the writing in zip_close, so a full disk or a locked file may show up only
// there. Error may be null; otherwise it receives libzip's message on failure.
bool writeZip(const QString& FileName, const std::vector<ZipPart>& Parts, QString* Error)
{
    int err = 0;
    const QByteArray path = QFile::encodeName(FileName);
    zip_t* za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        if (Error) {
            // There is no archive handle to ask when opening fails, so the message is made from
            // the error code alone.
            zip_error_t ze;
            zip_error_init_with_code(&ze, err);
            *Error = QString::fromUtf8(zip_error_strerror(&ze));
            zip_error_fini(&ze);
        }
        return false;
    }
    for (const ZipPart& p : Parts) {
        // The last argument 0 leaves the buffer with the caller: libzip keeps a pointer to p.data
        // and reads it in zip_close, so Parts must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(za, p.data.constData(), zip_uint64_t(p.data.size()), 0);
        if (!src || zip_file_add(za, p.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A successful zip_file_add takes over the source; after a failed one it still belongs
            // to this function and must be freed here.
            if (src)
                zip_source_free(src);
            if (Error)
                *Error = QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            return false;
        }
    }
    if (zip_close(za) < 0) {
        if (Error)
            *Error = QString::fromUtf8(zip_strerror(za));
        // A failed zip_close leaves the handle open, so it is discarded to free it. The message is
        // fetched first, as it belongs to the handle.
        zip_discard(za);
        return false;
    }
    return true;
}

// Makes a window title or sheet name usable as a file name: "A/B:C" becomes "A_B_C", and a name
// that is empty after trimming becomes "export".
QString safeFileBase(QString name)
{
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar& ch : name)
        if (bad.contains(ch) || ch.unicode() < 32)
            ch = u'_';
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("export") : name;
}

// Finds a name not yet taken, so an earlier export, perhaps still open in its viewer, is not
// overwritten: "List.xlsx", then "List(2).xlsx", then "List(3).xlsx".
QString freeName(const QString& Folder, const QString& Base, const QString& Ext)
{
    QString path = QDir(Folder).filePath(Base + Ext);
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = QDir(Folder).filePath(Base + u'(' + QString::number(i) + u')' + Ext);
    return path;
}

// The title of the window the grid sits in. It is empty when the grid core is no widget or is
// itself the top-level window; the file name then falls back on safeFileBase's "export".
QString formCaption(TStringExGridCore& Grid)
{
    if (auto* w = dynamic_cast<QWidget*>(&Grid); w && w->window() != w)
        return w->window()->windowTitle();
    return QString();
}

// Shows the wait cursor for the lifetime of the object. Qt stacks override cursors, so each set
// needs its restore; the destructor gives it on every way out of the scope, also when an exception
// passes. Without an application object both do nothing.
struct WaitCursor
{
    WaitCursor() { if (qApp) QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { if (qApp) QApplication::restoreOverrideCursor(); }
};

// The exported rows (0 .. ExportRowCount-1), each cell through Text.
std::vector<QStringList> exportRows(const TStringExGridCore& Grid, QString (*Text)(const TStringExGridCore&, int, int))
{
    std::vector<QStringList> rows;
    const int count = ExportRowCount(Grid);
    for (int r = 0; r < count; ++r) {
        QStringList cells;
        for (int c = 0; c < Grid.ColCount(); ++c)
            cells << Text(Grid, c, r);
        rows.push_back(cells);
    }
    return rows;
}

// After writing: a failure says so; a written file is opened, and when nothing opens it, NoViewer is shown.
QString openWritten(const QString& File, bool Written, const QString& Error, const QString& NoViewer)
{
    if (!Written) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("不能建立文件") + File + u' ' + Error, QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return QString();
    }
    // When no program opens the file it stays on disk, but the result is empty just as after a
    // failed write.
    if (!ShellOpen(File)) {
        ShowMsg(QStringLiteral("提示"), NoViewer, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return QString();
    }
    return File;
}

} // namespace

// Row 0 of a grid with fixed rows is the caption row: its text comes from the column's lower
// caption, not from the stored cell. Positions beyond the column collection fall back on the cell
// text.
QString ExportCellText(const TStringExGridCore& Grid, int ACol, int ARow)
{
    if (ARow == 0 && Grid.FixedRows() > 0 && ACol < Grid.GridCols()->Count())
        return Grid.GridCols()->Items(ACol)->Caption2();
    return Grid.GetCells(ACol, ARow);
}

int ExportRowCount(const TStringExGridCore& Grid)
{
    // Up to the last row with text (the caption row always counts): scanned from the bottom.
    int last = Grid.RowCount() - 1;
    // Only trailing blank rows are dropped; blank rows between filled ones stay. With 10 rows and
    // the last text in row 6 the result is 7. Row 0 is never tested, and a grid of 0 rows gives 0.
    while (last >= 1 && isBlankRow(Grid, last))
        --last;
    return last + 1;
}

// Turns a 1-based column number into Excel's letters; numbers below 1 are treated as 1 and give
// "A".
QString ExcelColumnLetters(int n)
{
    auto letter = [](int k) { return QString(QChar(u'A' + k - 1)); };
    if (n <= 26)
        return letter(qMax(1, n));
    // The letters count from 1 to 26 and have no zero. 28 leaves remainder 2 and gives "A" + "B".
    // 52 leaves remainder 0, so one is borrowed from the quotient: 52 / 26 - 1 = 1 gives "A",
    // followed by "Z".
    if (n % 26 != 0)
        return ExcelColumnLetters(n / 26) + letter(n % 26);
    return ExcelColumnLetters(n / 26 - 1) + u'Z';
}

// Prepares a cell for the Excel writers: text gets a leading apostrophe, while cells of numeric
// columns go out bare so that the writer can try them as numbers. Without the mark a code such as
// "007" in a text column would turn into 7.
QString ExcelCellText(const TStringExGridCore& Grid, int ACol, int ARow)
{
    QString t = ExportCellText(Grid, ACol, ARow);
    t.remove(u'\r');
    // Row 0 is text whatever the column type, so a caption such as "2024" stays a caption. Columns
    // beyond the collection have no type and are text as well.
    const bool numeric = ARow > 0 && ACol < Grid.GridCols()->Count() && isNumericType(Grid.GridCols()->Items(ACol)->DataTypePro());
    return numeric ? t : u'\'' + t;
}

// Writes a workbook with a single sheet. Cell texts are stored inline in the sheet, so the package
// needs no shared strings part. Error is handed on to writeZip and may be null.
bool WriteXlsxFile(const QString& FileName, const QString& SheetName, const std::vector<QStringList>& Rows, QString* Error)
{
    QString sheet = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (size_t r = 0; r < Rows.size(); ++r) {
        sheet += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < Rows[r].size(); ++c) {
            // Rows and columns count from 0 here and from 1 in the sheet: c = 2, r = 4 gives "C5".
            const QString ref = ExcelColumnLetters(c + 1) + QString::number(r + 1);
            const QString& v = Rows[r][c];
            bool ok = false;
            const double num = v.startsWith(u'\'') ? 0 : v.trimmed().toDouble(&ok);
            if (ok && !v.trimmed().isEmpty()) {
                // 17 significant digits are enough to get the same double back on reading. Style 1
                // is the second entry of cellXfs in styles.xml, the one with thin borders.
                sheet += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2</v></c>").arg(ref, QString::number(num, 'g', 17));
            } else {
                // The apostrophe is only a mark between the functions here and must not appear in
                // the sheet. Exactly one is removed, so a text that starts with its own apostrophe
                // keeps it.
                const QString text = v.startsWith(u'\'') ? v.mid(1) : v;
                sheet += QStringLiteral("<c r=\"%1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                             .arg(ref, xmlEscape(text));
            }
        }
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    // Excel allows at most 31 characters in a sheet name. The cut comes before escaping, so that
    // "&" counts as one character and no entity is cut in half.
    const QString name = xmlEscape(SheetName.isEmpty() ? QStringLiteral("Sheet1") : SheetName.left(31));
    // The parts refer to each other by name and id: _rels/.rels leads to the workbook, the sheet's
    // rId1 is resolved in workbook.xml.rels to sheet1.xml, and each Override names a part by its
    // path. Renaming a part or changing an id means changing all these places, or Excel finds the
    // file damaged.
    std::vector<ZipPart> parts{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         "</Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                        "<sheets><sheet name=\"%1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
             .arg(name)
             .toUtf8()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/styles.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"SimSun\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
         "<border><left style=\"thin\"><color auto=\"1\"/></left><right style=\"thin\"><color auto=\"1\"/></right>"
         "<top style=\"thin\"><color auto=\"1\"/></top><bottom style=\"thin\"><color auto=\"1\"/></bottom><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\"/></cellXfs>"
         "</styleSheet>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8()},
    };
    return writeZip(FileName, parts, Error);
}

// Writes a document holding one table. Alignments has a code for each column: 1 is centred, 2 is
// right, anything else is left. The list may be shorter than a row.
bool WriteDocxTable(const QString& FileName, const std::vector<QStringList>& Rows, const std::vector<int>& Alignments,
                    QString* Error)
{
    QString body = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
        "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:sz=\"4\"/>"
        "<w:right w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
        "</w:tblBorders></w:tblPr>");
    for (const QStringList& row : Rows) {
        body += QStringLiteral("<w:tr>");
        for (int c = 0; c < row.size(); ++c) {
            const int align = c < int(Alignments.size()) ? Alignments[size_t(c)] : 0;
            body += QStringLiteral("<w:tc><w:p>");
            if (align == 1)
                body += QStringLiteral("<w:pPr><w:jc w:val=\"center\"/></w:pPr>");
            else if (align == 2)
                body += QStringLiteral("<w:pPr><w:jc w:val=\"right\"/></w:pPr>");
            // A line feed inside w:t is not shown as a line break, so each line gets its own w:t
            // with a w:br between: "a\nb" becomes a, break, b. An empty cell yields one empty
            // line.
            const QStringList lines = row[c].split(u'\n');
            body += QStringLiteral("<w:r>");
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    body += QStringLiteral("<w:br/>");
                QString line = lines[i];
                // Splitting at the line feed leaves the carriage return of a CR LF pair at the end
                // of the line.
                line.remove(u'\r');
                body += QStringLiteral("<w:t xml:space=\"preserve\">") + xmlEscape(line) + QStringLiteral("</w:t>");
            }
            body += QStringLiteral("</w:r></w:p></w:tc>");
        }
        body += QStringLiteral("</w:tr>");
    }
    body += QStringLiteral("</w:tbl><w:p/></w:body></w:document>");
    // The document refers to no further part, as the borders stand in the table itself; so it
    // needs neither a styles part nor relationships of its own.
    std::vector<ZipPart> parts{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("word/document.xml"), body.toUtf8()},
    };
    return writeZip(FileName, parts, Error);
}

// A folder below the system's temporary directory, created on demand. The result of mkpath is not
// looked at: if the folder can't be made, writing the file fails and is reported there. Nothing
// here removes old exports, which is why freeName has to count up.
QString ExportFolder()
{
    const QString dir = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("merxdesk-export"));
    QDir().mkpath(dir);
    return dir;
}

// Hook for adding a sheet to an existing workbook. While it is unset, ExportToExcel writes a new
// file instead.
TWriteIntoWorkbookProc WriteIntoWorkbookProc;

QString ExportToExcel(TStringExGridCore& Grid, const QString& FileName, const QString& SheetName)
{
    WaitCursor wait;
    // The given workbook itself is changed only if a sheet name is given, the file exists and the
    // hook is set. In all other cases a new file is made in the export folder.
    if (!SheetName.isEmpty() && !FileName.isEmpty() && QFileInfo(FileName).isFile() && WriteIntoWorkbookProc) {
        QString error;
        const bool written = WriteIntoWorkbookProc(FileName, SheetName, exportRows(Grid, ExcelCellText), error);
        return openWritten(FileName, written, error, QStringLiteral("没有找到Excel，请确认是否正确安装Excel！"));
    }
    // Only the base name of FileName is used here; its folder and extension are dropped. A missing
    // "Report.xls" with sheet "May" leads to "Report-May.xlsx" in the export folder.
    const QString base = FileName.isEmpty() ? formCaption(Grid) : QFileInfo(FileName).completeBaseName();
    const QString file = freeName(ExportFolder(), safeFileBase(SheetName.isEmpty() ? base : base + u'-' + SheetName),
                                  QStringLiteral(".xlsx"));
    QString error;
    const bool written = WriteXlsxFile(file, SheetName, exportRows(Grid, ExcelCellText), &error);
    return openWritten(file, written, error, QStringLiteral("没有找到Excel，请确认是否正确安装Excel！"));
}

QString ExportToWord(TStringExGridCore& Grid, const QString& Title)
{
    Q_UNUSED(Title);
    WaitCursor wait;
    const QString file = freeName(ExportFolder(), safeFileBase(formCaption(Grid)), QStringLiteral(".docx"));
    std::vector<int> align;
    for (int c = 0; c < Grid.ColCount(); ++c) {
        const TAlignment a = c < Grid.GridCols()->Count() ? Grid.GridCols()->Items(c)->Alignment : taLeftJustify;
        // The codes are not the values of TAlignment, where right is 1 and centre is 2; a plain
        // cast would swap the two.
        align.push_back(a == taRightJustify ? 2 : a == taCenter ? 1 : 0);
    }
    QString error;
    // Uses ExportCellText rather than ExcelCellText, because the Word writer would print the
    // apostrophe marks.
    const bool written = WriteDocxTable(file, exportRows(Grid, ExportCellText), align, &error);
    return openWritten(file, written, error, QStringLiteral("Word OLE server not found"));
}

// Returns false only when the file can't be opened; an error while writing is thrown as
// EGridError. An existing file is overwritten.
bool WriteGridHtml(const TStringExGridCore& Grid, const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out.setGenerateByteOrderMark(true); // browsers then read the Chinese texts as UTF-8
    auto line = [&](const QString& s) { out << s << '\n'; };
    line(QStringLiteral("<HTML>"));
    line(QStringLiteral("<HEAD>"));
    line(QStringLiteral("<B><FONT SIZE=5><P>标题：导出表格数据</P></B></FONT>"));
    line(QStringLiteral("</HEAD>"));
    line(QStringLiteral("<BODY>"));
    line(QStringLiteral("<TABLE CELLSPACING=0 BORDER=1 CELLPADDING=1 WIDTH= 100%"));
    line(QStringLiteral("<TR>"));
    line(QStringLiteral("<FONT><FONT FACE=\"宋体\" SIZE=3>"));
    if (Grid.FixedRows() > 0)
        for (int c = 0; c < Grid.ColCount(); ++c) {
            const QString cap = ExportCellText(Grid, c, 0);
            // An empty caption is filled with a non-breaking space so that the cell has content;
            // other captions are escaped.
            line(QStringLiteral("<TD VALIGN=\"TOP\" height=\"23\" bgcolor=\"#CCCCFF\" ><B><P>")
                 + (cap.isEmpty() ? QStringLiteral("&nbsp;") : cap.toHtmlEscaped()) + QStringLiteral("</P></B></TD>"));
        }
    line(QStringLiteral("</TR>"));
    // Runs to the grid's last row: trailing blank rows are written too, unlike in the Excel and
    // Word exports.
    for (int r = Grid.FixedRows(); r < Grid.RowCount(); ++r) {
        line(QStringLiteral("<TR>"));
        for (int c = 0; c < Grid.ColCount(); ++c) {
            line(QStringLiteral("<TD VALIGN=\"TOP\">"));
            line(QStringLiteral("<P>") + Grid.GetCells(c, r).toHtmlEscaped() + QStringLiteral("</TD>"));
        }
        line(QStringLiteral("</TR>"));
    }
    line(QStringLiteral("</FONT>"));
    line(QStringLiteral("</TABLE>"));
    line(QStringLiteral("</BODY>"));
    line(QStringLiteral("</HTML>"));
    // The text stream buffers its output, so it must be flushed before the file's error state says
    // anything about the last lines.
    out.flush();
    if (f.error() != QFileDevice::NoError)
        throw EGridError(f.errorString());
    return true;
}

// Writes to exactly the name given, without the export folder or a free name. The name is returned
// whether or not a program opens the page, and an EGridError from writing passes on to the caller.
QString ExportToHTML(TStringExGridCore& Grid, const QString& FileName)
{
    if (!WriteGridHtml(Grid, FileName)) {
        ShowMsg(QString(), QStringLiteral("不能建立文件") + FileName);
        return QString();
    }
    ShellOpenFile(FileName);
    return FileName;
}
