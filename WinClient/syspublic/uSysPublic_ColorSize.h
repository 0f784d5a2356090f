#pragma once
// Colour and size groups of wares: a ware's groups and their sizes, the members of its group as a
// dataset, the largest group, and a group's only member. The group filter "99999" means any.
#include <QString>
#include <memory>

class TClientDataSet;

bool GetWareColorGroup(const QString& wareId, QString& groupId, int& count);
bool GetWareSizeGroup(const QString& wareId, QString& groupId, int& count);
// The members (GroupID, SelfID, LongName) of the ware's group in column order, positioned on the
// first; none when the ware's group cannot be read or differs from the filter.
std::unique_ptr<TClientDataSet> OpenWareColorDataSet(const QString& wareId, const QString& groupFilter);
std::unique_ptr<TClientDataSet> OpenWareSizeDataSet(const QString& wareId, const QString& groupFilter);
int GetMaxColorCount();
int GetMaxSizeCount();
bool GetSingleColor(const QString& groupId, QString& id, QString& name);
bool GetSingleSize(const QString& groupId, QString& id, QString& name);
