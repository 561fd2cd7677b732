// Which reader a file calls for, from its first bytes.
#include "register/LecteurTableur.h"

#include <QDir>
#include <QFile>

namespace olmu {

namespace {

// An OLE compound file: an old .xls workbook, or an encrypted .xlsx (its
// package is then a stream named "EncryptedPackage").
bool estChiffre(QIODevice *device)
{
    // Stream names in such a file are stored as UTF-16, hence the zero after each letter. The
    // length 32 (16 letters of 2 bytes) is given because the string would otherwise stop at its
    // first zero.
    const QByteArray tout = device->peek(8 * 1024 * 1024);
    const QByteArray nom = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    return tout.contains(nom);
}

} // namespace

QString CelluleTableur::affichage() const
{
    switch (genre) {
    case Genre::Vide:
        return {};
    case Genre::Texte:
        return texte;
    case Genre::Nombre:
        // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 shows as 0.3.
        return QString::number(nombre, 'g', 15);
    case Genre::Date:
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    case Genre::Booleen:
        return vrai ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
    }
    return {};
}

// The signatures are tested from the most specific to the least, and CSV is what remains once the
// others are ruled out. Only peek() is used here, so the chosen reader finds the device at the
// position the caller left it. On success `erreur` is not touched by this function itself.
std::unique_ptr<LecteurTableur> ouvreTableur(QIODevice *device, const QString &nom,
                                             const QString &feuille, QString *erreur)
{
    const QString affiche = QDir::toNativeSeparators(nom);
    auto echec = [&](const QString &message) -> std::unique_ptr<LecteurTableur> {
        if (erreur)
            *erreur = message;
        return nullptr;
    };
    const QByteArray tete = device->peek(4096);
    if (tete.isEmpty())
        return echec(QStringLiteral("Le fichier « %1 » est vide.").arg(affiche));
    if (tete.startsWith("PK\x03\x04")) {
        QString pourquoi;
        auto lecteur = lecteurXlsx(device, feuille, &pourquoi);
        if (!lecteur)
            return echec(QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2").arg(affiche, pourquoi));
        return lecteur;
    }
    if (tete.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        if (estChiffre(device))
            return echec(QStringLiteral("Le classeur « %1 » est protégé par un mot de passe : "
                                        "enregistrez-le sans mot de passe, puis importez-le de "
                                        "nouveau.")
                             .arg(affiche));
        return echec(QStringLiteral("Le fichier « %1 » est un classeur Excel d'un ancien format "
                                    "(.xls) : enregistrez-le au format .xlsx ou CSV, puis "
                                    "importez-le de nouveau.")
                         .arg(affiche));
    }
    // A text file has no zero byte (UTF-16 is not read).
    if (tete.contains('\0'))
        return echec(QStringLiteral("Le fichier « %1 » n'est ni un classeur .xlsx ni un fichier "
                                    "CSV.")
                         .arg(affiche));
    return lecteurCsv(device);
}

namespace {

// A reader that owns its file.
class LecteurFichier final : public LecteurTableur
{
public:
    // The inner reader works on the file through a plain pointer. Members are destroyed in reverse
    // order of declaration, so m_lecteur goes before m_file and can still use the file while it
    // closes; keep them in this order.
    LecteurFichier(std::unique_ptr<QFile> file, std::unique_ptr<LecteurTableur> lecteur)
        : m_file(std::move(file))
        , m_lecteur(std::move(lecteur))
    {
    }
    bool suivante(QVector<CelluleTableur> &cellules, int *ligne) override
    {
        // erreur() is not virtual and reads this object's own m_erreur, so the inner reader's
        // reason has to be copied once it stops. At a normal end the copy is empty.
        const bool ok = m_lecteur->suivante(cellules, ligne);
        if (!ok)
            m_erreur = m_lecteur->erreur();
        return ok;
    }
    double avancement() const override { return m_lecteur->avancement(); }

private:
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<LecteurTableur> m_lecteur;
};

} // namespace

std::unique_ptr<LecteurTableur> ouvreTableur(const QString &fichier, const QString &feuille,
                                             QString *erreur)
{
    auto file = std::make_unique<QFile>(fichier);
    if (!file->open(QIODevice::ReadOnly)) {
        if (erreur)
            *erreur = QStringLiteral("Le fichier « %1 » ne peut pas être ouvert : %2")
                          .arg(QDir::toNativeSeparators(fichier), file->errorString());
        return nullptr;
    }
    // The reader keeps the QFile's address. Moving the unique_ptr afterwards changes the owner,
    // not the address, so the reader stays valid. On failure the reason is already in `erreur` and
    // the file closes on return.
    auto lecteur = ouvreTableur(file.get(), fichier, feuille, erreur);
    if (!lecteur)
        return nullptr;
    return std::make_unique<LecteurFichier>(std::move(file), std::move(lecteur));
}

QStringList feuillesClasseur(const QString &fichier)
{
    QFile file(fichier);
    if (!file.open(QIODevice::ReadOnly) || !file.peek(4).startsWith("PK\x03\x04"))
        return {};
    QStringList feuilles;
    QString erreur;
    // Called for its last argument alone: the names are gathered while the workbook opens, and the
    // reader returned is destroyed at once, before the file it reads.
    lecteurXlsx(&file, QString(), &erreur, &feuilles);
    return feuilles;
}

} // namespace olmu
