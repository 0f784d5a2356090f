#pragma once
// `TExEdit`: the program's single-line edit. It carries a typed value chosen by `EditType`,
// filters keystrokes by that type, shows a small button inside its right edge, paints a
// focus colour, can be drawn flat with an underline, and has a money mode in which it
// paints the amount one digit per cell like a ledger and is typed into like a cash register.
#include "uExCurrency.h"
#include "uExGridCore.h" // TButtonGlyphMode, TAlignment

#include <QDateTime>
#include <QLineEdit>
#include <QToolButton>
#include <functional>

class QTimer;

// Lenient readers: 0 for text they cannot read.
QDateTime ParseDateText(const QString& Text);
QDateTime ParseTimeText(const QString& Text);
// Days since 1899-12-30 (the program's date-time numbers) and back.
double DateTimeToDays(const QDateTime& Value);
QDateTime DaysToDateTime(double Days);

// The money mode's keys without a window: the amount text, its digit string (absolute
// amount, `Digits` decimals, no point), its length L and the cursor C counted in digit
// cells from the right (1 the last decimal, Digits+1 the units, L+1 left of the number).
class TMoneyKeys
{
public:
    QString Text = QStringLiteral("0.00");
    int Digits = 2;
    QString S = QStringLiteral("000");
    int L = 3;
    int C = 3;
    bool Negative = false;

    void SetDigits(int Value);
    void SyncDigits();
    // Keys (Qt key codes): Home, End, Left, Right, Delete, Backspace. True when used up.
    bool KeyDown(int Key);
    // Characters: digits, "." and "-". True when used up (the character goes no further).
    bool KeyChar(QChar Ch);

private:
    void setFromDigits(const QString& Digits);
};

class TCustomExEdit;

class TButtonClass
{
public:
    explicit TButtonClass(TCustomExEdit* Edit) : m_edit(Edit) {}
    QString Caption() const;
    void SetCaption(const QString& Value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool Value);
    bool Enabled() const;
    void SetEnabled(bool Value);
    QKeySequence ShortCutKey;
    TButtonGlyphMode GlyphMode() const { return m_mode; }
    void SetGlyphMode(TButtonGlyphMode Value);
    // The glyph the button shows ("EDIT_DETAIL", "EDIT_DOWN", "EDIT_SEARCH").
    QString GlyphName() const { return m_glyph; }
    bool Flat = true;
    bool Transparent = false;

private:
    friend class TCustomExEdit;
    TCustomExEdit* m_edit;
    bool m_visible = false;
    TButtonGlyphMode m_mode = bmDETAIL;
    QString m_glyph = QStringLiteral("EDIT_SEARCH");
};

class TCustomExEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCustomExEdit(QWidget* Parent = nullptr);
    ~TCustomExEdit() override;

    // ---- typed value
    TEditType EditType() const { return m_editType; }
    void SetEditType(TEditType Value);
    QString Format() const { return m_format; }
    void SetFormat(const QString& Value);
    QString AsString() const { return text(); }
    void SetAsString(const QString& Value);
    int AsInteger() const { return m_int; }
    void SetAsInteger(int Value);
    double AsFloat() const { return m_float; }
    void SetAsFloat(double Value);
    double AsDate() const;
    void SetAsDate(double Value);
    double AsTime() const;
    void SetAsTime(double Value);
    void ReadValue();
    void ShowValue();
    void RefreshValue();

    // ---- button
    TButtonClass* Button() { return &m_buttonSettings; }
    QToolButton* SpeedButton() const { return m_button; }
    std::function<void(QObject* Sender)> OnButtonClick;
    void DoButtonClick();
    void PlaceButton(bool Show);
    void UpdateTextRect();

    // ---- looks
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment Value);
    QColor FocusColor() const { return m_focusColor; }
    void SetFocusColor(const QColor& Value) { m_focusColor = Value; }
    bool ShowDownLine() const { return m_showDownLine; }
    void SetShowDownLine(bool Value);
    bool FixNoDownLine() const { return m_fixNoDownLine; }
    void SetFixNoDownLine(bool Value);

    // ---- money mode (Currency.*)
    bool DrawCurrency() const { return m_money; }
    void SetDrawCurrency(bool Value);
    QString CurrencySymbol() const { return m_symbol; }
    void SetCurrencySymbol(const QString& Value);
    int Digits() const { return m_keys.Digits; }
    void SetDigits(int Value);
    QColor BorderColor = Qt::black, SpliterColor{0xC0, 0xC0, 0xC0}, DecimalColor = Qt::red, KiloBitColor{0x80, 0x80, 0x80},
           CursorColor = Qt::black;
    void SetBorderColor(const QColor& c) { BorderColor = c; update(); }
    void SetSpliterColor(const QColor& c) { SpliterColor = c; update(); }
    void SetDecimalColor(const QColor& c) { DecimalColor = c; update(); }
    void SetKiloBitColor(const QColor& c) { KiloBitColor = c; update(); }
    int CursorPos() const { return m_keys.C; }
    int DigitCount() const { return m_keys.L; }
    int CellWidth() const { return m_cellWidth; }
    void MeasureCells();

    bool Modified = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    // The type filter of typed characters: false when the character is refused.
    bool AcceptChar(QChar Ch) const;

private:
    void paintMoney(QPainter& p);
    void applyColor(const QColor& c);

    QToolButton* m_button;
    TButtonClass m_buttonSettings{this};
    TAlignment m_alignment = taLeftJustify;
    TEditType m_editType = etString;
    QString m_format;
    int m_int = 0;
    double m_float = 0;
    double m_dateTime = 0;
    bool m_showDownLine = false, m_fixNoDownLine = false;
    QColor m_focusColor{0xE6, 0xF2, 0xFF};
    QColor m_savedColor;
    bool m_money = false;
    QString m_symbol;
    TMoneyKeys m_keys;
    int m_cellWidth = 12, m_cellHeight = 14;
    QTimer* m_caretTimer;
    bool m_caretPhase = false;
};

class TExEdit : public TCustomExEdit
{
    Q_OBJECT
public:
    explicit TExEdit(QWidget* Parent = nullptr);
    bool BorderCtl3D() const { return m_ctl3D; }
    void SetBorderCtl3D(bool Value);

private:
    bool m_ctl3D = false;
};
