// Plug-in and custom-report menus from the "Design" folder: entries, tags and the rights list;
// a real plug-in library loaded from the folder receives the login record at its fixed offsets;
// a library named outside the folder, reached through a link, or writable by others is never
// loaded, and each refusal says why.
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
    // The Design folder as an installation leaves it: the user's own, writable by no one else.
    void makeDesign() const
    {
        QDir().mkpath(design());
        QFile::setPermissions(design(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                            | QFile::ReadOther | QFile::ExeOther);
    }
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
    makeDesign();
    // A Windows library name is its ".so" with "lib" before it, in the Design folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MERX_TEST_PLUGIN), design() + QStringLiteral("/libTestPlugin.so")));
    writeText(design() + QStringLiteral("/模块.ini"), QStringLiteral("[模块]\nDLL名称=TestPlugin.dll\n"));
    LoadPluginMenus(&owner, &reports, &libraries, false, {}, QStringLiteral("Design"));
    ASSERT_EQ(PluginDllNames.size(), 1);
    const QString longName = QString(120, QChar(u'商'));
    const TPluginLoginRecord rec = MakePluginLoginRecord(QStringLiteral("MerxData"), QStringLiteral("演示账套"),
                                                         QStringLiteral("00001"), longName);
    ASSERT_TRUE(OpenPluginModule(0, rec));
    QLibrary lib(design() + QStringLiteral("/libTestPlugin.so"));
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

TEST_F(PluginTest, OnlyASafeLibraryInTheFolderIsEverLoaded)
{
    // Every library below is the one without the export, whose loading leaves a mark.
    const QString mark = home.path() + QStringLiteral("/loaded.txt");
    qputenv("MERX_PLUGIN_MARK", QFile::encodeName(mark));
    makeDesign();
    const QString lib = QStringLiteral(MERX_TEST_PLUGIN_NOEXPORT);
    auto put = [&](const QString& path, QFile::Permissions extra = {}) {
        ASSERT_TRUE(QFile::copy(lib, path)) << path.toStdString();
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther | extra));
    };
    put(home.path() + QStringLiteral("/liboutside.so"));
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/liboutside.so"), design() + QStringLiteral("/libLinked.so")));
    put(design() + QStringLiteral("/libShared.so"), QFile::WriteGroup);
    put(design() + QStringLiteral("/libNoExport.so"));
    struct Case
    {
        const char* dll;
        const char* why;   // part of the reason given
    };
    const Case cases[] = {
        {"../outside.dll", "不是Design目录中的文件名"},
        {"sub\\outside.dll", "不是Design目录中的文件名"},
        {"", "没有这个插件"},
        {"Linked.dll", "文件不在Design目录内"},
        {"Shared.dll", "可被其他用户修改"},
        {"Missing.dll", "找不到文件libMissing.so"},
        {"NoExport.dll", "没有CreateDLLForm入口"},
    };
    for (int n = 0; n < int(std::size(cases)); ++n)
        writeText(design() + QStringLiteral("/p%1.ini").arg(n), QStringLiteral("[模块]\nDLL名称=%1\n").arg(QString::fromUtf8(cases[n].dll)));
    // The absolute path as a name, too.
    writeText(design() + QStringLiteral("/p9.ini"), QStringLiteral("[模块]\nDLL名称=") + home.path() + QStringLiteral("/outside.dll\n"));
    LoadPluginMenus(&owner, &reports, &libraries, false, {}, QStringLiteral("Design"));
    ASSERT_EQ(PluginDllNames.size(), 8);
    const TPluginLoginRecord rec = MakePluginLoginRecord(QString(), QString(), QString(), QString());
    for (int i = 0; i < PluginDllNames.size(); ++i) {
        const QString dll = PluginDllNames[i];
        QString expected = QStringLiteral("不是Design目录中的文件名");   // the absolute path's
        for (const Case& k : cases)
            if (dll == QString::fromUtf8(k.dll))
                expected = QString::fromUtf8(k.why);
        QString why;
        EXPECT_FALSE(OpenPluginModule(i, rec, &why)) << dll.toStdString();
        EXPECT_TRUE(why.contains(expected)) << dll.toStdString() << ": " << why.toStdString();
    }
    // A group-writable Design folder refuses even the safe one.
    QFile::setPermissions(design(), QFile::permissions(design()) | QFile::WriteGroup);
    EXPECT_FALSE(PluginLibraryFile(QStringLiteral("NoExport.dll")).size());
    QString why;
    PluginLibraryFile(QStringLiteral("NoExport.dll"), &why);
    EXPECT_TRUE(why.startsWith(QStringLiteral("Design目录"))) << why.toStdString();
    // Only the library without the export was ever loaded, once.
    QFile f(mark);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("loaded\n"));
    EXPECT_FALSE(OpenPluginModule(99, rec));
    qunsetenv("MERX_PLUGIN_MARK");
}
