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

// The master-data writes and the period ends, rebuild and repairs check nothing in their bodies:
// each must reach the registry with its right, or a clerk's call would run unchecked.
TEST(Registry, GuardedWritesDeclareTheirRights)
{
    registerAllMethods();
    const MethodRegistry& reg = MethodRegistry::instance();
    const int guarded[] = {disp::SaveClient, disp::SaveCRMClient, disp::SavePerson, disp::SavePosition, disp::SaveWare,
                           disp::SaveWareExtra, disp::SaveWareOptions, disp::SaveAccount, disp::SaveMemo,
                           disp::ClassifyBasicRecord, disp::DeleteBasicRecord, disp::MoveBasicRecord, disp::MergeBasicRecord,
                           disp::SaveWareUnit, disp::SaveWareComboLine, disp::SaveWareCarInfo, disp::AddUnitName,
                           disp::SaveWorkshop, disp::SaveDepartment, disp::SaveSimpleRecord, disp::UpdateSimpleRecord,
                           disp::SaveSummary, disp::SaveArea, disp::SaveGroupRecord, disp::UpdateGroupRecord,
                           disp::SaveServiceArea, disp::SaveCollectPayType, disp::SaveStock, disp::SaveCarrier,
                           disp::SaveBranchCompany, disp::SaveBusinessLicense, disp::DeleteAuxRecord, disp::SaveAuxRecord,
                           disp::MonthClose, disp::UndoMonthClose, disp::YearEndClose, disp::YearEndKeepBills, disp::YearEndToDate, disp::SystemRebuild,
                           disp::RepairBasicData};
    for (int d : guarded) {
        const MethodInfo* m = reg.find(d);
        ASSERT_NE(m, nullptr) << d;
        EXPECT_TRUE(m->right.rule || m->right.module != -1) << qPrintable(m->name);
    }
    EXPECT_EQ(reg.find(disp::SystemRebuild)->right.module, 0);   // the administrator's alone
    EXPECT_EQ(reg.find(disp::RepairBasicData)->right.module, 0);
}

// The census: every method of the dispatch list with the guard it declared where it was
// registered (a right, a rule, the administrator, or open with its reason; its company argument
// and its cost figures). A method registered without a declaration fails here, and the server
// refuses to start with it (TarvoServer::start names it).
TEST(Registry, EveryMethodDeclaresItsGuard)
{
    registerAllMethods();
    const MethodRegistry& reg = MethodRegistry::instance();
    QStringList census;
    for (const disp::Entry& e : disp::kEntries) {
        const MethodInfo* m = reg.find(e.number);
        ASSERT_NE(m, nullptr) << e.name;
        census << QStringLiteral("%1 %2: %3").arg(e.number).arg(QLatin1String(e.name), m->guardText());
        EXPECT_TRUE(m->guardDeclared) << e.name << " (" << e.number << ") declares no guard";
        if (!m->right.rule && m->right.module == -1)
            EXPECT_FALSE(m->openReason.trimmed().isEmpty()) << e.name << " is open without a reason";
    }
    EXPECT_TRUE(reg.undeclared().isEmpty()) << qPrintable(reg.undeclared().join(QStringLiteral(", ")));
    if (qEnvironmentVariableIsSet("MERX_GUARD_CENSUS"))
        for (const QString& line : census)
            std::printf("%s\n", qPrintable(line));
}
