// The gate that enables the command table's actions: the rule as a table,
// the block counts mirrored into the actions' "tag", and the window's own
// actions left alone.
#include "commands/CommandGate.h"
#include "commands/CommandTable.h"

#include <QAction>
#include <QtTest>

#include <memory>
#include <vector>

class TestCommandGate : public QObject
{
    Q_OBJECT
private:
    // Holds one action per commandTable row in table order, so action() can index by the Command
    // value; at() throws on an out-of-range index.
    std::vector<std::unique_ptr<QAction>> m_actions;
    std::unique_ptr<CommandGate> m_gate;

    QAction *action(Command command) const { return m_actions.at(size_t(command)).get(); }
    int tag(Command command) const { return action(command)->property("tag").toInt(); }

private slots:
    void init()
    {
        m_actions.clear();
        for (const CommandRow &row : commandTable())
            m_actions.push_back(std::make_unique<QAction>(QLatin1String(row.action)));
        // The vector keeps the actions alive; the gate reaches them only through this lookup.
        m_gate = std::make_unique<CommandGate>([this](Command command) { return action(command); });
    }

    void startsWithTheWritesBlockedAndThePortClosed()
    {
        QVERIFY(!m_gate->portOpen());
        // The four settings writes start blocked until their edits are
        // checked; the window's own actions are never gated.
        const QSet<QString> writes = {QStringLiteral("SettingsPinWrite"), QStringLiteral("SettinsPinWrite2"),
                                      QStringLiteral("SettingsStrWrite"), QStringLiteral("SettingsStrWrite2")};
        const QSet<QString> own = {QStringLiteral("StopAction"), QStringLiteral("FindAction"),
                                   QStringLiteral("CloseAcion"), QStringLiteral("GoHome"),
                                   QStringLiteral("StatClear"), QStringLiteral("SaveAction")};
        int blocked = 0;
        int enabled = 0;
        // Checks every command: the tag is 1 for the four writes and 0 for the rest, and with the
        // port closed only the window's own actions are enabled.
        for (int i = 0; i < kCommandCount; ++i) {
            const auto command = Command(i);
            const QString name = action(command)->text();
            const int expectedTag = writes.contains(name) ? 1 : 0;
            QVERIFY2(tag(command) == expectedTag, qPrintable(name));
            QVERIFY2(m_gate->blocked(command) == (expectedTag != 0), qPrintable(name));
            QVERIFY2(action(command)->isEnabled() == own.contains(name), qPrintable(name));
            blocked += m_gate->blocked(command);
            enabled += action(command)->isEnabled();
        }
        // The totals catch a name in either set that matches no action's text.
        QCOMPARE(blocked, writes.size());
        QCOMPARE(enabled, own.size());
    }

    void rule_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("device, open, free") << Command::UpdateState << true << 0 << true;
        QTest::newRow("device, closed, free") << Command::UpdateState << false << 0 << false;
        QTest::newRow("device, open, one block") << Command::PinWrite1 << true << 1 << false;
        // Any non-zero block count blocks, not only 1.
        QTest::newRow("device, open, blank at 3") << Command::PinWrite2 << true << 3 << false;
        QTest::newRow("device, closed, blocked") << Command::AccessWrite1 << false << 2 << false;
        QTest::newRow("write, open, checked") << Command::AccessWrite2 << true << 0 << true;
        QTest::newRow("console, open") << Command::RunConsole << true << 0 << true;
        // Own actions stay enabled with the port closed or with blocks set.
        QTest::newRow("own action, closed") << Command::Stop << false << 0 << true;
        QTest::newRow("own action, blocked") << Command::SaveLog << false << 1 << true;
    }

    void rule()
    {
        QFETCH(Command, command);
        QFETCH(bool, portOpen);
        QFETCH(int, blocks);
        QFETCH(bool, enabled);
        // The static rule is checked first, then the live gate's actions against the same expected
        // value.
        QCOMPARE(CommandGate::enabled(commandRow(command), portOpen, blocks), enabled);
        // The gate's actions follow the same rule, in either order of change.
        m_gate->setBlocks(command, blocks);
        m_gate->setPortOpen(portOpen);
        QCOMPARE(action(command)->isEnabled(), enabled);
        QCOMPARE(tag(command), blocks);
        QCOMPARE(m_gate->blocked(command), blocks != 0);
        // Setting blocks while the port is in the other state, then restoring it, must give the
        // same result as the first order.
        m_gate->setPortOpen(!portOpen);
        m_gate->setBlocks(command, blocks);
        m_gate->setPortOpen(portOpen);
        QCOMPARE(action(command)->isEnabled(), enabled);
    }

    // PinWrite1 starts blocked, so opening the port alone leaves it disabled.
    void clearingTheBlockEnablesOnlyWithThePortOpen()
    {
        m_gate->setPortOpen(true);
        QVERIFY(!action(Command::PinWrite1)->isEnabled());
        m_gate->setBlocks(Command::PinWrite1, 0);
        QVERIFY(action(Command::PinWrite1)->isEnabled());
        QCOMPARE(tag(Command::PinWrite1), 0);
        // Only that action changed.
        QVERIFY(!action(Command::PinWrite2)->isEnabled());
        QCOMPARE(tag(Command::PinWrite2), 1);
        // With the block cleared, closing the port still disables it.
        m_gate->setPortOpen(false);
        QVERIFY(!action(Command::PinWrite1)->isEnabled());
    }

    void ownActionsAreNotTouched()
    {
        // Whatever the window does with its own actions, the port's state
        // does not undo it.
        action(Command::SaveLog)->setEnabled(false);
        m_gate->setPortOpen(true);
        m_gate->setPortOpen(false);
        QVERIFY(!action(Command::SaveLog)->isEnabled());
        // Stop was never touched by the window and keeps its starting enabled state.
        QVERIFY(action(Command::Stop)->isEnabled());
    }
};

QTEST_MAIN(TestCommandGate)
#include "tst_commandgate.moc"
