#pragma once
// Whether a caption printed in a cell shows whole: the cell leaves room for its widest character
// (the text rect keeps the indent and a pixel on each side) and its line is as high as the caption
// wrapped in that width needs.
#include "LxReport.h"
#include <QFontMetrics>
#include <QRect>
#include <algorithm>

inline bool CaptionShowsWhole(const TLxReportLine* Line, const TLxReportCell* Cell)
{
    const QFontMetrics fm(Cell->LogFont.ToQFont());
    const int room = Cell->Width - 2 * Cell->Indent - 2;
    int widest = 0;
    for (const QChar ch : Cell->Text)
        widest = std::max(widest, fm.horizontalAdvance(ch));
    const int wrapped = fm.boundingRect(QRect(0, 0, std::max(1, room), 10000), Qt::TextWordWrap, Cell->Text).height();
    return room >= widest && Line->GetHeight() >= wrapped;
}
