// Drives the real probex window through a pseudo-terminal and prints what
// it costs: CPU seconds per second of the probex process, bytes taken in,
// how long it stays busy after the feed stops, its peak memory, and the
// latency from a value's last byte written to the control showing it.
//
// The window is started with PROBEX_TEXT_PROBE naming the control a probe
// record sets; it then prints "probex-probe <CLOCK_MONOTONIC ns> <text>" on
// stderr whenever that control paints a new text. The probe record (">SMS=")
// is left out of the background feed, so that no other line sets the control.
//
// Phases: idle probes, line rate (115-byte chunks every 10 ms, 11 520 B/s),
// full rate (as fast as the pty takes bytes). Figures only, nothing asserted.
//
// --setup starts the window with one of its optional views on, so that
// tools/bench-pair.sh can run it next to the plain window: the check window
// open, the log's search bar open on a pattern that matches about every
// fourth line of the feed, or every line recorded to a file.
//
// --start-runs N measures the start instead: from fork to the window's first
// picture with its event loop free again (the window's PROBEX_SHOWN_PROBE
// hook), N times, alternated with the bare window of probex-bench-paintfloor
// (--floor) on the same display, and for probex also to the first value it
// shows from the port.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kProbeControl = "LL_SMSOUT";
constexpr const char *kProbeTag = ">SMS=";
constexpr long long kMs = 1000000;
constexpr long long kSecond = 1000 * kMs;
constexpr size_t kLineRateChunk = 115;
constexpr long long kLineRatePeriod = 10 * kMs;
constexpr long long kProbeTimeout = 3 * kSecond;
// The feed counts as drained once the pty is empty and the process uses at
// most kQuietTicks of CPU over kQuietSpan.
constexpr long long kQuietSpan = 500 * kMs;
constexpr long long kQuietTicks = 1;
// The search setup's pattern: ">C" begins the 21 counter and calibration
// records (">CA=" to ">CV=") of the 90 feed lines, about one in four; the
// feeder prints the share it finds.
constexpr const char *kSearchPattern = ">C";
constexpr long long kStartTimeout = 60 * kSecond;
constexpr long long kStartProbeInterval = 20 * kMs;

// The window's optional views, each started through the window's own
// benchmark hooks or command line.
struct Setup
{
    const char *name;
    const char *variable; // set in the window's environment, or nullptr
    const char *value;
    bool record;          // --record to a temporary file
};

const Setup kSetups[] = {
    {"plain", nullptr, nullptr, false},
    {"check", "PROBEX_BENCH_OPEN", "check", false},
    {"search", "PROBEX_BENCH_SEARCH", kSearchPattern, false},
    {"record", nullptr, nullptr, true},
};

long long nowNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * kSecond + t.tv_nsec;
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "probex-bench-window: %s\n", what.c_str());
    std::exit(2);
}

struct Options
{
    std::string probex;
    std::string data;
    double lineSeconds = 60;
    double fullSeconds = 30;
    int idleProbes = 20;
    long long probeInterval = 250 * kMs;
    const Setup *setup = &kSetups[0];
    int startRuns = 0;
    std::string floor;
};

const Setup *findSetup(const std::string &name)
{
    for (const Setup &setup : kSetups) {
        if (name == setup.name)
            return &setup;
    }
    fail("unknown setup " + name + " (plain, check, search, record)");
}

Options parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--probex")
            options.probex = value();
        else if (arg == "--data")
            options.data = value();
        else if (arg == "--line-seconds")
            options.lineSeconds = std::stod(value());
        else if (arg == "--full-seconds")
            options.fullSeconds = std::stod(value());
        else if (arg == "--idle-probes")
            options.idleProbes = std::stoi(value());
        else if (arg == "--probe-interval-ms")
            options.probeInterval = std::stoll(value()) * kMs;
        else if (arg == "--setup")
            options.setup = findSetup(value());
        else if (arg == "--start-runs")
            options.startRuns = std::stoi(value());
        else if (arg == "--floor")
            options.floor = value();
        else
            fail("unknown option " + arg + " (--probex PATH --data FILE [--line-seconds N] [--full-seconds N] "
                 "[--idle-probes N] [--probe-interval-ms N] [--setup plain|check|search|record] "
                 "[--start-runs N --floor PATH])");
    }
    if (options.probex.empty() || options.data.empty())
        fail("--probex and --data are required");
    if (options.startRuns > 0 && options.floor.empty())
        fail("--start-runs needs --floor");
    return options;
}

