/*
 * Turns a text into a string of bar and space elements for one barcode symbology and paints that
 * string into a rectangle. GetPattern checks the text, fills the width table m and hands over to
 * one encoder; Width and DrawBarcode each run it and convert the element codes to widths. '0' to
 * '3' are spaces, '5' to '8' full bars and 'A' to 'D' short bars, the place in the range choosing
 * the width. Encoders may rewrite Text by padding or adding check digits, so ShownText matches the
 * bars only after GetPattern has run. A text that cannot be encoded ends in ELxBarcodeError.
 */
#include "LxBarcode.h"
#include "LxCells.h"
#include <QPainter>
#include <QPainterPath>
#include <cstring>
#include <cmath>

namespace {

// The position of a character is its value for the check sum and its row in kCode39. The '*' at 43
// is the start and stop character, so it has to stay last, outside the 43 values that count.
const char* const kCode39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
// Nine elements a character, beginning and ending with a bar, n for narrow and w for wide.
const char* const kCode39[44] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw",
    "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn",
    "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww",
    "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw",
    "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",
    "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn"};

// Indexed by symbol value. Rows 103 to 105 are the starts of subsets A, B and C, 102 is FNC1 and
// 106 the stop. A symbol has six widths adding up to 11 modules; the stop has a seventh, its
// closing bar, and takes 13.
const char* const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Four widths a digit, adding up to 7 modules. The same row serves the left half starting with a
// space and the right half starting with a bar.
const char* const kEanL[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};
// The kEanL widths in reverse order; mixing the two sets is how a digit without bars of its own is
// carried.
const char* const kEanG[10] = {"1123", "1222", "2212", "1141", "2311", "1321", "4111", "2131", "3121", "2113"};
// Indexed by the first digit of a 13-digit code: the set used for each of the six digits of the
// left half. Row 0 is all L, which is why UPC-A can be drawn as an EAN-13 with a leading 0.
const char* const kEanParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG", "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
// Two wide elements out of five for each digit. The interleaved code puts them into bars or
// spaces, the industrial code into bars alone.
const char* const k2of5[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

// Module widths "1".."4" -> element codes, starting with a bar or a space.
QString widths(const char* w, bool barFirst)
{
    QString out;
    bool bar = barFirst;
    for (const char* p = w; *p; ++p) {
        // The digit picks the width and the flag picks the range: "3211" starting with a space
        // gives "2605".
        out += QChar((bar ? '5' : '0') + (*p - '1'));
        bar = !bar;
    }
    return out;
}

QString wideNarrow(const char* w, bool barFirst)
{
    QString out;
    bool bar = barFirst;
    for (const char* p = w; *p; ++p) {
        // Narrow is code 0 and wide is code 1 of the range, so "wnn" starting with a bar gives
        // "605".
        out += QChar((bar ? '5' : '0') + (*p == 'w' ? 1 : 0));
        bar = !bar;
    }
    return out;
}

// The position is the character's value, 0 to 42. The values 43 to 46 are the four shift symbols,
// which have no character here, and 47 is the start and stop pattern.
const char* const kCode93Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
const char* const kCode93[48] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211", "111141"};

// Positions 16 to 19, the letters A to D, are start and stop characters; codabar() relies on that
// boundary.
const char* const kCodabarChars = "0123456789-$:/.+ABCD";
const char* const kCodabar[20] = {
    "nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn", "wnnnnwn", "nwnnnnw", "nwnnwnn", "nwwnnnn", "wnnwnnn",
    "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw", "wnwnwnn", "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn"};

const char* const kMatrix[10] = {"nnwwnn", "wnnnwn", "nwnnwn", "wwnnnn", "nnwnwn", "wnwnnn", "nwwnnn", "nnnwwn",
                                 "wnnwnn", "nwnwnn"};
// One flag a bar, 1 for a tall bar and 0 for a short one.
const char* const kPostnet[10] = {"11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100"};
// Indexed by the check digit, E meaning the kEanG set and O the kEanL set. The check digit gets no
// bars of its own: this choice of sets is what carries it.
const char* const kUpcEParity[10] = {"EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO", "EOOEEO", "EOOOEE", "EOEOEO",
                                     "EOEOOE", "EOOEOE"};
// Indexed by the check value that supplement() computes for a five-digit add-on.
const char* const kSupp5Parity[10] = {"GGLLL", "GLGLL", "GLLGL", "GLLLG", "LGGLL", "LLGGL", "LLLGG", "LGLGL", "LGLLG",
                                      "LLGLG"};

// Full ASCII: each character below 128 as one or two characters of the basic set, the shift
// characters given as '$', '%', '/', '+' (Code 39) or as the four shift symbols (Code 93).
QString fullAscii(const QString& text)
{
    // Indexed by character code. A lower-case a becomes "+A", and the characters used as shifts
    // are themselves written as pairs: '$' becomes "/D" and '%' becomes "/E".
    static const char* const map[128] = {
        "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
        "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
        " ", "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-", ".", "/O",
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "/Z", "%F", "%G", "%H", "%I", "%J",
        "%V", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
        "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "%K", "%L", "%M", "%N", "%O",
        "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
        "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};
    QString out;
    for (QChar c : text)
        if (c.unicode() < 128)
            out += QString::fromLatin1(map[c.unicode()]);
    return out;
}

} // namespace

QStringList TLxBarcode::TypeNames()
{
    return {"2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39", "Code39 Extended", "Code128A", "Code128B",
            "Code128C", "Code93", "Code93 Extended", "MSI", "PostNet", "Codebar", "EAN8", "EAN13", "UPC_A", "UPC_E0",
            "UPC_E1", "UPC Supp2", "UPC Supp5", "EAN128A", "EAN128B", "EAN128C"};
}

bool TLxBarcode::NumericOnly(quint8 t)
{
    // GetPattern checks the types listed here for plain digits before encoding. Their encoders use
    // digitValue() as a table index without a test of their own, so a new digits-only type must be
    // added here. Code128C is not in the list because code128() checks its pairs itself.
    switch (t) {
    case bcCode_2_5_interleaved: case bcCode_2_5_industrial: case bcCode_2_5_matrix: case bcCodeMSI:
    case bcCodePostNet: case bcCodeEAN8: case bcCodeEAN13: case bcCodeUPC_A: case bcCodeUPC_E0: case bcCodeUPC_E1:
    case bcCodeUPC_Supp2: case bcCodeUPC_Supp5: case bcCodeEAN128C:
        return true;
    default:
        return false;
    }
}

QString TLxBarcode::AddCheckDigit(const QString& digits)
{
    // The weights run 3, 1, 3, 1 from the right, so the result does not depend on the length or on
    // leading zeros. For 7351353 the sum is 9+5+9+1+15+3+21 = 63, giving the check digit 7. The
    // outer % 10 turns a 10 into 0. The input must be digits.
    int sum = 0;
    for (int i = int(digits.size()) - 1, w = 3; i >= 0; --i, w = 4 - w)
        sum += digits[i].digitValue() * w;
    const int c = (10 - sum % 10) % 10;
    return digits + QChar('0' + c);
}

QString TLxBarcode::code39(const QString& text)
{
    QString out;
    int sum = 0;
    auto put = [&](int idx) {
        out += wideNarrow(kCode39[idx], true);
        out += '0';   // a narrow space after each character
    };
    // Row 43 is the start character, and the same row closes the code as the stop.
    put(43);
    for (QChar c : text) {
        const char* at = c.unicode() < 128 ? std::strchr(kCode39Chars, char(c.unicode())) : nullptr;
        // '*' is refused because a reader would take it for the stop. The zero character needs its
        // own test, since strchr finds the terminator of the table for it.
        if (!at || *at == '*' || c.unicode() == 0)
            throw ELxBarcodeError(QStringLiteral("Code39 不能编码字符 \"%1\"").arg(c));
        const int idx = int(at - kCode39Chars);
        sum += idx;
        put(idx);
    }
    // The values are summed without weights: "AB" gives 10 + 11 = 21, the letter L. The check
    // character goes into the bars but not into Text, so it is not printed below them.
    if (Checksum)
        put(sum % 43);
    put(43);
    // Removes the gap after the stop character, so that the pattern ends with a bar.
    out.chop(1);
    return out;
}

QString TLxBarcode::code128(const QString& input)
{
    const bool gs1 = Typ >= bcCodeEAN128A;
    // 0, 1 and 2 stand for the subsets A, B and C; the number is added to 103 for the start symbol
    // and to 'A' for the error text.
    const int subset = Typ == bcCode128A || Typ == bcCodeEAN128A ? 0 : Typ == bcCode128B || Typ == bcCodeEAN128B ? 1 : 2;
    QString text = input;
    static const QString fnc1 = QStringLiteral("&FNC1;");
    if (gs1 && Checksum) {
        QString plain = text;
        plain.remove(fnc1);
        bool digits = !plain.isEmpty();
        for (QChar c : plain)
            digits &= c.isDigit();
        if (digits)
            text = Text = text + AddCheckDigit(plain).right(1);
    }
    std::vector<int> values;
    values.push_back(103 + subset);
    // FNC1 directly after the start symbol marks the code as GS1 data.
    if (gs1)
        values.push_back(102);
    if (subset == 2) {
        QString digits = text;
        digits.remove(fnc1);
        // Subset C holds two digits a symbol, so an odd count gets a leading 0, in Text as well so
        // that the printed line agrees with the bars. "123" becomes "0123" and gives the values 1
        // and 23.
        if (digits.size() % 2) {
            Text = QChar('0') + Text;
            text = QChar('0') + text;
        }
        for (int i = 0; i < text.size();) {
            // The six characters of the marker make a single symbol, and so it has to be
            // recognised before the text is cut into pairs.
            if (text.mid(i, fnc1.size()) == fnc1) {
                values.push_back(102);
                i += int(fnc1.size());
                continue;
            }
            const QString pair = text.mid(i, 2);
            if (pair.size() != 2 || !pair[0].isDigit() || !pair[1].isDigit())
                throw ELxBarcodeError(QStringLiteral("Code128C 只能编码成对的数字"));
            values.push_back(pair.toInt());
            i += 2;
        }
    } else {
        for (int i = 0; i < text.size();) {
            if (text.mid(i, fnc1.size()) == fnc1) {
                values.push_back(102);
                i += int(fnc1.size());
                continue;
            }
            const ushort u = text[i].unicode();
            int v = -1;
            // Subset A places the characters 32 to 95 at 0 to 63 and the control characters after
            // them: 'A' (65) gives 33 and a tab (9) gives 73. Subset B runs from 32 to 127, so 'a'
            // (97) gives 65. Anything else leaves v at -1 and is refused.
            if (subset == 0 && u < 96)
                v = u >= 32 ? u - 32 : u + 64;
            else if (subset == 1 && u >= 32 && u < 128)
                v = u - 32;
            if (v < 0)
                throw ELxBarcodeError(QStringLiteral("Code128%1 不能编码字符 \"%2\"").arg(QChar('A' + subset)).arg(text[i]));
            values.push_back(v);
            ++i;
        }
    }
    // The start symbol counts once, and each later one is multiplied by its position. "1234" in
    // subset C has the values 105, 12 and 34: 105 + 12 + 68 = 185, and 185 % 103 = 82.
    int sum = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        sum += values[i] * int(i);
    // The check symbol must be added before the stop, which takes no part in the sum. It belongs
    // to the symbology and does not depend on Checksum.
    values.push_back(sum % 103);
    values.push_back(106);
    QString out;
    for (int v : values)
        out += widths(kCode128[v], true);
    return out;
}

QString TLxBarcode::ean(int n)
{
    const QString t = Text;
    auto pad = [](const QString& s, int k) { return s.size() >= k ? s : QString(k - s.size(), '0') + s; };
    // The length is settled first, because the bars below index a fixed number of digits. A text
    // that already has its full 8 or 13 digits is kept, so a second pass of GetPattern does not
    // add another check digit.
    if (n == 8) {
        if (t.size() == 8)
            Text = t;   // eight digits are drawn as given, their last one being their check digit
        else
            Text = Checksum ? AddCheckDigit(pad(t, 7).right(7)) : pad(t, 8);
        if (Text.size() != 8)
            throw ELxBarcodeError(QStringLiteral("Invalid Text len (EAN8)"));
    } else if (n == 13) {
        if (t.size() != 13) {
            Text = pad(t, 13);
            // mid(1, 12) drops one padding zero to make room: twelve digits such as 400638133393
            // are padded to thirteen, cut back to the twelve and get the check digit 1.
            if (Checksum)
                Text = AddCheckDigit(Text.mid(1, 12));
        }
        if (Text.size() != 13)
            throw ELxBarcodeError(QStringLiteral("Invalid Text len (EAN13)"));
    } else {   // UPC-A
        Text = pad(t, 12);
        if (Checksum)
            Text = AddCheckDigit(Text.left(11));
        if (Text.size() != 12)
            throw ELxBarcodeError(QStringLiteral("Invalid Text len (UPC_A)"));
    }
    // UPC-A gets a 0 in front and is then drawn with the EAN-13 layout.
    const QString d = n == 12 ? QChar('0') + Text.left(12) : Text;
    QString out = QStringLiteral("505");
    const int half = n == 8 ? 4 : 6;
    const int first = n == 8 ? 0 : 1;
    // The first digit of an EAN-13 has no bars and is carried by the sets of the left half: a
    // leading 4 selects LGLLGG. EAN-8 uses the L set for its whole left half.
    const char* parity = n == 8 ? "LLLL" : kEanParity[d[0].digitValue()];
    for (int i = 0; i < half; ++i) {
        const int v = d[first + i].digitValue();
        out += widths(parity[i] == 'G' ? kEanG[v] : kEanL[v], false);
    }
    // The centre guard starts and ends with a space. The left half therefore starts with a space
    // and ends with a bar, and the right half starts with a bar, which keeps bars and spaces
    // alternating.
    out += QStringLiteral("05050");
    for (int i = 0; i < half; ++i)
        out += widths(kEanL[d[first + half + i].digitValue()], true);
    out += QStringLiteral("505");
    return out;
}

QString TLxBarcode::i2of5()
{
    // The check digit is added only to an odd count, where it completes the last pair: "123"
    // becomes "1236". On a later pass the count is even and nothing more is added.
    if (Checksum && Text.size() % 2 == 1)
        Text = AddCheckDigit(Text);
    if (Text.size() % 2 == 1)
        Text = QChar('0') + Text;   // pairs only: a leading 0 keeps every digit in the bars
    QString out = QStringLiteral("5050");
    for (int i = 0; i + 1 < Text.size(); i += 2) {
        const char* a = k2of5[Text[i].digitValue()];
        const char* b = k2of5[Text[i + 1].digitValue()];
        // The first digit of the pair sets the widths of the five bars and the second those of the
        // five spaces between them.
        for (int k = 0; k < 5; ++k) {
            out += QChar('5' + (a[k] == 'w'));
            out += QChar('0' + (b[k] == 'w'));
        }
    }
    out += QStringLiteral("605");
    return out;
}

QString TLxBarcode::twoOfFive(bool matrix)
{
    // In the matrix form the start bar has code '7', which m makes one and a half times as wide as
    // a wide bar, so it stands out from the data.
    QString out = matrix ? QStringLiteral("705050") : QStringLiteral("606050");   // start
    for (QChar c : Text) {
        if (matrix) {
            out += wideNarrow(kMatrix[c.digitValue()], true);   // its last element is the space after it
        } else {
            // The industrial form carries its data in the bars alone; the spaces are narrow
            // throughout.
            for (const char* p = k2of5[c.digitValue()]; *p; ++p) {
                out += QChar(*p == 'w' ? '6' : '5');
                out += '0';
            }
        }
    }
    out += matrix ? QStringLiteral("70505") : QStringLiteral("60506");   // stop
    return out;
}

QString TLxBarcode::code93(const QString& text)
{
    std::vector<int> values;
    for (QChar c : text) {
        // The characters 1 to 4 are the shift marks written by GetPattern and become the values 43
        // to 46.
        if (c.unicode() >= 1 && c.unicode() <= 4) {
            values.push_back(42 + c.unicode());
            continue;
        }
        const char* at = c.unicode() < 128 && c.unicode() ? std::strchr(kCode93Chars, char(c.unicode())) : nullptr;
        if (!at)
            throw ELxBarcodeError(QStringLiteral("TLxBarcode:Code93 bad Data <%1>").arg(text));
        values.push_back(int(at - kCode93Chars));
    }
    return [&] {
        auto check = [&](int cycle) {
            int sum = 0;
            // The weight grows from 1 at the right-hand end and starts over at 1 after reaching
            // cycle.
            for (int i = int(values.size()) - 1, w = 1; i >= 0; --i, w = w % cycle + 1)
                sum += values[size_t(i)] * w;
            return sum % 47;
        };
        // The order matters: the second check character also covers the first, which is already in
        // values by then. For "A" (value 10) the first is 10 and the second 10*1 + 10*2 = 30. Both
        // are added whatever Checksum says.
        values.push_back(check(20));
        values.push_back(check(15));
        QString out = widths(kCode93[47], true);
        for (int v : values)
            out += widths(kCode93[v], true);
        out += widths(kCode93[47], true);
        out += '5';   // the terminating bar
        return out;
    }();
}

QString TLxBarcode::msi()
{
    // the check digit: odd positions from the right, read as one number and doubled, their digits
    // added to the digits in even positions
    QString odd;
    int sum = 0;
    // For 1234 the odd positions give the number 24 and the even ones the sum 3 + 1 = 4. Twice 24
    // is 48, its digits add 12, and the total of 16 gives the check digit 4.
    for (int i = int(Text.size()) - 1, pos = 1; i >= 0; --i, ++pos) {
        if (pos % 2)
            odd.prepend(Text[i]);
        else
            sum += Text[i].digitValue();
    }
    if (!odd.isEmpty()) {
        // double the number written by the odd-position digits, digit by digit with carry
        QString doubled;
        // Doubling on the text instead of in an integer keeps a long code from overflowing.
        int carry = 0;
        for (int i = int(odd.size()) - 1; i >= 0; --i) {
            const int v = odd[i].digitValue() * 2 + carry;
            doubled.prepend(QChar('0' + v % 10));
            carry = v / 10;
        }
        if (carry)
            doubled.prepend(QChar('0' + carry));
        for (QChar c : doubled)
            sum += c.digitValue();
    }
    // The check digit is added regardless of Checksum and goes only into the bars; Text stays as
    // entered.
    const QString digits = Text + QChar('0' + (10 - sum % 10) % 10);
    QString out = QStringLiteral("60");   // start
    // Four bits a digit, the highest first: a 1 is a wide bar with a narrow space and a 0 a narrow
    // bar with a wide space. 5 is 0101 and gives "51605160".
    for (QChar c : digits)
        for (int bit = 3; bit >= 0; --bit)
            out += (c.digitValue() >> bit) & 1 ? QStringLiteral("60") : QStringLiteral("51");
    out += QStringLiteral("515");   // stop
    return out;
}

QString TLxBarcode::postnet()
{
    QString out = QStringLiteral("51");   // frame bar
    // The bars all have the same width and differ in height: '5' is drawn tall and 'A' short. The
    // tall bar before the digits and the one after them frame the code.
    for (QChar c : Text)
        for (const char* p = kPostnet[c.digitValue()]; *p; ++p)
            out += *p == '1' ? QStringLiteral("51") : QStringLiteral("A1");
    out += '5';
    return out;
}

QString TLxBarcode::codabar()
{
    // The start and stop letters are supplied here and kept out of Text, so they are not printed.
    QString body = QStringLiteral("A") + Text.toUpper() + QStringLiteral("B");
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        const char* at = c.unicode() < 128 && c.unicode() ? std::strchr(kCodabarChars, char(c.unicode())) : nullptr;
        // A to D are accepted only as the first and last character of body, which are the two
        // added above. Inside the text they would end the code early and are refused.
        if (!at || ((i > 0 && i + 1 < body.size()) && int(at - kCodabarChars) >= 16))
            throw ELxBarcodeError(QStringLiteral("Codabar 不能编码字符 \"%1\"").arg(c));
        out += wideNarrow(kCodabar[at - kCodabarChars], true);
        if (i + 1 < body.size())
            out += '0';
    }
    return out;
}

