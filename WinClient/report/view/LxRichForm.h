#pragma once
// The rich text editor ("Rich文本编辑"): toolbar, paragraph ruler and edit area over a copy of a
// formatted text; the page header and footer editor ("页眉页脚定义") adds placeholders and the
// header's and footer's flags. Both run modally through the modal seam and change nothing
// before OK.
#include <QDialog>
#include <QTextCharFormat>

class TLxPgHeadFoot;
class TLxRichDoc;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QTabBar;
class QTextDocument;
class QTextEdit;
class QToolButton;
class QHBoxLayout;
class TLxRuler;

class TLxRichForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLxRichForm(QWidget* parent = nullptr);

    // Edits a copy of `doc`; on OK the text goes back into it. True on OK.
    bool Execute(TLxRichDoc& doc);

    // The selection's format when something is selected, else the format of what is typed next.
    void MergeFormat(const QTextCharFormat& f);
    void FillControls();
    // Paragraph indents in points: first line (from the edge), left (from the first line),
    // right.
    void SetIndents(double first, double left, double right);
    void Indents(double& first, double& left, double& right) const;
    bool OpenFile(const QString& fileName);
    bool SaveFile(const QString& fileName) const;   // rich text whatever the name says

    QToolButton *OpenButton, *SaveButton, *UndoButton, *BoldButton, *ItalicButton, *UnderlineButton, *LeftAlign,
        *CenterAlign, *RightAlign, *BulletsButton, *SpeedButton1, *CancBtn, *OkBtn, *ExprBtn;
    QFontComboBox* FontName;
    QComboBox* FontSize;
    TLxRuler* Ruler;
    QTextEdit* RichEdit1;

protected:
    QHBoxLayout* m_bar;
    bool runModal(const QString& kind);

private:
    bool m_updating = false;
};

class TLxpgHeadEdForm : public TLxRichForm
{
    Q_OBJECT
public:
    explicit TLxpgHeadEdForm(QWidget* parent = nullptr);
    ~TLxpgHeadEdForm() override;
    // True on OK, after the texts and flags were written back; a cancel changes nothing.
    bool Execute(TLxPgHeadFoot& header, TLxPgHeadFoot& footer);
    void ShowPage(int index);   // 0 header, 1 footer

    QToolButton *PageNoBtn, *PageCntBtn, *DateBtn;
    QTabBar* PageControl1;
    QCheckBox *CBH1, *CBH2, *CBH3, *CBF1, *CBF2, *CBF3;

private:
    QTextDocument* m_copies[2] = {nullptr, nullptr};
    int m_shown = 0;
    QWidget* m_flags[2] = {nullptr, nullptr};
};

// The installer's entries: edit a rich text, edit a header and footer.
bool LxEditRichText(TLxRichDoc& doc, QWidget* parent = nullptr);
bool LxEditHeadFoot(TLxPgHeadFoot& header, TLxPgHeadFoot& footer, QWidget* parent = nullptr);
