#include "pages/PageTitle.h"

#include "shell/HauptForm.h"
#include "shell/LangBinding.h"

#include <QLabel>

QLabel* NewPageTitle(QWidget* page, const char* name, int labelId) {
    auto* title = new QLabel(page);
    title->setObjectName(name);
    BindCaption(title, HauptForm->lang, labelId);
    title->setAutoFillBackground(true);
    title->setBackgroundRole(QPalette::Highlight);
    title->setForegroundRole(QPalette::HighlightedText);
    title->setContentsMargins(6, 3, 6, 3);
    return title;
}
