#pragma once
// Argument positions of the server methods with long signatures, by name, for both sides: the
// server reads c.text(args::FindBasicRecord::Text), the client fills the same slot. Each list
// ends with Count, checked against the argument count of the dispatch list.
#include "Dispatch.h"
#include <QStringList>

namespace args {

#define MERX_ARGS_CHECK(method)                                                                                            \
    static_assert(method::Count == disp::argcOf(disp::method), #method ": positions and dispatch list disagree")

// Car-repair master data. SearchRepairBasic: Reserved is an empty text.
namespace SearchRepairBasic {
enum : int { OperatorID, CompanyID, Kind, SearchCode, SearchName, SearchMemo, Reserved, Result, Count };
}
MERX_ARGS_CHECK(SearchRepairBasic);

// Formula is always "公式" from the editor; SpecialPrice 1 when special prices apply.
namespace SaveAccountType {
enum : int { OperatorID, CompanyID, IndexID, Root, CodeName, LongName, AccountCode, Formula, SpecialPrice, Memo, Result, Count };
}
MERX_ARGS_CHECK(SaveAccountType);

namespace SaveTroubleCode {
enum : int { OperatorID, CompanyID, IndexID, Root, CodeName, LongName, Class1, Class2, Memo, Result, Count };
}
MERX_ARGS_CHECK(SaveTroubleCode);

namespace SavePlusItem {
enum : int { OperatorID, CompanyID, IndexID, Root, CodeName, LongName, AccountId, PlusCode, WareType, Unit, CostPrice, AddRate,
             Price, PrintItemEnable, PrintTimeEnable, PrintPriceEnable, Memo, Result, Count };
}
MERX_ARGS_CHECK(SavePlusItem);

// The vehicle columns run from CodeName to CarcaseCode in the order of the car table's first
// group (CodeName, LongName, VINNumber, CarTypeCode … CarcaseCode); Picture Null clears it;
// Reserved is an empty text; CarIndexID answers the car's id.
namespace SaveCar {
enum : int { OperatorID, CompanyID, IndexID, Root, CodeName, LongName, VINNumber, ExhaustQty = 30, CarcaseCode = 50, ClientID, Picture,
             Reserved, CarIndexID, Result, Count };
}
MERX_ARGS_CHECK(SaveCar);

namespace BillAuditInfo {
enum : int { OperatorID, CompanyID, Mode, BillType, BillID, Out1, Out2, Out3, Out4, Out5, Out6, Result, Count };
}
MERX_ARGS_CHECK(BillAuditInfo);

// Direction 0 next, 1 previous, 2 exactly ReferenceID; State 1 drafts, 2 posted bills.
namespace FindBill {
enum : int { OperatorID, CompanyID, BillType, Direction, ReferenceID, OperatorFilter, State, FoundBillID, Result, Count };
}
MERX_ARGS_CHECK(FindBill);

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
// Answer is the result: "yes" (mode 1), a counter (2), a date (3).
namespace GetNewBillNumber {
enum : int { OperatorID, CompanyID, Prefix, Mode, BillType, Reserved, Text, Answer, Count };
}
MERX_ARGS_CHECK(GetNewBillNumber);

// Limit, Balance and Advance: the limit of the side Kind names ('R' receivable, else payable) and
// two amounts whose sum is the partner's net balance on that side.
namespace GetReceivePayLimit {
enum : int { OperatorID, CompanyID, ClientID, Limit, Balance, Advance, Kind, Result, Count };
}
MERX_ARGS_CHECK(GetReceivePayLimit);

namespace SystemRebuild {
enum : int { OperatorID, CompanyID, ClearOpening, ClearDrafts, ClearDeletedBasic, ClearOrders, ClearMemberCards, Result, Count };
}
MERX_ARGS_CHECK(SystemRebuild);

namespace GetTreeNames {
enum : int { OperatorID, CompanyID, Account, Ware, Client, Staff, Department, Store, Result, Count };
}
MERX_ARGS_CHECK(GetTreeNames);

namespace GetWareUnits {
enum : int { OperatorID, CompanyID, BillType, WareID, PersonID, StockID, ClientID, Result, Count };
}
MERX_ARGS_CHECK(GetWareUnits);

// The cost per base unit of an issue of Quantity (negative: goods leaving) from a lot (WareNumber
// and the batch texts); ProduceDate "9999999999" or "9999999998" asks the stock or the cost check.
namespace GetWareStock {
enum : int { OperatorID, CompanyID, WareID, StoreID, PositionID, Quantity, WareNumber, BlockNumber, ProduceDate,
             OverdueDate, GermNumber, InspectNO, CostingMode, Value, Result, Count };
}
MERX_ARGS_CHECK(GetWareStock);

// The stock of a ware: quantity (Value1), reference quantity (Value2) and cost value (Value3).
namespace GetWareStockValue {
enum : int { OperatorID, CompanyID, AccountID, WareID, Text1, Text2, StoreID, Text3, Text4, Text5, Value1, Value2, Value3,
             Count };
}
MERX_ARGS_CHECK(GetWareStockValue);

namespace OpenWareStockQty {
enum : int { OperatorID, CompanyID, WareID, StoreID, ExtraID, Mode, Kind, Result, Count };
}
MERX_ARGS_CHECK(OpenWareStockQty);

// Flag590: the operator may write the purchase price back to the ware. Out1 ware, Out2 client or
// serial, Out3 account, Out4 store of a refusal.
namespace PostSavedBill {
enum : int { OperatorID, CompanyID, Edition, BillID, BillType, Flag590, Mobile, Result, Out1, Out2, Out3, Out4, Count };
}
MERX_ARGS_CHECK(PostSavedBill);

// The till's post of a sale bill at once: PostSavedBill with the sale's key; KeptID the posted bill.
namespace PostRetailSale {
enum : int { OperatorID, CompanyID, Edition, BillID, BillType, Flag590, Mobile, SaleKey, Result, Out1, Out2, Out3, Out4, KeptID, Count };
}
MERX_ARGS_CHECK(PostRetailSale);

// The till's seal: KeptID and KeptNumber the record (or draft) the sale's key keeps.
namespace SealRetailBill {
enum : int { OperatorID, CompanyID, BillID, RowCount, AmountSum, TakenID, SaleKey, KeptID, KeptNumber, Result, Count };
}
MERX_ARGS_CHECK(SealRetailBill);

// What a till's sale key keeps: the retail record and its Draft, the bill of the index and its Draft.
namespace FindRetailSale {
enum : int { OperatorID, CompanyID, SaleKey, RecordID, RecordDraft, BillID, BillDraft, Result, Count };
}
MERX_ARGS_CHECK(FindRetailSale);

namespace QueryRetailStat {
enum : int { OperatorID, CompanyID, Mode, Filter1, Filter2, Filter3, Filter4, DateFrom, DateTo, Result, Count };
}
MERX_ARGS_CHECK(QueryRetailStat);

namespace QueryRetailClosingBills {
enum : int { OperatorID, CompanyID, DateFrom, DateTo, Handler, Unused, WithPosted, Result, Count };
}
MERX_ARGS_CHECK(QueryRetailClosingBills);

namespace MergeRetailBills {
enum : int { OperatorID, CompanyID, DateFrom, DateTo, DateMode, SetDate, StockMode, DrawMode, MergeMode, SaveMode, MayPost,
             Out1, Out2, Out3, Out4, Result, Count };
}
MERX_ARGS_CHECK(MergeRetailBills);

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
namespace QueryBillJournal {
enum : int { OperatorID, CompanyID, DepartmentID, AccountID, StartDate, EndDate, ClientID, PersonID, StockID, WareID,
             Summary, Explanation, BillMemo, RowMemo, InvoiceType, Number, OrderBy, BillType, Kind, RedFilter, OperatorFilter,
             Result, Count };
}
MERX_ARGS_CHECK(QueryBillJournal);

// The production templates: the action ("R", "A", "W", "D") and kind ("Master", "Detail") select
// what the other positions mean (ID a template or row id, Name the template's, Quantity a row's,
// TemplateID the template a row or a read belongs to).
namespace QueryProduceTemplates {
enum : int { OperatorID, CompanyID, Action, Kind, ID, WareID, Name, Quantity, TemplateID, StockID, StockID2, MakeQuantity,
             Length, Width, Height, Color, Custom1, Custom2, Memo, Result, Count };
}
MERX_ARGS_CHECK(QueryProduceTemplates);

// The master save: one value per stored position (0-based here, 1-based in the forms' lists);
// the result is the bill id.
namespace SaveBillMaster {
enum : int { OperatorID, CompanyID, ReplaceID, Date, Number, BakBillID, BillType, Draft = 18, Kind = 19, Result = 53,
             Count };
}
MERX_ARGS_CHECK(SaveBillMaster);

// The row save: SerialText holds the serial pairs, DetailID receives the row's id.
namespace SaveBillDetail {
enum : int { OperatorID, CompanyID, BillID, SerialText = 35, DetailID = 66, Result = 67, Count };
}
MERX_ARGS_CHECK(SaveBillDetail);

// The ten free texts run from Memo1.
namespace SaveRowMemos {
enum : int { OperatorID, CompanyID, BillID, DetailID, BillType, Memo1, Result = Memo1 + 10, Count };
}
MERX_ARGS_CHECK(SaveRowMemos);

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
namespace SetBillAuditors {
enum : int { OperatorID, CompanyID, BillType, Level, Slot1, Slot2, Slot3, Slot4, Slot5, Slot6, Mode, Result, Count };
}
MERX_ARGS_CHECK(SetBillAuditors);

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
// The eight search texts run from AnyText to MemoText.
namespace SearchBasicTable {
enum : int { OperatorID, CompanyID, Kind, AnyText, Code, FullName, Barcode, Standard, Model, SupplierID, MemoText, Extra,
             Result, Count };
}
MERX_ARGS_CHECK(SearchBasicTable);
// ParentID: the node the rows lie under; Flag is read and has no effect; FilterID: one record.
// The salary methods with long lists. Values: the thirty item slots, additions then deductions in
// list order; an empty (null) slot is a value not entered.
namespace SaveSalaryRow {
enum : int { OperatorID, CompanyID, Year, Month, StaffID, Gross, Deduction, Net, FirstValue, Result = FirstValue + 30, Count };
}
MERX_ARGS_CHECK(SaveSalaryRow);
// AddSalaryItem: Addition 1 an addition, 0 a deduction; InUse and Modifiable as the form sends them.
namespace AddSalaryItem {
enum : int { OperatorID, CompanyID, Name, Addition, InUse, Editor, Today, Modifiable, Result, Count };
}
MERX_ARGS_CHECK(AddSalaryItem);
// SaveSalaryItem: Position the item's new place in the list.
namespace SaveSalaryItem {
enum : int { OperatorID, CompanyID, OldName, NewName, Addition, Today, Position, Result, Count };
}
MERX_ARGS_CHECK(SaveSalaryItem);
// QuerySalary: Mode 1 the entry, 2 the slips, 3 the payout table over the range, 4 the summary
// by department; Filter "All".
namespace QuerySalary {
enum : int { OperatorID, CompanyID, Year, Month, ToYear, ToMonth, Mode, Filter, Result, Count };
}
MERX_ARGS_CHECK(QuerySalary);
namespace QueryClassStat {
enum : int { OperatorID, CompanyID, ParentID, TableName, Flag, AnyText, Code, FullName, Barcode, Standard, Model,
             SupplierID, MemoText, FilterID, Result, Count };
}
MERX_ARGS_CHECK(QueryClassStat);
// Node: a ware class (its children) or "ALL_LIST" (every ware under the root); StoreID "%" every
// store; PositionID blank every position.
namespace QueryStockStatus {
enum : int { OperatorID, CompanyID, GridMode, Node, StoreID, PositionID, Extra, PriceBasis, AnyText, Code, FullName,
             Barcode, Standard, Model, SupplierID, MemoText, Result, Count };
}
MERX_ARGS_CHECK(QueryStockStatus);
// The opening stock per ware: ListMode 1 every ware under the node, 0 one level of the tree.
namespace QueryOpeningStock {
enum : int { OperatorID, CompanyID, GridMode, Node, StoreID, PositionID, ListMode, AnyText, Code, FullName, Barcode, Standard,
             Model, SupplierID, MemoText, Result, Count };
}
MERX_ARGS_CHECK(QueryOpeningStock);
// One ware's opening consignment row of a partner: Kind 1 consigned out, 5 consigned in; SumTo the
// amount without tax, TaxSumTo with it, Tax the rate; SerialText as SaveOpeningRow's.
namespace SaveOpeningEntrustRow {
enum : int { OperatorID, CompanyID, WareID, ClientID, Quantity, ReferQuantity, SumTo, Empty1, Empty2, Empty3, Empty4, Empty5,
             CostSumTo, Kind, Tax, TaxSumTo, SerialText, Result, Count };
}
MERX_ARGS_CHECK(SaveOpeningEntrustRow);
// The account subjects of a kind (C cash and bank, G fixed assets, Z assets, liabilities and
// equity) down to Level, with their opening amounts in the company.
namespace QueryAccountSubjects {
enum : int { OperatorID, CompanyID, Kind, Level, Node, FiscalYear, DateMode, StartPeriod, EndPeriod, StartText, EndText, Result, Count };
}
MERX_ARGS_CHECK(QueryAccountSubjects);
namespace SaveAccountLink {
enum : int { OperatorID, CompanyID, IndexID, BillType, AccountID, CWAccountID, Direction, Result, Count };
}
MERX_ARGS_CHECK(SaveAccountLink);
namespace QueryCashDayReport {
enum : int { OperatorID, CompanyID, Mode, AccountID, ReceiveSumTo, PayableSumTo, StartDate, EndDate, RedMode, Result, Count };
}
MERX_ARGS_CHECK(QueryCashDayReport);
namespace QueryStockStatusAtDate {
enum : int { OperatorID, CompanyID, GridMode, Node, StoreID, PositionID, StockDate, AnyText, Code, FullName, Barcode,
             Standard, Model, SupplierID, MemoText, Result, Count };
}
MERX_ARGS_CHECK(QueryStockStatusAtDate);
// Mode "R" reads the lots of Table; "W" clears the opening lots and serials of the ware in the store.
namespace OpenStockBatches {
enum : int { OperatorID, CompanyID, Mode, Table, WareID, ClientID, StoreID, PositionID, Extra, Result, Count };
}
MERX_ARGS_CHECK(OpenStockBatches);
namespace SaveOpeningRow {
enum : int { OperatorID, CompanyID, EntryFlag, CostingMode, AccountID, WareID, ClientID, Empty, StoreID, PositionID,
             Fixed00, Quantity, ReferQuantity, Price, SumTo, BlockNumber, ProduceDate, OverdueDate, GermNumber, InspectNO,
             Flag, SupplierID, SerialText, OutValue, Result, Count };
}
MERX_ARGS_CHECK(SaveOpeningRow);
// Mode "A" add (RecordID 0), "M" change, "D" delete; Line is filled for "A" only.
namespace SaveIncomingCall {
enum : int { OperatorID, CompanyID, Mode, RecordID, DateTimes, Telephone, Line, ClientID, LinkMan, Intend, Remark,
             PersonID, ClientType, Result, Count };
}
MERX_ARGS_CHECK(SaveIncomingCall);

namespace SaveIncomingConfig {
enum : int { OperatorID, CompanyID, IndexID, IncomingConfigID, AutoRecord, BlackList, Reserved, Result, Count };
}
MERX_ARGS_CHECK(SaveIncomingConfig);

namespace SaveBlackList {
enum : int { OperatorID, CompanyID, IndexID, Mode, ClientType, ClientID, Remark, Result, Count };
}
MERX_ARGS_CHECK(SaveBlackList);

// Kind "C" complaint or feedback record, "B" product problem record; Mode 1 new, 2 change.
namespace SaveServiceRecord {
enum : int { OperatorID, CompanyID, Mode, ServerBillID, IndexID, CodeName, RecordTime, AnswerTime, OverTime, ClientID, WareID,
             WareQty, WareDate, WareSerial, Trouble, Resolvent, Opinion, Approve, Memo, ServiceRenID, Recorder, Kind, Result, Count };
}
MERX_ARGS_CHECK(SaveServiceRecord);

// The after-sale repair record; Mode 1 new, 2 change; dates "YYYY-MM-DD".
namespace SaveAfterSaleRecord {
enum : int { OperatorID, CompanyID, Mode, IndexID, Number, MachineStatus, SenderID, SenderTel, SendDate, ClientName, ClientTel,
             BuyDate, WareID, WareType, SerialNo, ServiceType1, ServiceType2, ServiceType3, ServiceType4, TroubleDescribe,
             ReparieDevice, AddDescribe, OwnerID, OwnerTel, ReceiverID, CheckResult, NewSerialNo, RepaireList, RepairerID,
             ChangeDevice, RepairDate, MaterialMoney, ManuallyMoney, SumTo, User3ID, Memo1, GetMethod, GetDate, GetRemark, User4ID,
             Memo2, GetMoney, Result, Count };
}
MERX_ARGS_CHECK(SaveAfterSaleRecord);

// Five label texts, then their five message texts.
namespace SendInternalMessage {
enum : int { OperatorID, CompanyID, SenderID, RecipientID, SendDate, BillType, ClientID, BillID, Kind, FirstLabel,
             FirstText = FirstLabel + 5, Result = FirstText + 5, Count };
}
MERX_ARGS_CHECK(SendInternalMessage);

// Kind "I" new, "U" changed, "A" audit, "D" delete; AuditPassed and RightsAdmin 0/1.
namespace SaveRightApplication {
enum : int { OperatorID, CompanyID, Kind, ApplyID, ApplyDate, ApplicantID, ApplyMemo, AuditDate, AuditorID, AuditSignID,
             AuditMemo, AuditPassed, RightsAdmin, Rights, Result, Count };
}
MERX_ARGS_CHECK(SaveRightApplication);

// A blank TableName clears every record right (all records unrestricted again).
namespace SetRecordRights {
enum : int { PersonID, TableName, NodeID, CanQuery, CanAdd, CanModify, CanDelete, CanData, Result, Count };
}
MERX_ARGS_CHECK(SetRecordRights);
// 'R' lists under NodePattern with the six Conditions; 'W' stores the 19 prices of the ware in
// NodePattern, 'B' the generated ones. Prices in the editor's order: the first eleven, then the
// eight after the period.
namespace QueryWarePrices {
enum : int { OperatorID, CompanyID, Mode, NodePattern, Code, FullName, Model, Specification, Area, Unit, PriceRetail,
             PrepPrice1, PrepPrice2, PrepPrice3, PrepPrice4, PrepPrice5, PrepPrice6, IntoPrice, IntoPrice1, IntoPrice2,
             IntoPrice3, From, To, MinPrice, ShopPrice, AllotPrice, MemberPrice1, MemberPrice2, MemberPrice3,
             MemberPrice4, MemberPrice5, Result, Count };
}
MERX_ARGS_CHECK(QueryWarePrices);

namespace QueryWarePriceCompare {
enum : int { OperatorID, CompanyID, Mode, NodePattern, Code, FullName, Model, Specification, Area, Unit, Zero1, Zero2,
             Zero3, Zero4, From, To, Zero5, Zero6, Zero7, Zero8, Zero9, Zero10, Zero11, Zero12, Result, Count };
}
MERX_ARGS_CHECK(QueryWarePriceCompare);

// Mark: the mark of "PR" (1 set, 0 clear).
namespace ClientWarePrice {
enum : int { OperatorID, CompanyID, Mode, WareID, ClientID, UnitID, PurchasePrice, SalePrice, PurchaseDiscount,
             SaleDiscount, Text1, Text2, Int1, Int2, Mark, Result, Count };
}
MERX_ARGS_CHECK(ClientWarePrice);

// Mode "A" issues a card (CardID 0), "M" changes one, "F" gives a lost stored-value card a new
// number with its balance and points, back in use.
namespace SaveMemberCard {
enum : int { OperatorID, CompanyID, Mode, CardID, CardNo, MemberTypeID, ClientID, HolderName, HolderTel, HolderBirth,
             HolderAdd, BeginDate, EndDate, Password, Discount, LimitOverdrawMoney, CardState, CarID, Memo, Result, Count };
}
MERX_ARGS_CHECK(SaveMemberCard);

// Mode "A" adds a type (MemberTypeID 0), "M" changes one, "D" deletes an unused one. Bands is
// "begin,end,rate" per band, bands separated by ";"; FreeWares the free uses a card of the type
// starts with, "ware,count" per ware, separated by ";" (both replace what the type had).
namespace SaveMemberType {
enum : int { OperatorID, CompanyID, Mode, MemberTypeID, MemberTypeName, Discount, AutoDiscount, IsSaveCard, LimitSumTo,
             LimitCount, HourBegin, HourEnd, SetPerMoney, SetIntegral, SetBaseMoney, PriceField, KeepBillPrice, Bands,
             FreeWares, Result, Count };
}
MERX_ARGS_CHECK(SaveMemberType);

namespace ChangeStoredValue {
enum : int { OperatorID, CompanyID, CardID, Amount, Kind, BillID, SaleKey, Balance, LogID, Result, Count };
}
MERX_ARGS_CHECK(ChangeStoredValue);

namespace GetMemberWarePrice {
enum : int { OperatorID, CompanyID, CardID, WareID, UnitID, Default, Mode, Value, Result, Count };
}
MERX_ARGS_CHECK(GetMemberWarePrice);

// Kind "P" a price (Value1 sale price, Value2 retail price, Value3 discount), "G" the gift
// quantity for Quantity (Value1), "S" the amount back for a bill of Quantity (Value1).
namespace QueryPromotion {
enum : int { OperatorID, CompanyID, Kind, StoreID, WareID, ClientID, Quantity, Value1, Value2, Value3, Line, Result,
             Count };
}
MERX_ARGS_CHECK(QueryPromotion);

// The balances of one kind at EndDate (empty: now); no result code ("Client": V1 = V3 the net
// receivable, V2 the net advance received).
namespace GetClientAccountBalance {
enum : int { OperatorID, CompanyID, Kind, AccountID, WareID, ClientID, PersonID, StoreID, PositionID, EndDate, V1, V2, V3,
             Count };
}
MERX_ARGS_CHECK(GetClientAccountBalance);

// The rows of one account book (Kind one character; Mode the order type of book 'Z'); dates
// inclusive.
namespace QueryDetailAccountBook {
enum : int { OperatorID, CompanyID, Kind, Mode, AccountID, WareID, ClientID, StaffID, StoreID, PositionID, DeptID, ExtraID,
             PeriodText, DateFrom, DateTo, Result, Count };
}
MERX_ARGS_CHECK(QueryDetailAccountBook);

// A partner's statement lines (ClientID "00000" or "%": every partner); Filter "DoNotCare", "0"
// or "1" on the reconciliation mark, or "3" the lines not fully invoiced.
namespace QueryUninvoicedBills {
enum : int { OperatorID, CompanyID, ClientID, DateFrom, DateTo, Filter, Result, Count };
}
MERX_ARGS_CHECK(QueryUninvoicedBills);

// The statement's group number and memo of one bill row of table TableName.
namespace SaveCollateGroupNo {
enum : int { OperatorID, CompanyID, BillDetailID, GroupNo, Memo, TableName, Result, Count };
}
MERX_ARGS_CHECK(SaveCollateGroupNo);

// The statement's invoiced amount, memo and reconciliation mark of one bill row.
namespace SaveCollateRow {
enum : int { OperatorID, CompanyID, BillType, BillID, BillDetailID, InvoiceSumTo, Memo, Mark, Result, Count };
}
MERX_ARGS_CHECK(SaveCollateRow);

// The month's wage total ("YYYY", "MM" as the salary rows store them); no result code.
namespace GetMonthWage {
enum : int { OperatorID, CompanyID, Year, Month, Total, Count };
}
MERX_ARGS_CHECK(GetMonthWage);

// TableText "AAAACGL('<query id>')": the stores and the totals; "AAAAAEY": the stores alone.
namespace QueryStockDistribution {
enum : int { QueryID, CompanyID, TableText, Extra, Result, Count };
}
MERX_ARGS_CHECK(QueryStockDistribution);

// TableText "AAAAANR('<query id>',2)"; FilterID: one ware.
namespace QueryStockColorSize {
enum : int { QueryID, CompanyID, TableText, Extra, AnyText, Code, FullName, Barcode, Standard, Model, SupplierID, MemoText,
             FilterID, Result, Count };
}
MERX_ARGS_CHECK(QueryStockColorSize);

// Blank batch texts match any batch; dates "YYYY-MM-DD".
namespace QueryWareBatchTrack {
enum : int { OperatorID, CompanyID, WareID, Extra, BlockNumber, GermNumber, InspectNO, BeginDate, EndDate, Result, Count };
}
MERX_ARGS_CHECK(QueryWareBatchTrack);
// Kind "AAAAAEO": the virtual stock (ShowAll 0: wares with a draft or order figure; 1: all);
// "AGIO": the sales of the period per ware. Dates "YYYY-MM-DD"; ids blank for all.
namespace QueryOrderStockReport {
enum : int { OperatorID, CompanyID, GridMode, BeginDate, EndDate, Kind, ClientID, StaffID, DeptID, StoreID, ShowAll, Result,
             Count };
}
MERX_ARGS_CHECK(QueryOrderStockReport);
// Mode 1 in stock, 2 movements, 3 a ware's flow, 5 supervision list, 6 one bill; Int11-Int16
// by mode (flow kind or bill type, opening or bill id, red, in, out, upload state).
namespace QuerySerialNumbers {
enum : int { OperatorID, CompanyID, Mode, StoreID, WareID, ClientID, StaffID, SerialNo, StartDate, EndDate, Int11, Int12, WithRed,
             WithIn, WithOut, UploadState, Result, Count };
}
MERX_ARGS_CHECK(QuerySerialNumbers);
namespace QueryWareBatchStock {
enum : int { OperatorID, CompanyID, GridMode, WareID, Result, Count };
}
MERX_ARGS_CHECK(QueryWareBatchStock);

// The sales and purchase analysis: Kind one character; NodeID the class node ("00000", "ALL_LIST");
// the ids blank for all; PlanValue, PlanBasis and PlanDate for D and E; CardNo for K.
namespace QuerySaleAnalysis {
enum : int { OperatorID, CompanyID, GridMode, NodeID, Kind, DateFrom, DateTo, StockID, WareID, PersonID, ClientID, PlanValue,
             PlanBasis, PlanDate, CardNo, Result, Count };
}
MERX_ARGS_CHECK(QuerySaleAnalysis);

// Kind B, S, I, O, ALL; BillType1-9 the types counted (0 skipped); InStore and Unused1/Unused2
// carry "00000" and "" from every caller; ListMode 1 every leaf under the node.
namespace QueryBillStatistics {
enum : int { OperatorID, CompanyID, GridMode, Kind, BillType1, BillType2, BillType3, BillType4, BillType5, BillType6, BillType7,
             BillType8, BillType9, AccountID, WareID, ClientID, StaffID, DepartmentID, StoreID, InStore, Unused1, Unused2,
             DateFrom, DateTo, FareType, ListMode, Result, Count };
}
MERX_ARGS_CHECK(QueryBillStatistics);

// Kind J (purchases) or M (sales) per ware and period of the fiscal year; the ware id comes twice;
// PriceMode 0 amounts after discount, 1 with tax.
namespace QueryWareMonthStat {
enum : int { OperatorID, CompanyID, GridMode, Kind, ListMode, BillType1, BillType2, BillType3, BillType4, BillType5, BillType6,
             BillType7, BillType8, BillType9, WareID, WareID2, ClientID, StaffID, StoreID, PriceMode, Result, Count };
}
MERX_ARGS_CHECK(QueryWareMonthStat);

// No result code. FromDate "9999999999": the movements after ToDate per ware.
namespace QueryWareChangeList {
enum : int { OperatorID, CompanyID, GridMode, FromDate, ToDate, StoreID, Count };
}
MERX_ARGS_CHECK(QueryWareChangeList);
// No result code.
namespace QueryCurrentStock {
enum : int { OperatorID, CompanyID, GridMode, StoreID, Count };
}
MERX_ARGS_CHECK(QueryCurrentStock);

// The open items of a party for a receipt or payment (BillType a money type), or the settlement
// lists of the partner queries (BillType 0); Prepay 1 lists nothing; LoadKind 2 for type 180.
namespace QueryUnsettledBills {
enum : int { OperatorID, CompanyID, ClientID, Unused, DateFrom, DateTo, BillType, Prepay, LoadKind, Result, Count };
}
MERX_ARGS_CHECK(QueryUnsettledBills);

// The warning book's lists. Silenced 1 lists the warnings a cancel or postponement hides, 0 the
// active ones; dates are "YYYY-MM-DD".
namespace SetWarningState {
enum : int { OperatorID, CompanyID, Action, DelayID, Kind, RecordID, Mode, DelayDate, Result, Count };
}
MERX_ARGS_CHECK(SetWarningState);
namespace QueryOverdueBills {
enum : int { OperatorID, CompanyID, Side, SettleMode, Silenced, Date, ClientID, Result, Count };
}
MERX_ARGS_CHECK(QueryOverdueBills);
namespace QueryStockLimitWarning {
enum : int { OperatorID, CompanyID, StoreID, Mode, Result, Count };
}
MERX_ARGS_CHECK(QueryStockLimitWarning);
namespace QueryExpiryWarning {
enum : int { OperatorID, CompanyID, Mode, StoreID, WareID, Days, Date, Result, Count };
}
MERX_ARGS_CHECK(QueryExpiryWarning);
namespace QueryCreditLimitWarning {
enum : int { OperatorID, CompanyID, Silenced, Side, Date, Result, Count };
}
MERX_ARGS_CHECK(QueryCreditLimitWarning);
namespace QueryDueOrders {
enum : int { OperatorID, CompanyID, Silenced, OrderKind, Date, Result, Count };
}
MERX_ARGS_CHECK(QueryDueOrders);
namespace QueryWareStockLimits {
enum : int { OperatorID, CompanyID, Root, StoreID, Result, Count };
}
MERX_ARGS_CHECK(QueryWareStockLimits);
namespace SaveWareStockLimits {
enum : int { OperatorID, CompanyID, WareID, StoreID, Upper, Lower, Result, Count };
}
MERX_ARGS_CHECK(SaveWareStockLimits);
// Whether warning kind 1 … 11 has an active warning on the date (1) or none (0), as its list
// would answer, without preparing the rows; ClientID as the overdue lists take it.
namespace QueryWarningExists {
enum : int { OperatorID, CompanyID, Kind, SettleMode, Date, ClientID, Result, Count };
}
MERX_ARGS_CHECK(QueryWarningExists);

// The open goods lines of a party (BillID 0) or the lines money bill BillID settled.
namespace QueryMoneyLinkWares {
enum : int { OperatorID, CompanyID, WareFilter, BillType, ClientID, BillID, Prepay, DateFrom, DateTo, Unused, Result, Count };
}
MERX_ARGS_CHECK(QueryMoneyLinkWares);

// The cashier statistics (Settled: 0 every retail record, 3 saved, -100 merged) and the expense
// statistics (Mode "EMP"/"FEE" with Filter1/Filter2 the dates or the staff IndexIDs; "YEAR").
namespace QueryCashierReceiptStat {
enum : int { OperatorID, CompanyID, Mode, Settled, CashierID, DateFrom, DateTo, Result, Count };
}
MERX_ARGS_CHECK(QueryCashierReceiptStat);
namespace QueryStaffExpense {
enum : int { OperatorID, CompanyID, Mode, NodeID, Filter1, Filter2, SubjectID, View, Result, Count };
}
MERX_ARGS_CHECK(QueryStaffExpense);
namespace QueryYearExpense {
enum : int { OperatorID, CompanyID, Mode, NodeID, Filter1, Filter2, FiscalYear, Result, Count };
}
MERX_ARGS_CHECK(QueryYearExpense);

// One by-bill settlement row of money bill BillID; SettledID 0 deletes the bill's rows, -100 is
// the opening item; Amount negated for payments; SaveKind 1 receipt, 2 payment.
namespace SaveBillSettlement {
enum : int { OperatorID, CompanyID, ClientID, SettledID, BillID, Amount, SaveKind, Result, Count };
}
MERX_ARGS_CHECK(SaveBillSettlement);

// One by-ware settlement row of money bill BillID; SettledID 0 deletes the bill's rows.
namespace SaveWareSettlement {
enum : int { OperatorID, CompanyID, ClientID, SettledID, SettledDetailID, SettledType, WareID, BillID, Quantity, Amount, SaveKind,
             Result, Count };
}
MERX_ARGS_CHECK(SaveWareSettlement);

// Kind 0 a till's sale (117), 2 a delivery to an own shop (222; ClientID the shop); Special 1 for
// a row at the ware's special price; Quantity the bill's whole quantity of the ware in base units;
// Buyer the buyer's name. Result -1 over the per-bill limit, -2 the daily, -3 the buyer's daily,
// -4 the special-price limit, -100 a kind not counted; 0 passes.
namespace CheckSaleLimit {
enum : int { OperatorID, CompanyID, Kind, WareID, ClientID, Special, Quantity, Buyer, Result, Count };
}
MERX_ARGS_CHECK(CheckSaleLimit);

// One row of a stock count: the counted figures, the book figures of the count date, the tag of
// the save and the row's serial text (lines of serial, memo and status).
namespace SaveStockCheckRow {
enum : int { OperatorID, CompanyID, PersonID, StockID, PositionID, WareID, Counted, CountedRefer, WareOrder, CostingMode, Date,
             Book, BookRefer, Tag, BlockNumber, ProduceDate, OverdueDate, Text1, Text2, BookSum, Serials, Result, Count };
}
MERX_ARGS_CHECK(SaveStockCheckRow);

// Many count rows of one sheet in one call. Rows is packRows() of lists of the fields below, in
// their order; RefusedRow answers the index of the row a -1 refused.
namespace SaveStockCheckRows {
enum : int { OperatorID, CompanyID, PersonID, StockID, Date, Tag, Rows, RefusedRow, Result, Count };
enum Field : int { PositionID, WareID, Counted, CountedRefer, WareOrder, CostingMode, Book, BookRefer, BlockNumber, ProduceDate,
                   OverdueDate, Text1, Text2, BookSum, Serials, FieldCount };
}
MERX_ARGS_CHECK(SaveStockCheckRows);

// A terminal's count file in one call: Rows is packRows() of (barcode, quantity) lines, each
// stored as ImportStockCheckRow stores one; the lines stored, or the first refusal's code with
// RefusedRow its index.
namespace ImportStockCheckRows {
enum : int { OperatorID, CompanyID, StoreName, StoreCode, Mark, Rows, RefusedRow, Result, Count };
enum Field : int { BarCode, Quantity, FieldCount };
}
MERX_ARGS_CHECK(ImportStockCheckRows);

// Many rows as one text: fields ended by the unit separator (0x1F), rows by the record separator
// (0x1E). A field holding either separator cannot be sent (packRows answers an empty text).
inline QString packRows(const QList<QStringList>& rows)
{
    QString out;
    for (const QStringList& row : rows) {
        for (const QString& f : row) {
            if (f.contains(QChar(0x1F)) || f.contains(QChar(0x1E)))
                return QString();
            out += f;
            out += QChar(0x1F);
        }
        out += QChar(0x1E);
    }
    return out;
}

// Read in one pass (a sheet sends ten thousand rows): what follows a row's last field end is
// dropped, empty rows are skipped.
inline QList<QStringList> unpackRows(const QString& text)
{
    QList<QStringList> rows;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    QStringList fields;
    qsizetype rowStart = 0, fieldStart = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const char16_t ch = i < n ? p[i].unicode() : u'\x1E';
        if (ch == u'\x1F') {
            fields.append(QString(p + fieldStart, i - fieldStart));
            fieldStart = i + 1;
        } else if (ch == u'\x1E') {
            if (i > rowStart)
                rows.append(std::move(fields));
            fields = QStringList();
            rowStart = fieldStart = i + 1;
        }
    }
    return rows;
}

// The stock rows of one ware for a count sheet; Text1-3 are spare.
namespace OpenStockCheckWareRows {
enum : int { OperatorID, CompanyID, GridMode, StockID, PositionID, WareID, WareOrder, BlockNumber, ProduceDate, Text1, Text2, Text3,
             Result, Count };
}
MERX_ARGS_CHECK(OpenStockCheckWareRows);

// Promotion plans: the plans (Template 0) or templates (1), the lines of one plan, a plan's
// master (PlanID 0 a new one; its lines are dropped and follow one by one in the same save group),
// one line, deleting, stopping (Stop 1) and starting (0). Message says why a save was refused.
namespace ListPromotionPlans {
enum : int { OperatorID, CompanyID, Template, Result, Count };
}
MERX_ARGS_CHECK(ListPromotionPlans);
namespace ListPromotionLines {
enum : int { OperatorID, CompanyID, PlanID, Result, Count };
}
MERX_ARGS_CHECK(ListPromotionLines);
namespace SavePromotionPlan {
enum : int { OperatorID, CompanyID, PlanID, PlanName, Kind, StoreIDs, ClientID, BeginDate, EndDate, BeginTime, EndTime, IsStop,
             IsTemplate, Memo, NewPlanID, Message, Result, Count };
}
MERX_ARGS_CHECK(SavePromotionPlan);
namespace SavePromotionLine {
enum : int { OperatorID, CompanyID, PlanID, LineNo, WareID, IsClass, SalePrice, RetailPrice, Discount, BuyQuantity, GiftQuantity,
             SpendSumTo, BackSumTo, Message, Result, Count };
}
MERX_ARGS_CHECK(SavePromotionLine);
namespace DeletePromotionPlan {
enum : int { OperatorID, CompanyID, PlanID, Result, Count };
}
MERX_ARGS_CHECK(DeletePromotionPlan);
namespace SetPromotionPlanStop {
enum : int { OperatorID, CompanyID, PlanID, Stop, Result, Count };
}
MERX_ARGS_CHECK(SetPromotionPlanStop);
namespace QueryMemberStatistics {
enum : int { OperatorID, CompanyID, Kind, CardNo, StartDate, EndDate, Days, Result, Count };
}
MERX_ARGS_CHECK(QueryMemberStatistics);

// The price-inquiry comparison; the last position returns the number of supplier columns.
namespace QueryConsultCompare {
enum : int { OperatorID, CompanyID, WareID, ClientID, StartDate, EndDate, Number, Suppliers, Count };
}
MERX_ARGS_CHECK(QueryConsultCompare);

// The tool store: a row is its client, ware, stock type and five batch texts (three of them the
// client sends empty).
namespace AddToolStock {
enum : int { OperatorID, CompanyID, WareID, ClientID, Quantity, ReferQuantity, BlockNumber, ProduceDate, OverdueDate, GermNumber,
             InspectNO, StockType, Result, Count };
}
MERX_ARGS_CHECK(AddToolStock);

namespace DeleteToolStock {
enum : int { OperatorID, CompanyID, ClientID, WareID, StockType, ProduceDate, OverdueDate, GermNumber, InspectNO, BlockNumber,
             Result, Count };
}
MERX_ARGS_CHECK(DeleteToolStock);

// Quantity: the row's new quantity.
namespace UpdateToolStockQuantity {
enum : int { OperatorID, CompanyID, ClientID, WareID, StockType, ProduceDate, OverdueDate, GermNumber, InspectNO, BlockNumber,
             Quantity, Result, Count };
}
MERX_ARGS_CHECK(UpdateToolStockQuantity);

// Operation 1 add, 2 delete, 3 scrap, 4 loss.
namespace SaveToolStock {
enum : int { OperatorID, CompanyID, Operation, Date, WareID, PersonID, Quantity, ReferQuantity, BlockNumber, ProduceDate,
             OverdueDate, GermNumber, InspectNO, Memo, StockType, Result, Count };
}
MERX_ARGS_CHECK(SaveToolStock);

// The opening off-book stock: a row is its client, ware, stock type and five batch texts (three
// of them the client sends empty); Owner is the client id or a grid save's mark.
namespace DeleteOpeningOffBookRow {
enum : int { OperatorID, CompanyID, ClientID, WareID, StockType, ProduceDate, OverdueDate, GermNumber, InspectNO, BlockNumber,
             Result, Count };
}
MERX_ARGS_CHECK(DeleteOpeningOffBookRow);

namespace SaveOpeningOffBookRow {
enum : int { OperatorID, CompanyID, WareID, Owner, Quantity, ReferQuantity, BlockNumber, ProduceDate, OverdueDate, GermNumber,
             InspectNO, StockType, Result, Count };
}
MERX_ARGS_CHECK(SaveOpeningOffBookRow);

#undef MERX_ARGS_CHECK

} // namespace args
