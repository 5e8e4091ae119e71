/*
 * Compares WidestText::advance with a plain loop that measures each text whole through
 * QFontMetrics, and requires the two integer widths to be equal. Both tests run once for each font
 * that addFonts supplies. One test takes a fixed table of awkward texts, whole and in pairs; the
 * other takes large sets of random names.
 */
#include "search/WidestText.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

// The widest text of a column, found from the advances of letters and letter pairs, must be
// exactly the widest one measured whole.
class tst_widesttext final : public QObject
{
    Q_OBJECT

private slots:
    void equalsMeasuringEveryText_data();
    void equalsMeasuringEveryText();
    void manyNearlyEqualNames_data();
    void manyNearlyEqualNames();

private:
    // Both data functions share these rows. It is not a slot, so QtTest does not run it as a test
    // of its own.
    static void addFonts();
};

namespace {

// The search starts at 0, so an empty list gives 0, the same value the first test expects from
// WidestText for no texts.
int measuredWidest(const QFont& font, const std::vector<QString>& texts)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// Texts whose advance is not the sum of their letters': kerning pairs, ligatures, joined and
// reordered scripts, marks, controls, invisible letters.
const QStringList awkward = {
    QString(),
    QStringLiteral(" "),
    QStringLiteral("AVAVAVAVAV"),
    QStringLiteral("WAWAWAWA To Ty Yo"),
    QStringLiteral("LT VA Wa P. F, r."),
    QStringLiteral("office affluent ffi ffl"),
    QStringLiteral("iiiiiiiiiiiiiiiiiii"),
    QStringLiteral("mmmmmmmmmmm"),
    QStringLiteral("O'Brian, Patrick"),
    QStringLiteral("Ståhlberg, Åsa"),
    QStringLiteral("Ærø, Øystein"),
    QStringLiteral("£1,235"),
    QStringLiteral("tab\there"),
    QStringLiteral("line\nbreak"),
    QStringLiteral("\t\t\t"),
    QStringLiteral("soft\u00adhyphen\u00adated"),
    QStringLiteral("e\u0301e\u0301e\u0301 combining"),
    QStringLiteral("كتاب المكتبة العربية"),
    QStringLiteral("ספרייה עברית"),
    QStringLiteral("日本語の本のタイトル"),
    QStringLiteral("हिन्दी पुस्तक"),
    QStringLiteral("ภาษาไทย"),
    QStringLiteral("Ελληνικά βιβλία"),
    QStringLiteral("Русская книга"),
    QStringLiteral("mixed English عربي text"),
    QStringLiteral("emoji \U0001F4DA books"),
    QStringLiteral("Book has no author assigned"),
};

} // namespace

void tst_widesttext::addFonts()
{
    QTest::addColumn<QFont>("font");
    const QFont plain = QApplication::font();
    QTest::newRow("application font") << plain;
    QFont bold = plain;
    bold.setBold(true);
    QTest::newRow("bold") << bold;
    QFont large = plain;
    large.setPointSizeF(plain.pointSizeF() * 1.7);
    QTest::newRow("large") << large;
    QFont italic = plain;
    italic.setItalic(true);
    italic.setPointSizeF(plain.pointSizeF() * 0.8);
    QTest::newRow("small italic") << italic;
    QFont serif(QStringLiteral("Serif"));
    QTest::newRow("serif") << serif;
}

void tst_widesttext::equalsMeasuringEveryText_data()
{
    addFonts();
}

// Every pair of texts of the table, and the whole table: the widest one of each set.
void tst_widesttext::equalsMeasuringEveryText()
{
    QFETCH(QFont, font);
    QCOMPARE(WidestText::advance(font, {}), 0);
    const std::vector<QString> all(awkward.cbegin(), awkward.cend());
    QCOMPARE(WidestText::advance(font, all), measuredWidest(font, all));
    // In the whole table only the widest text decides the result, while in pairs the narrower ones
    // get their turn. The 27 texts give 729 ordered pairs for each font, including each text with
    // itself and both orders of two different ones.
    for (const QString& first : awkward) {
        for (const QString& second : awkward) {
            const std::vector<QString> pair{first, second};
            // QFAIL is used so that a failure names the two texts; QCOMPARE would show only two
            // widths.
            if (WidestText::advance(font, pair) != measuredWidest(font, pair))
                QFAIL(qPrintable(QStringLiteral("%1 | %2").arg(first, second)));
        }
    }
}

void tst_widesttext::manyNearlyEqualNames_data()
{
    addFonts();
}

// Thousands of names of kerning-prone letters, many about as wide as the widest.
void tst_widesttext::manyNearlyEqualNames()
{
    QFETCH(QFont, font);
    const QString letters = QStringLiteral("AVWTYLPFkrvwyo.,'- fiflåÆéß");
    // The fixed seed restarts the sequence for each font, so every run measures the same names and
    // a failure can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 5; ++round) {
        std::vector<QString> names;
        for (int i = 0; i < 3000; ++i) {
            QString name;
            // bounded(12) gives 0 to 11, so names have 8 to 19 letters.
            const int length = 8 + int(random.bounded(12));
            for (int j = 0; j < length; ++j)
                name += letters[int(random.bounded(letters.size()))];
            names.push_back(name);
        }
        // Rounds 1 and 3 add one awkward text after the 3000 names.
        if (round % 2 == 1)
            names.push_back(awkward[int(random.bounded(awkward.size()))]);
        QCOMPARE(WidestText::advance(font, names), measuredWidest(font, names));
    }
}

// The class is defined in this source file, so its moc output has to be included below, after the
// definition it refers to.
QTEST_MAIN(tst_widesttext)
#include "tst_widesttext.moc"
