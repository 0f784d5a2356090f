/*
 * Reads a saved workbook back for the tests. libgsf takes the "Workbook" stream out of the
 * compound file, Records cuts that stream into typed records, and Python runs a script whose
 * output and exit code a test can compare. A file that cannot be opened or lacks the stream gives
 * an empty array, and Records turns that into an empty list.
 */
#include "helper_biff.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

namespace biff {

QByteArray ReadWorkbookStream(const QString& file) {
  gsf_init();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = f.readAll();
  // FALSE leaves the bytes in the ownership of all, which therefore has to outlive mem.
  GsfInput* mem = gsf_input_memory_new(reinterpret_cast<const guint8*>(all.constData()), all.size(), FALSE);
  GError* err = nullptr;
  GsfInfile* ole = gsf_infile_msole_new(mem, &err);
  QByteArray out;
  if (ole) {
    GsfInput* s = gsf_infile_child_by_name(ole, "Workbook");
    if (s) {
      const gsf_off_t n = gsf_input_size(s);
      out.resize(int(n));
      gsf_input_read(s, size_t(n), reinterpret_cast<guint8*>(out.data()));
      g_object_unref(s);
    }
    g_object_unref(ole);
  }
  if (err) g_error_free(err);
  g_object_unref(mem);
  return out;
}

std::vector<Record> Records(const QByteArray& s) {
  std::vector<Record> out;
  int pos = 0;
  // A header is two little-endian words, type and data length; a tail shorter than 4 bytes is
  // dropped.
  while (pos + 4 <= s.size()) {
    Record r;
    r.Pos = pos;
    r.Type = qFromLittleEndian<quint16>(s.constData() + pos);
    const int len = qFromLittleEndian<quint16>(s.constData() + pos + 2);
    r.Data = s.mid(pos + 4, len);
    out.push_back(r);
    pos += 4 + len;
  }
  return out;
}

QString Python(const QString& script, const QStringList& args, int* exitCode) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

bool HasXlrd() {
  // Starts as failure; only an import that exits with 0 counts as installed.
  int code = 1;
  Python(QStringLiteral("import xlrd"), {}, &code);
  return code == 0;
}

}  // namespace biff
