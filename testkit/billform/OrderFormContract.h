#pragma once
// The contract an order bill form keeps, run on a real TarvoServer with the form inside the real
// main window beside a second order form: a new order with a row in a second unit (with discount
// and tax where the type shows them) saved, reopened through the bill dispatcher and shown as
// entered, saved again under its id with the same rows, a template stored and reopened as one,
// and the order deleted from the journal. An order never touches stock or balances.
//
// An order form takes part by one row of the order table in tst_billformcontract.cpp.
#include <functional>

class TfrmBaseBillForm;

namespace testkit {

struct TOrderFormCase
{
    const char* Form;
    int BillType;
    // Opens a new bill of the type as a child of the main window and returns it.
    std::function<TfrmBaseBillForm*(int BillType)> OpenNew;
    // The form's save: Kind 0 stores the order, 1 a template; answers 1 stored, 2 template, 0 not saved.
    std::function<int(TfrmBaseBillForm* Form, int Kind)> Save;
};

void RunOrderFormContract(const TOrderFormCase& Case);

} // namespace testkit
