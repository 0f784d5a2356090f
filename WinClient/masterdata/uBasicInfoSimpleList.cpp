/*
 * Builds the list window for the small kinds and opens it on a root class; a kind outside the
 * simple set gets nullptr before any window is made.
 */
#include "uBasicInfoSimpleList.h"
#include "uBasicInfoRules.h"
#include "uEntryProcs.h"
#include <QPointer>
#include <QTreeWidget>

TfrmBasicInfoSimpleList::TfrmBasicInfoSimpleList(QWidget* Parent) : TfrmBasicInfo(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoSimpleList"));
    FormTitle = QStringLiteral("简单基本信息");
    setWindowTitle(FormTitle);
    UpAfterDelete = true;
}

TfrmBasicInfoSimpleList* ShowSimpleBasicInfoList(int Module, QChar Kind, const QString& RootID)
{
    if (!basicinfo::IsSimpleListKind(Kind))
        return nullptr;
    auto* f = new TfrmBasicInfoSimpleList();
    if (ShowMdiChildProc)
        ShowMdiChildProc(f);
    // The guarded pointer turns null if the window is destroyed during Open, so nothing below
    // touches a deleted form.
    QPointer<TfrmBasicInfoSimpleList> alive(f);
    f->Open(Module, Kind, RootID, 0);
    if (!alive)
        return nullptr;
    // One level at a time: the list walks the classes itself and shows no class tree.
    f->TreeView->setVisible(false);
    if (!ShowMdiChildProc)
        f->show();
    return f;
}
