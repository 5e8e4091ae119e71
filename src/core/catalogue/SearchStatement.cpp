/*
 * Puts together the text of a book search and filters what may be typed into it. build goes
 * through the ticked criteria twice, first for the tables and their joins, then for the values
 * compared, and leaves the further book fields to fieldCondition. A condition starts with " and ",
 * so pieces can be appended without knowing which comes first. comparison leaves % and _ as they
 * are, so its text has to have passed passesLettersFilter; fieldCondition escapes them itself.
 */
#include "SearchStatement.h"

#include "Isbn.h"
#include "store/SqlDialect.h"

namespace SearchStatement {
namespace {

// A criterion on one text column: the lookup list's exact value first, then the fragment.
void appendTextConditions(QString& condition, const TextCriterion& criterion, const QString& equalsLookup,
                          const QString& beforeFragment)
{
    // With both a chosen value and a fragment, a row has to meet both. With neither, nothing is
    // added here, but the join made by build stays, so a ticked author still leaves out books with
    // no linked author.
    if (!criterion.lookupText.isEmpty())
        condition += equalsLookup + SqlDialect::quoted(criterion.lookupText);
    if (!criterion.fragment.isEmpty())
        condition += beforeFragment + comparison(criterion.fragment);
}

// A bound as the statement holds it: a number as the program writes it, a day as quoted text.
QString literal(const QVariant& bound)
{
    switch (bound.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(bound.toLongLong());
    // Fixed notation keeps an exponent out of the statement: 12.5 becomes 12.5000.
    case QMetaType::Double:
        return QString::number(bound.toDouble(), 'f', 4);
    default:
        return SqlDialect::quoted(bound.toString());
    }
}

} // namespace

QString comparison(const QString& fragment)
{
    QString pattern = fragment;
    pattern.replace(u'*', u'%');
    // Asked of the fragment, since the pattern has lost its stars: pen* gives like 'pen%', pen
    // gives = 'pen'.
    const bool wildcard = fragment.contains(u'*');
    return (wildcard ? QStringLiteral("like ") : QStringLiteral("= ")) + SqlDialect::quoted(pattern);
}

QString build(const Criteria& criteria)
{
    // A book with two matching authors makes two joined rows; distinct brings its number back
    // once.
    QString statement = QStringLiteral("Select distinct tblBook.BookID from tblBook ");
    QString condition;

    if (criteria.author.ticked) {
        statement += QStringLiteral(",tblBookAuthor,tblauthor");
        condition += QStringLiteral(" and tblBook.BookID = tblBookAuthor.BookID and tblBookAuthor.AuthorID = "
                                    "tblAuthor.AuthorID");
    }
    if (criteria.topic.ticked) {
        statement += QStringLiteral(",tblBookTopic ,tblTopic");
        condition += QStringLiteral(" and tblBook.BookID = tblBookTopic.BookID and tblBookTopic.TopicID = "
                                    "tblTopic.TopicID");
    }
    if (criteria.publisher.ticked) {
        statement += QStringLiteral(" ,tblPublisher ");
        condition += QStringLiteral(" and tblBook.BookPublisherID = tblPublisher.PublisherID");
    }

    // The title compares even an empty box: ticked with nothing typed finds no title.
    if (criteria.title.ticked)
        condition += QStringLiteral(" and tblBook.BookDescription  ") + comparison(criteria.title.fragment);
    if (criteria.author.ticked)
        appendTextConditions(condition, criteria.author, QStringLiteral(" and tblAuthor.AuthorSurname = "),
                             QStringLiteral(" and tblAuthor.AuthorSurname "));
    if (criteria.topic.ticked)
        appendTextConditions(condition, criteria.topic, QStringLiteral(" and tblTopic.TopicDescription = "),
                             QStringLiteral(" and tblTopic.TopicDescription  "));
    if (criteria.publisher.ticked)
        appendTextConditions(condition, criteria.publisher,
                             QStringLiteral(" and tblPublisher.PublisherName = "),
                             QStringLiteral(" and tblPublisher.PublisherName  "));
    if (criteria.price.ticked)
        condition += QStringLiteral(" and tblBook.BookPrice between %1 and %2")
                         .arg(criteria.price.from)
                         .arg(criteria.price.to);
    if (criteria.date.ticked)
        condition += QStringLiteral(" and tblBook.BookWhenPublished between %1 and %2")
                         .arg(criteria.date.from)
                         .arg(criteria.date.to);

    for (const FieldCriterion& field : criteria.fields)
        condition += fieldCondition(field);

    // Only the leading " and " turns into " where ", so the one inside "between 5 and 10" stays.
    // An empty condition is left alone.
    const QString firstAnd = QStringLiteral(" and ");
    if (condition.startsWith(firstAnd))
        condition.replace(0, firstAnd.size(), QStringLiteral(" where "));
    return statement + condition;
}

QString fieldCondition(const FieldCriterion& criterion)
{
    const QString column = QStringLiteral(" and tblBook.") + criterion.column;
    if (criterion.compare == BookFields::Search::Isbn) {
        QStringList forms;
        for (const QString& form : Isbn::storedForms(criterion.typed))
            forms << SqlDialect::quoted(form);
        return column + QStringLiteral(" in (%1)").arg(forms.join(QStringLiteral(", ")));
    }
    if (criterion.compare == BookFields::Search::YesNo)
        return column + (criterion.yes ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
    if (criterion.compare == BookFields::Search::Range) {
        QString condition;
        // Each bound stands alone and is included: from 10 with no upper bound gives just >= 10,
        // and two null bounds give an empty condition, which limits nothing.
        if (!criterion.from.isNull())
            condition += column + QStringLiteral(" >= ") + literal(criterion.from);
        if (!criterion.to.isNull())
            condition += column + QStringLiteral(" <= ") + literal(criterion.to);
        return condition;
    }
    // One pass over the typed text, so the backslashes added here are not escaped again: 50%*
    // becomes 50\%%, where only the last % is a wildcard. Nothing typed gives '%%', which matches
    // any value but null.
    QString pattern;
    for (const QChar c : criterion.typed) {
        if (c == u'\\' || c == u'%' || c == u'_')
            pattern += u'\\';
        pattern += c == u'*' ? QChar(u'%') : c;
    }
    return column + QStringLiteral(" like ") + SqlDialect::quoted(u'%' + pattern + u'%') +
           QStringLiteral(" escape '\\'");
}

int lettersKeyFilter(int keyAscii)
{
    if ((keyAscii >= 'A' && keyAscii <= 'Z') || (keyAscii >= 'a' && keyAscii <= 'z'))
        return keyAscii;
    if (keyAscii == '*' || keyAscii == 8)
        return keyAscii;
    return 0;
}

bool passesLettersFilter(const QString& text)
{
    for (const QChar character : text) {
        // Backspace passes as a keystroke but is refused as a character of a text. Spaces, digits
        // and accented letters fail too; an empty text passes.
        if (lettersKeyFilter(character.unicode()) == 0 || character == u'\b')
            return false;
    }
    return true;
}

std::optional<qint64> wholeNumber(const QString& text)
{
    // The largest number of fifteen digits fits a qint64, so the conversion below cannot overflow.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    for (const QChar character : text) {
        if (character < u'0' || character > u'9')
            return std::nullopt;
    }
    return text.toLongLong();
}

} // namespace SearchStatement
