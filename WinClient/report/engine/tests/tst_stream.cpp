// The template stream: every kind, style, merge, header and sub-report page written, read and
// written again byte for byte; old versions read with their defaults; damaged streams end in an
// error with the offset and leave the open document as it was.
#include "LxCells.h"
#include "LxStyles.h"
#include "helper_report.h"
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Builds documents in memory, saves them and loads the bytes into other reports, with byte
// equality of a second save as the main measure. fillDocument supplies the rich document,
// oldTemplate writes the earlier layouts field by field, and the damage tests cut or patch good
// bytes at places found by searching for known patterns. A refused load has to throw
// ELxStreamError, and the report it was called on must still save to the same bytes as before. The
// RTF built here goes into a cell and into page headers.
QByteArray sampleRtf()
{
    return QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                             "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                             "\\viewkind4\\uc1\\pard\\qc\\cf1\\b\\f0\\fs24 \\'b5\\'da&[\\'d2\\'b3\\'c2\\'eb]\\'d2\\'b3 \\u8364?\\b0\\par\r\n}\r\n");
}

// Fills a report with a text line, a line holding one cell of each special kind, and a merged
// region, then calls itself for a sub-report page while depth is below 2. A start at 0 therefore
// gives two nested pages, a start at 1 gives one and a start at 2 gives none.
void fillDocument(TLxReport& r, int depth = 0)
{
    lxtest::addLine(r, {QStringLiteral("Total"), QStringLiteral("=1+2"), QStringLiteral("'d.x")}, 600);
    TLxReportLine* l2 = r.AddLine(0, 0);
    const std::vector<TLxReportCell*> kinds = {new TLxNumeric, new TLxDateTime, new TLxRichText, new TLxPicture,
                                               new TLxBarC, new TLxChart, new TLxMoney, new TLxSubReport, new TLxOLE};
    int left = r.LeftMarginPx;
    // These cells are not made by AddLine, so their line, width and left edge are set by hand:
    // each is 60 pixels wide and starts where the previous one ends.
    for (TLxReportCell* c : kinds) {
        c->Line = l2;
        c->Width = 60;
        c->Left = left;
        left += 60;
        l2->Cells.push_back(c);
    }
    static_cast<TLxNumeric*>(kinds[0])->Value = 12.5;
    static_cast<TLxRichText*>(kinds[2])->Rich.SetRtf(sampleRtf());
    auto* pic = static_cast<TLxPicture*>(kinds[3]);
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    // Despite its name this holds BMP data, which matches the "bmp" kind passed to LoadFromBytes
    // below.
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "BMP");
    }
    pic->LoadFromBytes(png, QStringLiteral("bmp"));
    static_cast<TLxBarC*>(kinds[4])->Angle = 90;
    // The explicit length keeps the data binary: 4 bytes, the 9 characters of " metafile" and the
    // literal's closing zero make 14, so a zero byte has to survive the stream as well.
    static_cast<TLxChart*>(kinds[5])->ChartPicture = QByteArray("\xd7\xcd\xc6\x9a metafile", 14);
    static_cast<TLxSubReport*>(kinds[7])->SubReportName = QStringLiteral("子页");
    auto* ole = static_cast<TLxOLE*>(kinds[8]);
    ole->HasObject = true;
    ole->Storage = QByteArray(40, 'x');
    // a vertical merge over three lines
    lxtest::addLine(r, {QStringLiteral("a"), QStringLiteral("b")}, 300);
    lxtest::addLine(r, {QStringLiteral("c"), QStringLiteral("d")}, 300);
    r.Lines[2]->Cells[0]->AddMerged(r.Lines[3]->Cells[0]);
    r.Lines[0]->Cells[0]->Borders[1].Style = psDash;
    // Values other than zero, so that a reader or writer which drops the reserved bytes and writes
    // zeros is caught by the byte comparison.
    r.Lines[0]->Cells[0]->Borders[1].Reserved = {7, 9};
    r.Lines[0]->Cells[0]->LogFont.Face[30] = 'z';   // bytes behind the terminator are kept
    r.Relayout();
    r.PageHeader.Shown = true;
    r.PageHeader.Rich.SetRtf(sampleRtf());
    r.PageFooter.RuleLine = true;
    r.TwoPass = true;
    r.Columns = 2;
    if (depth < 2) {
        auto* sub = new TLxReport;
        r.AddSubReport(sub);
        sub->PageName = QStringLiteral("子页%1").arg(depth);
        fillDocument(*sub, depth + 1);
    }
}

} // namespace

