#pragma once
#include "LxReport.h"
#include <memory>

namespace lxtest {
// A local dataset with 编号 (integer), 名称 (text) and 金额 (float), rows 1..n.
std::unique_ptr<TClientDataSet> makeDataSet(const QString& name, int rows);
TLxReportLine* addLine(TLxReport& r, const QStringList& texts, int width);
// A list-style template over data list `list`: report head, page head, detail, page foot, report foot.
void makeListReport(TLxReport& r, const QString& list, int detailRows = 1);
}
