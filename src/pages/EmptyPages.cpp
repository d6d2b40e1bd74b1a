#include "pages/EmptyPages.h"

#include <QPushButton>

QPointer<TArtikelForm> ArtikelForm;
QPointer<TFirmenForm> FirmenForm;
QPointer<TVersandForm> VersandForm;
QPointer<TAGBForm> AGBForm;
QPointer<TOptionenForm> OptionenForm;
QPointer<TLayoutForm> LayoutForm;
QPointer<TInhaltForm> InhaltForm;
QPointer<TExportForm> ExportForm;
QPointer<TImportForm> ImportForm;

TArtikelForm::TArtikelForm(QWidget* host) : QWidget(host) {}
TFirmenForm::TFirmenForm(QWidget* host) : QWidget(host) {}
TVersandForm::TVersandForm(QWidget* host) : QWidget(host) {}
TAGBForm::TAGBForm(QWidget* host) : QWidget(host) {}
TOptionenForm::TOptionenForm(QWidget* host) : QWidget(host) {}
TInhaltForm::TInhaltForm(QWidget* host) : QWidget(host) {}
TExportForm::TExportForm(QWidget* host) : QWidget(host) {}
TImportForm::TImportForm(QWidget* host) : QWidget(host) {}

TLayoutForm::TLayoutForm(QWidget* host) : QWidget(host), startbut(new QPushButton(this)) {
    startbut->setObjectName("startbut");
    startbut->hide();
    // The layout library fills its list here once it exists.
    connect(startbut, &QPushButton::clicked, this, [this] { ++LayoutListFills; });
}
