// The registry against the dispatch list: every entry is registered by exactly one family, with
// the argument count the list declares, and nothing is registered that the list lacks.
#include "AllMethods.h"
#include "Dispatch.h"
#include "MethodRegistry.h"
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace tarvo;

TEST(Registry, EveryDispatchEntryIsRegisteredOnceWithItsArgumentCount)
{
    registerAllMethods();
    const MethodRegistry& reg = MethodRegistry::instance();
    QHash<int, int> times;
    for (const MethodInfo& m : reg.registrations()) {
        ++times[m.disp];
        EXPECT_NE(disp::find(m.disp), nullptr) << "registered but not in the dispatch list: " << m.disp;
    }
    QSet<int> numbers;
    for (const disp::Entry& e : disp::kEntries) {
        EXPECT_FALSE(numbers.contains(e.number)) << "listed twice: " << e.number;
        numbers.insert(e.number);
        EXPECT_EQ(times.value(e.number), 1) << e.name;
        const MethodInfo* m = reg.find(e.number);
        ASSERT_NE(m, nullptr) << e.name;
        EXPECT_EQ(m->argc, e.argc) << e.name;
        EXPECT_EQ(m->name, QLatin1String(e.name));
        const MethodInfo* byName = reg.find(QStringLiteral("DataModuleServer.") + QLatin1String(e.name));
        ASSERT_NE(byName, nullptr) << e.name;
        EXPECT_EQ(byName->disp, e.number);
        EXPECT_NE(m->fn, nullptr) << e.name;
    }
    EXPECT_EQ(reg.registrations().size(), qsizetype(std::size(disp::kEntries)));
}
