#pragma once

#include "SimFaults.h"
#include "SimReplay.h"
#include "SimTerminal.h"

#include <QString>

class QCoreApplication;

// What the command line asks of the simulator.
struct SimOptions
{
    static constexpr double kDefaultRate = 20;

    SimSettings settings;
    QString link;                // where to place a symlink to the device; empty: none
    double rate = kDefaultRate;  // lines per second; 0: as fast as the link allows
    qint64 count = 0;            // stream lines before falling silent; 0: unlimited
    ReplaySettings replay;
    SimFaults faults;
};

// Reads the command line into `options`; false with the reason when a value
// is refused. --help prints the usage and exits from here.
bool parseSimOptions(const QCoreApplication &app, SimOptions &options, QString *error);
