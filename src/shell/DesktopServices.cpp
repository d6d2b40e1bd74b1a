#include "shell/DesktopServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

QMessageBox::Icon IconFor(TBoxKind kind) {
    switch (kind) {
    case TBoxKind::Confirmation:
        return QMessageBox::Question;
    case TBoxKind::Warning:
        return QMessageBox::Warning;
    case TBoxKind::Error:
        return QMessageBox::Critical;
    case TBoxKind::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

bool TDesktopServices::ShowMessage(TBoxKind kind, const std::string& text) {
    // Texts break their lines with CR LF; the box shows them as plain text.
    QString shown = QString::fromStdString(text);
    shown.replace("\r\n", "\n");
    QMessageBox box(IconFor(kind), QApplication::applicationDisplayName(), shown,
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (kind == TBoxKind::Error || kind == TBoxKind::Information) {
        box.addButton("OK", QMessageBox::AcceptRole);
        box.exec();
        return true;
    }
    QPushButton* yes = box.addButton("Ja", QMessageBox::YesRole);
    QPushButton* no = box.addButton("Nein", QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void TDesktopServices::OpenUrl(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

std::string TDesktopServices::ChooseFolder(const std::string& title,
                                           const std::string& initialFolder) {
    // Qt's folder chooser offers a button for a new folder; it opens over the active window.
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                             QString::fromStdString(title),
                                             QString::fromStdString(initialFolder))
        .toStdString();
}
