// The recording of the session to a file: the real program killed without
// warning keeps every line that came more than a second before, in the saved
// log's form; a recording that cannot be written stops with a message and the
// window goes on; the action appends to a file and stops cleanly.
#include "app/LogTools.h"
#include "app/MainForm.h"
#include "app/StatusLine.h"
#include "core/Cp1251.h"
#include "sessionlog/SessionLog.h"
#include "../support/DialogSupport.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

namespace {

// One received line and how the saved log writes it after the stamp: secrets
// masked, everything else as it came.
struct LineKind
{
    const char *sent;     // %1: the line's number
    const char *recorded; // the same, as the file holds it
};

const LineKind kKinds[] = {
    {">GS=9;45;%1;12;270", ">GS=9;45;%1;12;270"},
    {">PIN1=%1", ">PIN1=****"},
    {">SB=1;0;%1", ">SB=1;0;%1"},
    {"Модем: регистрация в сети, попытка %1", "Модем: регистрация в сети, попытка %1"},
    {">ISS1=internet.ru;user;пароль%1", ">ISS1=internet.ru;user;****"},
    {">PIN2=99%1", ">PIN2=****"},
    {"ДУТ №%1: уровень 1234, t=+21", "ДУТ №%1: уровень 1234, t=+21"},
};

constexpr int kLines = 400;

QString kindLine(const char *pattern, int number)
{
    return QString::fromUtf8(pattern).arg(number);
}

const QRegularExpression kRecordedLine(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  (.*)$"));

// The file's lines after the bytes it held before; false when they are not
// CR LF-ended Windows-1251 lines.
QStringList recordedLines(const QByteArray &bytes)
{
    QStringList lines;
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        return {QStringLiteral("<not ended by CR LF>")};
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.endsWith('\r'))
            return {QStringLiteral("<a line without CR>")};
        lines << Cp1251::toUnicode(line.chopped(1));
    }
    return lines;
}

#ifdef Q_OS_LINUX
// Whether process pid holds path open: the window opened its port.
bool holdsOpen(qint64 pid, const QString &path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            return true;
    }
    return false;
}
#endif

} // namespace

class TestRecording : public QObject
{
    Q_OBJECT
private slots:
    void killedProgram_keepsEveryLineMasked()
    {
#ifndef Q_OS_LINUX
        QSKIP("looks at the program's open files through /proc");
#else
        PtyPair pty;
        QString problem;
        if (!pty.open(&problem))
            QSKIP(qPrintable(problem));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("сеанс.log"));
        const QByteArray before = Cp1251::fromUnicode(QStringLiteral("12:00:00.000  прежняя запись\r\n"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(before);
        }

        QProcess probex;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probex.setProcessEnvironment(environment);
        probex.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probex.start(QStringLiteral(PROBEX_PATH), {QStringLiteral("--port"), pty.slavePath(),
                                                     QStringLiteral("--record"), path});
        QVERIFY(probex.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(probex.processId(), pty.slavePath()), 20000);

        QStringList expected;
        QByteArray chunk;
        for (int i = 0; i < kLines; ++i) {
            const LineKind &kind = kKinds[i % std::size(kKinds)];
            chunk += Cp1251::fromUnicode(kindLine(kind.sent, i)) + "\r\n";
            expected << kindLine(kind.recorded, i);
            // Several reads of a few lines each, as a terminal sends them.
            if (i % 37 == 36 || i == kLines - 1) {
                QVERIFY(pty.write(chunk));
                chunk.clear();
                QTest::qWait(20);
            }
        }
        // The window is killed 2.5 s after the last line, with no chance to
        // write anything more.
        QTest::qWait(2500);
        ::kill(pid_t(probex.processId()), SIGKILL);
        QVERIFY(probex.waitForFinished(10000));
        QCOMPARE(probex.exitStatus(), QProcess::CrashExit);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(bytes.startsWith(before), "the file was not appended to");
        const QStringList lines = recordedLines(bytes.mid(before.size()));
        QCOMPARE(lines.size(), kLines);
        QString lastStamp;
        for (int i = 0; i < kLines; ++i) {
            const QRegularExpressionMatch match = kRecordedLine.match(lines.at(i));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
            QCOMPARE(match.captured(1), expected.at(i));
            QVERIFY(lines.at(i).left(12) >= lastStamp);
            lastStamp = lines.at(i).left(12);
        }
        QVERIFY(!bytes.contains("пароль"));
#endif
    }

    void writeFailure_stopsRecordingAndWindowGoesOn()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("needs /dev/full, a device that is always full");
        TForm1 form;
        auto *record = form.findChild<QAction *>(QStringLiteral("RecordSessionAction"));
        QVERIFY(record);
        QCOMPARE(record->parent(), &form);
        QVERIFY(form.logTools()->startRecording(QStringLiteral("/dev/full")));
        QVERIFY(record->isChecked());
        const QByteArray frame = ">GS=9;45;120;12;270\r\n";
        form.QReceiveData(form.driver(), frame.constData(), int(frame.size()));
        QTRY_VERIFY(!record->isChecked());
        auto *status = form.findChild<StatusLine *>(QStringLiteral("StreamStatus"));
        QVERIFY(status->text().contains(QStringLiteral("Запись сеанса остановлена")));
        QVERIFY(status->text().contains(QStringLiteral("/dev/full")));
        // The session itself goes on and keeps its lines.
        form.QReceiveData(form.driver(), frame.constData(), int(frame.size()));
        form.sessionLog()->flush();
        QCOMPARE(form.sessionLog()->lineCount(), 2);
        QVERIFY(!form.sessionLog()->isRecording());
    }

    void windowDestroyedWhileRecording_keepsItsLastLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.log"));
        {
            TForm1 form;
            QVERIFY(form.logTools()->startRecording(path));
            for (const QByteArray &frame : {QByteArray(">SB=1\r\n"), QByteArray(">PIN2=4321\r\n")})
                form.QReceiveData(form.driver(), frame.constData(), int(frame.size()));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = recordedLines(file.readAll());
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(1).endsWith(QStringLiteral("  >PIN2=****")));
    }

    void action_appendsFromItsStartAndStops()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.log"));
        TForm1 form;
        auto *record = form.findChild<QAction *>(QStringLiteral("RecordSessionAction"));
        auto *button = form.findChild<QToolButton *>(QStringLiteral("RecordSessionButton"));
        QVERIFY(record && button);
        const auto feed = [&form](const QByteArray &frame) {
            form.QReceiveData(form.driver(), frame.constData(), int(frame.size()));
        };
        feed(">SB=before\r\n");
        for (int round = 0; round < 2; ++round) {
            // The dialog is made at the first use; the same one comes back.
            QFileDialog *asked = nullptr;
            QTimer::singleShot(0, this, [&asked, path] {
                asked = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (asked)
                    answerWith(asked, path);
            });
            record->trigger();
            QVERIFY(asked);
            QCOMPARE(asked, form.findChild<QFileDialog *>(QStringLiteral("RecordDialog")));
            QVERIFY(form.sessionLog()->isRecording());
            QVERIFY(button->isChecked());
            QVERIFY(button->text().contains(QStringLiteral("rec.log")));
            feed(QStringLiteral(">SB=round%1\r\n").arg(round).toLatin1());
            record->trigger(); // stops: what came is in the file at once
            QVERIFY(!form.sessionLog()->isRecording());
            QVERIFY(!button->isChecked());
            feed(">SB=after\r\n");
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = recordedLines(file.readAll());
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith(QStringLiteral("  >SB=round0")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral("  >SB=round1")));
    }
};

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"
