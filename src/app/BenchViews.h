#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Benchmark hooks for tools/bench-pair.sh, which measures what the window's
// optional views cost while lines stream in. `open` names a view to open as
// its action does ("check": the check window); a non-empty `searchPattern`
// opens the log's search bar on that pattern, as a user typing it would.
// Returns what could not be done, empty when all went well. main() calls it
// once the window is up, with PROBEX_BENCH_OPEN and PROBEX_BENCH_SEARCH.
QStringList openBenchViews(QWidget &window, const QString &open, const QString &searchPattern);
