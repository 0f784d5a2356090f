// Routines of the grid unit: the program's file and folder, opening a file with the desktop.
#include "PrintQt.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GridUnit, ProgramFileAndFolder)
{
    EXPECT_TRUE(GetGridExeFileName().endsWith("merx_controls_tst_gridunit"));
    EXPECT_TRUE(GetGridExePath().endsWith('/'));
    // The folder keeps its trailing slash, so it is a true prefix of the full file name and a name
    // can be appended directly.
    EXPECT_TRUE(GetGridExeFileName().startsWith(GetGridExePath()));
}

TEST(GridUnit, ShellOpenFileSaysWhyItFailed)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("a.txt");
    QFile(existing).open(QIODevice::WriteOnly);
    struct Case { QString file; QString message; };
    const Case cases[] = {
        {dir.filePath("missing.txt"), "错误:没有找到文件"},
        {dir.filePath("nodir/x.txt"), "错误: 目录错误"},
        {existing, "执行" + existing + "出错！"},
    };
    QStringList opened;
    // Stands in for the desktop and reports failure. It is reached for the missing files too, as
    // the count of three at the end shows.
    ShellOpenProc = [&](const QString& target, const QStringList&) {
        opened << target;
        return false;
    };
    seam::scriptModal(true);
    for (const auto& c : cases) {
        // The answer must be queued before the call, because the message appears inside
        // ShellOpenFile.
        seam::queueAnswer("myok");
        EXPECT_FALSE(ShellOpenFile(c.file));
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().text, c.message);
    }
    ShellOpenProc = [&](const QString&, const QStringList&) { return true; };
    EXPECT_TRUE(ShellOpenFile(existing));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    seam::scriptModal(false);
    // The first replacement captured the local list by reference, so none may stay installed after
    // the test ends.
    ShellOpenProc = nullptr;
    EXPECT_EQ(opened.size(), 3);
}
