#include "shell/ApplicationSetup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallGermanQtTexts() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto* german = new QTranslator(QCoreApplication::instance());
    if (german->load(QLocale(QLocale::German), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(german);
    else
        delete german;
}

void SetUpApplication() {
    // The name only, no display name: Qt would append a display name to every frame's title.
    QApplication::setApplicationName("Zarvo Shop Aulen Version 2.2");
    InstallGermanQtTexts();
    QApplication::setWindowIcon(QIcon(":/images/zarvoshop-logo.png"));
}
