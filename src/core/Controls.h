#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The value controls of the logger page that the receive path and the
// decoders write: one list, and every layer takes a control's identity and
// object name from it. The object names are those of the terminal's service
// documentation; outside checks find the widgets by them.
//
// The kind says what the page builds for the name and so what a write does:
//   Label      a value label (text and WindowText colour)
//   PlainEdit  a read-only line edit (text and Text colour)
//   MaskedEdit a settings edit (text only, its change check runs)
//   Bar        a progress bar (position)
//   Caption    a row caption the decoders rename (input kind, sensor owner)
//
// Numbered families stand in row order, so a row is the family's first
// member plus the row number (see the row helpers below).
#define PROBEX_CONTROLS(X)                                                                                             \
    /* receive path, identity, power and status */                                                                     \
    X(LL_PIN, Label) X(LL_DI0, Label) X(LL_DI1, Label) X(LL_DN, PlainEdit) X(LL_MN, PlainEdit) X(LL_TW0, Label)        \
    X(LL_TW1, Label) X(LL_DF0, Label) X(LL_DF1, Label) X(LL_PB0, Label) X(LL_PB1, Label) X(SB_PB, Bar)                 \
    X(LL_DS0, Label) X(LL_DS1, Label) X(LL_DS2, Label) X(LL_DS4, Label) X(LL_DS6, Label) X(LL_DS62, Label)             \
    X(LL_DS8, Label) X(LL_DS82, Label) X(LL_DS10, Label) X(LL_DS11, Label)                                             \
    X(LL_RW0, Label) X(LL_RW1, Label) X(LL_RWRES, Label)                                                               \
    /* SIM PINs and GPRS access settings read back */                                                                  \
    X(LL_SP, MaskedEdit) X(LL_SP2, MaskedEdit) X(LL_SS01, MaskedEdit) X(LL_SS11, MaskedEdit) X(LL_SS21, MaskedEdit)    \
    X(LL_SS02, MaskedEdit) X(LL_SS12, MaskedEdit) X(LL_SS22, MaskedEdit)                                               \
    /* navigation and GSM */                                                                                           \
    X(LL_GK0, Label) X(LL_GK1, Label) X(LL_RMC, Label) X(LL_GCA, Label)                                                \
    X(LL_GS0, Label) X(LL_GS1, Label) X(LL_GS2, Label) X(LL_GS3, Label) X(LL_GS4, Label)                               \
    X(LL_MO, Label) X(LL_MD0, Label) X(LL_MD2, Label) X(LL_ML, Label) X(SB_ML, Bar)                                    \
    X(LL_MT1, Label) X(LL_MT2, Label) X(LL_MT3, Label) X(LL_MB, Label) X(LL_SMSIN, Label) X(LL_SMSOUT, Label)          \
    X(LL_MW1, Label) X(LL_SA, Label) X(LL_SS, Label)                                                                   \
    X(LL_MS1, Label) X(LL_MS2, Label) X(LL_MS4, Label) X(LL_MS6, Label) X(LL_MS7, Label)                               \
    /* inputs and outputs: row captions, then values */                                                                \
    X(LL0, Caption) X(LL1, Caption) X(LL2, Caption) X(LL3, Caption)                                                    \
    X(LL4, Caption) X(LL5, Caption) X(LL6, Caption) X(LL7, Caption)                                                    \
    X(LL_I0, Label) X(LL_I1, Label) X(LL_I2, Label) X(LL_I3, Label)                                                    \
    X(LL_I4, Label) X(LL_I5, Label) X(LL_I6, Label) X(LL_I7, Label)                                                    \
    /* CAN reader and gas analyser */                                                                                  \
    X(LL_CV0, Label) X(LL_CV1, Label) X(LL_CA, Label) X(LL_CC, Label) X(LL_CE, Label) X(LL_CG, Label)                  \
    X(LL_CH, Label) X(LL_CI, Label) X(LL_CJ, Label) X(LL_CK, Label) X(LL_CL, Label) X(LL_CM, Label) X(LL_CN, Label)    \
    X(LL_CO, Label) X(LL_CP, Label) X(LL_CR, Label) X(LL_CS, Label) X(LL_CT, Label) X(LL_CU, Label)                    \
    X(LL_GAS1480, Label) X(LL_GAS10, Label) X(LL_GAS20, Label) X(LL_GAS70, Label) X(LL_GAS1520, Label)                 \
    X(LL_GAS340, Label) X(LL_GAS960, Label) X(LL_GAS1460, Label)                                                       \
    /* fuel level sensors: row captions, levels, frequencies, temperatures */                                          \
    X(LLS0, Caption) X(LLS1, Caption) X(LLS2, Caption) X(LLS3, Caption) X(LLS4, Caption) X(LLS5, Caption)              \
    X(LL_LS0Y, Label) X(LL_LS1Y, Label) X(LL_LS2Y, Label) X(LL_LS3Y, Label) X(LL_LS4Y, Label) X(LL_LS5Y, Label)        \
    X(LL_LS0Z, Label) X(LL_LS1Z, Label) X(LL_LS2Z, Label) X(LL_LS3Z, Label) X(LL_LS4Z, Label) X(LL_LS5Z, Label)        \
    X(LL_LS0T, Label) X(LL_LS1T, Label) X(LL_LS2T, Label) X(LL_LS3T, Label) X(LL_LS4T, Label) X(LL_LS5T, Label)        \
    /* 1-wire thermometers: row captions, then values */                                                               \
    X(LLOWT0, Caption) X(LLOWT1, Caption) X(LLOWT2, Caption) X(LLOWT3, Caption) X(LLOWT4, Caption) X(LLOWT5, Caption)  \
    X(LL_OW0, Label) X(LL_OW1, Label) X(LL_OW2, Label) X(LL_OW3, Label) X(LL_OW4, Label) X(LL_OW5, Label)              \
    /* reefer controller and bill acceptor */                                                                          \
    X(LL_ML0, Label) X(LL_ML1, Label) X(LL_ML2, Label) X(LL_ML3, Label) X(LL_ML5, Label)                               \
    X(LL_ICT0, Label) X(LL_ICT1, Label) X(LL_ICT2, Label)

