#pragma once

#include <QObject>
#include <QString>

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
    QLabel* Panel(int index) const;

    // The state of a keyboard lock LED ("capslock", "numlock") as the kernel reports it;
    // `known` is cleared when no keyboard reports it.
    static bool ReadLockLed(const QString& led, bool& known);

private:
    void Refresh();

    QLabel* Panels[6] = {};
};
