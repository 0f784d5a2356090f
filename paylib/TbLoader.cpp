/*
 * Maps a Windows library name to a shared object's path, opens it on demand and looks up its
 * exports, with one handle behind every step. load() must succeed before resolve() can find
 * anything, and a repeated load() keeps the open handle. After unload(), which the destructor also
 * runs, pointers that resolve() gave out must no longer be called.
 */
#include "TbLoader.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace tb {

VendorLibrary::VendorLibrary(const QString& folder, const QString& dllName) : m_file(fileFor(folder, dllName)) {}

VendorLibrary::~VendorLibrary() { unload(); }

QString VendorLibrary::fileFor(const QString& folder, const QString& dllName)
{
    QString base = dllName;
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        base.chop(4);
    return folder + QStringLiteral("/lib") + base + QStringLiteral(".so");
}

bool VendorLibrary::fileExists() const { return QFileInfo(m_file).isFile(); }

bool VendorLibrary::load()
{
    if (m_handle)
        return true;
    m_handle = dlopen(QFile::encodeName(m_file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = dlerror();
        m_error = e ? QString::fromLocal8Bit(e) : QStringLiteral("cannot load ") + m_file;
    }
    return m_handle != nullptr;
}

void* VendorLibrary::resolve(const char* exportName) const
{
    if (!m_handle)
        return nullptr;
    if (void* p = dlsym(m_handle, exportName))
        return p;
    QByteArray plain(exportName);
    // One leading underscore goes, not all of them: "__init@4" is looked up as "_init".
    if (plain.startsWith('_'))
        plain.remove(0, 1);
    const int at = int(plain.lastIndexOf('@'));
    if (at > 0)
        plain.truncate(at);
    return dlsym(m_handle, plain.constData());
}

void VendorLibrary::unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

} // namespace tb
