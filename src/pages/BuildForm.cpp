#include "pages/BuildForm.h"

#include "shell/HauptForm.h"
#include "shell/PlatformServices.h"

#include <QCoreApplication>
#include <QPushButton>

QPointer<TBuildForm> BuildForm;

TBuildForm::TBuildForm(QWidget* host) : QWidget(host), Button1(new QPushButton(this)) {
    Button1->setObjectName("Button1");
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunShowingErrors([this] { Button1Click(); }); });
}

void TBuildForm::Button1Click() {
    // The page builder fills this in; until then a build only lets pending window messages run
    // and returns to the start page.
    QCoreApplication::processEvents();
    HauptForm->JfMenuItem34Click();
}
