/*
 * Operates the search window inside a main window over a small catalogue and checks three results:
 * the hit list written to the catalogue file, the texts shown to the user and the book screen that
 * opens. Before each test init builds a new catalogue and desk, turns the result prompt on and
 * opens the search. A test ticks criteria, which unlocks their inputs, fills them and calls
 * runSearch, which presses Search and answers the modal boxes. Tests that change the fields or
 * lookup values rebuild the desk and fetch m_search again. A planted hit with the id 99 shows
 * whether a search left the old hit list alone.
 */
#include "SearchTestSupport.h"

#include "MDIForm1.h"
#include "catalogue/SearchStatement.h"
#include "data/DataCombo.h"
#include "record/RecordStatusBar.h"
#include "search/frmSearch.h"
#include "store/CurrentCatalogue.h"
#include "store/OwnFields.h"
#include "window/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using TestSupport::ModalAnswerer;

namespace {

// Compared as a whole: a search that ran and found nothing shows exactly this, while refused input
// must show some other text.
const QString noBooks = QStringLiteral("No Books found matching the specified search criteria");

} // namespace

// Qt Test calls the private slots by name. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row, with init and cleanup around each row. Changes one
// row makes to the catalogue therefore do not reach the next.
class tst_search final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithCriteriaLockedAndFilterCleared();
    void searchCommandBringsOpenWindowToFront();
    void tickingUnlocksAndUntickingClears();
    void resetRestoresOpeningState();
    void keyFilters_data();
    void keyFilters();

    void search_data();
    void search();
    void noHitsKeepsCriteriaAndHitList();
    void promptShowsHitCount();
    void cancelledPromptResetsAndKeepsHitList();
    void promptSwitchedOffOpensBookScreenDirectly();
    void searchReplacesOpenBookScreen();
    void bookScreenKeepingAnEditStaysUnfiltered();
    void realBookScreenShowsOnlyTheHits();

    void refusedInput_data();
    void refusedInput();
    void statementQuotesLookupTexts();

    void fieldCriteriaFindBooks_data();
    void fieldCriteriaFindBooks();
    void fieldCriteriaRefuseWhatCannotMatch_data();
    void fieldCriteriaRefuseWhatCannotMatch();
    void ownFieldCriteriaOfEveryKind_data();
    void ownFieldCriteriaOfEveryKind();
    void ownFieldCriteriaRefuseWhatIsNoValue_data();
    void ownFieldCriteriaRefuseWhatIsNoValue();
    void manyFieldCriteriaScrollAndTheButtonsStay();

private:
    frmSearch* screen() const { return m_search; }
    // Looks the control up by object name in the current search window, so the names in the tests
    // must match those the window gives its widgets.
    template <typename T> T* control(const QString& name) const
    {
        return TestSupport::requiredChild<T>(m_search, name);
    }
    void tick(const QString& box);
    void pick(const QString& lookup, const QString& text);
    void type(const QString& box, const QString& text);
    void paste(const QString& box, const QString& text);
    // Presses Search and answers the result prompt; returns the texts of every box shown.
    QStringList runSearch(bool ok = true);
    QList<int> books(const QStringList& titles) const;
    // Gives the catalogue a field of one's own of every kind, with values for some books, and
    // opens the search again to show them.
    void addFieldsOfEveryKind();
    // Ticks and fills the criteria "Own2=Yes", "Own4From=2024-01-01", ...; pasted past the key
    // filters with `pasted`.
    void fillOwnCriteria(const QStringList& criteria, bool pasted = false);

    // Declared before the desk so that it outlives it: members are destroyed in reverse order.
    std::unique_ptr<SmallCatalogue> m_catalogue;
    std::unique_ptr<SearchDesk> m_desk;
    // Not owned here. It belongs to the desk of the moment, so a test that resets m_desk must
    // fetch it again before using any helper that goes through control().
    frmSearch* m_search = nullptr;
};

void tst_search::initTestCase()
{
    TestSupport::initEnvironment();
}

void tst_search::init()
{
    m_catalogue = std::make_unique<SmallCatalogue>();
    m_desk = std::make_unique<SearchDesk>(m_catalogue->file.path());
    // Saved before every test, because promptSwitchedOffOpensBookScreenDirectly stores "N" and
    // that value could otherwise carry over to the tests after it.
    Settings::save(QStringLiteral("frmSearch"), QStringLiteral("AddNewPrompt"), QStringLiteral("Y"));
    m_search = qobject_cast<frmSearch*>(m_desk->show(QStringLiteral("frmSearch")));
    QVERIFY(m_search);
}

void tst_search::cleanup()
{
    // The windows go before the catalogue whose path they were given.
    m_desk.reset();
    m_catalogue.reset();
}

// Clicks like a user, so it toggles: a second call for the same box unticks it, and several tests
// use it for that. The click lands 6 pixels from the left edge, on the indicator, since the middle
// of a box wider than its label can miss the part that reacts.
void tst_search::tick(const QString& box)
{
    auto* check = control<QCheckBox>(box);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
}

// Chooses an entry as a user would. Setting the index from code does not make a combo box emit
// activated, which Qt keeps for a choice by the user, so the signal is emitted by hand. A text
// that is not in the list gives row -1 and fails the test with that text.
void tst_search::pick(const QString& lookup, const QString& text)
{
    auto* list = control<DataCombo>(lookup);
    const int row = list->findText(text);
    QVERIFY2(row >= 0, qPrintable(text));
    list->setCurrentIndex(row);
    emit list->activated(row);
}

