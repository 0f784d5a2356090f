#pragma once
// Turns the formula text of a workbook range into the token bytes of an Excel 97-2003 FORMULA
// record: an operator-precedence compiler over the text (no leading "=", arguments separated by
// ";"), collecting the sheet references that the workbook writer lists in SUPBOOK/EXTERNSHEET.
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

class TkevFormulaError : public std::runtime_error {
 public:
  explicit TkevFormulaError(const QString& msg) : std::runtime_error(msg.toStdString()), Message(msg) {}
  QString Message;
};

struct TkevExtSheet {
  QString Name;
  int WorkbookIndex = 0;  // position in TkevExtRefs::Workbooks
  int SheetIndex = 0;     // position in that workbook's sheet list
};

struct TkevExtWorkbook {
  QString Name;  // empty for this workbook
  std::vector<QString> Sheets;
};

struct TkevExtRefs {
  std::vector<TkevExtWorkbook> Workbooks;
  std::vector<TkevExtSheet> Refs;  // a reference index is a position here
  int IndexOf(const QString& book, const QString& sheet);
  void Clear() { Workbooks.clear(); Refs.clear(); }
};

// Excel's function number of a name (without regard to case), or -1.
int ExcelFunctionNumber(const QString& name);
int ExcelFunctionCount();

class TkevExcelFormulaCompiler {
 public:
  // Raises TkevFormulaError with one of the messages "Invalid range reference [..]", "Invalid cell
  // reference [..]", "Unknown operator [..]", "Unknown function [..]", "Invalid brackets",
  // "Parameter without function", "Invalid string", "Invalid number [..]", "Invalid symbol [..]".
  QByteArray Compile(const QString& formula);
  void Clear();
  TkevExtRefs Refs;

 private:
  struct Entry {
    int Op = 0;        // operator table number, 1-based
    int Func = 0;      // function number
    int ArgCount = 0;
    bool HasArg = false;
  };
  std::vector<Entry> FStack;
  QByteArray FOut;
  Entry* Current();
  void Push(const Entry& e);
  void Write(const Entry& e);
  void PopToBracket(bool remove);
  void Reference(const QString& ident);
};
