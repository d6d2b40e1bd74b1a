#include "shell/ApplicationSetup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

void SetUpApplication(QApplication& app) {
    // The name only, no display name: Qt would append a display name to every frame's title.
    QApplication::setApplicationName("Zarvo Shop Aulen Version 2.2");
    // Shortcut names ("Strg+S"), context menus and dialogs of Qt itself, from the system's Qt
    // translations; without them they stay English.
    auto* german = new QTranslator(&app);
    if (german->load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(german);
    else
        delete german;
    QApplication::setWindowIcon(QIcon(":/images/zarvoshop-logo.png"));
}
