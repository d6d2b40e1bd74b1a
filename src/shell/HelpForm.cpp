#include "shell/HelpForm.h"

#include "shell/PlatformServices.h"
#include "shell/WindowFront.h"

#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

THelpForm::THelpForm(QWidget* owner) : QWidget(owner, Qt::Window), Browser(new QTextBrowser(this)) {
    setObjectName("HelpForm");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    Browser->setOpenLinks(false);
    connect(Browser, &QTextBrowser::anchorClicked, this, &THelpForm::FollowLink);
    resize(640, 520);
}

bool THelpForm::Open(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Browser->setHtml(QString::fromUtf8(file.readAll()));
    setWindowTitle(Browser->documentTitle());
    ShowInFront(this);
    return true;
}

void THelpForm::FollowLink(const QUrl& url) {
    if (url.scheme().isEmpty() && url.path().isEmpty()) {
        Browser->scrollToAnchor(url.fragment());
        return;
    }
    Services().OpenUrl(url.toString().toStdString());
}
