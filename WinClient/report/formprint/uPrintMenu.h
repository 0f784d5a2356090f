#pragma once
// The print menu: print, preview, design, restore the default and the form's numbered styles,
// the chosen style kept per form in "WinPrint.Dat"; and the print setup dialog for that file.
#include "uPrintTypes.h"

class QWidget;

// A form's style names ("PrintMenuCount" of them; "打印样式（n）" by default).
QStringList PrintStyleNames(const QString& captionKey);
// The form's current style (1 when the file or key is missing).
int PrintStyleIndex(const QString& captionKey);

class TFormPrintMenu : public TPrintPopupMenu
{
public:
    TFormPrintMenu(QWidget* owner, TFormMode mode);
    void MenuClick(QAction* sender = nullptr) override;
    int StyleNo() const override { return m_style; }
    void RebuildStyleMenu();
    QMenu* StyleMenu() const { return m_select; }

private:
    QWidget* form() const;
    QString key() const;
    void run(unsigned char action);
    QWidget* m_owner;
    QMenu* m_select = nullptr;
    int m_style = 0;
    bool m_selectThenPrint = false;
    bool m_finished = false;
};

// The print setup dialog ("打印设置") for a form's section; true when saved.
bool ShowPrintSetup(const QString& captionKey, QWidget* parent = nullptr);
