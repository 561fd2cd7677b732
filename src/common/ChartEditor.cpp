/*
 * Builds the labels of pie charts and a dialog that alters a chart while it is on screen. The
 * label mode and visibility are kept as dynamic properties of the series, and the name of a slice
 * as a property of that slice, so relabelPie() can rebuild the labels at any moment from name,
 * value and share. The dialog's controls act on the chart as soon as they change; it keeps no copy
 * of the earlier state, so closing it, even with Escape, undoes nothing. A change of theme goes
 * through applyTheme(), which restores what the theme overwrites and then rebuilds the table of
 * slices.
 */
#include "common/ChartEditor.h"

#include "storage/GCode.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace olmu {

namespace {

constexpr const char *NameProperty = "olmuNom";
// When this property was never set it reads as an invalid QVariant, whose toBool() is false, so a
// new series shows percentages.
constexpr const char *ValuesProperty = "olmuValeurs";
// Stored the other way round ("hidden") for the same reason: a series without the property reads
// false and therefore shows its labels.
constexpr const char *HiddenLabelsProperty = "olmuSansEtiquettes";

// The outline is 27 by 13 because a one-pixel pen draws the right and bottom edges at x + width
// and y + height: columns 0 to 27 and rows 0 to 13 just fill the 28 by 14 pixmap.
QIcon swatch(const QColor &c)
{
    QPixmap pm(28, 14);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 27, 13);
    return QIcon(pm);
}

// Run after a theme has been set, since setTheme() replaces the title font.
void boldTitle(QChart *chart)
{
    QFont f = chart->titleFont();
    f.setBold(true);
    f.setPointSizeF(12);
    chart->setTitleFont(f);
}

} // namespace

QString pieLabelPercent(const QString &name, double share)
{
    return name + QLatin1Char(' ') + frenchLocale().toString(share * 100.0, 'f', 1)
        + QStringLiteral(" %");
}

QString pieLabelValue(const QString &name, double value)
{
    return name + QLatin1Char(' ') + formatEntier(value);
}

// The name also serves as the first label. Each new slice changes the share of the others, and
// nothing here rewrites their labels, so call relabelPie() once the last slice is added.
QPieSlice *addPieSlice(QPieSeries *series, const QString &name, double value)
{
    QPieSlice *slice = series->append(name, value);
    slice->setProperty(NameProperty, name);
    return slice;
}

// relabelPie() reads the name back through this function, and the separate property is what keeps
// "A 12,3 %" from being taken as the name at the next pass. A slice without the property gives its
// label instead.
QString pieSliceName(const QPieSlice *slice)
{
    const QVariant v = slice->property(NameProperty);
    return v.isValid() ? v.toString() : slice->label();
}

// percentage() is a fraction of the series' sum, from 0 to 1, as pieLabelPercent() expects.
// Visibility and position belong to each slice and not to the series, so slices added later need
// another call.
void relabelPie(QPieSeries *series)
{
    const bool values = pieShowsValues(series);
    const bool visible = pieLabelsVisible(series);
    for (QPieSlice *s : series->slices()) {
        s->setLabel(values ? pieLabelValue(pieSliceName(s), s->value())
                           : pieLabelPercent(pieSliceName(s), s->percentage()));
        s->setLabelVisible(visible);
        s->setLabelPosition(QPieSlice::LabelOutside);
    }
}

void setPieShowsValues(QPieSeries *series, bool values)
{
    series->setProperty(ValuesProperty, values);
    relabelPie(series);
}

bool pieShowsValues(const QPieSeries *series)
{
    return series->property(ValuesProperty).toBool();
}

void setPieLabelsVisible(QPieSeries *series, bool visible)
{
    series->setProperty(HiddenLabelsProperty, !visible);
    relabelPie(series);
}

bool pieLabelsVisible(const QPieSeries *series)
{
    return !series->property(HiddenLabelsProperty).toBool();
}

void setChartGradient(QChart *chart)
{
    // In ObjectBoundingMode the coordinates run from 0 to 1 over the painted shape, so (0, 0) to
    // (0, 1) goes from top to bottom at whatever size the chart has.
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    g.setColorAt(1, QColor(0xC8, 0xD7, 0xEB));
    chart->setBackgroundBrush(g);
    chart->setBackgroundRoundness(0);
}

const QList<QColor> &sliceColours()
{
    static const QList<QColor> colours = {
        QColor(0x4F, 0x81, 0xBD), QColor(0xC0, 0x50, 0x4D), QColor(0x9B, 0xBB, 0x59),
        QColor(0x80, 0x64, 0xA2), QColor(0x4B, 0xAC, 0xC6), QColor(0xF7, 0x96, 0x46),
        QColor(0xFF, 0xD9, 0x3B), QColor(0x7F, 0x7F, 0x7F), QColor(0x2C, 0x4D, 0x75),
        QColor(0x77, 0x2C, 0x2A), QColor(0x5F, 0x75, 0x30), QColor(0xB6, 0x5A, 0x8C)};
    return colours;
}

