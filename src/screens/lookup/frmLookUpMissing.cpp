/*
 * Looks up the books that lack details one at a time and gathers the possible changes in a tree,
 * from which the ticked ones are written. readBooks() fills m_books; start() sets m_next to 0 and
 * askNext() asks about that book; answered() collects one answer a source, calls showResult() and
 * moves on, until finish() ends the run. The tree and m_found belong together: a book's item holds
 * its index in m_found, so both are cleared together. applyTicked() follows those indexes, writes,
 * and reads the books afresh.
 */
#include "frmLookUpMissing.h"

#include "lookup/LookupSource.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "window/HelpContext.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString lookUpMissingTitle = QStringLiteral("Look Up Missing Details");
// The lines below a book keep their field number under this role, while the book's own item keeps
// its index in m_found under Qt::UserRole, so the two numbers cannot be mistaken for each other.
constexpr int fieldRole = Qt::UserRole + 1;

} // namespace

frmLookUpMissing::frmLookUpMissing(QWidget* parent)
    : ChildWindow(QStringLiteral("frmLookUpMissing"), lookUpMissingTitle, parent)
{
    setHelpContextId(HelpContext::lookUpMissing);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblBooksMissing"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgLookUp"));
    m_progress->setAccessibleName(QStringLiteral("Books looked up"));
    m_progress->setFormat(QStringLiteral("%v of %m books"));
    layout->addWidget(m_progress);
    m_changes = new QTreeWidget(this);
    m_changes->setObjectName(QStringLiteral("trvChanges"));
    m_changes->setAccessibleName(QStringLiteral("What would change, book by book"));
    m_changes->setHeaderLabels(
        {QStringLiteral("Book and detail"), QStringLiteral("Now"), QStringLiteral("Found")});
    m_changes->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_changes->setColumnWidth(0, 320);
    layout->addWidget(m_changes, 1);

    auto* buttons = new QHBoxLayout;
    m_start = new QPushButton(QStringLiteral("&Look Up"), this);
    m_start->setObjectName(QStringLiteral("cmdLookUpAll"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancelLookUp"));
    m_cancel->setEnabled(false);
    m_apply = new QPushButton(QStringLiteral("&Apply Ticked"), this);
    m_apply->setObjectName(QStringLiteral("cmdApplyChanges"));
    m_apply->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_start, &QPushButton::clicked, this, &frmLookUpMissing::start);
    connect(m_cancel, &QPushButton::clicked, this, &frmLookUpMissing::cancel);
    // applyTicked() only returns the count, so that code calling it directly gets no message about
    // success.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        const int changed = applyTicked();
        MsgBox::show(this,
                     changed == 1 ? QStringLiteral("The details of 1 book were filled in.")
                                  : QStringLiteral("The details of %1 books were filled in.").arg(changed),
                     MsgBox::Ok, MsgBox::Information, lookUpMissingTitle);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(760, 520);
    // Needs the label, the bar and the start button, which it sets from the number of books found.
    readBooks();
}

// The asker given to setLookup() wins. Without one, a ScreenHost must exist, as its instance is
// used unchecked.
BookLookup& frmLookUpMissing::lookup()
{
    if (m_lookup)
        return *m_lookup;
    return ScreenHost::instance()->bookLookup();
}

// Can be called again at any time outside a run: it replaces m_books and sets the summary, the bar
// and the start button to match. If the catalogue cannot be read, the list is emptied and the
// error takes the summary's place.
void frmLookUpMissing::readBooks()
{
    try {
        Connection catalogue(CurrentCatalogue::instance().connectionString());
        catalogue.open();
        m_books = MissingDetails::booksToComplete(catalogue);
    } catch (const DbError& error) {
        m_books.clear();
        m_summary->setText(error.description);
        m_start->setEnabled(false);
        return;
    }
    m_summary->setText(
        m_books.size() == 1
            ? QStringLiteral("1 book has an ISBN and lacks some details.")
            : QStringLiteral("%1 books have an ISBN and lack some details.").arg(m_books.size()));
    m_start->setEnabled(!m_books.isEmpty());
    m_progress->setRange(0, int(m_books.size()));
    m_progress->setValue(0);
}

void frmLookUpMissing::start()
{
    if (m_running)
        return;
    // Read again because books may have been completed or added since the window opened or the
    // last run ended.
    readBooks();
    m_changes->clear();
    m_found.clear();
    m_next = 0;
    // Set before askNext(), which does nothing unless a run is on.
    m_running = true;
    m_start->setEnabled(false);
    m_cancel->setEnabled(true);
    m_apply->setEnabled(false);
    // Connected only for the length of a run; finish() disconnects it, so a second run does not
    // receive each answer twice.
    m_answering = connect(&lookup(), &BookLookup::answered, this, &frmLookUpMissing::answered);
    askNext();
}

void frmLookUpMissing::askNext()
{
    if (!m_running)
        return;
    if (m_next >= m_books.size()) {
        finish(QStringLiteral("Every book was looked up."));
        return;
    }
    // One empty slot a source, made before the question is sent so that an answer finds its slot
    // however soon it comes. An empty slot means that source has not answered yet.
    m_answers.assign(lookup().sources().size(), std::nullopt);
    lookup().lookUpIsbn(m_books.at(m_next).isbn);
}

