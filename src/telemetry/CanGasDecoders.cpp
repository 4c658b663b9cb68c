// CAN bus reader and gas analyser records: plain values in fixed rows.
#include "DashboardSink.h"
#include "Decoders.h"
#include "FieldScanner.h"
#include "core/LocaleFormat.h"
#include "core/StatusColors.h"

#include <QHash>

using namespace StatusColor;

namespace {

// A CAN value row: integer fields are divided by `divisor` and shown with
// `decimals` places; a divisor of 0 shows the field as received.
struct CanRow
{
    const char *tag;
    Control control;
    int divisor;
    int decimals;
};

constexpr CanRow kCanRows[] = {
    {">CA=", Control::LL_CA, 100, 2}, // >CA=123456   engine hours, 1/100 h
    {">CB=", Control::LL_CA, 100, 2}, // >CB=500      engine hours, second source
    {">CC=", Control::LL_CC, 100, 2}, // >CC=9876543  mileage, 1/100 km
    {">CD=", Control::LL_CC, 100, 2}, // >CD=9876543  mileage, second source
    {">CE=", Control::LL_CE, 10, 1},  // >CE=45210    fuel used, 1/10 l
    {">CF=", Control::LL_CE, 10, 1},  // >CF=45210    fuel used, second source
    {">CG=", Control::LL_CG, 10, 1},  // >CG=755      tank level, 1/10 %
    {">CH=", Control::LL_CH, 0, 0},   // >CH=1450     engine speed, rpm
    {">CI=", Control::LL_CI, 0, 0},   // >CI=-12      engine temperature, °C
    {">CJ=", Control::LL_CJ, 0, 0},   // >CJ=63       vehicle speed, km/h
    {">CK=", Control::LL_CK, 0, 0},   // >CK=5400     axle 1 load, kg
    {">CL=", Control::LL_CL, 0, 0},   // >CL=5600     axle 2 load, kg
    {">CM=", Control::LL_CM, 0, 0},   // >CM=0        axle 3 load, kg
    {">CN=", Control::LL_CN, 0, 0},   // >CN=0        axle 4 load, kg
    {">CO=", Control::LL_CO, 0, 0},   // >CO=0        axle 5 load, kg
    {">CP=", Control::LL_CP, 0, 0},   // >CP=00000000 alarm controllers
    {">CR=", Control::LL_CR, 10, 1},  // >CR=2150     tank level, 1/10 l
    {">CS=", Control::LL_CS, 0, 0},   // >CS=00       security state
    {">CQ=", Control::LL_CT, 10, 1},  // >CQ=25       instant consumption, 1/10
    {">CU=", Control::LL_CU, 0, 0},   // >CU=80       AdBlue level
};

struct GasRow
{
    const char *tag; // gas code and its ";" belong to the tag
    Control control;
};

// >GAS=1480;1065353216   carbon monoxide 1.0 (IEEE 754 single 3F800000)
constexpr GasRow kGasRows[] = {
    {">GAS=1480;", Control::LL_GAS1480}, // CO
    {">GAS=10;", Control::LL_GAS10},     // NO2
    {">GAS=20;", Control::LL_GAS20},     // NO
    {">GAS=70;", Control::LL_GAS70},     // SO2
    {">GAS=1520;", Control::LL_GAS1520}, // HCOH
    {">GAS=340;", Control::LL_GAS340},   // C6H14
    {">GAS=960;", Control::LL_GAS960},   // CH4
    {">GAS=1460;", Control::LL_GAS1460}, // CnHm
};

constexpr int kGasDecimals = 4;

// A table's rows by their tags, made once per table: every value frame
// looks its row up.
template <typename Row, size_t N>
QHash<QString, const Row *> rowsByTag(const Row (&rows)[N])
{
    QHash<QString, const Row *> byTag;
    for (const Row &row : rows)
        byTag.insert(QLatin1String(row.tag), &row);
    return byTag;
}

} // namespace

namespace Decoders {

// >CV=12;3456;7   CAN program number, valid and invalid frame counts
void cv(FieldScanner &scanner, DashboardSink &sink)
{
    sink.setValue(Control::LL_CV0, scanner.ReadValue(kFieldSeparator), clBlack);
    const QStringView valid = scanner.ReadFieldView(kFieldSeparator);
    sink.setValue(Control::LL_CV1, scanner.value(TextBuilder() << valid << u'/' << scanner.ReadFieldView(kRecordEnd)),
                  clBlack);
}

// One CAN value row, chosen by the tag FindTag found (see kCanRows).
void canValue(FieldScanner &scanner, DashboardSink &sink)
{
    static const QHash<QString, const CanRow *> rows = rowsByTag(kCanRows);
    const CanRow *row = rows.value(scanner.lastTag());
    if (!row)
        return;
    if (row->divisor == 0) {
        sink.setValue(row->control, scanner.ReadValue(kRecordEnd), clBlack);
        return;
    }
    TextBuilder text;
    LocaleFormat::appendRatio(text, scanner.ReadIntField(kRecordEnd), row->divisor, row->decimals);
    sink.setValue(row->control, scanner.value(text), clBlack);
}

// One gas concentration, chosen by the tag FindTag found (see kGasRows). A
// field that is not an integer throws ConversionError and the label keeps
// its text.
void gas(FieldScanner &scanner, DashboardSink &sink)
{
    static const QHash<QString, const GasRow *> rows = rowsByTag(kGasRows);
    const GasRow *row = rows.value(scanner.lastTag());
    if (!row)
        return;
    sink.setValue(row->control, scanner.ReadFixedValue(kRecordEnd, kGasDecimals), clBlack);
}

} // namespace Decoders
