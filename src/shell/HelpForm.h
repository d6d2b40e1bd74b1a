#pragma once

#include <QWidget>

class QTextBrowser;
class QUrl;

// The help window: shows the program's help file, which holds the help text as HTML. Links to
// other addresses go to the desktop's opener.
class THelpForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* owner);

    // Shows the help file and brings the window to the front, restored when minimised. A file that
    // cannot be read is ignored (nothing opens), as the desktop's help viewer would leave it.
    bool Open(const QString& fileName);

private:
    void FollowLink(const QUrl& url);

    QTextBrowser* Browser;
};
