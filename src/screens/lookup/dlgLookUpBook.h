#pragma once

#include "lookup/BookFacts.h"
#include "lookup/BookLookup.h"
#include "lookup/LookupMatch.h"

#include <QDialog>
#include <QHash>
#include <QList>

class Connection;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// Asks the chosen library catalogues about one book and shows their answers side by side with
// the book's own fields, one row a field: the user ticks, in each row, the answer to take, or
// none to keep the book's own. Authors, the publisher and subjects show whether the catalogue
// knows them already or would have them as new. Nothing is written here.
class dlgLookUpBook final : public QDialog
{
    Q_OBJECT
public:
    enum Row
    {
        Title,
        Authors,
        Publisher,
        Place,
        Year,
        Pages,
        Subjects,
        Edition,
        Series,
        Isbn,
        Cover,
        RowCount
    };
    struct Question
    {
        QString isbn; // a valid ISBN, or empty to ask by title and author
        QString title;
        QString author;
    };

    dlgLookUpBook(const BookFacts& own, const Question& question, BookLookup& lookup,
                  const Connection& catalogue, QWidget* parent = nullptr);
    // Questions not yet answered are abandoned, so that their answers never reach another dialog.
    ~dlgLookUpBook() override;

    // After the dialog was accepted: the rows a value was taken for, and that value.
    bool takes(Row row) const;
    BookFacts taken() const;
    // The taken authors, publisher and subjects, matched to the catalogue.
    LookupMatch::Proposal proposal() const;
    // The taken cover's picture as fetched; empty when none was taken or it could not be had.
    QByteArray cover() const;

    // The texts the table shows for a row of facts (for tests and the table alike).
    static QString textOf(const BookFacts& facts, Row row);

private:
    void addAnswer(const LookupAnswer& answer);
    void showSourceLine(int index, const QString& text);
    void tickFirstForEmptyRows();
    void keepOneTickPerRow(QTableWidgetItem* changed);
    int tickedColumn(Row row) const;
    QString matchedText(const BookFacts& facts, Row row) const;

    BookFacts m_own;
    const Connection& m_catalogue;
    BookLookup& m_lookup;
    QList<BookFacts> m_answers; // one a column after the book's own
    QList<LookupMatch::Proposal> m_proposals;
    QHash<QUrl, QByteArray> m_covers;
    QStringList m_sourceLines;
    QLabel* m_status = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_take = nullptr;
    bool m_ticking = false;
};
