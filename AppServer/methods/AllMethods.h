#pragma once
namespace tarvo {
// Fills the registry with every method family (the list in methods/CMakeLists.txt); called once
// at server start, later calls do nothing.
void registerAllMethods();
}
