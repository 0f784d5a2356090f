#pragma once
// `TfrmBillAnnexDocFile`: the attachment manager of one bill. The files stay on the server, in
// the bill's folder; every change is a command to the server carrying the file's bytes. Opening
// a file writes a private copy (owner-only, named by the stored name's last segment) into the
// program's Temp folder and asks before handing anything but a document, picture or text file to
// the desktop.
#include "uBaseForm.h"
#include <QStringList>

class QPushButton;
class QTableWidget;

class TfrmBillAnnexDocFile : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBillAnnexDocFile(QWidget* Parent = nullptr);
    // The folder key ("#…" or "@…") the manager works on.
    QString FolderKey;
    // Lists the folder; false when the server belongs to another edition (the user was told).
    bool Relist();
    // The stored name of a grid row; empty for an empty row.
    QString StoredName(int Row) const;
    int FileCount() const { return int(m_stored.size()); }

    // The buttons' commands on the current row (or on the file given).
    void bbAddClick();
    bool AddFile(const QString& FileName);
    void bbOpenClick();
    void BitBtn3Click();
    void bbRenMemoClick();
    void bbDeleteClick();

    QTableWidget* MainGrid;
    QPushButton *bbAdd, *bbOpen, *BitBtn3, *bbRenMemo, *bbDelete, *bbExit;

private:
    // BillAttachment with the folder's path: the result code (-1 when the call failed).
    int command(const QString& Command, const QString& Name, const QString& Name2, QVariant& Data);
    int currentRow() const;
    void cellDoubleClicked(int Row, int Column);
    QStringList m_stored;
};

// Lists the folder of the key and shows the manager modally; an edition mismatch of the listing
// is told and no window opens.
void ShowBillAttachments(const QString& FolderKey);
