/*
 * Lets the user pick a workbook or CSV file, map its columns to register fields, check it without
 * writing, then import it. Choosing a file or a sheet reads the title row into m_titres and builds
 * one combo box per title. A check or an import reads those combo boxes back as a mapping and
 * keeps its outcome in m_resultat, which feeds the report, the preview and the export of refused
 * rows. The work runs on the interface thread, so the progress callback pumps events to keep the
 * window painted and the cancel button alive. The enabled state of the buttons is derived from
 * m_titres, m_enCours and m_resultat, and must be recomputed after they change.
 */
#include "register/ImportNcWindow.h"

#include "common/HostTab.h"
#include "common/Prompts.h"
#include "register/LecteurTableur.h"
#include "storage/Datas_dmd.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace olmu {

namespace {

// Push buttons in a QDialog are auto-default unless told otherwise and would become the default
// button on taking focus. Turning that off keeps btnImporter as the one default button of the
// window.
QPushButton *bouton(const QString &texte, const QString &nom, const QString &aide, QWidget *parent)
{
    auto *b = new QPushButton(texte, parent);
    b->setObjectName(nom);
    b->setStatusTip(aide);
    b->setToolTip(aide);
    b->setAutoDefault(false);
    return b;
}

// Qt's filter syntax: ";;" separates the choices offered, and the patterns in parentheses do the
// filtering.
const QString FiltreTableurs = QStringLiteral(
    "Classeurs et fichiers CSV (*.xlsx *.csv *.txt);;Classeurs Excel (*.xlsx);;Fichiers CSV (*.csv *.txt)");

} // namespace

