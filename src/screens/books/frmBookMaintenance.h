#pragma once

#include "BookLinks.h"
#include "lookup/BookFacts.h"
#include "lookup/LookupMatch.h"
#include "record/RecordScreen.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BegunReads;
class BookLoanPanel;
class DataCombo;
class DataControl;
class DataGrid;
class Connection;
class LinkPicker;
class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Maintain Books": browse the books one at a time in title order (or only the hit list of a
// search), edit them in place, add, delete, link and unlink authors and topics.
class frmBookMaintenance final : public RecordKit::RecordScreen
{
    Q_OBJECT

public:
    explicit frmBookMaintenance(QWidget* parent = nullptr);
    ~frmBookMaintenance() override;

    // The screen's controls alone, made while a catalogue is opened and checked: nothing is
    // read, and nothing is shown from the catalogue, until loadRows().
    static std::unique_ptr<frmBookMaintenance> controlsOnly();
    // The load of a screen made by controlsOnly(), as the constructor loads: the rows (taking
    // the reads begun at the open), the bound fields and the first book's links.
    void loadRows();

    bool isFiltered() const { return m_filtered; }
    // The current book's number from txtBookID; none while there is no saved current book.
    std::optional<qint64> currentBookId() const;
    const LinkSide& topicLinks() const { return m_topics; }
    const LinkSide& authorLinks() const { return m_authors; }

    // Begins, while a catalogue is opened, the reads the screen's load takes (the books, their
    // lookup, the author lookup, the publishers and the empty link lists, as an unfiltered
    // screen reads them).
    static void beginReads(BegunReads& reads, const QString& connectionString);

    // Re-reads the publishers (the publisher screen calls it when it closes).
    Q_INVOKABLE void refreshPublishers();

    // A new book with some fields filled in (a wish being bought): starts adding, fills them,
    // and calls `whenSaved` with the new book's number once it is confirmed (not when the
    // add is cancelled). False when adding could not start (the prompt was cancelled, the
    // screen shows a search's hits, or a change could not be saved).
    struct NewBook
    {
        QString title;
        QString publisher; // picked when the catalogue has a publisher of that name
        QString price;     // as typed in the price box
        QString notes;
    };
    bool addFrom(const NewBook& book, std::function<void(qint64)> whenSaved);

protected:
    void addStarted() override;
    void addConfirmed() override;
    void addCancelled() override;
    bool beforeDelete() override;
    bool deletedMessageBeforeRefresh() const override { return true; }
    void afterExitSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void activate() override;
    // After an undo: the book it concerned is shown (else the book shown before), with its
    // links, pictures and loan as they are now.
    void catalogueChanged(qint64 bookId) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Bare
    {
    };
    // The screen with its members alone: neither data controls, controls nor rows.
    frmBookMaintenance(Bare, QWidget* parent);

    struct Controls;
    struct Field;
    struct Frame;
    static const std::vector<Field>& fields();
    static const std::vector<Frame>& frames();
    QWidget* createField(const Field& field);
    void followPublishers();
    void createDataControls();
    // The controls, their layout, tab order, checks and actions: everything but the rows.
    void buildControls();
    void createControls();
    QLayout* layOutFields();
    void layOut();
    // The group of further details after the original controls, with the panels under it.
    void createDetails();
    void placePanels();
    BookFacts shownBook() const;
    // Fills the boxes with what the user took from a look-up; the links to its authors and
    // topics are made at once for a saved book, once it is added for a new one.
    void takeLookedUp(const BookFacts& facts, const QList<int>& rows, const LookupMatch::Proposal& proposal,
                      const QByteArray& cover);
    // Adds the cover taken from a look-up as the book's front-cover picture.
    void addLookedUpCover(Connection& catalogue, qint64 bookId, const QByteArray& cover);
    // The links and cover a look-up gave a new book, made once it is saved as `bookId`.
    void takeLookedUpForAdded(qint64 bookId);
    void setTabOrder();
    // The further details after Exit in the tab order.
    void setGroupTabOrder();
    // The further details' controls bound, made again for the catalogue's own fields.
    void bindDetails(bool remake = false);
    // The book fields changed: the rows are read again and the further details made anew.
    void followBookFields();
    void bindFields();
    void addMandatoryFields();
    void connectActions();
    // The statement of a link source before any book is current: no rows.
    static QString noBookLinks(const LinkSide& side);
    // Begins the reads of load() and tells whether the screen shows the search's hit list.
    bool beginLoad();
    void load(bool filtered);
    // The screen's sources read and its fields bound, its links not yet read.
    void loadSources(bool filtered);

    void reloadLinks();
    void topicWillChangeRecord();
    void whenPublishedLeft();
    bool focusRefusedValue();
    void openPicker(QPointer<LinkPicker>& picker, bool topicSide);
    void printLabel();
    // New… beside the publisher: a publisher made on its screen becomes the book's.
    void newPublisher();
    // The plain words for a catalogue without publishers, authors or topics, shown or hidden.
    void showGuidance();
    // Asks before a book with loans goes; true to go on.
    bool confirmLoanHistoryKept();

    Controls* c = nullptr;
    std::unique_ptr<Controls> m_controls;
    std::vector<QWidget*> m_fieldControls; // the controls of fields(), in its order
    LinkSide m_topics;
    LinkSide m_authors;
    QPointer<LinkPicker> m_topicPicker;
    std::optional<LookupMatch::Proposal> m_linksWhenAdded;
    QByteArray m_coverWhenAdded;
    QPointer<LinkPicker> m_authorPicker;
    BookLoanPanel* m_loanPanel = nullptr;
    std::function<void(qint64)> m_whenAdded;
    bool m_filtered = false;
    // While the screen loads its sources: its links are read once, after them, not at each
    // move on the way.
    bool m_loading = false;
    // Changed by an undo while the screen was hidden: read again when shown, on that book.
    std::optional<qint64> m_changedWhileHidden;
};