TEST(TemplateStream, WriteReadWriteIsByteIdentical)
{
    for (const char* style : {"TLxStyleLabel", "TLxStylerList", "TLxStylerMD", "TLxStyleGroup", "TLxStyleCross"}) {
        TLxReport r;
        fillDocument(r);
        r.SetStyle(LxCreateStyleByName(QString::fromLatin1(style), &r));
        const QByteArray a = r.SaveToBytes();
        TLxReport back;
        back.LoadFromBytes(a);
        const QByteArray b = back.SaveToBytes();
        // Sizes are compared first, and a mismatch ends the test there. The content check goes
        // through a bool, so a failure prints the style name and not two whole templates.
        ASSERT_EQ(a.size(), b.size()) << style;
        EXPECT_TRUE(a == b) << style;
        EXPECT_EQ(QLatin1String(back.Style()->ClassName()), QLatin1String(style));
        // Only direct children count: the second page hangs below the first, not below this
        // report.
        EXPECT_EQ(back.SubReportCount(), 1);
        EXPECT_EQ(back.GetCell(0, 0)->ValueText, "Total");
        EXPECT_EQ(back.GetCell(3, 0)->MergeOwner, back.GetCell(2, 0));
        EXPECT_EQ(back.PageHeader.Rich.PlainText(), QStringLiteral("第&[页码]页 €"));
    }
}

TEST(TemplateStream, LiteralValueTextIsNotStored)
{
    TLxReport r;
    lxtest::addLine(r, {QStringLiteral("Total"), QStringLiteral("=1+2")}, 300);
    r.CalculateAll();
    const QByteArray a = r.SaveToBytes();
    // After CalculateAll the cell has "Total" both as its source text and as its value text. Only
    // the source is written, and loading has to fill the value from it, as the round-trip test
    // checks.
    EXPECT_EQ(a.count("Total"), 1);    // the literal once, as source
    EXPECT_TRUE(a.contains("=1+2"));
    // The stream opens with the two-byte version code.
    EXPECT_EQ(a.left(2), QByteArray("\x8f\xaa", 2));
}

TEST(TemplateStream, HeaderPositionsAreAbsoluteInALargerStream)
{
    TLxReport r;
    fillDocument(r, 2);
    // Ten bytes in front move the report away from position 0. The end positions of header and
    // footer count from the start of the whole stream, so a writer or reader counting from the
    // report's own start would be off by 10.
    QByteArray big("0123456789");
    TLxWriter w(big);
    r.SaveToStream(w);
    TLxReader rd(big, 10);
    TLxReport back;
    back.LoadFromStream(rd);
    // Both reports are saved again from position 0, which makes their stored positions comparable.
    EXPECT_EQ(back.SaveToBytes(), r.SaveToBytes());
    // The reader must stop exactly behind the report, neither short of its end nor beyond it.
    EXPECT_EQ(rd.Pos(), big.size());
}

