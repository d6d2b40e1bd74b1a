#pragma once

#include <QString>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class QVBoxLayout;

// Pieces that the export and import pages and their dialogs share.
namespace ExchangeWidgets {

// The page's layout: the title bar of label `titleId`, then a panel of label `panelId` with the
// radio group of the two tables (value 0 groups, 1 articles; 0 chosen) and the start button of
// label `startId`, named `JfSpeedButton1`.
QButtonGroup* BuildPage(QWidget* page, int titleId, int panelId, int startId,
                        const std::function<void()>& start);

// A line with a file name and a button "Durchsuchen..." that asks the desktop's dialog.
QWidget* FileLine(QWidget* parent, QLineEdit*& edit, bool save, const QString& title,
                  const std::string& filter);
// Lets `browse` ask the desktop's dialog for the file named in `edit`, opened or saved.
void ConnectBrowse(QPushButton* browse, QLineEdit* edit, bool save, const QString& title,
                   const std::string& filter);

// A short edit (a separator, a truth text), a named check box, and two widgets side by side.
QLineEdit* ShortEdit(QWidget* parent, const char* name, const std::string& text = {});
QCheckBox* CheckBox(QWidget* parent, const char* text, const char* name, bool on = false);
QHBoxLayout* Pair(QWidget* first, QWidget* second);

// The record separators offered: CR LF, LF, CR.
QComboBox* RecordSeparatorBox(QWidget* parent, const std::string& current);
void FillRecordSeparators(QComboBox* box, const std::string& current);
std::string RecordSeparatorOf(const QComboBox* box);

// A separator typed by the user; "\t" or "Tab" stand for the tab character.
QString ShownSeparator(const std::string& separator);
std::string TypedSeparator(const QString& text);

// A progress window for a long run: the callback shows rows done of the total, keeps the window
// responsive and is false once the user has cancelled.
class TProgress {
public:
    TProgress(QWidget* parent, const QString& text);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;
    std::function<bool(int, int)> Callback();

private:
    struct Impl;
    Impl* impl_;
};

} // namespace ExchangeWidgets
