#pragma once

#include "trends/TrendSeriesPicker.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFileDialog;
class BackgroundWrite;
class FooterProgress;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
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

    // The caption of a series the "Добавить ряд" list offers, and its group.
    void setCaptionSource(std::function<QString(const QString &)> captionOf);
    void setGroupSource(std::function<TrendGroup(const QString &)> groupOf);
    // Who and when, for the exports' names and the picture's title.
    struct Identity
    {
        QString unitId; // as the dashboard shows it ("-" or "---" when unknown)
        QString imei;
        QDate date;
    };
    void setIdentitySource(std::function<Identity()> identity);
    // "Графики-UNIT-7-355000000000001-2026-12-17.csv": the parts the terminal
    // has told, made safe for a file name.
    static QString proposedFileName(const Identity &identity, const QString &suffix);
    // The picture's title: "Графики — UNIT-7, IMEI 355000000000001, 17.12.2026".
    static QString pictureTitle(const Identity &identity);
    // The "Добавить ряд" list, filled with the recorded values now.
    TrendSeriesPicker *openPicker();
    // Shows only this series (the window keeps its view).
    void showSeries(const QString &name, const QString &caption);
    // Adds a series below the others; a series already shown stays once.
    void addSeries(const QString &name, const QString &caption);
    void removeSeries(const QString &name);
    QStringList seriesNames() const;
    bool hasSeries(const QString &name) const;
    TrendPlot *plot() const { return m_plot; }

    // The shown series over the shown time range, written in the background
    // from a copy taken now (the window keeps recording meanwhile); the
    // status line says where it went, a message box why it failed. False
    // when nothing is shown or an export still runs.
    bool exportCsv(const QString &path);
    BackgroundWrite *csvWriter() const { return m_csvWriter; }
    bool savePng(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void exportCsvAs();
    void savePngAs();
    QString askPath(const QString &caption, const QString &filter, const QString &suffix);
    bool writeFile(const QString &path, const QByteArray &bytes, const QString &writtenTo);
    void showWriteFailure(const QString &path, const QString &reason);
    void fillPicker();
    void syncLegend();
    void applyLegend(QListWidgetItem *item);
    void refresh();
    void schedule();
    quint64 shownVersion() const;

    const TrendRecorder &m_recorder;
    std::function<QString(const QString &)> m_captionOf;
    std::function<TrendGroup(const QString &)> m_groupOf;
    std::function<Identity()> m_identity;
    TrendSeriesPicker *m_picker = nullptr;
    QPushButton *m_addButton = nullptr;
    TrendPlot *m_plot = nullptr;
    QListWidget *m_legend = nullptr;
    QButtonGroup *m_views = nullptr;
    QCheckBox *m_normalised = nullptr;
    QLabel *m_status = nullptr;
    BackgroundWrite *m_csvWriter = nullptr;
    FooterProgress *m_progress = nullptr;
    QFileDialog *m_saveDialog = nullptr;
    QTimer *m_pace = nullptr;
    quint64 m_paintedVersion = 0;
    int m_nextColour = 0;
    bool m_syncing = false;
};
