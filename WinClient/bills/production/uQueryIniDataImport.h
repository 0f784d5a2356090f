#pragma once
// `TfrmQueryIniDataImport` ("期初数据录入框"): the account subjects of one kind (cash and bank, fixed
// assets, every balance subject) with their opening amounts; while the books are being opened a
// leaf's amount is typed through the amount box, and "开账检查" makes the opening capital balance
// before the books are opened. Once they are, it only shows the figures.
#include "uBaseQueryForm.h"
#include <QList>

class TfrmQueryIniDataImport : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryIniDataImport(int RightModule, QChar Kind);

    enum { cNo = 0, cCode, cName, cAmount, cColumns };
    struct TSubject
    {
        QString SelfID, CodeName, LongName;
        int NodeIndex = 0, NodeSum = 0;
        double SumTo00 = 0;
    };

    QChar Kind;
    QChar EditMode = QLatin1Char('W'); // 'W' while the books are being opened, else 'R'
    QList<TSubject> Subjects;

    // The set-up after creation: edit mode, caption, columns, the first load.
    void Setup();
    void AddIndustryColumns() override;
    void ResetGrid() override;
    bool LoadData() override { return LoadSubjects(); }
    bool FillGrid() override
    {
        FillSubjects();
        return true;
    }
    bool LoadSubjects();
    void FillSubjects();
    // The edit of the current row (修改期初, double-click, Enter).
    void tbEditClick();
    bool SaveOpeningAccountRow(double& Amount);
    void tbCheckClick();
    void tbGraphClick();
    // The current row's subject; null for an empty row.
    const TSubject* CurrentSubject() const;
    QString FormCompany() const;

private:
    bool ownCompany();
};

// Opens the form as a child window (Module 407; Kind 'C', 'G' or 'Z').
void ShowIniDataImport(int RightModule, QChar Kind, int Reserved);
