#pragma once
#include <optional>
// The save contract of the bill forms and the extras saved with every bill. A form's save
// routine (SaveBill) takes a kind (0 post, 1 draft, 2 ask), runs the checks and stores the master,
// the rows and the post command in a fixed order through the steps each bill form supplies
// (TBillSaveSteps); the base's own steps store the print count, the attachment folder, the row
// memos and, after a purchase, the supplier write-back and the mobile upload.
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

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
    // In place of StoreRow: the row save's values (SaveBillDetail) of row Row of bill ID, false
    // for a row that stores nothing. Inside a save group the rows then go out one behind the
    // other without waiting for each answer (TSocketConnection::CallEach); every answer is still
    // read, in order, and RowStored gets each row's new id before the row's extras are stored.
    std::function<bool(int ID, int Row, QVariantList& Args)> RowArgs;
    std::function<void(int Row, int DetailID)> RowStored;
    // Rows that are not the grid's, stored after its rows: a second grid's, the money rows. A
    // negative result undoes the save like a refused row; Failed names the ware it failed on.
    std::function<int(int ID, QString& Failed)> StoreFurtherRows;
    // Posts the stored bill; Details receive the server's five detail values.
    std::function<int(int ID, QString (&Details)[5])> PostStored;
    // Removes the old draft's rows before it is stored again; a negative result stops the save.
    std::function<int(int OldID)> ClearOldDraft;
    // Prepares the next number after a save.
    std::function<void()> PrepareNext;
    // Whether the post may ask the user something (a stored-value card's charge): such a post
    // is not held in one server transaction, which never waits on a person. Empty: it never asks.
    std::function<bool()> PostMayAsk;
    // The opener's callback gets the id the bill was opened with (the draft the post came from,
    // which the opener then deletes) instead of the posted bill's.
    bool CallbackGetsOpenedID = false;
    // Runs inside the post's save group once the post succeeded (the id opened with, the posted
    // id); false undoes the whole save.
    std::function<bool(int OpenedID, int NewID)> AfterPostInGroup;
    // The same for a draft: runs inside the draft's save group once its rows are stored (the
    // draft's id); false undoes the whole save.
    std::function<bool(int NewID)> AfterDraftInGroup;
    // Says why, once the group is undone, when AfterPostInGroup or AfterDraftInGroup refused;
    // empty: the general message of a save the server did not keep.
    std::function<void()> ExplainRefusedGroup;
    // Says why when the server refused to keep the group at its end (a condition its calls left
    // for the commit, with the server's code); empty: the general message of a save not kept.
    std::function<void(int Code)> ExplainNotKept;
    // A post waits for a finished audit. An order is stored, never posted: it has no such gate.
    bool AuditGate = true;
    // The save runs only inside a save group: when the server cannot begin one nothing is stored
    // (no save one call at a time with a clean-up afterwards).
    bool GroupOnly = false;
};

// The steps the goods forms that post in a save group share; the form adds its master and rows.
// Before a post: the type's posting right and right 404, then Extra (the form's own questions),
// the bill date against the login date (item 37: asked; refused, the login date is put back), a
// finished audit, the posting date. The post itself with right 590 and the mobile mark; the draft
// the post came from deleted in the same group when no opener decides about it (the callback then
// gets the opened id); after the save a new bill of the type, the running number moved on under
// item 13, unless *Saving (a print) keeps the bill until the print is over.
TBillSaveSteps GoodsBillSaveSteps(TfrmBaseBillForm* Form, std::function<bool()> Extra, const bool* Saving);

// One save call with its values in order (the last the result slot): the result (the last value
// back), -2 when there is no connection or it was lost on the way (the server then rolls back the
// save group the call belonged to). Out receives the values back: those at the positions Reads
// names (the others null: the server sends back only what is read), or every value without Reads.
// Lost (when given) tells a lost or missing connection from a -2 the server answered.
int CallBillSaveMethod(int Disp, const QVariantList& Args, QVariantList* Out = nullptr,
                       const std::optional<QList<int>>& Reads = std::nullopt, bool* Lost = nullptr);

// One row save (SaveBillDetail) of Args: its result, DetailID the row's new detail id (the only
// value the call reads back).
int SaveBillDetailRow(const QVariantList& Args, int& DetailID);

// Calls of Disp, one per entry of Calls, sent on the connection as it stands (a reconnect would not
// carry the save group under way) without waiting between them; Refs are the arguments each
// answer gives back. Results[k] is the last argument of call k's answer, -2 for a call the server
// refused with a fault; Answers (when given) each answer's arguments, empty for a fault. False
// (every result -2) when the connection was missing or lost on the way (a lost one is closed).
bool CallEachInSave(int Disp, const QList<QVariantList>& Calls, const QList<int>& Refs, std::vector<int>& Results,
                    std::vector<QVariantList>* Answers = nullptr);

// Row saves (SaveBillDetail) of each of Args, sent without waiting between them: each one's
// result, and DetailIDs each row's new detail id, in order. -2 for a call the server refused with
// a fault; false (every result -2) when the connection was missing or lost on the way.
bool SaveBillDetailRows(const QList<QVariantList>& Args, std::vector<int>& Results, std::vector<int>& DetailIDs);

// Grid rows Rows of BillRows stored in bill ID by their row saves Args (one each, in order), sent
// without waiting between them; then, all stored, each row's new id to Stored (when given) and the
// row's extras (TfrmBaseBillForm::SaveRowExtras). 0, or the first refusal's result with FailedRow
// its row.
struct TBillDetailRecord;
int SaveBillRowsWithoutWaiting(TfrmBaseBillForm* Form, int ID, std::vector<TBillDetailRecord>& BillRows, const QList<int>& Rows, const QList<QVariantList>& Args,
                               const std::function<void(int Row, int DetailID)>& Stored, int& FailedRow);

// The ten free texts of a stored row (SaveRowMemos), when it has any: the result, 0 when there was
// nothing to store, -2 without a connection.
struct TBillDetailRecord;
int SaveBillRowMemos(int ID, int DetailID, int BillType, const TBillDetailRecord& Row);

// Runs Work inside one save group: kept when Work answers true, else undone. True when the server
// kept it. No dialog may be shown inside Work.
bool RunInSaveGroup(const std::function<bool()>& Work);

// A bill that a save leaves alone: posted, being printed, or opened for viewing only.
bool BillHasNothingToSave(const TfrmBaseBillForm* Form);

// The save routine: the master, the rows and the post (or the draft's replacement) reach the
// server as one save group, one transaction: a refusal or failure anywhere undoes all of it, so a
// stored draft stays as it was. Returns the choice acted on (1 posted, 2 stored as draft, 3 left without
// saving) or 0 when nothing was saved (refused, failed, stayed).
int SaveBillByContract(TfrmBaseBillForm* Form, int Kind, const TBillSaveSteps& Steps);

// A bill with rows not saved being closed: asks post, draft or leave (Ask false: posts without
// asking, as an auto-post form does) and saves as answered through Save (Kind 0 posts, 1 stores a
// draft; true when it did). True when the form may close.
bool SaveOnLeave(const std::function<bool(int Kind)>& Save, bool Ask = true);
