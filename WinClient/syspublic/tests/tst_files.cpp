// Files and archives: folder walks, packing a folder or one file, unpacking with and without a
// password, archives whose entries would leave the target folder (refused whole, nothing
// written), deleting, INI values, file dates, and the download hooks that never fetch.
#include "uSysHelpers.h"
#include "uSysPublic_Files.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

// Parent folders are made first because QFile::open does not create them. A failed ASSERT leaves
// only this helper: the test is marked as failed, but the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads like an empty one, so callers compare with content that is
// not empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive with the given entry names (each holding its own name), made with libzip directly.
// A name starting with "@" is stored as a symbolic link to the rest of the name.
void makeArchive(const QString& file, const QStringList& names)
{
    int err = 0;
    // ZIP_TRUNCATE discards an archive already at this path, which lets the loop over bad archives
    // reuse one file name.
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    for (const QString& n : names) {
        const bool link = n.startsWith(QLatin1Char('@'));
        // For "@link>/etc" the entry is named "link" and its body is "/etc", the part after the
        // first ">".
        const QByteArray name = (link ? n.mid(1).section(QLatin1Char('>'), 0, 0) : n).toUtf8();
        const QByteArray body = link ? n.section(QLatin1Char('>'), 1).toUtf8() : name;
        // libzip reads the buffer only in zip_close, when body is long gone, so each entry needs
        // its own heap copy. The final 1 passed to zip_source_buffer makes libzip release it with
        // free(), hence malloc and not new. The extra byte avoids a request for zero bytes when
        // the body is empty.
        char* data = static_cast<char*>(malloc(size_t(body.size()) + 1));
        memcpy(data, body.constData(), size_t(body.size()));
        zip_source_t* src = zip_source_buffer(z, data, zip_uint64_t(body.size()), 1);
        const zip_int64_t idx = zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE);
        ASSERT_GE(idx, 0);
        // Unix file modes sit in the upper 16 bits of the external attributes. Without S_IFLNK
        // there, the entry would be an ordinary file containing the target's path.
        if (link)
            zip_file_set_external_attributes(z, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive is written to disk only here, so a bad entry or source can still surface at this
    // point.
    ASSERT_EQ(zip_close(z), 0);
}

// Returns the file paths below root, sorted so that the order of the walk does not matter. The + 1
// drops the separator, so root must come without a trailing slash.
QStringList treeOf(const QString& root)
{
    QStringList out;
    QStringList all;
    FindFilesInTree(root, QStringLiteral("*.*"), all);
    for (const QString& f : all)
        out << f.mid(root.size() + 1);
    out.sort();
    return out;
}

} // namespace

TEST(Files, FolderWalks)
{
    QTemporaryDir d;
    writeFile(d.filePath(QStringLiteral("a.txt")), "a");
    writeFile(d.filePath(QStringLiteral("b.ini")), "b");
    QStringList list;
    EXPECT_TRUE(FindFilesInTree(d.path(), QStringLiteral("*.ini"), list));
    EXPECT_EQ(list, QStringList({d.path() + QStringLiteral("/b.ini")}));
    writeFile(d.filePath(QStringLiteral("s/t/c.ini")), "c");
    writeFile(d.filePath(QStringLiteral("s/d.ini")), "d");
    // The list still holds b.ini from the first walk and would spoil the count of three: b.ini,
    // s/d.ini and s/t/c.ini.
    list.clear();
    FindFilesInTree(d.path(), QStringLiteral("*.ini"), list);
    EXPECT_EQ(list.size(), 3);
    QStringList subs;
    // Every folder comes back with a trailing slash and the parent before its child; the starting
    // folder is not listed.
    EXPECT_TRUE(ListSubFolders(d.path() + QLatin1Char('/'), subs));
    EXPECT_EQ(subs, QStringList({d.path() + QStringLiteral("/s/"), d.path() + QStringLiteral("/s/t/")}));
}

