/*
 * Registers the built-in cell kinds, styles and functions once per process; later or nested calls
 * return at once.
 */
#include "LxCells.h"
#include "LxStyles.h"

void LxRegisterFunctions();

void LxRegisterBuiltins()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    LxRegisterCellKinds();
    LxRegisterStyles();
    LxRegisterFunctions();
}
