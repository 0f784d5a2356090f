#pragma once
// The program's one message box: the caller names the buttons and the icon by keyword and
// gets back the keyword of the button that closed the box ("myok", "myignore", "mycancel").
// The box sizes itself to its text (up to four lines) and centres its buttons.
#include "uBaseForm.h"
#include <QLabel>
#include <QPushButton>

// Which buttons a keyword shows, with their captions.
struct TMsgButtonSet
{
    int n = 3;             // number of buttons (the layout uses it)
    bool known = false;    // false: the three design buttons at their design places
    bool ok = true, cancel = true, ignore = true;
    QString okCaption = QStringLiteral("确定");
    QString cancelCaption = QStringLiteral("取消");
    QString ignoreCaption = QStringLiteral("忽略");
    bool noIsIgnore = false;   // "myyesnocancel": 否 is the Ignore button, in the middle
};
TMsgButtonSet MessageButtonSet(const QString& Buttons);

enum TMsgIcon { miInfo = 1, miStop = 2, miQuestion = 3, miWarning = 4 };
// The icon from the text's ASCII '?' and '!', overridden by the keyword.
TMsgIcon MessageIcon(const QString& Text, const QString& Icon);
// The lines of the text: at most four, each up to and including its carriage return; the
// last one runs to the end of the text.
QStringList MessageLines(const QString& Text);
// 0 none, 1 OK, 2 Cancel, 3 Ignore: the button that has the focus when the box opens.
int MessageDefaultButton(const QString& Options);

// The geometry of a box, computed from the texts and the label font's metrics.
struct TMsgLayout
{
    QStringList lines;
    TMsgIcon icon = miInfo;
    TMsgButtonSet set;
    int defaultButton = 0;
    bool center = false;
    int formWidth = 357, formHeight = 146;
    int labelWidth = 0, labelLeft = 0;
    QList<int> labelTops;
    int buttonTop = 106;
    int okLeft = 51, cancelLeft = 139, ignoreLeft = 227;
};
constexpr int MsgButtonWidth = 80;
constexpr int MsgButtonHeight = 22;
// MaxCharWidth: the widest character of the label font; TextHeight its line height.
// MeasuredWidth (optional) gives the real width of a line, so that no line is clipped.
TMsgLayout ComputeMessageLayout(const QString& Text, const QString& Buttons, const QString& Options,
                                const QString& Icon, int MaxCharWidth, int TextHeight,
                                const std::function<int(const QString&)>& MeasuredWidth = {});

class TfrmMessageForm : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmMessageForm(QWidget* Parent = nullptr);
    // Lays the box out for one message.
    void Setup(const QString& Title, const QString& Text, const QString& Buttons, const QString& Options,
               const QString& Icon);
    // "myok", "myignore" or "mycancel"; empty until the box closed.
    QString Result() const { return m_result; }
    const TMsgLayout& Layout() const { return m_layout; }

    QLabel *Image1, *Image2, *Image3, *Image4;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QPushButton *CancelBtn, *IgnoreBtn, *OkBtn;
    int DefaultButton = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void finish(const QString& r);
    QString m_result;
    TMsgLayout m_layout;
};

// Shows the real box modally (no seam): what the installed ShowMsg runs.
QString ShowMessageForm(const QString& Title, const QString& Text, const QString& Buttons, const QString& Options,
                        const QString& Icon);

// Installs the form services into the lower layers' procedure variables: the message box,
// the help window. The program calls it once at start-up; tests call it too.
void InstallFormServices();