// Builds the window and connects its signals. The closing activeBoutons() sets the starting state:
// until a file's titles are read, the mapping, check and import buttons stay disabled.
FenetreImportNc::FenetreImportNc(TdmdDatas *dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmImportNc"));
    setWindowTitle(QStringLiteral("Importer un registre"));
    auto *layout = new QVBoxLayout(this);

    auto *fichier = new QHBoxLayout;
    auto *labFichier = new QLabel(QStringLiteral("&Fichier :"), this);
    edtFichier = new QLineEdit(this);
    edtFichier->setObjectName(QStringLiteral("edtFichier"));
    // Read-only, so the path shown changes only in chargeFichier(), together with m_fichier.
    edtFichier->setReadOnly(true);
    edtFichier->setPlaceholderText(QStringLiteral("Classeur .xlsx ou fichier CSV du registre à importer"));
    // The buddy makes the label's "&" shortcut move the focus to this field.
    labFichier->setBuddy(edtFichier);
    btnParcourir = bouton(QStringLiteral("&Parcourir..."), QStringLiteral("btnParcourir"),
                          QStringLiteral("Choisit le classeur ou le fichier CSV à importer"), this);
    auto *labFeuille = new QLabel(QStringLiteral("F&euille :"), this);
    cbbFeuille = new QComboBox(this);
    cbbFeuille->setObjectName(QStringLiteral("cbbFeuille"));
    cbbFeuille->setMinimumContentsLength(16);
    labFeuille->setBuddy(cbbFeuille);
    fichier->addWidget(labFichier);
    fichier->addWidget(edtFichier, 1);
    fichier->addWidget(btnParcourir);
    fichier->addSpacing(12);
    fichier->addWidget(labFeuille);
    fichier->addWidget(cbbFeuille);
    layout->addLayout(fichier);

    auto *colonnes = new QGroupBox(QStringLiteral(" Colonnes du fichier "), this);
    auto *lc = new QVBoxLayout(colonnes);
    tblColonnes = new QTableWidget(0, 2, colonnes);
    tblColonnes->setObjectName(QStringLiteral("tblColonnes"));
    tblColonnes->setHorizontalHeaderLabels({QStringLiteral("Titre dans le fichier"),
                                            QStringLiteral("Champ du registre")});
    tblColonnes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tblColonnes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tblColonnes->verticalHeader()->setVisible(false);
    // Locks the title cells. The combo boxes of column 1 are cell widgets, not edited items, so
    // they still respond.
    tblColonnes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblColonnes->setMinimumHeight(150);
    lc->addWidget(tblColonnes);
    auto *lcb = new QHBoxLayout;
    btnChargerCorrespondance = bouton(QStringLiteral("&Charger une correspondance..."),
                                      QStringLiteral("btnChargerCorrespondance"),
                                      QStringLiteral("Reprend une correspondance des colonnes enregistrée"), colonnes);
    btnEnregistrerCorrespondance = bouton(QStringLiteral("E&nregistrer la correspondance..."),
                                          QStringLiteral("btnEnregistrerCorrespondance"),
                                          QStringLiteral("Enregistre la correspondance des colonnes dans un fichier"), colonnes);
    lcb->addWidget(btnChargerCorrespondance);
    lcb->addWidget(btnEnregistrerCorrespondance);
    lcb->addStretch(1);
    lc->addLayout(lcb);
    // Stretch 2 here and for the preview against 1 for the report: the two tables take most of any
    // extra height.
    layout->addWidget(colonnes, 2);

    auto *apercu = new QGroupBox(QStringLiteral(" Aperçu des premières lignes, telles qu'elles seront enregistrées "), this);
    auto *la = new QVBoxLayout(apercu);
    tblApercu = new QTableWidget(0, 0, apercu);
    tblApercu->setObjectName(QStringLiteral("tblApercu"));
    tblApercu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblApercu->verticalHeader()->setVisible(false);
    tblApercu->setMinimumHeight(120);
    la->addWidget(tblApercu);
    layout->addWidget(apercu, 2);

    edtRapport = new QPlainTextEdit(this);
    edtRapport->setObjectName(QStringLiteral("edtRapport"));
    edtRapport->setReadOnly(true);
    edtRapport->setMinimumHeight(90);
    edtRapport->setPlaceholderText(QStringLiteral("Le compte rendu de la vérification ou de l'importation s'affiche ici."));
    layout->addWidget(edtRapport, 1);

    auto *progression = new QHBoxLayout;
    barProgression = new QProgressBar(this);
    barProgression->setObjectName(QStringLiteral("barProgression"));
    // A percentage: lance() multiplies the share read, 0 to 1, by 100.
    barProgression->setRange(0, 100);
    barProgression->setValue(0);
    btnAnnuler = bouton(QStringLiteral("Annuler"), QStringLiteral("btnAnnuler"),
                        QStringLiteral("Arrête la lecture : rien n'est importé"), this);
    progression->addWidget(barProgression, 1);
    progression->addWidget(btnAnnuler);
    layout->addLayout(progression);

    auto *boutons = new QHBoxLayout;
    btnLignesRejetees = bouton(QStringLiteral("Enregistrer les lignes &refusées..."),
                               QStringLiteral("btnLignesRejetees"),
                               QStringLiteral("Écrit les lignes refusées et leur motif dans un classeur à corriger"), this);
    btnVerifier = bouton(QStringLiteral("&Vérifier"), QStringLiteral("btnVerifier"),
                         QStringLiteral("Lit tout le fichier et dit ce qui serait importé, sans rien écrire"), this);
    btnImporter = bouton(QStringLiteral("&Importer"), QStringLiteral("btnImporter"),
                         QStringLiteral("Importe le fichier dans le registre"), this);
    btnImporter->setDefault(true); // it asks before it writes
    btnFermer = bouton(QStringLiteral("Fermer"), QStringLiteral("btnFermer"),
                       QStringLiteral("Ferme la fenêtre"), this);
    boutons->addWidget(btnLignesRejetees);
    boutons->addStretch(1);
    boutons->addWidget(btnVerifier);
    boutons->addWidget(btnImporter);
    boutons->addWidget(btnFermer);
    layout->addLayout(boutons);

    connect(btnParcourir, &QPushButton::clicked, this, &FenetreImportNc::btnParcourirClick);
    // activated fires only on a choice made by the user, not when the code changes the list.
    // Refilling the sheets in chargeFichier() therefore reads no titles by itself, and that method
    // calls chargeColonnes() once at its end.
    connect(cbbFeuille, &QComboBox::activated, this, [this] { chargeColonnes(); });
    connect(btnChargerCorrespondance, &QPushButton::clicked, this, &FenetreImportNc::btnChargerCorrespondanceClick);
    connect(btnEnregistrerCorrespondance, &QPushButton::clicked, this, &FenetreImportNc::btnEnregistrerCorrespondanceClick);
    connect(btnVerifier, &QPushButton::clicked, this, &FenetreImportNc::btnVerifierClick);
    connect(btnImporter, &QPushButton::clicked, this, &FenetreImportNc::btnImporterClick);
    connect(btnAnnuler, &QPushButton::clicked, this, &FenetreImportNc::btnAnnulerClick);
    connect(btnLignesRejetees, &QPushButton::clicked, this, &FenetreImportNc::btnLignesRejeteesClick);
    connect(btnFermer, &QPushButton::clicked, this, &QDialog::reject);
    resizeWithinScreen(this, QSize(860, 640));
    activeBoutons();
}

