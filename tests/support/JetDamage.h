#pragma once

#include <QList>
#include <QString>

// Damage of the kinds found in Jet files that crashed or fooled the reader, done to a Jet 4
// catalogue written by our own writer (JetCatalogueFixture) with a patch of a few bytes.
namespace JetDamage {

enum class Kind
{
    UsageMapRowMissing,   // tblBook's usage-map pointer names a row its page does not hold
    UsageMapElsewhere,    // the pointer names a place on its page that holds no usage map
    LastPageZeroed,       // the last page (the tables' usage maps) all zeros
    BookIdNullInEveryRow, // BookID null in every row of tblBook
    AuthorIdNullInEveryLink,
    TitleInCoverSlot,      // BookDescription's variable slot is BookCover's
    FirstNameBeyondSlots,  // AuthorFirstName's variable slot beyond the row's slots
    PriceNotFixed,         // BookPrice, a currency, not kept at a fixed place
    PriceOfFourBytes,      // BookPrice's size 4 where a currency takes 8
    PriceBeyondTheRow,     // BookPrice's fixed place past the end of every row
    TitleFixedOverKey,     // BookDescription flagged fixed, at BookID's place
    CoverOnTitleNullBit,   // BookCover's null-mask bit is BookDescription's
    PagesOfUnknownType,    // BookPagesText's type byte names no Jet type
    BookTableRenamed,      // tblBook's name in the list of tables changed
    BookPageLostUncounted, // a page of books overwritten, in a file that records no row count
    BookCounterChanged,    // the next counter value of tblBook changed (harmless)
};

// Damages the Jet 4 file at `path` in place. Throws std::runtime_error when the file does not
// have the shape our writer gives a catalogue.
void damage(const QString& path, Kind kind);

} // namespace JetDamage