void frmLookUpMissing::answered(int index, const LookupAnswer& answer)
{
    // Drops answers that come when no run is on. A negative index becomes a huge number in the
    // cast and is refused as well.
    if (!m_running || std::size_t(index) >= m_answers.size())
        return;
    m_answers[std::size_t(index)] = answer;
    // The first source in the chosen order that knows the book gives its details.
    QStringList reasons;
    // Sources may answer in any order, but the first gap ends the check. With three sources, a
    // find by the third waits while the first is silent; once the first and second have both
    // answered without a find, the third's answer is taken.
    for (const std::optional<LookupAnswer>& each : m_answers) {
        if (!each)
            return;
        if (each->outcome == LookupAnswer::Found) {
            // The remaining sources are no longer needed for this book. An answer is placed by its
            // source index alone, so a late one would be counted for the next book.
            lookup().cancel();
            // Must come before askNext(), which refills m_answers and so ends the life of the
            // answer this reference points to; the loop is left right after for the same reason.
            showResult(m_books.at(m_next), each, {});
            m_progress->setValue(++m_next);
            askNext();
            return;
        }
        reasons << each->sentence;
    }
    // Reached only when all sources have answered and none found the book; their sentences are
    // shown as the reasons.
    showResult(m_books.at(m_next), std::nullopt, reasons);
    m_progress->setValue(++m_next);
    askNext();
}

// Adds an item for the book in every case, but only a book with changes gets an index, child lines
// and an entry in m_found. The others just show a text in the last column, and applyTicked()
// passes over them.
void frmLookUpMissing::showResult(const MissingDetails::Book& book, const std::optional<LookupAnswer>& found,
                                  const QStringList& reasons)
{
    auto* item = new QTreeWidgetItem(m_changes, {QStringLiteral("%1 (ISBN %2)").arg(book.title, book.isbn)});
    if (!found) {
        item->setText(2, reasons.join(u' '));
        item->setForeground(2, palette().brush(QPalette::PlaceholderText));
        return;
    }
    // Only the first book of the answer is used, so an answer marked as found must hold at least
    // one.
    Found result{book, found->books.first(), {}};
    try {
        Connection catalogue(CurrentCatalogue::instance().connectionString());
        catalogue.open();
        result.proposal = LookupMatch::propose(catalogue, result.facts);
    } catch (const DbError& error) {
        item->setText(2, error.description);
        return;
    }
    const QList<MissingDetails::Change> changes =
        MissingDetails::changesFor(book, result.facts, result.proposal);
    if (changes.isEmpty()) {
        item->setText(2, QStringLiteral("%1 knows nothing more of it.").arg(found->source));
        return;
    }
    item->setText(2, QStringLiteral("found in %1").arg(found->source));
    // The size before the push_back below is the index the result will get: 0 for the first book
    // with changes, 1 for the second, whatever books without changes stand between them in the
    // tree.
    item->setData(0, Qt::UserRole, int(m_found.size()));
    for (const MissingDetails::Change& change : changes) {
        auto* line = new QTreeWidgetItem(item, {change.caption, change.before, change.after});
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(0, Qt::Checked);
        line->setData(0, fieldRole, int(change.field));
    }
    item->setExpanded(true);
    m_found.push_back(std::move(result));
    m_apply->setEnabled(true);
}

void frmLookUpMissing::cancel()
{
    if (!m_running)
        return;
    lookup().cancel();
    // m_next counts the books done, not the one being asked: cancelling during the fourth of ten
    // says "Stopped after 3 of 10 books." What was found so far stays in the tree and can still be
    // applied.
    finish(QStringLiteral("Stopped after %1 of %2 books.").arg(m_next).arg(m_books.size()));
}

// Both a completed and a cancelled run end here.
void frmLookUpMissing::finish(const QString& text)
{
    m_running = false;
    disconnect(m_answering);
    m_cancel->setEnabled(false);
    m_start->setEnabled(!m_books.isEmpty());
    m_summary->setText(
        text + (m_found.empty() ? QString() : QStringLiteral(" Tick what to take and press Apply Ticked.")));
}

// Writes book by book over one connection. An error ends the loop, so the books after it are not
// tried, and the count returned covers those written before it.
int frmLookUpMissing::applyTicked()
{
    int changed = 0;
    try {
        Connection catalogue(CurrentCatalogue::instance().connectionString());
        catalogue.open();
        for (int i = 0; i < m_changes->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_changes->topLevelItem(i);
            // No index means the item shows only a text and has nothing to apply.
            const QVariant index = item->data(0, Qt::UserRole);
            if (!index.isValid())
                continue;
            QList<MissingDetails::Field> chosen;
            for (int j = 0; j < item->childCount(); ++j) {
                if (item->child(j)->checkState(0) == Qt::Checked)
                    chosen << MissingDetails::Field(item->child(j)->data(0, fieldRole).toInt());
            }
            // A book with every line unticked is left alone and not counted.
            if (chosen.isEmpty())
                continue;
            const Found& found = m_found.at(std::size_t(index.toInt()));
            MissingDetails::apply(catalogue, found.book, found.facts, found.proposal, chosen);
            ++changed;
        }
    } catch (const DbError& error) {
        MsgBox::show(this, error.description, MsgBox::Ok, MsgBox::Exclamation, lookUpMissingTitle);
    }
    // Also done after an error: the indexes in the tree are only good together with m_found.
    m_changes->clear();
    m_found.clear();
    m_apply->setEnabled(false);
    // Filling in details can bring in a publisher, so other screens are told; without a host there
    // is nobody to tell.
    if (ScreenHost* host = ScreenHost::instance())
        emit host->events().publishersChanged();
    // Comes after the writing, so that the summary and the bar show what is still lacking.
    readBooks();
    return changed;
}
