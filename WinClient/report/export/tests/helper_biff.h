#pragma once
// Reading back what the workbook writer made: the "Workbook" stream out of the compound file,
// its records, and python's xlrd as an independent reader.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace biff {

struct Record {
  int Pos = 0;
  int Type = 0;
  QByteArray Data;
};

QByteArray ReadWorkbookStream(const QString& file);
std::vector<Record> Records(const QByteArray& stream);
QString Python(const QString& script, const QStringList& args, int* exitCode = nullptr);
bool HasXlrd();

}  // namespace biff
