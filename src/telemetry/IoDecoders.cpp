// Input and output records: ">IA3=1234", ">O12=1". The tags ">I" and ">O"
// are prefixes of other tags (">ISS1=", ">ICT=", ">OWT="), so the decoders
// check the three characters after the tag before they read anything.
#include "DashboardSink.h"
#include "Decoders.h"
#include "FieldScanner.h"
#include "core/StatusColors.h"
#include "core/TextBuilder.h"

using namespace StatusColor;

namespace {

constexpr QLatin1String kInputKinds("ADFIU");
constexpr QLatin1String kOutputKinds("123ADFIU");

struct KindName
{
    char kind;
    const char16_t *name;
};

constexpr KindName kKindNames[] = {
    {'A', u"Аналоговый "},
    {'D', u"Дискретный "},
    {'F', u"Частотный "},
    {'I', u"Импульсный "},
};

// The kind character and row digit after the tag, when they and the "="
// that follows fit; the cursor then stands on the value.
bool readHeader(FieldScanner &scanner, QLatin1String kinds, QChar &kind, QChar &row)
{
    const int at = scanner.cursor();
    kind = scanner.at(at);
    row = scanner.at(at + 1);
    if (kind.isNull() || !kinds.contains(kind))
        return false;
    if (row < QLatin1Char('0') || row > QLatin1Char('7'))
        return false;
    if (scanner.at(at + 2) != QLatin1Char('='))
        return false;
    scanner.setCursor(at + 3);
    return true;
}

// The row's caption and value, each handed over in the scanner's value buffer.
void showRow(FieldScanner &scanner, DashboardSink &sink, QChar row, const TextBuilder &caption, QStringView value)
{
    // readHeader let only the digits 0..7 through.
    const int n = row.unicode() - '0';
    sink.setCaption(ControlRows::inputCaption(n), scanner.value(caption));
    sink.setValue(ControlRows::inputValue(n), scanner.value(value), clBlack);
}

// A row digit 0..7 or an input kind as text, without building it each time.
QString rowDigitText(QChar row)
{
    constexpr const char16_t *kDigits[kInputRows] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7"};
    return staticText(kDigits[row.unicode() - '0']);
}

QString analogKindText(QChar kind)
{
    return staticText(kind == QLatin1Char('A') ? u"A" : u"F");
}

} // namespace

QString IoKindName(QChar kind)
{
    for (const KindName &entry : kKindNames) {
        if (kind == QLatin1Char(entry.kind))
            return staticText(entry.name);
    }
    return QString();
}

namespace Decoders {

// >ID2=1   discrete input 2 closed; >IA0=1234 analog input 0
void input(FieldScanner &scanner, DashboardSink &sink)
{
    QChar kind;
    QChar row;
    if (!readHeader(scanner, kInputKinds, kind, row))
        return;
    QStringView value = scanner.ReadFieldView(kRecordEnd);
    if (kind == QLatin1Char('D')) {
        if (value == QLatin1String("1"))
            value = u"замкнут";
        else if (value == QLatin1String("0"))
            value = u"разомкнут";
    }
    if (kind == QLatin1Char('A') || kind == QLatin1Char('F'))
        sink.feedCalibration(rowDigitText(row), analogKindText(kind), scanner.value(value));
    showRow(scanner, sink, row, TextBuilder() << QStringView(IoKindName(kind)) << row << u':', value);
}

// >O13=1   output of kind 1, row 3, activated
void output(FieldScanner &scanner, DashboardSink &sink)
{
    QChar kind;
    QChar row;
    if (!readHeader(scanner, kOutputKinds, kind, row))
        return;
    QStringView value = scanner.ReadFieldView(kRecordEnd);
    if (value == QLatin1String("1"))
        value = u"активирован";
    else if (value == QLatin1String("0"))
        value = u"не активирован";
    // "Выход [М": the letter before the kind is the Cyrillic capital Em.
    showRow(scanner, sink, row,
            TextBuilder() << QStringView(IoKindName(kind)) << QStringView(u"Выход [\u041C") << kind
                          << QLatin1String("] ") << row << u':',
            value);
}

} // namespace Decoders