// Single place where the enabled states are decided. Call it after any change to m_titres,
// m_enCours or m_resultat. While a run is in progress everything it handles is disabled except
// btnAnnuler, which is enabled only then.
void FenetreImportNc::activeBoutons()
{
    const bool pret = !m_titres.isEmpty() && !m_enCours;
    btnParcourir->setEnabled(!m_enCours);
    // With no sheet listed there is nothing to choose, and the box stays disabled.
    cbbFeuille->setEnabled(!m_enCours && cbbFeuille->count() > 0);
    tblColonnes->setEnabled(!m_enCours);
    btnChargerCorrespondance->setEnabled(pret);
    btnEnregistrerCorrespondance->setEnabled(pret);
    btnVerifier->setEnabled(pret);
    btnImporter->setEnabled(pret);
    // Needs refused rows in the last result. chargeColonnes() empties that result, so this button
    // goes off when another file or sheet is loaded.
    btnLignesRejetees->setEnabled(!m_enCours && !m_resultat.rejets.isEmpty());
    btnFermer->setEnabled(!m_enCours);
    btnAnnuler->setEnabled(m_enCours);
}

void FenetreImportNc::btnParcourirClick()
{
    const QString fichier = prompts().openFile(this, QStringLiteral("Importer un registre"),
                                               m_fichier, FiltreTableurs);
    // An empty name means no file was chosen: the current file and its mapping stay as they are.
    if (!fichier.isEmpty())
        chargeFichier(fichier);
}

// The order matters: chargeColonnes() reads m_fichier and the current sheet, so both must be set
// first. Adding items to the emptied combo box selects its first entry, hence the first sheet
// listed.
void FenetreImportNc::chargeFichier(const QString &fichier)
{
    m_fichier = fichier;
    edtFichier->setText(QDir::toNativeSeparators(fichier));
    cbbFeuille->clear();
    cbbFeuille->addItems(feuillesClasseur(fichier));
    chargeColonnes();
}

// Starts afresh for the current file and sheet: the previous result, preview, report and any
// mapping chosen by hand are dropped, then the default mapping is proposed. When no title can be
// read, the column table stays empty and the reason is shown.
void FenetreImportNc::chargeColonnes()
{
    // The old result describes another file or sheet; keeping it would let its refused rows be
    // exported against the new one.
    m_resultat = ResultatImport();
    tblApercu->setRowCount(0);
    tblApercu->setColumnCount(0);
    edtRapport->clear();
    barProgression->setValue(0);
    QString erreur;
    m_titres = TitresFichier(m_fichier, cbbFeuille->currentText(), &erreur);
    tblColonnes->setRowCount(0);
    if (m_titres.isEmpty()) {
        // Done before the message, so the buttons are already disabled while it is displayed.
        activeBoutons();
        prompts().information(this, erreur);
        return;
    }
    // An empty hand mapping leaves only the default matching of titles.
    const QStringList champs = AssocieColonnes(m_titres, {});
    const QStringList tous = ChampsImport();
    // Row i of the table stands for title i of m_titres and entry i of the associated fields.
    // correspondance() and the loading of a mapping rely on this alignment.
    tblColonnes->setRowCount(int(m_titres.size()));
    for (int i = 0; i < m_titres.size(); ++i) {
        // The placeholder is for display only; m_titres keeps the empty title. The third column (i
        // = 2) shows as "(colonne 3 sans titre)".
        tblColonnes->setItem(i, 0, new QTableWidgetItem(m_titres.at(i).isEmpty()
                                                            ? QStringLiteral("(colonne %1 sans titre)").arg(i + 1)
                                                            : m_titres.at(i)));
        auto *choix = new QComboBox(tblColonnes);
        choix->setObjectName(QStringLiteral("cbbChamp%1").arg(i));
        // Entry 0 carries an empty string, which is how a mapping says that a column is left out.
        choix->addItem(QStringLiteral("(ignorée)"), QString());
        for (const QString &c : tous)
            choix->addItem(LibelleChampImport(c), c);
        // findData() returns -1 when the field is not in the list; qMax turns that into 0, the
        // "(ignorée)" entry.
        choix->setCurrentIndex(qMax(0, choix->findData(champs.at(i))));
        tblColonnes->setCellWidget(i, 1, choix);
    }
    activeBoutons();
}

