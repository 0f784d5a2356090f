/*
 * Keeps a table of callables by name and runs them for callers that know just the name, with a
 * message to the user when the name has no callable. Bills and MDI children go through separate
 * hooks, which are empty until somebody sets them; without its hook a bill is refused with the
 * same message, while a form is simply shown.
 */
#include "uEntryProcs.h"
#include <QMdiSubWindow>
#include <QRegularExpression>
#include "uShowMsg.h"
#include <QHash>
#include <QWidget>

namespace {
QHash<QString, TEntryProc>& procs()
{
    // Made on the first call, so entries may be set even while other static objects are still
    // being initialised.
    static QHash<QString, TEntryProc> p;
    return p;
}
} // namespace

std::function<bool(QWidget*, int, int)> OpenNewBillProc;
std::function<bool(QWidget*, int, int)> OpenNewBill_RZ;
std::function<void(QWidget*)> ShowMdiChildProc;

void SetEntryProc(const QString& Name, TEntryProc Proc) { procs().insert(Name, std::move(Proc)); }
bool HasEntryProc(const QString& Name) { return bool(procs().value(Name)); }
void ClearEntryProcs() { procs().clear(); }

QString NotAvailableMessage(const QString& Caption)
{
    // The caption as words: without the menu's accelerator, the padding between its characters
    // (half- and full-width blanks) and a trailing ellipsis.
    QString words = Caption;
    // The order matters: "打开(&O)... " loses "(&O)" whole before single ampersands go, and its
    // blanks before the ellipsis, which is matched just at the end.
    words.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    words.remove(QLatin1Char('&'));
    words.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
    words.remove(QRegularExpression(QStringLiteral("(\\.\\.\\.|…)+$")));
    const QString what = words.isEmpty() ? QStringLiteral("此项功能") : QStringLiteral("“%1”").arg(words);
    return what + QStringLiteral("在当前版本中尚不可用。");
}

void ShowNotAvailable(const QString& Caption)
{
    ShowMsg(QStringLiteral("提示"), NotAvailableMessage(Caption), QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

QVariant RunEntryProc(const QString& Name, const QVariantList& Args, const QString& Caption)
{
    // A copy is called, so an entry may replace itself or clear the table while it runs.
    const TEntryProc p = procs().value(Name);
    if (!p) {
        ShowNotAvailable(Caption);
        return QVariant();
    }
    return p(Args);
}

QVariant RunOptionalEntryProc(const QString& Name, const QVariantList& Args)
{
    const TEntryProc p = procs().value(Name);
    return p ? p(Args) : QVariant();
}

bool OpenNewBill(QWidget* ClientHandle, int BillType, int Variant, const QString& Caption)
{
    if (!OpenNewBillProc) {
        ShowMsg(QStringLiteral("提示"), NotAvailableMessage(Caption), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return false;
    }
    return OpenNewBillProc(ClientHandle, BillType, Variant);
}

void ShowMdiChild(QWidget* Form)
{
    // Form must not be null; its parent is read at once.
    if (qobject_cast<QMdiSubWindow*>(Form->parentWidget())) {   // a tab already: shown again
        Form->show();
        return;
    }
    if (ShowMdiChildProc)
        ShowMdiChildProc(Form);
    else
        Form->show();
}
