#pragma once
// The style manager ("报表样式设置"): the registered styles in a list, the chosen style's editor
// shown beside it, and OK giving the template a style of that class with the edited settings.
// TLxStylerManager pairs each style class with its name and its editor.
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class TLxReport;
class TLxStyle;
class TLxListEdit;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;

class TDlgLxStyleEditorBase : public QDialog
{
    Q_OBJECT
public:
    explicit TDlgLxStyleEditorBase(QWidget* parent = nullptr);
    // A list edit's text changed: a whole number above 0 checks the box of its row.
    virtual void ListEditChanged(TLxListEdit* edit);
    // Binds the editor to a style and fills the controls.
    virtual void SetStyle(const QString& styleClass, TLxStyle* style);
    // Writes the controls into the style.
    virtual bool ApplyStyle() { return true; }
    virtual bool CanApply() { return true; }

    QWidget* PanelSet;
    QPushButton *OKBtn, *CancelBtn;
    // Every list edit with its tag (1 band rows, 3 the cross area).
    std::vector<std::pair<TLxListEdit*, int>> ListEdits;

protected:
    struct BandRow
    {
        QCheckBox* Check;
        TLxListEdit* Edit;
        qint32* Start;
        bool ReportHead;
    };
    // A check box and a row edit for a band, in `layout` (a grid's next row when given).
    BandRow& addBand(QWidget* parent, const QString& caption, const char* name, qint32* start, bool reportHead);
    void showBands();
    void applyBands();
    QComboBox* dataListCombo(QWidget* parent, const char* name);
    // "数据表:" and its data-list box on a line of their own.
    QComboBox* addDataListLine(QVBoxLayout* v);
    struct TBandDef
    {
        const char* Name;      // "RptHead": the controls RptHeadCBX and RptHeadEd
        const char* Caption;
        qint32* Start;
    };
    // The bands' rows in a group "Band设置" (or a plain panel); the first is the report head.
    QWidget* addBandGroup(QWidget* parent, const std::vector<TBandDef>& rows, bool framed = true);
    static void selectText(QComboBox* box, const QString& text);

    QString m_class;
    TLxStyle* m_style = nullptr;
    std::vector<BandRow> m_bands;
};

struct TLxStylerItem
{
    QString StyleClass;
    QString StyleName;
    std::function<TDlgLxStyleEditorBase*(QWidget*)> EditorClass;
    std::unique_ptr<TLxStyle> Scratch;
};

// The registry: list, label, group, cross-tab, master-detail, in that order.
class TLxStylerManager
{
public:
    static TLxStylerManager& Instance();
    int Count() const { return int(m_items.size()); }
    TLxStylerItem& Items(int i) { return m_items[size_t(i)]; }
    int IndexOfClass(const QString& styleClass) const;
    void Register(const QString& styleClass, const QString& name, std::function<TDlgLxStyleEditorBase*(QWidget*)> editor);

private:
    TLxStylerManager();
    std::vector<TLxStylerItem> m_items;
};

class TDglStylerManager : public QDialog
{
    Q_OBJECT
public:
    explicit TDglStylerManager(QWidget* parent = nullptr);
    ~TDglStylerManager() override;
    // Runs the dialog on the report's style; true after OK.
    bool Execute(TLxReport* report);
    // Scratch styles for every registered class, then the report's own style shown.
    void Prepare(TLxReport* report);
    void ShowStyle(const QString& styleClass, TLxStyle* source);
    void PickCell(TLxListEdit* edit, int tag);
    // OK's work: false keeps the dialog open.
    bool ApplyOk();
    TDlgLxStyleEditorBase* Editor() const { return m_editor; }
    int ShownIndex() const { return m_shown; }

    QListWidget* ClassListBox;
    QWidget* PanelStyle;
    QPushButton *OkCmd, *CancelCmd;

private:
    void closeEditor();
    void freeScratch();
    TLxReport* m_report = nullptr;
    TDlgLxStyleEditorBase* m_editor = nullptr;
    QVBoxLayout* m_panelLayout;
    int m_shown = -1;
    bool m_applied = false;
};

// The designer's "报表样式" on a page: true when OK changed its style.
bool LxEditReportStyle(TLxReport* report, QWidget* parent = nullptr);
