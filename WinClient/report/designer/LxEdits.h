#pragma once
// The report tool's two edit controls: TLxFloatEdit, a number with fixed decimals between a
// minimum and a maximum that filters keystrokes and corrects itself when the focus leaves, and
// TLxListEdit, an edit with a small button at its right whose button, double click, Insert or
// Enter raise OnBtnClick. TLxUpDown is the pair of arrows attached to an edit.
#include <QLineEdit>
#include <functional>

class QToolButton;

class TLxFloatEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLxFloatEdit(QWidget* parent = nullptr);

    int Digits() const { return m_digits; }
    void SetDigits(int digits);
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    // A minimum above the maximum (or a maximum below the minimum) is refused with a message
    // and replaced by the other bound.
    void SetMin(double v);
    void SetMax(double v);
    double Value() const;
    void SetValue(double v);
    QString ErrorMessage = QStringLiteral("[No Text]");

    // The keystroke filter on its own: true when `ch` is accepted as typed; when it is not, the
    // text may have been rewritten (the "-0" and "0.0" cases).
    bool FilterChar(QChar ch);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

public:
    // Leaving the edit: false when the text was refused (the value held on entry is back, the
    // text selected and the focus kept).
    bool CheckOnExit();

private:
    void showError();
    int m_digits = 1;
    double m_min = 0, m_max = 99999999.9;
    double m_entered = 0;
};

class TLxListEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLxListEdit(QWidget* parent = nullptr);
    int IntValue() const;
    void SetIntValue(int v);
    int BtnWidth() const { return m_btnWidth; }
    void SetBtnWidth(int w);
    QToolButton* Button() const { return m_button; }
    // The button action: nothing when read-only, else OnBtnClick.
    void ButtonAction();

    std::function<void(TLxListEdit*)> OnBtnClick;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void layoutButton();
    QToolButton* m_button;
    int m_btnWidth;
};

// Up and down arrows attached to an edit: Position reads the edit's number kept within Min to
// Max; the arrows step it by one without wrapping.
class TLxUpDown : public QWidget
{
    Q_OBJECT
public:
    TLxUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent = nullptr);
    int Position() const;
    void SetPosition(int p);
    void Step(int delta);
    int Min() const { return m_min; }
    int Max() const { return m_max; }

private:
    QLineEdit* m_edit;
    int m_min, m_max;
};
