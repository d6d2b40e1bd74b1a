#include "shell/StatusPanels.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {
constexpr int PanelWidths[] = {72, 73, 71, 83, 290, 0};
constexpr int RefreshMs = 1000;
const char LedFolder[] = "/sys/class/leds";

// Qt cannot tell the lock states; the kernel's keyboard LEDs can. Without them the panel stays
// empty rather than guess.
QString LockText(const QString& led, const QString& shown) {
    return TStatusPanels::ReadLockLed(LedFolder, led).value_or(false) ? shown : QString();
}
} // namespace

TStatusPanels::TStatusPanels(QStatusBar* bar) : QObject(bar) {
    for (int i = 0; i < 6; ++i) {
        Panels[i] = new QLabel(bar);
        Panels[i]->setObjectName(QString("JfStatusBar1Panel%1").arg(i));
        Panels[i]->setTextFormat(Qt::PlainText);
        if (PanelWidths[i] > 0) {
            Panels[i]->setMinimumWidth(PanelWidths[i]);
            Panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        }
        bar->addWidget(Panels[i], i == 5 ? 1 : 0);
    }
    // The hint panel takes the room that is left; a long hint is cut off there instead of
    // squeezing the other panels or widening the window.
    Panels[5]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Qt's edit controls always insert; there is no overwrite mode to show.
    Panels[1]->setText("EINFG");
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TStatusPanels::Refresh);
    timer->start(RefreshMs);
    Refresh();
}

void TStatusPanels::SetProjectDir(const QString& folder) {
    Panels[4]->setText(folder);
}

void TStatusPanels::SetHint(const QString& hint) {
    Panels[5]->setText(hint);
}

std::optional<bool> TStatusPanels::ReadLockLed(const QString& ledsFolder, const QString& led) {
    std::optional<bool> on;
    const QDir folder(ledsFolder);
    for (const QString& name : folder.entryList({"*::" + led}, QDir::Dirs | QDir::System)) {
        QFile file(folder.filePath(name + "/brightness"));
        if (file.open(QIODevice::ReadOnly))
            on = on.value_or(false) || file.readAll().trimmed().toInt() > 0;
    }
    return on;
}

void TStatusPanels::Refresh() {
    Panels[0]->setText(LockText("capslock", "CAPS"));
    Panels[2]->setText(LockText("numlock", "NUM"));
    Panels[3]->setText(QDateTime::currentDateTime().toString("dd.MM.yy hh:mm"));
}
