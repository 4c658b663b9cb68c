/*
 * Builds the ordered table of dashboard values for the report, once. Each section has a title and
 * rows, and each row pairs a caption with the Control whose value it shows. build() makes the
 * fixed sections from literal caption and control lists through section(). The numbered sections
 * (inputs, thermometers, fuel sensors) take their controls from ControlRows functions by row
 * index. sections() keeps the result in a function-local static, so the table is built on the
 * first call and every later call returns the same reference. Callers walk it in order and decide
 * themselves which rows to print.
 */
#include "checks/ValueSections.h"

namespace ValueSections {

namespace {

using C = Control;

// Captions and titles are UTF-8 literals, mostly Cyrillic, so they are decoded with fromUtf8
// rather than as Latin-1. The rows keep the order of the list given.
Section section(const char *title, std::initializer_list<std::pair<const char *, Control>> rows)
{
    Section s{QString::fromUtf8(title), {}};
    for (const auto &[caption, control] : rows)
        s.rows.push_back({QString::fromUtf8(caption), control});
    return s;
}

// Numbered rows whose captions the terminal's addresses name on the page.
void addNumbered(Section &s, const char *what, Control (*valueOf)(int row), int rows)
{
    // Each caption is the pattern with %1 replaced by the row number, counting from 0. With "Вход
    // %1" and 3 rows this gives captions for 0, 1 and 2, each paired with valueOf(0), valueOf(1)
    // and valueOf(2).
    for (int n = 0; n < rows; ++n)
        s.rows.push_back({QString::fromUtf8(what).arg(n), valueOf(n)});
}

std::vector<Section> build()
{
    // The order of the push_back calls below is the order in which the report prints the sections,
    // and within each section the order of its rows.
    std::vector<Section> s;
    s.push_back(section("Параметры устройства",
                        {{"Модель", C::LL_DI0}, {"ID блока", C::LL_DN}, {"IMEI модема", C::LL_MN},
                         {"Версия ПО", C::LL_DI1}, {"Внутреннее время", C::LL_TW0}, {"Время работы", C::LL_TW1},
                         {"Обновление настроек", C::LL_DF0}, {"Обновление ПО", C::LL_DF1}}));
    s.push_back(section("Статус",
                        {{"Внутренняя память", C::LL_DS0}, {"Внешняя память", C::LL_DS1},
                         {"Часы реального времени", C::LL_DS2}, {"Датчик движения", C::LL_DS11},
                         {"GPS / GLONASS модуль", C::LL_DS10}, {"GSM модем", C::LL_DS4},
                         {"SIM1 карта", C::LL_DS6}, {"PIN1 код", C::LL_DS8}, {"SIM2 карта", C::LL_DS62},
                         {"PIN2 код", C::LL_DS82}}));
    s.push_back(section("GSM",
                        {{"AT команды", C::LL_MS1}, {"Регистрация в сети", C::LL_MS2}, {"GPRS сервис", C::LL_MS4},
                         {"Соединение с сервером", C::LL_MS6}, {"Подтверждение сервера", C::LL_MS7},
                         {"Оператор", C::LL_MO}, {"Уровень сигнала", C::LL_ML}, {"Сервер", C::LL_MD0},
                         {"TCP сессий", C::LL_MD2}, {"Последний пакет", C::LL_SS}, {"Последний ответ", C::LL_SA},
                         {"Ожидание ответа", C::LL_MT3}, {"Очередь на отправку", C::LL_MB},
                         {"Прошло после отправки", C::LL_MW1}, {"Передано по GPRS", C::LL_MT1},
                         {"Принято по GPRS", C::LL_MT2}, {"SMS входящие/валидные", C::LL_SMSIN},
                         {"SMS исходящие", C::LL_SMSOUT}}));
    // The settings section's secrets are never in the report; APNs and
    // logins are.
    s.push_back(section("Настройки", {{"APN1", C::LL_SS01}, {"Логин1", C::LL_SS11}, {"APN2", C::LL_SS02},
                                      {"Логин2", C::LL_SS12}}));
    // This section mixes the numbered inputs, which come first, with the two power rows that
    // follow them.
    Section discrete{QStringLiteral("Дискретные входы / выходы"), {}};
    addNumbered(discrete, "Вход %1", ControlRows::inputValue, kInputRows);
    discrete.rows.push_back({QStringLiteral("Внешнее питание"), C::LL_PB0});
    discrete.rows.push_back({QStringLiteral("Аккумулятор"), C::LL_PB1});
    s.push_back(discrete);
    s.push_back(section("Навигация",
                        {{"Широта", C::LL_GK0}, {"Долгота", C::LL_GK1}, {"Скорость", C::LL_GS1},
                         {"Высота", C::LL_GS2}, {"Спутники", C::LL_GS0}, {"Азимут", C::LL_GS4},
                         {"HDOP", C::LL_GS3}, {"RMC пакеты", C::LL_RMC}, {"GGA пакеты", C::LL_GCA}}));
    s.push_back(section("Память", {{"Записано", C::LL_RW1}, {"Прочитано", C::LL_RW0}, {"Использовано", C::LL_RWRES}}));
    s.push_back(section("датчик CAN-LOG",
                        {{"Номер программы CAN", C::LL_CV0},
                         {"Валидные/невалидные", C::LL_CV1},
                         {"Время работы двигателя (ч)", C::LL_CA},
                         {"Полный пробег ТС (км)", C::LL_CC},
                         {"Полный расход топлива (л)", C::LL_CE},
                         {"Уровень топлива в баке (%)", C::LL_CG},
                         {"Уровень топлива в баке (л)", C::LL_CR},
                         {"Обороты двигателя (rpm)", C::LL_CH},
                         {"Температура двигателя (°C)", C::LL_CI},
                         {"Скорость ТС (км/ч)", C::LL_CJ},
                         {"Контроллеры аварии", C::LL_CP},
                         {"Состояние безопасности", C::LL_CS},
                         {"Давление на ось 1 (кг)", C::LL_CK},
                         {"Давление на ось 2 (кг)", C::LL_CL},
                         {"Давление на ось 3 (кг)", C::LL_CM},
                         {"Давление на ось 4 (кг)", C::LL_CN},
                         {"Давление на ось 5 (кг)", C::LL_CO},
                         {"Мгновенный расход", C::LL_CT},
                         {"Уровень AdBlue", C::LL_CU}}));
    s.push_back(section("датчик ICT",
                        {{"Последняя купюра", C::LL_ICT0}, {"Сумма", C::LL_ICT1}, {"Количество купюр", C::LL_ICT2}}));
    s.push_back(section("датчик ГАНК",
                        {{"Углерода оксид (CO)", C::LL_GAS1480},
                         {"Азота диоксид (NO2)", C::LL_GAS10},
                         {"Азота оксид (NO)", C::LL_GAS20},
                         {"Ангидрид сернистый (SO2)", C::LL_GAS70},
                         {"Формальдегид (HCOH)", C::LL_GAS1520},
                         {"Гексан (C6H14)", C::LL_GAS340},
                         {"Метан (CH4)", C::LL_GAS960},
                         {"Углеводороды (CnHm)", C::LL_GAS1460}}));
    Section onewire{QStringLiteral("датчик 1-wire температура"), {}};
    addNumbered(onewire, "Термодатчик %1", ControlRows::thermometerValue, kSensorRows);
    s.push_back(onewire);
    s.push_back(section("датчик MicroLink", {{"Return Temp", C::LL_ML0},
                                             {"Supply Temp", C::LL_ML1},
                                             {"Set Point", C::LL_ML2},
                                             {"ContainerID", C::LL_ML3},
                                             {"SN", C::LL_ML5}}));
    // Each sensor gives three rows, grouped by sensor. If kSensorRows were 2, the order would be
    // sensor 0's level, frequency and temperature, then sensor 1's three rows.
    Section fuel{QStringLiteral("датчик LLS"), {}};
    for (int n = 0; n < kSensorRows; ++n) {
        fuel.rows.push_back({QStringLiteral("ДУТ %1: уровень").arg(n), ControlRows::fuelLevel(n)});
        fuel.rows.push_back({QStringLiteral("ДУТ %1: частота").arg(n), ControlRows::fuelFrequency(n)});
        fuel.rows.push_back({QStringLiteral("ДУТ %1: температура").arg(n), ControlRows::fuelTemperature(n)});
    }
    s.push_back(fuel);
    return s;
}

} // namespace

// The language runs the static's initialiser exactly once, even when the first calls come from
// several threads at once. The vector then lives until the program ends, so the returned reference
// never dangles.
const std::vector<Section> &sections()
{
    static const std::vector<Section> table = build();
    return table;
}

} // namespace ValueSections
