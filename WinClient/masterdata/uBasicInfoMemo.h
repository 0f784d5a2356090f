#pragma once
// `TfrmBasicInfoMemo`: memos of the master data. As the memo editor (`EditBasicMemo`) it adds,
// copies, changes or shows one memo; as the memo picker (`SelectMemo`) it lists the memos for a
// client and a ware and hands the chosen one's client, ware and text back to the bill.
#include "uBaseEditForm.h"
#include "uBasicInfoList.h"
#include <QDate>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TStringExGrid;
class TClientDataSet;

// What the picker hands back: client id, client name, ware id, ware name, content.
struct TMemoReturn
{
    QString ClientID, ClientName, WareID, WareName, Content;
};

namespace memo {
// Why the edit page cannot be saved; empty when it can.
QString CheckMemo(const QString& Content, const QString& ClientText, const QString& ClientID, const QString& WareText,
                  const QString& WareID);
QString SaveResultText(int Code);
} // namespace memo

class TfrmBasicInfoMemo : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoMemo(QWidget* Parent = nullptr);

    bool Result = false;
    QChar Mode = QLatin1Char('A');
    int SaveMode = 0, CopyFlag = 0, ListPos = 0;
    QString RecordID, ParentID, ClientID, WareID, NewID;
    QString Filter1, Filter2, Filter3;
    TRefreshRowProc Refresh;

    bool LoadMemo(const QString& ID);
    bool LoadList();
    bool Save();
    void ShowListPage();
    bool OpenChosenRow();
    // Chooses the listed memo with that id as the choose button does; false when it is not listed.
    bool ChooseMemo(const QString& ID);
    // The ids of the listed memos, top to bottom.
    QStringList ListedMemos() const;
    bool RowValue(int Part, int Col, QString& Text) const;
    void ResetEditPage();

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    TStringExGrid* MainGrid;
    QDateEdit* date_MemoDate;
    QLineEdit *Edit_Client, *Edit_Ware;
    QPlainTextEdit* Edit_Content;
    QLabel* Edit_Person;
    QCheckBox *cbx_Private, *cbx_Execute, *cbxShowExec;
    QPushButton *bbYes, *bbCancel;
    TClientDataSet *QueryDataSet, *BasicDataSetOne;

private:
    void pick(QChar Kind);
    void yes();
    QDate loginDate() const;
};

// The memo editor of the master-data list (the kind 'M').
bool EditBasicMemo(TBasicEditorCall& Call);
// The memo picker of the bill forms. It asks through the modal seam ("SelectMemo", the listed ids in
// extra "memos"); a scripted answer is the id of the memo to choose, anything else cancels.
bool SelectMemo(const QString& Filter1, const QString& Filter2, const QString& Filter3, TMemoReturn& Return);
