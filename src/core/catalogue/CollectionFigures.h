#pragma once

#include <QString>

#include <optional>

class Connection;

// The figures of the statistics and revaluation windows, read and changed on one catalogue
// connection (the shared one while a catalogue is open).
namespace CollectionFigures {

struct Statistics
{
    qint64 books = 0;
    // An empty catalogue has no sum, average or extremes: they read as 0.
    double totalValue = 0;
    double averageCost = 0;
    double expensive = 0;
    double cheapest = 0;
    // The smallest recorded year (books without a year, 0, are left out); none when no book has one.
    std::optional<qint64> oldest;
};

// Reads the six figures. Throws DbError.
Statistics readStatistics(Connection& connection);

// The sum of every book's purchase price, 0 for an empty catalogue. Throws DbError.
double totalValue(Connection& connection);

// The widest change Apply accepts, either way.
inline constexpr double maxPercentage = 15.0;

// A percentage as typed: an optional sign, digits with at most one decimal point, at least one
// digit ("5", "-2.5", "+.5", "15."); anything else ("-", ".", "1.2.3", "5-") has no value.
std::optional<double> parsePercentage(const QString& text);

// The percentage when the text is one and lies within -15 .. +15 (both included).
std::optional<double> acceptedPercentage(const QString& text);

// (p + 100) / 100: the factor every price is multiplied by.
double factorFor(double percentage);

// Multiplies every book's price by the percentage's factor, in one statement; the store keeps
// four decimals of each product. Returns the number of books changed. Throws DbError.
int applyIncrease(Connection& connection, double percentage);

} // namespace CollectionFigures
