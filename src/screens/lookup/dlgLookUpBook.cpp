/*
 * Asks the lookup sources about one book and lets the user choose, field by field, which answers
 * to take. Column 0 of the table holds the book's own values and each book found adds a column,
 * with m_answers and m_proposals growing in step, so column c belongs to entry c - 1 of both. A
 * row has at most one tick, and m_ticking keeps the code's own ticking from being handled as the
 * user's. The caller reads the choice through takes, taken, proposal and cover; nothing is stored
 * here.
 */
#include "dlgLookUpBook.h"

#include "lookup/LookupSource.h"
#include "window/Help.h"
#include "window/HelpContext.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These labels must stand in the order of the Row values, which index them. A label missing at the
// end would leave a null pointer in the array.
const char* const rowNames[dlgLookUpBook::RowCount] = {"Title",  "Authors", "Publisher", "Place",
                                                       "Year",   "Pages",   "Topics",    "Edition",
                                                       "Series", "ISBN",    "Cover"};

// Zero or less gives an empty text, so the row counts as having no value: 320 pages show as "320",
// 0 as a blank that an answer may fill.
QString number(int value)
{
    return value > 0 ? QString::number(value) : QString();
}

} // namespace

dlgLookUpBook::dlgLookUpBook(const BookFacts& own, const Question& question, BookLookup& lookup,
                             const Connection& catalogue, QWidget* parent)
    : QDialog(parent), m_own(own), m_catalogue(catalogue), m_lookup(lookup)
{
    setObjectName(QStringLiteral("dlgLookUpBook"));
    setWindowTitle(QStringLiteral("Look Up Book"));
    Help::setContext(this, HelpContext::lookUp);
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblLookupStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_table = new QTableWidget(RowCount, 1, this);
    m_table->setObjectName(QStringLiteral("grdLookupAnswers"));
    m_table->setAccessibleName(QStringLiteral("The book's fields and the answers found"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("This book")});
    QStringList rows;
    for (const char* name : rowNames)
        rows << QLatin1String(name);
    m_table->setVerticalHeaderLabels(rows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int row = 0; row < RowCount; ++row)
        m_table->setItem(row, 0, new QTableWidgetItem(textOf(m_own, Row(row))));
    connect(m_table, &QTableWidget::itemChanged, this, &dlgLookUpBook::keepOneTickPerRow);
    layout->addWidget(m_table, 1);

    auto* note =
        new QLabel(QStringLiteral("Tick the answers to take; a row without a tick keeps the book's own "
                                  "value. Nothing is saved until the book is."),
                   this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(this);
    m_take = buttons->addButton(QStringLiteral("&Take Ticked"), QDialogButtonBox::AcceptRole);
    m_take->setObjectName(QStringLiteral("cmdTake"));
    m_take->setEnabled(false);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 560);

    // One line for each source, in the order of sources(); the index that comes with an answer
    // says which line to replace.
    for (std::size_t i = 0; i < lookup.sources().size(); ++i)
        m_sourceLines << lookup.sources()[i].source->name() + QStringLiteral(": asking\u2026");
    m_status->setText(m_sourceLines.join(u'\n'));
    connect(&lookup, &BookLookup::answered, this, [this](int index, const LookupAnswer& answer) {
        if (answer.outcome == LookupAnswer::Found) {
            showSourceLine(
                index,
                answer.books.size() == 1
                    ? QStringLiteral("%1: found the book.").arg(answer.source)
                    : QStringLiteral("%1: found %2 books.").arg(answer.source).arg(answer.books.size()));
            addAnswer(answer);
        } else {
            showSourceLine(index, answer.sentence);
        }
    });
    connect(&lookup, &BookLookup::pictureFetched, this,
            [this](const QUrl& url, const QByteArray& bytes, const QString&) {
                if (bytes.isEmpty())
                    return;
                m_covers.insert(url, bytes);
                QPixmap picture;
                if (!picture.loadFromData(bytes))
                    return;
                // Two answers may name the same cover address, so the loop goes on after a match
                // and gives each such column the picture.
                for (int column = 1; column < m_table->columnCount(); ++column) {
                    if (m_answers.at(column - 1).cover == url) {
                        m_table->item(Cover, column)->setIcon(QIcon(picture));
                        m_table->setIconSize(QSize(64, 96));
                    }
                }
            });
    // Asked last, when the status lines and both connections are in place, so that no answer can
    // arrive too early. The title and author are used only when there is no ISBN.
    if (question.isbn.isEmpty())
        lookup.lookUpTitle(question.title, question.author);
    else
        lookup.lookUpIsbn(question.isbn);
}

