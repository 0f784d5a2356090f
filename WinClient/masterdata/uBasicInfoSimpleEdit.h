#pragma once
// `TfrmBasicInfoSimpleEdit`: the editor of the small kinds (units '3', workshops '4', departments
// 'D', colours 'L', service areas 'R', sizes 'S', collect and pay types 'T', summaries 'U', areas
// 'Z'): full name, code, memo, pinyin code, and a service charge or the negative-stock flag; and
// `OpenSimpleBasicInfoEditor`, which loads the record of such a kind and opens its editor. The
// rules without widgets are in namespace simpleedit.
#include "uBaseEditForm.h"
#include "uBasicInfoList.h"
#include <functional>

class QBoxLayout;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TClientDataSet;

namespace simpleedit {
// The kinds this editor serves.
bool IsSimpleKind(QChar Kind);
// Window caption, code label and name label of a kind.
struct TKindTexts
{
    QString Window, Code, Name;
};
TKindTexts TextsOf(QChar Kind);
// The id sent with the save: the parent for 'A', "00000" for 'F', the record itself otherwise.
QString SaveTarget(QChar Mode, const QString& SelfID, const QString& ParentID);
// The message of a refused save (-2 "此记录还有库存数量！"); empty for codes that show none.
QString SaveResultText(int Code);
} // namespace simpleedit

class TfrmBasicInfoSimpleEdit : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoSimpleEdit(QWidget* Parent = nullptr);

    // Captions and the kind's extra control.
    virtual void SetupKind(QChar AKind);
    // Fills the dialog for the mode from the loaded record; false when it may not open.
    bool Prepare(bool Loaded, int CopyFlag, QChar AMode, TClientDataSet* Record, int AIndexID);
    // Checks and stores; true when the server stored the record.
    virtual bool SaveRecord();

    QChar Kind, Mode;
    int SaveMode = 0, IndexID = 0;
    QString ID, NewID;
    bool Saved = false;

    QLineEdit *EditName, *EditCode, *EditMemo, *EditBopomofo, *edtSvrCharge;
    QLabel *Label_Code, *Label_Name, *Label_Memo, *Bopomofo_Label;
    QCheckBox* CheckBox;
    QWidget* pnlServiceCharge;
    QPushButton *Ok_Button, *Cancel_Button;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Opens the editor of a small kind on a record the caller loaded (Loaded false: it could not be).
bool OpenSimpleRecordEditor(QChar Kind, bool Loaded, int CopyFlag, QChar Mode, TClientDataSet* Record, int IndexID, QString& NewID);
// Loads the record (OpenRecordPicture) and opens the editor of its kind; false for a kind
// without one.
bool OpenSimpleBasicInfoEditor(const QString& ID, int CopyFlag, QChar Kind, QChar Mode, int IndexID, QString& NewID);
// The dispatcher's entry for these kinds.
bool EditSimpleBasicInfo(TBasicEditorCall& Call);

// A record editor's save answer: true when the call went through and the server stored the record;
// otherwise the refusal's text (TextOf the result, -1 for a call that failed) is shown, if any.
bool SaveWasStored(bool Called, int Result, const std::function<QString(int)>& TextOf);

// The row of a record editor's OK and cancel buttons at the bottom right of `Root`; cancel
// closes the dialog unsaved.
void AddEditorButtons(QDialog* Form, QBoxLayout* Root, const QString& OkText, QPushButton*& Ok, QPushButton*& Cancel);
// A number field of a record editor: it takes only what a number is typed with; Kind is a
// rounding kind (its decimals once left), 0 a whole number.
class TExEdit* NewNumberEdit(QWidget* Parent, const QString& Name, int Kind, const QString& Text = QString(), int MaxLength = 0);
// A "..." button at the end of a picker edit.
class QAction* AddPickerButton(class QLineEdit* Edit);
// Escape in a record editor: the view mode closes; otherwise the question whether to save, Yes
// saving through `Ok` (which closes on success), any other answer closing unsaved.
void EscapeInEditor(QDialog* Form, QChar Mode, QPushButton* Ok);
