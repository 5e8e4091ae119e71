#pragma once

#include <QString>

class QWidget;

// File > New Catalogue…: an empty catalogue in a folder of the user's choosing. A catalogue
// file is always named Tomekeep2000.mdb, so each folder holds at most one.
namespace NewCatalogue {

// Asks for a folder that can be written and holds no catalogue yet, saying why a folder will
// not do and asking again; the catalogue file to make there, or empty when the user gives up.
// `title` heads the messages, `dialogName` is the folder dialog's objectName.
QString askForTarget(QWidget* parent, const QString& caption, const QString& title,
                     const QString& dialogName);

// Asks for the folder and makes an empty catalogue there, named after the folder. Returns the
// new catalogue's path, or empty when the user gave up or it could not be made (told).
QString create(QWidget* parent);

} // namespace NewCatalogue
