#include "DecoderTable.h"

#include "DashboardSink.h"
#include "Decoders.h"
#include "FieldScanner.h"
#include "TagIndex.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <string>

namespace Decoders {

// >SERV=0   the terminal restarted: start the dashboard afresh
void serv(FieldScanner &scanner, DashboardSink &sink)
{
    if (scanner.ReadFieldView(kRecordEnd) == QLatin1String("0"))
        sink.terminalRestarted();
}

} // namespace Decoders

const std::vector<DecoderEntry> &decoderTable()
{
    // The receive order. It decides which record wins where two write the
    // same control (">MB=" after ">MT=", ">CB=" after ">CA=", an output line
    // after an input line) and that the restart notice resets first.
    static const std::vector<DecoderEntry> table = {
        {">SERV=", Decoders::serv},
        {">GK=", Decoders::gk},
        {">GP=", Decoders::gp},
        {">GS=", Decoders::gs},
        {">GAS=1480;", Decoders::gas},
        {">GAS=10;", Decoders::gas},
        {">GAS=20;", Decoders::gas},
        {">GAS=70;", Decoders::gas},
        {">GAS=1520;", Decoders::gas},
        {">GAS=340;", Decoders::gas},
        {">GAS=960;", Decoders::gas},
        {">GAS=1460;", Decoders::gas},
        {">DF=", Decoders::df},
        {">DN=", Decoders::dn},
        {">PB=", Decoders::pb},
        {">DI=", Decoders::di},
        {">TW=", Decoders::tw},
        {">LLS=", Decoders::lls},
        {">MN=", Decoders::mn},
        {">MO=", Decoders::mo},
        {">MD=", Decoders::md},
        {">ML=", Decoders::ml},
        {">RW=", Decoders::rw},
        {">MT=", Decoders::mt},
        {">CV=", Decoders::cv},
        {">SMS=", Decoders::sms},
        {">MB=", Decoders::mb},
        {">MW=", Decoders::mw},
        {">SA=", Decoders::sa},
        {">SS=", Decoders::ss},
        {">DS=", Decoders::ds},
        {">MS=", Decoders::ms},
        {">I", Decoders::input},
        {">O", Decoders::output},
        {">PIN1=", Decoders::pin1},
        {">PIN2=", Decoders::pin2},
        {">ISS1=", Decoders::iss1},
        {">ISS2=", Decoders::iss2},
        {">CA=", Decoders::canValue},
        {">CB=", Decoders::canValue},
        {">CC=", Decoders::canValue},
        {">CD=", Decoders::canValue},
        {">CE=", Decoders::canValue},
        {">CF=", Decoders::canValue},
        {">CG=", Decoders::canValue},
        {">CH=", Decoders::canValue},
        {">CI=", Decoders::canValue},
        {">CJ=", Decoders::canValue},
        {">CK=", Decoders::canValue},
        {">CL=", Decoders::canValue},
        {">CM=", Decoders::canValue},
        {">CN=", Decoders::canValue},
        {">CO=", Decoders::canValue},
        {">CP=", Decoders::canValue},
        {">CR=", Decoders::canValue},
        {">CS=", Decoders::canValue},
        {">CQ=", Decoders::canValue},
        {">CU=", Decoders::canValue},
        {">OWT=", Decoders::owt},
        {">ML3=", Decoders::ml3},
        {">ICT=", Decoders::ict},
    };
    return table;
}

namespace {

// The table's tags, indexed once, and each as a QString that the scanner
// shares as its last tag instead of copying it out of the text. The strings
// are raw views of characters kept here, so handing one on costs no
// reference count.
struct IndexedTable
{
    IndexedTable() : index(tagsOf(decoderTable()))
    {
        for (const DecoderEntry &entry : decoderTable())
            tagChars.emplace_back(entry.tag, entry.tag + std::strlen(entry.tag));
        // tagChars is complete and never changes: its buffers stay put.
        for (const std::u16string &chars : tagChars)
            tagTexts.push_back(QString::fromRawData(reinterpret_cast<const QChar *>(chars.data()), qsizetype(chars.size())));
    }

    static std::vector<const char *> tagsOf(const std::vector<DecoderEntry> &table)
    {
        std::vector<const char *> tags(table.size());
        std::transform(table.begin(), table.end(), tags.begin(), [](const DecoderEntry &e) { return e.tag; });
        return tags;
    }

    TagIndex index;
    std::vector<std::u16string> tagChars;
    std::vector<QString> tagTexts;
};

const IndexedTable &indexedTable()
{
    static const IndexedTable table;
    return table;
}

} // namespace

void runDecoders(FieldScanner &scanner, DashboardSink &sink)
{
    const std::vector<DecoderEntry> &table = decoderTable();
    const IndexedTable &indexed = indexedTable();
    // Positions stay valid for the whole run: decoders move the cursor, never
    // the text.
    QVarLengthArray<qsizetype, 64> firstAt(indexed.index.tagCount());
    QVarLengthArray<int, 64> found(indexed.index.tagCount());
    const int foundCount = indexed.index.scan(scanner.text(), firstAt.data(), found.data());
    for (int i = 0; i < foundCount; ++i) {
        const auto entry = size_t(found[i]);
        scanner.takeTagAt(firstAt[qsizetype(entry)], indexed.tagTexts[entry]);
        table[entry].decode(scanner, sink);
    }
}

void runDecodersBySearch(FieldScanner &scanner, DashboardSink &sink)
{
    // Each decoder searches the whole text again, so only the first record
    // of a tag counts and no decoder depends on another's cursor.
    for (const DecoderEntry &entry : decoderTable()) {
        if (scanner.FindTag(QLatin1String(entry.tag)))
            entry.decode(scanner, sink);
    }
}
