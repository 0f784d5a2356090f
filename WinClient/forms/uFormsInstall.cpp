/*
 * Wires the forms library together at start-up: the form services, the grid functions the query
 * forms call through QueryGridServices, and the dialog button rule. The lambdas only forward to
 * the grid they are given, so they need a valid Grid pointer.
 */
#include "uFormsInstall.h"
#include "uDialogButtons.h"
#include "uBaseQueryForm.h"
#include "uMessageForm.h"
#include "uStringExGrid.h"

namespace {
// The query forms and the picker use the grid library's own find, filter, column set-up,
// exports and saved layouts.
void InstallQueryGridServices()
{
    QueryGridServices.ShowFindDialog = [](TStringExGrid* Grid) { Grid->ShowFindDialog(); };
    QueryGridServices.FilterRows = [](TStringExGrid* Grid, bool Direct, const QString& Text) { Grid->FilterRows(Direct, Text); };
    QueryGridServices.ShowColCustomDialog = [](TStringExGrid* Grid) { Grid->ShowColCustomDialog(); };
    QueryGridServices.Export = [](TStringExGrid* Grid, int Kind, const QString& FileName) {
        switch (Kind) {
        case 0:
            Grid->ExportToExcel();
            break;
        case 1:
            Grid->ExportToWord();
            break;
        // Any kind other than 0 and 1 exports HTML, the one export here that uses FileName.
        default:
            Grid->ExportToHTML(FileName);
            break;
        }
    };
    QueryGridServices.LoadColLayout = [](TStringExGrid* Grid, const QString& Key) { Grid->LoadColLayout(Key); };
}
} // namespace

void InstallForms()
{
    InstallFormServices();
    InstallQueryGridServices();
    InstallDialogButtonRule();
}
