#include "SearchTestSupport.h"

#include "MDIForm1.h"
#include "search/frmAuthorBook.h"
#include "search/frmBookListing.h"
#include "search/frmSearch.h"
#include "search/frmTopicBook.h"
#include "store/CurrentCatalogue.h"
#include "window/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

// Notes whether a filter was pending and then clears the flag, so one request filters one load. A
// second load without a new request records false.
StandInBookScreen::StandInBookScreen()
    : ChildWindow(QStringLiteral("frmBookMaintenance"), QStringLiteral("Book Maintenance"))
{
    CurrentCatalogue& catalogue = CurrentCatalogue::instance();
    loadedFiltered = catalogue.filterPending();
    catalogue.setFilterPending(false);
    ++loads;
}

SmallCatalogue::SmallCatalogue()
{
    const int faber = file.addPublisher(QStringLiteral("Faber & Faber"), QStringLiteral("London"));
    // Keeps each number under its title for the link helpers below. Titles there must match
    // exactly, since looking up an unknown one in the map yields 0.
    const auto addBook = [this](const QString& title, double price, int year) {
        book[title] = file.addBook(title, price, year);
        return book[title];
    };
    addBook(QStringLiteral("Master and Commander"), 9.99, 1970);
    addBook(QStringLiteral("Emma"), 10.20, 1815);
    addBook(QStringLiteral("Smith Family Album"), 25, 0);
    addBook(QStringLiteral("Orphan Annals"), 5, 1940);
    addBook(QStringLiteral("Alpha History"), 20, 1945);
    // addBook() is given no publisher, so this one book gets its publisher afterwards.
    file.exec(QStringLiteral("update tblBook set BookPublisherId = ? where BookID = ?"),
              {faber, book[QStringLiteral("Master and Commander")]});

    obrian = file.addAuthor(QStringLiteral("Patrick"), QStringLiteral("O'Brian"));
    austen = file.addAuthor(QStringLiteral("Jane"), QStringLiteral("Austen"));
    const int john = file.addAuthor(QStringLiteral("John"), QStringLiteral("Smith"));
    const int mary = file.addAuthor(QStringLiteral("Mary"), QStringLiteral("Smith"));
    const auto writes = [this](int author, const QString& title) {
        file.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                  {book[title], author});
    };
    // Five links cover four books: "Smith Family Album" has two authors and would come twice from
    // a plain join, while "Orphan Annals" has none and would drop out.
    writes(obrian, QStringLiteral("Master and Commander"));
    writes(austen, QStringLiteral("Emma"));
    writes(john, QStringLiteral("Smith Family Album"));
    writes(mary, QStringLiteral("Smith Family Album"));
    writes(austen, QStringLiteral("Alpha History"));

    // Same text, different numbers: historyOne is linked to two books and historyTwo to one, so a
    // match on the text reaches three books but a match on one number does not.
    historyOne = file.addTopic(QStringLiteral("History"));
    historyTwo = file.addTopic(QStringLiteral("History"));
    seaTopic = file.addTopic(QStringLiteral("Sea"));
    const int fiction = file.addTopic(QStringLiteral("Fiction"));
    const auto about = [this](int topic, const QString& title) {
        file.exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                  {book[title], topic});
    };
    about(seaTopic, QStringLiteral("Master and Commander"));
    about(historyOne, QStringLiteral("Master and Commander"));
    about(fiction, QStringLiteral("Emma"));
    about(historyTwo, QStringLiteral("Smith Family Album"));
    about(historyOne, QStringLiteral("Alpha History"));
}

SearchDesk::SearchDesk(const QString& cataloguePath, bool realBookScreen)
    : m_main(std::make_unique<MDIForm1>())
{
    CurrentCatalogue::instance().setPath(cataloguePath);
    CurrentCatalogue::instance().setFilterPending(false);
    // Static members outlive a desk, so the count restarts here and a refusal left by an earlier
    // test is lifted.
    StandInBookScreen::loads = 0;
    StandInBookScreen::refuseClose = false;
    if (!realBookScreen)
        m_main->setScreenFactory(QStringLiteral("frmBookMaintenance"),
                                 [] { return std::make_unique<StandInBookScreen>(); });
    m_main->setScreenFactory(QStringLiteral("frmSearch"), ScreenTable::create<frmSearch>);
    m_main->setScreenFactory(QStringLiteral("frmBookListing"), ScreenTable::create<frmBookListing>);
    m_main->setScreenFactory(QStringLiteral("frmTopicBook"), ScreenTable::create<frmTopicBook>);
    m_main->setScreenFactory(QStringLiteral("frmAuthorBook"), ScreenTable::create<frmAuthorBook>);
    m_main->resize(1200, 850);
    m_main->show();
    // A failed QVERIFY returns from the constructor at once, so it comes after all the setup.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

SearchDesk::~SearchDesk()
{
    StandInBookScreen::refuseClose = false;
    m_main->closeAllChildren();
    m_main.reset();
    CurrentCatalogue::instance().setPath({});
    CurrentCatalogue::instance().setFilterPending(false);
}

ChildWindow* SearchDesk::show(const QString& windowName)
{
    return m_main->showScreen(windowName);
}

// Null when no book screen is open, and also when the desk was made with the real one, because the
// cast then fails.
StandInBookScreen* SearchDesk::bookScreen() const
{
    return qobject_cast<StandInBookScreen*>(m_main->screen(QStringLiteral("frmBookMaintenance")));
}

QList<int> hitList(const TestSupport::TempCatalogue& file)
{
    auto connection = file.connect();
    // The connection is declared before the query, so it is destroyed after it and stays available
    // while the rows are read.
    QSqlQuery rows = connection->select(QStringLiteral("select BookID from tblCriteriaHits order by BookID"));
    QList<int> ids;
    while (rows.next())
        ids << rows.value(0).toInt();
    return ids;
}

void answerResultPrompt(QWidget* prompt, bool ok)
{
    if (auto* box = qobject_cast<QMessageBox*>(prompt)) {
        TestSupport::pressMessageBoxButton(box, ok ? MsgBox::OK : MsgBox::Cancel);
        return;
    }
    auto* button =
        prompt->findChild<QPushButton*>(ok ? QStringLiteral("OKButton") : QStringLiteral("cmdCancel"));
    // A prompt without the expected button is closed instead, so that its modal loop ends and the
    // test goes on.
    if (button)
        button->click();
    else
        prompt->close();
}
