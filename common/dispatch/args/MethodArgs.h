#pragma once
// Argument positions of the server methods with long signatures, by name, for both sides: the
// server reads c.text(args::FindBasicRecord::Text), the client fills the same slot. Each list
// ends with Count, checked against the argument count of the dispatch list.
#include "Dispatch.h"

namespace args {

#define MERX_ARGS_CHECK(method)                                                                                            \
    static_assert(method::Count == disp::argcOf(disp::method), #method ": positions and dispatch list disagree")

namespace BillAuditInfo {
enum : int { OperatorID, CompanyID, Mode, BillType, BillID, Out1, Out2, Out3, Out4, Out5, Out6, Result, Count };
}
MERX_ARGS_CHECK(BillAuditInfo);

namespace FindBasicRecord {
enum : int { OperatorID, CompanyID, Table, Mode, Text, SubMode, ContextID, Result, Count };
}
MERX_ARGS_CHECK(FindBasicRecord);

namespace GetClientReceivables {
enum : int { OperatorID, CompanyID, BillType, BillID, ClientID, BillReceivable, BillBalance, Before, Total, Expected,
             LastBill, LastPaid, LastReturned, Result, Count };
}
MERX_ARGS_CHECK(GetClientReceivables);

// The ids of an account (A), a ware (P), a client (B), a staff member (E), a department (D) and
// a store (K), in that order.
namespace GetTreeNames {
enum : int { OperatorID, CompanyID, Account, Ware, Client, Staff, Department, Store, Result, Count };
}
MERX_ARGS_CHECK(GetTreeNames);

namespace GetWareUnits {
enum : int { OperatorID, CompanyID, BillType, WareID, PersonID, StockID, ClientID, Result, Count };
}
MERX_ARGS_CHECK(GetWareUnits);

namespace OpenWareStockQty {
enum : int { OperatorID, CompanyID, WareID, StoreID, ExtraID, Mode, Kind, Result, Count };
}
MERX_ARGS_CHECK(OpenWareStockQty);

namespace QuerySelectBasic {
enum : int { OperatorKey, CompanyID, Kind, ClassID, SubMode, ContextID, Context1, Context2, BillType, Reserved, Result,
             Count };
}
MERX_ARGS_CHECK(QuerySelectBasic);

// The seven filter texts run from Quick to Sixth.
namespace QuerySelectStock {
enum : int { OperatorKey, CompanyID, Kind, ClassID, ContextID, ExtraText, Quick, Code, FullName, Third, Fourth, Fifth,
             Sixth, BillType, SearchFlag, SubMode, Context1, Reserved, Result, Count };
}
MERX_ARGS_CHECK(QuerySelectStock);

// 30 states from FirstState, one per item of the block.
namespace SaveSysConfigItems {
enum : int { OperatorID, CompanyID, Text, BlockName, FirstState, StateCount = 30, Result = FirstState + StateCount, Count };
}
MERX_ARGS_CHECK(SaveSysConfigItems);

// Action "I" logs (ComputerName … Detail), "Q" lists the days From … To, "D" clears.
namespace SaveWorkLog {
enum : int { OperatorID, CompanyID, Action, ComputerName, LocalIP, LoginDate, Module, Event, Detail, From, To, Result,
             Count };
}
MERX_ARGS_CHECK(SaveWorkLog);

// The seven filter texts run from Quick to Sixth.
namespace SearchSelectBasic {
enum : int { OperatorKey, CompanyID, Quick, Code, FullName, Third, Fourth, Fifth, Sixth, Table, SubMode, ContextID,
             Context1, Context2, Reserved, Result, Count };
}
MERX_ARGS_CHECK(SearchSelectBasic);

// CreateAccountSet's arguments and the password of the new set's administrator.
namespace CreateAccountSetWithPassword {
enum : int { Edition, AdminUser, AdminPassword, DatabaseName, AccountSetName, Edition2, SetPassword, Result, Count };
}
MERX_ARGS_CHECK(CreateAccountSetWithPassword);

#undef MERX_ARGS_CHECK

} // namespace args