QString TLxBarcode::upcE()
{
    auto pad = [](const QString& s, int k) { return s.size() >= k ? s : QString(k - s.size(), '0') + s; };
    Text = pad(Text, 7);
    // Six digits get bars. The digits after them do not take part in the expansion below.
    const QString d = Text.left(6);
    const QChar ns = Typ == bcCodeUPC_E1 ? '1' : '0';
    QString a;   // the equivalent UPC-A number without its check digit
    // The last of the six tells where the zeros were squeezed out. 425261 ends in 1, so it expands
    // to 0 42 1 0000 526, that is 04210000526, whose check digit is 4. Each branch gives eleven
    // digits, as AddCheckDigit needs the full number.
    const int last = d[5].digitValue();
    if (last <= 2)
        a = ns + d.left(2) + d[5] + QStringLiteral("0000") + d.mid(2, 3);
    else if (last == 3)
        a = ns + d.left(3) + QStringLiteral("00000") + d.mid(3, 2);
    else if (last == 4)
        a = ns + d.left(4) + QStringLiteral("00000") + d[4];
    else
        a = ns + d.left(5) + QStringLiteral("0000") + d[5];
    const int check = AddCheckDigit(a).right(1).toInt();
    if (Checksum)
        Text = d + QChar('0' + check);
    // The row is chosen by the computed check digit even when Checksum is off, since the bars
    // cannot be drawn without it.
    const char* parity = kUpcEParity[check];
    QString out = QStringLiteral("505");
    for (int i = 0; i < 6; ++i) {
        // Number system 1 uses the same table with the two sets exchanged, and so the reader can
        // tell it from 0.
        const bool even = (parity[i] == 'E') != (ns == '1');
        out += widths(even ? kEanG[d[i].digitValue()] : kEanL[d[i].digitValue()], false);
    }
    out += QStringLiteral("050505");
    return out;
}

