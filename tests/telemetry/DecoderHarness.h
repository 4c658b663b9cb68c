#pragma once

// Shared by the decoder tests: a row is a list of frames fed through the
// real receive path into a RecordingSink, and what the controls show after
// the last one.

#include "core/Cp1251.h"
#include "core/StatusColors.h"
#include "telemetry/ReceivePath.h"
#include "telemetry/RecordingSink.h"

#include <QtTest>

// One expected control state. Bars ("SB_...") compare their position with
// the text as a number; captions ("LL0", "LLS2", "LLOWT1") their caption; a
// value control its text and colour. A null text means "not written by the
// last frame".
struct Expect
{
    QString control;
    QString text;
    Rgb color = StatusColor::clBlack;
};
using Expects = QList<Expect>;
using Feeds = QList<RecordingSink::Feed>;

Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(RecordingSink::Feed)

inline const QString kUnwritten;

inline bool isCaption(const QString &control)
{
    return !control.startsWith(QLatin1String("LL_")) && control.startsWith(QLatin1String("LL"));
}

// A frame without a line feed gets the terminal's "\r\n" appended.
inline QByteArray frameBytes(const QString &frame)
{
    const QString text = frame.contains(QLatin1Char('\n')) ? frame : frame + QLatin1String("\r\n");
    return Cp1251::fromUnicode(text);
}

inline void feedFrames(ReceivePath &path, RecordingSink &sink, const QStringList &frames)
{
    for (int i = 0; i < frames.size(); ++i) {
        // Only the last frame's writes are checked for strays.
        if (i == frames.size() - 1)
            sink.clearHistory();
        const QByteArray bytes = frameBytes(frames.at(i));
        path.receive(bytes.constData(), int(bytes.size()));
    }
}

inline QString colorName(Rgb color)
{
    return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0'));
}

// Compares every expectation, and that the last frame wrote nothing else
// (the byte counter aside).
inline void checkExpects(const RecordingSink &sink, const Expects &expects)
{
    QSet<QString> expected{QStringLiteral("LL_PIN")};
    for (const Expect &e : expects) {
        if (!e.text.isNull())
            expected.insert(e.control);
        if (e.control.startsWith(QLatin1String("SB_"))) {
            QCOMPARE(sink.bar(e.control), e.text.toInt());
        } else if (isCaption(e.control)) {
            QCOMPARE(sink.caption(e.control), e.text);
        } else if (e.text.isNull()) {
            QVERIFY2(!sink.touched().contains(e.control), qPrintable(e.control + QLatin1String(" was written")));
        } else {
            QVERIFY2(sink.hasValue(e.control), qPrintable(e.control + QLatin1String(" not written")));
            QCOMPARE(sink.text(e.control), e.text);
            QCOMPARE(colorName(sink.color(e.control)), colorName(e.color));
        }
    }
    for (const QString &control : sink.touched())
        QVERIFY2(expected.contains(control), qPrintable(QLatin1String("unexpected write to ") + control));

    // The last frame first wrote its controls in the order the expectations
    // list them: a record's steps run in a fixed order (">PB=" sets the bar
    // before the battery text, an input line its caption before its value).
    QSet<QString> seen;
    qsizetype previous = -1;
    for (const QString &control : sink.touched()) {
        if (seen.contains(control))
            continue;
        seen.insert(control);
        qsizetype at = -1;
        for (qsizetype i = 0; i < expects.size() && at < 0; ++i) {
            if (expects.at(i).control == control)
                at = i;
        }
        if (at < 0)
            continue;
        QVERIFY2(at >= previous, qPrintable(control + QLatin1String(" written out of order")));
        previous = at;
    }
}

// The frames a port would deliver: each ends after its line feed; a last one
// without a line feed stands as it is.
inline QList<QByteArray> splitAfterLineFeeds(const QByteArray &all)
{
    QList<QByteArray> frames;
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        end = end < 0 ? all.size() : end + 1;
        frames << all.mid(start, end - start);
        start = end;
    }
    return frames;
}
