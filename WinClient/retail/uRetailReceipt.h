#pragma once
// The last sale's receipt, kept beside the sale journal ("Retail/<database>.receipt"): the filled
// lines as the till sent them (or was about to), where they go, and whether they are still owed
// (the sale was kept and its receipt not yet handed to the print queue). The till that opens
// next offers an owed receipt; 重打小票 prints the kept one again without the drawer.
#include <QString>
#include <QStringList>

namespace retailreceipt {

struct TKeptReceipt
{
    int BillType = 0;
    QStringList Lines;   // one copy
    QString Port;
    int Mode = 0;        // 0 port or file, 1 raw jobs
    int Copies = 1;
    bool Owed = false;
    qint64 Seq = 0;      // which keeping this is: a later one is never written over
};

QString ReceiptPath(const QString& Database);
bool Keep(const QString& Database, const TKeptReceipt& R);
bool Read(const QString& Database, TKeptReceipt& R);
// Queues the receipt on its destination (its copies); WithoutDrawer leaves out the drawer lines.
// With Database, the kept receipt is marked no longer owed once its lines were sent (unless a
// later one was kept meanwhile).
void Queue(const TKeptReceipt& R, bool WithoutDrawer, const QString& Database = QString());
// Whether this program queued the receipt of that keeping (an owed receipt still printing here
// is not offered again).
bool QueuedHere(qint64 Seq);

} // namespace retailreceipt