enum class Control : int {
#define PROBEX_CONTROL_IDENTITY(name, kind) name,
    PROBEX_CONTROLS(PROBEX_CONTROL_IDENTITY)
#undef PROBEX_CONTROL_IDENTITY
};

enum class ControlKind { Label, PlainEdit, MaskedEdit, Bar, Caption };

#define PROBEX_CONTROL_ONE(name, kind) +1
inline constexpr int kControlCount = 0 PROBEX_CONTROLS(PROBEX_CONTROL_ONE);
#undef PROBEX_CONTROL_ONE

constexpr int controlIndex(Control control)
{
    return static_cast<int>(control);
}

// The object name of the control's widget ("LL_GS0"); shared, never copied.
const QString &controlName(Control control);
ControlKind controlKind(Control control);
// The identity of an object name; none for a name outside the list.
std::optional<Control> controlByName(QStringView name);

// The rows of the numbered families; row must be within the family.
constexpr int kInputRows = 8;
constexpr int kSensorRows = 6;

namespace ControlRows {

constexpr Control offset(Control first, int row)
{
    return static_cast<Control>(controlIndex(first) + row);
}

// The row of a family's member, counted from the family's first member.
constexpr int rowOf(Control first, Control member)
{
    return controlIndex(member) - controlIndex(first);
}

constexpr Control inputCaption(int row) { return offset(Control::LL0, row); }       // LL0..LL7
constexpr Control inputValue(int row) { return offset(Control::LL_I0, row); }       // LL_I0..LL_I7
constexpr Control fuelCaption(int row) { return offset(Control::LLS0, row); }       // LLS0..LLS5
constexpr Control fuelLevel(int row) { return offset(Control::LL_LS0Y, row); }      // LL_LS0Y..
constexpr Control fuelFrequency(int row) { return offset(Control::LL_LS0Z, row); }  // LL_LS0Z..
constexpr Control fuelTemperature(int row) { return offset(Control::LL_LS0T, row); } // LL_LS0T..
constexpr Control thermometerCaption(int row) { return offset(Control::LLOWT0, row); } // LLOWT0..LLOWT5
constexpr Control thermometerValue(int row) { return offset(Control::LL_OW0, row); }   // LL_OW0..LL_OW5

// The families are written out in the list above; these keep their order.
static_assert(inputCaption(kInputRows - 1) == Control::LL7);
static_assert(inputValue(kInputRows - 1) == Control::LL_I7);
static_assert(fuelCaption(kSensorRows - 1) == Control::LLS5);
static_assert(fuelLevel(kSensorRows - 1) == Control::LL_LS5Y);
static_assert(fuelFrequency(kSensorRows - 1) == Control::LL_LS5Z);
static_assert(fuelTemperature(kSensorRows - 1) == Control::LL_LS5T);
static_assert(thermometerCaption(kSensorRows - 1) == Control::LLOWT5);
static_assert(thermometerValue(kSensorRows - 1) == Control::LL_OW5);

} // namespace ControlRows

// The row captions the decoders rename, and what a full reset gives back: an
// input row shows its number ("0:".."7:") until the terminal names the input;
// a sensor row's caption is ":" while the slot is free, and the next sensor
// that reports takes the slot by writing its address there ("a:").
namespace RowCaption {

// The free slot's caption.
inline constexpr QStringView kFreeSlot = u":";
const QString &freeSlot(); // kFreeSlot as a shared string
inline bool isFreeSlot(QStringView caption)
{
    return caption == kFreeSlot;
}
// The caption a Caption-kind control shows after a reset (and at start).
QString afterReset(Control caption);

} // namespace RowCaption
