#pragma once
// Byte widths of code-page text: the fixed-width files of other programs count a field's bytes,
// so a cut must fall between characters.
#include "CodePage.h"

// The first bytes of code-page text, at most `width` of them, never ending inside a character: a
// double-byte character (lead byte 0x81 … 0xFE) that would straddle the limit is left out whole
// (in GB18030 a four-byte character likewise).
QByteArray CutCodePageBytes(const QByteArray& bytes, int width, TCodePage page = TCodePage::Gbk);
