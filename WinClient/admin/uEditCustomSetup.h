#pragma once
// "用户个性化设置": the program name in the window title and the start-up picture; "用户导航图设置":
// this client's navigation sections and groups and the text shown for a function that cannot be
// used.
#include "uBaseForm.h"
#include <QImage>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmEditCustomSoftTitle : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditCustomSoftTitle(QWidget* Parent = nullptr);
    void LoadSettings();
    void SaveSettings();
    // A chosen picture file shown (and kept for saving in its own format).
    bool LoadPicture(const QString& File);
    static QString PictureFile();   // the program file's name with ".jpg"

    QLineEdit* edtShortName;
    QCheckBox* cbxUseCustomPic;
    QLabel* ImageLogin;
    QPushButton *bbYes, *BitBtn2;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QByteArray m_picture;   // the chosen file's bytes; empty: nothing to write
};

void ShowCustomSoftTitle();

class TfrmEditCustomNavigate : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditCustomNavigate(QWidget* Parent = nullptr);
    void LoadSettings();
    void SaveSettings();
    void SetSectionBoxes(QCheckBox* Top);
    void Defaults();
    QString GetTopFlags() const;
    QString GetSectionFlags(int Section) const;
    QCheckBox* Box(const QString& Name) const;

    QList<QCheckBox*> Boxes;   // the 24 boxes; property "Tag" is the section
    QPlainTextEdit* memVarMsg;
    QPushButton *bbYes, *BitBtn2, *bbDefault;
};

void ShowCustomNavigate();
