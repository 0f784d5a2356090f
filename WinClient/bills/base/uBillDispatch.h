#pragma once
// The bill dispatcher: the one road by which bills are opened. It checks the shop role, the entry
// and view rights and whether another operator's bill may be seen, then calls the opener of the
// subsystem whose form serves the bill type. Callers go through OpenBillProc and OpenNewBillProc,
// which the car-repair window may replace with its own dispatcher of the same shape.
#include "BillTypeKinds.h"
#include "uEntryProcs.h"
#include <QChar>
#include <QString>
#include <functional>

class QObject;
class QWidget;

// What happened to a bill, as a bill form reports it to the window that opened it.
enum TBillAction { baNothing = 0, baSaved = 1, baSavedDraft = 2, baNoRight = 3, baNextBill = 4, baPreviousBill = 5 };

// The opener's callback, called by the bill form: the form, the bill type, the choice (TBillAction)
// and the bill id.
using TBillCallback = std::function<void(QObject* Form, int BillType, int Choice, int BillID)>;

// OpenBill's shape: MDI client, bill type, bill id, sub-mode ('B' drafts, 'D' posted, 'O' orders,
// ' ' the dispatcher chooses), mode ('E', 'I', 'D', 'G', 'P', 'T'), variant (0 the standard form,
// non-zero the auto-parts form) and the callback.
using TOpenBillProc = std::function<bool(QWidget* ClientHandle, int BillType, int BillID, QChar SubMode, QChar Mode,
                                         int Variant, const TBillCallback& Callback)>;
extern TOpenBillProc OpenBillProc;
// OpenNewBillProc (MDI client, bill type, variant) is declared with the entries (uEntryProcs.h).

bool OpenBill(QWidget* ClientHandle, int BillType, int BillID, QChar SubMode, QChar Mode, int Variant,
              const TBillCallback& Callback);
// False for a type of 0 or less; otherwise a new bill of the type: id 0, sub-mode 'B', mode 'E'.
bool OpenNewBill(QWidget* ClientHandle, int BillType, int Variant);

// Whether the operator may see a bill made by someone else: right 558, the administrator, or
// the operator audited the bill.
bool CanViewOthersBill(int BillID);

// ---- openers, set by the subsystems whose forms serve the types ---------------------------------
// Each creates its form, stores the callback in it and shows the bill (type, id, mode, sub-mode).
using TBillOpener = std::function<void(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback)>;
extern TBillOpener OpenOrderBillProc;         // order bills
extern TBillOpener OpenRetailBillProc;        // the retail bill, run modally
extern TBillOpener OpenProduceBillProc;       // production and exchange bills
extern TBillOpener OpenBill_MV_ProduceProc;   // the auto-parts assembly bill (135, variant 1)
extern TBillOpener OpenStockChangeBillProc;   // stock-change bills
extern TBillOpener OpenMoneyBillProc;         // money bills
extern TBillOpener OpenAccountVoucherProc;    // the accounting voucher
// The purchase and sale bills also take a caption (the dispatcher leaves it empty).
extern std::function<void(int BillType, int BillID, QChar Mode, QChar SubMode, const QString& Caption,
                          const TBillCallback& Callback)> OpenSellBuyBillProc;
// The on-site service bill chooses its mode itself.
extern std::function<void(int BillType, int BillID, const TBillCallback& Callback)> OpenServiceCallBillProc;

// Which opener serves a type, and the type's name as the dispatcher's table gives it.
enum class TBillOpenerKind { None, Order, SellBuy, Retail, Produce, StockChange, Money, ServiceCall, AccountVoucher };
TBillOpenerKind BillOpenerOf(int BillType);
QString DispatchBillTypeName(int BillType);

// The kinds of bill types the bill forms test (shared with the server). Goods coming in on a
// non-purchase bill are valued at cost while configuration item 55 is on.
using billtypes::IsMoneyBill;
using billtypes::IsSaleOutBill;
using billtypes::IsStockChangeBillType;
using billtypes::IsStockOutBill;
using billtypes::IsTradeBillType;
bool IsCostPricedInBill(int BillType);

// The guards' pure part: the mode and sub-mode a request is served with.
QChar NormalizeBillMode(QChar Mode);
QChar DefaultBillSubMode(QChar Mode, QChar SubMode);
