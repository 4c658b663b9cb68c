#pragma once

#include <QByteArray>
#include <QString>

#include "core/StatusColors.h"

// Pieces of JSON written by hand where the output streams or keeps the
// order of its keys; the summary's controls go through QJsonDocument.
namespace JsonText {

// A JSON string literal, quotes included, UTF-8.
inline QByteArray string(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20)
                out += "\\u00" + QByteArray::number(byte, 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

// "#rrggbb", lowercase, the alpha left out.
inline QString color(Rgb rgb)
{
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

} // namespace JsonText