// Sends the text key by key, so the key filters of the box see each character and may drop some.
// What ends up in the box can be shorter than the text given here.
void tst_search::type(const QString& box, const QString& text)
{
    auto* edit = control<QLineEdit>(box);
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// Puts text in through the clipboard, past the filters that work on single keys. The comparison at
// the end makes sure the text really arrived: if the box had dropped it, a refusal test would be
// checking the wrong input. It looks only at the end of the box, so text already there does no
// harm.
void tst_search::paste(const QString& box, const QString& text)
{
    auto* edit = control<QLineEdit>(box);
    QApplication::clipboard()->setText(text);
    edit->setFocus();
    edit->paste();
    QCOMPARE(edit->text().right(text.size()), text);
}

// The click on Search does not return while a modal box is open, so the answerer is set up first
// and deals with each box from inside that click. The texts come back in the order the boxes were
// shown; an empty list means that no box with a readable text came up.
QStringList tst_search::runSearch(bool ok)
{
    // Shared, because the callback keeps its own copy of the pointer while this function reads the
    // same list afterwards.
    auto shown = std::make_shared<QStringList>();
    ModalAnswerer answerer([ok, shown](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            *shown << box->text();
        else if (auto* label = modal->findChild<QLabel*>(QStringLiteral("lblAddPrompt")))
            *shown << label->text();
        // The caller's choice applies only to the window titled "Search Results". Any other box,
        // such as a refusal, is confirmed, so that it closes and the test can go on.
        answerResultPrompt(modal, modal->windowTitle() == QStringLiteral("Search Results") ? ok : true);
    });
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdSearch")), Qt::LeftButton);
    return *shown;
}

// Turns titles into ids in ascending order, the order in which hitList is compared. The expected
// titles can therefore be written in any order.
QList<int> tst_search::books(const QStringList& titles) const
{
    QList<int> ids;
    for (const QString& title : titles)
        ids << m_catalogue->book.value(title);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void tst_search::opensWithCriteriaLockedAndFilterCleared()
{
    // The search window from init is already open, so only a new desk lets the test set the
    // pending filter first and then watch the window open.
    m_desk.reset();
    m_desk = std::make_unique<SearchDesk>(m_catalogue->file.path());
    CurrentCatalogue::instance().setFilterPending(true);
    m_search = qobject_cast<frmSearch*>(m_desk->show(QStringLiteral("frmSearch")));
    // Opening the search must drop a filter left pending, or the next book screen would come up
    // filtered by an old hit list.
    QVERIFY(!CurrentCatalogue::instance().filterPending());
    for (const char* box : {"chkTitle", "chkAuthor", "chkTopic", "chkPublisher", "chkPrice", "chkDate"})
        QVERIFY(!control<QCheckBox>(box)->isChecked());
    for (const char* box : {"txtTitle", "txtAuthor", "txtTopic", "txtPublisher", "txtPriceFrom", "txtPriceTo",
                            "txtDateFrom", "txtDateTo"})
        QVERIFY2(control<QLineEdit>(box)->isReadOnly(), qPrintable(box));
    for (const char* list : {"dboAuthorLkup", "dboTopicLkup", "dboPublisherLkup"})
        QVERIFY(control<DataCombo>(list)->isLocked());
    // The lookup lists are filled in their order.
    auto* authors = control<DataCombo>(QStringLiteral("dboAuthorLkup"));
    QCOMPARE(authors->count(), 4);
    QCOMPARE(authors->itemText(0), QStringLiteral("Austen"));
    // The list is filled but nothing is chosen: -1 is a combo box without a current entry.
    QCOMPARE(authors->currentIndex(), -1);
    QCOMPARE(control<DataCombo>(QStringLiteral("dboPublisherLkup"))->itemText(0),
             QStringLiteral("Faber & Faber"));
}

void tst_search::searchCommandBringsOpenWindowToFront()
{
    // Puts another window in front, so that the command has something to bring the search out
    // from.
    m_desk->show(QStringLiteral("frmBookMaintenance"));
    QAction* command = m_desk->main().menuEntry(QStringLiteral("mnuSearch"));
    QVERIFY(command->isEnabled());
    command->trigger();
    // The same object as before: the command must not open a second search window.
    QCOMPARE(m_desk->main().screen(QStringLiteral("frmSearch")), screen());
    QCOMPARE(m_desk->main().mdiArea()->activeSubWindow(), screen()->subWindow());
    QVERIFY(command->isEnabled());
}

void tst_search::tickingUnlocksAndUntickingClears()
{
    tick(QStringLiteral("chkAuthor"));
    QVERIFY(!control<QLineEdit>(QStringLiteral("txtAuthor"))->isReadOnly());
    QVERIFY(!control<DataCombo>(QStringLiteral("dboAuthorLkup"))->isLocked());
    pick(QStringLiteral("dboAuthorLkup"), QStringLiteral("O'Brian"));
    type(QStringLiteral("txtAuthor"), QStringLiteral("Ob*"));
    // The second click unticks the box. Both inputs of the criterion, the list and the fragment,
    // must be emptied and locked again, so that nothing is left over for a later tick.
    tick(QStringLiteral("chkAuthor"));
    QVERIFY(control<QLineEdit>(QStringLiteral("txtAuthor"))->isReadOnly());
    QVERIFY(control<QLineEdit>(QStringLiteral("txtAuthor"))->text().isEmpty());
    QVERIFY(control<DataCombo>(QStringLiteral("dboAuthorLkup"))->text().isEmpty());
    QVERIFY(control<DataCombo>(QStringLiteral("dboAuthorLkup"))->isLocked());

    tick(QStringLiteral("chkPrice"));
    type(QStringLiteral("txtPriceFrom"), QStringLiteral("5"));
    type(QStringLiteral("txtPriceTo"), QStringLiteral("9"));
    // A range has two boxes under one tick, and unticking has to clear both.
    tick(QStringLiteral("chkPrice"));
    QVERIFY(control<QLineEdit>(QStringLiteral("txtPriceFrom"))->text().isEmpty());
    QVERIFY(control<QLineEdit>(QStringLiteral("txtPriceTo"))->text().isEmpty());
    QVERIFY(control<QLineEdit>(QStringLiteral("txtPriceTo"))->isReadOnly());
}

// Fills one criterion of each sort, a plain text, a lookup and a range, so that Reset is seen to
// clear and lock the different inputs.
void tst_search::resetRestoresOpeningState()
{
    tick(QStringLiteral("chkTitle"));
    type(QStringLiteral("txtTitle"), QStringLiteral("Em*"));
    tick(QStringLiteral("chkTopic"));
    pick(QStringLiteral("dboTopicLkup"), QStringLiteral("Sea"));
    tick(QStringLiteral("chkDate"));
    type(QStringLiteral("txtDateFrom"), QStringLiteral("1900"));
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdReset")), Qt::LeftButton);
    for (const char* box : {"chkTitle", "chkTopic", "chkDate"})
        QVERIFY(!control<QCheckBox>(box)->isChecked());
    QVERIFY(control<QLineEdit>(QStringLiteral("txtTitle"))->text().isEmpty());
    QVERIFY(control<QLineEdit>(QStringLiteral("txtTitle"))->isReadOnly());
    QVERIFY(control<DataCombo>(QStringLiteral("dboTopicLkup"))->text().isEmpty());
    QVERIFY(control<DataCombo>(QStringLiteral("dboTopicLkup"))->isLocked());
    QVERIFY(control<QLineEdit>(QStringLiteral("txtDateFrom"))->text().isEmpty());
}

void tst_search::keyFilters_data()
{
    // Holds the check box and the edit box it unlocks as one text, "chkTitle:txtTitle", which
    // keyFilters splits at the colon.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Three spaces, the 2 and the apostrophe go, while letters and the star stay: "Lord of 2
    // O'Neil*" becomes "LordofONeil*".
    QTest::newRow("title drops space, digit, quote") << "chkTitle:txtTitle"
                                                     << "Lord of 2 O'Neil*"
                                                     << "LordofONeil*";
    // The user's wildcard is the star. The % and _ that SQL's like understands are dropped as they
    // are typed.
    QTest::newRow("title drops wildcards of the engine") << "chkTitle:txtTitle"
                                                         << "a%b_c"
                                                         << "abc";
    QTest::newRow("author") << "chkAuthor:txtAuthor"
                            << "O'Br-ian*"
                            << "OBrian*";
    QTest::newRow("publisher") << "chkPublisher:txtPublisher"
                               << "Faber & Faber"
                               << "FaberFaber";
    // Only the point is dropped and the digits after it still count, so typing 12.50 leaves 1250
    // rather than 12.
    QTest::newRow("price drops the point") << "chkPrice:txtPriceFrom"
                                           << "12.50"
                                           << "1250";
    QTest::newRow("year drops letters") << "chkDate:txtDateTo"
                                        << "19a4-5"
                                        << "1945";
}

void tst_search::keyFilters()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    const QStringList names = box.split(u':');
    tick(names[0]);
    type(names[1], typed);
    QCOMPARE(control<QLineEdit>(names[1])->text(), kept);
    // Backspace still edits, and Tab still leaves the box.
    QTest::keyClick(control<QLineEdit>(names[1]), Qt::Key_Backspace);
    // The filter must let editing keys through: Backspace takes off one character, so "abc"
    // becomes "ab".
    QCOMPARE(control<QLineEdit>(names[1])->text(), kept.chopped(1));
    QTest::keyClick(control<QLineEdit>(names[1]), Qt::Key_Tab);
    QVERIFY(!control<QLineEdit>(names[1])->hasFocus());
}

// Each case: the criteria as "box=value" pairs (a lookup as "dbo...=text"), the titles found.
void tst_search::search_data()
{
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QStringList>("found");
    // The five books of the small catalogue. Their order here has no effect, as books() sorts the
    // ids.
    const QStringList all{"Master and Commander", "Emma", "Smith Family Album", "Orphan Annals",
                          "Alpha History"};
    QTest::newRow("no criterion: every book") << QStringList{} << all;
    QTest::newRow("exact title, any case") << QStringList{"txtTitle=emma"} << QStringList{"Emma"};
    QTest::newRow("title beginning") << QStringList{"txtTitle=Ma*"} << QStringList{"Master and Commander"};
    QTest::newRow("title containing") << QStringList{"txtTitle=*histor*"} << QStringList{"Alpha History"};
    QTest::newRow("surname with apostrophe from the list")
        << QStringList{"dboAuthorLkup=O'Brian"} << QStringList{"Master and Commander"};
    // Two authors of the same book match "Smi*", yet the book must be counted once.
    QTest::newRow("two matching authors, one hit")
        << QStringList{"txtAuthor=Smi*"} << QStringList{"Smith Family Album"};
    // The tick alone already asks for an author, so Orphan Annals, which has none, is left out.
    QTest::newRow("author ticked alone: books with an author")
        << QStringList{"chkAuthor"}
        << QStringList{"Master and Commander", "Emma", "Smith Family Album", "Alpha History"};
    QTest::newRow("list and fragment both hold")
        << QStringList{"dboAuthorLkup=Austen", "txtAuthor=Aus*"} << QStringList{"Emma", "Alpha History"};
    QTest::newRow("topic sharing its description")
        << QStringList{"dboTopicLkup=History"}
        << QStringList{"Master and Commander", "Smith Family Album", "Alpha History"};
    QTest::newRow("publisher with ampersand")
        << QStringList{"dboPublisherLkup=Faber & Faber"} << QStringList{"Master and Commander"};
    QTest::newRow("publisher fragment")
        << QStringList{"txtPublisher=*known"}
        << QStringList{"Emma", "Smith Family Album", "Orphan Annals", "Alpha History"};
    QTest::newRow("price range inclusive")
        << QStringList{"txtPriceFrom=5", "txtPriceTo=20"}
        << QStringList{"Master and Commander", "Emma", "Orphan Annals", "Alpha History"};
    // Raising the lower bound from 5 to 10 loses Master and Commander and Orphan Annals, which the
    // row above still finds.
    QTest::newRow("price bounds are exact amounts")
        << QStringList{"txtPriceFrom=10", "txtPriceTo=20"} << QStringList{"Emma", "Alpha History"};
    QTest::newRow("years inclusive") << QStringList{"txtDateFrom=1940", "txtDateTo=1945"}
                                     << QStringList{"Orphan Annals", "Alpha History"};
    // A book without a year is found by the range 0 to 0, so it also stays out of any range that
    // starts later.
    QTest::newRow("no year is year 0")
        << QStringList{"txtDateFrom=0", "txtDateTo=0"} << QStringList{"Smith Family Album"};
    QTest::newRow("criteria combine")
        << QStringList{"dboAuthorLkup=Austen", "dboTopicLkup=History", "txtDateFrom=1900", "txtDateTo=2000"}
        << QStringList{"Alpha History"};
}

void tst_search::search()
{
    QFETCH(QStringList, criteria);
    QFETCH(QStringList, found);
    // Names the check box that unlocks an input. A name not in the table is returned as it is, so
    // the criterion "chkAuthor" stands for the tick itself.
    const auto boxOf = [](const QString& field) {
        static const QMap<QString, QString> boxes{{"txtTitle", "chkTitle"},
                                                  {"txtAuthor", "chkAuthor"},
                                                  {"dboAuthorLkup", "chkAuthor"},
                                                  {"txtTopic", "chkTopic"},
                                                  {"dboTopicLkup", "chkTopic"},
                                                  {"txtPublisher", "chkPublisher"},
                                                  {"dboPublisherLkup", "chkPublisher"},
                                                  {"txtPriceFrom", "chkPrice"},
                                                  {"txtPriceTo", "chkPrice"},
                                                  {"txtDateFrom", "chkDate"},
                                                  {"txtDateTo", "chkDate"}};
        return boxes.value(field, field);
    };
    for (const QString& criterion : criteria) {
        const QString field = criterion.section(u'=', 0, 0);
        // Takes everything after the first equals sign, and is empty for a criterion that is only
        // a tick.
        const QString value = criterion.section(u'=', 1);
        // Two inputs can share a check box, as txtPriceFrom and txtPriceTo do. Ticking again for
        // the second would untick the box and clear the first.
        if (!control<QCheckBox>(boxOf(field))->isChecked())
            tick(boxOf(field));
        if (field.startsWith(QStringLiteral("dbo")))
            pick(field, value);
        else if (field.startsWith(QStringLiteral("txt")))
            type(field, value);
    }
    const QStringList shown = runSearch();
    // Just the result prompt: a refusal or a further message would make the count differ from 1.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(screen()->hitCount(), found.size());
    QCOMPARE(hitList(m_catalogue->file), books(found));
    // From here on this local name hides the screen() function of the class, so the hit count has
    // to be read before it.
    StandInBookScreen* screen = m_desk->bookScreen();
    QVERIFY(screen);
    QVERIFY(screen->loadedFiltered);
    // The new book screen must have used up the pending filter, or the next ordinary opening would
    // be filtered too.
    QVERIFY(!CurrentCatalogue::instance().filterPending());
    // The search stays open behind the book screen, criteria unchanged.
    QVERIFY(m_desk->main().screen(QStringLiteral("frmSearch")));
    for (const QString& criterion : criteria)
        QVERIFY(control<QCheckBox>(boxOf(criterion.section(u'=', 0, 0)))->isChecked());
}

void tst_search::noHitsKeepsCriteriaAndHitList()
{
    // The id 99 belongs to none of the books, so finding it alone afterwards shows that the old
    // hit list was not touched.
    m_catalogue->file.exec(QStringLiteral("insert into tblCriteriaHits (BookID) values (99)"));
    // A ticked title with nothing typed compares with the empty title.
    tick(QStringLiteral("chkTitle"));
    QCOMPARE(runSearch(), QStringList{noBooks});
    tick(QStringLiteral("chkAuthor"));
    pick(QStringLiteral("dboAuthorLkup"), QStringLiteral("Austen"));
    // The list asks for the surname Austen and the fragment for one beginning with Smi. No author
    // meets both, so the search runs but finds nothing.
    type(QStringLiteral("txtAuthor"), QStringLiteral("Smi*"));
    tick(QStringLiteral("chkTitle"));
    QCOMPARE(runSearch(), QStringList{noBooks});
    QCOMPARE(hitList(m_catalogue->file), QList<int>{99});
    QVERIFY(control<QCheckBox>(QStringLiteral("chkAuthor"))->isChecked());
    QCOMPARE(control<QLineEdit>(QStringLiteral("txtAuthor"))->text(), QStringLiteral("Smi*"));
    QVERIFY(!m_desk->bookScreen());
}

void tst_search::promptShowsHitCount()
{
    tick(QStringLiteral("chkAuthor"));
    // Four of the five books have an author, which gives the 4 in the prompt.
    const QStringList shown = runSearch();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(QStringLiteral("The search found 4 Books, ")), qPrintable(shown[0]));
    QVERIFY(shown[0].contains(QStringLiteral("Would you like to see the results?")));
    QCOMPARE(screen()->property("HitCount").toInt(), 4);
    // A confirmed prompt leaves 6 here; the test that cancels it expects 7.
    QCOMPARE(screen()->property("PromptAnswer").toInt(), 6);
}

