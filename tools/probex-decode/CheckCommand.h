#pragma once

// probex-decode --check LOG and --report OUT LOG: the checks of the check
// window over a saved session log, as JSON, and the report as HTML or PDF.
// Kept apart from the decoding paths of main.cpp.
namespace CheckCommand {

// Whether the arguments ask for the checks or the report.
bool requested(int argc, char *argv[]);

// Runs the whole command (it makes its own application object): exit 0 when
// no check fails, 1 when one fails (with --check), 2 on bad input or a file
// that could not be written.
int run(int argc, char *argv[]);

} // namespace CheckCommand
