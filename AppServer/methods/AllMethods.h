#pragma once
namespace tarvo {
// Fills the registry with every method family; called once at server start.
void registerAllMethods();
}
