#pragma once

#include "lookup/BookLookup.h"
#include "lookup/MissingDetails.h"
#include "window/ChildWindow.h"

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// Edit > Look Up Missing Details…: the books that have an ISBN and lack details are looked up
// one after another, with a progress bar and Cancel; then what would change is shown book by
// book, each change ticked to take or left, and Apply writes the ticked ones (only into fields
// still empty).
class frmLookUpMissing final : public ChildWindow
{
    Q_OBJECT
public:
    explicit frmLookUpMissing(QWidget* parent = nullptr);

    // The asker to use instead of the frame's (tests).
    void setLookup(BookLookup* lookup) { m_lookup = lookup; }

    void start();
    void cancel();
    // Writes the ticked changes; returns the number of books changed.
    int applyTicked();

private:
    struct Found
    {
        MissingDetails::Book book;
        BookFacts facts;
        LookupMatch::Proposal proposal;
    };

    BookLookup& lookup();
    void readBooks();
    void askNext();
    void answered(int index, const LookupAnswer& answer);
    void showResult(const MissingDetails::Book& book, const std::optional<LookupAnswer>& found,
                    const QStringList& reasons);
    void finish(const QString& text);

    BookLookup* m_lookup = nullptr;
    QList<MissingDetails::Book> m_books;
    int m_next = 0;
    bool m_running = false;
    std::vector<std::optional<LookupAnswer>> m_answers;
    std::vector<Found> m_found; // the books with changes, in the tree's order
    QLabel* m_summary = nullptr;
    QProgressBar* m_progress = nullptr;
    QTreeWidget* m_changes = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QMetaObject::Connection m_answering;
};
