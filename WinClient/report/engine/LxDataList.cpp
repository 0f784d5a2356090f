/*
 * Supplies report expressions with data: datasets under display names, named variables, page
 * values and record counters. A dataset item can filter its rows by calculating an expression on
 * them through the parser; First, Next and Eof then walk the bookmarks of the matching rows
 * instead of the dataset itself. The list resolves references of the form dataset.field to a
 * field, ignoring case. System variables, page values and counters each live in one shared
 * instance, created on first use, and GetSystemValue reads the page numbers from there.
 */
#include "LxDataList.h"
#include "LxParser.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

void TLxDataItem::SetDataSet(TClientDataSet* ds)
{
    const QString oldName = m_dataSet ? m_dataSet->objectName() : QString();
    // The display name follows the dataset until it is given one of its own. An item still called
    // Orders after its dataset becomes Items with the next one, while a name set by hand stays.
    if ((m_dispName.isEmpty() || m_dispName == oldName) && ds)
        m_dispName = ds->objectName();
    m_dataSet = ds;
}

void TLxDataItem::SetDispName(const QString& name)
{
    if (!name.isEmpty())
        m_dispName = name;
    else if (m_dataSet)
        m_dispName = m_dataSet->objectName();
}

void TLxDataItem::Reset()
{
    Iterating = false;
    FreeBookmark();
    ClearFilter();
    ClearFilterCache();
}

void TLxDataItem::SaveBookmark()
{
    if (m_dataSet)
        m_saved = m_dataSet->GetBookmark();
}

void TLxDataItem::GotoSavedBookmark()
{
    if (m_dataSet && m_saved >= 0)
        m_dataSet->GotoBookmark(m_saved);
}

// Collects the bookmarks of matching rows and moves to the first of them. With a null value the
// expression is itself the condition; otherwise its result must equal the value.
void TLxDataItem::Filter(TLxParser& parser, const QString& expression, const QVariant& value)
{
    m_filter.clear();
    if (!m_dataSet)
        return;
    auto matches = [&](const QVariant& v) {
        // As a condition, true or a non-zero number matches, and text that is not a number does
        // not.
        if (lxvar::IsNull(value)) {
            if (v.typeId() == QMetaType::Bool)
                return v.toBool();
            double d = 0;
            return lxvar::TryStrToFloat(lxvar::ToText(v), d) && d != 0;
        }
        // One text operand makes it a text comparison, which respects case; otherwise both sides
        // are compared as numbers.
        if (lxvar::IsText(v) || lxvar::IsText(value))
            return lxvar::ToText(v) == lxvar::ToText(value);
        return lxvar::ToFloat(v) == lxvar::ToFloat(value);
    };
    // The cache holds the expression's result for each row, so filtering by another value needs no
    // recalculation. It knows nothing of changed data: ClearFilterCache or Reset has to be called
    // for that.
    if (!m_cache.empty() && m_cacheExpr.compare(expression, Qt::CaseInsensitive) == 0) {
        for (const auto& [bm, v] : m_cache)
            if (matches(v))
                m_filter.push_back(bm);
    } else {
        ClearFilterCache();
        m_cacheExpr = expression;
        // Moves the dataset itself from row to row, so fields in the expression are read from the
        // row being tested.
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
            const QVariant v = parser.Calc(expression);
            const int bm = m_dataSet->GetBookmark();
            if (matches(v))
                m_filter.push_back(bm);
            m_cache.emplace_back(bm, v);
        }
    }
    m_filterIndex = 0;
    if (!m_filter.empty())
        m_dataSet->GotoBookmark(m_filter.front());
}

// Exchanges the list and returns the former one, so a caller can put it back later. The filter
// index and the dataset's position are not touched.
std::vector<int> TLxDataItem::SwapFilter(std::vector<int> list)
{
    std::swap(m_filter, list);
    return list;
}

void TLxDataItem::First()
{
    if (IsFiltered())
        GotoFiltered(0);
    else if (m_dataSet)
        m_dataSet->First();
}

void TLxDataItem::Next()
{
    if (Eof())
        return;
    if (IsFiltered()) {
        ++m_filterIndex;
        // After the last match the dataset stays on that row, and the index alone makes Eof true.
        if (m_filterIndex < int(m_filter.size()))
            m_dataSet->GotoBookmark(m_filter[size_t(m_filterIndex)]);
    } else if (m_dataSet) {
        m_dataSet->Next();
    }
}

bool TLxDataItem::Eof() const
{
    if (IsFiltered())
        return m_filterIndex >= int(m_filter.size());
    // Without a dataset the item counts as finished, so a loop over it ends at once.
    return !m_dataSet || m_dataSet->Eof();
}

bool TLxDataItem::GotoFiltered(int index)
{
    if (!IsFiltered() || index < 0 || index >= int(m_filter.size()))
        return false;
    m_filterIndex = index;
    m_dataSet->GotoBookmark(m_filter[size_t(index)]);
    return true;
}

// ---------------------------------------------------------------------------------------------

TLxDataItem* TLxDataList::AddDataSet(const QString& name, TClientDataSet* ds)
{
    TLxDataItem* it = FindByName(name);
    if (!it) {
        m_items.push_back(std::make_unique<TLxDataItem>());
        it = m_items.back().get();
    }
    // The name is set before the dataset, so SetDataSet finds it on a new item and keeps it. With
    // an empty name the item takes the dataset's object name.
    it->SetDispName(name);
    it->SetDataSet(ds);
    return it;
}

// Matches the display name or the dataset's object name; the first item that fits wins.
TLxDataItem* TLxDataList::FindByName(const QString& name) const
{
    for (const auto& it : m_items)
        if (it->DispName().compare(name, Qt::CaseInsensitive) == 0 ||
            (it->DataSet() && it->DataSet()->objectName().compare(name, Qt::CaseInsensitive) == 0))
            return it.get();
    return nullptr;
}

