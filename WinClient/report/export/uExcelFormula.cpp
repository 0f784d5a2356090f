/*
 * Compiles formula text into token bytes with the operands first, in a left-to-right pass over the
 * characters. Operands go straight to FOut, while operators, brackets and functions wait on FStack
 * until precedence or a closing bracket releases them: "1+2*3" comes out as 1, 2, 3, *, +. The
 * stack entry of a function also counts its arguments as they are met. Sheet references collect in
 * Refs, which outlives a Compile call, so the indexes in earlier results hold until Clear. An
 * error leaves FOut half built; the next Compile empties it.
 */
#include "uExcelFormula.h"

#include <QHash>
#include <QtEndian>

namespace {

struct FuncInfo {
  const char* Name;
  int Number;
};
const FuncInfo kFunctions[] = {
#include "uExcelFunctionTab.inc"
};

// Built once, on the first lookup, and shared afterwards. Keys are in upper case, so a lookup must
// convert its name too. If a name stood twice in the table, the later row would win.
const QHash<QString, int>& FunctionIndex() {
  static const QHash<QString, int> idx = [] {
    QHash<QString, int> h;
    for (const FuncInfo& f : kFunctions) h.insert(QString::fromLatin1(f.Name).toUpper(), f.Number);
    return h;
  }();
  return idx;
}

// Operator table: name, precedence, token (0 for the brackets).
struct OpInfo {
  const char* Name;
  int Prec;
  quint8 Token;
};
// Rows are addressed by position, so their order must match the enum below. "+" and "-" stand
// twice: rows 10 and 11 are the binary forms, 16 and 17 the unary ones. The unary ones bind
// tighter than "^", so "-2^2" is (-2)^2.
const OpInfo kOps[] = {
    {"(", 0, 0},     {")", 1, 0},     {">=", 2, 0x0C}, {"<=", 2, 0x0A}, {"<>", 2, 0x0E}, {"=", 2, 0x0B},
    {">", 2, 0x0D},  {"<", 2, 0x09},  {"&", 3, 0x08},  {"+", 4, 0x03},  {"-", 4, 0x04},  {"*", 5, 0x05},
    {"/", 5, 0x06},  {"^", 6, 0x07},  {"%", 7, 0x14},  {"+", 8, 0x12},  {"-", 8, 0x13},  {"", 9, 0x42},
};
// Rows of kOps counted from 1, read as kOps[Op - 1]. An entry left at 0 must not be pushed, as it
// would read before the table.
enum { OpOpen = 1, OpClose = 2, OpPercent = 15, OpUPlus = 16, OpUMinus = 17, OpFunc = 18 };

bool IsIdentStart(QChar c) {
  const char16_t u = c.unicode();
  return u == '$' || u == '\'' || u == '[' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
// Includes "!", ":" and the square brackets, so "[Book1]Sheet1!$A$1:B2" arrives as one identifier,
// which Reference then splits.
bool IsIdentChar(QChar c) {
  const char16_t u = c.unicode();
  return u == '!' || u == '$' || u == '\'' || u == '.' || u == ':' || u == '@' || u == '[' || u == ']' || u == '_' ||
         (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
bool IsOpChar(QChar c) { return QStringLiteral("%&*+-/<=>^").contains(c); }
bool IsNumChar(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'); }

void Put8(QByteArray& b, int v) { b.append(char(v & 0xFF)); }
// Low byte first; anything above 16 bits is dropped.
void Put16(QByteArray& b, int v) {
  Put8(b, v);
  Put8(b, v >> 8);
}

// A cell reference "A1", "$B$2", "AB10": row and column word with the relative bits.
bool ParseCell(const QString& text, int& row, int& colWord) {
  // Works backwards from the end: digits, an optional "$", one or two letters, an optional "$",
  // and then nothing may be left. The row comes back zero-based. "AB10" gives row 9 and column 27,
  // with both relative bits 0xC01B; "$B$2" gives row 1 and column word 1. The results are set only
  // on success.
  const QString s = text.trimmed().toUpper();
  int i = s.size();
  while (i > 0 && s[i - 1].isDigit()) --i;
  if (i == s.size() || i == 0) return false;
  bool ok = false;
  const int r = s.mid(i).toInt(&ok);
  if (!ok || r < 1 || r > 65536) return false;
  bool rowAbs = false;
  int end = i;
  if (s[end - 1] == QLatin1Char('$')) {
    rowAbs = true;
    --end;
  }
  int start = end;
  while (start > 0 && end - start < 2 && s[start - 1] >= QLatin1Char('A') && s[start - 1] <= QLatin1Char('Z')) --start;
  const int letters = end - start;
  if (letters == 0) return false;
  bool colAbs = false;
  int before = start;
  if (before > 0 && s[before - 1] == QLatin1Char('$')) {
    colAbs = true;
    --before;
  }
  if (before != 0) return false;
  // The first of two letters counts from 1, because "AA" follows "Z" and is 26. "IV" is 9 * 26 +
  // 21 = 255, the last column accepted.
  int col = letters == 1 ? s[start].unicode() - 'A'
                         : (s[start].unicode() - 'A' + 1) * 26 + (s[start + 1].unicode() - 'A');
  if (col > 255) return false;
  colWord = col;
  if (!rowAbs) colWord |= 0x8000;
  if (!colAbs) colWord |= 0x4000;
  row = r - 1;
  return true;
}

}  // namespace

int ExcelFunctionNumber(const QString& name) { return FunctionIndex().value(name.trimmed().toUpper(), -1); }
int ExcelFunctionCount() { return int(std::size(kFunctions)); }

// Finds the pair of book and sheet, or adds whichever parts are new. Entries are only appended,
// because positions already stand in the bytes of compiled formulas. Names are compared exactly,
// so another letter case makes another entry.
int TkevExtRefs::IndexOf(const QString& book, const QString& sheet) {
  for (size_t i = 0; i < Refs.size(); ++i)
    if (Refs[i].Name == sheet && Workbooks[size_t(Refs[i].WorkbookIndex)].Name == book) return int(i);
  int b = -1;
  for (size_t i = 0; i < Workbooks.size(); ++i)
    if (Workbooks[i].Name == book) b = int(i);
  if (b < 0) {
    Workbooks.push_back({book, {}});
    b = int(Workbooks.size()) - 1;
  }
  auto& sheets = Workbooks[size_t(b)].Sheets;
  int s = -1;
  for (size_t i = 0; i < sheets.size(); ++i)
    if (sheets[i] == sheet) s = int(i);
  if (s < 0) {
    sheets.push_back(sheet);
    s = int(sheets.size()) - 1;
  }
  Refs.push_back({sheet, b, s});
  return int(Refs.size()) - 1;
}

// Also drops the references, so bytes compiled earlier no longer match Refs afterwards.
void TkevExcelFormulaCompiler::Clear() {
  Refs.Clear();
  FStack.clear();
}

// Searches from the top through brackets and operators. The result may be a finished call that
// still waits on the stack, and the pointer holds only until the stack changes.
TkevExcelFormulaCompiler::Entry* TkevExcelFormulaCompiler::Current() {
  for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
    if (it->Op == OpFunc) return &*it;
  return nullptr;
}

// A function is written with the count it has at this moment, so it must wait for its closing
// bracket. Callers never pass an open bracket, which has no token.
void TkevExcelFormulaCompiler::Write(const Entry& e) {
  if (e.Op == OpFunc) {
    Put8(FOut, 0x42);
    Put8(FOut, e.ArgCount);
    Put16(FOut, e.Func);
  } else {
    Put8(FOut, kOps[e.Op - 1].Token);
  }
}

// First writes the waiting entries that bind at least as tightly. Releasing equal precedence too
// makes "5-3-1" come out as 5, 3, -, 1, -. An open bracket releases nothing, and its precedence 0
// keeps later operators from reaching past it.
void TkevExcelFormulaCompiler::Push(const Entry& e) {
  if (e.Op != OpOpen) {
    const int p = kOps[e.Op - 1].Prec;
    while (!FStack.empty() && kOps[FStack.back().Op - 1].Prec >= p) {
      Write(FStack.back());
      FStack.pop_back();
    }
  }
  FStack.push_back(e);
}

// With remove false the bracket stays, for a ";" that ends an argument but not the call. A stack
// that runs empty means no bracket was open.
void TkevExcelFormulaCompiler::PopToBracket(bool remove) {
  while (!FStack.empty() && FStack.back().Op != OpOpen) {
    Write(FStack.back());
    FStack.pop_back();
  }
  if (FStack.empty()) throw TkevFormulaError(QStringLiteral("Invalid brackets"));
  if (remove) FStack.pop_back();
}

void TkevExcelFormulaCompiler::Reference(const QString& ident) {
  const int bang = ident.indexOf(QLatin1Char('!'));
  auto bad = [&](const char* what) { return TkevFormulaError(QStringLiteral("%1 [%2]").arg(QLatin1String(what), ident)); };
  if (bang < 0) {
    const int colon = ident.indexOf(QLatin1Char(':'));
    int r1, c1, r2, c2;
    if (colon >= 0) {
      if (!ParseCell(ident.left(colon), r1, c1) || !ParseCell(ident.mid(colon + 1), r2, c2))
        throw bad("Invalid range reference");
      // Both rows come before both columns: "A1:B3" writes 0, 2, 0xC000, 0xC001.
      Put8(FOut, 0x25);
      Put16(FOut, r1);
      Put16(FOut, r2);
      Put16(FOut, c1);
      Put16(FOut, c2);
    } else {
      if (!ParseCell(ident, r1, c1)) throw bad("Invalid cell reference");
      Put8(FOut, 0x44);
      Put16(FOut, r1);
      Put16(FOut, c1);
    }
    return;
  }
  QString sheetPart = ident.left(bang);
  if (sheetPart.startsWith(QLatin1Char('\''))) {
    if (sheetPart.size() < 2 || !sheetPart.endsWith(QLatin1Char('\''))) throw bad("Invalid range reference");
    sheetPart = sheetPart.mid(1, sheetPart.size() - 2);
  }
  if (sheetPart.isEmpty()) throw bad("Invalid range reference");
  QString book;
  // "[Book1]Sheet1" is cut at the "]" into "Book1" and "Sheet1"; without brackets the book name
  // stays empty.
  if (sheetPart.startsWith(QLatin1Char('['))) {
    const int close = sheetPart.indexOf(QLatin1Char(']'));
    if (close < 0) throw bad("Invalid range reference");
    book = sheetPart.mid(1, close - 1);
    sheetPart = sheetPart.mid(close + 1);
    if (sheetPart.isEmpty()) throw bad("Invalid range reference");
  }
  const QString rest = ident.mid(bang + 1).trimmed();
  int r1, c1, r2, c2;
  const int colon = rest.indexOf(QLatin1Char(':'));
  if (colon < 0) {
    if (!ParseCell(rest, r1, c1)) throw bad("Invalid cell reference");
    // Asked for only after the cell text has parsed, so a bad reference adds nothing to Refs.
    const int ix = Refs.IndexOf(book, sheetPart);
    Put8(FOut, 0x5A);
    Put16(FOut, ix);
    Put16(FOut, r1);
    Put16(FOut, c1);
  } else {
    if (!ParseCell(rest.left(colon), r1, c1) || !ParseCell(rest.mid(colon + 1), r2, c2))
      throw bad("Invalid range reference");
    const int ix = Refs.IndexOf(book, sheetPart);
    Put8(FOut, 0x3B);
    Put16(FOut, ix);
    Put16(FOut, r1);
    Put16(FOut, r2);
    Put16(FOut, c1);
    Put16(FOut, c2);
  }
}

QByteArray TkevExcelFormulaCompiler::Compile(const QString& formula) {
  FStack.clear();
  FOut.clear();
  const QString& s = formula;
  const int n = s.size();
  auto prevNonSpace = [&](int i) -> QChar {
    for (int k = i - 1; k >= 0; --k)
      if (!s[k].isSpace()) return s[k];
    return QChar();
  };
  auto markArg = [&] {
    if (Entry* f = Current()) f->HasArg = true;
  };
  int i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (IsIdentStart(c)) {
      // Must precede the Push below: a nested call is an argument of the enclosing function, and
      // after the Push Current would return the nested one.
      markArg();
      int j = i + 1;
      while (j < n && IsIdentChar(s[j])) ++j;
      const QString ident = s.mid(i, j - i);
      int k = j;
      while (k < n && s[k] == QLatin1Char(' ')) ++k;
      if (k < n && s[k] == QLatin1Char('(')) {
        const int num = ExcelFunctionNumber(ident);
        if (num < 0) throw TkevFormulaError(QStringLiteral("Unknown function [%1]").arg(ident.trimmed()));
        Entry e;
        e.Op = OpFunc;
        e.Func = num;
        Push(e);
        // Continues at the "(", which the next turn pushes on top of the function. That is how ")"
        // later recognises the end of a call.
        i = k;
      } else {
        Reference(ident);
        i = k;
      }
      continue;
    }
    if (c == QLatin1Char(';')) {
      if (!Current()) throw TkevFormulaError(QStringLiteral("Parameter without function"));
      // The argument's pending operators first: a nested call finished just before the ";" is
      // written here and is no longer the function whose argument ends.
      PopToBracket(false);
      Entry* f = Current();
      // Reached by "(SUM(1);2)": the finished SUM passed the first check, but PopToBracket has
      // written it and only a plain bracket is left.
      if (!f) throw TkevFormulaError(QStringLiteral("Parameter without function"));
      // A placeholder token keeps operands and count in step: "IF(A1;;3)" gets one for its second
      // argument and ends with ArgCount 3.
      if (!f->HasArg) Put8(FOut, 0x16);
      f->HasArg = false;
      f->ArgCount += 1;
      ++i;
      continue;
    }
    if (c == QLatin1Char('%')) {
      // The operand is already written, so the entry just waits for the next operator, bracket or
      // the end.
      Push({OpPercent});
      ++i;
      continue;
    }
    if (IsOpChar(c)) {
      int j = i;
      while (j < n && IsOpChar(s[j]) && s[j] != QLatin1Char('%')) ++j;
      const QString run = s.mid(i, j - i);
      auto binary = [&](const QString& name) {
        // Ends at row 14, so a "+" or "-" found here is the binary one.
        for (int k = OpOpen + 2; k <= 14; ++k)
          if (name == QLatin1String(kOps[k - 1].Name)) return k;
        throw TkevFormulaError(QStringLiteral("Unknown operator [%1]").arg(name));
      };
      // A sign directly behind another operator: "2*-3" holds the run "*-", pushed as "*" and then
      // as unary minus.
      if (run.size() >= 2 && (run.endsWith(QLatin1Char('+')) || run.endsWith(QLatin1Char('-')))) {
        Push({binary(run.left(run.size() - 1))});
        Push({run.endsWith(QLatin1Char('+')) ? OpUPlus : OpUMinus});
      } else if (run == QLatin1String("+") || run == QLatin1String("-")) {
        const QChar p = prevNonSpace(i);
        // Without a left operand it is a sign, as in "(-1" or "2 * -3". After "%" it is binary,
        // because a percentage is a complete operand.
        const bool unary = p.isNull() || p == QLatin1Char('(') || p == QLatin1Char(';') || (IsOpChar(p) && p != QLatin1Char('%'));
        if (unary)
          Push({run == QLatin1String("+") ? OpUPlus : OpUMinus});
        else
          Push({binary(run)});
      } else {
        Push({binary(run)});
      }
      i = j;
      continue;
    }
    if (c == QLatin1Char('(')) {
      Push({OpOpen});
      ++i;
      continue;
    }
    if (c == QLatin1Char(')')) {
      PopToBracket(true);
      // A function right below the removed bracket means a call has ended. It stays stacked with
      // its final count until something releases it.
      if (!FStack.empty() && FStack.back().Op == OpFunc) {
        Entry& f = FStack.back();
        // An empty last argument after a ";" is a missing argument, as one before a ";" is.
        if (!f.HasArg && f.ArgCount > 0) Put8(FOut, 0x16);
        // "SUM()" keeps 0, "SUM(A1)" gets 1 and "IF(A1;2)" goes from 1 to 2.
        if (f.HasArg || f.ArgCount > 0) f.ArgCount += 1;
      } else {
        Put8(FOut, 0x15);
      }
      ++i;
      continue;
    }
    if (c == QLatin1Char('"')) {
      const int close = s.indexOf(QLatin1Char('"'), i + 1);
      if (close < 0) throw TkevFormulaError(QStringLiteral("Invalid string"));
      const QString text = s.mid(i + 1, close - i - 1);
      // The length is one byte: a longer text cannot be stored.
      if (text.size() > 255) throw TkevFormulaError(QStringLiteral("Invalid string"));
      Put8(FOut, 0x17);
      Put8(FOut, text.size());
      Put8(FOut, 1);
      for (QChar ch : text) Put16(FOut, ch.unicode());
      markArg();
      i = close + 1;
      continue;
    }
    if (IsNumChar(c)) {
      int j = i;
      while (j < n && IsNumChar(s[j])) ++j;
      const QString run = s.mid(i, j - i);
      bool ok = false;
      const qlonglong v = run.toLongLong(&ok);
      // Signs are operators, so none arrives here. 65534 is the largest number in the two-byte
      // form; 65535 and "1.5" become doubles, and "1.2.3" fits neither and is an error.
      if (ok && v >= 0 && v < 65535) {
        Put8(FOut, 0x1E);
        Put16(FOut, int(v));
      } else {
        const double d = run.toDouble(&ok);
        if (!ok) throw TkevFormulaError(QStringLiteral("Invalid number [%1]").arg(run));
        Put8(FOut, 0x1F);
        char buf[8];
        qToLittleEndian(d, buf);
        FOut.append(buf, 8);
      }
      markArg();
      i = j;
      continue;
    }
    if (c.unicode() <= 32) {
      ++i;
      continue;
    }
    throw TkevFormulaError(QStringLiteral("Invalid symbol [%1]").arg(c));
  }
  // Releases what still waits; a bracket found here was never closed, as in "SUM(1".
  while (!FStack.empty()) {
    if (FStack.back().Op == OpOpen) throw TkevFormulaError(QStringLiteral("Invalid brackets"));
    Write(FStack.back());
    FStack.pop_back();
  }
  return FOut;
}
