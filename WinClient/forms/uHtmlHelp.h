#pragma once
// Help topics and the shared progress window.
//
// Help pages are HTML files: a topic "Prog.chm::/page.htm" opens the page "page.htm" of the
// help folder (the program folder's "Help", or a folder named after the help file) through
// the shell "open" seam. A topic without a page opens the folder's "index.htm".
#include <QDialog>
#include <QString>
#include <stdexcept>

class QLabel;
class QProgressBar;
class QFrame;

struct EHelpError : std::runtime_error
{
    explicit EHelpError(const QString& t) : std::runtime_error(t.toStdString()), Text(t) {}
    QString Text;
};

// The HTML file a topic names, searched in the help folders; empty when there is none.
QString HelpPageFile(const QString& Topic);
// Opens the topic's page; raises EHelpError when the page is missing or cannot be opened.
// Answers 1 (there is no separate help window handle).
int ShowHtmlHelp(const QString& Topic);
// ShowHtmlHelp with its failure shown as a message (what the program's help entry uses).
void ShowHelpTarget(const QString& Topic);

// ---- progress window ----------------------------------------------------------------
class TProgressForm : public QDialog
{
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* Parent = nullptr);
    QFrame* Panel1;
    QLabel* lblTitle;
    QProgressBar* ProgressBar;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

extern TProgressForm* ProgressWindow;
void ShowProgress(const QString& Title, int Max);
void StepProgress(int Delta, int Limit);
void HideProgress();
