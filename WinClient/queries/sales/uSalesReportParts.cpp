#include "uSalesReportParts.h"
#include "ClientDataSet.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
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
    Form->QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(Form->QueryDataSet);
}

} // namespace salesparts