// Cancelling differs from finding nothing: the criteria are reset instead of kept. In both cases
// the earlier hit list stays, so the hits may replace it only once the user has agreed to see
// them.
void tst_search::cancelledPromptResetsAndKeepsHitList()
{
    m_catalogue->file.exec(QStringLiteral("insert into tblCriteriaHits (BookID) values (99)"));
    tick(QStringLiteral("chkTitle"));
    type(QStringLiteral("txtTitle"), QStringLiteral("Emma"));
    runSearch(false);
    QCOMPARE(screen()->promptAnswer(), 7);
    QCOMPARE(hitList(m_catalogue->file), QList<int>{99});
    QVERIFY(!control<QCheckBox>(QStringLiteral("chkTitle"))->isChecked());
    QVERIFY(control<QLineEdit>(QStringLiteral("txtTitle"))->text().isEmpty());
    QVERIFY(!m_desk->bookScreen());
}

void tst_search::promptSwitchedOffOpensBookScreenDirectly()
{
    // The search window is already open at this point, so the setting has to be read when the
    // search runs and not when the window is opened.
    Settings::save(QStringLiteral("frmSearch"), QStringLiteral("AddNewPrompt"), QStringLiteral("N"));
    tick(QStringLiteral("chkTopic"));
    pick(QStringLiteral("dboTopicLkup"), QStringLiteral("Fiction"));
    // An empty list: no prompt was shown, and the hits still have to be written and the book
    // screen opened.
    QCOMPARE(runSearch(), QStringList{});
    QCOMPARE(hitList(m_catalogue->file), books({"Emma"}));
    QVERIFY(m_desk->bookScreen() && m_desk->bookScreen()->loadedFiltered);
}

