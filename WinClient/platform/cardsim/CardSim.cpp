// Our card-reader simulator: the reader interface the loader binds, built under each supported
// reader library's name. It holds one card in the state file "CardSim.ini" beside the library (or
// the file MERX_CARDSIM_STATE names):
// present=1, number=…, balance=… and overdraft=… in fen, key=… (the purse key), failwrite=1 to
// make purse writes fail. A purse write stores the new balance in the file.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::string stateFile()
{
    // A test names its own file, so tests running side by side keep their cards apart.
    if (const char* own = std::getenv("MERX_CARDSIM_STATE"); own && *own)
        return own;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&stateFile), &info) && info.dli_fname) {
        std::string p(info.dli_fname);
        const auto slash = p.rfind('/');
        return (slash == std::string::npos ? std::string(".") : p.substr(0, slash)) + "/CardSim.ini";
    }
    return "CardSim.ini";
}

std::map<std::string, std::string> readState()
{
    std::map<std::string, std::string> s;
    std::ifstream in(stateFile());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            s[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return s;
}

bool writeState(const std::map<std::string, std::string>& s)
{
    std::ofstream out(stateFile(), std::ios::trunc);
    for (const auto& [k, v] : s)
        out << k << '=' << v << '\n';
    return bool(out);
}

bool present(const std::map<std::string, std::string>& s)
{
    const auto it = s.find("present");
    return it != s.end() && it->second == "1";
}

long long number(const std::map<std::string, std::string>& s, const char* key)
{
    const auto it = s.find(key);
    return it == s.end() ? 0 : std::atoll(it->second.c_str());
}

bool keyMatches(const std::map<std::string, std::string>& s, const char* key)
{
    const auto it = s.find("key");
    return key && it != s.end() && it->second == key;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int mc_open(int port) { return port >= 0 ? 1 : -1; }

__attribute__((visibility("default"))) int mc_card_number(int handle, char* buffer, int size)
{
    const auto s = readState();
    if (handle < 0 || !present(s) || size <= 0)
        return -1;
    const auto it = s.find("number");
    const std::string n = it == s.end() ? std::string() : it->second;
    std::strncpy(buffer, n.c_str(), size_t(size));
    buffer[size - 1] = '\0';
    return n.empty() ? -1 : 0;
}

__attribute__((visibility("default"))) int mc_purse_read(int handle, const char* key, long long* balance, long long* overdraft)
{
    const auto s = readState();
    if (handle < 0 || !present(s))
        return -1;
    if (!keyMatches(s, key))
        return -2;
    *balance = number(s, "balance");
    *overdraft = number(s, "overdraft");
    return 0;
}

#ifndef MERX_CARDSIM_NO_WRITE
__attribute__((visibility("default"))) int mc_purse_write(int handle, const char* key, long long balance)
{
    auto s = readState();
    if (handle < 0 || !present(s))
        return -1;
    if (!keyMatches(s, key))
        return -2;
    if (s["failwrite"] == "1")
        return -3;
    s["balance"] = std::to_string(balance);
    return writeState(s) ? 0 : -3;
}
#endif

__attribute__((visibility("default"))) int mc_close(int handle) { return handle >= 0 ? 0 : -1; }

} // extern "C"
