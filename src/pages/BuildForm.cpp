#include "pages/BuildForm.h"

#include "builder/BuildState.h"
#include "builder/ShopBuilder.h"
#include "shell/HauptForm.h"
#include "shell/LangBinding.h"
#include "shell/PlatformServices.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <memory>

QPointer<TBuildForm> BuildForm;

TBuildForm::TBuildForm(QWidget* host)
    : QWidget(host), JfLabel3(new QLabel(this)), JfSpeedButton1(new QPushButton(this)),
      Button1(new QPushButton(this)), probarCaption(new QLabel(this)),
      probar(new QProgressBar(this)), logCaption(new QLabel(this)), log(new QListWidget(this)),
      Builder(std::make_unique<TShopBuilder>()) {
    JfLabel3->setObjectName("JfLabel3");
    BindCaption(JfLabel3, HauptForm->lang, 157);
    JfLabel3->setAutoFillBackground(true);
    JfLabel3->setBackgroundRole(QPalette::Highlight);
    JfLabel3->setForegroundRole(QPalette::HighlightedText);
    JfLabel3->setContentsMargins(6, 3, 6, 3);
    JfSpeedButton1->setObjectName("JfSpeedButton1");
    JfSpeedButton1->setText(LabelCaption(HauptForm->lang, 179));
    Button1->setObjectName("Button1");
    Button1->hide();
    probarCaption->setObjectName("probarCaption");
    BindCaption(probarCaption, HauptForm->lang, 181);
    probar->setObjectName("probar");
    logCaption->setObjectName("logCaption");
    logCaption->setTextFormat(Qt::PlainText);
    log->setObjectName("log");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(JfLabel3);
    layout->addSpacing(8);
    layout->addWidget(probarCaption);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(probar, 1);
    progressRow->addWidget(JfSpeedButton1);
    layout->addLayout(progressRow);
    layout->addSpacing(8);
    layout->addWidget(logCaption);
    layout->addWidget(log, 1);

    connect(JfSpeedButton1, &QPushButton::clicked, this, [this] { JfSpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunShowingErrors([this] { Button1Click(); }); });
    FormCreate();
}

TBuildForm::~TBuildForm() = default;

void TBuildForm::FormCreate() {
    probar->setValue(0);
    // An error while the tables open is shown; the page is made all the same and its build
    // then fails at the first use of a table that stayed closed.
    RunShowingErrors([this] { Builder->FormCreate(); });
}

QString TBuildForm::LogCaption() const {
    return logCaption->text();
}

void TBuildForm::SetLogCaption(const QString& caption) {
    logCaption->setText(caption);
}

void TBuildForm::JfSpeedButton1Click() {
    CancelBuild = true;
}

void TBuildForm::Button1Click() {
    TBuildEvents& events = Builder->Events;
    events.ProcessMessages = [] { QCoreApplication::processEvents(); };
    events.LogCleared = [this] { log->clear(); };
    const QString creating = LabelCaption(HauptForm->lang, 233);
    events.FileStarted = [this, creating](const std::string& rel) {
        log->addItem(creating + QString::fromStdString(rel));
        log->scrollToBottom();
    };
    events.Note = [this](const std::string& text) {
        log->addItem(QString::fromStdString(text));
        log->scrollToBottom();
    };
    // A build with almost nothing to do has a maximum below 1: the bar then has one step,
    // full once the build reaches its maximum.
    auto total = std::make_shared<int>(std::numeric_limits<int>::max());
    events.ProgressMaximum = [this, total](int maximum) {
        *total = maximum;
        probar->setRange(0, std::max(maximum, 1));
    };
    events.ProgressPosition = [this, total](int position) {
        probar->setValue(position >= *total ? probar->maximum()
                                            : std::clamp(position, 0, probar->maximum()));
    };

    switch (Builder->Build()) {
    case TBuildEnd::CancelledAtEnd:
        return;
    case TBuildEnd::Cancelled:
        Services().ShowMessage(TBoxKind::Information, HauptForm->lang.MessageAt(12));
        probar->setValue(0);
        HauptForm->JfMenuItem34Click();
        return;
    case TBuildEnd::Finished:
        break;
    }
    if (UploadAfterBuild) {
        // The main window's upload step; the page stays shown with its log.
        if (auto* upload = HauptForm->findChild<QAbstractButton*>("Button3"))
            upload->click();
        return;
    }
    const QString start = QString::fromStdString(OutDir + Builder->StartPage());
    Services().OpenUrl(QUrl::fromLocalFile(start).toString().toStdString());
    HauptForm->JfMenuItem34Click();
}