void tst_search::searchReplacesOpenBookScreen()
{
    m_desk->show(QStringLiteral("frmBookMaintenance"));
    // A QPointer becomes null when its object is deleted, so it can still be asked about after the
    // search has replaced the screen.
    QPointer<StandInBookScreen> unfiltered = m_desk->bookScreen();
    QVERIFY(unfiltered && !unfiltered->loadedFiltered);
    m_search->setFocus();
    tick(QStringLiteral("chkTitle"));
    type(QStringLiteral("txtTitle"), QStringLiteral("Emma"));
    runSearch();
    // The old screen may be deleted already or only unloaded and waiting for deletion; either is
    // right.
    QVERIFY(unfiltered.isNull() || unfiltered->isUnloaded());
    QVERIFY(m_desk->bookScreen() && m_desk->bookScreen()->loadedFiltered);
    QCOMPARE(hitList(m_catalogue->file), books({"Emma"}));
    // And again, over the filtered one.
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdReset")), Qt::LeftButton);
    tick(QStringLiteral("chkDate"));
    type(QStringLiteral("txtDateFrom"), QStringLiteral("1940"));
    // The same year in both boxes asks for that one year, which only Orphan Annals has.
    type(QStringLiteral("txtDateTo"), QStringLiteral("1940"));
    runSearch();
    // One load for the ordinary opening and one for each of the two searches.
    QCOMPARE(StandInBookScreen::loads, 3);
    QCOMPARE(hitList(m_catalogue->file), books({"Orphan Annals"}));
}

