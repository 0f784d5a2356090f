// The account set's numbered configuration items as the configuration dialogs store them: in
// blocks of 30 states, each block name standing for a fixed range of item numbers.
#include "MethodRegistry.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

namespace A = args::SaveSysConfigItems;

struct Block
{
    const char* name;
    int first;   // first item number
    int count;   // items kept; the rest of the 30 states is padding
};

const Block kBlocks[] = {
    {"AAAAAFQ", 1, 30},        {"USEROPTION2", 31, 30},   {"USEROPTION3", 61, 30},
    {"USEROPTION4", 91, 10},   {"USEROPTION10", 101, 30}, {"USEROPTION11", 131, 30},
    {"USEROPTION12", 161, 30}, {"USEROPTION13", 191, 10},  {"USEROPTION20", 201, 30},
    {"USEROPTION21", 231, 30}, {"USEROPTION22", 261, 30},  {"USEROPTION23", 291, 10},
};

const Block* blockNamed(const QString& name)
{
    for (const Block& b : kBlocks)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

// SaveSysConfigItems (OperatorID, CompanyID, Text, BlockName, 30 states, var Result): 0 stored;
// -1 for a block name that names no items or an account set without configuration items.
void saveSysConfigItems(MethodCall& c)
{
    const Block* block = blockNamed(c.text(A::BlockName).trimmed());
    Db& db = c.session.db();
    if (!block || db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFQ")).toInt() == 0) {
        c.setResult(-1);
        return;
    }
    if (c.session.readOnly())
        throw MethodFault("configuration items are changed only by the operator logged in");
    for (int i = 0; i < block->count; ++i) {
        const qint64 state = c.integer(A::FirstState + i);
        const int item = block->first + i;
        // An item the set has no row for gets one only when it is switched on.
        if (db.run(QStringLiteral("UPDATE AAAAAFQ SET STATS = ? WHERE \"Order\" = ?"), {state, item}) == 0 && state == 1)
            db.run(QStringLiteral("INSERT INTO AAAAAFQ (\"Order\", STATS) VALUES (?, 1)"), {item});
    }
    c.setResult(0);
}

} // namespace

void registerConfigMethods(MethodRegistry& r)
{
    r.add(disp::SaveSysConfigItems, NeedsDatabase | OperatorArg | Writes, saveSysConfigItems);
    r.openToAll(disp::SaveSysConfigItems, "checks the system configuration right itself");
}

} // namespace tarvo