TLxDataItem* TLxDataList::ItemByName(const QString& name) const
{
    TLxDataItem* it = FindByName(name);
    if (!it)
        throw ELxDataError(QStringLiteral("数据列表参数错误！"));
    return it;
}

TLxDataItem* TLxDataList::Items(int i) const
{
    TLxDataItem* it = m_items.at(size_t(i)).get();
    if (it->DispName().isEmpty())
        return it;
    // Looks the item up again by name, so if two share a name, both indexes give the first. An
    // index out of range throws from at().
    TLxDataItem* first = FindByName(it->DispName());
    return first ? first : it;
}

TField* TLxDataList::FindField(const QString& reference) const
{
    // Splits at the first dot, and blanks are trimmed from the field part only. A field matches by
    // display label or field name; an unknown dataset or field gives null.
    const int dot = reference.indexOf('.');
    if (dot < 0)
        return nullptr;
    TLxDataItem* it = FindByName(reference.left(dot));
    if (!it || !it->DataSet())
        return nullptr;
    const QString f = reference.mid(dot + 1).trimmed();
    TClientDataSet* ds = it->DataSet();
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i)->DisplayLabel().compare(f, Qt::CaseInsensitive) == 0 ||
            ds->Fields(i)->FieldName().compare(f, Qt::CaseInsensitive) == 0)
            return ds->Fields(i);
    return nullptr;
}

void TLxDataList::ResetAll()
{
    for (auto& it : m_items)
        it->Reset();
}

// ---------------------------------------------------------------------------------------------

void TLxVariants::SetValue(const QString& name, const QVariant& value)
{
    if (TLxVarItem* it = FindByName(name)) {
        it->Value = value;
        return;
    }
    m_items.push_back({name, value});
}

TLxVarItem* TLxVariants::FindByName(const QString& name)
{
    for (TLxVarItem& it : m_items)
        if (it.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &it;
    return nullptr;
}

const TLxVarItem* TLxVariants::FindByName(const QString& name) const
{
    return const_cast<TLxVariants*>(this)->FindByName(name);
}

TLxVarItem* TLxVariants::ItemByName(const QString& name)
{
    TLxVarItem* it = FindByName(name);
    if (!it)
        throw ELxDataError(QStringLiteral("数据列表参数错误！"));
    return it;
}

bool TLxVariants::GetSystemValue(const QString& name, QVariant& value) const
{
    const QDateTime now = QDateTime::currentDateTime();
    // Built-in names are tested first and exactly, so a stored variable of the same name does not
    // replace them. Times carry 1899-12-30, day zero of Delphi date values. For an unknown name
    // the result is false and value stays as it was.
    if (name == QStringLiteral("日期")) { value = QDateTime(now.date(), QTime(0, 0)); return true; }
    if (name == QStringLiteral("时间")) { value = QDateTime(QDate(1899, 12, 30), now.time()); return true; }
    if (name == QStringLiteral("日期时间")) { value = now; return true; }
    if (name == QStringLiteral("页码#")) { value = GlobalVar().PageNo; return true; }
    if (name == QStringLiteral("总页数#")) { value = GlobalVar().PageCount; return true; }
    if (name == QStringLiteral("版权信息")) { value = QStringLiteral("澄屿图策设计工具"); return true; }
    if (const TLxVarItem* it = FindByName(name)) {
        value = it->Value;
        return true;
    }
    return false;
}

TLxVariants& SystemVariants()
{
    // Built on the first call and not deleted, so it stays usable while other statics are
    // destroyed. The date, time and page names are entered without values, as GetSystemValue
    // computes those.
    static TLxVariants* v = [] {
        auto* s = new TLxVariants;
        for (const char* n : {"日期", "时间", "日期时间", "页码#", "总页数#"})
            s->SetValue(QString::fromUtf8(n), QVariant());
        // If the first call comes before the application object exists, the current directory is
        // used and kept for the rest of the run.
        QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        dir = QDir::toNativeSeparators(dir);
        if (!dir.endsWith('/') && !dir.endsWith('\\'))
            dir += '/';
        s->SetValue(QStringLiteral("工作路径"), dir);
        s->SetValue(QStringLiteral("AppPath"), dir);
        s->SetValue(QStringLiteral("版权信息"), QString());
        return s;
    }();
    return *v;
}

TLxGlobalVar& GlobalVar()
{
    static TLxGlobalVar g;
    return g;
}

// Registering a known name returns the existing counter, with its value intact. Find ignores case
// and outer blanks. The pointer stays valid until Remove.
TLxDataRecNo::Item* TLxDataRecNo::Register(const QString& name)
{
    if (Item* it = Find(name))
        return it;
    m_items.push_back(std::make_unique<Item>());
    m_items.back()->Name = name;
    return m_items.back().get();
}

TLxDataRecNo::Item* TLxDataRecNo::Find(const QString& name)
{
    const QString key = name.trimmed().toLower();
    for (auto& it : m_items)
        if (it->Name.trimmed().toLower() == key)
            return it.get();
    return nullptr;
}

int TLxDataRecNo::GetValue(const QString& name)
{
    Item* it = Find(name);
    // An unregistered name reads as 0.
    return it ? it->Value : 0;
}

// Destroys the counter, so pointers to it must be dropped. A pointer not in the list removes
// nothing.
void TLxDataRecNo::Remove(Item* item)
{
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; }),
                  m_items.end());
}

TLxDataRecNo& DataRecNo()
{
    static TLxDataRecNo r;
    return r;
}
