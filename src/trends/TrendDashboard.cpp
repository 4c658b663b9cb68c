#include "trends/TrendDashboard.h"

#include "dashboard/Dashboard.h"
#include "dashboard/DashboardTables.h"
#include "trends/TrendSession.h"

#include <QHash>

#include <functional>
#include <memory>

namespace {

using Caption = std::function<QString()>;

QString withoutColon(QString caption)
{
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

Caption fixedCaption(const QString &caption)
{
    const QString text = withoutColon(caption);
    return [text] { return text; };
}

// A caption the decoders rewrite (inputs, fuel-level and 1-wire rows), read
// when it is needed; the fallback (the group's or the row's own words, never
// a control's name) where the row has none yet.
Caption labelCaption(const Dashboard &dashboard, Control label, const QString &fallback, const QString &suffix)
{
    return [&dashboard, label, fallback, suffix] {
        const QString caption = withoutColon(dashboard.caption(label));
        return (caption.isEmpty() ? withoutColon(fallback) : caption) + suffix;
    };
}

} // namespace

void installTrendMenus(TrendSession &session, const Dashboard &dashboard)
{
    using namespace DashboardTables;
    auto captions = std::make_shared<QHash<QString, Caption>>();
    auto groups = std::make_shared<QHash<QString, TrendGroup>>();
    // The "Добавить ряд" list groups values as the page does, in its order.
    TrendGroup group;
    // Values are recorded under their controls' object names.
    auto offer = [&](Control control, const Caption &caption) {
        QWidget *widget = dashboard.control(control);
        if (!widget)
            return;
        const QString &name = controlName(control);
        captions->insert(name, caption);
        groups->insert(name, group);
        session.installMenu(widget, name, caption);
    };
    // A bar shows the number beside it: one entry in the list is enough.
    auto offerBar = [&](Control control, const Caption &caption) {
        offer(control, caption);
        groups->insert(controlName(control), TrendGroup{});
    };

    int order = 0;
    for (const SectionSpec &section : sections()) {
        // The connection section shows the port, not the terminal's values.
        if (section.name == SectionName::A1)
            continue;
        group = TrendGroup{order++, section.title};
        for (const RowSpec &row : section.rows) {
            switch (row.kind) {
            case RowKind::Label:
            case RowKind::ReadOnlyEdit:
            case RowKind::TextEdit:
                if (row.controlId)
                    offer(*row.controlId, fixedCaption(row.caption));
                break;
            case RowKind::SecretEdit:
                session.recorder().ignore(row.control);
                break;
            case RowKind::PinPair:
                session.recorder().ignore(row.control);
                session.recorder().ignore(row.extra);
                break;
            case RowKind::BarLabel:
            case RowKind::LabelBar: {
                const Control bar = *(row.kind == RowKind::BarLabel ? row.controlId : row.extraId);
                const Control label = *(row.kind == RowKind::BarLabel ? row.extraId : row.controlId);
                offer(label, fixedCaption(row.caption));
                offerBar(bar, fixedCaption(withoutColon(row.caption) + QStringLiteral(" (шкала)")));
                break;
            }
            case RowKind::Input:
                offer(*row.controlId, labelCaption(dashboard, *row.extraId, row.caption, QString()));
                break;
            default:
                break;
            }
        }
    }

    // The data area's received-byte total, a value like the others.
    group = TrendGroup{order++, QStringLiteral("Данные")};
    offer(Control::LL_PIN, fixedCaption(QStringLiteral("Получено")));

    for (const SensorGroupSpec &sensors : sensorGroups()) {
        group = TrendGroup{order++, sensors.title};
        for (const SensorRowSpec &row : sensors.rows) {
            if (sensors.kind == GroupKind::FuelLevel) {
                const int n = ControlRows::rowOf(Control::LL_LS0Y, row.controlId);
                offer(row.controlId, labelCaption(dashboard, *row.captionId, sensors.title, QStringLiteral(" уровень")));
                offer(ControlRows::fuelFrequency(n),
                      labelCaption(dashboard, *row.captionId, sensors.title, QStringLiteral(" частота")));
                offer(ControlRows::fuelTemperature(n),
                      labelCaption(dashboard, *row.captionId, sensors.title, QStringLiteral(" температура")));
            } else if (row.captionId) {
                offer(row.controlId, labelCaption(dashboard, *row.captionId, sensors.title, QString()));
            } else {
                offer(row.controlId, fixedCaption(row.caption));
            }
        }
    }

    session.setCaptionSource([captions](const QString &name) {
        const auto found = captions->constFind(name);
        return found == captions->cend() ? name : found.value()();
    });
    // What no control shows is a reading kept for the calibration page.
    const TrendGroup readings{order, QStringLiteral("Показания для тарировки")};
    session.setGroupSource([groups, readings](const QString &name) { return groups->value(name, readings); });
}
