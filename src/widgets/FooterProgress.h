#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QProgressBar;
class QToolButton;

// A long action's progress in the footer's band: a bar saying what runs and
// how far it got, and a button that cancels it. Both show only once the
// action has run for kShowAfterMs, so a short one does not flash; they go
// when it ends.
class FooterProgress : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;

    explicit FooterProgress(QWidget *parent = nullptr);

    // An action starts: `what` says which ("Сохранение лога"). The bar is
    // busy until the first setProgress.
    void begin(const QString &what);
    void setProgress(qint64 done, qint64 total);
    void end();
    bool isActive() const { return m_active; }
    QProgressBar *bar() const { return m_bar; }
    QToolButton *cancelButton() const { return m_cancel; }

signals:
    void cancelRequested();

private:
    QProgressBar *m_bar;
    QToolButton *m_cancel;
    QTimer m_showTimer;
    QString m_what;
    bool m_active = false;
};
