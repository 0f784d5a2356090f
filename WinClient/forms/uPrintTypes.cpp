#include "uPrintTypes.h"

std::function<TPrintPopupMenu*(QWidget* owner, TFormMode mode)> CreatePrintMenuProc;
