/*
 * Lays out a row of dialog buttons and reopens a dataset on rows that an earlier server call
 * prepared, so that call has to come first.
 */
#include "uListHelpers.h"
#include "ClientDataSet.h"
#include "uDataModule.h"
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>

QList<QPushButton*> AddButtonRow(QWidget* Owner, QBoxLayout* Root, const QList<QPair<QString, QString>>& Buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    QList<QPushButton*> out;
    for (const auto& [name, caption] : Buttons) {
        auto* b = new QPushButton(caption, Owner);
        b->setObjectName(name);
        row->addWidget(b);
        out << b;
    }
    Root->addLayout(row);
    return out;
}

bool OpenPreparedRows(TClientDataSet* DataSet, bool Called, int Result)
{
    // Leaving before Close keeps the dataset as it was when the call failed or returned a negative
    // result.
    if (!Called || Result < 0 || !DataModule1)
        return false;
    DataSet->Close();
    DataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(DataSet);
}