TEST(Files, ZipAndUnzip)
{
    QTemporaryDir d;
    writeFile(d.filePath(QStringLiteral("src/one.txt")), "1");
    writeFile(d.filePath(QStringLiteral("src/sub/two.txt")), "22");
    // A folder packs its tree with paths; one file packs alone without a path.
    ASSERT_TRUE(ZipFiles(d.filePath(QStringLiteral("src/")), d.filePath(QStringLiteral("tree.zip")), QString()));
    ASSERT_TRUE(UnzipFile(d.filePath(QStringLiteral("tree.zip")), d.filePath(QStringLiteral("out")), QString()));
    EXPECT_EQ(treeOf(d.filePath(QStringLiteral("out"))), QStringList({"one.txt", "sub/two.txt"}));
    EXPECT_EQ(readFile(d.filePath(QStringLiteral("out/sub/two.txt"))), "22");
    // Here the source path has no trailing slash and names a file, so the entry is two.txt and not
    // sub/two.txt.
    ASSERT_TRUE(ZipFiles(d.filePath(QStringLiteral("src/sub/two.txt")), d.filePath(QStringLiteral("one.zip")), QString()));
    ASSERT_TRUE(UnzipFile(d.filePath(QStringLiteral("one.zip")), d.filePath(QStringLiteral("single")), QString()));
    EXPECT_EQ(treeOf(d.filePath(QStringLiteral("single"))), QStringList({"two.txt"}));
    // Existing files are overwritten.
    writeFile(d.filePath(QStringLiteral("out/one.txt")), "old");
    ASSERT_TRUE(UnzipFile(d.filePath(QStringLiteral("tree.zip")), d.filePath(QStringLiteral("out")), QString()));
    EXPECT_EQ(readFile(d.filePath(QStringLiteral("out/one.txt"))), "1");
    // With a password: the right one opens it, none or a wrong one does not.
    ASSERT_TRUE(ZipFiles(d.filePath(QStringLiteral("src/")), d.filePath(QStringLiteral("locked.zip")), QStringLiteral("秘密")));
    // Each attempt unpacks into a folder of its own, so files from one cannot pass for the result
    // of another. The password is not ASCII, so packing and unpacking must encode it alike.
    EXPECT_FALSE(UnzipFile(d.filePath(QStringLiteral("locked.zip")), d.filePath(QStringLiteral("x1")), QString()));
    EXPECT_FALSE(UnzipFile(d.filePath(QStringLiteral("locked.zip")), d.filePath(QStringLiteral("x2")), QStringLiteral("wrong")));
    ASSERT_TRUE(UnzipFile(d.filePath(QStringLiteral("locked.zip")), d.filePath(QStringLiteral("x3")), QStringLiteral("秘密")));
    EXPECT_EQ(readFile(d.filePath(QStringLiteral("x3/one.txt"))), "1");
    EXPECT_FALSE(UnzipFile(d.filePath(QStringLiteral("missing.zip")), d.filePath(QStringLiteral("x4")), QString()));
}

// Each bad archive lists ok.txt before the entry that leaves the target. An unpacker that checked
// names while writing would already have created ok.txt, so its absence shows that the whole list
// is checked before the first write.
TEST(Files, ArchivesLeavingTheTargetAreRefusedWhole)
{
    QTemporaryDir d;
    const QString target = d.filePath(QStringLiteral("target"));
    // The second case goes down one level and up two, ending beside the target, so looking only at
    // the start of a name would miss it. The fourth needs the backslash to count as a separator,
    // and the last has an ordinary name but is a link.
    const QStringList bad[] = {
        {"ok.txt", "../escape.txt"},
        {"ok.txt", "sub/../../escape.txt"},
        {"ok.txt", "/tmp/merx_abs_escape.txt"},
        {"ok.txt", "..\\escape.txt"},
        {"ok.txt", "@link>/etc"},
    };
    for (const QStringList& names : bad) {
        makeArchive(d.filePath(QStringLiteral("bad.zip")), names);
        EXPECT_FALSE(UnzipFile(d.filePath(QStringLiteral("bad.zip")), target, QString())) << names.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(QFile::exists(target + QStringLiteral("/ok.txt")));
        EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("escape.txt"))));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/merx_abs_escape.txt")));
    }
    // A folder inside the target that links elsewhere does not carry files out.
    QDir().mkpath(target);
    QDir().mkpath(d.filePath(QStringLiteral("elsewhere")));
    // The entry name sub/evil.txt is in order by itself; it is the link already on disk that leads
    // out. Checking names alone would let it through, so the real folder behind the path matters
    // too.
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("elsewhere")), target + QStringLiteral("/sub")));
    makeArchive(d.filePath(QStringLiteral("viaLink.zip")), {"sub/evil.txt"});
    EXPECT_FALSE(UnzipFile(d.filePath(QStringLiteral("viaLink.zip")), target, QString()));
    EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("elsewhere/evil.txt"))));
}

