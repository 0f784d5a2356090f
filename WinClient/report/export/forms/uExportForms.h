#pragma once
// The export dialogs and the progress window of a running export.
#include "uExportExcel.h"
#include "uExportXls.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The page range group shared by both dialogs: "所有页面" or "选定页面 从 .. 至 .. 页".
class TLxPageRangeBox;

// "报表导出为Excel文件": file, open afterwards, one sheet per page, page range.
class TDlgLxExportXls : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgLxExportXls(const LxExportXlsOptions& o, QWidget* parent = nullptr);
  LxExportXlsOptions Options() const;
  // The OK button: refuses an empty file name or a range ending before it begins.
  void BitBtn1Click();
  void SpeedButton1Click();

  QLineEdit* FileEd;
  QPushButton* SpeedButton1;
  QCheckBox* CBOpenExcel;
  QCheckBox* CBMultSheet;
  TLxPageRangeBox* Range;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

 private:
  int FPageTotal = 0;
};

// "报表导出到Excel": format options, export options, page range.
class TDlgLxExportExcel : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgLxExportExcel(const LxExportExcelOptions& o, QWidget* parent = nullptr);
  LxExportExcelOptions Options() const;
  void BitBtn1Click();
  void CBOnlyDataClick();

  QGroupBox* FormatGroup;
  QCheckBox *CBFName, *CBFColor, *CBFSize, *CBFrame, *CBAlign, *CBFillColor;
  QCheckBox *CBOpenExcel, *CBDispExcel, *CBOnlyData;
  TLxPageRangeBox* Range;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

 private:
  int FPageTotal = 0;
};

// "导出Lx Report 报表": modeless, on top, the owner disabled while it shows.
class TLxExportProgrForm : public QDialog, public LxExportProgress {
  Q_OBJECT
 public:
  explicit TLxExportProgrForm(QWidget* owner);
  ~TLxExportProgrForm() override;
  void Init(int pageTotal, bool* aborted, const QString& caption) override;
  void SetPage(int n, int lines) override;
  void SetLine(int n) override;
  void AddObjects(int k) override;
  void Close() override;
  void BitBtn1Click();

  QLabel* Label1;
  QLabel* CntLab;
  QProgressBar* PrgBarPg;
  QProgressBar* PrgBarAll;
  QPushButton* BitBtn1;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  bool* FAborted = nullptr;
  int FTotal = 0;
  int FCount = 0;
  QPointer<QWidget> FOwner;
};
