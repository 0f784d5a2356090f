/*
 * Reads one side of a partner's account in a single row: from the partner's own record when no
 * company is named, else from its balance row of exactly that company, falling back to the record
 * for the limit.
 */
#include "PartnerLimits.h"

namespace tarvo::engine {

PartnerLimit partnerLimit(Db& db, const QString& company, const QString& client, const QString& kind)
{
    const bool receive = kind.trimmed().toUpper() == QLatin1String("R");
    const QString cols = receive ? QStringLiteral("ReceiveLimit, ReceiveSumTo, PreReceiveSumTo")
                                 : QStringLiteral("PayableLimit, PayableSumTo, PrePayableSumTo");
    const QString co = company.trimmed();
    const bool all = co.isEmpty() || co == QLatin1String("00000");
    const auto r = all ? db.rows(QStringLiteral("SELECT %1 FROM AAAAABY WHERE SelfID = ?").arg(cols), {client.trimmed()})
                       : db.rows(QStringLiteral("SELECT %1 FROM AAAAABW WHERE ClientID = ? AND CompanyID = ?").arg(cols),
                                 {client.trimmed(), co});
    PartnerLimit p;
    // Without a row the three figures stay 0; for a named company the limit may still come from
    // the partner's record below.
    if (!r.isEmpty()) {
        p.limit = r[0].value(0).toDouble();
        p.balance = r[0].value(1).toDouble();
        // The sign is turned here: a stored 300 beside a balance of 1000 gives -300, a net of 700.
        p.advance = -r[0].value(2).toDouble();
    }
    // A company row without a limit of its own takes the partner's.
    if (!all && p.limit == 0)
        p.limit = db.scalar(QStringLiteral("SELECT %1 FROM AAAAABY WHERE SelfID = ?")
                                .arg(receive ? QStringLiteral("ReceiveLimit") : QStringLiteral("PayableLimit")),
                            {client.trimmed()})
                      .toDouble();
    return p;
}

} // namespace tarvo::engine
