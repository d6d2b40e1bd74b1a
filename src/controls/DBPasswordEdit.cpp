#include "controls/DBPasswordEdit.h"

#include "controls/DBEdit.h"

#include <QHBoxLayout>
#include <QToolButton>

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
