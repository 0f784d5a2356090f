#pragma once
// The posting prompt: when a bill window closes, or a save does not say how, it asks what to do
// with the bill: post it (1), store it as a draft (2), leave without saving (3) or go back to
// editing (0). Mode 'A' for every bill form but the order form, 'O' for the order form (no draft).
#include "uBaseForm.h"

class QLabel;
class QPushButton;

class TfrmBillMessageBox : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBillMessageBox(QWidget* Parent = nullptr);
    // Adapts the dialog to the mode ('A' or 'O').
    void Setup(QChar Mode);

    QWidget* Panel1;
    QLabel* Image1;
    QLabel* Label1;
    QPushButton *bbSaveBill, *bbSaveDraft, *bbExit, *bbCancel;
    int Choice = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void choose(int Value);
    // Lays the controls out at the design's places, widened where a caption needs more room.
    void placeControls();
    int m_shift[4] = {0, 0, 0, 0};
};

// 1 post (or store the order), 2 store as draft, 3 leave without saving, 0 keep editing.
int ShowBillMessageBox(QChar Mode);