QString TLxBarcode::supplement(int n)
{
    auto pad = [](const QString& s, int k) { return s.size() >= k ? s : QString(k - s.size(), '0') + s; };
    // left(n) also cuts off the check digit that an earlier pass appended to Text, so a second
    // pass draws the same digits.
    Text = pad(Text, n).left(n);
    int check = 0;
    // The weights run 3, 9, 3, 9 from the left. For 52495 the sum is 15+18+12+81+15 = 141, so
    // check is 1 and the row GLGLL is used.
    for (int i = 0; i < n; ++i)
        check += Text[i].digitValue() * (i % 2 ? 9 : 3);
    check %= 10;
    // Copied before the check digit is appended, because the bars hold the n digits and nothing
    // more.
    const QString digits = Text;
    QString parity;
    if (n == 2) {
        static const char* const p2[4] = {"LL", "LG", "GL", "GG"};
        // The two-digit form takes its sets from the value modulo 4: 53 % 4 = 1 gives LG.
        parity = QString::fromLatin1(p2[digits.toInt() % 4]);
    } else {
        parity = QString::fromLatin1(kSupp5Parity[check]);
    }
    if (Checksum)
        Text += QChar('0' + check);
    QString out = QStringLiteral("506");   // add-on start guard
    for (int i = 0; i < n; ++i) {
        // A short separator stands between the digits, not before the first or after the last.
        if (i)
            out += QStringLiteral("05");
        const int v = digits[i].digitValue();
        out += widths(parity[i] == 'G' ? kEanG[v] : kEanL[v], false);
    }
    return out;
}

