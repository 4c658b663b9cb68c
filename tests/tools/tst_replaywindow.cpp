// Two paths from one saved session log to what the technician sees: the
// simulator replays it through a pseudo-terminal into the real window, and
// probex-decode decodes it without one. Control by control they must agree.
#include "../support/WindowSupport.h"
#include "ToolProcess.h"

#include "sessionlog/model/SessionLogLine.h"
#include "telemetry/ReceivePath.h"
#include "telemetry/RecordingSink.h"
#include "widgets/MaskedEdit.h"

#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString rgbText(const QColor &color)
{
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// What a value control shows: its text, and its colour where the window
// colours it (a masked edit keeps its own).
struct Shown
{
    QString text;
    QString color; // empty: not coloured by the value
};

bool shownBy(const QWidget *widget, Shown &shown)
{
    if (const auto *masked = qobject_cast<const MaskedEdit *>(widget)) {
        shown = Shown{masked->text(), QString()};
        return true;
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        shown = Shown{label->text(), rgbText(label->palette().color(QPalette::WindowText))};
        return true;
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        shown = Shown{edit->text(), rgbText(edit->palette().color(QPalette::Text))};
        return true;
    }
    return false;
}

} // namespace

class TestReplayWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void replayedLogShowsWhatTheDecoderReports();
};

void TestReplayWindow::replayedLogShowsWhatTheDecoderReports()
{
    const QString log = decodeFixture("all-records.log");
    const ToolRun decode = runDecode({log});
    QCOMPARE(decode.exitCode, 0);
    const QJsonObject summary = decode.json();
    const QJsonObject reported = summary.value(QStringLiteral("controls")).toObject();
    const qint64 bytes = summary.value(QStringLiteral("bytes")).toInteger();
    QVERIFY(reported.size() > 100);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("veltor-replay"));
    SimProcess sim;
    const QString device = sim.start({QStringLiteral("--replay"), log, QStringLiteral("--speed"),
                                      QStringLiteral("max"), QStringLiteral("--link"), link});
    if (device.isEmpty() && !QFile::exists(QStringLiteral("/dev/ptmx")))
        QSKIP("no pseudo-terminals on this machine: mount devpts to run this test");
    QVERIFY2(device.startsWith(QLatin1String("/dev/")), qPrintable(device));

    std::unique_ptr<TForm1> form = formOffering({link});
    QAction *entry = portEntry(*form, link);
    QVERIFY(entry);
    entry->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(form->receivedTotal(), bytes, 30000);
    // Let the window settle what the last read brought.
    QTest::qWait(100);
    QCOMPARE(form->receivedTotal(), bytes);

    QStringList compared;
    for (const QWidget *widget : form->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        Shown shown;
        if (!name.startsWith(QLatin1String("LL_")) || !shownBy(widget, shown))
            continue;
        const QJsonObject value = reported.value(name).toObject();
        if (value.isEmpty()) {
            // Not written: still in the reset state (or empty, for a masked edit).
            QVERIFY2(shown.text == QLatin1String("-") || shown.text.isEmpty(),
                     qPrintable(name + QLatin1String(" shows ") + shown.text + QLatin1String(" unreported")));
            continue;
        }
        QCOMPARE(shown.text, value.value(QStringLiteral("text")).toString());
        if (!shown.color.isEmpty())
            QVERIFY2(shown.color == value.value(QStringLiteral("color")).toString(),
                     qPrintable(name + QLatin1String(": ") + shown.color + QLatin1String(" in the window, ")
                                + value.value(QStringLiteral("color")).toString() + QLatin1String(" decoded")));
        compared << name;
    }
    // Every control the decoder reports exists in the window and was compared.
    for (auto it = reported.begin(); it != reported.end(); ++it)
        QVERIFY2(compared.contains(it.key()), qPrintable(it.key() + QLatin1String(" not found in the window")));

    // The two bars, against the same decoders fed the log in this process.
    RecordingSink sink;
    ReceivePath path(sink);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const SessionLogLine::Parsed parsed = SessionLogLine::parse(line);
        if (parsed.kind != SessionLogLine::Kind::Terminal)
            continue;
        const QByteArray frame = parsed.text.toByteArray() + "\r\n";
        path.receive(frame.constData(), int(frame.size()));
    }
    QCOMPARE(path.receivedTotal(), bytes);
    for (const QString &bar : {QStringLiteral("SB_PB"), QStringLiteral("SB_ML")}) {
        const auto *progress = form->findChild<QProgressBar *>(bar);
        QVERIFY2(progress, qPrintable(bar));
        QVERIFY(sink.bar(bar) > 0);
        QCOMPARE(progress->value(), qBound(progress->minimum(), sink.bar(bar), progress->maximum()));
    }
}

QTEST_MAIN(TestReplayWindow)
#include "tst_replaywindow.moc"
