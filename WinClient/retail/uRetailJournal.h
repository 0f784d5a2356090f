#pragma once
// The till's sale journal: "Retail/<database>.journal" in the program folder holds the bill
// being saved (its header and rows as on screen), the hung-up bill it replaces, how far the save
// got and the ids the server returned. It is written whole to a new file, synced and renamed over
// the old at every step, so a crash of the till (or of the machine) at any point leaves either the
// step before or the step after; the till that opens next offers the bill back and finishes it.
#include <QJsonObject>
#include <QString>

namespace retailjournal {

// How far a save got.
inline const QString kSending = QStringLiteral("sending");     // nothing kept yet: store again
inline const QString kSealSent = QStringLiteral("seal-sent");  // ask the seal again first
inline const QString kPostSent = QStringLiteral("post-sent");  // ask whether the sale was posted

struct TJournal
{
    QString Step;
    int BillType = 0;
    int SaveOption = 0;
    int BillID = 0;     // the bill the step stored (the record, the copy or the sale bill)
    int SaleID = 0;     // the posted sale of an option 1 save
    int TakenID = 0;    // the recalled hung-up bill it replaces
    int RowCount = 0;   // what was sent: rows and the sum of their amounts
    double AmountSum = 0;
    QJsonObject Bill;   // the bill on screen
};

// The journal file of an account set.
QString JournalPath(const QString& Database);
// Writes the journal (false when it could not be written, or with Sync not synced). Only a step
// after which the server may have kept the sale needs the sync: the bill before its seal is
// offered back when it survived, and re-scanned when it did not; nothing of it was kept.
bool Write(const QString& Database, const TJournal& J, bool Sync = true);
// Reads it; false when there is none (or it cannot be read).
bool Read(const QString& Database, TJournal& J);
// Removes it; a removal lost in a crash only asks the seal once more (answer 1: nothing to do).
void Remove(const QString& Database);
// The syncs to disk made so far (for the benchmark).
int SyncCount();

} // namespace retailjournal
