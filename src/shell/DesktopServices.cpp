#include "shell/DesktopServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>

namespace {

QMessageBox::Icon IconFor(TBoxKind kind) {
    switch (kind) {
    case TBoxKind::Confirmation:
        return QMessageBox::Question;
    case TBoxKind::Warning:
    case TBoxKind::WarningOk:
        return QMessageBox::Warning;
    case TBoxKind::Error:
        return QMessageBox::Critical;
    case TBoxKind::Information:
        break;
    }
    return QMessageBox::Information;
}

// "Backup ZIP|*.zip|Alle|*.*" as the dialog's name filters "Backup ZIP (*.zip)", "Alle (*.*)".
QStringList NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters;
}

// Qt's own dialogs speak German through Qt's translations, installed with the first dialog.
void InstallGermanQtTexts() {
    static bool tried = false;
    if (tried)
        return;
    tried = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::German), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

std::string RunFileDialog(const TFileDialogOptions& options, QFileDialog::AcceptMode mode) {
    InstallGermanQtTexts();
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(options.Title),
                       QString::fromStdString(options.InitialDir));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(options.Filter));
    dialog.setDefaultSuffix(QString::fromStdString(options.DefaultExt));
    dialog.setLocale(QLocale(QLocale::German, QLocale::Germany));
    dialog.resize(780, 460);
    // Room for the German column titles and full dates.
    if (auto* list = dialog.findChild<QTreeView*>()) {
        const int widths[] = {240, 80, 110, 200};
        for (int column = 0; column < 4; ++column)
            list->header()->resizeSection(column, widths[column]);
    }
    dialog.selectFile(QString::fromStdString(options.FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

bool TDesktopServices::ShowMessage(TBoxKind kind, const std::string& text) {
    // Texts break their lines with CR LF; the box shows them as plain text.
    QString shown = QString::fromStdString(text);
    shown.replace("\r\n", "\n");
    QMessageBox box(IconFor(kind), QApplication::applicationDisplayName(), shown,
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (kind == TBoxKind::Error || kind == TBoxKind::Information || kind == TBoxKind::WarningOk) {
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

std::string TDesktopServices::OpenFileName(const TFileDialogOptions& options) {
    return RunFileDialog(options, QFileDialog::AcceptOpen);
}

std::string TDesktopServices::SaveFileName(const TFileDialogOptions& options) {
    return RunFileDialog(options, QFileDialog::AcceptSave);
}
