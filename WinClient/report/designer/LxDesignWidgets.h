#pragma once
// The controls the designer and the report tool's dialogs place on their forms: font name, size
// and style pickers that keep each other in step, the colour tool button, the 56-colour box and
// the popup panel that carries it, the line-style chooser and the ruler with a hairline that
// follows the pointer.
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>

constexpr qint32 kLxColorNone = 0x1FFFFFFF;

// A combo box that completes typed text from its list and then acts as if clicked.
class TLxPickList : public QComboBox
{
    Q_OBJECT
public:
    explicit TLxPickList(QWidget* parent = nullptr);
    // Completes the text from the list (the first entry beginning with it, case-insensitive),
    // selecting the completed tail, then runs the select step.
    void Complete();
    int IndexOfText() const { return findText(currentText(), Qt::MatchFixedString); }
    std::function<void()> OnClick;   // the select step: after a pick or a completion

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    virtual void Click();
};

class TLxFontSizeBox;
class TLxFontOutlineBox;

class TLxFontBox : public TLxPickList
{
    Q_OBJECT
public:
    explicit TLxFontBox(QWidget* parent = nullptr);
    ~TLxFontBox() override;
    const QFont& SelFont() const { return m_font; }
    void SetSelFont(const QFont& f);
    bool TTOnly() const { return m_ttOnly; }
    void SetTTOnly(bool on);
    void SetOutlineBox(TLxFontOutlineBox* box);
    void SetSizeBox(TLxFontSizeBox* box);
    TLxFontOutlineBox* OutlineBox() const { return m_outline; }
    TLxFontSizeBox* SizeBox() const { return m_size; }
    std::function<void()> OnFontChange;
    // The font list: every family, sorted, flagged 0x10000 + face bits for scalable fonts and
    // 15 for bitmap fonts.
    static const QList<QPair<QString, int>>& FontList();

    // Called by the linked boxes.
    void SizeChanged(int size);
    void StylesChanged(int styles);
    void Unlink(QObject* box);

protected:
    void Click() override;

private:
    void fill();
    void sync();
    QFont m_font;
    bool m_ttOnly = false;
    TLxFontOutlineBox* m_outline = nullptr;
    TLxFontSizeBox* m_size = nullptr;
};

class TLxFontSizeBox : public TLxPickList
{
    Q_OBJECT
public:
    explicit TLxFontSizeBox(QWidget* parent = nullptr);
    ~TLxFontSizeBox() override;
    int FontSize() const { return m_size; }
    void SetFontSize(int size);
    TLxFontBox* FontBox = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void Click() override;

private:
    int m_size = 0;
};

class TLxFontOutlineBox : public TLxPickList
{
    Q_OBJECT
public:
    explicit TLxFontOutlineBox(QWidget* parent = nullptr);
    ~TLxFontOutlineBox() override;
    // Bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out.
    int FontStyles() const { return m_styles; }
    void SetFontStyles(int styles);
    TLxFontBox* FontBox = nullptr;

protected:
    void Click() override;

private:
    int m_styles = 0;
};

// A tool button with a bar of its colour under the face; its arrow part asks OnDropDown.
class TLxColorToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TLxColorToolButton(QWidget* parent = nullptr);
    qint32 Color() const { return m_color; }
    void SetColor(qint32 c);
    std::function<void()> OnDropDown;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    qint32 m_color = 0;
};

// 56 colours in 7 rows of 8 (5 rows, a gap, 2 rows), optionally under an "Auto" strip.
class TLxColorBox : public QWidget
{
    Q_OBJECT
public:
    explicit TLxColorBox(QWidget* parent = nullptr);
    static const std::array<qint32, 56>& GlobalPalette();   // 0x00BBGGRR values
    qint32 ColorOfIndex(int index) const;
    qint32 ActiveColor() const { return ColorOfIndex(m_active); }
    void SelectColor(qint32 c);
    int ActiveIndex() const { return m_active; }
    void SetActiveIndex(int index);
    bool ShowAuto() const { return m_showAuto; }
    void SetShowAuto(bool on);
    bool Global() const { return m_global; }
    void SetGlobal(bool on);
    int AutoHeight() const;
    // -1 for the Auto strip, -2 for no cell.
    int HitTest(QPoint p) const;
    QRect CellRect(int index, bool forPainting) const;
    std::function<void()> OnChange, OnClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::array<qint32, 56> m_own;
    int m_active = -1;
    bool m_showAuto = true, m_global = true;
};

// A panel of controls shown as a popup under an anchor; closing hands the controls back.
class TLxPopupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TLxPopupPanel(QWidget* parent = nullptr);
    ~TLxPopupPanel() override;
    // Alignment of the popup's left edge: 0 the anchor's left, 1 right edges together, 2 centred.
    void Popup(QWidget* anchor, int alignment);
    bool IsPoppedUp() const { return m_popup != nullptr; }
    void ClosePopup();
    QWidget* PopupWindow() const { return m_popup; }
    std::function<void(TLxPopupPanel*)> OnClose;
    static QPoint PopupPos(const QRect& anchorOnScreen, int popupWidth, int alignment);

private:
    QPointer<QWidget> m_popup;
    QPointer<QWidget> m_anchor;
};

// Thirteen line styles to choose from: pen style (0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 none, 6 inside frame) and width.
class TLxLineStyleBox : public QWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        quint8 Style;
        qint32 Width;
    };
    explicit TLxLineStyleBox(QWidget* parent = nullptr);
    Entry Selected() const;
    int SelectedIndex() const { return m_selected; }
    void SetSelectedIndex(int i);
    qint32 LineColor() const { return m_color; }
    void SetLineColor(qint32 c);
    // The entry under a point (client coordinates), -1 for none.
    int HitTest(QPoint p) const;
    // Where entry i is painted (its line's start).
    QPoint PaintPos(int i) const;
    std::function<void()> OnClick;
    std::array<Entry, 13> Entries;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int m_selected = 1;
    qint32 m_color = 0;
};

class TLxDesigRuler : public QWidget
{
    Q_OBJECT
public:
    enum TDirection { rdTop, rdLeft, rdRight, rdBottom };
    enum TUnits { ruCenti, ruMilli, ruInch, ruNone };
    enum THairLineStyle { hlsLine, hlsRect };
    explicit TLxDesigRuler(QWidget* parent = nullptr);
    void SetDirection(TDirection d);
    void SetUnits(TUnits u);
    void SetScale(int percent);
    void SetHairLine(bool on);
    void SetHairLineStyle(THairLineStyle s);
    void SetHairLinePos(int pos);
    int HairLinePos() const { return m_hairPos; }
    int Scale() const { return m_scale; }
    // Pixels between two ticks and the label multiplier for the current scale.
    double TickStep() const;
    double Multiplier() const { return m_mult; }
    // Tick positions (long ticks flagged) and labels along the ruler's length.
    struct Tick
    {
        int Pos;
        bool Long;
    };
    std::vector<Tick> Ticks() const;
    std::vector<std::pair<int, QString>> Labels() const;
    double DpiOverride = 0;   // tests: the screen's pixels per inch

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void updateMultiplier();
    double dpi() const;
    TDirection m_dir = rdTop;
    TUnits m_units = ruCenti;
    int m_scale = 100;
    bool m_hairLine = false;
    THairLineStyle m_hairStyle = hlsLine;
    int m_hairPos = -1;
    double m_mult = 1.0;
};

// The 18 by 16 glyphs of the report tool's lists: a table (data lists, styles, categories) or a
// field (fields, variables, functions).
QIcon LxListGlyph(bool table);
