#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

// A catalogue or exchange page whose controls come with the part of the program that
// builds it; until then it stands in the page host as an empty page of its own class (`Tag`
// makes each page a class of its own).
template <class Tag> class TEmptyPage : public QWidget {
public:
    explicit TEmptyPage(QWidget* host) : QWidget(host) {}
};

using TInhaltForm = TEmptyPage<struct TInhaltFormTag>;     // Text-block page.
using TExportForm = TEmptyPage<struct TExportFormTag>;     // Group and article export page.
using TImportForm = TEmptyPage<struct TImportFormTag>;     // Group and article import page.

// Layout library page. Its invisible button `startbut` fills the list of layouts when clicked.
class TLayoutForm : public QWidget {
    Q_OBJECT
public:
    explicit TLayoutForm(QWidget* host);
    QPushButton* startbut;
    // How often the list of layouts has been filled.
    int LayoutListFills = 0;
};

extern QPointer<TLayoutForm> LayoutForm;
extern QPointer<TInhaltForm> InhaltForm;
extern QPointer<TExportForm> ExportForm;
extern QPointer<TImportForm> ImportForm;
