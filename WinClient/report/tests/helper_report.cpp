// Builders shared by the report tests.
#include "helper_report.h"
#include "LxStyles.h"

namespace lxtest {

std::unique_ptr<TClientDataSet> makeDataSet(const QString& name, int rows)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr, name);
    ds->setObjectName(name);
    ds->AddFieldDef(QStringLiteral("编号"), TFieldType::Integer);
    ds->AddFieldDef(QStringLiteral("名称"), TFieldType::String, 40);
    ds->AddFieldDef(QStringLiteral("金额"), TFieldType::Float);
    ds->CreateDataSet();
    // Rows count from 1, so 编号 is never 0 and 金额 is 1.5 times it: rows = 3 gives 1.5, 3 and 4.5,
    // which sum to 9.
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({i, QStringLiteral("商品%1").arg(i), i * 1.5});
    // The appends leave the cursor at the end; going back to the first record lets a test read
    // from row 1.
    ds->First();
    return ds;
}

TLxReportLine* addLine(TLxReport& r, const QStringList& texts, int width)
{
    TLxReportLine* l = r.AddLine(int(texts.size()), width);
    for (int i = 0; i < texts.size(); ++i)
        l->Cells[size_t(i)]->Text = texts[i];
    // Text is calculated before its height is measured, and Relayout comes after both so that it
    // works from the new heights.
    for (TLxReportCell* c : l->Cells)
        c->Calculate(), c->CalcHeight();
    r.Relayout();
    return l;
}

void makeListReport(TLxReport& r, const QString& list, int detailRows)
{
    addLine(r, {QStringLiteral("销售清单")}, 600);                                       // 0 report head
    addLine(r, {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额")}, 600);   // 1 page head
    for (int i = 0; i < detailRows; ++i)
        addLine(r, {"'" + list + ".编号", "'" + list + ".名称", "'" + list + ".金额"}, 600);   // 2.. detail
    addLine(r, {QStringLiteral("页小计"), "=sum(" + list + ", " + list + ".金额)"}, 600);     // page foot
    addLine(r, {QStringLiteral("合计"), "=sum(" + list + ", " + list + ".金额)"}, 600);       // report foot
    auto style = std::make_unique<TLxStylerList>(&r);
    style->RptHead = 0;
    style->PageHead = 1;
    style->RptDt = 2;
    style->PageFoot = 2 + detailRows;
    style->RptFoot = 3 + detailRows;
    style->DataListDt = list;
    r.SetStyle(std::move(style));
}

} // namespace lxtest
