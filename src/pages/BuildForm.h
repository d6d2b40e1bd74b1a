#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

// The builder page: a publishing command shows it in the page host and clicks its invisible
// `Button1`, which runs the build inside that click and then asks for the start page.
class TBuildForm : public QWidget {
    Q_OBJECT
public:
    explicit TBuildForm(QWidget* host);
    QPushButton* Button1;

    // The build. Keeps the window responsive while it runs; ends by asking the main window for
    // its start page, after which nothing of this page runs.
    void Button1Click();
};

extern QPointer<TBuildForm> BuildForm;
