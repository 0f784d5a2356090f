#pragma once
// The automatic print server: every 10 seconds it looks for today's unprinted bills of the chosen
// types and prints each through the bill dispatcher's print mode. Its settings dialog owns the
// timer and lives for the session.
#include <QDialog>
#include <QSet>

class QCheckBox;
class QListWidget;
class QButtonGroup;
class QTimer;
class QLabel;

class TfrmEditPrintServerSet : public QDialog
{
public:
    explicit TfrmEditPrintServerSet(QWidget* parent = nullptr);
    ~TfrmEditPrintServerSet() override;

    QCheckBox* cbxStartPrintServer;
    QListWidget* clbBillTypeList;
    QButtonGroup *rgpDraftBill, *rgpPhoneBill;
    QTimer* TimerAutoPrint;
    QLabel* lblSkipped;

    // Reads the saved settings into the controls and runs or stops the timer by them.
    void LoadSettings();
    // Writes the controls' settings and runs or stops the timer by them.
    void SaveSettings();
    // The query of one tick for the business date.
    QString BuildQuery(const QString& businessDate) const;
    // One tick: the new bills, each handed to the bill dispatcher's print mode once per session.
    void TimerAutoPrintTimer();
    // Bills the dispatcher failed to print, left alone for the rest of the session.
    const QSet<QPair<int, int>>& Skipped() const { return m_skipped; }

    // Whether the bill types were read from the server; without them nothing chosen is saved.
    bool billTypesLoaded() const { return m_billTypesLoaded; }
    // Reads the bill types again and shows the saved choice; false when the read failed.
    bool reloadBillTypes()
    {
        if (!loadBillTypes())
            return false;
        LoadSettings();
        return true;
    }

private:
    bool loadBillTypes();
    bool m_billTypesLoaded = false;
    void showSkipped();
    QSet<QPair<int, int>> m_handed, m_skipped;   // (bill type, bill id)
};

// Creates the dialog once; with show runs it modally: -1 unless closed with "确定", else 0 when the
// server runs and 1 when it is stopped. Without show: -1, the dialog stays hidden (and serves
// when its settings say so).
int ShowPrintServerSet(bool show);
// The session's dialog, if made.
TfrmEditPrintServerSet* PrintServerDialog();
