/*
 * Checks, through data-driven Qt tests, what each row caption shows after a reset and which text
 * marks a sensor slot as free. Captions looked up by name must be of the caption kind and must
 * reset either to their input number with a colon or to the lone free-slot colon. A sweep over
 * every control counts both outcomes against the row counts. The free-slot rows check isFreeSlot
 * against plain equality with freeSlot().
 */
#include "core/Controls.h"

#include <QtTest>

// The row captions' one rule: what each caption shows after a reset, and
// which caption marks a sensor slot as free.
class TestRowCaption : public QObject
{
    Q_OBJECT

private slots:
    void afterReset_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        // An input caption resets to the digit in its name plus a colon, so LL4 gives "4:"; every
        // fuel-sensor and thermometer slot resets to the bare colon.
        QTest::newRow("first input") << "LL0" << "0:";
        QTest::newRow("fifth input") << "LL4" << "4:";
        QTest::newRow("last input") << "LL7" << "7:";
        QTest::newRow("first fuel sensor") << "LLS0" << ":";
        QTest::newRow("last fuel sensor") << "LLS5" << ":";
        QTest::newRow("first thermometer") << "LLOWT0" << ":";
        QTest::newRow("last thermometer") << "LLOWT5" << ":";
    }
    void afterReset()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        // The QVERIFY stops the test on an unknown name before the optional is dereferenced.
        const std::optional<Control> control = controlByName(caption);
        QVERIFY(control);
        QCOMPARE(controlKind(*control), ControlKind::Caption);
        QCOMPARE(RowCaption::afterReset(*control), shown);
    }

    // Every caption the decoders rename is an input's or a sensor slot's,
    // and a slot's reset caption is the free one.
    void everyCaptionResetsToItsRowsCaption()
    {
        int inputs = 0;
        int freeSlots = 0;
        for (int i = 0; i < kControlCount; ++i) {
            const auto control = static_cast<Control>(i);
            if (controlKind(control) != ControlKind::Caption)
                continue;
            const QString reset = RowCaption::afterReset(control);
            // Inputs are counted in control order, so the nth caption that is not a free slot must
            // reset to "n:"; for example, the third such caption seen must show "2:".
            if (RowCaption::isFreeSlot(reset))
                ++freeSlots;
            else if (reset == QString::number(inputs) + QLatin1Char(':'))
                ++inputs;
            else
                QFAIL(qPrintable(controlName(control) + QStringLiteral(" resets to ") + reset));
        }
        QCOMPARE(inputs, kInputRows);
        // Two free slots per sensor row, which matches the fuel-sensor and thermometer captions in
        // afterReset_data.
        QCOMPARE(freeSlots, 2 * kSensorRows);
    }

    void freeSlot_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("free");
        QTest::newRow("free") << ":" << true;
        QTest::newRow("taken by an address") << "28FF64A1B2C3D4E5:" << false;
        QTest::newRow("taken by a number") << "5:" << false;
        QTest::newRow("empty") << "" << false;
        // Only the exact text ":" is free, so an empty caption, a leading blank or a doubled colon
        // count as taken.
        QTest::newRow("blank before") << " :" << false;
        QTest::newRow("two colons") << "::" << false;
        QTest::newRow("an input's number") << "0:" << false;
    }
    void freeSlot()
    {
        QFETCH(QString, caption);
        QFETCH(bool, free);
        QCOMPARE(RowCaption::isFreeSlot(caption), free);
        // The predicate must agree with comparing against freeSlot(), so the two cannot drift
        // apart.
        QCOMPARE(caption == RowCaption::freeSlot(), free);
    }
};

QTEST_APPLESS_MAIN(TestRowCaption)
#include "tst_rowcaption.moc"
