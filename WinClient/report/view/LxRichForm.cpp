/*
 * Edits formatted text in a modal dialog that works on clones and turns the result back into RTF
 * once it is accepted. FillControls copies the format at the cursor into the buttons, combo boxes
 * and ruler, while their handlers push changes the other way, through MergeFormat or straight
 * through a text cursor. m_updating is set while FillControls runs, so that filling a control does
 * not count as an edit. Indents and SetIndents convert paragraph margins for the ruler. The header
 * and footer form swaps RichEdit1 between two documents, so its Execute fills m_copies before
 * ShowPage can show one.
 */
#include "LxRichForm.h"
#include "LxModal.h"
#include "LxReport.h"
#include "LxRichDoc.h"
#include "uSeams.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

// The paragraph ruler: ticks and three markers (first line, left, right) that can be dragged.
class TLxRuler : public QWidget
{
public:
    explicit TLxRuler(TLxRichForm* form) : QWidget(form), m_form(form) { setFixedHeight(24); }
    int Pos[3] = {2, 2, 100};   // FirstInd, LeftInd, RightInd (left of each marker)
    // Pixels per point at 96 dpi: 30 points become 40 pixels. FillControls multiplies by it to
    // place the markers and Release divides by it to read them back.
    static constexpr double kPx = 4.0 / 3.0;

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.setPen(Qt::gray);
        for (int x = 6; x < width(); x += 8)
            p.drawLine(x, height() - 8, x, height() - 4);
        p.setPen(Qt::black);
        p.setBrush(Qt::lightGray);
        const int h = height();
        // x is the left edge of a marker 10 pixels wide, so the tip lies at x + 5. The mouse code
        // uses the same 5 when it compares a click with Pos or stores a new one.
        const auto marker = [&](int x, bool down) {
            const int c = x + 5;
            QPolygon t;
            if (down)
                t << QPoint(c - 5, 0) << QPoint(c + 5, 0) << QPoint(c, 7);
            else
                t << QPoint(c - 5, h - 1) << QPoint(c + 5, h - 1) << QPoint(c, h - 8);
            p.drawPolygon(t);
        };
        marker(Pos[0], true);
        marker(Pos[1], false);
        marker(Pos[2], false);
    }
    // The right marker is measured from the right edge of the ruler, so a new width needs a new
    // Pos[2].
    void resizeEvent(QResizeEvent*) override { m_form->FillControls(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        const int x = int(e->position().x());
        m_drag = -1;
        // The first line marker hangs from the top edge and the other two stand on the bottom one,
        // so the half that was clicked tells markers at the same x apart. Where left and right
        // overlap, the later index wins and the right marker is taken.
        for (int i = 0; i < 3; ++i)
            if (std::abs(x - (Pos[i] + 5)) <= 6 && (i != 0 || e->position().y() < height() / 2.0)
                && (i == 0 || e->position().y() >= height() / 2.0))
                m_drag = i;
        // Nothing matched in its own half, so a marker within 6 pixels is accepted whatever the
        // height of the click.
        if (m_drag < 0)
            for (int i = 0; i < 3; ++i)
                if (std::abs(x - (Pos[i] + 5)) <= 6)
                    m_drag = i;
        if (m_drag >= 0) {
            // The marker centres on the mouse at once, so even a click without movement ends in
            // Release with a position to apply.
            Pos[m_drag] = x - 5;
            update();
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_drag < 0)
            return;
        Pos[m_drag] = int(e->position().x()) - 5;
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (m_drag < 0)
            return;
        Release(m_drag);
        m_drag = -1;
    }
    // The indents from the markers as they stand after a drag of marker `which`.
    void Release(int which)
    {
        double first = 0, left = 0, right = 0;
        // Starts from the paragraph's present indents, since a drag changes one marker and the
        // other values have to be handed back to SetIndents as they were.
        m_form->Indents(first, left, right);
        const int offset = 5;
        if (which == 0) {
            const double oldAbsLeft = first + left;
            // Undoes the placing in FillControls: 30 points stand at int(40) + 2 = 42, and (42 + 5
            // - 6) / kPx = 30.75 is cut to 30. A marker dragged past the left end gives 0.
            first = std::max(0, int((Pos[0] + offset - 6) / kPx));
            left = oldAbsLeft - first;   // the left indent stays where its marker shows it
        } else if (which == 1) {
            // left counts from the first line, not from the edge, hence the subtraction. It turns
            // negative when the marker stands left of the first line marker.
            left = int((Pos[1] + offset - 6) / kPx) - first;
        } else {
            // With a width of 640 and 30 points, FillControls sets Pos[2] to 640 - 48 - 6 = 586.
            // Back again, 640 + 5 - 586 - 2 = 57 pixels are 42.75 points, cut to 42, and less 12
            // that is 30.
            right = std::max(0, int((width() + offset - Pos[2] - 2) / kPx) - 12);
        }
        m_form->SetIndents(first, left, right);
        // Puts the markers where the stored values belong, so one dragged out of range jumps back:
        // a first line marker left at -20 returns to 2.
        m_form->FillControls();
    }

private:
    TLxRichForm* m_form;
    int m_drag = -1;
};

