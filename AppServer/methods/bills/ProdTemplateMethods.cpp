// QueryProduceTemplates (1113): the production templates' one method. Position 3 is the action
// ("R" read, "A" add, "W" write, "D" delete), position 4 the kind ("Master" the head, "Detail" its
// rows); args::QueryProduceTemplates names the other positions. Reads answer 0 with the rows
// prepared; changes need operation 1 of right module 580; reads and changes only reach the
// templates of the operator's company (the administrator's: any). A row added goes to the head this session added
// last (-1 when it added none), never to one another session added meanwhile.
#include "MethodRegistry.h"
#include "Packet.h"
#include "ProdTemplates.h"
#include "args/MethodArgs.h"
#include <QHash>
#include <QMutex>

namespace tarvo {
namespace {

namespace A = args::QueryProduceTemplates;

constexpr int kTemplateModule = 580;
constexpr int kTemplateListModule = 523;
constexpr int kRefused = -1;

// Values as the client sends them: ids come as numbers or as texts.
QString textAt(const MethodCall& c, int i) { return c.args.value(i).toString(); }
double numberAt(const MethodCall& c, int i) { return c.args.value(i).toDouble(); }
qint64 idAt(const MethodCall& c, int i) { return qint64(c.args.value(i).toString().trimmed().toDouble()); }
QChar actionOf(const MethodCall& c)
{
    const QString a = textAt(c, A::Action).trimmed().toUpper();
    return a.size() == 1 ? a.at(0) : QChar();
}
QString kindOf(const MethodCall& c) { return textAt(c, A::Kind).trimmed().toLower(); }

// The head each session added last, by session key. A session's entry is reset by every head it
// tries to add, so rows never follow a head whose add was refused or undone.
QMutex lastHeadsLock;
QHash<QString, qint64>& lastHeads()
{
    static QHash<QString, qint64> h;
    return h;
}
void rememberHead(const QString& key, qint64 id)
{
    QMutexLocker lock(&lastHeadsLock);
    if (id > 0)
        lastHeads().insert(key, id);
    else
        lastHeads().remove(key);
}
qint64 rememberedHead(const QString& key)
{
    QMutexLocker lock(&lastHeadsLock);
    return lastHeads().value(key, 0);
}

// The company whose templates the caller may read and change: any for the administrator.
QString scopeOf(const MethodCall& c)
{
    if (actingOperator(c) == QLatin1String("00000"))
        return QString();
    return c.session.verified() ? c.session.companyId() : textAt(c, A::CompanyID).trimmed();
}

engine::ProdTemplateRow rowOf(const MethodCall& c)
{
    engine::ProdTemplateRow r;
    r.id = idAt(c, A::ID);
    r.ware = textAt(c, A::WareID).trimmed();
    r.quantity = numberAt(c, A::Quantity);
    r.length = numberAt(c, A::Length);
    r.width = numberAt(c, A::Width);
    r.height = numberAt(c, A::Height);
    r.color = textAt(c, A::Color);
    r.custom1 = textAt(c, A::Custom1);
    r.custom2 = textAt(c, A::Custom2);
    r.memo = textAt(c, A::Memo);
    return r;
}

engine::ProdTemplateHead headOf(const MethodCall& c)
{
    engine::ProdTemplateHead h;
    h.id = idAt(c, A::ID);
    h.name = textAt(c, A::Name);
    h.ware = textAt(c, A::WareID).trimmed();
    h.stock = textAt(c, A::StockID).trimmed();
    h.stock2 = textAt(c, A::StockID2).trimmed();
    h.makeQuantity = numberAt(c, A::MakeQuantity);
    return h;
}

int read(MethodCall& c, bool master)
{
    Db& db = c.session.db();
    const QString scope = scopeOf(c);
    c.session.prepare(master ? engine::prodTemplateHeads(db, textAt(c, A::CompanyID), textAt(c, A::Quantity), scope)
                             : engine::prodTemplateRows(db, textAt(c, A::TemplateID), scope));
    return 0;
}

int add(MethodCall& c, bool master)
{
    Db& db = c.session.db();
    const QString key = c.session.key();
    const QString scope = scopeOf(c);
    if (master) {
        rememberHead(key, 0);
        engine::ProdTemplateHead h = headOf(c);
        h.company = scope.isEmpty() ? textAt(c, A::CompanyID).trimmed() : scope;
        qint64 id = 0;
        const int r = engine::addProdTemplate(db, h, key, &id);
        if (r >= 0)
            rememberHead(key, id);
        return r;
    }
    const qint64 head = rememberedHead(key);
    if (!engine::prodTemplateAddedBy(db, head, key))
        return kRefused;
    engine::ProdTemplateRow row = rowOf(c);
    row.id = 0;
    return engine::addProdTemplateRow(db, head, row, scope);
}

int write(MethodCall& c, bool master)
{
    Db& db = c.session.db();
    if (master)
        return engine::writeProdTemplate(db, headOf(c), scopeOf(c));
    return engine::addProdTemplateRow(db, idAt(c, A::TemplateID), rowOf(c), scopeOf(c));
}

int remove(MethodCall& c, bool master)
{
    Db& db = c.session.db();
    if (master)
        return engine::deleteProdTemplate(db, textAt(c, A::ID), textAt(c, A::CompanyID), scopeOf(c));
    return engine::removeProdTemplateRows(db, idAt(c, A::TemplateID), scopeOf(c));
}

void queryProduceTemplates(MethodCall& c)
{
    const QString kind = kindOf(c);
    const bool master = kind == QLatin1String("master");
    int r = kRefused;
    if (master || kind == QLatin1String("detail")) {
        switch (actionOf(c).unicode()) {
        case 'R': r = read(c, master); break;
        case 'A': r = add(c, master); break;
        case 'W': r = write(c, master); break;
        case 'D': r = remove(c, master); break;
        default: break;
        }
    }
    if (r < 0 && actionOf(c) == QLatin1Char('R'))
        c.session.prepare(wire::emptyPacket());
    c.setResult(r);
}

// Reading takes the list's right or the editor's; every change the editor's.
bool mayUseTemplates(MethodCall& c)
{
    Session& s = c.session;
    switch (actionOf(c).unicode()) {
    case 'R': return s.hasRight(kTemplateListModule, 1) || s.hasRight(kTemplateModule, 1);
    case 'A':
    case 'W':
    case 'D': return s.hasRight(kTemplateModule, 1);
    default: return true;   // answered -1 by the method
    }
}

} // namespace

void registerProdTemplateMethods(MethodRegistry& r)
{
    r.add(disp::QueryProduceTemplates, NeedsDatabase | OperatorArg | Writes, queryProduceTemplates);
    r.requireRight(disp::QueryProduceTemplates, MethodRight{-1, 1, mayUseTemplates});
}

} // namespace tarvo
