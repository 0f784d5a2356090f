#pragma once
// The two save calls of a bill form as positional argument lists: empty lists typed position by
// position (texts, reals, flags, the rest integers) and the call itself, which answers the result
// position and never lets a lost connection escape as an exception.
#include <QVariantList>
#include <initializer_list>

// count positions (1-based lists of the text, real and flag positions), all empty.
QVariantList EmptySaveArgs(int count, std::initializer_list<int> Texts, std::initializer_list<int> Reals,
                           std::initializer_list<int> Flags = {});
// The 54 positions of a master save and the 68 of a row save, all empty.
QVariantList EmptyMasterSaveArgs();
QVariantList EmptyRowSaveArgs();
// Calls Disp with Args; the answer's arguments go to Out. The last argument's value, or -2 when the
// call failed (no connection, a lost one: then the connection is closed for the next call).
int CallSaveMethod(int Disp, const QVariantList& Args, QVariantList* Out = nullptr);
