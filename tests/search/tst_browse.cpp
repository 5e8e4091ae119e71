/*
 * Builds a test program around a class without test functions.
 */
#include <QTest>
class tst_browse final : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(tst_browse)
#include "tst_browse.moc"
