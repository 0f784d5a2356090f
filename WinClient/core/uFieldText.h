#pragma once
// The text of the current row's field by name: empty when there is no data set, no such field
// or the field is null. Forms read optional columns this way, so that an older server's answer
// without a column reads as blank instead of failing.
#include <QAnyStringView>
#include <QString>

class TClientDataSet;

QString FieldText(const TClientDataSet* DataSet, QAnyStringView Name);
