// tillbridge-run <library> <export>: loads a library and calls one of its entries in the
// DLL runner's shape (window, instance, command line, show state), as the settings
// entry of the payment library is started.
#include <QApplication>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tillbridge-run <library> <export>\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QByteArray path = QFile::encodeName(QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath());
    void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "tillbridge-run: %s\n", dlerror());
        return 1;
    }
    using Entry = int32_t (*)(int32_t, int32_t, int32_t, int32_t);
    auto entry = reinterpret_cast<Entry>(dlsym(lib, argv[2]));
    if (!entry) {
        std::fprintf(stderr, "tillbridge-run: no export %s in %s\n", argv[2], argv[1]);
        dlclose(lib);
        return 1;
    }
    entry(0, 0, 0, 0);
    dlclose(lib);
    return 0;
}
