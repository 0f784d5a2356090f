#pragma once
// The attachment folders of bills, below an account set's attachment root. A client names a
// folder by a key: "#<client key>_<8 digits>" while its bill is new, "@<client key>_<type>_<id>"
// once the bill is stored. Stored bills' folders are kept under "@<type>_<id>" whatever client
// key names them, so every workstation sees the same files. The paths clients send are a key,
// optionally followed by one plain file name; anything else is refused.
#include <QByteArray>
#include <QString>

namespace tarvo::engine {

// The results of the attachment commands.
enum AttachmentResult {
    AttachDone = 0,
    AttachRefused = -1,   // a path of another form, an unknown command
    AttachMissing = -2,   // the file (or, for a move, the folder) does not exist
    AttachExists = -3,    // the target exists; nothing is overwritten
    AttachTooLarge = -4,  // over the size limit of a file or of a folder
    AttachFailed = -5,    // the disk refused
};

struct AttachmentLimits
{
    qint64 fileBytes = 32LL * 1024 * 1024;     // the largest file one may add (and bill picture)
    qint64 folderBytes = 256LL * 1024 * 1024;  // the most one bill's folder may hold
};
// The server's limits: set once at start from the command line (tests set them directly).
AttachmentLimits& attachmentLimits();

// The folder's name below the root for a key, or empty when the key has neither form.
QString attachmentFolderName(const QString& key);

// The full path a client's path text names below root ("\@key\file.doc" with wantFile, "\@key"
// without), or empty when it has another form: "..", an absolute or drive-letter path, a doubled
// separator, NUL or another reserved character, a key of neither form.
QString attachmentPath(const QString& root, const QString& text, bool wantFile = false);

// One command: "[ADD]" stores data under the path (never over an existing file), "[GET]" reads
// it into data, "[DEL]" deletes it, "[REN]" renames it to path2 in the same folder, "[DELD]"
// removes the folder with its files, "[REND]" moves the folder to path2's key (nothing to move
// is done; a target that exists is refused).
int attachmentCommand(const QString& root, const AttachmentLimits& limits, const QString& command,
                      const QString& path, const QString& path2, QByteArray* data);

// The folder listing GetServerFolder answers: "name|yyyy-MM-dd HH:mm:ss" lines; empty when the
// folder is empty or missing.
QByteArray attachmentListing(const QString& folder);

// Removes every folder of a bill below root.
void deleteBillAttachments(const QString& root, int billType, qint64 billId);

} // namespace tarvo::engine