// The telemetry lines to cycle through, each ended by CR LF, without the
// probe's record.
std::vector<std::string> readFeedLines(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.empty() || line.rfind(kProbeTag, 0) == 0)
            continue;
        lines.push_back(line + "\r\n");
    }
    if (lines.empty())
        fail(path + " holds no lines");
    return lines;
}

long long cpuTicksOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name in parentheses, which may hold blanks.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stoll(field);
        else if (index == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return utime + stime;
}

long long statusKiB(pid_t pid, const char *key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key)));
    }
    return -1;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const size_t rank = size_t(std::max(1.0, std::ceil(fraction * double(values.size()))));
    return values[std::min(rank, values.size()) - 1];
}

struct PhaseFigures
{
    std::string name;
    double seconds = 0;
    long long bytes = 0;
    double cpuPerSecond = -1;
    double drainMs = -1;
    std::vector<double> latenciesMs;
    int probesLost = 0;
    long long hwmKiB = -1;
    long long rssKiB = -1;
};

class Bench
{
public:
    explicit Bench(const Options &options) : m_options(options), m_lines(readFeedLines(options.data)) {}

    void start()
    {
        openPty();
        spawnProbex();
        // The window opens the port once it has started: probes until one
        // comes through.
        const long long deadline = nowNs() + 60 * kSecond;
        for (;;) {
            if (nowNs() > deadline)
                fail("the window never showed a probe value (is DISPLAY set? see its stderr above)");
            const int id = queueProbe();
            flushAll(nowNs() + kSecond);
            if (waitProbe(id, nowNs() + kSecond) >= 0)
                break;
        }
        std::fprintf(stderr, "probex-bench-window: window %d connected to %s\n", int(m_child), m_slavePath.c_str());
    }

    PhaseFigures idle()
    {
        PhaseFigures figures;
        figures.name = "idle";
        for (int i = 0; i < m_options.idleProbes; ++i) {
            pumpUntil(nowNs() + 100 * kMs);
            const int id = queueProbe();
            flushAll(nowNs() + kSecond);
            const double latency = waitProbe(id, nowNs() + kProbeTimeout);
            if (latency < 0)
                ++figures.probesLost;
            else
                figures.latenciesMs.push_back(latency);
        }
        figures.hwmKiB = statusKiB(m_child, "VmHWM:");
        figures.rssKiB = statusKiB(m_child, "VmRSS:");
        return figures;
    }

    // Feeds for `seconds`: paced chunks, or as fast as the pty takes them.
    PhaseFigures feed(const std::string &name, double seconds, bool paced)
    {
        PhaseFigures figures;
        figures.name = name;
        m_probeSentAt.clear();
        const long long begin = nowNs();
        const long long end = begin + (long long)(seconds * kSecond);
        const long long cpuBegin = cpuTicksOf(m_child);
        long long nextProbe = begin + m_options.probeInterval;
        long long nextChunk = begin;
        long long written = 0;
        while (nowNs() < end) {
            const long long now = nowNs();
            if (now >= nextProbe) {
                queueProbe();
                nextProbe += m_options.probeInterval;
            }
            if (paced) {
                if (now >= nextChunk) {
                    m_allowance += kLineRateChunk;
                    nextChunk += kLineRatePeriod;
                }
                topUp(m_allowance);
                written += writeSome(m_allowance);
                pumpOnce(std::min({nextChunk, nextProbe, end}), m_allowance > 0);
            } else {
                topUp(64 * 1024);
                written += writeSome(m_pending.size());
                pumpOnce(std::min(nextProbe, end), true);
            }
        }
        const long long stop = nowNs();
        const long long cpuEnd = cpuTicksOf(m_child);
        figures.seconds = double(stop - begin) / kSecond;
        figures.bytes = written;
        figures.cpuPerSecond = double(cpuEnd - cpuBegin) / double(sysconf(_SC_CLK_TCK)) / figures.seconds;
        // The feed stops at the end of the line being written; what was queued
        // after it (probes included) is dropped.
        m_allowance = 0;
        const size_t lineEnd = m_pending.find('\n');
        m_pending.resize(lineEnd == std::string::npos ? 0 : lineEnd + 1);
        m_pendingLineEnd = m_pending.size();
        while (!m_probeEnds.empty() && m_probeEnds.back().first > m_writtenTotal + (long long)m_pending.size())
            m_probeEnds.pop_back();
        flushAll(nowNs() + 30 * kSecond);
        figures.drainMs = double(drainedAt() - stop) / kMs;
        for (const auto &[id, sentAt] : m_probeSentAt) {
            const double latency = waitProbe(id, nowNs() + kProbeTimeout);
            if (latency < 0) {
                ++figures.probesLost;
                std::fprintf(stderr, "probex-bench-window: probe %d (sent %.3f s into the phase) never shown\n", id,
                             double(sentAt - begin) / kSecond);
            } else {
                figures.latenciesMs.push_back(latency);
            }
        }
        figures.hwmKiB = statusKiB(m_child, "VmHWM:");
        figures.rssKiB = statusKiB(m_child, "VmRSS:");
        return figures;
    }

