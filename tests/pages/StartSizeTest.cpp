#include "ArtikelFixture.h"

#include "controls/DBChoice.h"
#include "controls/DBEdit.h"
#include "pages/VersandForm.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

constexpr int StartWidth = 780;

// The main window at the size it starts with.
void StartSize() {
    HauptForm->resize(StartWidth, 580);
    QApplication::processEvents();
}

} // namespace

// At the window's starting size the article's pages keep the window's width, whatever the
// article's name; the group's name and the price text have room.
class TStartSizeTest : public TArtikelFormTest {
protected:
    void Fill() override {
        Sql("groups", "INSERT INTO groups (Id, Parent, Name, Level, Sindex) VALUES "
                      "(1, -1, 'Bücher & Zeitschriften', 0, 0)");
        Sql("items",
            "INSERT INTO items (Id, Name, Parent) VALUES (1, '" + std::string(50, 'W') + "', 1)");
    }
};

TEST_F(TStartSizeTest, TheArticlePagesFitTheStartingWindow) {
    StartSize();
    for (int tab = 0; tab < Page->ArticlePages->count(); ++tab) {
        Page->ArticlePages->setCurrentIndex(tab);
        QApplication::processEvents();
        EXPECT_LE(HauptForm->minimumSizeHint().width(), StartWidth) << "tab " << tab;
        EXPECT_LE(HauptForm->width(), StartWidth) << "tab " << tab;
    }
    Page->ArticlePages->setCurrentIndex(1);
    QApplication::processEvents();
    QComboBox* parent = Page->ParentLookup;
    EXPECT_EQ(parent->currentText(), QString::fromUtf8("Bücher & Zeitschriften"));
    EXPECT_GE(parent->width(), parent->fontMetrics().horizontalAdvance(parent->currentText()) + 30)
        << "the whole name and the arrow";
    EXPECT_GE(Page->PricetextEdit->width(), 180) << "room for a sentence";
}

// Every caption of the shipping page reads whole at the starting width, and choosing one shows
// its page.
TEST_F(TStartSizeTest, EveryShippingCaptionStandsWholeAtTheStartingWidth) {
    Choose("JfMenuItem19");
    ASSERT_TRUE(VersandForm);
    StartSize();
    QListWidget* list = VersandForm->PageList;
    ASSERT_EQ(list->count(), 5);
    EXPECT_FALSE(VersandForm->Pages->tabBar()->isVisible());
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        EXPECT_EQ(item->text(), VersandForm->Pages->tabText(i));
        const QRect room = list->visualItemRect(item);
        EXPECT_LE(room.right(), list->viewport()->width()) << item->text().toStdString();
        const QRect needed = list->fontMetrics().boundingRect(
            QRect(0, 0, room.width() - 8, 1000), Qt::TextWordWrap, item->text());
        EXPECT_LE(needed.width(), room.width()) << item->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << item->text().toStdString();
        list->setCurrentRow(i);
        EXPECT_EQ(VersandForm->Pages->currentIndex(), i);
    }
    EXPECT_LE(HauptForm->width(), StartWidth);
}