// The old layouts, written as the earlier versions did: no Columns (v1), no AutoPaperHeight (v<5),
// 16-byte borders and Int32 alignments (v<=3), no page name (v<=5), no TwoPass (v<=6).
static QByteArray oldTemplate(int v)
{
    QByteArray out;
    TLxWriter w(out);
    // The order of writes from here on is the file layout itself. Each "if (v > n)" marks a field
    // that first appears in version n + 1, so moving or merging writes changes what the test feeds
    // to the loader.
    w.WriteWord(TLxReport::VersionCode(v));
    w.WriteInt32(100); w.WriteInt32(794); w.WriteInt32(1123);
    w.WriteString(QString()); w.WriteBool(false); w.WriteBool(false);
    w.WriteInt32(9); w.WriteInt32(2100); w.WriteInt32(2970); w.WriteByte(0);
    if (v > 4) w.WriteBool(true);
    for (int i = 0; i < 8; ++i) w.WriteInt32(i < 4 ? 76 : 200);
    if (v > 1) w.WriteInt32(3);
    if (v > 6) { w.WriteBool(true); w.WriteBool(false); }
    w.WriteInt32(LxStyleClassCode("TLxStylerList"));
    for (int i = 0; i < 5; ++i) w.WriteInt32(i == 0 ? 0 : -1);
    w.WriteString(QStringLiteral("d")); w.WriteBool(false);
    if (v > 2) w.WriteByte(1);
    if (v > 3) w.WriteInt32(10);
    // Header and footer are five flags and an absolute end position. Pos() + 4 is the place right
    // behind that Int32 itself: written at 150 it says 154, which means no content follows.
    for (int k = 0; k < 2; ++k) { for (int i = 0; i < 5; ++i) w.WriteBool(false); w.WriteInt32(qint32(w.Pos() + 4)); }
    w.WriteInt32(1);
    // The cell count and the class codes of all cells come before the line's own fields, so the
    // loader knows the kinds before it reads the cell records.
    w.WriteInt32(2); w.WriteWord(LxClassNameCode("TLxReportCell")); w.WriteWord(LxClassNameCode("TLxNumeric"));
    w.WriteInt32(0); w.WriteInt32(20); w.WriteInt32(0); w.WriteInt32(76); for (int i = 0; i < 4; ++i) w.WriteInt32(0);
    for (int c = 0; c < 2; ++c) {
        w.WriteInt32(5); w.WriteInt32(c); w.WriteInt32(76 + 100 * c); w.WriteInt32(100);
        for (int i = 0; i < 8; ++i) w.WriteInt32(0);
        w.WriteInt32(0); w.WriteInt32(20); w.WriteInt32(0);
        // Side 0 is the one without a line. In the old form its first Int32 is 0x100, not zero as
        // a whole but with a low byte of 0, and it must load as psClear. Likewise 0x301 must give
        // width 1: only the low byte counts, the upper ones are filler.
        for (int s = 0; s < 4; ++s) {
            if (v >= 4) { w.WriteByte(1); w.WriteByte(s == 0 ? 5 : 0); w.WriteByte(0); w.WriteByte(0); w.WriteInt32(0); }
            else { w.WriteInt32(s == 0 ? 0x100 : 1); w.WriteInt32(0x301); w.WriteInt32(0x200); w.WriteInt32(0); }
        }
        if (v >= 4) { w.WriteInt32(0); w.WriteInt32(0); w.WriteByte(1); w.WriteByte(0); w.WriteByte(0); w.WriteByte(0); }
        else { w.WriteInt32(0); w.WriteInt32(0); w.WriteInt32(1); w.WriteInt32(0); }
        w.WriteInt32(0); w.WriteInt32(0xFFFFFF);
        // The old alignment is an Int32 with filler too: 0x7702 must load as 2, the same value the
        // new form stores in one byte.
        if (v >= 4) { w.WriteByte(2); w.WriteByte(1); } else { w.WriteInt32(0x7702); w.WriteInt32(1); }
        w.WriteString(c == 0 ? QStringLiteral("Total") : QStringLiteral("=1")); w.WriteString(QString());
        w.WriteString(QString()); w.WriteBool(false); w.WriteByte(0);
        TLxLogFont::Default().Write(w);
        w.WriteInt32(-1); w.WriteInt32(-1); w.WriteInt32(0);
        // Only the numeric cell has a value behind the common cell fields.
        if (c == 1) w.WriteDouble(4.5);
    }
    // The page name and the sub-report count, 0 here, are both absent up to version 5, where the
    // stream ends with the last cell.
    if (v > 5) { w.WriteString(QStringLiteral("主页面")); w.WriteInt32(0); }
    return out;
}

