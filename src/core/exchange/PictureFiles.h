#pragma once

#include <QString>

#include <optional>

class Connection;

// The books' pictures in a whole-catalogue export: each original as a file of its own in the
// folder's "Pictures" folder, named by book and order ("Book42-1.jpg"), and a table
// "tblBookPicture.csv" of their numbers, books, order, kind and caption with the file each is
// in. A folder without that table (an export made before pictures were kept) imports without
// pictures.
namespace PictureFiles {

inline constexpr const char* table = "tblBookPicture";
inline constexpr const char* folderName = "Pictures";

// Writes the picture files into `folder`'s Pictures folder (removing those a former export
// left there that this one does not write) and gives the text of tblBookPicture.csv; nothing,
// with the reason, when a file cannot be written. Throws DbError.
std::optional<QString> exportTo(const Connection& catalogue, const QString& folder, QString* error);

// Reads the pictures of `folder` back into `catalogue`, whose books are in already, each
// with its number; the thumbnails are made again. A picture file that is missing or is not a
// picture fails the import with the file and line of its row (ImportRefused). Call inside the
// import's transaction. Throws DbError.
struct ImportRefused
{
    QString reason;
};
void importFrom(Connection& catalogue, const QString& folder);

} // namespace PictureFiles
