#include "pages/EmptyPages.h"

#include <QPushButton>

QPointer<TLayoutForm> LayoutForm;
QPointer<TInhaltForm> InhaltForm;
QPointer<TExportForm> ExportForm;
QPointer<TImportForm> ImportForm;

TLayoutForm::TLayoutForm(QWidget* host) : QWidget(host), startbut(new QPushButton(this)) {
    startbut->setObjectName("startbut");
    startbut->hide();
    // The layout library fills its list here once it exists.
    connect(startbut, &QPushButton::clicked, this, [this] { ++LayoutListFills; });
}
