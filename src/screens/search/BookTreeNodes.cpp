#include "BookTreeNodes.h"

#include <QPixmap>
#include <QPixmapCache>

#include <array>
#include <charconv>

namespace BookTree {

QIcon treeImage(const QString& key)
{
    // Every tree window shows the same few images: read from their files once and kept in
    // Qt's pixmap cache, not decoded again for each window.
    const QString file = QStringLiteral(":/icons/%1.png").arg(key);
    QPixmap image;
    if (!QPixmapCache::find(file, &image)) {
        image = QPixmap(file);
        QPixmapCache::insert(file, image);
    }
    return QIcon(image);
}

QIcon bookImage()
{
    QIcon icon = treeImage(QStringLiteral("Book"));
    const QIcon open = treeImage(QStringLiteral("OpenBook"));
    for (const QSize size : {QSize(16, 16), QSize(32, 32)})
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

// Written in one piece: a tree makes thousands of keys.
QString groupKey(qint64 group)
{
    std::array<char, 24> text{'T'};
    const char* end = std::to_chars(text.data() + 1, text.data() + text.size(), group).ptr;
    return QString::fromLatin1(text.data(), end - text.data());
}

QString bookKey(qint64 group, qint64 book)
{
    std::array<char, 48> text{'T'};
    char* end = std::to_chars(text.data() + 1, text.data() + text.size() / 2, group).ptr;
    *end = 'B';
    end = std::to_chars(end + 1, text.data() + text.size(), book).ptr;
    return QString::fromLatin1(text.data(), end - text.data());
}

bool isText(int role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole;
}

} // namespace BookTree
