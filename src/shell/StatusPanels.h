#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QLabel;
class QStatusBar;

// The panels of the main window's status bar, in their fixed order: Caps Lock, insert mode,
// Num Lock, date and time, the project folder, and a borderless panel that shows hints.
class TStatusPanels : public QObject {
    Q_OBJECT
public:
    explicit TStatusPanels(QStatusBar* bar);

    void SetProjectDir(const QString& folder);
    void SetHint(const QString& hint);

    // The state of a keyboard lock LED ("capslock", "numlock") as the kernel reports it below
    // `ledsFolder` (normally "/sys/class/leds"): on when any keyboard's LED is on; nothing when
    // no keyboard reports it.
    static std::optional<bool> ReadLockLed(const QString& ledsFolder, const QString& led);

private:
    void Refresh();

    QLabel* Panels[6] = {};
};
