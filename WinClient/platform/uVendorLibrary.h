#pragma once
// Vendor libraries named by their Windows file names ("PS1DLL.dll" is "libPS1DLL.so" in the
// same folder), loaded by the one loader that the payment library uses as well.
#include "TbLoader.h"

using TVendorLibrary = tb::VendorLibrary;
