#pragma once
#include <QString>

// The flows of the library's exports, on texts; the exported C functions convert at the
// boundary and call these. `folder` is the library's own folder (settings, vendor
// libraries).
namespace tb {

// A charge: the payment-code dialog, the wallet chosen by the code, the channel, the log
// and the voucher. The pay id, or the empty text on every failure (already shown).
QString runCodeBarPay(const QString& folder, const QString& orderId, const QString& payWay, qint32 amountFen);

// A refund of a pay id as the charge returned it: 1 done (or nothing to refund), 0 not.
int runCancelPay(const QString& folder, const QString& payId, qint32 amountFen);

// The settings dialog.
void runShowCfg(const QString& folder);

// The about box.
void runShowVersion();

// The refund's channel id: the pay id from its second character up to the first comma.
QString channelIdOf(const QString& payId);

} // namespace tb
