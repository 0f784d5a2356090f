/*
 * Defines the function objects through which the picker reaches neighbouring editors and stock
 * views; they start empty, and calling an empty one throws std::bad_function_call, so callers test
 * them first.
 */
#include "uPickerServices.h"

std::function<bool(const QString&, int, QChar, QChar, int, QString&, int)> OpenBasicInfoEditor;
std::function<bool(QChar, const QString&, int)> EditBasicInfoWithRight;
std::function<void(const QString&, const QString&, const QString&, const QString&, const QString&, const QString&)>
    ShowWarePositionDistribution;
std::function<void(const QString&, const QString&, const QString&, const QString&, const QString&)> ShowWareStockDistributionProc;
std::function<void(const QString&, const QString&, const QString&, const QString&, TStringExGrid*, const QString&)>
    FillWareStockDistributionGridProc;
