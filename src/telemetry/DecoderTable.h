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

// Runs every decoder of the table over one received text, in the table's
// order, each from the first occurrence of its tag. One pass over the text
// finds all the tags (TagIndex). A ConversionError ends the run and is
// rethrown to the caller.
void runDecoders(FieldScanner &scanner, DashboardSink &sink);

// The same with one whole-text search per tag: slower, kept as the plain
// statement of what runDecoders must do, to check it against.
void runDecodersBySearch(FieldScanner &scanner, DashboardSink &sink);
