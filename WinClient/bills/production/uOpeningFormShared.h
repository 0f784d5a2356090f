#pragma once
// What the opening lists share: the company a list shows, its current row's linked cells, and the
// refusal to change another company's openings.
#include <QString>

class TfrmBaseQueryForm;

// The company chosen in the list, the operator's when it has none.
QString OpeningFormCompany(const TfrmBaseQueryForm* Form);
// The current row's cell of the linked grid's column, trimmed; empty without a linked grid.
QString OpeningCurrentLink(const TfrmBaseQueryForm* Form, int Col);
// True for the administrator and for the operator's own company; else tells
// "不可以操作其他公司资料，请选择本公司再试！" and returns false.
bool OpeningOwnCompany(const QString& FormCompany);
