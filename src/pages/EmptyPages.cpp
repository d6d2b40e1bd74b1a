#include "pages/EmptyPages.h"

<<<<<<< HEAD
#include <QPushButton>

QPointer<TLayoutForm> LayoutForm;
QPointer<TInhaltForm> InhaltForm;

TLayoutForm::TLayoutForm(QWidget* host) : QWidget(host), startbut(new QPushButton(this)) {
    startbut->setObjectName("startbut");
    startbut->hide();
    // The layout library fills its list here once it exists.
    connect(startbut, &QPushButton::clicked, this, [this] { ++LayoutListFills; });
}
=======
QPointer<TExportForm> ExportForm;
QPointer<TImportForm> ImportForm;
>>>>>>> library
