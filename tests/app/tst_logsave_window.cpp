// Saving a large session from the real window runs beside it: lines keep
// arriving through the port and being shown while the file is written, the
// file holds exactly the session up to the moment the save started, a second
// save is refused with a message in the footer, and a cancelled save leaves
// the old file as it was.
#include "app/MainForm.h"
#include "app/StatusLine.h"
#include "serial/CommDrv.h"
#include "sessionlog/SessionLog.h"
#include "sessionlog/SessionLogSaver.h"
#include "widgets/FooterProgress.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <atomic>

namespace {

// Enough lines for several chunks of the copy.
constexpr int kSpoolLines = 120000;
const QTime kT0(9, 5, 3, 7);

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Holds a save on its saving thread after its first chunk until released.
struct SaveGate
{
    std::atomic<bool> reached{false};
    QSemaphore proceed;

    void install(SessionLogSaver &saver)
    {
        saver.setChunkHook([this](qint64) {
            if (!reached.exchange(true))
                proceed.acquire();
        });
    }
    void release() { proceed.release(); }
};

} // namespace

class TestLogSaveWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveRunsBesideTheWindow_data();
    void saveRunsBesideTheWindow();
    void cancel_leavesTheOldFile();

private:
    // The window connected to a pty and holding a large session.
    bool openWithLargeSession();
    QString footer() const { return m_connected->form->findChild<StatusLine *>("StreamStatus")->text(); }
    void sendLines(const QString &marker, int count);

    std::unique_ptr<QTemporaryDir> m_tmp; // one per test
    std::unique_ptr<ConnectedWindow> m_connected;
    SaveGate *m_gate = nullptr;
};

void TestLogSaveWindow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestLogSaveWindow::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_connected = std::make_unique<ConnectedWindow>();
    m_gate = new SaveGate;
}

void TestLogSaveWindow::cleanup()
{
    // A test that failed half-way must not leave the save held.
    m_gate->release();
    m_connected.reset();
    delete m_gate;
    m_gate = nullptr;
}

bool TestLogSaveWindow::openWithLargeSession()
{
    if (!m_connected->open())
        return false;
    m_connected->form->show();
    if (!m_connected->form->driver()->Connected())
        return false;
    sendLines(QStringLiteral("START"), 3);
    if (!QTest::qWaitFor([&] { return m_connected->form->sessionLog()->lineCount() == 3; }, 5000))
        return false;
    SessionLog *log = m_connected->form->sessionLog();
    for (int i = 0; i < kSpoolLines; ++i)
        log->appendAt(kT0.addMSecs(i), QStringLiteral(">GS=9;45;%1;12;270;ДУТ №%1\r\n").arg(i));
    return true;
}

void TestLogSaveWindow::sendLines(const QString &marker, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += QStringLiteral(">MARK=%1;%2\r\n").arg(marker).arg(i).toLatin1();
    QVERIFY(m_connected->pty.write(bytes));
}

void TestLogSaveWindow::saveRunsBesideTheWindow_data()
{
    QTest::addColumn<bool>("clearWhileSaving");
    QTest::newRow("lines arrive while saving") << false;
    QTest::newRow("log cleared while saving") << true;
}

void TestLogSaveWindow::saveRunsBesideTheWindow()
{
    QFETCH(bool, clearWhileSaving);
    QVERIFY2(openWithLargeSession(), qPrintable(m_connected->problem));
    TForm1 &form = *m_connected->form;
    SessionLog &log = *form.sessionLog();

    // The session as it stands before the save, written the blocking way.
    const QString reference = m_tmp->filePath("reference.log");
    QString error;
    QVERIFY2(log.saveTo(reference, &error), qPrintable(error));
    const QByteArray expected = readFile(reference);
    const qint64 linesAtStart = log.lineCount();
    QCOMPARE(linesAtStart, qint64(kSpoolLines + 3));

    m_gate->install(*form.logSaver());
    const QString path = m_tmp->filePath(QStringLiteral("saved-%1.log").arg(clearWhileSaving));
    QVERIFY(form.saveLogTo(path));
    QTRY_VERIFY(m_gate->reached.load());
    QVERIFY(form.logSaver()->isRunning());

    // The window goes on while the save is held half-way.
    if (clearWhileSaving)
        form.StatClearExecute();
    sendLines(QStringLiteral("DURING"), 5);
    const qint64 linesAfter = clearWhileSaving ? 5 : linesAtStart + 5;
    QTRY_COMPARE(log.lineCount(), linesAfter);
    auto *memo = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
    QTRY_VERIFY(memo->toPlainText().contains(QStringLiteral(">MARK=DURING;4")));
    // A save that lasts shows its bar and cancel in the footer's band.
    FooterProgress *progress = form.footerProgress();
    QTRY_VERIFY(progress->isVisible());
    QVERIFY(progress->cancelButton()->isVisible());
    QVERIFY(progress->bar()->value() > 0);

    // A second save is refused, with a message, and writes nothing.
    const QString second = m_tmp->filePath("second.log");
    QVERIFY(!form.saveLogTo(second));
    QVERIFY2(footer().contains(QStringLiteral("ещё сохраняется")), qPrintable(footer()));
    QVERIFY(!QFileInfo::exists(second));

    m_gate->release();
    QTRY_VERIFY(!form.logSaver()->isRunning());
    QVERIFY(!progress->isVisible());
    // Exactly the session up to the save's start, and the footer says so.
    QCOMPARE(readFile(path).size(), expected.size());
    QVERIFY(readFile(path) == expected);
    QVERIFY2(footer().contains(QStringLiteral("Лог записан")), qPrintable(footer()));
    QVERIFY2(footer().contains(QString::number(linesAtStart)), qPrintable(footer()));
    QVERIFY2(footer().contains(QStringLiteral("начала сохранения")), qPrintable(footer()));
    QVERIFY(QDir(m_tmp->path()).entryList({QStringLiteral(".*part*")}, QDir::Files | QDir::Hidden).isEmpty());

    // Nothing that came during the save is lost: the next save has it.
    const QString next = m_tmp->filePath("next.log");
    QVERIFY(form.saveLogTo(next));
    QTRY_VERIFY(!form.logSaver()->isRunning());
    const QByteArray nextBytes = readFile(next);
    QCOMPARE(nextBytes.count('\n'), linesAfter + 1);
    QVERIFY(nextBytes.contains(">MARK=DURING;4\r\n"));
    if (!clearWhileSaving)
        QVERIFY(nextBytes.startsWith(expected.chopped(2)));
}

void TestLogSaveWindow::cancel_leavesTheOldFile()
{
    QVERIFY2(openWithLargeSession(), qPrintable(m_connected->problem));
    TForm1 &form = *m_connected->form;
    const QString path = m_tmp->filePath("kept.log");
    QVERIFY(writeFile(path, "earlier log\r\n"));

    m_gate->install(*form.logSaver());
    QVERIFY(form.saveLogTo(path));
    QTRY_VERIFY(m_gate->reached.load());
    FooterProgress *progress = form.footerProgress();
    QTRY_VERIFY(progress->cancelButton()->isVisible());
    progress->cancelButton()->click();
    m_gate->release();
    QTRY_VERIFY(!form.logSaver()->isRunning());

    QCOMPARE(readFile(path), QByteArray("earlier log\r\n"));
    QVERIFY2(footer().contains(QStringLiteral("отменено")), qPrintable(footer()));
    QVERIFY(!progress->isVisible());
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.log")});
}

QTEST_MAIN(TestLogSaveWindow)
#include "tst_logsave_window.moc"
