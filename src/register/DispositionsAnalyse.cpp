/*
 * Converts grid layouts to JSON and back and keeps them in the settings store. All the layouts
 * live in a single JSON object, indexed by name, under one settings key. Saving and deleting
 * therefore read the whole object, change one entry and write everything back. DispositionEnTexte
 * and DispositionDeTexte are the two halves of the format and must change together, since
 * LitDisposition passes stored entries through the same reader.
 */
#include "register/DispositionsAnalyse.h"

#include "report/ReportSettings.h"
#include "storage/FrenchOrder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace olmu {

namespace {

const QString Section = QStringLiteral("Analyses");
const QString Cle = QStringLiteral("Dispositions");

// The position in the array is the value of the Agregat enum: index 1, "count", is written for
// Agregat(1) and read back as it. A change in the enum's order must be matched here. The texts
// themselves are in saved layouts, so renaming one makes its measures unreadable.
const char *const Agregats[] = {"sum", "count", "min", "max", "avg"};
// Indexed by AffichageValeur in the same way, so both orders must stay equal.
const char *const Affichages[] = {"value", "pct-total", "pct-row", "pct-col"};

QJsonObject toutes()
{
    // A missing or unparsable setting yields an empty object, which the callers treat as no saved
    // layout.
    return QJsonDocument::fromJson(report::settingsStore().value(Section, Cle).toUtf8()).object();
}

bool ecrit(const QJsonObject &o)
{
    // Replaces the whole stored object, so o must hold the layouts to keep as well as the changed
    // one.
    return report::settingsStore().setValue(
        Section, Cle, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

QJsonArray champs(const TableAnalyse &t, const QVector<ChampPivot> &liste)
{
    QJsonArray a;
    for (const ChampPivot &c : liste)
        a.append(NomChamp(t, c));
    return a;
}

QVector<ChampPivot> champsLus(const TableAnalyse &t, const QJsonArray &a)
{
    QVector<ChampPivot> liste;
    // The order of the names is kept, as it is the order of the fields on the axis. The measures
    // pseudo-field is recognised before the table's fields are searched, and an unknown name is
    // skipped.
    for (const QJsonValue &v : a) {
        const QString nom = v.toString();
        if (nom == QLatin1String("#MESURES"))
            liste.append(ChampPivot::mesures());
        else if (const auto c = ChampParNom(t, nom))
            liste.append(*c);
    }
    return liste;
}

QJsonObject tri(const TriAxe &t)
{
    // The measure is stored as a number, its index, unlike the fields, which are stored by name.
    return {{"total", t.critere == TriAxe::ParTotal}, {"decroissant", t.decroissant}, {"mesure", t.mesure}};
}

TriAxe triLu(const QJsonObject &o)
{
    // A missing sort object reads as ascending by label on measure 0, because absent JSON values
    // convert to false and 0.
    return TriAxe {o.value("total").toBool() ? TriAxe::ParTotal : TriAxe::ParLibelle,
                   o.value("decroissant").toBool(), o.value("mesure").toInt()};
}

} // namespace

QString NomDispositionParDefaut()
{
    return QStringLiteral("Disposition par défaut");
}

QString DispositionEnTexte(const TableAnalyse &t, const DispositionNommee &n)
{
    const DispositionPivot &d = n.disposition;
    QJsonArray mesures, selections;
    // The column index of a measure is replaced by the column's name, and DispositionDeTexte looks
    // the index up again in the table it is given.
    for (const MesurePivot &m : d.mesures)
        mesures.append(QJsonObject {{"champ", t.colonne(m.colonne).nom},
                                    {"agregat", QLatin1String(Agregats[int(m.agregat)])},
                                    {"libelle", m.libelle}});
    for (const FiltrePivot &f : d.selections)
        selections.append(QJsonObject {{"champ", NomChamp(t, f.champ)},
                                       {"gardees", QJsonArray::fromStringList(f.gardees)}});
    const QJsonObject o {{"nom", n.nom},
                         {"lignes", champs(t, d.lignes)},
                         {"colonnes", champs(t, d.colonnes)},
                         {"filtres", champs(t, d.filtres)},
                         {"mesures", mesures},
                         {"selections", selections},
                         {"sousTotaux", d.sousTotaux},
                         {"totauxGeneraux", d.totauxGeneraux},
                         {"triLignes", tri(d.triLignes)},
                         {"triColonnes", tri(d.triColonnes)},
                         {"affichage", QLatin1String(Affichages[int(d.affichage)])},
                         {"niveau", n.niveau == NiveauAnalyse::Etapes ? "steps" : "nc"},
                         {"carteChaleur", n.carteChaleur}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<DispositionNommee> DispositionDeTexte(const TableAnalyse &t, const QString &texte)
{
    const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8());
    // Invalid JSON or a top-level array is refused. An empty object is accepted and gives a layout
    // made of defaults.
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    DispositionNommee n;
    n.nom = o.value("nom").toString();
    DispositionPivot &d = n.disposition;
    d.lignes = champsLus(t, o.value("lignes").toArray());
    d.colonnes = champsLus(t, o.value("colonnes").toArray());
    d.filtres = champsLus(t, o.value("filtres").toArray());
    for (const QJsonValue &v : o.value("mesures").toArray()) {
        const QJsonObject m = v.toObject();
        const int colonne = t.indexColonne(m.value("champ").toString());
        // The search compares the characters, not the pointers, because the sought value is a
        // std::string.
        const auto agregat = std::find(std::begin(Agregats), std::end(Agregats),
                                       m.value("agregat").toString().toStdString());
        // A measure is kept only if both its column and its aggregate are known; otherwise it is
        // dropped and the others are still read.
        if (colonne >= 0 && agregat != std::end(Agregats))
            d.mesures.append(MesurePivot {colonne, Agregat(agregat - std::begin(Agregats)),
                                          m.value("libelle").toString()});
    }
    for (const QJsonValue &v : o.value("selections").toArray()) {
        const QJsonObject f = v.toObject();
        const auto champ = ChampParNom(t, f.value("champ").toString());
        if (!champ)
            continue;
        FiltrePivot filtre {*champ, {}};
        for (const QJsonValue &g : f.value("gardees").toArray())
            filtre.gardees.append(g.toString());
        d.selections.append(filtre);
    }
    // Totals default to true when the key is absent, whereas the heat map below defaults to false.
    d.sousTotaux = o.value("sousTotaux").toBool(true);
    d.totauxGeneraux = o.value("totauxGeneraux").toBool(true);
    d.triLignes = triLu(o.value("triLignes").toObject());
    d.triColonnes = triLu(o.value("triColonnes").toObject());
    const QString affichage = o.value("affichage").toString();
    // An unknown display text matches nothing and leaves the default value of DispositionPivot.
    for (int i = 0; i < int(std::size(Affichages)); ++i)
        if (affichage == QLatin1String(Affichages[i]))
            d.affichage = AffichageValeur(i);
    // Only "steps" selects the step level; an absent or unknown value means one row per
    // non-conformity.
    n.niveau = o.value("niveau").toString() == QLatin1String("steps") ? NiveauAnalyse::Etapes
                                                                     : NiveauAnalyse::NonConformite;
    n.carteChaleur = o.value("carteChaleur").toBool();
    return n;
}

QStringList NomsDispositions()
{
    QStringList noms = toutes().keys();
    // QJsonObject returns its keys in its own order, which does not follow French collation.
    std::sort(noms.begin(), noms.end(), [](const QString &a, const QString &b) { return frenchLess(a, b); });
    return noms;
}

bool EnregistreDisposition(const TableAnalyse &t, const DispositionNommee &d)
{
    // The name is trimmed before the tests, so a name made of spaces counts as empty and one with
    // a trailing space replaces the layout of the same trimmed name.
    const QString nom = d.nom.trimmed();
    if (nom.isEmpty() || nom == NomDispositionParDefaut())
        return false;
    DispositionNommee copie = d;
    // The copy carries the trimmed name, so the name inside the entry equals the key it is stored
    // under.
    copie.nom = nom;
    QJsonObject o = toutes();
    // The text is parsed again so that the entry is nested as an object, not as a quoted string.
    o.insert(nom, QJsonDocument::fromJson(DispositionEnTexte(t, copie).toUtf8()).object());
    return ecrit(o);
}

std::optional<DispositionNommee> LitDisposition(const TableAnalyse &t, const QString &nom)
{
    const QJsonObject o = toutes();
    if (!o.contains(nom))
        return std::nullopt;
    return DispositionDeTexte(
        t, QString::fromUtf8(QJsonDocument(o.value(nom).toObject()).toJson(QJsonDocument::Compact)));
}

bool SupprimeDisposition(const QString &nom)
{
    QJsonObject o = toutes();
    // An unknown name returns false without writing the settings.
    if (!o.contains(nom))
        return false;
    o.remove(nom);
    return ecrit(o);
}

} // namespace olmu