// A book screen that keeps an unsaved edit stays as it is; its next ordinary opening must not
// come up filtered.
void tst_search::bookScreenKeepingAnEditStaysUnfiltered()
{
    m_desk->show(QStringLiteral("frmBookMaintenance"));
    QPointer<StandInBookScreen> kept = m_desk->bookScreen();
    StandInBookScreen::refuseClose = true;
    // With no criterion ticked every book is a hit, so the search gets as far as replacing the
    // book screen, and only the refused close stops it.
    runSearch();
    QVERIFY(kept && !kept->isUnloaded());
    // Still the first opening: no second screen was loaded beside the one that stayed.
    QCOMPARE(StandInBookScreen::loads, 1);
    QVERIFY(!CurrentCatalogue::instance().filterPending());
}

void tst_search::realBookScreenShowsOnlyTheHits()
{
    m_desk.reset();
    m_desk = std::make_unique<SearchDesk>(m_catalogue->file.path(), true);
    m_search = qobject_cast<frmSearch*>(m_desk->show(QStringLiteral("frmSearch")));
    // Looks the window up at each call, because a search can replace it. A missing window or bar
    // gives an empty text, which fails the comparison instead of crashing the test.
    const auto status = [this](int panel) {
        ChildWindow* books = m_desk->main().screen(QStringLiteral("frmBookMaintenance"));
        auto* bar =
            books ? books->findChild<RecordKit::RecordStatusBar*>(QStringLiteral("stbContents")) : nullptr;
        return bar ? bar->panelText(panel) : QString();
    };
    tick(QStringLiteral("chkAuthor"));
    type(QStringLiteral("txtAuthor"), QStringLiteral("Smi*"));
    runSearch();
    QCOMPARE(status(1), QStringLiteral("Filtered"));
    QCOMPARE(status(2), QStringLiteral("Book 1 of 1"));
    m_desk->main().bringToFront(m_search);
    // Unticks the author, so the second search goes by years alone. If the old criterion stayed,
    // the result could not be the three books from 1800 to 1950.
    tick(QStringLiteral("chkAuthor"));
    tick(QStringLiteral("chkDate"));
    type(QStringLiteral("txtDateFrom"), QStringLiteral("1800"));
    type(QStringLiteral("txtDateTo"), QStringLiteral("1950"));
    runSearch();
    QCOMPARE(status(1), QStringLiteral("Filtered"));
    QCOMPARE(status(2), QStringLiteral("Book 1 of 3"));
    QCOMPARE(hitList(m_catalogue->file), books({"Emma", "Orphan Annals", "Alpha History"}));
}

// Text that did not pass the key filters (pasted) never reaches a statement: the search names
// the criterion and does not run.
void tst_search::refusedInput_data()
{
    // The boxes to tick, the input to paste into, the text for it and the criterion that the
    // message must name.
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("named");
    QTest::newRow("pasted % in a title") << QStringList{"chkTitle"} << "txtTitle"
                                         << "%"
                                         << "Book Title";
    QTest::newRow("pasted _ in a surname") << QStringList{"chkAuthor"} << "txtAuthor"
                                           << "Sm_th"
                                           << "Author";
    // Glued into a statement as it stands, this text would end the literal at its first quote and
    // add a condition that is true for every book.
    QTest::newRow("pasted quote in a topic") << QStringList{"chkTopic"} << "txtTopic"
                                             << "x' or 'a'='a"
                                             << "Topic";
    QTest::newRow("pasted space in a publisher") << QStringList{"chkPublisher"} << "txtPublisher"
                                                 << "Faber *"
                                                 << "Publisher";
    QTest::newRow("letters in a price bound") << QStringList{"chkPrice"} << "txtPriceFrom"
                                              << "12abc"
                                              << "Price";
    // Price bounds are whole numbers here, so 9.99 is refused and not rounded.
    QTest::newRow("a point in a price bound") << QStringList{"chkPrice"} << "txtPriceTo"
                                              << "9.99"
                                              << "Price";
    // An empty text is not pasted at all, so the ticked bound simply stays empty. A range needs
    // both of its bounds.
    QTest::newRow("empty price bound") << QStringList{"chkPrice"} << "txtPriceFrom"
                                       << ""
                                       << "Price";
    QTest::newRow("sql in a year bound") << QStringList{"chkDate"} << "txtDateTo"
                                         << "1 or 1=1"
                                         << "Publication Date";
    QTest::newRow("empty year bound") << QStringList{"chkDate"} << "txtDateTo"
                                      << ""
                                      << "Publication Date";
}

