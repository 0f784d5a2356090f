#pragma once
// `TfrmSelectGetOperator` ("选择操作员"): the operator a draft is submitted to.
#include "uBaseForm.h"
#include <QStringList>

class QListWidget;
class QPushButton;

class TfrmSelectGetOperator : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmSelectGetOperator();
    QListWidget* lbOperator;
    QPushButton *btnOk, *btnCancel;
    QStringList OperatorIDs;
    // Lists every operator but the current one; false when there is none.
    bool Load();
};

// True with the chosen operator id; false with an empty id on Cancel or when there is no other.
bool SelectTargetOperator(QString& OperatorID);