TEST(TemplateStream, OldVersionsLoadWithDefaults)
{
    for (int v = 1; v <= 8; ++v) {
        TLxReport r;
        r.LoadFromBytes(oldTemplate(v));
        // Loading converts to the current version, whatever the stream said.
        EXPECT_EQ(r.Version, 8);
        EXPECT_EQ(r.Columns, v > 1 ? 3 : 1) << v;
        EXPECT_EQ(r.TwoPass, v > 6) << v;
        // Versions 7 and 8 store false here and true for TwoPass. Older ones have neither field
        // and fall back to the opposite values, so a default mixed up with a stored value shows.
        EXPECT_EQ(r.AllowPreviewGridResize, v <= 6) << v;
        EXPECT_EQ(r.AutoPaperHeight, v > 4) << v;
        auto* st = dynamic_cast<TLxStylerList*>(r.Style());
        ASSERT_TRUE(st);
        EXPECT_EQ(st->DisableFootAtLast, v > 2 ? 1 : 0);
        EXPECT_EQ(st->DtCount, v > 3 ? 10 : 0);
        TLxReportCell* c = r.GetCell(0, 0);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->HAlign, 2) << v;
        EXPECT_EQ(c->Borders[0].Style, psClear) << v;
        EXPECT_EQ(c->Borders[1].Width, 1) << v;
        EXPECT_EQ(c->ValueText, "Total");
        EXPECT_DOUBLE_EQ(static_cast<TLxNumeric*>(r.GetCell(0, 1))->Value, 4.5);
        // Once converted, an old template must be stable: saving, loading and saving again gives
        // the same bytes.
        TLxReport again;
        again.LoadFromBytes(r.SaveToBytes());
        EXPECT_EQ(again.SaveToBytes(), r.SaveToBytes());
    }
}

