/*
 * Turns the keyword that ShowMsg gives back into a TAnswer. AskYes and AskYesNoCancel fix the
 * button set and go through Ask, which hands the same Buttons to ShowMsg and to ReadAnswer.
 */
#include "uAsk.h"
#include "uShowMsg.h"

TAnswer ReadAnswer(const QString& Buttons, const QString& Answer)
{
    const QString a = Answer.trimmed().toLower();
    if (a == QLatin1String("myok"))
        return TAnswer::Yes;
    // The same keyword differs by button set: "mycancel" is No for "myyesno" but Cancel for
    // "myyesnocancel", where an unknown or empty keyword also cancels.
    if (Buttons.compare(QLatin1String("myyesnocancel"), Qt::CaseInsensitive) != 0)
        return TAnswer::No;
    return a == QLatin1String("myignore") ? TAnswer::No : TAnswer::Cancel;
}

TAnswer Ask(const QString& Title, const QString& Text, const QString& Buttons, const QString& Options, const QString& Icon)
{
    return ReadAnswer(Buttons, ShowMsg(Title, Text, Buttons, Options, Icon));
}

bool AskYes(const QString& Title, const QString& Text, const QString& Options, const QString& Icon)
{
    return Ask(Title, Text, QStringLiteral("myyesno"), Options, Icon) == TAnswer::Yes;
}

TAnswer AskYesNoCancel(const QString& Title, const QString& Text, const QString& Options, const QString& Icon)
{
    return Ask(Title, Text, QStringLiteral("myyesnocancel"), Options, Icon);
}
