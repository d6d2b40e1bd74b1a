#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

// The catalogue, settings and exchange pages. Each is a page of its own class in the page host;
// their controls come with the issues that build them.

// Groups and articles page.
class TArtikelForm : public QWidget {
    Q_OBJECT
public:
    explicit TArtikelForm(QWidget* host);
};

// Company and FTP data page.
class TFirmenForm : public QWidget {
    Q_OBJECT
public:
    explicit TFirmenForm(QWidget* host);
};

// Shipping and payment page.
class TVersandForm : public QWidget {
    Q_OBJECT
public:
    explicit TVersandForm(QWidget* host);
};

// Terms and conditions page.
class TAGBForm : public QWidget {
    Q_OBJECT
public:
    explicit TAGBForm(QWidget* host);
};

// Shop options page.
class TOptionenForm : public QWidget {
    Q_OBJECT
public:
    explicit TOptionenForm(QWidget* host);
};

// Layout library page. Its invisible button `startbut` fills the list of layouts when clicked.
class TLayoutForm : public QWidget {
    Q_OBJECT
public:
    explicit TLayoutForm(QWidget* host);
    QPushButton* startbut;
    // How often the list of layouts has been filled.
    int LayoutListFills = 0;
};

// Text-block page.
class TInhaltForm : public QWidget {
    Q_OBJECT
public:
    explicit TInhaltForm(QWidget* host);
};

// Group and article export page.
class TExportForm : public QWidget {
    Q_OBJECT
public:
    explicit TExportForm(QWidget* host);
};

// Group and article import page.
class TImportForm : public QWidget {
    Q_OBJECT
public:
    explicit TImportForm(QWidget* host);
};

extern QPointer<TArtikelForm> ArtikelForm;
extern QPointer<TFirmenForm> FirmenForm;
extern QPointer<TVersandForm> VersandForm;
extern QPointer<TAGBForm> AGBForm;
extern QPointer<TOptionenForm> OptionenForm;
extern QPointer<TLayoutForm> LayoutForm;
extern QPointer<TInhaltForm> InhaltForm;
extern QPointer<TExportForm> ExportForm;
extern QPointer<TImportForm> ImportForm;
