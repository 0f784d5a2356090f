#pragma once
// `TfrmQueryWareProdureTemplateList`: the list of a company's production templates ("生产模板列表"),
// one row per template with its product ware; adding and changing open the template editor,
// deleting asks and removes the template with its rows.
#include "uBaseQueryForm.h"

class TfrmQueryWareProdureTemplateList : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { ColCode = 1, ColName, ColStandard, ColUnit, ColType, ColArea, ColTemplate, ColCount };
    static constexpr int LinkTemplateID = 19;

    TfrmQueryWareProdureTemplateList();
    void AddIndustryColumns() override;
    bool LoadData() override;

    // Mode 'A' a new template, 'W' the current row's; refused for another company's list.
    void OpenTemplate(QChar Mode);
    void DeleteTemplate();
    // The editor's saved-notification: the list reloads.
    void TemplateSaved(QObject* Form, int BillType, int Choice, int BillID);
    QString CurrentTemplateID() const;
    QString ListCompany() const;

private:
    bool mayTouchCompany();
};

void ShowProdTemplateList(int RightModule, const QString& WareID);
