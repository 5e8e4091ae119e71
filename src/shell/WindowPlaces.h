#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <optional>

// Where the user left the main window, and each screen of each catalogue, kept in the settings
// store between starts.
namespace WindowPlaces {

// QWidget::saveGeometry() of the main window; empty before it was first kept.
QByteArray frameGeometry();
void saveFrameGeometry(const QByteArray& geometry);

// A screen's place in the document area when it was last closed on `catalogue`.
std::optional<QRect> screenPlace(const QString& catalogue, const QString& windowName);
void saveScreenPlace(const QString& catalogue, const QString& windowName, const QRect& place);

} // namespace WindowPlaces