TEST(TemplateStream, DamagedStreamsFailAndLeaveTheDocument)
{
    TLxReport src;
    fillDocument(src, 1);
    const QByteArray good = src.SaveToBytes();
    TLxReport open;
    lxtest::addLine(open, {QStringLiteral("kept")}, 200);
    const QByteArray before = open.SaveToBytes();
    // Each call checks two things: the load throws, and the report that already held a line saves
    // to the same bytes as before. The one report is reused for all cases, so damage left by an
    // earlier case would show in the later ones.
    auto expectRefused = [&](const QByteArray& bytes, const char* what) {
        EXPECT_THROW(open.LoadFromBytes(bytes), ELxStreamError) << what;
        EXPECT_EQ(open.SaveToBytes(), before) << what;
    };
    // Tries every shorter length from 0 to size - 1, so the stream breaks off once inside and
    // between all fields, the last count included.
    for (int cut = 0; cut < good.size(); ++cut)
        expectRefused(good.left(cut), "cut");
    expectRefused(QByteArray("\x00\x00", 2) + good.mid(2), "version 0");
    expectRefused(QByteArray("\x34\x12", 2) + good.mid(2), "version 0x1234");
    // lengths, counts and class codes, found at their places in a small document
    TLxReport small;
    lxtest::addLine(small, {QStringLiteral("a"), QStringLiteral("b")}, 200);
    lxtest::addLine(small, {QStringLiteral("c"), QStringLiteral("d")}, 200);
    small.Lines[0]->Cells[0]->AddMerged(small.Lines[1]->Cells[0]);
    const QByteArray s = small.SaveToBytes();
    // Returns a fresh copy of the small template with one little-endian value replaced, four bytes
    // by default or two for class codes, so no patch carries over into the next case.
    auto patched = [&](qsizetype at, qint32 v, int size = 4) {
        QByteArray b = s;
        if (size == 4)
            qToLittleEndian(v, b.data() + at);
        else
            qToLittleEndian(qint16(v), b.data() + at);
        return b;
    };
    // Finds two Int32 values of 2 in a row: the line count and the first line's cell count. The
    // class code of the first cell follows 8 bytes on.
    const qsizetype linesAt = s.indexOf(QByteArray("\x02\x00\x00\x00\x02\x00\x00\x00", 8));
    ASSERT_GT(linesAt, 0);
    expectRefused(patched(linesAt, 0x7fffffff), "line count");
    expectRefused(patched(linesAt, -1), "negative line count");
    expectRefused(patched(linesAt + 4, 100000), "cell count");
    expectRefused(patched(linesAt + 8, 0x1234, 2), "cell class");
    // merges to a missing cell, and an owner below its merged cell
    const QByteArray ownerRef = QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);
    const qsizetype mergedList = s.indexOf(QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 12));
    ASSERT_GT(mergedList, 0);
    expectRefused(patched(mergedList + 4, 9), "merge to a missing line");
    expectRefused(patched(mergedList + 4, 0), "merge to itself");
    // a header whose end position runs back
    const qsizetype hdr = s.indexOf(QByteArray("\x00\x00\x00\x00\x00", 5), 70);
    ASSERT_GT(hdr, 0);
    expectRefused(patched(hdr + 5, 3), "header end running back");
    // sub-report pages nested without end
    QByteArray deep;
    {
        TLxReport page;
        QByteArray one = page.SaveToBytes();
        // Every page ends in its sub-report count. With that cut off, the loop can write 1 in its
        // place, so each page announces another one below it.
        one.chop(4);   // without its sub-report count
        TLxWriter w(deep);
        for (int i = 0; i < 10000; ++i) {
            w.WriteBytes(one);
            w.WriteInt32(1);
        }
    }
    expectRefused(deep, "10000 deep");
    // bad RTF in a header
    QByteArray rtf = good;
    const qsizetype r0 = rtf.indexOf("{\\rtf1");
    rtf[r0 + 1] = 'x';
    expectRefused(rtf, "bad RTF");
}

TEST(TemplateStream, SeededMutationsNeverCrash)
{
    TLxReport src;
    fillDocument(src, 1);
    const QByteArray good = src.SaveToBytes();
    quint32 seed = 12345;
    // A small linear congruential generator with wrapping unsigned arithmetic. The fixed seed
    // makes each run try the same 3000 inputs, so a failure can be repeated; the shift drops the
    // low bits, which repeat after short periods.
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    for (int i = 0; i < 3000; ++i) {
        QByteArray b = good;
        const int flips = 1 + int(rnd() % 4);
        for (int k = 0; k < flips; ++k)
            b[qsizetype(rnd() % quint32(b.size()))] = char(rnd());
        TLxReport r;
        // A mutated stream may load or be refused with ELxStreamError. Any other exception fails
        // the test, and what does load must also be fit to save.
        try {
            r.LoadFromBytes(b);
            r.SaveToBytes();
        } catch (const ELxStreamError&) {
        }
    }
}

TEST(TemplateStream, FilesAreWrittenWhole)
{
    QTemporaryDir dir;
    TLxReport r;
    fillDocument(r, 2);
    const QString path = dir.filePath(QStringLiteral("a.apt"));
    r.SaveAs(path);
    TLxReport back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.SaveToBytes(), r.SaveToBytes());
    // The target folder does not exist, so the failed save has to surface as an exception and not
    // as a silent return.
    EXPECT_THROW(r.SaveAs(dir.filePath(QStringLiteral("missing/x.apt"))), ELxStreamError);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(r.SaveToBytes().left(100));
    f.close();
    try {
        back.LoadFromFile(path);
        FAIL();
    } catch (const ELxStreamError& e) {
        // An error from a file names that file, and the offset shows that reading had got past the
        // start before the 100 bytes ran out.
        EXPECT_TRUE(e.Describe().contains(path));
        EXPECT_GT(e.Offset, 0);
    }
}
