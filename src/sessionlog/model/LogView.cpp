/*
 * Derives how the memo shows a line without altering it: its kind from the tag or note marker, its
 * stamp column as received time or elapsed milliseconds (via msecsBetween), and its bytes as
 * hex-dump rows.
 */
#include "sessionlog/model/LogView.h"

#include "core/Cp1251.h"

namespace LogView {

namespace {

constexpr int kStampChars = 12;
constexpr int kLinePrefix = kStampChars + 2; // stamp and two blanks
constexpr int kMaxTagChars = 8;
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

} // namespace

QString lineKind(const QString &memoLine)
{
    // A note has a blank and then '#' right after the stamp, e.g. "12:00:00.000 # gone".
    if (memoLine.size() > kStampChars + 2 && memoLine.at(kStampChars) == QLatin1Char(' ')
        && memoLine.at(kStampChars + 1) == QLatin1Char('#'))
        return QString::fromLatin1(kNoteKind);
    if (memoLine.size() > kLinePrefix && memoLine.at(kLinePrefix) == QLatin1Char('>')) {
        // The tag holds at most 8 characters after '>', so i runs from 15 to 22; for "12:00:00.000
        // >GS=1" the '=' at 17 yields ">GS=". Any character other than an ASCII letter or digit
        // ends the scan first, and the line counts as text.
        const qsizetype end = qMin<qsizetype>(memoLine.size(), kLinePrefix + kMaxTagChars + 1);
        for (qsizetype i = kLinePrefix + 1; i < end; ++i) {
            const QChar c = memoLine.at(i);
            if (c == QLatin1Char('='))
                return memoLine.mid(kLinePrefix, i - kLinePrefix + 1);
            if (!c.isLetterOrNumber() || c.unicode() > 127)
                break;
        }
    }
    return QString::fromUtf8(kTextKind);
}

qint64 msecsBetween(const QTime &from, const QTime &to)
{
    // An invalid time yields 0, which is why the first line's gap shows as "+0".
    if (!from.isValid() || !to.isValid())
        return 0;
    qint64 ms = from.msecsTo(to);
    // Across midnight: 23:59:59.500 to 00:00:00.250 gives -86399250, and adding a day makes it
    // 750.
    if (ms < 0)
        ms += kDayMs;
    return ms;
}

QString stampField(StampMode mode, const QTime &stamp, const QTime &sessionStart, const QTime &previous)
{
    switch (mode) {
    case StampMode::Received:
        break;
    case StampMode::FromStart:
        return QStringLiteral("+%1").arg(msecsBetween(sessionStart, stamp)).rightJustified(kStampChars);
    case StampMode::Gap:
        return QStringLiteral("+%1").arg(msecsBetween(previous, stamp)).rightJustified(kStampChars);
    }
    return stamp.toString(QStringLiteral("HH:mm:ss.zzz"));
}

QStringList hexRows(const QByteArray &bytes)
{
    constexpr int kRow = 16;
    QStringList rows;
    for (qsizetype at = 0; at < bytes.size(); at += kRow) {
        QString hex;
        QString text;
        for (int i = 0; i < kRow; ++i) {
            // Each missing byte in the last row becomes three blanks, which keeps the text column
            // aligned.
            if (at + i >= bytes.size()) {
                hex += QStringLiteral("   ");
                continue;
            }
            const auto byte = quint8(bytes.at(at + i));
            hex += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
            if (byte == '\r')
                text += QChar(0x240D);
            else if (byte == '\n')
                text += QChar(0x240A);
            else if (byte < 0x20 || byte == 0x7f)
                text += QChar(0x00B7);
            else {
                const char single = char(byte);
                const QString shown = Cp1251::toUnicode(&single, 1);
                text += shown.at(0).isPrint() ? shown : QString(QChar(0x00B7));
            }
        }
        // The offset is four lowercase hex digits, e.g. "0010" for the second row.
        rows << QStringLiteral("%1  %2 %3").arg(at, 4, 16, QLatin1Char('0')).arg(hex, text);
    }
    return rows;
}

} // namespace LogView
