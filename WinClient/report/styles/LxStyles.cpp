/*
 * Moves band starts and settings between the template stream, a live style and its copies, and
 * registers the style classes by name. The stream holds bare values without tags, so each
 * LoadFromStream must read the fields in the order and widths that its SaveToStream writes.
 * DefineBands hands AddBand the addresses of the object's own fields. For that reason Assign
 * copies the values and then defines the bands anew, and Clone is a fresh object for the given
 * report followed by Assign.
 */
#include "LxStyles.h"

// ---------------------------------------------------------------------------------------------
// Stream data and bands of each style

void TLxStylerList::LoadFromStream(TLxReader& r, int version)
{
    RptHead = r.ReadInt32();
    PageHead = r.ReadInt32();
    RptDt = r.ReadInt32();
    PageFoot = r.ReadInt32();
    RptFoot = r.ReadInt32();
    DataListDt = r.ReadString();
    AutoFillEmpty = r.ReadBool();
    // Fields added later are read only when the version has them: version 3 carries this byte but
    // no DtCount. The 0 in the other branch also overwrites whatever the object held before the
    // load.
    DisableFootAtLast = version > 2 ? r.ReadByte() : 0;
    DtCount = version > 3 ? r.ReadInt32() : 0;
}

void TLxStylerList::SaveToStream(TLxWriter& w) const
{
    for (qint32 v : {RptHead, PageHead, RptDt, PageFoot, RptFoot})
        w.WriteInt32(v);
    w.WriteString(DataListDt);
    w.WriteBool(AutoFillEmpty);
    // This byte and DtCount are written unconditionally, so what is saved here reads back
    // correctly only under a version above 3.
    w.WriteByte(DisableFootAtLast);
    w.WriteInt32(DtCount);
}

bool TLxStylerList::DefineBands()
{
    // Clearing first lets Assign call this again on a style whose bands are already defined.
    ClearBands();
    AddBand(QStringLiteral("表头"), &RptHead);
    AddBand(QStringLiteral("页头"), &PageHead);
    AddBand(QStringLiteral("明细"), &RptDt);
    AddBand(QStringLiteral("页尾"), &PageFoot);
    AddBand(QStringLiteral("表尾"), &RptFoot);
    return true;
}

void TLxStylerList::Assign(const TLxStyle& s)
{
    // The pointer form of dynamic_cast gives null for another style class; the fields then keep
    // their values, and only the bands are rebuilt.
    if (const auto* o = dynamic_cast<const TLxStylerList*>(&s)) {
        RptHead = o->RptHead; PageHead = o->PageHead; RptDt = o->RptDt; PageFoot = o->PageFoot; RptFoot = o->RptFoot;
        DataListDt = o->DataListDt;
        AutoFillEmpty = o->AutoFillEmpty;
        DisableFootAtLast = o->DisableFootAtLast;
        DtCount = o->DtCount;
    }
    DefineBands();
}

std::unique_ptr<TLxStyle> TLxStylerList::Clone(TLxReport* r) const
{
    // The copy is bound to the report passed in, not to the source's report.
    auto s = std::make_unique<TLxStylerList>(r);
    s->Assign(*this);
    return s;
}

void TLxStylerList::SetBand(int index, qint32 value)
{
    // The position in this table is the public index: 0 to 4 are the bands from top to bottom and
    // 5 is DtCount, so SetBand(5, 10) sets ten records per page. Other indexes change no field.
    qint32* f[] = {&RptHead, &PageHead, &RptDt, &PageFoot, &RptFoot, &DtCount};
    if (index >= 0 && index < 6)
        *f[index] = value;
    // The bands are dropped but not rebuilt here, even when the index was out of range.
    ClearBands();
}

void TLxStylerList::SetDataList(int index, const QString& name)
{
    // A list style has a single data list, so an index other than 0 is ignored.
    if (index == 0)
        DataListDt = name;
}

void TLxStylerMD::LoadFromStream(TLxReader& r, int)
{
    // Looping over addresses lets the reads land in the fields; the order is the stream format and
    // must match the list in SaveToStream.
    for (qint32* p : {&RptHead, &PageHead, &RptMaster, &RptDetail, &DetailFoot, &PageFoot, &RptFoot})
        *p = r.ReadInt32();
    DataListMaster = r.ReadString();
    DataListDt = r.ReadString();
    MasterKey = r.ReadString();
    DetailKey = r.ReadString();
}

void TLxStylerMD::SaveToStream(TLxWriter& w) const
{
    for (qint32 v : {RptHead, PageHead, RptMaster, RptDetail, DetailFoot, PageFoot, RptFoot})
        w.WriteInt32(v);
    for (const QString* s : {&DataListMaster, &DataListDt, &MasterKey, &DetailKey})
        w.WriteString(*s);
}

bool TLxStylerMD::DefineBands()
{
    ClearBands();
    AddBand(QStringLiteral("表头"), &RptHead);
    AddBand(QStringLiteral("页头"), &PageHead);
    AddBand(QStringLiteral("主项"), &RptMaster);
    AddBand(QStringLiteral("细项"), &RptDetail);
    AddBand(QStringLiteral("细项合计"), &DetailFoot);
    AddBand(QStringLiteral("页尾"), &PageFoot);
    AddBand(QStringLiteral("表尾"), &RptFoot);
    return true;
}