// Reads the mapping back from the combo boxes. Ignored columns are included with an empty field,
// so that they stay left out instead of being matched by default. The map is keyed by title: if
// two columns share one, the later row's choice is kept.
CorrespondanceImport FenetreImportNc::correspondance() const
{
    CorrespondanceImport c;
    for (int i = 0; i < m_titres.size(); ++i) {
        const auto *choix = qobject_cast<QComboBox *>(tblColonnes->cellWidget(i, 1));
        if (choix)
            c.parTitre.insert(m_titres.at(i), choix->currentData().toString());
    }
    return c;
}

void FenetreImportNc::btnEnregistrerCorrespondanceClick()
{
    const QString fichier = choisitFichierSortie(this, QStringLiteral("Enregistrer la correspondance"),
                                                 QStringLiteral("Correspondance.json"),
                                                 QStringLiteral("Correspondances (*.json)"),
                                                 QStringLiteral(".json"));
    if (fichier.isEmpty())
        return;
    QString erreur;
    if (!EcritCorrespondance(fichier, correspondance(), &erreur))
        prompts().information(this, erreur);
}

// Applies a saved mapping to the combo boxes only; nothing is read again from the register file.
// Titles the mapping does not name fall back to default matching, which replaces choices made by
// hand. If the mapping cannot be read, the combo boxes stay as they were.
void FenetreImportNc::btnChargerCorrespondanceClick()
{
    const QString fichier = prompts().openFile(this, QStringLiteral("Charger une correspondance"),
                                               QString(), QStringLiteral("Correspondances (*.json)"));
    if (fichier.isEmpty())
        return;
    CorrespondanceImport c;
    QString erreur;
    if (!LitCorrespondance(fichier, &c, &erreur)) {
        prompts().information(this, erreur);
        return;
    }
    const QStringList champs = AssocieColonnes(m_titres, c);
    for (int i = 0; i < m_titres.size(); ++i) {
        auto *choix = qobject_cast<QComboBox *>(tblColonnes->cellWidget(i, 1));
        if (choix)
            choix->setCurrentIndex(qMax(0, choix->findData(champs.at(i))));
    }
}

void FenetreImportNc::btnVerifierClick()
{
    lance(true);
}

// A previous check is not required: the import reads and checks the file itself.
void FenetreImportNc::btnImporterClick()
{
    if (!prompts().question(this, QStringLiteral("Voulez-vous réellement importer le fichier « %1 » "
                                                 "dans le registre ?\nUne copie de sauvegarde du registre "
                                                 "est prise avant l'importation.")
                                      .arg(QFileInfo(m_fichier).fileName())))
        return;
    lance(false);
}

// Only raises a flag. The click arrives while the progress callback pumps events, and the callback
// then returns false, which stops the run.
void FenetreImportNc::btnAnnulerClick()
{
    m_annule = true;
}

