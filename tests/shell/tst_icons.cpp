#include <QImage>
#include <QtTest>

// The toolbar's image list and the program icon: every picture is present at both sizes and
// is a real drawing, not an empty canvas.
class TestIcons final : public QObject
{
    Q_OBJECT

private slots:
    void pictureExistsAtBothSizes_data();
    void pictureExistsAtBothSizes();
};

void TestIcons::pictureExistsAtBothSizes_data()
{
    QTest::addColumn<QString>("key");
    for (const char* key : {"Book", "Print", "Collector", "Publisher", "Author", "Topicb", "Exit", "Search",
                            "OpenBook", "Topic", "Report", "OpenFile", "ListBooks", "Help", "Tomekeep"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestIcons::pictureExistsAtBothSizes()
{
    QFETCH(QString, key);
    const struct
    {
        QString suffix;
        int size;
    } variants[] = {{QString(), 32}, {QStringLiteral("@2x"), 64}};
    for (const auto& variant : variants) {
        const QImage image(QStringLiteral(":/icons/%1%2.png").arg(key, variant.suffix));
        QVERIFY2(!image.isNull(), qPrintable(key + variant.suffix));
        QCOMPARE(image.size(), QSize(variant.size, variant.size));
        QVERIFY(image.hasAlphaChannel());
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 128;
        }
        // A clear pictogram covers a good part of its square.
        QVERIFY2(drawn > variant.size * variant.size / 5, qPrintable(key));
    }
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