void tst_search::refusedInput()
{
    QFETCH(QStringList, ticks);
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, named);
    m_catalogue->file.exec(QStringLiteral("insert into tblCriteriaHits (BookID) values (99)"));
    for (const QString& check : ticks)
        tick(check);
    // The other bound of a range is a good number, so only the pasted one is wrong.
    for (const char* bound : {"txtPriceFrom", "txtPriceTo", "txtDateFrom", "txtDateTo"}) {
        // Covers the bounds of both ranges, whichever is ticked. Setting text from code works on a
        // read-only box too, and an unticked range takes no part in the search.
        if (bound != box)
            control<QLineEdit>(bound)->setText(QStringLiteral("1"));
    }
    if (!pasted.isEmpty())
        paste(box, pasted);
    const QStringList shown = runSearch();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(named), qPrintable(shown[0]));
    // Makes sure that the input was refused: a search that ran and found nothing would also leave
    // the hit list as it was.
    QVERIFY(shown[0] != noBooks);
    QCOMPARE(screen()->hitCount(), 0);
    QCOMPARE(hitList(m_catalogue->file), QList<int>{99});
    QVERIFY(!m_desk->bookScreen());
}

// A value from a lookup list goes in as a string literal: its quotes cannot end it.
void tst_search::statementQuotesLookupTexts()
{
    const int sly = m_catalogue->file.addAuthor(QStringLiteral("Sly"), QStringLiteral("x' or 'a'='a"));
    // The book is linked to its author by a row of its own in tblBookAuthor, through which the
    // author criterion finds it.
    const int book = m_catalogue->file.addBook(QStringLiteral("Sly Book"));
    m_catalogue->file.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                           {book, sly});
    // The window open so far was shown before the author was added, so a new one is opened to have
    // the surname in its lookup list.
    m_desk.reset();
    m_desk = std::make_unique<SearchDesk>(m_catalogue->file.path());
    m_search = qobject_cast<frmSearch*>(m_desk->show(QStringLiteral("frmSearch")));
    tick(QStringLiteral("chkAuthor"));
    pick(QStringLiteral("dboAuthorLkup"), QStringLiteral("x' or 'a'='a"));
    runSearch();
    // Only this book may be found. Had the quote ended the literal, 'a'='a' would hold for the
    // other books as well.
    QCOMPARE(hitList(m_catalogue->file), QList<int>{book});

    SearchStatement::Criteria criteria;
    // Ticked, with a surname from the list and a typed fragment. In the statement the quote of
    // O'Brian is doubled, the star of "O*" becomes %, and both conditions apply to the surname.
    criteria.author = {true, QStringLiteral("O'Brian"), QStringLiteral("O*")};
    criteria.price = {true, 5, 20};
    // The whole text is compared, down to its spaces and the order of the tables, so any change to
    // how the statement is put together shows up here.
    QCOMPARE(SearchStatement::build(criteria),
             QStringLiteral(
                 "Select distinct tblBook.BookID from tblBook ,tblBookAuthor,tblauthor where "
                 "tblBook.BookID = tblBookAuthor.BookID and tblBookAuthor.AuthorID = tblAuthor.AuthorID "
                 "and tblAuthor.AuthorSurname = 'O''Brian' and tblAuthor.AuthorSurname like 'O%' and "
                 "tblBook.BookPrice between 5 and 20"));
}

// ---- the criteria on the book fields of their own ---------------------------------------------

void tst_search::fieldCriteriaFindBooks_data()
{
    QTest::addColumn<QStringList>("criteria"); // box=text
    QTest::addColumn<QStringList>("found");
    // Both forms share the nine digits 030640615 and differ in the prefix 978 and the check digit,
    // 7 in the long form and 2 in the short one. The book keeps 0306406152, so comparing the texts
    // alone would miss it.
    QTest::newRow("ISBN-13 finds the ISBN-10 kept")
        << QStringList{"ISBN=978-0-306-40615-7"} << QStringList{"Emma"};
    QTest::newRow("ISBN-10 finds the ISBN-13 kept")
        << QStringList{"ISBN=0-14-044913-2"} << QStringList{"Orphan Annals"};
    QTest::newRow("ISBN as kept") << QStringList{"ISBN=0306406152"} << QStringList{"Emma"};
    // As the book screen and the listing show them.
    QTest::newRow("ISBN-13 as shown")
        << QStringList{"ISBN=978-0-14-044913-6"} << QStringList{"Orphan Annals"};
    QTest::newRow("ISBN-10 as shown") << QStringList{"ISBN=0-306-40615-2"} << QStringList{"Emma"};
    // Part of the name is enough here without a star, unlike in the title, where "emma" has to be
    // the whole title.
    QTest::newRow("series, part of it, any case")
        << QStringList{"Series=maturin"} << QStringList{"Master and Commander"};
    QTest::newRow("series with a wildcard")
        << QStringList{"Series=Aub*Mat"} << QStringList{"Master and Commander"};
    QTest::newRow("location shared") << QStringList{"Location=shelf"} << QStringList{"Emma", "Alpha History"};
    // Three books have a location, but only "Box 100%" contains the sign. Treated as a wildcard,
    // it would find all three.
    QTest::newRow("percent is itself") << QStringList{"Location=%"} << QStringList{"Smith Family Album"};
    // No location contains an underscore, so the right answer is no book, whereas a wildcard would
    // match any character.
    QTest::newRow("underscore is itself") << QStringList{"Location=_"} << QStringList{};
    QTest::newRow("with the title") << QStringList{"Location=shelf", "Title=Emma"} << QStringList{"Emma"};
}

void tst_search::fieldCriteriaFindBooks()
{
    QFETCH(QStringList, criteria);
    QFETCH(QStringList, found);
    SmallCatalogue& small = *m_catalogue;
    // The column name is put into the text, because a placeholder can stand only for a value; the
    // value and the id are bound. The open search window needs no rebuilding for this, as only
    // values of existing columns change.
    const auto set = [&small](const QString& title, const QString& column, const QString& value) {
        small.file.exec(QStringLiteral("update tblBook set %1 = ? where BookID = ?").arg(column),
                        {value, small.book[title]});
    };
    set("Emma", "BookISBN", "0306406152");
    set("Orphan Annals", "BookISBN", "9780140449136");
    set("Master and Commander", "BookSeries", "Aubrey-Maturin");
    set("Emma", "BookLocation", "Study, shelf 2");
    set("Alpha History", "BookLocation", "Study, shelf 3");
    set("Smith Family Album", "BookLocation", "Box 100%");
    for (const QString& criterion : criteria) {
        const QString field = criterion.section(u'=', 0, 0);
        tick(QStringLiteral("chk") + field);
        type(QStringLiteral("txt") + field, criterion.section(u'=', 1));
    }
    const QStringList shown = runSearch();
    QCOMPARE(shown.size(), 1);
    // Without hits there is no hit list to compare, so the message is checked instead.
    if (found.isEmpty()) {
        QCOMPARE(shown[0], noBooks);
        return;
    }
    QCOMPARE(screen()->hitCount(), found.size());
    QCOMPARE(hitList(m_catalogue->file), books(found));
}

