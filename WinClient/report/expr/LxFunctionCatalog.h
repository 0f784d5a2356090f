#pragma once
// What the function picker shows of the built-in report functions: the seven categories and,
// per function in registration order, its argument names and description.
#include <QStringList>
#include <vector>

struct TLxFunctionInfo
{
    QString Name;
    QString ArgNames;      // "表名, 条件表达式, 表达式"; empty for a function without arguments
    int Category;          // index into LxFunctionCategories()
    QString Description;
};

const QStringList& LxFunctionCategories();
const std::vector<TLxFunctionInfo>& LxFunctionInfos();
// The functions of a category (all of them for an empty name; none for an unknown one): names
// and the details ArgNames + "~" + Description.
void LxGetFunctions(const QString& category, QStringList& names, QStringList& details);