    void stop()
    {
        if (m_child > 0) {
            kill(m_child, SIGTERM);
            int status = 0;
            waitpid(m_child, &status, 0);
            m_child = -1;
        }
        if (!m_recordPath.empty()) {
            std::remove(m_recordPath.c_str());
            m_recordPath.clear();
        }
        if (m_master >= 0)
            close(m_master);
        if (m_slave >= 0)
            close(m_slave);
        if (m_stderr >= 0)
            close(m_stderr);
        m_master = m_slave = m_stderr = -1;
    }

    ~Bench() { stop(); }

    struct StartFigures
    {
        double shownMs = -1;      // fork to the first picture, event loop free
        double firstValueMs = -1; // fork to the first probe value painted
    };

    // Starts the window and sends a probe line every kStartProbeInterval
    // until one is painted.
    StartFigures timeStart()
    {
        openPty();
        spawnProbex();
        const long long deadline = m_spawnedAt + kStartTimeout;
        while (m_probeShownAt.empty()) {
            if (nowNs() > deadline)
                fail("the window never showed a probe value within a minute");
            queueProbe();
            flushAll(nowNs() + kSecond);
            pumpUntil(nowNs() + kStartProbeInterval);
        }
        while (m_shownAt < 0 && nowNs() < deadline)
            pumpOnce(nowNs() + 5 * kMs);
        StartFigures figures;
        figures.firstValueMs = double(m_probeShownAt.begin()->second - m_spawnedAt) / kMs;
        for (const auto &[id, at] : m_probeShownAt)
            figures.firstValueMs = std::min(figures.firstValueMs, double(at - m_spawnedAt) / kMs);
        if (m_shownAt >= 0)
            figures.shownMs = double(m_shownAt - m_spawnedAt) / kMs;
        stop();
        return figures;
    }

private:
    void openPty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            fail(std::string("no pseudo-terminal: ") + std::strerror(errno));
        m_slavePath = ptsname(m_master);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // Kept open for the whole run: the window's close and reopen never
        // hang the line up, and FIONREAD on it tells what the window has not
        // read yet.
        m_slave = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY);
        if (m_slave < 0)
            fail("cannot open " + m_slavePath);
        termios settings {};
        if (tcgetattr(m_slave, &settings) == 0) {
            cfmakeraw(&settings);
            tcsetattr(m_slave, TCSANOW, &settings);
        }
    }

    void spawnProbex()
    {
        const Setup &setup = *m_options.setup;
        if (setup.record) {
            char path[] = "/tmp/probex-bench-record-XXXXXX";
            const int fd = mkstemp(path);
            if (fd < 0)
                fail("cannot make a file to record to");
            close(fd);
            m_recordPath = path;
        }
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            fail("pipe");
        m_spawnedAt = nowNs();
        m_child = fork();
        if (m_child < 0)
            fail("fork");
        if (m_child == 0) {
            dup2(pipeFds[1], STDERR_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
            close(m_master);
            close(m_slave);
            setenv("PROBEX_TEXT_PROBE", kProbeControl, 1);
            setenv("PROBEX_SHOWN_PROBE", "1", 1);
            setenv("PROBEX_EXTRA_PORTS", m_slavePath.c_str(), 1);
            if (setup.variable)
                setenv(setup.variable, setup.value, 1);
            if (setup.record)
                execl(m_options.probex.c_str(), m_options.probex.c_str(), "--port", m_slavePath.c_str(), "--record",
                      m_recordPath.c_str(), static_cast<char *>(nullptr));
            else
                execl(m_options.probex.c_str(), m_options.probex.c_str(), "--port", m_slavePath.c_str(),
                      static_cast<char *>(nullptr));
            std::fprintf(stderr, "cannot start %s: %s\n", m_options.probex.c_str(), std::strerror(errno));
            _exit(127);
        }
        close(pipeFds[1]);
        m_stderr = pipeFds[0];
        fcntl(m_stderr, F_SETFL, fcntl(m_stderr, F_GETFL) | O_NONBLOCK);
    }

    // Appends a probe record with a value never shown before; returns its id.
    int queueProbe()
    {
        const int id = ++m_lastProbe;
        m_pending.insert(m_pendingLineEnd, std::string(kProbeTag) + "0;0;" + std::to_string(id) + "\r\n");
        m_pendingLineEnd = m_pending.size();
        m_probeEnds.emplace_back(m_writtenTotal + (long long)m_pending.size(), id);
        return id;
    }

    // Keeps at least `bytes` of whole lines queued.
    void topUp(size_t bytes)
    {
        while (m_pending.size() < bytes) {
            m_pending += m_lines[m_nextLine];
            m_nextLine = (m_nextLine + 1) % m_lines.size();
        }
        m_pendingLineEnd = m_pending.size();
    }

    // Writes up to `limit` queued bytes without blocking; notes when each
    // probe's last byte went out.
    long long writeSome(size_t limit)
    {
        const size_t want = std::min(limit, m_pending.size());
        if (want == 0)
            return 0;
        const ssize_t n = write(m_master, m_pending.data(), want);
        if (n <= 0)
            return 0;
        const long long at = nowNs();
        m_pending.erase(0, size_t(n));
        m_pendingLineEnd -= size_t(n);
        m_writtenTotal += n;
        if (m_allowance > 0)
            m_allowance -= std::min(m_allowance, size_t(n));
        while (!m_probeEnds.empty() && m_probeEnds.front().first <= m_writtenTotal) {
            m_probeSentAt[m_probeEnds.front().second] = at;
            m_probeEnds.erase(m_probeEnds.begin());
        }
        return n;
    }

    void flushAll(long long deadline)
    {
        while (!m_pending.empty() && nowNs() < deadline) {
            writeSome(m_pending.size());
            pumpOnce(std::min(deadline, nowNs() + 5 * kMs), true);
        }
    }

    // One wait for the pty, the window's stderr or the time limit.
    void pumpOnce(long long until, bool wantWrite = false)
    {
        pollfd fds[2] = {{m_master, short(POLLIN | (wantWrite && !m_pending.empty() ? POLLOUT : 0)), 0},
                         {m_stderr, POLLIN, 0}};
        const long long wait = std::max(0LL, until - nowNs());
        poll(fds, 2, int((wait + kMs - 1) / kMs));
        char buffer[65536];
        if (fds[0].revents & POLLIN) {
            // What the window sends to the terminal (its queries) is dropped.
            while (read(m_master, buffer, sizeof buffer) > 0) {
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            ssize_t n;
            while ((n = read(m_stderr, buffer, sizeof buffer)) > 0)
                takeStderr(std::string(buffer, size_t(n)));
            if (n == 0 && !m_childGone) {
                m_childGone = true;
                fail("the window exited");
            }
        }
    }

    void pumpUntil(long long until)
    {
        while (nowNs() < until)
            pumpOnce(until);
    }

    void takeStderr(const std::string &text)
    {
        m_stderrLine += text;
        size_t newline;
        while ((newline = m_stderrLine.find('\n')) != std::string::npos) {
            const std::string line = m_stderrLine.substr(0, newline);
            m_stderrLine.erase(0, newline + 1);
            static const std::string shownPrefix = "probex-shown ";
            if (line.rfind(shownPrefix, 0) == 0) {
                m_shownAt = std::stoll(line.substr(shownPrefix.size()));
                continue;
            }
            static const std::string prefix = "probex-probe ";
            if (line.rfind(prefix, 0) != 0) {
                std::fprintf(stderr, "probex: %s\n", line.c_str());
                continue;
            }
            std::istringstream fields(line.substr(prefix.size()));
            long long at = 0;
            std::string shown;
            fields >> at >> shown;
            char *end = nullptr;
            const long id = std::strtol(shown.c_str(), &end, 10);
            if (end && *end == '\0' && !shown.empty())
                m_probeShownAt.emplace(int(id), at);
        }
    }

    // Milliseconds from the probe's last byte written to the control showing
    // it, -1 when it did not show before the deadline.
    double waitProbe(int id, long long deadline)
    {
        for (;;) {
            const auto shown = m_probeShownAt.find(id);
            const auto sent = m_probeSentAt.find(id);
            if (shown != m_probeShownAt.end() && sent != m_probeSentAt.end())
                return double(shown->second - sent->second) / kMs;
            if (nowNs() >= deadline)
                return -1;
            pumpOnce(std::min(deadline, nowNs() + 5 * kMs));
        }
    }

    // The first moment from which the window has nothing left to read and
    // stays quiet: at most kQuietTicks clock ticks of CPU in the kQuietSpan
    // that follows. Timers of its own (the port list, the clock) may still
    // cost a tick now and then; that is not the feed's work.
    long long drainedAt()
    {
        struct Sample
        {
            long long at;
            long long ticks;
            bool unread;
        };
        std::vector<Sample> samples;
        const long long giveUp = nowNs() + 60 * kSecond;
        size_t candidate = 0;
        while (nowNs() < giveUp) {
            int unread = 0;
            ioctl(m_slave, FIONREAD, &unread);
            samples.push_back({nowNs(), cpuTicksOf(m_child), unread > 0});
            while (candidate < samples.size()
                   && (samples[candidate].unread || samples.back().ticks - samples[candidate].ticks > kQuietTicks))
                ++candidate;
            if (candidate < samples.size() && samples.back().at - samples[candidate].at >= kQuietSpan)
                return samples[candidate].at;
            pumpOnce(nowNs() + 5 * kMs);
        }
        return nowNs();
    }

    Options m_options;
    std::vector<std::string> m_lines;
    size_t m_nextLine = 0;
    int m_master = -1;
    int m_slave = -1;
    int m_stderr = -1;
    std::string m_slavePath;
    pid_t m_child = -1;
    long long m_spawnedAt = -1;
    long long m_shownAt = -1;
    std::string m_recordPath;
    bool m_childGone = false;
    std::string m_stderrLine;

    std::string m_pending;        // bytes queued for the pty
    size_t m_pendingLineEnd = 0;  // end of the last whole line queued
    size_t m_allowance = 0;       // paced bytes due but not yet written
    long long m_writtenTotal = 0;
    int m_lastProbe = 0;
    std::vector<std::pair<long long, int>> m_probeEnds; // written-total offset of a probe's end, id
    std::map<int, long long> m_probeSentAt;
    std::map<int, long long> m_probeShownAt;
};

// Starts the bare window in its start mode and returns the milliseconds
// from fork to its "probex-shown" line; it is killed then.
double timeFloorStart(const std::string &floor)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        fail("pipe");
    const long long spawnedAt = nowNs();
    const pid_t child = fork();
    if (child < 0)
        fail("fork");
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("PROBEX_SHOWN_PROBE", "1", 1);
        execl(floor.c_str(), floor.c_str(), "--start", static_cast<char *>(nullptr));
        std::fprintf(stderr, "cannot start %s: %s\n", floor.c_str(), std::strerror(errno));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string text;
    long long shownAt = -1;
    const long long deadline = spawnedAt + kStartTimeout;
    while (shownAt < 0 && nowNs() < deadline) {
        pollfd fd {pipeFds[0], POLLIN, 0};
        poll(&fd, 1, 100);
        char buffer[4096];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n > 0)
            text.append(buffer, size_t(n));
        size_t newline;
        while ((newline = text.find('\n')) != std::string::npos) {
            const std::string line = text.substr(0, newline);
            text.erase(0, newline + 1);
            if (line.rfind("probex-shown ", 0) == 0)
                shownAt = std::stoll(line.substr(13));
            else
                std::fprintf(stderr, "floor: %s\n", line.c_str());
        }
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    if (shownAt < 0)
        fail("the bare window never reported its first picture (is DISPLAY set?)");
    return double(shownAt - spawnedAt) / kMs;
}

