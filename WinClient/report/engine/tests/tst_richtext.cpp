// Rich text as a rich-edit control writes it: GBK text in \'hh under \fcharset134, \uN, colours
// and bold read into the document; placeholders filled in place keep their formatting; edited
// text is written back as RTF that reads again.
#include "LxReport.h"
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

// Feeds RTF bytes to TLxRichDoc and checks both sides of it: the QTextDocument built from them and
// the RTF given back. SetRtf parses and keeps the source bytes, and Rtf returns those bytes until
// the document is changed, after which it writes new RTF. For that reason the changed documents
// are compared by plain text after a second read, not by bytes. This sample is shared by the first
// two tests.
static const QByteArray kRtf =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    "{\\f1\\fnil\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\qc\\lang2052\\f0\\fs24 \\'b5\\'da"
    "\\b &[\\'d2\\'b3\\'c2\\'eb]\\b0 \\'d2\\'b3\\par\r\n\\pard\\cf1\\f1\\fs18 Total \\u8364? 5\\cf0\\par\r\n}\r\n";

TEST(RichText, ReadsWhatARichEditWrites)
{
    TLxRichDoc d;
    d.SetRtf(kRtf);
    EXPECT_EQ(d.PlainText(), QStringLiteral("第&[页码]页\nTotal € 5"));
    QTextDocument* doc = d.Document();
    QTextCursor c(doc);
    // Character 2 is the "[" inside the bold run. For a selection ending at 3, charFormat reports
    // the character just before that position.
    c.setPosition(2);
    c.setPosition(3, QTextCursor::KeepAnchor);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(doc->begin().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(d.Rtf(), kRtf);   // unedited: the bytes as read
}

TEST(RichText, PlaceholdersKeepTheirFormatAndTextRoundTrips)
{
    TLxPgHeadFoot h;
    h.Rich.SetRtf(kRtf);
    h.FillPlaceholders(3, 7);
    EXPECT_EQ(h.Rich.PlainText(), QStringLiteral("第3页\nTotal € 5"));
    QTextCursor c(h.Rich.Document());
    // The five characters of the placeholder have become the single "3" at position 1, which must
    // have taken over their bold.
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    const QByteArray rtf = h.Rich.Rtf();
    EXPECT_NE(rtf, kRtf);
    EXPECT_TRUE(rtf.contains("\\fcharset134"));
    TLxRichDoc back;
    back.SetRtf(rtf);
    EXPECT_EQ(back.PlainText(), h.Rich.PlainText());
    // Refused input is of two kinds: a \' escape without hex digits, and text that does not open
    // as RTF at all.
    EXPECT_THROW(back.SetRtf(QByteArray("{\\rtf1 \\'zz}")), ELxStreamError);
    EXPECT_THROW(back.SetRtf(QByteArray("plain text")), ELxStreamError);
}

TEST(RichText, BulletsAndIndents)
{
    // The second paragraph has no \pard, so it stays in the list of the first; the \pard before
    // the third ends the list. The \pntext groups hold a ready-made bullet for readers without
    // list support and must not show up in the text.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
        "\\viewkind4\\uc1\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720\\f0\\fs24 "
        "\\'d2\\'bb\\par{\\pntext\\f1\\'B7\\tab}\\'b6\\'fe\\par\\pard\\li300 \\'c8\\'fd\\par\r\n}\r\n";
    TLxRichDoc d;
    d.SetRtf(rtf);
    EXPECT_EQ(d.PlainText(), QStringLiteral("一\n二\n三"));
    QTextBlock b = d.Document()->begin();
    ASSERT_TRUE(b.textList());
    EXPECT_EQ(b.next().textList(), b.textList());
    EXPECT_FALSE(b.next().next().textList());
    // \li300 is in twips: 300 / 1440 inch at 96 dpi is 20 pixels.
    EXPECT_DOUBLE_EQ(b.next().next().blockFormat().leftMargin(), 20.0);
    // Without Edited, Rtf would hand back the bytes as read and the list writer would not be
    // tested.
    d.Edited();
    TLxRichDoc back;
    back.SetRtf(d.Rtf());
    EXPECT_EQ(back.PlainText(), d.PlainText());
    EXPECT_TRUE(back.Document()->begin().textList());
}
