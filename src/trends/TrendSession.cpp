/*
 * Feeds the recorder and opens the trend window from the right-click menu of value controls.
 * Control values and bar positions go to a series id cached per control on first write. Readings
 * are resolved to a series through a name callback, with the result cached per kind slot and
 * source index, including -1 for a source that has no name. The window is built lazily by
 * ensureWindow and handed the caption, group and identity callbacks; setters called later pass
 * them straight on if it already exists. m_window is a QPointer, so after the window is destroyed
 * the next show or add builds a new one.
 */
#include "trends/TrendSession.h"

#include "trends/TrendWindow.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

namespace {

// Maps a kind to its slot in m_readingIds by its first character only, 0 to 3 in the order of the
// four letters; an empty kind or any other first letter gives -1, so such readings are dropped.
int readingKindSlot(const QString &kind)
{
    static const char kKinds[] = {'A', 'F', 'Y', 'Z'};
    if (kind.isEmpty())
        return -1;
    for (int slot = 0; slot < 4; ++slot) {
        if (kind.front() == QLatin1Char(kKinds[slot]))
            return slot;
    }
    return -1;
}

} // namespace

// The wall time is read once here; now() only adds the steady elapsed time to it.
TrendSession::TrendSession(QWidget *owner, TrendRecorder::Limits limits)
    : QObject(owner), m_recorder(limits), m_owner(owner), m_startEpoch(QDateTime::currentMSecsSinceEpoch())
{
    // -1 marks a control whose series id has not been looked up yet.
    m_controlSeries.fill(-1);
    m_clock.start();
}

TrendRecorder::SeriesId TrendSession::seriesFor(Control control)
{
    // The id is looked up by name on the first value and kept, so later values skip the name
    // lookup.
    TrendRecorder::SeriesId &id = m_controlSeries[std::size_t(controlIndex(control))];
    if (id < 0)
        id = m_recorder.seriesId(controlName(control));
    return id;
}

TrendSession::~TrendSession() = default;

qint64 TrendSession::now() const
{
    return m_startEpoch + m_clock.elapsed();
}

void TrendSession::setReadingNames(std::function<QString(const QString &, const QString &)> nameOf)
{
    m_readingName = std::move(nameOf);
}

void TrendSession::recordReading(const QString &index, const QString &kind, const QString &value, qint64 at)
{
    const int slot = readingKindSlot(kind);
    // Without a name callback nothing is recorded and nothing is cached, so readings that arrive
    // before setReadingNames are dropped.
    if (slot < 0 || !m_readingName)
        return;
    auto &ids = m_readingIds[std::size_t(slot)];
    auto found = ids.constFind(index);
    if (found == ids.cend()) {
        // A source without a name is remembered as such, not asked again.
        const QString name = m_readingName(index, kind);
        // -1 is cached for a source whose name comes back empty, so the callback is not asked
        // again and its readings are skipped below.
        found = ids.insert(index, name.isEmpty() ? TrendRecorder::SeriesId(-1) : m_recorder.seriesId(name));
    }
    if (found.value() >= 0)
        m_recorder.record(found.value(), at, value);
}

void TrendSession::setCaptionSource(std::function<QString(const QString &)> captionOf)
{
    m_captionOf = std::move(captionOf);
    // The window keeps its own copy of the callback, so one already built would otherwise go on
    // using the old one.
    if (m_window)
        m_window->setCaptionSource(m_captionOf);
}

void TrendSession::setGroupSource(std::function<TrendGroup(const QString &)> groupOf)
{
    m_groupOf = std::move(groupOf);
    if (m_window)
        m_window->setGroupSource(m_groupOf);
}

void TrendSession::setIdentitySource(std::function<TrendWindow::Identity()> identity)
{
    m_identity = std::move(identity);
    if (m_window)
        m_window->setIdentitySource(m_identity);
}

void TrendSession::installMenu(QWidget *control, const QString &name, std::function<QString()> caption)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda holds its own copies of name and caption; the connection ends when either the
    // control or the session is destroyed.
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control, name, caption = std::move(caption)](const QPoint &at) {
                openMenu(control, name, caption, at);
            });
}

void TrendSession::openMenu(QWidget *control, const QString &name, const std::function<QString()> &caption,
                            const QPoint &at)
{
    // An edit keeps its own items (copy, select all) above the trend's.
    auto *edit = qobject_cast<QLineEdit *>(control);
    QMenu *menu = edit ? edit->createStandardContextMenu() : new QMenu(control);
    menu->setObjectName(QStringLiteral("TrendMenu"));
    // The menu deletes itself when closed, so each right click builds a fresh one with current
    // states.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    if (edit)
        menu->addSeparator();

    const TrendRecorder::SeriesId id = m_recorder.seriesId(name);
    const TrendSeries &series = m_recorder.series(id);
    // A series that turned out to hold too many different texts cannot be plotted: its actions are
    // disabled and carry the hint as tooltip.
    const bool plottable = series.kind() != TrendSeries::Kind::TooManyTexts;
    const QString hint = QStringLiteral("Это поле показывает не число, а всё время разный текст (дату, время, "
                                        "имя) — такой ряд на графике ничего не скажет и не записывается");

    QAction *show = menu->addAction(QStringLiteral("Показать график"));
    show->setObjectName(QStringLiteral("ShowTrendAction"));
    show->setEnabled(plottable);
    if (!plottable)
        show->setToolTip(hint);
    // caption() is called when the action fires, not when the menu opens, so it gives the caption
    // of that moment.
    connect(show, &QAction::triggered, this, [this, name, caption] { showTrend(name, caption()); });

    // Adding is offered only while the window exists and is visible; a series already on the plot
    // is listed but disabled.
    if (m_window && m_window->isVisible()) {
        QAction *add = menu->addAction(QStringLiteral("Добавить на график"));
        add->setObjectName(QStringLiteral("AddTrendAction"));
        add->setEnabled(plottable && !m_window->hasSeries(name));
        if (!plottable)
            add->setToolTip(hint);
        else if (m_window->hasSeries(name))
            add->setToolTip(QStringLiteral("Этот ряд уже на графике"));
        connect(add, &QAction::triggered, this, [this, name, caption] { addTrend(name, caption()); });
    }
    // The request point is in the control's own coordinates, hence the mapping to global ones.
    menu->popup(control->mapToGlobal(at));
}

TrendWindow *TrendSession::ensureWindow()
{
    if (!m_window) {
        // The window reads m_recorder by reference and gets the callbacks set so far.
        m_window = new TrendWindow(m_recorder, m_owner);
        m_window->setCaptionSource(m_captionOf);
        m_window->setGroupSource(m_groupOf);
        m_window->setIdentitySource(m_identity);
    }
    return m_window;
}

void TrendSession::showTrend(const QString &name, const QString &caption)
{
    TrendWindow *window = ensureWindow();
    window->showSeries(name, caption);
    window->show();
    window->raise();
    window->activateWindow();
}

void TrendSession::addTrend(const QString &name, const QString &caption)
{
    TrendWindow *window = ensureWindow();
    window->addSeries(name, caption);
    // Unlike showTrend, the window is raised but not activated, so focus stays where the right
    // click was.
    window->show();
    window->raise();
}
