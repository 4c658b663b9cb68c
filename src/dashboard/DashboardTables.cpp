#include "dashboard/DashboardTables.h"

#include "core/StatusColors.h"
#include "resources/Icons.h"

namespace DashboardTables {

namespace {

RowSpec label(const QString &caption, const QString &control, int height = 20)
{
    RowSpec r;
    r.caption = caption;
    r.control = control;
    r.height = height;
    return r;
}

RowSpec withKind(RowKind kind, const QString &caption, const QString &control)
{
    RowSpec r = label(caption, control);
    r.kind = kind;
    return r;
}

RowSpec separator()
{
    RowSpec r;
    r.kind = RowKind::Separator;
    r.height = 6;
    return r;
}

RowSpec fullSeparator()
{
    RowSpec r = separator();
    r.kind = RowKind::FullSeparator;
    return r;
}

RowSpec gap(int height)
{
    RowSpec r;
    r.kind = RowKind::Gap;
    r.height = height;
    return r;
}

RowSpec bar(RowKind kind, const QString &caption, const QString &control, const QString &extra, int maximum,
            int width)
{
    RowSpec r = label(caption, control);
    r.kind = kind;
    r.extra = extra;
    r.barMaximum = maximum;
    r.barWidth = width;
    return r;
}

RowSpec buttons(int height, std::vector<ButtonSpec> list)
{
    RowSpec r;
    r.kind = RowKind::Buttons;
    r.height = height;
    r.buttons = std::move(list);
    return r;
}

// Rows 0 to 7 of "Дискретные входы / выходы": the marker colours tell the
// input groups apart as on the terminal's connector.
std::vector<RowSpec> discreteRows()
{
    static constexpr QRgb kMarkers[] = {StatusColor::clOrange, StatusColor::clOrange, StatusColor::clOrange,
                                        StatusColor::clOrange, StatusColor::clLime,   StatusColor::clLime,
                                        StatusColor::clYellow, StatusColor::clYellow};
    constexpr int kInputTag = 19; // always shown: not a sensor row
    // Marker cell and caption of an input row: the power rows' captions and
    // the separator's line start where the input values do.
    constexpr int kValueColumn = 20 + 84;
    std::vector<RowSpec> rows;
    for (int n = 0; n < 8; ++n) {
        RowSpec r = label(QString::number(n) + QLatin1Char(':'), QStringLiteral("LL_I%1").arg(n));
        r.kind = RowKind::Input;
        r.extra = QStringLiteral("LL%1").arg(n);
        r.marker = kMarkers[n];
        r.tag = kInputTag;
        rows.push_back(r);
    }
    RowSpec line = separator();
    line.captionWidth = kValueColumn;
    rows.push_back(line);
    RowSpec power = label(QStringLiteral("Внешнее питание:"), QStringLiteral("LL_PB0"));
    power.captionWidth = kValueColumn;
    rows.push_back(power);
    RowSpec battery =
        bar(RowKind::LabelBar, QStringLiteral("Аккумулятор:"), QStringLiteral("LL_PB1"), QStringLiteral("SB_PB"), 4, 39);
    battery.captionWidth = kValueColumn;
    rows.push_back(battery);
    return rows;
}

std::vector<RowSpec> settingsRows()
{
    RowSpec pins = withKind(RowKind::PinPair, QStringLiteral("PIN1:"), QStringLiteral("LL_SP"));
    pins.caption2 = QStringLiteral("PIN2:");
    pins.extra = QStringLiteral("LL_SP2");
    return {
        pins,
        buttons(29, {{CommandControl::PinWrite1, QStringLiteral("Записать")},
                     {CommandControl::PinRead, QStringLiteral("Прочитать")},
                     {CommandControl::PinWrite2, QStringLiteral("Записать")}}),
        separator(),
        withKind(RowKind::TextEdit, QStringLiteral("APN1:"), QStringLiteral("LL_SS01")),
        withKind(RowKind::TextEdit, QStringLiteral("Логин1:"), QStringLiteral("LL_SS11")),
        withKind(RowKind::SecretEdit, QStringLiteral("Пароль1:"), QStringLiteral("LL_SS21")),
        buttons(53, {{CommandControl::AccessWrite1, QStringLiteral("Записать")},
                     {CommandControl::AccessRead1, QStringLiteral("Прочитать")},
                     {CommandControl::AccessAuto1, QStringLiteral("Авто")}}),
        withKind(RowKind::TextEdit, QStringLiteral("APN2:"), QStringLiteral("LL_SS02")),
        withKind(RowKind::TextEdit, QStringLiteral("Логин2:"), QStringLiteral("LL_SS12")),
        withKind(RowKind::SecretEdit, QStringLiteral("Пароль2:"), QStringLiteral("LL_SS22")),
        buttons(53, {{CommandControl::AccessWrite2, QStringLiteral("Записать")},
                     {CommandControl::AccessRead2, QStringLiteral("Прочитать")},
                     {CommandControl::AccessAuto2, QStringLiteral("Авто")}}),
    };
}

std::vector<SectionSpec> buildSections()
{
    std::vector<SectionSpec> s;

    s.push_back({QStringLiteral("PanelA1"), QStringLiteral("Подключение COM"), QStringLiteral("cmdSCom"), 60,
                 Content::Rows, false,
                 {{CommandControl::Stop, QStringLiteral("Стоп"), &Icons::stop}},
                 {label(QStringLiteral("Порт:"), QStringLiteral("L_PNUM")),
                  label(QStringLiteral("Статус:"), QStringLiteral("L_PSTAT"), 22)}});

    s.push_back({QStringLiteral("PanelA2"), QStringLiteral("Параметры устройства"), QStringLiteral("cmdSParam"), 120,
                 Content::Rows, false,
                 {{CommandControl::UpdateParam, QStringLiteral("Обновить параметры"), &Icons::refresh}},
                 {label(QStringLiteral("Модель:"), QStringLiteral("LL_DI0")),
                  withKind(RowKind::ReadOnlyEdit, QStringLiteral("ID блока:"), QStringLiteral("LL_DN")),
                  withKind(RowKind::ReadOnlyEdit, QStringLiteral("IMEI модема:"), QStringLiteral("LL_MN")),
                  label(QStringLiteral("Версия ПО:"), QStringLiteral("LL_DI1")), separator(),
                  label(QStringLiteral("Внутреннее время:"), QStringLiteral("LL_TW0")),
                  label(QStringLiteral("Время работы:"), QStringLiteral("LL_TW1")), separator(),
                  label(QStringLiteral("Обновление настроек:"), QStringLiteral("LL_DF0"), 22),
                  label(QStringLiteral("Обновление ПО:"), QStringLiteral("LL_DF1"))}});

    s.push_back({QStringLiteral("PanelA3"), QStringLiteral("Статус"), QStringLiteral("cmdSStat"), 150, Content::Rows,
                 false,
                 {{CommandControl::UpdateState, QStringLiteral("Обновить статус"), &Icons::refresh}},
                 {label(QStringLiteral("Внутренняя память:"), QStringLiteral("LL_DS0")),
                  label(QStringLiteral("Внешняя память:"), QStringLiteral("LL_DS1")),
                  label(QStringLiteral("Часы реального времени:"), QStringLiteral("LL_DS2")),
                  label(QStringLiteral("Датчик движения:"), QStringLiteral("LL_DS11")), gap(6),
                  label(QStringLiteral("GPS / GLONASS модуль:"), QStringLiteral("LL_DS10")),
                  label(QStringLiteral("GSM модем:"), QStringLiteral("LL_DS4")),
                  label(QStringLiteral("SIM1 карта:"), QStringLiteral("LL_DS6")),
                  label(QStringLiteral("PIN1 код:"), QStringLiteral("LL_DS8")),
                  label(QStringLiteral("SIM2 карта:"), QStringLiteral("LL_DS62")),
                  label(QStringLiteral("PIN2 код:"), QStringLiteral("LL_DS82"))}});

    s.push_back({QStringLiteral("PanelB2"), QStringLiteral("GSM"), QStringLiteral("cmdSGsm"), 130, Content::Rows, false,
                 {{CommandControl::GsmLogOn, QStringLiteral("Включить лог GSM"), &Icons::gsmLogOn},
                  {CommandControl::GsmLogOff, QStringLiteral("Выключить лог GSM"), &Icons::gsmLogOff},
                  {CommandControl::GsmUpdate, QStringLiteral("Обновить GSM"), &Icons::gsmRefresh}},
                 {label(QStringLiteral("AT команды:"), QStringLiteral("LL_MS1")),
                  label(QStringLiteral("Регистрация в сети:"), QStringLiteral("LL_MS2")),
                  label(QStringLiteral("GPRS сервис:"), QStringLiteral("LL_MS4")),
                  label(QStringLiteral("Соединение с сервером:"), QStringLiteral("LL_MS6")),
                  label(QStringLiteral("Подтверждение сервера:"), QStringLiteral("LL_MS7")), fullSeparator(), gap(4),
                  label(QStringLiteral("Оператор:"), QStringLiteral("LL_MO")),
                  bar(RowKind::BarLabel, QStringLiteral("Уровень сигнала:"), QStringLiteral("SB_ML"),
                      QStringLiteral("LL_ML"), 31, 46),
                  label(QStringLiteral("Сервер:"), QStringLiteral("LL_MD0")),
                  label(QStringLiteral("TCP сессий:"), QStringLiteral("LL_MD2")),
                  label(QStringLiteral("Последний пакет:"), QStringLiteral("LL_SS")),
                  label(QStringLiteral("Последний ответ:"), QStringLiteral("LL_SA")),
                  label(QStringLiteral("Ожидание ответа:"), QStringLiteral("LL_MT3")),
                  label(QStringLiteral("Очередь на отправку:"), QStringLiteral("LL_MB")),
                  label(QStringLiteral("Прошло после отправки:"), QStringLiteral("LL_MW1")), separator(),
                  label(QStringLiteral("Передано по GPRS:"), QStringLiteral("LL_MT1")),
                  label(QStringLiteral("Принято по GPRS:"), QStringLiteral("LL_MT2")), separator(),
                  label(QStringLiteral("SMS входящие/валидные"), QStringLiteral("LL_SMSIN")),
                  label(QStringLiteral("SMS исходящие"), QStringLiteral("LL_SMSOUT"))}});

    s.push_back({QStringLiteral("PanelC2"), QStringLiteral("Настройки"), QStringLiteral("cmdSNastr"), 64,
                 Content::Rows, false, {}, settingsRows()});

    s.push_back({QStringLiteral("PanelC1"), QStringLiteral("Дискретные входы / выходы"), QStringLiteral("cmdSDiskr"),
                 84, Content::Rows, false, {}, discreteRows()});

    s.push_back({QStringLiteral("PanelA4"), QStringLiteral("Цифровые входы / выходы"), QStringLiteral("cmdSCifr"), 150,
                 Content::SensorArea, true, {}, {}});

    s.push_back({QStringLiteral("PanelB1"), QStringLiteral("Навигация"), QStringLiteral("cmdSNav"), 80, Content::Rows,
                 false,
                 {{CommandControl::ModuleLogOn, QStringLiteral("Включить лог с модуля "), &Icons::logOn},
                  {CommandControl::ModuleLogOff, QStringLiteral("Выключить лог с модуля "), &Icons::logOff}},
                 {label(QStringLiteral("Широта:"), QStringLiteral("LL_GK0")),
                  label(QStringLiteral("Долгота:"), QStringLiteral("LL_GK1")), separator(),
                  label(QStringLiteral("Скорость:"), QStringLiteral("LL_GS1")),
                  label(QStringLiteral("Высота:"), QStringLiteral("LL_GS2")),
                  label(QStringLiteral("Спутники:"), QStringLiteral("LL_GS0")),
                  label(QStringLiteral("Азимут:"), QStringLiteral("LL_GS4")),
                  label(QStringLiteral("HDOP:"), QStringLiteral("LL_GS3")), separator(),
                  label(QStringLiteral("RMC пакеты:"), QStringLiteral("LL_RMC")),
                  label(QStringLiteral("GGA пакеты:"), QStringLiteral("LL_GCA"))}});

    s.push_back({QStringLiteral("PanelB3"), QStringLiteral("Память"), QStringLiteral("cmdSPam"), 100, Content::Rows,
                 false, {},
                 {label(QStringLiteral("Записано:"), QStringLiteral("LL_RW1")),
                  label(QStringLiteral("Прочитано:"), QStringLiteral("LL_RW0")), separator(),
                  label(QStringLiteral("Использовано:"), QStringLiteral("LL_RWRES"))}});

    s.push_back({QStringLiteral("PanelC3"), QStringLiteral("Данные"), QStringLiteral("cmdSDan"), 0, Content::DataArea,
                 true, {}, {}});
    return s;
}

std::vector<SensorRowSpec> numberedRows(const QString &captionLabel, const QString &control, const QStringList &rowNames)
{
    std::vector<SensorRowSpec> rows;
    for (int n = 0; n < 6; ++n)
        rows.push_back({QString(), captionLabel.arg(n), control.arg(n), rowNames.value(n)});
    return rows;
}

std::vector<SensorRowSpec> fixedRows(std::initializer_list<std::pair<const char *, const char *>> list)
{
    std::vector<SensorRowSpec> rows;
    for (const auto &[caption, control] : list)
        rows.push_back({QString::fromUtf8(caption), QString(), QString::fromLatin1(control), QString()});
    return rows;
}

} // namespace

const std::vector<SectionSpec> &sections()
{
    static const std::vector<SectionSpec> table = buildSections();
    return table;
}

const std::vector<SensorGroupSpec> &sensorGroups()
{
    static const std::vector<SensorGroupSpec> table{
        {QStringLiteral("Panel366"), QStringLiteral("датчик CAN-LOG"), GroupKind::Plain,
         fixedRows({{"Номер программы CAN:", "LL_CV0"},
                    {"Валидные/невалидные:", "LL_CV1"},
                    {"Время работы двигателя (ч):", "LL_CA"},
                    {"Полный пробег ТС (км):", "LL_CC"},
                    {"Полный расход топлива (л):", "LL_CE"},
                    {"Уровень топлива в баке (%):", "LL_CG"},
                    {"Уровень топлива в баке (л):", "LL_CR"},
                    {"Обороты двигателя (rpm):", "LL_CH"},
                    {"Температура двигателя (°C):", "LL_CI"},
                    {"Скорость ТС (км/ч):", "LL_CJ"},
                    {"Контроллеры аварии:", "LL_CP"},
                    {"Состояние безопасности:", "LL_CS"},
                    {"Давление на ось 1 (кг):", "LL_CK"},
                    {"Давление на ось 2 (кг):", "LL_CL"},
                    {"Давление на ось 3 (кг):", "LL_CM"},
                    {"Давление на ось 4 (кг):", "LL_CN"},
                    {"Давление на ось 5 (кг):", "LL_CO"},
                    {"Мгновенный расход:", "LL_CT"},
                    {"Уровень AdBlue:", "LL_CU"}})},
        {QStringLiteral("Panel375"), QStringLiteral("датчик ICT"), GroupKind::Plain,
         fixedRows({{"Последняя купюра:", "LL_ICT0"}, {"Сумма:", "LL_ICT1"}, {"Количество купюр:", "LL_ICT2"}})},
        {QStringLiteral("Panel365"), QStringLiteral("датчик ГАНК"), GroupKind::Plain,
         fixedRows({{"Углерода оксид (CO):", "LL_GAS1480"},
                    {"Азота диоксид (NO2):", "LL_GAS10"},
                    {"Азота оксид (NO):", "LL_GAS20"},
                    {"Ангидрид сернистый (SO2):", "LL_GAS70"},
                    {"Формальдегид (HCOH):", "LL_GAS1520"},
                    {"Гексан (C6H14):", "LL_GAS340"},
                    {"Метан (CH4):", "LL_GAS960"},
                    {"Углеводороды (CnHm):", "LL_GAS1460"}})},
        {QStringLiteral("Panel364"), QStringLiteral("датчик 1-wire температура"), GroupKind::Plain,
         numberedRows(QStringLiteral("LLOWT%1"), QStringLiteral("LL_OW%1"), {})},
        {QStringLiteral("Panel363"), QStringLiteral("датчик MicroLink"), GroupKind::Plain,
         fixedRows({{"Return Temp:", "LL_ML0"},
                    {"Supply Temp:", "LL_ML1"},
                    {"Set Point:", "LL_ML2"},
                    {"ContainerID:", "LL_ML3"},
                    {"SN:", "LL_ML5"}})},
        {QStringLiteral("Panel332"), QStringLiteral("датчик LLS"), GroupKind::FuelLevel,
         numberedRows(QStringLiteral("LLS%1"), QStringLiteral("LL_LS%1Y"),
                      {QStringLiteral("Panel338"), QStringLiteral("Panel343"), QStringLiteral("Panel333"),
                       QStringLiteral("Panel358"), QStringLiteral("Panel353"), QStringLiteral("Panel348")})},
    };
    return table;
}

QString fuelFrequencyLabel(const QString &levelLabel)
{
    return levelLabel.left(levelLabel.size() - 1) + QLatin1Char('Z');
}

QString fuelTemperatureLabel(const QString &levelLabel)
{
    return levelLabel.left(levelLabel.size() - 1) + QLatin1Char('T');
}

} // namespace DashboardTables