namespace {
QToolButton* tool(QWidget* parent, QHBoxLayout* bar, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint.isEmpty() ? text : hint);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}
}

TLxRichForm::TLxRichForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Rich文本编辑"));
    resize(640, 420);
    auto* speedBar = new QWidget(this);
    m_bar = new QHBoxLayout(speedBar);
    m_bar->setContentsMargins(2, 2, 2, 2);
    m_bar->setSpacing(1);
    OpenButton = tool(speedBar, m_bar, "OpenButton", QStringLiteral("打开"), QStringLiteral("打开文件"));
    SaveButton = tool(speedBar, m_bar, "SaveButton", QStringLiteral("保存"), QStringLiteral("保存为文件"));
    UndoButton = tool(speedBar, m_bar, "UndoButton", QStringLiteral("撤消"), QString());
    FontName = new QFontComboBox(speedBar);
    FontName->setMaximumWidth(140);
    m_bar->addWidget(FontName);
    FontSize = new QComboBox(speedBar);
    FontSize->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        FontSize->addItem(QString::number(s));
    FontSize->setCurrentText(QStringLiteral("9"));
    m_bar->addWidget(FontSize);
    BoldButton = tool(speedBar, m_bar, "BoldButton", QStringLiteral("B"), QStringLiteral("加粗"));
    ItalicButton = tool(speedBar, m_bar, "ItalicButton", QStringLiteral("I"), QStringLiteral("斜体"));
    UnderlineButton = tool(speedBar, m_bar, "UnderlineButton", QStringLiteral("U"), QStringLiteral("下划线"));
    for (QToolButton* b : {BoldButton, ItalicButton, UnderlineButton})
        b->setCheckable(true);
    LeftAlign = tool(speedBar, m_bar, "LeftAlign", QStringLiteral("左"), QStringLiteral("左对齐"));
    CenterAlign = tool(speedBar, m_bar, "CenterAlign", QStringLiteral("中"), QStringLiteral("居中"));
    RightAlign = tool(speedBar, m_bar, "RightAlign", QStringLiteral("右"), QStringLiteral("右对齐"));
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign})
        b->setCheckable(true);
    BulletsButton = tool(speedBar, m_bar, "BulletsButton", QStringLiteral("•"), QStringLiteral("项目符号"));
    BulletsButton->setCheckable(true);
    SpeedButton1 = tool(speedBar, m_bar, "SpeedButton1", QStringLiteral("字体"), QStringLiteral("字体"));
    ExprBtn = tool(speedBar, m_bar, "ExprBtn", QStringLiteral("表达式"), QStringLiteral("插入表达式"));
    // Hidden, but it keeps its place in m_bar: TLxpgHeadEdForm looks up its index to know where
    // the placeholder buttons go.
    ExprBtn->hide();
    m_bar->addStretch(1);
    CancBtn = tool(speedBar, m_bar, "CancBtn", QStringLiteral("取消"), QString());
    OkBtn = tool(speedBar, m_bar, "OkBtn", QStringLiteral("确定"), QString());

    Ruler = new TLxRuler(this);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setTabChangesFocus(false);
    RichEdit1->document()->setDocumentMargin(6);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(speedBar);
    v->addWidget(Ruler);
    v->addWidget(RichEdit1, 1);

    connect(OkBtn, &QToolButton::clicked, this, &QDialog::accept);
    connect(CancBtn, &QToolButton::clicked, this, &QDialog::reject);
    connect(UndoButton, &QToolButton::clicked, RichEdit1, &QTextEdit::undo);
    connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, &TLxRichForm::FillControls);
    // Shared by the three style buttons. Each click sends weight, italic and underline together,
    // so a selection takes the state of all three buttons and not just that of the clicked one.
    const auto style = [this] {
        if (m_updating)
            return;
        QTextCharFormat f;
        // Normal is set explicitly because a merge changes only the properties present in the
        // format; with the weight left out, bold could not be switched off.
        f.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ItalicButton->isChecked());
        f.setFontUnderline(UnderlineButton->isChecked());
        MergeFormat(f);
    };
    for (QToolButton* b : {BoldButton, ItalicButton, UnderlineButton})
        connect(b, &QToolButton::clicked, this, style);
    const auto align = [this](Qt::Alignment a) {
        if (m_updating)
            return;
        RichEdit1->setAlignment(a);
        // The alignment buttons are checkable but not grouped. A click on the one already checked
        // would uncheck it, so their states are read back from the paragraph.
        FillControls();
    };
    connect(LeftAlign, &QToolButton::clicked, this, [align] { align(Qt::AlignLeft); });
    connect(CenterAlign, &QToolButton::clicked, this, [align] { align(Qt::AlignHCenter); });
    connect(RightAlign, &QToolButton::clicked, this, [align] { align(Qt::AlignRight); });
    connect(BulletsButton, &QToolButton::clicked, this, [this] {
        if (m_updating)
            return;
        QTextCursor c = RichEdit1->textCursor();
        // The click has already toggled the button, so checked means that a list is wanted now.
        if (BulletsButton->isChecked()) {
            c.createList(QTextListFormat::ListDisc);
        } else if (QTextList* l = c.currentList()) {
            l->remove(c.block());
            QTextBlockFormat bf = c.blockFormat();
            // QTextList::remove passes the indent of the list on to the paragraph. Without this
            // reset the text would stay shifted after its bullet is gone.
            bf.setIndent(0);
            c.setBlockFormat(bf);
        }
    });
    connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        // setCurrentFont in FillControls emits this signal too. Without the check, moving the
        // cursor would write the font back into the text and pull the focus into the edit area.
        if (m_updating)
            return;
        QTextCharFormat fmt;
        fmt.setFontFamilies({f.family()});
        MergeFormat(fmt);
        RichEdit1->setFocus();
    });
    connect(FontSize, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        bool ok = false;
        const int size = t.toInt(&ok);
        if (m_updating || !ok || size <= 0)
            return;   // not a whole number: nothing changes
        QTextCharFormat fmt;
        fmt.setFontPointSize(size);
        MergeFormat(fmt);
        RichEdit1->setFocus();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        seam::ModalRequest req{QStringLiteral("FontDialog"), QStringLiteral("字体"), QString(), QString(), QString(),
                               {{QStringLiteral("font"), RichEdit1->currentFont()}}};
        const QVariant a = seam::askModal(req, [&]() -> QVariant {
            bool ok = false;
            const QFont f = QFontDialog::getFont(&ok, RichEdit1->currentFont(), this);
            // An invalid variant stands for a cancelled dialog, and the check below then leaves
            // the format alone.
            return ok ? QVariant(f) : QVariant();
        });
        if (a.canConvert<QFont>() && a.isValid()) {
            QTextCharFormat fmt;
            fmt.setFont(a.value<QFont>());
            MergeFormat(fmt);
        }
        RichEdit1->setFocus();
    });
    connect(OpenButton, &QToolButton::clicked, this, [this] {
        const QString filter = QStringLiteral("rtf文件 (*.rtf)");
        seam::ModalRequest req{QStringLiteral("OpenFile"), QStringLiteral("打开"), QString(), QString(), QString(),
                               {{QStringLiteral("filter"), filter}}};
        const QString file = seam::askModal(req, [&] {
                                 return QVariant(QFileDialog::getOpenFileName(this, req.title, QString(), filter));
                             }).toString();
        if (!file.isEmpty())
            OpenFile(file);
    });
    connect(SaveButton, &QToolButton::clicked, this, [this] {
        const QString filter = QStringLiteral("rtf文件 (*.rtf);;文本文件 (*.txt)");
        seam::ModalRequest req{QStringLiteral("SaveFile"), QStringLiteral("保存为文件"), QString(), QString(), QString(),
                               {{QStringLiteral("filter"), filter}}};
        const QString file = seam::askModal(req, [&] {
                                 return QVariant(QFileDialog::getSaveFileName(this, req.title, QString(), filter));
                             }).toString();
        if (!file.isEmpty() && !SaveFile(file) && LxShowWarningProc)
            LxShowWarningProc(QStringLiteral("警告"), QStringLiteral("保存文件失败!"));
    });
    FillControls();
}

