#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// One check per fuzz target: feeds the input through the program's own entry
// point and returns what broke (empty when every property holds). The
// libFuzzer targets abort on a report; the regression test replays the same
// checks over the saved inputs.
namespace FuzzChecks {

// FrameSplitter: the first bytes choose end byte, capacity and chunking; no
// byte is lost, duplicated or reordered, and every frame keeps the rules.
QString framing(const uint8_t *data, size_t size);

// ReceivePath over every decoder into a recording sink, frame by frame as the
// driver cuts them: the byte total and the log lines add up.
QString receivePath(const uint8_t *data, size_t size);

// The session log's line rules against a masking oracle written here,
// independently of the program's own.
QString logLine(const uint8_t *data, size_t size);

// The file-name rule: whatever the terminal sends, the proposed names hold no
// refused character and fit 255 bytes.
QString fileName(const uint8_t *data, size_t size);

} // namespace FuzzChecks
