/*
 * Runs one picker call without a user: modal questions are scripted, the open form goes to the
 * test's function, and the result, the caption, the questions and the chosen records come back
 * together.
 */
#include "helper_picker.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"

namespace pickertest {

PickRun pick(const Call& c, const std::function<void(TfrmSelectBasic*)>& Drive, const QList<QVariant>& Answers,
         const TBaseArray& Before)
{
    PickRun run;
    seam::scriptModal(true);
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("SelectBasic"))
            return;
        run.shown = true;
        run.caption = r.title;
        auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (form && Drive)
            Drive(form);
    });
    for (const QVariant& a : Answers)
        seam::queueAnswer(a);
    // Queued behind the caller's own answers, so these eight are reached only after those are used
    // up.
    for (int i = 0; i < 8; ++i)
        seam::queueAnswer(QStringLiteral("myok"));
    run.selected = Before;
    run.result = SelectBasic(c.kind, c.mode, c.filter, c.root, c.context, c.billType, c.options, run.selected, c.subMode,
                             c.context1, c.context2, c.context3, c.company);
    run.asked = seam::takeAsked();
    seam::scriptModal(false);
    return run;
}

} // namespace pickertest