void TLxRichForm::MergeFormat(const QTextCharFormat& f)
{
    QTextCursor c = RichEdit1->textCursor();
    if (c.hasSelection())
        c.mergeCharFormat(f);
    // This also sets the format for text typed next when nothing is selected. Being a merge, it
    // keeps what f does not mention: a format holding only a size leaves bold text bold.
    RichEdit1->mergeCurrentCharFormat(f);
}

void TLxRichForm::FillControls()
{
    // Both combo boxes emit change signals when they are set from code. Their handlers return
    // while this flag is up, so it has to cover every set call below.
    m_updating = true;
    double first = 0, left = 0, right = 0;
    Indents(first, left, right);
    Ruler->Pos[0] = int(first * TLxRuler::kPx) + 2;
    Ruler->Pos[1] = int((left + first) * TLxRuler::kPx) + 2;
    Ruler->Pos[2] = Ruler->width() - int((right + 6) * TLxRuler::kPx) - 6;
    Ruler->update();
    const QTextCharFormat f = RichEdit1->currentCharFormat();
    // Weights above Bold show as bold too, while a DemiBold text leaves the button unchecked.
    BoldButton->setChecked(f.fontWeight() >= QFont::Bold);
    ItalicButton->setChecked(f.fontItalic());
    UnderlineButton->setChecked(f.fontUnderline());
    BulletsButton->setChecked(RichEdit1->textCursor().currentList() != nullptr);
    const QFont font = RichEdit1->currentFont();
    // pointSize() is -1 for a font sized in pixels; the box then keeps its last number.
    if (font.pointSize() > 0)
        FontSize->setCurrentText(QString::number(font.pointSize()));
    FontName->setCurrentFont(font);
    const Qt::Alignment a = RichEdit1->alignment();
    // Left stands for everything that is neither centred nor right, so a justified paragraph shows
    // as left aligned.
    LeftAlign->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    CenterAlign->setChecked(a & Qt::AlignHCenter);
    RightAlign->setChecked(a & Qt::AlignRight);
    m_updating = false;
}

