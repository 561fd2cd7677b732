/*
 * Builds the page that shows a cost calculation: a cost and a share for each component, the total,
 * the yearly counts and the cost of one preparation. The constructor creates the fields once;
 * after that affiche fills them from a result, or vide blanks them when there is none. The two
 * buttons follow the same state, and their clicks are only passed on, as the page neither prints
 * nor draws charts itself.
 */
#include "costing/ResultsPage.h"

#include "common/DataWidgets.h"
#include "common/Contrast.h"
#include "costing/CalculFields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace olmu {

ResultsPage::ResultsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tsResultat"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new TitleBand(QStringLiteral("Coût analytique d'une préparation injectable")));

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    // Column 4 holds nothing and takes the spare width, which keeps the fields packed on the left.
    grid->setColumnStretch(4, 1);
    // The fields do not exist yet, so each row holds the address of the member pointers. The loop
    // below creates a widget and stores it in the member through that address.
    struct Ligne
    {
        Composante c;
        NumberEdit **cout;
        NumberEdit **part;
    };
    // The order here is the order on screen. The two name lists below are read by the same row
    // number, so a component added or moved here must be added or moved in both.
    const QList<Ligne> lignes = {
        {Composante::Environnement, &edtCtEnvi, &edtPctEnvi},
        {Composante::MaterielProduction, &edtCtMatProd, &edtPctMatProd},
        {Composante::MaterielAssocie, &edtCtMatAss, &edtPctMatAss},
        {Composante::MaterielPrevention, &edtCtMatPrev, &edtPctMatPrev},
        {Composante::PersonnelPreparation, &edtCtUnPrep, &edtPctUnPrep},
        {Composante::PersonnelControle, &edtCtUnCtrl, &edtPctUnCtrl},
        {Composante::PersonnelPrevention, &edtCtUnPrev, &edtPctUnPrev},
    };
    const QStringList noms = {QStringLiteral("edtCtEnvi"),   QStringLiteral("edtCtMatProd"),
                              QStringLiteral("edtCtMatAss"), QStringLiteral("edtCtMatPrev"),
                              QStringLiteral("edtCtUnPrep"), QStringLiteral("edtCtUnCtrl"),
                              QStringLiteral("edtCtUnPrev")};
    const QStringList nomsPct = {QStringLiteral("edtPctEnvi"),   QStringLiteral("edtPctMatProd"),
                                 QStringLiteral("edtPctMatAss"), QStringLiteral("edtPctMatPrev"),
                                 QStringLiteral("edtPctUnPrep"), QStringLiteral("edtPctUnCtrl"),
                                 QStringLiteral("edtPctUnPrev")};
    int row = 0;
    for (const Ligne &l : lignes) {
        *l.cout = champResultat(NumberEdit::Currency, noms.at(row));
        (*l.cout)->setFixedWidth(140);
        *l.part = champResultat(NumberEdit::Decimal, nomsPct.at(row));
        (*l.part)->setFixedWidth(70);
        // The visible label names the cost only, so the share gets an accessible name of its own
        // for screen readers.
        grid->addWidget(new QLabel(titreComposante(l.c) + QStringLiteral(" :")), row, 0);
        (*l.part)->setAccessibleName(titreComposante(l.c) + QStringLiteral(", part en %"));
        grid->addWidget(*l.cout, row, 1);
        grid->addWidget(*l.part, row, 2);
        grid->addWidget(new QLabel(QStringLiteral("%")), row, 3);
        ++row;
    }
    // After the loop `row` is 7, one past the last component, so the total falls right under them.
    // It has no share field.
    edtCtTotal = champResultat(NumberEdit::Currency, QStringLiteral("edtCtTotal"));
    edtCtTotal->setFixedWidth(140);
    // This bold font is used again for the total's label and for the cost per preparation further
    // down.
    QFont gras = edtCtTotal->font();
    gras.setBold(true);
    edtCtTotal->setFont(gras);
    auto *labTotal = new QLabel(QStringLiteral("TOTAL :"));
    labTotal->setFont(gras);
    labTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(labTotal, row, 0);
    grid->addWidget(edtCtTotal, row, 1);
    v->addLayout(grid);
    v->addSpacing(8);

    // A separate grid, so that its column widths do not depend on those of the costs. Row 0 holds
    // the headings, rows 1 and 2 the counts, row 3 the cost per preparation.
    auto *comptes = new QGridLayout;
    comptes->setVerticalSpacing(4);
    comptes->setColumnStretch(3, 1);
    edtNbrePrepa_Et = champResultat(NumberEdit::Integer, QStringLiteral("edtNbrePrepa_Et"));
    edtNbrePrepa_Ex = champResultat(NumberEdit::Integer, QStringLiteral("edtNbrePrepa_Ex"));
    edtNbreCtrl_Et = champResultat(NumberEdit::Integer, QStringLiteral("edtNbreCtrl_Et"));
    edtNbreCtrl_Ex = champResultat(NumberEdit::Integer, QStringLiteral("edtNbreCtrl_Ex"));
    for (NumberEdit *e : {edtNbrePrepa_Et, edtNbrePrepa_Ex, edtNbreCtrl_Et, edtNbreCtrl_Ex})
        e->setFixedWidth(140);
    auto *colEta = new QLabel(QStringLiteral("Pour l'établissement"));
    colEta->setAlignment(Qt::AlignCenter);
    auto *colExt = new QLabel(QStringLiteral("Dont externalisées"));
    colExt->setAlignment(Qt::AlignCenter);
    comptes->addWidget(colEta, 0, 1);
    comptes->addWidget(colExt, 0, 2);
    comptes->addWidget(new QLabel(QStringLiteral("Nombre de préparations annuelles :")), 1, 0);
    // The fields of the second column have only a column heading beside them, so their accessible
    // names spell out row and column together.
    edtNbrePrepa_Ex->setAccessibleName(
        QStringLiteral("Nombre de préparations annuelles dont externalisées"));
    edtNbreCtrl_Ex->setAccessibleName(QStringLiteral("Nombre de contrôles annuels dont externalisés"));
    comptes->addWidget(edtNbrePrepa_Et, 1, 1);
    comptes->addWidget(edtNbrePrepa_Ex, 1, 2);
    comptes->addWidget(new QLabel(QStringLiteral("Nombre de contrôles annuels :")), 2, 0);
    comptes->addWidget(edtNbreCtrl_Et, 2, 1);
    comptes->addWidget(edtNbreCtrl_Ex, 2, 2);
    edtCoutPrepa = champResultat(NumberEdit::Currency, QStringLiteral("edtCoutPrepa"));
    edtCoutPrepa->setFixedWidth(140);
    edtCoutPrepa->setFont(gras);
    auto *labCout = new QLabel(QStringLiteral("Coût de revient d'une préparation injectable :"));
    labCout->setFont(gras);
    comptes->addWidget(labCout, 3, 0);
    comptes->addWidget(edtCoutPrepa, 3, 1);
    v->addLayout(comptes);

    btnImprimer = new QPushButton(QStringLiteral("Imprimer les résultats"));
    btnImprimer->setObjectName(QStringLiteral("btnImprimer"));
    btnImprimer->setToolTip(QStringLiteral("Imprime les résultats"));
    btnImprimer->setStatusTip(QStringLiteral("Imprime les résultats"));
    btnGraphiques = new QPushButton(QStringLiteral("Graphiques"));
    btnGraphiques->setObjectName(QStringLiteral("btnGraphiques"));
    btnGraphiques->setToolTip(QStringLiteral("Affiche les graphiques"));
    btnGraphiques->setStatusTip(QStringLiteral("Affiche les graphiques"));
    // Both buttons stay disabled until affiche receives a result. They are not auto-default
    // either, so Enter does not press them inside a dialog.
    for (QPushButton *b : {btnImprimer, btnGraphiques}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
    }
    connect(btnImprimer, &QPushButton::clicked, this, &ResultsPage::imprimerDemande);
    connect(btnGraphiques, &QPushButton::clicked, this, &ResultsPage::graphiquesDemande);
    // The buttons come first, under the title, and why printing is refused
    // shows beside the greyed button: both in sight whatever the height.
    labErreur = new QLabel;
    labErreur->setObjectName(QStringLiteral("labErreur"));
    setReadableTextColor(labErreur, QColor(0xc0, 0x39, 0x2b));
    {
        QFont erreur = labErreur->font();
        erreur.setBold(true);
        labErreur->setFont(erreur);
    }
    // The message can be long, so it wraps in the width left beside the buttons; it stays hidden
    // until affiche has something to say.
    labErreur->setWordWrap(true);
    labErreur->hide();
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(btnImprimer, 0, Qt::AlignTop);
    boutons->addWidget(btnGraphiques, 0, Qt::AlignTop);
    boutons->addSpacing(8);
    boutons->addWidget(labErreur, 1);
    // Item 0 of the layout is the title band, so index 1 puts the buttons between it and the
    // costs, and the spacing at index 2 follows them. Both indexes depend on the band being added
    // first.
    v->insertLayout(1, boutons);
    v->insertSpacing(2, 8);
    // Takes the spare height at the bottom, so the content stays at the top.
    v->addStretch(1);
}

