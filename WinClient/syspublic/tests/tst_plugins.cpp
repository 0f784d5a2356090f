// Plug-in and custom-report menus from the "Design" folder: entries, tags and the rights list;
// a real plug-in library loaded from the folder receives the login record at its fixed offsets;
// a library named outside the folder, or reached through a link, is never loaded.
#include "TempHome.h"
#include "uPluginMenus.h"
#include "uSysHelpers.h"
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}
} // namespace

class PluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        PluginMenuTags.clear();
        PluginDllNames.clear();
        PluginRightList.clear();
    }
    void TearDown() override { SetExeDir(QString()); }
    QString design() const { return home.path() + QStringLiteral("/Design"); }
    testkit::TempHome home;
    QWidget owner;
    QMenu reports, libraries;
};

TEST_F(PluginTest, NoFolderIsCreated)
{
    LoadPluginMenus(&owner, &reports, &libraries, false, {}, QStringLiteral("Design"));
    EXPECT_TRUE(QDir(design()).exists());
    EXPECT_TRUE(reports.actions().isEmpty());
    EXPECT_TRUE(libraries.actions().isEmpty());
}

TEST_F(PluginTest, ReportAndModuleEntries)
{
    QDir().mkpath(design() + QStringLiteral("/sub"));
    writeText(design() + QStringLiteral("/月报.ini"), QStringLiteral("[SQL]\nText=select 1\n"));
    writeText(design() + QStringLiteral("/sub/扩展.ini"),
              QStringLiteral("[模块]\nDLL名称=plug.so\n[权限]\n增加权限=0\n"));
    QObject* clicked = nullptr;
    LoadPluginMenus(&owner, &reports, &libraries, false, [&](QObject* s) { clicked = s; }, QStringLiteral("Design"));
    ASSERT_EQ(reports.actions().size(), 1);
    ASSERT_EQ(libraries.actions().size(), 1);
    QAction* report = reports.actions().first();
    EXPECT_EQ(report->text(), QStringLiteral("月报"));
    EXPECT_EQ(report->objectName(), QStringLiteral("DesignMenu_Design0"));
    EXPECT_EQ(report->property("Tag").toInt(), 1100);
    EXPECT_EQ(libraries.actions().first()->property("Tag").toInt(), 1101);
    EXPECT_EQ(PluginMenuTags, QVector<quint16>({1100, 1101}));
    EXPECT_EQ(PluginDllNames, QStringList({QString(), QStringLiteral("plug.so")}));
    EXPECT_EQ(PluginRightList, QStringLiteral("月报"));
    EXPECT_EQ(PluginRightModules, QVector<int>({1100}));   // the rights row checks the module its menu entry checks
    libraries.actions().first()->trigger();
    EXPECT_EQ(clicked, libraries.actions().first());
}

TEST_F(PluginTest, LoadsFromDesignAndPassesTheRecord)
{
    QDir().mkpath(design());
    ASSERT_TRUE(QFile::copy(QStringLiteral(MERX_TEST_PLUGIN), design() + QStringLiteral("/plug.so")));
    writeText(design() + QStringLiteral("/模块.ini"), QStringLiteral("[模块]\nDLL名称=plug.so\n"));
    LoadPluginMenus(&owner, &reports, &libraries, false, {}, QStringLiteral("Design"));
    ASSERT_EQ(PluginDllNames.size(), 1);
    const QString longName = QString(120, QChar(u'商'));
    const TPluginLoginRecord rec = MakePluginLoginRecord(QStringLiteral("MerxData"), QStringLiteral("演示账套"),
                                                         QStringLiteral("00001"), longName);
    ASSERT_TRUE(OpenPluginModule(0, rec));
    QLibrary lib(design() + QStringLiteral("/plug.so"));
    ASSERT_TRUE(lib.load());
    auto last = reinterpret_cast<const unsigned char* (*)()>(lib.resolve("PluginLastRecord"));
    auto count = reinterpret_cast<int (*)()>(lib.resolve("PluginCallCount"));
    ASSERT_TRUE(last && count);
    EXPECT_EQ(count(), 1);
    const unsigned char* r = last();
    void* app = nullptr;
    memcpy(&app, r, sizeof app);
    EXPECT_EQ(app, QCoreApplication::instance());
    EXPECT_EQ(PluginShortString(r + 8), QStringLiteral("MerxData"));
    EXPECT_EQ(PluginShortString(r + 109), QStringLiteral("演示账套"));
    EXPECT_EQ(PluginShortString(r + 210), QStringLiteral("00001"));
    // Cut at a whole character within 100 bytes: 50 two-byte characters.
    EXPECT_EQ(r[241], 100);
    EXPECT_EQ(PluginShortString(r + 241), QString(50, QChar(u'商')));
}

TEST_F(PluginTest, NothingOutsideTheFolder)
{
    QDir().mkpath(design());
    ASSERT_TRUE(QFile::copy(QStringLiteral(MERX_TEST_PLUGIN), home.path() + QStringLiteral("/outside.so")));
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/outside.so"), design() + QStringLiteral("/link.so")));
    writeText(design() + QStringLiteral("/a.ini"), QStringLiteral("[模块]\nDLL名称=../outside.so\n"));
    writeText(design() + QStringLiteral("/b.ini"), QStringLiteral("[模块]\nDLL名称=link.so\n"));
    writeText(design() + QStringLiteral("/c.ini"), QStringLiteral("[模块]\nDLL名称=") + home.path() + QStringLiteral("/outside.so\n"));
    writeText(design() + QStringLiteral("/d.ini"), QStringLiteral("[模块]\nDLL名称=missing.so\n"));
    LoadPluginMenus(&owner, &reports, &libraries, false, {}, QStringLiteral("Design"));
    ASSERT_EQ(PluginDllNames.size(), 4);
    const TPluginLoginRecord rec = MakePluginLoginRecord(QString(), QString(), QString(), QString());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(OpenPluginModule(i, rec)) << PluginDllNames[i].toStdString();
    EXPECT_FALSE(OpenPluginModule(9, rec));
}
