#include "Decoders.h"

namespace {

// What the decoders write, by record. Patterns with "%1" stand for rows 0..n-1.
struct ControlGroup
{
    const char *pattern;
    int rows; // 0: a single control
};

constexpr ControlGroup kControls[] = {
    // receive path and identity
    {"LL_PIN", 0}, {"LL_DI0", 0}, {"LL_DI1", 0}, {"LL_DN", 0}, {"LL_MN", 0}, {"LL_TW0", 0}, {"LL_TW1", 0},
    {"LL_DF0", 0}, {"LL_DF1", 0}, {"LL_PB0", 0}, {"LL_PB1", 0}, {"SB_PB", 0},
    {"LL_DS0", 0}, {"LL_DS1", 0}, {"LL_DS2", 0}, {"LL_DS4", 0}, {"LL_DS6", 0}, {"LL_DS62", 0}, {"LL_DS8", 0},
    {"LL_DS82", 0}, {"LL_DS10", 0}, {"LL_DS11", 0},
    {"LL_RW0", 0}, {"LL_RW1", 0}, {"LL_RWRES", 0},
    {"LL_SP", 0}, {"LL_SP2", 0}, {"LL_SS01", 0}, {"LL_SS11", 0}, {"LL_SS21", 0}, {"LL_SS02", 0}, {"LL_SS12", 0},
    {"LL_SS22", 0},
    // navigation and GSM
    {"LL_GK0", 0}, {"LL_GK1", 0}, {"LL_RMC", 0}, {"LL_GCA", 0}, {"LL_GS%1", 5},
    {"LL_MO", 0}, {"LL_MD0", 0}, {"LL_MD2", 0}, {"LL_ML", 0}, {"SB_ML", 0},
    {"LL_MT1", 0}, {"LL_MT2", 0}, {"LL_MT3", 0}, {"LL_MB", 0}, {"LL_SMSIN", 0}, {"LL_SMSOUT", 0},
    {"LL_MW1", 0}, {"LL_SA", 0}, {"LL_SS", 0},
    {"LL_MS1", 0}, {"LL_MS2", 0}, {"LL_MS4", 0}, {"LL_MS6", 0}, {"LL_MS7", 0},
    // inputs and outputs: captions and values
    {"LL%1", 8}, {"LL_I%1", 8},
    // CAN reader and gas analyser
    {"LL_CV0", 0}, {"LL_CV1", 0}, {"LL_CA", 0}, {"LL_CC", 0}, {"LL_CE", 0}, {"LL_CG", 0}, {"LL_CH", 0},
    {"LL_CI", 0}, {"LL_CJ", 0}, {"LL_CK", 0}, {"LL_CL", 0}, {"LL_CM", 0}, {"LL_CN", 0}, {"LL_CO", 0},
    {"LL_CP", 0}, {"LL_CR", 0}, {"LL_CS", 0}, {"LL_CT", 0}, {"LL_CU", 0},
    {"LL_GAS1480", 0}, {"LL_GAS10", 0}, {"LL_GAS20", 0}, {"LL_GAS70", 0}, {"LL_GAS1520", 0}, {"LL_GAS340", 0},
    {"LL_GAS960", 0}, {"LL_GAS1460", 0},
    // fuel level and 1-wire rows: captions and values
    {"LLS%1", 6}, {"LL_LS%1Y", 6}, {"LL_LS%1Z", 6}, {"LL_LS%1T", 6},
    {"LLOWT%1", 6}, {"LL_OW%1", 6},
    // reefer and bill acceptor
    {"LL_ML0", 0}, {"LL_ML1", 0}, {"LL_ML2", 0}, {"LL_ML3", 0}, {"LL_ML5", 0},
    {"LL_ICT0", 0}, {"LL_ICT1", 0}, {"LL_ICT2", 0},
};

} // namespace

QStringList decoderControlNames()
{
    QStringList names;
    for (const ControlGroup &group : kControls) {
        const QString pattern = QLatin1String(group.pattern);
        if (group.rows == 0) {
            names << pattern;
            continue;
        }
        for (int row = 0; row < group.rows; ++row)
            names << pattern.arg(row);
    }
    return names;
}
