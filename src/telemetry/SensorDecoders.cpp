// Fuel level sensors and 1-wire thermometers (rows found by address), the
// reefer controller and the bill acceptor.
#include "core/Cp1251.h"
#include "DashboardSink.h"
#include "Decoders.h"
#include "FieldScanner.h"
#include "core/StatusColors.h"
#include "core/TextBuilder.h"

using namespace StatusColor;

namespace {

constexpr int kReeferDecimals = 2;

// The reefer's three temperatures by their selector 0..2.
constexpr Control kReeferTemperatures[] = {Control::LL_ML0, Control::LL_ML1, Control::LL_ML2};

// The caption is "address:".
bool ownedBy(const QString &caption, QStringView address)
{
    return caption.size() == address.size() + 1 && caption.endsWith(QLatin1Char(':'))
        && QStringView(caption).startsWith(address);
}

// The row owners live in the row captions: a free slot (RowCaption) or "a:",
// which belongs to address a. The full reset frees them all.
int findSlot(DashboardSink &sink, Control (*captionOf)(int row), QStringView address)
{
    for (int row = 0; row < kSensorRows; ++row) {
        if (ownedBy(sink.caption(captionOf(row)), address))
            return row;
    }
    for (int row = 0; row < kSensorRows; ++row) {
        const Control caption = captionOf(row);
        if (RowCaption::isFreeSlot(sink.caption(caption))) {
            sink.setCaption(caption, (TextBuilder() << address << u':').toString());
            return row;
        }
    }
    // All six rows taken: the newcomer shares row 0 under its owner's caption.
    return 0;
}

// A row number 0..5 as text, without building it each time.
QString rowText(int row)
{
    constexpr const char16_t *kRowTexts[kSensorRows] = {u"0", u"1", u"2", u"3", u"4", u"5"};
    return staticText(kRowTexts[row]);
}

qint32 strictInt(QStringView field)
{
    qint32 value = 0;
    if (!parseTerminalInt32(field, value))
        throw ConversionError(field.toString());
    return value;
}

// SignedByteText's characters.
TextBuilder signedByte(QStringView text)
{
    TextBuilder shown;
    qint32 value = 0;
    if (!parseTerminalInt32(text, value))
        return shown << QLatin1String("Err");
    const auto lowByte = qint8(quint8(quint32(value) & 0xFFu));
    if (lowByte >= 0)
        shown << u'+';
    return shown << int(lowByte);
}

// PackedCharsText's characters, appended to `out`.
void appendPackedChars(TextBuilder &out, QStringView text)
{
    if (text.isEmpty())
        return;
    const auto value = quint32(strictInt(text));
    // The lowest byte always; the higher ones, most significant first, when
    // not zero.
    char bytes[4];
    int count = 0;
    for (int shift = 24; shift >= 8; shift -= 8) {
        const char byte = char((value >> shift) & 0xFFu);
        if (byte != 0)
            bytes[count++] = byte;
    }
    bytes[count++] = char(value & 0xFFu);
    char16_t chars[4];
    Cp1251::toUnicode(bytes, count, chars);
    out << QStringView(chars, count);
}

} // namespace

int LlsSlot(DashboardSink &sink, QStringView address)
{
    return findSlot(sink, ControlRows::fuelCaption, address);
}

int OwtSlot(DashboardSink &sink, QStringView identifier)
{
    return findSlot(sink, ControlRows::thermometerCaption, identifier);
}

QString SignedByteText(QStringView text)
{
    return signedByte(text).toString();
}

QString PackedCharsText(const QString &text)
{
    TextBuilder packed;
    appendPackedChars(packed, text);
    return packed.size() == 0 ? QString() : packed.toString();
}

namespace Decoders {

// >LLS=1;5;1024;700;25   (unused), address, level, frequency, temperature
void lls(FieldScanner &scanner, DashboardSink &sink)
{
    scanner.ReadFieldView(kFieldSeparator);
    const int row = LlsSlot(sink, scanner.ReadFieldView(kFieldSeparator));
    const QString index = rowText(row);
    const QStringView level = scanner.ReadFieldView(kFieldSeparator);
    const QStringView frequency = scanner.ReadFieldView(kFieldSeparator);
    const TextBuilder temperature = signedByte(scanner.ReadFieldView(kRecordEnd));
    // Each text reaches the sink in the scanner's value buffer, one at a time.
    sink.setValue(ControlRows::fuelLevel(row), scanner.value(level), clBlack);
    sink.setValue(ControlRows::fuelFrequency(row), scanner.value(frequency), clBlack);
    sink.setValue(ControlRows::fuelTemperature(row), scanner.value(temperature), clBlack);
    sink.feedCalibration(index, QStringLiteral("Y"), scanner.value(level));
    sink.feedCalibration(index, QStringLiteral("Z"), scanner.value(frequency));
}

// >OWT=28FF4C5A61150301;+21.5   thermometer identifier, value
void owt(FieldScanner &scanner, DashboardSink &sink)
{
    const int row = OwtSlot(sink, scanner.ReadFieldView(kFieldSeparator));
    sink.setValue(ControlRows::thermometerValue(row), scanner.ReadValue(kRecordEnd), clBlack);
}

// >ML3=0;1101004800   selector 0..2: a temperature as IEEE 754 single bits
// >ML3=3;1094861653;1234567   container code (packed letters), number
// >ML3=5;AB123   serial number
void ml3(FieldScanner &scanner, DashboardSink &sink)
{
    const qint32 selector = strictInt(scanner.ReadFieldView(kFieldSeparator));
    switch (selector) {
    case 0:
    case 1:
    case 2:
        sink.setValue(kReeferTemperatures[selector], scanner.ReadFixedValue(kRecordEnd, kReeferDecimals),
                      clBlack);
        return;
    case 3: {
        TextBuilder code;
        appendPackedChars(code, scanner.ReadFieldView(kFieldSeparator));
        sink.setValue(Control::LL_ML3, scanner.value(code << scanner.ReadFieldView(kRecordEnd)), clBlack);
        return;
    }
    case 5:
        sink.setValue(Control::LL_ML5, scanner.ReadValue(kRecordEnd), clBlack);
        return;
    default:
        return; // selector 4 and unknown ones carry nothing shown
    }
}

// >ICT=100;1500;12   last bill, sum, number of bills
void ict(FieldScanner &scanner, DashboardSink &sink)
{
    sink.setValue(Control::LL_ICT0, scanner.ReadValue(kFieldSeparator), clBlack);
    sink.setValue(Control::LL_ICT1, scanner.ReadValue(kFieldSeparator), clBlack);
    sink.setValue(Control::LL_ICT2, scanner.ReadValue(kRecordEnd), clBlack);
}

} // namespace Decoders
