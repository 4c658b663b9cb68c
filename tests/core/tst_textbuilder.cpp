// TextBuilder writes numbers as QString::number does, whatever their size
// and sign, and pads them with zeros to a width; staticText shares a literal.
#include "core/TextBuilder.h"

#include <QTest>

#include <limits>

class TestTextBuilder : public QObject
{
    Q_OBJECT
private slots:
    void numbersAsQStringNumber_data();
    void numbersAsQStringNumber();
    void paddedAndMixed();
    void staticTextIsTheLiteral();
};

void TestTextBuilder::numbersAsQStringNumber_data()
{
    QTest::addColumn<qint64>("value");
    // The values cover zero, the one- and two-digit edges on both signs, and the qint32 and qint64
    // limits, including qint64's minimum, whose magnitude has no positive qint64.
    const qint64 values[] = {0,
                             1,
                             -1,
                             9,
                             10,
                             -10,
                             123456789,
                             std::numeric_limits<qint32>::max(),
                             std::numeric_limits<qint32>::min(),
                             std::numeric_limits<qint64>::max(),
                             std::numeric_limits<qint64>::min()};
    for (const qint64 value : values)
        QTest::addRow("%lld", static_cast<long long>(value)) << value;
}

void TestTextBuilder::numbersAsQStringNumber()
{
    QFETCH(qint64, value);
    // Both the stream operator and numberText must match QString::number.
    QCOMPARE((TextBuilder() << value).toString(), QString::number(value));
    QCOMPARE(numberText(value), QString::number(value));
}

void TestTextBuilder::paddedAndMixed()
{
    TextBuilder text;
    text << u'-';
    // appendPadded pads to at least the given width with leading zeros and returns the builder for
    // chaining, so 7 at width 2 gives "07".
    text.appendPadded(7, 2) << u':';
    text.appendPadded(0, 3) << u':';
    // A number longer than the width, such as 12345 at width 2, is written whole and is never cut.
    text.appendPadded(12345, 2) << QLatin1String(" B ") << QStringView(u"мс") << QChar(u'x') << -42;
    QCOMPARE(text.toString(), QStringLiteral(u"-07:000:12345 B мсx-42"));
    QCOMPARE(text.size(), text.toString().size());

    // Longer than the builder's room on the stack.
    TextBuilder longText;
    QString expected;
    // The numbers 0 to 99, each followed by a separator, give 10×2 + 90×3 = 290 characters.
    for (int i = 0; i < 100; ++i) {
        longText << i << u';';
        expected += QString::number(i) + QLatin1Char(';');
    }
    QCOMPARE(longText.toString(), expected);
}

void TestTextBuilder::staticTextIsTheLiteral()
{
    static constexpr char16_t kLiteral[] = u"Ошибка";
    const QString text = staticText(kLiteral);
    QCOMPARE(text, QStringLiteral(u"Ошибка"));
    // Six UTF-16 units; the literal's terminating null is not counted.
    QCOMPARE(text.size(), 6);
    QCOMPARE(staticText(u""), QString(QLatin1String("")));
}

QTEST_GUILESS_MAIN(TestTextBuilder)
#include "tst_textbuilder.moc"
