// Build step: packs the navigation page's folder into the password-protected archive that the
// navigation page unpacks at start (AES-256 ZIP).  packnav SOURCE_DIR OUTPUT PASSWORD
#include <zip.h>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: packnav SOURCE_DIR OUTPUT PASSWORD\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path src(argv[1]);
    int err = 0;
    zip_t* z = zip_open(argv[2], ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return 1;
    const std::string top = src.filename().string();
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file())
            continue;
        const std::string name = top + "/" + fs::relative(e.path(), src).generic_string();
        zip_source_t* s = zip_source_file(z, e.path().c_str(), 0, -1);
        const zip_int64_t i = s ? zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0 || zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, argv[3]) < 0) {
            zip_discard(z);
            return 1;
        }
    }
    return zip_close(z) == 0 ? 0 : 1;
}
