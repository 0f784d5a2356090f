/*
 * Builds a JSON string literal by walking the UTF-16 units of the text, escaping those that need
 * it, and converts the result to UTF-8 at the end.
 */
#include "JsonText.h"

QByteArray JsonQuoted(const QString& Value, bool AsciiOnly)
{
    QString out;
    out.reserve(Value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : Value) {
        const char16_t u = ch.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            if (u < 0x20 || (AsciiOnly && u > 0x7e))
                out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}
