#pragma once
// The stocktaking terminal's dialogs: `TfrmExportWareToCheck` writes a store's wares to the
// terminal's file in the program folder, `TfrmImportCheckToWare` reads the terminal's count file
// back as count rows of the store, whole or not at all, then opens the count sheet.
#include "uBaseForm.h"
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QGroupBox;

class TfrmExportWareToCheck : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmExportWareToCheck(QWidget* Parent = nullptr);

    QComboBox* cbxStock;
    QCheckBox* CBBarCode;
    // The eight optional fields in the order of a line (places 2..9).
    std::array<QCheckBox*, 8> Optional{};
    QRadioButton *rbSeparator, *rbFixed;
    QGroupBox* gbSpacingOption;
    QLineEdit* edtSpacing_Sign;
    QTableWidget* OptionGrid;
    QPushButton *bbYes, *bbExit;
    QStringList StoreIDs;

    bool FixedLayout() const;
    void SetLayout(bool Fixed);
    void SetAllOptional(bool On);
    void LoadFieldWidths();
    void SaveFieldWidths();
    // The line of one ware row (field name -> text).
    QByteArray BuildWareLine(const QVariantMap& Row) const;
    // True when the files were written (the messages are shown).
    bool Export();

private:
    bool m_loading = false;
};

class TfrmImportCheckToWare : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmImportCheckToWare(QWidget* Parent = nullptr);

    QString Separator = QStringLiteral("~");
    QPushButton *bbYes, *BtCancle;

    // Stores every counted line of the file as count rows of its store in one save group; true
    // when all were stored. A refusal stores none and is shown with its line.
    bool ImportFile(const QString& Path);
    void ImportClick();
};

void ShowExportWareToCheck();
void ShowImportCheckToWare();
