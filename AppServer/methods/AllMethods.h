#pragma once
namespace tarvo {
// Fills the registry with every method family (the list in methods/CMakeLists.txt); called once
// at server start, later calls do nothing.
void registerAllMethods();

struct ServerConfig;
// At server start: what the method families keep in the data folder (the upgrade packages).
void prepareDataFolder(const ServerConfig& cfg);
}
