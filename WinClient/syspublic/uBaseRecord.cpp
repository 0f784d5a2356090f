/*
 * Defines two hooks, empty until set, and a base filter that adds nothing to a search.
 */
#include "uBaseRecord.h"
#include <QComboBox>
#include <QLineEdit>

std::function<bool(QChar, TBasicFilter*, int, TBaseArray_RZ&, const QString&)> SelectBasic_RZ;
std::function<TClientDataSet*(const QString&, QChar)> OpenRepairLookup;

void TBasicFilter::FillFilterModes(QComboBox* Modes, QLineEdit* Search)
{
    if (Modes) {
        Modes->clear();
        Modes->setEditText(QString());
    }
    if (Search)
        Search->clear();
}

// Clears the caller's string, so no earlier condition stays in it.
void TBasicFilter::GetFilterSQL(int, const QString&, QString& Clause) const { Clause.clear(); }
