#pragma once

// Runs one of the built command-line tools to its end and keeps what it said.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

inline ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

#ifdef PROBEX_DECODE_PATH
inline ToolRun runDecode(const QStringList &arguments)
{
    return runTool(QStringLiteral(PROBEX_DECODE_PATH), arguments);
}
#endif

inline QString decodeFixture(const char *name)
{
    return QStringLiteral(PROBEX_TEST_DATA "/decode/") + QLatin1String(name);
}

#ifdef PROBEX_SIM_PATH
// A simulator process, killed when the test leaves its scope.
class SimProcess
{
public:
    SimProcess() = default;
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;
    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts it and returns the device path it prints on its first line;
    // empty when it did not start or ended instead.
    QString start(const QStringList &arguments, int timeoutMs = 5000)
    {
        m_process.start(QStringLiteral(PROBEX_SIM_PATH), arguments);
        if (!m_process.waitForStarted(timeoutMs))
            return {};
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(timeoutMs))
                return {};
        }
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};
#endif

// The frames a saved log holds, read here without the tool's parser: the text
// after the twelve stamp characters and two blanks, then CR LF.
inline QByteArray framesOfLog(const QByteArray &log)
{
    QByteArray frames;
    for (QByteArray line : log.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() >= 14 && line.mid(12, 2) == "  ")
            frames += line.mid(14) + "\r\n";
    }
    return frames;
}
