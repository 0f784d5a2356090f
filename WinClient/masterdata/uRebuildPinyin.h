#pragma once
// The search-code rebuild: the user ticks master-data kinds and every record of those kinds gets
// the pinyin initials of its full name as its search code again, one transaction per kind.
#include "uBaseForm.h"
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class TClientDataSet;

namespace pinyin {
// The kinds offered, in order: caption and table.
const std::vector<std::pair<QString, QString>>& RebuildKinds();
// The read of a kind's records.
QString ReadStatement(const QString& Table, bool OnlyEmpty);
// One batch that writes the search codes of the records (id, full name), quotes doubled.
QString UpdateBatch(const QString& Table, const std::vector<std::pair<QString, QString>>& Records);
} // namespace pinyin

class TfrmBasicInfoBatchCreatePY : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoBatchCreatePY(QWidget* Parent = nullptr);
    bool Result = false;

    // Runs the rebuild for the ticked kinds; false with the kinds that failed listed in Failed.
    bool Rebuild(QStringList& Failed);
    void bbYesClick();

    QListWidget* CheckListBox1;
    QCheckBox* CheckBox1;
    QLabel* lblContents;
    QProgressBar* UpdateProgress;
    QPushButton *bbYes, *bbCancel, *bbAll, *bbNoAll;
    TClientDataSet* BasicDataSet;

private:
    void setBusy(bool Busy);
    QTimer* m_pace;
};

// Opens the rebuild form modally; true after a successful rebuild.
bool ShowRebuildPinyin();