// Returns the page to its state without a result. The fields receive a null QVariant instead of 0,
// so that no result cannot be mistaken for a cost of zero.
void ResultsPage::vide()
{
    for (NumberEdit *e :
         {edtCtEnvi,       edtCtMatProd,    edtCtMatAss,    edtCtMatPrev,   edtCtUnPrep,
          edtCtUnCtrl,     edtCtUnPrev,     edtCtTotal,     edtPctEnvi,     edtPctMatProd,
          edtPctMatAss,    edtPctMatPrev,   edtPctUnPrep,   edtPctUnCtrl,   edtPctUnPrev,
          edtNbrePrepa_Et, edtNbrePrepa_Ex, edtNbreCtrl_Et, edtNbreCtrl_Ex, edtCoutPrepa})
        e->setValue(QVariant());
    // Removes the message of an earlier result, which would otherwise stay beside empty fields.
    labErreur->clear();
    labErreur->hide();
    btnImprimer->setEnabled(false);
    btnGraphiques->setEnabled(false);
}

// Without a result the page is blanked; with one, all fields are written again, so nothing remains
// from the previous calculation.
void ResultsPage::affiche(const std::optional<ResultatsCout> &resultats)
{
    if (!resultats) {
        vide();
        return;
    }
    const ResultatsCout &r = *resultats;
    // Indexed by int(c) below, so the pairs must stand in the numeric order of Composante, and
    // there must be one for each value. A swapped pair would show a cost beside the wrong label.
    const QList<QPair<NumberEdit *, NumberEdit *>> champs = {
        {edtCtEnvi, edtPctEnvi},       {edtCtMatProd, edtPctMatProd}, {edtCtMatAss, edtPctMatAss},
        {edtCtMatPrev, edtPctMatPrev}, {edtCtUnPrep, edtPctUnPrep},   {edtCtUnCtrl, edtPctUnCtrl},
        {edtCtUnPrev, edtPctUnPrev}};
    for (Composante c : toutesComposantes()) {
        champs.at(int(c)).first->setValue(r.composante(c));
        // The share is optional: when there is none the field is left blank, which differs from a
        // share of 0.
        const auto part = r.part(c);
        champs.at(int(c)).second->setValue(part ? QVariant(*part) : QVariant());
    }
    edtCtTotal->setValue(r.total);
    edtNbrePrepa_Et->setValue(r.preparationsEtablissement);
    edtNbrePrepa_Ex->setValue(r.preparationsExternalisees);
    edtNbreCtrl_Et->setValue(r.controlesEtablissement);
    edtNbreCtrl_Ex->setValue(r.controlesExternalises);
    edtCoutPrepa->setValue(r.coutPreparation);
    // Printing needs a coherent result, whereas the charts open for any result.
    btnImprimer->setEnabled(r.coherent);
    btnGraphiques->setEnabled(true);
    // The message is cleared when the result is coherent, since the one shown may belong to an
    // earlier calculation.
    if (r.coherent) {
        labErreur->clear();
        labErreur->hide();
    } else {
        QString texte = r.message;
        // Character 13 is a carriage return; it becomes a line feed so that the label breaks the
        // line there.
        texte.replace(QChar(13), QLatin1Char('\n'));
        labErreur->setText(texte);
        labErreur->show();
    }
}

} // namespace olmu