// Runs the check or the import to its end before returning. Since events are processed meanwhile,
// m_enCours must be set and the buttons disabled first, or a second click could start another run
// inside this one.
void FenetreImportNc::lance(bool essai)
{
    OptionsImport options;
    options.feuille = cbbFeuille->currentText();
    options.correspondance = correspondance();
    options.essai = essai;
    options.lignesApercu = 20;
    m_enCours = true;
    // Clears a cancellation left by an earlier run, which would otherwise stop this one at its
    // first progress call.
    m_annule = false;
    activeBoutons();
    // Comes after activeBoutons() because a disabled button cannot take the focus.
    btnAnnuler->setFocus();
    barProgression->setValue(0);
    edtRapport->setPlainText(essai ? QStringLiteral("Vérification en cours...")
                                   : QStringLiteral("Importation en cours..."));
    // Paints the message and the disabled buttons before the long call begins.
    QApplication::processEvents();
    m_resultat = ImporteNonConformites(m_dm->dbQualite(), m_dm->dataDir(), m_fichier, options,
                                       [this](double part) {
                                           // Truncated to a whole percent: 0.256 shows as 25.
                                           barProgression->setValue(int(part * 100));
                                           // Events are processed before m_annule is read, so a
                                           // click on the cancel button counts in this very call.
                                           QApplication::processEvents();
                                           return !m_annule;
                                       });
    m_enCours = false;
    // A trial or a failed run wrote nothing, so the open tables are still up to date.
    if (!essai && m_resultat.ok) {
        // The register and the lists it may have grown are read again.
        for (DataTable *t : {m_dm->tblNonConformite, m_dm->tblService, m_dm->tblMolecule,
                             m_dm->tblUtilisateur}) {
            if (t && t->isOpen())
                t->refresh();
        }
    }
    montreResultat();
    // Must precede the focus change: the button about to receive the focus was disabled during the
    // run.
    activeBoutons();
    (m_resultat.rejets.isEmpty() ? btnFermer : btnLignesRejetees)->setFocus();
}

// Shows m_resultat: the report, or the error message when the run did not succeed, then the
// preview with the row number, the state and the mapped columns.
void FenetreImportNc::montreResultat()
{
    const ResultatImport &r = m_resultat;
    edtRapport->setPlainText(r.ok ? RapportImportTexte(r) : r.erreur);
    if (!r.ok)
        barProgression->setValue(0);
    // Removes the cells and headers but keeps the table's dimensions, which are set again below.
    tblApercu->clear();
    QStringList entetes {QStringLiteral("Ligne"), QStringLiteral("État")};
    // Positions in the file of the columns that are mapped. With fields {"NC_DATE", "",
    // "EN_ETAPE"} it holds {0, 2}, and the headers are "Ligne", "État", then titles 0 and 2.
    QList<int> colonnes;
    for (int c = 0; c < r.champs.size(); ++c) {
        if (r.champs.at(c).isEmpty())
            continue;
        colonnes.append(c);
        entetes.append(r.titres.at(c));
    }
    tblApercu->setColumnCount(int(entetes.size()));
    tblApercu->setHorizontalHeaderLabels(entetes);
    tblApercu->setRowCount(int(r.apercu.size()));
    for (int i = 0; i < r.apercu.size(); ++i) {
        const ApercuImport &a = r.apercu.at(i);
        tblApercu->setItem(i, 0, new QTableWidgetItem(QString::number(a.ligne)));
        tblApercu->setItem(i, 1, new QTableWidgetItem(a.etat));
        // The row number and the state take the first two columns, hence the offset of 2.
        for (int k = 0; k < colonnes.size(); ++k)
            tblApercu->setItem(i, k + 2, new QTableWidgetItem(a.valeurs.value(colonnes.at(k))));
    }
    tblApercu->resizeColumnsToContents();
}

// The rows are taken from the source file and sheet again, guided by the refusals in m_resultat,
// so all three must belong to the same run. Loading another file or sheet clears the result, which
// keeps them matched.
void FenetreImportNc::btnLignesRejeteesClick()
{
    const QString fichier = choisitFichierSortie(this, QStringLiteral("Enregistrer les lignes refusées"),
                                                 QStringLiteral("Lignes refusées.xlsx"),
                                                 QStringLiteral("Classeurs Excel (*.xlsx)"),
                                                 QStringLiteral(".xlsx"));
    if (fichier.isEmpty())
        return;
    QString erreur;
    if (!EcritLignesRejetees(m_fichier, cbbFeuille->currentText(), m_resultat, fichier, &erreur)) {
        prompts().information(this, erreur);
        return;
    }
    prompts().information(this, QStringLiteral("Les lignes refusées sont enregistrées dans le fichier\n%1\n"
                                               "Corrigez-les, puis importez ce fichier.")
                                    .arg(QDir::toNativeSeparators(fichier)));
}

} // namespace olmu
