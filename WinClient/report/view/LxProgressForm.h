#pragma once
// The progress window of preparation: "正在准备报表", pages counted, dots moving, and "取消",
// which asks the report to stop preparing.
#include "LxStyle.h"
#include <QDialog>

class QLabel;
class QTimer;

class TLxProgrForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLxProgrForm(QWidget* owner = nullptr);
    bool Start(TLxReport* report);
    void Step();
    int Pages() const { return m_pages; }
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    class QPushButton* BitBtn1 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void cancel();
    void enableOwner();
    TLxReport* m_report = nullptr;
    QWidget* m_owner = nullptr;
    QTimer* m_timer = nullptr;
    int m_pages = 0;
    int m_dots = 0;
};

// The progress window behind the style's progress interface.
std::unique_ptr<TLxProgress> LxNewProgressWindow();
