#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

// Test hook for the start benchmark (tools/bench-start.sh): with
// PROBEX_SHOWN_PROBE set, the window prints "probex-shown <steady clock ns>"
// (CLOCK_MONOTONIC on Linux) on stderr once, when it has drawn its first
// picture and its event loop is free for input again: the end of the
// paint that follows the first expose, plus a zero timer, which runs only
// after that picture has been handed to the display. The probex window and
// the bare window of probex-bench-paintfloor both use this header, so that
// both starts end at the same point. Nothing is installed when the variable
// is unset.
class ShownProbe : public QObject
{
public:
    using QObject::QObject;

    static void installOn(QWidget &window)
    {
        if (qEnvironmentVariableIsSet("PROBEX_SHOWN_PROBE"))
            window.installEventFilter(new ShownProbe(&window));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::fprintf(stderr, "probex-shown %lld\n",
                             static_cast<long long>(std::chrono::nanoseconds(now).count()));
                std::fflush(stderr);
            });
        }
        return false;
    }

private:
    bool m_painted = false;
};
