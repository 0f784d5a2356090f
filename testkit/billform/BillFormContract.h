#pragma once
// The contract every goods bill form keeps, run on a real TarvoServer with the form inside the real
// main window beside a second bill form: a new bill with a row in a second unit with discount and
// tax, saved as a draft, reopened from the draft list and posted from the form, the list's own
// clean-up, the journal's reversal and its undoing (Alt+U on the red copy), another draft posted in
// batch from the list, and the print preview. After every step the books' invariants hold, the
// bill's stored rows are those worked out by hand, and stock and partner balances move as the
// figures say.
//
// A bill form takes part by one row of the table in tst_billformcontract.cpp: its form, the bill
// type and how to open a new bill of it.
#include "Invariants.h"
#include "ClientLogin.h"
#include "TestServer.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TfrmBaseBillForm;
class TDataModule1;
class TfrmMainWindow_RZ;
class TfrmQueryFareCourse;

namespace testkit {

struct TBillFormCase
{
    const char* Form;      // the form's class, for messages
    int BillType;
    // Opens a new bill of the type as a child of the main window and returns it.
    std::function<TfrmBaseBillForm*(int BillType)> OpenNew;
    // The form's save: Kind 0 posts, 1 saves a draft; answers 1 posted, 2 saved, 0 not saved.
    std::function<int(TfrmBaseBillForm* Form, int Kind)> Save;
    // A form without goods rows (money bills, vouchers): how it fills a new bill in place of the
    // goods row (the server for what the bill needs stored first), what one post moves the
    // partner's balance by, the text of the rows as the form shows them (compared after every
    // reopening) and, where set, what the server stores of a bill (drafts and posted alike).
    // Empty for the goods forms.
    std::function<void(TfrmBaseBillForm* Form, const TestServer& Server)> Fill = {};
    double PartnerMove = 0;
    std::function<QString(TfrmBaseBillForm* Form)> Shown = {};
    std::function<QString(const TestServer& Server, qint64 BillID)> Stored = {};
    // The type of the second form kept open beside (0: a sale, or the type itself without goods rows).
    int OtherType = 0;
    // Further master data or stock the type needs, after the common fixture.
    std::function<void(TestServer& Server)> Setup = {};
    // Further head or row values the type needs, after the common row was entered.
    std::function<void(TfrmBaseBillForm* Form)> Prepare = {};
    // Off-book bills are not reversed (-101): the run ends at the refused reversal.
    bool ReversalRefused = false;
    // A bill another window enters (the till, by its save option): Enter stores one bill of the
    // type with the common row, paid at once, and answers its id (0: none stored). It stands in
    // for the new form's draft; Posted says it is posted at once (no draft to reopen or to post
    // in batch). The form of the case is then the one its drafts reopen in. PartnerMove applies.
    std::function<qint64(TestServer& Server, int BillType)> Enter = {};
    bool Posted = false;
    // Set: the case's name in the test list is Form_BillType_Variant.
    const char* Variant = nullptr;
};

// Runs the contract for one case; failures are reported through gtest.
void RunBillFormContract(const TBillFormCase& Case);

// The session a contract runs in: a data module logged in to Server, the subsystems installed,
// the modal seam scripted and the real main window logged in through its own login step, every
// configuration item off. Its end closes every window and leaves the session's globals clean.
class TContractSession
{
public:
    TContractSession(TestServer& Server, const QString& Home);
    // The session of another operator (`As`): the server keeps asking for the login, and the
    // main window logs in as him.
    TContractSession(TestServer& Server, const QString& Home, const ClientLogin& As);
    ~TContractSession();
    // False when the server, the login or the main window failed (gtest was told).
    bool Start();
    QWidget* Main() const;

private:
    TestServer& m_server;
    QString m_home;
    ClientLogin m_as;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TfrmMainWindow_RZ> m_main;
};
// Types a figure into a row's cell as a user does: the cell is entered, changed, and the row is
// worked out again.
void TypeRowFigure(TfrmBaseBillForm* Form, int Row, int ColID, double Value);
// The visible bill form showing bill id; null when none does.
TfrmBaseBillForm* VisibleBillForm(qint64 id);
// Selects the journal's row of bill id alone and makes it current: its row, or -1 when the journal
// does not list the bill.
int SelectJournalBill(TfrmQueryFareCourse* Journal, qint64 id);

} // namespace testkit
