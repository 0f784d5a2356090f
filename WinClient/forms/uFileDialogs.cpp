/*
 * Asks for the name of a file to save, through the modal seam, and rewrites the program's filter
 * notation for Qt only when the real dialog opens.
 */
#include "uFileDialogs.h"
#include "uSeams.h"
#include <QFileDialog>

QString QtFileFilter(const QString& Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts come in pairs, name then patterns; a last name without patterns is dropped, so
    // "A|*.a;*.b|B" gives "A (*.a *.b)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pats = parts[i + 1];
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + pats + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString AskSaveFileName(QWidget* Parent, const QString& InitialName, const QString& Filter)
{
    seam::ModalRequest req{QStringLiteral("SaveFile"), QString(), InitialName, QString(), QString(),
                           {{QStringLiteral("filter"), Filter}}};
    return seam::askModal(req, [&] {
               return QVariant(QFileDialog::getSaveFileName(Parent, QString(), InitialName, QtFileFilter(Filter)));
           })
        .toString();
}
