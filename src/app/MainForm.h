#pragma once

#include <QMainWindow>

// The main window. The constructor performs the whole start-up.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
};
