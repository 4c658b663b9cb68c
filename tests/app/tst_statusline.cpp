// The footer's message line: shortened at blanks, never inside a word, the
// whole message in a tooltip that shows it as plain text.
#include "app/StatusLine.h"

#include <QFontMetrics>
#include <QTextDocument>
#include <QtTest>

class TestStatusLine : public QObject
{
    Q_OBJECT
private slots:
    void elideAtWord_data();
    void elideAtWord();
    void tooltipNeverRendersMarkup();
    void lineAsksForNoWidth();
};

void TestStatusLine::elideAtWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("widthInChars"); // in widths of "x", so fonts do not matter

    const QString loss = QStringLiteral("12:00:01  Устройство отключено или перестало отвечать. Подробности: "
                                        "Связь с /dev/ttyUSB0 потеряна: Input/output error.");
    QTest::newRow("fits") << QStringLiteral("Порт ttyUSB0") << 40;
    QTest::newRow("long message, wide line") << loss << 60;
    QTest::newRow("long message, narrow line") << loss << 25;
    QTest::newRow("blanks in a row") << QStringLiteral("один   два   три   четыре   пять   шесть") << 20;
    QTest::newRow("one long word") << QStringLiteral("/dev/serial/by-id/usb-Veltor_Probex_A7X2-if00-port0") << 12;
}

void TestStatusLine::elideAtWord()
{
    QFETCH(QString, text);
    QFETCH(int, widthInChars);
    const QFontMetrics metrics(QFont{});
    const int width = widthInChars * metrics.horizontalAdvance(QLatin1Char('x'));
    const QString shown = StatusLine::elideAtWord(text, metrics, width);

    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    if (metrics.horizontalAdvance(text) <= width) {
        QCOMPARE(shown, text);
        return;
    }
    QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
    const QString kept = shown.chopped(1);
    if (!text.contains(QLatin1Char(' ')) || metrics.horizontalAdvance(text.section(QLatin1Char(' '), 0, 0)
                                                                      + QStringLiteral("…")) > width) {
        // Only a first word wider than the line is cut inside.
        QVERIFY(text.startsWith(kept));
        return;
    }
    // Whole words, and as many as fit.
    QVERIFY(text.startsWith(kept));
    QVERIFY(!kept.endsWith(QLatin1Char(' ')));
    QCOMPARE(text.at(kept.size()), QLatin1Char(' '));
    const qsizetype nextBlank = text.indexOf(QLatin1Char(' '), text.indexOf(QLatin1Char(' '), kept.size()) + 1);
    if (nextBlank > 0) {
        const QString longer = text.left(nextBlank).trimmed() + QStringLiteral("…");
        if (longer.size() > shown.size())
            QVERIFY2(metrics.horizontalAdvance(longer) > width, qPrintable(longer));
    }
}

void TestStatusLine::tooltipNeverRendersMarkup()
{
    StatusLine line;
    const QString plain = QStringLiteral("12:00:01  Порт ttyUSB0");
    line.setMessage(plain);
    QCOMPARE(line.text(), plain);
    QCOMPARE(line.toolTip(), plain);

    // A terminal's text that looks like markup is shown as it stands.
    const QString markup = QStringLiteral("поле \"<img src=/etc/passwd>\" записи >GAS=");
    line.setMessage(markup);
    QCOMPARE(line.text(), markup);
    QVERIFY(Qt::mightBeRichText(line.toolTip()));
    QTextDocument shown;
    shown.setHtml(line.toolTip());
    QCOMPARE(shown.toPlainText().simplified(), markup);

    line.clearMessage();
    QCOMPARE(line.text(), QString());
    QCOMPARE(line.toolTip(), QString());
}

void TestStatusLine::lineAsksForNoWidth()
{
    // A long message must not widen the window.
    StatusLine line;
    line.setMessage(QString(500, QLatin1Char('x')));
    QCOMPARE(line.minimumSizeHint().width(), 0);
}

QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
