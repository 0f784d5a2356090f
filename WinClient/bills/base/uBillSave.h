#pragma once
// The save contract of the bill forms and the extras saved with every bill. A form's save
// routine (SaveBill) takes a kind (0 post, 1 draft, 2 ask), runs the checks and stores the master,
// the rows and the post command in a fixed order through the steps each bill form supplies
// (TBillSaveSteps); the base's own steps store the print count, the attachment folder, the row
// memos and, after a purchase, the supplier write-back and the mobile upload.
#include <QString>
#include <QVariantList>
#include <functional>

class TfrmBaseBillForm;

// The upload of a posted bill to the mobile-app server (background flag, mobile bill, id, type);
// empty while synchronisation is off: nothing is uploaded.
extern std::function<void(bool Background, bool IsMobileBill, int BillID, int BillType)> UploadBillToAppServerProc;

// What a bill form stores; each returns the server's result code (>= 0 success).
struct TBillSaveSteps
{
    // The form's own checks before a post (rights, prices, stock, posting date); false refuses.
    std::function<bool()> CheckBeforePost;
    // Stores the master; NewID receives the bill id.
    std::function<int(bool Draft, int& NewID)> StoreMaster;
    // Stores row Row of bill ID; DetailID receives the row's id. The ware name of a refused row
    // is in the grid.
    std::function<int(int ID, int Row, int& DetailID)> StoreRow;
    // Posts the stored bill; Details receive the server's five detail values.
    std::function<int(int ID, QString (&Details)[5])> PostStored;
    // Removes the old draft before it is stored again.
    std::function<int(int OldID)> ClearOldDraft;
    // Prepares the next number after a save.
    std::function<void()> PrepareNext;
    // Whether the post may ask the user something (a stored-value card's charge): such a post
    // is not held in one server transaction, which never waits on a person. Empty: it never asks.
    std::function<bool()> PostMayAsk;
    // The save runs only as a save group: when the server cannot open one, nothing is sent (a
    // form whose draft would otherwise be lost to a half-done re-save).
    bool GroupRequired = false;
};

// A bill that a save leaves alone: posted, being printed, or opened for viewing only.
bool BillHasNothingToSave(const TfrmBaseBillForm* Form);

// The save routine: the master, the rows and the post (or the draft's replacement) reach the
// server as one save group, one transaction: a refusal or failure anywhere undoes all of it, so a
// stored draft stays as it was. Returns the choice acted on (1 posted, 2 stored as draft, 3 left without
// saving) or 0 when nothing was saved (refused, failed, stayed).
int SaveBillByContract(TfrmBaseBillForm* Form, int Kind, const TBillSaveSteps& Steps);

// The master (1006, 54 positions) and row (1007, 68 positions) save calls with every position
// empty in its type (texts "", reals 0.0, flags false, integers 0; the result -9).
QVariantList EmptyBillMasterArgs();
QVariantList EmptyBillRowArgs();
// One save call: the server's result (its last value), -2 when there is no answer; Out gets every
// value the call returned.
int CallBillSave(int Disp, const QVariantList& Args, QVariantList* Out = nullptr);
