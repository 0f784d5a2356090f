/*
 * Makes the blank value lists of the master and row saves and sends one save call over the shared
 * connection, reducing its outcome to one integer.
 */
#include "uBillSaveCalls.h"
#include "uAppServer.h"
#include "uDataModule.h"
#include <algorithm>
#include <optional>

QVariantList EmptySaveArgs(int count, std::initializer_list<int> Texts, std::initializer_list<int> Reals,
                           std::initializer_list<int> Flags)
{
    QVariantList a;
    for (int pos = 1; pos <= count; ++pos) {
        auto in = [pos](std::initializer_list<int> l) { return std::find(l.begin(), l.end(), pos) != l.end(); };
        a << (in(Texts) ? QVariant(QString()) : in(Reals) ? QVariant(0.0) : in(Flags) ? QVariant(false) : QVariant(0));
    }
    return a;
}

QVariantList EmptyMasterSaveArgs()
{
    return EmptySaveArgs(54, {1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 20, 23, 25, 31, 32, 33, 36, 38, 48, 49, 51, 52, 53},
                         {30, 34, 35, 37, 46, 47}, {27, 28});
}

QVariantList EmptyRowSaveArgs()
{
    // Positions in neither list, such as 3, 20 and 61 to 68, go out as integer 0.
    return EmptySaveArgs(68, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 19, 23, 24, 25, 26, 29, 30, 36, 41, 56, 57, 58, 59},
                         {12, 13, 14, 15, 16, 17, 18, 21, 22, 27, 28, 33, 34, 35, 42, 49, 50, 51, 52, 53, 54, 55, 60});
}

int CallSaveMethod(int Disp, const QVariantList& Args, QVariantList* Out)
{
    if (!DataModule1 || !DataModule1->ComConnect)
        return -2;
    std::optional<QVariant> ret;
    QVariantList out;
    try {
        out = DataModule1->ComConnect->Call(Disp, QString(), Args, &ret);
    } catch (const EServerError& e) {
        // A lost connection fails the save like any refusal: a save group dies with it.
        if (e.Transport)
            DataModule1->ComConnect->Close();
        // Out is left untouched on this path, so a caller must check the result before reading it.
        return -2;
    }
    if (Out)
        *Out = out;
    // An empty answer counts as a failure. A -2 the server itself returned looks the same here,
    // and a last value that isn't a number becomes 0.
    return out.isEmpty() ? -2 : out.last().toInt();
}
