#pragma once

// Fixtures of the search and browse tests: a small catalogue with the awkward cases, the
// main window with a stand-in book screen, and a reader of the hit list.

#include "TestSupport.h"
#include "window/ChildWindow.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class MDIForm1;

// Plays the book screen: its load takes FilterPending as the real one does, and it can
// refuse to close (an unsaved edit kept).
class StandInBookScreen final : public ChildWindow
{
    Q_OBJECT
public:
    StandInBookScreen();

    bool loadedFiltered = false;
    static inline int loads = 0;
    static inline bool refuseClose = false;

protected:
    bool queryClose() override { return !refuseClose; }
};

// Books, by title:
//   "Master and Commander"  Patrick O'Brian; 9.99; 1970; Sea, History(1); Faber & Faber
//   "Emma"                  Jane Austen; 10.20; 1815; Fiction; UnKnown
//   "Smith Family Album"    John Smith and Mary Smith; 25; no year; History(2); UnKnown
//   "Orphan Annals"         no author, no topic; 5; 1940; UnKnown
//   "Alpha History"         Jane Austen; 20; 1945; History(1); UnKnown
// Two topics share the description "History" (ids in `historyOne`, `historyTwo`).
struct SmallCatalogue
{
    SmallCatalogue();

    TestSupport::TempCatalogue file;
    QMap<QString, int> book; // title -> BookID
    int historyOne = 0;
    int historyTwo = 0;
    int seaTopic = 0;
    int obrian = 0;
    int austen = 0;
};

// The main window over a catalogue, with the stand-in book screen and the real search and
// browse screens in its command table. The catalogue is the current one while it lives.
class SearchDesk final
{
public:
    // `realBookScreen`: the program's own book screen instead of the stand-in.
    explicit SearchDesk(const QString& cataloguePath, bool realBookScreen = false);
    ~SearchDesk();

    MDIForm1& main() { return *m_main; }
    ChildWindow* show(const QString& windowName);
    StandInBookScreen* bookScreen() const;

private:
    std::unique_ptr<MDIForm1> m_main;
};

// The book numbers in tblCriteriaHits, ascending.
QList<int> hitList(const TestSupport::TempCatalogue& file);

// Answers the search's result prompt (the message box or the prompt dialog) with OK or Cancel.
void answerResultPrompt(QWidget* prompt, bool ok);
