#pragma once

class MDIForm1;
class QWidget;

// The File menu's CSV and backup commands: Import > Books from CSV, Export > Books as CSV and
// Whole Catalogue as CSV Files, Back Up Now and Restore From Backup. Each runs on the open
// catalogue (the command table checks that one is open first).
namespace ExchangeCommands {

void importBooks(MDIForm1& main);
void exportBooks(MDIForm1& main);
void exportCatalogue(MDIForm1& main);
// Export > Loans as CSV, Wish List as CSV.
void exportLoans(MDIForm1& main);
void exportWishList(MDIForm1& main);
// Export > Books for Goodreads or LibraryThing (GoodreadsCsv).
void exportForGoodreads(MDIForm1& main);
// Export > Books as Tellico File (TellicoFile).
void exportForTellico(MDIForm1& main);
void backUpNow(MDIForm1& main);
void restoreBackup(MDIForm1& main);

// The first open of the day copies the catalogue just opened; a copy that cannot be made is a
// warning, and the catalogue stays open. `copyDue`: Backups::dailyCopyDue of its file, looked
// up during the open.
void backUpOnFirstOpenOfDay(QWidget* parent, bool copyDue);

} // namespace ExchangeCommands