TEST(Files, DeleteIniDatesAndDownloads)
{
    QTemporaryDir d;
    writeFile(d.filePath(QStringLiteral("f/g/h.txt")), "x");
    writeFile(d.filePath(QStringLiteral("keep.txt")), "k");
    // The link lies inside the folder to be deleted and points outside it. DeletePath must remove
    // the link and not follow it, or keep.txt would go as well.
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("keep.txt")), d.filePath(QStringLiteral("f/link.txt"))));
    EXPECT_TRUE(DeletePath(d.filePath(QStringLiteral("f"))));
    EXPECT_FALSE(QFileInfo::exists(d.filePath(QStringLiteral("f"))));
    EXPECT_TRUE(QFile::exists(d.filePath(QStringLiteral("keep.txt"))));
    // A path that does not exist counts as a failure, not as already deleted.
    EXPECT_FALSE(DeletePath(d.filePath(QStringLiteral("nothing"))));

    writeFile(d.filePath(QStringLiteral("a.ini")), "[节]\n键=值\n");
    QString v;
    // Section and key are not ASCII, so the reader must decode the file as it was written. The
    // second read asks for a key that is missing, and the default replaces the value left in v.
    ReadIniFileValue(d.filePath(QStringLiteral("a.ini")), QStringLiteral("节"), QStringLiteral("键"), v, QStringLiteral("无"));
    EXPECT_EQ(v, QStringLiteral("值"));
    ReadIniFileValue(d.filePath(QStringLiteral("a.ini")), QStringLiteral("节"), QStringLiteral("别"), v, QStringLiteral("无"));
    EXPECT_EQ(v, QStringLiteral("无"));

    const QDateTime t = GetFileDateTime(d.filePath(QStringLiteral("a.ini")));
    EXPECT_LE(qAbs(t.secsTo(QDateTime::currentDateTime())), 60);
    // A missing file gives the zero point of Windows file times, not an invalid date. Converting
    // to UTC first keeps the day from shifting with the local time zone.
    EXPECT_EQ(GetFileDateTime(d.filePath(QStringLiteral("none"))).toUTC().date(), QDate(1601, 1, 1));

    QString f1, f2;
    GetClientDesktopFolder(f1);
    GetClientDesktopFolder(f2);
    // The number is chosen once and then kept, otherwise two calls could name different folders.
    EXPECT_EQ(f1, f2);
    EXPECT_TRUE(f1.startsWith(QStringLiteral("VornClientDesktop/")));
    // Skips the 18 characters of the prefix checked above. toInt gives 0 if anything but a number
    // follows, and the lower bound then catches it.
    const int number = f1.mid(18).toInt();
    EXPECT_GE(number, 100000);
    EXPECT_LE(number, 999999);

    // The download is never performed; with the preset mode off nothing at all happens.
    SetExeDir(d.path());
    EXPECT_FALSE(DownloadFile(QStringLiteral("http://127.0.0.1:1/x.zip"), d.path(), QStringLiteral("x.zip")));
    EnsureClientResource(2);
    EnsureClientResource(3);
    EXPECT_FALSE(QFileInfo::exists(d.filePath(QStringLiteral("Download"))));
    // The same holds with the preset mode on: the call reports failure and no folder appears under
    // the exe folder, which still points at d.
    PresetServerMode = 1;
    EXPECT_FALSE(DownloadAndUnzip(QStringLiteral("Skin.zip")));
    EnsureClientResource(4);
    EXPECT_FALSE(QFileInfo::exists(d.filePath(QStringLiteral("Report"))));
    // Both settings are global, and d is removed when the test ends, so later tests must not be
    // left pointing at it.
    PresetServerMode = 0;
    SetExeDir(QString());
}
