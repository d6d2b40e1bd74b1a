#include "controls/DBPasswordEdit.h"

#include "controls/DBEdit.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <algorithm>

TDBPasswordEdit::TDBPasswordEdit(QWidget* parent)
    : QWidget(parent), Text(new TDBEdit(this)), Button(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Text, 1);
    layout->addWidget(Button);
    Button->setCheckable(true);
    Button->setFocusPolicy(Qt::ClickFocus); // Tab runs from field to field
    connect(Button, &QToolButton::toggled, this, &TDBPasswordEdit::Reveal);
    setFocusProxy(Text);
    // The button is as wide as its longer caption, so the edit keeps its width when it changes.
    int wide = 0;
    for (bool shown : {true, false}) {
        Reveal(shown);
        wide = std::max(wide, Button->sizeHint().width());
    }
    Button->setFixedWidth(wide);
    Reveal(false);
}

void TDBPasswordEdit::Bind(TDataSource* source, const QString& fieldName) {
    Text->Bind(source, fieldName);
}

bool TDBPasswordEdit::Revealed() const {
    return Text->echoMode() == QLineEdit::Normal;
}

void TDBPasswordEdit::Reveal(bool shown) {
    Text->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    Button->setText(shown ? QString::fromUtf8("Verbergen") : QString::fromUtf8("Anzeigen"));
    Button->setToolTip(shown ? QString::fromUtf8("Das Passwort wieder verdeckt anzeigen")
                             : QString::fromUtf8("Das Passwort lesbar anzeigen"));
}
