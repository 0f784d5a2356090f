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
#include "TestServer.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TfrmBaseBillForm;
class TDataModule1;
class TfrmMainWindow_RZ;

namespace testkit {

struct TBillFormCase
{
    const char* Form;      // the form's class, for messages
    int BillType;
    // Opens a new bill of the type as a child of the main window and returns it.
    std::function<TfrmBaseBillForm*(int BillType)> OpenNew;
    // The form's save: Kind 0 posts, 1 saves a draft; answers 1 posted, 2 saved, 0 not saved.
    std::function<int(TfrmBaseBillForm* Form, int Kind)> Save;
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
    ~TContractSession();
    // False when the server, the login or the main window failed (gtest was told).
    bool Start();
    QWidget* Main() const;

private:
    TestServer& m_server;
    QString m_home;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TfrmMainWindow_RZ> m_main;
};
// The visible bill form showing bill id; null when none does.
TfrmBaseBillForm* VisibleBillForm(qint64 id);

} // namespace testkit
