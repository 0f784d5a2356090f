// The code-page boundary: GBK and GB18030 both ways, what stands for bytes and characters that
// do not convert, the UTF-8-or-code-page reading of files, the GBK code table for sorting, and byte-width cuts
// that keep whole characters.
#include "CodePage.h"
#include "CodePageCut.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, EncodeAndDecode)
{
    struct Case { TCodePage page; QString text; QByteArray bytes; };
    const Case cases[] = {
        {TCodePage::Gbk, "中国", "\xD6\xD0\xB9\xFA"},
        {TCodePage::Gb18030, "中国", "\xD6\xD0\xB9\xFA"},
        {TCodePage::Gbk, "a1 b", "a1 b"},
        {TCodePage::Gbk, "", ""},
        {TCodePage::Gb18030, QString::fromUtf8("a😀b"), "a\x94\x39\xFC\x36" "b"}, // four bytes, nothing lost
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeCodePage(c.text, c.page), c.bytes) << c.text.toStdString();
        EXPECT_EQ(DecodeCodePage(c.bytes, c.page), c.text) << c.text.toStdString();
    }
    EXPECT_EQ(EncodeGbk("中国"), QByteArray("\xD6\xD0\xB9\xFA"));
    EXPECT_EQ(DecodeGbk(QByteArray("\xD6\xD0\xB9\xFA")), "中国");
}

TEST(CodePage, WhatDoesNotConvert)
{
    // A character GBK lacks: one '?' for the whole character.
    EXPECT_EQ(EncodeGbk(QString::fromUtf8("a😀b")), "a?b");
    // Bytes that are no character: one mark for each, the replacement character unless told.
    EXPECT_EQ(DecodeGbk(QByteArray("a\xFF" "b")), QString::fromUtf8("a\uFFFDb"));
    EXPECT_EQ(DecodeGbk(QByteArray("a\xD6")), QString::fromUtf8("a\uFFFD")); // cut after a lead byte
    EXPECT_EQ(DecodeCodePage(QByteArray("\xFF\xD6\xD0"), TCodePage::Gb18030, u'?'), "?中");
}

// A byte width cut never splits a character: what straddles the limit is left out whole.
TEST(CodePage, CutOnCharacterBoundaries)
{
    struct Case { TCodePage page; QString text; int width; QString kept; };
    const Case cases[] = {
        {TCodePage::Gbk, "中国人", 4, "中国"},
        {TCodePage::Gbk, "中国人", 5, "中国"},     // the third character would straddle byte 5
        {TCodePage::Gbk, "a中b", 2, "a"},
        {TCodePage::Gbk, "a中b", 3, "a中"},
        {TCodePage::Gbk, "abc", 10, "abc"},
        {TCodePage::Gbk, "中", 1, ""},
        {TCodePage::Gbk, "中", 0, ""},
        {TCodePage::Gb18030, QString::fromUtf8("a😀b"), 4, "a"},   // the four-byte character whole or not at all
        {TCodePage::Gb18030, QString::fromUtf8("a😀b"), 5, QString::fromUtf8("a😀")},
    };
    for (const Case& c : cases) {
        const QByteArray cut = CutCodePageBytes(EncodeCodePage(c.text, c.page), c.width, c.page);
        EXPECT_LE(cut.size(), std::max(0, c.width)) << c.text.toStdString() << " " << c.width;
        EXPECT_EQ(DecodeCodePage(cut, c.page), c.kept) << c.text.toStdString() << " " << c.width;
    }
}

TEST(CodePage, Utf8OrCodePage)
{
    EXPECT_EQ(DecodeUtf8OrGbk(QByteArray("\xEF\xBB\xBF") + QString("中国").toUtf8()), "中国");
    EXPECT_EQ(DecodeUtf8OrGbk(QString("汽配维修").toUtf8()), "汽配维修");
    EXPECT_EQ(DecodeUtf8OrGbk(EncodeGbk("汽配维修")), "汽配维修");
    EXPECT_EQ(DecodeUtf8OrCodePage(EncodeCodePage("测试商户", TCodePage::Gb18030), TCodePage::Gb18030), "测试商户");
}

TEST(CodePage, GbkCodeTable)
{
    const std::vector<quint16>& t = GbkDoubleByteCodes();
    ASSERT_EQ(t.size(), 0x10000u);
    EXPECT_EQ(t[u'中'], 0xD6D0);
    EXPECT_EQ(t[u'啊'], 0xB0A1); // the first of the reading order
    EXPECT_LT(t[u'啊'], t[u'吧']);
    EXPECT_EQ(t[u'a'], 0);
    EXPECT_EQ(t[0xD800], 0);
    EXPECT_EQ(&GbkDoubleByteCodes(), &t); // made once
}

} // namespace
