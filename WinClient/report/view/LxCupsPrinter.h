#pragma once
// The installed printers through Qt Print Support (CUPS here): their papers by Windows paper
// code (QPageSize::windowsId), their sources, and a print device on QPrinter.
void LxInstallSystemPrinters();