QString TLxBarcode::GetPattern()
{
    // The clamped value is stored back in Ratio. Types that fall under neither branch keep the
    // ratio as it was set.
    if (Typ == bcCode_2_5_matrix)
        Ratio = std::clamp(Ratio, 2.25, 3.0);
    else if (!(Typ == bcCode128A || Typ == bcCode128B || Typ == bcCode128C || Typ == bcCode93 ||
               Typ == bcCode93Extended || Typ == bcCodeMSI || Typ == bcCodePostNet || Typ >= bcCodeEAN128A))
        Ratio = std::clamp(Ratio, 2.0, 3.0);
    // Widths for the codes 0 to 3. With Modul 2 and Ratio 2.5 they are 2, 5, 7 and 10; the third
    // is rounded down by the integer division. They must be set before elementWidth reads them,
    // which is why Width and DrawBarcode call GetPattern first.
    m[0] = Modul;
    m[1] = int(std::lround(Modul * Ratio));
    m[2] = m[1] * 3 / 2;
    m[3] = 2 * m[1];
    if (Typ > bcCodeEAN128C)
        throw ELxBarcodeError(QStringLiteral("TLxBarcode: wrong BarcodeType"));
    if (NumericOnly(Typ)) {
        Text = Text.trimmed();
        // The markers are removed from a copy, as code128() still needs them in Text.
        QString check = Text;
        if (Typ == bcCodeEAN128C)
            check.remove(QStringLiteral("&FNC1;"));
        // Compares with '0' to '9' rather than using isDigit, which would let digits of other
        // scripts through.
        for (QChar c : check)
            if (!(c >= '0' && c <= '9'))
                throw ELxBarcodeError(QStringLiteral("Barcode must be numeric"));
    }
    // Element widths here are counted in modules of one unit (Ratio 2 gives 1..4 modules).
    switch (Typ) {
    case bcCode_2_5_interleaved: return i2of5();
    case bcCode_2_5_industrial: return twoOfFive(false);
    case bcCode_2_5_matrix: return twoOfFive(true);
    // The upper-case form is stored in Text, so the printed line shows the characters that were
    // encoded.
    case bcCode39: Text = Text.toUpper(); return code39(Text);
    // Only the expansion goes to the encoder; Text keeps the original characters for printing.
    case bcCode39Extended: return code39(fullAscii(Text));
    case bcCode93: return code93(Text);
    case bcCode93Extended: {
        // the shift pairs use the four shift symbols (values 43 to 46), written here as \x01..\x04
        QString t = fullAscii(Text), mapped;
        for (int i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            // fullAscii writes these four characters only as the first of a pair, so each one
            // found here is a shift. "+A" becomes \x04 followed by A, which code93() turns into
            // the values 46 and 10.
            const bool shift = (c == '$' || c == '%' || c == '/' || c == '+') && i + 1 < t.size() &&
                               (t[i + 1].isLetter() || (c == '%' && t[i + 1].isUpper()));
            mapped += shift ? QChar(c == '$' ? 1 : c == '%' ? 2 : c == '/' ? 3 : 4) : c;
        }
        return code93(mapped);
    }
    case bcCodeMSI: return msi();
    case bcCodePostNet: return postnet();
    case bcCodeCodabar: return codabar();
    case bcCodeUPC_E0: case bcCodeUPC_E1: return upcE();
    case bcCodeUPC_Supp2: return supplement(2);
    case bcCodeUPC_Supp5: return supplement(5);
    case bcCode128A: case bcCode128B: case bcCode128C:
    case bcCodeEAN128A: case bcCodeEAN128B: case bcCodeEAN128C: return code128(Text);
    case bcCodeEAN8: return ean(8);
    case bcCodeEAN13: return ean(13);
    case bcCodeUPC_A: return ean(12);
    default:
        throw ELxBarcodeError(QStringLiteral("TLxBarcode: wrong BarcodeType"));
    }
}