void tst_search::fieldCriteriaRefuseWhatCannotMatch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    // The check digit that fits 0-306-40615 is 2, as in the number the other test finds, so 3
    // cannot be right.
    QTest::newRow("wrong check digit") << "ISBN"
                                       << "0-306-40615-3"
                                       << "wrong check digit";
    // The same number without its check digit: nine digits are neither an ISBN-10 nor an ISBN-13.
    QTest::newRow("too few digits") << "ISBN"
                                    << "030640615"
                                    << "9 digits";
    QTest::newRow("nothing typed") << "Series"
                                   << ""
                                   << "Please type the Series";
}

void tst_search::fieldCriteriaRefuseWhatCannotMatch()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    // The planted 99 must still be the whole hit list after the refusal.
    m_catalogue->file.exec(QStringLiteral("insert into tblCriteriaHits (BookID) values (99)"));
    tick(QStringLiteral("chk") + field);
    if (!typed.isEmpty())
        type(QStringLiteral("txt") + field, typed);
    const QStringList shown = runSearch();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(said), qPrintable(shown[0]));
    QCOMPARE(hitList(m_catalogue->file), QList<int>{99});
    QVERIFY(!m_desk->bookScreen());
}

void tst_search::addFieldsOfEveryKind()
{
    using K = BookFields::Kind;
    {
        // Lives only in this block, so the connection is released before the updates below and
        // before a new desk opens the file.
        const std::unique_ptr<Connection> connection = m_catalogue->file.connect();
        // The order of these calls gives the columns their numbers. The updates below and criteria
        // such as "Own4From" rely on it, so a field added in between would shift all that follow.
        OwnFields::add(*connection, QStringLiteral("Binder"), K::Text);                     // BookOwn1
        OwnFields::add(*connection, QStringLiteral("Inscribed"), K::Flag);                  // BookOwn2
        OwnFields::add(*connection, QStringLiteral("Jacket"), K::Choice, {"Fine", "Worn"}); // BookOwn3
        OwnFields::add(*connection, QStringLiteral("Rebound"), K::Date);                    // BookOwn4
        OwnFields::add(*connection, QStringLiteral("Valuation"), K::Money);                 // BookOwn5
        OwnFields::add(*connection, QStringLiteral("Bought in"), K::Year);                  // BookOwn6
        OwnFields::add(*connection, QStringLiteral("Copies"), K::WholeNumber);              // BookOwn7
    }
    // Takes a ready list of assignments, so one call can fill several columns. Smith Family Album
    // gets no values at all, which the "no" row of the criteria test makes use of.
    const auto set = [this](const QString& title, const QString& values) {
        m_catalogue->file.exec(QStringLiteral("update tblBook set %1 where BookID = ?").arg(values),
                               {m_catalogue->book.value(title)});
    };
    set("Emma", "BookOwn1 = 'Zaehnsdorf', BookOwn2 = 1, BookOwn3 = 'Fine', BookOwn4 = '2024-03-31', "
                "BookOwn5 = 12.5, BookOwn6 = 1999, BookOwn7 = 2");
    set("Orphan Annals",
        "BookOwn2 = 1, BookOwn4 = '2023-12-01', BookOwn5 = 250, BookOwn6 = 2005, BookOwn7 = 1");
    set("Master and Commander", "BookOwn3 = 'Worn', BookOwn5 = 99.99, BookOwn6 = 2010");
    set("Alpha History", "BookOwn1 = 'Sangorski & Sutcliffe', BookOwn4 = '2024-01-15', BookOwn7 = 3");
    // The window shown by init knows nothing of the new fields, so the desk is built again to get
    // a search window with their criteria.
    m_desk.reset();
    m_desk = std::make_unique<SearchDesk>(m_catalogue->file.path());
    m_search = qobject_cast<frmSearch*>(m_desk->show(QStringLiteral("frmSearch")));
    QVERIFY(m_search);
}

void tst_search::fillOwnCriteria(const QStringList& criteria, bool pasted)
{
    // Takes the field's stem from an input name: "Own4From" gives "Own4" and so the box chkOwn4.
    // The digits are taken as far as they go, so "Own19" is not cut to "Own1".
    static const QRegularExpression stemOf(QStringLiteral("^Own\\d+"));
    for (const QString& criterion : criteria) {
        const QString input = criterion.section(u'=', 0, 0);
        const QString text = criterion.section(u'=', 1);
        const QString box = QStringLiteral("chk") + stemOf.match(input).captured();
        // The From and To of a field share one check box, and a second click would untick it and
        // clear the first bound.
        if (!control<QCheckBox>(box)->isChecked())
            tick(box);
        // Only these two words go to a combo box. Any other text, a choice such as "Worn"
        // included, goes into the edit box of the field.
        if (text == QLatin1String("Yes") || text == QLatin1String("No")) {
            auto* answer = control<QComboBox>(QStringLiteral("cbo") + input);
            QVERIFY(answer->isEnabled());
            answer->setCurrentText(text);
        } else if (pasted) {
            paste(QStringLiteral("txt") + input, text);
        } else {
            type(QStringLiteral("txt") + input, text);
        }
    }
}

