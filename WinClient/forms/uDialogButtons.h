#pragma once
// Enter in a dialog's field presses no button but the one the dialog made its default (its OK),
// or none: Qt makes every push button of a dialog "auto default", and the first of them the
// default when the dialog shows, so Enter ran whatever button came first ("高级", "测试联机").
// Installed once for the whole program (the forms' installer, and the first form made); a button
// the dialog set default itself keeps its part.
void InstallDialogButtonRule();
