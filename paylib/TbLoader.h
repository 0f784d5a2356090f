#pragma once
#include <QString>

namespace tb {

// The one loader of vendor libraries named by their Windows file names. On this platform
// "Name.dll" in a folder is the file "libName.so" there, and a decorated standard-call
// export such as "_bootCashBarSDK@0" is looked up as "bootCashBarSDK" when the exact
// name is absent.
class VendorLibrary
{
public:
    VendorLibrary(const QString& folder, const QString& dllName);
    ~VendorLibrary();
    VendorLibrary(const VendorLibrary&) = delete;
    VendorLibrary& operator=(const VendorLibrary&) = delete;

    static QString fileFor(const QString& folder, const QString& dllName);
    bool fileExists() const;
    bool load();
    bool isLoaded() const { return m_handle != nullptr; }
    void* resolve(const char* exportName) const;
    void unload();
    QString errorString() const { return m_error; }

private:
    QString m_file;
    void* m_handle = nullptr;
    QString m_error;
};

} // namespace tb
