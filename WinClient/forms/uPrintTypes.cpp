/*
 * Builds an information form's print button and ties its click to the form's print menu.
 */
#include "uPrintTypes.h"
#include "uEntryProcs.h"
#include "uToolbarItems.h"

std::function<TPrintPopupMenu*(QWidget* owner, TFormMode mode)> CreatePrintMenuProc;

QPushButton* NewInfoPrintButton(QWidget* Form, const QString& Caption, TPrintPopupMenu*& Menu)
{
    auto* b = new TPrintButton(Form);
    b->setText(Caption);
    Menu = CreatePrintMenuProc ? CreatePrintMenuProc(Form, fmInfo) : nullptr;
    b->DropdownMenu = Menu;
    // The lambda copies this pointer; capturing Menu would refer to the caller's variable, which
    // may be gone by the click.
    TPrintPopupMenu* menu = Menu;
    QObject::connect(b, &QPushButton::clicked, Form, [menu] {
        if (menu)
            menu->MenuClick(nullptr);
        else
            ShowNotAvailable(QStringLiteral("打印"));
    });
    return b;
}