dlgLookUpBook::~dlgLookUpBook()
{
    // The lookup is the caller's and can outlive this dialog, so what is still being asked is
    // cancelled here.
    m_lookup.cancel();
}

QString dlgLookUpBook::textOf(const BookFacts& facts, Row row)
{
    switch (row) {
    case Title:
        return facts.title;
    case Authors:
        return facts.authors.join(QStringLiteral("; "));
    case Publisher:
        return facts.publisher;
    case Place:
        return facts.place;
    case Year:
        return number(facts.year);
    case Pages:
        return number(facts.pages);
    case Subjects:
        return facts.subjects.join(QStringLiteral("; "));
    case Edition:
        return facts.edition;
    case Series:
        return facts.series;
    case Isbn:
        return facts.isbn;
    case Cover:
        return facts.cover.isEmpty() ? QString() : QStringLiteral("a picture of the cover");
    case RowCount:
        break;
    }
    return {};
}

// Shows authors, publisher and topics as matched with the catalogue: an id above 0 adds "(in the
// catalogue)", otherwise "(new)". Other rows, and a publisher with no match name, show the
// answer's own text. It reads the last proposal, so it serves only the answer just added.
QString dlgLookUpBook::matchedText(const BookFacts& facts, Row row) const
{
    const LookupMatch::Proposal& proposal = m_proposals.back();
    const auto known = [](qint64 id) {
        return id > 0 ? QStringLiteral(" (in the catalogue)") : QStringLiteral(" (new)");
    };
    QStringList lines;
    if (row == Authors) {
        for (const LookupMatch::Author& author : proposal.authors)
            lines << author.name.sortForm() + known(author.id);
    } else if (row == Publisher && !proposal.publisher.name.isEmpty()) {
        lines << proposal.publisher.name + known(proposal.publisher.id);
    } else if (row == Subjects) {
        for (const LookupMatch::Topic& topic : proposal.topics)
            lines << topic.description + known(topic.id);
    } else {
        return textOf(facts, row);
    }
    return lines.join(u'\n');
}

