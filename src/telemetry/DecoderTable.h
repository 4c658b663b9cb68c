#pragma once

#include <QString>
#include <vector>

class DashboardSink;
class FieldScanner;

// One record decoder: runs after FindTag found its tag, reads the fields from
// the scanner's cursor and shows them through the sink.
using RecordDecoder = void (*)(FieldScanner &scanner, DashboardSink &sink);

struct DecoderEntry
{
    const char *tag; // as it stands in the received text, e.g. ">GS="
    RecordDecoder decode;
};

// The 61 decoders in the fixed receive order. Each finds the first occurrence
// of its tag in the whole received text.
const std::vector<DecoderEntry> &decoderTable();

// Runs every decoder of the table over one received text. A ConversionError
// ends the run and is rethrown to the caller.
void runDecoders(FieldScanner &scanner, DashboardSink &sink);
