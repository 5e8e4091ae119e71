#include "CurrentCatalogue.h"

#include "Money.h"

#include <QCoreApplication>
#include <QFileInfo>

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

QString CurrentCatalogue::catalogueFileFor(const QString& argument)
{
    const QFileInfo info(argument);
    if (info.isDir())
        return QFileInfo(info.filePath() + u'/' + QLatin1String(catalogueFileName)).filePath();
    return info.filePath();
}

void CurrentCatalogue::openSharedConnection()
{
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
    // The symbol itself: the first character of a formatted amount is a digit wherever the
    // symbol follows the amount or there is none (the C locale), and would print as part of
    // every price.
    return Money::currencySymbol(locale) + QStringLiteral("###,##0.00");
}

QString CurrentCatalogue::programFolder()
{
    return QCoreApplication::applicationDirPath();
}