// Symbologies whose elements are 1 to 4 modules wide whatever the ratio.
static bool moduleCounted(quint8 t)
{
    // The ranges depend on the order of the type constants, so a type inserted among them can
    // change sides. The types left out take their widths from m.
    return (t >= bcCode128A && t <= bcCode93Extended) || (t >= bcCodeEAN8 && t <= bcCodeUPC_Supp5) || t >= bcCodeEAN128A;
}

static int elementWidth(QChar c, const int m[4])
{
    // The letter or digit range tells bar from space for the painter; for the width only the place
    // within the range matters. A code outside the three ranges is an encoder error and throws.
    const ushort u = c.unicode();
    if (u >= '0' && u <= '3') return m[u - '0'];
    if (u >= '5' && u <= '8') return m[u - '5'];
    if (u >= 'A' && u <= 'D') return m[u - 'A'];
    throw ELxBarcodeError(QStringLiteral("TLxBarcode: internal Error"));
}

int TLxBarcode::Width()
{
    // Running GetPattern here may change Text and Ratio and refreshes m, so this is more than a
    // query.
    const QString pattern = GetPattern();
    int w = 0;
    // Symbologies counted in modules use 1..4 modules for codes 0..3 whatever the ratio.
    const bool modules = moduleCounted(Typ);
    const int mm[4] = {Modul, 2 * Modul, 3 * Modul, 4 * Modul};
    // The sum covers the bars and spaces alone, with no quiet zone. An EAN-13 with Modul 1 gives 3
    // + 42 + 5 + 42 + 3 = 95.
    for (QChar c : pattern)
        w += elementWidth(c, modules ? mm : m);
    return w;
}

