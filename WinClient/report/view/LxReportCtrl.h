#pragma once
// The report sheet as a widget: paints one page of a document through its TLxSheetController
// and feeds it the pointer and the keys. The in-place editor is a borderless text box over the
// edited cell. Drags follow the ordinary press, move and release events.
#include "LxSheetController.h"
#include <QWidget>

class QPlainTextEdit;

class TLxReportCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit TLxReportCtrl(QWidget* parent = nullptr);
    ~TLxReportCtrl() override;

    TLxSheetController& Sheet() { return m_sheet; }
    TLxReport* Report() const { return m_sheet.Report(); }
    void SetReport(TLxReport* report) { m_sheet.SetReport(report); }
    void SetPreviewMode(bool on);
    int Zoom() const { return m_sheet.Zoom(); }
    void SetZoom(int percent) { m_sheet.SetZoom(percent); }
    QPlainTextEdit* Editor() const { return m_editor; }
    // Closes the in-place editor (evaluating a "=" text) and selects the edited cell: the
    // designer's Esc.
    void CancelEditAndSelect();

signals:
    void Resized();
    void DocChanged(const QString& infos);
    void BeforeDocChange(const QString& infos);
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void syncEditor();
    QRect toControl(const QRect& pagePixels) const;
    TLxSheetController m_sheet;
    QPlainTextEdit* m_editor = nullptr;
    bool m_syncing = false;
};
