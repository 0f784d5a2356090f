#pragma once
// Enter as the Tab key: in the record editors the user types field after field and presses Enter
// to go on, as on the paper form, instead of pressing the dialog's default button.
class QWidget;

// From now on Enter (without Shift, Ctrl or Alt) anywhere in Form moves the focus to the next
// control in the tab order, in its memos too. An edit still does its own Enter work first (a
// picker opens from it); a focused button still takes Enter as its click. Call it once the
// form's controls exist.
void SetEnterMovesFocus(QWidget* Form);
