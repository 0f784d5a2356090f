/*
 * Turns the path text a client sends into a full path under the attachment root, and moves or
 * removes bill folders there. Renaming and deleting go through attachmentPath first and stop with
 * -1 when it gives nothing back; deleteBillAttachments takes no client text and finds its folders
 * by a name pattern.
 */
#include "BillAttachments.h"
#include "BillStore.h"
#include <QDir>
#include <QFileInfo>

namespace tarvo::engine {

QString attachmentPath(const QString& root, const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (t.startsWith(QLatin1Char('/')))
        t = t.mid(1);
    while (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    const QStringList parts = t.split(QLatin1Char('/'));
    if (t.isEmpty() || root.isEmpty())
        return {};
    // One leading slash was dropped above, so "//@a" still holds an empty part and ends here, as
    // does "@a//b".
    for (const QString& p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") || p.contains(QLatin1Char(':')))
            return {};
    // Taking the first character is valid because empty parts have already been refused.
    const QChar first = parts.first().front();
    if (first != QLatin1Char('@') && first != QLatin1Char('#'))
        return {};
    return QDir(root).absolutePath() + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

int renameAttachmentFolder(const QString& root, const QString& from, const QString& to)
{
    const QString src = attachmentPath(root, from);
    const QString dst = attachmentPath(root, to);
    if (src.isEmpty() || dst.isEmpty())
        return -1;
    if (!QFileInfo(src).isDir())
        return 0;
    if (QFileInfo::exists(dst))
        return -1;
    // QDir::rename creates no missing parents, so the target's parent is made beforehand.
    QDir().mkpath(QFileInfo(dst).absolutePath());
    return QDir().rename(src, dst) ? 0 : -1;
}

int deleteAttachmentFolder(const QString& root, const QString& folder)
{
    const QString dir = attachmentPath(root, folder);
    if (dir.isEmpty())
        return -1;
    if (!QFileInfo(dir).isDir())
        return 0;
    return QDir(dir).removeRecursively() ? 0 : -1;
}

void deleteBillAttachments(const QString& root, int billType, qint64 billId)
{
    const QString suffix = attachmentSuffix(billType, billId);
    const QDir dir(root);
    for (const QString& name : dir.entryList({QStringLiteral("@*") + suffix}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(dir.filePath(name)).removeRecursively();
}

} // namespace tarvo::engine