// The block format keeps pixels; the ruler and the indents work in points.
void TLxRichForm::Indents(double& first, double& left, double& right) const
{
    const QTextBlockFormat bf = RichEdit1->textCursor().blockFormat();
    const double absLeft = bf.leftMargin() / TLxRuler::kPx;
    // Qt counts the text indent from the left margin, here it becomes a distance from the edge. A
    // margin of 40 pixels with a text indent of -20 gives absLeft 30, first 15 and left 15.
    first = absLeft + bf.textIndent() / TLxRuler::kPx;
    left = absLeft - first;
    right = bf.rightMargin() / TLxRuler::kPx;
}

void TLxRichForm::SetIndents(double first, double left, double right)
{
    QTextCursor c = RichEdit1->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    // The margin cannot become negative. If left would pull it past the edge, it stays at 0 and
    // the text indent alone carries the first line.
    const double absLeft = std::max(0.0, first + left);
    bf.setLeftMargin(absLeft * TLxRuler::kPx);
    bf.setTextIndent((first - absLeft) * TLxRuler::kPx);
    bf.setRightMargin(right * TLxRuler::kPx);
    c.setBlockFormat(bf);
    RichEdit1->setTextCursor(c);
}

bool TLxRichForm::OpenFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (LxShowWarningProc)
            LxShowWarningProc(QStringLiteral("警告"), QStringLiteral("打开文件失败!"));
        return false;
    }
    try {
        // The file is parsed into a temporary document, so an exception from LxRtfToDocument
        // leaves the text in the editor as it was.
        QTextDocument doc;
        LxRtfToDocument(f.readAll(), doc);
        // doc ends with this block, so the editor gets a clone, with RichEdit1 as the parent that
        // frees it.
        RichEdit1->setDocument(doc.clone(RichEdit1));
    } catch (const std::exception& e) {
        if (LxShowWarningProc)
            LxShowWarningProc(QStringLiteral("警告"), QString::fromUtf8(e.what()));
        return false;
    }
    RichEdit1->setFocus();
    FillControls();
    return true;
}