// Every kind of field of one's own is a criterion below the six: text by part of it, a
// choice, yes or no, a day, an amount, a year and a number from one bound to another.
void tst_search::ownFieldCriteriaOfEveryKind_data()
{
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("text, part of it, any case")
        << QStringList{"Own1=sangorski"} << QStringList{"Alpha History"};
    QTest::newRow("yes") << QStringList{"Own2=Yes"} << QStringList{"Emma", "Orphan Annals"};
    // Only Emma and Orphan Annals have the flag set. The other three were never given a value, and
    // that has to count as no.
    QTest::newRow("no") << QStringList{"Own2=No"}
                        << QStringList{"Master and Commander", "Alpha History", "Smith Family Album"};
    QTest::newRow("a choice") << QStringList{"Own3=Worn"} << QStringList{"Master and Commander"};
    // Emma's day is 2024-03-31, exactly the upper bound, so the range includes its ends and both
    // ways of writing a day must be read alike. Orphan Annals, from December 2023, falls before
    // it.
    QTest::newRow("days typed either way")
        << QStringList{"Own4From=2024-01-01", "Own4To=31/03/2024"} << QStringList{"Emma", "Alpha History"};
    // One bound is enough for a field of one's own: without a To the range is open upwards. Alpha
    // History, on 15 January, comes too early.
    QTest::newRow("days from one on") << QStringList{"Own4From=2024-02-01"} << QStringList{"Emma"};
    // Emma's 12.5 equals the lower bound 12.50 and is included; 99.99 is below 100, while 250 is
    // above it.
    QTest::newRow("amounts with pence")
        << QStringList{"Own5From=12.50", "Own5To=100"} << QStringList{"Emma", "Master and Commander"};
    // One penny more than Emma's 12.50 leaves her out, and 99.99 still matches as the upper bound.
    QTest::newRow("amount up to, in pence")
        << QStringList{"Own5From=12.51", "Own5To=99.99"} << QStringList{"Master and Commander"};
    QTest::newRow("years") << QStringList{"Own6From=2000", "Own6To=2010"}
                           << QStringList{"Orphan Annals", "Master and Commander"};
    QTest::newRow("a number exactly")
        << QStringList{"Own7From=3", "Own7To=3"} << QStringList{"Alpha History"};
    // Yes alone finds Emma and Orphan Annals. From 2 copies on, only Emma is left, as Orphan
    // Annals has 1.
    QTest::newRow("two criteria together") << QStringList{"Own2=Yes", "Own7From=2"} << QStringList{"Emma"};
    // The title is not in this row: the test recognises the row by its tag and adds the title
    // itself, so the tag must be the same in both places.
    QTest::newRow("with one of the six") << QStringList{"Own2=Yes"} << QStringList{"Emma"};
}

void tst_search::ownFieldCriteriaOfEveryKind()
{
    QFETCH(QStringList, criteria);
    QFETCH(QStringList, found);
    addFieldsOfEveryKind();
    fillOwnCriteria(criteria);
    if (QString(QTest::currentDataTag()) == QLatin1String("with one of the six")) {
        tick(QStringLiteral("chkTitle"));
        type(QStringLiteral("txtTitle"), QStringLiteral("Emma"));
    }
    const QStringList shown = runSearch();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(screen()->hitCount(), found.size());
    QCOMPARE(hitList(m_catalogue->file), books(found));
}

void tst_search::ownFieldCriteriaRefuseWhatIsNoValue_data()
{
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QString>("said");
    // There is no month 13. The message has to repeat the text as it was typed.
    QTest::newRow("no day") << QStringList{"Own4From=31/13/2024"} << "31/13/2024 is not a date";
    // The word "pasted" at the end of a tag makes the test paste the text instead of typing it, so
    // it has to stay there.
    QTest::newRow("no amount, pasted") << QStringList{"Own5To=12.5.0"} << "12.5.0 is not an amount of money";
    QTest::newRow("no number, pasted") << QStringList{"Own7From=two"} << "two is not a whole number";
    // Nothing follows the equals sign, so the box is ticked and both bounds stay empty. The
    // message names the field by its own title, "Bought in", and not by its number.
    QTest::newRow("neither bound") << QStringList{"Own6From="} << "Please type the Bought in";
}

void tst_search::ownFieldCriteriaRefuseWhatIsNoValue()
{
    QFETCH(QStringList, criteria);
    QFETCH(QString, said);
    addFieldsOfEveryKind();
    m_catalogue->file.exec(QStringLiteral("insert into tblCriteriaHits (BookID) values (99)"));
    fillOwnCriteria(criteria, QString(QTest::currentDataTag()).endsWith(QLatin1String("pasted")));
    const QStringList shown = runSearch();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(said), qPrintable(shown[0]));
    // A refused value must leave the planted hit as the only one.
    QCOMPARE(hitList(m_catalogue->file), QList<int>{99});
}

// With many fields of one's own the further criteria scroll and the window stays small enough
// for a 768-pixel screen, its buttons in view; Tab brings each criterion into view.
void tst_search::manyFieldCriteriaScrollAndTheButtonsStay()
{
    {
        // The connection is gone at the end of the block, before the new desk opens the catalogue
        // with its twenty extra fields.
        const std::unique_ptr<Connection> connection = m_catalogue->file.connect();
        for (int i = 1; i <= 20; ++i)
            OwnFields::add(*connection, QStringLiteral("Mark %1").arg(i), BookFields::Kind::Text);
    }
    m_desk.reset();
    m_desk = std::make_unique<SearchDesk>(m_catalogue->file.path());
    m_search = qobject_cast<frmSearch*>(m_desk->show(QStringLiteral("frmSearch")));
    QVERIFY(m_search);
    QTRY_VERIFY(m_search->isVisible());
    // Below 680 pixels, at least 88 of the 768 are left for what surrounds the window.
    QVERIFY2(m_search->height() < 680, qPrintable(QString::number(m_search->height())));
    auto* search = control<QPushButton>(QStringLiteral("cmdSearch"));
    // The button's rectangle is translated into the window's coordinates, since it may sit inside
    // other widgets. All of it has to lie within the window.
    QVERIFY(m_search->rect().contains(QRect(search->mapTo(m_search, QPoint(0, 0)), search->size())));
    auto* last = control<QCheckBox>(QStringLiteral("chkOwn20"));
    // An empty visible region means scrolled out of sight. isVisible() would not tell, as it stays
    // true for a widget that is merely clipped.
    QVERIFY(last->visibleRegion().isEmpty());
    // Starts in the input just before the last criterion, so that a single Tab has to land on
    // chkOwn20.
    control<QLineEdit>(QStringLiteral("txtOwn19"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), last);
    // Retries, as the scrolling and the new layout may take effect only after events have been
    // handled.
    QTRY_VERIFY(!last->visibleRegion().isEmpty());
}

QTEST_MAIN(tst_search)
#include "tst_search.moc"
