#pragma once
// Installs the report exports: the export registry, the export dialogs and the progress window.
void InstallReportExportForms();