void TLxStylerMD::Assign(const TLxStyle& s)
{
    if (const auto* o = dynamic_cast<const TLxStylerMD*>(&s)) {
        RptHead = o->RptHead; PageHead = o->PageHead; RptMaster = o->RptMaster; RptDetail = o->RptDetail;
        DetailFoot = o->DetailFoot; PageFoot = o->PageFoot; RptFoot = o->RptFoot;
        DataListMaster = o->DataListMaster; DataListDt = o->DataListDt; MasterKey = o->MasterKey; DetailKey = o->DetailKey;
    }
    DefineBands();
}

std::unique_ptr<TLxStyle> TLxStylerMD::Clone(TLxReport* r) const
{
    auto s = std::make_unique<TLxStylerMD>(r);
    s->Assign(*this);
    return s;
}

void TLxStyleGroup::LoadFromStream(TLxReader& r, int version)
{
    for (qint32& s : Starts)
        s = r.ReadInt32();
    DataListDt = r.ReadString();
    GroupByExpr = r.ReadByte();
    GroupField = r.ReadString();
    GroupExpr = r.ReadString();
    GroupHeadOnNewPage = r.ReadByte();
    // Streams up to version 5 end before this byte, and reading it there would consume data that
    // belongs to whatever follows.
    EachGroupNewPage = version > 5 ? r.ReadByte() : 0;
}

void TLxStyleGroup::SaveToStream(TLxWriter& w) const
{
    for (qint32 s : Starts)
        w.WriteInt32(s);
    w.WriteString(DataListDt);
    w.WriteByte(GroupByExpr);
    w.WriteString(GroupField);
    w.WriteString(GroupExpr);
    w.WriteByte(GroupHeadOnNewPage);
    w.WriteByte(EachGroupNewPage);
}

bool TLxStyleGroup::DefineBands()
{
    ClearBands();
    // The names pair with Starts by position, so index 2 is the group head, 3 the detail and 4 the
    // group foot. A change in this order would also change the meaning of saved templates.
    static const char* names[7] = {"表头", "页头", "组头", "明细", "组尾", "页尾", "表尾"};
    for (int i = 0; i < 7; ++i)
        AddBand(QString::fromUtf8(names[i]), &Starts[i]);
    return true;
}

void TLxStyleGroup::Assign(const TLxStyle& src)
{
    if (const auto* o = dynamic_cast<const TLxStyleGroup*>(&src)) {
        // Built-in arrays cannot be assigned, so the starts are copied one by one.
        std::copy(std::begin(o->Starts), std::end(o->Starts), Starts);
        DataListDt = o->DataListDt; GroupByExpr = o->GroupByExpr; GroupField = o->GroupField; GroupExpr = o->GroupExpr;
        GroupHeadOnNewPage = o->GroupHeadOnNewPage; EachGroupNewPage = o->EachGroupNewPage;
    }
    DefineBands();
}

std::unique_ptr<TLxStyle> TLxStyleGroup::Clone(TLxReport* r) const
{
    auto s = std::make_unique<TLxStyleGroup>(r);
    s->Assign(*this);
    return s;
}

void TLxStyleCross::LoadFromStream(TLxReader& r, int)
{
    for (qint32& s : Starts)
        s = r.ReadInt32();
    DataListCol = r.ReadString();
    DataListRow = r.ReadString();
    CrossArea = r.ReadString();
}

void TLxStyleCross::SaveToStream(TLxWriter& w) const
{
    for (qint32 s : Starts)
        w.WriteInt32(s);
    w.WriteString(DataListCol);
    w.WriteString(DataListRow);
    w.WriteString(CrossArea);
}

bool TLxStyleCross::DefineBands()
{
    ClearBands();
    // There is one name per element of Starts; adding a band means changing this table, the loop
    // bound and the array together, and it lengthens the stream.
    static const char* names[5] = {"表头", "页头", "明细", "页尾", "表尾"};
    for (int i = 0; i < 5; ++i)
        AddBand(QString::fromUtf8(names[i]), &Starts[i]);
    return true;
}

void TLxStyleCross::Assign(const TLxStyle& src)
{
    if (const auto* o = dynamic_cast<const TLxStyleCross*>(&src)) {
        std::copy(std::begin(o->Starts), std::end(o->Starts), Starts);
        DataListCol = o->DataListCol; DataListRow = o->DataListRow; CrossArea = o->CrossArea;
    }
    DefineBands();
}

std::unique_ptr<TLxStyle> TLxStyleCross::Clone(TLxReport* r) const
{
    auto s = std::make_unique<TLxStyleCross>(r);
    s->Assign(*this);
    return s;
}

void LxRegisterStyles()
{
    // Each entry repeats the strings that the class returns from ClassName() and Caption(), so a
    // rename has to be made in both places.
    LxRegisterStyle({QStringLiteral("TLxStyleLabel"), QStringLiteral("标签报表"),
                     [](TLxReport* r) { return std::make_unique<TLxStyleLabel>(r); }});
    LxRegisterStyle({QStringLiteral("TLxStylerList"), QStringLiteral("清单报表"),
                     [](TLxReport* r) { return std::make_unique<TLxStylerList>(r); }});
    LxRegisterStyle({QStringLiteral("TLxStylerMD"), QStringLiteral("主细报表"),
                     [](TLxReport* r) { return std::make_unique<TLxStylerMD>(r); }});
    LxRegisterStyle({QStringLiteral("TLxStyleGroup"), QStringLiteral("分组报表"),
                     [](TLxReport* r) { return std::make_unique<TLxStyleGroup>(r); }});
    LxRegisterStyle({QStringLiteral("TLxStyleCross"), QStringLiteral("交叉报表"),
                     [](TLxReport* r) { return std::make_unique<TLxStyleCross>(r); }});
}
