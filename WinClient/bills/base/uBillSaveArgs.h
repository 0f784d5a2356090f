#pragma once
// The argument lists of the bill save calls (SaveBillMaster, 54 positions; SaveBillDetail, 68),
// every position typed and empty, and the call that returns the last argument as its result.
#include <QList>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>

// `count` positions: the text and real positions (1-based) empty of their kind, flags false, the
// rest integers 0.
QVariantList EmptySaveArgs(int count, std::initializer_list<int> texts, std::initializer_list<int> reals,
                           std::initializer_list<int> flags = {});
// A master save's values, all empty.
QVariantList BillMasterArgs();
// A row save's values, all empty.
QVariantList BillRowArgs();
