#pragma once
// `TfrmFilterQueryDefine` ("查询条件定义"): the partner and area a partner balance list is narrowed
// to, each chosen in the master-data picker (a typed text chooses nothing). `ShowFilterQueryDefine`
// shows a fresh one modally; only "确定" hands the ids back.
#include "uBaseForm.h"

class QLineEdit;
class QPushButton;

class TfrmFilterQueryDefine : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmFilterQueryDefine(QWidget* Parent = nullptr);
    QLineEdit *LcbPickEdit1, *LcbPickEdit2;
    QPushButton *btnOK, *btnCancel;
    QString ClientID, AreaID;
    // The pickers of the two edits (kind 'B' partners, 'Z' areas).
    void PickClient();
    void PickArea();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

bool ShowFilterQueryDefine(QString& ClientID, QString& AreaID);
