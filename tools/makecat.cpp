#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tomekeep-makecat empty|demo PATH\n");
        return 2;
    }
    const QString path = args[2];
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    try {
        Schema::createCatalogue(path, QStringLiteral("My Book Collection"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tomekeep-makecat: %s\n", e.what());
        return 1;
    }
    return 0;
}
