#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTimer;
class TrendPlot;
class TrendRecorder;

// The trend window: a top-level window with the plot, its legend (a check
// box per series to hide it), the views "Вся сессия" and "Последние 5
// минут", the normalised view, and export of the shown series as CSV and as
// a PNG picture. It reads the recorder while it is shown and repaints at
// display pace, only when a shown series has new values.
class TrendWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TrendWindow(const TrendRecorder &recorder, QWidget *parent = nullptr);

    // The caption of a series the "Добавить ряд" menu offers.
    void setCaptionSource(std::function<QString(const QString &)> captionOf);
    // Shows only this series (the window keeps its view).
    void showSeries(const QString &name, const QString &caption);
    // Adds a series below the others; a series already shown stays once.
    void addSeries(const QString &name, const QString &caption);
    void removeSeries(const QString &name);
    QStringList seriesNames() const;
    bool hasSeries(const QString &name) const;
    TrendPlot *plot() const { return m_plot; }

    // The shown series over the shown time range. False after telling the
    // user why in a message box.
    bool exportCsv(const QString &path);
    bool savePng(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void exportCsvAs();
    void savePngAs();
    QString askPath(const QString &caption, const QString &filter, const QString &suffix);
    bool writeFile(const QString &path, const QByteArray &bytes, const QString &writtenTo);
    void fillAddMenu();
    void syncLegend();
    void applyLegend(QListWidgetItem *item);
    void refresh();
    void schedule();
    quint64 shownVersion() const;

    const TrendRecorder &m_recorder;
    std::function<QString(const QString &)> m_captionOf;
    TrendPlot *m_plot = nullptr;
    QListWidget *m_legend = nullptr;
    QMenu *m_addMenu = nullptr;
    QButtonGroup *m_views = nullptr;
    QCheckBox *m_normalised = nullptr;
    QLabel *m_status = nullptr;
    QFileDialog *m_saveDialog = nullptr;
    QTimer *m_pace = nullptr;
    quint64 m_paintedVersion = 0;
    int m_nextColour = 0;
    bool m_syncing = false;
};