QString TLxBarcode::ShownText() const
{
    // Text is taken as the last pass left it, padding and added digits included, without the FNC1
    // markers.
    QString t = Text;
    t.remove(QStringLiteral("&FNC1;"));
    return t;
}

void TLxBarcode::DrawBarcode(QPainter& p, const QRectF& rect, bool showText)
{
    const QString pattern = GetPattern();
    const bool modules = moduleCounted(Typ);
    const int mm[4] = {Modul, 2 * Modul, 3 * Modul, 4 * Modul};
    const int* widthsOf = modules ? mm : m;
    int W = 0;
    for (QChar c : pattern)
        W += elementWidth(c, widthsOf);
    // An empty width would make the division for the scale below meaningless.
    if (W <= 0)
        return;
    const int angle = int(std::lround(Angle)) % 360;
    const bool horizontal = angle == 0 || angle == 180;
    // The bars fill the side of the rectangle they run along: its width at 0 and 180 degrees,
    // otherwise its height.
    const double scale = (horizontal ? rect.width() : rect.height()) / W;
    if (scale <= 0)
        return;
    // The other side is converted to the same units as W, so all the drawing below is done before
    // scaling. A rectangle of 190 by 60 with W 95 gives scale 2 and Height 30.
    Height = int(std::lround((horizontal ? rect.height() : rect.width()) / scale));
    const QFontMetrics fm(Font);
    const int T = 2 + fm.height();
    const bool ean = Typ == bcCodeEAN8 || Typ == bcCodeEAN13 || Typ == bcCodeUPC_A || Typ == bcCodeUPC_E0 ||
                     Typ == bcCodeUPC_E1;
    const int barH = showText ? Height - (ean ? T / 2 : T + 2) : Height;
    p.save();
    // The steps put the middle of the code on the middle of the rectangle, so the rotation turns
    // it in place. Another order would turn it about a corner or scale the offset.
    p.translate(rect.center());
    p.rotate(-angle);   // counter-clockwise as the angle counts
    p.scale(scale, scale);
    p.translate(-W / 2.0, -Height / 2.0);
    p.fillRect(QRectF(0, 0, W, Height), Color);
    int x = 0;
    for (QChar c : pattern) {
        const int w = elementWidth(c, widthsOf);
        const ushort u = c.unicode();
        if (u >= '5' && u <= '8')
            p.fillRect(QRectF(x, 0, w, barH), ColorBar);
        else if (u >= 'A' && u <= 'D')
            p.fillRect(QRectF(x, barH - barH * 2 / 5, w, barH * 2 / 5), ColorBar);
        // Spaces draw nothing and just move x on, leaving the background to show.
        x += w;
    }
    if (showText) {
        p.setFont(Font);
        p.setPen(ColorBar);
        const QString shown = ShownText();
        const int y = Height - T + fm.ascent();
        auto piece = [&](const QString& s, int x1, int x2) {
            p.fillRect(QRectF(x1, barH, x2 - x1, Height - barH), Color);
            p.drawText(QPointF(x1 + (x2 - x1 - fm.horizontalAdvance(s)) / 2.0, y), s);
        };
        // The digits are split into the groups that stand under their halves. The first digit goes
        // to the left of the bars, as it has none of its own. The bounds are fixed for a Modul of
        // 1, where the code is 95 wide.
        if (Typ == bcCodeEAN13 && shown.size() == 13) {
            piece(shown.mid(1, 6), 3, 44);
            piece(shown.mid(7, 6), 49, W - 4);
            p.drawText(QPointF(-fm.horizontalAdvance(shown.left(1)) - 1, y), shown.left(1));
        } else if (Typ == bcCodeEAN8 && shown.size() == 8) {
            piece(shown.left(4), 3, 30);
            piece(shown.mid(4, 4), 35, W - 4);
        } else {
            p.fillRect(QRectF(0, barH, W, Height - barH), Color);
            // Other types get one line centred under the bars; a text wider than the code sticks
            // out equally on both sides.
            p.drawText(QPointF((W - fm.horizontalAdvance(shown)) / 2.0, y), shown);
        }
    }
    p.restore();
}