std::string figure(double value, int decimals)
{
    if (value < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void printFigures(const PhaseFigures &f)
{
    const double maxLatency = f.latenciesMs.empty() ? -1 : *std::max_element(f.latenciesMs.begin(), f.latenciesMs.end());
    std::printf("%-10s %7s %9s %9s %9s %7zu %5d %8s %8s %8s %8s %8s\n", f.name.c_str(), figure(f.seconds, 1).c_str(),
                figure(f.seconds > 0 ? double(f.bytes) / 1e6 / f.seconds : -1, 3).c_str(),
                figure(f.cpuPerSecond, 3).c_str(), figure(f.drainMs, 0).c_str(), f.latenciesMs.size(), f.probesLost,
                figure(percentile(f.latenciesMs, 0.5), 1).c_str(), figure(percentile(f.latenciesMs, 0.99), 1).c_str(),
                figure(maxLatency, 1).c_str(), figure(f.hwmKiB / 1024.0, 1).c_str(),
                figure(f.rssKiB / 1024.0, 1).c_str());
    std::fflush(stdout);
}

std::string spread(const std::vector<double> &values)
{
    if (values.empty())
        return "-";
    return figure(percentile(values, 0.5), 0) + " (" + figure(*std::min_element(values.begin(), values.end()), 0)
        + "-" + figure(*std::max_element(values.begin(), values.end()), 0) + ")";
}

// Alternates the bare window and the probex window, `runs` starts each, and
// prints every start and then the medians, ranges and their ratio.
void runStarts(const Options &options)
{
    std::printf("%-4s %10s %12s %16s\n", "run", "bare ms", "probex ms", "first value ms");
    std::vector<double> bare, shown, firstValue;
    for (int run = 1; run <= options.startRuns; ++run) {
        // Who goes first alternates: a start right after another finds more
        // of its files in the page cache.
        Bench::StartFigures figures;
        if (run % 2 == 1) {
            bare.push_back(timeFloorStart(options.floor));
            figures = Bench(options).timeStart();
        } else {
            figures = Bench(options).timeStart();
            bare.push_back(timeFloorStart(options.floor));
        }
        if (figures.shownMs >= 0)
            shown.push_back(figures.shownMs);
        firstValue.push_back(figures.firstValueMs);
        std::printf("%-4d %10s %12s %16s\n", run, figure(bare.back(), 1).c_str(), figure(figures.shownMs, 1).c_str(),
                    figure(figures.firstValueMs, 1).c_str());
        std::fflush(stdout);
    }
    std::printf("median (min-max): bare %s ms, probex %s ms, probex's first value %s ms\n", spread(bare).c_str(),
                spread(shown).c_str(), spread(firstValue).c_str());
    if (!bare.empty() && !shown.empty())
        std::printf("probex / bare, medians: %.2f\n", percentile(shown, 0.5) / percentile(bare, 0.5));
}

// The share of feed lines the search setup's pattern matches, as the
// search bar matches: a substring, whatever the letters' case.
void printSearchShare(const Options &options)
{
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    const std::vector<std::string> lines = readFeedLines(options.data);
    const std::string pattern = lower(kSearchPattern);
    const auto matching = std::count_if(lines.begin(), lines.end(), [&](const std::string &line) {
        return lower(line).find(pattern) != std::string::npos;
    });
    std::printf("search setup: \"%s\" matches %ld of %zu feed lines\n", kSearchPattern, long(matching),
                lines.size());
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    const Options options = parseOptions(argc, argv);
    if (options.startRuns > 0) {
        runStarts(options);
        return 0;
    }
    if (std::strcmp(options.setup->name, "search") == 0)
        printSearchShare(options);
    std::printf("setup: %s\n", options.setup->name);
    Bench bench(options);
    bench.start();
    std::printf("%-10s %7s %9s %9s %9s %7s %5s %8s %8s %8s %8s %8s\n", "phase", "s", "MB/s", "CPU s/s", "busy ms",
                "probes", "lost", "p50 ms", "p99 ms", "max ms", "HWM MiB", "RSS MiB");
    printFigures(bench.idle());
    if (options.lineSeconds > 0)
        printFigures(bench.feed("line-rate", options.lineSeconds, true));
    if (options.fullSeconds > 0)
        printFigures(bench.feed("full-rate", options.fullSeconds, false));
    printFigures(bench.idle());
    bench.stop();
    return 0;
}