bool TLxRichForm::SaveFile(const QString& fileName) const
{
    QFile f(fileName);
    // Converted before the file is opened, because WriteOnly empties an existing file; an
    // exception here leaves the old content in place. The size comparison below turns a partial
    // write into a failure.
    const QByteArray rtf = LxDocumentToRtf(*RichEdit1->document());
    return f.open(QIODevice::WriteOnly) && f.write(rtf) == rtf.size();
}

bool TLxRichForm::runModal(const QString& kind)
{
    return LxRunDialog(this, kind);
}

bool TLxRichForm::Execute(TLxRichDoc& doc)
{
    RichEdit1->setDocument(doc.Document()->clone(RichEdit1));
    FillControls();
    if (!runModal(QStringLiteral("RichText")))
        return false;
    // The text goes back as RTF and not as a document pointer, since the edited clone belongs to
    // RichEdit1 and ends with the form.
    doc.SetRtf(LxDocumentToRtf(*RichEdit1->document()));
    return true;
}

// ---------------------------------------------------------------------------------------------
TLxpgHeadEdForm::TLxpgHeadEdForm(QWidget* parent) : TLxRichForm(parent)
{
    setWindowTitle(QStringLiteral("页眉页脚定义"));
    SaveButton->setToolTip(QStringLiteral("另存为文件"));
    CancBtn->setToolTip(QStringLiteral("放弃"));
    OkBtn->setToolTip(QStringLiteral("确定"));
    // The handlers are connected by now, unlike for the 9 in the base constructor, so a change of
    // the number is merged into the still blank document. Execute later shows a copy, and
    // FillControls reads the size from that.
    FontSize->setCurrentText(QStringLiteral("10"));
    const int at = m_bar->indexOf(ExprBtn);
    PageNoBtn = new QToolButton(this);
    PageCntBtn = new QToolButton(this);
    DateBtn = new QToolButton(this);
    const QString texts[] = {QStringLiteral("插入页码"), QStringLiteral("插入总页数"), QStringLiteral("插入日期")};
    const QString holders[] = {QStringLiteral("&[页码]"), QStringLiteral("&[总页数]"), QStringLiteral("&[日期]")};
    QToolButton* buttons[] = {PageNoBtn, PageCntBtn, DateBtn};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setText(texts[i]);
        buttons[i]->setToolTip(texts[i]);
        buttons[i]->setAutoRaise(true);
        m_bar->insertWidget(at + i, buttons[i]);
        // Copied into the lambda by value, because holders ends with the constructor while the
        // buttons go on working.
        const QString h = holders[i];
        connect(buttons[i], &QToolButton::clicked, this, [this, h] {
            RichEdit1->textCursor().insertText(h);
            RichEdit1->setFocus();
        });
    }
    auto* v = static_cast<QVBoxLayout*>(layout());
    PageControl1 = new QTabBar(this);
    PageControl1->addTab(QStringLiteral("页眉定义"));
    PageControl1->addTab(QStringLiteral("页脚定义"));
    PageControl1->setExpanding(false);
    // The base constructor stacked tool bar, ruler and edit area. The tabs go in at 1 and the two
    // flag rows at 2 and 3, which moves the ruler and the edit area down below them.
    v->insertWidget(1, PageControl1);
    for (int p = 0; p < 2; ++p) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(6, 2, 6, 2);
        QCheckBox* boxes[3] = {new QCheckBox(QStringLiteral("第一页不打印"), w),
                               new QCheckBox(QStringLiteral("最后一页不打印"), w),
                               new QCheckBox(p == 0 ? QStringLiteral("显示下划线") : QStringLiteral("显示上划线"), w)};
        for (QCheckBox* b : boxes)
            h->addWidget(b);
        h->addStretch(1);
        (p == 0 ? CBH1 : CBF1) = boxes[0];
        (p == 0 ? CBH2 : CBF2) = boxes[1];
        (p == 0 ? CBH3 : CBF3) = boxes[2];
        m_flags[p] = w;
        v->insertWidget(2 + p, w);
    }
    m_flags[1]->hide();
    connect(PageControl1, &QTabBar::currentChanged, this, &TLxpgHeadEdForm::ShowPage);
}

