#pragma once
// The caller-ID blacklist: the list of the company's entries and the entry dialog. Entries are
// clients (正式客户) or CRM contacts (分类客户) whose calls are picked up and hung up at once.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"

class QRadioButton;
class QPlainTextEdit;
class QPushButton;
class TPickEdit;

class TfrmEditBlacklist : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmEditBlacklist(QChar Mode, int IndexID, const QString& Remark, const QString& ClientName, const QString& ClientID,
                      int ClientType, QWidget* Parent = nullptr);

    QRadioButton* rbClient;
    QRadioButton* rbContact;
    TPickEdit* edtClientName;
    QPlainTextEdit* RemarkMemo;
    QPushButton* SaveBt;
    QPushButton* CancelBt;

    // Saves; closes with result 1 only when the server stored the entry.
    void SaveBtClick();
    void PickClient();
    QString ClientID() const { return m_clientId; }
    int ClientType() const { return m_clientType; }

private:
    QChar m_mode;
    int m_indexId;
    QString m_clientId;
    int m_clientType;
};

// The entry dialog modally; 1 when closed with 保存, 2 otherwise.
int ShowEditBlacklist(int RightModule, QChar Mode, int IndexID, const QString& Remark, const QString& ClientName,
                      const QString& ClientID, int ClientType);

class TfrmQueryBlackList : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { cTypeName = 1, cClientName, cRemark, cCount };
    TfrmQueryBlackList();
    bool LoadData() override;

    void AddEntry();
    void EditEntry();
    void DeleteEntry();
    // The hidden IndexID, ClientType and ClientID of a row; IndexID 0 for an empty row.
    int RowIndexID(int Row) const;
    QString Company() const;
};

void ShowQueryBlackList(int RightModule);
