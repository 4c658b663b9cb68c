// The window at its smallest (1024×600): every caption of the logger page
// is whole, whatever the column it stands in, and the third column's too
// with values filled in.
#include "app/MainForm.h"
#include "widgets/ElidedLabel.h"
#include "../support/WindowSupport.h"

#include <QScrollArea>
#include <QtTest>

#include <memory>

class TestSmallWindow : public QObject
{
    Q_OBJECT
private slots:
    void captionsAreWholeAtTheMinimumSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void captionsAreWholeAtTheMinimumSize()
    {
        QFETCH(QSize, size);
        auto window = std::make_unique<ConnectedWindow>();
        PROBEX_OPEN_CONNECTED_WINDOW(*window, size);
        TForm1 &form = *window->form;
        // Values long enough to press on their captions.
        QVERIFY(window->pty.write(">PB=13940;4145\r\n>MO=МТС [25001]\r\n>DN=UNIT-7\r\n"));
        QTRY_VERIFY(form.receivedTotal() > 0);
        QCoreApplication::processEvents();
        QStringList cut;
        const auto labels = form.findChildren<ElidedLabel *>();
        for (const ElidedLabel *label : labels) {
            // Captions: no value name; shown ones only.
            if (label->objectName().startsWith(QLatin1String("LL_")) || !label->isVisibleTo(&form)
                || label->text().isEmpty())
                continue;
            if (label->isElided())
                cut << QStringLiteral("%1 (%2 of %3 px)").arg(label->text()).arg(label->width()).arg(label->textAdvance());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestSmallWindow)
#include "tst_smallwindow.moc"
