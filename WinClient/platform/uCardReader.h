#pragma once
// The member-card reader: one loader for every supported reader library, chosen by its file name
// and loaded through the vendor-library rule (uVendorLibrary.h). Each library is bound to our
// small reader interface: open a port, read the card number, read and write the stored-value
// purse with the card key, close. A missing library or export gives a clear message and a reader
// that stays closed.
#include <QString>
#include <QStringList>
#include <memory>

namespace cardreader {

// The reader libraries by the Windows file names the set-up offers.
const QStringList& ReaderLibraryNames();

// What the purse on a card holds, in fen.
struct TPurse
{
    qint64 Balance = 0;
    qint64 Overdraft = 0;
};

class TCardReader
{
public:
    TCardReader();
    ~TCardReader();
    TCardReader(const TCardReader&) = delete;
    TCardReader& operator=(const TCardReader&) = delete;

    // Loads the library from the folder and opens the port; false with LastError set.
    bool Open(const QString& Folder, const QString& LibraryName, int Port);
    void Close();
    bool IsOpen() const;
    // The card number on the reader; false (LastError) without a card.
    bool ReadCardNo(QString& CardNo);
    bool ReadPurse(const QString& Key, TPurse& Purse);
    bool WritePurse(const QString& Key, qint64 Balance);
    QString LastError() const { return m_error; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_error;
};

} // namespace cardreader