// Adds a column for each of the first three books: with five found, the status line says 5 and the
// table gains three columns. The proposal must be appended before the cells are made, because
// matchedText reads it.
void dlgLookUpBook::addAnswer(const LookupAnswer& answer)
{
    for (const BookFacts& book : answer.books.mid(0, 3)) {
        m_answers << book;
        m_proposals << LookupMatch::propose(m_catalogue, book);
        const int column = m_table->columnCount();
        m_table->insertColumn(column);
        m_table->setHorizontalHeaderItem(column, new QTableWidgetItem(book.source));
        QScopedValueRollback<bool> ticking(m_ticking, true);
        for (int row = 0; row < RowCount; ++row) {
            const QString text = matchedText(book, Row(row));
            auto* item = new QTableWidgetItem(text);
            // An empty cell gets no tick box, so a blank can never be taken over the book's own
            // value.
            if (text.isEmpty()) {
                item->setFlags(Qt::ItemIsEnabled);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            m_table->setItem(row, column, item);
        }
        // Asked for after the column has its cells, since the picture's handler sets an icon on
        // the Cover cell.
        if (book.cover.isValid())
            m_lookup.fetchPicture(book.cover);
    }
    tickFirstForEmptyRows();
    m_take->setEnabled(true);
}

// Ticks the first answer for rows where the book has no value and nothing is ticked yet. If the
// publisher is blank and only the second answer has one, column 2 is ticked when it arrives. Rows
// with a value wait for the user.
void dlgLookUpBook::tickFirstForEmptyRows()
{
    QScopedValueRollback<bool> ticking(m_ticking, true);
    for (int row = 0; row < RowCount; ++row) {
        if (!textOf(m_own, Row(row)).isEmpty() || tickedColumn(Row(row)) > 0)
            continue;
        for (int column = 1; column < m_table->columnCount(); ++column) {
            QTableWidgetItem* item = m_table->item(row, column);
            if (item->flags() & Qt::ItemIsUserCheckable) {
                item->setCheckState(Qt::Checked);
                break;
            }
        }
    }
}

// Ticking one answer unticks the others in its row; unticking does nothing more, so a row may end
// with none. m_ticking is set because each change made here sends itemChanged again.
void dlgLookUpBook::keepOneTickPerRow(QTableWidgetItem* changed)
{
    if (m_ticking || changed->column() == 0 || changed->checkState() != Qt::Checked)
        return;
    QScopedValueRollback<bool> ticking(m_ticking, true);
    for (int column = 1; column < m_table->columnCount(); ++column) {
        if (column != changed->column())
            m_table->item(changed->row(), column)->setCheckState(Qt::Unchecked);
    }
}

void dlgLookUpBook::showSourceLine(int index, const QString& text)
{
    m_sourceLines[index] = text;
    m_status->setText(m_sourceLines.join(u'\n'));
}

// Returns 0 for no tick, which cannot be mistaken for an answer since column 0 is the book's own.
int dlgLookUpBook::tickedColumn(Row row) const
{
    for (int column = 1; column < m_table->columnCount(); ++column) {
        const QTableWidgetItem* item = m_table->item(row, column);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
            return column;
    }
    return 0;
}

// Lets the caller tell a value taken from the book's own, which taken() returns mixed together.
bool dlgLookUpBook::takes(Row row) const
{
    return tickedColumn(row) > 0;
}

// Starts from the book's own facts and replaces only the ticked rows. A tick in column 2 of the
// Title row takes the title from m_answers.at(1). The values are the source's own, not the matched
// text shown in the cells.
BookFacts dlgLookUpBook::taken() const
{
    BookFacts facts = m_own;
    const auto from = [this](Row row) -> const BookFacts* {
        const int column = tickedColumn(row);
        return column > 0 ? &m_answers.at(column - 1) : nullptr;
    };
    if (const BookFacts* a = from(Title))
        facts.title = a->title;
    if (const BookFacts* a = from(Authors))
        facts.authors = a->authors;
    if (const BookFacts* a = from(Publisher))
        facts.publisher = a->publisher;
    if (const BookFacts* a = from(Place))
        facts.place = a->place;
    if (const BookFacts* a = from(Year))
        facts.year = a->year;
    if (const BookFacts* a = from(Pages))
        facts.pages = a->pages;
    if (const BookFacts* a = from(Subjects))
        facts.subjects = a->subjects;
    if (const BookFacts* a = from(Edition))
        facts.edition = a->edition;
    if (const BookFacts* a = from(Series))
        facts.series = a->series;
    if (const BookFacts* a = from(Isbn))
        facts.isbn = a->isbn;
    if (const BookFacts* a = from(Cover))
        facts.cover = a->cover;
    return facts;
}

// The catalogue matches for the ticked rows; a part without a tick stays empty. Authors may come
// from one answer and topics from another.
LookupMatch::Proposal dlgLookUpBook::proposal() const
{
    LookupMatch::Proposal proposal;
    if (const int column = tickedColumn(Authors); column > 0)
        proposal.authors = m_proposals.at(column - 1).authors;
    if (const int column = tickedColumn(Publisher); column > 0) {
        proposal.publisher = m_proposals.at(column - 1).publisher;
        // The place taken may come from another answer, or be the book's own.
        proposal.publisher.place = taken().place;
    }
    if (const int column = tickedColumn(Subjects); column > 0)
        proposal.topics = m_proposals.at(column - 1).topics;
    return proposal;
}

// Empty when no cover is ticked, and also when the ticked one's picture has not arrived.
QByteArray dlgLookUpBook::cover() const
{
    const int column = tickedColumn(Cover);
    return column > 0 ? m_covers.value(m_answers.at(column - 1).cover) : QByteArray();
}
