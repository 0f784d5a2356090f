#pragma once
// Named data that cell expressions read: data lists (datasets under a display name, with filters
// and kept record positions), report variables, the process-wide system variables, page counters
// and record-number registers.
#include "ClientDataSet.h"
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TLxParser;

class TLxDataItem
{
public:
    TClientDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TClientDataSet* ds);
    QString DispName() const { return m_dispName; }
    void SetDispName(const QString& name);

    void Reset();
    void SaveBookmark();
    void FreeBookmark() { m_saved = -1; }
    bool HasSavedBookmark() const { return m_saved >= 0; }
    void GotoSavedBookmark();
    void ClearFilter() { m_filter.clear(); m_filterIndex = 0; }
    void ClearFilterCache() { m_cacheExpr.clear(); m_cache.clear(); }
    // Keeps in the filter list the records whose expression value equals `value` (or, for a Null
    // value, is true); cached by expression.
    void Filter(TLxParser& parser, const QString& expression, const QVariant& value);
    std::vector<int> SwapFilter(std::vector<int> list);
    bool IsFiltered() const { return !m_filter.empty(); }
    int FilterIndex() const { return m_filterIndex; }
    void First();
    void Next();
    bool Eof() const;
    bool GotoFiltered(int index);

    bool Iterating = false;

private:
    TClientDataSet* m_dataSet = nullptr;
    QString m_dispName;
    std::vector<int> m_filter;
    int m_filterIndex = 0;
    QString m_cacheExpr;
    std::vector<std::pair<int, QVariant>> m_cache;
    int m_saved = -1;
};

class TLxDataList
{
public:
    TLxDataItem* AddDataSet(const QString& name, TClientDataSet* ds);
    TLxDataItem* FindByName(const QString& name) const;
    TLxDataItem* ItemByName(const QString& name) const;   // raises ELxDataError
    int Count() const { return int(m_items.size()); }
    TLxDataItem* Items(int i) const;                      // resolved by name: duplicates answer the first
    TField* FindField(const QString& reference) const;    // "list.field" by display label or name
    void ResetAll();
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TLxDataItem>> m_items;
};

struct ELxDataError : std::runtime_error
{
    explicit ELxDataError(const QString& t) : std::runtime_error(t.toStdString()), Text(t) {}
    QString Text;
};

struct TLxVarItem
{
    QString Name;
    QVariant Value;
};

class TLxVariants
{
public:
    void SetValue(const QString& name, const QVariant& value);
    TLxVarItem* FindByName(const QString& name);
    const TLxVarItem* FindByName(const QString& name) const;
    TLxVarItem* ItemByName(const QString& name);   // raises ELxDataError
    int Count() const { return int(m_items.size()); }
    const TLxVarItem& Items(int i) const { return m_items.at(size_t(i)); }
    void Clear() { m_items.clear(); }
    // System variables: 日期, 时间, 日期时间, 页码#, 总页数#, 版权信息 computed; others stored.
    bool GetSystemValue(const QString& name, QVariant& value) const;

private:
    std::vector<TLxVarItem> m_items;
};

TLxVariants& SystemVariants();

struct TLxGlobalVar
{
    int PageNo = 0;
    int PageCount = 0;
};
TLxGlobalVar& GlobalVar();

class TLxDataRecNo
{
public:
    struct Item { QString Name; int Value = 1; };
    Item* Register(const QString& name);
    Item* Find(const QString& name);
    int GetValue(const QString& name);
    void Remove(Item* item);

private:
    std::vector<std::unique_ptr<Item>> m_items;
};
TLxDataRecNo& DataRecNo();
