#pragma once
// The master-data picker under a scripted modal seam: in its "SelectBasic" question the listed
// record with the given id is chosen (an empty id or one not listed: the picker closes unchosen).
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uStringExGrid.h"
#include <QString>

inline void ChooseInPicker(const seam::ModalRequest& Request, const QString& ID)
{
    auto* form = qobject_cast<TfrmSelectBasic*>(Request.extra.value(QStringLiteral("form")).value<QObject*>());
    for (int row = 1; form && !ID.isEmpty() && row < form->MainGrid->RowCount(); ++row)
        if (form->LinkCell(1, row) == ID) {
            form->MainGrid->SetRow(row);
            form->tbSelectClick();
            break;
        }
    seam::queueAnswer(QVariant());
}
