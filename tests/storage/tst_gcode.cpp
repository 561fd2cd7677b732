/*
 * Checks the rounding, French number formats, number reading, two-digit years, text trimming and
 * text file writing that GCode.h declares. For the first four, a slot ending in _data fills a
 * table of inputs and expected results, and Qt runs the slot of the same name once per row, which
 * fetches the columns by name. The last two call the functions directly with a few fixed cases.
 * The tests share no state, so they can run alone or in another order.
 */
#include "storage/GCode.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

class TestGCode : public QObject
{
    Q_OBJECT
private slots:
    void arrondi_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("zero stays zero") << 2 << 0.0 << 0.0;
        // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
        QTest::newRow("half rounds up") << 2 << 0.125 << 0.13;
        // Adding a half and taking the floor would give -0.12 here, so the sign has to be handled.
        QTest::newRow("negative half away from zero") << 2 << -0.125 << -0.13;
        // This row and the next two split 88730 into 25000, 60000 and 3730; rounded, 28.18, 67.62
        // and 4.20 still add up to 100.
        QTest::newRow("production share") << 2 << 25000.0 / 88730.0 * 100 << 28.18;
        QTest::newRow("staff share") << 2 << 60000.0 / 88730.0 * 100 << 67.62;
        QTest::newRow("environment share") << 2 << 3730.0 / 88730.0 * 100 << 4.20;
        QTest::newRow("period rate 7/1500") << 3 << 7.0 / 1500.0 * 100 << 0.467;
        QTest::newRow("period rate 1/1600") << 3 << 1.0 / 1600.0 * 100 << 0.063;
        // 28.285 has no exact binary form, so the value rounded is only close to the half; the
        // decimal reading decides, giving 28.29.
        QTest::newRow("binary half 28.285") << 2 << 28.285 << 28.29;
        QTest::newRow("whole number") << 0 << 2.5 << 3.0;
    }
    void arrondi()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(double, expected);
        // On doubles QCOMPARE allows a tiny relative difference, so noise in the last bits passes;
        // against 0.0 there is no such margin.
        QCOMPARE(Arrondi(decimals, value), expected);
    }

    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("currency") << "monnaie" << 1234.5 << QStringLiteral("1 234,50 €");
        QTest::newRow("currency small") << "monnaie" << 7.394166 << QStringLiteral("7,39 €");
        // Rounds to zero, and the minus sign must go with it.
        QTest::newRow("currency negative zero") << "monnaie" << -0.001 << QStringLiteral("0,00 €");
        QTest::newRow("integer thousands") << "entier" << 12000.0 << QStringLiteral("12 000");
        QTest::newRow("integer millions") << "entier" << 1234567.0 << QStringLiteral("1 234 567");
        QTest::newRow("integer zero") << "entier" << 0.0 << QStringLiteral("0");
        QTest::newRow("two decimals") << "dec2" << 28.18 << QStringLiteral("28,18");
        QTest::newRow("two decimals thousands") << "dec2" << 1234.5 << QStringLiteral("1 234,50");
        QTest::newRow("three decimals") << "dec3" << 0.467 << QStringLiteral("0,467");
        // The short format writes just the decimals the value needs: 3,5 and 23,05, and for 10 no
        // comma at all.
        QTest::newRow("shortest 3.5") << "court" << 3.5 << QStringLiteral("3,5");
        QTest::newRow("shortest 23.05") << "court" << 23.05 << QStringLiteral("23,05");
        QTest::newRow("shortest whole") << "court" << 10.0 << QStringLiteral("10");
    }
    void formats()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QString got;
        if (format == "monnaie")
            got = formatMonnaie(value);
        else if (format == "entier")
            got = formatEntier(value);
        else if (format == "dec2")
            got = formatDecimal2(value);
        else if (format == "dec3")
            got = formatDecimal3(value);
        else
            got = formatCourt(value);
        QCOMPARE(got, expected);
    }

    void lireNombre_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("french decimal") << "3,5" << 3.5 << true;
        QTest::newRow("grouped") << "12 000" << 12000.0 << true;
        QTest::newRow("currency") << "1 234,50 €" << 1234.5 << true;
        QTest::newRow("dot decimal") << "2.25" << 2.25 << true;
        QTest::newRow("not a number") << "abc" << 0.0 << false;
        QTest::newRow("empty") << "" << 0.0 << false;
    }
    void lireNombre()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QFETCH(bool, ok);
        // Starts as the opposite of what is expected, so the function must set the flag on success
        // and on failure alike.
        bool good = !ok;
        // The qualifier is needed: inside the class the plain name means this test slot.
        QCOMPARE(olmu::lireNombre(text, &good), expected);
        QCOMPARE(good, ok);
    }

    void dateSiecleProche_data()
    {
        QTest::addColumn<int>("annee");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        const QDate today(2026, 12, 14);
        // From 2026, 2070 is 44 years off and 1970 is 56; for 80 it is the other way, 46 back
        // against 54 ahead.
        QTest::newRow("70 typed in 2026: 2070 is nearer than 1970") << 70 << today
                                                                    << QDate(2070, 3, 5);
        QTest::newRow("30 typed in 2026: 2030") << 30 << today << QDate(2030, 3, 5);
        QTest::newRow("26: this year") << 26 << today << QDate(2026, 3, 5);
        QTest::newRow("99 typed in 2026: 1999") << 99 << today << QDate(1999, 3, 5);
        QTest::newRow("01 typed in 1998: 2001") << 1 << QDate(1998, 6, 1) << QDate(2001, 3, 5);
        QTest::newRow("80 typed in 2026: 1980 is nearer than 2080") << 80 << today
                                                                    << QDate(1980, 3, 5);
    }

    void dateSiecleProche()
    {
        QFETCH(int, annee);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        QCOMPARE(olmu::dateSiecleProche(5, 3, annee, today), expected);
    }

    void supprimeFin()
    {
        QCOMPARE(SupprimeFin(QStringLiteral("100 - 50 - "), 3), QStringLiteral("100 - 50"));
        QCOMPARE(SupprimeFin(QStringLiteral("ab"), 3), QString());
        QCOMPARE(SupprimeFin(QStringLiteral("abc"), 0), QStringLiteral("abc"));
    }

    void ecritFichierTexteWritesEightBitWithoutLineEnd()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Majs.txt"));
        QVERIFY(EcritFichierTexte(QStringLiteral("14/12/2026 é"), path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // é is the single byte E9, where UTF-8 would write two, C3 A9; the exact comparison also
        // rules out a line end.
        QCOMPARE(bytes, QByteArray("14/12/2026 \xe9"));
        // Replaces an existing file.
        QVERIFY(EcritFichierTexte(QStringLiteral("x"), path));
        // The new text is shorter than the old one, so leftover bytes would show after the x.
        // Reopening reads from the start.
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("x"));
    }
};

QTEST_GUILESS_MAIN(TestGCode)
#include "tst_gcode.moc"
