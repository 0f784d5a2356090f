#pragma once
// The till's sale journal: "Retail/<database>.journal" in the program folder holds the bill
// being saved (its header and rows as on screen), the hung-up bill it replaces, how far the save
// got and the ids the server returned. Each change is written whole, under a lock, so a crash of
// the till (or of the machine) at any point leaves either the state before or the state after;
// the till that opens next offers the bill back and finishes it.
//
// On disk the file has three fixed slots, each record with its sequence number and checksum:
// the records that must survive a power cut go, synced, to the two alternating slots (so the
// previous synced state is whole while the next is being written); the others to the third
// slot, unsynced. Reading takes the whole record with the highest sequence number. Overwriting
// blocks that are already allocated lets a sync flush the data alone, without waiting for the
// file system's metadata journal (a new file renamed over the old one needs both).
#include <QJsonObject>
#include <QString>

namespace retailjournal {

// How far a save got.
inline const QString kSending = QStringLiteral("sending");     // nothing kept yet: store again
inline const QString kStored = QStringLiteral("stored");       // the master is on the server: ask the seal
inline const QString kSealSent = QStringLiteral("seal-sent");  // ask the seal again first
inline const QString kPostSent = QStringLiteral("post-sent");  // ask whether the sale was posted

struct TJournal
{
    QString Step;
    int BillType = 0;
    int SaveOption = 0;
    int BillID = 0;     // the bill the step stored (the record, the copy or the sale bill)
    int SaleID = 0;     // the sale bill of an option 1 save
    int TakenID = 0;    // the recalled hung-up bill it replaces
    int RowCount = 0;   // what was sent: rows and the sum of their amounts
    double AmountSum = 0;
    QString SaleKey;    // the sale's key: every call that stores the sale carries it
    QJsonObject Bill;   // the bill on screen
};
// A new sale's key (unique across tills and machines).
QString NewSaleKey();

enum class TSync {
    None,        // not synced: a state a power cut may take back
    Now,         // synced before Write returns
    Background,  // the sync runs while the caller goes on; WaitSynced() before relying on it
};

// The journal file of an account set.
QString JournalPath(const QString& Database);
// Writes the journal (false when it could not be written, or with TSync::Now not synced). Only a
// step after which the server may keep the sale needs the sync: the state before it is offered
// back when it survived, and re-scanned when it did not; nothing of it was kept.
bool Write(const QString& Database, const TJournal& J, TSync Sync = TSync::Now);
// Waits for a background sync; false when it failed (true when none was pending).
bool WaitSynced();
// Reads it; false when there is none (or it cannot be read).
bool Read(const QString& Database, TJournal& J);
// Empties it (unsynced); an emptying lost in a crash only asks the seal once more (answer 1:
// nothing to do).
void Remove(const QString& Database);
// The syncs to disk made so far (for the benchmark).
int SyncCount();

} // namespace retailjournal
