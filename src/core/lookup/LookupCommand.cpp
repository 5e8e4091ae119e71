#include "LookupCommand.h"

#include "catalogue/Isbn.h"
#include "lookup/Barcode.h"
#include "lookup/BookLookup.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace LookupCommand {
namespace {

// The ISBN the argument stands for: typed, or read from the barcode in a picture. Sets
// `problem` when there is none.
QString isbnOf(const QString& argument, QString& problem)
{
    const QFileInfo file(argument);
    if (file.isFile())
        return Barcode::isbnInFile(argument, &problem);
    if (file.isDir()) {
        problem = QStringLiteral("%1 is a folder, not a picture of a barcode.").arg(argument);
        return {};
    }
    // No ISBN holds a slash or a dot: the argument names a picture that is not there.
    if (argument.contains(u'/') || argument.contains(u'.')) {
        problem = QStringLiteral("%1 does not exist.").arg(argument);
        return {};
    }
    problem = Isbn::problem(argument);
    if (problem.isEmpty() && Isbn::compact(argument).isEmpty())
        problem = QStringLiteral("No ISBN was given.");
    return problem.isEmpty() ? Isbn::compact(argument) : QString();
}

} // namespace

int lookUp(const QStringList& arguments, QTextStream& errors)
{
    if (arguments.size() != 1) {
        errors << "tomekeep: --look-up takes one ISBN or one picture of a barcode\n";
        return 2;
    }
    QString problem;
    const QString isbn = isbnOf(arguments.first(), problem);
    if (isbn.isEmpty()) {
        errors << "tomekeep: " << problem << '\n';
        return 2;
    }
    const std::unique_ptr<BookLookup> asker = BookLookup::asSettingsSay();
    BookLookup& lookup = *asker;
    if (lookup.sources().empty()) {
        errors << "tomekeep: no lookup source is chosen in the settings' [Lookup] Sources\n";
        return 1;
    }
    // The first source in the chosen order that knows the book answers, even when a later one
    // answered sooner.
    std::vector<std::optional<LookupAnswer>> answers(lookup.sources().size());
    QEventLoop loop;
    std::optional<BookFacts> found;
    QObject::connect(&lookup, &BookLookup::answered, &loop, [&](int index, const LookupAnswer& answer) {
        answers[std::size_t(index)] = answer;
        for (const std::optional<LookupAnswer>& each : answers) {
            if (!each)
                return;
            if (each->outcome == LookupAnswer::Found) {
                found = each->books.first();
                break;
            }
        }
        loop.quit();
    });
    lookup.lookUpIsbn(isbn);
    loop.exec();
    lookup.cancel();
    if (found) {
        QTextStream out(stdout);
        out << BookFactsText::linesOf(*found);
        return 0;
    }
    for (const std::optional<LookupAnswer>& answer : answers)
        errors << "tomekeep: " << answer->sentence << '\n';
    return 1;
}

} // namespace LookupCommand
