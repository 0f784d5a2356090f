#pragma once
// `TfrmBasicInfoSimpleList` ("简单基本信息"): the list of the small kinds (departments, collect
// and pay types, areas, service areas, summaries, colours, sizes, colour and size groups, branch
// companies, units, workshops), one level at a time, with add, change, delete, classify, disable,
// merge and order. The master-data list's window serves it with the kind's columns and commands
// (uBasicInfoRules); its records open in the editors of their kinds.
#include "uBasicInfoList.h"

class TfrmBasicInfoSimpleList : public TfrmBasicInfo
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoSimpleList(QWidget* Parent = nullptr);
};

// Opens the list of a small kind as an MDI child; nullptr for any other kind.
TfrmBasicInfoSimpleList* ShowSimpleBasicInfoList(int Module, QChar Kind, const QString& RootID);
