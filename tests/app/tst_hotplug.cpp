// The window's port list following terminals plugged in and pulled out, and
// the reconnect to a terminal that restarts, through pseudo-terminals behind
// extra-port symlinks that come and go while the window runs.
#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "serial/DeviceReconnect.h"
#include "sessionlog/SessionLog.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The extra paths are looked at once a second; room to spare on a busy machine.
constexpr int kNoticeMs = 5000;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

bool pointLink(const QString &link, const QString &target)
{
    QFile::remove(link);
    return QFile::link(target, link);
}

} // namespace

class TestHotPlug : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PtyPair> m_a, m_b, m_c;
    std::unique_ptr<TForm1> m_form;
    QString m_linkA, m_linkB, m_linkC;

    template <class T> T *w(const char *name) const { return m_form->findChild<T *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return w<QLabel>(name); }
    QString status() const { return label("L_PSTAT")->text(); }
    QString footer() const { return label("StreamStatus")->text(); }
    QString memo() const
    {
        m_form->sessionLog()->flush();
        return w<QPlainTextEdit>("Memo")->toPlainText();
    }
    QAction *entry(const QString &path) const { return portEntry(*m_form, path); }
    QToolButton *button(const QString &path) const
    {
        for (QToolButton *b : w<QWidget>("PanelCOM")->findChildren<QToolButton *>()) {
            if (b->property("tag").toInt() > 0 && b->property("devicePath").toString() == path)
                return b;
        }
        return nullptr;
    }
    int number(const QString &path) const
    {
        QAction *item = entry(path);
        return item ? item->property("tag").toInt() : 0;
    }
    bool inUse(const QString &path) const
    {
        QToolButton *b = button(path);
        return b && b->parentWidget()->palette().color(QPalette::Window).rgb() == kBlack;
    }
    void checkSpeedsEnabled(bool enabled)
    {
        for (const char *name : {"br1", "br2", "br3", "br4", "br5"}) {
            QAction *speed = w<QAction>(name);
            QCOMPARE(speed->isEnabled(), speed->isChecked() || enabled);
        }
    }
    // Connected to the terminal on link A, which has shown a value.
    void connectToA()
    {
        QVERIFY(entry(m_linkA));
        entry(m_linkA)->trigger();
        QVERIFY2(m_form->driver()->Connected(), qPrintable(m_form->driver()->lastError()));
        QVERIFY(m_a->write(">GS=9;45;120;12;270\r\n"));
        QTRY_COMPARE(label("LL_GS0")->text(), QStringLiteral("9"));
    }
    // The terminal on link A restarts: its port goes away, device node and
    // all (the number of a closed pseudo-terminal may go at once to another
    // program's new one, so the link must not stay).
    void restartA()
    {
        m_a.reset();
        QVERIFY(QFile::remove(m_linkA));
        QTRY_VERIFY_WITH_TIMEOUT(m_form->reconnect()->isWaiting(), kNoticeMs);
        // The state keeps its words; the wait is said in its tooltip.
        QCOMPARE(status(), QStringLiteral("Нет подключения"));
        QVERIFY2(label("L_PSTAT")->toolTip().contains(QStringLiteral("Ожидание устройства")),
                 qPrintable(label("L_PSTAT")->toolTip()));
        QTRY_VERIFY_WITH_TIMEOUT(!entry(m_linkA), kNoticeMs);
    }
    // ... and comes back as a new pseudo-terminal under the same name.
    PtyPair *bringBackA()
    {
        m_a = std::make_unique<PtyPair>();
        QString why;
        if (!m_a->open(&why))
            return nullptr;
        return pointLink(m_linkA, m_a->slavePath()) ? m_a.get() : nullptr;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_a = std::make_unique<PtyPair>();
        m_b = std::make_unique<PtyPair>();
        m_c = std::make_unique<PtyPair>();
        QString why;
        if (!m_a->open(&why) || !m_b->open(&why) || !m_c->open(&why))
            QSKIP(qPrintable(why));
        m_linkA = m_dir->filePath(QStringLiteral("probex-a"));
        m_linkB = m_dir->filePath(QStringLiteral("probex-b"));
        m_linkC = m_dir->filePath(QStringLiteral("probex-c"));
        QVERIFY(pointLink(m_linkA, m_a->slavePath()));
        QVERIFY(pointLink(m_linkB, m_b->slavePath()));
        QLocale::setDefault(QLocale::c());
        // C is offered but not plugged in yet.
        m_form = formOffering({m_linkA, m_linkB, m_linkC});
    }
    void cleanup()
    {
        m_form.reset();
        m_a.reset();
        m_b.reset();
        m_c.reset();
        m_dir.reset();
    }

    void listFollowsPortsComingAndGoing()
    {
        QVERIFY(entry(m_linkA) && entry(m_linkB));
        QVERIFY(!entry(m_linkC) && !button(m_linkC)); // a path that leads nowhere is no port
        const int a = number(m_linkA);
        const int b = number(m_linkB);
        connectToA();

        // Plugged in: entry and button appear, without a refresh.
        QVERIFY(pointLink(m_linkC, m_c->slavePath()));
        QTRY_VERIFY_WITH_TIMEOUT(entry(m_linkC) && button(m_linkC), kNoticeMs);
        const int c = number(m_linkC);
        QVERIFY(c != a && c != b);
        QCOMPARE(button(m_linkC)->text(), QString::number(c));
        QCOMPARE(button(m_linkC)->toolTip(), QStringLiteral("Порт probex-c"));

        // Pulled out: both go; the other ports keep their numbers.
        QVERIFY(QFile::remove(m_linkB));
        QTRY_VERIFY_WITH_TIMEOUT(!entry(m_linkB) && !button(m_linkB), kNoticeMs);
        QCOMPARE(number(m_linkA), a);
        QCOMPARE(number(m_linkC), c);

        // Back again under its old number, in its old place.
        QVERIFY(pointLink(m_linkB, m_b->slavePath()));
        QTRY_VERIFY_WITH_TIMEOUT(entry(m_linkB) && button(m_linkB), kNoticeMs);
        QCOMPARE(number(m_linkB), b);
        QList<int> order;
        for (QAction *item : w<QMenu>("DeviceItem")->actions()) {
            const QString path = item->property("devicePath").toString();
            if (path == m_linkA || path == m_linkB || path == m_linkC)
                order << item->property("tag").toInt();
        }
        QCOMPARE(order, QList<int>({a, b, c}));

        // All along the open connection stayed, shown as it is.
        QVERIFY(m_form->driver()->Connected());
        QVERIFY(entry(m_linkA)->isChecked());
        QVERIFY(inUse(m_linkA));
        QVERIFY(!inUse(m_linkB) && !inUse(m_linkC));
        QCOMPARE(status(), QStringLiteral("Ok"));
        QVERIFY(m_a->write(">GS=7;45;120;12;270\r\n"));
        QTRY_COMPARE(label("LL_GS0")->text(), QStringLiteral("7"));
    }

    void restartedTerminalIsReconnected()
    {
        w<QAction>("br3")->trigger(); // 19200 bit/s
        connectToA();
        const int a = number(m_linkA);
        const qint64 total = m_form->receivedTotal();

        restartA();
        // Waiting: the port is closed, the state says so, nothing is cleared.
        QVERIFY(!m_form->driver()->Connected());
        QCOMPARE(label("L_PSTAT")->palette().color(QPalette::WindowText).rgb(), kRed);
        QVERIFY2(footer().contains(QStringLiteral("Устройство отключено или перестало отвечать")), qPrintable(footer()));
        checkSpeedsEnabled(true);
        QCOMPARE(label("LL_GS0")->text(), QStringLiteral("9"));

        QVERIFY(bringBackA());
        QTRY_VERIFY_WITH_TIMEOUT(m_form->driver()->Connected(), kNoticeMs);
        QCOMPARE(status(), QStringLiteral("Ok"));
        QVERIFY(!m_form->reconnect()->isWaiting());
        QCOMPARE(number(m_linkA), a);
        QVERIFY(entry(m_linkA)->isChecked());
        QVERIFY(inUse(m_linkA));
        checkSpeedsEnabled(false);
        QCOMPARE(footer(), QString());
        // The same speed, on the line itself.
        QCOMPARE(m_form->driver()->portSpeed(), TCommPortDriver::br19200);
        QCOMPARE(m_form->driver()->findChild<QSerialPort *>()->baudRate(), 19200);
        // The dashboard and the total went on from where they were.
        QCOMPARE(label("LL_GS0")->text(), QStringLiteral("9"));
        QCOMPARE(m_form->receivedTotal(), total);
        QVERIFY(m_a->write(">GS=11;45;120;12;270\r\n"));
        QTRY_COMPARE(label("LL_GS0")->text(), QStringLiteral("11"));

        // The log tells both events in lines of its own, between the
        // terminal's lines.
        const QStringList lines = memo().split(QLatin1Char('\n'));
        const QRegularExpression note(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d # (.*)$"));
        QStringList notes;
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = note.match(line);
            if (m.hasMatch())
                notes << m.captured(1);
        }
        QVERIFY2(notes.size() == 2, qPrintable(notes.join(QLatin1Char('\n'))));
        QVERIFY2(notes[0].startsWith(QStringLiteral("Устройство отключено или перестало отвечать (probex-a)")),
                 qPrintable(notes[0]));
        QVERIFY2(notes[1].startsWith(QStringLiteral("Устройство снова на связи (probex-a)")), qPrintable(notes[1]));
        QVERIFY(notes[1].contains(QStringLiteral("19200")));
        QVERIFY(lines.first().contains(QStringLiteral(">GS=9;")));
        QVERIFY(lines.last().contains(QStringLiteral(">GS=11;")));

        // A saved log carries the notes too.
        const QString saved = m_dir->filePath(QStringLiteral("saved.log"));
        QString error;
        QVERIFY2(m_form->sessionLog()->saveTo(saved, &error), qPrintable(error));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.count(" # "), 2);
        QVERIFY(QRegularExpression(QStringLiteral("\\r\\n\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d # "))
                    .match(QString::fromLatin1(bytes)).hasMatch());
    }

    void stopCancelsTheWait()
    {
        connectToA();
        restartA();
        w<QAction>("StopAction")->trigger();
        QVERIFY(!m_form->reconnect()->isWaiting());
        QCOMPARE(status(), QStringLiteral("Нет подключения"));
        QVERIFY(!label("L_PSTAT")->toolTip().contains(QStringLiteral("Ожидание устройства")));
        QCOMPARE(label("L_PNUM")->text(), QStringLiteral("-"));

        // The terminal comes back and is listed, but stays closed.
        QVERIFY(bringBackA());
        QTRY_VERIFY_WITH_TIMEOUT(entry(m_linkA), kNoticeMs);
        QVERIFY(!m_form->driver()->Connected());
        QCOMPARE(status(), QStringLiteral("Нет подключения"));
        QVERIFY(memo().contains(QStringLiteral(" # Ожидание устройства probex-a отменено")));
        QVERIFY(!memo().contains(QStringLiteral("снова на связи")));
    }

    void pickingAnotherPortCancelsTheWait()
    {
        connectToA();
        restartA();
        entry(m_linkB)->trigger();
        QVERIFY(m_form->driver()->Connected());
        QVERIFY(!m_form->reconnect()->isWaiting());
        QCOMPARE(m_form->driver()->devicePath(), m_linkB);

        QVERIFY(bringBackA());
        QTRY_VERIFY_WITH_TIMEOUT(entry(m_linkA), kNoticeMs);
        // Still on B.
        QCOMPARE(m_form->driver()->devicePath(), m_linkB);
        QVERIFY(inUse(m_linkB) && !inUse(m_linkA));
    }

    void waitEndsAfterTheLimit()
    {
        m_form->reconnect()->setLimitMs(300);
        connectToA();
        restartA();
        QTRY_VERIFY(!m_form->reconnect()->isWaiting());
        QCOMPARE(status(), QStringLiteral("Нет подключения"));
        QCOMPARE(label("L_PSTAT")->palette().color(QPalette::WindowText).rgb(), kRed);
        QVERIFY(!label("L_PSTAT")->toolTip().contains(QStringLiteral("Ожидание устройства")));
        QVERIFY2(footer().contains(QStringLiteral("ожидание прекращено")), qPrintable(footer()));
        QVERIFY(memo().contains(QStringLiteral(" # Устройство probex-a не вернулось")));

        // Once given up, a device coming back is only listed.
        QVERIFY(bringBackA());
        QTRY_VERIFY_WITH_TIMEOUT(entry(m_linkA), kNoticeMs);
        QVERIFY(!m_form->driver()->Connected());
    }
};

QTEST_MAIN(TestHotPlug)
#include "tst_hotplug.moc"
