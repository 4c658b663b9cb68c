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
Caption labelCaption(const Dashboard &dashboard, const QString &label, const QString &fallback, const QString &suffix)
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
    auto offer = [&](const QString &control, const Caption &caption) {
        QWidget *widget = dashboard.control(control);
        if (!widget)
            return;
        captions->insert(control, caption);
        groups->insert(control, group);
        session.installMenu(widget, control, caption);
    };
    // A bar shows the number beside it: one entry in the list is enough.
    auto offerBar = [&](const QString &control, const Caption &caption) {
        offer(control, caption);
        groups->insert(control, TrendGroup{});
    };

    int order = 0;
    for (const SectionSpec &section : sections()) {
        // The connection section shows the port, not the terminal's values.
        if (section.name == QLatin1String("PanelA1"))
            continue;
        group = TrendGroup{order++, section.title};
        for (const RowSpec &row : section.rows) {
            switch (row.kind) {
            case RowKind::Label:
            case RowKind::ReadOnlyEdit:
            case RowKind::TextEdit:
                offer(row.control, fixedCaption(row.caption));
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
                const QString bar = row.kind == RowKind::BarLabel ? row.control : row.extra;
                const QString label = row.kind == RowKind::BarLabel ? row.extra : row.control;
                offer(label, fixedCaption(row.caption));
                offerBar(bar, fixedCaption(withoutColon(row.caption) + QStringLiteral(" (шкала)")));
                break;
            }
            case RowKind::Input:
                offer(row.control, labelCaption(dashboard, row.extra, row.caption, QString()));
                break;
            default:
                break;
            }
        }
    }

    // The data area's received-byte total, a value like the others.
    group = TrendGroup{order++, QStringLiteral("Данные")};
    offer(QStringLiteral("LL_PIN"), fixedCaption(QStringLiteral("Получено")));

    for (const SensorGroupSpec &sensors : sensorGroups()) {
        group = TrendGroup{order++, sensors.title};
        for (const SensorRowSpec &row : sensors.rows) {
            if (sensors.kind == GroupKind::FuelLevel) {
                offer(row.control, labelCaption(dashboard, row.captionLabel, sensors.title, QStringLiteral(" уровень")));
                offer(fuelFrequencyLabel(row.control),
                      labelCaption(dashboard, row.captionLabel, sensors.title, QStringLiteral(" частота")));
                offer(fuelTemperatureLabel(row.control),
                      labelCaption(dashboard, row.captionLabel, sensors.title, QStringLiteral(" температура")));
            } else if (!row.captionLabel.isEmpty()) {
                offer(row.control, labelCaption(dashboard, row.captionLabel, sensors.title, QString()));
            } else {
                offer(row.control, fixedCaption(row.caption));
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
