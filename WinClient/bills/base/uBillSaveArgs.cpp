/*
 * Builds the blank argument lists of the bill save calls: the two list builders hand their
 * position tables to EmptySaveArgs, which appends one typed blank per position.
 */
#include "uBillSaveArgs.h"
#include "uDataModule.h"
#include <algorithm>

QVariantList EmptySaveArgs(int count, std::initializer_list<int> texts, std::initializer_list<int> reals,
                           std::initializer_list<int> flags)
{
    QVariantList a;
    for (int pos = 1; pos <= count; ++pos) {
        auto in = [pos](std::initializer_list<int> l) { return std::find(l.begin(), l.end(), pos) != l.end(); };
        // Texts are tested first, then reals, then flags, so a position listed twice takes the
        // earlier kind. Master position 30 is a real: 0.0 at index 29.
        a << (in(texts) ? QVariant(QString()) : in(reals) ? QVariant(0.0) : in(flags) ? QVariant(false) : QVariant(0));
    }
    return a;
}

QVariantList BillMasterArgs()
{
    return EmptySaveArgs(54, {1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 20, 23, 25, 31, 32, 33, 36, 38, 48, 49, 51, 52, 53},
                         {30, 34, 35, 37, 46, 47}, {27, 28});
}

QVariantList BillRowArgs()
{
    return EmptySaveArgs(68, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 19, 23, 24, 25, 26, 29, 30, 36, 41, 56, 57, 58, 59},
                         {12, 13, 14, 15, 16, 17, 18, 21, 22, 27, 28, 33, 34, 35, 42, 49, 50, 51, 52, 53, 54, 55, 60});
}

