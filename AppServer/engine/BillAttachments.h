#pragma once
// The attachment folders of bills: one folder per bill below an account set's attachment root,
// named "@" + client key + "_" + bill type + "_" + bill id ("#" + … while the bill is new). The
// paths clients send name such a folder, optionally with a file in it, relative to the root; a
// path that could reach anything else is refused.
#include <QString>

namespace tarvo::engine {

// The full path a client's path text names below root ("\@key\file.doc", "@key"), or empty when
// it is not confined to a bill folder: "..", an absolute or drive-letter path, a doubled
// separator, or a first part that is no bill folder name.
QString attachmentPath(const QString& root, const QString& text);

// "[REND]": moves the folder at from to to (the target must not exist; a missing source is
// nothing to move). "[DELD]": removes the folder with its files. 0 done, -1 refused or failed.
int renameAttachmentFolder(const QString& root, const QString& from, const QString& to);
int deleteAttachmentFolder(const QString& root, const QString& folder);

// Removes every folder of a bill ("@…_<type>_<id>") below root.
void deleteBillAttachments(const QString& root, int billType, qint64 billId);

} // namespace tarvo::engine
