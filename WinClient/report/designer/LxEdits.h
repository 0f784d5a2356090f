#pragma once
// The report tool's two edit controls: TLxFloatEdit, a number with fixed decimals between a
// minimum and a maximum that filters keystrokes and corrects itself when the focus leaves, and
// TLxListEdit, an edit with a small button at its right whose button, double click, Insert or
// Enter raise OnBtnClick. TLxUpDown is the pair of arrows attached to an edit.
#include <QFont>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <functional>

class QToolButton;
class QTableWidget;
class TClientDataSet;
class TfrmLxEdList;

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
    enum TOpWay { owDbClick, owSgClick };
    explicit TLxListEdit(QWidget* parent = nullptr);
    ~TLxListEdit() override;
    int IntValue() const;
    void SetIntValue(int v);
    int BtnWidth() const { return m_btnWidth; }
    void SetBtnWidth(int w);
    QToolButton* Button() const { return m_button; }
    // The button action (button, double click, Insert, Enter): nothing when read-only, else
    // OnBtnClick, or without one the lookup in HelpQuery.
    void ButtonAction(bool byButton = false);

    // The lookup: rows of HelpQuery offered in a drop-down grid, the chosen row's
    // ResultFieldName written into the text. Misnamed fields or parameters are refused.
    TClientDataSet* HelpQuery() const { return m_query; }
    void SetHelpQuery(TClientDataSet* query);
    QString ResultFieldName() const { return m_resultField; }
    void SetResultFieldName(const QString& name);
    QString ParamName() const { return m_paramName; }
    void SetParamName(const QString& name);
    QString QryMask = QStringLiteral("%");
    int GridWidth = 320, GridHeight = 200;
    bool GridResize = false;
    TOpWay OpWay = owDbClick;
    bool DefaultFont = true;
    QFont DlgFont, GridFont, TitleFont;
    bool CanPulldown() const { return m_edited || text().isEmpty(); }
    bool PullDowned() const { return m_dropDown != nullptr; }
    TfrmLxEdList* DropDown() const { return m_dropDown; }
    void Lookup();

    std::function<void(TLxListEdit*)> OnBtnClick;
    std::function<void(TClientDataSet*)> OnAfterGetData, OnBeforQueryOpen;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class TfrmLxEdList;
    void layoutButton();
    void afterGetData();
    void dropDownClosed(TfrmLxEdList* list, bool picked);
    QToolButton* m_button;
    int m_btnWidth;
    QPointer<TClientDataSet> m_query;
    QString m_resultField, m_paramName;
    bool m_typing = false, m_edited = false, m_byButton = false;
    TfrmLxEdList* m_dropDown = nullptr;
};

// The drop-down grid of a list edit's lookup: every row of the query; a pick writes the row's
// result field into the edit and closes it.
class TfrmLxEdList : public QFrame
{
    Q_OBJECT
public:
    TfrmLxEdList(TLxListEdit* edit, TClientDataSet* query, const QString& resultField, bool singleClick);
    ~TfrmLxEdList() override;
    void Pick(int row);
    // Where the drop-down goes for an edit at `edit` (screen) on a screen `screen`.
    static QRect Placement(const QRect& edit, QSize size, const QRect& screen);
    QTableWidget* UpDBGrid;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    friend class TLxListEdit;
    TLxListEdit* m_edit;
    TClientDataSet* m_query;
    QString m_result;
    bool m_singleClick;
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
