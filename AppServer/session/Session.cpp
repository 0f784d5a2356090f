#include "Session.h"
#include "AccountSets.h"
#include "Packet.h"

namespace tarvo {

void Session::useDatabase(const QString& name)
{
    closeDatabase();
    accountsets::open(m_cfg, name, m_db);
    m_database = name;
}

void Session::closeDatabase()
{
    m_db.close();
    m_database.clear();
    m_slots.clear();
    m_pending = {};
}

void Session::setIdentity(const QString& operatorId, const QString& companyId, bool verified)
{
    m_operatorId = operatorId;
    m_companyId = companyId;
    m_verified = verified;
}

void Session::prepare(const QByteArray& packet)
{
    m_pending = {packet, ++m_seq};
}

void Session::prepareFor(const QString& provider, const QByteArray& packet)
{
    m_slots.insert(provider.toLower(), {packet, ++m_seq});
}

QByteArray Session::fetch(const QString& provider)
{
    const QString key = provider.toLower();
    Slot& slot = m_slots[key];
    if (m_pending.seq > slot.seq) {
        // The provider takes the newest untargeted rows; a second fetch on it gets the same rows.
        slot = m_pending;
        m_pending = {};
    }
    return slot.seq ? slot.packet : wire::emptyPacket();
}

} // namespace tarvo
