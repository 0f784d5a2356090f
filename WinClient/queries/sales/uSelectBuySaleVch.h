#pragma once
// `TfrmSelectBuySaleVch` ("选择单据"): which of nine purchase or sale bill types the statistics
// count, remembered per list kind in the client settings; `SelectBuySaleBillTypes` opens it.
#include <QDialog>
#include <array>

class QCheckBox;

class TfrmSelectBuySaleVch : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectBuySaleVch(QChar Kind, QWidget* Parent = nullptr);

    QChar Kind;
    std::array<QCheckBox*, 9> Boxes{};
    bool Confirmed = false;

    // Boxes from the incoming types, then every visible box from its saved state.
    void LoadStates(const std::array<int, 9>& Types);
    // The saved state of boxes 1 to 8, and of 9 while it is visible (every close).
    void SaveStates() const;
    // The type of every checked box, 0 for the others.
    std::array<int, 9> ChosenTypes() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// True after "确定" with Types set from the checked boxes; false after "退出" (all 0).
bool SelectBuySaleBillTypes(QChar Kind, std::array<int, 9>& Types);
