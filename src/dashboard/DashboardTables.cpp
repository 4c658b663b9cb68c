/*
 * Describes the logger page as data: the ten sections, each with a title bar, buttons and rows,
 * and the sensor groups of the sensor area. The small factories below fill RowSpec fields step by
 * step. Each adds one trait, such as a control identity, a port label, a kind or a bar, on top of
 * the plain label row. The two tables are built on first use and live as function-local statics,
 * so the builder always reads the same entries in the same order.
 */
#include "dashboard/DashboardTables.h"

#include "core/Controls.h"
#include "core/StatusColors.h"
#include "resources/Icons.h"

namespace DashboardTables {

namespace {

// The base row: a caption and the object name of its control, 20 pixels high unless told
// otherwise.
RowSpec label(const QString &caption, const QString &control, int height = 20)
{
    RowSpec r;
    r.caption = caption;
    r.control = control;
    r.height = height;
    return r;
}

// Rows of the decoders' controls take their object names from core/Controls.h.
RowSpec label(const QString &caption, Control control, int height = 20)
{
    // The object name comes from controlName, and controlId is kept too. That lets the builder
    // adopt the widget as this control's handle with no lookup by name.
    RowSpec r = label(caption, controlName(control), height);
    r.controlId = control;
    return r;
}

RowSpec portLabel(const QString &caption, const QString &name, PortLabel which, int height = 20)
{
    // portLabel marks which port label the row is, so the builder can keep it for the window's
    // portNumberLabel or portStatusLabel.
    RowSpec r = label(caption, name, height);
    r.portLabel = which;
    return r;
}

RowSpec withKind(RowKind kind, const QString &caption, Control control)
{
    // The kind is set after the caption and control, so it may replace the plain label kind with
    // an edit, a pin pair or any other row kind.
    RowSpec r = label(caption, control);
    r.kind = kind;
    return r;
}

RowSpec separator()
{
    RowSpec r;
    r.kind = RowKind::Separator;
    // Separators are 6 pixels high. fullSeparator keeps that height and changes only the kind.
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

// A row with two controls: the main one stays in the row's control and name fields, and the
// partner goes to extra and extraId. Both keep their identities, and the bar's maximum and width
// travel with the row.
RowSpec bar(RowKind kind, const QString &caption, Control control, Control extra, int maximum, int width)
{
    RowSpec r = label(caption, control);
    r.kind = kind;
    r.extra = controlName(extra);
    r.extraId = extra;
    r.barMaximum = maximum;
    r.barWidth = width;
    return r;
}

// The list is moved into the row, and the height is the whole row's height.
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
    // One marker colour per input, indexed by the row number 0..7, so the array must hold exactly
    // eight entries.
    static constexpr QRgb kMarkers[] = {StatusColor::clOrange, StatusColor::clOrange, StatusColor::clOrange,
                                        StatusColor::clOrange, StatusColor::clLime,   StatusColor::clLime,
                                        StatusColor::clYellow, StatusColor::clYellow};
    // Sensor rows are the labels tagged kSensorTag (1). Tag 19 keeps the input rows out of
    // folding, so a reset never hides them.
    constexpr int kInputTag = 19; // always shown: not a sensor row
    // Marker cell and caption of an input row: the power rows' captions and
    // the separator's line start where the input values do.
    constexpr int kValueColumn = 20 + 84;
    std::vector<RowSpec> rows;
    for (int n = 0; n < 8; ++n) {
        // The caption text is what the caption control reads after a reset. The value is the row's
        // control, and the caption control goes to extra so it too is adopted as a handle.
        RowSpec r = label(RowCaption::afterReset(ControlRows::inputCaption(n)), ControlRows::inputValue(n));
        r.kind = RowKind::Input;
        r.extra = controlName(ControlRows::inputCaption(n));
        r.extraId = ControlRows::inputCaption(n);
        r.marker = kMarkers[n];
        r.tag = kInputTag;
        rows.push_back(r);
    }
    RowSpec line = separator();
    // The separator and both power rows take the 104-pixel caption width: the 20-pixel marker cell
    // plus the 84-pixel input caption.
    line.captionWidth = kValueColumn;
    rows.push_back(line);
    RowSpec power = label(QStringLiteral("Внешнее питание:"), Control::LL_PB0);
    power.captionWidth = kValueColumn;
    rows.push_back(power);
    RowSpec battery =
        bar(RowKind::LabelBar, QStringLiteral("Аккумулятор:"), Control::LL_PB1, Control::SB_PB, 4, 39);
    battery.captionWidth = kValueColumn;
    rows.push_back(battery);
    return rows;
}

std::vector<RowSpec> settingsRows()
{
    // One row holds both PIN edits: the second caption and the LL_SP2 control go in caption2 and
    // extra.
    RowSpec pins = withKind(RowKind::PinPair, QStringLiteral("PIN1:"), Control::LL_SP);
    pins.caption2 = QStringLiteral("PIN2:");
    pins.extra = controlName(Control::LL_SP2);
    pins.extraId = Control::LL_SP2;
    // The first button row is 29 pixels high and the two access button rows are 53. Each
    // ButtonSpec names a command control, which the builder only creates and the window connects.
    return {
        pins,
        buttons(29, {{CommandControl::PinWrite1, QStringLiteral("Записать")},
                     {CommandControl::PinRead, QStringLiteral("Прочитать")},
                     {CommandControl::PinWrite2, QStringLiteral("Записать")}}),
        separator(),
        withKind(RowKind::TextEdit, QStringLiteral("APN1:"), Control::LL_SS01),
        withKind(RowKind::TextEdit, QStringLiteral("Логин1:"), Control::LL_SS11),
        withKind(RowKind::SecretEdit, QStringLiteral("Пароль1:"), Control::LL_SS21),
        buttons(53, {{CommandControl::AccessWrite1, QStringLiteral("Записать")},
                     {CommandControl::AccessRead1, QStringLiteral("Прочитать")},
                     {CommandControl::AccessAuto1, QStringLiteral("Авто")}}),
        withKind(RowKind::TextEdit, QStringLiteral("APN2:"), Control::LL_SS02),
        withKind(RowKind::TextEdit, QStringLiteral("Логин2:"), Control::LL_SS12),
        withKind(RowKind::SecretEdit, QStringLiteral("Пароль2:"), Control::LL_SS22),
        buttons(53, {{CommandControl::AccessWrite2, QStringLiteral("Записать")},
                     {CommandControl::AccessRead2, QStringLiteral("Прочитать")},
                     {CommandControl::AccessAuto2, QStringLiteral("Авто")}}),
    };
}

std::vector<SectionSpec> buildSections()
{
    std::vector<SectionSpec> s;

    // Each entry gives the section's name, its title, a command name, a number, the kind of
    // content, the fill flag, the title-bar buttons with their icons, and the rows.
    s.push_back({SectionName::A1, QStringLiteral("Подключение COM"), QStringLiteral("cmdSCom"), 60,
                 Content::Rows, false,
                 {{CommandControl::Stop, QStringLiteral("Стоп"), &Icons::stop}},
                 {portLabel(QStringLiteral("Порт:"), kPortNumberLabel, PortLabel::Number),
                  portLabel(QStringLiteral("Статус:"), kPortStatusLabel, PortLabel::Status, 22)}});

    // The block ID and modem IMEI are read-only edits rather than labels.
    s.push_back({SectionName::A2, QStringLiteral("Параметры устройства"), QStringLiteral("cmdSParam"), 120,
                 Content::Rows, false,
                 {{CommandControl::UpdateParam, QStringLiteral("Обновить параметры"), &Icons::refresh}},
                 {label(QStringLiteral("Модель:"), Control::LL_DI0),
                  withKind(RowKind::ReadOnlyEdit, QStringLiteral("ID блока:"), Control::LL_DN),
                  withKind(RowKind::ReadOnlyEdit, QStringLiteral("IMEI модема:"), Control::LL_MN),
                  label(QStringLiteral("Версия ПО:"), Control::LL_DI1), separator(),
                  label(QStringLiteral("Внутреннее время:"), Control::LL_TW0),
                  label(QStringLiteral("Время работы:"), Control::LL_TW1), separator(),
                  label(QStringLiteral("Обновление настроек:"), Control::LL_DF0, 22),
                  label(QStringLiteral("Обновление ПО:"), Control::LL_DF1)}});

    s.push_back({SectionName::A3, QStringLiteral("Статус"), QStringLiteral("cmdSStat"), 150, Content::Rows,
                 false,
                 {{CommandControl::UpdateState, QStringLiteral("Обновить статус"), &Icons::refresh}},
                 {label(QStringLiteral("Внутренняя память:"), Control::LL_DS0),
                  label(QStringLiteral("Внешняя память:"), Control::LL_DS1),
                  label(QStringLiteral("Часы реального времени:"), Control::LL_DS2),
                  label(QStringLiteral("Датчик движения:"), Control::LL_DS11), gap(6),
                  label(QStringLiteral("GPS / GLONASS модуль:"), Control::LL_DS10),
                  label(QStringLiteral("GSM модем:"), Control::LL_DS4),
                  label(QStringLiteral("SIM1 карта:"), Control::LL_DS6),
                  label(QStringLiteral("PIN1 код:"), Control::LL_DS8),
                  label(QStringLiteral("SIM2 карта:"), Control::LL_DS62),
                  label(QStringLiteral("PIN2 код:"), Control::LL_DS82)}});

    s.push_back({SectionName::B2, QStringLiteral("GSM"), QStringLiteral("cmdSGsm"), 130, Content::Rows, false,
                 {{CommandControl::GsmLogOn, QStringLiteral("Включить лог GSM"), &Icons::gsmLogOn},
                  {CommandControl::GsmLogOff, QStringLiteral("Выключить лог GSM"), &Icons::gsmLogOff},
                  {CommandControl::GsmUpdate, QStringLiteral("Обновить GSM"), &Icons::gsmRefresh}},
                 {label(QStringLiteral("AT команды:"), Control::LL_MS1),
                  label(QStringLiteral("Регистрация в сети:"), Control::LL_MS2),
                  label(QStringLiteral("GPRS сервис:"), Control::LL_MS4),
                  label(QStringLiteral("Соединение с сервером:"), Control::LL_MS6),
                  label(QStringLiteral("Подтверждение сервера:"), Control::LL_MS7), fullSeparator(), gap(4),
                  label(QStringLiteral("Оператор:"), Control::LL_MO),
                  bar(RowKind::BarLabel, QStringLiteral("Уровень сигнала:"), Control::SB_ML,
                      Control::LL_ML, 31, 46),
                  label(QStringLiteral("Сервер:"), Control::LL_MD0),
                  label(QStringLiteral("TCP сессий:"), Control::LL_MD2),
                  label(QStringLiteral("Последний пакет:"), Control::LL_SS),
                  label(QStringLiteral("Последний ответ:"), Control::LL_SA),
                  label(QStringLiteral("Ожидание ответа:"), Control::LL_MT3),
                  label(QStringLiteral("Очередь на отправку:"), Control::LL_MB),
                  label(QStringLiteral("Прошло после отправки:"), Control::LL_MW1), separator(),
                  label(QStringLiteral("Передано по GPRS:"), Control::LL_MT1),
                  label(QStringLiteral("Принято по GPRS:"), Control::LL_MT2), separator(),
                  label(QStringLiteral("SMS входящие/валидные"), Control::LL_SMSIN),
                  label(QStringLiteral("SMS исходящие"), Control::LL_SMSOUT)}});

    // The settings and discrete sections have no title-bar buttons; their command buttons sit in
    // the rows.
    s.push_back({SectionName::C2, QStringLiteral("Настройки"), QStringLiteral("cmdSNastr"), 64,
                 Content::Rows, false, {}, settingsRows()});

    s.push_back({SectionName::C1, QStringLiteral("Дискретные входы / выходы"), QStringLiteral("cmdSDiskr"),
                 84, Content::Rows, false, {}, discreteRows()});

    // PanelA4 and PanelC3 are the only entries with the fill flag set. The placements keep them
    // last in their columns, and updateMinimumHeight gives them 160 pixels.
    s.push_back({SectionName::A4, QStringLiteral("Цифровые входы / выходы"), QStringLiteral("cmdSCifr"), 150,
                 Content::SensorArea, true, {}, {}});

    s.push_back({SectionName::B1, QStringLiteral("Навигация"), QStringLiteral("cmdSNav"), 80, Content::Rows,
                 false,
                 {{CommandControl::ModuleLogOn, QStringLiteral("Включить лог с модуля "), &Icons::logOn},
                  {CommandControl::ModuleLogOff, QStringLiteral("Выключить лог с модуля "), &Icons::logOff}},
                 {label(QStringLiteral("Широта:"), Control::LL_GK0),
                  label(QStringLiteral("Долгота:"), Control::LL_GK1), separator(),
                  label(QStringLiteral("Скорость:"), Control::LL_GS1),
                  label(QStringLiteral("Высота:"), Control::LL_GS2),
                  label(QStringLiteral("Спутники:"), Control::LL_GS0),
                  label(QStringLiteral("Азимут:"), Control::LL_GS4),
                  label(QStringLiteral("HDOP:"), Control::LL_GS3), separator(),
                  label(QStringLiteral("RMC пакеты:"), Control::LL_RMC),
                  label(QStringLiteral("GGA пакеты:"), Control::LL_GCA)}});

    s.push_back({SectionName::B3, QStringLiteral("Память"), QStringLiteral("cmdSPam"), 100, Content::Rows,
                 false, {},
                 {label(QStringLiteral("Записано:"), Control::LL_RW1),
                  label(QStringLiteral("Прочитано:"), Control::LL_RW0), separator(),
                  label(QStringLiteral("Использовано:"), Control::LL_RWRES)}});

    // PanelC3's content is the data area and PanelA4's is the sensor area, so neither lists rows
    // here.
    s.push_back({SectionName::C3, QStringLiteral("Данные"), QStringLiteral("cmdSDan"), 0, Content::DataArea,
                 true, {}, {}});
    return s;
}

// Makes kSensorRows rows whose captions are controls of their own, so a caption can change.
// rowNames.value(n) gives an empty name past the list's end, so a short or empty list leaves the
// later rows unnamed.
std::vector<SensorRowSpec> numberedRows(Control (*captionOf)(int row), Control (*controlOf)(int row),
                                        const QStringList &rowNames)
{
    std::vector<SensorRowSpec> rows;
    // captionOf and controlOf must give a valid control for each n from 0 to kSensorRows − 1.
    for (int n = 0; n < kSensorRows; ++n)
        rows.push_back({QString(), controlName(captionOf(n)), controlName(controlOf(n)), rowNames.value(n),
                        captionOf(n), controlOf(n)});
    return rows;
}

std::vector<SensorRowSpec> fixedRows(std::initializer_list<std::pair<const char *, Control>> list)
{
    std::vector<SensorRowSpec> rows;
    // Fixed rows keep the UTF-8 literal as their caption text, with no caption control (nullopt)
    // and no row name. Only the value is a control.
    for (const auto &[caption, control] : list)
        rows.push_back({QString::fromUtf8(caption), QString(), controlName(control), QString(), std::nullopt, control});
    return rows;
}

} // namespace

const std::vector<SectionSpec> &sections()
{
    // Built on the first call and kept for the program's life. The language makes the
    // initialisation run once even with several threads.
    static const std::vector<SectionSpec> table = buildSections();
    return table;
}

const std::vector<SensorGroupSpec> &sensorGroups()
{
    // Each group gives a panel name, a title, a kind and its rows. Only the LLS group is of the
    // fuel-level kind, and it passes six row names to numberedRows; the 1-wire group passes none.
    static const std::vector<SensorGroupSpec> table{
        {QStringLiteral("Panel366"), QStringLiteral("датчик CAN-LOG"), GroupKind::Plain,
         fixedRows({{"Номер программы CAN:", Control::LL_CV0},
                    {"Валидные/невалидные:", Control::LL_CV1},
                    {"Время работы двигателя (ч):", Control::LL_CA},
                    {"Полный пробег ТС (км):", Control::LL_CC},
                    {"Полный расход топлива (л):", Control::LL_CE},
                    {"Уровень топлива в баке (%):", Control::LL_CG},
                    {"Уровень топлива в баке (л):", Control::LL_CR},
                    {"Обороты двигателя (rpm):", Control::LL_CH},
                    {"Температура двигателя (°C):", Control::LL_CI},
                    {"Скорость ТС (км/ч):", Control::LL_CJ},
                    {"Контроллеры аварии:", Control::LL_CP},
                    {"Состояние безопасности:", Control::LL_CS},
                    {"Давление на ось 1 (кг):", Control::LL_CK},
                    {"Давление на ось 2 (кг):", Control::LL_CL},
                    {"Давление на ось 3 (кг):", Control::LL_CM},
                    {"Давление на ось 4 (кг):", Control::LL_CN},
                    {"Давление на ось 5 (кг):", Control::LL_CO},
                    {"Мгновенный расход:", Control::LL_CT},
                    {"Уровень AdBlue:", Control::LL_CU}})},
        {QStringLiteral("Panel375"), QStringLiteral("датчик ICT"), GroupKind::Plain,
         fixedRows({{"Последняя купюра:", Control::LL_ICT0}, {"Сумма:", Control::LL_ICT1}, {"Количество купюр:", Control::LL_ICT2}})},
        {QStringLiteral("Panel365"), QStringLiteral("датчик ГАНК"), GroupKind::Plain,
         fixedRows({{"Углерода оксид (CO):", Control::LL_GAS1480},
                    {"Азота диоксид (NO2):", Control::LL_GAS10},
                    {"Азота оксид (NO):", Control::LL_GAS20},
                    {"Ангидрид сернистый (SO2):", Control::LL_GAS70},
                    {"Формальдегид (HCOH):", Control::LL_GAS1520},
                    {"Гексан (C6H14):", Control::LL_GAS340},
                    {"Метан (CH4):", Control::LL_GAS960},
                    {"Углеводороды (CnHm):", Control::LL_GAS1460}})},
        {QStringLiteral("Panel364"), QStringLiteral("датчик 1-wire температура"), GroupKind::Plain,
         numberedRows(ControlRows::thermometerCaption, ControlRows::thermometerValue, {})},
        {QStringLiteral("Panel363"), QStringLiteral("датчик MicroLink"), GroupKind::Plain,
         fixedRows({{"Return Temp:", Control::LL_ML0},
                    {"Supply Temp:", Control::LL_ML1},
                    {"Set Point:", Control::LL_ML2},
                    {"ContainerID:", Control::LL_ML3},
                    {"SN:", Control::LL_ML5}})},
        {QStringLiteral("Panel332"), QStringLiteral("датчик LLS"), GroupKind::FuelLevel,
         numberedRows(ControlRows::fuelCaption, ControlRows::fuelLevel,
                      {QStringLiteral("Panel338"), QStringLiteral("Panel343"), QStringLiteral("Panel333"),
                       QStringLiteral("Panel358"), QStringLiteral("Panel353"), QStringLiteral("Panel348")})},
    };
    // As with sections(), the reference stays valid for the whole run.
    return table;
}

} // namespace DashboardTables
