#pragma once
// `TfrmBaseEditForm`: the base of edit dialogs (master-data editors, small input dialogs).
// Money edits get the edit-dialog look: a 3-D border, no underline, a light focus colour,
// and a light green body when they hold values the dialog fills itself (Tag 88).
#include "uBaseForm.h"

class TfrmBaseEditForm : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBaseEditForm(QWidget* Parent = nullptr);
    void FormCreate();
};

// Colours of the edit-dialog look.
QColor EditDialogFocusColor();    // $F7F9FF
QColor EditDialogFilledColor();   // $F7FFEE, for edits whose Tag is 88
