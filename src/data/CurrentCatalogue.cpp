/*
 * Holds the program's one current catalogue and its shared connection, and builds the connection
 * string and report money format that go with them.
 */
#include "CurrentCatalogue.h"

#include <QCoreApplication>

CurrentCatalogue& CurrentCatalogue::instance()
{
    static CurrentCatalogue current;
    return current;
}

QString CurrentCatalogue::connectionStringFor(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
           QStringLiteral(";Persist Security Info=False");
}

void CurrentCatalogue::openSharedConnection()
{
    // Stored only once it is open: if open() throws, the former shared connection stays in place.
    auto connection = std::make_unique<Connection>(connectionString());
    connection->open();
    m_shared = std::move(connection);
}

void CurrentCatalogue::closeSharedConnection()
{
    m_shared.reset();
}

QString CurrentCatalogue::reportMoneyFormatFor(const QLocale& locale)
{
    // The first character is taken as the currency sign: £1.00 gives £###,##0.00.
    const QString one = locale.toCurrencyString(1.0);
    return one.left(1) + QStringLiteral("###,##0.00");
}

QString CurrentCatalogue::programFolder()
{
    return QCoreApplication::applicationDirPath();
}
