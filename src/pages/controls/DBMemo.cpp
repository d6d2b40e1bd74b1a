#include "pages/controls/DBMemo.h"

#include "data/Field.h"

#include <QEvent>
#include <QToolButton>

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, &TDBMemo::Store);
}

void TDBMemo::Bind(TDataSource* source, const QString& fieldName) {
    Link.Bind(source, fieldName, [this] { Reload(); });
}

void TDBMemo::Reload() {
    TField* field = Link.Field();
    QString text = field ? QString::fromStdString(field->AsString()) : QString();
    setEnabled(field != nullptr);
    if (text == toPlainText())
        return;
    Loading = true;
    setPlainText(text);
    Loading = false;
}

void TDBMemo::Store() {
    if (Loading)
        return;
    if (!Link.CanModify()) {
        Reload();
        return;
    }
    QString text = toPlainText();
    Link.Write([&](TField& field) { field.SetAsString(text.toStdString()); });
}

void TDBMemo::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    emit Entered();
}

void TDBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    emit Left();
}

TDBMemoBar::TDBMemoBar(TDBMemo* memo, QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setIconSize(QSize(16, 16));
    const std::pair<const char*, void (QPlainTextEdit::*)()> commands[] = {
        {"Rückgängig", &QPlainTextEdit::undo},  {"Wiederholen", &QPlainTextEdit::redo},
        {"Ausschneiden", &QPlainTextEdit::cut}, {"Kopieren", &QPlainTextEdit::copy},
        {"Einfügen", &QPlainTextEdit::paste},   {"Alles markieren", &QPlainTextEdit::selectAll}};
    for (const auto& [text, slot] : commands) {
        QAction* action = addAction(QString::fromUtf8(text));
        connect(action, &QAction::triggered, memo, slot);
        if (QWidget* button = widgetForAction(action)) {
            button->setMouseTracking(true);
            button->installEventFilter(this);
        }
    }
    setMouseTracking(true);
    installEventFilter(this);
}

bool TDBMemoBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
        emit MouseMoved();
    return QToolBar::eventFilter(watched, event);
}

void TDBMemoBar::leaveEvent(QEvent* event) {
    QToolBar::leaveEvent(event);
    emit Left();
}
