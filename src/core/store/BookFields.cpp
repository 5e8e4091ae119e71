/*
 * Describes the columns of tblBook in one table and derives the SQL declarations, column lists and
 * name stems from it. ofCatalogue starts from a copy of builtIn and appends the catalogue's own
 * fields; the other functions take whichever of the two tables the caller passes. A field's
 * `since` decides whether original or added returns it and whether createTable includes it for a
 * given version, while its kind decides how definition declares it. Row order is kept throughout,
 * so it becomes the column order of a created table.
 */
#include "BookFields.h"

#include "OwnFields.h"
#include "Schema.h"

namespace BookFields {

// Built on the first call and shared from then on, so the reference stays good for the rest of the
// program. The rows fill Field by position: a member put in the middle of Field needs a value at
// the same place in every row here. Members left off the end keep their defaults, which is why few
// rows name offersKnownValues or thenBy.
const Table& builtIn()
{
    using K = Kind;
    using S = Search;
    // The collectors' rows share this as their `since`, and it must stay above 1 or isAdded would
    // count them among the first catalogue's columns. Those rows also set olderFilesMayLack.
    const int added = Schema::collectorFieldsVersion;
    // clang-format off
    static const Table table{
        // column, kind, limit, since, CSV header, import's other names (English, then German,
        // French, Spanish, Italian and Dutch), caption, listed, search, older files may lack it,
        // choices, not null
        {"BookID", K::Key, 0, 1, "BookID", {}, "Book ID", false, S::None, false, {}, false},
        {"BookDescription", K::Text, 250, 1, "Title",
         {"booktitle", "bookdescription", "description", "name",
          "titel", "buchtitel", "titre", "título", "titulo", "titolo"},
         "Title", true, S::None, false, {}, true},
        {"BookPublisherId", K::Publisher, 0, 1, {}, {}, "Publisher", true, S::None, false, {}, true},
        {"BookCover", K::Choice, 0, 1, "Cover", {"bookcover", "binding", "format",
          "einband", "bindung", "reliure", "encuadernación", "encuadernacion", "rilegatura", "legatura",
          "band", "bindwijze"},
         "Cover", false,
         S::None, false, {}, false},
        {"BookCondition", K::Choice, 0, 1, "Condition", {"bookcondition", "state",
          "zustand", "état", "etat", "estado", "stato", "conservazione", "conditie", "staat"},
         "Condition", true,
         S::None, false, {}, false},
        {"BookPrice", K::Money, 0, 1, "Price",
         {"purchaseprice", "bookprice", "cost", "paid", "pricepaid", "boughtfor",
          "preis", "kaufpreis", "einkaufspreis", "prix", "prixdachat", "precio", "preciodecompra", "prezzo",
          "prezzodiacquisto", "prijs", "aankoopprijs"},
         "Price", true,
         S::None, false, {}, false},
        {"BookSellPrice", K::Money, 0, 1, "Sell Price",
         {"sellingprice", "saleprice", "booksellprice", "soldfor",
          "verkaufspreis", "prixdevente", "preciodeventa", "prezzodivendita", "verkoopprijs"},
         "Sell Price", false, S::None, false, {}, false},
        {"BookWhenPublished", K::Year, 0, 1, "Published",
         {"year", "yearpublished", "publicationyear", "publishedyear", "bookwhenpublished", "yearofpublication",
          "jahr", "erscheinungsjahr", "année", "annee", "annéedepublication", "año", "ano",
          "añodepublicación", "anno", "annodipubblicazione", "jaar", "jaarvanuitgave"},
         "Published", true, S::None, false, {}, false},
        {"BookWhenPurchased", K::Year, 0, 1, "Purchased",
         {"yearpurchased", "purchaseyear", "bought", "yearbought", "bookwhenpurchased",
          "kaufjahr", "gekauft", "annéedachat", "añodecompra", "annodiacquisto", "aankoopjaar"},
         "Purchased", false,
         S::None, false, {}, false},
        {"BookWhenSold", K::Year, 0, 1, "Sold", {"yearsold", "saleyear", "bookwhensold",
          "verkauft", "verkaufsjahr", "vendu", "vendido", "venduto", "verkocht"}, "Sold", false,
         S::None, false, {}, false},
        {"BookPagesText", K::WholeNumber, 0, 1, "Pages",
         {"pagestext", "bookpagestext", "numberofpages", "pagecount", "textpages",
          "seiten", "seitenzahl", "seitenanzahl", "nombredepages", "páginas", "paginas", "pagine",
          "numerodipagine", "bladzijden", "aantalpaginas"},
         "Pages", false,
         S::None, false, {}, false},
        {"BookPagesInto", K::Text, 0, 1, "Introduction Pages",
         {"intropages", "introduction", "bookpagesinto", "prelims", "preliminarypages"}, "Introduction Pages",
         false, S::None, false, {}, false},
        {"BookIllustrations", K::WholeNumber, 0, 1, "Illustrations", {"bookillustrations", "numberofillustrations"},
         "Illustrations", false, S::None, false, {}, false},
        {"BookPlans", K::WholeNumber, 0, 1, "Plans", {"bookplans"}, "Plans", false, S::None, false, {}, false},
        {"BookMaps", K::WholeNumber, 0, 1, "Maps", {"bookmaps"}, "Maps", false, S::None, false, {}, false},
        {"BookIllustrated", K::Flag, 0, 1, "Illustrated", {"bookillustrated",
          "illustriert", "illustré", "ilustrado", "illustrato", "geïllustreerd"},
         "Illustrated", false, S::None,
         false, {}, true},
        {"Book1stEd", K::Flag, 0, 1, "First Edition", {"1stedition", "1sted", "firsted", "book1sted",
          "erstausgabe", "éditionoriginale", "editionoriginale", "primeraedición", "primaedizione",
          "eerstedruk"},
         "First Edition", false, S::None, false, {}, true},
        {"BookBibliography", K::Flag, 0, 1, "Bibliography", {"bookbibliography"}, "Bibliography", false,
         S::None, false, {}, true},
        {"BookNotes", K::Notes, 255, 1, "Notes", {"note", "comments", "comment", "booknotes", "remarks",
          "notizen", "bemerkungen", "anmerkungen", "bemerkung", "kommentar", "remarques", "remarque",
          "commentaire", "notas", "nota", "comentario", "osservazioni", "commento", "opmerkingen",
          "opmerking", "notities"},
         "Notes", false, S::None, false, {}, false},

        // The fields collectors catalogue by.
        {"BookISBN", K::Isbn, 17, added, "ISBN", {"isbn13", "isbn10", "ean", "ean13", "barcode", "isbns"},
         "ISBN", false, S::Isbn, true, {}, false},
        {"BookSeries", K::Text, 120, added, "Series", {"seriesname", "seriestitle",
          "reihe", "série", "colección", "coleccion", "collana", "reeks"}, "Series", false,
         S::Contains, true, {}, false, true, "BookSeriesNumber"},
        {"BookSeriesNumber", K::WholeNumber, 0, added, "Number in Series",
         {"seriesnumber", "seriesindex", "volume", "volumenumber", "numberinseries"}, "Number in Series", false,
         S::None, true, {}, false},
        {"BookEdition", K::Text, 120, added, "Edition",
         {"editionandprinting", "printing", "bookedition", "impression",
          "auflage", "ausgabe", "edición", "edicion", "edizione", "editie", "druk"},
         "Edition", false, S::None, true, {}, false},
        {"BookLocation", K::Text, 120, added, "Location",
         {"shelf", "shelfmark", "room", "box", "whereshelved", "booklocation",
          "standort", "regal", "emplacement", "ubicación", "ubicacion", "ubicazione", "scaffale", "locatie",
          "plank"},
         "Location", false, S::Contains,
         true, {}, false, true},
        {"BookSigned", K::Flag, 0, added, "Signed",
         {"signedorinscribed", "inscribed", "autographed", "booksigned",
          "signiert", "signé", "signe", "firmado", "firmato", "gesigneerd"},
         "Signed", false, S::None, true, {},
         true},
        {"BookAcquiredFrom", K::Text, 120, added, "Acquired From",
         {"source", "dealer", "boughtfrom", "purchasedfrom", "vendor", "seller", "bookacquiredfrom",
          "bezugsquelle", "gekauftbei", "provenance", "procedencia", "provenienza", "herkomst", "gekochtbij"},
         "Acquired From", false, S::None, true, {}, false, true},
    };
    // clang-format on
    return table;
}

Table ofCatalogue(const Connection& catalogue)
{
    // A copy: QList detaches on the first append, so the shared built-in table stays as it is.
    Table table = builtIn();
    for (const OwnFields::Definition& own : OwnFields::read(catalogue))
        table << OwnFields::describe(own);
    return table;
}

// Goes through the table from the front and returns the first match, so "bookisbn" finds BookISBN.
// The pointer leads into `table` itself: it is good while that table lives unchanged, so don't
// pass a temporary such as the result of ofCatalogue and keep the pointer.
const Field* find(const Table& table, QStringView column)
{
    for (const Field& field : table) {
        if (field.column.compare(column, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// The test here is the exact opposite of isAdded, so each field of a table lands in either
// original or added, never both. Change the two together.
Table original(const Table& table)
{
    Table fields;
    for (const Field& field : table) {
        if (field.since <= 1)
            fields << field;
    }
    return fields;
}

Table added(const Table& table)
{
    Table fields;
    for (const Field& field : table) {
        if (isAdded(field))
            fields << field;
    }
    return fields;
}

bool isAdded(const Field& field)
{
    return field.since > 1;
}

// The name at an index belongs to the field at the same index of `table`, so the two lists can be
// walked side by side.
QStringList columns(const Table& table)
{
    QStringList names;
    for (const Field& field : table)
        names << field.column;
    return names;
}

// Turns the kind into a type, a default and constraints: BookPrice gives "BookPrice REAL DEFAULT
// 0", BookDescription gives "BookDescription TEXT NOT NULL COLLATE NOCASE". The field's limit is
// not part of the declaration, so the database does not enforce it.
QString definition(const Field& field)
{
    // Used by the text kinds alone; the other kinds spell out their own null rule, whatever
    // notNull says.
    const QString nullRule = field.notNull ? QStringLiteral(" NOT NULL") : QString();
    // There is no default case, so a compiler that warns of unhandled enumerators points out a new
    // Kind. Without a case of its own it would be declared as TEXT.
    switch (field.kind) {
    case Kind::Key:
        // AUTOINCREMENT keeps SQLite from giving a deleted book's number to a later book.
        return field.column + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case Kind::Publisher:
        return field.column + QStringLiteral(" INTEGER NOT NULL REFERENCES tblPublisher (PublisherID)");
    case Kind::WholeNumber:
    case Kind::Year:
        // A row inserted without the column gets 0, which stands for not recorded; an explicit
        // null is still accepted.
        return field.column + QStringLiteral(" INTEGER DEFAULT 0");
    case Kind::Money:
        return field.column + QStringLiteral(" REAL DEFAULT 0");
    case Kind::Flag:
        // One arg call fills both places of %1. The default matters when the column is added to an
        // existing table: SQLite refuses to add a NOT NULL column without a non-null default.
        return QStringLiteral("%1 INTEGER NOT NULL DEFAULT 0 CHECK (%1 IN (0, 1))").arg(field.column);
    case Kind::Text:
    case Kind::Notes:
    case Kind::Choice:
    case Kind::Isbn:
    case Kind::Date:
        break;
    }
    // NOCASE makes comparisons and sorting ignore case for the ASCII letters alone, so "É" and "é"
    // still differ. Dates kept as yyyy-MM-dd sort by day even as text.
    return field.column + QStringLiteral(" TEXT") + nullRule + QStringLiteral(" COLLATE NOCASE");
}

// Column names go into the statement unquoted, so they must be plain SQL identifiers. A table with
// no field as old as `version` would give empty brackets, which SQLite rejects.
QString createTable(const Table& table, int version)
{
    QStringList parts;
    for (const Field& field : table) {
        if (field.since <= version)
            parts << QStringLiteral(" ") + definition(field);
    }
    // STRICT makes SQLite refuse a value that cannot be converted to the column's type, and it
    // limits definition to the few type names such tables allow, INTEGER, REAL and TEXT among
    // them.
    return QStringLiteral("CREATE TABLE tblBook (%1) STRICT").arg(parts.join(u','));
}

QString stemOf(const Field& field)
{
    // The match is case-sensitive and drops four characters: Book1stEd becomes "1stEd", while a
    // column without the prefix comes back whole.
    return field.column.startsWith(QLatin1String("Book")) ? field.column.mid(4) : field.column;
}

} // namespace BookFields
