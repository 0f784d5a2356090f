#pragma once
// What the look-up and the picker methods share (defined with the picker's, PickerMethods.cpp).
#include "MethodRegistry.h"
#include "MultiUnit.h"
#include "UnitText.h"
#include <QSet>

namespace tarvo {

// The kind letter a client sent (first character, upper case); null for a blank text.
QChar kindOf(const QString& text);

// For the direct look-up: a table name a client sent, in its canonical spelling (the bill
// types, the finance accounts and the operator's accounts included); empty when it is none.
QString pickerTableOf(const QString& name);
// The restriction condition of the session's operator on a table; its values go to binds.
QString pickerRestriction(MethodCall& c, const QString& table, const QString& alias, QVariantList& binds);

} // namespace tarvo
