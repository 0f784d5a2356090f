/*
 * Gives the report engine one interface over five page layouts. A style is built for a report and
 * filled by LoadFromStream, by Assign or by writing its public fields; DefineBands then exposes
 * its band starts, and Prepare produces the pages. Band starts are 0-based indexes of template
 * lines.
 */
#pragma once
// The report styles: label (a fixed form cut into pages by height), list (one data list, a detail
// band per record), master-detail, group and cross-tab. Each keeps its band starts and settings in
// the template stream after its class code.
#include "LxStyle.h"

class TLxStyleLabel : public TLxStyle
{
public:
    using TLxStyle::TLxStyle;
    const char* ClassName() const override { return "TLxStyleLabel"; }
    QString Caption() const override { return QStringLiteral("标签报表"); }
    void Prepare() override;
    // This class adds no fields, so a new object needs no Assign.
    std::unique_ptr<TLxStyle> Clone(TLxReport* r) const override { return std::make_unique<TLxStyleLabel>(r); }
};

class TLxStylerList : public TLxStyle
{
public:
    using TLxStyle::TLxStyle;
    const char* ClassName() const override { return "TLxStylerList"; }
    QString Caption() const override { return QStringLiteral("清单报表"); }
    void LoadFromStream(TLxReader& r, int version) override;
    void SaveToStream(TLxWriter& w) const override;
    bool DefineBands() override;
    void Assign(const TLxStyle& s) override;
    void Prepare() override;
    std::unique_ptr<TLxStyle> Clone(TLxReport* r) const override;
    void SetBand(int index, qint32 value);
    void SetDataList(int index, const QString& name);

    // -1 means that the template has no such band.
    qint32 RptHead = -1, PageHead = -1, RptDt = -1, PageFoot = -1, RptFoot = -1;
    QString DataListDt;
    // Fills up a short last page with blank rows: 25 records at DtCount 10 leave 5 on page three,
    // and 5 blank ones follow.
    bool AutoFillEmpty = false;
    quint8 DisableFootAtLast = 0;
    // Records per page; at 0 the page height alone decides where to cut.
    qint32 DtCount = 0;
};

class TLxStylerMD : public TLxStyle
{
public:
    using TLxStyle::TLxStyle;
    const char* ClassName() const override { return "TLxStylerMD"; }
    QString Caption() const override { return QStringLiteral("主细报表"); }
    void LoadFromStream(TLxReader& r, int version) override;
    void SaveToStream(TLxWriter& w) const override;
    bool DefineBands() override;
    void Assign(const TLxStyle& s) override;
    void Prepare() override;
    std::unique_ptr<TLxStyle> Clone(TLxReport* r) const override;

    qint32 RptHead = -1, PageHead = -1, RptMaster = -1, RptDetail = -1, DetailFoot = -1, PageFoot = -1, RptFoot = -1;
    // The two keys name the linking field in each list, so the names may differ.
    QString DataListMaster, DataListDt, MasterKey, DetailKey;
};

class TLxStyleGroup : public TLxStyle
{
public:
    using TLxStyle::TLxStyle;
    const char* ClassName() const override { return "TLxStyleGroup"; }
    QString Caption() const override { return QStringLiteral("分组报表"); }
    void LoadFromStream(TLxReader& r, int version) override;
    void SaveToStream(TLxWriter& w) const override;
    bool DefineBands() override;
    void Assign(const TLxStyle& s) override;
    void Prepare() override;
    // The group key as an expression: list "d" and field "组" give "d.组". GroupExpr counts only
    // while GroupByExpr is nonzero.
    QString GetKeyText() const { return GroupByExpr ? GroupExpr : DataListDt + '.' + GroupField; }
    std::unique_ptr<TLxStyle> Clone(TLxReport* r) const override;

    // In order: report head, page head, group head, detail, group foot, page foot, report foot.
    qint32 Starts[7] = {-1, -1, -1, -1, -1, -1, -1};
    QString DataListDt;
    quint8 GroupByExpr = 0;
    QString GroupField, GroupExpr;
    quint8 GroupHeadOnNewPage = 0, EachGroupNewPage = 0;
};

class TLxStyleCross : public TLxStyle
{
public:
    using TLxStyle::TLxStyle;
    const char* ClassName() const override { return "TLxStyleCross"; }
    QString Caption() const override { return QStringLiteral("交叉报表"); }
    void LoadFromStream(TLxReader& r, int version) override;
    void SaveToStream(TLxWriter& w) const override;
    bool DefineBands() override;
    void Assign(const TLxStyle& s) override;
    void Prepare() override;
    // The cross area parsed from "row:col,row:col" (1-based) into 0-based cell positions;
    // false when it does not parse.
    bool GetArea(TLxReport::TLxRange& area) const;
    std::unique_ptr<TLxStyle> Clone(TLxReport* r) const override;

    qint32 Starts[5] = {-1, -1, -1, -1, -1};
    // An area of "1:2,2:2" covers rows 1 to 2 of column 2, which is rows 0 to 1 of column 1 when
    // counted from 0.
    QString DataListCol, DataListRow, CrossArea;
};

void LxRegisterStyles();
