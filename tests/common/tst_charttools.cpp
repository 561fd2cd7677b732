// The register's charts read well at any number of categories: long labels
// cut in the middle, colours told apart with colour-vision deficiencies,
// whole-number ticks for counts.
#include "common/ChartTools.h"

#include <QValueAxis>
#include <QtTest>

#include <array>
#include <cmath>

using namespace olmu;

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Checks the shortened labels, the palette and the value axis of the charts. For the palette,
// seen() makes each colour linear with linear(), applies a deficiency matrix if one is given, and
// passes the result to lab(), where the distance between two points measures how different the
// colours look. The order matters, as the matrix and lab() both work on linear values. The label
// and axis tests call their helper directly with rows of inputs and expected results.
double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// CIE L*a*b* of a colour given in linear RGB.
std::array<double, 3> lab(const std::array<double, 3> &rgb)
{
    // Dividing x and z by the white point (y's is 1) brings white to about 1 on all three, hence L
    // = 116 - 16 = 100 with a and b near 0.
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    // A straight line replaces the cube root near zero; both give about 0.207 at the threshold, so
    // there is no jump. Black gives 16/116, hence L = 0.
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The colour as seen with a colour-vision deficiency (full severity,
// Machado et al. 2009), or as is without a matrix.
std::array<double, 3> seen(const QColor &color, const Matrix *deficiency)
{
    const std::array<double, 3> rgb
        = {linear(color.redF()), linear(color.greenF()), linear(color.blueF())};
    if (!deficiency)
        return lab(rgb);
    std::array<double, 3> out {};
    // Coefficients below 0 or above 1 can push a channel out of range: full red and green give
    // 0.367 + 0.861 = 1.228 in the first row of the first matrix, brought back to 1.
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp((*deficiency)[i][0] * rgb[0] + (*deficiency)[i][1] * rgb[1]
                                + (*deficiency)[i][2] * rgb[2],
                            0.0, 1.0);
    return lab(out);
}

} // namespace

class TestChartTools : public QObject
{
    Q_OBJECT
private slots:
    void labelCutInTheMiddle_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short, whole") << "Hématologie" << 12 << "Hématologie";
        // Twelve characters leave eleven beside the ellipsis: six from the start and five from the
        // end of the nineteen.
        QTest::newRow("both ends kept") << "Hématologie adultes" << 12 << "Hémato…ultes";
        QTest::newRow("the other service") << "Hématologie enfants" << 12 << "Hémato…fants";
        // Nine letters for a length of nine: a label is cut only when it is longer than the limit.
        QTest::newRow("exactly the length") << "Oncologie" << 9 << "Oncologie";
    }

    void labelCutInTheMiddle()
    {
        QFETCH(QString, label);
        QFETCH(int, length);
        QFETCH(QString, shown);
        QCOMPARE(libelleCourt(label, length), shown);
        QVERIFY(libelleCourt(label, length).size() <= length);
    }

    // Twelve colours at least, every two of them apart (CIE76 ΔE ≥ 10) with
    // normal vision and with each colour-vision deficiency.
    void coloursToldApart_data()
    {
        QTest::addColumn<int>("vision");
        QTest::newRow("normal") << 0;
        QTest::newRow("deuteranopia") << 1;
        QTest::newRow("protanopia") << 2;
        QTest::newRow("tritanopia") << 3;
    }

    void coloursToldApart()
    {
        QFETCH(int, vision);
        // Same order as the rows after "normal", since the row's number selects the matrix.
        static const Matrix deficiencies[] = {
            {{{0.367322, 0.860646, -0.227968},
              {0.280085, 0.672501, 0.047413},
              {-0.011820, 0.042940, 0.968881}}},
            {{{0.152286, 1.052583, -0.204868},
              {0.114503, 0.786281, 0.099216},
              {-0.003882, -0.048116, 1.051998}}},
            {{{1.255528, -0.076749, -0.178779},
              {-0.078411, 0.930809, 0.147602},
              {0.004733, 0.691367, 0.303900}}},
        };
        // Vision 0 uses no matrix; 1 to 3 take entries 0 to 2.
        const Matrix *deficiency = vision == 0 ? nullptr : &deficiencies[vision - 1];
        const QList<QColor> &colours = couleursGraphique();
        QVERIFY(colours.size() >= 12);
        // Each pair is compared once; twelve colours make 66 pairs.
        for (int i = 0; i < colours.size(); ++i)
            for (int j = i + 1; j < colours.size(); ++j) {
                const auto a = seen(colours.at(i), deficiency);
                const auto b = seen(colours.at(j), deficiency);
                const double delta = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
                QVERIFY2(delta >= 10,
                         qPrintable(QStringLiteral("%1 / %2: %3")
                                        .arg(colours.at(i).name(), colours.at(j).name())
                                        .arg(delta)));
            }
    }

    void countTicksWhole_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("interval");
        QTest::newRow("one") << 1.0 << 1.0;
        QTest::newRow("three") << 3.0 << 1.0;
        // Fourteen in steps of 2 makes 7 intervals, and forty in steps of 5 makes 8.
        QTest::newRow("fourteen") << 14.0 << 2.0;
        QTest::newRow("forty") << 40.0 << 5.0;
    }

    void countTicksWhole()
    {
        QFETCH(double, max);
        QFETCH(double, interval);
        QValueAxis axis;
        regleAxeValeurs(&axis, max, true);
        // QValueAxis follows tickInterval only with dynamic ticks; with fixed ones it divides the
        // range by tickCount.
        QCOMPARE(axis.tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(axis.tickInterval(), interval);
        QCOMPARE(axis.labelFormat(), QStringLiteral("%.0f"));
        // The axis may end above the largest value but must not cut it off.
        QVERIFY(axis.max() >= max);
    }
};

QTEST_MAIN(TestChartTools)
#include "tst_charttools.moc"
