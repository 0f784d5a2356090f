/*
 * Helpers for loading report rows that a server call has prepared. PrepareQuery runs first, then
 * the caller makes its own server call and hands the outcome to FetchPrepared, which opens the
 * dataset. Both work on the form's QueryDataSet, and AskPeriod supplies the dates.
 */
#include "uSalesReportParts.h"
#include "ClientDataSet.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
#include "uInputDialogs.h"
#include <QApplication>
#include <QLabel>

namespace salesparts {

QLabel* TitleLabel(QWidget* Parent, const char* Name, const QString& Text, bool Visible)
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(QString::fromLatin1(Name));
    l->setVisible(Visible);
    return l;
}

BusyCursor::BusyCursor()
{
    // Qt stacks override cursors, so nested loads keep the wait cursor until the outermost
    // instance is destroyed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

bool PrepareQuery(TfrmBaseQueryForm* Form)
{
    Form->QueryDataSet->Close();
    Form->QueryDataSet->Params.Clear();
    return DataModule1 != nullptr;
}

bool FetchPrepared(TfrmBaseQueryForm* Form, bool Called, int Result, int Expected)
{
    if (!Called || (Expected >= 0 ? Result != Expected : Result < 0)) {
        Form->QueryDataSet->Close();
        return false;
    }
    // DataModule1 is not tested here, so PrepareQuery must have returned true beforehand.
    Form->QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(Form->QueryDataSet);
}

bool AskPeriod(TfrmBaseQueryForm* Form, const QString& Caption, QString& FromDate, QString& ToDate)
{
    // Working on copies leaves the caller's dates unchanged after a cancel.
    QString from = FromDate, to = ToDate;
    if (!SelectDateRange(Caption, from, to, false))
        return false;
    FromDate = from.left(10);
    ToDate = to.left(10);
    Form->PrintStartDate = FromDate;
    Form->PrintEndDate = ToDate;
    Form->setWindowTitle(Form->FormTitle + QStringLiteral("【日期:") + FromDate + QStringLiteral("至") + ToDate + QStringLiteral("】"));
    return true;
}

} // namespace salesparts