// Each control takes its state from the chart before its signal is connected, so opening the
// dialog changes nothing. The chart and the series are held as plain pointers and not owned: both
// must outlive the dialog.
ChartEditor::ChartEditor(QChart *chart, QPieSeries *series, QWidget *parent)
    : QDialog(parent), m_chart(chart), m_series(series)
{
    setWindowTitle(QStringLiteral("Modifier le graphique"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    edtTitre = new QLineEdit(chart->title(), this);
    edtTitre->setObjectName(QStringLiteral("edtTitre"));
    connect(edtTitre, &QLineEdit::textChanged, this, [this](const QString &t) { m_chart->setTitle(t); });

    auto *etiquettes = new QGroupBox(QStringLiteral("Étiquettes"), this);
    chkEtiquettes = new QCheckBox(QStringLiteral("Afficher les étiquettes"), etiquettes);
    chkEtiquettes->setObjectName(QStringLiteral("chkEtiquettes"));
    chkEtiquettes->setChecked(pieLabelsVisible(series));
    rbPourcentages = new QRadioButton(QStringLiteral("Pourcentages"), etiquettes);
    rbPourcentages->setObjectName(QStringLiteral("rbPourcentages"));
    rbValeurs = new QRadioButton(QStringLiteral("Valeurs"), etiquettes);
    rbValeurs->setObjectName(QStringLiteral("rbValeurs"));
    (pieShowsValues(series) ? rbValeurs : rbPourcentages)->setChecked(true);
    connect(chkEtiquettes, &QCheckBox::toggled, this, [this](bool on) {
        setPieLabelsVisible(m_series, on);
        rbPourcentages->setEnabled(on);
        rbValeurs->setEnabled(on);
    });
    // One connection is enough for both buttons: they share a parent and exclude each other, so
    // choosing percentages unchecks this one and arrives here as false.
    connect(rbValeurs, &QRadioButton::toggled, this, [this](bool on) { setPieShowsValues(m_series, on); });
    auto *le = new QHBoxLayout(etiquettes);
    le->addWidget(chkEtiquettes);
    le->addWidget(rbPourcentages);
    le->addWidget(rbValeurs);
    le->addStretch();

    auto *legende = new QGroupBox(QStringLiteral("Légende"), this);
    chkLegende = new QCheckBox(QStringLiteral("Afficher la légende"), legende);
    chkLegende->setObjectName(QStringLiteral("chkLegende"));
    chkLegende->setChecked(chart->legend()->isVisible());
    cbbPositionLegende = new QComboBox(legende);
    cbbPositionLegende->setObjectName(QStringLiteral("cbbPositionLegende"));
    cbbPositionLegende->addItem(QStringLiteral("En haut"), int(Qt::AlignTop));
    cbbPositionLegende->addItem(QStringLiteral("En bas"), int(Qt::AlignBottom));
    cbbPositionLegende->addItem(QStringLiteral("À gauche"), int(Qt::AlignLeft));
    cbbPositionLegende->addItem(QStringLiteral("À droite"), int(Qt::AlignRight));
    // findData() gives -1 for an alignment that is not offered; max() then selects the first
    // entry. The legend itself does not move, as the signal is connected further down.
    cbbPositionLegende->setCurrentIndex(
        std::max(0, cbbPositionLegende->findData(int(chart->legend()->alignment()))));
    cbbPositionLegende->setEnabled(chkLegende->isChecked());
    connect(chkLegende, &QCheckBox::toggled, this, [this](bool on) {
        m_chart->legend()->setVisible(on);
        cbbPositionLegende->setEnabled(on);
    });
    connect(cbbPositionLegende, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        m_chart->legend()->setAlignment(Qt::Alignment(cbbPositionLegende->itemData(i).toInt()));
    });
    auto *ll = new QHBoxLayout(legende);
    ll->addWidget(chkLegende);
    ll->addWidget(new QLabel(QStringLiteral("Position :"), legende));
    ll->addWidget(cbbPositionLegende);
    ll->addStretch();

    cbbTheme = new QComboBox(this);
    cbbTheme->setObjectName(QStringLiteral("cbbTheme"));
    // The first two entries carry the same theme and differ only in the gradient, which
    // applyTheme() adds for index 0. The default must therefore stay first in the list.
    const QList<QPair<QString, QChart::ChartTheme>> themes = {
        {QStringLiteral("Dégradé (par défaut)"), QChart::ChartThemeLight},
        {QStringLiteral("Clair"), QChart::ChartThemeLight},
        {QStringLiteral("Bleu ciel"), QChart::ChartThemeBlueCerulean},
        {QStringLiteral("Sombre"), QChart::ChartThemeDark},
        {QStringLiteral("Sable"), QChart::ChartThemeBrownSand},
        {QStringLiteral("Bleu nuit"), QChart::ChartThemeBlueNcs},
        {QStringLiteral("Contraste élevé"), QChart::ChartThemeHighContrast},
        {QStringLiteral("Glacier"), QChart::ChartThemeBlueIcy},
        {QStringLiteral("Qt"), QChart::ChartThemeQt}};
    for (const auto &[name, theme] : themes)
        cbbTheme->addItem(name, int(theme));
    // activated comes from the user's choice only, so filling the box does not apply a theme. It
    // also comes when the current entry is chosen again, which lets the user reapply a theme over
    // changed slice colours.
    connect(cbbTheme, qOverload<int>(&QComboBox::activated), this, &ChartEditor::applyTheme);

    dbgParts = new QTableWidget(this);
    dbgParts->setObjectName(QStringLiteral("dbgParts"));
    dbgParts->setColumnCount(3);
    dbgParts->setHorizontalHeaderLabels(
        {QStringLiteral("Part"), QStringLiteral("Couleur"), QStringLiteral("Détachée")});
    dbgParts->verticalHeader()->setVisible(false);
    dbgParts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    dbgParts->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    dbgParts->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    dbgParts->setSelectionMode(QAbstractItemView::NoSelection);
    dbgParts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fillSlices();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Titre :"), edtTitre);
    form->addRow(QStringLiteral("Thème :"), cbbTheme);
    // The theme, above the groups, comes before them.
    setTabOrder(edtTitre, cbbTheme);
    auto *fermer = new QDialogButtonBox(this);
    QPushButton *btnFermer = fermer->addButton(QStringLiteral("Fermer"), QDialogButtonBox::AcceptRole);
    btnFermer->setObjectName(QStringLiteral("btnFermer"));
    btnFermer->setDefault(true);
    connect(fermer, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(etiquettes);
    layout->addWidget(legende);
    layout->addWidget(new QLabel(QStringLiteral("Parts :"), this));
    layout->addWidget(dbgParts, 1);
    layout->addWidget(fermer);
    resize(540, 580);
}

// Run by the constructor and after each change of theme. setItem() and setCellWidget() delete what
// the cell held before, so a second run leaves no old boxes behind.
void ChartEditor::fillSlices()
{
    const QList<QPieSlice *> slices = m_series->slices();
    dbgParts->setRowCount(int(slices.size()));
    for (int i = 0; i < slices.size(); ++i) {
        QPieSlice *slice = slices.at(i);
        dbgParts->setItem(i, 0, new QTableWidgetItem(pieSliceName(slice)));
        auto *colour = new QComboBox(dbgParts);
        // A copy, so that a slice colour outside the palette can be put in front without altering
        // the shared list. With it there, indexOf() below always finds the slice's colour, and the
        // box opens on it.
        QList<QColor> colours = sliceColours();
        if (!colours.contains(slice->color()))
            colours.prepend(slice->color());
        for (const QColor &c : colours)
            colour->addItem(swatch(c), QString(), c);
        colour->setCurrentIndex(int(colours.indexOf(slice->color())));
        // Connected after the index is set, so filling the row does not recolour the slice. The
        // lambda holds the slice's pointer: slices must stay in the series while the table shows
        // them.
        connect(colour, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [slice, colour](int index) { slice->setColor(colour->itemData(index).value<QColor>()); });
        dbgParts->setCellWidget(i, 1, colour);
        auto *explode = new QCheckBox(dbgParts);
        explode->setChecked(slice->isExploded());
        connect(explode, &QCheckBox::toggled, slice, &QPieSlice::setExploded);
        dbgParts->setCellWidget(i, 2, explode);
    }
}

// Gives null for a row outside the table, since cellWidget() returns null there and the cast
// passes it on. A box fetched before a change of theme must not be kept, as fillSlices() replaces
// it.
QComboBox *ChartEditor::colourBox(int slice) const
{
    return qobject_cast<QComboBox *>(dbgParts->cellWidget(slice, 1));
}

QCheckBox *ChartEditor::explodeBox(int slice) const
{
    return qobject_cast<QCheckBox *>(dbgParts->cellWidget(slice, 2));
}

// setTheme() overwrites fonts, brushes and slice colours, so it has to come first and the chart's
// own settings after it. The title and the legend's visibility are read beforehand and put back.
void ChartEditor::applyTheme(int index)
{
    const QString title = m_chart->title();
    const bool legend = m_chart->legend()->isVisible();
    m_chart->setTheme(QChart::ChartTheme(cbbTheme->itemData(index).toInt()));
    // Tested by position and not by theme, because the plain light entry at index 1 has the same
    // theme value.
    if (index == 0)
        setChartGradient(m_chart);
    boldTitle(m_chart);
    m_chart->setTitle(title);
    m_chart->legend()->setVisible(legend);
    relabelPie(m_series);
    fillSlices(); // the theme gave the slices new colours
}

} // namespace olmu
