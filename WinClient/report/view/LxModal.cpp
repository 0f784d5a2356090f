/*
 * Wraps a dialog in a request to the modal seam; exec() runs only inside the callback, Accepted
 * becoming true.
 */
#include "LxModal.h"
#include "uSeams.h"
#include <QDialog>

bool LxRunDialog(QDialog* d, const QString& kind)
{
    seam::ModalRequest req{kind, d->windowTitle(), QString(), QString(), QString(),
                           {{QStringLiteral("form"), QVariant::fromValue<QObject*>(d)}}};
    return seam::askModal(req, [d] { return QVariant(d->exec() == QDialog::Accepted); }).toBool();
}
