#pragma once

// The help context numbers: the topic each screen's Help button and F1 open. A new topic gets
// a number here, its page under resources/help/ and its line in Help.cpp's topic table.
namespace HelpContext {

inline constexpr int mainWindow = 1;
inline constexpr int bookListing = 2;
inline constexpr int about = 3;
inline constexpr int authorTree = 4;
inline constexpr int authors = 5;
inline constexpr int books = 6;
inline constexpr int statistics = 7;
inline constexpr int contents = 8;
inline constexpr int openCatalogue = 11;
inline constexpr int prices = 14;
inline constexpr int publishers = 15;
inline constexpr int search = 16;
inline constexpr int topicTree = 18;
inline constexpr int topics = 19;
inline constexpr int catalogueControl = 22;
// File > Import, Export, Back Up Now and Restore From Backup (the menu entries and their dialogs).
inline constexpr int importBooks = 40;
inline constexpr int exportCsv = 41;
inline constexpr int backups = 42;
// The book listing window as a whole (its Help button has bookListing).
inline constexpr int bookListingWindow = 35;
// View > Collection Charts.
inline constexpr int collectionCharts = 50;
// The books' pictures: the picture window (and the book screen's pictures), View > Cover Wall,
// Reports > Insurance Inventory.
inline constexpr int bookPictures = 70;
inline constexpr int coverWall = 71;
inline constexpr int insuranceInventory = 72;
// Converting a catalogue kept as a Jet file (the question, the summary).
inline constexpr int jetConversion = 45;
// The start page of the empty frame, File > New Catalogue… and Open Recent.
inline constexpr int startPage = 60;
// Edit > Loans (and Lend… and Return on the book screen), Edit > Wish List.
inline constexpr int loans = 310;
inline constexpr int wishList = 311;
// The toolbar's quick filter, its list window, and the listing's filter box.
inline constexpr int quickFilter = 61;

// Looking a book up by its ISBN (the book screen's Look Up…, the barcode scanner) and Edit >
// Look Up Missing Details….
inline constexpr int lookUp = 320;
inline constexpr int lookUpMissing = 321;
// File > Export > Books as Tellico File….
inline constexpr int exportTellico = 350;
// Edit > Book Fields…: the book fields of the collector's own.
inline constexpr int bookFields = 80;
// Edit > Find Duplicates…: the catalogue's pairs of books that may be one book.
inline constexpr int findDuplicates = 340;
// Edit > Undo and Redo, Edit > History and the book screen's History of This Book.
inline constexpr int history = 330;

} // namespace HelpContext
