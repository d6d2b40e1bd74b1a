#pragma once

#include "ProgramFolder.h"
#include "TestServices.h"
#include "data/DataModul.h"
#include "data/Sqlite.h"
#include "shell/HauptForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// A settings page shown in a main window of 1280x800 over a fresh project; the page is chosen
// by its menu command and left by freeing it, as choosing another page does.
class TSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fill();
        Answers = &InstallAnsweringServices();
        DataModul = new TDataModul;
        new THauptForm(Folder.Path());
        HauptForm->resize(1280, 800);
        HauptForm->show();
    }

    void TearDown() override {
        if (HauptForm) {
            HauptForm->FreeCurrentPage();
            delete HauptForm;
        }
        delete DataModul;
        DataModul = nullptr;
    }

    virtual void Fill() {}

    // Chooses the page by its menu command ("JfMenuItem18") and returns it.
    template <class T> T* Choose(const char* menuItem) {
        HauptForm->MenuItem(menuItem)->trigger();
        QApplication::processEvents();
        return qobject_cast<T*>(HauptForm->CurrentPage());
    }

    // Leaves the current page for the layout library page: the page hides, posts and closes its
    // tables, and is freed.
    void Leave() {
        HauptForm->MenuItem("JfMenuItem24")->trigger();
        QApplication::processEvents();
    }

    void Sql(const std::string& file, const std::string& sql) {
        zvsql::Database db(Folder.DataDir() + file + ".db", zvsql::OpenMode::ReadWrite);
        db.exec(sql);
    }

    // A value read straight from the table file, as text.
    std::string Stored(const std::string& file, const std::string& sql) {
        zvsql::Database db(Folder.DataDir() + file + ".db", zvsql::OpenMode::ReadOnly);
        zvsql::Statement st(db, sql);
        if (!st.step())
            return "<no row>";
        TValue v = st.column(0);
        if (auto* i = std::get_if<std::int64_t>(&v))
            return std::to_string(*i);
        if (auto* d = std::get_if<double>(&v))
            return FloatToStr(*d);
        if (auto* t = std::get_if<std::string>(&v))
            return *t;
        return IsEmptyValue(v) ? "NULL" : "<blob>";
    }

    // Writes the main window as a picture into the build's screenshot folder.
    void Screenshot(const QString& name) {
        QApplication::processEvents();
        QDir().mkpath(ZV_SCREENSHOT_DIR);
        HauptForm->grab().save(QString(ZV_SCREENSHOT_DIR) + "/" + name + ".png");
    }

    TProgramFolder Folder;
    TAnsweringServices* Answers = nullptr;
};

// Records, while it lives, each post ("post options") and each close ("close hidden") of the
// tables it watches, in the order they happen.
class TTableLog {
public:
    explicit TTableLog(std::vector<std::pair<TTable*, std::string>> tables) : Tables(tables) {
        for (auto& [table, name] : Tables) {
            table->BeforePost = [this, name = name](TTable&) { Steps.push_back("post " + name); };
            Links.push_back(table->AddDataLink([this, table = table, name = name](TDataEvent) {
                if (!table->Active() && (Steps.empty() || Steps.back() != "close " + name))
                    Steps.push_back("close " + name);
            }));
        }
    }
    ~TTableLog() {
        for (size_t i = 0; i < Tables.size(); ++i) {
            Tables[i].first->BeforePost = nullptr;
            Tables[i].first->RemoveDataLink(Links[i]);
        }
    }
    TTableLog(const TTableLog&) = delete;
    TTableLog& operator=(const TTableLog&) = delete;
    std::vector<std::string> Steps;

private:
    std::vector<std::pair<TTable*, std::string>> Tables;
    std::vector<int> Links;
};

// Types the text key by key into the widget; letters beyond ASCII arrive as key events that
// carry only their text, as from a keyboard layout that has them.
inline void TypeKeys(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }
}

// Replaces the text of an edit by typing, as a user does.
inline void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    TypeKeys(edit, text);
}

// Types into a grid cell through its cell editor and ends the edit with Return.
inline void TypeInCell(QAbstractItemView* grid, int row, int column, const QString& text) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    grid->edit(grid->currentIndex());
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor at " << row << "," << column;
    editor->selectAll();
    TypeKeys(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// The widgets that take the focus from `first` on, one Tab after the other, `count` in all.
inline std::vector<QWidget*> TabWalk(QWidget* first, int count) {
    std::vector<QWidget*> seen;
    first->setFocus();
    QApplication::processEvents();
    for (int i = 0; i < count; ++i) {
        seen.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return seen;
}