void LxDrawBarcode(TLxBarC& cell, const TLxRect& rc, QPainter& p)
{
    // Tests the cell's own text first and then the value worked out from it, as either may be
    // empty; the cell is then left unpainted.
    if (cell.Text.isEmpty())
        return;
    const QString text = lxvar::ToText(cell.GetValue());
    if (text.isEmpty())
        return;
    TLxBarcode bc;
    bc.Typ = cell.BarcodeType;
    bc.Text = text;
    bc.Checksum = cell.CheckSum;
    bc.Angle = cell.Angle;
    bc.ColorBar = LxColor(cell.TextColor);
    // This is where a text that cannot be encoded throws, before anything is painted. The
    // exception is not caught here and reaches the caller.
    const int w = bc.Width();
    const int angle = int(std::lround(cell.Angle)) % 360;
    QRectF r(rc.Left, rc.Top, rc.Right - rc.Left, rc.Bottom - rc.Top);
    // The whole cell is cleared before r is narrowed, so the part beside a locked code turns white
    // too.
    p.fillRect(r, Qt::white);
    // A locked width draws the bars at their own width, but never past the cell: a code longer
    // than its cell (a 13-digit Code 39 in a label) is narrowed into it rather than cut off by
    // the next label.
    if (cell.LockWidth) {
        // A code on its side runs along the height, so that is the side to limit. With w 95 in a
        // cell 200 wide the bars keep scale 1 at the left edge; with w 300 they shrink to two
        // thirds.
        if (angle != 0 && angle != 180)
            r.setHeight(std::min<double>(w, r.height()));
        else
            r.setWidth(std::min<double>(w, r.width()));
    }
    // Without a locked width r is still the full cell, and the bars are stretched or narrowed to
    // fill it.
    bc.DrawBarcode(p, r, cell.ShowText);
}