// The copies are children of the form.
TLxpgHeadEdForm::~TLxpgHeadEdForm() = default;

void TLxpgHeadEdForm::ShowPage(int index)
{
    // The tabs can change before Execute has made the copies; there is no document to show then.
    if (index < 0 || index > 1 || !m_copies[index])
        return;
    // The edit area works on the copies themselves, so switching keeps what was typed.
    m_shown = index;
    RichEdit1->setDocument(m_copies[index]);
    m_flags[0]->setVisible(index == 0);
    m_flags[1]->setVisible(index == 1);
    // Setting the tab emits currentChanged and enters ShowPage once more with the same index. The
    // comparison ends it there, as the tab matches by then.
    if (PageControl1->currentIndex() != index)
        PageControl1->setCurrentIndex(index);
    FillControls();
}

bool TLxpgHeadEdForm::Execute(TLxPgHeadFoot& header, TLxPgHeadFoot& footer)
{
    // The form is the parent of both copies, not RichEdit1, because each has to survive while the
    // other one is shown.
    m_copies[0] = header.Rich.Document()->clone(this);
    m_copies[1] = footer.Rich.Document()->clone(this);
    CBH1->setChecked(header.NotOnFirstPage);
    CBH2->setChecked(header.NotOnLastPage);
    CBH3->setChecked(header.RuleLine);
    CBF1->setChecked(footer.NotOnFirstPage);
    CBF2->setChecked(footer.NotOnLastPage);
    CBF3->setChecked(footer.RuleLine);
    m_shown = -1;
    ShowPage(0);
    if (!runModal(QStringLiteral("HeadFoot")))
        return false;
    header.NotOnFirstPage = CBH1->isChecked();
    header.NotOnLastPage = CBH2->isChecked();
    header.RuleLine = CBH3->isChecked();
    footer.NotOnFirstPage = CBF1->isChecked();
    footer.NotOnLastPage = CBF2->isChecked();
    footer.RuleLine = CBF3->isChecked();
    // A text goes back only if its copy reports a modification or an undo step. Otherwise the item
    // keeps its present RTF and is spared a conversion, while the flags above are written in
    // either case.
    if (m_copies[0]->isModified() || m_copies[0]->isUndoAvailable())
        header.Rich.SetRtf(LxDocumentToRtf(*m_copies[0]));
    if (m_copies[1]->isModified() || m_copies[1]->isUndoAvailable())
        footer.Rich.SetRtf(LxDocumentToRtf(*m_copies[1]));
    return true;
}

bool LxEditRichText(TLxRichDoc& doc, QWidget* parent)
{
    TLxRichForm f(parent);
    return f.Execute(doc);
}

bool LxEditHeadFoot(TLxPgHeadFoot& header, TLxPgHeadFoot& footer, QWidget* parent)
{
    TLxpgHeadEdForm f(parent);
    return f.Execute(header, footer);
}
