#include "shell/DesktopServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QAbstractButton* Button(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

struct TCase {
    TBoxKind Kind;
    const char* Click; // nullptr: the box is closed with Escape
    bool Expected;
};

} // namespace

TEST(DesktopServices, OnlyJaGoesOnAndErrorsShowOk) {
    const TCase cases[] = {
        {TBoxKind::Confirmation, "Ja", true},     {TBoxKind::Confirmation, "Nein", false},
        {TBoxKind::Confirmation, nullptr, false}, {TBoxKind::Warning, "Ja", true},
        {TBoxKind::Warning, nullptr, false},      {TBoxKind::Error, "OK", true},
        {TBoxKind::Information, "OK", true},
    };
    TDesktopServices services;
    for (const TCase& c : cases) {
        QStringList shownButtons;
        QString shownText;
        QString shownDefault;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons())
                shownButtons.append(button->text());
            shownText = box->text();
            if (box->defaultButton())
                shownDefault = box->defaultButton()->text();
            if (c.Click)
                Button(*box, c.Click)->click();
            else
                box->reject();
        });
        EXPECT_EQ(services.ShowMessage(c.Kind, "Zeile 1\r\nZeile 2"), c.Expected);
        shownButtons.sort();
        const bool question = c.Kind == TBoxKind::Confirmation || c.Kind == TBoxKind::Warning;
        const QStringList expected = question ? QStringList{"Ja", "Nein"} : QStringList{"OK"};
        EXPECT_EQ(shownButtons, expected);
        if (question)
            EXPECT_EQ(shownDefault, "Ja");
        EXPECT_EQ(shownText, "Zeile 1\nZeile 2");
    }
}

TEST(DesktopServices, EnterChoosesTheDefaultButtonOfAQuestion) {
    struct TDefaultCase {
        TBoxKind Kind;
        TDefaultButton Default;
        bool Expected;
    } cases[] = {
        {TBoxKind::Confirmation, TDefaultButton::Yes, true},
        {TBoxKind::Confirmation, TDefaultButton::No, false},
        {TBoxKind::Warning, TDefaultButton::No, false},
    };
    TDesktopServices services;
    for (const TDefaultCase& c : cases) {
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(services.ShowMessage(c.Kind, "Alle Dateien löschen?", c.Default), c.Expected);
    }
}
