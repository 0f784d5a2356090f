#pragma once
// Gives form printing the preview and the designer.
void InstallReportDesigner();
